// The mammography hanging of the study window: the images grouped by projection (view type),
// one grid row per group in the order the types first appear, paged image by image within a
// group and group by group at its ends.
#include "view/layout/ui_study_viewer.h"

// std
#include <algorithm>
// Local
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/mammo_view_codes.h"
#include "view/layout/mammo_view_type_list_dlg.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/ui_series_base.h"

namespace {

// Mode 0 looks at excluded alone and any other mode at filterMark alone: an image with both flags
// set is left out in mode 0 but shown in the other modes.
bool takesPart(const CUIInstanceDisplayStatus &s, int filterMode)
{
    return filterMode == 0 ? s.excluded == 0 : s.filterMark != 0;
}

// An index below zero or past the end yields a value-initialised T, zero for numbers, so the
// per-group vectors can be read before they have been sized for the current groups.
template <typename T> T at(const std::vector<T> &v, int i)
{
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : T();
}

} // namespace

// The same 0 comes back for a null instance and for one without a record, so it does not prove
// that an image has a view type. AssignMammoCells tests for the record itself before it adds a
// group.
int CUIStudyViewer::GetMammoViewIndex(const CInstance *instance) const
{
    const _INSTANCE_ATTRIBUTE_INFO_ *record = instance ? instance->GetAttributeInfo() : nullptr;
    return record ? ::GetMammoViewIndex(record->viewCode) : 0;
}

// Works in two passes: the first collects the view types, the second spreads the images over them
// and fills m_layoutCells. New types go to the end of m_viewTypes and known ones keep their place,
// so a group index held in m_nOption1 or m_pPosition still means the same projection after more
// images arrive.
void CUIStudyViewer::AssignMammoCells()
{
    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = m_status.m_mammoLayout;
    const int count = BeginCellLayout();
    for (const CUISeriesBase *window : m_seriesCells)
        m_status.m_nTotalImages += window->GetCellCount();
    if (layout.m_nCount != count)
        layout.Allocate(count);

    // Compared with the size after the scan, so AllocateViews runs when a type was added or
    // m_nViewCount disagrees with the list, and not on every layout.
    const size_t before = layout.m_viewTypes.size();
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            const CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive() || !cell->GetInstance() || !cell->GetInstance()->GetAttributeInfo())
                continue;
            const int view = GetMammoViewIndex(cell->GetInstance());
            if (layout.IndexOfViewType(view) < 0)
                layout.m_viewTypes.push_back(view);
        }
    }
    // Without a single typed image there is nothing to place. Returning here leaves m_nOption1 and
    // the per-group counts as they were.
    if (layout.m_viewTypes.empty()) {
        ResetAllImageCells();
        return;
    }
    const int groups = int(layout.m_viewTypes.size());
    if (size_t(groups) != before || layout.m_nViewCount != groups)
        layout.AllocateViews(groups);
    // The counts are built up with ++ in the pass below, so the numbers of the previous layout
    // must be cleared first.
    std::fill(layout.m_pViewValue3.begin(), layout.m_pViewValue3.end(), 0);

    for (int i = 0; i < count; ++i) {
        CUISeriesBase *window = m_seriesCells[size_t(i)];
        const bool seriesHidden = layout.IsHidden(i) != 0;
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            if (seriesHidden || !cell->GetInstance() || !cell->GetInstance()->GetAttributeInfo()) {
                HideImageCell(cell);
                continue;
            }
            const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            const int g = layout.IndexOfViewType(GetMammoViewIndex(cell->GetInstance()));
            if (g < 0 || !takesPart(s, m_status.m_nFilterMode)) {
                HideImageCell(cell);
                continue;
            }
            // Cells of a hidden group stay laid out (the view-type list names them) but are
            // not placed.
            m_layoutCells.push_back(cell);
            ++layout.m_pViewValue3[size_t(g)];
            // m_pViewValue1 still holds what the last PlaceMammoCells put on the page. A selected
            // image whose group was not there makes that group the first row: with groups 0 and 1
            // on a two-row page, a selection in group 2 sets m_nOption1 to 2. If the selected
            // image's group is already on the page, the rows stay where they are.
            if (layout.IsViewHidden(g))
                HideImageCell(cell);
            else if (s.selected && at(layout.m_pViewValue1, g) == 0)
                layout.m_nOption1 = g;
        }
    }
    // A first group without images hands the first row on to the next one.
    if (layout.m_nOption1 >= 0 && layout.m_nOption1 < groups && layout.m_pViewValue3[size_t(layout.m_nOption1)] == 0)
        layout.m_nOption1 = (layout.m_nOption1 + 1) % groups;
    // PlaceMammoCells skips the groups below m_nOption1, so an index past the last group would
    // leave the page empty.
    if (layout.m_nOption1 < 0 || layout.m_nOption1 >= groups)
        layout.m_nOption1 = 0;
}

