#include "application/program_windows.h"

// Qt
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>
// std
#include <set>
// Local
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "application/application_log.h"
#include "application/program_end_box.h"
#include "application/window_placement.h"
#include "application/zavrix_clinic_viewer_app.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "frames/studylist/main_frame_worklist.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_review_records.h"
#include "model/study_manager.h"
#include "platform/exit_deadline.h"
#include "platform/message.h"
#include "platform/keys_before_a_box_is_seen.h"
#include "platform/message_box_service.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/ribbon/my_ribbon_status_bar_pane.h"
#include "view/layout/ui_study_viewer_manager.h"

ProgramWindows::ProgramWindows(_USER_PARAM_ *configuration, QObject *parent)
    : QObject(parent)
    , m_config(configuration)
    , m_viewer(configuration)
    , m_windowStates(configuration->Config, m_viewer)
    , m_listHost(m_viewer.ViewerManager())
{
    m_listHost.openPendingFiles = [this] { openHandedOverFiles(0); };
    m_listHost.showViewerWindow = [this] { m_viewer.bringMainViewerToFront(); };
    m_listHost.closeAllStudies = [this] { CloseAllScreens(); };
    m_reviewRetry.setSingleShot(true);
    m_reviewRetry.setInterval(kReviewRetryMs);
    connect(&m_reviewRetry, &QTimer::timeout, this, [this] {
        if (CMainFrameViewer *main = m_viewer.MainWindow())
            main->ReviewRecords().SaveInBackground();
    });
}

ProgramWindows::~ProgramWindows()
{
    takeDown();
}

void ProgramWindows::SetCloseCheck(std::function<bool()> canClose)
{
    m_listHost.canClose = canClose;
    if (CMainFrameViewer *main = m_viewer.MainWindow())
        main->SetCloseCheck(std::move(canClose));
}

void ProgramWindows::SetPresetsHandler(std::function<void(QWidget *)> showPresets, std::function<bool()> available)
{
    m_listHost.showPresets = std::move(showPresets);
    m_listHost.presetsAvailable = std::move(available);
}

void ProgramWindows::openHandedOverFiles(int screen)
{
    const QStringList files = m_viewer.ViewerManager().GetFileList();
    for (const QString &file : files)
        m_viewer.OpenMedium(file, screen);
}

bool ProgramWindows::CreateMainViewerWindow(const platform::Rect &rect)
{
    if (!m_viewer.CreateMainWindow())
        return false;
    CMainFrameViewer *main = m_viewer.MainWindow();
    if (!rect.isEmpty())
        main->setGeometry(rect.toQRect());
    main->hide();
    main->SetStudyListIsMainWindow(m_config->Config.DefaultViewOptions.ViewerWindowCloseOption != 0);
    main->SetCloseCheck(m_listHost.canClose);
    main->installEventFilter(this);
    main->SetNoticePopup(m_notice);
    // Each change of an image's annotations, and the end, write the review file.
    m_viewer.SetReviewSaver([this] { saveReview(); });
    m_unsaved = main->ReviewRecords().Unsaved();
    return true;
}

QMainWindow *ProgramWindows::CreateViewerFrame(int screen)
{
    return m_viewer.CreateFrame(screen);
}

QWidget *ProgramWindows::ViewerFrameViewParent(int screen)
{
    CMainFrameViewer *main = m_viewer.MainWindow();
    CSubFrameViewer *frame = main ? main->GetSubFrame(screen) : nullptr;
    return frame ? frame->GetViewWindow() : nullptr;
}

QMainWindow *ProgramWindows::CreateStudyListFrame()
{
    if (StudyList())
        return m_studyList;
    auto *frame = new CMainFrameWorklist(&m_listHost);
    if (!frame->Create()) {
        delete frame;
        return nullptr;
    }
    // The study list is the main window: the program ends once it has closed. It is not
    // deleted by its own close: the viewer goes first, while the list is still whole.
    frame->installEventFilter(this);
    m_studyList = frame;
    m_studyListWindow = frame;
    // The last run's ribbon and placement; start-up maximises it on the monitor it comes back on.
    m_viewer.SetStudyListFrame(frame);
    m_windowStates.LoadState(frame);
    m_windowStates.ReloadWindowPlacement(frame);
    // The list shows the studies the viewer has opened as read.
    m_viewer.SetStudyOpenedHandler([this](const QString &uid) { DeliverStudyMark(uid, true); });
    m_viewer.SetStudyClosedHandler([this](const QString &uid) { DeliverStudyMark(uid, false); });
    return frame;
}

