// The full-mouth X-ray hanging of the study window (dental positions on a chart of slots), the
// display filters, the scout split and the grid change of the special view modes.
#include "view/layout/ui_study_viewer.h"

// std
#include <algorithm>
// Local
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/study.h"
#include "platform/message_box_service.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/full_mouth_geometry.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/study_window_owner.h"
#include "view/layout/ui_series_base.h"

namespace {

// The dental region of an image, 0 without one.
int regionOf(const CUIInstanceBase *cell)
{
    // A null cell, a cell without an instance and an instance without attributes all end as region
    // 0, so callers such as StepFullMouthImage can pass GetFocusedCell() unchecked.
    const CInstance *instance = cell ? cell->GetInstance() : nullptr;
    const _INSTANCE_ATTRIBUTE_INFO_ *record = instance ? instance->GetAttributeInfo() : nullptr;
    if (!record)
        return 0;
    // dentalPosition wins whenever it is set, and fullMouthCode counts only when it is 0. The pair
    // 0 and 12 gives 12, the pair 5 and 12 gives 5.
    return record->dentalPosition != 0 ? record->dentalPosition : record->fullMouthCode;
}

int slotOfRegion(const _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &layout, int code)
{
    // 0 means no region, so it is turned away before the search and can never match a slot whose
    // own code is 0.
    if (code == 0)
        return -1;
    // The result is the index of the first slot with this code; if a code stood in two slots, the
    // later one would never receive an image.
    const auto found = std::find(layout.m_pSlotCode.begin(), layout.m_pSlotCode.end(), code);
    return found == layout.m_pSlotCode.end() ? -1 : int(found - layout.m_pSlotCode.begin());
}

bool takesPart(const CUIInstanceDisplayStatus &s, int filterMode)
{
    // Mode 0 drops only excluded cells. Under another mode filterMark alone decides, and excluded
    // is not looked at.
    return filterMode == 0 ? s.excluded == 0 : s.filterMark != 0;
}

} // namespace

// --- full-mouth X-ray ---

bool CUIStudyViewer::CalcFullMouthLayout()
{
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &layout = m_status.m_fullMouthLayout;
    if (!GetWindowOwner() || layout.m_nTemplate == 0)
        return false;
    layout.m_nRows = std::max<int16_t>(layout.m_nRows, 1);
    layout.m_nColumns = std::max<int16_t>(layout.m_nColumns, 1);
    const platform::Rect area = reserveBands();
    FreeCellRects();
    if (fullmouth::SlotCount(layout.m_nTemplate) == 0)
        return false;
    const platform::Rect box = fullmouth::FitBox(area);
    m_cellRects = fullmouth::TemplateRects(box, layout.m_nTemplate);
    const fullmouth::CellSize size = fullmouth::CellSizeFor(box, layout.m_nTemplate);
    // A size without width is not taken over, so m_szCell keeps its earlier value.
    if (size.w > 0)
        m_status.m_szCell = QSize(size.w, size.h);
    return true;
}

