// Self
#include "anno/core/anno_ex.h"

// std
#include <algorithm>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_paint_key.h"
#include "anno/core/anno_shown_labels.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

namespace {

// Computes an annotation's geometry, hit tests and paint keys. Many integer forms widen their
// arguments to floating point (f is exact up to 16,777,216 in magnitude), call a virtual float
// worker and truncate the point it returns; the workers hand the arithmetic to geo, adding members
// such as spacing or tolerance. Hit tests leave their answer in State and SelectedPoint, and a
// drag then reads SelectedPoint and LastTrackPoint to choose what moves and how far. Figures still
// being placed also collect circle outlines in the list of recorded points.
QPointF f(int x, int y)
{
    return QPointF(float(x), float(y));
}

// Drops the fraction of each coordinate: (2.9, -1.7) becomes (2, -1), not the nearest pixel (3,
// -2).
QPoint truncated(QPointF p)
{
    return QPoint(geo::truncToInt(p.x()), geo::truncToInt(p.y()));
}

} // namespace

CAnnoEx::CAnnoEx(int type)
    : CAnno(type)
{ }

// Defaulted here because m_shownLabels is a unique_ptr to a class the header only declares;
// destroying it needs the full type, which anno_shown_labels.h brings in.
CAnnoEx::~CAnnoEx() = default;

bool CAnnoEx::IsIndexListed(int i) const
{
    return std::find(IndexList.begin(), IndexList.end(), i) != IndexList.end();
}

// The list is chosen anew at each call, so a reference kept across the start or end of a drawing
// pass may name the wrong one. A const method can hand out its own list for writing because that
// member is mutable.
std::vector<QPointF> &CAnnoEx::RecordedPointList() const
{
    if (ViewData && ViewData->RecordedPoints)
        return *ViewData->RecordedPoints;
    return m_ownRecordedPoints;
}

void CAnnoEx::ClearRecordedPoints() const
{
    // The swap gives the old storage to a temporary that frees it at once; clear() would empty the
    // list but keep its capacity. Only the list in effect now is emptied.
    std::vector<QPointF>().swap(RecordedPointList());
}

void CAnnoEx::RecordPoints(const QPolygonF &points) const
{
    if (!IsIncomplete())
        return;
    RecordedPointList().insert(RecordedPointList().end(), points.begin(), points.end());
}

void CAnnoEx::AppendDrawingPaintKey(QByteArray &key) const
{
    // The resolved font joins the key beside FontName and FontSize because it also depends on the
    // interface's font ratio, which is no member of the annotation; a new ratio alone must change
    // the key.
    const platform::Font font = TextFont();
    // A member that alters the drawing but is left out here would let a kept picture be shown
    // after that member changed. Add new drawing state to this list, or to the key of the class
    // that owns it.
    annokey::appendAll(key, Type, Mode, Points, RequiredPoints, IndexList, IndexList2, Selected, Creating, State,
                       SelectedPoint, Faded, Scale, CarriedFlag, AnchorSize, AnchorColor, AnchorTransparency, AnchorShape,
                       FontName, FontSize, FontColor, Thickness, DashStyle, LineColor, ExtraColor, SecondColor, SpacingX,
                       SpacingY, OrientationAngle, ShutterTransparency, LengthUnit, Tolerance, FlipState, RotateState,
                       SmoothingMode, TextRenderingHint, TextAlignment, m_crRegion, m_bEnded, font.family, font.size,
                       font.bold);
}

void CAnnoEx::AppendRecordFieldsPaintKey(QByteArray &key) const
{
    annokey::appendAll(key, Type, Mode, CreationTime, Creator, GetPointCount(), FontSize, FontName, FontColor, Thickness,
                       LineColor, Points);
}

void CAnnoEx::AppendRecordPaintKey(QByteArray &key) const
{
    // Any change that shows in the record's text changes the key, so a class with extra record
    // fields is covered without an override, at the price of formatting the text each time.
    annokey::append(key, ToString());
}

// --- turns and flips ---

