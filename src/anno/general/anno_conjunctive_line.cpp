// Self
#include "anno/general/anno_conjunctive_line.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

// Builds a figure piece by piece from segments, full lines, rays and angle marks set where pieces
// meet. Points holds the points of the pieces one after another and PieceKinds their kinds, so the
// methods walk both together, stepping an index by sizeOf(kind). BaseCount is the number of points
// in finished pieces; a point beyond it is the start of an open piece. HoverHandles finds the
// handles under the pointer, AddPoint uses them to open or close a piece, and OnDraw paints the
// finished pieces and a preview of the open one. Records with a mode below 1 have no piece list
// and are kept as Legacy.
CAnnoConjunctiveLine::CAnnoConjunctiveLine()
    : CAnnoEx(AnnoConjunctiveLine)
{
    // FromString expects a piece list from mode 1 upwards, so a new figure has to start there; 0
    // is kept for the legacy form.
    Mode = 1;
}

CAnnoConjunctiveLine::~CAnnoConjunctiveLine() = default;

platform::Rect CAnnoConjunctiveLine::GetMarkLabelRect(int mark) const
{
    // Counts angle marks, not pieces: after two segments and one mark, the mark has index 0.
    return mark >= 0 && mark < int(LabelRects.size()) ? LabelRects[size_t(mark)] : platform::Rect();
}

int CAnnoConjunctiveLine::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    switch (command) {
    case AnnoCommand::AdvanceSegmentMode:
        SetOrCycleKind(args.flag, args.value);
        return 1;
    case AnnoCommand::IsSegmentOpen:
        return IsPieceOpen() ? 1 : 0;
    default:
        return CAnnoEx::RunCommand(command, args);
    }
}

// With set, the kind is taken as given. Otherwise it advances by one and the rules below apply,
// which can also cancel the open piece.
void CAnnoConjunctiveLine::SetOrCycleKind(bool set, int kind)
{
    if (set) {
        CurrentKind = kind;
        return;
    }
    CurrentKind = (CurrentKind + 1) % 5;
    // Cycling round to None gives up the piece being placed, so its start point is taken away
    // again.
    if (CurrentKind == None && IsPieceOpen())
        CAnno::RemoveLastPoint();
    // Without a joint a mark would have no legs, so the cycle goes on to a segment.
    if (!Joint && CurrentKind == AngleMark)
        CurrentKind = Segment;
}

// Appends the opposite end of the line piece that has this point as an end. With two segments on
// points 0 to 3, index 1 adds 0 and index 2 adds 3. Angle marks are stepped over, as their points
// are not ends of a line. The caller empties FarEnds first.
void CAnnoConjunctiveLine::FindFarEnd(int index)
{
    int p = 0;
    for (const int kind : PieceKinds) {
        if (kind != AngleMark) {
            if (p == index)
                FarEnds.push_back(p + 1);
            else if (p + 1 == index)
                FarEnds.push_back(p);
        }
        p += sizeOf(kind);
    }
}

// Collects the matching handles of the finished pieces instead of stopping at the first, because
// AddPoint recognises a joint by two or more of them. HoverState becomes 2 on a match. Where
// several match, the last one supplies SelectedPoint and the snap points.
void CAnnoConjunctiveLine::HoverHandles(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    HitList.clear();
    HoverState = 0;
    const int h = geo::truncToInt(GetAnchorSize() / 1.0);
    // The open piece's start, which its moving end must never land on.
    const QPoint start = IsPieceOpen() && BaseCount < GetPointCount()
        ? geo::ImageToScreenPoint(Points[size_t(BaseCount)].x(), Points[size_t(BaseCount)].y(), display, image)
        : QPoint(-1, -1);
    int p = 0;
    const int pieces = Legacy ? 0 : int(PieceKinds.size());
    for (int k = 0; k < pieces; ++k) {
        // The first two points of a piece are its handles, for an angle mark too; a mark's other
        // three points cannot be grabbed.
        for (const int i : {p, p + 1}) {
            if (i >= GetPointCount())
                break;
            const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
            platform::Rect box(s.x() - h, s.y() - h, s.x() + h, s.y() + h);
            // Compared by screen position, so a finished piece's handle on which the open piece
            // began is left out as well. Snapping back to it would give a piece of no length.
            if (s != start && HitTestHandle(box, screen)) {
                HitList.push_back(i);
                SelectedPoint = i;
                HoverState = 2;
                SnapPoint = s;
                SnapImagePoint = Points[size_t(i)];
            }
        }
        p += sizeOf(PieceKinds[size_t(k)]);
    }
}

int CAnnoConjunctiveLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // A piece being placed survives a view without valid rectangles; other states fall back to
    // idle.
    if (!geo::AreValidRects(display, image)) {
        State = State == StateCollecting ? int(StateCollecting) : int(StateIdle);
        return State;
    }
    // While placing, the state is returned unchanged and the result lies in HoverState: 2 over a
    // handle, 1 over a segment or a mark's label, 0 over neither.
    const bool placing = State == StateCollecting;
    if (placing) {
        // Every handle under the pointer, so that a piece's moving end snaps onto one and a
        // joint is seen; the open piece's own start is never among them.
        HoverHandles(screen, display, image);
        if (HoverState == 0) {
            const int tolerance = ViewData ? ViewData->HitTolerance : 5;
            int p = 0;
            // Bodies are looked at only between pieces; once a piece is open, handles alone matter
            // to its moving end.
            for (size_t k = 0, mark = 0; k < PieceKinds.size() && !IsPieceOpen(); ++k) {
                const int kind = PieceKinds[k];
                if (kind == Segment) {
                    const QPoint a
                        = geo::ImageToScreenPoint(Points[size_t(p)].x(), Points[size_t(p)].y(), display, image);
                    const QPoint b
                        = geo::ImageToScreenPoint(Points[size_t(p + 1)].x(), Points[size_t(p + 1)].y(), display, image);
                    if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance)
                        HoverState = 1;
                } else if (kind == AngleMark) {
                    if (mark < LabelRects.size() && LabelRects[mark].contains(screen))
                        HoverState = 1;
                    ++mark;
                }
                p += sizeOf(kind);
            }
        }
        return State;
    }
    HitList.clear();
    HoverState = 0;
    const int h = geo::truncToInt(GetAnchorSize() / 1.0);
    int p = 0;
    // A legacy record has no piece list, so its points are taken in pairs as segments: 4 points
    // give two of them.
    const std::vector<int> legacyKinds(size_t(GetPointCount() / 2), Segment);
    const std::vector<int> &kinds = Legacy ? legacyKinds : PieceKinds;
    for (const int kind : kinds) {
        for (const int i : {p, p + 1}) {
            if (i >= GetPointCount())
                continue;
            const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
            platform::Rect box(s.x() - h, s.y() - h, s.x() + h, s.y() + h);
            // Unlike HoverHandles this stops at the first match, so HitList holds one index and a
            // drag moves one end, that of the earliest piece in the list.
            if (HitTestHandle(box, screen)) {
                HitList.push_back(i);
                SelectedPoint = i;
                State = StateHandle;
                return State;
            }
        }
        p += sizeOf(kind);
    }
    if (Legacy) {
        State = StateIdle;
        return State;
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    p = 0;
    size_t mark = 0;
    for (const int kind : PieceKinds) {
        // Full lines and rays are not tested along their length; they can be grabbed by their two
        // handles.
        if (kind == Segment) {
            const QPoint a = geo::ImageToScreenPoint(Points[size_t(p)].x(), Points[size_t(p)].y(), display, image);
            const QPoint b
                = geo::ImageToScreenPoint(Points[size_t(p + 1)].x(), Points[size_t(p + 1)].y(), display, image);
            if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance) {
                // -1 together with the piece's first index in HitList tells DrawTrackingMove to
                // shift this segment alone.
                SelectedPoint = -1;
                HitList.push_back(p);
                State = StateWhole;
                return State;
            }
        } else if (kind == AngleMark) {
            // The rectangles date from the last paint. The mark counter must advance for a missed
            // mark too, or later marks would be tested against the wrong label.
            if (mark < LabelRects.size() && LabelRects[mark].contains(screen)) {
                SelectedPoint = -2;
                HitList.push_back(p);
                State = StateWhole;
                return State;
            }
            ++mark;
        }
        p += sizeOf(kind);
    }
    State = StateIdle;
    return State;
}

