// Self
#include "anno/general/anno_fragment_line.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Brings a ratio read from a record into the range a hinge may have: below kMinHingeRatio becomes
// kMinHingeRatio, above 1 becomes 1 (the line's end). NaN and infinities are caught first and
// become 0.75, as std::clamp would hand a NaN through.
float heldRatio(double ratio)
{
    if (!std::isfinite(ratio))
        return 0.75f;
    return float(std::clamp(ratio, double(CAnnoFragmentLine::kMinHingeRatio), 1.0));
}

} // namespace

CAnnoFragmentLine::CAnnoFragmentLine()
    : CAnnoFragment(AnnoFragmentLine)
{
    // The line holds three points, start, hinge and end, though only the start and the end are
    // placed by the user; AddPoint works out the hinge between them.
    RequiredPoints = 3;
    // The record form ToString writes: from mode 3 on, FromString expects the ratio, the side and
    // the cut flag as separate fields at the end.
    Mode = 3;
    Angle = kStartAngle;
}

// Takes the start, then the end. The second call inserts the hinge before the end, so the count
// goes from 1 straight to 3 and a further call is refused. With HingeRatio 0.75, a start at (100,
// 100) and an end at (300, 100) put the hinge at (250, 100).
bool CAnnoFragmentLine::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (Points.size() >= 3)
        return false;
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    if (Points.size() == 1 && !SourceOutline.empty()) {
        const QPointF s0 = SourceOutline.front();
        const QPointF hinge = (QPointF(p) - s0) * HingeRatio + s0;
        // The hinge goes in before the end in both lists: the other methods rely on index 0 being
        // the start, 1 the hinge and 2 the end, and on SourceOutline and Points having the same
        // order.
        SourceOutline.push_back(hinge);
        Points.push_back(Whole(hinge));
    }
    Points.push_back(p);
    SourceOutline.push_back(QPointF(p));
    return true;
}

// Puts the hinge back on the line after an end has moved, at the same share of the new length. The
// ends in SourceOutline must be up to date before the call; with fewer than three points nothing
// changes.
void CAnnoFragmentLine::SetHingeFromRatio()
{
    if (SourceOutline.size() < 3 || Points.size() < 3)
        return;
    SourceOutline[1] = SourceOutline[0] + (SourceOutline[2] - SourceOutline[0]) * HingeRatio;
    Points[1] = Whole(SourceOutline[1]);
}

// The direction from a to b in degrees, with y running down as on screen, given as a value from
// -360 to 0: right is about 0, up -90, left about -180, down -270 (the same direction as 90). For
// b at (10, 10) from a, atan gives 45 and dy > 0 makes it -315.
double CAnnoFragmentLine::CutDirection(QPointF a, QPointF b)
{
    double dx = b.x() - a.x(), dy = b.y() - a.y();
    // The nudges keep the quotient defined, even for two equal points, which come out as -45.
    if (dx == 0)
        dx = 1e-06;
    // The tiny negative dy also tells left from right on a level line: atan then gives just below
    // 0 (turned into nearly 180) for right and just above 0 for left. With a plain 0 both would
    // end as direction 0.
    if (dy == 0)
        dy = -1e-06;
    double theta = std::atan(dy / dx) * kDegreesPerRadian;
    if (theta <= 0)
        theta += 180;
    return dy > 0 ? -(360 - theta) : -(180 - theta);
}

// The quad to be lifted, on screen, from the start to the hinge and kDepth image pixels deep,
// scaled by the zoom. The corner order matters: DrawHingedFragment turns the quad about corner 3,
// the hinge, and takes corner 0, the start, as the end that moves.
QPolygonF CAnnoFragmentLine::BuildCutPolygon(const platform::Rect &display, const platform::Rect &image) const
{
    if (SourceOutline.size() < 2)
        return {};
    const QPointF a = ToScreen(SourceOutline[0], display, image), b = ToScreen(SourceOutline[1], display, image);
    const double theta = CutDirection(a, b);
    const double depth = kDepth * geo::GetRectWidthRatio(display, image);
    // Side picks which side of the line the quad lies on, seen along its direction. For a line
    // running right, side 0 gives phi = 90, and subtracting depth * sin(phi) puts the quad above
    // the line; side 1 puts it below.
    const double phi = (Side == 0 ? theta + 90 : theta - 90) * 3.141592 / 180;
    const auto off = [&](QPointF p) {
        return QPointF(geo::truncToInt(p.x() - depth * std::cos(phi)), geo::truncToInt(p.y() - depth * std::sin(phi)));
    };
    return QPolygonF {a, off(a), off(b), b};
}