bool CAnnoEx::FlipPointF(QPointF *p, bool vertical, int w, int h)
{
    if (!p)
        return false;
    *p = geo::FlipPointF(*p, vertical, w, h);
    return true;
}

bool CAnnoEx::FlipPoint(QPoint *p, bool vertical, int w, int h)
{
    if (!p)
        return false;
    *p = geo::FlipPoint(*p, vertical, w, h);
    return true;
}

bool CAnnoEx::RotatePointInImageF(QPointF *p, double angle, int w, int h)
{
    if (!p)
        return false;
    *p = geo::RotatePointInImageF(*p, angle, w, h);
    return true;
}

bool CAnnoEx::RotatePointInImage(QPoint *p, double angle, int w, int h)
{
    if (!p)
        return false;
    *p = geo::RotatePointInImage(*p, angle, w, h);
    return true;
}

QPointF CAnnoEx::RotatePointAboutF(const QPointF &centre, const QPointF &p, double angle)
{
    return geo::RotatePointAboutF(centre, p, angle);
}

QPointF CAnnoEx::RotatePointAboutIntCentreF(const QPoint &centre, const QPointF &p, double angle)
{
    return RotatePointAboutF(f(centre.x(), centre.y()), p, angle);
}

QPointF CAnnoEx::RotateIntPointAboutF(const QPoint &centre, const QPoint &p, double angle)
{
    return RotatePointAboutIntCentreF(centre, f(p.x(), p.y()), angle);
}

// Passes through RotateIntPointAboutF and RotatePointAboutIntCentreF to RotatePointAboutF, and
// truncates only at the end. An override of any of the three therefore changes this result too.
QPoint CAnnoEx::RotatePointAbout(const QPoint &centre, const QPoint &p, double angle)
{
    return truncated(RotateIntPointAboutF(centre, p, angle));
}

// Works in place; a null pointer is ignored.
void CAnnoEx::NormalizeAngle(double *angle)
{
    if (angle)
        *angle = geo::NormalizeAngle(*angle);
}

void CAnnoEx::NormalizeAngleF(float *angle)
{
    if (angle)
        *angle = geo::NormalizeAngleF(*angle);
}

// --- intersections ---

QPointF CAnnoEx::GetIntersectionF(QPointF p1, QPointF p2, QPointF p3, QPointF p4)
{
    return geo::GetIntersectionF(p1, p2, p3, p4);
}

QPoint CAnnoEx::GetIntersection(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return truncated(GetIntersectionF(f(x1, y1), f(x2, y2), f(x3, y3), f(x4, y4)));
}

QPointF CAnnoEx::GetBisectorIntersectionF(QPointF p1, QPointF p2, QPointF p3, QPointF p4)
{
    return geo::GetBisectorIntersectionF(p1, p2, p3, p4);
}

int CAnnoEx::GetCirclesIntersection(const QRectF &c1, const QRectF &c2, QPointF *q1, QPointF *q2)
{
    return geo::GetCirclesIntersection(c1, c2, q1, q2);
}

int CAnnoEx::GetLineCircleIntersection(const QRectF &c, QPointF p1, QPointF p2, QPointF *q1, QPointF *q2)
{
    return geo::GetLineCircleIntersection(c, p1, p2, q1, q2);
}

// --- angles ---

double CAnnoEx::GetLineAngleF(QPointF p1, QPointF p2)
{
    return geo::GetLineAngleF(p1, p2);
}

double CAnnoEx::GetLineAngle(int x1, int y1, int x2, int y2)
{
    return GetLineAngleF(f(x1, y1), f(x2, y2));
}

double CAnnoEx::GetAngleBetweenF(QPointF v, QPointF p1, QPointF p2, double *ray1, double *ray2)
{
    return geo::GetAngleBetweenF(v, p1, p2, ray1, ray2);
}

double CAnnoEx::GetAngleBetween(int vx, int vy, int x1, int y1, int x2, int y2, double *ray1, double *ray2)
{
    return GetAngleBetweenF(f(vx, vy), f(x1, y1), f(x2, y2), ray1, ray2);
}

