/*
 * Keeps one shared painter, built on first request from the registered factory, and routes symbol
 * drawing through it, with a grey outline as the fallback.
 */
#include "view/cell/symbol_draw_utils.h"

// Local
#include "platform/graphics.h"

namespace {

struct Registry {
    std::function<std::unique_ptr<CSymbolDrawUtils>()> factory;
    std::unique_ptr<CSymbolDrawUtils> painter;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

void SetSymbolDrawUtilsFactory(std::function<std::unique_ptr<CSymbolDrawUtils>()> factory)
{
    registry().factory = std::move(factory);
    // Dropping the painter makes the next request use the new factory; pointers handed out earlier
    // become invalid.
    registry().painter.reset();
}

CSymbolDrawUtils *CreateSymbolDrawUtils()
{
    Registry &r = registry();
    // A factory that returns null is asked again on the next call.
    if (!r.painter && r.factory)
        r.painter = r.factory();
    return r.painter.get();
}

void DrawCellSymbol(platform::Graphics &graphics, int id, const QRectF &box, float scale)
{
    if (CSymbolDrawUtils *painter = CreateSymbolDrawUtils()) {
        painter->DrawSymbol(graphics, id, box, scale);
        return;
    }
    // A box 20 wide at scale 0.5 gives an outline 10 wide, inset by 5 on each side.
    const QSizeF size = box.size() * scale;
    const QRectF inner(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
    graphics.drawRectangle(platform::Pen::of(QColor(0xC0, 0xC0, 0xC0), 1), inner);
}
