#pragma once

// Qt
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
// std
#include <array>
#include <functional>
#include <memory>
// Local
#include "frames/studylist/copy_selected_images.h"
#include "frames/studylist/device_manager.h"
#include "frames/studylist/my_dicom_item_ex.h"
#include "frames/studylist/study_list_ribbon_builder.h"
#include "frames/studylist/study_list_search.h"
#include "frames/studylist/worklist_view.h"
#include "model/study_info.h"
#include "platform/command_target.h"
#include "platform/message.h"
#include "ui/ribbon/ribbon_host.h"

class CMyDcmDirListCtrl;
class CMyDicomDirCtrl;
class DicomDirSearchJob;
class CMyRibbonBar;
class CMyRibbonStatusBar;
class StudyListHost;
struct _FONT_STYLE_;
struct _INSTANCE_ATTRIBUTE_INFO_;
struct _WORKLIST_PARAM_;
namespace platform {
class Clock;
}

// What the command line gives the study list (the first argument, if any): a DICOMDIR or a
// folder becomes the first user folder; another file opens in the viewer. With neither and no
// DICOMDIR at the program's parent folder, the first removable or optical volume holding one
// becomes the location.
struct StudyListStart {
    QString userFolder; // the folder to add and select
    QString location;   // the volume to look in
    QString dicomFile;  // a file for the viewer
};
StudyListStart ResolveStudyListStart(const QString &argument, const CDeviceManager &drives);

