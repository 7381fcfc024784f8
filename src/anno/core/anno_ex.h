#pragma once

// std
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>
// Qt
#include <QByteArray>
#include <QPolygon>
#include <QSize>
#include <QSizeF>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_graphic_utils.h"

class AnnoShownLabels;

// The direct base of every concrete annotation: CAnno with a region for shutters, an ended
// flag and the vocabulary the measurement classes share: drawing with the annotation's pens
// and fade rule, texts and labels, handles, colour arithmetic (anno_ex_drawing.cpp); turns,
// intersections, angles, distances, points on lines and circles, point tests, bounds and hit
// tests (anno_ex.cpp).
//
// Every operation is virtual and the integer wrappers and the operations built on others call
// through the virtual table, so an override changes them too (FormatDistanceF and
// GetHalfWidthF use GetDistanceF; every single line ends in DrawLineWithPen). The workers
// compute in anno_geometry.h; this class adds the annotation's own pixel spacing, length unit,
// tolerance and handle shape. They work in whatever space their arguments are in; GetDistanceF
// and what is built on it assume image pixels, since the spacing is millimetres per image
// pixel. Float workers end in F; integer wrappers convert exactly and truncate point results
// toward zero.
//
// Drawing. The operations draw on the surface they are given, in its display pixels; those
// that take the annotation's own points map them with the display and image rectangles
// (anno_geometry.h). Colours are COLORREF numbers. The fade rule: a colour is drawn opaque, or
// with FadeAlpha when the annotation is a faded copy (IsFaded). Dash styles are numbered
// 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot (others draw solid). Texts use the
// annotation's font (TextFont), laid out at a point origin by its text alignment and centred
// vertically on it; a face that is not installed draws in the fallback face
// (platform::resolveFontFamily) while FontName keeps the name. Every text and label is drawn
// over a dark halo, and inside a container's drawing pass after all the pass's lines.
// Operations that draw a figure of the annotation's points return false and draw nothing when
// the display or image rectangle has no area.
//
// Recording. While the annotation is incomplete (IsIncomplete: points are still being placed)
// every line, polyline, polygon, curve, label bar, angle arc and three-point circle it draws
// or bounds through these operations is also appended to RecordedPointList(), whose
// consecutive entries HitTestRecordedSegments and DrawNumberedAnchors read as segments (the
// joins between two recordings included), to keep handle numbers clear of the drawn lines.
class CAnnoEx : public CAnno, public CAnnoGraphicUtils {
public:
    // The smallest em of a measurement text, in points: its digits stand 11 pixels high and
    // more on a 96-dpi screen at a font ratio of 1.
    static constexpr float LabelMinimumPoints = 12.0f;

    explicit CAnnoEx(int type);
    ~CAnnoEx() override;

    virtual void MarkEnded() { m_bEnded = true; }
    virtual bool IsEnded() const { return m_bEnded; }

