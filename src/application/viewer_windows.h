#pragma once

// Qt
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
// std
#include <atomic>
#include <functional>
#include <memory>
// Local
#include "application/screen_geometry.h"
#include "application/window_state_storage.h"
#include "model/my_viewer_manager.h"

class CMainFrameViewer;
class CSubFrameViewer;
class ViewerInputFilter;
struct _USER_PARAM_;

// The viewer's windows as start-up makes them, in this order: the monitor list, the display
// layout manager, the main viewer window, one frame per configured screen with its study
// manager and study viewer manager, and the first layout (one screen: the window's own caption
// and code 0; more: the default hanging protocol at its start screen). Also the opening of a
// medium, a folder or a file on a screen behind the screen's progress bar; each image opened
// gets its record of the review file back, and at the end every open image's record is
// written (with a saver set).
//
// `configuration` outlives this object. User-interface thread only.
class ViewerWindows : public QObject, public FrameWindows {
    Q_OBJECT
public:
    explicit ViewerWindows(_USER_PARAM_ *configuration, QObject *parent = nullptr);
    ~ViewerWindows() override;

    // False when a screen could not be made (the window may still show the others).
    // The steps below in their order, each screen with its study manager and study viewer.
    bool Start();
    // The steps of Start as the application takes them one by one: the monitors (when not yet
    // listed), the layout manager's wiring and the main viewer window, hidden; a screen's frame,
    // registered with it (null for a screen outside 0 to 3); the first layout over the frames.
    bool CreateMainWindow();
    CSubFrameViewer *CreateFrame(int screen);
    // The screen's thumbnail strip in a dock of its frame; false when it could not be made.
    bool CreateThumbnailStrip(int screen);
    bool PlaceFrames();
    CMainFrameViewer *MainWindow() const { return m_main.get(); }
    // Each frame's ribbon, status bar, thumbnail pane and study toolbar: the parts of the main
    // viewer window beside its images.
    QList<QWidget *> PartsBesideImages() const;
    // Every open image's review record written (with a saver set), the screens closed and the
    // main viewer window with its frames destroyed. The destructor does it too.
    void DestroyWindows();
    ScreenGeometry &Screens() { return m_geometry; }
    CMyViewerManager &ViewerManager() { return m_viewerManager; }
    // Where the review table is written after each change of an image's annotations and at
    // the end (main: the configuration manager's save). After Start.
    void SetReviewSaver(std::function<void()> saver);
    // Told the Study Instance UID of each study a load puts on a screen, once per study and
    // load, so that a list of studies can show what was read.
    void SetStudyOpenedHandler(std::function<void(const QString &studyInstanceUid)> handler);
    // Told each study that closes and is shown on no other screen.
    void SetStudyClosedHandler(std::function<void(const QString &studyInstanceUid)> handler);
    // Offers the program's keys and mouse buttons to the main viewer window while it lives.
    void InstallInputFilter();

    // Queues every DICOM file of path (a file, a folder, or the folder of a DICOMDIR) for the
    // screen; they are opened behind the screen's progress bar (CMainFrameViewer::OpenPathList)
    // once the event loop runs, the files queued meanwhile for the same screen in the same
    // run. The number queued.
    int OpenMedium(const QString &path, int screen = 0);
    // The files OpenMedium reads (CMainFrameViewer::ExpandOpenPaths): a file itself, else the
    // files below the folder that carry the DICOM mark, DICOMDIR files aside, in path order;
    // only regular files inside the medium, links not followed.
    static QStringList MediumFiles(const QString &path);
    bool IsLoading() const;
    // Drops the queued files and asks every screen's run to stop; a run on the stack returns
    // once its worker has seen the request (IsOpening).
    void StopLoading();
    bool IsOpening() const;

    // The study list's frame, for the geometry of the screens and the windows' state.
    void SetStudyListFrame(QMainWindow *frame) { m_studyListFrame = frame; }

    // FrameWindows
    QMainWindow *studyListFrame() const override { return m_studyListFrame; }
    QMainWindow *viewerFrame(int screen) const override;
    int screenCount() const override;
    QWidget *mainViewerWindow() const override;
    void bringMainViewerToFront() override;
    void switchOffEmptyViewerBackground() override;

signals:
    // Every queued file has been read (or failed).
    void loadingFinished();

private:
    class LayoutScreens;
    void readNext();

    _USER_PARAM_ *m_config;
    CMyViewerManager m_viewerManager;
    ScreenGeometry m_geometry;
    std::unique_ptr<LayoutScreens> m_screens;
    std::unique_ptr<CMainFrameViewer> m_main;
    std::unique_ptr<ViewerInputFilter> m_inputFilter;
    struct Pending {
        QStringList files;
        int screen = 0;
    };
    QList<Pending> m_pending;
    QPointer<QMainWindow> m_studyListFrame;
    bool m_running = false;
    int m_walks = 0;
    std::atomic<bool> m_walkStop {false};
    QTimer m_loader;
};
