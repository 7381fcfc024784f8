#pragma once

#include "platform/graphics.h"

class QPainter;

namespace platform {

// The surface on a QPainter: widgets in paintEvent, and the QImage back buffers of the cells.
// The painter must stay active for the surface's lifetime; the surface changes the painter's
// transform, clip and render hints and restores them when it is destroyed.
class QPainterGraphics : public Graphics
{
public:
    // measurer: null measures with the installed fonts (QtTextMeasurer::instance()).
    explicit QPainterGraphics(QPainter &painter, const TextMeasurer *measurer = nullptr);
    ~QPainterGraphics() override;

protected:
    void render(const Primitive &primitive) override;

private:
    void stroke(const Primitive &primitive);
    void fill(const Primitive &primitive);
    void renderText(const Primitive &primitive);
    void renderRaster(const Primitive &primitive);

    QPainter &m_painter;
    int m_appliedState = -1;
    int m_appliedSpace = -1;
};

} // namespace platform
