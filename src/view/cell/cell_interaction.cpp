/*
 * Turns mouse movements into new view values: window bounds, zoom, pan, direction and rotation
 * angle. Nothing is remembered between calls: the caller passes the current value with the
 * movement and keeps the result for the next one.
 */
#include "view/cell/cell_interaction.h"

// std
#include <algorithm>
#include <cmath>

namespace cellinteraction {

// Speed and limits grow with the value range k = 2^bits; s is 1 at 12 bits. There 10 pixels move a
// single bound by 40, at 8 bits by trunc(2.5) = 2. If both bounds are singled out, say alt in mode
// 2, both move.
Window dragWindow(Window w, unsigned bits, QPoint d, int mode, DragKeys keys, double offset)
{
    const double k = std::ldexp(1.0, int(std::min(bits, 31u)));
    const double s = k / 4096.0;
    const auto clampLow = [k, offset](double v) { return float(std::clamp(v, offset - k, offset + k - 1)); };
    const auto clampHigh = [k, offset](double v) { return float(std::clamp(v, offset, offset + 2 * k - 1)); };
    const bool lowerOnly = keys.alt || mode == 3;
    const bool upperOnly = keys.control || mode == 2;
    if (upperOnly && !lowerOnly) {
        w.high = clampHigh(w.high + (keys.shift ? d.x() : std::trunc(d.x() * 4.0 * s)));
    } else if (lowerOnly && !upperOnly) {
        w.low = clampLow(w.low + (keys.shift ? d.y() : std::trunc(d.y() * 4.0 * s)));
    } else {
        double m = bits == 8 ? 3.0 : 2.0;
        if (keys.shift)
            m = 1.0;
        // At 12 bits, 1000..2000 dragged by (10, 5) gets centre 1490 and width 1020, so 980..2000.
        const double centre = (double(w.high) + w.low) / 2 - d.y() * m * s;
        const double width = (double(w.high) - w.low) + d.x() * m * s;
        w.high = clampHigh(centre + width / 2);
        w.low = clampLow(centre - width / 2);
    }
    // Bounds that crossed are parted by moving the lower one, whichever was dragged.
    if (w.low > w.high)
        w.low = w.high - 1;
    return w;
}

// A span of 4095 gives 12 bits, 4096 gives 13; the count stops at 32.
unsigned valueBits(double lowest, double highest)
{
    unsigned bits = 8;
    while (bits < 32 && std::ldexp(1.0, int(bits)) - 1 < highest - lowest)
        ++bits;
    return bits;
}

// 10 pixels down take 1.0 to 0.8, with shift to 0.95.
double dragZoom(double zoom, int dy, bool shift)
{
    zoom -= shift ? dy * 0.01 / 2 : dy * 2 * 0.01;
    return std::clamp(zoom, 0.1, 20.0);
}

QPointF panStep(QPoint d, QPointF scale, double zoom)
{
    // calcImageRect divides the pan by the zoom again: 30 pixels at scale 2 and zoom 3 give 45,
    // shown as 45 / 3 * 2 = 30. An unusable scale gives no step.
    const auto step = [zoom](int move, double s) { return s > 0 && std::isfinite(s) ? move / s * zoom : 0.0; };
    return QPointF(step(d.x(), scale.x()), step(d.y(), scale.y()));
}

float dragDirection(QPoint p, QPoint c)
{
    float a = float(std::atan2(double(p.y() - c.y()), double(p.x() - c.x())) * 57.29577951308232);
    if (a < 0)
        a += 360;
    return a;
}

float dragRotation(float angle, QPoint d, QPoint last, const platform::Rect &client, bool shift)
{
    const double step = shift ? 0.01 : 0.2;
    const double dy = d.y() * step, dx = d.x() * step;
    const int hw = client.width() / 2, hh = client.height() / 2;
    const platform::Rect topLeft(client.left, client.top, client.left + hw, client.top + hh);
    const platform::Rect topRight(client.left + hw, client.top, client.right, client.top + hh);
    const platform::Rect bottomLeft(client.left, client.top + hh, client.left + hw, client.bottom);
    const platform::Rect bottomRight(client.left + hw, client.top + hh, client.right, client.bottom);
    const platform::Rect leftHalf(client.left, client.top, client.left + hw, client.bottom);
    const platform::Rect rightHalf(client.left + hw, client.top, client.right, client.bottom);
    // With the sign flip for the left half below, clockwise motion raises the angle in each
    // quadrant: (10, 5) at the top right adds 2 + 1 = 3 degrees.
    double r = dy;
    if (topLeft.contains(last) && !topRight.contains(last))
        r -= dx;
    if (topRight.contains(last) && !topLeft.contains(last))
        r += dx;
    if (bottomLeft.contains(last) && !bottomRight.contains(last))
        r += dx;
    if (bottomRight.contains(last) && !bottomLeft.contains(last))
        r -= dx;
    double a = angle;
    if (leftHalf.contains(last) && !rightHalf.contains(last))
        a -= r;
    if (rightHalf.contains(last) && !leftHalf.contains(last))
        a += r;
    // Past a whole turn the angle goes on from the same place instead of jumping back to 0.
    if (a > 360 || a < -360)
        a = std::fmod(a, 360.0);
    return float(a);
}

} // namespace cellinteraction
