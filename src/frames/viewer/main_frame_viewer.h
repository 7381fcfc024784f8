#pragma once

// Qt
#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QTimer>
// std
#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <vector>
// Local
#include "dicom/my_dicom_header_info_dlg.h"
#include "dicom/my_dicom_structured_report_dlg.h"
#include "app/monitor_info.h"
#include "frames/viewer/viewer_review_records.h"
#include "model/series_info.h"
#include "model/study_info.h"
#include "model/view_state_info.h"
#include "platform/clock.h"
#include "ui/menu_spec.h"
#include "ui/my_main_wnd.h"

class CAnno;
class CAnnoContainer;
class CInstance;
class CMyViewerManager;
class CStudy;
class CSubFrameViewer;
class CUIInstanceBase;
class CUIStudyBase;
class DisplayLayoutHost;
struct OpenTask;
class WidgetLayoutFrame;
struct _INSTANCE_ATTRIBUTE_INFO_;
struct _USER_PARAM_;
struct _WINDOW_LEVEL_DATA_;
struct _WINDOW_LEVEL_PRESET_LIST_;

// The one top-level window of the viewer: it lies over the viewer monitors and holds one frame
// (CSubFrameViewer) per screen 0 to 3, shows its own caption only with one screen, and is the
// hub the frames and cells reach: the active screen, the cell of the last context menu, the
// annotation clipboard, the dialogs opened for studies, the keys and mouse buttons of the whole
// viewer (ViewerInputFilter), the command guard while original images load and the magnifier.
//
// Frames are registered without gaps from screen 0; the window shows and places them through
// the display layout manager (GetLayoutHost). The viewer manager and the configuration outlive
// the window. User-interface thread only.
class CMainFrameViewer : public CMyMainWnd {
    Q_OBJECT
public:
    CMainFrameViewer(CMyViewerManager *viewerManager, _USER_PARAM_ *configuration, QWidget *parent = nullptr);
    ~CMainFrameViewer() override;

    // --- frames and screens ---
    int GetSubFrameCount() const;
    CSubFrameViewer *GetSubFrame(int screen) const;
    CSubFrameViewer *GetActiveSubFrame() const { return GetSubFrame(m_activeScreen); }
    int GetActiveScreen() const { return m_activeScreen; }
    // False for a null frame or a screen outside 0 to 3. The frame becomes a child of the window.
    bool RegisterSubFrame(CSubFrameViewer *frame, int screen);
    CMyViewerManager *GetViewerManager() const { return m_viewerManager; }
    _USER_PARAM_ *GetConfiguration() const { return m_config; }
    // The images' records in the review file, kept for every screen.
    CViewerReviewRecords &ReviewRecords() { return m_reviewRecords; }
    // What the display layout manager places the frames through.
    DisplayLayoutHost *GetLayoutHost() const;
    // The monitors the active screen follows (left to right, as the screens are numbered).
    void SetMonitorList(const MonitorList *monitors) { m_monitors = monitors; }
    // Where the layout commands of the frames go, the code in force and the codes the monitors
    // can show; unset: refused, 0, none.
    void SetScreenLayoutHandlers(std::function<bool(int code, int screen)> apply, std::function<int()> current,
                                 std::function<std::vector<int>()> offered = {});
    bool ApplyScreenLayout(int code, int screen);
    int GetScreenLayoutCode() const;
    std::vector<int> GetOfferedScreenLayouts() const;

