#include "ui/my_visual_manager.h"

// std
#include <algorithm>
// Local
#include "platform/graphics.h"
#include "ui/my_global_data.h"
#include "ui/window_codes.h"

namespace {

// The glyph of a command in rect: lines and fills in floating point, as the caption buttons
// have always been drawn. `back` fills the front window of the restore glyph.
void drawGlyph(platform::Graphics &g, const QRect &rect, int command, const QColor &color, const QColor &back)
{
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const QRectF inner(x + 2, y + 2, w - 4, h - 4);
    const qreal dx = w / 10.0;
    const qreal dy = h / 10.0;
    const qreal e = 3.5 * dx;
    const QRectF shrunk(inner.x() + e / 2, inner.y() + e / 2, inner.width() - e, inner.height() - e);
    const platform::Pen pen = platform::Pen::of(color, 2);
    const platform::Brush fill = platform::Brush::solid(color);
    auto topThird = [](const QRectF &r) { return QRectF(r.x(), r.y(), r.width(), r.height() / 3); };

    g.save();
    g.setSmoothingMode(platform::SmoothingMode::AntiAlias);
    switch (command) {
    case SC_CLOSE:
        g.drawLine(pen, shrunk.topLeft(), shrunk.bottomRight());
        g.drawLine(pen, shrunk.bottomLeft(), shrunk.topRight());
        break;
    case SC_MINIMIZE: {
        const qreal lineY = inner.bottom() - 2 * dy;
        g.drawLine(pen, QPointF(inner.x() + 1.5 * dx, lineY), QPointF(inner.right() - 1.5 * dx, lineY));
        break;
    }
    case SC_MAXIMIZE:
        g.drawRectangle(pen, shrunk);
        g.fillRectangle(fill, topThird(shrunk));
        break;
    case SC_RESTORE: {
        g.drawRectangle(pen, shrunk);
        const QRectF front = shrunk.translated(e / 2, e / 2);
        g.fillRectangle(platform::Brush::solid(back), front);
        g.drawRectangle(pen, front);
        g.fillRectangle(fill, topThird(front));
        break;
    }
    default:
        break;
    }
    g.restore();
}

} // namespace

void CMyVisualManagerWindows7Ex::DrawNcBtn(platform::Graphics &g, const QRect &rect, int command, ButtonState state,
                                           bool active)
{
    if (command != SC_CLOSE && command != SC_MINIMIZE && command != SC_MAXIMIZE && command != SC_RESTORE
        && command != SC_CONTEXTHELP)
        return;
    QColor background(0, 0, 0);
    if (state == ButtonState::Highlighted)
        background = command == SC_CLOSE ? QColor(191, 30, 46) : QColor(33, 33, 33);
    else if (state == ButtonState::Pressed)
        background = QColor(46, 46, 46);
    g.gdiFillRect(rect, background);
    if (!active || command == SC_CONTEXTHELP)
        return;
    const QColor glyph = state == ButtonState::Regular ? QColor(169, 169, 169) : QColor(255, 255, 255);
    drawGlyph(g, rect, command, glyph, QColor(0, 0, 0));
}

void CMyVisualManagerWindows7Ex::DrawCaptionGlyph(platform::Graphics &g, const QRect &rect, int command,
                                                  const QColor &color)
{
    drawGlyph(g, rect, command, color, QColor(0, 0, 0));
}

void CMyVisualManagerWindows7Ex::OnFillPopupMenuBackground(platform::Graphics &g, const QRect &rect)
{
    g.gdiFillRect(rect, QColor::fromRgb(kMenuFill));
}

void CMyVisualManagerWindows7Ex::OnDrawMenuBorder(platform::Graphics &g, const QRect &rect)
{
    g.gdiRectangle(QColor::fromRgb(kMenuBorderOuter), 1, rect);
    g.gdiRectangle(QColor::fromRgb(kMenuFill), 1, rect.adjusted(1, 1, -1, -1));
}

platform::Path CMyVisualManagerWindows7Ex::RoundedRectPath(const QRectF &r, qreal d)
{
    platform::Path path;
    d = std::min({d, r.width(), r.height()});
    path.addArc(QRectF(r.left(), r.top(), d, d), 180, 90);
    path.addArc(QRectF(r.right() - d, r.top(), d, d), 270, 90);
    path.addArc(QRectF(r.right() - d, r.bottom() - d, d, d), 0, 90);
    path.addArc(QRectF(r.left(), r.bottom() - d, d, d), 90, 90);
    path.closeFigure();
    return path;
}

LogFont CMyVisualManagerWindows7Ex::GetCaptionFont()
{
    return GetGlobalData().fontCaption;
}
