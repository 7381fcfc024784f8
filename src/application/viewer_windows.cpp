/*
 * Builds the main viewer window with its frames, wires it to the model and the display layout
 * manager, feeds it files and takes it all down again. Creation runs from the main window to the
 * frames to the first layout, because the later steps work through m_main. Files pass from
 * OpenMedium through the m_pending queue to readNext, which a timer starts and which hands them to
 * the main window screen by screen. m_running and m_walks tell calls arriving meanwhile what is
 * still under way.
 */
#include "application/viewer_windows.h"

// Qt
#include <QApplication>
#include <QDockWidget>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
// std
#include <algorithm>
#include <initializer_list>
// Local
#include "app/process_objects.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "application/application_log.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/ui_expansive_window_manager.h"
#include "model/instance_attribute_info.h"
#include "model/study_manager.h"
#include "platform/dicom/prefetched_file.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/toolbar/my_tool_bar.h"
#include "view/layout/ui_study_viewer_manager.h"

// The screens as the display layout manager drives them.
class ViewerWindows::LayoutScreens : public DisplayLayoutScreens {
public:
    explicit LayoutScreens(CMyViewerManager &viewerManager)
        : m_viewerManager(viewerManager)
    { }
    bool SetStudyManagerActive(int screen, bool active) override
    {
        CStudyManager *studies = m_viewerManager.GetStudyManager(screen);
        if (!studies)
            return false;
        studies->SetActive(active ? 1 : 0);
        return true;
    }
    bool SetMonitorSpan(int screen, int monitors) override
    {
        CUIStudyViewerManager *manager = managerOf(screen);
        if (!manager)
            return false;
        manager->GetDisplayStatus().m_nMonitors = monitors;
        return true;
    }
    void UpdateAvailableExams(int screen) override
    {
        if (CUIStudyViewerManager *manager = managerOf(screen))
            manager->UpdateAvailableExams();
    }

private:
    // The cast gives null both for a screen without a manager and for a manager of another type,
    // so callers need a single test.
    CUIStudyViewerManager *managerOf(int screen) const
    {
        return dynamic_cast<CUIStudyViewerManager *>(m_viewerManager.GetStudyViewerManager(screen));
    }
    CMyViewerManager &m_viewerManager;
};

// The configuration is dereferenced here and must not be null. m_screens keeps a reference to
// m_viewerManager, so that member has to stay declared before it.
ViewerWindows::ViewerWindows(_USER_PARAM_ *configuration, QObject *parent)
    : QObject(parent)
    , m_config(configuration)
    , m_viewerManager(configuration)
    , m_geometry(configuration->Config)
    , m_screens(std::make_unique<LayoutScreens>(m_viewerManager))
{
    // With a zero interval and a single shot, start() runs readNext once on a later turn of the
    // event loop, after OpenMedium has returned.
    m_loader.setInterval(0);
    m_loader.setSingleShot(true);
    connect(&m_loader, &QTimer::timeout, this, &ViewerWindows::readNext);
}

ViewerWindows::~ViewerWindows()
{
    DestroyWindows();
}

// Runs again from the destructor after an explicit call, hence the test of m_main. The order
// matters: queue and input filter first, then the review records while the images are still open,
// then the borrowed pointers, the screens and the window.
void ViewerWindows::DestroyWindows()
{
    m_loader.stop();
    m_pending.clear();
    // The filter was made with a pointer to the main window, so it goes first; Qt drops a
    // destroyed filter from the application.
    m_inputFilter.reset();
    // What every screen shows goes into the review file before the screens close.
    if (m_main)
        m_main->CollectReviewStates(false, true);
    // The geometry and the layout manager were given plain pointers to this object, the window's
    // layout host and m_screens; they are cleared before the window goes.
    m_geometry.SetFrameWindows(nullptr);
    m_geometry.GetScreenLayout()->SetMainFrame(nullptr);
    m_geometry.GetScreenLayout()->SetViewerManager(nullptr);
    // The screens' windows let go of the model before the frames holding them go.
    m_viewerManager.DestroyScreens();
    m_main.reset();
}