// Darkens the place the piece came from and draws the cut picture turned about the hinge. It also
// sets MovedEnd, which OnDraw and DrawRotationFrame read afterwards, and does so even when there
// is no cut picture to draw.
void CAnnoFragmentLine::DrawHingedFragment(platform::Graphics &graphics, const QPolygonF &q)
{
    if (q.size() != 4)
        return;
    const float a = Side == 0 ? std::fabs(Angle) : Angle;
    QTransform turn;
    // Applied to a point in reverse order: the hinge is moved to the origin, the point is turned,
    // then everything is moved back, so the hinge itself stays where it is.
    turn.translate(q[3].x(), q[3].y());
    turn.rotate(a);
    turn.translate(-q[3].x(), -q[3].y());
    const QPolygon r = Truncated(turn.map(q));
    graphics.fillPolygon(platform::Brush::solid(QColor(0, 0, 0, 128)), q, platform::FillMode::Winding);
    MovedEnd = r[0];
    Bounds = q.boundingRect();
    if (Cut.isNull())
        return;
    platform::Path clip(platform::FillMode::Winding);
    clip.addPolygon(QPolygonF(r));
    graphics.save();
    // The clip is already the turned quad, so it is mapped with the transform as it stands before
    // rotateAt. Mapped afterwards it would be turned twice and no longer cover the turned picture.
    const QPainterPath outline = graphics.transform().map(clip.toQt());
    graphics.rotateAt(a, q[3]);
    DrawCutPictureWithin(graphics, outline);
    graphics.restore();
}

// Draws the cut from s0 to s1 with a bar across its start, reaching w to either side, and a dot on
// the hinge. On a line running right the bar goes from w above s0 to w below it.
void CAnnoFragmentLine::DrawCutLine(platform::Graphics &graphics, QPoint s0, QPoint s1, float w)
{
    const double theta = CutDirection(QPointF(s0), QPointF(s1)) * 3.141592 / 180;
    DrawStyledLine(graphics, s0.x(), s0.y(), s1.x(), s1.y(), 0);
    const auto h = [](double v) { return geo::truncToInt(v + 0.5); };
    const double across = 90 * 3.141592 / 180;
    DrawStyledLine(graphics, h(s0.x() - w * std::cos(theta + across)), h(s0.y() - w * std::sin(theta + across)),
                   h(s0.x() - w * std::cos(theta - across)), h(s0.y() - w * std::sin(theta - across)), 0);
    const int d = geo::truncToInt(Thickness + 5);
    graphics.fillEllipse(platform::Brush::solid(FadedColor(LineColor)), QRectF(s1.x() - d / 2, s1.y() - d / 2, d, d));
}

