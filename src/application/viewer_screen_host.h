#pragma once

// Qt
#include <QStringList>
#include <QTimer>
#include <QWidget>
// std
#include <memory>
// Local
#include "model/my_viewer_manager.h"
#include "view/cell/cell_owners.h"
#include "view/layout/layout_frame_sink.h"

class CUIStudyViewerManager;
struct _USER_PARAM_;

// Screen 0 of the viewer in one window, until the viewer frames exist: it owns the viewer
// manager, makes screen 0's study manager and study viewer manager (filling the window), and
// opens the images of a medium into it a file per turn of the event loop, so the window stays
// responsive. As the frame of its windows it answers their requests and notices doing nothing
// with them: it saves no review state, shows no progress bar or menu.
//
// Keys: Page Up and Page Down the previous and next study, 1..4 a grid of that many rows and
// columns of studies, Ctrl+W closes the active study. Annotation tools for every cell: T a
// text, A an arrow, M a mark of the user's first mark text ("L" when the user has none), S, E,
// P and F the rectangle, ellipse, polygon and free-hand shutters, Escape back to selecting.
// User-interface thread only.
class ViewerScreenHost : public QWidget, public LayoutFrameSink, public CellNotifySink {
    Q_OBJECT
public:
    // configuration: the settings record the screen takes its settings from (must outlive this).
    explicit ViewerScreenHost(_USER_PARAM_ *configuration, QWidget *parent = nullptr);
    ~ViewerScreenHost() override;

    // Queues every DICOM file of path (a file, a folder, or the folder of a DICOMDIR) and starts
    // reading them; the number queued.
    int OpenMedium(const QString &path);
    // The files OpenMedium reads: a file itself, else the files below the folder that carry
    // the DICOM mark, DICOMDIR files aside, in path order.
    static QStringList MediumFiles(const QString &path);
    bool IsLoading() const { return !m_pending.isEmpty(); }
    CUIStudyViewerManager *Manager() const;
    CMyViewerManager &ViewerManager() { return m_viewerManager; }

    // LayoutFrameSink
    void OnProgressBegin(int) override { }
    void OnProgressStep(int) override { }
    bool IsProgressStopRequested() const override { return false; }
    void OnProgressEnd() override { }
    void OnImageDragStart(CUIInstanceBase *) override { }
    void OnFirstImageShown(CUIStudyBase *, int) override { }
    bool OnCurrentStudy(CUIStudyBase *, unsigned) override { return true; }

    // CellNotifySink
    int OnContextMenuRequest(CUIInstanceBase *, unsigned) override { return 0; }
    int OnNavigate(CUIInstanceBase *, int) override { return 1; }
    int OnOverlayItemAction(CUIInstanceBase *, int, int) override { return 0; }
    void OnInstanceClosing(CInstance *) override { }
    void OnInstanceClosed(const _INSTANCE_ATTRIBUTE_INFO_ *) override { }
    void OnRepaintCell(CUIInstanceBase *cell) override;
    void OnAnnotationCompleted(CUIInstanceBase *, int) override { }
    void OnAnnotationResized(CUIInstanceBase *, int) override { }
    int OnAnnotationDeleted(CUIInstanceBase *, int) override { return 0; }

signals:
    // Every queued file has been read (or failed).
    void loadingFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void readNext();

    _USER_PARAM_ *m_configuration;
    CMyViewerManager m_viewerManager;
    QStringList m_pending;
    QTimer m_loader;
};