    // The state a paint at rest reads besides the view record, appended to key, so that the
    // container may keep the pictures of the annotation between paints until it changes
    // (anno_container_draw.cpp). False, the default, draws it anew at every paint. A class that
    // answers appends AppendDrawingPaintKey and every member of its own its Draw and
    // DrawAnchors read.
    virtual bool AppendPaintKey(QByteArray &key) const { return false; }
    // Places its value labels on the cell of the paint in progress ahead of the annotations
    // drawn before it, by a paint that shows nothing; drawn in its turn, until
    // EndValuesPlacedFirst, it shows them where they were placed then.
    void PlaceValuesFirst(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void EndValuesPlacedFirst();
    // Its last paint drew value labels.
    bool DrawsValueLabels() const { return m_drawsValueLabels; }
    // Its drawing reads the pixels painted under it (a cut), so that what is kept of it holds
    // for those pixels only.
    virtual bool PaintsOverPixels() const { return false; }
    // Each of its value labels is the value of a part of its own (a hip of two): a view that
    // shows a label away from its place shows it nearer what it names than what another label
    // names, or not at all (anno_shown_labels.h).
    virtual bool ValuesOfSeparateParts() const { return false; }
    // i is listed in IndexList.
    virtual bool IsIndexListed(int i) const;

    // The display points recorded by collecting annotations: the list of the drawing pass the
    // annotation takes part in (its container's, through the view record), or, outside a pass,
    // the annotation's own list. Empty at the start of every CAnnoContainer::Draw.
    std::vector<QPointF> &RecordedPointList() const;
    void ClearRecordedPoints() const;
    // 1 when (x, y), display, lies within 2 pixels of a recorded segment (the segment's box
    // widened by GetAnchorSize / 2 - 2 as a pre-test); 0 for fewer than 2 recorded points.
    virtual bool HitTestRecordedSegments(int x, int y);

    // --- anchors (points in the image frame, drawn at their display positions) ---
    // Green dots of the anchor size at every point not in IndexList; no fade rule.
    virtual bool DrawGuideAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image);
    virtual bool DrawGuideAnchorsOnDC(platform::Graphics &graphics, const platform::Rect &display,
                                      const platform::Rect &image);
    // A handle and a running number ("1", "2", ...) at every point not in IndexList; each
    // number beside its handle at S + (w / 2 + s, 0), or, where that touches a recorded
    // segment, at the first of eight directions about the handle (turned by 180, 225, 270, 315,
    // 0, 45, 90, 135 degrees back from the segment's end) that touches none. False without
    // points.
    virtual bool DrawNumberedAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                     const platform::Rect &image);
    virtual bool DrawNumberedAnchorsOnDC(platform::Graphics &graphics, const platform::Rect &display,
                                         const platform::Rect &image);

    // --- lines (display points) ---
    // A line whose ends differ by more than 20000 on either axis is not drawn nor recorded.
    // alpha 0..255 (clamped) before the fade rule; width in pixels.
    virtual void DrawLineF(platform::Graphics &graphics, QPointF p1, QPointF p2, platform::ColorRef color, int alpha,
                           float width, int dash);
    virtual void DrawLine(platform::Graphics &graphics, int x1, int y1, int x2, int y2, platform::ColorRef color,
                          int alpha, float width, int dash);
    virtual void DrawLineARGB(platform::Graphics &graphics, QPointF p1, QPointF p2, platform::ColorRef color,
                              float width, int dash);
    virtual void DrawLineARGBInt(platform::Graphics &graphics, int x1, int y1, int x2, int y2, platform::ColorRef color,
                                 float width, int dash);
    // In the line colour, as wide as the thickness.
    virtual void DrawStyledLineF(platform::Graphics &graphics, QPointF p1, QPointF p2, int dash);
    virtual void DrawStyledLine(platform::Graphics &graphics, int x1, int y1, int x2, int y2, int dash);
    // The primitive under every single line: the 20000 rule, recording, then the fade rule
    // applied to the caller's pen itself (it stays changed).
    virtual void DrawLineWithPen(platform::Graphics &graphics, QPointF p1, QPointF p2, platform::Pen &pen);
    // Open polylines: every point recorded, no 20000 rule.
    virtual void DrawLinesF(platform::Graphics &graphics, const QPolygonF &points, platform::ColorRef color, int alpha,
                            float width, int dash);
    virtual void DrawLines(platform::Graphics &graphics, const QPolygon &points, platform::ColorRef color, int alpha,
                           float width, int dash);
    virtual void DrawLinesARGB(platform::Graphics &graphics, const QPolygonF &points, platform::ColorRef color,
                               float width, int dash);
    virtual void DrawLinesARGBInt(platform::Graphics &graphics, const QPolygon &points, platform::ColorRef color,
                                  float width, int dash);
    virtual void DrawStyledLines(platform::Graphics &graphics, const QPolygonF &points, int dash);
    virtual void DrawStyledLinesInt(platform::Graphics &graphics, const QPolygon &points, int dash);
    // The fade rule is applied to the caller's pen.
    virtual void DrawLinesWithPen(platform::Graphics &graphics, const QPolygonF &points, platform::Pen &pen);
    // Recorded; drawn with the caller's pen as given (no fade rule).
    virtual void DrawPolygonWithPen(platform::Graphics &graphics, const QPolygonF &points, const platform::Pen &pen);
    virtual void DrawCurveWithPen(platform::Graphics &graphics, const QPolygonF &points, const platform::Pen &pen);

    // --- texts and labels (display points) ---
    // Rectangles come back as (trunc x, trunc y, trunc w + trunc x, trunc h + trunc y) of the
    // text's box. A text wider than the display rectangle of the view record is cut with an
    // ellipsis.
    virtual QSize MeasureText(platform::Graphics &graphics, const QString &text);
    virtual QSizeF MeasureTextF(platform::Graphics &graphics, const QString &text);
    // In the font colour (fade rule).
    virtual platform::Rect DrawTextF(platform::Graphics &graphics, QPointF origin, const QString &text);
    virtual platform::Rect DrawText(platform::Graphics &graphics, int x, int y, const QString &text);
    // A label at origin: a dotted Bezier leader from target (target (0, 0) counts as the
    // origin; left out when the ends are 20000 or more apart), a round-capped bar in the line
    // colour as high as the text + 2 behind it (its ends recorded), and the text in the font
    // colour, inverted when that is similar to the line colour.
    //
    // Value labels and the view. In a paint at rest (Draw), a value label whose place covers
    // the figure as this view draws it (its strokes, handles and dots, the texts that stay where
    // they are) or a label drawn before it in the same paint is drawn at the nearest place where
    // it stands clear, its leader (one from its own place for a label without) joining it to
    // what it names; the rectangle returned is where it is drawn, for the hit tests of this
    // view. The place given, and so the record, stays as it is (anno_shown_labels.h).
    virtual platform::Rect DrawLabelBoxF(platform::Graphics &graphics, QPointF target, QPointF origin,
                                         const QString &text);
    virtual platform::Rect DrawLabelBox(platform::Graphics &graphics, int tx, int ty, int ox, int oy,
                                        const QString &text);
    // The same with a straight dotted leader carrying an arrowhead at the target, drawn through
    // DrawLineWithPen.
    virtual platform::Rect DrawLeaderLabelF(platform::Graphics &graphics, QPointF target, QPointF origin,
                                            const QString &text);
    virtual platform::Rect DrawLeaderLabel(platform::Graphics &graphics, int tx, int ty, int ox, int oy,
                                           const QString &text);

    // --- shutters ---
    // Tints m_rgn (display pixels; a shutter builds it as the display area less its shape)
    // with m_crRegion at the constant alpha of the shutter transparency: the picture under the
    // region is blended with the colour, the rest of the surface is left alone.
    virtual void FillShutterRegion(platform::Graphics &graphics);

    // --- handles and dots (display points; fade rule) ---
    // A disc of the anchor size in the colour and a dotted ring 4 pixels wider.
    virtual void DrawHandleF(platform::Graphics &graphics, platform::ColorRef color, float x, float y);
    virtual void DrawHandle(platform::Graphics &graphics, platform::ColorRef color, int x, int y);
    // A disc of half the anchor size centred in rect.
    virtual void DrawHandleInRect(platform::Graphics &graphics, const QRectF &rect, platform::ColorRef color);
    // A disc of the given diameter; size <= 0 means thickness x 3.
    virtual void FillDotF(platform::Graphics &graphics, float x, float y, platform::ColorRef color, float size);
    // A circle outline of the given diameter, as wide as the thickness.
    virtual void DrawRingF(platform::Graphics &graphics, float x, float y, platform::ColorRef color, float size);
    // The circle through three display points: filled with the region colour at the alpha of
    // the shutter transparency (halved for a faded copy), outlined in the line colour at the
    // thickness, its centre marked by a dot of half the handle size in the region colour.
    // Returns its bounding square; empty, nothing drawn, without a circle of a radius up to
    // 20000.
    virtual QRectF DrawCircleThroughPoints(platform::Graphics &graphics, QPointF p1, QPointF p2, QPointF p3);

    // --- colours ---
    // Similar: more than 80 percent alike by (1 - (|dr| + |dg| + |db|) / 768) x 100,
    // truncated; alpha is ignored.
    static int ColorSimilarity(const QColor &c1, const QColor &c2);
    virtual bool IsSimilarColor(const QColor &c1, const QColor &c2);
    virtual bool IsSimilarColorRef(platform::ColorRef c1, platform::ColorRef c2);
    // 255 - each of red, green and blue; the alpha is kept (the COLORREF form clears the high
    // byte).
    virtual QColor InvertColor(const QColor &color);
    virtual platform::ColorRef InvertColorRef(platform::ColorRef color);
    // Each channel v moves by percent x (v / 100, integer division) and is kept in 0 ... 255, so
    // channels below 100 stay.
    virtual platform::ColorRef LightenColor(platform::ColorRef color, int percent);
    virtual platform::ColorRef DarkenColor(platform::ColorRef color, int percent);
    // The alpha becomes FadeAlpha when the annotation is a faded copy.
    virtual void ApplyFadeAlpha(QColor &color) const;

    // Moves every point away from (percent > 0) or towards the centre of the display by the
    // percentage of its distance, as a zoom step about the image would. False, nothing changed,
    // with fewer than 2 points.
    bool FitToRect(const platform::Rect &display, const platform::Rect &image, float percent) override;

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
    // A dotted arc about v (display) from one ray to the other across the angle between them,
    // in the line colour (fade rule), width 0 = the thickness. Its radius is half the shorter
    // ray, at most 30; a size other than 0 sets the radius to size / 4, at least 30. Returns
    // the middle of the arc (v for an arc without size); the arc is recorded.
    virtual QPointF DrawAngleArcF(platform::Graphics &graphics, QPointF v, QPointF p1, QPointF p2, float width,
                                  float size);
    virtual QPoint DrawAngleArc(platform::Graphics &graphics, int vx, int vy, int x1, int y1, int x2, int y2,
                                float width, float size);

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
    // The dotted perpendicular that marks a Cobb line: 50 display pixels from the middle of the
    // display segment (x1, y1)-(x2, y2) (integer halves), along the normal (y1 - y2, x2 - x1)
    // when side is set, against it otherwise, in the line colour at half the thickness. Nothing
    // for a segment of length 0.
    virtual void DrawPerpendicular(platform::Graphics &graphics, int x1, int y1, int x2, int y2, bool side);
    // A measuring line p1-p2 (display) in the dash style, an arrowhead of arms arrowLength at
    // each end opening 35 degrees to either side, and a tick of 0.8 x arrowLength across each
    // end; the decorations are half the thickness wide for style 0. Returns the midpoint.
    virtual QPointF DrawDimensionLineF(platform::Graphics &graphics, QPointF p1, QPointF p2, double arrowLength,
                                       int style);
    virtual QPoint DrawDimensionLine(platform::Graphics &graphics, int x1, int y1, int x2, int y2, double arrowLength,
                                     int style);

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
    // The first of the first count points whose handle holds screen, those in skipped passed
    // over; -1 for none.
    int HitHandleIndex(QPoint screen, const platform::Rect &display, const platform::Rect &image, int count,
                       std::initializer_list<int> skipped = {});
    // The same for handles at the screen points `at` gives (of indices 0 .. count - 1), those
    // `has` refuses passed over.
    int HitHandleWhere(QPoint screen, int count, const std::function<QPoint(int)> &at,
                       const std::function<bool(int)> &has);
    // Those of the points (up to count) that `has` takes.
    int HitHandleIndex(QPoint screen, const platform::Rect &display, const platform::Rect &image, int count,
                       const std::function<bool(int)> &has);

    // --- figures whose value label the user may drag alone ---
    // The first steps of their hit test: points still being placed while the figure holds other
    // than count, nothing without a view, a handle among the first handles points (a label
    // point after them has none). The state so decided, or -1 where the figure's own parts
    // decide.
    int HitFigureStart(QPoint screen, const platform::Rect &display, const platform::Rect &image, int count,
                       int handles, std::initializer_list<int> skipped = {});
    // The same with the handles that `has` refuses passed over.
    int HitFigureStart(QPoint screen, const platform::Rect &display, const platform::Rect &image, int count,
                       int handles, const std::function<bool(int)> &has);
    // screen in the label's box holds the label: selected point labelPart.
    bool HitLabel(const platform::Rect &box, QPoint screen, int labelPart);
    // Their drag, then a draw: held by the label part, the label point alone moves; being
    // created (selected point partWhileCreating) or held by any other part, every point and
    // every carried point. Without a label every part moves the whole.
    bool TrackFigureMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                         const platform::Rect &image, int partWhileCreating, QPoint *label = nullptr, int labelPart = 0,
                         std::span<QPoint> carried = {});
    virtual bool PtInRect(const platform::Rect &r, int x, int y);
    virtual bool PtInRectF(const QRectF &r, int x, int y);
    virtual bool PtInEllipse(const platform::Rect &r, int x, int y);
    virtual bool PtInEllipseF(const QRectF &r, int x, int y);
    virtual bool PtInCircleThrough3Points(int x1, int y1, int x2, int y2, int x3, int y3, int x, int y);
    virtual bool PtInCircleThrough3PointsF(const QPointF points[3], int x, int y);
    virtual bool PtInCircleThrough3PointArray(const QPoint points[3], int x, int y);

