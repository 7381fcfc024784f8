// Self
#include "anno/limb/anno_double_line_axis_angle.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

// Measures the angle at a vertex on a bone axis between a line at right angles to the axis and a
// free line, with the axis running through the middles of two clicked segments. AddPoint snaps the
// vertex and the first line's end; DragHandle and MovePart restore the fit by projecting P5 back
// onto the axis. Both drawing methods end in DrawVertexAngleLabel, which takes its value from
// AngleOf and whose box is kept in labelRect. AddPoint reads labelRect for the label point and
// HitPart tests it, so both rely on an earlier paint.
CAnnoDoubleLineAxisAngle::CAnnoDoubleLineAxisAngle()
    : CAnnoAxisAngle(2)
{
    Type = AnnoDoubleLineAxisAngle;
    Mode = 0;
    // Counts points, not clicks: the seventh click adds P6 and the label point P7 together.
    RequiredPoints = 8;
    IndexList.clear();
}

CAnnoDoubleLineAxisAngle::~CAnnoDoubleLineAxisAngle() = default;

CAnnoMetaphysealDiaphysealAngle::CAnnoMetaphysealDiaphysealAngle()
{
    Type = AnnoMetaphysealDiaphysealAngle;
    Mode = 0;
}

CAnnoMetaphysealDiaphysealAngle::~CAnnoMetaphysealDiaphysealAngle() = default;

QString CAnnoDoubleLineAxisAngle::ToString() const
{
    return FormatRecord();
}

bool CAnnoDoubleLineAxisAngle::FromString(const QString &record)
{
    return ReadCommonRecord(record);
}

QPointF CAnnoDoubleLineAxisAngle::AxisStart() const
{
    return geo::GetMidPointF(ImageOf(0), ImageOf(1));
}

QPointF CAnnoDoubleLineAxisAngle::AxisEnd() const
{
    return geo::GetMidPointF(ImageOf(2), ImageOf(3));
}

bool CAnnoDoubleLineAxisAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    AdoptViewGeometry(display, image);
    const int n = GetPointCount();
    const QPointF click = geo::MapScreenToImageF(QPointF(screen), display, image);
    // The snaps take the clicked point itself: whatever the last preview showed, and wherever
    // on the display (column 0 included) the axis runs.
    if (n == 4) {
        // On an axis at x = 50 a click at (80, 120) becomes P4 = (50, 120). The click stays
        // fractional until the snap is done and is rounded once.
        Points.push_back(limbgeo::Rounded(limbgeo::FootOnLine(click, AxisStart(), AxisEnd())));
    } else if (n == 5) {
        Points.push_back(limbgeo::Rounded(limbgeo::PerpendicularEnd(ImageOf(4), click, AxisStart(), AxisEnd())));
    } else if (n == 6) {
        Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
        Points.push_back(LabelPointOf(labelRect, display, image));
    } else {
        Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    }
    return true;
}

QPointF CAnnoDoubleLineAxisAngle::GetPerpendicularEnd(const platform::Rect &display, const platform::Rect &image) const
{
    if (GetPointCount() < 5)
        return AnchorPointF;
    const QPointF cursor = geo::MapScreenToImageF(AnchorPointF, display, image);
    // The same snap as AddPoint uses for the sixth click, done in the image frame and mapped back,
    // so the preview shows where P5 will land.
    const QPointF end = limbgeo::PerpendicularEnd(ImageOf(4), cursor, AxisStart(), AxisEnd());
    return geo::MapImageToScreenF(end, display, image);
}

void CAnnoDoubleLineAxisAngle::ProjectVertex(QPointF m1, QPointF m2)
{
    // P5 is there only from six points on, and two equal middles give no direction to project on;
    // in both cases P4 stays as it was.
    if (GetPointCount() < 6 || m1 == m2)
        return;
    Points[4] = limbgeo::Rounded(limbgeo::FootOnLine(ImageOf(5), m1, m2));
}

void CAnnoDoubleLineAxisAngle::ReprojectVertex()
{
    // AxisStart and AxisEnd read P0 to P3 before ProjectVertex can check its own count, hence this
    // guard.
    if (GetPointCount() >= 4)
        ProjectVertex(AxisStart(), AxisEnd());
}

double CAnnoDoubleLineAxisAngle::AngleOf(QPointF vertex, QPointF first, QPointF second) const
{
    // Equal spacing scales both directions alike and leaves angles as they are in pixels; a
    // spacing of zero or less gives no usable scale and also falls back to pixels.
    const bool square = SpacingX <= 0 || SpacingY <= 0 || SpacingX == SpacingY;
    if (square)
        return limbgeo::VertexAngle(vertex, first, second);
    // The drawn first line is at right angles to the axis only in image pixels; on the patient
    // the angle is taken against the axis's true perpendicular.
    return limbgeo::PerpendicularVertexAngle(ImageToMeasure(AxisStart()), ImageToMeasure(AxisEnd()),
                                             ImageToMeasure(vertex), ImageToMeasure(first), ImageToMeasure(second));
}

double CAnnoDoubleLineAxisAngle::MeasuredAngle() const
{
    if (GetPointCount() < 7)
        return 0;
    return limbgeo::ShownAngle(AngleOf(ImageOf(4), ImageOf(5), ImageOf(6)), angleFromPerpendicular);
}

