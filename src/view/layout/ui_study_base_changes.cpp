// CUIStudyBase: the grid, view-mode, display-filter and series-order changes, and the model's
// messages (series windows added and removed, the active image).
#include "view/layout/ui_study_base.h"

// std
#include <algorithm>
// Qt
#include <QMetaObject>
// Local
#include "app/option_records.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/study_window_owner.h"
#include "view/layout/ui_series_base.h"

namespace {

// A step of adding a series window that refuses it: nothing is left and the answer is 0.
struct Refused { };

studylayout::Grid gridOf(const _STUDY_VIEW_MODE_COMMON_LAYOUT_ &layout)
{
    return {layout.m_nRows, layout.m_nColumns};
}

// Null at any step (no window, no series, no record) gives null. The sorting code treats such a
// window as having no sort key and neither compares nor moves it.
const _INSTANCE_ATTRIBUTE_INFO_ *seriesRecord(const CUISeriesBase *window)
{
    const CSeries *series = window ? window->GetSeries() : nullptr;
    return series ? series->GetAttributeInfo() : nullptr;
}

// Series order: true when a sorts strictly before b (a date-time comparison is false unless
// both are valid).
bool seriesBefore(const _INSTANCE_ATTRIBUTE_INFO_ &a, const _INSTANCE_ATTRIBUTE_INFO_ &b, int order)
{
    // Orders 0 and 1 compare series numbers upwards and downwards, 2 and 3 do the same with
    // date-times. Equal keys give false both ways, which keeps equal series in their present order
    // and lets the swap loop in SortSeries end. An unknown order also gives false, so nothing
    // moves.
    switch (order) {
    case 0:
        return a.seriesNumber < b.seriesNumber;
    case 1:
        return a.seriesNumber > b.seriesNumber;
    case 2:
        return a.seriesDateTime.isValid() && b.seriesDateTime.isValid() && a.seriesDateTime < b.seriesDateTime;
    case 3:
        return a.seriesDateTime.isValid() && b.seriesDateTime.isValid() && a.seriesDateTime > b.seriesDateTime;
    default:
        return false;
    }
}

} // namespace

// --- grid, view mode, filter ---

bool CUIStudyBase::ApplyModalityDefaults()
{
    StudyWindowOwner *owner = GetWindowOwner();
    if (!owner)
        return false;
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
    // Copied by value before the owner fills the defaults, because the layout pointer is read
    // again afterwards and would then show only the new grid.
    const studylayout::Grid before = layout ? gridOf(*layout) : studylayout::Grid();
    owner->FillModalityDefaults(this);
    if (!layout)
        return false;
    // A mode whose defaults leave no grid (the series, cine and cross-reference defaults are
    // -1 unless the layout file names them) shows one cell rather than nothing.
    if (layout->m_nRows < 1)
        layout->m_nRows = 1;
    // Both values are raised to 1 before the comparison below, so a grid that was 1x1 and comes
    // back as -1x-1 counts as unchanged and needs no recalculation.
    if (layout->m_nColumns < 1)
        layout->m_nColumns = 1;
    if (gridOf(*layout) == before)
        return true;
    return RecalcLayout();
}

// Sets the grid of the current layout as a transaction: the new values are written, RecalcLayout
// tries them, and a refusal puts the old grid and auto flag back. True means the requested grid,
// after clamping, is in force, even when nothing had to change.
bool CUIStudyBase::SetSeriesLayout(int rows, int columns)
{
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
    if (!layout)
        return false;
    rows = studylayout::ClampGridValue(rows);
    columns = studylayout::ClampGridValue(columns);
    // Compared after clamping, so an out-of-range request that clamps to the present grid ends
    // here too. This path leaves m_bAutoGrid as it was.
    if (layout->m_nRows == rows && layout->m_nColumns == columns)
        return true;
    const studylayout::Grid old = gridOf(*layout);
    const bool wasAuto = layout->m_bAutoGrid;
    layout->m_nRows = int16_t(rows);
    layout->m_nColumns = int16_t(columns);
    layout->m_bAutoGrid = false;
    // RecalcLayout takes no arguments, so the new grid has to be in the layout status before the
    // call. The three assignments below must cover every field changed above.
    if (!RecalcLayout()) {
        layout->m_nRows = int16_t(old.rows);
        layout->m_nColumns = int16_t(old.columns);
        layout->m_bAutoGrid = wasAuto;
        return false;
    }
    // The relayout, the cell recalculations and the new selection are bracketed by one lock. There
    // is no return between here and UnlockUpdates, and one added later would have to unlock first.
    LockUpdates();
    Relayout();
    for (CUIInstanceBase *cell : m_layoutCells) {
        if (cell && cell->IsLive())
            cell->RecalcLayout();
    }
    // The focused cell is selected again, which pages to it.
    if (CUIInstanceBase *focused = GetFocusedCell())
        selectThrough(focused);
    UnlockUpdates();
    if (m_status.m_nViewMode == 30)
        InitReferencePoint();
    return true;
}

