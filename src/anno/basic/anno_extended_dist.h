#pragma once

// Local
#include "anno/core/anno_ex.h"

// The extended distance (type 11): the distance between two end points, with the line through
// them carried on as dotted extensions to the edges of the display rectangle. While its dash
// style is enabled the measured segment is drawn in the dash style with solid ticks across
// both ends, 1 to 20 divider ticks cutting it into equal parts, and a leader from the label to
// its middle; otherwise only the extensions and the label show.
//
// Points (image frame): 0 and 1 the ends, 2 the label point where the label text starts.
// Dragging an end carries the label point by half the end's movement. Hit parts: the label
// box (SelectedPoint -2), the handles of points 0, 1 and 2, and the line with its extensions
// (-1, the whole). Record: the shared record with the extras dash style, orientation,
// transparency (neither used here), the enable flag and the divider count.
class CAnnoExtendedDist : public CAnnoEx {
public:
    static constexpr int kMaxDividers = 20;

    CAnnoExtendedDist();
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // The first end, then the second with the label point at the centre of the label box of
    // the rubber band (or at the middle of the ends when none was drawn).
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    // False, nothing changed, for a record that is short or not numeric where it must be. A
    // divider count outside 0 .. 20 is brought into it.
    bool FromString(const QString &record) override;
    bool IsComplete() const override;
    QString FormatExtra() const override;

    int GetEnableDashStyle() const { return EnableDashStyle; }
    void SetEnableDashStyle(int enable) { EnableDashStyle = enable; }
    int GetDividerCount() const { return DividerCount; }
    // Kept within 1 .. 20.
    void SetDividerCount(int count);
    platform::Rect GetLabelRect() const { return LabelRect; }
    // Extensions, and with the dash style enabled the segment, its ticks and dividers, between
    // display points a and b; size is the half length of a tick. Returns the middle of a-b; each
    // straight stroke drawn goes into `strokes` when given.
    QPointF DrawExtendedLine(platform::Graphics &graphics, const platform::Rect &display, QPointF a, QPointF b,
                             double size, std::vector<QLineF> *strokes = nullptr);
    void CopyFrom(const CAnnoExtendedDist &other);

private:
    QLineF DrawTick(platform::Graphics &graphics, QPointF p, float direction, double size, int dash);

    int ArrowSize = 10;
    platform::Rect LabelRect;
    int EnableDashStyle = 1;
    int DividerCount = 1;
};
