// Self
#include "anno/general/anno_orthogonal_angle.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

// Measures how far the perpendicular of a line A-B at A leans from a fixed reference through A,
// and draws it. Two clicks make the figure: the first sets A, the moving pointer previews the
// rest, and the second sets B and appends the label point taken from the preview's box.
// DrawOrthogonalAngle serves the preview, the finished figure and the unseen layout alike; the box
// it returns is kept in LabelRect, which HitTest reads later, so a hit on the label refers to the
// last drawing. A quarter turn of the image swaps the reference along with the points.
CAnnoOrthogonalAngle::CAnnoOrthogonalAngle(int variant)
    : CAnnoEx(variant == 0 ? AnnoVerticalOrthogonalAngle : AnnoOrthogonalAngle)
    , Variant(variant)
{
    RequiredPoints = 3;
    IndexList = {2};
}

CAnnoOrthogonalAngle::~CAnnoOrthogonalAngle() = default;

CAnnoVerticalOrthogonalAngle::CAnnoVerticalOrthogonalAngle()
    : CAnnoOrthogonalAngle(0)
{ }

bool CAnnoOrthogonalAngle::IsComplete() const
{
    if (GetPointCount() != 3)
        return false;
    // At least the tolerance apart here, where the common test wants more.
    const QPointF span = StrayClickSpan(Points[0], Points[1]);
    return span.x() >= Tolerance || span.y() >= Tolerance;
}

double CAnnoOrthogonalAngle::GetReferenceHalfLength(const platform::Rect &view) const
{
    return generalgeo::ReferenceHalfLength(view, Variant);
}

// Takes display points rather than stored ones, so the preview can measure a pointer position that
// is not a point yet. The factors are built from the two rectangles and the spacings, which is why
// both rectangles are needed here.
double CAnnoOrthogonalAngle::AngleOf(QPointF a, QPointF b, const platform::Rect &display,
                                     const platform::Rect &image) const
{
    return generalgeo::OrthogonalAngle(a, b, Variant, generalgeo::MeasureFactors(display, image, SpacingX, SpacingY));
}

platform::Rect CAnnoOrthogonalAngle::DrawOrthogonalAngle(platform::Graphics &graphics, const platform::Rect &display,
                                                         const platform::Rect &image, QPointF a, QPointF b, QPointF l)
{
    // In a view 900 wide, variant 1 gives 300: with A at (450, 200) the reference runs from (150,
    // 200) to (750, 200), and the perpendicular reaches 225 to either side of A.
    const double len = GetReferenceHalfLength(display);
    const QPointF r1 = Variant == 1 ? QPointF(a.x() - len, a.y()) : QPointF(a.x(), a.y() - len);
    const QPointF r2 = Variant == 1 ? QPointF(a.x() + len, a.y()) : QPointF(a.x(), a.y() + len);
    DrawLineARGB(graphics, r1, r2, LineColor, float(Thickness) * 0.5f, 1);

    QPointF ends[2];
    GetPerpendicularSegment(float(a.x()), float(a.y()), float(b.x()), float(b.y()),
                            generalgeo::PerpendicularHalfLength(len), ends);
    DrawStyledLineF(graphics, ends[0], ends[1], 0);
    DrawStyledLineF(graphics, a, b, 0);
    // The arc below runs from ends[1] to r2, and in variant 0 r2 is the lower end of the
    // reference. The lower end of the perpendicular therefore has to be ends[1], or the arc would
    // span the other side of A.
    if (Variant == 0 && ends[0].y() > ends[1].y())
        std::swap(ends[0], ends[1]);
    const QPointF w = DrawAngleArcF(graphics, a, ends[1], r2, 0, 0);
    const QString text = CAnnoAngle::AngleText(AngleOf(a, b, display, image));
    // Either value means that no label place exists yet. The preview and AddPoint pass (-1, -1); a
    // finished figure passes its third point and skips this placing.
    if (l == QPointF(-1, -1) || l == QPointF(0, 0)) {
        double dir = GetLineAngleF(a, ends[1]);
        if (dir == 0)
            dir = 1;
        // The first guess lies two text widths from the arc's anchor: 80 pixels for a text 40
        // wide.
        l = GetPointOnCircleF(float(dir), float(w.x()), float(w.y()), float(2 * MeasureTextF(graphics, text).width()));
        // That lies along the perpendicular: the label starts as near there as it leaves the
        // reference, the perpendicular, the measured line and their ends free, on the image.
        l = generalanno::PlaceLabelAround(*this, graphics, display, image, l, w - a, 180, text,
                                          {a, b, r1, r2, ends[0], ends[1]}, {{r1, r2}, {ends[0], ends[1]}, {a, b}});
    }
    return DrawLabelBoxF(graphics, w, l, text);
}