void CUIStudyBase::ShowSingleCell()
{
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
    // Leaving early at 1x1 also protects the saved grid: a second call would otherwise store 1x1
    // over it and RestoreGrid would have nothing to go back to.
    if (!layout || (layout->m_nRows == 1 && layout->m_nColumns == 1))
        return;
    // Saved before SetSeriesLayout overwrites the live values. From a 2x3 grid this stores 2 and
    // 3, the grid becomes 1x1, and RestoreGrid later asks for 2x3 again.
    layout->m_nSavedRows = layout->m_nRows;
    layout->m_nSavedColumns = layout->m_nColumns;
    SetSeriesLayout(1, 1);
}

void CUIStudyBase::RestoreGrid()
{
    if (_STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus())
        SetSeriesLayout(layout->m_nSavedRows, layout->m_nSavedColumns);
}

void CUIStudyBase::OnToggleSingleCell()
{
    // Mode 0 can always toggle. Other modes need view options to be present with the double-click
    // option set.
    if (m_status.m_nViewMode != 0 && !(m_pViewOptions && m_pViewOptions->MouseEventLeftButtonDoubleClick != 0))
        return;
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
    if (!layout)
        return;
    const bool single = layout->m_nRows == 1 && layout->m_nColumns == 1;
    const bool savedSingle = layout->m_nSavedRows == 1 && layout->m_nSavedColumns == 1;
    // With both the live and the saved grid at 1x1 there is nothing to restore, and ShowSingleCell
    // then returns without a change. Any larger live grid is saved and reduced to one cell.
    if (single && !savedSingle)
        RestoreGrid();
    else
        ShowSingleCell();
}

// False means the template was already in use and nothing was recalculated, not that a step
// failed.
bool CUIStudyBase::SetFullMouthTemplate(int fullMouthTemplate)
{
    if (fullMouthTemplate == m_status.m_fullMouthLayout.m_nTemplate)
        return false;
    m_status.m_fullMouthLayout.m_nTemplate = fullMouthTemplate;
    CalcFullMouthLayout();
    Relayout();
    return true;
}

// Changes the mode in two halves: what the old mode set up is taken down while m_nViewMode still
// holds the old value, then SetViewModeValue switches and the new mode is built. Setting the
// current mode again does nothing.
void CUIStudyBase::SetViewMode(int mode)
{
    if (mode == m_status.m_nViewMode)
        return;
    if (_STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus())
        layout->ShowAll();
    StartCellCines(false);
    if (mode != 0)
        m_status.m_nFocusedSeries = -1;
    const int old = m_status.m_nViewMode;
    // A display filter belongs to mode 0, so it is cleared on the way out of that mode, before the
    // mode value changes.
    if (old == 0 && m_status.m_nFilterMode != 0)
        ClearFilterModeAll();
    if (old == 20)
        StopCine();
    // Undoes what mode 30 set up: split scout images are merged back, and the lines and reference
    // points are cleared so that none carry over into the next mode.
    if (old == 30) {
        if (m_status.m_crossRefLayout.m_bSplitScout)
            MergeStudyImages();
        ClearSingleLines();
        ClearAllLines();
        ClearCurrentImageLines();
        ResetReferencePoints();
    }
    SetViewModeValue(mode);
    if (mode == 10 || mode == 20 || mode == 30 || mode == 50 || mode == 60) {
        if (m_status.m_nFocusedSeries != -1)
            SetActiveSeries(-1, true);
        ApplyModalityDefaults();
        BuildViewModeToolbar(m_status.m_bLargeToolbarIcons != 0);
        // ApplyModalityDefaults skips the recalculation when the defaults leave the grid
        // unchanged, so it is asked for here whatever that call did.
        RecalcLayout();
        int series = 0;
        if (mode == 30) {
            // Cells are assigned only while the count is 0, so an assignment made earlier is kept
            // when the mode is entered again.
            if (m_status.m_crossRefLayout.m_nCount == 0)
                AssignCrossRefCells();
            // A negative index, as when no series matches the focused cell, falls back to series
            // 0. The value is read before the images are split and is used again for the cross
            // lines after the relayout.
            series = std::max(0, GetSeriesIndexOfCell(GetFocusedCell()));
            if (m_status.m_crossRefLayout.m_bSplitScout)
                SplitStudyImages();
            if (m_status.m_crossRefLayout.m_bSyncSlicePosition)
                SyncSlicePosition(series);
        }
        Relayout();
        if (mode == 30) {
            UpdateCrossLinesFromSeries(series);
            ComputeAllCrossLines();
        }
    } else {
        DestroyViewModeToolbar();
        RecalcLayout();
        Relayout();
        ShowFocusedPage();
    }
}

