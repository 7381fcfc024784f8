// Self
#include "anno/basic/anno_angle.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/label_room.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

// Draws, edits, hit-tests and stores an angle kept as seven image points: the vertex, two ray ends
// and four label corners. DrawTrackingPoint and DrawTrackingMove put a preview in Track and leave
// Points alone; CommitTrackedPoints copies it over, and the third click in AddPoint takes its
// label corners from there. DrawFigure sets LabelRect, which HitTest reads, so the label can be
// hit only where it was last drawn. HitTest leaves State and SelectedPoint behind, and these
// decide what a drag changes. A changed commit, a flip or a rotation ends with MarkLayoutDue, so
// that the label box is laid out again.
CAnnoAngle::CAnnoAngle()
    : CAnnoEx(AnnoAngle)
{
    RequiredPoints = 3;
}

// All three points go through the measuring space first, since unequal spacings change angles.
// With spacings 1 across and 2 down, a ray from (0, 0) to (10, 10) runs as (10, 20) and stands
// 63.4 degrees off the horizontal, not 45.
double CAnnoAngle::AngleOf(QPoint v, QPoint e1, QPoint e2) const
{
    const auto m = [this](QPoint p) { return geo::ToMeasureSpaceF(QPointF(p), SpacingX, SpacingY); };
    return geo::GetAngleBetweenF(m(v), m(e1), m(e2));
}

// Four characters is the least width, not a limit: 5 gives " 5.0°" and 123.46 gives "123.5°".
QString CAnnoAngle::AngleText(double degrees)
{
    return QString::asprintf("%4.1f", degrees) + QChar(0x00B0);
}

QPoint CAnnoAngle::LabelAnchor(QPoint v, QPoint e1, QPoint e2)
{
    // The integer division drops the fraction before 0.5 is added, so a positive result is not
    // rounded up: v 10, a 20, b 35 give 95 / 6 = 15, then 15.5, then 15.
    const auto coordinate = [](int v, int a, int b) {
        const int q = (4 * v + a + b) / 6;
        return geo::truncToInt(double(q) + 0.5);
    };
    return QPoint(coordinate(v.x(), e1.x(), e2.x()), coordinate(v.y(), e1.y(), e2.y()));
}

QSize CAnnoAngle::LabelSizeInImage(platform::Graphics &graphics, const QString &text, const platform::Rect &display,
                                   const platform::Rect &image)
{
    const QSize size = MeasureText(graphics, text);
    // Display pixels per image pixel. At zoom 2 a text 60 wide covers 30 image pixels. Callers
    // check both rectangles first, because the image size is a divisor here.
    const double sx = double(display.width()) / image.width();
    const double sy = double(display.height()) / image.height();
    return QSize(geo::truncToInt(size.width() / sx), geo::truncToInt(size.height() / sy));
}

QPoint CAnnoAngle::PlaceLabelCorner(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image, QPoint v, QPoint e1, QPoint e2)
{
    // The placing is worked out in display pixels, because the letters keep their size on screen
    // whatever the zoom; only the result goes back to the image.
    const auto screen = [&](QPoint p) { return geo::ImageToScreenPointF(p.x(), p.y(), display, image); };
    const QPointF V = screen(v), E1 = screen(e1), E2 = screen(e2);
    // The letters' box about the point they are drawn at, and the box of the label about them.
    const QRectF letters = TextBoundsAt(graphics, QPointF(0, 0), AngleText(AngleOf(v, e1, e2)));
    // Both rays and the chords of the arc are handed over as strokes for the label to keep clear
    // of.
    std::vector<QLineF> lines = {{V, E1}, {V, E2}};
    const std::vector<QLineF> arc = labelroom::AngleArcChords(V, E1, E2);
    lines.insert(lines.end(), arc.begin(), arc.end());
    const QPointF centre
        = labelroom::BesideAngle(V, E1, E2, geo::LabelBoxSize(letters.size()), {.handles = {V, E1, E2}, .strokes = lines});
    // BesideAngle gives the centre of the label, but text is drawn from its own point. Letters
    // centred at (22, -6) about that point and a centre of (200, 100) give the corner (178, 106).
    const QPointF corner = centre - letters.center();
    return geo::ScreenToImagePoint(geo::truncToInt(corner.x() + 0.5), geo::truncToInt(corner.y() + 0.5), display,
                                   image);
}

