// Self
#include "anno/general/anno_free_cross_angle.h"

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

namespace {

// In screen pixels, so it does not change with the zoom. The same value sets the dashed circle in
// OnDraw and the distance test in UpdateCandidate; what the user sees is what a click obeys.
constexpr double kMeasureRadius = 60;

// Points is one flat list cut up by Kinds. Kind 1 is a line with its two ends; kind 0 is an angle
// with five points in fixed order: vertex, arc anchor, label point, end on the last line, end on
// the line before it.
int sizeOfKind(int kind)
{
    return kind == 1 ? 2 : 5;
}

} // namespace

CAnnoFreeCrossAngle::CAnnoFreeCrossAngle()
    : CAnnoEx(AnnoFreeCrossAngle)
{
    // There is no fixed number of points; IsComplete judges by Consumed, the number of points used
    // by finished elements.
    RequiredPoints = 0;
}

CAnnoFreeCrossAngle::~CAnnoFreeCrossAngle() = default;

// Adds up the sizes of the elements before it. For kinds 1, 1, 0 element 2 starts at point 4; an
// element past the end gives 9, the total.
int CAnnoFreeCrossAngle::FirstPointOf(int element) const
{
    int p = 0;
    for (int e = 0; e < element && e < int(Kinds.size()); ++e)
        p += sizeOfKind(Kinds[size_t(e)]);
    return p;
}

// True for the five points of an angle, which get no handle and cannot be dragged one by one. For
// kinds 1, 1, 0 that is points 4 to 8; the line ends 0 to 3 and an open click at 9 give false.
bool CAnnoFreeCrossAngle::IsIndexListed(int i) const
{
    int p = 0;
    for (const int kind : Kinds) {
        if (i < p + sizeOfKind(kind))
            return kind == 0;
        p += sizeOfKind(kind);
    }
    return false;
}

// Searches from the end and skips angles. The results are element indices, to be passed through
// FirstPointOf, and -1 where a line is lacking; callers test previous, which is set only when
// there are two lines.
void CAnnoFreeCrossAngle::LastTwoLines(int *previous, int *last) const
{
    *previous = *last = -1;
    for (int e = int(Kinds.size()) - 1; e >= 0; --e) {
        if (Kinds[size_t(e)] != 1)
            continue;
        if (*last < 0) {
            *last = e;
        } else {
            *previous = e;
            return;
        }
    }
}

// Takes screen points; the factors made from the two rectangles and the pixel spacing go into the
// measurement along with them.
double CAnnoFreeCrossAngle::AngleOf(QPointF vertex, QPointF r1, QPointF r2, const platform::Rect &display,
                                    const platform::Rect &image) const
{
    return generalgeo::MeasuredAngle(vertex, r1, r2, generalgeo::MeasureFactors(display, image, SpacingX, SpacingY));
}

namespace {

// Where the lines a1-a2 and b1-b2 cross, unrounded; the stored vertex, a whole image pixel, when
// they do not. The value is measured from here: from the rounded vertex the rays to the two
// lines' ends lean by up to half a pixel each, and opposite angles of one crossing read apart.
QPointF ExactCrossing(QPointF a1, QPointF a2, QPointF b1, QPointF b2, QPointF stored)
{
    if (generalgeo::AreParallel(a1, a2, b1, b2))
        return stored;
    return geo::GetIntersectionF(a1, a2, b1, b2);
}

} // namespace

// Draws the two rays at half thickness and the arc, and returns the arc's middle cut to whole
// pixels, from which the label line starts.
QPointF CAnnoFreeCrossAngle::DrawAngleArc(platform::Graphics &graphics, QPointF vertex, QPointF r1, QPointF r2)
{
    DrawLineARGB(graphics, r1, vertex, LineColor, float(Thickness) / 2, 2);
    DrawLineARGB(graphics, r2, vertex, LineColor, float(Thickness) / 2, 2);
    const QPointF m = DrawAngleArcF(graphics, vertex, r1, r2, 0, 0);
    return QPointF(geo::truncToInt(m.x()), geo::truncToInt(m.y()));
}

