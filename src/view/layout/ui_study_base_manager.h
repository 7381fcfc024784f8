#pragma once

// Qt
#include <QPointer>
#include <QString>
#include <QWidget>
// std
#include <map>
#include <vector>
// Local
#include "app/image_layouts.h"
#include "model/screen_window.h"
#include "view/layout/study_window_owner.h"
#include "view/layout/ui_study_manager_display_status.h"

class CInstance;
class CStudy;
class CStudyManager;
class CUIInstanceBase;
class CUIStudyBase;
class LayoutFrameSink;
class StudySwapReceiver;
struct _CUSTOM_TOOLBAR_ELEMENT_;
namespace studymanager {
struct PagePlacement;
}

namespace platform {
class Graphics;
} // namespace platform

// The top window of one screen's viewer (screen 0..3, which may span several monitors). It
// holds one study window (CUIStudyBase) per opened study, its children, and shows them on pages
// of rows x columns study cells (1..10 each): it makes a study window when the model announces
// a study, removes it when the study closes, keeps exactly one active, pages through them,
// splits its area over the monitors, hands its settings and the configuration records down to
// every study window and fills unset grids of a new study from its modality's default layout.
// It only paints its background; the study windows paint themselves.
//
// The model reaches it as a StudyManagerWindow (add, remove, activate a study cell); the viewer
// manager creates and wires it as a ScreenWindow; its study windows ask it as their
// StudyWindowOwner. The concrete managers are the study viewer manager and (later) the
// thumbnail manager; operations named hooks below are theirs to fill.
//
// The screens share one ScreenSharedState (texts and the first-activation flag) handed in by
// their creator; a manager without one uses its own. Configuration records are not owned and
// must outlive the window. User-interface thread only; no exception leaves an event handler.
class CUIStudyBaseManager : public QWidget, public ScreenWindow, public StudyWindowOwner {
    Q_OBJECT
public:
    explicit CUIStudyBaseManager(QWidget *parent = nullptr);
    ~CUIStudyBaseManager() override;

    // --- window ---
    // Becomes a child of parent (text "UIStudyBaseManager"), then the hooks CreateToolbar,
    // AfterCreate and UpdateToolbar run. True.
    virtual bool Create(QWidget *parent);
    virtual bool CreateToolbar(bool large);
    virtual void AfterCreate() { }
    // The study list, the page or the active study changed. True.
    virtual bool UpdateToolbar() { return true; }
    virtual void EnableToolbar(bool enable);
    // The window a new study gets; the concrete managers make their own kind.
    virtual CUIStudyBase *CreateStudyWindow();
    CUIStudyManagerDisplayStatus &GetDisplayStatus() { return m_status; }
    const CUIStudyManagerDisplayStatus &GetDisplayStatus() const { return m_status; }

    // --- layout and pages ---
    // The study cells of a page for status' grid (the live monitor count): false (nothing
    // changed) for a grid below 1 x 1.
    virtual bool CalcLayout(const CUIStudyManagerDisplayStatus &status);
    // The page range and position, the page text and the place of every study window: those on
    // the page take their cell, the others an empty rectangle. False without a window.
    virtual bool UpdateScrollBars(bool noUpdate);
    virtual bool Redraw(bool noUpdate);
    virtual bool DrawBackground(platform::Graphics &g);
    const std::vector<platform::Rect> &GetCellRects() const { return m_cellRects; }
    // The row and column counts are clamped to 1..10; false keeps the old grid.
    bool SetStudyLayout(int rows, int columns);
    void ShowSingleStudy();
    void RestoreStudyLayout();
    bool IsSingleStudy() const { return m_status.m_nStudyRows == 1 && m_status.m_nStudyColumns == 1; }
    // 0x902: one study, or back to the remembered grid.
    void ToggleSingleStudy();
    bool PreviousPage();
    bool NextPage();
    // Only sets the position that shows the study (UpdateScrollBars places it); false for a
    // window that is not in the list.
    bool EnsureStudyVisible(CUIStudyBase *study);

