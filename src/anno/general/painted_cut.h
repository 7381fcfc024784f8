#pragma once

// Qt
#include <QImage>
#include <QRect>
#include <QRectF>

namespace platform {
class Graphics;
}

// The picture a fragment or a saw cuts from what the cell has painted so far under a box. Only
// the part of the box inside the cell's image area (the display rectangle of the drawing
// pass, which stays the cell's area at every zoom) is read: the rest never reaches the screen,
// and at a high zoom a box is many times the cell (a fragment reaching far off the image made
// every paint read and fill gigabytes). The picture is kept from paint to paint; a paint that finds
// the same pixels under the same box keeps the very same image, so that what a class builds
// from it (a turned copy, its coverage) can be kept too (changed()). It goes with its owner.
//
// Surface coordinates, whole pixels. User-interface thread only.
class PaintedCut {
public:
    // Reads the part of box inside shownArea. False, and nothing kept, when there is none.
    bool take(platform::Graphics &graphics, const QRect &box, const QRect &shownArea);
    void clear();
    bool isNull() const { return m_image.isNull(); }
    // The pixels read: as large as shown().
    const QImage &image() const { return m_image; }
    // The box as asked, and the part of it read.
    const QRect &box() const { return m_box; }
    const QRect &shown() const { return m_shown; }
    // The last take read other pixels, or another part, than the one before.
    bool changed() const { return m_changed; }
    // Where the picture lands when the whole box is drawn into target.
    QRectF placedIn(const QRectF &target) const;

private:
    QImage m_image;
    QRect m_box;
    QRect m_shown;
    bool m_changed = true;
};
