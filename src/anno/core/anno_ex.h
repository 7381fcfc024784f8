#pragma once

// std
#include <vector>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_graphic_utils.h"

// The direct base of every concrete annotation: CAnno with a region for shutters, an ended
// flag and the vocabulary the measurement classes share: turns, intersections, angles,
// distances, points on lines and circles, point tests, bounds and hit tests.
//
// Every operation is virtual and the integer wrappers and the operations built on others call
// through the virtual table, so an override changes them too (FormatDistanceF and
// GetHalfWidthF use GetDistanceF). The workers compute in anno_geometry.h; this class adds the
// annotation's own pixel spacing, length unit, tolerance and handle shape. They work in
// whatever space their arguments are in; GetDistanceF and what is built on it assume image
// pixels, since the spacing is millimetres per image pixel. Float workers end in F; integer
// wrappers truncate point results toward zero.
class CAnnoEx : public CAnno, public CAnnoGraphicUtils {
public:
    explicit CAnnoEx(int type);
    ~CAnnoEx() override;

    virtual void MarkEnded() { m_bEnded = true; }
    virtual bool IsEnded() const { return m_bEnded; }
    // i is listed in IndexList.
    virtual bool IsIndexListed(int i) const;

    // Display points recorded while an incomplete annotation draws or bounds its figure; one
    // list for the process, emptied by the container before each drawing of an image.
    static std::vector<QPointF> &RecordedPointList();
    static void ClearRecordedPoints();

    // --- turns and flips (null points: false, nothing changed) ---
    virtual bool FlipPointF(QPointF *p, bool vertical, int w, int h);
    virtual bool FlipPoint(QPoint *p, bool vertical, int w, int h);
    virtual bool RotatePointInImageF(QPointF *p, double angle, int w, int h);
    virtual bool RotatePointInImage(QPoint *p, double angle, int w, int h);
    virtual QPointF RotatePointAboutF(const QPointF &centre, const QPointF &p, double angle);
    virtual QPointF RotatePointAboutIntCentreF(const QPoint &centre, const QPointF &p, double angle);
    virtual QPointF RotateIntPointAboutF(const QPoint &centre, const QPoint &p, double angle);
    virtual QPoint RotatePointAbout(const QPoint &centre, const QPoint &p, double angle);
    virtual void NormalizeAngle(double *angle);
    virtual void NormalizeAngleF(float *angle);

