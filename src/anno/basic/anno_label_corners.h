#pragma once

// std
#include <array>
#include <vector>
// Qt
#include <QPoint>
#include <QSize>
// Local
#include "platform/rect.h"

// The label box that a distance or an angle keeps among its points: the label's corner at
// `first`, then three corners the label's width and height away (first + (w, 0), first +
// (0, -h), first + (w, -h)), in image pixels. A paint lays the label out in screen pixels, so
// the box in image pixels depends on the zoom: each paint lays the corners out for its own view
// here, where drawing and hit tests read them, and they enter the record only through the
// figure's TakeLayout after an edit. Showing an image at another zoom or cell size thus never
// changes the record.
class LabelCorners {
public:
    explicit LabelCorners(int first)
        : First(first)
    { }

    // A paint drew the label size.width() x size.height() screen pixels large with its corner at
    // points[first].
    void LayOut(const std::vector<QPoint> &points, QSize size, const platform::Rect &display,
                const platform::Rect &image);
    // The corners as last laid out, about the corner as it stands now, into the points; nothing
    // before any paint.
    void Take(std::vector<QPoint> &points) const;
    // Corner i (first .. first + 3) as the last paint laid it out; the point itself before any.
    QPoint Shown(const std::vector<QPoint> &points, int i) const;
    // Every point, the corners as shown, inside r (normalised; right and bottom edges outside):
    // a band drawn round the figure as it shows takes it.
    bool AllShownInRect(const std::vector<QPoint> &points, platform::Rect r) const;

private:
    int First;
    // The three corners' offsets from the first, image pixels.
    std::array<QPoint, 3> Laid {};
    bool HasLaid = false;
};
