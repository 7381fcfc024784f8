/*
 * Lays out one study's thumbnails as a paged grid and keeps them in step with the study's viewer
 * window. BuildImageCells lists the cells to show, grouped by series or, while the linked viewer
 * is in mode 60, by view type across series; PlaceImageCells puts that list on the grid that
 * RecalcLayout has sized. The viewer is looked up through the study at each use, and its display
 * status holds the hidden flags and the mammo expansion state, while series expansion lives in the
 * thumbnail series windows. Sweeps and presses carry selection and focus over to the viewer.
 */
#include "view/layout/ui_study_viewer_thumb.h"

// std
#include <algorithm>
// Qt
#include <QMouseEvent>
#include <QWheelEvent>
// Local
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/study.h"
#include "platform/mouse_flags.h"
#include "view/cell/cell_surface.h"
#include "view/layout/mammo_view_codes.h"
#include "view/layout/thumb_geometry.h"
#include "view/layout/thumbnail_pane_sink.h"
#include "view/layout/ui_instance_viewer_thumb.h"
#include "view/layout/ui_series_viewer_thumb.h"
#include "view/layout/ui_study_viewer_thumb_manager.h"

namespace {

// Answers 0 for a null cell or a cell without an instance, so callers can compare the result
// without checking first.
int viewTypeOf(const CUIInstanceBase *cell)
{
    const CInstance *instance = cell ? cell->GetInstance() : nullptr;
    return instance ? ::GetMammoViewIndex(instance->GetAttributeInfo()->viewCode) : 0;
}

} // namespace

CUIStudyViewerThumb::CUIStudyViewerThumb(QWidget *parent)
    : CUIStudyBase(parent)
{
    setObjectName(QStringLiteral("UIStudyThumb"));
    m_status.kindCode = kCellKindThumbnail;
    m_status.m_bShowTitle = 0;
    m_status.m_bCreateToolbars = 0;
    // ScrollToCell reads this flag: with 1 its step is a whole screen, 12 cells on a 3 by 4 grid;
    // with 0 it would be one row, 4 cells.
    m_status.m_imageLayout.m_bPageByScreen = 1;
    m_status.m_nCellOption = 1;
}

CUIStudyViewerThumb::~CUIStudyViewerThumb() = default;

bool CUIStudyViewerThumb::Create(QWidget *manager)
{
    // Repeated from the constructor so that the base's Create finds both switched off, whatever
    // was written to the status in between.
    m_status.m_bShowTitle = 0;
    m_status.m_bCreateToolbars = 0;
    return CUIStudyBase::Create(manager);
}

// Null when the parent is not a thumbnail manager, so callers must check it.
CUIStudyViewerThumbManager *CUIStudyViewerThumb::GetThumbManager() const
{
    return qobject_cast<CUIStudyViewerThumbManager *>(parentWidget());
}

CUIInstanceBase *CUIStudyViewerThumb::CreateImageCell()
{
    // A factory, when set, takes precedence. release() hands the cell over to the caller as a raw
    // pointer, while the default cell below is a Qt child of this window.
    if (m_cellFactory)
        return m_cellFactory().release();
    return new CUIInstanceViewerThumb(this);
}

CUISeriesBase *CUIStudyViewerThumb::CreateSeriesWindow()
{
    if (m_seriesFactory)
        return m_seriesFactory().release();
    return new CUISeriesViewerThumb(this);
}

// Null without a study, when the study's viewer is this very window, or when that window is no
// longer live. The result is not kept anywhere, so a viewer that closes is not held on to.
CUIStudyBase *CUIStudyViewerThumb::GetLinkedViewer() const
{
    if (!m_pStudy)
        return nullptr;
    auto *viewer = dynamic_cast<CUIStudyBase *>(m_pStudy->GetStudyViewer());
    return viewer && viewer != this && viewer->IsLive() ? viewer : nullptr;
}

const CUIStudyDisplayStatus *CUIStudyViewerThumb::GetLinkedStatus() const
{
    const CUIStudyBase *viewer = GetLinkedViewer();
    return viewer ? &viewer->GetDisplayStatus() : nullptr;
}

// Answers 0 when no viewer is linked, the same value as a linked viewer in mode 0; callers that
// must tell the two apart use GetLinkedStatus.
int CUIStudyViewerThumb::GetLinkedViewMode() const
{
    const CUIStudyDisplayStatus *linked = GetLinkedStatus();
    return linked ? linked->m_nViewMode : 0;
}

