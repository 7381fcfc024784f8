#pragma once

// std
#include <vector>
// Local
#include "anno/core/anno_ex.h"

// The Cobb angle over several lines (type 400), one line per chosen endplate, which the Cobb
// tools make with 2, 3, 5 or 8 lines (the constructor's count). Every line after the first
// carries the Cobb angle between itself and the line before it as a label the user can move;
// the first and the last line carry a dotted perpendicular from their middle to opposite sides
// (turned over with the image's rotate state), the lines between one on each side. The angle
// between two lines is the one at their crossing between the rays to the lines' second ends,
// 0 to 180 degrees, so that the curves of a severe scoliosis read past 90 (endplates tilted
// 50 degrees either way read 100.00°); parallel lines read 0.00°. It is measured on the points
// scaled by the pixel spacings when they differ.
//
// Points (image frame), three per line: 3k and 3k + 1 the ends of line k, 3k + 2 the point of
// the label of the angle between line k and line k + 1 (the last line's is carried, never
// shown); label points have no handles. Clicks alternate first end, second end (the label
// point comes with it). Hit parts: a handle, a line (-1, that line's ends move) or a label
// (-2, it moves alone); SelectedSegment() tells which line. Record: "400|1|" stamp, line count,
// placed line count, point count and style, flip and rotate state, points.
class CAnnoCobbAngleEx : public CAnnoEx {
public:
    explicit CAnnoCobbAngleEx(int lineCount = 2);
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    ~CAnnoCobbAngleEx() override;

    QPoint RemoveLastPoint() override;
    // Three points per line.
    int GetRequiredPointCount() const override { return 3 * LineCount; }
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool AddImagePoint(int x, int y) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a damaged record (a line count below 1 or above 1000, a
    // placed line count outside 0 .. line count, a short record); a record whose mode is 0
    // carries no flip and rotate state.
    bool FromString(const QString &record) override;
    // All its points, every line longer than the stray-click guard (IsBeyondStrayClick).
    bool IsComplete() const override;
    QString FormatExtra() const override;
    bool IsIndexListed(int i) const override;

    // The Cobb angle between lines a1-a2 and b1-b2 (image points), degrees 0 to 180.
    double CobbOf(QPoint a1, QPoint a2, QPoint b1, QPoint b2) const;
    // The copy for cloning: the CAnno part and the lines.
    void CopyFrom(const CAnnoCobbAngleEx &other);

    int GetLineCount() const { return LineCount; }
    int GetSegmentCount() const { return SegmentCount; }
    int SelectedSegment() const { return SelectedSegmentIndex; }
    // The label box of the angle after line k as last drawn (display); empty outside.
    platform::Rect GetAngleLabelBox(int k) const;

protected:
    // The values as the placing last showed them.
    void TakeLayout() override;

private:
    bool AppendImagePoint(QPoint p);
    void DrawLabel(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image, int k,
                   QPoint a1, QPoint a2, QPoint b1, QPoint b2);
    // While line j is placed (its second end at the cursor, screen T): where the value of
    // line k and line k + 1 goes (screen): between the two lines, from halfway between their
    // middles on away from their crossing; off every line, perpendicular and end of the figure
    // and off the other values, inside the image. text: the box its text takes there.
    QPoint PlaceLabel(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image, int j,
                      QPointF T, int k, platform::Rect *text);
    // While line j is placed: the value it makes with line j - 1 placed anew, and each earlier
    // one that the line being placed or that value now covers.
    void PlaceLabelsWhilePlacing(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image, int j, QPointF T);
    static QPoint clampedInto(const QRectF &shown, QSizeF size, double pixel, QPointF centre);

    QPoint CursorPoint;   // the last cursor position given to DrawTrackingPoint, image
    int SegmentCount = 0; // lines whose two ends are placed
    int LineCount = 2;
    int SelectedSegmentIndex = 0; // the line of the last body hit
    std::vector<platform::Rect> AngleLabelBoxes;
    // The points as the last paint showed them: the record's, the values of the lines being
    // placed where the placing puts them.
    std::vector<QPoint> Laid;
};