namespace {

// The model has no key-image flag in its records yet: no image counts as a key image.
bool isKeyImage(const CInstance *)
{
    return false;
}

} // namespace

bool CUIStudyBase::HasKeyImages() const
{
    for (const CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            const CUIInstanceBase *cell = window->GetCellAt(j);
            if (cell && isKeyImage(cell->GetInstance()))
                return true;
        }
    }
    return false;
}

// Marks the cells that pass the filter, remembers the selection and the image grid for
// ClearFilterMode, then in the viewer kind picks a grid to suit the number marked.
void CUIStudyBase::SetFilterMode(int filter)
{
    if (filter == m_status.m_nFilterMode)
        return;
    m_filterSelection.clear();
    m_status.m_nFilterMode = filter;
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &image = m_status.m_imageLayout;
    // The image grid is stored before FilterGrid's result replaces it below. ClearFilterMode reads
    // these two fields to bring it back.
    image.m_nFilterRows = image.m_nRows;
    image.m_nFilterColumns = image.m_nColumns;
    int marked = 0;
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            if ((filter == 1 && s.selected) || (filter == 2 && isKeyImage(cell->GetInstance()))) {
                s.filterMark = 1;
                ++marked;
            }
            // Each selected live cell is remembered, whether or not the filter marked it, because
            // ClearFilterMode rebuilds the selection from this list alone.
            if (s.selected)
                m_filterSelection.emplace_back(cell);
        }
    }
    LockUpdates();
    if (isViewerKind()) {
        const platform::Rect &client = m_status.m_rcClient;
        // The second argument is true for a client area wider than it is high: 800x600 gives true,
        // while 600x800 and a square give false.
        const studylayout::Grid grid = studylayout::FilterGrid(marked, client.height() < client.width());
        image.m_nRows = int16_t(grid.rows);
        image.m_nColumns = int16_t(grid.columns);
        if (RecalcLayout())
            Relayout();
    } else {
        Relayout();
    }
    UnlockUpdates();
}

void CUIStudyBase::ClearFilterMode()
{
    if (m_status.m_nFilterMode == 0)
        return;
    LockUpdates();
    CUIInstanceBase *focus = nullptr;
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            cell->GetDisplayStatus().filterMark = 0;
            // Selection is wiped on all live cells first, so selections made while the filter was
            // on do not survive; the loop below brings back the remembered ones.
            cell->SetSelectionFlags(0, 0);
        }
    }
    for (const QPointer<CUIInstanceBase> &cell : m_filterSelection) {
        // The list holds QPointers, so a cell deleted while the filter was on reads as null here
        // and is skipped.
        if (cell && cell->IsLive()) {
            cell->SetSelectionFlags(1, 0);
            focus = cell;
        }
    }
    // Focus goes to one cell only, the last remembered one still live. With nothing to reselect,
    // no cell is given focus.
    if (focus)
        focus->SetSelectionFlags(1, 1);
    m_status.m_nFilterMode = 0;
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &image = m_status.m_imageLayout;
    // The recalculation is skipped when the filter did not change the grid, which is the case
    // outside the viewer kind unless something else altered it meanwhile.
    if (image.m_nRows != image.m_nFilterRows || image.m_nColumns != image.m_nFilterColumns) {
        image.m_nRows = image.m_nFilterRows;
        image.m_nColumns = image.m_nFilterColumns;
        RecalcLayout();
    }
    image.m_nFilterRows = 1;
    image.m_nFilterColumns = 1;
    m_filterSelection.clear();
    Relayout();
    UnlockUpdates();
}

void CUIStudyBase::SetFocusedSeries(int index)
{
    m_status.m_nFocusedSeries = index;
    Relayout();
}

// --- series windows ---