    // --- window ---
    // "Zavrix Viewer", "<name> Viewer" with the name of the first text file in the "#Custom"
    // folder below programFolder (searched with its sub-folders), "Zavrix Portable Viewer" for the
    // portable edition.
    static QString BuildWindowTitle(const QString &programFolder, bool portable);
    // Shown (with every frame), restored when minimised, raised and activated.
    void BringToFront(bool send);
    // The window became active or inactive: the caption colour; an activation over the active
    // frame gives the keyboard back to its current image.
    void HandleActivate(bool active);
    bool DrawFrameBorder(platform::Graphics &g) const override;
    // The setting that the study list is the main window: closing then only retires the viewer.
    void SetStudyListIsMainWindow(bool studyListIsMain) { m_studyListIsMain = studyListIsMain; }
    // Asked before closing; false refuses (it tells the user why itself). Unset: allowed.
    void SetCloseCheck(std::function<bool()> canClose) { m_canClose = std::move(canClose); }
    // Retiring leaves the program running with the viewer hidden and its studies closed.
    bool IsRetired() const { return m_retired; }

    // --- dialogs opened for studies (not owned beyond closing them) ---
    enum class DialogKind { Header, Report, WindowLevel };
    void RegisterDialog(DialogKind kind, QWidget *dialog);
    int GetDialogCount(DialogKind kind) const;
    void CloseAllDialogs();
    // The DICOM Tag Information dialogs of up to ten images (a message beyond), each offset by
    // a caption height; an image already shown brings its dialog forward.
    bool OpenTagInformation(const std::vector<CInstance *> &instances);
    // The structured-report viewer of a non-image object of kind 2, centred over `centreOn`;
    // other kinds are refused with a message.
    bool OpenNonImageObject(const CInstance *instance, QWidget *centreOn);

    // --- per-screen operations of loading and closing ---
    void RecordStudyCounts();
    int GetStudyCountBeforeLoad(int screen) const;
    void SetViewerMode(int screen = -1);
    void ResetToolOnAllScreens();
    void EnableFrameBars(bool enable);
    void SetStudyViewersEnabled(bool enable);
    void RefreshActiveStudies();

