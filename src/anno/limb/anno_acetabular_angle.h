#pragma once

// std
#include <vector>

// Local
#include "anno/core/anno_ex.h"

// The acetabular angle (type 700, "Acetablular Angle") and the base of the hip chain (707, 703,
// 705, 702): a reference line across the pelvis (two clicks), then one arm point on each side;
// each side shows the angle between its arm and the outward continuation of the reference line
// at the arm's end, with a label the user may drag. The reference line is drawn with dashed
// extensions of one and a half tenths of the display width; which continuation each angle
// takes follows the image's flips and quarter turns (the rotate state, saved with the record).
//
// Points (image frame): P0, P1 the reference line (P1 the first angle's vertex, P0 the
// second's), P2 the first arm point, P3 its label point (inserted after the third click), P4
// the second arm point, P5 its label point. The label points are the centres of the labels the
// placing preview drew last (the container paints at the release first) and have no handle.
// After the third click the pointer is put on the mirrored side for the fourth, through the
// view record's cursor placer (only while its MoveCursor option is on). Values are taken on the
// points scaled by the pixel spacings when these differ; the figure stays in image space.
//
// Record: the common one (mode 1) with "flip|rotate|" between the style and the points; a mode
// 0 record has no orientation fields. Complete when P0 and P1 lie more than the point tolerance
// apart on either axis.
class CAnnoAcetabularAngle : public CAnnoEx {
public:
    CAnnoAcetabularAngle();
    ~CAnnoAcetabularAngle() override;

    QPoint RemoveLastPoint() override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    bool FromString(const QString &record) override;
    // A finished figure holds exactly its points (the chain's count): more draw no figure, and
    // left unfinished they would be numbered one by one at every paint.
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    bool IsComplete() const override;
    QString FormatExtra() const override;

    // A tenth of the display width, truncated; image is not used.
    virtual int GetExtensionLength(const platform::Rect &display, const platform::Rect &image);
    // The reference line a-b (screen) solid, with dashed extensions of 1.5 extension lengths
    // beyond its ends.
    virtual void DrawExtendedLine(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image, QPointF a, QPointF b);
    // The arm vertex-arm solid, the arc from the ray towards reference to the arm and the angle's
    // label at labelPos, or (-1, -1) for two text widths beyond the arc's middle along the arm;
    // the label's rectangle (screen).
    virtual platform::Rect DrawAngleWithLabel(platform::Graphics &graphics, QPointF vertex, QPointF reference,
                                              QPointF arm, QPointF labelPos);

    platform::Rect GetFirstLabelRect() const { return firstLabelRect; }
    platform::Rect GetSecondLabelRect() const { return secondLabelRect; }

protected:
    // The constructor of a subclass sets its own type, count, mode and lists.
    struct Identity {
        int type;
        int required;
        int mode;
    };
    explicit CAnnoAcetabularAngle(const Identity &identity);

    virtual bool HasHandle(int i) const { return !IsIndexListed(i); }
    virtual void DrawPlacingFigure(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image);
    virtual void DrawCompleteFigure(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image);
    // A body part or label at the screen point: its negative code, or 0.
    virtual int HitPart(QPoint screen, const platform::Rect &display, const platform::Rect &image);
    virtual void DragHandle(int handle, QPoint p);
    virtual void MovePart(int code, QPoint d);
    // Whether the record carries "flip|rotate|" (read when its mode is 1 or more).
    virtual bool HasOrientationFields() const { return true; }

    // DrawAngleWithLabel's figure for a known value; the arm only when drawArm is set.
    platform::Rect DrawAngleWithValue(platform::Graphics &graphics, QPointF vertex, QPointF reference, QPointF arm,
                                      QPointF labelPos, double value, bool drawArm);
    // The angle at vertex between the rays to reference and arm (screen), in measuring space.
    double MeasureAngle(QPointF vertex, QPointF reference, QPointF arm) const;
    QPointF ToMeasure(QPointF screen) const;
    QPointF ImageToMeasure(QPointF image) const;
    QPointF ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const;
    QPointF ImageOf(int i) const { return QPointF(Points[size_t(i)]); }
    QPoint LabelPointOf(const platform::Rect &label, const platform::Rect &display,
                        const platform::Rect &image) const;
    // The label with its text at labelPos, its leader from anchor; a label (-1, -1) goes to
    // fallback. Nothing but the empty rectangle at labelPos for an empty text.
    platform::Rect DrawLabelAt(platform::Graphics &graphics, QPointF anchor, QPointF labelPos, const QString &text);
    // The pointer onto x(P0) + x(P1) - x(Pk) (cell pixels) at the click's height, for the
    // landmark of the other side.
    void PlaceCursorOpposite(int k, QPoint click, const platform::Rect &display, const platform::Rect &image);
    // The ends of the reference line's extensions by e: beyond the smaller-x end (L) and the
    // larger-x end (R), screen.
    QPointF LeftReference(QPointF s0, QPointF s1, int e) const;
    QPointF RightReference(QPointF s0, QPointF s1, int e) const;

    platform::Rect firstLabelRect;
    platform::Rect secondLabelRect;
    // The labels drawn at their own points in this pass: a label placed on its own keeps off them.
    std::vector<QRectF> placedLabels;
    // The lines and extensions DrawExtendedLine drew in this pass (screen), which a label placed
    // on its own keeps off as well.
    std::vector<QLineF> drawnStrokes;
    // The rectangles of the view being drawn or hit, for the measuring space.
    platform::Rect viewDisplay;
    platform::Rect viewImage;
};
