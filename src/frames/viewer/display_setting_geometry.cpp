/*
 * Scales monitor rectangles down into a picture and draws custom rectangles at the scale of the
 * monitor they lie on. LayoutMonitors clears and fills the drawn monitors; LayoutCustomRects reads
 * them, and has them filled only while monitor 0 has no width. A caller whose picture changes size
 * must therefore clear or lay out the monitors anew before drawing custom rectangles.
 */
#include "frames/viewer/display_setting_geometry.h"

// std
#include <algorithm>

bool LayoutMonitors(const DisplayRects &monitors, QSize client, DrawnRects &drawn)
{
    if (client.width() <= 0 || client.height() <= 0)
        return false;
    int n = 0;
    for (const platform::Rect &monitor : monitors)
        n += monitor.isEmpty() ? 0 : 1;
    // The reference: the last monitor wider than monitor 0, or the last one taller, whichever
    // measure is larger.
    int wider = 0, taller = 0;
    for (int k = 0; k < n; ++k) {
        if (monitors[k].width() > monitors[0].width())
            wider = k;
        if (monitors[k].height() > monitors[0].height())
            taller = k;
    }
    const platform::Rect &reference = monitors[wider].width() > monitors[taller].height() ? monitors[wider] : monitors[taller];
    const double cellWidth = double(client.width()) / (n + 2);
    const double cellHeight = double(client.height()) / 3;
    drawn = DrawnRects();
    double total = 0, largest = 0;
    // Two 1920 by 1080 monitors at desktop x 0 and 1920 in a 400 by 300 client get cells of 400 /
    // 4 = 100 by 300 / 3 = 100. They land at x 0 and 100, and the offset (400 - 200) / 2 moves
    // them to 100 and 200.
    for (int k = 0; k < n; ++k) {
        const platform::Rect &m = monitors[k];
        const double w = cellWidth * m.width() / reference.width();
        const double h = cellHeight * m.height() / reference.height();
        drawn[k] = QRectF(m.left * w / m.width(), m.top * h / m.height(), w, h);
        total += w;
        largest = std::max(largest, h);
    }
    const QPointF offset((client.width() - total) / 2, (client.height() - largest) / 2);
    for (int k = 0; k < n; ++k)
        drawn[k].translate(offset);
    return true;
}

bool LayoutCustomRects(const DisplayRects &monitors, DrawnRects &drawnMonitors, const DisplayRects &custom,
                       QSize client, DrawnRects &drawnCustom, bool *laidOut)
{
    if (laidOut)
        *laidOut = false;
    if (client.width() <= 0 || client.height() <= 0)
        return false;
    if (drawnMonitors[0].width() == 0)
        LayoutMonitors(monitors, client, drawnMonitors);
    if (laidOut)
        *laidOut = true;
    drawnCustom = DrawnRects();
    bool allInside = true;
    for (int i = 0; i < 4; ++i) {
        const platform::Rect &r = custom[i];
        if (r.isEmpty())
            continue;
        const QPoint corners[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        double sx = 1, sy = 1;
        bool found = false;
        for (int k = 0; k < 4 && !found; ++k) {
            // An undrawn monitor would make the scale divide by zero.
            if (drawnMonitors[k].width() <= 0 || drawnMonitors[k].height() <= 0)
                continue;
            found = std::any_of(std::begin(corners), std::end(corners),
                                [&](const QPoint &corner) { return monitors[k].contains(corner); });
            if (found) {
                // sx is desktop units per drawn unit: a monitor 1920 wide drawn 100 wide gives
                // 19.2, and a rectangle 960 wide on it is then drawn 50 wide.
                sx = monitors[k].width() / drawnMonitors[k].width();
                sy = monitors[k].height() / drawnMonitors[k].height();
            }
        }
        if (!found)
            allInside = false;
        drawnCustom[i] = QRectF(r.left / sx, r.top / sy, r.width() / sx, r.height() / sy)
                             .translated(drawnMonitors[0].topLeft());
    }
    return allInside;
}
