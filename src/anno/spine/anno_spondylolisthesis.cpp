// Self
#include "anno/spine/anno_spondylolisthesis.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_text_table.h"
#include "anno/core/anno_view_data.h"
#include "anno/spine/measuring_graphics.h"
#include "anno/spine/spine_lines_geometry.h"

namespace geo = annogeometry;

namespace {

// SetGradeCount ignores a count outside these limits, while FromString clamps it into them. Either
// way GradeCount stays at 2 or more, which DrawGradeTicks relies on when it divides by it.
constexpr int kMinGrades = 2, kMaxGrades = 10;
// Red is the low byte of a ColorRef, so this value is pure red.
constexpr platform::ColorRef kRed = 0x000000FF;

} // namespace

// Four points are required although the user clicks three: AddPoint appends the label position
// itself as the fourth.
CAnnoSpondylolisthesis::CAnnoSpondylolisthesis()
    : CAnnoEx(AnnoSpondylolisthesis)
{
    RequiredPoints = 4;
    Mode = 0;
}

CAnnoSpondylolisthesis::~CAnnoSpondylolisthesis() = default;

void CAnnoSpondylolisthesis::SetGradeCount(int count)
{
    if (count >= kMinGrades && count <= kMaxGrades)
        GradeCount = count;
}

void CAnnoSpondylolisthesis::CopyFrom(const CAnnoSpondylolisthesis &other)
{
    // LabelRect is not taken over, since it holds the screen position of a painted label and
    // OnDraw sets it for each object.
    CAnno::CopyFrom(other);
    GradeCount = other.GradeCount;
}

int CAnnoSpondylolisthesis::GetGrade(QPointF a, QPointF b, QPointF f) const
{
    // The distance from a carries no sign, so f must already be known to lie between a and b, as
    // GradeTextAt checks first. With a base of 40, four grades and f at 15 from a, f lies in the
    // second part (10 to 20), which is grade 2.
    return spinegeo::GradeOf(geo::GetPixelDistanceF(a, f), geo::GetPixelDistanceF(a, b), GradeCount);
}

QString CAnnoSpondylolisthesis::GradeText()
{
    // Needs the placed corner at index 2. GradeTextAt takes the corner as an argument instead, so
    // the preview can ask for a text when just A and B exist.
    return GetPointCount() < 3 ? QString() : GradeTextAt(Points[2]);
}

QString CAnnoSpondylolisthesis::GradeTextAt(QPoint corner)
{
    if (GetPointCount() < 2)
        return QString();
    // Taken in millimetres, so that the grade holds on non-square pixels.
    const auto m = [this](QPoint p) { return geo::ToMeasureSpaceF(QPointF(p), SpacingX, SpacingY); };
    const QPointF a = m(Points[0]), b = m(Points[1]), p = m(corner);
    // The foot is taken on the line through A and B, not on the segment, so it can fall past
    // either end. The span test that follows must therefore come before GetGrade.
    const QPointF f = geo::GetPerpendicularFootF(p, a, b);
    if (spinegeo::GradeSpanOf(a, b, f) != spinegeo::GradeSpan::Within)
        return TranslateAnnoText(QStringLiteral("Out of Grade"));
    return QStringLiteral("%1 %2").arg(TranslateAnnoText(QStringLiteral("Grade"))).arg(GetGrade(a, b, f));
}

bool CAnnoSpondylolisthesis::DrawOutOfGradeLine(platform::Graphics &graphics, QPointF a, QPointF b, QPointF f)
{
    const spinegeo::GradeSpan span = spinegeo::GradeSpanOf(a, b, f);
    if (span == spinegeo::GradeSpan::Within)
        return false;
    // When the annotation's own lines are close to red, the inverted colour keeps this line
    // distinguishable from them.
    const platform::ColorRef color = IsSimilarColorRef(kRed, LineColor) ? InvertColorRef(kRed) : kRed;
    // The line starts at the end that F has passed: A when F lies before it, otherwise B.
    DrawLineARGB(graphics, span == spinegeo::GradeSpan::BeforeA ? a : b, f, color, float(Thickness) / 2, 2);
    return true;
}

