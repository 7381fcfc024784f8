#pragma once

// Qt
#include <QElapsedTimer>
#include <QObject>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>
// std
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
// Local
#include "application/application_windows.h"
#include "application/viewer_windows.h"
#include "frames/studylist/study_list_host.h"

class CMainFrameWorklist;
class CViewerReviewRecords;
class UnsavedMeasurements;
class ProgramEndBox;
struct _USER_PARAM_;
namespace platform {
class ExitWork;
}

// The program's windows: the main viewer window with a frame per screen (ViewerWindows) and
// the study list (CMainFrameWorklist), which reaches the viewer through a relay host. The study
// list is the program's main window: once it has closed, the event loop ends. Closing the main
// viewer window closes the study list too, unless the viewer only hides
// (ViewerWindowCloseOption 1). User-interface thread only.
class ProgramWindows : public QObject, public ApplicationWindows {
    Q_OBJECT
public:
    explicit ProgramWindows(_USER_PARAM_ *configuration, QObject *parent = nullptr);
    ~ProgramWindows() override;

    ViewerWindows &Viewer() { return m_viewer; }
    CMainFrameWorklist *StudyList() const { return m_studyListWindow ? m_studyList : nullptr; }
    // What the study list and the viewer ask of the application.
    void SetCloseCheck(std::function<bool()> canClose);
    // `available`: whether the sheet exists now (the study list's button is disabled without it).
    void SetPresetsHandler(std::function<void(QWidget *)> showPresets, std::function<bool()> available = {});
    // The notice pop-up that any button press hides (not owned).
    void SetNoticePopup(QWidget *notice) { m_notice = notice; }
    // The user's own data folder, offered for the measurements when the review file cannot be
    // saved where it lies (empty: nothing is offered).
    void SetUserDataFolder(const QString &folder) { m_userDataFolder = folder; }
    // Told once when the end begins, before anything is taken down (a later start must no
    // longer hand its path to this process).
    void SetEndHandler(std::function<void()> onEnd) { m_onEnd = std::move(onEnd); }

