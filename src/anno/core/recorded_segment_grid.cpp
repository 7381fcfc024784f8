// Self
#include "anno/core/recorded_segment_grid.h"

// std
#include <algorithm>
#include <cmath>

namespace {

// Cells no smaller than this (display pixels): a segment touches points up to a few pixels off.
constexpr double kLeastCell = 2.0;

} // namespace

RecordedSegmentGrid::RecordedSegmentGrid(const std::vector<QPointF> &points, const QRectF &area, float boxMargin,
                                         float lineReach, size_t queries)
    : m_points(points)
    , m_margin(std::max(0.0, double(boxMargin)))
    , m_reach(std::max(0.0, double(lineReach)))
{
    const bool finiteArea = std::isfinite(area.left()) && std::isfinite(area.top()) && std::isfinite(area.right())
                         && std::isfinite(area.bottom());
    if (points.size() < 2 || !finiteArea || area.width() < 0 || area.height() < 0)
        return;
    // A point that is not a number touches everything by the caller's test: no grid then, and
    // every look-up is the caller's over the whole list.
    if (std::any_of(points.begin(), points.end(),
                    [](const QPointF &p) { return !std::isfinite(p.x()) || !std::isfinite(p.y()); }))
        return;
    m_area = area;
    const size_t segments = points.size() - 1;
    // About two cells per segment and look-up, as square as the area allows, none thinner than
    // the area's length over that count.
    const double w = std::max(1.0, area.width()), h = std::max(1.0, area.height());
    const double cells = double(std::clamp<size_t>(2 * (segments + queries), 16, size_t(1) << 20));
    double cell = std::max({std::sqrt(w * h / cells), std::max(w, h) / cells, kLeastCell});
    // Long segments across many cells: coarser cells, so that what the grid holds stays in
    // proportion to the segments and look-ups, whatever their lengths.
    const size_t mostEntries = 16 * (segments + queries) + 4096;
    while (!layOut(cell, mostEntries))
        cell *= 2;
}

bool RecordedSegmentGrid::covers(int x, int y) const
{
    return m_columns > 0 && x >= m_area.left() && x <= m_area.right() && y >= m_area.top() && y <= m_area.bottom();
}

std::span<const uint32_t> RecordedSegmentGrid::near(int x, int y) const
{
    const int column = std::clamp(int(std::floor((x - m_area.left()) / m_cell)), 0, m_columns - 1);
    const int row = std::clamp(int(std::floor((y - m_area.top()) / m_cell)), 0, m_rows - 1);
    const size_t cell = size_t(row) * size_t(m_columns) + size_t(column);
    return std::span<const uint32_t>(m_entries.data() + m_starts[cell], m_starts[cell + 1] - m_starts[cell]);
}

template<class Visit> bool RecordedSegmentGrid::forEachCell(size_t j, Visit &&visit) const
{
    const QPointF a = m_points[j], b = m_points[j + 1];
    // The segment's box widened by the margin (and a pixel more for the caller's rounding),
    // within the area.
    const double x0 = std::max(std::min(a.x(), b.x()) - m_margin - 1, m_area.left());
    const double x1 = std::min(std::max(a.x(), b.x()) + m_margin + 1, m_area.right());
    const double y0 = std::max(std::min(a.y(), b.y()) - m_margin - 1, m_area.top());
    const double y1 = std::min(std::max(a.y(), b.y()) + m_margin + 1, m_area.bottom());
    if (x0 > x1 || y0 > y1)
        return true;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // Along a row of cells the strip about the line spans, at a given height, reach / |sin| of
    // its slope on either side of the line.
    const double across = dy != 0 ? dx / dy : 0;
    const double half = dy != 0 ? m_reach * std::hypot(dx, dy) / std::fabs(dy) : 0;
    const bool followsLine = dy != 0 && std::isfinite(across) && std::isfinite(half);
    const auto rowOf = [this](double y) { return std::clamp(int(std::floor((y - m_area.top()) / m_cell)), 0, m_rows - 1); };
    const auto columnOf = [this](double x) {
        return std::clamp(int(std::floor((x - m_area.left()) / m_cell)), 0, m_columns - 1);
    };
    for (int row = rowOf(y0), last = rowOf(y1); row <= last; ++row) {
        double from = x0, to = x1;
        if (followsLine) {
            const double top = std::max(y0, m_area.top() + row * m_cell);
            const double bottom = std::min(y1, m_area.top() + (row + 1) * m_cell);
            const double xa = a.x() + (top - a.y()) * across, xb = a.x() + (bottom - a.y()) * across;
            from = std::max(from, std::min(xa, xb) - half);
            to = std::min(to, std::max(xa, xb) + half);
            if (from > to)
                continue;
        }
        const size_t base = size_t(row) * size_t(m_columns);
        for (int column = columnOf(from), end = columnOf(to); column <= end; ++column) {
            if (!visit(base + size_t(column)))
                return false;
        }
    }
    return true;
}

bool RecordedSegmentGrid::layOut(double cell, size_t mostEntries)
{
    m_cell = cell;
    m_columns = std::max(1, int(std::ceil(std::max(1.0, m_area.width()) / cell)));
    m_rows = std::max(1, int(std::ceil(std::max(1.0, m_area.height()) / cell)));
    const size_t cells = size_t(m_columns) * size_t(m_rows);
    m_starts.assign(cells + 1, 0);
    size_t entries = 0;
    const size_t segments = m_points.size() - 1;
    for (size_t j = 0; j < segments; ++j) {
        const bool within = forEachCell(j, [&](size_t c) {
            ++m_starts[c + 1];
            return ++entries <= mostEntries;
        });
        // One cell holds every segment at most once, so one cell is always laid out.
        if (!within && cells > 1) {
            m_columns = m_rows = 0;
            m_starts.clear();
            return false;
        }
    }
    for (size_t c = 0; c < cells; ++c)
        m_starts[c + 1] += m_starts[c];
    m_entries.assign(m_starts.back(), 0);
    std::vector<uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    for (size_t j = 0; j < segments; ++j) {
        forEachCell(j, [&](size_t c) {
            m_entries[next[c]++] = uint32_t(j);
            return true;
        });
    }
    return true;
}