void CAnnoSpondylolisthesis::DrawGradeTicks(platform::Graphics &graphics, QPointF a, QPointF b, QPointF p, QPointF f)
{
    // The step is a percentage of A-B. Four grades give 25, so the loop draws ticks at 25, 50 and
    // 75; A and B themselves bound the outer grades and get none.
    const float step = 100.0f / float(GradeCount);
    // The angle runs from the foot towards P, and subtracting 180 below turns the ticks to the
    // opposite side of the base.
    const double theta = GetLineAngleF(f, p);
    for (int i = 1; i < GradeCount; ++i) {
        const QPointF t = GetPointAtRatioF(a, b, float(i) * step);
        const QPointF e = GetPointOnCircleAtF(float(theta - 180), t, 20);
        DrawLineARGB(graphics, t, e, LineColor, float(Thickness) / 2, 2);
    }
}

// Both AddPoint and OnDraw get the label position here, so the label stored on the third click
// stands where the preview showed it. That holds as long as both pass the same text, because its
// width sets the offset.
QPointF CAnnoSpondylolisthesis::PreviewLabelOrigin(platform::Graphics &graphics, QPointF a, QPointF b, QPointF p,
                                                   const QString &text)
{
    const QPointF f = GetPerpendicularFootF(p, a, b);
    const QPointF middle = GetMidPointF(p, f);
    const QPoint anchor(geo::truncToInt(middle.x()), geo::truncToInt(middle.y()));
    const qreal w = MeasureText(graphics, text).width();
    // The offset is two text widths to the right of the middle of P-F: a text 50 pixels wide puts
    // the origin 100 pixels from the anchor.
    return QPointF(anchor) + QPointF(2 * w, 0);
}

void CAnnoSpondylolisthesis::DrawFigure(platform::Graphics &graphics, QPointF a, QPointF b, QPointF p)
{
    // Draws all but the base line A-B and the label, which OnDraw adds itself in both the placing
    // and the finished case.
    const QPointF f = GetPerpendicularFootF(p, a, b);
    DrawStyledLineF(graphics, f, p, 0);
    DrawOutOfGradeLine(graphics, a, b, f);
    DrawGradeTicks(graphics, a, b, p, f);
}

bool CAnnoSpondylolisthesis::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // A fourth click is refused, because index 3 belongs to the label.
    if (GetPointCount() >= 3)
        return false;
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    if (GetPointCount() == 3) {
        // The label goes where the placing showed it for this corner, whether or not a paint
        // came since the click.
        MeasuringGraphics measuring;
        const auto s = [&](int i) {
            return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        // GradeText reads Points[2], so this has to run after the third point is stored. The
        // origin is worked out in screen pixels and converted back, since Points are kept in the
        // image frame.
        const QPointF origin = PreviewLabelOrigin(measuring, s(0), s(1), s(2), GradeText());
        Points.push_back(
            geo::ScreenToImagePoint(geo::truncToInt(origin.x()), geo::truncToInt(origin.y()), display, image));
    }
    return true;
}

bool CAnnoSpondylolisthesis::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // When faded, just the numbered anchors are drawn and LabelRect keeps its last value.
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const auto s = [&](int i) {
            return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        const int n = GetPointCount();
        if (IsIncomplete()) {
            // The pointer stands in for the next landmark: for B while one point is placed, for P
            // while two are.
            const QPointF pointer = AnchorPointF;
            if (n >= 1)
                DrawStyledLineF(graphics, s(0), n == 1 ? pointer : s(1), 0);
            if (n >= 2) {
                const QPointF f = GetPerpendicularFootF(pointer, s(0), s(1));
                // With the pointer exactly on the base line there is no perpendicular, and so no
                // direction for the ticks; figure and label are skipped.
                if (f != pointer) {
                    // The label as it would stand with the corner here.
                    const QString text
                        = GradeTextAt(geo::ScreenToImagePoint(geo::truncToInt(pointer.x()),
                                                              geo::truncToInt(pointer.y()), display, image));
                    DrawFigure(graphics, s(0), s(1), pointer);
                    const QPointF middle = GetMidPointF(pointer, f);
                    const QPoint anchor(geo::truncToInt(middle.x()), geo::truncToInt(middle.y()));
                    const QPointF origin = PreviewLabelOrigin(graphics, s(0), s(1), pointer, text);
                    LabelRect = DrawLabelBoxF(graphics, QPointF(anchor), origin, text);
                }
            }
            return DrawNumberedAnchors(graphics, display, image);
        }
        // The label position at index 3 is read below, so three points are not enough for the
        // finished figure.
        if (n >= 4) {
            DrawStyledLineF(graphics, s(0), s(1), 0);
            DrawFigure(graphics, s(0), s(1), s(2));
            // The anchor is computed afresh from the landmarks at each paint, while the box stands
            // at the stored label point, which the user can drag away.
            const QPointF middle = GetMidPointF(s(2), GetPerpendicularFootF(s(2), s(0), s(1)));
            const QPoint anchor(geo::truncToInt(middle.x()), geo::truncToInt(middle.y()));
            const QPoint at = geo::ImageToScreenPoint(Points[3].x(), Points[3].y(), display, image);
            LabelRect = DrawLabelBox(graphics, anchor.x(), anchor.y(), at.x(), at.y(), GradeText());
        }
        if (State == StateHandle && SelectedPoint >= 0) {
            if (const QPoint *p = GetPoint(SelectedPoint)) {
                const QPoint at = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
                DrawAnchor(graphics, at.x(), at.y());
            }
        }
        return true;
    });
}