    // --- opening behind a progress bar (main_frame_viewer_open.cpp) ---
    // Every open operation runs the same way: a progress bar (10502) and a "Stop" pane (10503)
    // in the status bar of the target screen's frame, the files read on a worker through the
    // viewer manager's readers (which hand each change of the open studies to this thread),
    // this thread kept running meanwhile (paints, timers, Stop) with the bars and study windows
    // disabled and right clicks dropped, one step per item. A file that cannot be read is
    // skipped; after the run one message names the first of them (all go to the log). Stop
    // ends the run after the current item, quietly; too little memory ends it with a message.
    // Each returns false for an empty list, when a message reported a failure or when nothing
    // opened, true otherwise (a stopped run that opened something included).
    //
    // Paths: a folder or a DICOMDIR stands for the DICOM files below its folder (path order).
    // The first study the run added to the screen becomes its current study.
    bool OpenPathList(const QStringList &paths, int screen);
    // As OpenPathList; each file takes the state whose file name equals its own (after the last
    // "/" or "\", case ignored).
    bool OpenDicomDirPathList(const QStringList &paths, const std::list<KDcmDirImageStateInfo> &states, int screen);
    // The files chosen in the open dialog, on the active screen; true when cancelled.
    bool OpenFiles();
    bool OpenDroppedFiles(const QStringList &paths, int screen);
    // Every image of the study open on the first screen that has it, onto `screen`.
    bool CopyStudyToScreen(const QString &studyInstanceUid, int screen);
    // Where a request from the study list goes: the screen and its three further words.
    struct OpenRequest {
        int screen = 0;
        int mode = 0;
        int low = 0;
        int high = 0;
    };
    // The study list's records: each record's files (from the file source) make one step.
    bool OpenStudies(const std::vector<KSTUDYInfoEx> &studies, const OpenRequest &request);
    bool OpenSeries(const std::vector<KSERIESInfoEx> &series, int screen);
    bool OpenImages(const QStringList &imageFiles, const OpenRequest &request);
    // What the study list gives for a record: the files of a study or of a series. Called on
    // this thread before a run. Unset or empty: "Failed to get information.".
    struct PendingFileSource {
        std::function<QStringList(const KSTUDYInfoEx &)> studyFiles;
        std::function<QStringList(const KSERIESInfoEx &)> seriesFiles;
    };
    void SetPendingFileSource(PendingFileSource source) { m_fileSource = std::move(source); }
    // The open dialog: the chosen files (empty when cancelled), starting in `folder`.
    using FileChooser = std::function<QStringList(QWidget *parent, const QString &folder)>;
    void SetFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
    // Asked by the worker before each item: false stops the run with the memory message.
    // Default: the global memory status. Must be safe to call from any thread.
    void SetMemoryCheck(std::function<bool()> check) { m_memoryCheck = std::move(check); }
    // Told each study a path run reads from (its Study Instance UID), once per run.
    void SetStudyReadHandler(std::function<void(const QString &)> handler) { m_studyRead = std::move(handler); }
    // Told each study that closes while no other screen still shows it (its Study Instance UID).
    void SetStudyUnreadHandler(std::function<void(const QString &)> handler) { m_studyUnread = std::move(handler); }
    // A run is under way (on any screen).
    bool IsOpening() const { return m_openRuns > 0; }
    // The DICOM files a path stands for (see OpenPathList): a file itself; for a DICOMDIR, the
    // files its records name; for a folder, or a DICOMDIR that names none or cannot be read to
    // its end, the files below the folder that carry the DICOM mark, DICOMDIR files aside, in
    // path order. Only regular files
    // whose path with every link resolved lies inside the folder (the medium) are taken: a
    // DICOMDIR that is a link out of its folder names none, links are not listed, and no open
    // waits (a link to a FIFO). `stop`, when set, ends the walk early. Any thread.
    static QStringList ExpandOpenPaths(const QStringList &paths, const std::atomic<bool> *stop = nullptr);
    // ExpandOpenPaths on a thread of its own while this thread handles its events.
    // User-interface thread only.
    static QStringList ExpandOpenPathsOffThread(const QStringList &paths, const std::atomic<bool> *stop = nullptr);
    // Asks the walk of a medium and every screen's run to stop; each returns once its worker
    // has seen it (IsOpening).
    void StopOpening();
    // The state of a file name in a DICOMDIR's list, or null.
    static const KDcmDirImageStateInfo *FindDicomDirState(const std::list<KDcmDirImageStateInfo> &states,
                                                          const QString &path);

    // --- the review file: idle, close and exit collection (main_frame_viewer_review.cpp) ---
    // Timer 60003 ticks every second; after more than 2,000 ms without a key, a button or a
    // move of the mouse or wheel, the view states, shutters and annotations of every open study
    // of every screen go into the review table and, when that changed it, the file is written
    // on a worker. The window uses the system clock unless given another (tests).
    void SetClock(platform::Clock *clock);
    void NoteUserInput();
    // The timer's tick; true when it collected.
    bool OnIdleTick();
    // Every open study of every screen into the table; the file written when that changed an
    // image's record, or always with saveAlways, on the worker. Unless `background`, the call
    // also waits until the file is written (CViewerReviewRecords::SaveNow): only the end of the
    // program and tests may. True when an image's record changed.
    bool CollectReviewStates(bool background, bool saveAlways = false);
    // One study into the table (a closing study keeps its record); true when that changed it.
    bool CollectStudyReview(const CStudy *study);
    // The state an image opened with: an image without a record is kept once it differs.
    void NoteOpenedState(const CInstance *instance);