void CUIStudyViewer::AssignFullMouthCells()
{
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &layout = m_status.m_fullMouthLayout;
    const int count = BeginCellLayout();
    if (layout.m_nCount != count)
        layout.Allocate(count);
    // Reallocation happens only when the number of slots changes. The ordinals chosen by
    // StepFullMouthImage live in these arrays and have to outlast an ordinary relayout.
    if (layout.m_nSlotCount != int(m_cellRects.size()))
        layout.AllocateViews(int(m_cellRects.size()));
    // The counts are built anew on each pass by the increments below; without the reset they would
    // grow with every layout.
    std::fill(layout.m_pRegionImageCount.begin(), layout.m_pRegionImageCount.end(), 0);

    CUIInstanceBase *active = GetFocusedCell();
    const int activeRegion = regionOf(active);
    int activeOrdinal = -1;
    bool showActive = false;
    int seenOfActiveRegion = 0;
    for (int i = 0; i < count; ++i) {
        CUISeriesBase *window = m_seriesCells[size_t(i)];
        if (size_t(i) < layout.m_pMarked.size())
            layout.m_pMarked[size_t(i)] = 0;
        const int focused = m_status.m_nFocusedSeries;
        // A valid focused series limits the chart to its own window. With three windows, focus 1
        // lets only window 1 through, while -1 or 3 lets all of them through.
        const bool walks = focused < 0 || focused >= count || focused == i;
        // Added before any test, so the total also includes cells that are hidden further down.
        m_status.m_nTotalImages += window->GetCellCount();
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            const int region = regionOf(cell);
            const int slot = slotOfRegion(layout, region);
            if (!walks || !cell->GetInstance() || slot < 0) {
                HideImageCell(cell);
                continue;
            }
            ++layout.m_pRegionImageCount[size_t(slot)];
            if (takesPart(cell->GetDisplayStatus(), m_status.m_nFilterMode))
                m_layoutCells.push_back(cell);
            else
                HideImageCell(cell);
            // Finds the place of the focused image among the images of its region, in walking
            // order: if it is the third one met, the ordinal is 2. The counting stops once it is
            // found.
            if (activeOrdinal < 0 && activeRegion != 0 && region == activeRegion) {
                if (cell == active) {
                    activeOrdinal = seenOfActiveRegion;
                    // The focused image is forced into view only if it differs from the one
                    // remembered at the last pass. Otherwise a step to a neighbour, which leaves
                    // the focus where it was, would be undone by the next layout.
                    showActive = activeRegion != layout.m_nActiveRegion || activeOrdinal != layout.m_nActiveOrdinal;
                }
                ++seenOfActiveRegion;
            }
        }
    }

    // One running counter per slot numbers the images sharing it, so that one of them can be
    // picked by ordinal.
    std::vector<int> running(m_cellRects.size(), 0);
    for (CUIInstanceBase *cell : m_layoutCells) {
        const int region = regionOf(cell);
        const int slot = slotOfRegion(layout, region);
        if (slot < 0 || slot >= int(m_cellRects.size()))
            continue;
        int &counter = running[size_t(slot)];
        bool shown;
        if (showActive && region == activeRegion) {
            shown = counter == activeOrdinal;
            if (shown) {
                layout.m_nActiveRegion = activeRegion;
                layout.m_nActiveOrdinal = activeOrdinal;
                if (activeOrdinal < layout.m_nSlotCount)
                    layout.m_pChosenOrdinal[size_t(slot)] = activeOrdinal;
            }
        } else {
            // With a chosen ordinal of 1 and three images in the slot, the counter runs 0, 1, 2
            // and only the second image is flagged.
            shown = counter == layout.m_pChosenOrdinal[size_t(slot)];
        }
        // PlaceFullMouthCells reads this flag to decide which cells get a rectangle, so it must
        // run after this pass.
        cell->GetDisplayStatus().windowFlag = shown ? 1 : 0;
        ++counter;
    }
}

void CUIStudyViewer::UpdateFullMouthPageText()
{
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &layout = m_status.m_fullMouthLayout;
    layout.m_nFirstIndex = -1;
    const CUIInstanceBase *active = GetFocusedCell();
    const int slot = active && active->GetInstance() ? slotOfRegion(layout, regionOf(active)) : -1;
    int chosen = 0, total = 0;
    if (slot >= 0 && slot < layout.m_nSlotCount) {
        // Ordinals start at 0 and the text at 1. Ordinal 1 of three images reads "2 of 3", with
        // page 1 and last page 2.
        chosen = layout.m_pChosenOrdinal[size_t(slot)] + 1;
        total = layout.m_pRegionImageCount[size_t(slot)];
    }
    // Without a focused image on the chart both numbers are 0, and the clamp keeps the pages from
    // becoming -1.
    layout.m_nPage = std::max(0, chosen - 1);
    layout.m_nLastPage = std::max(0, total - 1);
    m_status.m_strPageText = studylayout::FillNumbers(FormatCellText(QStringLiteral("%d of %d")), {chosen, total});
}

void CUIStudyViewer::PlaceFullMouthCells()
{
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &layout = m_status.m_fullMouthLayout;
    // The counters and the selection list are rebuilt together below, so m_nSelectedCount matches
    // the size of m_selectedCells.
    m_status.m_nSelectedCount = 0;
    m_status.m_nPlacedCount = 0;
    m_selectedCells.clear();
    for (size_t i = 0; i < m_layoutCells.size(); ++i) {
        CUIInstanceBase *cell = m_layoutCells[i];
        if (!cell || !cell->IsLive())
            continue;
        CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        const int slot = slotOfRegion(layout, regionOf(cell));
        if (!s.windowFlag || slot < 0 || slot >= int(m_cellRects.size())) {
            // Images not chosen for their slot get an empty rectangle and are passed as not shown;
            // they also stay out of the selection list, even if marked selected.
            placeCell(cell, platform::Rect(), false);
            continue;
        }
        // The index is the position in m_layoutCells, not the slot, so numbers may have gaps where
        // hidden images lie between.
        s.cellIndex = int(i);
        placeCell(cell, m_cellRects[size_t(slot)], true);
        ++m_status.m_nPlacedCount;
        if (s.selected) {
            ++m_status.m_nSelectedCount;
            m_selectedCells.push_back(cell);
        }
    }
}

