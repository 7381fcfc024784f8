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
// the box in image pixels depends on the zoom. The record keeps the corners as read, or as the
// first paint after the user moved the figure laid them out; every later paint lays them out
// for the screen only, where drawing and hit tests read them. Showing an image at another zoom
// or cell size thus never changes the record.
class LabelCorners {
public:
    explicit LabelCorners(int first)
        : First(first)
    { }

    // The points were read from a record (or set whole): their corners are the record's.
    void Settle(const std::vector<QPoint> &points);
    // A paint drew the label size.width() x size.height() screen pixels large with its corner at
    // points[first]. The corners go into the points when the placed points (0 .. first) moved
    // since the corners were last settled, or were never settled (a figure just placed).
    void LayOut(std::vector<QPoint> &points, QSize size, const platform::Rect &display, const platform::Rect &image);
    // An edit that reads the box (a flip or turn of the image) takes it as it shows: the corners
    // as last laid out go into the points, and the next paint lays them out anew.
    void TakeShown(std::vector<QPoint> &points);
    // Corner i (first .. first + 3) as the last paint laid it out; the point itself before any.
    QPoint Shown(const std::vector<QPoint> &points, int i) const;
    // Every point, the corners as shown, inside r (normalised; right and bottom edges outside):
    // a band drawn round the figure as it shows takes it.
    bool AllShownInRect(const std::vector<QPoint> &points, platform::Rect r) const;

private:
    int First;
    // Points 0 .. first when the record's corners were last settled; empty when never.
    std::vector<QPoint> Settled;
    std::array<QPoint, 3> Laid {};
    bool HasLaid = false;
};