    // --- intersections ---
    virtual QPointF GetIntersectionF(QPointF p1, QPointF p2, QPointF p3, QPointF p4);
    virtual QPoint GetIntersection(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    virtual QPointF GetBisectorIntersectionF(QPointF p1, QPointF p2, QPointF p3, QPointF p4);
    virtual int GetCirclesIntersection(const QRectF &c1, const QRectF &c2, QPointF *q1, QPointF *q2);
    virtual int GetLineCircleIntersection(const QRectF &c, QPointF p1, QPointF p2, QPointF *q1, QPointF *q2);

    // --- angles ---
    virtual double GetLineAngleF(QPointF p1, QPointF p2);
    virtual double GetLineAngle(int x1, int y1, int x2, int y2);
    virtual double GetAngleBetweenF(QPointF v, QPointF p1, QPointF p2, double *ray1, double *ray2);
    virtual double GetAngleBetween(int vx, int vy, int x1, int y1, int x2, int y2, double *ray1, double *ray2);
    virtual double GetAngleF(QPointF v, QPointF p1, QPointF p2);
    virtual double GetAngle(int vx, int vy, int x1, int y1, int x2, int y2);

    // --- distances and their texts ---
    // Millimetres with a pixel spacing, else whole pixels.
    virtual double GetDistanceF(QPointF p1, QPointF p2);
    virtual double GetDistance(int x1, int y1, int x2, int y2);
    virtual QString FormatDistanceF(QPointF p1, QPointF p2);
    virtual QString FormatDistance(int x1, int y1, int x2, int y2);
    // In the annotation's length unit; empty for an unknown unit.
    virtual QString FormatLength(double millimetres);
    virtual double GetPixelDistanceF(QPointF p1, QPointF p2);
    virtual double GetPixelDistance(int x1, int y1, int x2, int y2);
    virtual double GetHalfWidthF(float x, float y, float w, float h);
    virtual double GetHalfWidth(const platform::Rect &r);
    virtual double GetPixelHalfWidthF(float x, float y, float w, float h);
    virtual double GetPixelHalfWidth(const platform::Rect &r);

    // --- points ---
    virtual bool KeepPointWithinRect(QPoint *p, const platform::Rect &r);
    virtual QPoint GetPointOnCircle(float angle, int cx, int cy, int radius);
    virtual QPointF GetPointOnCircleAtF(float angle, QPointF centre, float radius);
    virtual QPointF GetPointOnCircleF(float angle, float cx, float cy, float radius);
    virtual QPointF GetMidPointF(QPointF p1, QPointF p2);
    virtual QPoint GetMidPoint(QPoint p1, QPoint p2);
    virtual QPointF GetPointAtRatioF(QPointF p1, QPointF p2, float percent);
    virtual QPoint GetPointAtRatio(QPoint p1, QPoint p2, float percent);
    virtual void GetPerpendicularSegment(float x1, float y1, float x2, float y2, double h, QPointF out[2]);
    virtual void GetPerpendicularSegmentInt(int x1, int y1, int x2, int y2, double h, QPoint out[2]);
    virtual QPointF GetPerpendicularFootF(QPointF p, QPointF a, QPointF b);
    virtual QPoint GetPerpendicularFoot(QPoint p, QPoint a, QPoint b);
    virtual QPointF GetPointOnMidPerpendicularF(QPointF p1, QPointF p2, int dist, bool side);
    virtual QPoint GetPointOnMidPerpendicular(QPoint p1, QPoint p2, int dist, bool side);
    // False (centre (0, 0), radius 0) for collinear points.
    virtual bool GetCircumcircleF(QPointF p1, QPointF p2, QPointF p3, QPointF *centre, double *radius);
    virtual bool GetCircumcircle(int x1, int y1, int x2, int y2, int x3, int y3, QPointF *centre, double *radius);
    // False, output untouched, without a circle or above a radius of 20000. While the
    // annotation is incomplete the circle's outline is recorded.
    virtual bool GetCircumcircleBoundsF(QPointF p1, QPointF p2, QPointF p3, QRectF *bounds);
    virtual bool GetCircumcircleBounds(int x1, int y1, int x2, int y2, int x3, int y3, QRectF *bounds);
    virtual bool GetCircumcircleRectF(QPointF p1, QPointF p2, QPointF p3, platform::Rect *rect);
    virtual bool GetCircumcircleRect(int x1, int y1, int x2, int y2, int x3, int y3, platform::Rect *rect);

    // --- point tests and lines (null points: false) ---
    // Moved by more than the annotation's Tolerance on either axis.
    virtual bool IsPointMovedF(const QPointF *a, const QPointF *b);
    virtual bool IsPointMoved(const QPoint *a, const QPoint *b);
    virtual bool IsSamePointF(const QPointF *a, const QPointF *b);
    virtual bool IsSamePoint(const QPoint *a, const QPoint *b);
    virtual bool IsDistinctPointF(const QPointF *a, const QPointF *b);
    virtual bool IsDistinctPoint(const QPoint *a, const QPoint *b);
    virtual QPointF ClampPointOnLineYF(QPointF p1, QPointF p2, const platform::Rect &bounds);
    virtual QPoint ClampPointOnLineY(int x1, int y1, int x2, int y2, const platform::Rect &bounds);
    virtual QPointF ClampPointOnLineYAltF(QPointF p1, QPointF p2, const platform::Rect &bounds);
    virtual QPoint ClampPointOnLineYAlt(int x1, int y1, int x2, int y2, const platform::Rect &bounds);
    virtual QPointF ClampPointOnLineXF(QPointF p1, QPointF p2, const platform::Rect &bounds);
    virtual QPoint ClampPointOnLineX(int x1, int y1, int x2, int y2, const platform::Rect &bounds);
    virtual QPointF GetPointAtDistanceF(QPointF p1, QPointF p2, int d, bool flag);
    virtual QPoint GetPointAtDistance(int x1, int y1, int x2, int y2, int d, bool flag);
    virtual QPointF GetPointAtDistanceAltF(QPointF p1, QPointF p2, int d, bool flag);
    virtual QPoint GetPointAtDistanceAlt(int x1, int y1, int x2, int y2, int d, bool flag);
    virtual QPointF GetPointAtDistance2F(QPointF p1, QPointF p2, int d, bool flag);
    virtual QPoint GetPointAtDistance2(int x1, int y1, int x2, int y2, int d, bool flag);
    virtual QPoint GetXOnLine(QPoint p, QPoint a, QPoint b);
    virtual QPoint GetYOnLine(QPoint p, QPoint a, QPoint b);
    virtual bool IsPointInWedge(QPoint p1, QPoint p2, QPoint e, QPoint f, QPoint g, QPoint h);
    virtual bool IsPointOnSegmentF(QPointF p, QPointF a, QPointF b);
    virtual bool IsPointOnSegment(QPoint p, QPoint a, QPoint b);
    virtual bool SegmentsIntersect(QPoint a, QPoint b, QPoint c, QPoint d);
    virtual QPoint GetLongerJoinMidpoint(QPoint a, QPoint b, QPoint c, QPoint d);
    virtual QPointF GetLinePointF(QPointF p, QPointF p1, QPointF p2, bool atX);
    virtual QPoint GetLinePoint(QPoint p, QPoint p1, QPoint p2, bool atX);

    // --- bounds and hit tests ---
    // Bounds of the points, united with the circles through the annotation's own points
    // k, k + 1, k + 2 for k = 0, 3, ... below the size of IndexList2 (circles too large to
    // draw are left out).
    virtual QRectF GetBoundsF(const QPointF *points, int n);
    virtual QRectF GetBoundsOfArray(const std::vector<QPointF> &points);
    virtual platform::Rect GetPointsBounds(const std::vector<QPoint> &points);
    // By the annotation's handle shape: 0 rectangle, 1 ellipse, other shapes never.
    virtual bool HitTestHandle(const platform::Rect &handle, QPoint point);
    virtual bool PtInRect(const platform::Rect &r, int x, int y);
    virtual bool PtInRectF(const QRectF &r, int x, int y);
    virtual bool PtInEllipse(const platform::Rect &r, int x, int y);
    virtual bool PtInEllipseF(const QRectF &r, int x, int y);
    virtual bool PtInCircleThrough3Points(int x1, int y1, int x2, int y2, int x3, int y3, int x, int y);
    virtual bool PtInCircleThrough3PointsF(const QPointF points[3], int x, int y);
    virtual bool PtInCircleThrough3PointArray(const QPoint points[3], int x, int y);

protected:
    // Appends points to RecordedPointList while the annotation is incomplete.
    void RecordPoints(const QPolygonF &points) const;

    platform::ColorRef m_crRegion = 0; // fill colour of a shutter's region
    platform::Path m_rgn;              // the region a shutter fills; built by the shutter classes
    bool m_bEnded = false;             // only ever set
};
