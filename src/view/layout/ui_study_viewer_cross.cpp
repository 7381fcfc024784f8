// The cross-reference view of the study window: one cell per series, the scout lines where the
// plane of one image cuts the images of the other series, and the 3-D cursor (the reference
// point) that steers every other series to its slice nearest the point.
#include "view/layout/ui_study_viewer.h"

// std
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
// Local
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/plane_geometry.h"
#include "view/cell/geometry_math.h"
#include "view/cell/overlay_geometry.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/ui_series_base.h"

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(Vec a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
double dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the operands sets the sign: row (1, 0, 0) and column (0, 1, 0) give (0, 0, 1), and
// swapping them would give (0, 0, -1).
Vec cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The plane of an image: its first pixel's corner, row and column directions, pixel spacing
// ((1, 1) without one) and stored size. Invalid without orientation or pixels.
struct ImagePlane {
    bool valid = false;
    Vec origin, row, column, normal;
    double sx = 1, sy = 1;
    int width = 0, height = 0;
};

// Accepts null and answers with an invalid plane, so callers need only test valid.
ImagePlane planeOf(const CInstance *instance)
{
    ImagePlane p;
    const _INSTANCE_ATTRIBUTE_INFO_ *r = instance ? instance->GetAttributeInfo() : nullptr;
    const _INSTANCE_PIXEL_DATA_ *pixels = instance ? instance->GetPixelData() : nullptr;
    if (!r || !pixels || !HasOrientation(r->imageOrientation))
        return p;
    p.origin = {r->imagePosition[0], r->imagePosition[1], r->imagePosition[2]};
    p.row = {r->imageOrientation[0], r->imageOrientation[1], r->imageOrientation[2]};
    p.column = {r->imageOrientation[3], r->imageOrientation[4], r->imageOrientation[5]};
    p.normal = cross(p.row, p.column);
    double sx = 1, sy = 1;
    // The two spacings are taken over together or not at all. A zero, negative or non-finite value
    // leaves 1, which keeps the later division in footInImage defined.
    if (instance->GetDetectorPixelSpacing(&sx, &sy) && sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy)) {
        p.sx = sx;
        p.sy = sy;
    }
    p.width = pixels->LoadedInfo.Width;
    p.height = pixels->LoadedInfo.Height;
    const double n = std::sqrt(dot(p.normal, p.normal));
    // The length test rejects row and column directions that are parallel, whose cross product is
    // zero, and a NaN length fails it as well. It has to come before the normal is divided by n.
    p.valid = p.width > 0 && p.height > 0 && n > 1e-6 && std::isfinite(dot(p.origin, p.origin));
    if (p.valid)
        p.normal = p.normal * (1.0 / n);
    return p;
}

// A point of the stored image frame (pixels, bottom-up as the lines and points of the cells
// are kept) in patient space; the inverse of the pixel rule of the lines.
Vec patientPoint(const ImagePlane &p, QPointF bottomUp)
{
    // With height 512 the bottom-up point (0.5, 511.5) gives x = 0 and y = 512 - 511.5 - 0.5 = 0,
    // which is the plane's origin. The y term also turns the bottom-up count into one from the top
    // row.
    const double x = (bottomUp.x() - 0.5) * p.sx;
    const double y = (p.height - bottomUp.y() - 0.5) * p.sy;
    return p.origin + p.row * x + p.column * y;
}

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Passes null through, so lookups can be chained without a test in between.
CInstance *displayedOf(const CUIInstanceBase *cell)
{
    return cell ? cell->GetDisplayedInstance() : nullptr;
}

bool isShown(const CUIInstanceBase *cell)
{
    return cell && cell->IsLive() && cell->GetDisplayStatus().windowFlag != 0;
}

// The images a cell holds as sources and targets: the instance, then each of its frames
// (index -1 for the instance itself).
template <typename F> void forEachImage(CInstance *instance, F &&f)
{
    // The instance itself is visited before its frames, and missing frames are skipped. The order
    // matters to searches that keep the first of several equally good images.
    if (!instance)
        return;
    f(instance, -1);
    const int frames = instance->GetFrameListCount();
    for (int m = 0; m < frames; ++m) {
        if (CInstance *frame = instance->GetFrame(m))
            f(frame, m);
    }
}

} // namespace

// --- the cells of the view ---