double CAnnoEx::GetAngleF(QPointF v, QPointF p1, QPointF p2)
{
    // The ray lengths are not wanted here, but the worker gets real addresses to write them to.
    // Going through GetAngleBetweenF keeps both angle queries in agreement when it is overridden.
    double ray1 = 0, ray2 = 0;
    return GetAngleBetweenF(v, p1, p2, &ray1, &ray2);
}

double CAnnoEx::GetAngle(int vx, int vy, int x1, int y1, int x2, int y2)
{
    return GetAngleF(f(vx, vy), f(x1, y1), f(x2, y2));
}

// --- distances ---

double CAnnoEx::GetDistanceF(QPointF p1, QPointF p2)
{
    // The spacing of each axis is passed separately, so pixels that are not square are measured
    // properly only while p1 and p2 are in image pixels.
    return geo::GetDistanceF(p1, p2, SpacingX, SpacingY);
}

double CAnnoEx::GetDistance(int x1, int y1, int x2, int y2)
{
    return GetDistanceF(f(x1, y1), f(x2, y2));
}

QString CAnnoEx::FormatDistanceF(QPointF p1, QPointF p2)
{
    // The same number means millimetres or pixels depending on the spacing, so the choice of text
    // below must follow HasPixelSpacing. Without spacing the fraction is dropped: 12.9 reads "12
    // pt".
    const double d = GetDistanceF(p1, p2);
    if (HasPixelSpacing())
        return FormatLength(d);
    return QStringLiteral("%1 pt").arg(geo::truncToInt(d));
}

QString CAnnoEx::FormatDistance(int x1, int y1, int x2, int y2)
{
    return FormatDistanceF(f(x1, y1), f(x2, y2));
}

QString CAnnoEx::FormatLength(double millimetres)
{
    return geo::FormatLength(millimetres, LengthUnit);
}

double CAnnoEx::GetPixelDistanceF(QPointF p1, QPointF p2)
{
    return geo::GetPixelDistanceF(p1, p2);
}

double CAnnoEx::GetPixelDistance(int x1, int y1, int x2, int y2)
{
    return GetPixelDistanceF(f(x1, y1), f(x2, y2));
}

double CAnnoEx::GetHalfWidthF(float x, float y, float w, float h)
{
    // Measures across the middle of the box from its left to its right edge, then halves. At 0.5
    // mm per pixel, a box 40 wide gives 20 mm across and a result of 10 mm; the height has no part
    // in it.
    return GetDistanceF(QPointF(x, y + h / 2), QPointF(x + w, y + h / 2)) / 2;
}

double CAnnoEx::GetHalfWidth(const platform::Rect &r)
{
    return GetHalfWidthF(float(r.left), float(r.top), float(r.width()), float(r.height()));
}

double CAnnoEx::GetPixelHalfWidthF(float x, float y, float w, float h)
{
    // The same line across the middle, but in plain pixels, so the spacing does not enter: a box
    // 40 wide gives 20.
    return GetPixelDistanceF(QPointF(x, y + h / 2), QPointF(x + w, y + h / 2)) / 2;
}

double CAnnoEx::GetPixelHalfWidth(const platform::Rect &r)
{
    return GetPixelHalfWidthF(float(r.left), float(r.top), float(r.width()), float(r.height()));
}

// --- points ---

bool CAnnoEx::KeepPointWithinRect(QPoint *p, const platform::Rect &r)
{
    return geo::KeepPointWithinRect(p, r);
}

QPoint CAnnoEx::GetPointOnCircle(float angle, int cx, int cy, int radius)
{
    return truncated(GetPointOnCircleF(angle, float(cx), float(cy), float(radius)));
}

QPointF CAnnoEx::GetPointOnCircleAtF(float angle, QPointF centre, float radius)
{
    return GetPointOnCircleF(angle, float(centre.x()), float(centre.y()), radius);
}

QPointF CAnnoEx::GetPointOnCircleF(float angle, float cx, float cy, float radius)
{
    return geo::GetPointOnCircleF(angle, cx, cy, radius);
}

