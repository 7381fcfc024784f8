#pragma once

// Qt
#include <QPointF>

// One cross-reference line: where the plane of another image cuts the image of a cell. The
// study viewer computes it (ComputeCrossLine) in the image frame of the cell's instance
// (x along the row, y counted up from the last row); the cell turns it with the image.
struct _CROSS_LINE_DATA_ {
    int seriesIndex = -1; // the image group the line was computed for; -1 unset
    int frameIndex = -1;  // -1: the instance itself, else the index in its frame list
    QPointF first {-1, -1};
    QPointF second {-1, -1};

    void Reset() { *this = _CROSS_LINE_DATA_(); }
    // Both end points exactly (0,0): a line the transforms leave alone.
    bool IsEmpty() const { return first == QPointF(0, 0) && second == QPointF(0, 0); }
    bool operator==(const _CROSS_LINE_DATA_ &) const = default;
};