CUIInstanceBase *CUIStudyViewer::currentCellOf(int series) const
{
    // Finds the cell that the series currently shows, from its entry in m_pPosition. Both arrays
    // are checked, because the positions follow the number of series only after the next Allocate.
    // A cell that is not live counts as none.
    const _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    if (series < 0 || series >= int(m_seriesCells.size()) || size_t(series) >= layout.m_pPosition.size())
        return nullptr;
    CUIInstanceBase *cell = m_seriesCells[size_t(series)]->GetCellAt(layout.m_pPosition[size_t(series)]);
    return cell && cell->IsLive() ? cell : nullptr;
}

CInstance *CUIStudyViewer::currentInstanceOf(int series) const
{
    return displayedOf(currentCellOf(series));
}

// Takes screen coordinates and compares them with each shown cell's rectangle mapped to the
// screen. Cells that are not shown are left out, since their geometry says nothing about what the
// user sees.
CUIInstanceBase *CUIStudyViewer::cellAtScreenPoint(QPoint global) const
{
    for (CUIInstanceBase *cell : m_layoutCells) {
        if (isShown(cell) && QRect(cell->mapToGlobal(QPoint(0, 0)), cell->size()).contains(global))
            return cell;
    }
    return nullptr;
}

// Picks the one cell per visible series that takes part in the layout and hides the rest.
// UpdateCrossRefPageText and PlaceCrossRefCells then work on the m_layoutCells filled here.
void CUIStudyViewer::AssignCrossRefCells()
{
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    const int count = BeginCellLayout();
    // Allocated only when the number of series changes, so the chosen image of each series
    // survives an ordinary relayout.
    if (layout.m_nCount != count)
        layout.Allocate(count);
    for (int i = 0; i < count; ++i) {
        CUISeriesBase *window = m_seriesCells[size_t(i)];
        const int cells = window->GetCellCount();
        const size_t s = size_t(i);
        if (s >= layout.m_pPosition.size())
            continue;
        // Becomes -1 for a series without cells, which makes each step in that series count as
        // past its end.
        layout.m_pLastPosition[s] = cells - 1;
        // Example: position 7 in a series cut down to five cells becomes 4. The inner max keeps
        // the upper bound at 0 for an empty series, as std::clamp is undefined when the upper
        // bound is below the lower.
        layout.m_pPosition[s] = std::clamp(layout.m_pPosition[s], 0, std::max(0, cells - 1));
        // Counted before the hidden test, so the images of hidden series are part of the total
        // too.
        m_status.m_nTotalImages += cells;
        if (layout.IsHidden(i)) {
            for (int j = 0; j < cells; ++j)
                HideImageCell(window->GetCellAt(j));
            continue;
        }
        layout.m_pMarked[s] = 0;
        for (int j = 0; j < cells; ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            // One selected live cell marks the whole series, also when that cell is not the one on
            // display.
            if (cell->GetDisplayStatus().selected)
                layout.m_pMarked[s] = 1;
            if (j == layout.m_pPosition[s])
                m_layoutCells.push_back(cell);
            else
                HideImageCell(cell);
        }
    }
}

// Has to run after the cells and rectangles are known and before PlaceCrossRefCells, which starts
// at the m_nFirstIndex worked out here.
void CUIStudyViewer::UpdateCrossRefPageText()
{
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    // A grid below 1 x 1 (before the defaults apply) pages by one cell instead of dividing by 0.
    const int step = std::max(1, int(layout.m_nRows) * int(layout.m_nColumns));
    layout.m_nLastPage = studylayout::LastPage(int(m_layoutCells.size()), int(m_cellRects.size()), step);
    // Keeps the page valid when there are fewer cells or a larger grid than before.
    layout.m_nPage = std::clamp(layout.m_nPage, 0, layout.m_nLastPage);
    // Example: page 2 of a 2 x 2 grid starts at cell 8. Pages are zero-based inside, and the text
    // adds one to both numbers.
    layout.m_nFirstIndex = layout.m_nPage * step;
    m_status.m_strPageText = studylayout::FillNumbers(FormatCellText(QStringLiteral("%d of %d")),
                                                      {layout.m_nPage + 1, layout.m_nLastPage + 1});
}