protected:
    // What every annotation is drawn by: its points and type, the state of its drawing
    // (selection, hit state, handles, pens, font, turns, fading, scale).
    void AppendDrawingPaintKey(QByteArray &key) const;
    // The fields of the record's head, stamp, style and points (FormatRecord less FormatExtra)
    // as they are: formatting the whole record as text at every paint cost more than the
    // drawing it let a paint skip.
    void AppendRecordFieldsPaintKey(QByteArray &key) const;
    // What the record holds: its text, unless a class appends its fields themselves.
    virtual void AppendRecordPaintKey(QByteArray &key) const;
    // Appends points to RecordedPointList while the annotation is incomplete.
    void RecordPoints(const QPolygonF &points) const;
    // The colour opaque, or at FadeAlpha for a faded copy.
    QColor FadedColor(platform::ColorRef color) const;
    // The dark rim drawn under every text and label (the fade rule applies).
    QColor HaloColor() const;
    // The annotation's font: an em of FontSize / 12 x Scale points, at least LabelMinimumPoints,
    // times the interface's font ratio and factor, in pixels of the 96-dpi back buffers.
    platform::Font TextFont(float factor = 1.0f, bool bold = false) const;
    platform::StringFormat TextFormat() const;
    // Where a text at origin is laid out: a point, or a line as wide as the view record's
    // display rectangle, so that an overlong text is cut.
    QRectF TextLayoutAt(QPointF origin) const;
    // draw() in the annotation's own smoothing mode and text rendering hint.
    bool WithOwnRendering(platform::Graphics &graphics, const std::function<bool()> &draw) const;
    // A value label without a leader of its own, at origin (where the view shows it elsewhere,
    // a leader joins it to origin).
    platform::Rect DrawLabelBody(platform::Graphics &graphics, QPointF origin, const QString &text);
    // The box the letters of a text or label drawn at origin take (the bar and halo reach beyond).
    QRectF TextBoundsAt(platform::Graphics &graphics, QPointF origin, const QString &text) const;
    // Paints a label now, or, inside a container's drawing pass, after every line of the pass
    // in the surface state of this moment.
    void PaintLabel(platform::Graphics &graphics, std::function<void(platform::Graphics &)> paint) const;

    platform::ColorRef m_crRegion = 0; // fill colour of a shutter's region
    platform::Path m_rgn;              // the region a shutter fills; built by the shutter classes
    bool m_bEnded = false;             // only ever set

    // Draw's paint, which shows every value label clear of the figure as this view draws it. A
    // figure whose last paint drew value labels is first drawn without them on a surface that
    // keeps what was drawn, then painted with each label where it stands clear. Any other is
    // painted at once with its value labels held back; where it drew some, its figure is read
    // as above, and where one of them must stand elsewhere the labels are laid out again (on a
    // surface that keeps nothing) and painted there. A figure being placed (its placing lays
    // its labels out for the view at hand) and one that reads the pixels under it are painted
    // by OnDraw alone.
    bool PaintView(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;

private:
    enum class LeaderKind { None, Curve, Arrow };
    // What the value labels of a paint do: drawn where they are given (outside Draw), counted
    // and not drawn (the figure read alone), or shown clear of the figure.
    enum class LabelPass { Given, Figure, Shown };
    // A value label held back: its box (bar and halo) where it was given, what it names, its
    // leader in the surface state of the moment it was drawn, and the paint of its body, which
    // waits in its place among the paint's texts and may still be changed.
    struct HeldLabel {
        QRectF box;
        QPointF target;
        std::function<void(platform::Graphics &)> leader;
        std::shared_ptr<std::function<void(platform::Graphics &)>> body;
    };
    platform::Rect DrawValueLabel(platform::Graphics &graphics, QPointF target, QPointF origin, const QString &text,
                                  LeaderKind leader);
    // Draws the figure without its value labels and lays out what they keep clear of; the
    // number of value labels it has.
    int ReadFigure(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    // Where the texts of a paint wait for every line: the container's pass, or the paint's own.
    std::vector<std::function<void(platform::Graphics &)>> *TextsLater() const;
    // paint() later, in the surface state of this moment.
    static std::function<void(platform::Graphics &)> InStateOf(const platform::Graphics &graphics,
                                                               std::function<void(platform::Graphics &)> paint);

    mutable std::vector<QPointF> m_ownRecordedPoints; // used outside a container's drawing pass
    LabelPass m_labelPass = LabelPass::Given;
    bool m_holdLabels = false; // value labels go to m_heldLabels, painted later
    // The texts of a Draw outside a container's pass while its value labels are held back.
    std::vector<std::function<void(platform::Graphics &)>> *m_ownTexts = nullptr;
    std::vector<HeldLabel> m_heldLabels;
    int m_figureLabels = 0;          // value labels the figure met while read alone
    std::vector<QPointF> m_figureNames; // and what each of them names
    bool m_drawsValueLabels = false; // its last paint drew value labels
    std::unique_ptr<AnnoShownLabels> m_shownLabels;
};