bool CAnnoFragmentLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    // While points are collected only the line to the pointer and the anchors are drawn. Later, an
    // outline without exactly three points in both lists draws nothing and still counts as drawn.
    return WithOwnRendering(graphics, [&] {
        if (State == StateCollecting) {
            if (Points.size() == 1) {
                const QPoint s0 = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
                DrawStyledLine(graphics, s0.x(), s0.y(), AnchorPoint.x(), AnchorPoint.y(), 0);
            }
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (Points.size() != 3 || SourceOutline.size() != 3)
            return true;
        const float w = float(Thickness + 5);
        // This comes before the lines and the rotation frame because DrawHingedFragment works out
        // MovedEnd, to which both are drawn; in the other order they would lag one paint behind.
        if (CutActive) {
            const QPolygonF q = BuildCutPolygon(display, image);
            CutOutPolygon(graphics, display, Truncated(q));
            DrawHingedFragment(graphics, q);
        }
        const auto screen = [&](int i) {
            return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        const QPoint s0 = screen(0), s1 = screen(1), s2 = screen(2);
        // With the piece lifted, the thin line covers only the uncut rest from the hinge to the
        // end; otherwise it runs the whole length.
        const QPoint dottedFrom = CutActive ? s1 : s0;
        DrawLine(graphics, dottedFrom.x(), dottedFrom.y(), s2.x(), s2.y(), LineColor, 127, 0.7f * float(Thickness), 2);
        DrawCutLine(graphics, s0, s1, w);
        if (CutActive) {
            DrawLine(graphics, s1.x(), s1.y(), MovedEnd.x(), MovedEnd.y(), 0x00FFFF, 255, float(Thickness) / 2, 2);
            DrawRotationFrame(graphics, display, image);
        }
        if (State == StateHandle) {
            if (SelectedPoint == 1 || SelectedPoint == kRotationHandle)
                DrawHandle(graphics, AnchorColor, s1.x(), s1.y());
            else if (SelectedPoint == 0 || SelectedPoint == 2)
                DrawAnchor(graphics, screen(SelectedPoint).x(), screen(SelectedPoint).y());
        }
        return true;
    });
}

void CAnnoFragmentLine::DrawRotationFrame(platform::Graphics &graphics, const platform::Rect &display,
                                          const platform::Rect &image)
{
    const float s = 1.5f * GetAnchorSize();
    const int left = geo::truncToInt(MovedEnd.x() - s / 2), top = geo::truncToInt(MovedEnd.y() - s / 2);
    RotateHandle = platform::Rect(left, top, geo::truncToInt(left + s), geo::truncToInt(top + s));
    QColor knob = QColor::fromRgba(0xFFADFF2F);
    ApplyFadeAlpha(knob);
    graphics.fillEllipse(platform::Brush::solid(knob), RotateHandle.toQRect());
    if (Points.size() != 3)
        return;
    const QPointF hinge = ToScreen(QPointF(Points[1]), display, image);
    const QPointF start = ToScreen(QPointF(Points[0]), display, image);
    const QPointF p = DrawAngleArcF(graphics, hinge, start, QPointF(MovedEnd), 0, 0);
    const QPoint at(geo::truncToInt(p.x() + (Side == 0 ? 30 : -30)), geo::truncToInt(p.y() - 30));
    DrawLabelBox(graphics, geo::truncToInt(p.x()), geo::truncToInt(p.y()), at.x(), at.y(), FormatAngleLabel(Angle));
}

bool CAnnoFragmentLine::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image) || Points.size() != 3)
        return false;
    for (const int i : {0, 2}) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    const QPoint hinge = geo::ImageToScreenPoint(Points[1].x(), Points[1].y(), display, image);
    const_cast<CAnnoFragmentLine *>(this)->DrawHandle(graphics, AnchorColor, hinge.x(), hinge.y());
    return true;
}

// Sets State and SelectedPoint, which the tracking methods and OnDraw go by. The order decides
// where targets overlap: the three points first, then the line's body, then the rotation knob. An
// outline without three points is reported as still collecting.
int CAnnoFragmentLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return StateIdle;
    if (GetPointCount() != 3) {
        State = StateCollecting;
        return State;
    }
    const int h = int(GetAnchorSize() / 2);
    for (int i = 0; i < 3; ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        if (HitTestHandle(platform::Rect(s.x() - h, s.y() - h, s.x() + h, s.y() + h), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return State;
        }
    }
    const QPoint s0 = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint s2 = geo::ImageToScreenPoint(Points[2].x(), Points[2].y(), display, image);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    if (PointToSegmentDistance(screen.x(), screen.y(), s0.x(), s0.y(), s2.x(), s2.y(), false) <= tolerance) {
        SelectedPoint = kBody;
        State = StateWhole;
    } else if (!RotateHandle.isEmpty() && PtInEllipse(RotateHandle, screen.x(), screen.y())) {
        SelectedPoint = kRotationHandle;
        State = StateHandle;
    } else {
        SelectedPoint = -1;
        State = StateIdle;
    }
    return State;
}