void CAnnoAngle::DrawVertexDot(platform::Graphics &graphics, float x, float y)
{
    FillDotF(graphics, x, y, LineColor, float(3 * Thickness));
}

void CAnnoAngle::DrawDraggedHandle(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image)
{
    if (State != StateHandle)
        return;
    // SelectedPoint may name no point, as -1 and -2 do, so the pointer is tested before use.
    if (const QPoint *dragged = GetPoint(SelectedPoint)) {
        const QPoint s = geo::ImageToScreenPoint(dragged->x(), dragged->y(), display, image);
        DrawAnchorOnDC(graphics, s.x(), s.y());
    }
}

// A count of 1 draws the first ray alone, as after the first click; from 2 on the whole figure is
// drawn and p[2] and p[3] must be set. The points come as an argument so that stored and tracked
// positions share one drawing.
void CAnnoAngle::DrawFigure(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                            const std::array<QPoint, 7> &p, int count)
{
    const auto screen
        = [&](int i) { return geo::ImageToScreenPointF(p[size_t(i)].x(), p[size_t(i)].y(), display, image); };
    const QPointF S0 = screen(0), S1 = screen(1);
    DrawStyledLineF(graphics, S0, S1, 0);
    if (count < 2)
        return;
    const QPointF S2 = screen(2), S3 = screen(3);
    DrawStyledLineF(graphics, S0, S2, 0);
    DrawVertexDot(graphics, float(S0.x()), float(S0.y()));
    const QPointF middle = DrawAngleArcF(graphics, S0, S1, S2, 0, 0);
    // Kept in display pixels for HitTest and, by its size, for the corner layout in OnDraw.
    // Tracking draws overwrite it too.
    LabelRect = DrawLabelBoxF(graphics, middle, S3, AngleText(AngleOf(p[0], p[1], p[2])));
}

bool CAnnoAngle::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // Exactly seven, because the copy below fills a fixed array of that size.
        if (GetPointCount() == 7) {
            std::array<QPoint, 7> p;
            std::copy(Points.begin(), Points.end(), p.begin());
            DrawFigure(graphics, display, image, p, 3);
            // Has to follow DrawFigure, which has just measured the label for this zoom.
            Corners.LayOut(Points, LabelRect.size(), display, image);
        }
        DrawDraggedHandle(graphics, display, image);
        return true;
    });
}

// Previews the next click, or the drag of handle 0 to 2 on a finished angle. With no points yet,
// or when the label or the whole is selected, it draws nothing, leaves Track as it was and still
// returns true.
bool CAnnoAngle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                   const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    const QPoint P = geo::ScreenToImagePoint(x, y, display, image);
    const int n = GetPointCount();
    // A copy, so that entries a branch does not set keep their last values and Track changes only
    // once a branch has applied.
    std::array<QPoint, 7> t = Track;
    int count = 0;
    // The label box at `corner`, as large as the text of the tracked angle.
    const auto labelBox = [&](QPoint corner, QSize size) {
        t[3] = corner;
        t[4] = corner + QPoint(size.width(), 0);
        t[5] = corner + QPoint(0, -size.height());
        t[6] = corner + QPoint(size.width(), -size.height());
    };
    const auto textSize
        = [&] { return LabelSizeInImage(graphics, AngleText(AngleOf(t[0], t[1], t[2])), display, image); };
    if (n == 1) {
        t[0] = Points[0];
        t[1] = P;
        count = 1;
    } else if (n == 2) {
        t[0] = Points[0];
        t[1] = Points[1];
        t[2] = P;
        // Inside the angle beyond its arc, off the vertex and both arms.
        labelBox(PlaceLabelCorner(graphics, display, image, t[0], t[1], t[2]), textSize());
        count = 3;
    } else if (n == 7 && SelectedPoint >= 0 && SelectedPoint <= 2) {
        for (int i = 0; i < 3; ++i)
            t[size_t(i)] = i == SelectedPoint ? P : Points[size_t(i)];
        // The label keeps its offset from the anchor while a handle moves. If the vertex goes from
        // x 10 to 16 with ray ends at 20 and 30, the anchor goes from 90 / 6 = 15 to 114 / 6 = 19,
        // and the label moves 4 to the right.
        const QPoint A = LabelAnchor(Points[0], Points[1], Points[2]);
        const QPoint moved = LabelAnchor(t[0], t[1], t[2]);
        labelBox(moved + (Points[3] - A), textSize());
        count = 3;
    } else {
        return true;
    }
    // Stored for the commit of a drag and for the third click, which both read the label corners
    // from here.
    Track = t;
    return WithOwnRendering(graphics, [&] {
        DrawFigure(graphics, display, image, t, count);
        if (n != 7)
            DrawNumberedAnchors(graphics, display, image);
        return true;
    });
}