bool ProgramWindows::ApplyRibbonFont(const QString &fontName, float ratio)
{
    if (!StudyList() || !StudyList()->GetRibbonBar())
        return false;
    StudyList()->GetRibbonBar()->ApplyFontSettings(fontName, ratio);
    return true;
}

bool ProgramWindows::ApplyStudyListFont(const _STYLE_INFO_ &style)
{
    return StudyList() && StudyList()->ApplyListFont(&style.StudyListStyle) != 0;
}

bool ProgramWindows::ConnectScreens()
{
    for (int screen = 0; screen < m_viewer.screenCount(); ++screen) {
        m_viewer.CreateThumbnailStrip(screen);
        // With its panes made, the frame takes the last run's ribbon and docking layout.
        if (QMainWindow *frame = m_viewer.viewerFrame(screen)) {
            m_windowStates.LoadState(frame);
            m_windowStates.ReloadWindowPlacement(frame);
        }
    }
    return m_viewer.ViewerManager().ConnectScreens() != 0;
}

bool ProgramWindows::PlaceViewerFrames()
{
    return m_viewer.PlaceFrames();
}

void ProgramWindows::ShowMainViewerWindow(bool visible)
{
    CMainFrameViewer *main = m_viewer.MainWindow();
    if (!main)
        return;
    if (main->GetSubFrameCount() == 1) {
        // One screen: the window comes back where the user left it.
        const _WINDOW_PLACEMENT_PARAM_ &stored = m_config->Config.ViewerSuperFrame;
        const platform::Rect rect = StoredNormalRect(stored);
        if (!rect.isEmpty())
            main->setGeometry(rect.toQRect());
        if (visible && stored.ShowCmd == show_command::Maximized) {
            main->showMaximized();
            return;
        }
    }
    main->setVisible(visible);
}

void ProgramWindows::ShowStudyListMaximized(bool inFront)
{
    if (StudyList())
        StudyList()->ShowMaximizedOnNearestMonitor(inFront);
}

void ProgramWindows::ApplySettingsToFrames()
{
    if (StudyList())
        StudyList()->ApplyListColor();
}

bool ProgramWindows::SetLargeToolbar(bool large)
{
    // The viewer's toolbars (the study toolbars and the real-size window's) follow the setting too.
    if (CMainFrameViewer *main = m_viewer.MainWindow()) {
        for (int screen = 0; screen < main->GetSubFrameCount(); ++screen)
            if (CSubFrameViewer *frame = main->GetSubFrame(screen))
                frame->SetLargeIcons(large);
    }
    if (!StudyList())
        return false;
    StudyList()->SetLargeImages(large);
    return true;
}

bool ProgramWindows::SetLargeQuickAccessToolbar(bool large)
{
    if (!StudyList() || !StudyList()->GetRibbonBar())
        return false;
    StudyList()->GetRibbonBar()->ReloadQuickAccessToolbar();
    return true;
}

int ProgramWindows::SearchDicomDir(const QString &location)
{
    if (!StudyList())
        return 0;
    StudyList()->ApplyStart(ResolveStudyListStart(location, StudyList()->GetDeviceManager()));
    // The read runs beside the event loop once the list has painted: the windows show first.
    // Started on a path, the program shows it in the viewer, in front: a list behind it that
    // finds no study there has nothing to tell, and its notice would take the place of the
    // viewer's own (the one notice box shows the last message).
    const QWidget *viewer = m_viewer.mainViewerWindow();
    StudyList()->SearchAfterFirstPaint(!location.isEmpty() && viewer && viewer->isVisible());
    return 1;
}

int ProgramWindows::OpenPath(const QString &path, int screen)
{
    return m_viewer.OpenMedium(path, screen);
}

void ProgramWindows::BringMainViewerToFront()
{
    m_viewer.bringMainViewerToFront();
}

void ProgramWindows::HoldReviewSaves(int backstopMs)
{
    if (CMainFrameViewer *main = m_viewer.MainWindow())
        main->ReviewRecords().HoldSaves(backstopMs);
}

void ProgramWindows::ReleaseReviewSaves()
{
    if (CMainFrameViewer *main = m_viewer.MainWindow())
        main->ReviewRecords().ReleaseSaves();
}

QWidget *ProgramWindows::StudyListWindow() const
{
    return StudyList();
}

const std::vector<KSTUDYInfo> *ProgramWindows::StudyListOpenStudies() const
{
    return StudyList() ? &StudyList()->GetOpenStudyList() : nullptr;
}

QWidget *ProgramWindows::MainViewerWindow() const
{
    return m_viewer.mainViewerWindow();
}

