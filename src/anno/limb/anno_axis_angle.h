#pragma once

// std
#include <array>
#include <vector>
// Qt
#include <QLineF>
#include <QPointF>
#include <QSize>
// Local
#include "anno/core/anno_result_panel_utils.h"

// The ends of one bone axis where it leaves the view: screen start and end (display pixels),
// image start and end (the image frame). The start lies beyond the middle of the axis's second
// transverse segment, the end beyond the middle of its first.
struct _AXIS_LINE_ {
    QPointF screenStart;
    QPointF screenEnd;
    QPointF imageStart;
    QPointF imageEnd;
};

// The angles between the long axes of bones (type 404, "Axis Angle"), and the base of the
// axis-angle family (406 to 408, 706, 800 to 805, 902). Each axis is marked by two transverse
// segments across the bone (four clicks); the axis runs through their middles and is drawn
// across the whole view. With two, three or five axes (the constructor's count) it shows the
// angle between each pair of consecutive axes, at their crossing, between the rays towards the
// ends beyond the axes' first segments, in a label the program places and the user may drag.
//
// Points (image frame): axis k owns four consecutive points, its first and second segment;
// after the points of axes 2, 3, 4 and 5 comes the label point of the angle that axis closes
// (indices 8, 13, 18, 23), which AddPoint inserts: the centre of the label the placing preview
// drew last (the container paints at the release point before it adds the point, so that is the
// label shown for the click, moves or none). Label points have no handle. The figure is drawn in display pixels from
// the view geometry the container pushes (UpdateViewGeometry); the printed angle is taken on the points scaled by the
// pixel spacings when they differ. Parallel lines have no crossing: they read the angle between
// their directions, with no arc, and the label goes to the middle of their ends.
//
// Record: header, stamp, then "axisCount|count|font size|font name|font colour|thickness|line
// colour|" and the points; a record whose axis count lies outside 2 to 5 or whose point count is
// not the required one is refused (the container keeps it as written). Flips and turns move
// every point, labels included, and leave the flip and rotate states alone.
class CAnnoAxisAngle : public CAnnoResultPanelUtils {
public:
    explicit CAnnoAxisAngle(int axisCount = 2);
    ~CAnnoAxisAngle() override;

    QPoint RemoveLastPoint() override;
    // (axisCount - 2) x 5 + the class's base count (9 here).
    int GetRequiredPointCount() const override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    bool FromString(const QString &record) override;
    // A finished figure holds exactly its points, label points included: a record of more draws
    // no figure, and left unfinished it would number every one of them at every paint.
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    bool IsComplete() const override;
    void UpdateViewGeometry(const platform::Rect &display, const platform::Rect &image, int imageWidth,
                            int imageHeight) override;

    // The view geometry the axes are drawn across.
    void SetDisplayRect(const platform::Rect &rect) { displayRect = rect; }
    void SetImageRect(const platform::Rect &rect) { imageRect = rect; }
    void SetImageSize(int cx, int cy) { imageSize = QSize(cx, cy); }
    // The copy for cloning: the CAnno part, the axis count, the view geometry and the
    // perpendicular option; the label rectangles come with the next drawing.
    void CopyFrom(const CAnnoAxisAngle &other);

    // The axis through the middles of p0-p1 and p2-p3 (image frame): screenEnds[0] beyond the
    // second middle, screenEnds[1] beyond the first, on the border of the display rectangle;
    // imageEnds the same on the border of the image. An axis whose middles coincide ends at its
    // middle on both sides.
    virtual void GetAxisEndPoints(QPointF p0, QPointF p1, QPointF p2, QPointF p3, QPointF screenEnds[2],
                                  QPointF imageEnds[2]) const;
    // One axis of the screen points s0-s3: the second segment dotted, the axis solid.
    virtual _AXIS_LINE_ DrawAxis(platform::Graphics &graphics, QPointF s0, QPointF s1, QPointF s2, QPointF s3);
    // The angle between the axes a0-a1 and b0-b1 (screen ends) with its label at labelPos
    // (screen), or placed by the program for (-1, -1); the label's rectangle.
    virtual platform::Rect DrawAngleLabel(platform::Graphics &graphics, QPointF a0, QPointF a1, QPointF b0,
                                          QPointF b1, QPointF labelPos);
    // s[0..3] the first axis (not drawn), s[4..7] the second (drawn), label placed by the
    // program.
    virtual platform::Rect DrawAxisPairAngle(platform::Graphics &graphics, const std::array<QPointF, 8> &s);
    // The complete angles 1 to 4 at their label points.
    void DrawFirstAngle(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void DrawSecondAngle(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void DrawThirdAngle(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void DrawFourthAngle(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);

    int GetAxisCount() const { return axisCount; }
    bool IsAngleFromPerpendicular() const { return angleFromPerpendicular; }
    // The label of angle k (0 to 3) as last drawn, display pixels; empty before.
    platform::Rect GetAngleLabelRect(int k) const;
    platform::Rect GetDisplayRect() const { return displayRect; }
    platform::Rect GetImageRect() const { return imageRect; }
    QSize GetImageSize() const { return imageSize; }

protected:
    // Which point a handle drag carries along (the label of the angles the point's axis
    // closes), -1 for none.
    virtual int LabelFollowing(int handle) const;
    // Whether point i has a handle (drawn and hit).
    virtual bool HasHandle(int i) const;
    virtual bool HasHitHandle(int i) const { return HasHandle(i); }
    // The figure while points are placed (the cursor is the anchor point), and the complete
    // figure; the label rectangles they set are what AddPoint and HitTest read.
    virtual void DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image);
    virtual void DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image);
    // A part of the complete figure at the screen point: its negative code, or 0.
    virtual int HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image);
    // The label rectangle whose centre becomes a label point when a click brings the point
    // count to count; null where no label point follows.
    virtual platform::Rect *LabelInsertedAt(int count);
    // A handle taking the image point p; the label it carries moves by the same offset.
    virtual void DragHandle(int handle, QPoint p);
    // The part named by code moving by d (image pixels).
    virtual void MovePart(int code, QPoint d);

