/*
 * Measures text widths and font metrics with Qt fonts against a one-pixel image fixed at 96 dots
 * per inch, and keeps the results in two tables behind one mutex. A width is looked up by font key
 * plus text; on a miss the font's face is fetched, or built and stored, and does the measuring.
 * Metrics come straight from the face.
 */
#include "platform/text_measurer.h"

// std
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
// Qt
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

namespace platform {

namespace {

// A paint device at 96 dots per inch, so that measuring matches drawing into back buffers.
const QImage &referenceDevice()
{
    static const QImage device = [] {
        // 3780 dots per metre x 0.0254 is 96.01, which Qt rounds to a logical resolution of 96.
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}

} // namespace

QFont QtTextMeasurer::toQFont(const Font &font, qreal dpi)
{
    QFont q(resolveFontFamily(font.family));
    // Qt refuses a point size of zero or less, so the pixel size is kept at half a pixel or more.
    // At 96 dpi, 16 px becomes 12 pt.
    const qreal px = std::max<qreal>(font.pixelSize(), 0.5);
    q.setPointSizeF(px * 72.0 / (dpi > 0 ? dpi : 96));
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    if (!font.antialias)
        q.setStyleStrategy(QFont::NoAntialias);
    // The reference device measures at 96 dpi, so the width is scaled to the target: at 192 dpi a
    // 16 px font is 6 pt, measures half as wide here and is doubled. A natural width of 8 with 6
    // wanted gives a stretch of 75.
    if (font.averageCharWidth > 0) {
        // Stretch is a percentage of the face's own width.
        const qreal natural = QFontMetricsF(q, &referenceDevice()).averageCharWidth() * (dpi > 0 ? dpi : 96) / 96;
        if (natural > 0)
            q.setStretch(std::clamp(int(std::lround(100.0 * font.averageCharWidth / natural)), 1, 4000));
    }
    return q;
}

struct QtTextMeasurer::Caches {
    struct Face {
        QFontMetricsF metrics;
        FontMetrics summary;
    };
    std::mutex lock;
    QHash<QString, std::shared_ptr<Face>> faces;
    QHash<QString, qreal> advances; // font key, a separator, the text

    // Takes no lock itself: the caller must already hold `lock`, which is not recursive.
    std::shared_ptr<Face> face(const Font &font, const QString &key)
    {
        auto it = faces.constFind(key);
        if (it != faces.constEnd())
            return *it;
        const QImage &device = referenceDevice();
        const QFontMetricsF fm(toQFont(font, device.logicalDpiY()), &device);
        auto made = std::make_shared<Face>(Face {fm, {fm.ascent(), fm.descent(), fm.lineSpacing()}});
        // Emptied before the insert, so the new face stays; shared ownership keeps a face alive
        // for whoever still holds it.
        if (faces.size() > 256)
            faces.clear();
        faces.insert(key, made);
        return made;
    }
};

QtTextMeasurer::QtTextMeasurer()
    : m_caches(std::make_unique<Caches>())
{ }

QtTextMeasurer::~QtTextMeasurer() = default;

QString QtTextMeasurer::fontKey(const Font &font)
{
    // The family, then the numbers as raw code units: made at every measurement, so no
    // number is formatted.
    QString key = font.family;
    key.reserve(key.size() + 6);
    key += QChar(0x1F);
    // Copies the float's exact bits into two 16-bit units, so sizes that differ at all get
    // different keys.
    const auto bitsOf = [&key](float value) {
        quint32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        key += QChar(char16_t(bits & 0xFFFF));
        key += QChar(char16_t(bits >> 16));
    };
    bitsOf(font.size);
    bitsOf(font.averageCharWidth);
    // The four style flags fill the low bits and the unit sits above them: unit 1, bold and
    // antialiased gives 16 + 1 + 8 = 25.
    key += QChar(char16_t(int(font.unit) << 4 | (font.bold ? 1 : 0) | (font.italic ? 2 : 0) | (font.underline ? 4 : 0)
                          | (font.antialias ? 8 : 0)));
    return key;
}

qreal QtTextMeasurer::advance(const Font &font, const QString &text) const
{
    const QString key = fontKey(font);
    QString textKey = key;
    textKey += QLatin1Char('\x1E');
    textKey += text;
    // Held through the measuring too, so a second thread asking for the same text waits and then
    // finds it stored.
    std::lock_guard<std::mutex> guard(m_caches->lock);
    const auto it = m_caches->advances.constFind(textKey);
    if (it != m_caches->advances.constEnd())
        return *it;
    const qreal width = m_caches->face(font, key)->metrics.horizontalAdvance(text);
    if (m_caches->advances.size() > 4096)
        m_caches->advances.clear();
    m_caches->advances.insert(textKey, width);
    return width;
}

FontMetrics QtTextMeasurer::metrics(const Font &font) const
{
    std::lock_guard<std::mutex> guard(m_caches->lock);
    return m_caches->face(font, fontKey(font))->summary;
}

const QtTextMeasurer &QtTextMeasurer::instance()
{
    static const QtTextMeasurer measurer;
    return measurer;
}

} // namespace platform