    // --- study-view notices (main_frame_viewer_notices.cpp) ---
    // A study window received images (0x86B): its study is offered to the review table, which
    // keeps a study with keys whatever its source; when the table takes it, the file is saved.
    // 0 without a study.
    int OnStudyImagesShown(CUIStudyBase *view, int indexInManager);
    // A study window became current (0x86C): for the image kind, its current image's modality
    // becomes the one the window/level presets follow, and the frames rebuild their preset
    // menus when that changed it. 1 when taken; 0 without a cell or a frame for its screen.
    int OnStudyBecameCurrent(CUIStudyBase *view, unsigned kindCode);
    // Closing several studies (0x86D, 0x86E): no repainting in between.
    void OnCloseStudiesBegin();
    void OnCloseStudiesEnd();
    // A study is about to close (0x86F): its record is collected and kept (saved when that
    // changed it), its pending pixel data dropped, its tag and report dialogs closed, the same
    // study closed on the other screens (with its open-mode-6 companions, closeStudiesAlong), and
    // the study list told it is no longer read. 0 without a study (it stays open).
    int OnStudyClosing(CUIStudyBase *view);
    // A study has closed (0x870): the other screens list their available studies again.
    int OnStudyClosed(const _INSTANCE_ATTRIBUTE_INFO_ *record);
    // 0x873: every open study of every screen whose Study Instance UID is not yet in the list;
    // 1 when the list is then not empty.
    int CollectOpenStudies(std::vector<CStudy *> &studies) const;
    // 0x906: a study window may start a drag only in the image layout.
    static int CanStartStudyDrag(unsigned layoutKind);
    // 0x90A: the study on another screen (CopyStudyToScreen). 0 for an empty UID.
    int OnShowStudyOnScreen(const QString &studyInstanceUid, int screen);
    // 0xBC6: a study dropped onto another study place of the same screen swaps the two; onto
    // its own place or another screen nothing changes (1). 0 without a record or source.
    struct StudyDrop {
        QWidget *source = nullptr;
        int sourceScreen = 0;
        int sourceIndex = 0;
        int targetScreen = 0;
        int targetIndex = 0;
    };
    int OnStudyDropped(const StudyDrop *drop);
    // 0xBC7: 1 when the object is a live study window.
    static int IsStudyWindow(const QObject *window);
    // 0x2085: every open study of every screen shows its texts and layout again.
    void RefreshAllStudies();
    // The requests of a study with generated images (the study's number): 0x90C and 0x90D go to
    // the study list (unset: refused); 0x910 and 0x911 show the study-switch menu of the study
    // list's open studies backwards or forwards (0 without that list).
    void SetStudyListRequestHandler(std::function<bool(int message, int studyNumber)> handler)
    {
        m_studyListRequest = std::move(handler);
    }
    int OnStudyListRequest(int message, int studyNumber);
    // 0x871: an image is leaving its series on its screen; the same image leaves the other
    // screens, whose study windows then take the page of this screen's study window. 0 for a
    // null instance or a screen without studies.
    int OnInstanceClosing(CInstance *instance);
    // The page shown and the position of its first cell of the study window's current view
    // mode go to the windows of the same study on the other screens that are in that mode.
    void SyncStudyLayoutStatus(CUIStudyBase *viewer);

    // --- keys, mouse, command guard, magnifier (main_frame_viewer_input.cpp) ---
    // A key of the whole viewer; true when consumed.
    bool HandleKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // A mouse button went down or up anywhere in the program (global position).
    void HandleMouseButton(bool down, Qt::MouseButton button, QPoint global);
    // The active screen becomes the one whose monitor holds the point (global: where the
    // button's event was), or the nearest in use.
    void TrackActiveScreen(QPoint global);
    void ActivateUnderCursor(QPoint global);
    // False (after telling the user) for an image command while the active study's original
    // images are still loading.
    bool CheckOriginalImagesLoaded(int command);
    // Starts the magnifier program beside the viewer, or ends it when it runs.
    void LaunchMagnifier();
    void CloseMagnifier();
    bool IsMagnifierRunning() const;
    // The magnifier program's path; "Zavrix.Magnifier" beside the program unless set.
    void SetMagnifierProgram(const QString &path) { m_magnifierProgram = path; }
    // A pop-up list a study viewer opened; the next button press outside it hides it.
    void SetOpenPopup(QWidget *popup) { m_openPopup = popup; }
    // The program's notice pop-up (a CMyNoticeMessageBox); any button press hides it.
    void SetNoticePopup(QWidget *notice) { m_notice = notice; }

