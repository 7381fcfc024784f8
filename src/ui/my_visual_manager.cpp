/*
 * Paints the flat dark elements of the interface: caption buttons, menus, bars, pane dividers,
 * check boxes and header items. Each operation draws straight onto the surface it is given and
 * keeps nothing between calls. Caption buttons and bare caption glyphs share drawGlyph, and
 * ordinary bars share FillReBarPane. Some colours are constants of the class, while others are
 * looked up in the global data at each call.
 */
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
    // For a 20 by 20 rect at the origin, inner runs from 2 to 18, dx is 2 and e is 7, so shrunk is
    // a 9 by 9 square from 5.5 to 14.5. The inset e comes from the width and is used on both axes,
    // so the glyphs expect a roughly square rect, more than about 6 pixels a side.
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const QRectF inner(x + 2, y + 2, w - 4, h - 4);
    const qreal dx = w / 10.0;
    const qreal dy = h / 10.0;
    const qreal e = 3.5 * dx;
    const QRectF shrunk(inner.x() + e / 2, inner.y() + e / 2, inner.width() - e, inner.height() - e);
    const platform::Pen pen = platform::Pen::of(color, 2);
    const platform::Brush fill = platform::Brush::solid(color);
    auto topThird = [](const QRectF &r) { return QRectF(r.x(), r.y(), r.width(), r.height() / 3); };

    // Saved and restored around the glyph so that the antialiasing does not carry over into the
    // caller's later drawing.
    g.save();
    g.setSmoothingMode(platform::SmoothingMode::AntiAlias);
    switch (command) {
    case SC_CLOSE:
        g.drawLine(pen, shrunk.topLeft(), shrunk.bottomRight());
        g.drawLine(pen, shrunk.bottomLeft(), shrunk.topRight());
        break;
    case SC_MINIMIZE: {
        // In the 20 by 20 example the bar lies at y = 18 - 4 = 14 and runs from x = 5 to 15.
        const qreal lineY = inner.bottom() - 2 * dy;
        g.drawLine(pen, QPointF(inner.x() + 1.5 * dx, lineY), QPointF(inner.right() - 1.5 * dx, lineY));
        break;
    }
    case SC_MAXIMIZE:
        g.drawRectangle(pen, shrunk);
        // The filled top third stands for the window's title bar.
        g.fillRectangle(fill, topThird(shrunk));
        break;
    case SC_RESTORE: {
        g.drawRectangle(pen, shrunk);
        // The front window is the rear one moved by e / 2 right and down, from 5.5 to 9 in the
        // example. Filling it before outlining hides the rear window's lines that would otherwise
        // show through.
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
    // An unknown command leaves before the background fill, so the surface stays untouched.
    if (command != SC_CLOSE && command != SC_MINIMIZE && command != SC_MAXIMIZE && command != SC_RESTORE
        && command != SC_CONTEXTHELP)
        return;
    QColor background(0, 0, 0);
    if (state == ButtonState::Highlighted)
        background = command == SC_CLOSE ? QColor(191, 30, 46) : QColor(33, 33, 33);
    else if (state == ButtonState::Pressed)
        background = QColor(46, 46, 46);
    // The background is painted even for an inactive window or the help button; just the glyph is
    // left out.
    g.gdiFillRect(rect, background);
    if (!active || command == SC_CONTEXTHELP)
        return;
    const QColor glyph = state == ButtonState::Regular ? QColor(169, 169, 169) : QColor(255, 255, 255);
    drawGlyph(g, rect, command, glyph, QColor(0, 0, 0));
}

void CMyVisualManagerWindows7Ex::DrawCaptionGlyph(platform::Graphics &g, const QRect &rect, int command,
                                                  const QColor &color)
{
    // The surface behind the glyph is kept, except that the front window of a restore glyph is
    // filled black.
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
    // Limits the diameter to the shorter side: a 40 by 10 box asked for 16 gets 10, and its short
    // ends become half circles.
    d = std::min({d, r.width(), r.height()});
    // Angles count clockwise from the right, so 180 to 270 is the top-left corner. The order
    // matters: each arc ends on the edge where the next one starts, and closeFigure joins the last
    // to the first.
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

void CMyVisualManagerWindows7Ex::FillReBarPane(platform::Graphics &g, const QRect &rect)
{
    g.gdiFillRect(rect, GetGlobalData().clrBarFace);
}

void CMyVisualManagerWindows7Ex::OnFillBarBackground(platform::Graphics &g, const QRect &rect, bool popupMenuBar)
{
    if (popupMenuBar)
        g.gdiFillRect(rect, QColor::fromRgb(kMenuFill));
    else
        FillReBarPane(g, rect);
}

void CMyVisualManagerWindows7Ex::OnDrawPaneDivider(platform::Graphics &g, const QRect &rect, Alignment alignment,
                                                   int virtualScreenLeft)
{
    QRect r = rect;
    // Moves the left edge alone; the right one stays. A divider from 0 to 3 with virtualScreenLeft
    // at -1920 becomes -1920 to 3, and for Left or Right alignment the core then covers -1919 to
    // 2, so the left rim falls outside the divider.
    r.setLeft(std::min(r.left(), virtualScreenLeft));
    g.gdiFillRect(r, Qt::black);
    if (alignment == Alignment::Left || alignment == Alignment::Right)
        r.adjust(1, 0, -1, 0);
    else
        r.adjust(0, 1, 0, -1);
    g.gdiFillRect(r, QColor::fromRgb(kDividerCore));
}

void CMyVisualManagerWindows7Ex::OnDrawMiniFrameBorder(platform::Graphics &g, const QRect &rect)
{
    g.gdiFillRect(rect, QColor::fromRgb(kDividerCore));
    // Covers all but the outermost pixel of the first fill, which remains as the rim.
    g.gdiFillRect(rect.adjusted(1, 1, -1, -1), Qt::black);
}

QColor CMyVisualManagerWindows7Ex::OnDrawPaneCaption(platform::Graphics &g, const QRect &rect, bool active)
{
    g.gdiFillRect(rect, Qt::black);
    return GetGlobalData().clrCaptionText;
}

void CMyVisualManagerWindows7Ex::OnDrawSeparator(platform::Graphics &g, const QRect &rect, bool horizontalBar)
{
    const QColor color = QColor::fromRgb(kSeparator);
    if (horizontalBar) {
        const int x = rect.left() + rect.width() / 2 - 1;
        // The end point is one past the rect's last pixel line, top + height, in contrast to
        // QRect::bottom().
        g.gdiLine(color, 1, QPoint(x, rect.top()), QPoint(x, rect.top() + rect.height()));
    } else {
        const int y = rect.top() + rect.height() / 2 - 1;
        g.gdiLine(color, 1, QPoint(rect.left(), y), QPoint(rect.left() + rect.width(), y));
    }
}

bool CMyVisualManagerWindows7Ex::DrawCheckBox(platform::Graphics &g, const QRect &rect, bool highlighted, int state,
                                              bool enabled, bool pressed)
{
    // Out-of-range values go to the nearest state: -1 counts as 0 and 5 as 2. State 2 gets no mark
    // of its own below and looks like an unchecked box.
    state = std::clamp(state, 0, 2);
    const QRect box = rect.adjusted(1, 1, -1, -1);
    if (!enabled) {
        g.gdiFillRect(box, QColor::fromRgb(kCheckBoxDisabled));
        return true;
    }
    g.gdiFillRect(box, QColor::fromRgb(kCheckBoxFace));
    if (state == 1 && !pressed) {
        // A tick, light on the dark face: a small grey square read as an empty box.
        const QRect in = box.adjusted(2, 2, -2, -2);
        // A 13 by 13 rect leaves a 7 by 7 area from 3 to 9, and the tick runs (3, 6), (5, 8), (9,
        // 3). With under 9 pixels a side no tick is drawn.
        if (in.width() >= 3 && in.height() >= 3) {
            const int x0 = in.left(), x2 = in.right(), x1 = x0 + (in.width() - 1) / 3;
            const int bottom = in.bottom() - 1, middle = in.top() + in.height() / 2;
            g.gdiPolyline(QColor::fromRgb(kCheckBoxMark), 2,
                          QPolygon({QPoint(x0, middle), QPoint(x1, bottom), QPoint(x2, in.top())}));
        }
    }
    return true;
}

void CMyVisualManagerWindows7Ex::OnDrawHeaderCtrlBorder(platform::Graphics &g, const QRect &rect, bool pressed,
                                                        bool highlighted)
{
    QRect r = rect;
    // An item at 100 that is 50 wide is filled from 101 to 149; column 100 keeps what was there
    // and separates it from its neighbour.
    if (r.left() != 0)
        r.setLeft(r.left() + 1);
    const CMyGlobalData &data = GetGlobalData();
    // Pressed takes precedence when the item is highlighted as well.
    g.gdiFillRect(r, pressed ? data.clrActiveCaption : highlighted ? data.clrBarDkShadow : data.clrInactiveCaption);
}
