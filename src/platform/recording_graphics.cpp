/*
 * Records what is drawn and answers pixel reads from a stored backdrop, so that drawing code can
 * be checked by its primitives, texts and read rectangles.
 */
#include "platform/recording_graphics.h"

// Local
#include "platform/text_measurer.h"
// Qt
#include <QPainter>

namespace platform {

namespace {

const TextMeasurer &defaultMeasurer()
{
    static const FixedTextMeasurer measurer;
    return measurer;
}

} // namespace

RecordingGraphics::RecordingGraphics(const TextMeasurer *measurer)
    : Graphics(measurer ? *measurer : defaultMeasurer())
{
}

QImage RecordingGraphics::readBack(const QRect &rect)
{
    m_readBacks.push_back(rect);
    QImage out = Graphics::readBack(rect);
    // For a rect starting at x = -5, the shared part starts at 0 and lands at x = 5 of out; the
    // rest keeps the base class's answer. With no backdrop set, nothing is shared.
    const QRect inside = rect.intersected(m_backdrop.rect());
    if (out.isNull() || inside.isEmpty())
        return out;
    QPainter paint(&out);
    paint.setCompositionMode(QPainter::CompositionMode_Source);
    paint.drawImage(inside.topLeft() - rect.topLeft(), m_backdrop.copy(inside).convertToFormat(QImage::Format_RGB32));
    return out;
}

std::vector<Primitive> RecordingGraphics::ofKind(Primitive::Kind kind) const
{
    std::vector<Primitive> out;
    for (const Primitive &p : m_primitives)
        if (p.kind == kind)
            out.push_back(p);
    return out;
}

QStringList RecordingGraphics::texts() const
{
    QStringList out;
    for (const Primitive &p : m_primitives) {
        if (p.kind != Primitive::Kind::Text)
            continue;
        // Wrapped lines stay one entry: "a" and "b" give "a\nb", and a layout without lines an
        // empty string.
        QStringList lines;
        for (const TextLine &line : p.layout.lines)
            lines << line.text;
        out << lines.join(u'\n');
    }
    return out;
}

} // namespace platform