// Hands the page's rectangles to the cells from m_nFirstIndex on and takes the others off the
// page. With first 4, four rectangles and six cells, cells 0 to 3 are not placed and cells 4 and 5
// get rectangles 0 and 1.
void CUIStudyViewer::PlaceCrossRefCells()
{
    m_status.m_nSelectedCount = 0;
    m_status.m_nPlacedCount = 0;
    m_selectedCells.clear();
    ResetAllImageCells();
    const int first = m_status.m_crossRefLayout.m_nFirstIndex;
    size_t next = 0;
    for (size_t j = 0; j < m_layoutCells.size(); ++j) {
        CUIInstanceBase *cell = m_layoutCells[j];
        if (!cell || !cell->IsLive())
            continue;
        // The index counts within m_layoutCells, across all pages, and not within the current
        // page.
        cell->GetDisplayStatus().cellIndex = int(j);
        bool placed = false;
        // The rectangles have their own counter, because j also counts the cells of the earlier
        // pages.
        if (int(j) >= first && next < m_cellRects.size()) {
            placeCell(cell, m_cellRects[next++], true);
            placed = true;
        } else {
            placeCell(cell, platform::Rect(), false);
        }
        // Selected cells are collected whether or not they are on the page; only m_nPlacedCount
        // depends on the placing.
        if (cell->GetDisplayStatus().selected) {
            ++m_status.m_nSelectedCount;
            m_selectedCells.push_back(cell);
        }
        if (placed)
            ++m_status.m_nPlacedCount;
    }
}

// The focused cell is used only if it is shown and part of the present layout; the focus may still
// rest on a cell that the layout left out. Otherwise the first shown cell stands in, and null
// means there is nothing to step.
CUIInstanceBase *CUIStudyViewer::keyStepCell() const
{
    CUIInstanceBase *focused = GetFocusedCell();
    if (isShown(focused) && std::find(m_layoutCells.begin(), m_layoutCells.end(), focused) != m_layoutCells.end())
        return focused;
    for (CUIInstanceBase *cell : m_layoutCells)
        if (isShown(cell))
            return cell;
    return nullptr;
}

// Turns one page of series and carries the lines and the cursor over to a cell of the new page.
// Returns false only when there is no page in that direction; true does not promise that a cell
// was found.
bool CUIStudyViewer::pageCrossRefSeries(bool next, bool select)
{
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    const int page = layout.m_nPage + (next ? 1 : -1);
    if (page < 0 || page > layout.m_nLastPage)
        return false;
    layout.m_nPage = page;
    Relayout();
    CUIInstanceBase *cell = nullptr;
    // Going forward takes the first shown cell of the new page. Going back runs to the end of the
    // loop and so takes the last one, the neighbour of the page just left.
    for (CUIInstanceBase *each : m_layoutCells) {
        if (!isShown(each))
            continue;
        cell = each;
        if (next)
            break;
    }
    const int series = GetSeriesIndexOfCell(cell);
    if (series < 0)
        return true;
    if (select)
        SelectInstance(0, m_seriesCells[size_t(series)], cell);
    UpdateCrossLinesFromSeries(series);
    SyncSeriesToReferencePoint(series);
    return true;
}

// Moves one series by one image, and with slice sync on takes the other series along. The position
// changes first, then the layout, and only then the selection, the lines and the cursor, which
// depend on the cells now shown.
void CUIStudyViewer::StepCrossRefImage(bool next, QPoint point)
{
    // The wheel steps the series under the pointer; a key, which has no point, the series the
    // user works on.
    CUIInstanceBase *cell = point == QPoint(-1, -1) ? keyStepCell() : cellAtScreenPoint(point);
    const int a = GetSeriesIndexOfCell(cell);
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    // A negative index ends the step before cell is dereferenced below.
    if (a < 0 || size_t(a) >= layout.m_pPosition.size())
        return;
    // A reference into the layout's array, read once more after Relayout. AssignCrossRefCells
    // reallocates that array only when the number of series changes.
    int &position = layout.m_pPosition[size_t(a)];
    const int target = next ? position + 1 : position - 1;
    // The cell under the pointer is the one the series shows.
    const bool current = cell->GetDisplayStatus().selected;
    if (target < 0 || target > layout.m_pLastPosition[size_t(a)]) {
        // Past a series' end the next page of series follows, as the image view's paging runs
        // on from series to series: with one cell, or fewer cells than series, the wheel and
        // the keys would otherwise never reach the series off the page.
        pageCrossRefSeries(next, current);
        return;
    }
    CUISeriesBase *window = m_seriesCells[size_t(a)];
    // Must be set before SyncSlicePosition, which takes its source image from the series' current
    // position.
    position = target;
    if (layout.m_bSyncSlicePosition)
        SyncSlicePosition(a);
    // The lines and the cursor are worked out on the cells the step brought onto the page.
    Relayout();
    // The series' image on the page stays its current one, so that the thumbnails mark what
    // the cell shows and the image commands act on it.
    if (current)
        if (CUIInstanceBase *shown = window->GetCellAt(position))
            SelectInstance(0, window, shown);
    UpdateCrossLinesFromSeries(a);
    SyncSeriesToReferencePoint(a);
}

