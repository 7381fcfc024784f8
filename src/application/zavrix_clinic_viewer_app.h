#pragma once

// Qt
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
// std
#include <array>
#include <functional>
#include <future>
#include <memory>
#include <vector>
// Local
#include "app/dicom_nodes.h"
#include "application/preset_sheet.h"
#include "model/study_info.h"

class ApplicationWindows;
class CDocViewer;
class CMyCrashDumpWriter;
class CMyNoticeMessageBox;
class CSingleDocTemplateViewer;
class CSingleDocTemplateWorklist;
class QEvent;
class QWidget;
class SingleInstanceGuard;
class TaskbarProgress;
class TerminationSignals;
class DestroyedWindowWatch;
class FirstImagePaintHold;
class ToolkitMessageBoxService;
struct _STYLE_INFO_;
struct _USER_PARAM_;

// The program's identity: its id (the configuration's user name, the author of annotation
// records, part of the restart command line), a word, its display name and five option words.
struct _APP_PROGRAM_INFO_ {
    QString ProgramId;
    int Word = 0;
    QString DisplayName;
    std::array<int, 5> Options {0, 0, 1, 1, 1};
    void Reset() { *this = _APP_PROGRAM_INFO_(); }
};

// The application object: it starts the program (InitInstance), routes input between the study
// list and the viewer and keeps both out of reach while a long operation runs (the message
// filter, BeginBusy/EndBusy), relays the study list's requests to the main viewer window with
// the screen they concern, refuses to close while studies load, runs the presets sheet, and
// ends the program (ExitInstance), restarting it when asked.
//
// One object per process, made by main() after the process objects and the crash writer,
// reachable through GetApp(). User-interface thread only, apart from the taskbar operations.
class CZavrixClinicViewerApp : public QObject {
    Q_OBJECT
public:
    // What the configuration thread hands to start-up.
    struct Configuration {
        bool loaded = false;
        QString baseFolder;
        _DICOM_SCP_ localNode;
    };
    // What start-up takes from its surroundings; the program uses the defaults, tests their own.
    struct Environment {
        QStringList arguments; // the command line without the program
        QString programFolder; // ends with '/'; empty: GetModuleFolder()
        QString dataFolder;    // ends with '/'; empty: GetUserDataFolder()
        // Ends with '/': where the private work folder and the single-instance lock are made
        // (this user's own folder); empty: the user's cache folder for the work folder and
        // runtime folder for the lock.
        QString tempFolder;
        QString programFile; // what a restart starts; empty: the running program
        bool singleInstance = true;
        bool showSplash = true;
        // The toolkit's message boxes become the program's; tests keep their scripted ones.
        bool installMessageBoxes = true;
        // Makes the windows once the configuration record exists; empty: ProgramWindows.
        std::function<std::unique_ptr<ApplicationWindows>(_USER_PARAM_ *)> makeWindows;
        // Starts the program again at exit; empty: QProcess::startDetached.
        std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
        // Is a converter for structured reports at hand; empty: "DcmUtils" or PATH.
        std::function<bool()> dicomUtilityFound;
        // After a termination signal the process ends once nothing has moved on for this long
        // (ms): a save of the measurements that progresses is waited for (platform::ExitWork);
        // 0: no deadline (tests that run on after the signal).
        int exitDeadlineMs = 1800;
        // The configuration read main() started before the application object (StartConfiguration
        // with this environment); not valid: InitInstance starts it.
        std::shared_future<Configuration> configuration;
    };

    // Reads the language table, the configuration files and the DICOM tables on a thread of its
    // own, for the folders `environment` gives. Needs the process objects, not the application
    // object: main() starts it before the toolkit connects to the display.
    static std::shared_future<Configuration> StartConfiguration(const Environment &environment);

    CZavrixClinicViewerApp(CMyCrashDumpWriter *crashWriter, Environment environment, QObject *parent = nullptr);
    ~CZavrixClinicViewerApp() override;
    static CZavrixClinicViewerApp *GetApp();

    // --- start and end ---
    // True when the program is ready for its event loop; otherwise GetStartupExitCode() is
    // the exit code (0 after a hand-over to the running instance). ExitInstance runs after
    // either outcome.
    bool InitInstance();
    int GetStartupExitCode() const { return m_startupExitCode; }
    // The program's event loop, after a successful InitInstance; its exit code.
    int Exec();
    // How many event loops run while the program waits for input: 1 inside Exec, 0 before it
    // (and for tests, which turn the loop themselves). More means a dialog's or a menu's own
    // loop is on the stack, and the windows it works on must not go yet.
    int GetIdleLoopLevel() const { return m_idleLoopLevel; }
    // Takes down what the start made; the exit status this leaves: 1 when the review records
    // could not all be saved on the way out, else 0 (0 also for a second call).
    int ExitInstance();
    const _APP_PROGRAM_INFO_ &GetProgramInfo() const { return m_programInfo; }
    const _DICOM_SCP_ &GetLocalNode() const { return m_localNode; }
    // The texts start-up translated once for the study drop target of the print layout.
    const QHash<QString, QString> &GetPrintLayoutMessages() const { return m_printLayoutMessages; }
    QString GetWorkFolder() const { return m_workFolder; }
    // The private work folder below `base` (this user's cache folder, or the environment's
    // temporary folder), ending with '/'; empty when `base` is. It outlives the run: only its
    // cache is removed at the end, and crash reports stay in it.
    static QString WorkFolderIn(const QString &base);
    ApplicationWindows *GetWindows() const { return m_windows.get(); }
    CMyNoticeMessageBox *GetNoticeBox() const;
    TaskbarProgress &GetTaskbarProgress() { return *m_taskbar; }
    // What the last InitInstance or ExitInstance did, step by step, for those who check its order.
    const QStringList &GetTrace() const { return m_trace; }