// Here x and y are an offset in image pixels, not a position. It is added to Points afresh on each
// call, so it must be the whole distance moved since the press, not the last step.
bool CAnnoAngle::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (GetPointCount() != 7)
        return true;
    std::copy(Points.begin(), Points.end(), Track.begin());
    // With the label selected (-2) the loop starts at 3, so the label moves alone and the measured
    // points stay put.
    for (size_t i = SelectedPoint == -2 ? 3 : 0; i < 7; ++i)
        Track[i] += QPoint(x, y);
    return WithOwnRendering(graphics, [&] {
        DrawFigure(graphics, display, image, Track, 3);
        return true;
    });
}

bool CAnnoAngle::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    const int n = GetPointCount();
    if (n < 2) {
        Points.push_back(p);
        return true;
    }
    if (n == 2) {
        Points.push_back(p);
        // Needs a DrawTrackingPoint call made while two points were set; without it, entries 3 to
        // 6 are whatever Track held before.
        Points.insert(Points.end(), Track.begin() + 3, Track.end());
        MarkLayoutDue();
        return true;
    }
    // A click on an angle that already has its points empties it and reports false.
    Points.clear();
    return false;
}

bool CAnnoAngle::ResetTrackPoint()
{
    CAnno::ResetTrackPoint();
    if (GetPointCount() != 7)
        return false;
    // Track starts equal to Points, so a commit without any tracking draw in between finds no
    // change.
    std::copy(Points.begin(), Points.end(), Track.begin());
    return true;
}

bool CAnnoAngle::CommitTrackedPoints()
{
    if (GetPointCount() != 7)
        return false;
    // A press that moved nothing is no edit: the box stays as the record has it.
    if (std::equal(Track.begin(), Track.end(), Points.begin()))
        return true;
    std::copy(Track.begin(), Track.end(), Points.begin());
    MarkLayoutDue();
    return true;
}

void CAnnoAngle::TakeLayout()
{
    Corners.Take(Points);
}