int ProgramWindows::ViewerFrameCount() const
{
    return m_viewer.screenCount();
}

int ProgramWindows::MainViewerActiveScreen() const
{
    const CMainFrameViewer *main = m_viewer.MainWindow();
    return main ? main->GetActiveScreen() : 0;
}

bool ProgramWindows::IsScreenActive(int screen) const
{
    const CStudyManager *studies = const_cast<ViewerWindows &>(m_viewer).ViewerManager().GetStudyManager(screen);
    return studies && studies->IsActive();
}

bool ProgramWindows::StudyListTab()
{
    return StudyList() && StudyList()->MoveFocusToNextInput();
}

void ProgramWindows::StudyListCommand(int id)
{
    if (StudyList())
        StudyList()->OnCommandRange(id);
}

void ProgramWindows::ActiveViewerFrameCommand(int id)
{
    CMainFrameViewer *main = m_viewer.MainWindow();
    CSubFrameViewer *frame = main ? main->GetActiveSubFrame() : nullptr;
    if (!frame)
        return;
    // 14010 shows the study list; a frame that does not take it leaves it to us.
    if (!frame->onCommand(id) && id == 14010 && StudyList()) {
        StudyList()->show();
        StudyList()->raise();
        StudyList()->activateWindow();
    }
}

bool ProgramWindows::HandleViewerKey(int key, Qt::KeyboardModifiers modifiers)
{
    CMainFrameViewer *main = m_viewer.MainWindow();
    return main && main->HandleKeyDown(key, modifiers);
}

void ProgramWindows::HandleMouseButton(bool down, Qt::MouseButton button, QPoint global)
{
    if (CMainFrameViewer *main = m_viewer.MainWindow())
        main->HandleMouseButton(down, button, global);
}

void ProgramWindows::DeliverToMainViewer(const ViewerHandOver &handOver)
{
    switch (handOver.id) {
    case 0x205C:
    case 0x205D:
    case 0x207A: {
        // The study list has filled the viewer manager's pending files (a path list, with or
        // without image states, or the files of its studies): they open on the screen.
        openHandedOverFiles(handOver.screen);
        m_viewer.bringMainViewerToFront();
        break;
    }
    case 0x207C: {
        // Single images: the pending files open as images of the screen.
        CMainFrameViewer *main = m_viewer.MainWindow();
        const QStringList files = m_viewer.ViewerManager().GetFileList();
        if (main && !files.isEmpty())
            main->OpenImages(files, {handOver.screen, handOver.mode, 0, 0});
        break;
    }
    default:
        // 0x207B finds no pending series (the study list hands over files only); 0x207D is
        // taken without an action.
        qCDebug(lcApplication) << "hand-over" << Qt::hex << handOver.id << "for screen" << handOver.screen;
        break;
    }
}

void ProgramWindows::DeliverStudyMark(const QString &studyInstanceUid, bool read)
{
    if (StudyList())
        CMainFrameWorklist::PostStudyMark(StudyList(), studyInstanceUid, read);
}

void ProgramWindows::DeliverStudyRequest(int id, qintptr value)
{
    if (StudyList())
        platform::postMessage(StudyList(), {id, quintptr(value), 0});
}

int ProgramWindows::CloseAllScreens()
{
    const int count = m_viewer.screenCount();
    for (int screen = 0; screen < count; ++screen)
        if (auto *manager
            = dynamic_cast<CUIStudyViewerManager *>(m_viewer.ViewerManager().GetStudyViewerManager(screen)))
            manager->CloseAllStudies(true);
    return count;
}

void ProgramWindows::DestroyMainViewerWindow()
{
    // However the run ended, the save its windows make on their way out is the last one.
    beginEnd();
    if (CMainFrameViewer *main = m_viewer.MainWindow())
        main->removeEventFilter(this);
    m_viewer.DestroyWindows();
    m_endWork.reset();
}

void ProgramWindows::CloseStudyList()
{
    if (StudyList())
        QMetaObject::invokeMethod(StudyList(), &QWidget::close, Qt::QueuedConnection);
    else
        QCoreApplication::quit();
}

void ProgramWindows::ShutDown()
{
    // A termination signal: nobody is there to answer a question.
    m_bySignal = true;
    // An end that waits with the user stops asking and showing; its save goes on as the
    // signal's end would make it.
    if (m_endPhase == EndPhase::WithTheUser) {
        m_endBox.reset();
        endModalLoops();
    }
    shutDown();
}

void ProgramWindows::endModalLoops()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible() || !window->isModal())
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->done(QDialog::Rejected);
        else
            window->close();
    }
}

