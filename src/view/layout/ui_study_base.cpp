// CUIStudyBase: creation, the layout of the current view mode, the image mode and painting.
// The grid, mode, filter and order changes and the model's messages are in
// ui_study_base_changes.cpp; selection, paging and the cell queries in
// ui_study_base_selection.cpp; tools, operations over cells, state, mouse and drags in
// ui_study_base_operations.cpp.
#include "view/layout/ui_study_base.h"

// std
#include <algorithm>
// Qt
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
// Local
#include "app/option_records.h"
#include "app/style_info.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "platform/qpainter_graphics.h"
#include "platform/widget_ancestors.h"
#include "view/cell/cell_surface.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/study_window_owner.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base_drop_target.h"

Q_LOGGING_CATEGORY(lcLayout, "zavrix.view.layout")

namespace {

studylayout::Grid gridOf(const _STUDY_VIEW_MODE_COMMON_LAYOUT_ &layout)
{
    return {layout.m_nRows, layout.m_nColumns};
}

} // namespace

CUIStudyBase::CUIStudyBase(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UIStudyBase"));
    // Qt no longer clears the background before a paint event, so Paint has to cover the whole
    // client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse moves arrive without a pressed button too, which the hover state of the title-bar
    // buttons depends on.
    setMouseTracking(true);
}

CUIStudyBase::~CUIStudyBase()
{
    // Set before anything is torn down: from here on IsLive answers false and Relayout returns at
    // once, should a dying series window or cell call back.
    m_closing = true;
    // Series windows first: each deletes its cells, which may have been created before it.
    const std::vector<CUISeriesBase *> windows = std::move(m_seriesCells);
    m_seriesCells.clear();
    m_layoutCells.clear();
    m_selectedCells.clear();
    for (CUISeriesBase *window : windows)
        delete window;
}

// Prepares the window in a fixed order: parent, icon size, view-mode toolbar, toolbar boxes, drop
// target. The final show is needed because setParent hides a widget that gets a new parent.
bool CUIStudyBase::Create(QWidget *manager)
{
    if (manager && parentWidget() != manager)
        setParent(manager);
    if (m_status.m_bCreateToolbars) {
        SetLargeToolbarIcons(m_status.m_bLargeToolbarIcons != 0);
        if (m_status.m_nViewMode != 0)
            BuildViewModeToolbar(m_status.m_bLargeToolbarIcons != 0);
    }
    UpdateToolbarBoxes();
    // The drop target is a child object and is made once; a second Create keeps the first one.
    if (isViewerKind() && !m_pDropTarget)
        m_pDropTarget = new CUIStudyBaseDropTarget(this);
    show();
    return true;
}

// Ends the window without deleting it on the spot. The lists are emptied first, so that a call
// coming back while the series windows close finds none of them here.
void CUIStudyBase::DestroyWindow()
{
    if (m_closing)
        return;
    m_closing = true;
    const std::vector<CUISeriesBase *> windows = std::move(m_seriesCells);
    m_seriesCells.clear();
    m_layoutCells.clear();
    m_selectedCells.clear();
    for (CUISeriesBase *window : windows)
        window->DestroyWindow();
    if (m_pStudy) {
        // The study keeps a viewer and a thumbnail window separately; only the one that is this
        // window is detached, so another window of the same study stays attached.
        if (m_pStudy->GetStudyViewer() == this)
            m_pStudy->DetachStudyViewer();
        if (m_pStudy->GetStudyViewerThumb() == this)
            m_pStudy->DetachStudyViewerThumb();
        m_pStudy = nullptr;
    }
    hide();
    // Deleted by the event loop later, as the call may come from a handler that is still running
    // on this window.
    deleteLater();
}

bool CUIStudyBase::SetLargeToolbarIcons(bool large)
{
    m_status.m_bLargeToolbarIcons = large ? 1 : 0;
    return true;
}

void CUIStudyBase::DestroyViewModeToolbar()
{
    // The member is a QPointer and turns null when the toolbar is deleted, so a second call does
    // nothing and Relayout skips the toolbar.
    if (m_pViewModeToolbar)
        delete m_pViewModeToolbar.data();
}

void CUIStudyBase::EnableToolbars(bool enable)
{
    if (m_pStudyToolbar)
        m_pStudyToolbar->setEnabled(enable);
}

// The caller takes over a raw pointer. The kind code is copied only into the default cell, which
// is also a Qt child of this window; a factory's cell keeps the kind and parent the factory gave
// it.
CUIInstanceBase *CUIStudyBase::CreateImageCell()
{
    if (m_cellFactory)
        return m_cellFactory().release();
    auto *cell = new CUIInstanceBase(this);
    cell->GetDisplayStatus().kindCode = m_status.kindCode;
    return cell;
}