// For a joint at (0, 0) with far ends (100, 0), (0, 100) and (-100, 0), a moving end at (50, 40)
// lies about 40, 50 and 64 pixels from the three segments, so LegA becomes (100, 0) and LegB (0,
// 100).
void CAnnoConjunctiveLine::ChooseLegs(QPoint p0, QPoint m, const platform::Rect &display, const platform::Rect &image)
{
    // The far end whose segment from the joint passes nearest to the moving end, then the
    // nearest of the others; on equal distances the earlier far end.
    const auto distance = [&](int index) {
        const QPoint e = geo::ImageToScreenPoint(Points[size_t(index)].x(), Points[size_t(index)].y(), display, image);
        return PointToSegmentDistance(m.x(), m.y(), p0.x(), p0.y(), e.x(), e.y(), false);
    };
    int first = -1, second = -1, best = 0x0FFFFFFF;
    for (const int index : FarEnds) {
        // FarEnds was filled when the piece was opened, so its indices are checked against the
        // present number of points before use.
        if (index < GetPointCount() && distance(index) < best) {
            best = distance(index);
            first = index;
        }
    }
    best = 0x0FFFFFFF;
    for (const int index : FarEnds) {
        if (index != first && index < GetPointCount() && distance(index) < best) {
            best = distance(index);
            second = index;
        }
    }
    // LegA and LegB are stored in image coordinates, and keep their earlier values when no far end
    // is found for them.
    if (first >= 0)
        LegA = Points[size_t(first)];
    if (second >= 0)
        LegB = Points[size_t(second)];
}

// The first click opens a piece and the second closes it. Where the first one lands decides
// between an angle mark and a segment; cycling the kind in between can change that.
bool CAnnoConjunctiveLine::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (Legacy)
        return false;
    // The handles under the click decide, whatever the last mouse move saw.
    HoverHandles(screen, display, image);
    const QPoint at = HoverState == 2 ? SnapPoint : screen;
    // A snapped end takes the handle's own point: mapped to the screen and back it could land
    // a pixel beside it when zoomed, and the pieces would no longer share their end.
    const QPoint p = HoverState == 2 ? SnapImagePoint : geo::ScreenToImagePoint(at.x(), at.y(), display, image);
    if (!IsPieceOpen()) {
        FarEnds.clear();
        // HitList holds the handles just found under this click, so FarEnds ends up with the other
        // ends of the lines meeting here.
        for (const int index : HitList)
            FindFarEnd(index);
        // A joint needs two legs; a handle shared with a mark's R gives fewer: a segment.
        Joint = HitList.size() >= 2 && FarEnds.size() >= 2;
        // The kind is chosen afresh at the start of a piece, so one picked by cycling does not
        // carry over to the next.
        SetOrCycleKind(true, Joint ? AngleMark : Segment);
    }
    Points.push_back(p);
    // With BaseCount 4 and 5 points, one point is open and the piece still waits for its second
    // click.
    if (GetPointCount() - BaseCount < 2)
        return true;
    if (CurrentKind == AngleMark) {
        const QPoint j
            = geo::ImageToScreenPoint(Points[size_t(BaseCount)].x(), Points[size_t(BaseCount)].y(), display, image);
        // Chosen again for the snapped click position, since the last preview may have been drawn
        // for another place.
        ChooseLegs(j, at, display, image);
        // A mark is stored as five points: joint, arc end, the unsnapped click, LegA and LegB.
        // OnDraw and FromString depend on this order and number. The legs are copies, so a segment
        // dragged later does not change the mark.
        Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
        Points.push_back(LegA);
        Points.push_back(LegB);
        // LabelRects needs one entry per mark. The rectangle from the last drawn label fills the
        // place until OnDraw replaces it.
        LabelRects.push_back(LastLabelRect);
        BaseCount += 5;
        PieceKinds.push_back(AngleMark);
    } else {
        BaseCount += 2;
        PieceKinds.push_back(CurrentKind);
    }
    // Cleared so that the preview of the next piece does not stick to the handle this one ended
    // on.
    HoverState = 0;
    Joint = false;
    return true;
}

