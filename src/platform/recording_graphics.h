#pragma once

#include "platform/graphics.h"

namespace platform {

// Keeps every primitive drawn on it, with the state it was drawn in, so that a test can check
// what was drawn (a line from here to there, a label with this text) without pixels.
class RecordingGraphics : public Graphics
{
public:
    // measurer: null uses a FixedTextMeasurer with its default metrics.
    explicit RecordingGraphics(const TextMeasurer *measurer = nullptr);

    const std::vector<Primitive> &primitives() const { return m_primitives; }
    std::vector<Primitive> ofKind(Primitive::Kind kind) const;
    // The texts drawn, in order, as laid out (ellipsis included, one entry per drawString call).
    QStringList texts() const;
    void clear() { m_primitives.clear(); }

    // What readBack answers from: the picture as if painted so far (black where it ends).
    void setBackdrop(const QImage &backdrop) { m_backdrop = backdrop; }
    QImage readBack(const QRect &rect) override;
    // The rectangles read back, in order.
    const std::vector<QRect> &readBacks() const { return m_readBacks; }

protected:
    void render(const Primitive &primitive) override { m_primitives.push_back(primitive); }

private:
    std::vector<Primitive> m_primitives;
    QImage m_backdrop;
    std::vector<QRect> m_readBacks;
};

} // namespace platform
