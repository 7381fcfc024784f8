#pragma once

// std
#include <array>
// Local
#include "anno/basic/anno_label_corners.h"
#include "anno/core/anno_ex.h"

// The three-point angle (type 3): the vertex, then the ends of two rays, clicked in that order.
// It draws both rays, a dot at the vertex, a dotted arc and a label "%4.1f°" (a value below 10
// keeps the leading blank). The value is the unsigned angle between the rays, 0 to 180,
// measured on the points scaled by the pixel spacings when the two spacings differ (an angle
// on the patient reads the same on any pixel shape), else on the image points.
//
// Points (image frame): 0 the vertex, 1 and 2 the ray ends, 3 the label point (where its text
// is drawn; placed with the third click inside the angle beyond the arc, off the vertex and
// both rays), 4, 5, 6 the label box corners 3 + (w, 0), 3 + (0, -h), 3 + (w, -h) in image
// pixels, kept in the record as read or as the first paint after an edit laid them out
// (LabelCorners). Hit parts: handles 0 to 2, the label (-2), a ray (-1, the whole). The record is its
// own: "3|" stamp, style, the record extra "%d|", then the points, without a mode field.
//
// CAnnoCobbAngle derives from it for the record extra, the label rectangle and FormatExtra.
class CAnnoAngle : public CAnnoEx {
public:
    CAnnoAngle();

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    // One point per click; the third also appends the label box of the last tracking draw.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool CommitTrackedPoints() override;
    bool ResetTrackPoint() override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    // The label box as it shows, not as the record keeps it.
    bool AllPointsInRect(platform::Rect r) const override;
    QString ToString() const override;
    // False, nothing changed, for a record that is short, holds a field that is not a number
    // where one belongs, or promises more points than it holds.
    bool FromString(const QString &record) override;
    // The three placed points and the four it derives.
    PointCountRange RecordPointCounts() const override { return {7, 7}; }
    // Seven points, both ray ends beyond the stray-click guard from the vertex (IsBeyondStrayClick).
    bool IsComplete() const override;
    QString FormatExtra() const override;

    // The angle at vertex v between the rays to e1 and e2 (image points), degrees 0 to 180.
    double AngleOf(QPoint v, QPoint e1, QPoint e2) const;
    // "%4.1f" and the degree sign.
    static QString AngleText(double degrees);
    // A filled circle of 3 x thickness pixels at the display point, in the line colour.
    void DrawVertexDot(platform::Graphics &graphics, float x, float y);
    int GetRecordExtra() const { return RecordExtra; }
    platform::Rect GetLabelRect() const { return LabelRect; }

protected:
    // The label anchor (4 vertex + end 1 + end 2) / 6 as the angle tools have always rounded it.
    static QPoint LabelAnchor(QPoint v, QPoint e1, QPoint e2);
    // The label's size in image pixels at the display's zoom.
    QSize LabelSizeInImage(platform::Graphics &graphics, const QString &text, const platform::Rect &display,
                           const platform::Rect &image);
    // Re-sorts the label box whose corners are points `first` and `first + 3` after a flip.
    void SortLabelBox(int first);
    // Turns the label box at `first` .. `first + 3` about the image centre, keeping it upright.
    void RotateLabelBox(int first, double angle, int width, int height);
    // The handle of the dragged point while a handle is dragged.
    void DrawDraggedHandle(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    // The label corners as the last paint laid them out.
    void TakeLayout() override;

    int RecordExtra = 0;
    platform::Rect LabelRect;

private:
    // Where the label of the angle at v between the rays to e1 and e2 (image points) is drawn
    // when it is placed (image): inside the angle beyond its arc, off the vertex and both rays.
    QPoint PlaceLabelCorner(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                            QPoint v, QPoint e1, QPoint e2);
    void DrawFigure(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                    const std::array<QPoint, 7> &p, int count);

    std::array<QPoint, 7> Track {};
    LabelCorners Corners {3};
};