// Undoes one step: the start of an open piece, or else the whole last piece, as part of a piece
// would break the match between Points and PieceKinds. Returns the first point of what was
// removed, or (-1, -1) if there was no piece.
QPoint CAnnoConjunctiveLine::RemoveLastPoint()
{
    if (IsPieceOpen() || Legacy)
        return CAnno::RemoveLastPoint();
    if (PieceKinds.empty())
        return QPoint(-1, -1);
    const int kind = PieceKinds.back();
    PieceKinds.pop_back();
    const int n = sizeOf(kind);
    // Removing a mark takes BaseCount from 9 to 4. The piece's first point has to be read before
    // the resize drops it.
    BaseCount -= n;
    const QPoint first = Points[size_t(BaseCount)];
    Points.resize(size_t(BaseCount));
    if (kind == AngleMark && !LabelRects.empty())
        LabelRects.pop_back();
    return first;
}

bool CAnnoConjunctiveLine::IsComplete() const
{
    if (Legacy)
        return GetPointCount() >= 2;
    // An open piece makes the figure incomplete, even when finished ones stand before it.
    // Otherwise the last two points before BaseCount decide.
    if (IsPieceOpen() || PieceKinds.empty())
        return false;
    return IsBeyondStrayClick(GetPoint(BaseCount - 2), GetPoint(BaseCount - 1));
}

// Joint and legs come in as image points, the arc's end r as a screen point, because in the
// preview r is the pointer or a snapped handle. The distance from joint to r sets the radius; the
// legs set the angle.
QPoint CAnnoConjunctiveLine::DrawJointAngle(platform::Graphics &graphics, QPoint ji, QPoint ai, QPoint bi, QPoint r,
                                            const platform::Rect &display, const platform::Rect &image)
{
    const QPoint j = geo::ImageToScreenPoint(ji.x(), ji.y(), display, image);
    const QPoint b = geo::ImageToScreenPoint(bi.x(), bi.y(), display, image);
    double d1 = 0, d2 = 0;
    const QPointF J(j), R(r);
    const double angle
        = GetAngleBetweenF(J, QPointF(geo::ImageToScreenPoint(ai.x(), ai.y(), display, image)), QPointF(b), &d1, &d2);
    // The value from the image points themselves, so that it does not change with the zoom.
    const double value = generalgeo::MeasuredAngle(QPointF(ji), QPointF(ai), QPointF(bi),
                                                   generalgeo::MeasureFactors(image, image, SpacingX, SpacingY));
    const platform::Pen pen = platform::Pen::of(FadedColor(LineColor), float(Thickness), platform::DashStyle::Dot);
    const double radius = GetPixelDistanceF(J, R);
    const QRectF square(J.x() - radius, J.y() - radius, 2 * radius, 2 * radius);
    // If the leg directions lie more than 180 degrees apart, the arc has to cross zero and starts
    // at the second one: with d1 10, d2 350 and an angle of 20 it runs from 350 round to 10.
    const double start = d2 - d1 > 180 ? d2 : d1;
    QPointF w = J;
    // With r on the joint there is no circle to draw on; w then stays at the joint and the label
    // is placed from there.
    if (radius > 0) {
        graphics.drawArc(pen, square, start, angle);
        w = platform::ellipsePoint(square, start + angle / 2);
    }
    const QString text = CAnnoAngle::AngleText(value);
    const double dir = GetLineAngle(j.x(), j.y(), b.x(), b.y());
    // The label goes from the arc's middle in the direction of the second leg, by twice the text
    // width: 80 pixels for a text 40 wide.
    const QPointF l
        = GetPointOnCircleF(float(dir), float(w.x()), float(w.y()), float(2 * MeasureText(graphics, text).width()));
    const QPoint W(geo::truncToInt(w.x()), geo::truncToInt(w.y()));
    // Kept in a member because the two callers' needs differ: OnDraw files it under a finished
    // mark, while AddPoint takes over the one left by the preview.
    LastLabelRect = DrawLabelBox(graphics, W.x(), W.y(), geo::truncToInt(l.x()), geo::truncToInt(l.y()), text);
    return W;
}

