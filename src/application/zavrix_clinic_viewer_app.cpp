// Start-up of the application object; the message filter and hand-overs are in
// zavrix_clinic_viewer_app_input.cpp, closing and the switches in zavrix_clinic_viewer_app_exit.cpp.
#include "application/zavrix_clinic_viewer_app.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
// std
#include <algorithm>
#include <future>
#include <utility>
// Local
#include "dialogs/editors/annotation_dialogs.h"
#include "dialogs/editors/item_editors.h"
#include "dialogs/editors/my_multi_frame_tool_bar_dlg.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_text_table.h"
#include "app/my_config_manager.h"
#include "app/path_utils.h"
#include "app/process_objects.h"
#include "app/tag_label_table.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "application/annotation_families.h"
#include "application/application_log.h"
#include "application/application_windows.h"
#include "application/core_startup.h"
#include "application/doc_templates.h"
#include "application/first_image_paint_hold.h"
#include "application/my_crash_dump_writer.h"
#include "application/program_end_box.h"
#include "application/program_windows.h"
#include "frames/studylist/dicom_dir_reader.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "application/screen_geometry.h"
#include "application/single_instance_guard.h"
#include "application/startup_splash.h"
#include "application/taskbar_progress.h"
#include "application/destroyed_window_watch.h"
#include "application/termination_signals.h"
#include "application/translation_caches.h"
#include "dicom/structured_report_conversion.h"
#include "model/my_viewer_manager.h"
#include "platform/cursor_service.h"
#include "platform/dicom/codec_registration.h"
#include "platform/exit_deadline.h"
#include "platform/private_folder.h"
#include "platform/message_box_service.h"
#include "platform/platform_plugin.h"
#include "ui/my_dockable_pane.h"
#include "ui/my_global_data.h"
#include "ui/my_list_ctrl.h"
#include "ui/my_notice_message_box.h"
#include "ui/my_tool_tip_ctrl.h"
#include "ui/my_visual_manager.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/toolkit_flags.h"
#include "ui/toolkit_message_box_service.h"
#include "view/cell/image_info_texts.h"
#include "view/cell/ui_instance_base.h"

namespace {

CZavrixClinicViewerApp *g_app = nullptr;

// How long the review saves and the painting of the rest wait at most for a start's first image:
// a save held longer only risks more of the user's work on a crash, and windows held longer
// stand blank, while a first image that takes longer is rare.
constexpr int kFirstImageHoldBackstopMs = 5000;

// The codecs and the annotation kinds are registered once per process, whoever starts first.
void registerLibraries()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    platform::dicom::registerCodecs();
    CAnnoContainer::InstallAsModelContainer();
    RegisterAnnotationFamilies();
    RegisterFrameRatePopup();
    RegisterItemEditors();
    RegisterAnnotationDialogs();
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

const QString kProgramId = QStringLiteral("PortableViewer");

QString programFolderOf(const CZavrixClinicViewerApp::Environment &environment)
{
    return withSlash(environment.programFolder.isEmpty() ? GetModuleFolder() : environment.programFolder);
}

QString dataFolderOf(const CZavrixClinicViewerApp::Environment &environment)
{
    return withSlash(environment.dataFolder.isEmpty() ? GetUserDataFolder() : environment.dataFolder);
}

// The command line: an optional path, and the options a restart adds ("--program-id ID",
// "--screen N"). A lone "/0" is a path like any other here.
QString pathArgument(const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--program-id") || argument == QLatin1String("--screen")) {
            ++i;
            continue;
        }
        if (argument.startsWith(QLatin1String("--")))
            continue;
        return QFileInfo(argument).absoluteFilePath();
    }
    return QString();
}

bool defaultDicomUtilityFound()
{
    return !FindStructuredReportConverter().isEmpty();
}

} // namespace

std::shared_future<CZavrixClinicViewerApp::Configuration>
CZavrixClinicViewerApp::StartConfiguration(const Environment &environment)
{
    return std::async(std::launch::async,
                      [programFolder = programFolderOf(environment), dataFolder = dataFolderOf(environment)] {
                          Configuration configuration;
                          configuration.baseFolder = SettleFoldersAndLanguage(programFolder, dataFolder);
                          CMyConfigManager &manager = theConfigManager();
                          manager.SetBaseFolder(configuration.baseFolder);
                          manager.SetProgramFolder(programFolder);
                          if (!LoadConfiguration(configuration.baseFolder, dataFolder, kProgramId))
                              return configuration;
                          InitDicomEnvironment(*manager.GetUserParam(), configuration.localNode);
                          configuration.loaded = true;
                          return configuration;
                      })
        .share();
}