void CUIStudyBase::AddSeriesCell(CUISeriesBase *window)
{
    m_seriesCells.push_back(window);
}

// Puts the window before the first one it strictly precedes, so equal keys keep their order of
// arrival. With order 0 and numbers 1, 3, 5, a new 3 lands after the old 3 and before 5. A window
// without a record goes to the end, and existing ones without a record are passed over.
void CUIStudyBase::InsertSeriesCellSorted(CUISeriesBase *window)
{
    const _INSTANCE_ATTRIBUTE_INFO_ *key = seriesRecord(window);
    if (key) {
        for (auto it = m_seriesCells.begin(); it != m_seriesCells.end(); ++it) {
            const _INSTANCE_ATTRIBUTE_INFO_ *other = seriesRecord(*it);
            if (other && seriesBefore(*key, *other, m_status.m_nSeriesSortOrder)) {
                m_seriesCells.insert(it, window);
                return;
            }
        }
    }
    m_seriesCells.push_back(window);
}

// Takes the pointer out of the list without destroying the window. A window that is not listed is
// ignored, which lets AddSeriesCell's undo call this at any stage.
void CUIStudyBase::RemoveSeriesCellEntry(CUISeriesBase *window)
{
    const auto found = std::find(m_seriesCells.begin(), m_seriesCells.end(), window);
    if (found != m_seriesCells.end())
        m_seriesCells.erase(found);
}

void CUIStudyBase::SortSeries(int order)
{
    // The same order is not sorted again, since InsertSeriesCellSorted keeps new windows in place
    // as they arrive; only the layout is refreshed.
    if (order == m_status.m_nSeriesSortOrder) {
        Relayout();
        return;
    }
    // -1 stands for order of arrival, in which AddSeriesCell simply appends. There is no key to
    // sort by, so the list and the stored order stay as they are.
    if (order == -1)
        return;
    bool swapped = true;
    // Passes over neighbouring pairs until one pass swaps nothing: 3, 1, 2 becomes 1, 2, 3 in the
    // first pass and the second confirms it.
    while (swapped) {
        swapped = false;
        // Written as i + 1 < size because size() - 1 would wrap round to a huge unsigned value on
        // an empty list.
        for (size_t i = 0; i + 1 < m_seriesCells.size(); ++i) {
            const _INSTANCE_ATTRIBUTE_INFO_ *a = seriesRecord(m_seriesCells[i]);
            const _INSTANCE_ATTRIBUTE_INFO_ *b = seriesRecord(m_seriesCells[i + 1]);
            // The arguments are reversed on purpose: the pair is swapped only if the right one
            // strictly precedes the left. Asking for "not before" instead would swap equal
            // neighbours for ever.
            if (a && b && seriesBefore(*b, *a, order)) {
                std::swap(m_seriesCells[i], m_seriesCells[i + 1]);
                swapped = true;
            }
        }
    }
    for (CUISeriesBase *window : m_seriesCells)
        window->SetImageSortOrder(order);
    if (isViewerKind()) {
        // A focused index of -1, meaning none, is raised to 0 so that the first series is used.
        CUISeriesBase *focused = GetSeriesCellAt(std::max(0, m_status.m_nFocusedSeries));
        if (focused && focused->IsLive()) {
            if (CUIInstanceBase *first = focused->GetFirstCell())
                selectThrough(first);
        }
        UpdateToolbarBoxes();
    }
    m_status.m_nSeriesSortOrder = order;
    // Sorting can put another window at index 0, so the cross lines are worked out again from the
    // new first series.
    if (m_status.m_nViewMode == 30) {
        UpdateCrossLinesFromSeries(0);
        ComputeAllCrossLines();
    }
    Relayout();
}

// Takes the order from the study's own series list instead of sorting. False means a precondition
// failed and the window list was left untouched.
bool CUIStudyBase::ReorderSeriesCells()
{
    if (!m_pStudy || m_pStudy->GetSeriesCount() != int(m_seriesCells.size()) || !GetLayoutStatus())
        return false;
    // Clearing drops only the pointers. The windows are found again through their series, from the
    // viewer or thumbnail slot according to this window's kind.
    m_seriesCells.clear();
    for (CSeries *series : m_pStudy->GetSeriesList()) {
        SeriesCellWindow *window = isViewerKind() ? series->GetSeriesViewer() : series->GetSeriesViewerThumb();
        if (auto *seriesWindow = dynamic_cast<CUISeriesBase *>(window))
            m_seriesCells.push_back(seriesWindow);
    }
    Relayout();
    return true;
}