void CUIStudyViewer::StepFullMouthImage(bool next, QPoint)
{
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &layout = m_status.m_fullMouthLayout;
    const int slot = slotOfRegion(layout, regionOf(GetFocusedCell()));
    if (slot < 0 || slot >= layout.m_nSlotCount)
        return;
    // A reference, so the assignment below changes the stored choice that the next layout reads.
    int &chosen = layout.m_pChosenOrdinal[size_t(slot)];
    const int count = layout.m_pRegionImageCount[size_t(slot)];
    const int target = next ? chosen + 1 : chosen - 1;
    // Stepping stops at both ends and does not wrap: with three images, next from ordinal 2 gives
    // 3 and is ignored.
    if (target < 0 || target >= count)
        return;
    chosen = target;
    Relayout();
}

int CUIStudyViewer::FullMouthIndexOfCode(int code) const
{
    // Gives -1 for code 0 or a code not on the chart; FullMouthImageCount accepts that value and
    // answers 0.
    return slotOfRegion(m_status.m_fullMouthLayout, code);
}

int CUIStudyViewer::FullMouthImageCount(int index) const
{
    const _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &layout = m_status.m_fullMouthLayout;
    return index >= 0 && index < layout.m_nSlotCount ? layout.m_pRegionImageCount[size_t(index)] : 0;
}

// --- grid, filters, scouts ---

bool CUIStudyViewer::SetSeriesLayout(int rows, int columns)
{
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
    // The old grid must be compared before the base class call. Only a real change returns to the
    // start; asking for the same grid again keeps the position.
    if (layout && (layout->m_nRows != rows || layout->m_nColumns != columns)) {
        if (m_status.m_nViewMode == 10)
            m_status.m_seriesLayout.m_nFirstSeries = 0;
        else if (m_status.m_nViewMode == 60)
            m_status.m_mammoLayout.m_nOption1 = 0;
    }
    return CUIStudyBase::SetSeriesLayout(rows, columns);
}

bool CUIStudyViewer::ToggleSelectedImagesOnly()
{
    if (!m_pStudy)
        return false;
    LockUpdates();
    bool on = false;
    // Calling this while mode 1 is on switches it off and returns false. From mode 2 the old
    // filter is cleared first, then mode 1 is set, so the result tells whether this filter is now
    // on.
    if (m_status.m_nFilterMode == 1) {
        ClearFilterModeAll();
    } else {
        if (m_status.m_nFilterMode == 2)
            ClearFilterModeAll();
        SetFilterModeAll(1);
        Relayout();
        on = true;
    }
    UnlockUpdates();
    return on;
}

bool CUIStudyViewer::ShowKeyImagesOnly()
{
    if (!m_pStudy)
        return false;
    // Tested before LockUpdates, so neither the message box nor the early return happens with
    // updates locked.
    if (!HasKeyImages()) {
        platform::messageBox(FormatCellText(QStringLiteral("No Key Image(s).")),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return false;
    }
    LockUpdates();
    bool on = false;
    if (m_status.m_nFilterMode == 2) {
        ClearFilterModeAll();
    } else {
        if (m_status.m_nFilterMode == 1)
            ClearFilterModeAll();
        SetFilterModeAll(2);
        Relayout();
        on = true;
    }
    UnlockUpdates();
    return on;
}

bool CUIStudyViewer::SplitStudyImagesChanged()
{
    // This does the split itself and does not merely ask about it; a nonzero result from the study
    // becomes true, and no study gives false.
    return m_pStudy && m_pStudy->SeparateScoutImages() != 0;
}

bool CUIStudyViewer::MergeStudyImagesChanged()
{
    return m_pStudy && m_pStudy->RejoinScoutImages() != 0;
}