void CAnnoConjunctiveLine::DrawPiece(platform::Graphics &graphics, int kind, QPoint p, QPoint q,
                                     const platform::Rect &display)
{
    switch (kind) {
    case Segment:
        DrawStyledLine(graphics, p.x(), p.y(), q.x(), q.y(), 0);
        break;
    case FullLine:
        // Two equal points give no direction in which to extend the line. The same test guards the
        // ray below.
        if (p != q)
            DrawLineARGB(graphics, ClampPointOnLineYF(QPointF(p), QPointF(q), display),
                         ClampPointOnLineYAltF(QPointF(p), QPointF(q), display), LineColor, float(Thickness), 2);
        break;
    case Ray:
        if (p != q) {
            // The two clamp calls yield the two ends that a full line joins. A ray starts at p and
            // takes just one of them, picked by whether q lies to the right of p.
            const QPointF end = p.x() < q.x() ? ClampPointOnLineYAltF(QPointF(p), QPointF(q), display)
                                              : ClampPointOnLineYF(QPointF(p), QPointF(q), display);
            DrawLineARGB(graphics, QPointF(p), end, LineColor, float(Thickness), 2);
        }
        break;
    // Angle marks do not come through here; they need the legs and are drawn by DrawJointAngle.
    default:
        break;
    }
}

