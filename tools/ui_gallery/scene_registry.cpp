/*
 * Keeps the gallery's list of pictures and supplies the two helpers around rendering one: grabbing
 * a widget and checking its pixels. RegisterScene objects append to the list while static objects
 * are built, before main runs, and main later walks it through scenes(), calling each render
 * function it wants.
 */
#include "scene_registry.h"

// Qt
#include <QApplication>
#include <QWidget>

namespace gallery {
namespace {

std::vector<Scene> &registry()
{
    // Built on the first call, so a RegisterScene in another source file can append whatever order
    // the files' statics are initialised in.
    static std::vector<Scene> all;
    return all;
}

} // namespace

const std::vector<Scene> &scenes()
{
    return registry();
}

// Names are not checked for duplicates: two scenes of one name would write the same PNG, the later
// over the earlier.
RegisterScene::RegisterScene(const char *name, const char *description, std::function<Shot()> render)
{
    registry().push_back({QString::fromLatin1(name), QString::fromUtf8(description), std::move(render)});
}

QImage grabWidget(QWidget *widget)
{
    if (!widget->isVisible())
        widget->show();
    QApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QStringList failedProbes(const Shot &shot)
{
    QStringList failures;
    for (const Probe &probe : shot.probes) {
        if (!shot.image.rect().contains(probe.at)) {
            failures << QStringLiteral("%1: (%2, %3) lies outside the %4 x %5 picture")
                            .arg(probe.what)
                            .arg(probe.at.x())
                            .arg(probe.at.y())
                            .arg(shot.image.width())
                            .arg(shot.image.height());
            continue;
        }
        const QColor got = shot.image.pixelColor(probe.at);
        const QColor &want = probe.expected;
        // With the default tolerance of 2, an expected 100 accepts 98 to 102.
        auto near = [&probe](int a, int b) { return std::abs(a - b) <= probe.tolerance; };
        bool ok = near(got.red(), want.red()) && near(got.green(), want.green()) && near(got.blue(), want.blue());
        if (want.alpha() < 255)
            ok = ok && near(got.alpha(), want.alpha());
        if (!ok)
            failures << QStringLiteral("%1: (%2, %3) is %4 (alpha %5), not %6 (alpha %7)")
                            .arg(probe.what)
                            .arg(probe.at.x())
                            .arg(probe.at.y())
                            .arg(got.name())
                            .arg(got.alpha())
                            .arg(want.name())
                            .arg(want.alpha());
    }
    return failures;
}

} // namespace gallery
