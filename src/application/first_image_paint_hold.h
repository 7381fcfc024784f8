#pragma once

// Qt
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
// std
#include <functional>
#include <vector>

class QWidget;

// A start on a path puts the image on the screen first: what the image does not need (the study
// list behind the viewer, the viewer's ribbons, status bars, thumbnail panes and study toolbars,
// the empty viewer's background picture) has its painting held until the first image has been
// painted, so that the image's round of painting draws the image alone and the rest follows at
// once, still under the start-up cover. Files that show no image hold nothing back for long: the
// hold also ends once nothing is being opened any more, and at the latest at its backstop, however
// long the opening takes. Destroyed while holding, it lets go without `released`. User-interface
// thread only.
class FirstImagePaintHold : public QObject {
public:
    explicit FirstImagePaintHold(QObject *parent = nullptr);
    ~FirstImagePaintHold() override;

    // Before the viewer's screens are made: they neither draw their background picture ahead
    // nor show it until the hold ends.
    void HoldViewerBackground();
    // Holds the painting of every widget given that paints now. `opening` says whether files
    // are still being walked, read or opened; `released` runs when the hold ends, at once when
    // nothing is held. `backstopMs` after this call the hold ends whatever is being opened.
    void Hold(const QList<QWidget *> &widgets, std::function<bool()> opening, std::function<void()> released,
              int backstopMs);
    // Every held widget paints again, a window at once (Qt drops an expose that came while its
    // painting was held), and the empty screens their background; then `released`.
    void Release();
    bool IsHeld() const { return !m_held.empty() || m_background; }

private:
    void letGo(bool paintNow);

    std::vector<QPointer<QWidget>> m_held;
    bool m_background = false;
    std::function<bool()> m_opening;
    std::function<void()> m_released;
    QTimer m_check;
    QTimer m_backstop;
};
