#pragma once

// Qt
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
// std
#include <functional>
#include <memory>
#include <utility>
#include <vector>
// Local
#include "model/cell_host.h"
#include "view/cell/cell_owners.h"
#include "view/layout/ui_study_display_status.h"

class CInstance;
class CStudy;
class CUIInstanceBase;
class CUISeriesBase;
class CUIStudyBaseDropTarget;
class LayoutFrameSink;
class LayoutProgress;
class StudyWindowOwner;
struct _ANNO_DEFAULT_DATA_;
struct _COMMON_IMAGE_LAYOUT_DATA_;
struct _DEFAULT_VIEW_OPTIONS_;
struct _IMAGE_INTERPOLATION_SET_;
struct _STYLE_INFO_;
struct _USER_CLOCK_FACE_DATA_;

namespace platform {
class Graphics;
} // namespace platform

// The window that shows one opened study (CStudy) inside a study manager window, its parent,
// which implements StudyWindowOwner. Under an optional title bar (with pin and close buttons)
// and toolbars it lays out the study's images in a grid of rows x columns per monitor, page by
// page. It holds one series window (CUISeriesBase) per series, which owns that series' image
// cells; this window places them, and the cells on its page have their windows here.
//
// The view mode decides how the cell area is used: 0 images (built here), 10 series, 20 cine,
// 30 cross-reference, 50 full-mouth X-ray, 60 mammography. The other modes' build, page-text,
// place and page steps are the virtual hooks below, empty here and filled by the study viewer.
// A thumbnail-kind window (kind code 0xFF000002) always lays out as in the image mode.
//
// Selection lives in the cells and their instances: a cell is selected through its instance,
// which writes the flags into every window showing it, so the viewer and thumbnail windows of
// one study show the same selection. The focused cell is the study's current image and the
// anchor of Shift ranges. Flags arguments carry the mouse key bits MkShift (0x04) and
// MkControl (0x08); a selection the program makes passes the window's kind code instead.
//
// Life: the manager makes the window, fills its display status (screen index in baseWord,
// kind code, on-page flag, nominal cell size, grids, page-by-screen, the two first-activation
// flags), hands over the configuration records and the preset grids, calls Create with itself,
// SetStudy, lets the study attach the window (CStudy::AttachCell) and places it. Series windows
// and cells then arrive through the model's calls. The manager ends it with DestroyWindow,
// before the study is deleted: the window lets go of the study, and its series windows and
// cells let go of their series and instances at once and are deleted later. Deleting the
// window directly is fine while the model still holds everything it shows.
//
// Threads: user-interface thread only. Operations over many cells run here too, a cell at a
// time, with the frame's progress bar and stop request (LayoutProgress).
//
// Failures: every operation tests the manager, the study, series windows and cells before it
// uses them and gives the neutral answer its comment names when one is missing. The model's
// add operations answer 0 for a refused step and leave nothing behind; any other exception is
// thrown on to the model after the same clean-up. No exception leaves an event handler.
class CUIStudyBase : public QWidget, public StudyCellWindow, public CellStudyOwner {
    Q_OBJECT
public:
    using ImageCellFactory = std::function<std::unique_ptr<CUIInstanceBase>()>;
    using SeriesWindowFactory = std::function<std::unique_ptr<CUISeriesBase>()>;

    explicit CUIStudyBase(QWidget *parent = nullptr);
    ~CUIStudyBase() override;

    // --- creation ---
    // manager becomes the parent (it should implement StudyWindowOwner); builds the toolbars
    // through the hooks when the status asks for them. True.
    virtual bool Create(QWidget *manager);
    // Hooks of the study viewer: the study toolbar and the view-mode toolbar (QWidget children
    // stored in m_pStudyToolbar and m_pViewModeToolbar; this class lays them out).
    virtual bool SetLargeToolbarIcons(bool large);
    virtual bool BuildViewModeToolbar(bool large) { return true; }
    void DestroyViewModeToolbar();
    virtual void UpdateToolbarBoxes() { }
    virtual void UpdateToolbarTexts() { }
    virtual void EnableToolbars(bool enable);
    // The cell a series window shows a new image in: the factory's when one is set, else a
    // CUIInstanceBase of this window's kind. A null answer refuses the image.
    virtual CUIInstanceBase *CreateImageCell();
    // The series window of a new series, likewise.
    virtual CUISeriesBase *CreateSeriesWindow();
    void SetImageCellFactory(ImageCellFactory factory) { m_cellFactory = std::move(factory); }
    void SetSeriesWindowFactory(SeriesWindowFactory factory) { m_seriesFactory = std::move(factory); }