// Changes the part HitTest selected, then redraws. The outline is touched only in the handle state
// with all three points present; in other states the pointer is just passed on.
bool CAnnoFragmentLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                          const platform::Rect &image)
{
    if (State == StateHandle && Points.size() == 3 && SourceOutline.size() == 3) {
        const QPointF m(geo::ScreenToImagePoint(x, y, display, image));
        if (SelectedPoint == kRotationHandle) {
            const QPointF hinge = ToScreen(SourceOutline[1], display, image);
            const QPointF start = ToScreen(SourceOutline[0], display, image);
            // The turn is measured from the direction hinge to start: start to hinge plus 180 is
            // that direction, so a pointer lying on it gives no turn.
            Angle = float(GetLineAngleF(hinge, QPointF(x, y)) - 180 - GetLineAngleF(start, hinge));
        } else if (SelectedPoint == 0 || SelectedPoint == 2) {
            // Moving an end keeps HingeRatio, and SetHingeFromRatio then slides the hinge along to
            // fit the new line.
            SourceOutline[size_t(SelectedPoint)] = m;
            Points[0] = Whole(SourceOutline[0]);
            Points[2] = Whole(SourceOutline[2]);
            SetHingeFromRatio();
        } else if (SelectedPoint == 1) {
            const QPointF s0 = SourceOutline[0], s2 = SourceOutline[2];
            // The hinge can only slide along the line, so the pointer is dropped onto it at a
            // right angle. With the ends at (0, 0) and (200, 0), a pointer at (120, 40) gives the
            // foot (120, 0) and the ratio 0.6.
            const QPointF f = GetPerpendicularFootF(m, s0, s2);
            const QPoint p0 = Points[0], p2 = Points[2];
            // The slack is needed on level and upright lines, where the box between the ends has
            // no height or width and a rounding error in the foot would put it outside.
            const bool within = f.x() >= std::min(p0.x(), p2.x()) - 1e-3 && f.x() <= std::max(p0.x(), p2.x()) + 1e-3
                && f.y() >= std::min(p0.y(), p2.y()) - 1e-3 && f.y() <= std::max(p0.y(), p2.y()) + 1e-3;
            const double length = std::hypot(s2.x() - s0.x(), s2.y() - s0.y());
            if (within && length > 0) {
                const double ratio = std::hypot(f.x() - s0.x(), f.y() - s0.y()) / length;
                if (ratio >= kMinHingeRatio) {
                    // The slack above can let the foot pass the end by a hair, so the ratio is
                    // held to 1.
                    HingeRatio = float(std::min(ratio, 1.0));
                    SourceOutline[1] = f;
                    Points[1] = Whole(f);
                } else {
                    HingeRatio = kMinHingeRatio;
                }
            }
        }
    }
    // OnDraw draws the line from the first point to this anchor point while the outline is being
    // collected.
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoFragmentLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                         const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = kBody;
    if (SelectedPoint == kBody) {
        const QPointF d(x - LastTrackPoint.x(), y - LastTrackPoint.y());
        for (size_t i = 0; i < SourceOutline.size(); ++i) {
            // The shift is added to the unrounded outline and Points is rounded from it, so the
            // two lists stay in step. All points shift alike, which leaves HingeRatio valid.
            SourceOutline[i] += d;
            if (i < Points.size())
                Points[i] = Whole(SourceOutline[i]);
        }
    }
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoFragmentLine::FlipPoints(bool vertical, int width, int height)
{
    CAnno::FlipPoints(vertical, width, height);
    // The base call turns over Points only through its own list; SourceOutline is flipped here,
    // since the cut quad is built from it and would otherwise stay behind.
    for (QPointF &p : SourceOutline)
        FlipPointF(&p, vertical, width, height);
    if (!vertical) {
        Angle = -Angle;
        Side = 1 - Side;
    }
    return true;
}

bool CAnnoFragmentLine::RotatePoints(bool direction, int width, int height)
{
    CAnno::RotatePoints(direction, width, height);
    // SourceOutline has to turn along with the points. Angle and Side are relative to the line and
    // stay as they are.
    for (QPointF &p : SourceOutline)
        RotatePointInImageF(&p, direction ? -90.0 : 90.0, width, height);
    return true;
}

int CAnnoFragmentLine::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    switch (command) {
    case AnnoCommand::IsLineFragmentMovingRight:
        return IsMovedRight() ? 1 : 0;
    case AnnoCommand::IsLineFragmentMovingLeft:
        return IsMovedLeft() ? 1 : 0;
    case AnnoCommand::MoveLineFragmentLeft:
        MoveToLeft();
        return 1;
    case AnnoCommand::MoveLineFragmentRight:
        MoveToRight();
        return 1;
    case AnnoCommand::ResetFragmentPosition:
    case AnnoCommand::StoreFragmentPosition:
        return 0; // the line has no copy to put back or take over
    default:
        return CAnnoFragment::RunCommand(command, args);
    }
}