bool CAnnoAngle::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                             const platform::Rect &image) const
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    if (!Selected)
        return true;
    // Label corners get no anchors, and an angle still being placed may have fewer than three
    // points.
    for (int i = 0; i < std::min(3, GetPointCount()); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// A flip swaps left with right or top with bottom, while point `first` must stay bottom left.
// Opposite corners (90, 50) and (60, 38) become (60, 50), (90, 50), (60, 38), (90, 38) in order.
void CAnnoAngle::SortLabelBox(int first)
{
    QPoint &a = Points[size_t(first)];
    const QPoint b = Points[size_t(first + 3)];
    const int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    a = QPoint(left, bottom);
    Points[size_t(first + 1)] = QPoint(right, bottom);
    Points[size_t(first + 2)] = QPoint(left, top);
    Points[size_t(first + 3)] = QPoint(right, top);
}

// Only the centre turns; width and height are kept, because the text stays horizontal. Halves are
// cut to whole pixels, so a width of 41 gives 20 on each side and a new width of 40.
void CAnnoAngle::RotateLabelBox(int first, double angle, int width, int height)
{
    const QPoint a = Points[size_t(first)], b = Points[size_t(first + 3)];
    const int w = std::abs(b.x() - a.x()), h = std::abs(b.y() - a.y());
    const QPointF centre((a.x() + b.x()) * 0.5, (a.y() + b.y()) * 0.5);
    const QPointF c = geo::RotatePointInImageF(centre, angle, width, height);
    // The centre as the whole points are turned: rounded.
    const QPoint C(geo::truncToInt(c.x() + 0.5), geo::truncToInt(c.y() + 0.5));
    const QPoint corner(C.x() - geo::truncToInt(w * 0.5), C.y() + geo::truncToInt(h * 0.5));
    const int w2 = 2 * std::abs(C.x() - corner.x()), h2 = 2 * std::abs(C.y() - corner.y());
    Points[size_t(first)] = corner;
    Points[size_t(first + 1)] = corner + QPoint(w2, 0);
    Points[size_t(first + 2)] = corner + QPoint(0, -h2);
    Points[size_t(first + 3)] = corner + QPoint(w2, -h2);
}

bool CAnnoAngle::FlipPoints(bool vertical, int width, int height)
{
    if (GetPointCount() != 7)
        return true;
    // The box turns as it shows; the next paint lays it out anew.
    CommitLayout();
    // The label corners are flipped along with the rest, which leaves them in the wrong order
    // until SortLabelBox runs.
    for (QPoint &p : Points)
        p = geo::FlipPoint(p, vertical, width, height);
    SortLabelBox(3);
    MarkLayoutDue();
    return true;
}

bool CAnnoAngle::RotatePoints(bool direction, int width, int height)
{
    if (GetPointCount() != 7)
        return true;
    CommitLayout();
    const double angle = direction ? -90.0 : 90.0;
    // Only the measured points turn one by one; turning the corners the same way would lay the
    // label on its side.
    for (int i = 0; i < 3; ++i)
        Points[size_t(i)] = geo::RotatePointInImage(Points[size_t(i)], angle, width, height);
    RotateLabelBox(3, angle, width, height);
    MarkLayoutDue();
    return true;
}

// Returns 2 for a handle, 1 for the label or a ray and 0 for a miss. Handles come first, so they
// win where they overlap the label or the rays, which meet them at their ends.
int CAnnoAngle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    State = StateIdle;
    if (GetPointCount() != 7 || !geo::IsValidRect(display) || !geo::IsValidRect(image))
        return 0;
    const int r = geo::truncToInt(GetAnchorSize() / 2);
    QPoint s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
    for (int i = 0; i < 3; ++i) {
        platform::Rect box(s[i].x() - r, s[i].y() - r, s[i].x() + r, s[i].y() + r);
        box.normalize();
        if (HitTestHandle(box, screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return 2;
        }
    }
    if (LabelRect.contains(screen)) {
        // DrawTrackingMove reads -2 as the label alone and -1 as the whole figure.
        SelectedPoint = -2;
        State = StateWhole;
        return 1;
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    for (int i = 1; i <= 2; ++i) {
        if (PointToSegmentDistance(screen.x(), screen.y(), s[0].x(), s[0].y(), s[i].x(), s[i].y(), false)
            <= tolerance) {
            SelectedPoint = -1;
            State = StateWhole;
            return 1;
        }
    }
    return 0;
}

QString CAnnoAngle::FormatExtra() const
{
    return annorecord::field(RecordExtra);
}

bool CAnnoAngle::AllPointsInRect(platform::Rect r) const
{
    return Corners.AllShownInRect(Points, r);
}

QString CAnnoAngle::ToString() const
{
    return annorecord::field(Type) + FormatStamp() + FormatStyle() + FormatExtra() + FormatPoints();
}

bool CAnnoAngle::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int extra = 0;
    std::vector<QPoint> points;
    // The extra lies between head and points, so it must be read there. Everything goes into
    // locals first, and the object is touched only after the last read succeeds.
    if (!annobasic::readHead(reader, false, &head) || !reader.readInt(&extra)
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    RecordExtra = extra;
    return true;
}

bool CAnnoAngle::IsComplete() const
{
    // Both rays: a ray end on the vertex has no direction, and the angle it gave would be the
    // pixels' snapping.
    return GetPointCount() == 7 && IsBeyondStrayClick(GetPoint(1), GetPoint(0))
        && IsBeyondStrayClick(GetPoint(2), GetPoint(0));
}