CZavrixClinicViewerApp::CZavrixClinicViewerApp(CMyCrashDumpWriter *crashWriter, Environment environment,
                                               QObject *parent)
    : QObject(parent)
    , m_crashWriter(crashWriter)
    , m_env(std::move(environment))
    , m_taskbar(std::make_unique<TaskbarProgress>())
{
    m_programInfo.Reset();
    g_app = this;
}

CZavrixClinicViewerApp::~CZavrixClinicViewerApp()
{
    if (!m_exited)
        ExitInstance();
    if (g_app == this)
        g_app = nullptr;
}

CZavrixClinicViewerApp *CZavrixClinicViewerApp::GetApp()
{
    return g_app;
}

CMyNoticeMessageBox *CZavrixClinicViewerApp::GetNoticeBox() const
{
    return m_notice.get();
}

void CZavrixClinicViewerApp::step(const QString &name)
{
    m_trace.append(name);
}

bool CZavrixClinicViewerApp::fail(const QString &message)
{
    if (!message.isEmpty())
        platform::messageBox(message, platform::MB_OK | platform::MB_ICONERROR);
    HideSplash();
    m_startupExitCode = 1;
    return false;
}

QString CZavrixClinicViewerApp::WorkFolderIn(const QString &base)
{
    return base.isEmpty() ? QString() : withSlash(base) + QStringLiteral("Zavri.PV/");
}