// FromString reads the fields in this very order: the angle before the whole points, then one
// unrounded pair for each point, then ratio, side and cut flag. A point without an unrounded
// counterpart is written from Points, so the number of pairs still matches the count in the head.
QString CAnnoFragmentLine::ToString() const
{
    QString text = FormatHeader() + FormatStamp() + FormatStyle() + annorecord::field(double(Angle)) + FormatPoints();
    for (size_t i = 0; i < Points.size(); ++i) {
        const QPointF p = i < SourceOutline.size() ? SourceOutline[i] : QPointF(Points[i]);
        text += annorecord::field(p.x()) + annorecord::field(p.y());
    }
    return text + annorecord::field(double(HingeRatio)) + annorecord::field(Side)
        + annorecord::field(CutActive ? 1 : 0);
}

// Everything is read into locals and applied only once the whole record was understood, so a
// refused record leaves the line's outline, angle and hinge unchanged. Mode 0 has only whole
// points, mode 1 adds the unrounded pairs, mode 2 the angle, mode 3 the side and cut flag. More
// than three points are refused.
bool CAnnoFragmentLine::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    double angle = kStartAngle;
    std::vector<QPoint> points;
    if (!annobasic::readHead(reader, true, &head) || head.pointCount > 3)
        return false;
    if (head.mode > 1) {
        // "nan" as some writers left it reads as no turn.
        QString text;
        bool ok = false;
        if (!reader.readText(&text))
            return false;
        // ok is also set for "nan" and "inf", which become 0 below; only text that is no number is
        // refused. An angle of 725 is kept as 5, one of -450 as -90.
        angle = text.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        // A turn is the same every 360 degrees; kept below a full turn it stays a float.
        angle = std::isfinite(angle) ? std::fmod(angle, 360.0) : 0;
    }
    if (!annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    std::vector<QPointF> source;
    double ratio = 0.75;
    int side = 1, cut = 1;
    if (head.mode > 0) {
        for (int i = 0; i < head.pointCount; ++i) {
            double x = 0, y = 0;
            if (!reader.readDouble(&x) || !reader.readDouble(&y))
                return false;
            source.push_back(QPointF(x, y));
        }
        if (head.mode >= 3) {
            if (!reader.readDouble(&ratio) || !reader.readInt(&side) || !reader.readInt(&cut))
                return false;
        } else {
            // Older records end in the ratio without a separator after it.
            const QString tail = record.mid(record.lastIndexOf(u'|') + 1).trimmed();
            // A last field that is empty or no number leaves the ratio at 0.75 and does not refuse
            // the record.
            bool ok = false;
            const double v = tail.toDouble(&ok);
            if (ok)
                ratio = v;
        }
    } else {
        for (const QPoint &p : points)
            source.push_back(QPointF(p));
    }
    annobasic::applyHead(*this, head, points);
    Angle = float(angle);
    SourceOutline = source;
    HingeRatio = heldRatio(ratio);
    // Held to 0 or 1, as FlipPoints swaps the sides with 1 - Side.
    Side = side != 0 ? 1 : 0;
    CutActive = cut != 0;
    // The cut picture held so far belongs to the outline just replaced.
    DeleteCutBitmap();
    return true;
}

// MovedEnd and RotateHandle are not among the values taken over here; drawing with the cut active
// works them out anew.
void CAnnoFragmentLine::CopyFrom(const CAnnoFragmentLine &other)
{
    CAnno::CopyFrom(other);
    CopySourceOutline(other.SourceOutline);
    Angle = other.Angle;
    Side = other.Side;
    // A clone keeps where its hinge lies and whether the piece is lifted.
    HingeRatio = other.HingeRatio;
    CutActive = other.CutActive;
}
