// CUIStudyBase: selection and activation, the cell queries and paging.
#include "view/layout/ui_study_base.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QApplication>
// Local
#include "app/image_layouts.h"
#include "model/instance.h"
#include "model/series.h"
#include "model/study.h"
#include "view/cell/cell_surface.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/study_window_owner.h"
#include "view/layout/ui_series_base.h"

namespace {

// The cell's select operation: both flags go to its instance, which writes them into every
// window showing it.
void select(CUIInstanceBase *cell, bool selected, bool focused)
{
    cell->SelectInstance(selected ? 1 : 0, focused ? 1 : 0);
}

studylayout::Grid gridOf(const _STUDY_VIEW_MODE_COMMON_LAYOUT_ &layout)
{
    return {layout.m_nRows, layout.m_nColumns};
}

} // namespace

void CUIStudyBase::selectThrough(CUIInstanceBase *cell)
{
    // A null cell is ignored, so the result of a lookup can be passed in unchecked.
    if (cell)
        cell->NotifyCellEvent(m_status.kindCode);
}

// --- selection ---

bool CUIStudyBase::SelectInstance(unsigned flags, CUISeriesBase *series, CUIInstanceBase *cell)
{
    // With no series there is nothing to select: the owner hears of the activation and the cells
    // keep their state. ActivateStudy relies on this path.
    if (!series) {
        NotifyActivated(flags);
        return true;
    }
    // Looked up before ApplySelection rewrites the focus flags, because afterwards the old focus
    // can no longer be found.
    CUISeriesBase *focusedSeries = GetFocusedSeriesCell();
    const bool result = ApplySelection(flags, series, cell);
    if (result)
        NotifyActivated(flags);
    // The reference point starts again only if there was a focused series and the focus has left
    // it, whether for another series or for none. A click within the same series keeps it.
    if (focusedSeries && GetFocusedSeriesCell() != focusedSeries)
        InitReferencePoint();
    return result;
}

void CUIStudyBase::NotifyActivated(unsigned flags)
{
    if (StudyWindowOwner *owner = GetWindowOwner())
        owner->OnStudyActivated(flags, this);
}

void CUIStudyBase::ActivateStudy()
{
    SelectInstance(m_status.kindCode, nullptr, nullptr);
}