    // --- studies ---
    int GetStudyCount() const { return int(m_studies.size()); }
    CUIStudyBase *GetStudyAt(int index) const;
    const std::vector<CUIStudyBase *> &GetStudies() const { return m_studies; }
    int IndexOfStudy(const CUIStudyBase *study) const;
    // The first study window whose status is active, else null.
    CUIStudyBase *GetActiveStudy() const;
    CUIStudyBase *GetPreviousStudy() const;
    CUIStudyBase *GetNextStudy() const;
    CUIInstanceBase *GetFirstSelectedCell() const;
    CUIInstanceBase *GetFocusedCell() const;
    CUIInstanceBase *GetFirstCell() const;
    CUIInstanceBase *GetLastCell() const;
    // Selects the study at index (its own selection with the manager's kind); false outside the list.
    bool SelectStudyAt(int index);
    bool SelectPreviousStudy();
    bool SelectNextStudy();
    // The study became active: the model activates it on every manager of the screen, then
    // the frame hears of it. The model's answer.
    virtual bool StudyActivated(unsigned kindCode, CUIStudyBase *study);
    // Tells the frame which study is current (viewer and print kinds only).
    virtual bool NotifyFrame(unsigned kindCode, CUIStudyBase *study);
    int GetSelectedInstanceCount();
    bool CancelAnnotationsInProgress();
    QString GetActiveToolParam() const;
    // Exchanges two entries of the list; false for an index outside it.
    virtual bool SwapStudies(int a, int b);
    // The model's study list takes the windows' order.
    virtual void SyncStudyOrder();

    // --- settings handed to the study windows ---
    virtual bool ApplyDisplaySwitches();
    void ApplyInterpolation();
    void EnableAll(bool enable);
    void ShowCloseButtons(bool show);
    void ShowPinButtons(bool show);
    int EnableStudyToolbars(bool enable);
    int SetStudyOption(bool option);
    void ResetFirstActivation();
    // The view mode of the study's modality (none: image mode).
    void ApplyDefaultViewMode(CUIStudyBase *study);
    // Fills every unset (zero) grid of the study from its modality's record, or from the first
    // record when the modality has none; a record value below 1 leaves the grid unset.
    void ApplyDefaultLayout(CUIStudyBase *study);
    _TOOLBAR_PARAM_ *GetToolbarElements() const { return m_pToolbarElements; }
    void AddCustomToolbarButtons(CUIStudyBase *study);
    bool AddToolbarButtonToAll(const _CUSTOM_TOOLBAR_ELEMENT_ *element);
    bool RemoveToolbarButtonFromAll(unsigned commandId);
    // A docked pane (QDockWidget) of the screen's frame whose width the monitor split leaves free.
    void SetSidePane(QWidget *pane) { m_pSidePane = pane; }
    // Pane 0's rectangle (global) while it is shown and docked left or right; else, and for
    // panes 1 and 2, an empty rectangle.
    QRect GetSidePaneRect(int which) const;
    const _DEFAULT_VIEW_OPTIONS_ *GetViewOptions() const { return m_pViewOptions; }
    const _STYLE_INFO_ *GetStyleInfo() const { return m_pStyleInfo; }

    // --- ScreenWindow ---
    QObject *GetWindowObject() override { return this; }
    bool CreateWindow(QWidget *parent) override { return Create(parent); }
    void DestroyWindow() override;
    void SetScreenIndex(int index) override { m_status.baseWord = index; }
    int GetScreenIndex() const override { return m_status.baseWord; }
    bool SetStudyManager(CStudyManager *manager) override;
    CStudyManager *GetStudyManager() const override { return m_pStudyManager; }
    void SetSharedState(ScreenSharedState *state) override { m_shared = state; }
    void SetGridPresets(const std::vector<_COMMON_IMAGE_LAYOUT_DATA_> *presets) override { m_pGridPresets = presets; }
    bool SetViewOptions(const _DEFAULT_VIEW_OPTIONS_ *options) override;
    bool SetAnnotationDefaults(const _ANNO_DEFAULT_DATA_ *defaults) override;
    bool SetStyleInfo(const _STYLE_INFO_ *style) override;
    bool SetInterpolation(const _IMAGE_INTERPOLATION_SET_ *interpolation) override;
    bool SetDefaultViewModes(const _DEFAULT_STUDY_VIEW_MODE_SET_ *modes) override;
    bool SetClockFaceData(const _USER_CLOCK_FACE_DATA_ *clockFaces) override;
    void SetDefaultLayouts(const std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts) override;
    bool SetScreenSettings(const _STUDY_BASE_MANAGER_PARAM_ *settings) override;
    bool GetScreenSettings(_STUDY_BASE_MANAGER_PARAM_ *settings) const override;
    void SetToolbarElements(_TOOLBAR_PARAM_ *elements) override;
    // Every study window takes the tool; at the first refusal all drop it and the answer is false.
    bool SetTool(int toolId, const QString &parameter) override;
    bool ResetTool() override;
    // The active study runs it; true without one.
    bool RunImageOperation(int operation) override;
    // The active study's images (selected only or all); false without an active study.
    bool CollectInstances(std::vector<CInstance *> &instances, bool selectedOnly) override;
    bool FocusActiveStudy() override;
    int GetToolId() const override { return m_status.m_nToolId; }
    int CloseAllStudies(bool notify) override { return 0; }

