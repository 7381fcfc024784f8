// Self
#include "anno/spine/sagittal_geometry.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/cubic_spline.h"

namespace geo = annogeometry;

namespace sagittal {

namespace {

// Turns an ordered list of points into section curves, vertebra boxes and a table of optional
// measurements. Points 0 to 5 define two circles, and the pairs from 6-7 to 12-13 bound the
// sections from the lowest upward. BuildCurves joins neighbouring pairs, BuildVertebraBoxes
// divides the curves into boxes, and ComputeMeasurements reads both. Later stages need more
// points, and what cannot be built stays an empty optional or an empty curve. The rotate state
// selects directions and the order of left and right throughout, so the same state must be passed
// to every step.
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
    // The normal is b - a turned a quarter, so swapping a and b reverses it. For (0, 0) and (4, 0)
    // it is (0, 4), and d = 3 with plus gives (2, 3).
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
        // A segment without length has no direction and would divide by zero, so it is skipped.
        const double l = start[j + 1] - start[j];
        if (!(l > 0))
            continue;
        const double end = start[j + 1];
        // With joints at 0, 10 and 20, s = 10 takes the second segment without reach and the first
        // with it. Only with reach is the very end of the line, s = 20, found.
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
    // A failed construction and an unusable rectangle both become none, so callers have one
    // condition to test.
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
    // Both circles are required; a single one gives no axis.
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
    // The control offsets scale with the section's length per vertebra: ends 100 apart over 5
    // vertebrae make a unit of 20, and a factor of 0.5 puts a control 10 off its line.
    const double unit = length(up - low) / section.vertebrae;
    // The normals point the screen's way round: the image frame turns the sides over.
    const QPointF lowControl = onMidNormal(lowA, lowB, section.lowerFactor * unit, true);
    // The upper control takes the opposite side from the lower one, so that with both pairs
    // running the same way the two controls lie between the ends.
    const QPointF upControl = onMidNormal(upA, upB, section.upperFactor * unit, false);
    CCubicSpline spline;
    const QPointF controls[4] = {low, lowControl, upControl, up};
    // An empty curve is how a failure is reported; BuildVertebraBoxes then leaves that section's
    // boxes unset.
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
        // The order within a pair decides the side its control point falls on, so the swap changes
        // the curve's shape and not just labels. Until the annotation is complete the points are
        // used in the order given.
        if (complete)
            SwapIfMirrored(a, b, rotateState);
        return std::pair {a, b};
    };
    const size_t n = points.size();
    // Adjoining sections share a pair: 8-9 is the top of the lumbar curve and the bottom of the
    // thoracic one, so the curves meet at its middle.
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
    // The result has `count` entries even on the early returns, all empty, so callers can index it
    // by vertebra.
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
    // One gap is taken off per box, not per space between boxes. A curve of 100 with 5 boxes and
    // gap 10 gives a step of 10: the boxes cover 0-10, 20-30 and so on to 80-90, leaving the last
    // 10 free.
    const double step = (start.back() - count * gap) / count;
    // Gaps that use up the whole curve leave no room for boxes.
    if (!(step > 0))
        return boxes;
    const auto halfWidth = [&](int i) {
        double w = upperWidth / 2;
        // The width changes evenly by box index: from 40 to 60 over 5 boxes the half widths run
        // 20, 22, 24 up to 30. A lower width of 0 means no taper.
        if (lowerWidth != 0)
            w += (lowerWidth / 2 - upperWidth / 2) / count * i;
        return w;
    };
    // Across the curve, to the patient's left of the downward direction d on an upright display.
    const auto across = [](QPointF d) { return QPointF(d.y(), -d.x()); };
    double previousEnd = 0;
    for (int i = 0; i < count; ++i) {
        // The previous end is 0 only for the first box, since step is positive; that box starts at
        // the top of the curve.
        double s = previousEnd != 0 ? previousEnd : i * step;
        double e = previousEnd + step;
        if (i != 0) {
            s += gap;
            e += gap;
        }
        // This is updated before the stations are looked up, so a box that cannot be placed still
        // keeps its space and the later ones do not shift.
        previousEnd = e;
        const std::optional<Station> a = stationAt(line, start, s, false), b = stationAt(line, start, e, true);
        if (!a || !b)
            continue;
        const double wa = halfWidth(i), wb = halfWidth(i + 1);
        // The corners go round the box: 0 and 1 are the upper edge, 2 and 3 the lower, with 2
        // below 1 and 3 below 0. Each edge uses the curve's direction at its own end, so a box on
        // a bend is not a rectangle.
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
    // Each section tapers from its upper pair's width to its lower pair's, so neighbouring
    // sections agree at the shared pair. The block's own numbering starts at 0 and is shifted to
    // the section's first box.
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
    // Both edges are swapped together, so 0-1 stays the upper edge and only the sides change. The
    // stored boxes are left unswapped; swapping them beforehand would undo this.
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
    // This is the middle of the upright rectangle around the corners, not their average; the swap
    // of sides has no effect on it.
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
    // Coincident points have no normal, and onMidNormal would return their middle as if it were a
    // centre.
    if (!c7 || a == b)
        return std::nullopt;
    // The distance is half the upper edge of box kCervical - 1, cut to a whole number: an edge of
    // 41 gives 20. The points arrive unswapped, so the side is turned here for a mirrored state.
    const double d = std::trunc(length((*c7)[1] - (*c7)[0]) / 2);
    return onMidNormal(a, b, d, !IsMirrored(rotateState));
}

// --- orientation ---

namespace {

int stateOf(int rotateState)
{
    // An unknown state is treated as 0, which also keeps the table lookups in range.
    return rotateState >= 0 && rotateState < 8 ? rotateState : 0;
}

double lenOf(QPointF p1, QPointF p2)
{
    // This is the larger of the two extents, not the true distance: differences of 3.7 and 9.2
    // give 9.
    return std::max(std::trunc(std::fabs(p2.x() - p1.x())), std::trunc(std::fabs(p2.y() - p1.y())));
}

} // namespace

QPointF GetCranialEdgePoint(double left, double top, double right, double bottom, QPointF p, int rotateState)
{
    // States go in pairs, 0-1, 2-3, 4-5 and 6-7, each with its own edge; the coordinate along that
    // edge is kept from p.
    switch (stateOf(rotateState)) {
    case 2:
    case 3:
        return QPointF(p.x(), bottom);
    case 4:
    case 5:
        return QPointF(right, p.y());
    case 6:
    case 7:
        return QPointF(left, p.y());
    default:
        return QPointF(p.x(), top);
    }
}

std::optional<QPointF> GetSlopeReferencePoint(QPointF p1, QPointF p2, bool flag, int rotateState)
{
    // An unknown state gives none here, unlike the neighbouring functions, which fall back to
    // state 0.
    if (rotateState < 0 || rotateState > 7)
        return std::nullopt;
    const double len = lenOf(p1, p2);
    const bool turned = rotateState >= 4;
    switch (rotateState) {
    case 1:
    case 3:
        return QPointF(p2.x() + len, p2.y());
    case 0:
    case 2:
        return QPointF(p2.x() - len, p2.y());
    case 5:
        // The flag matters only from state 4 up, where it reverses the direction: state 5 adds len
        // without it, while 4, 6 and 7 subtract it.
        return QPointF(p2.x(), flag ? p2.y() - len : p2.y() + len);
    default: // 4, 6, 7
        return QPointF(p2.x(), turned && flag ? p2.y() + len : p2.y() - len);
    }
}

QPointF GetHorizontalReferencePoint(QPointF p1, QPointF p2, int rotateState)
{
    // The line starts at p1 and is as long as the larger extent: (10, 10) and (40, 25) in state 0
    // give (40, 10).
    const double len = lenOf(p1, p2);
    switch (stateOf(rotateState)) {
    case 1:
    case 3:
        return QPointF(p1.x() - len, p1.y());
    case 4:
    case 6:
        return QPointF(p1.x(), p1.y() + len);
    case 5:
    case 7:
        return QPointF(p1.x(), p1.y() - len);
    default:
        return QPointF(p1.x() + len, p1.y());
    }
}

QPointF GetPlumbFootPoint(QPointF p1, QPointF p2, int rotateState)
{
    // The foot is level with p2 and in line with p1, so its distance to p2 is the sideways offset
    // alone. For (30, 100) and (50, 20) in state 0 the foot is (30, 20), 20 away.
    return stateOf(rotateState) >= 4 ? QPointF(p2.x(), p1.y()) : QPointF(p1.x(), p2.y());
}

QPointF GetMidNormalPoint(QPointF a, QPointF b, QPointF c, QPointF d, int rotateState)
{
    // The comparison cancels the effect of the order of a and b on the normal. States 0, 4 and 6
    // go toward smaller y, 1 and 5 toward smaller x, 2 toward larger x, 3 and 7 toward larger y.
    bool plus = a.x() > b.x();
    switch (stateOf(rotateState)) {
    case 1:
    case 5:
        plus = b.y() > a.y();
        break;
    case 2:
        plus = a.y() > b.y();
        break;
    case 3:
    case 7:
        plus = b.x() > a.x();
        break;
    default:
        break;
    }
    return onMidNormal(a, b, lenOf(c, d), plus);
}

// --- the 24 parameters ---

bool AreParallel(QPointF u, QPointF w)
{
    static const double kSine = std::sin(0.05 * 3.141592653589793 / 180);
    // The cross product is both lengths times the sine of the angle, so no division is needed and
    // opposite directions count as parallel. A vector of no length passes too, so lengths must be
    // checked separately.
    const double cross = u.x() * w.y() - u.y() * w.x();
    return std::fabs(cross) <= kSine * length(u) * length(w);
}

namespace {

std::optional<double> angleAt(QPointF v, QPointF a, QPointF b)
{
    const QPointF u = a - v, w = b - v;
    if (!(length(u) > 0) || !(length(w) > 0))
        return std::nullopt;
    // Taking the arctangent of cross and dot product gives 0 to 180 degrees without the range
    // trouble of an arccosine; the absolute value drops the turning direction.
    const double r = std::fabs(std::atan2(u.x() * w.y() - u.y() * w.x(), u.x() * w.x() + u.y() * w.y())) * 180
        / 3.141592653589793;
    return std::isfinite(r) ? std::optional<double>(r) : std::nullopt;
}

// The angle where the lines a1-a2 and b1-b2 cross, between the rays to ra and rb; 0 for parallel
// lines (they cross nowhere); none for a line of no length.
std::optional<double> cobbAngle(QPointF a1, QPointF a2, QPointF ra, QPointF b1, QPointF b2, QPointF rb)
{
    const QPointF u = a2 - a1, w = b2 - b1;
    const double lu = length(u), lw = length(w);
    if (!(lu > 0) || !(lw > 0))
        return std::nullopt;
    // This has to come before the division by cross, which is close to zero for such lines.
    if (AreParallel(u, w))
        return 0.0;
    const double cross = u.x() * w.y() - u.y() * w.x();
    // t is the position of the crossing along a1-a2. For (0, 0)-(4, 0) and (2, -1)-(2, 1), cross
    // is 8 and t is 0.5, so the lines cross at (2, 0).
    const double t = ((b1.x() - a1.x()) * w.y() - (b1.y() - a1.y()) * w.x()) / cross;
    const QPointF crossing = a1 + t * u;
    // Which end of an edge is given matters only when the crossing lies between its ends; there
    // the other end would give the supplement. Beyond the edge both ends lie on the same ray.
    const std::optional<double> at = angleAt(crossing, ra, rb);
    if (at)
        return at;
    // A ray's point on the crossing: the lines' own angle.
    return angleAt(QPointF(), u, w);
}

double polylineLength(const std::vector<QPointF> &line)
{
    double sum = 0;
    for (size_t i = 1; i < line.size(); ++i)
        sum += length(line[i] - line[i - 1]);
    return sum;
}

// The patient's up from a point, and the horizontal of the slopes, in the image frame.
QPointF cranial(int rotateState)
{
    static constexpr QPointF kUp[4] = {QPointF(0, 1), QPointF(0, -1), QPointF(1, 0), QPointF(-1, 0)};
    // Halving the state maps each pair of states to one direction, the same pairing as in
    // GetCranialEdgePoint.
    return kUp[stateOf(rotateState) / 2];
}

QPointF sacralHorizontal(int rotateState)
{
    static constexpr QPointF kAcross[8] = {QPointF(1, 0), QPointF(-1, 0), QPointF(1, 0),  QPointF(-1, 0),
                                           QPointF(0, -1), QPointF(0, 1), QPointF(0, -1), QPointF(0, 1)};
    return kAcross[stateOf(rotateState)];
}

QPointF slopeHorizontal(int rotateState)
{
    static constexpr QPointF kAcross[8] = {QPointF(-1, 0), QPointF(1, 0), QPointF(-1, 0), QPointF(1, 0),
                                           QPointF(0, 1),  QPointF(0, -1), QPointF(0, 1), QPointF(0, -1)};
    // For each state this is the exact opposite of sacralHorizontal, so the two tables must be
    // changed together.
    return kAcross[stateOf(rotateState)];
}

} // namespace

void ClearMeasurements(Values &values)
{
    values.fill(std::nullopt);
}

Values ComputeMeasurements(const MeasureInput &in)
{
    Values v;
    const size_t n = in.points.size();
    // Eight points are the two circles and the pair 6-7. Each later threshold adds one pair, and
    // an early return keeps the values found so far.
    if (n < 8)
        return v;
    // The measure space: millimetres in units of the finer spacing.
    const bool calibrated = in.spacingX > 0 && in.spacingY > 0;
    // Angles need equal scales on both axes. Spacings of 0.2 and 0.4 give a unit of 0.2 and
    // factors 1 and 2, so a distance of 50 in this space is 10 mm.
    const double unit = calibrated ? std::min(in.spacingX, in.spacingY) : 1.0;
    const double fx = calibrated ? in.spacingX / unit : 1.0, fy = calibrated ? in.spacingY / unit : 1.0;
    const auto m = [&](QPointF p) { return QPointF(p.x() * fx, p.y() * fy); };
    std::vector<QPointF> p;
    for (const QPointF &q : in.points)
        p.push_back(m(q));
    const auto toLength = [&](double d) -> std::optional<double> {
        if (!std::isfinite(d))
            return std::nullopt;
        // Without a spacing the length stays in image pixels, rounded to a whole number.
        return calibrated ? d * unit : std::round(d);
    };
    const int rs = in.rotateState;
    const std::optional<QPointF> h = GetHipAxis(p);
    const QPointF s1 = mid(p[6], p[7]);
    const QPointF up = cranial(rs);
    if (h) {
        v[15] = angleAt(*h, *h + up, s1);
    }
    v[11] = angleAt(p[6], p[7], p[6] + sacralHorizontal(rs));
    // Without both circles, value 15 is missing and so are 16 and 17, which build on it; value 11
    // does not depend on them.
    if (v[15] && v[11])
        v[16] = *v[15] + *v[11];
    if (n < 10)
        return v;

    const Curves curves = BuildCurves(p, rs, in.complete);
    Boxes boxes;
    // Edited boxes replace the computed ones completely: an entry that is not set stays empty
    // instead of falling back to the curve. Their corners are in image points and must be scaled
    // like the rest.
    if (in.edited) {
        for (size_t k = 0; k < boxes.size(); ++k) {
            if ((*in.edited)[k]) {
                Box b = *(*in.edited)[k];
                for (QPointF &c : b)
                    c = m(c);
                boxes[k] = b;
            }
        }
    } else {
        boxes = BuildVertebraBoxes(curves, p, fx);
    }
    // This and `centre` read the optional without a test, so `have` must first confirm every box
    // used.
    const auto corner = [&](int k, int c) { return (*GetVertebraCorners(boxes, k, rs))[size_t(c)]; };
    const auto have = [&](std::initializer_list<int> ks) {
        return std::all_of(ks.begin(), ks.end(), [&](int k) { return GetVertebraCorners(boxes, k, rs).has_value(); });
    };
    const auto centre = [&](int k) { return *GetVertebraCenter(boxes, k, rs); };
    // A length along the user's boxes, or along the curve.
    const auto along = [&](QPointF from, int first, int last, QPointF to, const std::vector<QPointF> &curve)
        -> std::optional<double> {
        if (!in.edited)
            return curve.size() >= 2 ? toLength(polylineLength(curve)) : std::nullopt;
        std::vector<QPointF> line {from};
        for (int k = first; k >= last; --k) {
            // One missing box drops the whole length, since bridging the hole would give a shorter
            // path.
            if (!GetVertebraCenter(boxes, k, rs))
                return std::nullopt;
            line.push_back(centre(k));
        }
        line.push_back(to);
        return toLength(polylineLength(line));
    };
    const QPointF l1 = mid(p[8], p[9]);
    // The path runs upward from the middle of pair 6-7 through boxes 21 to 17 to the middle of
    // pair 8-9.
    v[22] = along(s1, 21, 17, l1, curves.lumbar);
    if (!have({17, 20}))
        return v;
    v[12] = cobbAngle(corner(17, 0), corner(17, 1), corner(17, 1), p[6], p[7], p[7]);
    v[13] = cobbAngle(corner(17, 0), corner(17, 1), corner(17, 1), corner(20, 2), corner(20, 3), corner(20, 2));
    v[14] = cobbAngle(corner(20, 2), corner(20, 3), corner(20, 3), p[6], p[7], p[7]);
    if (v[16] && v[12])
        v[17] = *v[16] - *v[12];
    if (n < 12)
        return v;

    const QPointF t1 = mid(p[10], p[11]);
    v[21] = along(l1, 16, 5, t1, curves.thoracic);
    // These are the boxes read in the rest of this stage; a new measurement here has to add its
    // box to the list.
    if (!have({5, 8, 13, 14, 16, 18}))
        return v;
    if (h) {
        v[18] = angleAt(*h, centre(5), s1);
        v[7] = angleAt(*h, *h + up, centre(13));
        v[8] = angleAt(*h, *h + up, centre(5));
    }
    v[5] = cobbAngle(corner(14, 0), corner(14, 1), corner(14, 1), corner(18, 2), corner(18, 3), corner(18, 3));
    v[6] = cobbAngle(corner(8, 0), corner(8, 1), corner(8, 1), corner(16, 2), corner(16, 3), corner(16, 3));
    v[9] = angleAt(corner(5, 1), corner(5, 1) + slopeHorizontal(rs), corner(5, 0));
    if (n < 14)
        return v;

    v[20] = along(t1, 4, 0, mid(p[12], p[13]), curves.cervical);
    // The total is given only when all three section lengths exist, so a partial sum never
    // appears.
    if (v[20] && v[21] && v[22])
        v[23] = *v[20] + *v[21] + *v[22];
    if (!have({4}))
        return v;
    // Only the offset across the patient's axis is measured, without a sign: the foot is level
    // with point 7.
    v[19] = toLength(length(GetPlumbFootPoint(centre(4), p[7], rs) - p[7]));
    v[0] = cobbAngle(p[12], p[13], p[13], corner(4, 2), corner(4, 3), corner(4, 3));
    if (v[9] && v[0])
        v[10] = *v[9] - *v[0];
    v[2] = angleAt(p[13], p[13] + slopeHorizontal(rs), p[12]);
    if (const std::optional<QPointF> c2 = GetC2Centre(p[12], p[13], boxes, rs)) {
        v[1] = toLength(length(GetPlumbFootPoint(*c2, corner(4, 2), rs) - corner(4, 2)));
        // The C2 centre can exist without the hip axis, so the plumb distance above is kept even
        // when these two angles are not.
        if (h) {
            v[3] = angleAt(*h, *c2, s1);
            v[4] = angleAt(*h, *c2, centre(5));
        }
    }
    return v;
}

} // namespace sagittal
