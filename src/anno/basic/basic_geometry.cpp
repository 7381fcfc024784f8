// Self
#include "anno/basic/basic_geometry.h"

// std
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace basicgeo {

namespace {

constexpr double kPi = 3.141592; // the turns of stored annotations were made with it

int trunc(double v)
{
    return int(v);
}

} // namespace

std::vector<QPoint> BoxFromCorners(QPoint first, QPoint second)
{
    return {first, QPoint(second.x(), first.y()), QPoint(first.x(), second.y()), second};
}

bool AddBoxPoint(std::vector<QPoint> &points, QPoint p)
{
    if (points.empty()) {
        points.push_back(p);
        return true;
    }
    if (points.size() == 1) {
        points = BoxFromCorners(points[0], p);
        return true;
    }
    points.clear();
    return false;
}

bool IsBoxLargerThan(const std::vector<QPoint> &points, int toleranceX, int toleranceY)
{
    return points.size() == 4 && std::abs(points[0].x() - points[3].x()) > toleranceX
        && std::abs(points[0].y() - points[3].y()) > toleranceY;
}

std::optional<QPoint> FixedBoxCorner(const std::vector<QPoint> &points, int selected)
{
    if (points.size() == 1)
        return points[0];
    if (points.size() == 4 && selected >= 0 && selected <= 3)
        return points[size_t(3 - selected)];
    return std::nullopt;
}

void FlipBox(std::vector<QPoint> &points, bool vertical, int width, int height)
{
    if (points.size() != 4)
        return;
    for (QPoint &p : points) {
        if (vertical)
            p.setY(height - p.y());
        else
            p.setX(width - p.x());
    }
    const int left = std::min(points[0].x(), points[3].x());
    const int right = std::max(points[0].x(), points[3].x());
    const int top = std::min(points[0].y(), points[3].y());
    const int bottom = std::max(points[0].y(), points[3].y());
    points = BoxFromCorners(QPoint(left, bottom), QPoint(right, top));
}

void TurnBox(std::vector<QPoint> &points, bool direction, int width, int height)
{
    if (points.size() != 4)
        return;
    const double t = (direction ? -90.0 : 90.0) * kPi / 180.0;
    const QPoint p0 = points[0];
    const QPoint p3 = points[3];
    const int w = std::abs(p3.x() - p0.x());
    const int h = std::abs(p3.y() - p0.y());
    const double mx = (p0.x() + p3.x()) * 0.5 - width * 0.5;
    const double my = (p0.y() + p3.y()) * 0.5 - height * 0.5;
    const int cx = trunc(std::cos(t) * mx - std::sin(t) * my + height * 0.5 + 0.5);
    const int cy = trunc(std::sin(t) * mx + std::cos(t) * my + width * 0.5 + 0.5);
    const QPoint first(cx - trunc(w * 0.5), cy + trunc(h * 0.5));
    const int w2 = 2 * std::abs(cx - first.x());
    const int h2 = 2 * std::abs(cy - first.y());
    points = BoxFromCorners(first, QPoint(first.x() + w2, first.y() - h2));
}

platform::Rect NormalizedBox(QPoint a, QPoint b)
{
    return platform::Rect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                          std::max(a.y(), b.y()));
}

QPolygon BoxSides(const platform::Rect &r)
{
    return QPolygon({QPoint(r.left, r.top), QPoint(r.right, r.top), QPoint(r.right, r.bottom), QPoint(r.left, r.bottom),
                     QPoint(r.left, r.top)});
}

double ArrowHeadSize(const platform::Rect &display, const platform::Rect &image, int base)
{
    double size = base;
    if (image.width() > 0 && image.height() > 0) {
        const double zx = double(display.width()) / image.width();
        const double zy = double(display.height()) / image.height();
        size = std::max(double(base), base * std::min(zx, zy));
    }
    return size;
}

std::pair<QPoint, QPoint> ArrowHeadTips(int x0, int y0, int x1, int y1, double size)
{
    double dx = x1 - x0;
    double dy = y1 - y0;
    if (dx == 0)
        dx = 1e-6;
    if (dy == 0)
        dy = -1e-6;
    double a = std::atan(dy / dx) * 57.29577951308232;
    if (a <= 0)
        a += 180;
    a -= (y1 - y0 > 0) ? 360 : 180;
    const auto tip = [&](double degrees) {
        const double b = degrees * kPi / 180.0;
        return QPoint(trunc(x1 - std::cos(b) * size + 0.5), trunc(y1 - std::sin(b) * size + 0.5));
    };
    return {tip(a - 25), tip(a + 25)};
}

std::vector<QPoint> ShutterRectPoints(QPoint first, QPoint second)
{
    const int x0 = first.x(), y0 = first.y(), x1 = second.x(), y1 = second.y();
    return {first,
            QPoint(x1, y0),
            QPoint(x0, y1),
            second,
            QPoint((x1 + x0) / 2, y0),
            QPoint(x0, (y0 + y1) / 2),
            QPoint(x1, (y0 + y1) / 2),
            QPoint((x0 + x1) / 2, y1)};
}

std::optional<std::pair<QPoint, QPoint>> ShutterRectDrag(const std::vector<QPoint> &points, int selected,
                                                         QPoint current)
{
    if (points.size() == 1 && selected < 0)
        return std::make_pair(points[0], current);
    if (points.size() != 8 || selected < 0 || selected > 7)
        return std::nullopt;
    switch (selected) {
    case 4:
        return std::make_pair(points[2], QPoint(points[1].x(), current.y()));
    case 5:
        return std::make_pair(points[3], QPoint(current.x(), points[0].y()));
    case 6:
        return std::make_pair(points[0], QPoint(current.x(), points[3].y()));
    case 7:
        return std::make_pair(points[1], QPoint(points[2].x(), current.y()));
    default:
        return std::make_pair(points[size_t(3 - selected)], current);
    }
}

platform::Path ShutterMask(const platform::Rect &display, const platform::Path &shape)
{
    platform::Path mask(platform::FillMode::Alternate);
    mask.addRectangle(QRectF(display.left, display.top, display.width(), display.height()));
    for (const QPolygonF &figure : shape.flatten()) {
        if (figure.size() >= 3)
            mask.addPolygon(figure);
    }
    return mask;
}

void RotateAboutImageCentre(std::vector<QPoint> &points, double angle, int width, int height)
{
    const double t = angle * kPi / 180.0;
    const float halfW = 0.5f * float(width);
    const float halfH = 0.5f * float(height);
    for (QPoint &p : points) {
        const double dx = p.x() - double(halfW);
        const double dy = p.y() - double(halfH);
        p = QPoint(trunc(std::cos(t) * dx - std::sin(t) * dy + halfH + 0.5),
                   trunc(std::sin(t) * dx + std::cos(t) * dy + halfW + 0.5));
    }
}

platform::Rect PointsBounds(const QPolygon &points)
{
    if (points.isEmpty())
        return {};
    const QRect r = points.boundingRect();
    return platform::Rect(r.left(), r.top(), r.right(), r.bottom());
}

} // namespace basicgeo