// Rewrites the flags of the live cells in window order, so a range or a toggle can span several
// series. Shift is tested before Control, so with both held the click selects a range. The result
// is true on every path, which means SelectInstance goes on to notify the owner.
bool CUIStudyBase::ApplySelection(unsigned flags, CUISeriesBase *series, CUIInstanceBase *cell)
{
    // Must run before the branch without a cell, which searches by m_bActiveSeries. With
    // m_nFocusedSeries at -1 all live windows become active; with any other value only the window
    // of the given series does.
    for (CUISeriesBase *window : m_seriesCells) {
        if (window->IsLive())
            window->SetSeriesActive(m_status.m_nFocusedSeries == -1 || window == series);
    }
    const bool shift = flags & MkShift;
    const bool control = flags & MkControl;
    bool refocus = false;
    if (cell) {
        // One flag runs across series windows: inside the range from the anchor (the focused
        // cell) to the clicked cell, both ends included.
        bool inside = false;
        // The flag flips at the first end of the range and again at the second, so clicking before
        // or after the anchor works alike. Anchor at cell 2 and click on cell 5: cell 2 turns it
        // on, 3 and 4 are selected through it, and 5 turns it off. Anchor at 5 and click on 2: the
        // same cells are chosen, with 2 opening the range.
        for (CUISeriesBase *window : m_seriesCells) {
            if (!window->IsLive())
                continue;
            for (int j = 0; j < window->GetCellCount(); ++j) {
                CUIInstanceBase *c = window->GetCellAt(j);
                if (!c || !c->IsLive())
                    continue;
                const CUIInstanceDisplayStatus &s = c->GetDisplayStatus();
                // In image view with a display filter on, a cell without the filter mark takes no
                // part in the range and keeps the selection it had.
                if (shift && m_status.m_nViewMode == 0 && m_status.m_nFilterMode != 0 && !s.filterMark)
                    continue;
                // Copied out before the select calls below, which may change the status that s
                // refers to. The anchor keeps its focus during a Shift click, so a second Shift
                // click measures from the same cell.
                const bool focused = s.lastSelected != 0;
                if (shift) {
                    if (c == cell) {
                        select(c, true, focused);
                        // A click on the anchor itself is a range of one cell. Flipping here would
                        // open a range that nothing closes, and the cells after it would all be
                        // selected.
                        if (!focused)
                            inside = !inside;
                    } else {
                        select(c, inside || focused, focused);
                        if (focused)
                            inside = !inside;
                    }
                } else if (control) {
                    if (c == cell) {
                        // A Control click clears a selected cell only while others are selected
                        // too, so it cannot empty the selection. With A and B selected, a click on
                        // B leaves A; with A alone, a click on A keeps it selected and focused.
                        if (s.selected && m_status.m_nSelectedCount > 1) {
                            select(c, false, false);
                            refocus = true;
                        } else {
                            select(c, true, true);
                        }
                    } else {
                        // Other cells keep their selection but give up the focus, which leaves it
                        // to the clicked cell or to the refocus step below.
                        select(c, s.selected != 0, false);
                    }
                } else {
                    select(c, c == cell, c == cell);
                }
            }
        }
    } else {
        // No cell: the first cell of the first active series window stands for it.
        for (CUISeriesBase *window : m_seriesCells) {
            // The found window and cell replace the arguments, so the registration at the end also
            // works with them. If no live window is active, cell stays null, no cell compares
            // equal to it, and the live cells are all deselected.
            if (window->IsLive() && window->GetDisplayStatus().m_bActiveSeries) {
                series = window;
                cell = window->GetFirstCell();
                break;
            }
        }
        for (CUISeriesBase *window : m_seriesCells) {
            for (int j = 0; j < window->GetCellCount(); ++j) {
                CUIInstanceBase *c = window->GetCellAt(j);
                if (c && c->IsLive())
                    select(c, c == cell, c == cell);
            }
        }
    }
    // The cleared cell may have held the focus, so it passes to the last cell still selected,
    // searching backwards from the last window. With cells 1, 4 and 7 selected, a Control click on
    // 4 focuses 7.
    if (refocus) {
        bool found = false;
        for (auto w = m_seriesCells.rbegin(); w != m_seriesCells.rend() && !found; ++w) {
            for (int j = (*w)->GetCellCount() - 1; j >= 0; --j) {
                CUIInstanceBase *c = (*w)->GetCellAt(j);
                if (c && c->IsLive() && c->GetDisplayStatus().selected) {
                    select(c, true, true);
                    found = true;
                    break;
                }
            }
        }
    }
    if (m_pStudy && series && cell && series->IsLive() && cell->IsLive())
        m_pStudy->RegisterInstanceCells(series->GetSeries(), cell->GetInstance());
    return true;
}