QPointF CAnnoEx::GetMidPointF(QPointF p1, QPointF p2)
{
    return geo::GetMidPointF(p1, p2);
}

QPoint CAnnoEx::GetMidPoint(QPoint p1, QPoint p2)
{
    return truncated(GetMidPointF(QPointF(p1), QPointF(p2)));
}

QPointF CAnnoEx::GetPointAtRatioF(QPointF p1, QPointF p2, float percent)
{
    return geo::GetPointAtRatioF(p1, p2, percent);
}

QPoint CAnnoEx::GetPointAtRatio(QPoint p1, QPoint p2, float percent)
{
    return truncated(GetPointAtRatioF(QPointF(p1), QPointF(p2), percent));
}

void CAnnoEx::GetPerpendicularSegment(float x1, float y1, float x2, float y2, double h, QPointF out[2])
{
    geo::GetPerpendicularSegment(x1, y1, x2, y2, h, out);
}

void CAnnoEx::GetPerpendicularSegmentInt(int x1, int y1, int x2, int y2, double h, QPoint out[2])
{
    // The worker writes floating-point ends, so they land in a local pair first and each is
    // truncated on its own.
    QPointF ends[2];
    GetPerpendicularSegment(float(x1), float(y1), float(x2), float(y2), h, ends);
    out[0] = truncated(ends[0]);
    out[1] = truncated(ends[1]);
}

QPointF CAnnoEx::GetPerpendicularFootF(QPointF p, QPointF a, QPointF b)
{
    return geo::GetPerpendicularFootF(p, a, b);
}

QPoint CAnnoEx::GetPerpendicularFoot(QPoint p, QPoint a, QPoint b)
{
    return truncated(GetPerpendicularFootF(QPointF(p), QPointF(a), QPointF(b)));
}

QPointF CAnnoEx::GetPointOnMidPerpendicularF(QPointF p1, QPointF p2, int dist, bool side)
{
    return geo::GetPointOnMidPerpendicularF(p1, p2, dist, side);
}

QPoint CAnnoEx::GetPointOnMidPerpendicular(QPoint p1, QPoint p2, int dist, bool side)
{
    return truncated(GetPointOnMidPerpendicularF(QPointF(p1), QPointF(p2), dist, side));
}

bool CAnnoEx::GetCircumcircleF(QPointF p1, QPointF p2, QPointF p3, QPointF *centre, double *radius)
{
    return geo::GetCircumcircleF(p1, p2, p3, centre, radius);
}

bool CAnnoEx::GetCircumcircle(int x1, int y1, int x2, int y2, int x3, int y3, QPointF *centre, double *radius)
{
    return GetCircumcircleF(f(x1, y1), f(x2, y2), f(x3, y3), centre, radius);
}

bool CAnnoEx::GetCircumcircleBoundsF(QPointF p1, QPointF p2, QPointF p3, QRectF *bounds)
{
    // The worker fills a local, so the caller's rectangle keeps its value when there is no usable
    // circle.
    QRectF circle;
    if (!geo::GetCircumcircleBoundsF(p1, p2, p3, &circle))
        return false;
    if (bounds)
        *bounds = circle;
    // Recording happens even when bounds is null, and once more at each call while points are
    // being placed. The ellipse is flattened because the recorded list holds only points, read as
    // segments. GetCircumcircleRectF bypasses this method, so hit tests and bounds built on it
    // record nothing.
    if (IsIncomplete()) {
        platform::Path path;
        path.addEllipse(circle);
        for (const QPolygonF &figure : path.flatten())
            RecordPoints(figure);
    }
    return true;
}

bool CAnnoEx::GetCircumcircleBounds(int x1, int y1, int x2, int y2, int x3, int y3, QRectF *bounds)
{
    return GetCircumcircleBoundsF(f(x1, y1), f(x2, y2), f(x3, y3), bounds);
}

bool CAnnoEx::GetCircumcircleRectF(QPointF p1, QPointF p2, QPointF p3, platform::Rect *rect)
{
    return geo::GetCircumcircleRectF(p1, p2, p3, rect);
}

