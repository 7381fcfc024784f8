#include "application/viewer_windows.h"

// Qt
#include <QApplication>
#include <QDockWidget>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
// std
#include <algorithm>
// Local
#include "app/process_objects.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "application/application_log.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance_attribute_info.h"
#include "model/study_manager.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

bool isDicomDir(const QFileInfo &info)
{
    return info.fileName().compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0;
}

} // namespace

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
    CUIStudyViewerManager *managerOf(int screen) const
    {
        return dynamic_cast<CUIStudyViewerManager *>(m_viewerManager.GetStudyViewerManager(screen));
    }
    CMyViewerManager &m_viewerManager;
};

ViewerWindows::ViewerWindows(_USER_PARAM_ *configuration, QObject *parent)
    : QObject(parent)
    , m_config(configuration)
    , m_viewerManager(configuration)
    , m_geometry(configuration->Config)
    , m_screens(std::make_unique<LayoutScreens>(m_viewerManager))
{
    m_loader.setInterval(0);
    connect(&m_loader, &QTimer::timeout, this, &ViewerWindows::readNext);
}

ViewerWindows::~ViewerWindows()
{
    DestroyWindows();
}

void ViewerWindows::DestroyWindows()
{
    m_loader.stop();
    m_pending.clear();
    m_inputFilter.reset();
    if (m_main && m_main->ReviewRecords().HasSaver()) {
        std::vector<CInstance *> open;
        for (int screen = 0; screen < m_main->GetSubFrameCount(); ++screen) {
            const auto images = CViewerReviewRecords::OpenInstances(m_viewerManager.GetStudyManager(screen));
            open.insert(open.end(), images.begin(), images.end());
        }
        m_main->ReviewRecords().Save(open);
    }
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
    if (m_geometry.GetMonitorList().empty())
        m_geometry.BuildMonitorList();
    CDisplayLayoutManager *layout = m_geometry.GetScreenLayout();
    layout->SetViewerManager(m_screens.get());
    m_main = std::make_unique<CMainFrameViewer>(&m_viewerManager, m_config);
    layout->SetMainFrame(m_main->GetLayoutHost());
    m_geometry.SetFrameWindows(this);
    m_main->SetMonitorList(&m_geometry.GetMonitorList());
    m_main->SetScreenLayoutHandlers([this](int code, int screen) { return m_geometry.SetScreenLayout(code, screen); },
                                    [layout] { return layout->GetHangingProtocol(); });
    RegisterStudyViewerManagerFactory();
    return true;
}

CSubFrameViewer *ViewerWindows::CreateFrame(int screen)
{
    if (!m_main || screen < 0 || screen > 3)
        return nullptr;
    auto *frame = new CSubFrameViewer(&m_viewerManager, screen);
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

bool ViewerWindows::CreateThumbnailStrip(int screen)
{
    CSubFrameViewer *frame = m_main ? m_main->GetSubFrame(screen) : nullptr;
    if (!frame)
        return false;
    // The screen's thumbnail strip, in a plain dock until the frame has a pane of its own.
    auto *dock = new QDockWidget(QStringLiteral("Thumbnails"), frame);
    dock->setObjectName(QStringLiteral("ThumbnailDock%1").arg(screen));
    auto *strip = new QWidget(dock);
    strip->setMinimumWidth(130);
    dock->setWidget(strip);
    frame->addDockWidget(Qt::LeftDockWidgetArea, dock);
    if (!m_viewerManager.CreateStudyViewerThumbManager(screen, strip)) {
        qCWarning(lcApplication) << "thumbnail strip of screen" << screen << "could not be made";
        return false;
    }
    return true;
}

bool ViewerWindows::Start()
{
    m_geometry.BuildMonitorList();
    CreateMainWindow();
    const int monitors = std::max(1, int(m_geometry.GetMonitorList().size()));
    const int count = std::clamp(m_config->Config.DisplayConfig.ScreenCount, 1, std::min(4, monitors));
    bool made = true;
    for (int screen = 0; screen < count; ++screen) {
        CSubFrameViewer *frame = CreateFrame(screen);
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

void ViewerWindows::SetReviewSaver(std::function<void()> saver)
{
    if (m_main)
        m_main->ReviewRecords().SetSaver(std::move(saver));
}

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

void ViewerWindows::setLoading(bool loading)
{
    // Keys and commands wait while the studies they would act on are still arriving.
    if (ProcessObjectsExist())
        theGlobal().GetBusyState()->LoadingFileList = loading ? 1 : 0;
}

QStringList ViewerWindows::MediumFiles(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && !isDicomDir(info))
        return {info.absoluteFilePath()};
    if (!info.isDir() && !(info.isFile() && isDicomDir(info)))
        return {};
    QStringList files;
    QDirIterator it(info.isDir() ? info.absoluteFilePath() : info.absolutePath(), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (isDicomDir(QFileInfo(file)))
            continue;
        // Media files carry the "DICM" mark after their preamble; other files are not read.
        QFile probe(file);
        if (probe.open(QIODevice::ReadOnly) && probe.read(132).mid(128) == "DICM")
            files.append(file);
    }
    files.sort();
    return files;
}

int ViewerWindows::OpenMedium(const QString &path, int screen)
{
    const QStringList files = MediumFiles(path);
    if (files.isEmpty())
        return 0;
    m_pendingScreen = screen;
    m_pending += files;
    setLoading(true);
    m_loader.start();
    return int(files.size());
}

void ViewerWindows::readNext()
{
    if (m_pending.isEmpty()) {
        m_loader.stop();
        setLoading(false);
        return;
    }
    _INSTANCE_ATTRIBUTE_INFO_ record;
    record.filePath = m_pending.takeFirst();
    if (m_viewerManager.OpenFileOnScreen(m_pendingScreen, &record, 0) != 1)
        qCWarning(lcApplication) << "not opened:" << record.filePath;
    else {
        if (const CStudyManager *studies = m_viewerManager.GetStudyManager(m_pendingScreen); studies && m_main)
            m_main->ReviewRecords().Restore(studies->FindInstance(record));
        const QString &study = record.studyInstanceUid;
        if (m_studyOpened && !study.isEmpty() && !m_studiesAnnounced.contains(study)) {
            m_studiesAnnounced.insert(study);
            m_studyOpened(study);
        }
    }
    if (m_pending.isEmpty()) {
        m_loader.stop();
        m_studiesAnnounced.clear();
        // Pages and texts counted while the images arrived are counted again over all of them.
        m_viewerManager.RefreshScreenStudies(m_pendingScreen);
        setLoading(false);
        emit loadingFinished();
    }
}