// Needs m_layoutCells and m_pViewValue3 from AssignMammoCells. Besides the text it leaves in
// m_pLastPosition the number of laid-out images per group, which PageMammoGroupAt uses as its
// limit and selectGroup uses to find a group's last image.
void CUIStudyViewer::UpdateMammoPageText()
{
    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = m_status.m_mammoLayout;
    layout.m_nPage = 0;
    std::fill(layout.m_pLastPosition.begin(), layout.m_pLastPosition.end(), 0);
    for (const CUIInstanceBase *cell : m_layoutCells) {
        if (!cell || !cell->GetInstance())
            continue;
        const int g = layout.IndexOfViewType(GetMammoViewIndex(cell->GetInstance()));
        if (g < 0 || size_t(g) >= layout.m_pLastPosition.size())
            continue;
        // The running count is the image's one-based place in its group. For a selected image the
        // larger group total wins: in a group of 4, m_nLastPage becomes 3 whichever image is
        // selected.
        const int running = ++layout.m_pLastPosition[size_t(g)];
        if (cell->GetDisplayStatus().selected)
            layout.m_nLastPage = std::max(at(layout.m_pViewValue3, g), running) - 1;
    }
    layout.m_nPage = GetSelectedViewOrdinal();
    layout.m_nLastPage = std::max(0, layout.m_nLastPage);
    // Both numbers are stored from zero and shown from one: m_nPage 1 and m_nLastPage 3 fill in 2
    // and 4.
    m_status.m_strPageText = studylayout::FillNumbers(FormatCellText(QStringLiteral("%d of %d")),
                                                      {layout.m_nPage + 1, layout.m_nLastPage + 1});
}

// Gives one grid row to a group, starting at m_nOption1, and fills it with the group's images from
// its paging offset on. It leaves behind which groups are on the page (m_pViewValue1), read by the
// next AssignMammoCells, and their areas (m_pViewRect), read by PageMammoGroupAt.
void CUIStudyViewer::PlaceMammoCells()
{
    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = m_status.m_mammoLayout;
    m_status.m_nSelectedCount = 0;
    m_status.m_nPlacedCount = 0;
    ResetAllImageCells();
    m_selectedCells.clear();
    const int groups = std::min<int>(layout.m_nViewCount, int(layout.m_viewTypes.size()));
    // Every group starts as not placed, the ones the walk below never reaches included: a
    // group left over from an earlier page must not pass for one on this page.
    std::fill(layout.m_pViewValue1.begin(), layout.m_pViewValue1.end(), 0);
    std::fill(layout.m_pViewRect.begin(), layout.m_pViewRect.end(), platform::Rect());
    const int rects = int(m_cellRects.size());
    const int rows = std::max<int>(1, layout.m_nRows);
    const int columns = std::max<int>(1, layout.m_nColumns);
    const int monitors = std::max(1, GetMonitorCount());
    const int perMonitor = rects / monitors;
    int row = 0;
    bool taken = false;
    bool previousPlaced = false;
    for (int g = 0; g < groups; ++g) {
        // Groups before the first row and hidden ones are passed over without using up a row.
        if (g < layout.m_nOption1 || layout.IsViewHidden(g))
            continue;
        // The row moves on only if the group before put an image on it. With 3, 0 and 2 images,
        // the first group takes row 0, the second finds row 1 but places nothing, and the third
        // takes row 1 too.
        if (taken && previousPlaced)
            ++row;
        if (row >= rows)
            break;
        taken = true;
        std::vector<int> indexes;
        // A row runs across the monitors, whose rectangles follow one another in m_cellRects. With
        // 2 monitors of 2 rows by 4 columns there are 16 rectangles, 8 per monitor, and row 1 gets
        // the indexes 4 to 7 and 12 to 15.
        for (int m = 0; m < monitors; ++m)
            for (int c = 0; c < columns; ++c)
                indexes.push_back(m * perMonitor + columns * row + c);
        const int view = layout.m_viewTypes[size_t(g)];
        // The offset counts images, not pages: with 5 images, 4 columns and offset 2, the third to
        // fifth image fill the first three cells and the fourth stays empty.
        int skip = at(layout.m_pPosition, g);
        size_t next = 0;
        bool placed = false;
        for (CUIInstanceBase *cell : m_layoutCells) {
            if (!cell || !cell->IsLive() || !cell->GetInstance() || GetMammoViewIndex(cell->GetInstance()) != view)
                continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            if (next >= indexes.size())
                break;
            const int index = indexes[next++];
            // The grid may hold fewer rectangles than rows and columns ask for. The image that
            // falls on a missing one is used up, not moved to the next cell.
            if (index >= rects)
                continue;
            const platform::Rect &r = m_cellRects[size_t(index)];
            cell->GetDisplayStatus().cellIndex = index;
            placeCell(cell, r, true);
            placed = true;
            layout.m_pViewValue1[size_t(g)] = 1;
            layout.m_pViewRect[size_t(g)] = layout.m_pViewRect[size_t(g)].united(r);
            ++m_status.m_nPlacedCount;
            // Just the selected images that got a cell are counted and listed; one paged out of
            // its row is not in m_selectedCells.
            if (cell->GetDisplayStatus().selected) {
                ++m_status.m_nSelectedCount;
                m_selectedCells.push_back(cell);
            }
        }
        // The wheel pages a group anywhere along its row, not only over its images.
        for (int index : indexes) {
            if (index < rects)
                layout.m_pViewRect[size_t(g)] = layout.m_pViewRect[size_t(g)].united(m_cellRects[size_t(index)]);
        }
        previousPlaced = placed;
    }
}

