/*
 * Paints the flat dark parts of the ribbon and works out where some of them go. Several choices of
 * face, colour and position sit in functions that return plain values, such as TabImageIndex,
 * PanelStripRect and InfiniteBlockOffset, and the drawing functions call these before they paint.
 * Within a drawing function the fill comes first and lines or text follow, since later calls cover
 * earlier ones. PaintImageStrip stands apart: it builds an image with QPainter instead of drawing
 * on the platform surface.
 */
#include "ui/ribbon/ribbon_drawing.h"

// std
#include <algorithm>
#include <cmath>
// Local
// Qt
#include <QPainter>
// Local
#include "platform/graphics.h"
#include "ui/my_global_data.h"
#include "ui/my_visual_manager.h"

namespace ribbon_draw {

// An active tab starts at 3 and hot adds 1, so active and hot is 4. Pressed counts only together
// with highlighted: 2 when active, 1 when not. Focus counts as hot only while the ribbon is
// minimised, and a dropped-down tab does not turn hot.
int TabImageIndex(const TabState &s)
{
    const bool active = s.active && (s.elementsShown || s.droppedDown);
    int index = active ? 3 : 0;
    if (s.pressed && s.highlighted)
        index = active ? 2 : 1;
    else if ((s.highlighted || (s.focused && !s.elementsShown)) && !s.droppedDown)
        index += 1;
    return index;
}

// Uses the same test for active as TabImageIndex, so the active tab of a minimised ribbon has
// inactive text until it is dropped down or highlighted.
QColor TabTextColor(const TabState &s)
{
    const bool active = s.active && (s.elementsShown || s.droppedDown);
    return QColor::fromRgba(active || s.highlighted ? kActiveText : kInactiveText);
}

// Scales a percentage to 0 ... 255 in whole numbers: 50 gives 127, 100 gives 255, and larger
// ratios stay at 255.
int TabSeparatorAlpha(int ratio)
{
    if (ratio <= 0)
        return 0;
    return std::min(255, ratio * 255 / 100);
}

QColor DrawCategoryTab(platform::Graphics &g, const QRect &rect, const TabState &s)
{
    QRect r = rect.adjusted(s.truncationRatio > 0 ? -1 : 0, 0, 0, 1);
    switch (TabImageIndex(s)) {
    case 1:
        g.gdiFillRect(r, QColor::fromRgba(kTabHot));
        break;
    // Pressed, active and active-hot tabs look the same. Only the left, top and right edges get a
    // line, so the tab has no border towards the category whose colour it shares.
    case 2:
    case 3:
    case 4:
        g.gdiFillRect(r, QColor::fromRgba(kCategoryFace));
        g.gdiLine(QColor::fromRgba(kTabBorder), 1, r.topLeft(), QPoint(r.left(), r.bottom() + 1));
        g.gdiLine(QColor::fromRgba(kTabBorder), 1, r.topLeft(), QPoint(r.right() + 1, r.top()));
        g.gdiLine(QColor::fromRgba(kTabBorder), 1, r.topRight(), QPoint(r.right(), r.bottom() + 1));
        break;
    default:
        break;
    }
    // An alpha of 0 skips the separator, so unshrunk tabs have none.
    if (const int alpha = TabSeparatorAlpha(s.truncationRatio)) {
        QColor c = QColor::fromRgba(kTabBorder);
        c.setAlpha(alpha);
        g.gdiLine(c, 1, QPoint(r.right(), r.top() + 3), QPoint(r.right(), r.bottom() - 2));
    }
    return TabTextColor(s);
}

QRect PanelStripRect(const QRect &panel, int w)
{
    // QRect::right() is one less than left plus width, so the outside edge is computed by hand. A
    // panel at 0, 100 wide, with w = 2 gives a strip at 99: one column inside the panel and one
    // outside.
    const int right = panel.left() + panel.width(); // outside edge
    return QRect(right - w / 2, panel.top() + 4, w, std::max(0, panel.height() - 8));
}

void DrawPanelStrip(platform::Graphics &g, const QRect &panel)
{
    // The dark column falls on the panel's last pixel and the lighter one just beyond it, so
    // whatever is painted next to the panel afterwards can cover the second.
    const QRect strip = PanelStripRect(panel, 2);
    g.gdiFillRect(QRect(strip.left(), strip.top(), 1, strip.height()), QColor(30, 30, 30));
    g.gdiFillRect(QRect(strip.left() + 1, strip.top(), 1, strip.height()), QColor::fromRgba(kPanelStrip));
}

// Works downwards from the button's top, centred on cx. For a button at 0,0 that is 60 wide, with
// a 16 x 16 image and small image height 16, the frame is 38 x 38 at 11,3 and the image lands at
// 22,14. The text starts at max(24, 43) = 43; with a text height of 16 the arrow's top is 43 + 16
// + 2 = 61.
DefaultPanelButtonGeometry DefaultPanelButtonLayout(const QRect &button, QSize image, bool hasText, int smallImageHeight,
                                                   int textHeight, int arrowSize)
{
    DefaultPanelButtonGeometry geo;
    const int cx = button.left() + button.width() / 2;
    // The frame around the image, less the margins of the frame picture (4 on every side).
    const QRect frame(cx - image.width() / 2 - 11, button.top() + 3, image.width() + 22, image.height() + 22);
    const QRect inner = frame.adjusted(4, 4, -4, -4);
    geo.image = QRect(inner.left() + (inner.width() - image.width()) / 2,
                      inner.top() + (inner.height() - image.height()) / 2, image.width(), image.height());
    // Stands in for the text's bottom when there is no text, so the arrow still gets a position.
    int textBottom = button.top() + smallImageHeight + 8;
    if (hasText && smallImageHeight > 0) {
        const int top = std::max(button.top() + smallImageHeight + 8, frame.top() + frame.height() + 2);
        geo.text = QRect(button.left() + 2, top, button.width() - 4, textHeight);
        textBottom = top + textHeight;
    }
    geo.arrow = QRect(cx - arrowSize / 2 - 1, textBottom + 2, arrowSize, arrowSize / 2 + 1);
    return geo;
}

void FillButtonFace(platform::Graphics &g, const QRect &rect, bool highlighted, bool pressed, bool checked,
                    bool disabled)
{
    // The inset leaves nothing of a rect two pixels wide or high, hence the empty test.
    const QRect r = rect.adjusted(1, 1, -1, -1);
    if (r.isEmpty())
        return;
    // Disabled goes first, so a disabled button never shows the hot or pressed fill; only its
    // checked state remains visible.
    if (disabled) {
        if (checked)
            g.gdiFillRect(r, QColor::fromRgba(kButtonDisabled));
        return;
    }
    if (checked || pressed)
        g.gdiFillRect(r, QColor::fromRgba(kButtonChecked));
    else if (highlighted)
        g.gdiFillRect(r, QColor::fromRgba(kButtonHot));
}

void DrawDropArrow(platform::Graphics &g, const QRect &rect, const QColor &color)
{
    const int cx = rect.left() + rect.width() / 2;
    const int cy = rect.top() + rect.height() / 2;
    // A triangle 7 wide and 4 high; rect only supplies the centre and does not scale it.
    QPolygonF triangle;
    triangle << QPointF(cx - 3.5, cy - 1.5) << QPointF(cx + 3.5, cy - 1.5) << QPointF(cx, cy + 2.5);
    g.fillPolygon(platform::Brush::solid(color), triangle);
}

void DrawCheckBox(platform::Graphics &g, const QRect &rect, bool checked, bool pressed, bool enabled)
{
    CMyVisualManagerWindows7Ex::DrawCheckBox(g, rect, false, checked ? 1 : 0, enabled, pressed);
}

void DrawCaption(platform::Graphics &g, const QRect &caption, bool active)
{
    g.gdiFillRect(caption, QColor::fromRgba(kCaption));
    const QColor line = active ? CMyGlobalData::GetSysColor(COLOR_HIGHLIGHT)
                               : CMyGlobalData::GetSysColor(COLOR_WINDOWFRAME);
    g.gdiFillRect(QRect(caption.left(), caption.top(), caption.width(), 1), line);
}

void DrawSliderChannel(platform::Graphics &g, const QRect &channel)
{
    // A channel thinner than 3 pixels is drawn one pixel taller: 2 becomes 3.
    QRect r = channel;
    if (r.height() < 3)
        r.setHeight(r.height() + 1);
    g.gdiFillRect(r, QColor::fromRgba(kSliderChannel));
}

// The order of the tests is the priority: disabled over pressed, pressed over highlighted.
QColor SliderThumbColor(bool highlighted, bool pressed, bool disabled)
{
    if (disabled)
        return QColor(64, 64, 64);
    if (pressed)
        return QColor(108, 108, 108);
    if (highlighted)
        return QColor(168, 168, 168);
    return QColor(128, 128, 128);
}

void DrawSliderThumb(platform::Graphics &g, const QRect &thumb, bool highlighted, bool pressed, bool disabled)
{
    g.gdiFillRect(thumb.adjusted(1, 1, -1, -1), SliderThumbColor(highlighted, pressed, disabled));
}

// Maps the range to -width ... +width. With width 200 and range 0 to 100, position 25 gives -100,
// 50 gives 0 and 100 gives 200. An empty range returns 0, which avoids dividing by zero.
int InfiniteBlockOffset(int width, int position, int minimum, int maximum)
{
    if (maximum == minimum)
        return 0;
    return int(std::trunc(width * (2.0 * (position - minimum) / double(maximum - minimum) - 1.0)));
}

void DrawProgressBar(platform::Graphics &g, const QRect &bar, const QRect &chunk, bool infinite, int position,
                     int minimum, int maximum)
{
    const QRect face = bar.adjusted(0, 2, 0, -2);
    const QRect block = chunk.adjusted(0, 2, 0, -2);
    g.gdiFillRect(face, QColor::fromRgba(kProgressFace));
    // In finite mode the caller has already sized the chunk; position does not change what is
    // painted.
    if (!infinite) {
        if (block.width() <= 0 && position == minimum)
            return;
        if (block.width() > 0)
            g.gdiFillRect(block, QColor::fromRgba(kProgressChunk));
        return;
    }
    if (position == minimum)
        return;
    // The block is as wide as the face, so it has to be clipped to stay inside the bar. An offset
    // of -100 on a 200-pixel face leaves the left 100 pixels painted.
    const QRect moved = face.translated(InfiniteBlockOffset(face.width(), position, minimum, maximum), 0);
    const QRect visible = moved.intersected(face);
    if (!visible.isEmpty())
        g.gdiFillRect(visible, QColor::fromRgba(kProgressChunk));
}

QRect KeyTipRect(QPoint anchor, QSize text)
{
    // Four pixels of padding on each side and two above and below; the minimum keeps a narrow key
    // from giving a sliver, so text 5 wide gives 16, not 13. The anchor is the top centre.
    const int w = std::max(text.width() + 8, 16);
    const int h = text.height() + 4;
    return QRect(anchor.x() - w / 2, anchor.y(), w, h);
}

void DrawKeyTip(platform::Graphics &g, const QRect &rect, const QString &keys, const platform::Font &font, bool disabled)
{
    g.gdiRectangle(QColor::fromRgba(kKeyTipBorder), 1, rect, QColor::fromRgba(kKeyTipFace));
    g.gdiDrawText(keys, font, disabled ? QColor(140, 140, 140) : QColor(0, 0, 0), rect,
                  platform::DtCenter | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix);
}

QImage PaintImageStrip(int count, int size, const std::function<void(QPainter &, int)> &draw)
{
    QImage strip(size * count, size, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    // Source mode copies each picture's pixels with their alpha instead of blending them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Each picture on its own image, as when it is drawn alone: an SVG's curves come out a shade
    // different at another offset, and the strip must hold the pictures drawn one at a time.
    for (int i = 0; i < count; ++i) {
        QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the picture is read by drawImage.
            QPainter one(&picture);
            one.setRenderHint(QPainter::Antialiasing);
            draw(one, i);
        }
        p.drawImage(i * size, 0, picture);
    }
    return strip;
}

} // namespace ribbon_draw