CUISeriesBase *CUIStudyBase::CreateSeriesWindow()
{
    if (m_seriesFactory)
        return m_seriesFactory().release();
    auto *window = new CUISeriesBase(this);
    window->GetDisplayStatus().kindCode = m_status.kindCode;
    return window;
}

// Looked up anew at each call, so a change of parent is followed. The answer is null for a parent
// that does not implement the interface, which callers have to test.
StudyWindowOwner *CUIStudyBase::GetWindowOwner() const
{
    return dynamic_cast<StudyWindowOwner *>(parentWidget());
}

StudyManagerWindow *CUIStudyBase::GetManager() const
{
    return dynamic_cast<StudyManagerWindow *>(parentWidget());
}

LayoutFrameSink *CUIStudyBase::GetNotifyWnd() const
{
    return platform::nearestAncestor<LayoutFrameSink>(this);
}

// A series window or cell that has begun to close still exists as a widget until it is deleted, so
// for these two IsLive decides; for another widget a non-null pointer is enough.
bool CUIStudyBase::hasWindow(const QWidget *widget) const
{
    if (!widget)
        return false;
    if (const auto *series = qobject_cast<const CUISeriesBase *>(widget))
        return series->IsLive();
    if (const auto *cell = qobject_cast<const CUIInstanceBase *>(widget))
        return cell->IsLive();
    return true;
}

// Turns the model's interface pointer into one of this study's series windows. The search in
// m_seriesCells gives null for a window of another study or one already taken off the list. The
// cast reads the object, so the pointer must not be dangling.
CUISeriesBase *CUIStudyBase::seriesWindowOf(SeriesCellWindow *window) const
{
    auto *series = dynamic_cast<CUISeriesBase *>(window);
    if (!series)
        return nullptr;
    return std::find(m_seriesCells.begin(), m_seriesCells.end(), series) != m_seriesCells.end() ? series : nullptr;
}

// --- configuration records ---

bool CUIStudyBase::SetViewOptions(const _DEFAULT_VIEW_OPTIONS_ *options)
{
    // Like the four setters after it, this keeps the pointer and copies nothing, so the record
    // must live as long as this window uses it. Null is refused and leaves the former record in
    // place.
    if (!options)
        return false;
    m_pViewOptions = options;
    return true;
}

bool CUIStudyBase::SetAnnotationDefaults(const _ANNO_DEFAULT_DATA_ *defaults)
{
    if (!defaults)
        return false;
    m_pAnnotationDefaults = defaults;
    return true;
}

bool CUIStudyBase::SetStyleInfo(const _STYLE_INFO_ *style)
{
    if (!style)
        return false;
    m_pStyleInfo = style;
    return true;
}

bool CUIStudyBase::SetInterpolation(const _IMAGE_INTERPOLATION_SET_ *interpolation)
{
    if (!interpolation)
        return false;
    m_pInterpolation = interpolation;
    return true;
}

bool CUIStudyBase::SetClockFaceData(const _USER_CLOCK_FACE_DATA_ *clockFaces)
{
    if (!clockFaces)
        return false;
    m_pClockFaceData = clockFaces;
    return true;
}

// --- redraw switches ---

void CUIStudyBase::updateRedraw()
{
    // Painting needs both switches: no lock left and redraw not turned off. After two LockUpdates
    // and one UnlockUpdates the count is 1 and painting stays off; SetRedraw(true) during a lock
    // does not turn it on either.
    setUpdatesEnabled(m_updateLocks == 0 && !m_redrawOff);
}

void CUIStudyBase::LockUpdates()
{
    ++m_updateLocks;
    updateRedraw();
}

void CUIStudyBase::UnlockUpdates()
{
    // An unlock without a lock leaves the count at 0. A negative count would never equal 0 in
    // updateRedraw until a later lock made up for it, and painting would stay off.
    if (m_updateLocks > 0)
        --m_updateLocks;
    updateRedraw();
}

void CUIStudyBase::SetRedraw(bool on)
{
    m_redrawOff = !on;
    updateRedraw();
}

void CUIStudyBase::Redraw()
{
    update();
}

void CUIStudyBase::RefreshAllCells()
{
    LockUpdates();
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (cell && cell->GetDisplayStatus().windowFlag)
                cell->update();
        }
    }
    UnlockUpdates();
    Redraw();
}

// --- layout ---

void CUIStudyBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt does not support exceptions that pass through its event delivery, so a failed layout is
    // logged here and the window keeps what was placed up to then.
    try {
        OnSize();
    } catch (const std::exception &e) {
        qCWarning(lcLayout) << "layout failed:" << e.what();
    }
}

