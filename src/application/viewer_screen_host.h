#pragma once

// Qt
#include <QStringList>
#include <QTimer>
#include <QWidget>
// std
#include <functional>
#include <memory>
// Local
#include "frames/viewer/viewer_annotation_notices.h"
#include "model/my_viewer_manager.h"
#include "view/cell/cell_owners.h"
#include "view/layout/layout_frame_sink.h"

class CInstance;
class CUIStudyViewerManager;
struct _USER_PARAM_;

// Screen 0 of the viewer in one window, until the viewer frames exist: it owns the viewer
// manager, makes screen 0's study manager and study viewer manager (filling the window), and
// opens the images of a medium into it a file per turn of the event loop, so the window stays
// responsive. As the frame of its windows it acts on the annotation notices (calibration,
// tool end, selection) and keeps the review file: an image opened gets its record from the
// configuration's review table, and after each annotation notice, each deletion and at the
// end the images' records go back into the table, which the review saver then writes. Other
// requests and notices it answers doing nothing: no progress bar or menu.
//
// Keys: Page Up and Page Down the previous and next study, 1..4 a grid of that many rows and
// columns of studies, Ctrl+W closes the active study. Annotation tools: D distance, A angle,
// C Cobb angle, R rectangle, E ellipse, L calibration line, O calibration circle, T text,
// W arrow, M a mark of the user's first mark text ("L" when the user has none); Shift+R and
// Shift+E the rectangle and ellipse shutters, P and F the polygon and free-hand shutters.
// Delete deletes the selected annotations, Escape ends the tool. User-interface thread only.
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

    // Writes the review table where it is kept; main passes the configuration manager's save,
    // tests their own file. Without one the review table is neither filled at the end nor written.
    void SetReviewSaver(std::function<void()> saver) { m_reviewSaver = std::move(saver); }
    // The record of the image into the configuration's review table (replacing its old one);
    // false when the image could not be collected or has no keys.
    bool StoreReviewState(const CInstance *instance);
    // Every open image into the review table, then the saver; nothing without a saver.
    void SaveReviewState();
    // The review keys of an image: derived from its Study, Series and SOP Instance UIDs.
    static void AssignReviewKeys(_INSTANCE_ATTRIBUTE_INFO_ *record);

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
    void OnAnnotationCompleted(CUIInstanceBase *cell, int annotationId) override;
    void OnAnnotationResized(CUIInstanceBase *cell, int annotationId) override;
    int OnAnnotationDeleted(CUIInstanceBase *cell, int annotationId) override;

signals:
    // Every queued file has been read (or failed).
    void loadingFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void readNext();
    // The opened image's keys, and its state and annotations from the review table when the
    // table has its record.
    void restoreReviewState(const _INSTANCE_ATTRIBUTE_INFO_ &record);
    void saveImageLater(CUIInstanceBase *cell);
    void deleteSelectedAnnotations();
    std::vector<CInstance *> openInstances() const;

    _USER_PARAM_ *m_configuration;
    CMyViewerManager m_viewerManager;
    CViewerAnnotationNotices m_notices;
    std::function<void()> m_reviewSaver;
    QStringList m_pending;
    QTimer m_loader;
};