    // ApplicationWindows
    CMyViewerManager &ViewerManager() override { return m_viewer.ViewerManager(); }
    ScreenGeometry &Screens() override { return m_viewer.Screens(); }
    bool CreateMainViewerWindow(const platform::Rect &rect) override;
    QMainWindow *CreateViewerFrame(int screen) override;
    QWidget *ViewerFrameViewParent(int screen) override;
    QMainWindow *CreateStudyListFrame() override;
    bool ApplyRibbonFont(const QString &fontName, float ratio) override;
    bool ApplyStudyListFont(const _STYLE_INFO_ &style) override;
    bool ConnectScreens() override;
    bool PlaceViewerFrames() override;
    void ShowMainViewerWindow(bool visible) override;
    void ShowStudyListMaximized(bool inFront) override;
    void ApplySettingsToFrames() override;
    bool SetLargeToolbar(bool large) override;
    bool SetLargeQuickAccessToolbar(bool large) override;
    int SearchDicomDir(const QString &location) override;
    int OpenPath(const QString &path, int screen) override;
    void BringMainViewerToFront() override;
    QList<QWidget *> ViewerPartsBesideImages() const override { return m_viewer.PartsBesideImages(); }
    bool IsOpeningFiles() const override { return m_viewer.IsLoading() || m_viewer.IsOpening(); }
    void HoldReviewSaves(int backstopMs) override;
    void ReleaseReviewSaves() override;
    QWidget *StudyListWindow() const override;
    const std::vector<KSTUDYInfo> *StudyListOpenStudies() const override;
    QWidget *MainViewerWindow() const override;
    int ViewerFrameCount() const override;
    int MainViewerActiveScreen() const override;
    bool IsScreenActive(int screen) const override;
    bool StudyListTab() override;
    void StudyListCommand(int id) override;
    void ActiveViewerFrameCommand(int id) override;
    bool HandleViewerKey(int key, Qt::KeyboardModifiers modifiers) override;
    void HandleMouseButton(bool down, Qt::MouseButton button, QPoint global) override;
    void DeliverToMainViewer(const ViewerHandOver &handOver) override;
    void DeliverStudyMark(const QString &studyInstanceUid, bool read) override;
    void DeliverStudyRequest(int id, qintptr value) override;
    int CloseAllScreens() override;
    void DestroyMainViewerWindow() override;
    void CloseStudyList() override;
    void ShutDown() override;
    // 1 when the end could not save a measurement of the user's; a view alone is no loss.
    int EndStatus() const override { return m_lastSaveFailed ? 1 : 0; }
    // The pane of every viewer screen's status bar that says what is not saved (the
    // measurements, or only how the images are viewed), there from a failed save until one
    // succeeds.
    static constexpr int kNotSavedPaneId = 10505;
    // The pane that says the measurements are kept in the user's own data folder, there for as
    // long as the saves go there.
    static constexpr int kDataFolderPaneId = 10506;
    bool IsShuttingDown() const { return m_endPhase != EndPhase::Running; }
    // A later start of the program waits until this end is over: the box of the end says so,
    // and the box the end shows comes to the front.
    void NoteLaterStart();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void afterViewerClose();
    void afterStudyListClose();
    void shutDown();
    // The review table written where it is kept; a failure is told (reviewSaveFailed). A file
    // that other processes keep saving is no failure during the run: the save is tried again a
    // few seconds later (m_reviewRetry). The last save, made once the end has begun, waits for
    // such a file a few times as long; what it still cannot write is lost, and the log names
    // each study of it ("Not saved: ..."), as the exit deadline does. Runs on the worker of the
    // saves (CViewerReviewRecords), never on the interface thread.
    void saveReview();
    // The studies a save into `path` would write now: those with a measurement not saved, each
    // as "the measurements of study <UID>, for <path>", and those whose view alone is not saved,
    // each as "the view of study <UID>, for <path>". Any thread.
    struct StudiesLeft {
        QStringList measurements;
        QStringList views;
        bool empty() const { return measurements.isEmpty() && views.isEmpty(); }
    };
    StudiesLeft studiesToSave(const QString &path) const;
    // Whether a measurement the user made is not saved yet (UnsavedMeasurements). Any thread.
    bool measurementsUnsaved() const;
    // Tells the user, with the path and the reason (`error`; `busy`: another program holds the
    // file, named where its lock says who), that the measurements could not be saved, and offers
    // the user's data folder: at the first failure that leaves a measurement unsaved, and at each
    // later one that carries a measurement made since the last told; until a save succeeds, the
    // viewer's status bars say what is not saved. A failure that leaves only how the images are
    // viewed unsaved (the first showing of a study on a full disk) is said in the status bars
    // alone: nothing the user made is lost. One box at a time: failures while one is open go to
    // the log only, and so do all during the end on a termination signal. A save moved to the
    // data folder is made on the worker like every other; its failure is told too.
    void reviewSaveFailed(const QString &path, const QString &error, bool busy);
    // The box of a failed save, marked open while it waits for its answer. It takes no key until
    // it has been on the screen for a moment (platform::KeysBeforeABoxIsSeen): a key the user
    // meant for what they were doing (Escape to leave a tool) must not answer a box they have
    // not seen.
    int askAboutReview(const QString &text, unsigned type);
    // A save wrote `path`; `carriedMeasurements`: it wrote a measurement not saved before. Where
    // the measurements went to the user's data folder without the user choosing it, a box says
    // so with the reason at the first such save that carries a measurement, and the status bars
    // for as long as the saves go there.
    void reviewSaved(const QString &path, bool carriedMeasurements);
    // What the viewer's status bars say is not saved.
    enum class Unsaved : quint8 { Nothing, View, Measurements };
    void showNotSaved(Unsaved what);
    // The status bars say where the saves go, from the path the last one took: the user's data
    // folder (with why), or nothing.
    void showWhereSaved(const QString &path);
    // One status bar pane of every viewer screen: `text` (with `tip`), or none for an empty text.
    void showPane(int id, const QString &text, const QString &tip = QString());
    // Where the end stands. It moves only through moveEnd(), which holds the one table of which
    // phase may follow which.
    enum class EndPhase : quint8 {
        Running,     // no end has begun
        Ending,      // the end has begun: every save is a last one, the saves held into one
        WithTheUser, // an end the user asked for saves while the loop turns, and asks them what
                     // becomes of a save it cannot make (saveWithTheUser)
        Settled,     // what the end could not save is named as lost: its later saves write nothing
    };
    // False, nothing changed, where `to` may not follow the phase of now.
    bool moveEnd(EndPhase to);
    // The end begins (once): the later starts are told, and the review saves wait for the last one.
    void beginEnd();
    // The end the user asked for (Exit, a close): its save runs on the worker while the event
    // loop turns and a box in place of the windows says what it waits for (waitForSaves). A save
    // that still cannot be made is told with the failed-save box where it holds a measurement,
    // and the data folder the user may choose there is tried in turn; what is not saved in the
    // end is named in the log, a measurement among it makes the exit status 1 (nameTheLost), and
    // the end's later saves write nothing more.
    void saveWithTheUser(CViewerReviewRecords &records);
    // Turns the event loop until every save asked for has ended; the box comes up once the wait
    // is longer than a moment (none at a signal's end).
    void waitForSaves(CViewerReviewRecords &records);
    void showEndBox();
    // The failed-save box: says that `path` could not be saved and offers the user's data
    // folder unless the saves go there already. True when the user chose it: the saves go there
    // from now on.
    bool offerDataFolder(const QString &path, const QString &error = QString(), bool busy = false);
    // The log names each study a save into `path` would still write, the exit status is 1 where
    // a measurement is among them, and the end's later saves write nothing. Any thread.
    void nameTheLost(const QString &path);
    // Dialogs and message boxes end their own loops; the menus close.
    static void endModalLoops();
    // The windows taken down in their order, once nothing that uses them is on the stack.
    void takeDown();
    // The files the study list handed over, opened on the screen.
    void openHandedOverFiles(int screen);

