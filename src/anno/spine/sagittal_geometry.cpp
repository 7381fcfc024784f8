// Self
#include "anno/spine/sagittal_geometry.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/cubic_spline.h"

namespace geo = annogeometry;

namespace sagittal {

namespace {

QPointF mid(QPointF a, QPointF b)
{
    return (a + b) / 2;
}

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// The point at distance d from the middle of a-b on its normal (a.y - b.y, b.x - a.x), on the
// normal's side when plus is set; the middle itself for coincident points.
QPointF onMidNormal(QPointF a, QPointF b, double d, bool plus)
{
    const QPointF n(a.y() - b.y(), b.x() - a.x());
    const double l = length(n);
    if (!(l > 0))
        return mid(a, b);
    return mid(a, b) + (plus ? d : -d) * n / l;
}

// The point at arc length s along the polyline and the unit direction of its segment: the
// first segment whose end lies beyond s (at or beyond it when `reach` is set).
struct Station {
    QPointF point, direction;
};
std::optional<Station> stationAt(const std::vector<QPointF> &line, const std::vector<double> &start, double s,
                                 bool reach)
{
    for (size_t j = 0; j + 1 < line.size(); ++j) {
        const double l = start[j + 1] - start[j];
        if (!(l > 0))
            continue;
        const double end = start[j + 1];
        if (reach ? end >= s : end > s) {
            const QPointF d = (line[j + 1] - line[j]) / l;
            return Station {line[j] + (s - start[j]) * d, d};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QRectF> CircleRect(QPointF a, QPointF b, QPointF c)
{
    QRectF bounds;
    if (!geo::GetCircumcircleBoundsF(a, b, c, &bounds) || !geo::IsValidRectF(bounds))
        return std::nullopt;
    return bounds;
}

std::optional<QRectF> GetFirstHeadRect(const std::vector<QPointF> &p)
{
    return p.size() >= 3 ? CircleRect(p[0], p[1], p[2]) : std::nullopt;
}

std::optional<QRectF> GetSecondHeadRect(const std::vector<QPointF> &p)
{
    return p.size() >= 6 ? CircleRect(p[3], p[4], p[5]) : std::nullopt;
}

std::optional<QPointF> GetHipAxis(const std::vector<QPointF> &p)
{
    const std::optional<QRectF> first = GetFirstHeadRect(p), second = GetSecondHeadRect(p);
    if (!first || !second)
        return std::nullopt;
    return mid(first->center(), second->center());
}

bool IsMirrored(int rotateState)
{
    return rotateState == 1 || rotateState == 2 || rotateState == 5 || rotateState == 6;
}

void SwapIfMirrored(QPointF &a, QPointF &b, int rotateState)
{
    if (IsMirrored(rotateState))
        std::swap(a, b);
}

std::vector<QPointF> BuildSectionCurve(QPointF lowA, QPointF lowB, QPointF upA, QPointF upB, const Section &section)
{
    const QPointF low = mid(lowA, lowB), up = mid(upA, upB);
    const double unit = length(up - low) / section.vertebrae;
    // The normals point the screen's way round: the image frame turns the sides over.
    const QPointF lowControl = onMidNormal(lowA, lowB, section.lowerFactor * unit, true);
    const QPointF upControl = onMidNormal(upA, upB, section.upperFactor * unit, false);
    CCubicSpline spline;
    const QPointF controls[4] = {low, lowControl, upControl, up};
    if (!spline.Init(controls, 4))
        return {};
    spline.ComputeTangents();
    return spline.CurvePoints();
}

Curves BuildCurves(const std::vector<QPointF> &points, int rotateState, bool complete)
{
    Curves curves;
    const auto pair = [&](size_t i) {
        QPointF a = points[i], b = points[i + 1];
        if (complete)
            SwapIfMirrored(a, b, rotateState);
        return std::pair {a, b};
    };
    const size_t n = points.size();
    if (n >= 10) {
        const auto [a, b] = pair(6);
        const auto [c, d] = pair(8);
        curves.lumbar = BuildSectionCurve(a, b, c, d, kLumbarSection);
    }
    if (n >= 12) {
        const auto [c, d] = pair(8);
        const auto [e, f] = pair(10);
        curves.thoracic = BuildSectionCurve(c, d, e, f, kThoracicSection);
    }
    if (n >= 14) {
        const auto [e, f] = pair(10);
        const auto [g, h] = pair(12);
        curves.cervical = BuildSectionCurve(e, f, g, h, kCervicalSection);
    }
    return curves;
}

std::vector<std::optional<Box>> BuildCurveBoxes(const std::vector<QPointF> &curve, int count, double upperWidth,
                                                double lowerWidth, double gap)
{
    std::vector<std::optional<Box>> boxes(size_t(std::max(0, count)));
    // From the upper end down, without repeated samples.
    std::vector<QPointF> line;
    for (auto it = curve.rbegin(); it != curve.rend(); ++it) {
        if (line.empty() || line.back() != *it)
            line.push_back(*it);
    }
    if (line.size() < 2 || count < 1)
        return boxes;
    std::vector<double> start(line.size(), 0);
    for (size_t j = 1; j < line.size(); ++j)
        start[j] = start[j - 1] + length(line[j] - line[j - 1]);
    const double step = (start.back() - count * gap) / count;
    if (!(step > 0))
        return boxes;
    const auto halfWidth = [&](int i) {
        double w = upperWidth / 2;
        if (lowerWidth != 0)
            w += (lowerWidth / 2 - upperWidth / 2) / count * i;
        return w;
    };
    // Across the curve, to the patient's left of the downward direction d on an upright display.
    const auto across = [](QPointF d) { return QPointF(d.y(), -d.x()); };
    double previousEnd = 0;
    for (int i = 0; i < count; ++i) {
        double s = previousEnd != 0 ? previousEnd : i * step;
        double e = previousEnd + step;
        if (i != 0) {
            s += gap;
            e += gap;
        }
        previousEnd = e;
        const std::optional<Station> a = stationAt(line, start, s, false), b = stationAt(line, start, e, true);
        if (!a || !b)
            continue;
        const double wa = halfWidth(i), wb = halfWidth(i + 1);
        boxes[size_t(i)] = Box {a->point + wa * across(a->direction), a->point - wa * across(a->direction),
                                b->point - wb * across(b->direction), b->point + wb * across(b->direction)};
    }
    return boxes;
}

Boxes BuildVertebraBoxes(const Curves &curves, const std::vector<QPointF> &p, double gapScale)
{
    Boxes boxes;
    const auto width = [&](size_t i) { return i + 1 < p.size() ? length(p[i + 1] - p[i]) : 0.0; };
    const auto put = [&](const std::vector<std::optional<Box>> &block, int first) {
        for (size_t i = 0; i < block.size(); ++i)
            boxes[size_t(first) + i] = block[i];
    };
    if (!curves.cervical.empty())
        put(BuildCurveBoxes(curves.cervical, kCervical, width(12), width(10), 2 * gapScale), 0);
    if (!curves.thoracic.empty())
        put(BuildCurveBoxes(curves.thoracic, kThoracic, width(10), width(8), 5 * gapScale), kFirstThoracicBox);
    if (!curves.lumbar.empty())
        put(BuildCurveBoxes(curves.lumbar, kLumbar, width(8), width(6), 10 * gapScale), kFirstLumbarBox);
    return boxes;
}

std::optional<Box> GetVertebraCorners(const Boxes &boxes, int k, int rotateState)
{
    if (k < 0 || k >= kBoxCount || !boxes[size_t(k)])
        return std::nullopt;
    Box box = *boxes[size_t(k)];
    if (IsMirrored(rotateState)) {
        std::swap(box[0], box[1]);
        std::swap(box[2], box[3]);
    }
    return box;
}

std::optional<QPointF> GetVertebraCenter(const Boxes &boxes, int k, int rotateState)
{
    const std::optional<Box> box = GetVertebraCorners(boxes, k, rotateState);
    if (!box)
        return std::nullopt;
    return geo::GetBoundsF(box->data(), 4).center();
}

const char *VertebraLabel(int k)
{
    static constexpr const char *kLabels[kBoxCount] = {"C3", "C4", "C5", "C6",  "C7",  "T1",  "T2", "T3",
                                                       "T4", "T5", "T6", "T7",  "T8",  "T9",  "T10", "T11",
                                                       "T12", "L1", "L2", "L3", "L4", "L5"};
    return k >= 0 && k < kBoxCount ? kLabels[k] : "";
}

std::optional<QPointF> GetC2Centre(QPointF a, QPointF b, const Boxes &boxes, int rotateState)
{
    const std::optional<Box> c7 = GetVertebraCorners(boxes, kCervical - 1, rotateState);
    if (!c7 || a == b)
        return std::nullopt;
    const double d = std::trunc(length((*c7)[1] - (*c7)[0]) / 2);
    return onMidNormal(a, b, d, !IsMirrored(rotateState));
}

} // namespace sagittal