// Moves each other series to its first image with the plane and position of this series' current
// image. It changes positions and frames only, so the caller has to lay out the cells afterwards.
void CUIStudyViewer::SyncSlicePosition(int series)
{
    const int count = int(m_seriesCells.size());
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    // The count must match because the loop below writes m_pPosition without further bounds
    // checks.
    if (series < 0 || series >= count || layout.m_nCount != count)
        return;
    const CInstance *source = currentInstanceOf(series);
    const _INSTANCE_ATTRIBUTE_INFO_ *record = source ? source->GetAttributeInfo() : nullptr;
    if (!record)
        return;
    layout.m_nReferenceSeries = series;
    for (int i = 0; i < count; ++i) {
        if (i == series)
            continue;
        CUISeriesBase *window = m_seriesCells[size_t(i)];
        // The first image of the series at that position, or the first frame there; a series
        // without one keeps its image.
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            CInstance *instance = cell && cell->IsLive() ? cell->GetInstance() : nullptr;
            if (!instance || !instance->GetAttributeInfo())
                continue;
            // An image of another plane is not at the slice position, whatever its corner.
            if (instance->IsSamePlane(*record) && instance->IsSamePosition(*record)) {
                layout.m_pPosition[size_t(i)] = j;
                break;
            }
            // Reached when the instance itself does not match, so a multi-frame image is searched
            // frame by frame.
            const std::vector<CInstance *> frames = instance->GetFrameList();
            const auto at = std::find_if(frames.begin(), frames.end(),
                                         [record](const CInstance *f) {
                                             return f->IsSamePlane(*record) && f->IsSamePosition(*record);
                                         });
            if (at != frames.end()) {
                layout.m_pPosition[size_t(i)] = j;
                // The distance from the start of the list is the frame number: a match in the
                // third frame calls ShowFrame(2).
                if (cell->ShowFrame(int(at - frames.begin())))
                    cell->update();
                break;
            }
        }
    }
}

// Resets the single line per cell that UpdateCrossLinesFromSeries sets, on shown and hidden cells
// alike.
void CUIStudyViewer::ClearSingleLines()
{
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            if (CUIInstanceBase *cell = window->GetCellAt(j))
                cell->ResetCrossLine();
        }
    }
}

// Empties the line lists that ComputeAllCrossLines fills. That method calls this first, since it
// only appends and would otherwise double the lines on each run.
void CUIStudyViewer::ClearAllLines()
{
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            if (CUIInstanceBase *cell = window->GetCellAt(j))
                cell->ClearCrossLines();
        }
    }
}

// Clears the second set of lines. SyncSeriesToReferencePoint does this before
// AddCrossLinesToInstance appends the lines for the new source image.
void CUIStudyViewer::ClearCurrentImageLines()
{
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            if (CUIInstanceBase *cell = window->GetCellAt(j))
                cell->ClearSecondCrossLines();
        }
    }
}

// Removes the cursor from the whole view: both points and the marker of each cell, and the shared
// screen position and reference cell in the layout. InitReferencePoint starts from this state.
void CUIStudyViewer::ResetReferencePoints()
{
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            if (CUIInstanceBase *cell = window->GetCellAt(j)) {
                cell->ResetCrossPoint();
                cell->ResetSecondCrossPoint();
                cell->GetDisplayStatus().markerWord = 0;
            }
        }
    }
    m_status.m_crossRefLayout.m_ptCursor = QPoint(0, 0);
    m_status.m_crossRefLayout.m_pReferenceCell = nullptr;
}

// --- lines ---