bool CAnnoSpondylolisthesis::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                         const platform::Rect &image) const
{
    if (!Selected || !geo::AreValidRects(display, image))
        return true;
    // Stopping at three leaves out the label point, which has no handle and is grabbed through its
    // box.
    for (int i = 0; i < std::min(GetPointCount(), 3); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

bool CAnnoSpondylolisthesis::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                               const platform::Rect &display, const platform::Rect &image)
{
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < 3 && SelectedPoint < GetPointCount()) {
        const QPoint to = geo::ScreenToImagePoint(x, y, display, image);
        // The label shifts by the corner's movement, which must be taken before Points[2] is
        // overwritten, or it would be zero. A corner going from (10,10) to (14,12) moves a label
        // at (50,10) to (54,12).
        if (SelectedPoint == 2 && GetPointCount() > 3)
            Points[3] += to - Points[2];
        Points[size_t(SelectedPoint)] = to;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoSpondylolisthesis::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                              const platform::Rect &display, const platform::Rect &image)
{
    // While the annotation is being created a move applies to the whole figure, whatever was
    // selected before.
    if (Creating)
        SelectedPoint = -2;
    // Taken from the previous position, so LastTrackPoint may be updated only after the branches
    // below. In SelectedPoint, -3 means the label alone and -2 the whole figure, as set by
    // HitTest.
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    if (SelectedPoint == -3) {
        if (QPoint *label = GetPoint(3))
            *label += d;
    } else if (SelectedPoint == -2) {
        MoveByDelta(QPoint(x, y));
    }
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

// Tests handles first, then the label box, then the lines, so a handle lying on the base line wins
// over the line. Besides returning the state, it records State and SelectedPoint, which the
// tracking methods read to decide what to move.
int CAnnoSpondylolisthesis::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != 4) {
        State = StateCollecting;
        return StateCollecting;
    }
    const auto s = [&](int i) {
        return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
    };
    // Half the handle size is truncated: a size of 9 gives 4, a box reaching 4 pixels to each side
    // of the point.
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    for (int i = 0; i < 3; ++i) {
        const QPoint at = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        platform::Rect box(at.x() - h, at.y() - h, at.x() + h, at.y() + h);
        box.normalize();
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    // LabelRect comes from the last paint that drew the label, so the click is compared with what
    // was on screen then.
    if (LabelRect.contains(screen)) {
        SelectedPoint = -3;
        State = StateWhole;
        return StateWhole;
    }
    // Without view data a tolerance of 5 pixels applies.
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const QPointF f = GetPerpendicularFootF(s(2), s(0), s(1));
    if (PointToSegmentDistanceF(screen.x(), screen.y(), s(0), s(1), false) <= tolerance
        || PointToSegmentDistanceF(screen.x(), screen.y(), s(2), f, false) <= tolerance) {
        SelectedPoint = -2;
        State = StateWhole;
        return StateWhole;
    }
    State = StateIdle;
    return StateIdle;
}

QString CAnnoSpondylolisthesis::FormatExtra() const
{
    // FromString expects this field between the record head and the points.
    return annorecord::field(GradeCount);
}

bool CAnnoSpondylolisthesis::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int grades = 4;
    std::vector<QPoint> points;
    // The checks run in order because each read advances the reader: after head and grade count,
    // exactly 8 values must remain, two for each of the four points. Everything is parsed into
    // locals, so a rejected record leaves the object untouched.
    if (!annobasic::readHead(reader, true, &head) || !reader.readInt(&grades) || head.pointCount != 4
        || reader.remaining() != 8 || !annobasic::readPoints(reader, 4, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    // A stored count of 1 becomes 2 and 25 becomes 10, so the record still loads.
    GradeCount = std::clamp(grades, kMinGrades, kMaxGrades);
    State = StateIdle;
    return true;
}
