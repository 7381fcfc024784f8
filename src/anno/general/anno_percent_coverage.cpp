// Self
#include "anno/general/anno_percent_coverage.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

namespace {

// A state outside its table draws as 0.
int tableState(int state, int count)
{
    // Only the value used for drawing and measuring is replaced: with 8 entries, 9 and -1 both act
    // as 0, while the field keeps its number and is written back to the record unchanged.
    return state >= 0 && state < count ? state : 0;
}

// The stroke runs against the given angle, since the offset is subtracted: from (100, 100) at 0
// degrees and length 10 it ends at (90, 100). Adding 0.5 before the truncation rounds positive
// coordinates to the nearest pixel.
QPoint strokeEnd(QPoint q, double degrees, double length)
{
    const double r = degrees * 3.141592 / 180;
    return QPoint(geo::truncToInt(q.x() - std::cos(r) * length + 0.5),
                  geo::truncToInt(q.y() - std::sin(r) * length + 0.5));
}

} // namespace

// Eight of the 14 points are clicked: 0 to 2 and 4 to 6 outline the heads, 3 and 7 are their rims.
// The other six are label places: 8 to 10 for the first head and 11 to 13 for the second, each
// time percentage, diameter, covered length. Mode 2 announces a record that carries both the flip
// and the rotate state.
CAnnoPercentCoverage::CAnnoPercentCoverage()
    : CAnnoHipHeads(AnnoPercentCoverage)
{
    RequiredPoints = 14;
    Mode = 2;
}

CAnnoPercentCoverage::~CAnnoPercentCoverage() = default;

bool CAnnoPercentCoverage::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() >= 8)
        return false;
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    // The first seven clicks only store a point. The eighth also appends all six labels, so the
    // count jumps from 7 to 14.
    if (GetPointCount() != 8)
        return true;
    for (const int first : {0, 4}) {
        const int sign = first == 0 ? 1 : -1;
        platform::Rect R;
        const QPoint rim = Points[size_t(first + 3)];
        // Without a circle through the three points the box shrinks to the rim point; its width is
        // then 0 and all three labels start there.
        if (!geo::GetCircumcircleRect(Points[size_t(first)], Points[size_t(first + 1)], Points[size_t(first + 2)], &R))
            R = platform::Rect(rim.x(), rim.y(), rim.x(), rim.y());
        const QPoint c = R.center();
        // The first head's labels go to the right, the second's to the left. A first head 80 wide
        // at (200, 150) with its rim at (230, 120) gives w = 60: percentage at (290, 180),
        // diameter at (260, 210), length at (260, 130). DrawHead repeats these formulas for its
        // preview, so both must change together or the labels jump at the last click.
        const int w = R.width() * 3 / 4;
        QPoint labels[3] = {QPoint(rim.x() + sign * w, rim.y() + w), QPoint(c.x() + sign * w, c.y() + w),
                            QPoint(c.x() + sign * w, c.y() + R.width() / 2 - w)};
        for (QPoint &p : labels) {
            KeepPointWithinRect(&p, image);
            Points.push_back(p);
        }
    }
    return true;
}

QString CAnnoPercentCoverage::FormatCoverageLength(double value)
{
    if (IsCalibrated())
        return FormatLength(value);
    return QString::asprintf("%.2f pt", value);
}

