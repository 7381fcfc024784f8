/*
 * Cuts a study window's free area into cell rectangles, works out which page or strip shows which
 * cell, and picks grids for the display filter and the mouse wheel. Nothing is stored between
 * calls, so each result depends on the arguments alone. The page functions count in steps of
 * cells, as PageStep gives them, and the strip indexes rely on the order in which CalcCellArea
 * emits its cells: monitor by monitor, row by row.
 */
#include "view/layout/study_layout_geometry.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "app/image_layouts.h"

namespace studylayout {

namespace {

bool centreInside(const platform::Rect &pane, const platform::Rect &strip)
{
    return strip.contains(pane.center());
}

// The ceiling of a / b in floating point, truncated to an integer, as the page texts count.
int ceilDiv(int a, int b)
{
    // Rounds towards positive infinity, so -3 / 4 gives 0 but -5 / 4 gives -1; callers therefore
    // clamp at 0 and turn away a zero divisor beforehand.
    return int(std::ceil(double(a) / double(b)));
}

} // namespace

CellAreaLayout CalcCellArea(const CellAreaInput &input)
{
    CellAreaLayout out;
    out.grid = input.grid;
    if (input.grid.columns < 1)
        return out;
    if (input.grid.rows < 1) {
        out.grid.rows = 1;
        return out;
    }
    const int rows = input.grid.rows;
    const int columns = input.grid.columns;

    platform::Rect area = input.area;
    if (input.client.width() > input.nominalCell.width())
        area.left += 1;
    if (input.client.height() > input.nominalCell.height())
        area.bottom -= 1;

    const int n = std::max(1, input.monitors);
    std::array<platform::Rect, 3> panes {};
    // With one monitor the panes stay empty, so every loop below skips them.
    if (n > 1)
        panes = input.panes;
    // The side band is added here and taken off the first monitor again below; with a single
    // monitor the two cancel and the width is the area's own.
    int total = area.width() + input.sideBandWidth;
    int origin = 0;
    for (const platform::Rect &pane : panes) {
        if (pane.isEmpty())
            continue;
        total += pane.width();
        origin = std::min(origin, pane.left);
    }
    const int share = total / n;

    std::vector<platform::Rect> strips(static_cast<size_t>(n));
    std::vector<int> widths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const platform::Rect strip(origin + i * share, area.top, origin + i * share + share, area.bottom);
        int width = share;
        // For two monitors, an area 0..1700 and a pane at -300..0, the total is 2000 and the share
        // 1000. The strips are -300..700 and 700..1700, and the pane's centre lies in the first,
        // which leaves widths of 700 and 1000.
        for (const platform::Rect &pane : panes) {
            if (!pane.isEmpty() && centreInside(pane, strip))
                width -= pane.width();
        }
        if (i == 0)
            width -= input.sideBandWidth;
        strips[size_t(i)] = strip;
        widths[size_t(i)] = width;
    }

    // The strips' areas side by side, then each pane moves the edges it lies at: the areas
    // keep sharing their edges.
    std::vector<platform::Rect> monitorAreas(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        platform::Rect r = area;
        // Areas are chained from the area's left edge by width, not placed at their strips,
        // because a strip may begin under a pane outside the window.
        r.left = j == 0 ? area.left : monitorAreas[size_t(j - 1)].right;
        r.right = r.left + widths[size_t(j)];
        monitorAreas[size_t(j)] = r;
    }
    // Integer division: 2 pixels for two monitors, 1 for three or four, 0 from five on.
    const int nudge = 4 / n;
    for (int j = 0; n > 1 && j < n; ++j) {
        platform::Rect &r = monitorAreas[size_t(j)];
        const platform::Rect &strip = strips[size_t(j)];
        const int stripCentre = strip.center().x();
        for (const platform::Rect &pane : panes) {
            if (pane.isEmpty())
                continue;
            const bool paneLeft = pane.center().x() < stripCentre;
            if (centreInside(pane, strip)) {
                if (paneLeft)
                    r.right -= nudge;
                else
                    r.left += nudge;
            } else if (paneLeft) {
                r.left -= nudge;
            } else {
                r.right += nudge;
            }
        }
    }

    out.cells.reserve(size_t(rows) * size_t(columns) * size_t(n));
    for (const platform::Rect &r : monitorAreas) {
        const int cw = r.width() / columns;
        const int ch = r.height() / rows;
        const int rw = r.width() % columns;
        const int rh = r.height() % rows;
        // Overwritten on each pass, so the last monitor's step remains.
        out.cellSize = QSize(cw, ch);
        int y = r.top;
        for (int k = 0; k < rows; ++k) {
            // Leftover pixels go one each to the first rows, and likewise to the columns: a width
            // of 11 in 3 columns gives 4, 4 and 3, with no gap at the end.
            const int bottom = y + ch + (k < rh ? 1 : 0);
            int x = r.left;
            for (int l = 0; l < columns; ++l) {
                const int right = x + cw + (l < rw ? 1 : 0);
                out.cells.emplace_back(x, y, right, bottom);
                x = right;
            }
            y = bottom;
        }
    }
    out.ok = true;
    return out;
}