void CUIStudyBase::OnSize()
{
    // A window that is off the manager's page is measured at the nominal cell size instead of its
    // own width and height.
    m_status.m_rcClient = m_status.m_bOnPage ? platform::Rect(0, 0, width(), height())
                                             : platform::Rect(QPoint(0, 0), m_status.m_szNominalCell);
    // The order matters: RecalcLayout derives the cell rectangles from the client area just set,
    // and Relayout puts the cells into those rectangles.
    RecalcLayout();
    Relayout();
    if (m_status.m_nViewMode == 30)
        InitReferencePoint();
}

bool CUIStudyBase::RecalcLayout()
{
    switch (m_status.m_nViewMode) {
    case 0:
    case 10:
    case 20:
    case 30:
    case 60:
        return CalcSeriesLayout();
    case 50:
        return CalcFullMouthLayout();
    default:
        return false;
    }
}

// Cuts the bands off the top one after the other, each starting where the one before ended. With a
// font height of 15 the title takes 0 to 20, a study toolbar with a hint of 30 takes 20 to 50, and
// without a view-mode toolbar the cells start at 50. A band that is not shown gets an empty
// rectangle.
platform::Rect CUIStudyBase::reserveBands()
{
    platform::Rect area = m_status.m_rcClient;
    if (m_status.m_bShowTitle) {
        m_status.m_rcTitle = area;
        m_status.m_rcTitle.bottom = area.top + QFontMetrics(QApplication::font()).height() + 5;
        area.top = m_status.m_rcTitle.bottom;
    } else {
        m_status.m_rcTitle.setEmpty();
    }
    const auto reserve = [&area](QWidget *toolbar, platform::Rect &rect) {
        // Unlike isVisible, isHidden does not depend on the parents, so a toolbar that was shown
        // gets its band even while this window is not on the screen yet.
        if (toolbar && !toolbar->isHidden()) {
            rect = area;
            rect.bottom = area.top + toolbar->sizeHint().height();
            area.top = rect.bottom;
        } else {
            rect.setEmpty();
        }
    };
    reserve(m_pStudyToolbar, m_status.m_rcToolbar);
    reserve(m_pViewModeToolbar, m_status.m_rcViewModeToolbar);
    ReserveSidePanel(area);
    return area;
}

// Fits the grid to the number of entries: images that take part in mode 0, shown series in modes
// 10, 20 and 30. It changes the layout record only; the caller has to recalculate the rectangles
// when the answer is true.
bool CUIStudyBase::followAutoGrid()
{
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
    const int mode = m_status.m_nViewMode;
    if (!layout || !layout->m_bAutoGrid || (mode != 0 && mode != 10 && mode != 20 && mode != 30))
        return false;
    // The display filter's rule: one entry fills the window, n take the smallest grid.
    const int entries = mode == 0 ? countLayoutCells() : countShownSeries();
    const platform::Rect &client = m_status.m_rcClient;
    // An empty study is treated as one entry. The second argument is true only for a client area
    // wider than it is high; a square one counts as not wide.
    const studylayout::Grid grid = studylayout::FilterGrid(std::max(entries, 1), client.height() < client.width());
    if (grid == gridOf(*layout))
        return false;
    layout->m_nRows = int16_t(grid.rows);
    layout->m_nColumns = int16_t(grid.columns);
    return true;
}

// Computes the cell rectangles of the grid modes without moving any cell. The automatic grid is
// settled first, as the checks and the geometry below read its rows and columns.
bool CUIStudyBase::CalcSeriesLayout()
{
    StudyWindowOwner *owner = GetWindowOwner();
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
    followAutoGrid();
    if (!owner || !layout || layout->m_nColumns < 1)
        return false;
    if (layout->m_nRows < 1) {
        layout->m_nRows = 1;
        return false;
    }
    // Besides the area left for the cells, this call stores the title and toolbar rectangles that
    // Relayout and the painting use later.
    platform::Rect area = reserveBands();

    studylayout::CellAreaInput input;
    input.client = m_status.m_rcClient;
    input.area = area;
    input.nominalCell = m_status.m_szNominalCell;
    input.grid = gridOf(*layout);
    // Only a manager showing a single study spreads the grid over its monitors; otherwise the
    // window counts as one monitor and the side panes are not asked for.
    input.monitors = owner->IsSingleStudyLayout() ? std::max(1, owner->GetMonitorCount()) : 1;
    if (input.monitors > 1) {
        // Panes come in screen coordinates; the strips are measured in this window's.
        const std::array<QRect, 3> panes = owner->GetSidePaneRects();
        // Only the corner is translated, the size stays. In a window whose own corner lies at
        // screen x 1900, a pane at 1920 gets x 20. An empty pane leaves its input entry untouched.
        for (size_t k = 0; k < panes.size(); ++k) {
            if (!panes[k].isEmpty())
                input.panes[k] = platform::Rect(mapFromGlobal(panes[k].topLeft()), panes[k].size());
        }
    }
    if (m_status.m_nViewMode == 10 && !m_status.m_seriesLayout.m_bVerticalScroll)
        input.sideBandWidth = m_status.m_rcSidePanel.width();
    const studylayout::CellAreaLayout result = studylayout::CalcCellArea(input);
    // On a refusal the rectangles and the cell size of the last good layout stay in use.
    if (!result.ok)
        return false;
    m_cellRects = result.cells;
    m_status.m_szCell = result.cellSize;
    return true;
}