_CROSS_LINE_DATA_ CUIStudyViewer::ComputeCrossLine(int series, CInstance *source, CInstance *target)
{
    // Returned untouched whenever there is no line; callers recognise that by a negative
    // seriesIndex.
    _CROSS_LINE_DATA_ line;
    const int count = int(m_seriesCells.size());
    series = std::min(series, count - 1);
    if (!source || !target || !source->GetAttributeInfo() || !target->GetAttributeInfo())
        return line;
    // An image without orientation has no plane: it neither casts nor receives a line.
    if (!source->HasOrientation() || !target->HasOrientation())
        return line;
    // A separate result keeps a failed or non-finite computation from leaving partly filled values
    // in what is returned.
    _CROSS_LINE_DATA_ computed;
    // The leading :: selects the free function. Without it the name would be looked up in the
    // class first and find this method.
    if (!::ComputeCrossLine(computed, series, *source, *target) || !finite(computed.first) || !finite(computed.second))
        return line;
    return computed;
}

// Draws the plane of the image that one series shows onto the shown cells of the other series, one
// line per cell. An index past the end is taken as the last series and a negative one is ignored.
void CUIStudyViewer::UpdateCrossLinesFromSeries(int series)
{
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    if (!layout.m_bShowCrossLines)
        return;
    const int count = int(m_seriesCells.size());
    series = std::min(series, count - 1);
    if (series < 0)
        return;
    CUIInstanceBase *sourceCell = currentCellOf(series);
    if (!sourceCell)
        return;
    // The source cell carries no line of its own, so one left from an earlier source is removed.
    sourceCell->ResetCrossLine();
    // Remembered so that RefreshCrossReference can redo the lines without being told the series.
    layout.m_nLineSourceSeries = series;
    CInstance *source = displayedOf(sourceCell);
    for (int k = 0; k < count; ++k) {
        if (k == series)
            continue;
        CUISeriesBase *window = m_seriesCells[size_t(k)];
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            // Reset before the visibility test, so that a hidden cell does not come back later
            // with the line of an older source.
            cell->ResetCrossLine();
            if (!isShown(cell))
                continue;
            const _CROSS_LINE_DATA_ line = ComputeCrossLine(series, source, displayedOf(cell));
            if (line.seriesIndex < 0)
                continue;
            // The line is stored first because the conversion to the display frame works on the
            // cell's own copy.
            cell->GetDisplayStatus().crossLine = line;
            cell->CrossLineToDisplayFrame();
            cell->update();
        }
    }
}

void CUIStudyViewer::ComputeAllCrossLines()
{
    // Cells ask for this whenever their frames finish loading; outside the cross-reference view
    // that would bring back the lines leaving the view cleared.
    if (m_status.m_nViewMode != 30)
        return;
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    const int count = int(m_seriesCells.size());
    if (layout.m_nCount != count)
        layout.Allocate(count);
    // The loops below only append to the cells' lists, so these must start empty.
    ClearAllLines();
    // Pairs each image and frame with those of the other series, so the work grows quickly: three
    // series of 100 single-frame images make 300 sources with 200 targets each, or 60,000 pairs.
    for (int i = 0; i < count; ++i) {
        CUISeriesBase *sourceWindow = m_seriesCells[size_t(i)];
        for (int j = 0; j < sourceWindow->GetCellCount(); ++j) {
            // A cell that is missing (closing, or not made yet) is skipped; the others still
            // get their lines.
            const CUIInstanceBase *sourceCell = sourceWindow->GetCellAt(j);
            if (!sourceCell || !sourceCell->IsLive())
                continue;
            forEachImage(sourceCell->GetInstance(), [&](CInstance *source, int) {
                const _INSTANCE_ATTRIBUTE_INFO_ *sourceRecord = source->GetAttributeInfo();
                if (!sourceRecord || !source->HasOrientation())
                    return;
                for (int k = 0; k < count; ++k) {
                    if (k == i)
                        continue;
                    CUISeriesBase *window = m_seriesCells[size_t(k)];
                    for (int t = 0; t < window->GetCellCount(); ++t) {
                        CUIInstanceBase *cell = window->GetCellAt(t);
                        if (!cell || !cell->IsLive())
                            continue;
                        std::vector<_CROSS_LINE_DATA_> &lines = cell->GetDisplayStatus().crossLines;
                        forEachImage(cell->GetInstance(), [&](CInstance *target, int frame) {
                            // Images in the same plane orientation have no cut line to draw, so
                            // the pair is dropped before the geometry is worked out.
                            if (target->IsSamePlane(*sourceRecord))
                                return;
                            _CROSS_LINE_DATA_ line = ComputeCrossLine(i, source, target);
                            if (line.seriesIndex < 0)
                                return;
                            // Ties the line to the frame it was computed for, since a cell's list
                            // mixes the lines of its frames; -1 stands for the instance itself.
                            line.frameIndex = frame;
                            lines.push_back(line);
                        });
                    }
                }
            });
        }
    }
    // A second pass, because a cell collects lines from several series. Its list is converted
    // once, after the last source has added to it.
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            cell->CrossLinesToDisplayFrame();
            if (isShown(cell))
                cell->update();
        }
    }
}