    // Every frame's ribbon, panes, docking layout and placement into the configuration, which
    // writes them at the end.
    void storeWindowStates();

    _USER_PARAM_ *m_config;
    ViewerWindows m_viewer;
    WindowStateStorage m_windowStates;
    StudyListRelayHost m_listHost;
    CMainFrameWorklist *m_studyList = nullptr; // valid while m_studyListWindow is set
    QPointer<QMainWindow> m_studyListWindow;
    QPointer<QWidget> m_notice;
    // Read by the worker of the saves.
    std::atomic<EndPhase> m_endPhase = EndPhase::Running;
    // The end was asked for by a termination signal: nobody is there to answer, whatever its
    // phase. Read by the worker of the saves.
    std::atomic<bool> m_bySignal = false;
    // The windows are gone (takeDown), whatever the phase of the saves.
    bool m_takenDown = false;
    // What the user measured and no save has written (the viewer's, kept past its windows).
    std::shared_ptr<UnsavedMeasurements> m_unsaved;
    // The measurements stored (UnsavedMeasurements::StoredCount) when a failure was last told,
    // while no save has succeeded since.
    std::optional<quint64> m_failureToldAt;
    bool m_reviewBoxOpen = false;
    // The last save ended without writing a measurement the table holds: at the end, that is
    // lost.
    std::atomic<bool> m_lastSaveFailed = false;
    static constexpr int kReviewRetryMs = 3000;
    // How long the end's save waits for another program's save of the file before the user who
    // waits for the end is asked.
    static constexpr int kEndLockWaitMs = 2000;
    static constexpr int kSignalEndLockWaitMs = 5000;
    QTimer m_reviewRetry;
    QString m_userDataFolder;
    // The save moved to the data folder has not succeeded yet: its failure is told.
    bool m_movedSaveToTell = false;
    // The user was told that the measurements are kept in the data folder, since the saves went
    // there.
    bool m_dataFolderTold = false;
    // The end's save found the file being saved by another program.
    std::atomic<bool> m_endFoundOtherProgram = false;
    struct EndFailure {
        QString path;
        QString error;
        bool busy = false; // another program held the file
    };
    // The failure of the end's save that the worker leaves to the user WithTheUser.
    std::mutex m_endFailureMutex;
    std::optional<EndFailure> m_endFailure;
    // Where the box of the end stands: over the window the user last saw.
    QRect m_endPlacement;
    QElapsedTimer m_endWaited;
    bool m_endWaiting = false;
    bool m_laterStartWaits = false;
    std::unique_ptr<ProgramEndBox> m_endBox;
    static constexpr int kEndBoxDelayMs = 500;
    static constexpr int kEndTickMs = 250;
    std::function<void()> m_onEnd;
    // The measurements not yet written while the end runs: named if the deadline strikes.
    std::unique_ptr<platform::ExitWork> m_endWork;
};
