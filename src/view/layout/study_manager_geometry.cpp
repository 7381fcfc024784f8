/*
 * Places study windows on a manager's page, maps scroll positions to studies, and sizes the
 * picture and logo of an empty screen. CalcLayout first takes off margin and toolbar, then builds
 * monitor strips if there are several, and finally walks the grid. The functions share no state;
 * the cell count and step that the paging functions need are passed in by the caller.
 */
#include "view/layout/study_manager_geometry.h"

// std
#include <algorithm>
#include <cmath>

namespace studymanager {

namespace {

// One monitor's share: strip is the equal slice including panes, area the slice less its panes.
// Only the width of area is used for the cells.
struct Monitor {
    platform::Rect strip;
    platform::Rect area;
    bool holdsFirstPane = false;
};

bool containsCentre(const platform::Rect &strip, const platform::Rect &pane)
{
    const int x = (pane.left + pane.right) / 2;
    const int y = (pane.top + pane.bottom) / 2;
    // Right and bottom edges are excluded, so a centre on the edge between two strips counts for
    // the right one alone and a pane's width is taken off once at most.
    return x >= strip.left && x < strip.right && y >= strip.top && y < strip.bottom;
}

int ceilDiv(int numerator, int denominator)
{
    return int(std::ceil(double(numerator) / double(denominator)));
}

} // namespace

Layout CalcLayout(const LayoutInput &in)
{
    Layout out;
    if (in.rows < 1 || in.columns < 1)
        return out;
    platform::Rect area = in.client;
    area.deflate(in.margin, in.margin);
    if (in.toolbarHeight >= 0) {
        out.toolbar = area;
        out.toolbar.bottom = area.top + in.toolbarHeight;
        // A height of 0 still costs the one-pixel gap; only a negative height means no toolbar.
        area.top += in.toolbarHeight + 1;
    }

    const int monitors = std::max(1, in.monitors);
    std::vector<Monitor> strips;
    if (monitors > 1) {
        int total = area.width();
        int origin = area.left;
        for (const platform::Rect &pane : in.panes) {
            if (pane.isEmpty())
                continue;
            total += pane.width();
            origin = std::min(origin, pane.left);
        }
        const int w = total / monitors;
        for (int i = 0; i < monitors; ++i) {
            Monitor m;
            m.strip = platform::Rect(origin + i * w, area.top, origin + i * w + w, area.bottom);
            int width = w;
            for (size_t p = 0; p < in.panes.size(); ++p) {
                const platform::Rect &pane = in.panes[p];
                if (!pane.isEmpty() && containsCentre(m.strip, pane)) {
                    width -= pane.width();
                    m.holdsFirstPane = m.holdsFirstPane || p == 0;
                }
            }
            m.area = platform::Rect(m.strip.left, area.top, m.strip.left + width, area.bottom);
            strips.push_back(m);
        }
    }

    const int cw = area.width() / in.columns;
    const int ch = area.height() / in.rows;
    const int rw = area.width() % in.columns;
    const int rh = area.height() % in.rows;
    out.cellSize = QSize(cw, ch);
    // Four columns on two monitors give two per strip; three do not divide evenly, so all columns
    // then use the plain width cw. The strips exist only for several monitors, which this test
    // also ensures before they are indexed.
    const bool perMonitor = monitors > 1 && in.columns % monitors == 0;
    const bool nudge = perMonitor && !in.panes[0].isEmpty();
    int y = area.top;
    for (int k = 0; k < in.rows; ++k) {
        int x = area.left;
        int bottom = y;
        for (int l = 0; l < in.columns; ++l) {
            int width = cw;
            if (perMonitor) {
                const int n = in.columns / monitors;
                const Monitor &m = strips[size_t(l / n)];
                width = m.area.width() / n;
                if (nudge)
                    width += m.holdsFirstPane ? -(4 / monitors) : 4 / monitors;
            }
            const platform::Rect cell(x, y, x + width + (l < rw ? 1 : 0), y + ch + (k < rh ? 1 : 0));
            out.cells.push_back(cell);
            // The next cell starts at this right edge, so varying widths leave neither gaps nor
            // overlaps in a row.
            x = cell.right;
            bottom = cell.bottom;
        }
        y = bottom;
    }
    out.ok = true;
    return out;
}

PagePlacement PlaceStudies(int count, int cellCount, int step, int position)
{
    PagePlacement out;
    // 10 studies, 4 cells and step 2 give a last position of 3. Asking for 5 is cut to 3, the page
    // starts at study 6, and studies 6 to 9 get cells 0 to 3.
    out.lastPosition = step < 1 ? 0 : std::max(0, ceilDiv(count - cellCount, step));
    out.position = std::clamp(position, 0, out.lastPosition);
    out.first = out.position * std::max(0, step);
    out.cellOf.assign(size_t(std::max(0, count)), -1);
    int j = 0;
    for (int i = out.first; i < count && j < cellCount; ++i, ++j)
        out.cellOf[size_t(i)] = j;
    return out;
}

int PositionShowing(int index, int cellCount, int step)
{
    if (step < 1)
        return 0;
    // Not clamped: index 6 with 4 cells and step 2 gives 2, index 1 gives -1.
    return ceilDiv(index - cellCount + 1, step);
}

LogoPlacement PlaceLogo(QSize area, QSize background, QSize logo, int screen)
{
    LogoPlacement out;
    const double W = area.width();
    const double H = area.height();
    if (background.width() > 0 && background.height() > 0) {
        // The larger ratio covers both directions: a 500 x 500 picture on 1000 x 500 is scaled by
        // 2 and overhangs 250 pixels above and below.
        double k = std::max(W / background.width(), H / background.height());
        if (screen != 0)
            k += 0.25 * screen;
        const double bw = background.width() * k;
        const double bh = background.height() * k;
        out.background = QRectF((W - bw) / 2, (H - bh) / 2, bw, bh);
    }
    if (logo.width() > 0 && logo.height() > 0) {
        double lw = logo.width();
        double lh = logo.height();
        if (lw > W) {
            // The height must be scaled before lw is overwritten, as it needs the old width.
            lh = lh * W / lw;
            lw = W;
        }
        out.logo = QRectF((W - lw) / 2, (H - lh) / 2, lw, lh);
    }
    return out;
}

} // namespace studymanager