bool CZavrixClinicViewerApp::InitInstance()
{
    m_startupExitCode = 1;
    m_trace.clear();
    m_commandLinePath = pathArgument(m_env.arguments);
    const QString programFolder = programFolderOf(m_env);
    const QString dataFolder = dataFolderOf(m_env);
    // Never a fixed name in the shared temporary folder: another user could make it first.
    const QString workBase = m_env.tempFolder.isEmpty() ? platform::userCacheFolder() : withSlash(m_env.tempFolder);
    const QString lockBase = m_env.tempFolder.isEmpty() ? platform::userRuntimeFolder() : withSlash(m_env.tempFolder);

    step(QStringLiteral("folders"));
    m_programInfo.ProgramId = kProgramId;
    m_programInfo.Word = 0;
    m_programInfo.DisplayName = QStringLiteral("Portable Viewer");
    m_programInfo.Options = {0, 0, 1, 1, 1};
    _USER_PARAM_ &param = *theConfigManager().GetUserParam();
    // The language table, the configuration files and the DICOM tables are read on another thread
    // while the single-instance guard settles and the splash's windows are made, most of which is
    // waiting on the display. Neither reads the language or the configuration (the splash takes
    // its text once they are in), and nothing else runs on this thread before they are.
    const std::shared_future<Configuration> configured
        = m_env.configuration.valid() ? m_env.configuration : StartConfiguration(m_env);

    // The guard comes before the work folders: a later start must not empty the folders of the
    // instance that runs.
    if (m_env.singleInstance) {
        step(QStringLiteral("single instance"));
        QString why;
        const QString lockFolder = platform::makePrivateFolder(lockBase, QStringLiteral("Zavri.PV"), &why);
        if (lockFolder.isEmpty())
            qCWarning(lcApplication) << "Running without the single-instance guard:" << why;
        m_guard = std::make_unique<SingleInstanceGuard>(lockFolder);
        // A start while the running viewer ends says that it waits, until that end is over.
        std::unique_ptr<ProgramEndBox> waitBox;
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            m_guard->setWaitHook([&waitBox, path = m_commandLinePath](bool waiting) {
                if (!waiting) {
                    waitBox.reset();
                    return;
                }
                if (!waitBox) {
                    QString text = Translate(
                        QStringLiteral("The viewer that is running is ending: this start waits until it has saved the measurements."));
                    if (!path.isEmpty())
                        text += u'\n' + Translate(QStringLiteral("Then it opens:")) + u'\n' + path;
                    // In the lower half of the screen: the ending viewer's box stands in the
                    // middle, and what it says or asks stays in sight.
                    QRect lower;
                    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
                        lower = screen->availableGeometry();
                        lower.setTop(lower.center().y());
                    }
                    waitBox = std::make_unique<ProgramEndBox>(lower);
                    waitBox->SetText(text);
                    waitBox->show();
                    waitBox->raise();
                }
                QCoreApplication::processEvents();
            });
        const SingleInstanceGuard::Outcome outcome
            = lockFolder.isEmpty() ? SingleInstanceGuard::Outcome::Unguarded : m_guard->acquire(m_commandLinePath);
        m_guard->setWaitHook({});
        waitBox.reset();
        if (const int code = SingleInstanceGuard::exitCode(outcome); code >= 0) {
            m_guard.reset();
            m_startupExitCode = code;
            return false;
        }
        connect(m_guard.get(), &SingleInstanceGuard::handOverReceived, this,
                [this](const QString &path) { OpenHandedOverPath(path); });
    }

    m_windows = m_env.makeWindows ? m_env.makeWindows(&param) : nullptr;
    if (!m_windows) {
        auto windows = std::make_unique<ProgramWindows>(&param);
        windows->SetCloseCheck([this] {
            QWidget *window = m_windows ? m_windows->StudyListWindow() : nullptr;
            return CanClose(window ? window : (m_windows ? m_windows->MainViewerWindow() : nullptr));
        });
        windows->SetPresetsHandler([this](QWidget *owner) { ShowPresets(owner); },
                                   [this] { return IsPresetsAvailable(); });
        // A start while this one ends waits for it instead of handing over a path never opened.
        windows->SetEndHandler([this] {
            if (m_guard)
                m_guard->beginEnd();
        });
        // Such a start is shown what the end waits for, instead of nothing until it is over.
        if (m_guard)
            connect(m_guard.get(), &SingleInstanceGuard::laterStartWaits, windows.get(),
                    &ProgramWindows::NoteLaterStart);
        m_windows = std::move(windows);
    }
    step(QStringLiteral("work folders"));
    // In the user's own folder, made private (CreateWorkFolders refuses links and other owners).
    m_workFolder = WorkFolderIn(workBase);
    if (m_workFolder.isEmpty() || !m_windows->ViewerManager().CreateWorkFolders(m_workFolder))
        qCWarning(lcApplication) << "The work folders could not be made below" << m_workFolder;

    step(QStringLiteral("program info"));
    if (m_env.showSplash)
        ShowSplash();
    if (m_crashWriter) {
        m_crashWriter->SetName(QStringLiteral("Zavrix Viewer"));
        m_crashWriter->SetPlatform(QStringLiteral("X86"));
    }

    step(QStringLiteral("configuration"));
    const Configuration &configuration = configured.get();
    m_baseFolder = configuration.baseFolder;
    m_localNode = configuration.localNode;
    const bool loaded = configuration.loaded;
    SetSplashText(Translate(QStringLiteral("Starting Portable Program")));
    if (!loaded)
        return fail(Translate(QStringLiteral("Failed to load configuration files.")));
    m_notice = std::make_unique<CMyNoticeMessageBox>();
    m_notice->Create(nullptr);
    if (auto *program = dynamic_cast<ProgramWindows *>(m_windows.get())) {
        program->SetNoticePopup(m_notice.get());
        program->SetUserDataFolder(dataFolder);
    }
    installMessageBoxes();
    CMyDockablePane::SetConfigManager(&theConfigManager());
    CMyListCtrl::SetConfigManager(&theConfigManager());

    step(QStringLiteral("monitors"));
    param.Config.DisplayConfig.UpdateScreenCount();
    m_windows->Screens().BuildMonitorList();

    step(QStringLiteral("dicom environment"));
    theGlobal().GetEditionFlags()->Clear();
    theGlobal().GetEditionFlags()->PortableMode = 1;

    step(QStringLiteral("dicom utility"));
    if (!(m_env.dicomUtilityFound ? m_env.dicomUtilityFound() : defaultDicomUtilityFound()))
        platform::messageBox(Translate(QStringLiteral("No DICOM utility is available.")) + u'\n'
                                 + QStringLiteral("Not possible to run certain features."),
                             platform::MB_OK | platform::MB_ICONWARNING);
    step(QStringLiteral("visual manager"));
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        CMyVisualManagerWindows7Ex::Install();
    GetGlobalData().UpdateFonts(param.Config.FontName, param.Config.FontSizeRatio);
    SetUseLargeRibbonIcon(param.Config.UseLargeRibbonIcon != 0);
    RefreshSystemColors();
    CMyToolTipCtrl::ApplyToQtToolTips();

    step(QStringLiteral("libraries"));
    registerLibraries();
    step(QStringLiteral("translation caches"));
    const auto translate = [](const QString &text) { return Translate(text); };
    FillTranslationCache(&m_windows->ViewerManager().GetPendingSettings(), ViewerTextKeys(), translate);
    FillAnnoTextTable(translate);
    FillTranslationCache(&m_printLayoutMessages, PrintLayoutMessageKeys(), translate);
    RegisterTagAbbreviations();
    InstallImageTextBuilder(&param.Config.DisplayImageInfoLayouts);
    if (!CUIInstanceBase::SetTemporaryPanModifier(param.Config.DefaultViewOptions.TemporaryPanModifier))
        qCWarning(lcApplication) << "Unknown TemporaryPanModifier"
                                 << param.Config.DefaultViewOptions.TemporaryPanModifier << "; Alt is used";

    if (!initWindows())
        return false;
    // From here a termination signal takes the windows down in order, also while the first
    // search runs or a message box of the start waits for an answer.
    if (!m_signals && qobject_cast<QApplication *>(QCoreApplication::instance()))
        m_signals = std::make_unique<TerminationSignals>([this](int) { CloseProgram(); });
    // A frame destroyed by another program can be neither shown nor closed any more: the
    // program ends as on Exit, its review saved, instead of running on without its window.
    if (!m_destroyedWindows && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        m_destroyedWindows = std::make_unique<DestroyedWindowWatch>([this](QWidget *) { CloseProgram(); });
        m_destroyedWindows->Watch(m_windows->MainViewerWindow());
        m_destroyedWindows->Watch(m_windows->StudyListWindow());
    }

    step(QStringLiteral("first search"));
    m_windows->SearchDicomDir(m_commandLinePath);
    if (!m_commandLinePath.isEmpty())
        OpenHandedOverPath(m_commandLinePath);
    HideSplash();
    m_started = true;
    m_startupExitCode = 0;
    return true;
}

