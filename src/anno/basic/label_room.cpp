// Self
#include "anno/basic/label_room.h"

// std
#include <algorithm>
#include <cmath>
namespace labelroom {

namespace {

QPointF unit(QPointF d)
{
    const double length = std::hypot(d.x(), d.y());
    // A vector too short to have a direction gives the null point, which the callers test for
    // instead of dividing by almost zero.
    return length > 1e-9 ? d / length : QPointF();
}

} // namespace

std::vector<QLineF> EllipseChords(const QRectF &box, int pieces)
{
    std::vector<QLineF> chords;
    if (box.isEmpty() || pieces < 3)
        return chords;
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    QPointF last(c.x() + rx, c.y());
    for (int i = 1; i <= pieces; ++i) {
        const double t = 2 * M_PI * i / pieces;
        const QPointF next(c.x() + rx * std::cos(t), c.y() + ry * std::sin(t));
        chords.emplace_back(last, next);
        last = next;
    }
    return chords;
}

double AngleArcRadius(QPointF v, QPointF p1, QPointF p2)
{
    // Rays of 40 and 100 give d = 80 and a radius of 20; from 60 upwards the shorter ray gives 30.
    const double d
        = 2 * std::min(std::hypot(p1.x() - v.x(), p1.y() - v.y()), std::hypot(p2.x() - v.x(), p2.y() - v.y()));
    return std::min(d, 120.0) / 4;
}

std::vector<QLineF> AngleArcChords(QPointF v, QPointF p1, QPointF p2, int pieces)
{
    std::vector<QLineF> chords;
    const double r = AngleArcRadius(v, p1, p2);
    if (r <= 0 || pieces < 1)
        return chords;
    const double a1 = std::atan2(p1.y() - v.y(), p1.x() - v.x());
    double sweep = std::atan2(p2.y() - v.y(), p2.x() - v.x()) - a1;
    // Brings the difference to the short way round: from 170 to -170 degrees it is -340, which
    // becomes +20.
    while (sweep > M_PI)
        sweep -= 2 * M_PI;
    while (sweep < -M_PI)
        sweep += 2 * M_PI;
    QPointF last = v + r * QPointF(std::cos(a1), std::sin(a1));
    for (int i = 1; i <= pieces; ++i) {
        const double t = a1 + sweep * i / pieces;
        const QPointF next = v + r * QPointF(std::cos(t), std::sin(t));
        chords.emplace_back(last, next);
        last = next;
    }
    return chords;
}

QPointF BesideAngle(QPointF v, QPointF e1, QPointF e2, QSizeF size, const annogeometry::LabelScene &scene)
{
    // Unit vectors make the sum bisect the angle whatever the lengths of the rays; opposite rays
    // cancel out and leave no direction.
    const QPointF u1 = unit(e1 - v), u2 = unit(e2 - v);
    QPointF inward = unit(u1 + u2);
    if (inward.isNull()) {
        // A straight angle: across the line, on the side above it.
        inward = QPointF(-u1.y(), u1.x());
        // Screen y grows downwards, so a positive y points below and is turned round. On an
        // upright line the right side is chosen.
        if (inward.y() > 0 || (inward.y() == 0 && inward.x() < 0))
            inward = -inward;
    }
    return annogeometry::LabelPlaceBeside(v, inward, size, scene, AngleArcRadius(v, e1, e2));
}

QPointF BesideLine(QPointF a, QPointF b, QSizeF size, const annogeometry::LabelScene &scene)
{
    // The normal is (dy, -dx). Drawn from (0, 0) to (10, 0) it points up; drawn backwards it
    // points down and is flipped, so the drawing order does not move the label. Two equal ends
    // take straight up.
    QPointF across = unit(QPointF(b.y() - a.y(), a.x() - b.x()));
    if (across.isNull())
        across = QPointF(0, -1);
    // Above the line on the screen; right of an upright one.
    if (across.y() > 1e-9 || (std::abs(across.y()) <= 1e-9 && across.x() < 0))
        across = -across;
    return annogeometry::LabelPlaceBeside((a + b) / 2, across, size, scene, 0);
}

} // namespace labelroom
