/*
 * Posts the open request to the event loop, so the caller returns before the function runs.
 */
#include "frames/studylist/study_list_host.h"

// Qt
#include <QMetaObject>

void StudyListRelayHost::RequestOpenPendingFiles()
{
    if (!openPendingFiles)
        return;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            if (openPendingFiles)
                openPendingFiles();
        },
        Qt::QueuedConnection);
}
