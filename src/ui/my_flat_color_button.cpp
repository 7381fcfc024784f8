/*
 * Paints a push button in colours set from outside instead of the style's, and derives a matching
 * colour set from a background. The enter and leave events keep the hover flag by which Draw
 * chooses between the normal and the hot face. FlatButtonColors::on computes the colours; applyTo
 * hands them to a button and asks for a repaint.
 */
#include "ui/my_flat_color_button.h"

// Qt
#include <QPainter>
// std
#include <cstdlib>
// Local
#include "platform/color_ref.h"
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"

CMyFlatColorButton::CMyFlatColorButton(QWidget *parent)
    : QPushButton(parent)
    , m_clrText(CMyGlobalData::GetSysColor(COLOR_BTNTEXT))
{
    // Enter belongs to the dialog, which decides what it answers.
    setAutoDefault(false);
    setDefault(false);
}

bool CMyFlatColorButton::CreateButton(QWidget *parent, int id, const QString &text)
{
    if (!parent)
        return false;
    setParent(parent);
    m_id = id;
    setText(text);
    show();
    return true;
}

void CMyFlatColorButton::SetTextFont(const QFont *font)
{
    // Null keeps the font set before; when none was ever set, Draw uses the widget's own font.
    if (font)
        m_textFont = *font;
}

void CMyFlatColorButton::Draw(platform::Graphics &g) const
{
    const QRect r = rect();
    const bool pushed = isDown();
    g.gdiFillRect(r, isEnabled() ? m_clrFace : QColor(32, 32, 32));
    g.gdiFillRect(r.adjusted(1, 1, -1, -1), pushed || m_bHover ? m_clrHotFace : m_clrFace);
    const QString caption = text();
    if (caption.isEmpty())
        return;
    const QFont qfont = m_textFont ? *m_textFont : font();
    // QFontInfo gives the pixel size in use; QFont::pixelSize() is -1 for a font set in points.
    platform::Font drawn = platform::Font::of(qfont.family(), float(QFontInfo(qfont).pixelSize()), qfont.bold());
    drawn.italic = qfont.italic();
    const QSize extent = g.gdiTextExtent(caption, drawn);
    const QColor color = isEnabled() ? m_clrText : QColor(32, 32, 32);
    // Centred by halves: a text 30 wide in a button 80 wide starts at 40 - 15 = 25.
    g.gdiTextOut(QPoint(r.width() / 2 - extent.width() / 2, r.height() / 2 - extent.height() / 2), caption, drawn,
                 color);
}

void CMyFlatColorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyFlatColorButton::enterEvent(QEnterEvent *event)
{
    m_bHover = true;
    update();
    QPushButton::enterEvent(event);
}

void CMyFlatColorButton::leaveEvent(QEvent *event)
{
    m_bHover = false;
    repaint();
    QPushButton::leaveEvent(event);
}

FlatButtonColors FlatButtonColors::on(const QColor &background, const QColor &textColor)
{
    FlatButtonColors colors;
    colors.face = background;
    // The mask wraps each channel instead of capping it: 100 becomes 124, but 240 becomes 264 &
    // 255 = 8.
    colors.hot = QColor((background.red() + 24) & 0xFF, (background.green() + 24) & 0xFF, (background.blue() + 24) & 0xFF);
    colors.border = colors.hot;
    // Signed 64-bit, so the difference of the packed values may be negative before std::abs. Equal
    // colours give 0, below the limit of 1000, and the text turns white.
    const qint64 apart = qint64(platform::refFromColor(textColor)) - qint64(platform::refFromColor(background));
    colors.text = std::abs(apart) < 1000 ? QColor(255, 255, 255) : textColor;
    return colors;
}

void FlatButtonColors::applyTo(CMyFlatColorButton *button, const QFont *font) const
{
    if (!button)
        return;
    button->SetFaceColor(face);
    button->SetHotFaceColor(hot);
    button->SetBorderColor(border);
    button->SetTextColor(text);
    button->SetTextFont(font);
    button->update();
}