// Draws the angle that a click at the mouse would add and keeps its data for AddPoint. InputMode
// tells what that click does: 1 starts a line, 0 measures at the crossing. It works on the last
// two lines only.
void CAnnoFreeCrossAngle::UpdateCandidate(platform::Graphics &graphics, const platform::Rect &display,
                                          const platform::Rect &image, QPoint mouse)
{
    // Starts from "a click begins a line", so that the early return and the case of no sector
    // found leave no old candidate behind.
    CandidateValid = false;
    InputMode = 1;
    int previous = -1, last = -1;
    LastTwoLines(&previous, &last);
    if (previous < 0) {
        PreviewDrawn = true;
        PreviewPointer = mouse;
        return;
    }
    const int a = FirstPointOf(last), b = FirstPointOf(previous);
    const QPoint m = geo::ScreenToImagePoint(mouse.x(), mouse.y(), display, image);
    generalgeo::Sector sector;
    const bool found = generalgeo::ChooseSector(m, Points[size_t(a)], Points[size_t(a + 1)], Points[size_t(b)],
                                                Points[size_t(b + 1)], &sector);
    if (found) {
        // Near the crossing a click measures, even over a sector measured already (it then
        // does nothing); farther away it starts a line.
        const QPointF x = geo::ImageToScreenPointF(sector.vertex.x(), sector.vertex.y(), display, image);
        // Strictly less: with the crossing at (300,200), a mouse at (330,240) is 50 away and
        // measures, while one at (360,200) is exactly 60 away and starts a line.
        if (geo::GetPixelDistanceF(QPointF(mouse), x) < kMeasureRadius)
            InputMode = 0;
        // The upper four bits of SectorMarks hold the sectors measured already, the lower four the
        // current candidate. With marks 0x20, sector bit 2 is taken: 0x20 >> 4 is 2, so no
        // candidate is made, yet InputMode stays 0.
        if (InputMode == 0 && !((SectorMarks >> 4) & sector.bit)) {
            const QPointF r1 = geo::ImageToScreenPointF(sector.endOnA.x(), sector.endOnA.y(), display, image);
            const QPointF r2 = geo::ImageToScreenPointF(sector.endOnB.x(), sector.endOnB.y(), display, image);
            const QPointF mid = DrawAngleArc(graphics, x, r1, r2);
            const auto onScreen = [&](int i) {
                return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
            };
            // The rays end at the sector's points, but the value is taken from the unrounded
            // crossing, the same way as OnDraw does it, so preview and finished angle read alike.
            const QPointF exact = ExactCrossing(onScreen(a), onScreen(a + 1), onScreen(b), onScreen(b + 1), x);
            const QString text = CAnnoAngle::AngleText(AngleOf(exact, r1, r2, display, image));
            const QPointF l = GetPointAtDistance2F(mid, x, 50, false);
            CandidateLabelRect = DrawLabelBoxF(graphics, mid, l, text);
            CandidateAnchor
                = geo::ScreenToImagePoint(geo::truncToInt(mid.x()), geo::truncToInt(mid.y()), display, image);
            CandidateVertex = sector.vertex;
            CandidateEnd1 = sector.endOnA;
            CandidateEnd2 = sector.endOnB;
            CandidateBit = sector.bit;
            // Replaces the candidate bit and leaves the measured sectors in the upper half alone.
            SectorMarks = (SectorMarks & 0xF0) | sector.bit;
            CandidateValid = true;
        }
    }
    // Lets AddPoint see that the candidate belongs to this very pointer position.
    PreviewDrawn = true;
    PreviewPointer = mouse;
}

bool CAnnoFreeCrossAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // A click may come without a drawing at its position. The candidate is then worked out by a
    // drawing nobody sees, since otherwise the click would be judged by an older pointer position.
    // With a line open there is nothing to choose.
    if (GetPointCount() == Consumed && !(PreviewDrawn && PreviewPointer == screen))
        generalanno::DrawUnseen([&](platform::Graphics &g) { UpdateCandidate(g, display, image, screen); });
    PreviewDrawn = false;
    // The second click of an open line is taken as its end wherever it falls, even close to a
    // crossing.
    if (GetPointCount() != Consumed || InputMode == 1) {
        Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
        // Two points beyond Consumed make a line. From an empty object the first click gives 1 - 0
        // = 1 and stays open; the second gives 2, so Consumed becomes 2 and Kinds gets a 1.
        if (GetPointCount() - Consumed == 2) {
            Consumed += 2;
            Kinds.push_back(1);
            if (Consumed > 2)
                InputMode = 0;
            // A new pair: its four sectors are all free.
            SectorMarks = 0;
        }
        return true;
    }
    if (!CandidateValid)
        return true; // no measurable sector under the click: nothing to add
    // The order of these five is what OnDraw and UpdateAnglesOfLine read by offset from the
    // angle's first point. After two lines an angle takes points 4 to 8, and Consumed goes from 4
    // to 9.
    Points.push_back(CandidateVertex);
    Points.push_back(CandidateAnchor);
    Points.push_back(generalanno::LabelPointOf(CandidateLabelRect, display, image));
    Points.push_back(CandidateEnd1);
    Points.push_back(CandidateEnd2);
    // LabelRects and AngleBits have one entry per angle, in the order of the angles in Kinds.
    LabelRects.push_back(CandidateLabelRect);
    AngleBits.push_back(CandidateBit);
    Consumed += 5;
    Kinds.push_back(0);
    InputMode = 1;
    // Marks the sector as measured by moving its bit to the upper half: bit 4 becomes 0x40.
    SectorMarks |= (CandidateBit << 4);
    CandidateValid = false;
    return true;
}