// Adds to the cell of this image one line from the current image of each other series. It needs
// both the 3-D cursor and the all-lines switch, and it appends, so the caller clears the old lines
// first.
void CUIStudyViewer::AddCrossLinesToInstance(CInstance *instance)
{
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    if (!instance || !layout.m_b3DCursor || !layout.m_bAllLines)
        return;
    const int count = int(m_seriesCells.size());
    if (layout.m_nCount != count)
        layout.Allocate(count);
    CUIInstanceBase *cell = nullptr;
    int series = -1;
    // The !cell condition ends the outer loop as well once the inner one has found a match. An
    // image counts as found whether the cell owns it or only displays it as a frame.
    for (int i = 0; i < count && !cell; ++i) {
        CUISeriesBase *window = m_seriesCells[size_t(i)];
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *candidate = window->GetCellAt(j);
            if (candidate && (candidate->GetInstance() == instance || displayedOf(candidate) == instance)) {
                cell = candidate;
                series = i;
                break;
            }
        }
    }
    if (!cell)
        return;
    std::vector<_CROSS_LINE_DATA_> &lines = cell->GetDisplayStatus().otherCrossLines;
    for (int j = 0; j < count; ++j) {
        if (j == series)
            continue;
        // A series without a current image passes null here, which ComputeCrossLine answers with
        // no line.
        const _CROSS_LINE_DATA_ line = ComputeCrossLine(j, currentInstanceOf(j), instance);
        if (line.seriesIndex >= 0)
            lines.push_back(line);
    }
    cell->SecondCrossLinesToDisplayFrame();
    if (isShown(cell))
        cell->update();
}

// --- the reference point ---

namespace {

// The reference point of a cell in patient space: its cursor point when it has one, else the
// centre of the part of the image it shows.
bool referencePointOf(const CUIInstanceBase *cell, Vec &out)
{
    const CInstance *shown = displayedOf(cell);
    const ImagePlane plane = planeOf(shown);
    if (!plane.valid)
        return false;
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    QPointF point;
    // A point of (0, 0) means that the cell has no cursor point.
    if (!s.firstCrossPoint.isNull()) {
        point = cell->GetCrossPointInImageFrame();
    } else {
        const platform::Rect &r = s.imageRect;
        point = QPointF(r.left + r.width() / 2.0, r.top + r.height() / 2.0);
        // Without a visible part to go by, the middle of the stored image is used: (256, 256) for
        // 512 x 512.
        if (r.isEmpty())
            point = QPointF(plane.width / 2.0, plane.height / 2.0);
    }
    out = patientPoint(plane, point);
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// Where a patient point falls in an image: its foot in the image's plane (pixels of the
// stored frame, counted from the top row) and its distance to that plane. False when the foot
// lies outside the image.
bool footInImage(const ImagePlane &plane, Vec point, QPointF &pixel, double &distance)
{
    if (!plane.valid)
        return false;
    const Vec d = point - plane.origin;
    // Undoes the 0.5 shift of patientPoint: 10 mm along the row at a spacing of 0.5 gives 10 / 0.5
    // + 0.5 = 20.5. The row and column are used as unit vectors; they are not normalised here.
    const double x = dot(d, plane.row) / plane.sx + 0.5;
    const double y = dot(d, plane.column) / plane.sy + 0.5;
    // The normal was scaled to length 1 in planeOf, so this is a true distance in patient units,
    // regardless of the side.
    distance = std::fabs(dot(d, plane.normal));
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(distance))
        return false;
    // Points exactly on the border still count as inside.
    if (x < 0 || y < 0 || x > plane.width || y > plane.height)
        return false;
    pixel = QPointF(x, y);
    return true;
}

} // namespace