// Null also for a series window of another class, which the series factory may supply; the expand
// and collapse loops skip those.
CUISeriesViewerThumb *CUIStudyViewerThumb::thumbSeriesAt(int index) const
{
    return qobject_cast<CUISeriesViewerThumb *>(GetSeriesCellAt(index));
}

void CUIStudyViewerThumb::setGroupPosition(CUIInstanceBase *cell, int position)
{
    if (auto *thumb = qobject_cast<CUIInstanceViewerThumb *>(cell))
        thumb->SetGroupPosition(position);
}

void CUIStudyViewerThumb::dropPicture(CUIInstanceBase *cell)
{
    if (auto *thumb = qobject_cast<CUIInstanceViewerThumb *>(cell))
        thumb->DropPicture();
}

// --- layout ---

bool CUIStudyViewerThumb::RecalcLayout()
{
    const CUIStudyViewerThumbManager *manager = GetThumbManager();
    if (!manager)
        return false;
    const thumbgeometry::Grid grid =
        thumbgeometry::grid(m_status.m_rcClient.width(), m_status.m_rcClient.height(), manager->GetThumbnailLayout());
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = m_status.m_imageLayout;
    if (!grid.valid()) {
        // No grid: nothing is placed (a cell rectangle left over would still show a thumbnail).
        m_cellRects.clear();
        return false;
    }
    // Rows and columns have to be stored before CalcSeriesLayout runs, since the layout works from
    // this status.
    layout.m_nRows = int16_t(grid.rows);
    layout.m_nColumns = int16_t(grid.columns);
    return CalcSeriesLayout();
}

// Works in three passes: marks the series that hold a selected cell, collects the cells to show in
// display order, then hides the rest. Group positions are written along the way, also for cells
// that a collapsed group leaves out.
void CUIStudyViewerThumb::BuildImageCells()
{
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = m_status.m_imageLayout;
    const int count = BeginCellLayout();
    // The per-series arrays are made again only when the number of series changed; the loop below
    // indexes m_pMarked by series.
    if (layout.m_nCount != count)
        layout.Allocate(count);
    const CUIStudyDisplayStatus *linked = GetLinkedStatus();
    const int linkedMode = linked ? linked->m_nViewMode : 0;
    const bool filtered = m_status.m_nFilterMode != 0;
    std::vector<CUIInstanceBase *> shown;

    for (int i = 0; i < count; ++i) {
        CUISeriesBase *window = m_seriesCells[size_t(i)];
        layout.m_pMarked[size_t(i)] = 0;
        m_status.m_nTotalImages += window->GetCellCount();
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (cell && cell->IsLive() && cell->GetDisplayStatus().selected)
                layout.m_pMarked[size_t(i)] = 1;
        }
    }

    // Mammo grouping: groups follow the viewer's order of view types, and one group can gather
    // cells from several series. A cell whose view type is not in that list joins no group and is
    // hidden by the last pass.
    if (linkedMode == 60 && linked) {
        const _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &mammo = linked->m_mammoLayout;
        for (size_t g = 0; g < mammo.m_viewTypes.size(); ++g) {
            const int view = mammo.m_viewTypes[g];
            std::vector<std::pair<int, CUIInstanceBase *>> group; // series index, cell
            for (int i = 0; i < count; ++i) {
                const CUISeriesBase *window = m_seriesCells[size_t(i)];
                for (int j = 0; j < window->GetCellCount(); ++j) {
                    CUIInstanceBase *cell = window->GetCellAt(j);
                    if (cell && cell->IsLive() && viewTypeOf(cell) == view)
                        group.emplace_back(i, cell);
                }
            }
            const int n = int(group.size());
            const bool groupHidden = mammo.IsViewHidden(int(g)) != 0;
            // The expansion list may be shorter than the list of view types; a group beyond its
            // end counts as collapsed.
            const bool expanded = g < mammo.m_pViewValue2.size() && mammo.m_pViewValue2[g] != 0;
            for (int k = 0; k < n; ++k) {
                CUIInstanceBase *cell = group[size_t(k)].second;
                // The viewer's hidden flags go by series index, so they are used only when both
                // windows hold the same number of series; otherwise an index could mean another
                // series.
                const bool seriesHidden = count == mammo.m_nCount && mammo.IsHidden(group[size_t(k)].first);
                setGroupPosition(cell, thumbgeometry::kNotGrouped);
                if (groupHidden || seriesHidden)
                    continue;
                // With a filter on, the marked cells are shown whether their group is expanded or
                // collapsed, and they stay ungrouped because their neighbours may be missing.
                if (filtered) {
                    if (cell->GetDisplayStatus().filterMark)
                        shown.push_back(cell);
                    continue;
                }
                // The first test wins, so a group of one is kGroupFirst. A group of four gets
                // first, inner, inner, last.
                setGroupPosition(cell, k == 0 ? thumbgeometry::kGroupFirst
                                              : k == n - 1 ? thumbgeometry::kGroupLast : thumbgeometry::kGroupInner);
                if (expanded || k == 0)
                    shown.push_back(cell);
            }
        }
    } else {
        // Only in these modes is the viewer's strip layout asked for hidden series; in other
        // modes, or without a viewer, linkedLayout stays null and no series is hidden.
        const bool stripModes = linkedMode == 10 || linkedMode == 20 || linkedMode == 30;
        const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *linkedLayout =
            linked && stripModes ? linked->GetLayoutStatus(linkedMode) : nullptr;
        for (int i = 0; i < count; ++i) {
            const CUISeriesBase *window = m_seriesCells[size_t(i)];
            const auto *thumbs = qobject_cast<const CUISeriesViewerThumb *>(window);
            // A series window of another class has no expansion state and is shown in full.
            const bool expanded = !thumbs || thumbs->IsExpanded();
            const bool hidden = linkedLayout && linkedLayout->m_nCount == count && linkedLayout->IsHidden(i);
            const int n = window->GetCellCount();
            for (int j = 0; j < n; ++j) {
                CUIInstanceBase *cell = window->GetCellAt(j);
                if (!cell || !cell->IsLive())
                    continue;
                setGroupPosition(cell, thumbgeometry::kNotGrouped);
                if (hidden)
                    continue;
                if (filtered) {
                    if (cell->GetDisplayStatus().filterMark)
                        shown.push_back(cell);
                    continue;
                }
                setGroupPosition(cell, j == 0 ? thumbgeometry::kGroupFirst
                                              : j == n - 1 ? thumbgeometry::kGroupLast : thumbgeometry::kGroupInner);
                // A collapsed series of five images adds just its first cell, an expanded one adds
                // five. The first cell keeps kGroupFirst either way.
                if (expanded || j == 0)
                    shown.push_back(cell);
            }
        }
    }

    // Everything not shown leaves the grid.
    for (CUISeriesBase *window : m_seriesCells) {
        // This covers cells of hidden series, collapsed groups, unmarked cells under a filter and
        // unlisted view types. The pass needs the list in shown, so it must come before the move
        // into m_layoutCells.
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (cell && cell->IsLive() && std::find(shown.begin(), shown.end(), cell) == shown.end()) {
                HideImageCell(cell);
                dropPicture(cell);
            }
        }
    }
    m_layoutCells = std::move(shown);
}

