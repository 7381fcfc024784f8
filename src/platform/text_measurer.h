#pragma once

#include "platform/graphics.h"

// std
#include <memory>

class QFont;

namespace platform {

// Measures with the installed fonts, at 96 dots per inch like the back buffers the cells draw
// into. Sizes are pixel sizes, so results do not depend on the screen's resolution.
//
// Each font's Qt font and metrics, and the advance of each text in each font, are kept once
// measured: overlays measure the same texts at every paint, and shaping them again costs more
// than drawing them. A changed value, font or size is a new entry; the texts are forgotten all
// together past a few thousand.
class QtTextMeasurer : public TextMeasurer
{
public:
    QtTextMeasurer();
    ~QtTextMeasurer() override;
    qreal advance(const Font &font, const QString &text) const override;
    FontMetrics metrics(const Font &font) const override;
    // The Qt font for font on a device of the given logical resolution.
    static QFont toQFont(const Font &font, qreal dpi = 96);
    // What tells two fonts apart for the caches (the family as written, size, unit, style).
    static QString fontKey(const Font &font);
    // One shared instance; create it only after the application object.
    static const QtTextMeasurer &instance();

private:
    struct Caches;
    std::unique_ptr<Caches> m_caches;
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