// Undoes one step. A first click of an open line goes alone; an angle goes with its five points at
// once; a finished line is opened again. With two lines, Consumed falls from 4 to 2 and three
// points remain, so the next click ends the second line anew.
QPoint CAnnoFreeCrossAngle::RemoveLastPoint()
{
    if (GetPointCount() > Consumed)
        return CAnno::RemoveLastPoint();
    if (Kinds.empty())
        return CAnno::RemoveLastPoint();
    const int kind = Kinds.back();
    Kinds.pop_back();
    QPoint removed(-1, -1);
    if (kind == 1) {
        Consumed -= 2;
        removed = CAnno::RemoveLastPoint(); // the first click stays as an open line
    } else {
        Consumed -= 5;
        for (int i = 0; i < 5; ++i)
            removed = CAnno::RemoveLastPoint();
        if (!LabelRects.empty())
            LabelRects.pop_back();
        // Only this angle's sector is free again.
        if (!AngleBits.empty()) {
            // A loaded angle has bit 0, for which this clears nothing.
            SectorMarks &= ~(AngleBits.back() << 4);
            AngleBits.pop_back();
        }
    }
    InputMode = 1;
    return removed;
}

// A line with only one click is dropped when placing ends. One removal is enough, as a second
// click would have turned the pair into a finished line.
void CAnnoFreeCrossAngle::MarkEnded()
{
    if (GetPointCount() > Consumed)
        CAnno::RemoveLastPoint();
    SectorMarks = 0;
    CAnnoEx::MarkEnded();
}

bool CAnnoFreeCrossAngle::IsComplete() const
{
    if (State == StateCollecting || GetPointCount() != Consumed || GetPointCount() < 2)
        return false;
    // The last two points are the ends of the last line or, after an angle, its two ray ends.
    return IsBeyondStrayClick(GetPoint(GetPointCount() - 2), GetPoint(GetPointCount() - 1));
}

void CAnnoFreeCrossAngle::UpdateAnglesOfLine(int element)
{
    // Each angle belongs to the two lines before it; those that use the moved line are chosen
    // again by their own anchor, which lies inside the angle's sector, whatever was measured.
    int previous = -1, last = -1;
    for (int e = 0; e < int(Kinds.size()); ++e) {
        if (Kinds[size_t(e)] == 1) {
            previous = last;
            last = e;
            continue;
        }
        if (previous < 0 || (element != previous && element != last))
            continue;
        const int p = FirstPointOf(e), a = FirstPointOf(last), b = FirstPointOf(previous);
        generalgeo::Sector sector;
        if (!generalgeo::ChooseSector(Points[size_t(p + 1)], Points[size_t(a)], Points[size_t(a + 1)],
                                      Points[size_t(b)], Points[size_t(b + 1)], &sector))
            continue; // parallel now: the angle keeps what it had
        // Arc anchor and label point, at p + 1 and p + 2, are left alone: the next drawing writes
        // the anchor, and the label stays where the user put it.
        Points[size_t(p)] = sector.vertex;
        Points[size_t(p + 3)] = sector.endOnA;
        Points[size_t(p + 4)] = sector.endOnB;
    }
}