    // --- study hand-over and busy state ---
    bool BeginBusy();
    bool EndBusy();
    bool IsBusy() const { return m_busy; }
    int GetActiveScreenIndex() const;
    // The study list's thread messages 0x2066, 0x2067, 0x2070 to 0x2073; relayed to the main
    // viewer window on the next turn of the event loop. False for another number.
    bool PostThreadMessage(int id, quintptr wParam, qintptr lParam);
    void NotifyStudyRead(const QString &studyInstanceUid);
    void NotifyStudyUnread(const QString &studyInstanceUid);
    bool RequestWorklistStudy(qintptr value);
    bool RequestWorklistStudyEx(qintptr value);
    bool RequestWorklistStudyByIndex(qintptr index);
    bool RequestWorklistStudyByKey(qintptr key);
    // The study list's studies that the viewer's study-switch menu offers; null without a
    // study-list window.
    const std::vector<KSTUDYInfo> *GetWorklistOpenStudyList() const;
    // Opens a path handed over by a later start, or named on the command line, on screen 0
    // and brings the viewer forward; a path without DICOM files is reported, one at a time: while
    // its box is open, further such paths go to the log only.
    bool OpenHandedOverPath(const QString &path);
    // The magnifier window's rectangle (global); wheel turns over it are dropped. Default: a
    // top-level window titled "Zavrix.Magnifier", widened by one pixel right and down.
    void SetMagnifierRectProvider(std::function<QRect()> provider) { m_magnifierRect = std::move(provider); }

    // --- closing, presets, switches ---
    bool CanClose(QWidget *window);
    int CloseAllScreens();
    // The settings dialogs provide the sheet; without one, ShowPresets refuses and the presets
    // command (10350) is disabled on the study list and on every viewer frame.
    void SetPresetSheetFactory(PresetSheetFactory factory);
    bool IsPresetsAvailable() const { return bool(m_presetFactory); }
    bool ShowPresets(QWidget *parent);
    bool IsRestartRequested() const { return m_restart; }
    void RequestRestart() { m_restart = true; }
    // Both top-level windows stop or resume painting; on resuming they repaint.
    void SetRedraw(bool redraw);
    bool IsRedrawOn() const { return m_redraw; }
    void InvalidateFrames();
    void RefreshSystemColors();
    void ApplySettingsToFrames();
    bool ApplyRibbonFont(const QString &fontName, float ratio);
    bool ApplyStudyListFont(const _STYLE_INFO_ *style);
    bool SetLargeToolbar(bool large);
    bool SetLargeQuickAccessToolbar(bool large);
    // The restart command line: the program id and screen 0, each as an option.
    static QStringList RestartArguments(const QString &programId);
    // Ends the program whatever is open or loading (a termination signal): the windows go in
    // their order (ApplicationWindows::ShutDown), and at the latest after the exit deadline
    // the process ends.
    void CloseProgram();

protected:
    // The application's message filter (installed on the QApplication by InitInstance).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fail(const QString &message);
    void step(const QString &name);
    bool initCore();
    bool initWindows();
    // The viewer frames' presets command follows whether a sheet can be made.
    void updatePresetsHook();
    bool createTemplates();
    // Started on a path, the viewer comes in front of the study list at once: the covered list,
    // and the viewer's own parts beside its images, paint only once the first image is on the
    // screen (or once the opening is over without one).
    void holdPaintsForFirstImage(bool studyList);
    void afterHeldPaints();
    void installMessageBoxes();
    QRect messageBoxPlacement(QWidget *owner) const;
    void relay(int id, quintptr wParam, qintptr lParam);
    bool keyDown(QObject *watched, QEvent *event);
    bool wheel(QObject *watched, QEvent *event);
    bool postToStudyList(int id, qintptr value);
    void dropQueuedInput();

    CMyCrashDumpWriter *m_crashWriter;
    Environment m_env;
    _APP_PROGRAM_INFO_ m_programInfo;
    _DICOM_SCP_ m_localNode;
    QHash<QString, QString> m_printLayoutMessages;
    QString m_baseFolder;
    QString m_workFolder;
    QString m_commandLinePath;
    std::unique_ptr<SingleInstanceGuard> m_guard;
    std::unique_ptr<ApplicationWindows> m_windows;
    std::vector<std::unique_ptr<CSingleDocTemplateViewer>> m_viewerTemplates;
    std::unique_ptr<CSingleDocTemplateWorklist> m_worklistTemplate;
    std::unique_ptr<CMyNoticeMessageBox> m_notice;
    std::unique_ptr<ToolkitMessageBoxService> m_messageBoxes;
    std::unique_ptr<TaskbarProgress> m_taskbar;
    std::unique_ptr<TerminationSignals> m_signals;
    std::unique_ptr<DestroyedWindowWatch> m_destroyedWindows;
    PresetSheetFactory m_presetFactory;
    std::function<QRect()> m_magnifierRect;
    QStringList m_trace;
    int m_startupExitCode = 1;
    int m_idleLoopLevel = 0;
    bool m_started = false;
    bool m_filterInstalled = false;
    bool m_exited = false;
    bool m_busy = false;
    bool m_draining = false;
    bool m_routingWheel = false;
    bool m_presetsOpen = false;
    PresetSheet *m_runningPresets = nullptr; // while its modal run lasts
    bool m_restart = false;
    bool m_redraw = true;
    bool m_studyListHeld = false;
    bool m_notFoundShown = false;
    std::unique_ptr<FirstImagePaintHold> m_paintHold;
};