bool CAnnoEx::GetCircumcircleRect(int x1, int y1, int x2, int y2, int x3, int y3, platform::Rect *rect)
{
    platform::Rect r;
    if (!GetCircumcircleRectF(f(x1, y1), f(x2, y2), f(x3, y3), &r))
        return false;
    // Puts the edges in order before the rectangle is handed out; GetCircumcircleRectF passes on
    // the worker's rectangle without this step. As above, a failure returns before rect is
    // touched.
    r.normalize();
    if (rect)
        *rect = r;
    return true;
}

// --- point tests and lines ---

bool CAnnoEx::IsPointMovedF(const QPointF *a, const QPointF *b)
{
    return a && b && geo::IsPointMovedF(*a, *b, Tolerance);
}

bool CAnnoEx::IsPointMoved(const QPoint *a, const QPoint *b)
{
    if (!a || !b)
        return false;
    // The float form takes pointers, so the widened copies need names of their own. The null test
    // has to come first, since the copies read through a and b.
    const QPointF fa = f(a->x(), a->y()), fb = f(b->x(), b->y());
    return IsPointMovedF(&fa, &fb);
}

bool CAnnoEx::IsSamePointF(const QPointF *a, const QPointF *b)
{
    return a && b && geo::IsSamePointF(*a, *b);
}

bool CAnnoEx::IsSamePoint(const QPoint *a, const QPoint *b)
{
    if (!a || !b)
        return false;
    const QPointF fa = f(a->x(), a->y()), fb = f(b->x(), b->y());
    return IsSamePointF(&fa, &fb);
}

// Not the opposite of IsSamePointF: with a null pointer both answer false, so neither may be
// inferred by negating the other.
bool CAnnoEx::IsDistinctPointF(const QPointF *a, const QPointF *b)
{
    return a && b && geo::IsDistinctPointF(*a, *b);
}

bool CAnnoEx::IsDistinctPoint(const QPoint *a, const QPoint *b)
{
    if (!a || !b)
        return false;
    const QPointF fa = f(a->x(), a->y()), fb = f(b->x(), b->y());
    return IsDistinctPointF(&fa, &fb);
}

QPointF CAnnoEx::ClampPointOnLineYF(QPointF p1, QPointF p2, const platform::Rect &bounds)
{
    return geo::ClampPointOnLineYF(p1, p2, bounds);
}

QPoint CAnnoEx::ClampPointOnLineY(int x1, int y1, int x2, int y2, const platform::Rect &bounds)
{
    return truncated(ClampPointOnLineYF(f(x1, y1), f(x2, y2), bounds));
}

QPointF CAnnoEx::ClampPointOnLineYAltF(QPointF p1, QPointF p2, const platform::Rect &bounds)
{
    return geo::ClampPointOnLineYAltF(p1, p2, bounds);
}

QPoint CAnnoEx::ClampPointOnLineYAlt(int x1, int y1, int x2, int y2, const platform::Rect &bounds)
{
    return truncated(ClampPointOnLineYAltF(f(x1, y1), f(x2, y2), bounds));
}

QPointF CAnnoEx::ClampPointOnLineXF(QPointF p1, QPointF p2, const platform::Rect &bounds)
{
    return geo::ClampPointOnLineXF(p1, p2, bounds);
}

QPoint CAnnoEx::ClampPointOnLineX(int x1, int y1, int x2, int y2, const platform::Rect &bounds)
{
    return truncated(ClampPointOnLineXF(f(x1, y1), f(x2, y2), bounds));
}

QPointF CAnnoEx::GetPointAtDistanceF(QPointF p1, QPointF p2, int d, bool flag)
{
    return geo::GetPointAtDistanceF(p1, p2, d, flag);
}

// Truncation can pull each coordinate almost a whole pixel toward zero, so the point lies only
// roughly at distance d and may sit slightly off the line. Use the float form where further
// geometry builds on the result.
QPoint CAnnoEx::GetPointAtDistance(int x1, int y1, int x2, int y2, int d, bool flag)
{
    return truncated(GetPointAtDistanceF(f(x1, y1), f(x2, y2), d, flag));
}