bool CAnnoFreeCrossAngle::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        const bool placing = State == StateCollecting;
        const auto screen = [&](int i) {
            return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        int previous = -1, last = -1;
        LastTwoLines(&previous, &last);
        // Points beyond those the elements use belong to an open line; a record's elements never
        // use more points than it holds.
        int p = 0, angle = 0;
        int lineBefore = -1, lineLast = -1; // first points of the two lines an angle measures
        // One box per angle, so the index used below stays within range even after angles were
        // added or removed.
        LabelRects.resize(size_t(std::count(Kinds.begin(), Kinds.end(), 0)));
        for (int e = 0; e < int(Kinds.size()) && p + sizeOfKind(Kinds[size_t(e)]) <= GetPointCount(); ++e) {
            if (Kinds[size_t(e)] == 1) {
                lineBefore = lineLast;
                lineLast = p;
                // While a click would measure, the two lines it would measure between are drawn
                // one and a half times as thick.
                if (placing && InputMode == 0 && (e == previous || e == last))
                    DrawLineARGB(graphics, screen(p), screen(p + 1), LineColor, float(Thickness) * 1.5f, 0);
                else
                    DrawStyledLineF(graphics, screen(p), screen(p + 1), 0);
            } else {
                const QPointF x = screen(p), r1 = screen(p + 3), r2 = screen(p + 4);
                const QPointF mid = DrawAngleArc(graphics, x, r1, r2);
                // The arc's middle is written back at each drawing, so UpdateAnglesOfLine has a
                // current point inside the sector to choose by.
                Points[size_t(p + 1)]
                    = geo::ScreenToImagePoint(geo::truncToInt(mid.x()), geo::truncToInt(mid.y()), display, image);
                // With fewer than two lines before the angle there is no crossing to compute, and
                // the stored vertex is used instead.
                const QPointF exact = lineBefore >= 0 ? ExactCrossing(screen(lineLast), screen(lineLast + 1),
                                                                      screen(lineBefore), screen(lineBefore + 1), x)
                                                      : x;
                LabelRects[size_t(angle)] = DrawLabelBoxF(
                    graphics, mid, screen(p + 2), CAnnoAngle::AngleText(AngleOf(exact, r1, r2, display, image)));
                ++angle;
            }
            p += sizeOfKind(Kinds[size_t(e)]);
        }
        if (placing) {
            if (previous >= 0) {
                const int a = FirstPointOf(last), b = FirstPointOf(previous);
                // Parallel lines have no crossing, so no circle is drawn for them.
                if (!generalgeo::AreParallel(screen(a), screen(a + 1), screen(b), screen(b + 1))) {
                    const QPointF x = geo::GetIntersectionF(screen(a), screen(a + 1), screen(b), screen(b + 1));
                    platform::Pen circle
                        = platform::Pen::of(QColor(255, 255, 0), float(Thickness), platform::DashStyle::Dash);
                    graphics.drawEllipse(circle,
                                         QRectF(x.x() - kMeasureRadius, x.y() - kMeasureRadius, 2 * kMeasureRadius,
                                                2 * kMeasureRadius));
                }
            }
            // With no line open, the angle under the pointer is previewed; otherwise a provisional
            // line runs from the open click to the pointer.
            if (GetPointCount() == Consumed)
                UpdateCandidate(graphics, display, image, AnchorPoint);
            else if (InputMode == 1)
                DrawStyledLineF(graphics, screen(GetPointCount() - 1), AnchorPointF, 0);
            DrawNumberedAnchors(graphics, display, image);
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

// Moves a single line end; the points of angles are derived and stay out of it. The owning line is
// not looked up: each line's angles are updated, which covers the right one.
bool CAnnoFreeCrossAngle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                            const platform::Rect &image)
{
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount()
        && !IsIndexListed(SelectedPoint)) {
        Points[size_t(SelectedPoint)] = geo::ScreenToImagePoint(x, y, display, image);
        for (int e = 0; e < int(Kinds.size()); ++e) {
            if (Kinds[size_t(e)] == 1)
                UpdateAnglesOfLine(e);
        }
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

// Moves what HitTest selected. For an angle only its label point goes along, for a line both ends,
// with its angles chosen again. With no element selected, or while creating, the whole object
// shifts, and the angles stay right because their points shift too.
bool CAnnoFreeCrossAngle::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                           const platform::Rect &image)
{
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const bool element = !Creating && SelectedElement >= 0 && SelectedElement < int(Kinds.size());
    if (element && Kinds[size_t(SelectedElement)] == 0) {
        Points[size_t(FirstPointOf(SelectedElement) + 2)] += d;
    } else if (element) {
        const int p = FirstPointOf(SelectedElement);
        Points[size_t(p)] += d;
        Points[size_t(p + 1)] += d;
        UpdateAnglesOfLine(SelectedElement);
    } else {
        for (QPoint &p : Points)
            p += d;
    }
    // Kept for the next call, so that each step adds only the way since the last one.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoFreeCrossAngle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const bool open = GetPointCount() != Consumed;
    // While a line is still open the answer is StateCollecting whatever was hit, so a test in
    // between cannot break off the placing.
    const auto answer = [&](int state) {
        State = open ? int(StateCollecting) : state;
        return State;
    };
    if (!geo::AreValidRects(display, image))
        return answer(StateIdle);
    // The handle box is twice the usual one.
    const int h = geo::truncToInt(GetAnchorSize());
    // Handles are tested before the lines, since the end of a line would otherwise be taken as a
    // hit on the line itself.
    for (int i = 0; i < GetPointCount(); ++i) {
        if (IsIndexListed(i))
            continue;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        platform::Rect box(s.x() - h, s.y() - h, s.x() + h, s.y() + h);
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            return answer(StateHandle);
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    int p = 0, angle = 0;
    for (int e = 0; e < int(Kinds.size()) && p + sizeOfKind(Kinds[size_t(e)]) <= GetPointCount(); ++e) {
        bool hit = false;
        if (Kinds[size_t(e)] == 1) {
            const QPoint a = geo::ImageToScreenPoint(Points[size_t(p)].x(), Points[size_t(p)].y(), display, image);
            const QPoint b
                = geo::ImageToScreenPoint(Points[size_t(p + 1)].x(), Points[size_t(p + 1)].y(), display, image);
            hit = PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance;
        } else {
            // An angle is caught by its label box alone, not by its rays or arc. The boxes come
            // from the last drawing.
            hit = angle < int(LabelRects.size()) && LabelRects[size_t(angle)].contains(screen);
            ++angle;
        }
        if (hit) {
            // DrawTrackingMove reads SelectedElement to decide what to move.
            SelectedElement = e;
            SelectedPoint = p;
            return answer(StateWhole);
        }
        p += sizeOfKind(Kinds[size_t(e)]);
    }
    return answer(StateIdle);
}

bool CAnnoFreeCrossAngle::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                      const platform::Rect &image) const
{
    if (!geo::AreValidRects(display, image))
        return false;
    if (!Selected)
        return true;
    // Skips the same points as HitTest, so a handle is shown just where one can be grabbed.
    for (int i = 0; i < GetPointCount(); ++i) {
        if (IsIndexListed(i))
            continue;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// After the points come the number of elements, their kinds and Consumed: two lines and one angle
// add 3, 1, 1, 0, 9. FromString reads them in this order.
QString CAnnoFreeCrossAngle::ToString() const
{
    QString tail = annorecord::field(int(Kinds.size()));
    for (const int kind : Kinds)
        tail += annorecord::field(kind);
    tail += annorecord::field(Consumed);
    return FormatHeader() + FormatStamp() + FormatStyle() + FormatPoints() + tail;
}

// Everything is read into locals and checked first, so a bad record returns false and leaves the
// object as it was.
bool CAnnoFreeCrossAngle::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    int count = 0;
    if (!annobasic::readHead(reader, true, &head) || !annobasic::readPoints(reader, head.pointCount, &points)
        || !reader.readInt(&count) || count < 0 || count > reader.remaining())
        return false;
    std::vector<int> kinds;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        int kind = 0;
        if (!reader.readInt(&kind) || (kind != 0 && kind != 1))
            return false;
        kinds.push_back(kind);
        used += sizeOfKind(kind);
    }
    int consumed = 0;
    // The kinds have to account for exactly the points said to be consumed: 1, 1, 0 needs 2 + 2 +
    // 5 = 9. More points than that are accepted, fewer are not, since elements would then reach
    // past the list.
    if (!reader.readInt(&consumed) || consumed != used || consumed > head.pointCount)
        return false;
    annobasic::applyHead(*this, head, points);
    Kinds = std::move(kinds);
    Consumed = consumed;
    const auto angles = std::count(Kinds.begin(), Kinds.end(), 0);
    // Label boxes are not in the record; these placeholders last until the first drawing fills
    // them in.
    LabelRects.assign(size_t(angles), platform::Rect(-1, -1, -1, -1));
    AngleBits.assign(size_t(angles), 0);
    return true;
}

// Kinds, Consumed, LabelRects and AngleBits describe one list and have to be copied together. The
// candidate and the sector marks come along too, so the copy knows which sectors are taken.
void CAnnoFreeCrossAngle::CopyFrom(const CAnnoFreeCrossAngle &other)
{
    CAnno::CopyFrom(other);
    InputMode = other.InputMode;
    Consumed = other.Consumed;
    SelectedElement = other.SelectedElement;
    CandidateLabelRect = other.CandidateLabelRect;
    LabelRects = other.LabelRects;
    Kinds = other.Kinds;
    AngleBits = other.AngleBits;
    CandidateValid = other.CandidateValid;
    CandidateBit = other.CandidateBit;
    CandidateVertex = other.CandidateVertex;
    CandidateEnd1 = other.CandidateEnd1;
    CandidateEnd2 = other.CandidateEnd2;
    CandidateAnchor = other.CandidateAnchor;
    SectorMarks = other.SectorMarks;
}