// Places the cells of the current mode into the rectangles RecalcLayout made earlier. It
// recalculates them itself only when the automatic grid has changed, so a caller that changes the
// grid or the client area has to call RecalcLayout first.
void CUIStudyBase::Relayout()
{
    if (m_seriesCells.empty() || m_closing)
        return;
    // A page step keeps the cells and the grid of the layout it steps through.
    const bool pageStep = m_pageStep && imagePageHolds();
    // Series and images arrive one by one while a study loads.
    if (!pageStep && followAutoGrid())
        CalcSeriesLayout();
    if (m_status.m_bShowTitle) {
        // With the 16 x 14 button and a title 800 wide and 20 high at the origin, y is 3 and x is
        // 766: the pin takes 766 to 782 and the cross 782 to 798, two pixels short of the edge.
        const QSize s = CaptionButtonSize();
        const platform::Rect &title = m_status.m_rcTitle;
        const int y = title.top + int((title.height() - s.height()) * 0.5);
        const int x = title.right - 2 * s.width() - 2;
        m_pinRect = platform::Rect(QPoint(x, y), s);
        m_closeRect = platform::Rect(QPoint(x + s.width(), y), s);
    } else {
        m_pinRect.setEmpty();
        m_closeRect.setEmpty();
    }
    if (m_pStudyToolbar)
        m_pStudyToolbar->setGeometry(m_status.m_rcToolbar.toQRect());
    if (m_pViewModeToolbar)
        m_pViewModeToolbar->setGeometry(m_status.m_rcViewModeToolbar.toQRect());

    // No update lock here: switching the study's updates off and on walks every cell of every
    // series, on the page or not, and a wheel step through a long series paid for it. The
    // relayout runs without the event loop, so nothing paints half-way; the study and the cells
    // on the page are repainted once after it.
    const int mode = isViewerKind() ? m_status.m_nViewMode : 0;
    // The page record is invalid during the pass and is written again only at the end of the image
    // case. A pass that throws or runs in another mode therefore leaves no valid record behind;
    // whether this pass is a page step was settled above.
    m_imagePage.valid = false;
    // The full layouts keep one order: collect the cells, work out the page, place. The page step
    // depends on how many cells were collected, and placing starts at the first index the page
    // step found.
    switch (mode) {
    case 0:
        if (pageStep) {
            placeImagePage();
        } else {
            BuildImageCells();
            UpdateImagePageText();
            PlaceImageCells();
        }
        // Taken after the cells are placed, so that the next wheel step is compared with the
        // finished layout.
        if (isViewerKind())
            m_imagePage = imagePageNow(true);
        break;
    case 10:
        AssignSeriesCells();
        UpdateSeriesPageText();
        PlaceSeriesCells();
        break;
    case 20:
        AssignCineCells();
        UpdateCinePageText();
        PlaceCineCells();
        break;
    case 30:
        AssignCrossRefCells();
        UpdateCrossRefPageText();
        PlaceCrossRefCells();
        break;
    case 50:
        AssignFullMouthCells();
        UpdateFullMouthPageText();
        PlaceFullMouthCells();
        break;
    case 60:
        AssignMammoCells();
        UpdateMammoPageText();
        PlaceMammoCells();
        break;
    default:
        // A mode without a layout shows no cell.
        ResetAllImageCells();
        // The cells have just been taken off the page, so neither list may go on naming them as
        // laid out or selected.
        m_layoutCells.clear();
        m_selectedCells.clear();
        break;
    }
    // Has to follow the placing: only now is it known which of the cells taken off the page did
    // not come back.
    hideCellsLeftUnplaced();
    // While updates are off Qt drops repaint requests, so the walk over the children would achieve
    // nothing.
    if (m_updateLocks == 0 && !m_redrawOff) {
        // Only cells with a window have anything on the screen to repaint: those on the page.
        for (QObject *child : children()) {
            CUIInstanceBase *cell = CellSurface::CellOf(child);
            if (cell && cell->GetDisplayStatus().windowFlag)
                cell->update();
        }
    }
    Redraw();
}

