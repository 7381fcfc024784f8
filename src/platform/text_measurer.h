#pragma once

#include "platform/graphics.h"

class QFont;

namespace platform {

// Measures with the installed fonts, at 96 dots per inch like the back buffers the cells draw
// into. Sizes are pixel sizes, so results do not depend on the screen's resolution.
class QtTextMeasurer : public TextMeasurer
{
public:
    qreal advance(const Font &font, const QString &text) const override;
    FontMetrics metrics(const Font &font) const override;
    // The Qt font for font on a device of the given logical resolution.
    static QFont toQFont(const Font &font, qreal dpi = 96);
    // One shared instance; create it only after the application object.
    static const QtTextMeasurer &instance();
};

// Every character advances by advancePerEm x the font's pixel size; ascent and descent are
// fixed fractions of it, and lines are ascent + descent apart. For layout tests.
class FixedTextMeasurer : public TextMeasurer
{
public:
    explicit FixedTextMeasurer(qreal advancePerEm = 0.5, qreal ascentPerEm = 0.8, qreal descentPerEm = 0.2)
        : m_advance(advancePerEm), m_ascent(ascentPerEm), m_descent(descentPerEm)
    {
    }
    // A set average character width replaces the per-em advance.
    qreal advance(const Font &font, const QString &text) const override
    {
        return text.size() * (font.averageCharWidth > 0 ? font.averageCharWidth : m_advance * font.pixelSize());
    }
    FontMetrics metrics(const Font &font) const override
    {
        const qreal px = font.pixelSize();
        return {m_ascent * px, m_descent * px, (m_ascent + m_descent) * px};
    }

private:
    qreal m_advance, m_ascent, m_descent;
};

} // namespace platform