// Tests one target image against the best found so far. bestDistance is both input and output and
// changes only on an improvement, so the caller passes the same variable for all images of a
// series.
QPointF CUIStudyViewer::ProjectReferencePoint(CInstance *source, CInstance *target, int series, double &bestDistance)
{
    Q_UNUSED(series);
    if (!source || !target)
        return QPointF(0, 0);
    const CUIInstanceBase *sourceCell = nullptr;
    // Only cells of the present layout are searched, so a source image that is not in it yields no
    // point.
    for (CUIInstanceBase *cell : m_layoutCells) {
        if (cell && (displayedOf(cell) == source || cell->GetInstance() == source)) {
            sourceCell = cell;
            break;
        }
    }
    Vec point;
    if (!sourceCell || !referencePointOf(sourceCell, point))
        return QPointF(0, 0);
    QPointF pixel;
    double distance = 0;
    // The comparison is strict, so the first of equally near images is kept: distances 6, 2, 2 end
    // with the second image. A null point here also means that the foot lies outside the target.
    if (!footInImage(planeOf(target), point, pixel, distance) || !(distance < bestDistance))
        return QPointF(0, 0);
    bestDistance = distance;
    // (0, 0) means none to the callers: a foot exactly on the corner moves off it by a hair.
    if (pixel.isNull())
        pixel = QPointF(1e-3, 1e-3);
    return pixel;
}

// Moves each other series to the image nearest the source cell's reference point and marks the
// foot of the point there. A first pass finds the best images and sets the positions, Relayout
// brings them up, and a second pass writes the points. A series where the foot falls inside no
// image keeps its position.
void CUIStudyViewer::SyncSeriesToReferencePoint(int series)
{
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    const int count = int(m_seriesCells.size());
    // The m_syncingReference flag stops a nested call, should the relayout or a frame change lead
    // back here while a sync is running.
    if (!layout.m_b3DCursor || series < 0 || series >= count || layout.m_nCount != count || m_syncingReference)
        return;
    m_syncingReference = true;
    // A shared_ptr runs its custom deleter even for a null pointer, which a unique_ptr would not.
    // The flag is therefore cleared on each way out, including the early return below.
    const std::shared_ptr<void> done(nullptr, [this](void *) { m_syncingReference = false; });
    CUIInstanceBase *sourceCell = currentCellOf(series);
    CInstance *source = displayedOf(sourceCell);
    if (!source)
        return;
    // Clear before add: the old lines belong to the previous source image and the new ones are
    // appended.
    ClearCurrentImageLines();
    AddCrossLinesToInstance(source);
    layout.m_nReferenceSeries = series;

    // The best match of one series. The distance starts at the largest double, so the first image
    // that contains the foot is accepted whatever its distance.
    struct Best {
        CUIInstanceBase *cell = nullptr;
        int index = -1;
        int frame = -1;
        QPointF pixel;
        double distance = std::numeric_limits<double>::max();
    };
    std::vector<Best> bests(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        if (k == series)
            continue;
        Best &best = bests[size_t(k)];
        CUISeriesBase *window = m_seriesCells[size_t(k)];
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            // The old mark is removed from each live cell of the series, not just from the one
            // that wins, or the previous slice would keep its point.
            cell->ResetSecondCrossPoint();
            cell->GetDisplayStatus().markerWord = 0;
            forEachImage(cell->GetInstance(), [&](CInstance *target, int frame) {
                const QPointF pixel = ProjectReferencePoint(source, target, k, best.distance);
                if (pixel.isNull())
                    return;
                best.cell = cell;
                best.index = j;
                best.frame = frame;
                best.pixel = pixel;
            });
        }
        // The position must be set before Relayout, which shows the cells by these positions.
        if (best.cell) {
            layout.m_pPosition[size_t(k)] = best.index;
            if (best.cell->GetInstance() && best.cell->GetInstance()->IsMultiFrame())
                best.cell->ShowFrame(best.frame);
        }
    }
    Relayout();
    for (int k = 0; k < count; ++k) {
        const Best &best = bests[size_t(k)];
        CUIInstanceBase *cell = best.cell;
        const _INSTANCE_PIXEL_DATA_ *pixels = cell ? displayedOf(cell)->GetPixelData() : nullptr;
        if (!pixels)
            continue;
        // Into the display frame of the cell (bottom-up, turned with the image).
        QPointF p(best.pixel.x(), pixels->LoadedInfo.Height - best.pixel.y());
        // Values outside 1 to 8 are treated as state 1. The steps that forwardOps lists for the
        // state are then applied to the point one after the other, in that order.
        const unsigned state = pixels->Info.OrientationState >= 1 && pixels->Info.OrientationState <= 8
            ? pixels->Info.OrientationState
            : 1;
        for (int op : overlay::forwardOps(state))
            p = cell->TransformPointF(p, op);
        CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        s.secondCrossPoint = QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
        // On the plane itself (within half a millimetre) the point is matched, else it is the
        // nearest slice's foot of the point.
        s.markerWord = best.distance < 0.5 ? 1 : 0;
        cell->update();
    }
}

