#pragma once

// Qt
#include <QMetaObject>
#include <QSet>
#include <QStringList>
// std
#include <functional>
#include <memory>
// Local
#include "frames/studylist/study_list_host.h"
#include "model/instance_attribute_info.h"
#include "model/my_viewer_manager.h"

// The study list's host in tests: it records what the frame asks of the application and of
// the viewer and answers from its fields. With a viewer manager given, an open request reads
// the pending files into screen 0 after the frame's handler has returned, as the main viewer
// window's loading does, and reports each study it opened (onStudyRead).
class StudyListHostDouble : public StudyListHost {
public:
    explicit StudyListHostDouble(CMyViewerManager *viewer = nullptr)
        : m_own(viewer ? nullptr : std::make_unique<CMyViewerManager>())
        , m_viewer(viewer ? viewer : m_own.get())
    { }

    CMyViewerManager &ViewerManager() override { return *m_viewer; }
    void RequestOpenPendingFiles() override
    {
        ++openRequests;
        requested = m_viewer->GetFileList();
        if (!loadIntoScreen0)
            return;
        QMetaObject::invokeMethod(
            &context,
            [this] {
                QSet<QString> studies;
                for (const QString &file : requested) {
                    _INSTANCE_ATTRIBUTE_INFO_ record;
                    record.filePath = file;
                    if (m_viewer->OpenFileOnScreen(0, &record, 0) == 1)
                        studies.insert(record.studyInstanceUid);
                }
                m_viewer->RefreshScreenStudies(0);
                if (onStudyRead)
                    for (const QString &uid : studies)
                        onStudyRead(uid);
                ++loadsDone;
            },
            Qt::QueuedConnection);
    }
    void ShowViewerWindow() override { ++viewerShown; }
    bool CanClose() override
    {
        ++closeChecks;
        return allowClose;
    }
    void CloseAllStudies() override { ++studiesClosed; }
    void ShowPresets(QWidget *) override { ++presetsShown; }
    bool IsPreviewLoading() const override { return previewLoading; }

    int openRequests = 0;
    int loadsDone = 0;
    QStringList requested;
    bool loadIntoScreen0 = false;
    std::function<void(const QString &)> onStudyRead;
    int viewerShown = 0;
    int closeChecks = 0;
    bool allowClose = true;
    int studiesClosed = 0;
    int presetsShown = 0;
    bool previewLoading = false;
    QObject context;

private:
    std::unique_ptr<CMyViewerManager> m_own;
    CMyViewerManager *m_viewer;
};