bool CZavrixClinicViewerApp::initWindows()
{
    _USER_PARAM_ &param = *theConfigManager().GetUserParam();
    const QString windowsFailed = Translate(QStringLiteral("Failed to create the program's windows."));
    const bool viewerShown = param.Config.DefaultViewOptions.ViewerWindowCloseOption == 0;
    // A start on a path shows its image where the empty viewer's background picture would be.
    if (viewerShown && !m_commandLinePath.isEmpty()) {
        m_paintHold = std::make_unique<FirstImagePaintHold>();
        m_paintHold->HoldViewerBackground();
    }
    step(QStringLiteral("main viewer window"));
    if (!m_windows->CreateMainViewerWindow(m_windows->Screens().GetViewerWindowRect()))
        return fail(windowsFailed);
    if (m_messageBoxes) {
        // A notice raised while no window of the program is active shows over the presets sheet
        // while it is open, else over the study list.
        m_messageBoxes->SetFallbackOwners([this] { return m_runningPresets ? m_runningPresets->Window() : nullptr; },
                                          [this] { return m_windows ? m_windows->StudyListWindow() : nullptr; });
        m_messageBoxes->SetPlacementResolver([this](QWidget *owner) { return messageBoxPlacement(owner); });
    }

    if (!createTemplates())
        return fail(windowsFailed);

    step(QStringLiteral("fonts"));
    RefreshSystemColors();
    ApplyRibbonFont(param.Config.FontName, param.Config.FontSizeRatio);
    param.Config.StyleInfo.UseRibbonStyle = 0;
    ApplyStudyListFont(&param.Config.StyleInfo);

    step(QStringLiteral("connect screens"));
    if (!m_windows->ConnectScreens())
        return fail(windowsFailed);
    step(QStringLiteral("place frames"));
    m_windows->PlaceViewerFrames();
    // A Wayland compositor puts the window it maps last in front, at its first frame, and lets
    // no program raise one: there the list goes up first and paints at once, so that the viewer,
    // which shows the path the program was started on, is in front as it is on X11 once raised.
    const bool listFirst = viewerShown && !m_commandLinePath.isEmpty() && platform::runsOnWayland();
    if (!listFirst) {
        step(viewerShown ? QStringLiteral("show viewer") : QStringLiteral("keep viewer hidden"));
        m_windows->ShowMainViewerWindow(viewerShown);
    }
    step(QStringLiteral("show study list"));
    if (viewerShown && !m_commandLinePath.isEmpty())
        holdPaintsForFirstImage(!listFirst);
    // Behind the viewer when that shows the path the program was started on: the image stays
    // in front whatever order the window system maps the two windows in.
    m_windows->ShowStudyListMaximized(!(viewerShown && !m_commandLinePath.isEmpty()));
    if (listFirst) {
        step(QStringLiteral("show viewer"));
        m_windows->ShowMainViewerWindow(true);
    }
    // What the viewer frames' commands reach outside the viewer: the study list and the loading.
    ViewerFrameHooks &frameHooks = viewerFrameHooks();
    frameHooks.showStudyList = [this] {
        QWidget *list = m_windows ? m_windows->StudyListWindow() : nullptr;
        if (!list)
            return false;
        if (list->isMinimized())
            list->showNormal();
        list->raise();
        list->activateWindow();
        return true;
    };
    frameHooks.openFiles = [](CMainFrameViewer &main, int) { return main.OpenFiles(); };
    updatePresetsHook();
    // A run that does not stop in time does not keep the program from ending.
    frameHooks.programEnding = [this] {
        if (m_env.exitDeadlineMs > 0)
            platform::armExitDeadline(m_env.exitDeadlineMs);
    };
    // A study chosen in a study-switch menu is opened by the study list.
    frameHooks.openStudyByKey = [this](int key) { return RequestWorklistStudyByKey(key); };
    frameHooks.openStudyByIndex = [this](int index) { return RequestWorklistStudyByIndex(index); };
    // The study toolbar's requests of a study the study list handed over: its previous or next
    // study of the list opened by the study list (0x90C, 0x90D), or the switch menu of the
    // list's studies (0x910, 0x911).
    frameHooks.openStudyList = [this] { return GetWorklistOpenStudyList(); };
    if (auto *main = qobject_cast<CMainFrameViewer *>(m_windows->MainViewerWindow()))
        main->SetStudyListRequestHandler([this](int message, int studyNumber) {
            return message == 0x90C ? RequestWorklistStudy(studyNumber)
                : message == 0x90D  ? RequestWorklistStudyEx(studyNumber)
                                    : false;
        });
    frameHooks.openDroppedFiles = [this](CMainFrameViewer &, int screen, const QStringList &files) {
        int queued = 0;
        for (const QString &file : files)
            queued += m_windows ? m_windows->OpenPath(file, screen) : 0;
        return queued > 0;
    };

    step(QStringLiteral("settings to frames"));
    ApplySettingsToFrames();
    if (param.Config.UseLargeQuickAccessToolbar)
        SetLargeQuickAccessToolbar(true);
    if (param.Config.UseLargeToolbar)
        SetLargeToolbar(true);

    step(QStringLiteral("message filter"));
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
    CMyToolBar::EnableToolTips(param.Config.EnableTooltips != 0);
    if (QWidget *list = m_windows->StudyListWindow())
        QCoreApplication::sendPostedEvents(list);
    return true;
}

