// Self
#include "anno/general/painted_cut.h"

// Local
#include "platform/graphics.h"

// Cuts the painted pixels under a box out of the surface and remembers them with both rectangles.
// Each take compares the new cut with the kept one and replaces the image only on a difference,
// which changed() then reports. placedIn uses the rectangles of the last successful take.
bool PaintedCut::take(platform::Graphics &graphics, const QRect &box, const QRect &shownArea)
{
    const QRect shown = box.intersected(shownArea);
    if (shown.isEmpty()) {
        clear();
        return false;
    }
    const QImage read = graphics.readBack(shown);
    m_changed = shown != m_shown || box != m_box || read != m_image;
    if (m_changed)
        m_image = read;
    m_box = box;
    m_shown = shown;
    return true;
}

void PaintedCut::clear()
{
    m_image = QImage();
    m_box = m_shown = QRect();
    m_changed = true;
}

QRectF PaintedCut::placedIn(const QRectF &target) const
{
    if (m_box.isEmpty())
        return QRectF();
    // Scaled by the whole box, not the part read, so a clipped picture keeps its place.
    const qreal sx = target.width() / m_box.width();
    const qreal sy = target.height() / m_box.height();
    return QRectF(target.x() + (m_shown.x() - m_box.x()) * sx, target.y() + (m_shown.y() - m_box.y()) * sy,
                  m_shown.width() * sx, m_shown.height() * sy);
}
