#pragma once

// std
#include <vector>
// Qt
#include <QLineF>
// Local
#include "anno/core/anno_geometry.h"
#include "platform/recording_graphics.h"

// Helpers of the line, grid and curve tests.
namespace linetest {

// A 600 x 400 display showing an image of (600 / zoom) x (400 / zoom) pixels.
inline platform::Rect display()
{
    return platform::Rect(0, 0, 600, 400);
}
inline platform::Rect imageAt(double zoom)
{
    return platform::Rect(0, 0, int(600 / zoom), int(400 / zoom));
}
// The image point shown at a display point.
inline QPoint img(QPoint screen, const platform::Rect &d = display(), const platform::Rect &i = imageAt(1))
{
    return annogeometry::ScreenToImagePoint(screen.x(), screen.y(), d, i);
}
inline std::vector<QLineF> linesOf(const platform::RecordingGraphics &g)
{
    std::vector<QLineF> lines;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Line))
        lines.emplace_back(p.points[0], p.points[1]);
    return lines;
}

} // namespace linetest