void CUIStudyViewerThumb::PlaceImageCells()
{
    CUIStudyBase::PlaceImageCells();
    // The pages on either side keep their thumbnails' pictures: a wheel through the viewer
    // turns the strip back and forth across a page boundary, and a page turned back to would
    // otherwise reduce a whole radiograph again for each of its thumbnails. Further off, a
    // thumbnail lets its picture go, so a long study holds three pages of pictures, not one
    // per image ever shown.
    const int perPage = int(m_cellRects.size());
    // Read after the base has placed the cells, so that the range is measured from the page now on
    // screen.
    const int first = m_status.m_imageLayout.m_nFirstIndex;
    for (int i = 0; i < int(m_layoutCells.size()); ++i) {
        // With 9 cells a page and the first index at 18, indices 9 to 35 keep their pictures: the
        // page before, the current one and the page after.
        if (i < first - perPage || i >= first + 2 * perPage)
            dropPicture(m_layoutCells[size_t(i)]);
    }
}

void CUIStudyViewerThumb::Paint(platform::Graphics &g)
{
    g.gdiFillRect(m_status.m_rcClient.toQRect(), Qt::black);
}

// Answers true when the cell was not on show before the call, or when registering it moved the
// page or the first index; false means the cell was already visible and the strip stayed where it
// was.
bool CUIStudyViewerThumb::RegisterImageCell(SeriesCellWindow *series, ImageCellWindow *cell)
{
    const _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = m_status.m_imageLayout;
    // Copied by value because layout is a reference into the status, which the base call may
    // change. The shown flag is read beforehand for the same reason.
    const int page = layout.m_nPage, first = layout.m_nFirstIndex;
    auto *thumbnail = dynamic_cast<CUIInstanceBase *>(cell);
    const bool shown = thumbnail && thumbnail->GetDisplayStatus().windowFlag;
    CUIStudyBase::RegisterImageCell(series, cell);
    if (CUIStudyViewerThumbManager *manager = GetThumbManager())
        manager->RefreshPane();
    return !shown || layout.m_nPage != page || layout.m_nFirstIndex != first;
}

