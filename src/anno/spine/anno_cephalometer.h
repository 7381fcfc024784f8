#pragma once

// std
#include <optional>
// Local
#include "anno/spine/anno_nucca.h"

// The cephalometer (type 551, tool 41): a head-positioning instrument around the reference
// point R: two grids of 9 x 5 cells 90 mm apart (the left one with index marks), a triangle
// and two guide lines meeting 52 mm below R, a short line below them, two large side arcs and
// a 40-degree protractor above, graduated every half degree. The face is the same in every
// flip state. Grabbed by the handle of its point only.
class CAnnoCephalometer : public CAnnoNucca {
public:
    CAnnoCephalometer();
    ~CAnnoCephalometer() override;

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    // One grid about R; the left one (left set) with the index marks. Sets the inner point of
    // its side and its part of the inner rectangle.
    void DrawGrid(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image, QPointF r,
                  bool left);
    // Triangle, guide lines, lower line and side arcs; nothing without both inner points.
    void DrawGuides(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    // The protractor; nothing without the apex.
    void DrawProtractor(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;

    // What the last draw built (screen): none where a step did not run.
    const QRectF &GetInnerRect() const { return InnerRect; }
    const std::optional<QPointF> &GetApex() const { return Apex; }
    const std::optional<QPointF> &GetMeetingPoint() const { return MeetingPoint; }

private:
    QRectF InnerRect;
    std::optional<QPointF> LeftInner, RightInner, Apex, MeetingPoint;
};
