/*
 * Shows a piece of work in the status bar while it runs: Start adds the progress element and an
 * optional stop pane, and End removes both. Later calls find the elements by id and hold no
 * pointer, so they must carry the ids given to the constructor. Steps and the end can also arrive
 * as messages, while Run starts, waits and ends in one call.
 */
#include "ui/ribbon/ribbon_progress_host.h"

// Qt
#include <QApplication>
#include <QEventLoop>
// Local
#include "ui/ribbon/my_ribbon_progress_bar.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/ribbon/my_ribbon_status_bar_pane.h"
#include "ui/ui_text.h"

RibbonProgressHost::RibbonProgressHost(CMyRibbonStatusBar *bar, int progressId, int stopId, QObject *parent)
    : QObject(parent)
    , m_bar(bar)
    , m_progressId(progressId)
    , m_stopId(stopId)
{
}

std::unique_ptr<CMyRibbonStatusBarPane> RibbonProgressHost::MakeStopPane() const
{
    return std::make_unique<CMyRibbonStatusBarPane>(m_stopId, TranslateUiText(QStringLiteral("Stop")));
}

CMyRibbonProgressBar *RibbonProgressHost::Current() const
{
    if (!m_bar)
        return nullptr;
    return dynamic_cast<CMyRibbonProgressBar *>(m_bar->FindElement(m_progressId));
}

// The bar takes over both elements. A null element or bar returns false before anything is shown
// or the cursor changes.
bool RibbonProgressHost::Start(std::unique_ptr<CMyRibbonProgressBar> element,
                               std::unique_ptr<CMyRibbonStatusBarPane> stop)
{
    if (!element || !m_bar)
        return false;
    CMyRibbonProgressBar *progress = element.get();
    m_waitCursor = progress->GetWaitCursor();
    if (m_waitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bar->AddDynamicElement(std::move(element));
    if (stop)
        m_bar->AddDynamicElement(std::move(stop));
    m_bar->RecalcLayout();
    // Painted with the next events: a repaint now would also paint everything else the window
    // has pending before the work may start.
    m_bar->update();
    // When the work does not start, End takes the elements away again and gives back the cursor
    // set above.
    if (!progress->StartWork()) {
        End();
        return false;
    }
    return true;
}

void RibbonProgressHost::Step(bool report)
{
    CMyRibbonProgressBar *progress = Current();
    if (!progress)
        return;
    progress->SetPos(progress->GetPos() + 1, true);
    emit stepped(progress->GetPos(), progress->GetRangeMax());
    if (report && m_reporter && !progress->IsInfiniteMode())
        m_reporter(progress->GetPos(), progress->GetRangeMax());
}

void RibbonProgressHost::End()
{
    if (!m_bar)
        return;
    m_bar->RemoveElement(m_stopId);
    // The cursor is restored only together with removing the progress element. A second End, as
    // when ProgressEnd was handled during Run, therefore does not undo an override cursor set
    // elsewhere.
    if (m_bar->RemoveElement(m_progressId)) {
        m_bar->RecalcLayout();
        m_bar->update();
        if (m_waitCursor)
            QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
}

// Blocks until the work has finished but leaves the elements in the bar; removing them is up to
// End.
void RibbonProgressHost::Stop()
{
    if (CMyRibbonProgressBar *progress = Current()) {
        progress->RequestStop();
        WaitUntilFinished(progress);
    }
}

bool RibbonProgressHost::Run(std::unique_ptr<CMyRibbonProgressBar> element,
                             std::unique_ptr<CMyRibbonStatusBarPane> stop)
{
    // Taken before the move empties the pointer. It turns null if the element is destroyed while
    // events are handled, and the wait accepts null.
    QPointer<CMyRibbonProgressBar> progress(element.get());
    if (!Start(std::move(element), std::move(stop)))
        return false;
    WaitUntilFinished(progress);
    End();
    return true;
}

void RibbonProgressHost::WaitUntilFinished(CMyRibbonProgressBar *element)
{
    if (!element || !element->IsRunning())
        return;
    QPointer<CMyRibbonProgressBar> guard(element);
    QEventLoop loop;
    QObject::connect(element, &CMyRibbonProgressBar::finished, &loop, &QEventLoop::quit);
    // Without this connection the wait would never end if the element were destroyed before it
    // emitted finished.
    QObject::connect(element, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The worker may have finished between the test above and the connection.
    if (guard && element->IsRunning())
        loop.exec();
}

qintptr RibbonProgressHost::onMessage(const platform::Message &message)
{
    switch (message.id) {
    case ProgressStep:
        // A nonzero wParam also passes the step on to the reporter.
        Step(message.wParam != 0);
        return 1;
    case ProgressEnd:
        End();
        return 1;
    default:
        return 0;
    }
}