void ProgramWindows::shutDown()
{
    if (m_takenDown)
        return;
    beginEnd();
    if (ProcessObjectsExist())
        theGlobal().GetBusyState()->ClosingApplication = 1;
    m_viewer.StopLoading();
    endModalLoops();
    // A dialog's loop or a loading run still on the stack uses the windows: they go once it
    // has returned to the program's own loop.
    const CZavrixClinicViewerApp *app = CZavrixClinicViewerApp::GetApp();
    const int idleLevel = app ? app->GetIdleLoopLevel() : 0;
    if (QThread::currentThread()->loopLevel() > idleLevel || m_viewer.IsOpening()) {
        QTimer::singleShot(10, this, &ProgramWindows::shutDown);
        return;
    }
    takeDown();
    // Not quit(): that asks every remaining window again, and a hidden one may refuse.
    QCoreApplication::exit(EndStatus());
}

bool ProgramWindows::moveEnd(EndPhase to)
{
    // Which phase may follow which:
    //   Running     -> Ending       the end begins (beginEnd)
    //   Ending      -> WithTheUser  an end the user asked for saves with them (saveWithTheUser)
    //   Ending      -> Settled      a last save could not be made, and nobody asked (nameTheLost)
    //   WithTheUser -> Ending       its saves are over, or the user took them to the data folder
    //   WithTheUser -> Settled      the user declined, or a signal came (nameTheLost)
    //   Settled     -> Ending       the user chose the data folder after all (offerDataFolder)
    const EndPhase from = m_endPhase.load();
    const bool legal = (from == EndPhase::Running && to == EndPhase::Ending)
        || (from == EndPhase::Ending && (to == EndPhase::WithTheUser || to == EndPhase::Settled))
        || (from == EndPhase::WithTheUser && (to == EndPhase::Ending || to == EndPhase::Settled))
        || (from == EndPhase::Settled && to == EndPhase::Ending);
    if (legal)
        m_endPhase = to;
    return legal;
}

void ProgramWindows::beginEnd()
{
    if (!moveEnd(EndPhase::Ending))
        return;
    if (m_onEnd)
        m_onEnd();
    CMainFrameViewer *main = m_viewer.MainWindow();
    if (!main || !main->ReviewRecords().HasSaver())
        return;
    // Every collection from here on goes into one save, made after the one under way, which
    // waits for another program's save no longer than the end's own does.
    main->ReviewRecords().BeginEnd();
    limitReviewFileLockWaitsUnderWay(kEndLockWaitMs);
    m_endWork = std::make_unique<platform::ExitWork>(QStringLiteral("the measurements since the last save, for ")
                                                     + theConfigManager().ReviewStudyFilePath());
}

void ProgramWindows::takeDown()
{
    if (m_takenDown)
        return;
    m_takenDown = true;
    storeWindowStates();
    // The viewer first: its close check and hand-overs reach the study list, which is whole.
    if (CMainFrameViewer *main = m_viewer.MainWindow()) {
        // What the screens show goes into the review table while every window is whole.
        main->CollectReviewStates(true, true);
        main->removeEventFilter(this);
        main->SetCloseCheck({});
        main->SetNoticePopup(nullptr);
    }
    // The windows leave the screen before the end waits for the review file: nothing stands
    // there frozen, unable to paint. The box that says what the end waits for takes the place
    // of the one the user looked at.
    const bool listShown = StudyList() && StudyList()->isVisible();
    CMainFrameViewer *main = m_viewer.MainWindow();
    const QWidget *seen = main && main->isVisible() ? static_cast<QWidget *>(main) : StudyList();
    if (seen && seen->isVisible())
        m_endPlacement = seen->frameGeometry();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->hide();
    QApplication::sync();
    m_viewer.SetStudyOpenedHandler({});
    m_viewer.SetStudyClosedHandler({});
    // An end the user asked for saves while the loop turns and the user can still be asked; a
    // signal's end saves as the windows go, its failures in the log.
    beginEnd();
    if (main && main->ReviewRecords().HasSaver() && !m_bySignal && qobject_cast<QApplication *>(qApp))
        saveWithTheUser(main->ReviewRecords());
    // Waits for the save under way and writes what changed since.
    m_viewer.DestroyWindows();
    // A failure of that save is told now (not on a signal: nobody is there to answer), and a
    // save the answer moves to the data folder is made before the end.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_endWork.reset();
    // The study list no longer reaches the viewer through its host.
    m_listHost.openPendingFiles = {};
    m_listHost.showViewerWindow = {};
    m_listHost.closeAllStudies = {};
    m_listHost.canClose = {};
    m_listHost.showPresets = {};
    m_listHost.presetsAvailable = {};
    m_listHost.previewLoading = {};
    if (CMainFrameWorklist *list = StudyList()) {
        list->removeEventFilter(this);
        // Its own close keeps what it stores at the end; nothing is asked any more.
        if (listShown)
            list->close();
        m_studyList = nullptr;
        m_studyListWindow.clear();
        delete list;
    }
}