    // --- layout ---
    // The modality's default grids for values still unset, then 1 x 1 for a grid still below
    // it; false without a manager.
    virtual bool ApplyModalityDefaults();
    // The grid of the current mode: false when no layout exists (unknown mode, no manager,
    // fewer than one column or row).
    virtual bool RecalcLayout();
    virtual bool CalcSeriesLayout();
    virtual bool CalcFullMouthLayout() { return true; }
    virtual void ResetAllImageCells();
    virtual void HideImageCell(CUIInstanceBase *cell);
    // Lets the study viewer take a band of the cell area (client pixels).
    virtual void ReserveSidePanel(platform::Rect &area) { }
    virtual void BuildImageCells();
    virtual void UpdateImagePageText();
    virtual void PlaceImageCells();
    virtual void PageImages(bool next);
    // Hooks of the other view modes (study viewer): build, page text, place, page step at a
    // screen point ((-1, -1) for a command).
    virtual void AssignSeriesCells() { }
    virtual void UpdateSeriesPageText() { }
    virtual void PlaceSeriesCells() { }
    virtual void StepSeriesImage(bool next, QPoint point) { }
    virtual void AssignCineCells() { }
    virtual void UpdateCinePageText() { }
    virtual void PlaceCineCells() { }
    virtual void StepCineImage(bool next, QPoint point) { }
    // Without a cross-reference or mammography layout of its own, a study of those modes shows
    // its images in the image grid rather than an empty window: CT, MR and MG open in them by
    // default.
    virtual void AssignCrossRefCells() { BuildImageCells(); }
    virtual void UpdateCrossRefPageText() { UpdateImagePageText(); }
    virtual void PlaceCrossRefCells() { PlaceImageCells(); }
    virtual void StepCrossRefImage(bool next, QPoint point) { }
    virtual void AssignFullMouthCells() { }
    virtual void UpdateFullMouthPageText() { }
    virtual void PlaceFullMouthCells() { }
    virtual void StepFullMouthImage(bool next, QPoint point) { }
    virtual void AssignMammoCells() { BuildImageCells(); }
    virtual void UpdateMammoPageText() { UpdateImagePageText(); }
    virtual void PlaceMammoCells() { PlaceImageCells(); }
    virtual void PageMammoGroupAt(bool next, QPoint point) { }
    // Hooks of the view-mode switch and the cross-reference lines (study viewer).
    virtual void StartCellCines(bool start) { }
    virtual void StopCine() { }
    virtual void SyncSlicePosition(int series) { }
    virtual void ClearSingleLines() { }
    virtual void ClearAllLines() { }
    virtual void ClearCurrentImageLines() { }
    virtual void ResetReferencePoints() { }
    virtual void UpdateCrossLinesFromSeries(int series) { }
    virtual void ComputeAllCrossLines() { }
    virtual void InitReferencePoint() { }
    virtual void SplitStudyImages() { }
    virtual void MergeStudyImages() { }
    // Mammography view code of an image, 0 for none (the mammography views fill it).
    virtual int GetMammoViewIndex(const CInstance *instance) const { return 0; }
    int GetSelectedViewGroup() const;
    int GetSelectedViewOrdinal() const;
    bool IsMammoGrouping() const;

    // A full re-layout of the current mode, with no repaint between the steps (the model's
    // Relayout too).
    void Relayout() override;
    void Redraw();
    void RefreshAllCells();
    // Background, title bar and the black cell area, through the drawing surface.
    virtual void Paint(platform::Graphics &g);
    // "* " (active only), the study date, patient ID and name; pin and close buttons.
    virtual void UpdateTitle(platform::Graphics &g);
    virtual void DrawSeriesButtons(platform::Graphics &g) { }
    virtual void DrawFullMouthExtras(platform::Graphics &g) { }