// --- the model's messages ---

void CUIStudyBase::disposeSeriesWindow(CUISeriesBase *window)
{
    if (!window)
        return;
    // Unlisted before it is destroyed, so code that runs during DestroyWindow and walks
    // m_seriesCells does not meet this window.
    RemoveSeriesCellEntry(window);
    window->DestroyWindow();
}

// Creates a window for the series, links the two and lists it, answering 1. A refusal at any step
// is thrown as Refused and ends in the same cleanup as a real exception, but answers 0 where the
// real exception is passed on.
int CUIStudyBase::AddSeriesCell(CSeries *series)
{
    CUISeriesBase *window = nullptr;
    // Captures by reference, so it sees whatever window exists when it runs. It works from any
    // stage: the list removal ignores an unlisted window, and each series slot is detached only if
    // it holds this very window. Detaching comes before the delete so that the series keeps no
    // dangling pointer.
    const auto undo = [&] {
        if (!window)
            return;
        RemoveSeriesCellEntry(window);
        if (series && series->GetSeriesViewer() == window)
            series->DetachSeriesViewer();
        if (series && series->GetSeriesViewerThumb() == window)
            series->DetachSeriesViewerThumb();
        delete window;
        window = nullptr;
    };
    try {
        if (!series)
            throw Refused();
        window = CreateSeriesWindow();
        if (!window)
            throw Refused();
        CUISeriesDisplayStatus &s = window->GetDisplayStatus();
        s.baseWord = m_status.baseWord;
        s.m_nViewerCellOption = m_status.m_bLargeToolbarIcons;
        if (!window->Create(this))
            throw Refused();
        // The series must be set before the window is listed, because InsertSeriesCellSorted reads
        // its sort key through GetSeries.
        window->SetSeries(series);
        if (!series->AttachCell(window))
            throw Refused();
        if (m_status.m_nSeriesSortOrder == -1)
            AddSeriesCell(window);
        else
            InsertSeriesCellSorted(window);
        s.m_nImageSortOrder = m_status.m_nSeriesSortOrder;
        s.m_bShowImageInfo = m_status.m_bShowImageInfo;
        s.m_bShowAnnotations = m_status.m_bShowAnnotations;
        s.m_bShowScaleBar = m_status.m_bShowScaleBar;
        s.m_bShowGuide = m_status.m_bShowGuide;
        s.m_nCellOption = m_status.m_nCellOption;
        window->SetViewOptions(m_pViewOptions);
        window->SetAnnotationDefaults(m_pAnnotationDefaults);
        window->SetStyleInfo(m_pStyleInfo);
        window->SetInterpolation(m_pInterpolation);
        window->SetClockFaceData(m_pClockFaceData);
        UpdateToolbarBoxes();
        return 1;
    } catch (const Refused &) {
        undo();
        UpdateToolbarBoxes();
        return 0;
    } catch (...) {
        undo();
        UpdateToolbarBoxes();
        throw;
    }
}

void CUIStudyBase::RemoveSeriesCell(SeriesCellWindow *seriesWindow)
{
    CUISeriesBase *window = seriesWindowOf(seriesWindow);
    if (!window || !window->IsLive())
        return;
    // The position is taken before disposal because afterwards it names the following window.
    // Removing B from A, B, C gives 1, now C, whose first cell is selected; removing C gives 2,
    // past the end, so the last cell of B is selected instead.
    const size_t index = size_t(std::find(m_seriesCells.begin(), m_seriesCells.end(), window) - m_seriesCells.begin());
    disposeSeriesWindow(window);
    UpdateToolbarBoxes();
    // The removed window's cells leave the layout at once, not at the next selection.
    Relayout();
    if (m_seriesCells.empty())
        return;
    CUIInstanceBase *next = nullptr;
    if (index < m_seriesCells.size()) {
        CUISeriesBase *following = m_seriesCells[index];
        next = following->IsLive() ? following->GetFirstCell() : nullptr;
    } else {
        CUISeriesBase *last = m_seriesCells.back();
        next = last->IsLive() ? last->GetLastCell() : nullptr;
    }
    if (next && next->IsLive())
        selectThrough(next);
}