bool ViewerWindows::CreateMainWindow()
{
    if (m_main)
        return true;
    // Start has already built the list; this serves a caller that takes the steps one by one.
    if (m_geometry.GetMonitorList().empty())
        m_geometry.BuildMonitorList();
    CDisplayLayoutManager *layout = m_geometry.GetScreenLayout();
    layout->SetViewerManager(m_screens.get());
    m_main = std::make_unique<CMainFrameViewer>(&m_viewerManager, m_config);
    layout->SetMainFrame(m_main->GetLayoutHost());
    m_geometry.SetFrameWindows(this);
    m_main->SetMonitorList(&m_geometry.GetMonitorList());
    // The handlers capture this object and the layout manager by pointer, so the main window must
    // not outlive m_geometry; the member order sees to that.
    m_main->SetScreenLayoutHandlers([this](int code, int screen) { return m_geometry.SetScreenLayout(code, screen); },
                                    [layout] { return layout->GetHangingProtocol(); },
                                    [layout] { return layout->OfferedHangingProtocols(); });
    RegisterStudyViewerManagerFactory();
    RegisterExpansiveWindowFactory();
    return true;
}

CSubFrameViewer *ViewerWindows::CreateFrame(int screen)
{
    if (!m_main || screen < 0 || screen > 3)
        return nullptr;
    auto *frame = new CSubFrameViewer(&m_viewerManager, screen);
    // A refused frame still belongs to this function and is deleted here; an accepted one is left
    // to the main window.
    if (!m_main->RegisterSubFrame(frame, screen)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

bool ViewerWindows::PlaceFrames()
{
    if (!m_main)
        return false;
    // The frames get their category before the layout is applied. A refused layout is logged and
    // reported, but the frames stay.
    for (int screen = 0; screen < m_main->GetSubFrameCount(); ++screen)
        if (CSubFrameViewer *frame = m_main->GetSubFrame(screen))
            frame->OnActivateCategory(viewermode::kFirstViewerCategory);
    const ScreenGeometry::StartupLayout startup = m_geometry.GetStartupLayout();
    m_main->ShowCaption(startup.showCaption);
    if (!m_geometry.SetScreenLayout(startup.code, startup.screen)) {
        qCWarning(lcApplication) << "first layout" << startup.code << "on screen" << startup.screen << "not applied";
        return false;
    }
    return true;
}

QList<QWidget *> ViewerWindows::PartsBesideImages() const
{
    QList<QWidget *> parts;
    for (int screen = 0; m_main && screen < m_main->GetSubFrameCount(); ++screen) {
        CSubFrameViewer *frame = m_main->GetSubFrame(screen);
        if (!frame)
            continue;
        const CUIStudyViewerManager *studies = frame->GetStudyViewerManager();
        // A part that a frame does not have comes as null and is skipped, so the list holds only
        // existing widgets.
        for (QWidget *part : std::initializer_list<QWidget *> {frame->GetRibbonBar(), frame->statusBar(),
                                                               frame->GetThumbnailPane(),
                                                               studies ? studies->GetToolBar() : nullptr})
            if (part)
                parts.append(part);
    }
    return parts;
}

bool ViewerWindows::CreateThumbnailStrip(int screen)
{
    CSubFrameViewer *frame = m_main ? m_main->GetSubFrame(screen) : nullptr;
    if (!frame)
        return false;
    // GetSubFrame has returned a frame for this number before it is used as an index into
    // ViewerFrames.
    if (!frame->CreateThumbnailPane(&m_viewerManager, &m_config->Config.ViewerFrames[screen])) {
        qCWarning(lcApplication) << "thumbnail pane of screen" << screen << "could not be made";
        return false;
    }
    return true;
}

bool ViewerWindows::Start()
{
    m_geometry.BuildMonitorList();
    CreateMainWindow();
    const int monitors = std::max(1, int(m_geometry.GetMonitorList().size()));
    // One frame per monitor at most, and never more than four: a ScreenCount of 6 on two monitors
    // gives 2, a count of 0 gives 1. Counting at least one monitor above keeps the upper bound
    // from falling below the lower one, which std::clamp requires.
    const int count = std::clamp(m_config->Config.DisplayConfig.ScreenCount, 1, std::min(4, monitors));
    bool made = true;
    for (int screen = 0; screen < count; ++screen) {
        CSubFrameViewer *frame = CreateFrame(screen);
        // The tests stop at the first failure, so GetViewWindow is not called on a null frame. A
        // failed screen only clears the result; the loop goes on with the next.
        if (!frame || !m_viewerManager.CreateStudyManager(screen)
            || !m_viewerManager.CreateStudyViewerManager(screen, frame->GetViewWindow())) {
            qCWarning(lcApplication) << "viewer screen" << screen << "could not be made";
            made = false;
        }
        CreateThumbnailStrip(screen);
    }
    if (!m_viewerManager.ConnectScreens())
        made = false;
    const platform::Rect area = m_geometry.GetViewerWindowRect();
    if (!area.isEmpty())
        m_main->setGeometry(area.toQRect());
    PlaceFrames();
    return made;
}

// The saver is handed on to the main window's review records and not kept here, so a call before
// CreateMainWindow has no effect.
void ViewerWindows::SetReviewSaver(std::function<void()> saver)
{
    if (m_main)
        m_main->ReviewRecords().SetSaver(std::move(saver));
}

void ViewerWindows::SetStudyOpenedHandler(std::function<void(const QString &studyInstanceUid)> handler)
{
    if (m_main)
        m_main->SetStudyReadHandler(std::move(handler));
}

void ViewerWindows::SetStudyClosedHandler(std::function<void(const QString &studyInstanceUid)> handler)
{
    if (m_main)
        m_main->SetStudyUnreadHandler(std::move(handler));
}

// One filter at a time: a second would see every event again. After DestroyWindows a new window
// can get its own.
void ViewerWindows::InstallInputFilter()
{
    if (!m_main || m_inputFilter)
        return;
    m_inputFilter = std::make_unique<ViewerInputFilter>(m_main.get());
    QApplication::instance()->installEventFilter(m_inputFilter.get());
}

QMainWindow *ViewerWindows::viewerFrame(int screen) const
{
    return m_main ? m_main->GetSubFrame(screen) : nullptr;
}

int ViewerWindows::screenCount() const
{
    return m_main ? m_main->GetSubFrameCount() : 0;
}

QWidget *ViewerWindows::mainViewerWindow() const
{
    return m_main.get();
}

void ViewerWindows::bringMainViewerToFront()
{
    if (m_main)
        m_main->BringToFront(true);
}

void ViewerWindows::switchOffEmptyViewerBackground()
{
    CUIStudyViewerManager::SetLogoEnabled(false);
}

QStringList ViewerWindows::MediumFiles(const QString &path)
{
    // A path that is not there names no file (the caller says so).
    if (!QFileInfo::exists(path))
        return {};
    return CMainFrameViewer::ExpandOpenPaths({path});
}

int ViewerWindows::OpenMedium(const QString &path, int screen)
{
    // The medium is walked off this thread: the windows keep painting, and Stop or the end of
    // the program is taken meanwhile.
    QStringList files;
    if (QFileInfo::exists(path)) {
        m_walkStop = false;
        // A count and not a flag, since events are handled during the walk and another OpenMedium
        // may start before this one ends.
        ++m_walks;
        files = CMainFrameViewer::ExpandOpenPathsOffThread({path}, &m_walkStop);
        --m_walks;
        // A stopped walk queues nothing, not even the files it had found.
        if (m_walkStop)
            return 0;
    }
    if (files.isEmpty())
        return 0;
    m_pending.append({files, screen});
    // While a run is going the timer is not needed: the loop in readNext finds the new entry
    // itself.
    if (!m_loader.isActive() && !m_running)
        m_loader.start();
    return int(files.size());
}

// m_running covers the files already taken out of m_pending but not yet opened.
bool ViewerWindows::IsLoading() const
{
    return m_running || !m_pending.isEmpty();
}

// Emptying the queue also ends the loop in readNext once the current run returns, and m_walkStop
// makes a walk in progress give up its files.
void ViewerWindows::StopLoading()
{
    m_loader.stop();
    m_pending.clear();
    m_walkStop = true;
    if (m_main)
        m_main->StopOpening();
}

bool ViewerWindows::IsOpening() const
{
    return m_running || m_walks > 0 || (m_main && m_main->IsOpening());
}

void ViewerWindows::readNext()
{
    m_loader.stop();
    if (m_running || !m_main)
        return;
    // One run at a time: the files queued for the same screen go together.
    m_running = true;
    // A run may end the window (a close it deferred): each turn looks again.
    while (!m_pending.isEmpty() && m_main) {
        const int screen = m_pending.first().screen;
        QStringList files;
        // With A for screen 0, B for screen 1 and C for screen 0 queued, the first turn opens A
        // and C together and the second opens B. Entries leave the queue before the run, so that
        // whatever is queued during it waits for the next turn.
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->screen == screen) {
                files += it->files;
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        const bool opened = m_main->OpenPathList(files, screen);
        qCInfo(lcApplication) << "Opening" << files.size() << "paths on screen" << screen
                              << (opened ? "finished" : "finished with failures");
    }
    // Cleared before the signal, so that a slot calling OpenMedium can start the timer again.
    m_running = false;
    // The files named at start-up have been opened by now: what was read ahead for them and not
    // taken never will be.
    platform::dicom::PrefetchedFile::release();
    emit loadingFinished();
}