bool CZavrixClinicViewerApp::createTemplates()
{
    const _DISPLAY_CONFIG_ &display = theConfigManager().GetUserParam()->Config.DisplayConfig;
    const int screens = std::clamp(display.ScreenCount, 1, 4);
    step(QStringLiteral("templates"));
    for (int screen = 0; screen < screens; ++screen)
        m_viewerTemplates.push_back(
            std::make_unique<CSingleDocTemplateViewer>(kFirstViewerResourceId + screen, *m_windows));
    m_worklistTemplate = std::make_unique<CSingleDocTemplateWorklist>(*m_windows);
    for (const auto &viewer : m_viewerTemplates) {
        step(QStringLiteral("document %1").arg(viewer->GetResourceId()));
        if (!viewer->OpenDocumentFile())
            return false;
    }
    step(QStringLiteral("document %1").arg(m_worklistTemplate->GetResourceId()));
    return m_worklistTemplate->OpenDocumentFile();
}

void CZavrixClinicViewerApp::holdPaintsForFirstImage(bool studyList)
{
    QList<QWidget *> held = m_windows->ViewerPartsBesideImages();
    QWidget *list = studyList ? m_windows->StudyListWindow() : nullptr;
    if (list)
        held.append(list);
    m_studyListHeld = list != nullptr;
    if (!m_paintHold)
        m_paintHold = std::make_unique<FirstImagePaintHold>();
    // The study's first save (the whole review file rewritten, then synced) would run on its
    // worker beside the making of the image: it waits until the image is on the screen. The
    // backstops end both holds should neither the image nor the end of the opening be seen.
    m_windows->HoldReviewSaves(kFirstImageHoldBackstopMs);
    const QPointer<CZavrixClinicViewerApp> app(this);
    m_paintHold->Hold(
        held, [app] { return app && app->m_windows && app->m_windows->IsOpeningFiles(); },
        [app] {
            if (!app)
                return;
            if (app->m_windows)
                app->m_windows->ReleaseReviewSaves();
            app->afterHeldPaints();
        },
        kFirstImageHoldBackstopMs);
}

