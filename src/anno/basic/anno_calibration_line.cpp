// Self
#include "anno/basic/anno_calibration_line.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

// Handles a two-point line along an object of known length, from placing and dragging to hit
// testing, records and measurement. Dragging edits the stored points directly, in both their
// whole-number and float forms, and then redraws, so there is no separate commit step. HitTest
// records the part that was hit in SelectedPoint and State, and the tracking methods act on those.
// Methods that read the float list directly synchronise it first, because a move may have touched
// the whole-number points alone.
CAnnoCalibrationLine::CAnnoCalibrationLine()
    : CAnnoCalibration(AnnoCalibrationLine)
{
    RequiredPoints = 2;
}

bool CAnnoCalibrationLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    SyncFloatPoints();
    return WithOwnRendering(graphics, [&] {
        if (State == StateCollecting) {
            // After the first click the line stretches to the mouse position that
            // DrawTrackingPoint stored in AnchorPoint. Drawing it also refreshes the live length.
            if (FloatPoints.size() == 1)
                DrawMeasuredLine(graphics, display, image, ScreenOf(0, display, image), QPointF(AnchorPoint), 0);
            return DrawNumberedAnchors(graphics, display, image);
        }
        if (FloatPoints.size() == 2)
            DrawMeasuredLine(graphics, display, image, ScreenOf(0, display, image), ScreenOf(1, display, image), 0);
        if (State == StateHandle && GetPoint(SelectedPoint)) {
            const QPointF s = ScreenOf(SelectedPoint, display, image);
            DrawAnchor(graphics, geo::truncToInt(s.x()), geo::truncToInt(s.y()));
        }
        return true;
    });
}

bool CAnnoCalibrationLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                             const platform::Rect &image)
{
    // Only a handle drag changes a point; while points are being collected just the anchor moves.
    if (State == StateHandle)
        MovePointTo(SelectedPoint, QPoint(x, y), display, image);
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoCalibrationLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                            const platform::Rect &image)
{
    // A line still being created moves as a whole, whatever part was selected before.
    if (Creating)
        SelectedPoint = -1;
    // The position is turned into a step from the previous call, so LastTrackPoint has to be
    // renewed below even when nothing moved.
    if (SelectedPoint == -1)
        MovePoints(0, GetPointCount(), QPoint(x, y) - LastTrackPoint);
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoCalibrationLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetFloatPointCount() != 2) {
        State = StateCollecting;
        return StateCollecting;
    }
    // The ends are tried before the line, as they lie on it and would otherwise count as a hit on
    // the whole.
    const int handle = HitHandle(screen, display, image, {});
    if (handle >= 0) {
        SelectedPoint = handle;
        State = StateHandle;
        return 2;
    }
    // Without view data the reach is 5 display pixels.
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    if (PointToSegmentDistanceF(screen.x(), screen.y(), ScreenOf(0, display, image), ScreenOf(1, display, image), false)
        <= tolerance) {
        SelectedPoint = -1;
        State = StateWhole;
        return 1;
    }
    State = StateIdle;
    return 0;
}

// The real length stands before the points here, unlike in the circle's record, and FromString
// reads the fields in this same order. Two decimals are kept, so 25.456 is written as 25.46.
QString CAnnoCalibrationLine::ToString() const
{
    return FormatHeader() + FormatStamp() + FormatStyle() + QString::number(double(RealLength), 'f', 2)
        + annorecord::kFieldSeparator + FormatPoints() + FormatFloatPoints();
}

bool CAnnoCalibrationLine::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    double realLength = 0;
    std::vector<QPoint> points;
    std::vector<QPointF> floats;
    // The short-circuit chain reads the fields strictly in record order and stops at the first
    // that fails, before the object is touched.
    if (!annobasic::readHead(reader, true, &head) || !reader.readDouble(&realLength)
        || !annobasic::readPoints(reader, head.pointCount, &points) || !ReadFloatPoints(reader, points, &floats))
        return false;
    annobasic::applyHead(*this, head, points);
    SetPointsFromRecord(points, floats);
    RealLength = float(realLength);
    return true;
}

bool CAnnoCalibrationLine::IsComplete() const
{
    SyncFloatPoints();
    if (FloatPoints.size() != 2)
        return false;
    const QPointF span = StrayClickSpan(FloatPoints[0], FloatPoints[1]);
    // One direction is enough, so a perfectly horizontal or vertical line still counts.
    return span.x() > Tolerance || span.y() > Tolerance;
}

QLineF CAnnoCalibrationLine::GetMeasuredSegment() const
{
    SyncFloatPoints();
    return FloatPoints.size() == 2 ? QLineF(FloatPoints[0], FloatPoints[1]) : QLineF();
}

double CAnnoCalibrationLine::GetMeasuredPixelLength() const
{
    SyncFloatPoints();
    // While the second point is missing, the length last labelled stands in for the measurement.
    if (FloatPoints.size() != 2)
        return LiveLength;
    const QPointF d = FloatPoints[1] - FloatPoints[0];
    // Points (10, 10) and (13, 14) give 5.
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}