// Adds the missing cells to the selection instead of rebuilding it: cells already selected are
// listed in m_selectedCells but neither changed nor counted again. With five live cells that have
// instances, two of them selected, the count goes from 2 to 5.
void CUIStudyBase::SelectAllCells()
{
    m_selectedCells.clear();
    std::vector<CUIInstanceBase *> cells;
    // Without a focused series the laid-out cells of the whole study are taken. Otherwise only the
    // first active window supplies cells, and its excluded ones are left out.
    if (m_status.m_nFocusedSeries == -1) {
        cells = m_layoutCells;
    } else {
        for (CUISeriesBase *window : m_seriesCells) {
            if (!window->GetDisplayStatus().m_bActiveSeries)
                continue;
            for (int j = 0; j < window->GetCellCount(); ++j) {
                CUIInstanceBase *c = window->GetCellAt(j);
                if (c && !c->GetDisplayStatus().excluded)
                    cells.push_back(c);
            }
            break;
        }
    }
    // Must be read before the loop, which sets lastSelected to 0 on the live cells it visits.
    CUIInstanceBase *previousFocus = GetFocusedCell();
    CUIInstanceBase *lastNew = nullptr;
    for (CUIInstanceBase *c : cells) {
        if (!c || !c->IsLive())
            continue;
        m_selectedCells.push_back(c);
        c->GetDisplayStatus().lastSelected = 0;
        if (!c->GetDisplayStatus().selected && c->GetInstance()) {
            c->GetInstance()->SetSelectionState(1, c == cells.back() ? 1 : 0);
            c->GetInstance()->NotifyViews(1);
            ++m_status.m_nSelectedCount;
            lastNew = c;
        }
    }
    // The loop gives the focus only to the very last cell, and only if that one was not selected
    // yet. If cells 1 to 3 are new and 4 was already selected, no cell got it there, so it is
    // given here to 3, the last new one.
    if (lastNew) {
        lastNew->GetInstance()->SetSelectionState(1, 1);
    } else if (previousFocus && previousFocus->GetInstance()) {
        // Everything was selected already: the current image stays the current image.
        previousFocus->GetInstance()->SetSelectionState(1, 1);
    }
}

// The count is set to zero at the end instead of being lowered cell by cell. Views are notified
// only for cells that really were selected.
void CUIStudyBase::DeselectAllCells()
{
    m_selectedCells.clear();
    for (CUISeriesBase *window : m_seriesCells) {
        if (!window->IsLive())
            continue;
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *c = window->GetCellAt(j);
            if (!c || !c->IsLive())
                continue;
            c->GetDisplayStatus().lastSelected = 0;
            if (c->GetDisplayStatus().selected && c->GetInstance()) {
                c->GetInstance()->SetSelectionState(0, 0);
                c->GetInstance()->NotifyViews(1);
            }
        }
    }
    m_status.m_nSelectedCount = 0;
}

void CUIStudyBase::SelectFirstCell()
{
    if (m_layoutCells.empty())
        return;
    // Clearing first brings the count to 0, so the increment below leaves exactly 1.
    DeselectAllCells();
    CUIInstanceBase *first = m_layoutCells.front();
    // This only records the page or position in the layout record. Nothing here lays the window
    // out again, so that is left to the caller.
    ScrollToCell(first);
    if (CInstance *instance = first->GetInstance()) {
        instance->SetSelectionState(1, 1);
        instance->NotifyViews(1);
        ++m_status.m_nSelectedCount;
    }
}

bool CUIStudyBase::SetActiveSeries(int index, bool selectFirst)
{
    // Any index that names no window becomes -1, and the model receives that value as well.
    if (index < 0 || index >= int(m_seriesCells.size()))
        index = -1;
    if (m_pStudy) {
        m_pStudy->EndMarkMode();
        m_pStudy->SetSeriesOption(index);
    }
    if (selectFirst) {
        // GetSeriesCellAt raises -1 to 0, so when no single series is chosen the selection goes to
        // the first window.
        CUISeriesBase *window = GetSeriesCellAt(index);
        if (window && window->IsLive())
            window->SelectCell(m_status.kindCode, nullptr);
    }
    return true;
}

bool CUIStudyBase::SetApplyScope(int value)
{
    // The cast turns a negative value into a very large one, so a single comparison covers both
    // ends: 0 and 1 are kept, while -3 or 7 becomes 1.
    m_status.m_nApplyScope = unsigned(value) < 2 ? value : 1;
    return true;
}

// --- cell queries ---