// Puts the cursor in the middle of the focused series' cell and lets the other series follow. It
// does nothing outside the cross-reference view or with the cursor switched off.
void CUIStudyViewer::InitReferencePoint()
{
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = m_status.m_crossRefLayout;
    if (m_status.m_nViewMode != 30 || !layout.m_b3DCursor || m_seriesCells.empty())
        return;
    ResetReferencePoints();
    // Without a focused series the index is negative, and the first series is used.
    const int series = std::max(0, GetSeriesIndexOfCell(GetFocusedCell()));
    CUIInstanceBase *cell = currentCellOf(series);
    if (!isShown(cell) || !displayedOf(cell))
        return;
    const platform::Rect &area = cell->GetDisplayStatus().imageArea;
    // The centre is in the cell's own coordinates. SetCrossPoint takes it as it is, while the
    // shared cursor position is kept in screen coordinates.
    const QPoint centre = area.isEmpty() ? cell->rect().center() : area.center();
    cell->SetCrossPoint(centre.x(), centre.y());
    layout.m_ptCursor = cell->mapToGlobal(centre);
    layout.m_pReferenceCell = cell;
    // Comes last, because the sync reads the cross point that was just set on the cell.
    SyncSeriesToReferencePoint(series);
}

void CUIStudyViewer::RefreshCrossReference()
{
    if (m_status.m_nViewMode != 30)
        return;
    // A negative index means that no series has cast lines yet; the view is then only redrawn.
    if (m_status.m_crossRefLayout.m_nLineSourceSeries >= 0)
        UpdateCrossLinesFromSeries(m_status.m_crossRefLayout.m_nLineSourceSeries);
    Redraw();
}

// Adds the cross lines to the base class's selection. A null series, as passed for toolbar clicks,
// leaves the lines alone, and the base class decides the result in either case.
bool CUIStudyViewer::SelectInstance(unsigned flags, CUISeriesBase *series, CUIInstanceBase *cell)
{
    if (m_status.m_nViewMode == 30 && series) {
        const int s = GetSeriesIndexOfCell(cell);
        if (s >= 0)
            UpdateCrossLinesFromSeries(s);
    }
    return CUIStudyBase::SelectInstance(flags, series, cell);
}

// --- what the cells read ---

bool CUIStudyViewer::IsCrossReferenceLinesOn() const
{
    return m_status.m_crossRefLayout.m_bAllLines != 0;
}

bool CUIStudyViewer::IsSecondCrossReferenceOn() const
{
    return m_status.m_crossRefLayout.m_b3DCursor != 0;
}

int CUIStudyViewer::GetCrossReferenceSubMode() const
{
    return m_status.m_crossRefLayout.m_b3DCursor ? 1 : 0;
}

int CUIStudyViewer::GetCurrentSourceIndex() const
{
    return m_status.m_crossRefLayout.m_nLineSourceSeries;
}

// The cursor flag lives in the layout status apart from the view mode, so the mode is tested too.
// IsSecondCrossReferenceOn reports the bare flag.
int CUIStudyViewer::Get3DCursorState() const
{
    return m_status.m_nViewMode == 30 && m_status.m_crossRefLayout.m_b3DCursor ? 1 : 0;
}

QPoint CUIStudyViewer::GetCrossScreenPoint() const
{
    return m_status.m_crossRefLayout.m_ptCursor;
}

// Only stores the screen position. It moves no series; that is left to SyncSeriesToReferencePoint.
void CUIStudyViewer::SetCrossScreenPoint(QPoint point)
{
    m_status.m_crossRefLayout.m_ptCursor = point;
}

// Each step checks its own switch, the first m_bShowCrossLines and the second m_b3DCursor, so the
// call is harmless when either is off.
void CUIStudyViewer::UpdateCrossReferenceLines(int series)
{
    UpdateCrossLinesFromSeries(series);
    SyncSeriesToReferencePoint(series);
}