// The point comes in global coordinates. The first visible group whose area contains it is moved
// by one image, and the search ends there even if the group is already at its end.
void CUIStudyViewer::PageMammoGroupAt(bool next, QPoint point)
{
    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = m_status.m_mammoLayout;
    const QPoint client = mapFromGlobal(point);
    const int groups = std::min<int>(layout.m_nViewCount, int(layout.m_pViewRect.size()));
    for (int g = 0; g < groups; ++g) {
        const platform::Rect &r = layout.m_pViewRect[size_t(g)];
        if (layout.IsViewHidden(g) || r.isEmpty() || !r.contains(client))
            continue;
        int &offset = layout.m_pPosition[size_t(g)];
        // At either end of its images a group passes on to its neighbour only while it holds the
        // selection. Over the other rows the paging just stops.
        const bool active = GetSelectedViewGroup() == g;
        if (next) {
            // The largest offset is the image count less one, so at least one image stays in the
            // row: 5 images allow the offsets 0 to 4.
            if (offset + 1 < at(layout.m_pLastPosition, g)) {
                ++offset;
                Relayout();
            } else if (g + 1 < groups && active) {
                // Forwards the next group is entered at its first image, backwards the previous
                // one at its last, so the images follow in one sequence.
                ShowNextMammoGroup(true);
            }
        } else {
            if (offset >= 1) {
                --offset;
                Relayout();
            } else if (g >= 1 && active) {
                ShowPreviousMammoGroup(false);
            }
        }
        return;
    }
}

namespace {

// Selects the first (or the last) image of a group and deselects every other image.
void selectGroup(CUIStudyViewer &study, int target, bool firstImage)
{
    const _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = study.GetDisplayStatus().m_mammoLayout;
    if (target < 0 || size_t(target) >= layout.m_viewTypes.size())
        return;
    const int view = layout.m_viewTypes[size_t(target)];
    // Taken from UpdateMammoPageText, which counted the same m_layoutCells, so the image at which
    // number reaches it is the group's last. If the count is 0 no image matches, and a call for
    // the last image just deselects.
    const int last = at(layout.m_pLastPosition, target);
    CUIInstanceBase *chosen = nullptr;
    int number = 0;
    for (CUIInstanceBase *cell : study.GetLayoutCells()) {
        if (!cell || !cell->IsLive() || !cell->GetInstance())
            continue;
        const bool ofTarget = study.GetMammoViewIndex(cell->GetInstance()) == view;
        if (ofTarget) {
            ++number;
            if ((firstImage && !chosen) || (!firstImage && number == last)) {
                chosen = cell;
                continue;
            }
        }
        if (CInstance *instance = cell->GetInstance()) {
            instance->SetSelectionState(0, 0);
            instance->NotifyViews(1);
        }
    }
    // Selecting comes after the walk because deselecting works on the instance, not on the cell:
    // another cell showing the same instance would otherwise clear the new selection again.
    if (chosen)
        study.SelectInstance(study.GetDisplayStatus().kindCode, dynamic_cast<CUISeriesBase *>(chosen->GetSeriesCell()),
                             chosen);
    study.Relayout();
}

} // namespace

// At the first group nothing happens; there is no wrap to the last one.
void CUIStudyViewer::ShowPreviousMammoGroup(bool firstImage)
{
    const int a = GetSelectedViewGroup();
    if (a >= 1)
        selectGroup(*this, a - 1, firstImage);
}

// The bound is the number of view types, so at the last group the call does nothing.
void CUIStudyViewer::ShowNextMammoGroup(bool firstImage)
{
    const int a = GetSelectedViewGroup();
    if (a + 1 < int(m_status.m_mammoLayout.m_viewTypes.size()))
        selectGroup(*this, a + 1, firstImage);
}

// The dialog is made at the first request with create set and reused from then on. With create
// false the result may be null.
CMyMammoViewTypeListDlg *CUIStudyViewer::GetMammoViewTypeList(bool create)
{
    if (!m_pViewTypeList && create)
        m_pViewTypeList = new CMyMammoViewTypeListDlg(this);
    return m_pViewTypeList;
}