bool CUIStudyBase::CollectInstances(std::vector<CInstance *> &out, bool selectedOnly)
{
    // The list is not cleared here; the live windows are handed the same vector in window order.
    for (CUISeriesBase *window : m_seriesCells) {
        if (window->IsLive())
            window->CollectInstances(out, selectedOnly);
    }
    return true;
}

bool CUIStudyBase::CollectCells(std::vector<CUIInstanceBase *> &out, bool selectedOnly)
{
    for (CUISeriesBase *window : m_seriesCells) {
        if (window->IsLive())
            window->CollectCells(out, selectedOnly);
    }
    return true;
}

CUIInstanceBase *CUIStudyBase::GetFirstCell() const
{
    return m_seriesCells.empty() ? nullptr : m_seriesCells.front()->GetFirstCell();
}

CUIInstanceBase *CUIStudyBase::GetLastCell() const
{
    // Only the last window is asked; if it has no cell to give, earlier windows are not tried.
    return m_seriesCells.empty() ? nullptr : m_seriesCells.back()->GetLastCell();
}

CUIInstanceBase *CUIStudyBase::GetFirstSelectedCell() const
{
    for (const CUISeriesBase *window : m_seriesCells) {
        if (!window->IsLive())
            continue;
        if (CUIInstanceBase *cell = window->GetFirstSelectedCell())
            return cell;
    }
    return nullptr;
}

CUIInstanceBase *CUIStudyBase::GetFocusedCell() const
{
    for (const CUISeriesBase *window : m_seriesCells) {
        if (!window->IsLive())
            continue;
        if (CUIInstanceBase *cell = window->GetFocusedCell())
            return cell;
    }
    return nullptr;
}

CUISeriesBase *CUIStudyBase::GetFocusedSeriesCell() const
{
    const CUIInstanceBase *cell = GetFocusedCell();
    // The cast gives null when the cell's host is not a CUISeriesBase, so a null result can mean
    // no focus or a host of another type.
    return cell ? dynamic_cast<CUISeriesBase *>(cell->GetSeriesCell()) : nullptr;
}

CUIInstanceBase *CUIStudyBase::GetCellAt(int series, int index) const
{
    if (series < 0 || series >= int(m_seriesCells.size()))
        return nullptr;
    return m_seriesCells[size_t(series)]->GetCellAt(index);
}

CUISeriesBase *CUIStudyBase::GetSeriesCellAt(int index) const
{
    // A negative index means the first window here, while GetCellAt rejects it. With three
    // windows, -1 gives window 0 and 3 gives null.
    const size_t i = size_t(std::max(0, index));
    return i < m_seriesCells.size() ? m_seriesCells[i] : nullptr;
}

int CUIStudyBase::GetSeriesIndexOfCell(const CUIInstanceBase *cell) const
{
    const CUISeriesBase *window = cell ? dynamic_cast<const CUISeriesBase *>(cell->GetSeriesCell()) : nullptr;
    if (!window)
        return -1;
    // A position set on the window takes precedence over its place in m_seriesCells. The search
    // below serves only windows still at -1.
    if (window->GetDisplayStatus().m_nSeriesPosition != -1)
        return window->GetDisplayStatus().m_nSeriesPosition;
    const auto found = std::find(m_seriesCells.begin(), m_seriesCells.end(), window);
    return found == m_seriesCells.end() ? -1 : int(found - m_seriesCells.begin());
}

int CUIStudyBase::GetIndexInSeries(const CUIInstanceBase *cell) const
{
    const CUISeriesBase *window = cell ? dynamic_cast<const CUISeriesBase *>(cell->GetSeriesCell()) : nullptr;
    return window ? window->IndexOfCell(cell) : -1;
}

