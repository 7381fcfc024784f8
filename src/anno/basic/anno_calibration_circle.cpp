// Self
#include "anno/basic/anno_calibration_circle.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

namespace {

// The largest circle the calibration takes, in image pixels; beyond it three points are taken
// for a line.
constexpr double kLargestRadius = 20000;

} // namespace

// Turns three clicked points into a circle whose horizontal diameter is the length to calibrate
// by. The base class stores the clicks; CompleteCircle then appends the two diameter ends, and its
// result has to be renewed after a change to the first three points, which is why both tracking
// methods call it. Drawing and hit testing rebuild the circle from those three points in display
// coordinates, while completeness and measurement rebuild it in image coordinates through
// ImageCircle. Records are written and read here too, with the real length as the last field.
CAnnoCalibrationCircle::CAnnoCalibrationCircle()
    : CAnnoCalibration(AnnoCalibrationCircle)
{
    // Three of the five come from clicks; CompleteCircle derives the other two.
    RequiredPoints = 5;
    IndexList = {0, 1, 2};
}

// Synchronises first, so a move made to the whole-number points alone is already in the result.
// The outputs count only on true: a circle rejected for its size has still been written to radius.
bool CAnnoCalibrationCircle::ImageCircle(QPointF *centre, double *radius) const
{
    SyncFloatPoints();
    if (FloatPoints.size() < 3)
        return false;
    return geo::GetCircumcircleF(FloatPoints[0], FloatPoints[1], FloatPoints[2], centre, radius)
        && *radius <= kLargestRadius;
}

// Works by trimming to the three clicked points and deriving the ends afresh, so repeated calls
// never pile up points. With fewer than three points it changes nothing.
void CAnnoCalibrationCircle::CompleteCircle()
{
    SyncFloatPoints();
    if (Points.size() < 3)
        return;
    // Removal runs from the back, so the clicked points keep indices 0 to 2.
    while (Points.size() > 3)
        RemovePoint(int(Points.size()) - 1);
    QPointF centre;
    double radius = 0;
    // Even without a circle the count reaches five, so HitTest still offers the handles and the
    // user can drag the points off their common line.
    if (!ImageCircle(&centre, &radius)) {
        // No circle: the ends sit on the first point, and the calibration is not complete.
        AppendFloat(FloatPoints[0]);
        AppendFloat(FloatPoints[0]);
        return;
    }
    // Left end first, as index 3, then the right one as index 4. Centre (50, 40) with radius 10
    // gives (40, 40) and (60, 40).
    AppendFloat(QPointF(centre.x() - radius, centre.y()));
    AppendFloat(QPointF(centre.x() + radius, centre.y()));
}

bool CAnnoCalibrationCircle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!CAnnoCalibration::AddPoint(screen, display, image))
        return false;
    // Tested after the base has stored the click, so exactly the third one triggers the
    // derivation.
    if (GetFloatPointCount() == 3)
        CompleteCircle();
    return true;
}

// Takes display points. When they give no usable circle nothing is drawn, and the live length
// keeps its previous value because DrawMeasuredLine is not reached.
void CAnnoCalibrationCircle::DrawCircleThrough(platform::Graphics &graphics, const platform::Rect &display,
                                               const platform::Rect &image, QPointF a, QPointF b, QPointF c)
{
    QRectF square;
    if (!GetCircumcircleBoundsF(a, b, c, &square) || !geo::IsValidRectF(square))
        return;
    // The diameter runs through the middle of the bounding square: top 100 and height 60 put it at
    // 130.
    const double cy = square.top() + square.height() / 2;
    DrawMeasuredLine(graphics, display, image, QPointF(square.left(), cy), QPointF(square.right(), cy), 2);
    graphics.drawEllipse(platform::Pen::of(FadedColor(LineColor), float(Thickness)), square);
}

bool CAnnoCalibrationCircle::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    SyncFloatPoints();
    return WithOwnRendering(graphics, [&] {
        if (State == StateCollecting) {
            // With two clicks placed, the mouse position stands in for the third, once it has left
            // the second point.
            if (FloatPoints.size() == 2) {
                const QPointF s1 = ScreenOf(1, display, image);
                if (IsPointMovedF(&AnchorPointF, &s1))
                    DrawCircleThrough(graphics, display, image, ScreenOf(0, display, image), s1, AnchorPointF);
            }
            return DrawNumberedAnchors(graphics, display, image);
        }
        // Placing is over but the diameter ends are still absent, so they are derived before the
        // test for five below.
        if (FloatPoints.size() == 3)
            CompleteCircle();
        if (FloatPoints.size() == 5)
            DrawCircleThrough(graphics, display, image, ScreenOf(0, display, image), ScreenOf(1, display, image),
                              ScreenOf(2, display, image));
        if (State == StateHandle && GetPoint(SelectedPoint)) {
            const QPointF s = ScreenOf(SelectedPoint, display, image);
            DrawAnchor(graphics, geo::truncToInt(s.x()), geo::truncToInt(s.y()));
        }
        return true;
    });
}