QPointF CAnnoEx::GetPointAtDistanceAltF(QPointF p1, QPointF p2, int d, bool flag)
{
    return geo::GetPointAtDistanceAltF(p1, p2, d, flag);
}

QPoint CAnnoEx::GetPointAtDistanceAlt(int x1, int y1, int x2, int y2, int d, bool flag)
{
    return truncated(GetPointAtDistanceAltF(f(x1, y1), f(x2, y2), d, flag));
}

QPointF CAnnoEx::GetPointAtDistance2F(QPointF p1, QPointF p2, int d, bool flag)
{
    return geo::GetPointAtDistance2F(p1, p2, d, flag);
}

QPoint CAnnoEx::GetPointAtDistance2(int x1, int y1, int x2, int y2, int d, bool flag)
{
    return truncated(GetPointAtDistance2F(f(x1, y1), f(x2, y2), d, flag));
}

// Integers go straight to geo here and in GetYOnLine, with no virtual float worker between;
// overriding GetLinePointF leaves both unchanged.
QPoint CAnnoEx::GetXOnLine(QPoint p, QPoint a, QPoint b)
{
    return geo::GetXOnLine(p, a, b);
}

QPoint CAnnoEx::GetYOnLine(QPoint p, QPoint a, QPoint b)
{
    return geo::GetYOnLine(p, a, b);
}

// The fourth parameter is f in the declaration; that name here would hide the helper f.
bool CAnnoEx::IsPointInWedge(QPoint p1, QPoint p2, QPoint e, QPoint fp, QPoint g, QPoint h)
{
    return geo::IsPointInWedge(p1, p2, e, fp, g, h);
}

bool CAnnoEx::IsPointOnSegmentF(QPointF p, QPointF a, QPointF b)
{
    return geo::IsPointOnSegmentF(p, a, b);
}

bool CAnnoEx::IsPointOnSegment(QPoint p, QPoint a, QPoint b)
{
    return IsPointOnSegmentF(QPointF(p), QPointF(a), QPointF(b));
}

bool CAnnoEx::SegmentsIntersect(QPoint a, QPoint b, QPoint c, QPoint d)
{
    return geo::SegmentsIntersect(a, b, c, d);
}

QPoint CAnnoEx::GetLongerJoinMidpoint(QPoint a, QPoint b, QPoint c, QPoint d)
{
    return geo::GetLongerJoinMidpoint(a, b, c, d);
}

QPointF CAnnoEx::GetLinePointF(QPointF p, QPointF p1, QPointF p2, bool atX)
{
    return geo::GetLinePointF(p, p1, p2, atX);
}

QPoint CAnnoEx::GetLinePoint(QPoint p, QPoint p1, QPoint p2, bool atX)
{
    return truncated(GetLinePointF(QPointF(p), QPointF(p1), QPointF(p2), atX));
}

// --- bounds and hit tests ---

QRectF CAnnoEx::GetBoundsF(const QPointF *points, int n)
{
    QRectF bounds = geo::GetBoundsF(points, n);
    // Tells whether bounds already holds something real. An empty start must not take part in the
    // union, or its corner would stretch the result.
    bool any = n > 0;
    // Only the size of IndexList2 counts, not its contents: 4 entries give triples starting at
    // points 0 and 3. A triple with a missing point is passed over below.
    for (size_t k = 0; k < IndexList2.size(); k += 3) {
        // The circles come from the annotation's own points, not from the points argument, so the
        // argument must be in the same space as Points for the union to mean anything.
        const QPoint *a = GetPoint(int(k)), *b = GetPoint(int(k) + 1), *c = GetPoint(int(k) + 2);
        platform::Rect circle;
        // A circle too large to draw would stretch the bounds to the origin: leave it out.
        if (!a || !b || !c || !GetCircumcircleRect(a->x(), a->y(), b->x(), b->y(), c->x(), c->y(), &circle))
            continue;
        const QRectF r = ToRectF(circle);
        // The first circle becomes the bounds outright when no points were given.
        if (!any) {
            bounds = r;
            any = true;
            continue;
        }
        // Edges are compared by hand because QRectF::united ignores a rectangle of zero width and
        // height, which a single point can give. Bounds of 10 to 20 and a circle of 15 to 40
        // across give left 10 and width 30.
        const double left = std::min(bounds.left(), r.left()), top = std::min(bounds.top(), r.top());
        const double right = std::max(bounds.right(), r.right()), bottom = std::max(bounds.bottom(), r.bottom());
        bounds = QRectF(left, top, right - left, bottom - top);
    }
    return bounds;
}