// BuildImageCells takes its grouping from the linked viewer's mode, not from the value stored
// here.
void CUIStudyViewerThumb::SetViewMode(int mode)
{
    m_nLayoutType = mode;
    Relayout();
}

// --- pages and groups ---

bool CUIStudyViewerThumb::Page(bool forward)
{
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = m_status.m_imageLayout;
    const int page = thumbgeometry::pageStep(layout.m_nPage, layout.m_nLastPage, forward);
    // An unchanged page means there is nowhere to go in that direction; the strip is then not laid
    // out again and the pane is not refreshed.
    if (page == layout.m_nPage)
        return false;
    layout.m_nPage = page;
    Relayout();
    if (CUIStudyViewerThumbManager *manager = GetThumbManager())
        manager->RefreshPane();
    return true;
}

void CUIStudyViewerThumb::WheelStep(int delta)
{
    // A step of 0 turns no page; otherwise only its sign counts, so one call moves by one Page at
    // most.
    const int step = thumbgeometry::wheelPageStep(delta);
    if (step != 0)
        Page(step > 0);
}

// False when the cell is null or not in the current list, for instance inside a collapsed group.
// Otherwise true, but only the page is set: the caller has to lay out again for the cell to come
// into view.
bool CUIStudyViewerThumb::ScrollToCell(CUIInstanceBase *cell)
{
    const auto found = std::find(m_layoutCells.begin(), m_layoutCells.end(), cell);
    if (!cell || found == m_layoutCells.end())
        return false;
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = m_status.m_imageLayout;
    const int index = int(found - m_layoutCells.begin());
    const int perPage = int(m_cellRects.size());
    // A cell already on the current page leaves the page alone, so the strip does not jump.
    if (index >= layout.m_nFirstIndex && index < layout.m_nFirstIndex + perPage)
        return true;
    const int step = layout.m_bPageByScreen ? layout.m_nRows * layout.m_nColumns : layout.m_nColumns;
    layout.m_nPage = thumbgeometry::offsetShowing(index, perPage, step);
    return true;
}

bool CUIStudyViewerThumb::ExpandAllSeries()
{
    bool changed = false;
    for (int i = 0; i < int(m_seriesCells.size()); ++i) {
        if (CUISeriesViewerThumb *series = thumbSeriesAt(i))
            changed = series->SetExpanded(true) || changed;
    }
    if (changed)
        Relayout();
    return changed;
}

// Each collapsed series keeps its first thumbnail in the strip. The layout is made once, after the
// loop, and only if some series changed.
bool CUIStudyViewerThumb::CollapseAllSeries()
{
    bool changed = false;
    for (int i = 0; i < int(m_seriesCells.size()); ++i) {
        if (CUISeriesViewerThumb *series = thumbSeriesAt(i))
            changed = series->SetExpanded(false) || changed;
    }
    if (changed)
        Relayout();
    return changed;
}

// Counts live cells over the whole study, including those of hidden or collapsed groups, so it can
// exceed the number of thumbnails on show. 0 unless the viewer is in mode 60.
int CUIStudyViewerThumb::GetMammoGroupCount(int viewType) const
{
    if (GetLinkedViewMode() != 60)
        return 0;
    int n = 0;
    for (const CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            const CUIInstanceBase *cell = window->GetCellAt(j);
            if (cell && cell->IsLive() && viewTypeOf(cell) == viewType)
                ++n;
        }
    }
    return n;
}

bool CUIStudyViewerThumb::IsMammoGroupExpanded(int viewType) const
{
    const CUIStudyDisplayStatus *linked = GetLinkedStatus();
    if (!linked)
        return false;
    const int index = linked->m_mammoLayout.IndexOfViewType(viewType);
    const std::vector<int32_t> &expanded = linked->m_mammoLayout.m_pViewValue2;
    return index >= 0 && index < int(expanded.size()) && expanded[size_t(index)] != 0;
}

// The flag belongs to the viewer's status, where BuildImageCells reads it. Nothing is laid out
// here, so after true the caller must lay out the strip to see the change. False without a viewer
// or for a view type that has no flag.
bool CUIStudyViewerThumb::ToggleMammoGroup(int viewType)
{
    CUIStudyBase *viewer = GetLinkedViewer();
    if (!viewer)
        return false;
    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &mammo = viewer->GetDisplayStatus().m_mammoLayout;
    const int index = mammo.IndexOfViewType(viewType);
    if (index < 0 || index >= int(mammo.m_pViewValue2.size()))
        return false;
    int32_t &flag = mammo.m_pViewValue2[size_t(index)];
    flag = flag ? 0 : 1;
    return true;
}