// Works during placing as well: with two outline points the pointer stands in for the third, with
// three it stands in for the rim. In the first case only the diameter is set; length and percent
// keep the caller's values although the result may be true.
bool CAnnoPercentCoverage::ComputeCoverage(bool second, const platform::Rect &display, const platform::Rect &image,
                                           double *diameter, double *length, double *percent)
{
    const int first = second ? 4 : 0;
    const int n = GetPointCount();
    if (n < first + 2)
        return false;
    const QPoint mouse = geo::ScreenToImagePoint(AnchorPoint.x(), AnchorPoint.y(), display, image);
    const QPoint third = n == first + 2 ? mouse : Points[size_t(first + 2)];
    QPointF centre;
    double radius = 0;
    if (!generalgeo::CircleInMeasureSpace(Points[size_t(first)], Points[size_t(first + 1)], third, SpacingX, SpacingY,
                                          &centre, &radius))
        return false;
    *diameter = 2 * radius;
    if (n == first + 2)
        return *diameter != 0;
    // The rim is taken from the pointer without rounding to a whole image point, unlike the
    // outline point above.
    const QPointF rim
        = n > first + 3 ? QPointF(Points[size_t(first + 3)]) : geo::MapScreenToImageF(AnchorPointF, display, image);
    // The circle and the rim must be in the same units here, so the rim is converted to match the
    // centre and radius. A covered length of 40 on a radius of 25 then gives 40 * 100 / 50 = 80
    // percent.
    const QRectF R(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    *length = generalgeo::CoveredLength(R, generalgeo::ToMillimetres(rim, SpacingX, SpacingY),
                                        tableState(RotateState, 8), second);
    *percent = *length * 100 / *diameter;
    return true;
}

// Draws a line with an arrowhead and a crossbar at each end. The angle theta is the direction from
// p1 to p2 in degrees with y downwards: 0 to the right, -90 up, and -270, the same as 90, down.
void CAnnoPercentCoverage::DrawDoubleArrow(platform::Graphics &graphics, QPoint p1, QPoint p2, double length)
{
    double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    if (dx == 0)
        dx = 1e-6;
    // The tiny negative value keeps left and right apart. A line to the left then gets a just
    // above 0 and theta near -180; with a plain 0 it would come out as 0, the same as a line to
    // the right, and the arrowheads would open the wrong way.
    if (dy == 0)
        dy = -1e-6;
    double a = std::atan(dy / dx) * 57.29577951308232;
    if (a <= 0)
        a += 180;
    const double theta = p2.y() - p1.y() > 0 ? a - 360 : a - 180;
    DrawStyledLine(graphics, p1.x(), p1.y(), p2.x(), p2.y(), 0);
    const float width = float(Thickness) * 2.0f;
    const auto stroke = [&](QPoint q, double phi, double l) {
        const QPoint e = strokeEnd(q, phi, l);
        DrawLineARGBInt(graphics, q.x(), q.y(), e.x(), e.y(), LineColor, width, 0);
    };
    // strokeEnd goes against its angle, so 145 degrees off at p1 and 35 degrees off at p2 both
    // lead back along the line. For a line to the right, the strokes at p1 go right and those at
    // p2 go left.
    stroke(p1, theta - 145, length);
    stroke(p1, theta + 145, length);
    stroke(p2, theta - 35, length);
    stroke(p2, theta + 35, length);
    // The crossbar reaches 0.8 of the stroke length to each side; with a thickness of 2 DrawHead
    // passes 12, which makes 9.6.
    const double bar = length * double(0.8f);
    for (const QPoint q : {p1, p2}) {
        const QPoint e1 = strokeEnd(q, theta + 90, bar), e2 = strokeEnd(q, theta - 90, bar);
        DrawLineARGBInt(graphics, e1.x(), e1.y(), e2.x(), e2.y(), LineColor, width, 0);
    }
}

// Draws the measuring parts of one head as far as its points allow: with two outline points the
// diameter arrow and its label, from the third on also the edge line, the coverage arrow and the
// other labels. OnDraw has drawn the circle and the rim line before. The label boxes are stored
// for HitTest.
void CAnnoPercentCoverage::DrawHead(platform::Graphics &graphics, bool second, const platform::Rect &display,
                                    const platform::Rect &image)
{
    const int first = second ? 4 : 0;
    const int n = GetPointCount();
    if (n < first + 2)
        return;
    QRectF box;
    QPointF centre;
    if (!(second ? GetSecondCircleF(display, image, &box, &centre) : GetFirstCircleF(display, image, &box, &centre))
        || !geo::IsValidRectF(box))
        return;
    const auto screen = [&](QPoint p) { return geo::ImageToScreenPoint(p.x(), p.y(), display, image); };
    const platform::Rect S = geo::toRect(box);
    const int W = S.width();
    const QPoint c(geo::truncToInt(centre.x()), geo::truncToInt(centre.y()));
    const double L = Thickness + 10.0;
    const int flip = tableState(FlipState, 4), rotate = tableState(RotateState, 8);
    const QPoint mouse = AnchorPoint;

    // The diameter across the head's middle.
    if (flip == 2 || flip == 3)
        DrawDoubleArrow(graphics, QPoint((S.left + S.right) / 2, S.top), QPoint((S.left + S.right) / 2, S.bottom), L);
    else
        DrawDoubleArrow(graphics, QPoint(S.left, (S.top + S.bottom) / 2), QPoint(S.right, (S.top + S.bottom) / 2), L);
    double diameter = 0, length = 0, percent = 0;
    const bool computed = ComputeCoverage(second, display, image, &diameter, &length, &percent);

    // Labels stand at their points once all exist; while placing, where the click would put them.
    const QPoint imageMouse = geo::ScreenToImagePoint(mouse.x(), mouse.y(), display, image);
    platform::Rect R;
    geo::GetCircumcircleRect(Points[size_t(first)], Points[size_t(first + 1)],
                             n == first + 2 ? imageMouse : Points[size_t(first + 2)], &R);
    const QPoint C = R.center();
    // The sign carries the side, so vertical offsets use the absolute value and the labels of both
    // heads keep the same height rule.
    const int w = R.width() * 3 / 4 * (second ? -1 : 1);
    const auto labelAt = [&](int index, QPoint placing) {
        // Label points exist only in the full set of 14. Before that the place is computed and
        // kept on the image, just as AddPoint will store it.
        if (GetPointCount() == 14)
            return screen(Points[size_t(index)]);
        KeepPointWithinRect(&placing, image);
        return screen(placing);
    };
    const int labelBase = second ? 3 : 0;
    const int pointBase = second ? 11 : 8;
    const QPoint diameterAt = labelAt(pointBase + 1, QPoint(C.x() + w, C.y() + std::abs(w)));
    if (n == first + 2) {
        if (computed)
            LabelRects[size_t(labelBase + 1)]
                = DrawLabelBox(graphics, c.x(), c.y(), diameterAt.x(), diameterAt.y(), FormatCoverageLength(diameter));
        return;
    }
    const QPoint r0 = n > first + 3 ? screen(Points[size_t(first + 3)]) : mouse;
    QPoint r1;
    // The rim line ends a full diameter from the centre, half of it outside the circle: down for
    // 0, up for 1, left for 2, right for 3. With the centre at (200, 150), a width of 80 and the
    // rim at (230, 120), state 0 ends it at (230, 230).
    switch (flip) {
    case 1:
        r1 = QPoint(r0.x(), c.y() - W);
        break;
    case 2:
        r1 = QPoint(c.x() - W, r0.y());
        break;
    case 3:
        r1 = QPoint(c.x() + W, r0.y());
        break;
    default:
        r1 = QPoint(r0.x(), c.y() + W);
        break;
    }
    // The inner edge at the extent of the rim line, dashed.
    const bool alongX = rotate <= 3;
    // Even rotate states choose the right or bottom edge for the first head and the opposite one
    // for the second; odd states exchange the two.
    const bool rightOrBottom
        = alongX ? ((rotate == 0 || rotate == 2) != second) : ((rotate == 4 || rotate == 6) != second);
    QPoint e0, e1;
    if (alongX) {
        const int x = rightOrBottom ? S.right : S.left;
        e0 = QPoint(x, r0.y());
        e1 = QPoint(x, r1.y());
    } else {
        const int y = rightOrBottom ? S.bottom : S.top;
        e0 = QPoint(r0.x(), y);
        e1 = QPoint(r1.x(), y);
    }
    DrawLine(graphics, e0.x(), e0.y(), e1.x(), e1.y(), LineColor, 255, float(Thickness), 1);
    const int q = W / 4;
    // The arrow is moved back from the line's far end towards the head by a quarter of the width.
    // With a rim line from (230, 120) to (230, 230) and the edge at x = 240, a width of 80 puts it
    // between (230, 210) and (240, 210).
    const QPoint o = flip == 1 ? QPoint(0, q) : flip == 2 ? QPoint(q, 0) : flip == 3 ? QPoint(-q, 0) : QPoint(0, -q);
    DrawDoubleArrow(graphics, r1 + o, e1 + o, L);
    // The lines above need only the circle and the rim; without figures the labels are left out
    // and their old boxes stay.
    if (!computed)
        return;
    const QPoint rimImage = n > first + 3 ? Points[size_t(first + 3)] : imageMouse;
    const QPoint lengthAt = labelAt(pointBase + 2, QPoint(C.x() + w, C.y() + R.width() / 2 - std::abs(w)));
    const QPoint percentAt = labelAt(pointBase, QPoint(rimImage.x() + w, rimImage.y() + std::abs(w)));
    // The length label is tied to the middle of the coverage arrow, the diameter label to the
    // head's centre and the percentage to the rim.
    const QPoint arrowMiddle((r1.x() + o.x() + e1.x() + o.x()) / 2, (r1.y() + o.y() + e1.y() + o.y()) / 2);
    LabelRects[size_t(labelBase + 1)]
        = DrawLabelBox(graphics, c.x(), c.y(), diameterAt.x(), diameterAt.y(), FormatCoverageLength(diameter));
    LabelRects[size_t(labelBase + 2)] = DrawLabelBox(graphics, arrowMiddle.x(), arrowMiddle.y(), lengthAt.x(),
                                                     lengthAt.y(), FormatCoverageLength(length));
    LabelRects[size_t(labelBase)]
        = DrawLabelBox(graphics, r0.x(), r0.y(), percentAt.x(), percentAt.y(), QString::asprintf("%.2f %%", percent));
}

bool CAnnoPercentCoverage::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const int n = GetPointCount();
        const auto screen = [&](int i) {
            return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        QRectF box;
        QPointF centre;
        for (const bool second : {false, true}) {
            const int first = second ? 4 : 0;
            // A head whose circle cannot be made is skipped by itself, so the other one is still
            // drawn.
            if (!(second ? GetSecondCircleF(display, image, &box, &centre)
                         : GetFirstCircleF(display, image, &box, &centre))
                || !geo::IsValidRectF(box))
                continue;
            DrawHeadCircle(graphics, box);
            if (n < first + 3)
                continue;
            // The rim line from the rim point (the pointer while it is placed).
            const QPoint r0 = n > first + 3 ? screen(first + 3) : AnchorPoint;
            const platform::Rect S = geo::toRect(box);
            const int W = S.width();
            const QPoint c(geo::truncToInt(centre.x()), geo::truncToInt(centre.y()));
            const int flip = tableState(FlipState, 4);
            // DrawHead and HitTest work out this end in the same way. A change in one place alone
            // would separate the arrow from the line, or the clickable line from the visible one.
            const QPoint r1 = flip == 1 ? QPoint(r0.x(), c.y() - W)
                : flip == 2             ? QPoint(c.x() - W, r0.y())
                : flip == 3             ? QPoint(c.x() + W, r0.y())
                                        : QPoint(r0.x(), c.y() + W);
            DrawStyledLine(graphics, r0.x(), r0.y(), r1.x(), r1.y(), 0);
        }
        DrawHead(graphics, false, display, image);
        DrawHead(graphics, true, display, image);
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        if (State == StateCollecting)
            DrawNumberedAnchors(graphics, display, image);
        return true;
    });
}