void ProgramWindows::storeWindowStates()
{
    if (QMainWindow *frame = m_studyListWindow ? m_studyListWindow.data() : m_viewer.viewerFrame(0))
        m_windowStates.OnClosingMainFrame(frame);
}

bool ProgramWindows::eventFilter(QObject *watched, QEvent *event)
{
    // Whichever main window closes, every frame's state is taken while they all show.
    if (event->type() == QEvent::Close && !m_takenDown
        && (watched == m_viewer.MainWindow() || (m_studyListWindow && watched == m_studyListWindow.data())))
        storeWindowStates();
    if (event->type() == QEvent::Close && watched == m_viewer.MainWindow())
        QTimer::singleShot(0, this, &ProgramWindows::afterViewerClose);
    else if (event->type() == QEvent::Close && m_studyListWindow && watched == m_studyListWindow.data())
        QTimer::singleShot(0, this, &ProgramWindows::afterStudyListClose);
    return false;
}

void ProgramWindows::afterStudyListClose()
{
    // A close the list refused leaves it on the screen.
    if (StudyList() && StudyList()->isVisible())
        return;
    shutDown();
}

void ProgramWindows::saveReview()
{
    // On the worker of the saves. The path is the one this save took: the interface thread may
    // move later saves to the data folder meanwhile.
    const QString target = theConfigManager().ReviewStudyFilePath();
    // A save that starts once the end has begun is the last one: nothing comes after it to
    // write what it could not.
    const EndPhase phase = m_endPhase;
    const bool last = phase != EndPhase::Running;
    // The end has saved what it could, and named the rest.
    if (phase == EndPhase::Settled)
        return;
    platform::ExitWork work(QStringLiteral("the measurements, for ") + target);
    work.Runs();
    // Should the deadline strike during the last save, it names each study not written yet.
    std::vector<std::unique_ptr<platform::ExitWork>> pending;
    if (last) {
        const StudiesLeft studies = studiesToSave(target);
        // Nothing of this run left to write: the end does not wait for the file's lock.
        if (studies.empty()) {
            m_lastSaveFailed = false;
            return;
        }
        for (const QStringList *named : {&studies.measurements, &studies.views})
            for (const QString &study : *named)
                pending.push_back(std::make_unique<platform::ExitWork>(study));
    }
    QString error, path;
    bool busy = false;
    // The last save waits for another program's save only briefly: the user who waits for the
    // end is asked at once what becomes of the measurements, and a signal's end (a session that
    // ends) gives it a few seconds and then ends, naming what it could not save.
    const int lockWaitMs = !last ? -1 : m_bySignal ? kSignalEndLockWaitMs : kEndLockWaitMs;
    // What the save carries of the user's measurements: all that was stored before it takes the
    // table.
    const quint64 taken = m_unsaved ? m_unsaved->StoredCount() : 0;
    const int saved = theConfigManager().SaveReviewStudyStatus(&error, &busy, &path, lockWaitMs);
    if (saved || error.isEmpty()) {
        m_lastSaveFailed = false;
        const bool carried = saved && m_unsaved && m_unsaved->Saved(taken);
        QMetaObject::invokeMethod(
            this, [this, path, carried] { reviewSaved(path, carried); }, Qt::QueuedConnection);
        return;
    }
    // The box of the end says what it waits for.
    if (busy && last)
        m_endFoundOtherProgram = true;
    m_lastSaveFailed = measurementsUnsaved();
    if (last) {
        // A save that had nothing to write loses nothing.
        const StudiesLeft left = studiesToSave(path);
        if (left.empty()) {
            m_lastSaveFailed = false;
            return;
        }
        // The user, there to answer, is asked what becomes of the measurements; how the images
        // were viewed is not worth a question at the end.
        if (!left.measurements.isEmpty() && m_endPhase == EndPhase::WithTheUser && !m_bySignal) {
            const std::lock_guard<std::mutex> lock(m_endFailureMutex);
            m_endFailure = EndFailure {path, error, busy};
            return;
        }
        // The run ends without them: the log names what is lost, and the exit status says so.
        nameTheLost(path);
        if (busy)
            return;
    } else if (busy) {
        // Nothing is wrong with the file and the table keeps the records, so nothing is asked:
        // the next save writes them, the retry, or, once the end has begun, the end's own.
        if (m_endPhase != EndPhase::Running) {
            qCInfo(lcApplication) << "The measurements wait for" << path << "; the end saves them";
            return;
        }
        qCInfo(lcApplication) << "The measurements wait for" << path << "; saved again soon";
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_endPhase == EndPhase::Running && !m_reviewRetry.isActive())
                    m_reviewRetry.start();
            },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, path, error] { reviewSaveFailed(path, error, false); }, Qt::QueuedConnection);
}

