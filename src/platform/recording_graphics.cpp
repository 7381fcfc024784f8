#include "platform/recording_graphics.h"

// Local
#include "platform/text_measurer.h"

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
        QStringList lines;
        for (const TextLine &line : p.layout.lines)
            lines << line.text;
        out << lines.join(u'\n');
    }
    return out;
}

} // namespace platform