// The one place where a cell goes on or off the page: it keeps the flag, the stored cell size, the
// geometry and the visibility in step, and recalculates the cell's inner layout only when the flag
// or a size has changed.
void CUIStudyBase::placeCell(CUIInstanceBase *cell, const platform::Rect &rect, bool placed, bool hideNow)
{
    CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    if (!placed && !hideNow && s.windowFlag) {
        // Off the page until the relayout places it again: it keeps its place and its window
        // meanwhile (hideCellsLeftUnplaced).
        s.windowFlag = 0;
        m_unplacedShown.emplace_back(cell);
        return;
    }
    // windowFlag is the placed flag: an off-page cell lays out against the nominal size.
    const bool changed = s.windowFlag != int(placed) || (!placed && s.storedSize != m_status.m_szCell);
    // The comparison above needs the old values, so these writes come after it. A cell put off by
    // the early return has flag 0 by now; placing it again counts as a change and recalculates its
    // layout even in the same rectangle.
    s.windowFlag = placed ? 1 : 0;
    s.storedSize = m_status.m_szCell;
    const QRect target = rect.toQRect();
    // Read before setGeometry, after which the two sizes would no longer differ.
    const bool resized = cell->size() != target.size();
    if (cell->geometry() != target)
        cell->setGeometry(target);
    // An off-page cell is hidden, not only empty: painting and layout then pass over it at the
    // cost of a flag, however long the series.
    if (cell->isHidden() == placed)
        cell->setVisible(placed);
    // A cell that only moves to another place of the same size, with its flag unchanged, keeps its
    // inner layout.
    if (changed || resized)
        cell->RecalcLayout();
}

void CUIStudyBase::hideCellsLeftUnplaced()
{
    // A cell whose window goes while the mouse is pressed on it loses the press: the moves and
    // the release go elsewhere and a measurement stops half drawn. A press that selects a cell
    // relayouts the study, which takes every cell off the page and puts the page's cells back:
    // only those left off it lose their place and window.
    std::vector<QPointer<CUIInstanceBase>> cells;
    // The list is swapped out first, so that cells added while these are being hidden do not
    // disturb the loop. A cell deleted in the meantime reads as null and is skipped.
    cells.swap(m_unplacedShown);
    for (const QPointer<CUIInstanceBase> &cell : cells) {
        // A flag that is set again means the relayout has put the cell back on the page, and it
        // stays as it is.
        if (cell && !cell->GetDisplayStatus().windowFlag)
            placeCell(cell, platform::Rect(), false);
    }
}

void CUIStudyBase::HideImageCell(CUIInstanceBase *cell)
{
    if (!cell)
        return;
    // Index -1 marks a cell that has no place in the layout at all, unlike an off-page cell, which
    // keeps its index. Its window goes at once instead of waiting for the end of the relayout.
    cell->GetDisplayStatus().cellIndex = -1;
    placeCell(cell, platform::Rect(), false);
}

void CUIStudyBase::ResetAllImageCells()
{
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell)
                continue;
            CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            // Here the index is the cell's place within its series; PlaceImageCells later replaces
            // it with the place in the whole layout.
            s.cellIndex = j;
            // A placed cell is only put off for now and may come back in the same relayout. One
            // already off the page just notes the new cell size; its own layout is recalculated
            // when it is placed, since its flag changes then.
            if (s.windowFlag)
                placeCell(cell, platform::Rect(), false, false);
            else
                s.storedSize = m_status.m_szCell;
        }
    }
}

namespace {

// The rule that puts a cell into the image layout.
bool takesPartInImageLayout(const CUIInstanceDisplayStatus &s, int filterMode)
{
    // With a filter on, the mark alone decides and the excluded flag is not looked at.
    return filterMode == 0 ? s.excluded == 0 : s.filterMark != 0;
}

bool seriesTakesPart(int focusedSeries, int seriesCount, int index)
{
    // A focus outside the list means no focus. With three series, -1 and 3 let all of them take
    // part, while 1 lets in only the second.
    return focusedSeries < 0 || focusedSeries >= seriesCount || focusedSeries == index;
}

} // namespace

int CUIStudyBase::BeginCellLayout()
{
    m_status.m_nTotalImages = 0;
    m_layoutCells.clear();
    const int count = int(m_seriesCells.size());
    for (int i = 0; i < count; ++i) {
        CUISeriesBase *window = m_seriesCells[size_t(i)];
        window->GetDisplayStatus().m_nSeriesPosition = i;
        // Windows that are already empty are left alone, which saves a geometry change for each
        // series at every pass.
        if (!window->geometry().isEmpty())
            window->setGeometry(QRect());
    }
    return count;
}