bool CAnnoPercentCoverage::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                             const platform::Rect &image)
{
    if (State == StateHandle && GetPointCount() == 14 && SelectedPoint >= 0 && SelectedPoint < 8) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        // The shift has to be taken before the point is overwritten, as the label moves by the
        // same amount. Outline points move alone and leave the labels where they are.
        const QPoint d = m - Points[size_t(SelectedPoint)];
        // A rim point carries its percentage label.
        if (SelectedPoint == 3)
            Points[8] += d;
        else if (SelectedPoint == 7)
            Points[11] += d;
        Points[size_t(SelectedPoint)] = m;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoPercentCoverage::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                            const platform::Rect &image)
{
    // Each code from HitTest names the points that move with it. A rim line takes its percentage
    // label along, a head takes its outline, rim and three labels, and a label moves alone. No
    // code moves both heads at once.
    return TrackMove(graphics, x, y, display, image,
                     {{-3, {3, 8}},
                      {-4, {0, 1, 2, 3, 8, 9, 10}},
                      {-5, {8}},
                      {-6, {9}},
                      {-7, {10}},
                      {-8, {7, 11}},
                      {-9, {4, 5, 6, 7, 11, 12, 13}},
                      {-10, {11}},
                      {-11, {12}},
                      {-12, {13}}});
}