void CZavrixClinicViewerApp::afterHeldPaints()
{
    if (!std::exchange(m_studyListHeld, false))
        return;
    // The windows are on the screen now. Their activations asked for before they were mapped
    // are carried out in the order they were mapped, the study list's last: the viewer, which
    // shows the path the program was started on, comes in front again.
    if (QWidget *viewer = m_windows ? m_windows->MainViewerWindow() : nullptr; viewer && viewer->isVisible()) {
        viewer->raise();
        viewer->activateWindow();
    }
}

void CZavrixClinicViewerApp::installMessageBoxes()
{
    if (m_messageBoxes || !qobject_cast<QApplication *>(QCoreApplication::instance()) || !m_env.installMessageBoxes)
        return;
    m_messageBoxes = std::make_unique<ToolkitMessageBoxService>();
    m_messageBoxes->SetNoticeBox(m_notice.get());
    platform::MessageBoxService::install(m_messageBoxes.get());
}

QRect CZavrixClinicViewerApp::messageBoxPlacement(QWidget *owner) const
{
    if (!owner)
        return QRect();
    QWidget *root = owner->window();
    if (m_windows && root == m_windows->MainViewerWindow()
        && m_windows->Screens().GetScreenLayout()->HasHangingProtocol()) {
        // Over a layout of several screens the box goes to the screen the user looks at: the one
        // under the cursor, else the default place (never an empty rectangle).
        const QPoint cursor = CursorService::instance().position();
        for (int screen = 0; screen < 4; ++screen) {
            const platform::Rect rect = m_windows->Screens().GetMonitorRect(screen);
            if (!rect.isEmpty() && rect.contains(cursor))
                return rect.toQRect();
        }
        return QRect();
    }
    return root->frameGeometry();
}

bool CZavrixClinicViewerApp::OpenHandedOverPath(const QString &path)
{
    if (!m_windows)
        return false;
    // The viewer answers at once, in front, while the medium is walked; its files open on the
    // screen in use.
    m_windows->BringMainViewerToFront();
    const QFileInfo info(path);
    const int screen = GetActiveScreenIndex();
    const int queued = info.exists() && info.isReadable() ? m_windows->OpenPath(info.absoluteFilePath(), screen) : 0;
    // A walk cut short by the end of the program has nothing to report.
    if (queued == 0 && ProcessObjectsExist() && theGlobal().GetBusyState()->ClosingApplication)
        return false;
    if (queued == 0) {
        if (m_paintHold)
            m_paintHold->Release();
        // A DICOMDIR whose references all point elsewhere looks like an empty medium: the user
        // is told why its images were not opened.
        const QString refused = info.isFile() ? RefusedReferencesText(info.absoluteFilePath()) : QString();
        // The box waits in an event loop of its own, where the next start's path arrives: each
        // path that opens nothing would put its box over the last, and the program could end
        // only through all of them.
        if (m_notFoundShown) {
            qCWarning(lcApplication) << "No DICOM file found in" << path << refused
                                     << "(not shown: the notice of another path is open)";
            return false;
        }
        qCWarning(lcApplication) << "No DICOM file found in" << path << refused;
        m_notFoundShown = true;
        const QPointer<CZavrixClinicViewerApp> self(this);
        platform::messageBox(Translate(QStringLiteral("No DICOM file was found.")) + u'\n' + path
                                 + (refused.isEmpty() ? QString() : u'\n' + refused),
                             platform::MB_OK | platform::MB_ICONWARNING);
        if (self)
            m_notFoundShown = false;
        return false;
    }
    return true;
}