// The point is in global screen coordinates, so the cell's origin is mapped to the screen first.
// Only the size of clientRect is used, not its position.
bool CUIStudyBase::HitTestPlacedCells(int x, int y) const
{
    for (const CUISeriesBase *window : m_seriesCells) {
        if (!window->IsLive())
            continue;
        for (int j = 0; j < window->GetCellCount(); ++j) {
            const CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->GetDisplayStatus().windowFlag)
                continue;
            // Only the first placed cell of each series window is looked at.
            const QRect global(cell->mapToGlobal(QPoint(0, 0)), cell->GetDisplayStatus().clientRect.size());
            if (global.contains(x, y))
                return true;
            break;
        }
    }
    return false;
}

// --- paging ---

void CUIStudyBase::FirstPage()
{
    bool changed = false;
    // Modes 0, 50 and 60 are moved by one page number, modes 10, 20 and 30 by a position for each
    // series. In 20 and 30 only marked series move; in 10 all of them do.
    switch (m_status.m_nViewMode) {
    case 0:
    case 50:
    case 60:
        if (_STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus()) {
            changed = layout->m_nPage != 0;
            layout->m_nPage = 0;
        }
        break;
    case 10:
    case 20:
    case 30: {
        _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
        for (size_t i = 0; i < layout->m_pPosition.size(); ++i) {
            if (m_status.m_nViewMode != 10 && !layout->GetMarked(int(i)))
                continue;
            // The old value of changed is kept in the test, so a later series already at 0 cannot
            // undo it. Positions 0, 4, 0 still end in one new layout; all zeros cause none.
            changed = changed || layout->m_pPosition[i] != 0;
            layout->m_pPosition[i] = 0;
        }
        break;
    }
    default:
        return;
    }
    if (changed)
        Relayout();
}

void CUIStudyBase::LastPage()
{
    bool changed = false;
    switch (m_status.m_nViewMode) {
    case 0:
    case 50:
    case 60:
        if (_STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus()) {
            changed = layout->m_nPage != layout->m_nLastPage;
            layout->m_nPage = layout->m_nLastPage;
        }
        break;
    case 10:
    case 20:
    case 30: {
        _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
        // The two lists may differ in length, and only series present in both have a target. With
        // four positions and three last positions, the fourth stays as it is.
        const size_t n = std::min(layout->m_pPosition.size(), layout->m_pLastPosition.size());
        for (size_t i = 0; i < n; ++i) {
            if (m_status.m_nViewMode != 10 && !layout->GetMarked(int(i)))
                continue;
            changed = changed || layout->m_pPosition[i] != layout->m_pLastPosition[i];
            layout->m_pPosition[i] = layout->m_pLastPosition[i];
        }
        break;
    }
    default:
        return;
    }
    if (changed)
        Relayout();
}

void CUIStudyBase::PreviousPage()
{
    // WheelPage takes a positive delta as a step back. The point (-1, -1) is passed because this
    // call has no pointer position to offer.
    WheelPage(1, QPoint(-1, -1));
}

void CUIStudyBase::NextPage()
{
    WheelPage(-1, QPoint(-1, -1));
}

void CUIStudyBase::WheelPage(int delta, QPoint point)
{
    if (delta == 0)
        return;
    // Only the sign counts, so a delta of -1 and one of -120 both make a single step forward.
    const bool next = delta < 0;
    switch (m_status.m_nViewMode) {
    case 0:
        PageImages(next);
        break;
    case 10:
        StepSeriesImage(next, point);
        break;
    case 20:
        StepCineImage(next, point);
        break;
    case 30:
        StepCrossRefImage(next, point);
        break;
    case 50:
        StepFullMouthImage(next, point);
        break;
    case 60:
        PageMammoGroupAt(next, point);
        break;
    default:
        break;
    }
}