ProgramWindows::StudiesLeft ProgramWindows::studiesToSave(const QString &path) const
{
    const std::set<qint32> measured = m_unsaved ? m_unsaved->Studies() : std::set<qint32>();
    StudiesLeft left;
    for (const ReviewStudyToSave &study :
         reviewStudiesToSave(theConfigManager().GetUserParam()->Config.ReviewStudyTable, path)) {
        // A study deleted, or kept by an older version, has no UID to show: its section, then.
        const QString uid = CViewerReviewRecords::StudyUidOf(study.status);
        const QString name = uid.isEmpty() ? QStringLiteral("[%1]").arg(study.key) : uid;
        if (measured.count(study.key))
            left.measurements << QStringLiteral("the measurements of study %1, for %2").arg(name, path);
        else
            left.views << QStringLiteral("the view of study %1, for %2").arg(name, path);
    }
    return left;
}

bool ProgramWindows::measurementsUnsaved() const
{
    return m_unsaved && m_unsaved->Any();
}

namespace {

bool isInFolder(const QString &path, const QString &folder)
{
    return QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(folder);
}

// That the measurements are kept in the data folder's file `path`, and why: what keeps the program
// folder's file from being written (`refusal`), where that is known.
QString dataFolderText(const QString &path, const QString &refusal)
{
    QString text = Translate(QStringLiteral("The measurements are kept in your own data folder:")) + u'\n'
        + QDir::toNativeSeparators(path);
    if (!refusal.isEmpty())
        text += QStringLiteral("\n\n") + Translate(QStringLiteral("The review file of the program's folder cannot be written:"))
            + u'\n' + refusal;
    return text;
}

} // namespace

void ProgramWindows::reviewSaved(const QString &path, bool carriedMeasurements)
{
    const bool inDataFolder = isInFolder(path, m_userDataFolder);
    // The user's measurements went to the data folder without the user choosing it (the file the
    // program's folder names cannot be written: a read-only medium, a shared file made
    // read-only), or the user takes the shared file for the one that holds them. Told in a box
    // that stays until answered, with the reason whole, once a measurement went there (the view
    // of a study shown goes there before the user made anything); the status bars say it
    // meanwhile and for as long as the saves go there.
    if (inDataFolder && carriedMeasurements && !m_dataFolderTold && !m_movedSaveToTell && !m_reviewBoxOpen
        && m_endPhase == EndPhase::Running) {
        m_dataFolderTold = true;
        askAboutReview(dataFolderText(path, theConfigManager().ProgramReviewFileRefusal()),
                       platform::MB_OK | platform::MB_ICONWARNING);
    }
    // Back in the program folder's file: should the saves leave it again, that is told again.
    if (!inDataFolder)
        m_dataFolderTold = false;
    if (m_movedSaveToTell && inDataFolder)
        m_movedSaveToTell = false;
    // Saved again: the next failure is news, and is told.
    m_failureToldAt.reset();
    showNotSaved(Unsaved::Nothing);
    showWhereSaved(path);
}

void ProgramWindows::showNotSaved(Unsaved what)
{
    QString text;
    if (what == Unsaved::Measurements)
        text = Translate(QStringLiteral("The measurements could not be saved."));
    else if (what == Unsaved::View)
        text = Translate(QStringLiteral("The view of the images could not be saved."));
    showPane(kNotSavedPaneId, text);
}

void ProgramWindows::showWhereSaved(const QString &path)
{
    if (!isInFolder(path, m_userDataFolder)) {
        showPane(kDataFolderPaneId, QString());
        return;
    }
    showPane(kDataFolderPaneId,
             Translate(QStringLiteral("The measurements are kept in your own data folder:")) + u' '
                 + QDir::toNativeSeparators(path),
             dataFolderText(path, theConfigManager().ProgramReviewFileRefusal()));
}