    // --- context menu and annotation clipboard (main_frame_viewer_annotations.cpp) ---
    // Null once the cell is gone: a command chosen after its cell died does nothing.
    CUIInstanceBase *GetContextCell() const { return m_contextCellWindow ? m_contextCell : nullptr; }
    // The menu a right-click on the cell gets, and the frame that shows it. 0 refused (the
    // context cell forgotten), 1 otherwise; an empty menu when the cell gets none.
    int BuildContextMenu(CUIInstanceBase *cell, unsigned kindCode, MenuSpec &menu, CSubFrameViewer **owner);
    // Builds and shows it at the cursor; the chosen command goes to the owner frame.
    int OnContextMenuRequest(CUIInstanceBase *cell, unsigned kindCode);
    bool CanPasteAnnotations() const;
    void ClearAnnotationClipboard();
    // The keyboard copy and cut over the selected images of the active frame.
    void CopySelectedAnnotations(bool cut);
    void PasteAnnotationsInto(const std::vector<CInstance *> &instances);
    const CAnnoContainer &GetAnnotationClipboard() const { return *m_clipboard; }
    int GetClipboardContainerCount() const { return int(m_clipboardContainers.size()); }

    // --- annotation commands of the context menu and the ribbon (main_frame_viewer_anno_commands.cpp) ---
    // Each acts on the image of the context cell (the templates: on the selected images of the
    // active screen) and does nothing without it, its annotations or the selection it needs.
    // The ids: 15612-15624, 15630-15665 and the template tools 17001, 17011, 17021, 17201,
    // 17202, 17211, 17212. Run returns false for any other id.
    static bool IsAnnotationCommand(int id);
    bool RunAnnotationCommand(int id);
    void SelectAllAnnotations();
    void DeselectAllAnnotations();
    // Starts moving the selected annotations with the mouse from the selection's centre (the
    // cursor goes there), or ends it.
    void MoveAllAnnotations();
    // The calibration length dialog for a calibration, else the property dialog (when one is
    // installed); only for exactly one selected annotation or shutter.
    void ShowAnnotationProperties();
    void CopyAnnotations();
    void CutAnnotations();
    // Pastes whichever clipboard holds data into the context cell's image.
    void PasteAnnotations();
    // 15621 forward, 15622 to the front, 15623 backward, 15624 to the back.
    void ChangeAnnotationOrder(int id);
    // Asks the length for a calibration annotation and re-scales the image with it; a
    // calibration that measures nothing is refused with a message. True when calibrated.
    bool EditCalibration(CUIInstanceBase *cell, CAnno *annotation);
    // 15645 to 15647: stores each selected veterinary annotation as the template of its tool;
    // returns how many were stored ("Save Complete" when any).
    int SaveAnnotationTemplates(int id);
    // Pastes the annotations of a template into every selected image of the active screen.
    bool ApplyAnnotationTemplate(const QString &text);
    // The property dialog of an annotation of the cell's image; true when confirmed. Installed
    // by the folder that holds it; none: "Properties" does nothing for other than calibrations.
    using AnnotationPropertyDialog = std::function<bool(QWidget *parent, CUIInstanceBase *cell, CAnno *annotation)>;
    static void SetAnnotationPropertyDialog(AnnotationPropertyDialog dialog);
    static bool HasAnnotationPropertyDialog();