// Only image view computes a new page here; the other modes are just laid out again. Without a
// focused cell nothing happens, not even a layout.
void CUIStudyBase::ShowFocusedPage()
{
    CUIInstanceBase *focused = GetFocusedCell();
    if (!focused)
        return;
    if (m_status.m_nViewMode == 0) {
        _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = m_status.m_imageLayout;
        int before = 0;
        bool found = false;
        for (CUIInstanceBase *cell : m_layoutCells) {
            if (cell == focused) {
                found = true;
                break;
            }
            // Cells that are not live take no place on a page and are not counted. A focused cell
            // at index 9 with two such cells before it gives 7.
            if (cell && cell->IsLive())
                ++before;
        }
        // The page that starts at or before the focused cell and shows it: whole pages by
        // screen, rows when paging by row.
        if (found) {
            const int step = studylayout::PageStep(gridOf(layout), layout.m_bPageByScreen != 0);
            layout.m_nPage = studylayout::PageOfIndex(before, step, layout.m_nLastPage);
        }
    }
    Relayout();
}

void CUIStudyBase::SetPage(unsigned int page)
{
    // Limits the value before the cast so that it cannot turn negative: 0xFFFFFFFF becomes
    // 2147483647, which the checks against the last page can then compare.
    const int p = int(std::min<unsigned int>(page, unsigned(INT32_MAX)));
    switch (m_status.m_nViewMode) {
    case 0:
    case 20:
    case 30:
    case 60: {
        _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
        // A page past the end is refused, not lowered to the last one, and no new layout follows.
        if (p > layout->m_nLastPage)
            return;
        layout->m_nPage = p;
        break;
    }
    case 10: {
        _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ &layout = m_status.m_seriesLayout;
        if (p > layout.m_nLastPage)
            return;
        layout.m_nPage = p;
        // A page is a strip's worth of images: rows of vertical strips, columns otherwise.
        const int k = layout.m_bVerticalScroll ? layout.m_nRows : layout.m_nColumns;
        const size_t n = std::min(layout.m_pPosition.size(), layout.m_pLastPosition.size());
        // Each series stops at its own last position. Page 2 with 3 images to a strip asks for
        // position 6; a series whose last position is 4 is set to 4.
        for (size_t i = 0; i < n; ++i)
            layout.m_pPosition[i] = std::min(layout.m_pLastPosition[i], p * k);
        break;
    }
    case 50: {
        _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &layout = m_status.m_fullMouthLayout;
        // Here the page number becomes the chosen ordinal of the active region's slot. If the
        // region has no slot, s is -1 and the count is taken as 1, so nothing is stored but the
        // layout still runs. A slot without images returns early.
        const auto slot = std::find(layout.m_pSlotCode.begin(), layout.m_pSlotCode.end(), layout.m_nActiveRegion);
        const int s = slot == layout.m_pSlotCode.end() ? -1 : int(slot - layout.m_pSlotCode.begin());
        const int count = s < 0 ? 1 : layout.m_pRegionImageCount[size_t(s)];
        if (count <= 0)
            return;
        if (s >= 0 && size_t(s) < layout.m_pChosenOrdinal.size())
            layout.m_pChosenOrdinal[size_t(s)] = p;
        break;
    }
    default:
        break;
    }
    Relayout();
}