void ProgramWindows::showPane(int id, const QString &text, const QString &tip)
{
    CMainFrameViewer *main = m_viewer.MainWindow();
    if (!main)
        return;
    // Up to four screens, each with its frame.
    for (int screen = 0; screen < 4; ++screen) {
        const CSubFrameViewer *frame = main->GetSubFrame(screen);
        CMyRibbonStatusBar *bar = frame ? frame->GetStatusBar() : nullptr;
        if (!bar)
            continue;
        CMyRibbonBaseElement *pane = bar->FindElement(id);
        if (pane && pane->GetText() == text && pane->GetToolTip() == tip)
            continue;
        if (text.isEmpty()) {
            if (!pane)
                continue;
            bar->RemoveElement(id);
        } else if (pane) {
            pane->SetText(text);
            pane->SetToolTip(tip);
        } else {
            auto added = std::make_unique<CMyRibbonStatusBarPane>(id, text, true);
            added->SetToolTip(tip);
            bar->AddDynamicElement(std::move(added));
        }
        bar->RecalcLayout();
        bar->update();
    }
}

int ProgramWindows::askAboutReview(const QString &text, unsigned type)
{
    const bool wasOpen = std::exchange(m_reviewBoxOpen, true);
    const platform::KeysBeforeABoxIsSeen blind;
    const int answer = platform::messageBox(text, type, m_viewer.MainWindow());
    m_reviewBoxOpen = wasOpen;
    return answer;
}

void ProgramWindows::nameTheLost(const QString &path)
{
    const StudiesLeft lost = studiesToSave(path);
    for (const QString &study : lost.measurements)
        qCWarning(lcApplication).noquote() << "Not saved:" << study;
    // How a study was viewed, where nothing the user measured in it is lost: no loss of theirs.
    for (const QString &study : lost.views)
        qCInfo(lcApplication).noquote() << "Not kept:" << study;
    m_lastSaveFailed = !lost.measurements.isEmpty();
    // Named once: a later save of the end does not wait for the file again.
    moveEnd(EndPhase::Settled);
}

namespace {

// The first lines of every box about a save of the measurements that failed, with what kept it
// from the file: another program that holds it, named where its lock says who, else the
// reason the save gave (read-only, a full disk, ...).
QString notSavedText(const QString &path, const QString &error = QString(), bool busy = false)
{
    QString text = Translate(QStringLiteral("The measurements could not be saved.")) + u'\n' + path;
    if (busy) {
        const QString holder = reviewFileLockHolder(path);
        text += u'\n'
            + (holder.isEmpty()
                   ? Translate(QStringLiteral("Another program is saving this file."))
                   : Translate(QStringLiteral("Another program (%1) is saving this file.")).arg(holder));
    } else if (!error.isEmpty()) {
        text += u'\n' + error;
    }
    return text;
}

} // namespace