int CAnnoPercentCoverage::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (const int decided = HitFigureStart(screen, display, image, 14, 8); decided >= 0)
        return decided;
    // The codes follow the order of LabelRects, percentage, diameter and length for each head,
    // which is also the order of points 8 to 13.
    static constexpr int kLabelCodes[6] = {-5, -6, -7, -10, -11, -12};
    for (int i = 0; i < 6; ++i) {
        if (LabelRects[size_t(i)].contains(screen))
            return SetHitResult(kLabelCodes[i], StateWhole);
    }
    // Tested after the labels and before the rim lines: a label over a head can still be taken,
    // and a click that meets both head and rim line moves the whole head.
    if (const int head = HitHead(screen, display, image))
        return SetHitResult(head == 1 ? -4 : -9, StateWhole);
    QRectF box1, box2;
    QPointF c1, c2;
    const bool first = GetFirstCircleF(display, image, &box1, &c1);
    const bool second = GetSecondCircleF(display, image, &box2, &c2);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const int flip = tableState(FlipState, 4);
    for (const bool isSecond : {false, true}) {
        const QRectF &box = isSecond ? box2 : box1;
        const QPointF &centre = isSecond ? c2 : c1;
        if (!(isSecond ? second : first))
            continue;
        const QPoint r0
            = geo::ImageToScreenPoint(Points[isSecond ? 7 : 3].x(), Points[isSecond ? 7 : 3].y(), display, image);
        const int W = geo::toRect(box).width();
        const QPoint c(geo::truncToInt(centre.x()), geo::truncToInt(centre.y()));
        const QPoint r1 = flip == 1 ? QPoint(r0.x(), c.y() - W)
            : flip == 2             ? QPoint(c.x() - W, r0.y())
            : flip == 3             ? QPoint(c.x() + W, r0.y())
                                    : QPoint(r0.x(), c.y() + W);
        if (PointToSegmentDistance(screen.x(), screen.y(), r0.x(), r0.y(), r1.x(), r1.y(), false) <= tolerance)
            return SetHitResult(isSecond ? -8 : -3, StateWhole);
    }
    return SetHitResult(-1, StateIdle);
}

bool CAnnoPercentCoverage::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {8, 9, 10, 11, 12, 13});
}

QString CAnnoPercentCoverage::FormatExtra() const
{
    // The order is fixed by FromString, which reads the flip state first and then the rotate
    // state.
    return annorecord::field(FlipState) + annorecord::field(RotateState);
}

QString CAnnoPercentCoverage::ToString() const
{
    return FormatRecord();
}

bool CAnnoPercentCoverage::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int flip = 0, rotate = 0;
    std::vector<QPoint> points;
    // The mode decides which states the record holds: none at 0, the flip at 1, both from 2 on. A
    // state that is absent loads as 0. The fields are set only after the points have been read as
    // well, so a failed read changes nothing.
    if (!annobasic::readHead(reader, true, &head) || (head.mode >= 1 && !reader.readInt(&flip))
        || (head.mode >= 2 && !reader.readInt(&rotate)) || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    FlipState = flip;
    RotateState = rotate;
    return true;
}
