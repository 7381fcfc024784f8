#include "view/layout/layout_progress.h"

// Qt
#include <QCoreApplication>
// Local
#include "view/layout/layout_frame_sink.h"

LayoutProgress::LayoutProgress(LayoutFrameSink *sink, int total)
    : m_sink(sink)
{
    if (m_sink)
        m_sink->OnProgressBegin(total);
}

LayoutProgress::~LayoutProgress()
{
    if (m_sink)
        m_sink->OnProgressEnd();
}

bool LayoutProgress::IsStopRequested() const
{
    return m_sink && m_sink->IsProgressStopRequested();
}

void LayoutProgress::NotifyCompletion()
{
    ++m_done;
    if (m_sink)
        m_sink->OnProgressStep(m_done);
    // Paint and posted events only: a click must not start another operation under this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