    // --- grid, view mode, filter, series order ---
    // Clamped to 1..10 each; false (the old grid back) when the new grid has no layout.
    virtual bool SetSeriesLayout(int rows, int columns);
    void ShowSingleCell();
    void RestoreGrid();
    bool SetFullMouthTemplate(int fullMouthTemplate);
    int GetFullMouthTemplate() const { return m_status.m_fullMouthLayout.m_nTemplate; }
    void SetViewMode(int mode) override;
    // 1 selected images only, 2 key images only.
    void SetFilterMode(int filter);
    void ClearFilterMode();
    void SetFocusedSeries(int index);
    void SortSeries(int order);
    void AddSeriesCell(CUISeriesBase *window);
    void InsertSeriesCellSorted(CUISeriesBase *window);
    bool ReorderSeriesCells();
    void ClearSeriesCellList() { m_seriesCells.clear(); }
    void RemoveSeriesCellEntry(CUISeriesBase *window);
    const std::vector<CUISeriesBase *> &GetSeriesCells() const { return m_seriesCells; }
    const std::vector<CUIInstanceBase *> &GetLayoutCells() const { return m_layoutCells; }
    const std::vector<platform::Rect> &GetCellRects() const { return m_cellRects; }
    void FreeCellRects() { m_cellRects.clear(); }

    // --- selection and activation ---
    virtual bool SelectInstance(unsigned flags, CUISeriesBase *series, CUIInstanceBase *cell);
    bool ApplySelection(unsigned flags, CUISeriesBase *series, CUIInstanceBase *cell);
    void NotifyActivated(unsigned flags);
    // Only activates the study.
    void ActivateStudy();
    void SelectAllCells();
    void DeselectAllCells();
    void SelectFirstCell();
    // index outside the series windows: all series (-1). True.
    bool SetActiveSeries(int index, bool select);
    // 0 this series, 1 selected images; any other value 1. True.
    bool SetApplyScope(int value);

    // --- cell queries ---
    bool CollectInstances(std::vector<CInstance *> &out, bool selectedOnly);
    bool CollectCells(std::vector<CUIInstanceBase *> &out, bool selectedOnly);
    CUIInstanceBase *GetFirstCell() const;
    CUIInstanceBase *GetFirstSelectedCell() const;
    CUIInstanceBase *GetLastCell() const;
    CUIInstanceBase *GetFocusedCell() const;
    CUISeriesBase *GetFocusedSeriesCell() const;
    CUIInstanceBase *GetCellAt(int series, int index) const;
    // A negative index reads window 0; null at or past the end.
    CUISeriesBase *GetSeriesCellAt(int index) const;
    int GetSeriesIndexOfCell(const CUIInstanceBase *cell) const;
    int GetIndexInSeries(const CUIInstanceBase *cell) const;
    // The first placed cell of each series window is tested; global coordinates.
    bool HitTestPlacedCells(int x, int y) const;
    bool HasKeyImages() const;

    // --- paging ---
    void FirstPage();
    void LastPage();
    void PreviousPage();
    void NextPage();
    void ShowFocusedPage();
    // Nothing (no layout) for a page above the last one.
    void SetPage(unsigned int page);
    // Sets the page that shows the cell; lays nothing out. False for a cell that is not laid
    // out in modes 0, 50 and 60.
    virtual bool ScrollToCell(CUIInstanceBase *cell);
    // delta > 0 pages back, < 0 forward; point in global coordinates.
    void WheelPage(int delta, QPoint point);
    // Shift+wheel: the next or previous preset grid of the manager's list.
    void WheelGrid(int delta);
    // Ctrl+wheel: the selected cells and the cell under the wheel's point (global) zoom (fine
    // with Shift).
    void WheelZoom(unsigned flags, int delta, QPoint point);
    // 0x900: toggles between the grid and one cell.
    void OnToggleSingleCell();

    // --- texts ---
    // The count text and, in the modes that page by cells, the page text.
    void UpdateStatusText() override;
    virtual QString FormatCellText(const QString &text) const;

