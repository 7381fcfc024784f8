#pragma once

// std
#include <vector>
// Local
#include "anno/core/anno_ex.h"

// What the Norberg angle and the percent coverage share: both femoral heads outlined by three
// points each (0 to 2 and 4 to 6), an acetabular rim point beside each (3 and 7), the head
// circles as drawn (filled at the fill transparency, outlined, ringed by a dashed circle 10
// pixels out, with a centre dot), and the test that a placed pair is complete.
class CAnnoHipHeads : public CAnnoEx {
public:
    explicit CAnnoHipHeads(int type);
    ~CAnnoHipHeads() override;

    // The display circle through points 0 to 2 (4 to 6) as its box and centre; with two (six)
    // points the pointer stands in for the third once it is off the second by more than the
    // tolerance. False without it or without a circle (the box then stays empty).
    bool GetFirstCircleF(const platform::Rect &display, const platform::Rect &image, QRectF *box, QPointF *centre);
    bool GetSecondCircleF(const platform::Rect &display, const platform::Rect &image, QRectF *box, QPointF *centre);
    void DrawHeadCircle(platform::Graphics &graphics, const QRectF &box);
    // The dashed ring DrawHeadCircle draws about a head of that box (screen).
    static QRectF HeadRingBox(const QRectF &head);
    // All points; each head's outline wider than a stray click on the screen (a circle through
    // three points a few pixels apart is their snapping, not a head); both circles formed;
    // their centres apart by more than the stray click, and the rim points too.
    bool IsComplete() const override;
    // A head outlined within a stray click is refused for its size, though no circle passes
    // through its snapped points.
    bool IsRefusedForSize() const override;

protected:
    // The outline of the head whose points begin at `first` spans more than a stray click.
    bool IsHeadBeyondStrayClick(int first) const;
    // The centre of the circle through the head's points (image pixels); false without one.
    bool HeadCentre(int first, QPoint *centre) const;
    bool CircleF(int first, const platform::Rect &display, const platform::Rect &image, QRectF *box, QPointF *centre);

    // 1 when the screen point lies in the first head's circle, 2 in the second's, else 0.
    int HitHead(QPoint screen, const platform::Rect &display, const platform::Rect &image);
    // A drag of the part that was hit: the points listed for the selected code move by the
    // pointer's step (every point for a code not listed, and while the figure is created), then
    // the figure is drawn.
    struct MovedPart {
        int code;
        std::vector<int> points;
    };
    bool TrackMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                   const platform::Rect &image, const std::vector<MovedPart> &parts);
};