QRectF CAnnoEx::GetBoundsOfArray(const std::vector<QPointF> &points)
{
    // An empty vector passes n = 0, possibly with a null pointer; the result then rests on the
    // circles alone.
    return GetBoundsF(points.data(), int(points.size()));
}

platform::Rect CAnnoEx::GetPointsBounds(const std::vector<QPoint> &points)
{
    std::vector<QPointF> floats;
    floats.reserve(points.size());
    for (const QPoint &p : points)
        floats.push_back(f(p.x(), p.y()));
    return geo::toRect(GetBoundsF(floats.data(), int(floats.size())));
}

bool CAnnoEx::HitTestHandle(const platform::Rect &handle, QPoint point)
{
    if (AnchorShape == 0)
        return PtInRect(handle, point.x(), point.y());
    if (AnchorShape == 1)
        return PtInEllipse(handle, point.x(), point.y());
    return false;
}

int CAnnoEx::HitHandleWhere(QPoint screen, int count, const std::function<QPoint(int)> &at,
                            const std::function<bool(int)> &has)
{
    // Half the handle, fraction dropped: a size of 9 gives 4, so the box runs from 4 pixels before
    // the point to 4 after it.
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    // Indices are tried in rising order, so where handles overlap the lowest index wins, even if a
    // later one is nearer.
    for (int i = 0; i < count; ++i) {
        // An empty has accepts every index. A refused index is skipped before at is called, so at
        // need not cope with it.
        if (has && !has(i))
            continue;
        const QPoint s = at(i);
        platform::Rect box(s.x() - h, s.y() - h, s.x() + h, s.y() + h);
        box.normalize();
        if (HitTestHandle(box, screen))
            return i;
    }
    return -1;
}

int CAnnoEx::HitHandleIndex(QPoint screen, const platform::Rect &display, const platform::Rect &image, int count,
                            const std::function<bool(int)> &has)
{
    const auto at
        = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    // The lambda reads Points without a range check; capping count at the number of points is what
    // keeps its index valid, so a figure still short of points can be tested.
    return HitHandleWhere(screen, std::min(count, int(Points.size())), at, has);
}

int CAnnoEx::HitHandleIndex(QPoint screen, const platform::Rect &display, const platform::Rect &image, int count,
                            std::initializer_list<int> skipped)
{
    // An empty std::function spares the search for each handle. Its type, like the lambda's
    // conversion below, selects the predicate overload, so this does not call itself.
    if (skipped.size() == 0)
        return HitHandleIndex(screen, display, image, count, std::function<bool(int)>());
    return HitHandleIndex(screen, display, image, count,
                          [&](int i) { return std::find(skipped.begin(), skipped.end(), i) == skipped.end(); });
}

int CAnnoEx::HitFigureStart(QPoint screen, const platform::Rect &display, const platform::Rect &image, int count,
                            int handles, std::initializer_list<int> skipped)
{
    // Both calls reach the predicate overload, the empty function meaning that no handle is passed
    // over.
    if (skipped.size() == 0)
        return HitFigureStart(screen, display, image, count, handles, std::function<bool(int)>());
    return HitFigureStart(screen, display, image, count, handles,
                          [&](int i) { return std::find(skipped.begin(), skipped.end(), i) == skipped.end(); });
}