    // --- tools and operations over cells ---
    bool SetTool(int toolId, const QString &parameter);
    QString GetToolParam() const { return m_status.m_strToolParam; }
    bool ResetTool();
    int PropagateFromCell(int code, CUIInstanceBase *cell) { return PropagateCellProperty(code, cell) ? 1 : 0; }
    // Codes 1..7 go to one image directly, to several through the progress run.
    bool PropagateCellProperty(int code, CUIInstanceBase *cell);
    // The image commands 0..29 (0 selects all; the cells' codes otherwise) over the cells the
    // apply scope names; false for 26 and unknown codes.
    bool RunImageOperation(int operation);
    bool ApplyFromCell(int code, CUIInstanceBase *source, bool selectedOnly);
    bool ApplyFromCellWithProgress(int code, CUIInstanceBase *source, int series, bool selectedOnly,
                                   LayoutProgress *progress);
    bool ApplyImageOperation(int operation, bool selectedOnly);
    bool ApplyImageOperationWithProgress(int operation, int series, bool selectedOnly, LayoutProgress *progress);
    void ReapplyInterpolation();

    // --- state ---
    void SetActive(bool active) override;
    void SetPagePosition(int index);
    bool ApplyDisplaySwitches();
    // In a study holding images of other studies: a colour per source study on every cell.
    void ColorCodeSourceStudies();
    // Study-wide, through the model to every window of the study (this one included).
    bool SetActiveAll(bool active);
    void SetViewModeAll(int mode);
    void SetFilterModeAll(int filter);
    void ClearFilterModeAll();

    // --- drag ---
    virtual void BeforeDrag() { }
    // Starts a study drag (Shift over this window) or an image drag (over a cell) when the
    // window is active and has a drag source; true when a drag ran. EndDrag clears its words.
    virtual bool StartDrag(unsigned flags);
    void EndDrag();
    // The previous hovered cell; forgotten when it is this cell.
    static CUIInstanceBase *ForgetHoverCell(CUIInstanceBase *cell);
    static void SetHoverCell(CUIInstanceBase *cell);
    // The drop side of a viewer window (made by Create), or null.
    CUIStudyBaseDropTarget *GetDropTarget() const { return m_pDropTarget; }

    // --- accessors ---
    void SetStudy(CStudy *study) { m_pStudy = study; }
    CStudy *GetStudy() const override { return m_pStudy; }
    StudyWindowOwner *GetWindowOwner() const;
    // The nearest ancestor that implements LayoutFrameSink (the viewer frame), else null.
    LayoutFrameSink *GetNotifyWnd() const;
    CUIStudyDisplayStatus &GetDisplayStatus() override { return m_status; }
    const CUIStudyDisplayStatus &GetDisplayStatus() const { return m_status; }
    void SetViewModeValue(int mode) { m_status.m_nViewMode = mode; }
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *GetLayoutStatus() { return m_status.CurrentLayout(); }
    int GetMonitorCount() const;
    bool AnyManagerSideFlag() const;
    int GetManagerSideFlag(int which) const; // 1..4
    QWidget *GetStudyToolbar() const { return m_pStudyToolbar; }
    void SetGridPresets(const std::vector<_COMMON_IMAGE_LAYOUT_DATA_> *presets) { m_pGridPresets = presets; }
    // The configuration records handed to every series window; setters refuse null (false).
    bool SetViewOptions(const _DEFAULT_VIEW_OPTIONS_ *options);
    const _DEFAULT_VIEW_OPTIONS_ *GetViewOptions() const { return m_pViewOptions; }
    bool SetAnnotationDefaults(const _ANNO_DEFAULT_DATA_ *defaults);
    const _ANNO_DEFAULT_DATA_ *GetAnnotationDefaults() const { return m_pAnnotationDefaults; }
    bool SetStyleInfo(const _STYLE_INFO_ *style);
    const _STYLE_INFO_ *GetStyleInfo() const { return m_pStyleInfo; }
    bool SetInterpolation(const _IMAGE_INTERPOLATION_SET_ *interpolation);
    const _IMAGE_INTERPOLATION_SET_ *GetInterpolation() const { return m_pInterpolation; }
    bool SetClockFaceData(const _USER_CLOCK_FACE_DATA_ *clockFaces);
    const _USER_CLOCK_FACE_DATA_ *GetClockFaceData() const { return m_pClockFaceData; }
    // The title-bar buttons, client pixels (empty without a title).
    platform::Rect PinButtonRect() const { return m_pinRect; }
    platform::Rect CloseButtonRect() const { return m_closeRect; }
    static QSize CaptionButtonSize() { return QSize(16, 14); }