// Changes only the layout record, so the caller has to lay out afterwards for the cell to appear.
// False means the cell could not be found in the mode's own order, or cannot be shown there.
bool CUIStudyBase::ScrollToCell(CUIInstanceBase *cell)
{
    if (!cell)
        return false;
    // A cell that is already placed needs no move, and the current page is kept.
    if (cell->GetDisplayStatus().windowFlag)
        return true;
    const int rects = int(m_cellRects.size());
    switch (m_status.m_nViewMode) {
    case 0:
    case 50: {
        const auto found = std::find(m_layoutCells.begin(), m_layoutCells.end(), cell);
        if (found == m_layoutCells.end())
            return false;
        _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
        const bool byScreen = m_status.m_nViewMode == 0 ? m_status.m_imageLayout.m_bPageByScreen != 0
                                                        : m_status.m_fullMouthLayout.m_nOption1 != 0;
        layout->m_nPage = studylayout::PageShowingIndex(int(found - m_layoutCells.begin()), rects,
                                                        studylayout::PageStep(gridOf(*layout), byScreen));
        return true;
    }
    case 10:
    case 20: {
        _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
        const int s = GetSeriesIndexOfCell(cell);
        if (s >= 0 && s < layout->m_nCount && size_t(s) < layout->m_pPosition.size())
            layout->m_pPosition[size_t(s)] = GetIndexInSeries(cell);
        // Cine view pages over the series as well, so besides the image position the page holding
        // the series must be set. Series view needs the position alone.
        if (m_status.m_nViewMode == 20)
            layout->m_nPage = studylayout::PageShowingIndex(s, rects, layout->m_nRows * layout->m_nColumns);
        return true;
    }
    case 30: {
        // The series becomes current at the cell's image, on the page that shows the series:
        // a thumbnail of a series off the page otherwise only marks itself.
        _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
        const int s = GetSeriesIndexOfCell(cell);
        if (s < 0 || s >= layout.m_nCount || size_t(s) >= layout.m_pPosition.size() || layout.IsHidden(s))
            return false;
        layout.m_pPosition[size_t(s)] = GetIndexInSeries(cell);
        // Its place among the series the view lays out, one cell each.
        int placed = 0;
        // Hidden series occupy no cell and must not be counted. For series 5 with 1 and 3 hidden,
        // placed is 3, not 5.
        for (int i = 0; i < s; ++i)
            placed += layout.IsHidden(i) ? 0 : 1;
        layout.m_nPage = studylayout::PageShowingIndex(placed, rects, std::max(1, layout.m_nRows * layout.m_nColumns));
        return true;
    }
    case 60: {
        const auto found = std::find(m_layoutCells.begin(), m_layoutCells.end(), cell);
        if (found == m_layoutCells.end() || !cell->GetInstance())
            return false;
        _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = m_status.m_mammoLayout;
        const int view = GetMammoViewIndex(cell->GetInstance());
        const int group = layout.IndexOfViewType(view);
        if (group < 0)
            return false;
        // Starts at -1 because the loop counts the cell itself too. If the cells have views A, B,
        // A, A and the last is wanted, the ordinal runs 0, 1, 2 and ends at 2, its rank within
        // view A.
        int ordinal = -1;
        for (auto it = m_layoutCells.begin(); it <= found; ++it) {
            if ((*it)->GetInstance() && GetMammoViewIndex((*it)->GetInstance()) == view)
                ++ordinal;
        }
        if (size_t(group) < layout.m_pPosition.size())
            layout.m_pPosition[size_t(group)] = std::max(0, ordinal);
        return true;
    }
    default:
        return true;
    }
}

void CUIStudyBase::WheelGrid(int delta)
{
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
    if (!layout || !m_pGridPresets)
        return;
    const std::optional<studylayout::Grid> preset
        = studylayout::WheelGridPreset(*m_pGridPresets, gridOf(*layout), delta);
    // No preset to move to leaves the grid as it is.
    if (!preset)
        return;
    SetSeriesLayout(preset->rows, preset->columns);
    update();
}

void CUIStudyBase::WheelZoom(unsigned flags, int delta, QPoint point)
{
    if (!isViewerKind() || delta == 0)
        return;
    const int fine = (flags & MkShift) ? 1 : 0;
    // The point must be global, as widgetAt expects. The result can be null when no cell lies
    // under it.
    auto *under = CellSurface::CellOf(QApplication::widgetAt(point));
    std::vector<CUIInstanceBase *> cells;
    CollectCells(cells, true);
    // The cell under the pointer is zoomed even if it is not selected. The search keeps a selected
    // one from entering the list twice and being zoomed two steps at once.
    if (under && under->IsLive() && std::find(cells.begin(), cells.end(), under) == cells.end())
        cells.push_back(under);
    for (CUIInstanceBase *cell : cells) {
        if (delta > 0)
            cell->ZoomIn(fine);
        else
            cell->ZoomOut(fine);
    }
}