int CAnnoEx::HitFigureStart(QPoint screen, const platform::Rect &display, const platform::Rect &image, int count,
                            int handles, const std::function<bool(int)> &has)
{
    // Tested before the rectangles, so an unfinished figure answers StateCollecting even without a
    // view. More points than count also lead here, not just fewer.
    if (GetPointCount() != count) {
        State = StateCollecting;
        return State;
    }
    // Must precede the handle test, which maps image points to the screen through both rectangles.
    if (!geo::AreValidRects(display, image)) {
        State = StateIdle;
        return State;
    }
    const int handle = HitHandleIndex(screen, display, image, handles, has);
    // A handle outranks the figure's other parts: the caller goes on to test them only after -1.
    if (handle >= 0) {
        SelectedPoint = handle;
        State = StateHandle;
        return State;
    }
    // State and SelectedPoint still hold their earlier values here, so the caller has to set them
    // for whatever part it finds.
    return -1;
}

// Writes State and SelectedPoint only on a hit, so several boxes can be tried in turn. labelPart
// must be the value later given to TrackFigureMove, which recognises a label drag by it alone.
bool CAnnoEx::HitLabel(const platform::Rect &box, QPoint screen, int labelPart)
{
    if (!box.contains(screen))
        return false;
    SelectedPoint = labelPart;
    State = StateWhole;
    return true;
}

bool CAnnoEx::TrackFigureMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                              const platform::Rect &image, int partWhileCreating, QPoint *label, int labelPart,
                              std::span<QPoint> carried)
{
    // Comes before the label test: during placing, the part given here, not the last hit, decides
    // what moves.
    if (Creating)
        SelectedPoint = partWhileCreating;
    // The step since the last call is added unscaled, so x, y and LastTrackPoint must be in the
    // space of Points. From (100, 100) to (104, 97) everything held moves by (4, -3).
    // LastTrackPoint has to be set when the drag begins, or the first step jumps.
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    if (label && SelectedPoint == labelPart) {
        *label += d;
    } else {
        for (QPoint &p : Points)
            p += d;
        // A label kept outside Points follows the whole figure only if it is among carried; a
        // point in both would move twice.
        for (QPoint &p : carried)
            p += d;
    }
    // Stored after the move, so that the next call adds only the new distance.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoEx::PtInRect(const platform::Rect &r, int x, int y)
{
    return geo::PtInRect(r, x, y);
}

bool CAnnoEx::PtInRectF(const QRectF &r, int x, int y)
{
    // The float rectangle is made an integer one first, so the test has whole-pixel edges;
    // PtInEllipseF does the same.
    return PtInRect(geo::toRect(r), x, y);
}

bool CAnnoEx::PtInEllipse(const platform::Rect &r, int x, int y)
{
    return geo::PtInEllipse(r, x, y);
}

bool CAnnoEx::PtInEllipseF(const QRectF &r, int x, int y)
{
    return PtInEllipse(geo::toRect(r), x, y);
}

bool CAnnoEx::PtInCircleThrough3Points(int x1, int y1, int x2, int y2, int x3, int y3, int x, int y)
{
    platform::Rect r;
    // No circle, or one beyond the size limit, counts as a miss. Otherwise the ellipse inscribed
    // in the bounding square is the circle itself, so PtInEllipse can decide.
    if (!GetCircumcircleRect(x1, y1, x2, y2, x3, y3, &r))
        return false;
    return PtInEllipse(r, x, y);
}

bool CAnnoEx::PtInCircleThrough3PointsF(const QPointF points[3], int x, int y)
{
    platform::Rect r;
    // Uses the float points directly, so fractions still shape the circle, and skips the
    // normalizing done in GetCircumcircleRect.
    if (!GetCircumcircleRectF(points[0], points[1], points[2], &r))
        return false;
    return PtInEllipse(r, x, y);
}

bool CAnnoEx::PtInCircleThrough3PointArray(const QPoint points[3], int x, int y)
{
    // Unpacks into the eight-integer form, so an override there holds for arrays as well; the
    // array must have three points.
    return PtInCircleThrough3Points(points[0].x(), points[0].y(), points[1].x(), points[1].y(), points[2].x(),
                                    points[2].y(), x, y);
}