    // --- messages of the model (StudyCellWindow) ---
    bool IsLive() const override { return !m_closing; }
    bool IsThumbnail() const override { return isCellKind(m_status.kindCode, kCellKindThumbnail); }
    // 0x8B0: a series window for the series; 1 done, 0 refused (nothing left behind).
    int AddSeriesCell(CSeries *series) override;
    // 0x8BA: the window goes and a neighbour's cell is selected.
    void RemoveSeriesCell(SeriesCellWindow *window) override;
    // 0x8C4: the active image changed. True: the model lays the window out right after, as the
    // current image decides what the series and cross-reference views show.
    bool RegisterImageCell(SeriesCellWindow *series, ImageCellWindow *cell) override;
    void DropSeriesCell(SeriesCellWindow *window) override;
    StudyManagerWindow *GetManager() const override;
    int GetIndexInManager() const override;
    int GetCellIndex(ImageCellWindow *cell) const override;
    // The cine counter of a cell: its place in its series and the series' number of cells; its
    // series plays while the study's cine does.
    int GetCellIndex(const CUIInstanceBase *cell) const override { return GetIndexInSeries(cell); }
    int GetSeriesCellCount(const CUIInstanceBase *cell) const override;
    bool IsSeriesPlaying(const CUIInstanceBase *cell) const override;
    int GetImageCellCount() const override;
    void SelectCurrentImage() override;
    void RelayoutSeriesCells() override { ReorderSeriesCells(); }
    void PostFirstImageShown(int indexInManager) override;
    void SetLoadRequestMode(int flag) override;
    int BeginMarkMode(int mode) override;
    int EndMarkMode() override;
    void SetSeriesOption(int value) override { SetFocusedSeries(value); }
    void SortSeriesCells(int order) override { SortSeries(order); }
    void LockUpdates() override;
    void UnlockUpdates() override;
    void SetRedraw(bool on) override;

    // --- CellStudyOwner (the cells) ---
    int GetViewMode() const override { return m_status.m_nViewMode; }
    int GetInitialFitRule() const override { return 0; }
    bool IsCinePlaying() const override { return m_status.m_cineLayout.m_bPlaying != 0; }
    QString TranslateText(const QString &text) const override { return FormatCellText(text); }
    void ForgetHoveredCell(CUIInstanceBase *cell) override { ForgetHoverCell(cell); }
    QSize GetFirstCellSize() const override;
    // The content drag of a cell is the image drag of its study window.
    bool StartContentDrag(CUIInstanceBase *cell, unsigned flags) override;
    void ClearContentDrag() override { EndDrag(); }
    unsigned GetStudyKindCode() const override { return m_status.kindCode; }
    // The cell that shows the insertion mark of an image drag over this window; -1 none.
    int GetDropTargetCellIndex() const override { return m_status.m_nDragInstance; }

    // Lets go of the study and of every series window and deletes itself later; the model
    // calls the window no more.
    void DestroyWindow();

protected:
    // The start of a pass that lays the study's cells out one by one: no layout cells and no
    // images counted yet, every series window numbered in order and off the page (its cells are
    // placed, not the window). Returns the number of series.
    int BeginCellLayout();
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    void OnSize();
    // Mouse handlers with MouseFlag bits (a forwarded click has all bits of kCellToolbarClick).
    void OnLButtonDown(unsigned flags, QPoint point);
    void OnLButtonUp(unsigned flags, QPoint point);
    void OnMouseMove(unsigned flags, QPoint point);
    void OnMouseLeave();
    void OnMouseWheel(unsigned flags, int delta, QPoint global);
    // The drag machinery: viewer windows have a drop target (made by Create) and drag through
    // the DragRunner; ExecuteDrag returns when the drag is over. Others do not drag.
    virtual bool HasDragSource() const;
    virtual void ExecuteDrag(QObject *source);