// Collects the cells of the image layout series by series, which is also their order across the
// pages. Cells that do not take part are hidden right here, so the placing step sees only those
// that do.
void CUIStudyBase::BuildImageCells()
{
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = m_status.m_imageLayout;
    const int count = BeginCellLayout();
    if (layout.m_nCount != count)
        layout.Allocate(count);
    for (int i = 0; i < count; ++i) {
        CUISeriesBase *window = m_seriesCells[size_t(i)];
        layout.m_pMarked[size_t(i)] = 0;
        const bool takesPart = seriesTakesPart(m_status.m_nFocusedSeries, count, i);
        // Counts every entry of the series, including those that the focus or the filter keeps out
        // of the layout.
        m_status.m_nTotalImages += window->GetCellCount();
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            // The series is marked for a selected cell even when the filter leaves that cell out;
            // only the series focus matters here.
            if (takesPart && s.selected)
                layout.m_pMarked[size_t(i)] = 1;
            if (takesPart && takesPartInImageLayout(s, m_status.m_nFilterMode))
                m_layoutCells.push_back(cell);
            else
                HideImageCell(cell);
        }
    }
}

int CUIStudyBase::countShownSeries()
{
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
    int shown = 0;
    for (size_t i = 0; i < m_seriesCells.size(); ++i)
        if (m_seriesCells[i] && m_seriesCells[i]->IsLive() && !(layout && layout->IsHidden(int(i))))
            ++shown;
    return shown;
}

// Uses the same tests as BuildImageCells and has to change together with it. Otherwise the
// automatic grid would be sized for another number of cells than the layout then holds.
int CUIStudyBase::countLayoutCells() const
{
    const int count = int(m_seriesCells.size());
    int cells = 0;
    for (int i = 0; i < count; ++i) {
        if (!seriesTakesPart(m_status.m_nFocusedSeries, count, i))
            continue;
        const CUISeriesBase *window = m_seriesCells[size_t(i)];
        for (int j = 0; j < window->GetCellCount(); ++j) {
            const CUIInstanceBase *cell = window->GetCellAt(j);
            if (cell && cell->IsLive() && takesPartInImageLayout(cell->GetDisplayStatus(), m_status.m_nFilterMode))
                ++cells;
        }
    }
    return cells;
}

void CUIStudyBase::UpdateImagePageText()
{
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = m_status.m_imageLayout;
    layout.m_nFirstIndex = -1;
    const int step = studylayout::PageStep(gridOf(layout), layout.m_bPageByScreen != 0);
    layout.m_nLastPage = studylayout::LastPage(int(m_layoutCells.size()), int(m_cellRects.size()), step);
    // Pulls back a page left over from a longer list: page 6 becomes 2 when the last page is now
    // 2, and the text counts from one, so it reads "3 of 3". The clamp requires a last page of at
    // least 0.
    layout.m_nPage = std::clamp(layout.m_nPage, 0, layout.m_nLastPage);
    layout.m_nFirstIndex = studylayout::FirstIndexOfPage(layout.m_nPage, step);
    // FormatCellText gets the text while it still holds its %d marks; the numbers are filled in
    // afterwards.
    m_status.m_strPageText = studylayout::FillNumbers(FormatCellText(QStringLiteral("%d of %d")),
                                                      {layout.m_nPage + 1, layout.m_nLastPage + 1});
}

// Walks all layout cells, not just the page, to renew each index and the selection. With ten
// cells, four rectangles and a first index of 4, cells 4 to 7 take rectangles 0 to 3 and the other
// six go off the page. A cell that is closing is skipped and uses up no rectangle.
void CUIStudyBase::PlaceImageCells()
{
    m_status.m_nSelectedCount = 0;
    m_status.m_nPlacedCount = 0;
    m_selectedCells.clear();
    const int first = m_status.m_imageLayout.m_nFirstIndex;
    const size_t rects = m_cellRects.size();
    size_t j = 0;
    for (size_t i = 0; i < m_layoutCells.size(); ++i) {
        CUIInstanceBase *cell = m_layoutCells[i];
        if (!cell || !cell->IsLive())
            continue;
        CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        s.cellIndex = int(i);
        bool placed = false;
        if (int(i) < first) {
            placeCell(cell, platform::Rect(), false);
        } else {
            placed = j < rects;
            placeCell(cell, placed ? m_cellRects[j] : platform::Rect(), placed);
            ++j;
        }
        // Selected cells are counted and listed whether they are on the page or not.
        if (s.selected) {
            ++m_status.m_nSelectedCount;
            m_selectedCells.push_back(cell);
        }
        if (placed)
            ++m_status.m_nPlacedCount;
    }
}