// --- mouse ---

void CUIStudyViewerThumb::SweepTo(QPoint point)
{
    CUIInstanceViewerThumb *cell = nullptr;
    // childAt gives the innermost widget, which may lie inside a thumbnail's surface, so the walk
    // climbs the parents until one belongs to a thumbnail cell, and stops at this window.
    for (QWidget *w = childAt(point); w && w != this; w = w->parentWidget()) {
        if ((cell = qobject_cast<CUIInstanceViewerThumb *>(CellSurface::CellOf(w))))
            break;
    }
    // Skipping selected cells keeps the many moves within one thumbnail from selecting and
    // repainting again.
    if (!cell || !cell->IsLive() || cell->GetDisplayStatus().selected)
        return;
    auto *series = dynamic_cast<CUISeriesBase *>(cell->GetSeriesCell());
    if (!series)
        return;
    // Ctrl adds the thumbnail to the selection and focuses it, in both views through its instance.
    SelectInstance(MkControl | m_status.kindCode, series, cell);
    Redraw();
    RefreshAllCells();
    if (CUIStudyBase *viewer = GetLinkedViewer())
        viewer->RefreshAllCells();
}

// Needs a linked viewer; without one the press changes nothing here.
void CUIStudyViewerThumb::OnThumbPressed(CUIInstanceViewerThumb *cell, unsigned)
{
    CUIStudyBase *viewer = GetLinkedViewer();
    if (!cell || !viewer)
        return;
    const CUIStudyDisplayStatus &linked = viewer->GetDisplayStatus();
    // A viewer in mode 0 whose series count differs from the strip's is laid out first, before the
    // focus is handed on by series index.
    if (linked.m_nViewMode == 0 && viewer->GetSeriesCells().size() != m_seriesCells.size())
        viewer->Relayout();
    const int index = GetSeriesIndexOfCell(cell);
    // The focus moves only if the viewer already has a focused series (-1 is none) and the pressed
    // cell belongs to another one: with focus on 2, a press in series 4 sets 4, a press in series
    // 2 does nothing.
    if (linked.m_nFocusedSeries != -1 && index >= 0 && index != linked.m_nFocusedSeries && m_pStudy)
        m_pStudy->SetSeriesOption(index); // both windows of the study take the focus
}

void CUIStudyViewerThumb::OnThumbContextMenu(QPoint global)
{
    if (CUIStudyViewerThumbManager *manager = GetThumbManager()) {
        if (ThumbnailPaneSink *pane = manager->GetPaneSink())
            pane->OnThumbnailContextMenu(global);
    }
}

void CUIStudyViewerThumb::mousePressEvent(QMouseEvent *event)
{
    // No drag starts here: the press only begins a sweep.
    if (event->button() != Qt::LeftButton)
        return;
    if (CUIStudyViewerThumbManager *manager = GetThumbManager()) {
        ThumbRawMouseState state;
        state.buttonFlags = ThumbRawMouseState::kLeftButtonDown;
        manager->SetRawMouseState(&state);
    }
}

void CUIStudyViewerThumb::mouseReleaseEvent(QMouseEvent *event)
{
    // The context menu opens on release, and this branch returns without the base handler or a
    // report to the manager.
    if (event->button() == Qt::RightButton) {
        OnThumbContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (CUIStudyViewerThumbManager *manager = GetThumbManager()) {
            ThumbRawMouseState state;
            state.buttonFlags = ThumbRawMouseState::kLeftButtonUp;
            manager->SetRawMouseState(&state);
        }
    }
    CUIStudyBase::mouseReleaseEvent(event);
}

void CUIStudyViewerThumb::mouseMoveEvent(QMouseEvent *event)
{
    const CUIStudyViewerThumbManager *manager = GetThumbManager();
    // Both the event's button state and the manager's own record must say the left button is down;
    // the press and release handlers report to that record.
    if ((event->buttons() & Qt::LeftButton) && manager && manager->IsLeftButtonHeld())
        SweepTo(event->position().toPoint());
    CUIStudyBase::mouseMoveEvent(event);
}

void CUIStudyViewerThumb::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    // The horizontal angle counts only when the vertical one is 0, so a sideways wheel turns pages
    // too.
    WheelStep(angle.y() != 0 ? angle.y() : angle.x());
    // Accepted even when no page was turned, so that at either end of the strip the wheel does not
    // pass on to the parent widget.
    event->accept();
}