    // --- StudyManagerWindow (the model's messages) ---
    bool IsLive() const override { return !m_closing; }
    bool IsThumbnail() const override { return isCellKind(m_status.kindCode, kCellKindThumbnail); }
    // 0x84C: a study window for the study; 1, or 0 with nothing left behind.
    int AddStudyCell(CStudy *study) override;
    // 0x856: the window goes; a neighbour becomes active when it was the active one.
    void RemoveStudyCell(StudyCellWindow *cell) override;
    void UpdateStudyCell(StudyCellWindow *cell, bool full) override;
    void UpdateWindow() override { repaint(); }
    StudyCellWindow *GetActiveStudyCell() const override;
    bool IsSingleStudyLayout() const override { return IsSingleStudy(); }
    void RefreshScrollBars() override { UpdateScrollBars(true); }
    // 0x860: the only active study window; it is brought onto the page.
    int ActivateStudyCell(StudyCellWindow *cell, bool focus) override;

    // --- StudyWindowOwner ---
    int GetMonitorCount() const override { return m_status.m_nMonitors; }
    std::array<QRect, 3> GetSidePaneRects() const override;
    bool FillModalityDefaults(CUIStudyBase *study) override;
    void OnStudyActivated(unsigned flags, CUIStudyBase *study) override { StudyActivated(flags, study); }
    // The shared substitution of a text; the text itself without an entry or with an empty one.
    QString TranslateText(const QString &text) const override;
    int GetStudyIndex(const CUIStudyBase *study) const override { return IndexOfStudy(study); }
    std::array<int, 4> GetSideFlags() const override;

    // The frame the manager lives in, or null.
    LayoutFrameSink *GetFrameSink() const;
    // Who swaps two studies dropped on each other (the main viewer window): the first
    // registration wins while its object lives; receiver must be a QObject. False when refused.
    bool RegisterStudySwapReceiver(StudySwapReceiver *receiver);
    StudySwapReceiver *GetStudySwapReceiver() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    bool isViewerKind() const { return isCellKind(m_status.kindCode, kCellKindViewer); }
    int pageStep() const;
    // Every study already where page puts it (its cell or off the page, shown or hidden).
    bool placedAsBefore(const studymanager::PagePlacement &page) const;
    // Takes a study window out of the list and ends it.
    void disposeStudy(CUIStudyBase *study);
    int *anyFirstActivatedFlag();

    CUIStudyManagerDisplayStatus m_status;
    QPointer<QWidget> m_pToolbar; // the manager toolbar, when a concrete manager makes one
    std::vector<platform::Rect> m_cellRects;
    std::vector<CUIStudyBase *> m_studies; // children, in display order
    CStudyManager *m_pStudyManager = nullptr;
    std::map<QString, _DEFAULT_MODALITY_LAYOUT_> m_defaultLayouts;
    const std::vector<_COMMON_IMAGE_LAYOUT_DATA_> *m_pGridPresets = nullptr;
    _TOOLBAR_PARAM_ *m_pToolbarElements = nullptr;
    const _DEFAULT_VIEW_OPTIONS_ *m_pViewOptions = nullptr;
    const _ANNO_DEFAULT_DATA_ *m_pAnnotationDefaults = nullptr;
    const _STYLE_INFO_ *m_pStyleInfo = nullptr;
    const _IMAGE_INTERPOLATION_SET_ *m_pInterpolation = nullptr;
    const _DEFAULT_STUDY_VIEW_MODE_SET_ *m_pDefaultViewModes = nullptr;
    const _USER_CLOCK_FACE_DATA_ *m_pClockFaceData = nullptr;
    QPointer<QWidget> m_pSidePane;
    QPointer<QObject> m_swapReceiverObject;
    StudySwapReceiver *m_pSwapReceiver = nullptr;
    ScreenSharedState *m_shared = nullptr;
    ScreenSharedState m_ownShared; // when no creator handed one in
    bool m_closing = false;
};