    // --- image and study commands, requests of the cells (main_frame_viewer_image_commands.cpp) ---
    // 14110 tag information, 15691 specified image height, 15695 key image (of `screen`).
    static bool IsImageCommand(int id);
    bool RunImageCommand(int id, int screen);
    // The tag dialogs of the selected images of the active screen ("Please select image(s)
    // first." without any).
    bool ShowDicomTagInformation();
    // Asks a height in millimetres (from the last one, or the image's own) and zooms the context
    // cell's image to show it; returns the zoom's answer (1 done, -1 / -2 stopped at 10 % /
    // 2000 %, 0 nothing). The height is remembered as the last one.
    int ApplySpecifiedImageHeight();
    // Inverts the key-image flag of the selected images of `screen` on every screen that shows
    // them; returns how many copies changed.
    int ToggleKeyImage(int screen);
    // Repeats an orientation, invert or reset taken on `screen` on the same images open on the
    // other screens. A copy that shares its pixels with the source only turns its annotations.
    void MirrorImageOperation(int screen, int operation);
    // The orientation code the annotations of a copy follow for operations 19 to 22 (kOpTurnLeft,
    // kOpTurnRight, kOpMirrorLeftRight, kOpMirrorTopBottom); kOpNone for the others.
    static unsigned AnnotationTransformOfOperation(int operation);
    // A press on a cell's overlay item: element 1 zoom, 2 window/level, 3 width, 4 centre; the
    // message is the item's mouse message. 0 refused, 1 otherwise.
    int OnOverlayItemClick(CUIInstanceBase *cell, int element, int mouseMessage);
    static MenuSpec BuildZoomItemMenu();
    // "[n] modality - title (W:width L:centre)", n = index + 1 up to 9, then 0.
    static QString FormatPresetMenuText(int index, const _WINDOW_LEVEL_DATA_ &preset);
    // The presets of the list's modality as items 14920 + i, at most ten.
    static MenuSpec BuildPresetMenu(const _WINDOW_LEVEL_PRESET_LIST_ &presets);
    // One line of the study-switch menu: the patient name and ID cut or padded to 20
    // characters, the modality to 5, then the study date and time in the configured pattern.
    static QString FormatOpenStudyMenuText(const KSTUDYInfo &study);
    // The study-switch menu of the study list's open studies, for `frame`: direction 0 offers
    // the studies from the first up to the current one (key currentId), 1 the current one and
    // those after it. The study at position n of the list is item 30001 + n; a study other than
    // the current one that is open on a screen is checked; the current one is disabled. The
    // frame keeps the keys by position (30001 + n opens key n) and the current study's id.
    MenuSpec BuildStudySwitchMenu(CSubFrameViewer *frame, int currentId, int direction,
                                  const std::vector<KSTUDYInfo> &studies) const;
    // Shows it at the cursor, owned by the active frame; false when there was nothing to show.
    bool ShowStudySwitchMenu(int currentId, int direction, const std::vector<KSTUDYInfo> *studies);
    // Every frame's ribbon rebuilds the user-item menu of the command (15370 marks, 15500 free
    // lines, 15520 curve lines, 17030 clock faces), then "Update Complete". Called once an item
    // editor was confirmed.
    void RefreshUserItemGalleries(int id);
    // A cell asks the active frame for 14131 (which 0) or 14132 (which 1); 0 refused.
    int OnForwardCommandRequest(QWidget *cell, int which);
    // Dialogs of the later folders; none installed: the command does nothing. The height dialog
    // returns the confirmed height in millimetres, 0 when cancelled.
    using ImageHeightDialog = std::function<int(QWidget *parent, int startHeight)>;
    static void SetImageHeightDialog(ImageHeightDialog dialog);
    static bool HasImageHeightDialog();
    // The magnifier program is there to start (or runs).
    bool HasMagnifierProgram() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The frames move on the screen with the window without moving in it: each hears of it.
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class LayoutHost;
    // Another screen holds a study of the same Study Instance UID.
    bool isShownElsewhere(const CStudy *study) const;
    // A closing study leaves every screen: its copies on the other screens close with it, and
    // when it was assembled from several studies (open mode 6), every other such study of every
    // screen closes too. The study list hears of each companion that it is no longer read.
    void closeStudiesAlong(const CStudy *closing, int ownScreen);
    bool deleteOrMoveOnKey(int key);
    bool pageOrEditKey(int key, Qt::KeyboardModifiers modifiers);
    void retire();
    void hideOpenPopup(QPoint global);
    void setContextCell(CUIInstanceBase *cell);
    // The image's size in pixels as its annotations measure it; empty when unknown.
    static QSize ImageSizeOf(const CInstance &instance);
    // The common run of the open operations (main_frame_viewer_open.cpp).
    enum class OpenKind { Studies, Series, Images, Paths, SelectedFiles, DroppedFiles };
    bool runOpen(const std::shared_ptr<OpenTask> &task, OpenKind kind);
    // The first image on the page of the screen's active study becomes the selected one.
    void selectShownImage(int screen);
    void setOpenBusy(OpenKind kind, bool busy);