bool CUIStudyBase::RegisterImageCell(SeriesCellWindow *, ImageCellWindow *imageCell)
{
    auto *cell = dynamic_cast<CUIInstanceBase *>(imageCell);
    ScrollToCell(cell);
    const auto found = std::find(m_layoutCells.begin(), m_layoutCells.end(), cell);
    if (found != m_layoutCells.end())
        m_status.m_nCurrentImage = int(found - m_layoutCells.begin());
    const int mode = m_status.m_nViewMode;
    // -1 marks a mode with no count of its own, for which the status text is left as it was. Mode
    // 0 counts through countLayoutCells, mode 50 takes the size of the layout list, and the others
    // ask the study, or use 0 without one.
    int images = -1;
    if (mode == 0)
        images = countLayoutCells();
    else if (mode == 50)
        images = int(m_layoutCells.size());
    else if (mode == 10 || mode == 20 || mode == 30 || mode == 60)
        images = m_pStudy ? m_pStudy->GetInstanceCount() : 0;
    if (images >= 0)
        m_status.m_strStatusText = studylayout::FillNumbers(FormatCellText(QStringLiteral("Srs:%d Img:%d")),
                                                            {int(m_seriesCells.size()), images});
    if (m_pStudyToolbar)
        UpdateToolbarTexts();
    return true;
}

void CUIStudyBase::DropSeriesCell(SeriesCellWindow *seriesWindow)
{
    // The model moved the cells out and deletes the series; the window stays (hidden and
    // empty) until the study window goes, as the model may still reach it while it unwinds.
    if (CUISeriesBase *window = seriesWindowOf(seriesWindow)) {
        RemoveSeriesCellEntry(window);
        // Unlike RemoveSeriesCell this neither destroys the window nor moves the selection.
        // Clearing the series keeps the surviving window from pointing at one about to be deleted.
        window->SetSeries(nullptr);
    }
}

int CUIStudyBase::GetIndexInManager() const
{
    const StudyWindowOwner *owner = GetWindowOwner();
    return owner ? owner->GetStudyIndex(this) : -1;
}

int CUIStudyBase::GetCellIndex(ImageCellWindow *cell) const
{
    return GetIndexInSeries(dynamic_cast<CUIInstanceBase *>(cell));
}

// Counts the cells of the whole series window that holds this cell. A null cell, or a parent that
// is not a CUISeriesBase, gives 0.
int CUIStudyBase::GetSeriesCellCount(const CUIInstanceBase *cell) const
{
    const auto *window = cell ? dynamic_cast<const CUISeriesBase *>(cell->GetSeriesCell()) : nullptr;
    return window ? window->GetCellCount() : 0;
}

bool CUIStudyBase::IsSeriesPlaying(const CUIInstanceBase *cell) const
{
    return IsCinePlaying() && GetIndexInSeries(cell) >= 0;
}

// Sums the cells of each listed series window, whether or not they are in the current layout.
int CUIStudyBase::GetImageCellCount() const
{
    int count = 0;
    for (const CUISeriesBase *window : m_seriesCells)
        count += window->GetCellCount();
    return count;
}

void CUIStudyBase::SelectCurrentImage()
{
    const int index = m_status.m_nCurrentImage;
    // The index was stored by RegisterImageCell and the layout may have changed since, so it is
    // checked against the present list before use.
    if (index >= 0 && index < int(m_layoutCells.size()) && m_layoutCells[size_t(index)]->IsLive())
        selectThrough(m_layoutCells[size_t(index)]);
}

void CUIStudyBase::PostFirstImageShown(int indexInManager)
{
    // The call is queued and runs later from the event loop, when this window may be gone. The
    // QPointer then reads as null, and the sink is looked up at delivery rather than now.
    QPointer<CUIStudyBase> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, indexInManager] {
            if (LayoutFrameSink *sink = self ? self->GetNotifyWnd() : nullptr)
                sink->OnFirstImageShown(self, indexInManager);
        },
        Qt::QueuedConnection);
}

void CUIStudyBase::SetLoadRequestMode(int flag)
{
    // The flag is stored for either kind of window, but only the viewer kind passes it on to the
    // study.
    m_status.m_nLoadRequest = flag;
    if (isViewerKind() && m_pStudy)
        m_pStudy->SetLoadRequest(flag);
}

int CUIStudyBase::BeginMarkMode(int mode)
{
    SetFilterMode(mode);
    return 1;
}

int CUIStudyBase::EndMarkMode()
{
    ClearFilterMode();
    return 1;
}

QSize CUIStudyBase::GetFirstCellSize() const
{
    // With no cell rectangles laid out, the stored cell size stands in, so callers get a size
    // before the first layout as well.
    return m_cellRects.empty() ? m_status.m_szCell : m_cellRects.front().size();
}