// Steps one page and lays out again. At the first or last page it returns before anything is laid
// out, and the selection stays.
void CUIStudyBase::PageImages(bool next)
{
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = m_status.m_imageLayout;
    if (next) {
        if (layout.m_nPage == layout.m_nLastPage || layout.m_nPage + 1 > layout.m_nLastPage)
            return;
        ++layout.m_nPage;
    } else {
        if (layout.m_nPage == 0 || layout.m_nPage - 1 < 0)
            return;
        --layout.m_nPage;
    }
    // Only cells in the placed range have windows: while the layout holds, the page's.
    const auto selectedShown = [this] {
        // The range is asked for at each call, because the lambda runs both before and after the
        // step and the page differs between the two.
        const auto [begin, end] = placedLayoutRange();
        return std::any_of(m_layoutCells.begin() + ptrdiff_t(begin), m_layoutCells.begin() + ptrdiff_t(end),
                           [](const CUIInstanceBase *cell) {
                               return cell && cell->IsLive() && cell->GetDisplayStatus().windowFlag
                                   && cell->GetDisplayStatus().selected;
                           });
    };
    const bool followed = selectedShown();
    {
        // The rollback clears the flag even if Relayout throws. Its scope ends before the
        // selection below, so a relayout caused by selecting is not taken for a page step.
        const QScopedValueRollback<bool> step(m_pageStep, true);
        Relayout();
    }
    // A selection the page showed moves with the page to its first image, so that the
    // thumbnails mark what is shown and the image commands act on it.
    if (followed && !selectedShown()) {
        const auto [begin, end] = placedLayoutRange();
        for (size_t i = begin; i < end; ++i) {
            CUIInstanceBase *cell = m_layoutCells[i];
            if (cell && cell->IsLive() && cell->GetDisplayStatus().windowFlag) {
                // Flags 0 carry neither Shift nor Ctrl, so this is a plain selection and not an
                // extension of the old one.
                SelectInstance(0, dynamic_cast<CUISeriesBase *>(cell->GetSeriesCell()), cell);
                break;
            }
        }
    }
}

// --- painting ---

void CUIStudyBase::paintEvent(QPaintEvent *)
{
    try {
        QPainter painter(this);
        platform::QPainterGraphics g(painter);
        Paint(g);
    } catch (const std::exception &e) {
        qCWarning(lcLayout) << "painting failed:" << e.what();
    }
}

void CUIStudyBase::Paint(platform::Graphics &g)
{
    const platform::Rect &client = m_status.m_rcClient;
    platform::Rect cells = client;
    // With a title of 20 and a study toolbar of 30 pixels the colour covers 0 to 50 and black
    // starts at 50. If the bands are taller than the window, the test below leaves the whole
    // client area coloured.
    cells.top += m_status.m_rcTitle.height() + m_status.m_rcToolbar.height();
    // The colour shows only above the cells, which are black: the window is filled once.
    platform::Rect coloured = client;
    if (cells.top >= client.top && cells.top <= client.bottom)
        coloured.bottom = cells.top;
    g.gdiFillRect(coloured.toQRect(),
                  platform::colorFromRef(m_status.m_bActive ? m_status.m_crActive : m_status.m_crInactive));
    // Drawn after the coloured fill, which would otherwise cover the title.
    UpdateTitle(g);
    g.gdiFillRect(cells.toQRect(), Qt::black);
    if (m_status.m_nViewMode == 10)
        DrawSeriesButtons(g);
    else if (m_status.m_nViewMode == 50)
        DrawFullMouthExtras(g);
}

