/*
 * Renders numbered SVG resources into images and draws them over rectangles. The DrawSymbol
 * methods pick an id and a factor and go through drawById, which fetches the picture with
 * LoadSymbolBitmap and passes it to DrawSymbolBitmap. Pictures are kept by id, so an SVG that
 * rendered is not parsed again. The opacity belongs to the drawing object and applies to each
 * symbol drawn through it.
 */
#include "ui/symbol_draw_utils.h"

// std
#include <algorithm>
#include <map>
#include <memory>
// Qt
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
// Local
#include "platform/graphics.h"

// The library is static: its resources register only when asked. Outside any namespace, as the
// resource's registration function is declared where this is called.
static void ensureSymbolResources()
{
    // The static initialiser runs the registration on the first call only; later calls cost just a
    // check.
    static const bool done = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    (void)done;
}

namespace {

// Entries are not evicted, so a picture stays in memory until the program ends.
std::map<int, QImage> &cache()
{
    static std::map<int, QImage> pictures;
    return pictures;
}

// Renders at the SVG's own default size; any scaling happens later, when the picture is drawn. A
// missing file, an invalid SVG or an empty default size gives a null image.
QImage renderSymbol(int id)
{
    ensureSymbolResources();
    const QString path = QStringLiteral(":/symbols/symbol_%1.svg").arg(id);
    if (!QFile::exists(path))
        return QImage();
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        return QImage();
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before the symbol is painted
    // over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

} // namespace

QPointF GetRectCenter(const QRectF &rect)
{
    return QPointF(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2);
}

bool CSymbolDrawUtils::LoadSymbolBitmap(int id, QImage &bitmap)
{
    const auto found = cache().find(id);
    if (found != cache().end()) {
        // QImage shares its pixels until one side writes, so this is cheap and a caller that
        // paints on its image does not alter the cached one.
        bitmap = found->second;
        return true;
    }
    bitmap = renderSymbol(id);
    if (!bitmap.isNull())
        cache().emplace(id, bitmap);
    return true;
}

// For a 100 x 50 rectangle at the origin, a 20 x 20 picture and factor 0.8, the ratios are 5 and
// 2.5, so the scale is 5 x 0.8 = 4. The picture becomes 80 x 80 around (50, 25) and reaches from y
// = -15 to y = 65.
QRectF CSymbolDrawUtils::SymbolTarget(const QRectF &rect, QSizeF size, float factor)
{
    // Also guards the divisions below against a zero width or height.
    if (size.isEmpty())
        return QRectF();
    const qreal s = std::max(rect.width() / size.width(), rect.height() / size.height()) * factor;
    const QSizeF drawn(size.width() * s, size.height() * s);
    const QPointF centre = GetRectCenter(rect);
    return QRectF(centre.x() - drawn.width() / 2, centre.y() - drawn.height() / 2, drawn.width(), drawn.height());
}

// An opacity of 50 gives 50 x 255 / 100 = 127. The clamp covers percentages outside 0 to 100,
// which SetOpacity accepts unchecked.
int CSymbolDrawUtils::VeilAlpha(int opacity)
{
    // In integers: 2.55 has no exact binary form, and 40 x 2.55 would truncate to 101.
    return std::clamp((100 - opacity) * 255 / 100, 0, 255);
}

void CSymbolDrawUtils::DrawSymbolBitmap(platform::Graphics &g, const QRectF &rect, const QImage &bitmap, float factor)
{
    if (bitmap.isNull() || rect.isEmpty())
        return;
    const QRectF target = SymbolTarget(rect, bitmap.size(), factor);
    const platform::SmoothingMode previous = g.smoothingMode();
    g.drawImage(bitmap, target, QRectF(QPointF(0, 0), bitmap.size()), true);
    if (m_opacity != 100) {
        // Without smoothing, the veil's edges are not blended with the pixels around them. The
        // caller's mode is put back afterwards.
        g.setSmoothingMode(platform::SmoothingMode::None);
        // Fills the given rectangle and not the picture's target, so background showing around a
        // small picture darkens too.
        g.fillRectangle(platform::Brush::solid(QColor(0, 0, 0, VeilAlpha(m_opacity))), rect);
        g.setSmoothingMode(previous);
    }
}

namespace {

// An id without a picture leaves the image null, and DrawSymbolBitmap then draws nothing.
void drawById(CSymbolDrawUtils &utils, platform::Graphics &g, int id, const QRectF &rect, float factor)
{
    QImage bitmap;
    CSymbolDrawUtils::LoadSymbolBitmap(id, bitmap);
    utils.DrawSymbolBitmap(g, rect, bitmap, factor);
}

} // namespace

void CSymbolDrawUtils::DrawSymbol539(platform::Graphics &g, const QRectF &rect)
{
    drawById(*this, g, kSymbolDocumentMotion, rect, 0.9f);
}

void CSymbolDrawUtils::DrawSymbol540(platform::Graphics &g, const QRectF &rect)
{
    drawById(*this, g, kSymbolDocumentHand, rect, 0.8f);
}

void CSymbolDrawUtils::DrawSymbol541(platform::Graphics &g, const QRectF &rect)
{
    drawById(*this, g, kSymbolDocument, rect, 1.0f);
}

void CSymbolDrawUtils::DrawSymbol546(platform::Graphics &g, const QRectF &rect)
{
    drawById(*this, g, kSymbolLink, rect, 0.8f);
}

void CSymbolDrawUtils::DrawSymbol547(platform::Graphics &g, const QRectF &rect)
{
    drawById(*this, g, kSymbolBrokenLink, rect, 0.8f);
}

void CSymbolDrawUtils::DrawSymbol548(platform::Graphics &g, const QRectF &rect)
{
    drawById(*this, g, kSymbolChevron, rect, 0.8f);
}

void CSymbolDrawUtils::drawTurned(platform::Graphics &g, const QRectF &rect, qreal degrees)
{
    g.save();
    // SymbolTarget centres the picture on this same point, so the turned chevron stays centred.
    // The save and restore around it keep the rotation from reaching later drawing.
    g.rotateAt(degrees, GetRectCenter(rect));
    drawById(*this, g, kSymbolChevron, rect, 0.8f);
    g.restore();
}

void CSymbolDrawUtils::DrawSymbol548Rotated180(platform::Graphics &g, const QRectF &rect)
{
    drawTurned(g, rect, 180);
}

void CSymbolDrawUtils::DrawSymbol548RotatedLeft(platform::Graphics &g, const QRectF &rect)
{
    drawTurned(g, rect, -90);
}

void CSymbolDrawUtils::DrawSymbol548RotatedRight(platform::Graphics &g, const QRectF &rect)
{
    drawTurned(g, rect, 90);
}

void CSymbolDrawUtils::DrawSymbol564(platform::Graphics &g, const QRectF &rect, float factor)
{
    drawById(*this, g, kSymbolDocumentLabel, rect, factor);
}

void CSymbolDrawUtils::DrawSymbol572(platform::Graphics &g, const QRectF &rect, float factor)
{
    drawById(*this, g, kSymbolLayerStack, rect, factor);
}

// The static pointer keeps ownership, so callers must not delete the result. They all share one
// opacity: whoever lowers it has to set it back to 100.
CSymbolDrawUtils *CreateSymbolDrawUtils()
{
    static const std::unique_ptr<CSymbolDrawUtils> utils = std::make_unique<CSymbolDrawUtils>();
    return utils.get();
}
