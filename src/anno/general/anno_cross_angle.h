#pragma once

// std
#include <array>
// Local
#include "anno/core/anno_ex.h"

// The cross angle (type 403): two to five lines drawn one after another, each with two clicks,
// and for every pair of consecutive lines the angle between them at the crossing of the
// extended lines: dotted extensions from the second click of each line to the vertex, a
// dotted arc, and a movable label "%4.1f°". The angle is taken towards the second click of
// each line (the click order chooses an angle or its supplement), in millimetres where the
// spacings differ. A parallel pair has no vertex: its lines are drawn, with " 0.0°" and no
// extension or arc.
//
// Points (image frame): line 1 is 0, 1; line k (k >= 2) is 3k - 4, 3k - 3; the label point of
// angle k (lines k and k + 1) is 3k + 1, which comes with the click that closes the angle and
// has no handle. Hit parts: a handle (a label moves with the lines on either side of a
// dragged end), a label (-5, -7, -9, -11 for angles 1 to 4, it moves alone), a line (-3, -4,
// -6, -8, -10 for lines 1 to 5, with the labels beside it). Record: header, stamp, the line
// count, the style fields, the points.
class CAnnoCrossAngle : public CAnnoEx {
public:
    explicit CAnnoCrossAngle(int lineCount = 2);
    ~CAnnoCrossAngle() override;

    // One click back: a label point goes with the line end before it.
    QPoint RemoveLastPoint() override;
    int GetRequiredPointCount() const override { return 3 * LineCount - 1; }
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // Every point, the labels' included; the recorded states stay.
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    // The click that closes an angle brings its label point: the centre of the label box the
    // preview drew for that click, or would have drawn.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read, a line count outside 2 to 5 or
    // more points than the lines hold.
    bool FromString(const QString &record) override;
    // All points, and no line shorter than the tolerance on both axes.
    bool IsComplete() const override;
    bool IsIndexListed(int i) const override;

    int GetLineCount() const { return LineCount; }
    // The angle between lines a-b and c-d (display points) with its label at l ((-1, -1):
    // placed by the rule of the preview); returns the label box.
    platform::Rect DrawLineAngle(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c, QPointF d, QPointF l,
                                 const platform::Rect &display, const platform::Rect &image);
    // Lines n and n + 1 with angle n (n from 1).
    void DrawPair(platform::Graphics &graphics, int n, const platform::Rect &display, const platform::Rect &image);
    // The measured angle between lines a-b and c-d (display points), towards b and d.
    double AngleOf(QPointF a, QPointF b, QPointF c, QPointF d, const platform::Rect &display,
                   const platform::Rect &image) const;
    platform::Rect GetLabelRect(int angle) const;
    // The copy for cloning: the CAnno part and the line count.
    void CopyFrom(const CAnnoCrossAngle &other);

    // Point indices of line n (from 1) and of the label of angle n.
    static int FirstPointOfLine(int n) { return n == 1 ? 0 : 3 * n - 4; }
    static int LabelPointOfAngle(int n) { return 3 * n + 1; }

private:
    // The preview of the angle the next click closes, pointer at mouse (display).
    void DrawPlacing(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                     QPointF mouse);

    int LineCount = 2;
    std::array<platform::Rect, 4> LabelRects {};
    bool PreviewDrawn = false;
    QPoint PreviewPointer;
};