bool CAnnoConjunctiveLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        const auto screen = [&](int i) {
            return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        int p = 0;
        size_t mark = 0;
        for (const int kind : PieceKinds) {
            // Stops at a piece whose points are not all present, before the reads at p + 3 and p +
            // 4 could run past the end.
            if (p + sizeOf(kind) > GetPointCount())
                break;
            if (kind == AngleMark) {
                DrawJointAngle(graphics, Points[size_t(p)], Points[size_t(p + 3)], Points[size_t(p + 4)], screen(p + 1),
                               display, image);
                // Hit tests read the label as last drawn.
                if (mark < LabelRects.size())
                    LabelRects[mark] = LastLabelRect;
                ++mark;
            } else {
                DrawPiece(graphics, kind, screen(p), screen(p + 1), display);
            }
            p += sizeOf(kind);
        }
        // One point beyond the finished pieces means a piece is open, and its preview is drawn up
        // to the pointer.
        if (State == StateCollecting && GetPointCount() - BaseCount == 1) {
            const QPoint p0 = screen(BaseCount);
            // Over a handle the preview ends on that handle, where AddPoint would also put the
            // point.
            const QPoint m = HoverState == 2 ? SnapPoint : AnchorPoint;
            if (CurrentKind == AngleMark) {
                // The legs are picked anew at each preview, so at a joint of three or more lines
                // the mark follows the pointer from one pair to another.
                ChooseLegs(p0, m, display, image);
                DrawJointAngle(graphics, Points[size_t(BaseCount)], LegA, LegB, m, display, image);
            } else {
                DrawPiece(graphics, CurrentKind, p0, m, display);
            }
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoConjunctiveLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                             const platform::Rect &image)
{
    if (State == StateHandle) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        // The listed points take the same image position, so ends listed together would stay
        // joined.
        for (const int i : HitList) {
            if (QPoint *p = GetPoint(i))
                *p = m;
        }
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

// SelectedPoint and HitList, as left by HitTest, say what moves: -1 the two ends of one segment,
// otherwise the whole figure, apart from a mark hit on its label. A figure still being created
// moves as a whole.
bool CAnnoConjunctiveLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                            const platform::Rect &image)
{
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const auto move = [&](int i) {
        if (QPoint *p = GetPoint(i))
            *p += d;
    };
    if (!Creating && SelectedPoint == -1 && !HitList.empty()) {
        // The two indices belong to the hit piece alone, so neighbours that share an end with it
        // stay where they are.
        move(HitList.front());
        move(HitList.front() + 1);
    } else if (!Creating && SelectedPoint == -2 && !HitList.empty()) {
        move(HitList.front() + 2);
    } else {
        for (QPoint &p : Points)
            p += d;
    }
    // The next step is measured from here. Without this the whole distance since the press would
    // be added again at every move.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoConjunctiveLine::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image) const
{
    if (!geo::AreValidRects(display, image))
        return false;
    // An unselected figure has no handles to show, which counts as success, unlike invalid
    // rectangles.
    if (!Selected)
        return true;
    const auto anchor = [&](int i) {
        if (i >= GetPointCount())
            return;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    };
    if (Legacy) {
        for (int i = 0; i < GetPointCount(); ++i)
            anchor(i);
        return true;
    }
    int p = 0;
    // Shows the same two points per piece that HitTest lets the user grab. The start of an open
    // piece is not among them.
    for (const int kind : PieceKinds) {
        anchor(p);
        anchor(p + 1);
        p += sizeOf(kind);
    }
    return true;
}

QString CAnnoConjunctiveLine::ToString() const
{
    // A legacy figure is written without the piece fields, so it reads back in the form it came
    // in.
    if (Legacy)
        return FormatHeader() + FormatStamp() + FormatStyle() + FormatPoints();
    // The piece list stands before the points, where FromString looks for it. BaseCount is saved
    // as well because it may be smaller than the number of points when a piece is open.
    QString pieces = annorecord::field(BaseCount) + annorecord::field(int(PieceKinds.size()));
    for (const int kind : PieceKinds)
        pieces += annorecord::field(kind);
    return FormatHeader() + FormatStamp() + FormatStyle() + pieces + FormatPoints();
}

bool CAnnoConjunctiveLine::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    if (!annobasic::readHead(reader, true, &head))
        return false;
    std::vector<int> kinds;
    int base = 0;
    if (head.mode >= 1) {
        int count = 0;
        // Each kind takes one read, so a count above what remains is refused before the loop.
        if (!reader.readInt(&base) || !reader.readInt(&count) || count < 0 || count > reader.remaining())
            return false;
        int used = 0;
        for (int i = 0; i < count; ++i) {
            int kind = 0;
            if (!reader.readInt(&kind) || kind < AngleMark || kind > Ray)
                return false;
            kinds.push_back(kind);
            used += sizeOf(kind);
        }
        // The sizes must add up to the stored base: a segment and an angle mark need 2 + 5 = 7,
        // and at least 7 points. Drawing and hit tests index Points by these sizes and rely on
        // this. Points beyond the base are allowed, as an open piece leaves one.
        if (used != base || base > head.pointCount)
            return false;
    }
    std::vector<QPoint> points;
    if (!annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    // Members change from here on, after the last check that can fail, so a refused record leaves
    // the figure as it was.
    annobasic::applyHead(*this, head, points);
    Legacy = head.mode < 1;
    Mode = Legacy ? 0 : 1;
    PieceKinds = std::move(kinds);
    // In a legacy record the points all count as finished, which leaves no open piece.
    BaseCount = Legacy ? head.pointCount : base;
    // One empty rectangle per angle mark, so that OnDraw has a place to store the labels and the
    // mark index fits from the start.
    LabelRects.assign(size_t(std::count(PieceKinds.begin(), PieceKinds.end(), int(AngleMark))), platform::Rect());
    return true;
}

void CAnnoConjunctiveLine::CopyFrom(const CAnnoConjunctiveLine &other)
{
    // The points come with the base copy; PieceKinds, BaseCount and LabelRects describe them and
    // have to be copied along. HitList, HoverState and the snap points belong to the pointer and
    // are left out.
    CAnno::CopyFrom(other);
    Mode = other.Mode;
    Legacy = other.Legacy;
    CurrentKind = other.CurrentKind;
    BaseCount = other.BaseCount;
    LabelRects = other.LabelRects;
    PieceKinds = other.PieceKinds;
    FarEnds = other.FarEnds;
}
