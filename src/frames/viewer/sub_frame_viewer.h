#pragma once

// Qt
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
// std
#include <array>
#include <optional>
#include <memory>
#include <vector>
// Local
#include "frames/viewer/command_states.h"
#include "frames/viewer/command_table.h"
#include "frames/viewer/viewer_annotation_notices.h"
#include "frames/viewer/viewer_ribbon_builder.h"
#include "platform/command_target.h"
#include "platform/message.h"
#include "ui/ribbon/ribbon_host.h"
#include "view/cell/cell_owners.h"
#include "view/layout/layout_frame_sink.h"

class CDockablePaneViewerThumb;
class CInstance;
struct _VIEWER_FRAME_PARAM_;
class CMainFrameViewer;
class CMyRibbonBar;
class CMyRibbonProgressBar;
class CMyRibbonStatusBar;
class RibbonProgressHost;
class CMyViewerManager;
class CUIStudyBase;
class CUIStudyViewerManager;
class CUIExpansiveWindowManager;
struct _FONT_LINE_STYLE_;
struct _USER_PARAM_;

// Interaction modes of a screen's study viewer and one-shot image operations, as the commands
// name them.
namespace viewermode {
inline constexpr int kNoMode = 106;
inline constexpr int kFirstViewerCategory = 10850;
inline constexpr int kLastViewerCategory = 10853;
// The annotation and measurement tools.
inline bool IsAnnotationToolMode(int mode)
{
    return viewercmd::IsAnnotationToolMode(mode);
}
} // namespace viewermode

