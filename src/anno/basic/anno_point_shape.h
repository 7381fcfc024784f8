#pragma once

// Local
#include "anno/core/anno_ex.h"

// Paints what a shutter hides: region becomes the display rectangle less shape (odd-even),
// filled opaque black, or blended through the shutter's FillShutterRegion at its transparency.
void FillShutterMask(platform::Graphics &graphics, CAnnoEx &shutter, platform::Path &region,
                     const platform::Rect &display, const platform::Path &shape, bool blend);

// The bodies shared by shapes of any number of points (the polygon and free-hand shutters,
// and strokes such as the free line): a working copy of the points for moves and drags, the
// points on the display, an outline through them, a hit test along the stroke and the grey
// frame with four corner handles that a selected stroke shows.
class CAnnoPointShape : public CAnnoEx {
public:
    explicit CAnnoPointShape(int type);

    // The copy is the points; the commit writes it back entry by entry.
    bool ResetTrackPoint() override;
    bool CommitTrackedPoints() override;

    // Every point turned about the image centre (basicgeo::RotateAboutImageCentre).
    virtual bool RotateAboutImageCentre(double angle, int width, int height);

protected:
    // The display positions of points, closed: the first one repeated at the end.
    QPolygon ToScreen(const std::vector<QPoint> &points, const platform::Rect &display, const platform::Rect &image,
                      bool closed) const;
    // The working copy rebuilt as the points plus an offset.
    void CopyMoved(QPoint offset);
    // A polyline through the display points in the line colour and thickness, aliased and
    // never faded.
    void DrawOutline(platform::Graphics &graphics, const QPolygon &screen);
    // 1 (state 1, the whole) when the display point lies within the hit tolerance of a segment
    // of the stroke (the closing one too when closed), else 0 (state 0).
    int HitStroke(QPoint screen, const QPolygon &stroke, bool closed);
    // The grey frame about the points on the display (one pixel wider for a thickness of 1)
    // and handles at its four corners; only while selected. False without points or area.
    bool DrawFrameAnchors(platform::Graphics &graphics, const platform::Rect &display,
                          const platform::Rect &image) const;
    // The display rectangle less the closed figure of the display points, opaque or blended.
    void FillOutside(platform::Graphics &graphics, const platform::Rect &display, const QPolygon &screen, bool blend);

    std::vector<QPoint> m_copy;
    mutable platform::Rect m_frame; // the frame drawn last, display pixels
};