bool CAnnoOrthogonalAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() >= 3)
        return false;
    // The label point needs the box that a preview at exactly this pointer position would have. If
    // none was drawn, or the pointer has moved since, the figure is laid out unseen to obtain it.
    // This has to happen while A is the only point.
    if (GetPointCount() == 1 && !(PreviewDrawn && PreviewPointer == screen)) {
        const QPointF a = geo::ImageToScreenPointF(Points[0].x(), Points[0].y(), display, image);
        generalanno::DrawUnseen([&](platform::Graphics &g) {
            LabelRect = DrawOrthogonalAngle(g, display, image, a, QPointF(screen), QPointF(-1, -1));
        });
    }
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    // The second click fills two places, so the count goes from 1 to 3 and the label is never
    // clicked itself.
    if (GetPointCount() == 2)
        Points.push_back(generalanno::LabelPointOf(LabelRect, display, image));
    // The box belonged to the click just taken; a later click must not rely on it.
    PreviewDrawn = false;
    return true;
}

bool CAnnoOrthogonalAngle::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        const auto screen = [&](int i) {
            return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        if (State == StateCollecting) {
            if (GetPointCount() == 1) {
                const QPointF a = screen(0);
                // With the pointer still on A there is no direction for the line, so nothing is
                // previewed until it moves.
                if (IsPointMovedF(&a, &AnchorPointF)) {
                    LabelRect = DrawOrthogonalAngle(graphics, display, image, a, AnchorPointF, QPointF(-1, -1));
                    PreviewDrawn = true;
                    PreviewPointer = AnchorPoint;
                }
            }
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (GetPointCount() == 3)
            LabelRect = DrawOrthogonalAngle(graphics, display, image, screen(0), screen(1), screen(2));
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoOrthogonalAngle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                             const platform::Rect &image)
{
    if (State == StateHandle && GetPointCount() == 3 && (SelectedPoint == 0 || SelectedPoint == 1)) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        // The label's shift is taken from the old position, so it must come before the point is
        // overwritten. Dragging B from (100, 40) to (110, 35) moves a label at (50, 60) to (60,
        // 55).
        Points[2] += m - Points[size_t(SelectedPoint)];
        Points[size_t(SelectedPoint)] = m;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoOrthogonalAngle::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                            const platform::Rect &image)
{
    return TrackFigureMove(graphics, x, y, display, image, -2, GetPoint(2), -3);
}

int CAnnoOrthogonalAngle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (const int decided = HitFigureStart(screen, display, image, 3, 2); decided >= 0)
        return decided;
    // The label is tried before the lines: where its box lies over one of them, the click takes
    // the label alone and not the whole figure.
    if (HitLabel(LabelRect, screen, -3))
        return State;
    const QPointF a = geo::ImageToScreenPointF(Points[0].x(), Points[0].y(), display, image);
    const QPointF b = geo::ImageToScreenPointF(Points[1].x(), Points[1].y(), display, image);
    QPointF ends[2];
    // The whole reference half length counts, past the perpendicular's drawn ends.
    GetPerpendicularSegment(float(a.x()), float(a.y()), float(b.x()), float(b.y()), GetReferenceHalfLength(display),
                            ends);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    if (PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance
        || PointToSegmentDistanceF(screen.x(), screen.y(), ends[0], ends[1], false) <= tolerance) {
        SelectedPoint = -2;
        State = StateWhole;
        return State;
    }
    State = StateIdle;
    return State;
}

bool CAnnoOrthogonalAngle::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {2});
}

bool CAnnoOrthogonalAngle::FlipPoints(bool vertical, int width, int height)
{
    for (QPoint &p : Points)
        p = geo::FlipPoint(p, vertical, width, height);
    return true;
}

bool CAnnoOrthogonalAngle::RotatePoints(bool direction, int width, int height)
{
    const double angle = direction ? -90.0 : 90.0;
    // A quarter turn makes a horizontal reference vertical and the other way round. With the
    // points turned but the variant kept, the angle would be taken against the wrong axis.
    Variant = Variant == 0 ? 1 : 0;
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, angle, width, height);
    return true;
}

QString CAnnoOrthogonalAngle::ToString() const
{
    // The variant stands between the stamp and the style fields, and FromString has to expect it
    // in that same place.
    return FormatHeader() + FormatStamp() + annorecord::field(Variant) + FormatStyle() + FormatPoints();
}

bool CAnnoOrthogonalAngle::FromString(const QString &record)
{
    int variant = 0;
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    // Everything is read into locals first, so a record that fails halfway leaves the annotation
    // as it was.
    if (!generalanno::ReadRecordWithLead(record, &variant, &head, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    Variant = variant;
    return true;
}

void CAnnoOrthogonalAngle::CopyFrom(const CAnnoOrthogonalAngle &other)
{
    CAnno::CopyFrom(other);
    Variant = other.Variant;
    // With the box copied too, the label of a copy can be hit before the copy is first drawn.
    LabelRect = other.LabelRect;
}