int PageStep(Grid grid, bool pageByScreen)
{
    return pageByScreen ? grid.rows * grid.columns : grid.columns;
}

int LastPage(int count, int rectCount, int step)
{
    if (step < 1)
        return 0;
    // 9 cells in 4 rectangles with step 2 give ceil(5 / 2) = 3; that page starts at index 6 and is
    // only partly filled.
    return std::max(0, ceilDiv(count - rectCount, step));
}

int FirstIndexOfPage(int page, int step)
{
    return page * step;
}

int PageShowingIndex(int index, int rectCount, int step)
{
    if (step < 1)
        return 0;
    // Index 5 with 4 rectangles and step 2 gives ceil(2 / 2) = 1, the page that holds cells 2 to
    // 5.
    return std::max(0, ceilDiv(index - rectCount + 1, step));
}

int PageOfIndex(int index, int step, int lastPage)
{
    if (step < 1 || index < 0)
        return 0;
    // The upper bound is raised to 0 because std::clamp needs its bounds in order.
    return std::clamp(index / step, 0, std::max(0, lastPage));
}

std::vector<int> StripCellIndexes(int strip, int rectCount, int monitors, Grid grid, bool verticalScroll)
{
    std::vector<int> out;
    if (monitors < 1 || grid.rows < 1 || grid.columns < 1)
        return out;
    // With 2 x 3 grids on two monitors (12 rectangles, 6 each), vertical strip 4 is column 1 of
    // the second monitor, cells 7 and 10; horizontal strip 1 is cells 3, 4, 5, 9, 10 and 11.
    const int perMonitor = rectCount / monitors;
    if (verticalScroll) {
        for (int j = 0; j < grid.rows; ++j)
            out.push_back(perMonitor * (strip / grid.columns) + j * grid.columns + strip % grid.columns);
    } else {
        for (int k = 0; k < monitors; ++k) {
            for (int c = 0; c < grid.columns; ++c)
                out.push_back(c + perMonitor * k + strip * grid.columns);
        }
    }
    return out;
}

Grid FilterGrid(int marked, bool landscape)
{
    // Landscape puts the larger count in the columns: 5 marked cells give 2 rows of 3, in portrait
    // 3 rows of 2.
    const auto shaped = [landscape](int small, int large) {
        return landscape ? Grid {small, large} : Grid {large, small};
    };
    if (marked == 1)
        return {1, 1};
    if (marked <= 2)
        return shaped(1, 2);
    if (marked <= 4)
        return {2, 2};
    if (marked <= 6)
        return shaped(2, 3);
    if (marked <= 9)
        return {3, 3};
    return {4, 4};
}

int ClampGridValue(int value)
{
    return std::clamp(value, 1, 10);
}

std::optional<Grid> WheelGridPreset(const std::vector<_COMMON_IMAGE_LAYOUT_DATA_> &presets, Grid current, int delta)
{
    if (delta == 0 || presets.empty())
        return std::nullopt;
    const auto valid = [](const _COMMON_IMAGE_LAYOUT_DATA_ &p) { return p.Rows != 0 && p.Columns != 0; };
    const auto found = std::find_if(presets.begin(), presets.end(), [&](const _COMMON_IMAGE_LAYOUT_DATA_ &p) {
        return p.Rows == current.rows && p.Columns == current.columns;
    });
    const _COMMON_IMAGE_LAYOUT_DATA_ *chosen = nullptr;
    if (delta < 0) {
        // The end test must come before the entry is read. A current grid that is missing from the
        // list, or is its last entry, leads to the last preset.
        if (found != presets.end() && found + 1 != presets.end() && valid(*(found + 1)))
            chosen = &*(found + 1);
        else
            chosen = &presets.back();
    } else {
        if (found != presets.end() && found != presets.begin() && valid(*(found - 1)))
            chosen = &*(found - 1);
        else
            chosen = &presets.front();
    }
    if (!valid(*chosen))
        return std::nullopt;
    return Grid {chosen->Rows, chosen->Columns};
}

QString FillNumbers(QString text, std::initializer_list<int> numbers)
{
    int from = 0;
    for (int value : numbers) {
        const int at = text.indexOf(QLatin1String("%d"), from);
        if (at < 0)
            break;
        const QString number = QString::number(value);
        text.replace(at, 2, number);
        // The search resumes behind the inserted digits. Surplus numbers are dropped, and surplus
        // "%d" marks stay in the text.
        from = at + int(number.size());
    }
    return text;
}

} // namespace studylayout