bool CAnnoCalibrationCircle::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                         const platform::Rect &image) const
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (!Selected)
        return true;
    SyncFloatPoints();
    for (int i = 0; i < std::min(3, int(FloatPoints.size())); ++i) {
        const QPointF s = ScreenOf(i, display, image);
        DrawAnchor(graphics, geo::truncToInt(s.x()), geo::truncToInt(s.y()));
    }
    return true;
}

bool CAnnoCalibrationCircle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                               const platform::Rect &display, const platform::Rect &image)
{
    if (State == StateHandle) {
        // The diameter ends are derived, so a drag on them only redraws; CompleteCircle would
        // discard the move anyway.
        if (SelectedPoint == 3 || SelectedPoint == 4)
            return Draw(graphics, display, image);
        MovePointTo(SelectedPoint, QPoint(x, y), display, image);
        // The stored diameter follows the circle as it is reshaped.
        CompleteCircle();
    }
    // OnDraw reads this position for the preview while points are still being collected.
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoCalibrationCircle::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                              const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -2;
    if (SelectedPoint == -2 || SelectedPoint == -3) {
        // Moves the clicked points by the step since the previous call, then rebuilds the ends.
        // From (100, 100) to (103, 98) the step is (3, -2).
        MovePoints(0, 3, QPoint(x, y) - LastTrackPoint);
        CompleteCircle();
    }
    // Updated on each call, otherwise the next step would count this distance twice.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoCalibrationCircle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetFloatPointCount() != 5) {
        State = StateCollecting;
        return StateCollecting;
    }
    // Handles go before the outline, since they lie on it and would otherwise never be found.
    const int handle = HitHandle(screen, display, image, {3, 4});
    if (handle >= 0) {
        SelectedPoint = handle;
        State = StateHandle;
        return 2;
    }
    QPointF centre;
    double radius = 0;
    const QPointF a = ScreenOf(0, display, image);
    if (GetCircumcircleF(a, ScreenOf(1, display, image), ScreenOf(2, display, image), &centre, &radius)) {
        // Distance of the mouse from the outline, negative inside. With radius 50, a mouse 55.9
        // from the centre is off by 5.9, which truncates to 5 and hits; at 56 it misses.
        const double off = std::hypot(screen.x() - centre.x(), screen.y() - centre.y())
            - std::hypot(a.x() - centre.x(), a.y() - centre.y());
        if (geo::truncToInt(std::fabs(off)) <= 5) {
            SelectedPoint = -3;
            State = StateWhole;
            return 1;
        }
    }
    State = StateIdle;
    return 0;
}

QString CAnnoCalibrationCircle::ToString() const
{
    // The real length comes last, where a reader that does not know it stops.
    return FormatHeader() + FormatStamp() + FormatStyle() + FormatPoints() + FormatFloatPoints()
        + QString::number(double(RealLength), 'f', 2) + annorecord::kFieldSeparator;
}

// Parses into locals and applies them only once the whole record has been read, so a false return
// leaves the object as it was.
bool CAnnoCalibrationCircle::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    std::vector<QPointF> floats;
    if (!annobasic::readHead(reader, true, &head) || !annobasic::readPoints(reader, head.pointCount, &points)
        || !ReadFloatPoints(reader, points, &floats))
        return false;
    // A record that ends before this field keeps the present real length.
    double realLength = RealLength;
    if (reader.remaining() > 0 && !reader.readDouble(&realLength))
        return false;
    annobasic::applyHead(*this, head, points);
    // Comes after applyHead, which is handed only the whole-number points.
    SetPointsFromRecord(points, floats);
    RealLength = float(realLength);
    return true;
}

// Five points are not enough, because CompleteCircle also pads points on one line to five; the
// circle itself must exist.
bool CAnnoCalibrationCircle::IsComplete() const
{
    QPointF centre;
    double radius = 0;
    return GetFloatPointCount() == 5 && GetPointCount() == 5 && ImageCircle(&centre, &radius);
}

QLineF CAnnoCalibrationCircle::GetMeasuredSegment() const
{
    QPointF centre;
    double radius = 0;
    if (GetFloatPointCount() != 5 || !ImageCircle(&centre, &radius))
        return QLineF();
    // Computed from the circle, not read from points 3 and 4, so it stays horizontal even if a
    // quarter turn has left the stored ends one above the other.
    return QLineF(centre.x() - radius, centre.y(), centre.x() + radius, centre.y());
}

double CAnnoCalibrationCircle::GetMeasuredPixelLength() const
{
    QPointF centre;
    double radius = 0;
    // Five points without a circle measure 0; with fewer, the length of the preview last labelled
    // is given.
    if (GetFloatPointCount() == 5)
        return ImageCircle(&centre, &radius) ? 2 * radius : 0;
    return LiveLength;
}