    // Cells that take part in the image layout (the rule of BuildImageCells), counted without
    // laying out.
    int countLayoutCells() const;
    // The live series windows the current mode's layout does not hide.
    int countShownSeries();
    // With an automatic grid, the grid that holds the current mode's entries; true when that
    // changed it.
    bool followAutoGrid();
    // Takes the title band, the two toolbar bands and the view mode's side band off the client
    // area and gives back what is left for the cells.
    platform::Rect reserveBands();
    bool isViewerKind() const { return isCellKind(m_status.kindCode, kCellKindViewer); }
    // The whole progress run of PropagateCellProperty (kind 0) and RunImageOperation (kind 1).
    bool runProgress(int kind, int code, CUIInstanceBase *source, int count);
    void selectThrough(CUIInstanceBase *cell);
    void updateRedraw();
    // `hideNow` false keeps an unplaced cell shown until the relayout ends (hideCellsLeftUnplaced).
    void placeCell(CUIInstanceBase *cell, const platform::Rect &rect, bool placed, bool hideNow = true);
    void hideCellsLeftUnplaced();
    // The wheel's page step (PageImages) in the image layout of a viewer: while the study still
    // holds what the last layout was built from, a step moves the page and places only the
    // cells that leave it and those that come on it; the cells that take part, their order, the
    // selection and the counts stay as that layout found them, and a series of thousands of
    // slices is not walked at each step.
    struct ImagePage {
        bool valid = false;
        std::vector<const void *> entries; // each series window followed by its cell entries
        std::vector<platform::Rect> cellRects;
        std::vector<CUIInstanceBase *> selected;
        platform::Rect client;
        QSize cellSize;
        std::vector<int> values; // focus, filter, grid, paging, counts
        quint64 cellStamp = 0;
    };
    ImagePage imagePageNow(bool withEntries) const;
    bool imagePageHolds() const;
    void placeImagePage();
    // The range of m_layoutCells that can hold placed cells: the page's while the image layout
    // holds, else all of it.
    std::pair<size_t, size_t> placedLayoutRange() const;
    void disposeSeriesWindow(CUISeriesBase *window);
    CUISeriesBase *seriesWindowOf(SeriesCellWindow *window) const;
    bool hasWindow(const QWidget *widget) const;

    CUIStudyDisplayStatus m_status;
    // Cells a relayout took off the page before placing them anew.
    std::vector<QPointer<CUIInstanceBase>> m_unplacedShown;
    QPointer<QWidget> m_pStudyToolbar;
    QPointer<QWidget> m_pViewModeToolbar;
    std::vector<platform::Rect> m_cellRects;
    std::vector<CUISeriesBase *> m_seriesCells;
    std::vector<CUIInstanceBase *> m_layoutCells;
    std::vector<CUIInstanceBase *> m_selectedCells;
    std::vector<QPointer<CUIInstanceBase>> m_filterSelection;
    CStudy *m_pStudy = nullptr;
    const std::vector<_COMMON_IMAGE_LAYOUT_DATA_> *m_pGridPresets = nullptr;
    const _DEFAULT_VIEW_OPTIONS_ *m_pViewOptions = nullptr;
    const _ANNO_DEFAULT_DATA_ *m_pAnnotationDefaults = nullptr;
    const _STYLE_INFO_ *m_pStyleInfo = nullptr;
    const _IMAGE_INTERPOLATION_SET_ *m_pInterpolation = nullptr;
    const _USER_CLOCK_FACE_DATA_ *m_pClockFaceData = nullptr;
    ImageCellFactory m_cellFactory;
    SeriesWindowFactory m_seriesFactory;
    // Title-bar buttons: rectangles and mouse states.
    platform::Rect m_pinRect;
    platform::Rect m_closeRect;
    bool m_pinHover = false;
    bool m_pinPressed = false;
    bool m_closeHover = false;
    bool m_closePressed = false;
    int m_updateLocks = 0;
    ImagePage m_imagePage;
    bool m_pageStep = false; // the relayout under way is a page step of a layout that holds
    bool m_redrawOff = false;
    bool m_closing = false;
    CUIStudyBaseDropTarget *m_pDropTarget = nullptr; // child object
};