namespace {

// The style record's title colour of a kind: the viewer set's for viewer, thumbnail and
// viewer-style kinds, the print set's for print kinds, else white.
QColor titleColorOf(const _STYLE_INFO_ *style, uint32_t kind)
{
    if (style) {
        if (isCellKind(kind, kCellKindViewer) || isCellKind(kind, kCellKindThumbnail)
            || isCellKind(kind, kCellKindViewerStyle))
            return platform::colorFromRef(style->ViewerSelectedColor);
        if (isCellKind(kind, kCellKindPrint))
            return platform::colorFromRef(style->PrintSelectedColor);
    }
    return Qt::white;
}

platform::Font guiFont(bool bold)
{
    const QFont font = QApplication::font();
    // The size comes from QFontInfo because QFont::pixelSize answers -1 for a font that was set in
    // points.
    return platform::Font::of(platform::resolveFontFamily(font.family()), float(QFontInfo(font).pixelSize()), bold);
}

// A pin lying flat (horizontal) or standing (vertical), in white or grey.
void drawPinGlyph(platform::Graphics &g, const platform::Rect &r, bool standing, const QColor &colour)
{
    const QPoint c = r.center();
    // Apart from the standing pin's needle, which runs down to the bottom edge, the offsets are
    // fixed pixels: a larger button moves the glyph but does not scale it.
    if (standing) {
        g.gdiRectangle(colour, 1, QRect(c.x() - 3, r.top + 2, 7, 6));
        g.gdiLine(colour, 1, QPoint(c.x() - 4, r.top + 8), QPoint(c.x() + 5, r.top + 8));
        g.gdiLine(colour, 1, QPoint(c.x(), r.top + 8), QPoint(c.x(), r.bottom - 1));
    } else {
        g.gdiRectangle(colour, 1, QRect(r.left + 6, c.y() - 3, 6, 7));
        g.gdiLine(colour, 1, QPoint(r.left + 6, c.y() - 4), QPoint(r.left + 6, c.y() + 5));
        g.gdiLine(colour, 1, QPoint(r.left + 2, c.y()), QPoint(r.left + 6, c.y()));
    }
}

void drawCloseGlyph(platform::Graphics &g, const platform::Rect &r, const QColor &colour)
{
    const QPoint c = r.center();
    g.gdiLine(colour, 1, QPoint(c.x() - 4, c.y() - 4), QPoint(c.x() + 5, c.y() + 5));
    g.gdiLine(colour, 1, QPoint(c.x() + 4, c.y() - 4), QPoint(c.x() - 5, c.y() + 5));
}

} // namespace

void CUIStudyBase::UpdateTitle(platform::Graphics &g)
{
    if (!m_status.m_bShowTitle || m_status.m_rcTitle.isEmpty())
        return;
    const bool active = m_status.m_bActive != 0;
    const bool mixed = active && m_status.m_bMixedStudies;
    const QPalette pal = palette();
    const QColor activeCaption = pal.color(QPalette::Active, QPalette::Highlight);
    QColor background = active ? activeCaption : QColor(Qt::black);
    if (mixed)
        background = titleColorOf(m_pStyleInfo, m_status.kindCode);
    g.gdiFillRect(m_status.m_rcTitle.toQRect(), background);

    QColor text = active ? pal.color(QPalette::Active, QPalette::HighlightedText)
                         : pal.color(QPalette::Disabled, QPalette::WindowText);
    // The style's colour may equal the text colour, which would make the title unreadable; the
    // caption colour then serves as text.
    if (mixed && text == background)
        text = activeCaption;
    QString title;
    // Without a study or its attributes the title text stays empty, but the bar and its buttons
    // are still drawn.
    if (m_pStudy && m_pStudy->GetAttributeInfo()) {
        const _INSTANCE_ATTRIBUTE_INFO_ &record = *m_pStudy->GetAttributeInfo();
        // The three-argument form of arg replaces all marks in one pass, so a patient ID or name
        // that itself contains "%1" is shown as it is.
        title = QStringLiteral("%1 - %2 - %3").arg(record.studyDateTimeText, record.patientId, record.patientName);
        if (active)
            title.prepend(QStringLiteral("* "));
    }
    platform::Rect rect = m_status.m_rcTitle;
    rect.top += 1;
    // The text stops at the pin's place even when the pin is not shown, as Relayout sets that
    // rectangle for every title. With the pin at 766 and a title from 0, the text runs from 4 to
    // 762. Before the first Relayout it may use the full width.
    rect.right = m_pinRect.isNull() ? rect.right : m_pinRect.left;
    rect.left += 4;
    rect.right -= 4;
    // A bar too narrow for text gets neither text nor buttons, only its background.
    if (rect.width() < 0 || rect.height() < 0)
        return;
    // DtNoPrefix keeps an ampersand in a name from being read as a mnemonic mark, and a title that
    // is too long ends in an ellipsis.
    g.gdiDrawText(title, guiFont(active), text, rect.toQRect(),
                  platform::DtSingleLine | platform::DtVCenter | platform::DtEndEllipsis | platform::DtNoPrefix);

    if (m_status.m_bShowPinButton)
        drawPinGlyph(g, m_pinRect, m_status.m_bPinned != 0, Qt::white);
    // A close button the window does not offer is not drawn at all: a grey cross that neither
    // lights up nor closes reads as one that fails.
    if (!m_status.m_bShowCloseButton)
        return;
    // Filled before the cross, which is drawn on top of it.
    if (m_closeHover)
        g.gdiFillRect(m_closeRect.toQRect(), QColor(191, 30, 46));
    drawCloseGlyph(g, m_closeRect, Qt::white);
}