void ProgramWindows::reviewSaveFailed(const QString &path, const QString &error, bool busy)
{
    const bool measurements = measurementsUnsaved();
    qCWarning(lcApplication) << (measurements ? "The measurements" : "The view of the images")
                             << "could not be saved to" << path << ":" << error;
    // Whatever the box is answered, what is not saved does not look saved until a save succeeds.
    showNotSaved(measurements ? Unsaved::Measurements : Unsaved::View);
    showWhereSaved(path);
    // Only how the images are viewed is not saved: said in the status bars, nothing to decide.
    if (!measurements)
        return;
    // At the end, what the end's own save could not write is asked about (saveWithTheUser).
    if (m_bySignal || m_endPhase == EndPhase::WithTheUser)
        return;
    // One box at a time: a save that fails while one is open is what that box says.
    if (m_reviewBoxOpen)
        return;
    // The first save in the data folder the user chose failed too.
    if (m_movedSaveToTell && isInFolder(path, m_userDataFolder)) {
        m_movedSaveToTell = false;
        askAboutReview(notSavedText(path, error, busy), platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    // A failure is told again once it carries a measurement the user made since the last box,
    // while the same measurements tried again at each pause, or with the images zoomed or
    // panned since, are not told over and over: the status bar says meanwhile that they are not
    // saved.
    const quint64 changes = m_unsaved->StoredCount();
    if (m_failureToldAt && *m_failureToldAt == changes)
        return;
    m_failureToldAt = changes;
    if (!offerDataFolder(path, error, busy))
        return;
    // Written on the worker like every save; a failure there comes back here.
    if (CMainFrameViewer *main = m_viewer.MainWindow()) {
        main->ReviewRecords().SaveInBackground();
    } else {
        // The end, its windows gone: nothing is left to keep answering.
        saveReview();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

bool ProgramWindows::offerDataFolder(const QString &path, const QString &error, bool busy)
{
    const QString failed = notSavedText(path, error, busy);
    const QString own = m_userDataFolder;
    if (own.isEmpty() || isInFolder(path, own)) {
        askAboutReview(failed, platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    const QString question = failed + QStringLiteral("\n\n")
        + Translate(QStringLiteral("Do you want to save them in your own data folder?")) + u'\n' + own;
    if (askAboutReview(question, platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES)
        return false;
    theConfigManager().SetReviewSaveFolder(own);
    m_movedSaveToTell = true;
    // What the end named as lost is tried again where the user chose: an end's last save that
    // wrote nothing no longer stops the saves to come.
    if (m_endPhase == EndPhase::Settled)
        moveEnd(EndPhase::Ending);
    return true;
}

void ProgramWindows::saveWithTheUser(CViewerReviewRecords &records)
{
    if (!moveEnd(EndPhase::WithTheUser))
        return;
    m_endWaited.start();
    // The end of a run stopped on its way may have armed the exit deadline: from here the
    // interface thread does the end's work, and its waits for the file and for the user's
    // answer are waits the deadline allows for, up to its limit.
    if (m_endWork)
        m_endWork->Runs();
    records.StartEndSave();
    waitForSaves(records);
    for (;;) {
        std::optional<EndFailure> failure;
        {
            const std::lock_guard<std::mutex> lock(m_endFailureMutex);
            failure = std::exchange(m_endFailure, std::nullopt);
        }
        if (!failure)
            break;
        qCWarning(lcApplication) << "The measurements could not be saved to" << failure->path << ":"
                                 << failure->error;
        bool moved = false;
        if (!m_bySignal) {
            m_endBox.reset();
            const platform::ExitWork::Waiting answer;
            moved = offerDataFolder(failure->path, failure->error, failure->busy);
        }
        // Declined, or no longer anyone to ask: the run ends without them, and the end's later
        // saves do not wait for the file again.
        if (!moved || m_bySignal) {
            nameTheLost(failure->path);
            break;
        }
        m_endWaited.restart();
        m_endFoundOtherProgram = false;
        records.SaveInBackground();
        records.StartEndSave();
        waitForSaves(records);
    }
    m_endBox.reset();
    if (m_endPhase == EndPhase::WithTheUser)
        moveEnd(EndPhase::Ending);
}

void ProgramWindows::waitForSaves(CViewerReviewRecords &records)
{
    // Not a QEventLoop: an exit asked for earlier must not cut the wait short.
    QTimer tick;
    tick.start(kEndTickMs);
    m_endWaiting = true;
    {
        const platform::ExitWork::Waiting saving;
        while (!records.SavesDone()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!records.SavesDone() && !m_bySignal && (m_endBox || m_endWaited.elapsed() >= kEndBoxDelayMs))
                showEndBox();
        }
    }
    m_endWaiting = false;
}

void ProgramWindows::showEndBox()
{
    // Another program's hold on the file is said from the box's first moment, not once a save
    // has waited for it in vain.
    const QString path = theConfigManager().ReviewStudyFilePath();
    const QString holder = reviewFileLockHolder(path);
    const QString text = ProgramEndBox::WaitText(path, m_endFoundOtherProgram || !holder.isEmpty(), holder,
                                                 m_endWaited.elapsed(), m_laterStartWaits);
    if (m_endBox) {
        m_endBox->SetText(text);
        return;
    }
    m_endBox = std::make_unique<ProgramEndBox>(m_endPlacement);
    m_endBox->SetText(text);
    m_endBox->show();
    m_endBox->raise();
    qCInfo(lcApplication).noquote() << "The end waits for the measurements to be saved:"
                                    << theConfigManager().ReviewStudyFilePath();
}

void ProgramWindows::NoteLaterStart()
{
    // The waiting start asks again every few seconds whether this end goes on: logged once, and
    // each time the box the end shows now comes to the front, over the waiting start's own: the
    // one that asks, else the one that says what it waits for (at once, however short the wait
    // so far).
    if (!std::exchange(m_laterStartWaits, true))
        qCInfo(lcApplication) << "A later start waits until this end is over";
    if (QWidget *asking = QApplication::activeModalWidget()) {
        asking->raise();
        asking->activateWindow();
        return;
    }
    if (!m_endWaiting || m_bySignal)
        return;
    showEndBox();
    m_endBox->raise();
    m_endBox->activateWindow();
}

void ProgramWindows::afterViewerClose()
{
    // Closing the viewer ends the program unless it only retired (hidden, studies closed).
    CMainFrameViewer *main = m_viewer.MainWindow();
    if (!main || main->isVisible() || main->IsRetired())
        return;
    CloseStudyList();
}