// The frame of one viewer screen (0 to 3): a window titled "Zavrix Viewer - #n" that holds the
// screen's study viewer manager above a status bar, lies inside the main viewer window, and
// takes the screen's commands (menus, keys). It is the frame the screen's study windows and
// image cells report to: a cell's right-click goes on to the main viewer window's menu; an
// annotation completed, resized or deleted is acted on (calibration, end of the tool, selection)
// and its image's record goes into the review file.
//
// Tool keys (plain letters; Ctrl+A, Ctrl+C and Ctrl+W stay the main viewer window's): D distance,
// A angle, C Cobb angle, R rectangle, E ellipse, L calibration line, O calibration circle, T text,
// W arrow, M a mark of the user's first mark text ("L" when the user has none); Shift+R and
// Shift+E the rectangle and ellipse shutters, P and F the polygon and free-hand shutters.
//
// The viewer side is ready once the first viewer category is active (posted after creation);
// before that every tool and operation entry refuses (false, mode 106) and does nothing.
//
// `viewerManager` outlives the frame. User-interface thread only.
class CSubFrameViewer : public QMainWindow,
                        public platform::CommandTarget,
                        public RibbonHost,
                        public CellNotifySink,
                        public LayoutFrameSink,
                        public platform::MessageReceiver {
    Q_OBJECT
public:
    CSubFrameViewer(CMyViewerManager *viewerManager, int screen, QWidget *parent = nullptr);
    ~CSubFrameViewer() override;

    // Makes the main viewer window the frame's parent and the receiver of its requests.
    void SetMainViewerWindow(CMainFrameViewer *main);
    CMainFrameViewer *GetMainViewerWindow() const { return m_main; }
    int GetScreenIndex() const { return m_screen; }
    // The window the screen's study viewer manager is made in (it fills it).
    QWidget *GetViewWindow() const { return m_view; }
    CMyRibbonStatusBar *GetStatusBar() const { return m_statusBar; }
    // The screen's ribbon (categories "Viewer", "Annotation", "Measurement", "Veterinary") and
    // what built it; the builder rebuilds its menus.
    CMyRibbonBar *GetRibbonBar() const { return m_bar; }
    CViewerRibbonBuilder &GetViewerRibbon() { return m_ribbon; }

    // A view-mode category became active (or is asked for): 10850 to 10853 make the viewer ready.
    void OnActivateCategory(int key);
    int GetActiveCategoryKey() const { return m_categoryKey; }
    bool IsViewerReady() const;
    // The screen's study viewer manager while the viewer is ready, else null.
    CUIStudyViewerManager *GetStudyViewerManager() const;
    // The active study window of the screen while the viewer is ready, else null.
    CUIStudyBase *GetActiveStudyView() const;
    // The ribbon and the thumbnail pane on or off; the status bar, with the Stop pane of a run,
    // stays enabled.
    bool EnableBars(bool enable);
    // The frame or the main viewer window moved: the place of the "Study List" button on the
    // screen is kept for the cursor's jump between the two windows (the busy state's
    // ViewerRect, emptied while the ribbon starts left of the screens), and a real-size window
    // in a fixed mode is laid over the screen's study viewer manager again.
    void OnMove();

    // Tools and operations on the screen's study viewer; false when the viewer is not ready.
    bool SelectAnnotationTool(int mode, const QString &toolName);
    bool SetMouseMode(int mode) { return SelectAnnotationTool(mode, QString()); }
    // Non-zero when every selected study took it; a taken orientation or reset repeats on the
    // same images of the other screens, and a memory-hungry operation that failed says so.
    bool ApplyImageOperation(int operation);
    int GetMouseMode() const;
    // Returns the screen to its default mode; with the text tool, an open text edit is ended
    // first and the tool stays.
    bool ResetMouseMode();
    void GetSelectedInstances(std::vector<CInstance *> &instances) const;
    // A tool key (see above) selects its tool; false for any other key or while not ready.
    bool HandleToolKey(int key, Qt::KeyboardModifiers modifiers);

    // Commands of the screen (10000 to 35000, all reported handled; those without an action do
    // nothing). The states come from computeState over a snapshot of the screen.
    bool onCommand(int id) override;
    bool updateCommand(int id, platform::CommandState &state) override;
    // What the states depend on, now.
    ViewerStateSnapshot CommandSnapshot() const;
    // A state pass over the ribbon and status bar, run once after a burst of input and state
    // changes (and before a menu opens); RefreshCommandStates runs it at once.
    void ScheduleCommandStates();
    void RefreshCommandStates();
    // Docks the screen's thumbnail pane, with the screen's thumbnail manager in it, where the
    // saved pane state says. False when the pane or the manager could not be made.
    bool CreateThumbnailPane(CMyViewerManager *viewerManager, _VIEWER_FRAME_PARAM_ *settings);
    CDockablePaneViewerThumb *GetThumbnailPane() const { return m_thumbPane; }
    // 10504 shows or hides the thumbnail pane (a shown flag while the frame has none).
    bool IsThumbnailPaneVisible() const;
    void ToggleThumbnailPane();
    // Study switch (30001 to 35000): the studies of the last switch menu and the one shown.
    void SetCurrentStudyCommand(int id) { m_currentStudyCommand = id; }
    int GetCurrentStudyCommand() const { return m_currentStudyCommand; }
    // The study keys of the last study-switch menu, in menu order.
    void SetStudySwitchList(const std::vector<int> &studyKeys) { m_studySwitch = studyKeys; }
    const std::vector<int> &GetStudySwitchList() const { return m_studySwitch; }
    // Rebuilds the ribbon's menu of the command now: the window/level presets of the current
    // modality (14760) or a user-item list (15370, 15500, 15520, 17030).
    void RefreshUserItemGallery(int id);

    // Files dropped on the frame: folders searched with their sub-folders; only DICOM files
    // (a preamble with "DICM", "DICM" at the start, or a data set's first tag) are kept, in
    // drop order. None: "No valid DICOM file(s).".
    static QStringList CollectDroppedDicomFiles(const QStringList &paths);
    static bool IsDicomFile(const QString &path);
    bool OpenDroppedFiles(const QStringList &paths);

    // The screen's saved toolbar buttons take their texts and images from the ribbon element of
    // their command (hidden elements included); an id the ribbon does not know stays as it is.
    void RefreshSavedToolbarElements();
    // Removes the first button of the command from a saved list; false when there is none.
    static bool RemoveCustomToolbarElement(_TOOLBAR_PARAM_ &list, int id);
    // The toolbar icon size: the thumbnail pane's toolbar takes it, and the study toolbars and
    // the real-size window's toolbar are made again (its user buttons after the fixed ones).
    void SetLargeIcons(bool large);

    // RibbonHost
    FrameKind RibbonFrameKind() const override { return FrameKind::Viewer; }
    platform::CommandTarget *RibbonCommandTarget() override { return this; }
    void OnRibbonCategoryActivated(int key) override;
    _VIEWER_RIBBON_PARAM_ *RibbonViewerState() override;
    _TOOLBAR_PARAM_ *RibbonToolbarConfig(ToolbarConfig which) override;
    // A command put on or taken off the study toolbar from the ribbon's menu: every study
    // toolbar of the screen follows (the saved list is already changed).
    void OnRibbonToolbarCommandAdded(const _CUSTOM_TOOLBAR_ELEMENT_ &element, FrameToolbar toolbar) override;
    void OnRibbonToolbarCommandRemoved(int id, FrameToolbar toolbar) override;
    // 0x9A06 from a study toolbar's own remove command (wParam the command id, lParam's low word
    // 0 for the study toolbar or 1 for the enlarged-image one, high word set: also leave the saved
    // list). 1 when taken, else 0.
    qintptr onMessage(const platform::Message &message) override;
    void RecalcFrameLayout() override;

    // CellNotifySink: the context menu and a closing image go to the main viewer window; the
    // annotation notices are acted on and saved.
    int OnContextMenuRequest(CUIInstanceBase *cell, unsigned kindCode) override;
    int OnNavigate(CUIInstanceBase *, int) override { return 1; }
    // The zoom and window/level items of a cell's corners: the main viewer window answers.
    int OnOverlayItemAction(CUIInstanceBase *cell, int itemKind, int message) override;
    // An image leaving its series here leaves the other screens too (the main viewer window).
    void OnInstanceClosing(CInstance *instance) override;
    void OnInstanceClosed(const _INSTANCE_ATTRIBUTE_INFO_ *) override { }
    void OnRepaintCell(CUIInstanceBase *cell) override;
    void OnAnnotationCompleted(CUIInstanceBase *cell, int annotationId) override;
    void OnAnnotationResized(CUIInstanceBase *cell, int annotationId) override;
    int OnAnnotationDeleted(CUIInstanceBase *cell, int annotationId) override;

    // --- progress of a load on this screen (10502 with its "Stop" pane 10503) ---
    // Shows the element and the pane in the status bar, registers the element as the screen's
    // bar in the global state and starts its work. False without an element or when its work
    // did not start (nothing stays in the bar then).
    bool StartProgress(std::unique_ptr<CMyRibbonProgressBar> element);
    // Removes the pane and the element and forgets the screen's bar.
    void EndProgress();
    // Command 10503: asks this screen's run (or operation over cells) to stop. The runs of the
    // other screens go on. False when nothing runs here.
    bool StopProgress();
    // The element in the status bar, or null.
    CMyRibbonProgressBar *GetProgressElement() const;
    // Where a run's step notices go (the element steps by one for each).
    QObject *GetProgressReceiver() const;

    // LayoutFrameSink: an operation of the study windows over many cells shows the same bar,
    // without a worker; Stop asks it to end before its next cell.
    void OnProgressBegin(int total) override;
    void OnProgressStep(int done) override;
    bool IsProgressStopRequested() const override;
    void OnProgressEnd() override;
    void OnImageDragStart(CUIInstanceBase *) override { }
    // The study notices go on to the main viewer window, which acts across the screens.
    void OnFirstImageShown(CUIStudyBase *study, int indexInManager) override;
    bool OnCurrentStudy(CUIStudyBase *study, unsigned kindCode) override;
    void OnCloseStudiesBegin() override;
    bool OnStudyClosing(CUIStudyBase *study) override;
    void OnStudyClosed(const _INSTANCE_ATTRIBUTE_INFO_ &record) override;
    void OnCloseStudiesEnd() override;
    void OnOpenAvailableExam(const QString &studyInstanceUid, int screen) override;
    void OnGeneratedStudyCommand(int message, int studyNumber) override;
    // A double click on a report or other non-image object.
    void OnOpenNonImageObject(CUIInstanceBase *cell) override;

    // The tool mode a tool command selects, or -1; the image operation a command applies, or -1.
    static int ToolModeOfCommand(int id);
    static int ImageOperationOfCommand(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
signals:
    // The bar of this screen moved one step (position, its maximum).
    void progressStepped(int position, int maximum);

private:
    void createRibbon();
    bool dispatch(int id);
    bool switchStudy(int id);
    bool selectUserItem(int id);
    bool editUserItems(int id);
    bool applyPreset(int index);
    bool placeImmediateTool();
    bool applyTemplate(int id);
    bool selectFirstVertebra(int id);
    void refreshMenusIfChanged();
    std::array<QString, 5> menuSignatures() const;
    bool hideAnnotations();
    // The screen's real-size window while it is shown, else null.
    CUIExpansiveWindowManager *shownRealSizeWindow() const;
    bool sortImages(int kind);
    void saveImageLater(CUIInstanceBase *cell);
    // The tool mode a tool-choosing command selects, and the name the ribbon gives that tool;
    // -1 and empty for another command.
    int toolModeOfCommand(int id) const;
    QString toolNameOfCommand(int id) const;
    // The status bar's text pane names the tool chosen last while it is the frame's mode, else
    // it is empty.
    void updateToolPane();

    CMyViewerManager *m_viewerManager = nullptr;
    QPointer<CMainFrameViewer> m_main;
    int m_screen = 0;
    int m_categoryKey = 0;
    QWidget *m_view = nullptr;
    CMyRibbonStatusBar *m_statusBar = nullptr;
    int m_toolCommand = 0; // the tool-choosing command given last
    CViewerAnnotationNotices m_notices;
    // The builder's image holders outlive the bar's elements: the bar goes first (destructor).
    CViewerRibbonBuilder m_ribbon;
    RibbonImageStrips m_panelImages;
    RibbonImageStrips m_smallImages;
    CMyRibbonBar *m_bar = nullptr;
    QTimer m_stateTimer;
    bool m_thumbnailShown = true;
    CDockablePaneViewerThumb *m_thumbPane = nullptr; // child of the frame
    int m_currentStudyCommand = 0;
    std::vector<int> m_studySwitch;
    // What the menus were last built from: a change rebuilds them on the next state pass.
    std::array<QString, 5> m_menuSignature;
    QString m_layoutSignature; // the offered layout codes the "Layout" menu was built for
    // The snapshot a state pass shares between its elements.
    std::optional<ViewerStateSnapshot> m_passSnapshot;
    // A ribbon saved minimised keeps the first activation request from opening it.
    bool m_minimisedOnce = false;
    RibbonProgressHost *m_progress = nullptr;
    bool m_cellProgressStop = false;
};

// The style a user-item family draws with (free lines, curve lines, clock faces); null for
// marks or without a configuration.
_FONT_LINE_STYLE_ *UserItemStyleOf(_USER_PARAM_ *config, viewercmd::UserItemFamily family);