// The study list's window: its ribbon (59398) over the DICOMDIR browser and a status bar
// (59393). The user searches the medium, opens studies in the viewer, copies images to a
// folder and picks another drive or folder.
//
// It reaches the viewer and the application only through its StudyListHost; the settings it
// reads and writes are the configuration's study-list record (or the one given). Messages it
// handles (onMessage), no parameter ever a pointer:
// - 0x9A00 source activation: wParam the category key; lParam 1 lays the frame out for it (as
//   posted at creation), 0 activates the category on the ribbon;
// - 0x9A01 the ribbon laid out: the date row is fitted (also posted after the first show);
// - 0x0B0B double click (opens the selection), 0x0B0D right click (menu 6 through 0x0C20);
// - 0x0C24/0x0C25 answer 0: marks arrive through PostStudyMark with a copy of the UID;
// - 0x0C26/0x0C27 open the study before or after the one numbered wParam in the open-study
//   list ("No more study." when there is none), 0x0C28 does nothing, 0x0C29 opens the study
//   numbered wParam (through 0x206B, whose lParam counts the numbers: "No selected study."
//   when the list has none of them);
// - 0x0BFB and 0x0C10 answer 0, every other message 1.
// User-interface thread only.
class CMainFrameWorklist : public QMainWindow,
                           public RibbonHost,
                           public platform::CommandTarget,
                           public platform::MessageReceiver {
    Q_OBJECT
public:
    enum : int {
        kStatusBarId = 59393,
        kMsgActivateSource = 0x9A00,
        kMsgRibbonReady = 0x9A01,
        kMsgShowMenu = 0x0C20,
        kMsgStudyRead = 0x0C24,
        kMsgStudyUnread = 0x0C25,
        kMsgPreviousStudy = 0x0C26,
        kMsgNextStudy = 0x0C27,
        kMsgStudyAt = 0x0C28,
        kMsgStudyNumber = 0x0C29,
        kMsgOpenStudyNumbers = 0x206B,
        kStudyListMenu = 6,
        kSizingRim = 4, // pixels along the edges of a frame that is not maximised
    };

    // The host and the study-list record (the configuration's when null) must outlive the
    // frame; the clock is the program's unless given. Create() makes the windows.
    explicit CMainFrameWorklist(StudyListHost *host, _WORKLIST_PARAM_ *settings = nullptr,
                                platform::Clock *clock = nullptr, CDeviceManager *devices = nullptr);
    ~CMainFrameWorklist() override;

    // Ribbon, status bar, view and browser control; the drive list is filled. False when the
    // ribbon could not be built (the frame is then unusable).
    bool Create();

    // --- what the application calls ---
    // Shows the frame maximised on the monitor nearest to its centre. activate: in front, with
    // the focus; otherwise without asking for the focus, which leaves it behind the window that
    // has it.
    void ShowMaximizedOnNearestMonitor(bool activate = true);
    // Tab inside the frame: the next search input of the tab order (wrapping) takes the focus;
    // false when no search input has it.
    bool MoveFocusToNextInput();
    // Commands 11010 and 11020 (F2): the viewer in front, the cursor over its "Viewer Window"
    // button when the two buttons stand more than 10 pixels apart.
    void ShowViewerWindow();
    // The study list's font (null: refused, 0); the default style resets the list's own font.
    int ApplyListFont(const _FONT_STYLE_ *style);
    // The list colour of the settings.
    void ApplyListColor();
    // The browser's toolbar made again with large or small images.
    void SetLargeImages(bool large);
    // Where the first search looks (ResolveStudyListStart): a user folder is added and
    // selected, a volume becomes the location. Returns the file the viewer should open, if any.
    QString ApplyStart(const StudyListStart &start);

    // --- search (the ribbon's inputs are read first and shown again after) ---
    // Starts a search: the DICOMDIRs are read on a worker while the window goes on; the list
    // fills in slices of a few milliseconds, the status bar shows how far the read is and a
    // "Stop" pane (10430). A search running is ended by the next one, by Stop, by Clear and
    // by closing. 1 when the search started, 0 when refused (its message shown).
    int SearchDicomDir();
    // The first search of the program: it starts once the frame has painted on the screen,
    // so that the window shows before the read (at once when the frame is not shown).
    // quietWhenNothingFound: it finds no study without saying so (the program was started on
    // a path the viewer shows in front of the list).
    void SearchAfterFirstPaint(bool quietWhenNothingFound = false);
    // Ends the running read; what it listed so far stays.
    void StopSearch();
    // Until the list is complete: read, sorted and fitted.
    bool IsSearching() const { return m_job != nullptr || m_ending; }
    void ClearStudyList(int flag);
    void ResetSearchConditions();
    int UpdateConditionValueBox(int selectorId);

    // --- opening and marks ---
    int OpenSelectedStudies();
    // The studies of the list in list order, as the viewer's study-switch menu offers them: one
    // record per study entry, numbered (Keys[0]) by its Study Instance UID's review key, the
    // number the viewer's study of that UID carries; with the patient's name and ID (Names),
    // the modality of its first series (Texts3[0]), the study date (StudyDateTime) and the UID
    // (Texts1[3]). Rebuilt from the list at each call.
    const std::vector<KSTUDYInfo> &GetOpenStudyList();
    // The viewer opened (read) or closed (unread) a study: its entry's mark follows. Unknown
    // studies change nothing.
    void NotifyStudyRead(const QString &studyInstanceUid);
    void NotifyStudyUnread(const QString &studyInstanceUid);
    // The marks as the viewer's loading sends them (0x0C24 read, 0x0C25 unread), from any
    // thread: the UID travels as a copy and is applied on the frame's thread; a frame gone by
    // then drops it.
    static void PostStudyMark(CMainFrameWorklist *frame, const QString &studyInstanceUid, bool read);

    // --- commands ---
    void OnCommandRange(int id);
    int CopySelectedImages();
    // Menu 6 at a screen point: "Copy Selected Image(s) to ..." while an entry is selected.
    bool ShowStudyListMenu(QPoint global);
    // What the copy uses instead of the folder dialog and the real copy (tests).
    void SetCopyFolderChooser(std::function<QString()> chooser) { m_chooseCopyFolder = std::move(chooser); }
    void SetCopyJobFactory(ImageCopyJobFactory factory) { m_copyJobFactory = std::move(factory); }

    // --- parts ---
    CMyRibbonBar *GetRibbonBar() const { return m_bar; }
    CMyRibbonStatusBar *GetStatusBar() const { return m_statusBar; }
    CViewWorklist *GetActiveView() const { return m_view; }
    CMyDicomDirCtrl *GetDicomDirCtrl() const;
    CMyDcmDirListCtrl *GetListCtrl() const;
    CStudyListRibbonBuilder &GetRibbonBuilder() { return m_builder; }
    StudyListSearch &GetSearch() { return *m_search; }
    const DicomItemList &GetResults() const { return m_results; }
    CDeviceManager &GetDeviceManager() { return *m_devices; }
    int GetActiveSource() const { return m_activeSource; }
    bool IsRibbonReady() const { return m_ribbonReady; }

    // RibbonHost
    FrameKind RibbonFrameKind() const override { return FrameKind::StudyList; }
    platform::CommandTarget *RibbonCommandTarget() override { return this; }
    void OnRibbonCategoryActivated(int key) override;
    void OnRibbonFontsApplied() override;
    _RIBBON_PARAM_ *RibbonListState() override;
    void RecalcFrameLayout() override;

    // CommandTarget: every id 10000-30000, with the inputs' own commands first.
    bool onCommand(int id) override;
    bool updateCommand(int id, platform::CommandState &state) override;
    // MessageReceiver
    qintptr onMessage(const platform::Message &message) override;

    // The longest the interface thread spends inserting entries before it lets events run.
    static constexpr qint64 kInsertSliceNs = 2'000'000;
    // While the list fills, its new rows show and its rows are repainted at most this often.
    static constexpr int kCountsRepaintMs = 16;
    // After new rows showed, the list lays out and paints before the next slice, at most this
    // long: each then has its own turn of the event loop.
    static constexpr int kPaintFirstMs = 3;
    // How long the first search waits for the window's first paint at most.
    static constexpr int kFirstPaintWaitMs = 2000;

signals:
    // A search has ended (read to its end, stopped, or failed part way) and its list is
    // complete, sorted and fitted.
    void searchFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Until the application's key filter exists the frame takes its two keys itself: Tab
    // walks the search inputs, F2 switches to the viewer.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The frame has no window-manager border: its rim sizes it.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void pullInputs();
    void pushInputs();
    StudyListSearch::Hooks searchHooks();
    void insertEntries();
    void finishSearch();
    // The first search, once the window has painted (or waited long enough).
    void searchAwaitingPaint();
    void startFirstSearch();
    // After an exposure or an update request: the window has painted on the screen when it is
    // there and lets itself be painted.
    void notePaint();
    // Ends the search job at once, keeping nothing it has not handed over.
    void endSearchJob();
    void showSearchProgress(bool shown);
    void setSearchProgress(double fraction);
    void refreshDrives();
    void setReadMark(const QString &studyInstanceUid, int mark);
    int openStudyNumbers(const std::vector<int> &numbers);
    // The study entry numbered so (GetOpenStudyList), or null.
    const CMyDicomItemEx *studyNumbered(int number) const;
    // 0x0C26 (step -1) and 0x0C27 (step 1).
    int openNeighbourStudy(int number, int step);
    // Hands the files over to the viewer; 0 when none is left or the viewer manager refuses.
    int handOverFiles(QStringList files);
    bool openingRefused(bool checkPreviews);
    void storeSelectors();
    void recordViewerButtonRect();
    void applyMinimumSize();
    // The sizing answer at a screen point of the rim (HTNOWHERE elsewhere or when maximised).
    int sizingHitTest(QPoint global) const;

    StudyListHost *m_host;
    _WORKLIST_PARAM_ *m_settings;
    platform::Clock *m_clock;
    std::unique_ptr<CDeviceManager> m_ownDevices;
    CDeviceManager *m_devices;
    CStudyListRibbonBuilder m_builder;
    int m_activeSource = CViewWorklist::kDicomDirSource;
    CMyRibbonBar *m_bar = nullptr;             // child
    std::array<RibbonImageStrips, 4> m_images; // A, B, C, small
    CMyRibbonStatusBar *m_statusBar = nullptr; // child
    bool m_ribbonReady = false;
    DicomItemList m_results;
    std::vector<KSTUDYInfo> m_openStudies;
    std::unique_ptr<StudyListSearch> m_search;
    CDocWorklist m_document;
    CViewWorklist *m_view = nullptr; // child
    bool m_created = false;
    std::unique_ptr<DicomDirSearchJob> m_job;
    bool m_ending = false; // read; the list is sorted and fitted in steps
    bool m_insertPending = false;
    QTimer m_countsRepaint;
    bool m_paintFirst = false; // slices wait while the list paints the rows just shown
    bool m_painted = false;
    bool m_searchAfterPaint = false;
    bool m_firstSearchQuiet = false; // for the first search, until it starts
    bool m_searchQuiet = false;      // the running search finds nothing without saying so
    std::function<QString()> m_chooseCopyFolder;
    ImageCopyJobFactory m_copyJobFactory;
};
