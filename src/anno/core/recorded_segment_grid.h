#pragma once

// std
#include <cstdint>
#include <span>
#include <vector>
// Qt
#include <QPointF>
#include <QRectF>

// The segments between consecutive points of a recorded list (CAnnoEx::RecordedPointList),
// found by the display points they may touch: each segment is listed in the cells of a grid
// over an area that the strip about its line crosses within its box. A label that looks for a
// free place about its handle then tests the few segments near that place, not all of them:
// a collecting figure of many points records as many segments as it has points.
//
// Only a filter: a point "touches" a segment by the caller's own test; the grid lists every
// segment that may touch a point, and others besides. What it lists for a cell is in the
// order of the recorded list. Built for one drawing of numbered handles, on the user-interface
// thread; it refers to the points it was built over, which must not change while it is used.
class RecordedSegmentGrid {
public:
    // points: the recorded list. area: where the points to look up lie (display pixels).
    // boxMargin: how far past a segment's box a point it touches may lie on either axis;
    // lineReach: how far from its line. queries: about how many look-ups will follow, which
    // sizes the cells.
    RecordedSegmentGrid(const std::vector<QPointF> &points, const QRectF &area, float boxMargin, float lineReach,
                        size_t queries);

    // (x, y) lies in the area: near() answers for it.
    bool covers(int x, int y) const;
    // The segments (index j: from point j to point j + 1) that may touch (x, y), ascending;
    // (x, y) must be covered.
    std::span<const uint32_t> near(int x, int y) const;

private:
    // Calls visit(cell) for every cell the segment j may touch; false when visit stops it.
    template<class Visit> bool forEachCell(size_t j, Visit &&visit) const;
    // Lays out cells of about `cell` pixels over the area; false, nothing laid out, when the
    // segments' entries would pass `mostEntries`.
    bool layOut(double cell, size_t mostEntries);

    const std::vector<QPointF> &m_points;
    QRectF m_area;
    double m_margin = 0;
    double m_reach = 0;
    double m_cell = 1;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<uint32_t> m_starts;  // per cell, where its segments start in m_entries; one more at the end
    std::vector<uint32_t> m_entries; // the segments of every cell, cell after cell
};
