#pragma once

// Local
#include "anno/core/anno_ex.h"

// Positions and straight lines that measure nothing, in the image frame. Each uses the shared
// record without extras. Every drawing, tracking and hit test answers false (0) and draws
// nothing when the display or image rectangle has no area.

// A filled dot (type 300), thickness x the larger zoom across (never smaller than at zoom 1),
// in the anchor colour while selected and without handles. It is hit within a handle's circle
// about it, once ended (before that the hit test answers 4).
class CAnnoPoint : public CAnnoEx {
public:
    CAnnoPoint();

    bool AllPointsInRect(platform::Rect r) const override;
    void DrawAnchor(platform::Graphics &, int, int) const override { }
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    // A point read back is ended, as one placed is.
    bool FromString(const QString &record) override;
    // The point, and what older records keep after it.
    PointCountRange RecordPointCounts() const override { return {1, UnboundedPointCount}; }
    bool IsComplete() const override { return GetPointCount() >= 1; }

    virtual float GetDotSize(const platform::Rect &display, const platform::Rect &image) const;
    virtual void DrawDot(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                         QPointF at);
    void CopyFrom(const CAnnoPoint &other);
};

// Two points with handles, dragged one at a time and moved as a whole by the body; the hit
// test answers handles (2), the segment between them (1, SelectedPoint = the whole index) or 0.
class CAnnoTwoPointLine : public CAnnoEx {
public:
    CAnnoTwoPointLine(int type, int wholeIndex);
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }

    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override { return ParseRecord(record); }

protected:
    // The two ends in display pixels: the points, or point 0 and the mouse while the second is
    // being placed. False when there is nothing to draw.
    bool Ends(const platform::Rect &display, const platform::Rect &image, QPointF *a, QPointF *b) const;
    void DrawDraggedHandle(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);

private:
    int WholeIndex;
};

// A dotted connector between two points with a dot at each and an upright X at their centre
// (type 301).
class CAnnoCenterPoint : public CAnnoTwoPointLine {
public:
    CAnnoCenterPoint();

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool IsComplete() const override { return GetPointCount() == 2; }

    // The centre, each sum taken in single precision and halved, truncated.
    virtual QPoint GetCenter(int x0, int y0, int x1, int y1) const;
    void DrawConnectingLine(platform::Graphics &graphics, QPoint a, QPoint b);
    void DrawEndDot(platform::Graphics &graphics, QPointF p);
    void DrawCenterCross(platform::Graphics &graphics, QPoint c);
};

// A solid segment (type 350), complete when its ends lie more than the tolerance apart.
class CAnnoLine : public CAnnoTwoPointLine {
public:
    CAnnoLine();

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool IsComplete() const override;
};

// A line across the whole display rectangle through one point (types 351 horizontal and
// 352 vertical), dotted while selected, without handles.
class CAnnoAxisLine : public CAnnoEx {
public:
    CAnnoAxisLine(int type, bool horizontal);

    bool DrawAnchors(platform::Graphics &, const platform::Rect &, const platform::Rect &) const override
    {
        return true;
    }
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override { return ParseRecord(record); }
    bool IsComplete() const override { return GetPointCount() >= 1; }
    // The point the line runs through, and what older records keep after it.
    PointCountRange RecordPointCounts() const override { return {1, UnboundedPointCount}; }

private:
    // The drawn segment in display pixels.
    bool Span(const platform::Rect &display, const platform::Rect &image, QPointF *from, QPointF *to) const;

    bool Horizontal;
};

class CAnnoHorizontalLine : public CAnnoAxisLine {
public:
    CAnnoHorizontalLine();
};

class CAnnoVerticalLine : public CAnnoAxisLine {
public:
    CAnnoVerticalLine();
};