    CMyViewerManager *m_viewerManager = nullptr;
    _USER_PARAM_ *m_config = nullptr;
    int m_activeScreen = 0;
    std::array<QPointer<CSubFrameViewer>, 4> m_frames;
    std::array<std::unique_ptr<WidgetLayoutFrame>, 4> m_layoutFrames;
    std::array<bool, 4> m_studyShown {};
    std::array<int, 4> m_studiesBeforeLoad {};
    CUIInstanceBase *m_contextCell = nullptr;
    QPointer<QObject> m_contextCellWindow; // guards m_contextCell
    CViewerReviewRecords m_reviewRecords;
    CMyDicomHeaderInfoDlg::OwnerList m_tagDialogs;
    CMyDicomStructuredReportDlg::OwnerList m_reportDialogs;
    std::unique_ptr<CAnnoContainer> m_clipboard;
    std::vector<std::unique_ptr<CAnnoContainer>> m_clipboardContainers;
    std::vector<QPointer<QWidget>> m_windowLevelDialogs;
    QPointer<QWidget> m_openPopup;
    QPointer<QWidget> m_notice;
    QPointer<QWidget> m_pressedDivider;
    QPointer<QWidget> m_releasedDivider;
    QTimer m_dividerRepaint;
    std::unique_ptr<QProcess> m_magnifier;
    QString m_magnifierProgram;
    const MonitorList *m_monitors = nullptr;
    std::function<bool(int, int)> m_applyLayout;
    std::function<int()> m_currentLayout;
    std::function<std::vector<int>()> m_offeredLayouts;
    std::function<bool()> m_canClose;
    std::unique_ptr<LayoutHost> m_layoutHost;
    bool m_studyListIsMain = false;
    bool m_retired = false;
    PendingFileSource m_fileSource;
    FileChooser m_fileChooser;
    std::function<bool()> m_memoryCheck;
    std::function<void(const QString &)> m_studyRead;
    std::function<void(const QString &)> m_studyUnread;
    // The files of a run's paths, walked off this thread and counted as a run; empty when
    // stopped meanwhile.
    QStringList expandForRun(const QStringList &paths);
    int m_openRuns = 0;
    bool m_closeAfterOpen = false;
    std::atomic<bool> m_walkStop {false};
    platform::Clock *m_clock = nullptr;
    qint64 m_lastInputMs = 0;
    std::unique_ptr<platform::ClockTimer> m_idleTimer;
    std::unique_ptr<QObject> m_inputWatch;
    QHash<QPair<qint32, qint32>, QString> m_openedStates;
    std::function<bool(int, int)> m_studyListRequest;
};

// Offers the program's key presses to the main viewer window and tells it of mouse buttons.
// Keys are not offered while an edit field has the focus, while a modal dialog, message box or
// file dialog is open, while studies load, or for F2. Install on the application.
class ViewerInputFilter : public QObject {
    Q_OBJECT
public:
    explicit ViewerInputFilter(CMainFrameViewer *main, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<CMainFrameViewer> m_main;
};
