#pragma once

// Qt
#include <QObject>
#include <QPointer>
// std
#include <functional>
#include <memory>
// Local
#include "platform/message.h"

class CMyRibbonProgressBar;
class CMyRibbonStatusBar;
class CMyRibbonStatusBarPane;

// Runs a load's progress on a frame's status bar: the start (0x7FC: the progress element and its
// "Stop" pane join the bar, the wait cursor shows, the work starts), the steps (0x7FE: position
// plus one; a step with no element is ignored) and the end (0x7FD: both elements removed and
// deleted). The frame routes its stop command (10503 in the viewer, 10430 in the study list) to
// Stop. The caller waits for the worker with WaitUntilFinished, a local event loop that keeps the
// interface alive. The step notices of the work (its context's NotifyWindow) go to this object.
// User-interface thread only.
class RibbonProgressHost : public QObject, public platform::MessageReceiver {
    Q_OBJECT
public:
    // Ids of the viewer frames and of the study list.
    static constexpr int kViewerProgressId = 10502;
    static constexpr int kViewerStopId = 10503;
    static constexpr int kListProgressId = 10420;
    static constexpr int kListStopId = 10430;

    RibbonProgressHost(CMyRibbonStatusBar *bar, int progressId, int stopId, QObject *parent = nullptr);

    // A "Stop" pane with the stop id and the translated text.
    std::unique_ptr<CMyRibbonStatusBarPane> MakeStopPane() const;
    // Adds the element (and the stop pane, when given) to the status bar and starts the work.
    // False when there is no element or its work did not start (both are removed again).
    bool Start(std::unique_ptr<CMyRibbonProgressBar> element, std::unique_ptr<CMyRibbonStatusBarPane> stop);
    void Step(bool report = false);
    void End();
    // Asks the running element to stop and waits until its work has returned.
    void Stop();
    // The element in the status bar now, or null.
    CMyRibbonProgressBar *Current() const;
    // Start, wait until the work has returned, end. False when it did not start.
    bool Run(std::unique_ptr<CMyRibbonProgressBar> element, std::unique_ptr<CMyRibbonStatusBarPane> stop);
    // Reports each step that asks for it (the study list's taskbar progress): position, maximum.
    void SetStepReporter(std::function<void(int, int)> reporter) { m_reporter = std::move(reporter); }

    // Returns once the element's worker has finished (at once when it is not running).
    static void WaitUntilFinished(CMyRibbonProgressBar *element);

    qintptr onMessage(const platform::Message &message) override;

signals:
    // The element moved one step (its new position and its maximum).
    void stepped(int position, int maximum);

private:
    QPointer<CMyRibbonStatusBar> m_bar;
    int m_progressId;
    int m_stopId;
    bool m_waitCursor = false;
    std::function<void(int, int)> m_reporter;
};
