#pragma once

// Qt
#include <QPoint>
#include <QPointF>
// Local
#include "platform/rect.h"

// The arithmetic of the cell's mouse drags as free functions. Deltas are client pixels since
// the last mouse point; y grows downward.
namespace cellinteraction {

struct Window {
    float low = 0;
    float high = 0;
};

struct DragKeys {
    bool shift = false;
    bool control = false; // upper bound only
    bool alt = false;     // lower bound only
};

// One move of a window/level drag in mode 1 (both), 2 (upper bound) or 3 (lower bound) on
// data of bitsStored bits whose smallest possible value is offset (0 for stored values, the
// rescaled minimum for data after a modality transformation): moving right widens the
// window, moving down lowers its centre.
Window dragWindow(Window window, unsigned bitsStored, QPoint delta, int mode, DragKeys keys, double offset = 0);

// The bits a drag counts with for samples spanning [lowest, highest]: enough for the span,
// at least 8.
unsigned valueBits(double lowest, double highest);

// One move of a zoom drag: moving down zooms out; kept within 0.1..20.
double dragZoom(double zoom, int dy, bool shift);

// The pan offset change of a move (image pixels at zoom 1), unrounded, so that the image
// moves with the pointer: axisScale is the cell's screen pixels per image pixel along x and y.
QPointF panStep(QPoint delta, QPointF axisScale, double zoom);

// Direction from the centre to the point, degrees 0..360 (0 right, 90 down).
float dragDirection(QPoint point, QPoint centre);

// One move of a free-rotation drag started at lastPoint in a cell of the given client rect:
// circling the centre clockwise turns the image clockwise. Angles past +-360 wrap.
float dragRotation(float angle, QPoint delta, QPoint lastPoint, const platform::Rect &client, bool shift);

// A right-button motion becomes a window/level drag only past 3 pixels in x or y.
inline bool beyondClickSlop(QPoint delta)
{
    return delta.x() > 3 || delta.x() < -3 || delta.y() > 3 || delta.y() < -3;
}

} // namespace cellinteraction
