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

protected:
    void render(const Primitive &primitive) override { m_primitives.push_back(primitive); }

private:
    std::vector<Primitive> m_primitives;
};

} // namespace platform