platform::Rect CAnnoDoubleLineAxisAngle::DrawVertexAngleLabel(platform::Graphics &graphics, QPointF V, QPointF A,
                                                             QPointF B, QPointF labelPos)
{
    // The mapping uses the stored displayRect and imageRect, so V, A and B must be screen points
    // made with those same rectangles.
    const auto image = [this](QPointF s) { return geo::MapScreenToImageF(s, displayRect, imageRect); };
    const QString text = limbgeo::AngleText(limbgeo::ShownAngle(AngleOf(image(V), image(A), image(B)),
                                                                angleFromPerpendicular));
    const QPointF P = DrawAngleArcF(graphics, V, A, B, 0, 0);
    if (labelPos == QPointF(-1, -1)) {
        // A text 40 pixels wide puts the label 80 pixels from P, further along the direction from
        // V to P.
        const int w = MeasureText(graphics, text).width();
        labelPos = GetPointOnCircleF(float(GetLineAngleF(V, P)), float(P.x()), float(P.y()), float(2 * w));
    }
    return DrawLabelBoxF(graphics, P, labelPos, text);
}

void CAnnoDoubleLineAxisAngle::DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                                                 const platform::Rect &image)
{
    const int n = GetPointCount();
    const QPointF M = AnchorPointF;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    if (n == 1)
        DrawDotted(graphics, s(0), M);
    if (n >= 2)
        DrawDotted(graphics, s(0), s(1));
    if (n == 3)
        DrawAxis(graphics, s(0), s(1), s(2), M);
    if (n >= 4)
        DrawAxis(graphics, s(0), s(1), s(2), s(3));
    if (n == 4) {
        const QPointF cursor = geo::MapScreenToImageF(M, display, image);
        snappedPoint = geo::MapImageToScreenF(limbgeo::FootOnLine(cursor, AxisStart(), AxisEnd()), display, image);
        const float d = 1.5f * GetAnchorSize();
        graphics.fillEllipse(platform::Brush::solid(FadedColor(AnchorColor)),
                             QRectF(snappedPoint.x() - d / 2, snappedPoint.y() - d / 2, d, d));
    }
    if (n == 5)
        DrawStyledLineF(graphics, s(4), GetPerpendicularEnd(display, image), 0);
    if (n >= 6) {
        DrawStyledLineF(graphics, s(4), s(5), 0);
        DrawStyledLineF(graphics, s(4), M, 0);
        labelRect = DrawVertexAngleLabel(graphics, s(4), s(5), M, QPointF(-1, -1));
    }
}

void CAnnoDoubleLineAxisAngle::DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                                  const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    DrawDotted(graphics, s(0), s(1));
    DrawAxis(graphics, s(0), s(1), s(2), s(3));
    DrawStyledLineF(graphics, s(4), s(5), 0);
    DrawStyledLineF(graphics, s(4), s(6), 0);
    labelRect = DrawVertexAngleLabel(graphics, s(4), s(5), s(6), s(7));
}

int CAnnoDoubleLineAxisAngle::HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto near = [&](QPointF a, QPointF b) {
        return a != b && PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    if (labelRect.contains(screen))
        return -6;
    // The axis runs through the middle of each segment, so the segments are tested first;
    // otherwise a click there would move the whole figure.
    if (near(s(0), s(1)))
        return -3;
    if (near(s(2), s(3)))
        return -4;
    QPointF ends[2], imageEnds[2];
    GetAxisEndPoints(ImageOf(0), ImageOf(1), ImageOf(2), ImageOf(3), ends, imageEnds);
    if (near(ends[0], ends[1]) || near(s(4), s(5)) || near(s(4), s(6)))
        return -5;
    return 0;
}

void CAnnoDoubleLineAxisAngle::DragHandle(int handle, QPoint p)
{
    QPoint *dragged = GetPoint(handle);
    if (!dragged)
        return;
    if (handle >= 0 && handle <= 3) {
        const QPointF m1 = AxisStart(), m2 = AxisEnd();
        // Projects on the old axis first as a fallback: if the drag makes the two middles meet,
        // ReprojectVertex changes nothing and P4 keeps this foot. Otherwise the foot on the new
        // axis replaces it. With P0 (0, 0), P1 (20, 0), P2 (0, 100), P3 (20, 100) and P5 (60, 40),
        // P4 is (10, 40); dragging P0 to (10, 0) puts it at (13, 38).
        ProjectVertex(m1, m2);
        *dragged = p;
        ReprojectVertex();
    } else if (handle == 5) {
        if (GetPointCount() >= 5)
            Points[4] = limbgeo::Rounded(limbgeo::FootOnLine(QPointF(p), AxisStart(), AxisEnd()));
        *dragged = p;
    } else if (handle == 6) {
        MovePoint(7, p - *dragged);
        *dragged = p;
    } else {
        *dragged = p;
    }
}

void CAnnoDoubleLineAxisAngle::MovePart(int code, QPoint d)
{
    switch (code) {
    case -2:
    case -5:
        MoveByDelta(LastTrackPoint + d);
        return;
    case -3:
    case -4: {
        const QPointF m1 = AxisStart(), m2 = AxisEnd();
        // As in DragHandle, the foot on the old axis stands if the moved segment's middle lands on
        // the other one.
        ProjectVertex(m1, m2);
        MovePoint(code == -3 ? 0 : 2, d);
        MovePoint(code == -3 ? 1 : 3, d);
        ReprojectVertex();
        return;
    }
    case -6:
        MovePoint(7, d);
        return;
    default:
        return;
    }
}
