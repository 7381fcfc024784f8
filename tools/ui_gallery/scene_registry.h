#pragma once

// std
#include <functional>
#include <vector>
// Qt
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

class QWidget;

namespace gallery {

// A pixel the picture must hold: a colour the control's design fixes.
struct Probe {
    QPoint at;
    QColor expected; // its alpha is checked too when below 255
    QString what;
    int tolerance = 2; // per channel
};

struct Shot {
    QImage image;
    std::vector<Probe> probes;
};

// One picture of the gallery: a control (or a few) in a state worth looking at.
struct Scene {
    QString name; // the PNG's file name, without ".png"
    QString description;
    std::function<Shot()> render;
};

// The scenes in the order they were registered. A file adds scenes with static RegisterScene
// objects; nothing else needs to change.
const std::vector<Scene> &scenes();

struct RegisterScene {
    RegisterScene(const char *name, const char *description, std::function<Shot()> render);
};

// The widget as it is on screen (shown first when it is not), as a 32-bit picture with alpha.
QImage grabWidget(QWidget *widget);
// The probes the shot fails, as lines for the log; empty when it passes.
QStringList failedProbes(const Shot &shot);

} // namespace gallery