    // The value printed for the lines a0-a1 and b0-b1 (screen), rays towards a1 and b1, taken
    // in measuring space, before the perpendicular option.
    double MeasureAxes(QPointF a0, QPointF a1, QPointF b0, QPointF b1) const;
    // A screen point in measuring space: the image frame, scaled by the spacings when they
    // differ.
    QPointF ToMeasure(QPointF screen) const;
    QPointF ImageToMeasure(QPointF image) const;
    // The screen position of point i by the given rectangles.
    QPointF ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const;
    QPointF ImageOf(int i) const;
    // In the line colour, half the thickness, dotted.
    void DrawDotted(platform::Graphics &graphics, QPointF a, QPointF b);
    // The figure of an angle whose value is known: the dotted continuations a1-X and b1-X to the
    // crossing X of a0-a1 and b0-b1, the arc at X between the rays towards arcA and arcB, and the
    // label at labelPos, or (-1, -1) for the nearest place to two text widths beyond the arc's
    // middle (to the middle of the four ends when boundsFallback is set and X lies off either
    // segment) where it leaves both axes, their continuations, the arc and the ends free, kept
    // in the view when boundsFallback is set. Without a crossing: no continuation, no arc, the
    // label at the middle of the four ends. Returns the label's rectangle.
    platform::Rect DrawAngleFigure(platform::Graphics &graphics, QPointF a0, QPointF a1, QPointF b0, QPointF b1,
                                   QPointF arcA, QPointF arcB, QPointF labelPos, double shown,
                                   bool boundsFallback);
    // Where a label of `text` drawn at a point stands nearest `from` (screen), first within 90
    // degrees of `prefer`, its box off `points`, `lines` and the arc at X towards arcA and arcB,
    // and inside the view when inView; the point to draw it at.
    QPointF PlaceAngleLabel(platform::Graphics &graphics, const QString &text, QPointF from, QPointF prefer,
                            const std::vector<QPointF> &points, std::vector<QLineF> lines, QPointF X, QPointF arcA,
                            QPointF arcB, bool inView);
    // The image point at the centre of a label rectangle.
    QPoint LabelPointOf(const platform::Rect &label, const platform::Rect &display,
                        const platform::Rect &image) const;
    // Adopts the given rectangles while no view geometry was pushed.
    void AdoptViewGeometry(const platform::Rect &display, const platform::Rect &image);
    // The parts of the seven-point variants (an axis, a reference segment 4-5, label point 6):
    // -2 and -5 every point, -3 points 0-1, -4 points 2-3, -6 points 4-6, -7 the label.
    void MoveSevenPointPart(int code, QPoint d);
    // Common record classes: FormatRecord, and ParseRecord with the required point count.
    bool ReadCommonRecord(const QString &record);

    int axisCount;
    platform::Rect firstLabelRect;
    platform::Rect secondLabelRect;
    platform::Rect thirdLabelRect;
    platform::Rect fourthLabelRect;
    platform::Rect displayRect;
    platform::Rect imageRect;
    QSize imageSize;
    bool angleFromPerpendicular = false;

private:
    platform::Rect &LabelRect(int k);
    platform::Rect DrawAngleOf(platform::Graphics &graphics, const platform::Rect &display,
                               const platform::Rect &image, int first, int second, int label, bool drawFirst);
};
