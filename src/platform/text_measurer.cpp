#include "platform/text_measurer.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QFont>
#include <QFontMetricsF>
#include <QImage>

namespace platform {

namespace {

// A paint device at 96 dots per inch, so that measuring matches drawing into back buffers.
const QImage &referenceDevice()
{
    static const QImage device = [] {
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
    const qreal px = std::max<qreal>(font.pixelSize(), 0.5);
    q.setPointSizeF(px * 72.0 / (dpi > 0 ? dpi : 96));
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    if (!font.antialias)
        q.setStyleStrategy(QFont::NoAntialias);
    if (font.averageCharWidth > 0) {
        // Stretch is a percentage of the face's own width.
        const qreal natural = QFontMetricsF(q, &referenceDevice()).averageCharWidth() * (dpi > 0 ? dpi : 96) / 96;
        if (natural > 0)
            q.setStretch(std::clamp(int(std::lround(100.0 * font.averageCharWidth / natural)), 1, 4000));
    }
    return q;
}

qreal QtTextMeasurer::advance(const Font &font, const QString &text) const
{
    const QImage &device = referenceDevice();
    return QFontMetricsF(toQFont(font, device.logicalDpiY()), &device).horizontalAdvance(text);
}

FontMetrics QtTextMeasurer::metrics(const Font &font) const
{
    const QImage &device = referenceDevice();
    const QFontMetricsF fm(toQFont(font, device.logicalDpiY()), &device);
    return {fm.ascent(), fm.descent(), fm.lineSpacing()};
}

const QtTextMeasurer &QtTextMeasurer::instance()
{
    static const QtTextMeasurer measurer;
    return measurer;
}

} // namespace platform
