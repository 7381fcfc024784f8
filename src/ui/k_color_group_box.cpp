/*
 * Keeps the colours, font, title and style of a framed box and paints them through Draw(). The
 * setters store their value and then call redraw(), which counts the call, recomputes the contents
 * margins from the font and schedules the painting. Draw() reads that state without changing it,
 * so it can paint on any Graphics, with paintEvent() supplying the one for the screen.
 */
#include "ui/k_color_group_box.h"

// Qt
#include <QPainter>
// Local
#include "platform/qpainter_graphics.h"
#include "platform/text_measurer.h"
#include "ui/my_visual_manager.h"

KColorGroupBox::KColorGroupBox(QWidget *parent)
    : QWidget(parent)
    , m_clrBorder(CMyGlobalData::GetSysColor(COLOR_BTNSHADOW))
    , m_clrBackground(CMyGlobalData::GetSysColor(COLOR_BTNFACE))
    , m_clrBody(CMyGlobalData::GetSysColor(COLOR_BTNFACE))
    , m_clrText(CMyGlobalData::GetSysColor(COLOR_WINDOWTEXT))
    , m_lf(GetGlobalData().fontRegular)
{
    // Called directly rather than through redraw(), so RedrawCount() starts at 0.
    updateMargins();
}

void KColorGroupBox::SetBorderColor(const QColor &color)
{
    m_clrBorder = color;
    redraw();
}

void KColorGroupBox::SetTextColor(const QColor &color)
{
    m_clrText = color;
    redraw();
}

void KColorGroupBox::SetBackgroundColors(const QColor &band, const QColor &body)
{
    m_clrBackground = band;
    m_clrBody = body;
    redraw();
}

void KColorGroupBox::SetBackgroundColor(const QColor &color)
{
    SetBackgroundColors(color, color);
}

void KColorGroupBox::SetBoxStyle(int style)
{
    m_nBoxStyle = style;
    redraw();
}

// The padding is stored, so Title() returns it too. An empty title becomes two spaces, which is
// not empty: after any call here shownTitle() no longer falls back to the window title.
void KColorGroupBox::SetTitle(const QString &title)
{
    m_strTitle = QLatin1Char(' ') + title + QLatin1Char(' ');
    redraw();
}

void KColorGroupBox::SetFontBold(bool bold)
{
    // False sets 400 whatever the weight was before, so another weight given through SetLogFont()
    // is not restored.
    m_lf.weight = bold ? 700 : 400;
    redraw();
}

void KColorGroupBox::SetFontName(const QString &face)
{
    m_lf.face = face;
    redraw();
}

void KColorGroupBox::SetFontUnderline(bool underline)
{
    m_lf.underline = underline;
    redraw();
}

void KColorGroupBox::SetFontItalic(bool italic)
{
    m_lf.italic = italic;
    redraw();
}

// The height is stored negative: 12 points give -16, 10 points give 13.33 and so -13.
void KColorGroupBox::SetFontSize(int points)
{
    // Points at 96 dots per inch, rounded to whole pixels.
    m_lf.height = -qRound(points * 96.0 / 72.0);
    redraw();
}

void KColorGroupBox::SetLogFont(const LogFont &font)
{
    m_lf = font;
    redraw();
}

void KColorGroupBox::SetAlignment(int alignment)
{
    if (alignment >= 0 && alignment <= 2)
        m_nAlignment = alignment;
    redraw();
}

QString KColorGroupBox::shownTitle() const
{
    if (!m_strTitle.isEmpty())
        return m_strTitle;
    const QString text = windowTitle();
    return text.isEmpty() ? QString() : QLatin1Char(' ') + text + QLatin1Char(' ');
}

// With a line spacing of 16 the top margin is 22, which puts the contents below the 16 + 4 pixels
// that Draw() keeps for the header band of a title that high.
void KColorGroupBox::updateMargins()
{
    const int titleHeight = int(platform::QtTextMeasurer::instance().metrics(m_lf.toFont()).lineSpacing);
    setContentsMargins(6, titleHeight + 6, 6, 6);
}

void KColorGroupBox::redraw()
{
    ++m_redraws;
    updateMargins();
    // The box leaves parts of its rectangle unpainted, such as the corners outside the rounded
    // outline, and the parent shows there. geometry() is already in the parent's coordinates, as
    // its update() needs.
    if (QWidget *parent = parentWidget())
        parent->update(geometry());
    update();
}

void KColorGroupBox::Draw(platform::Graphics &g) const
{
    const QString title = shownTitle();
    const platform::Font font = m_lf.toFont();
    // Without a title the size counts as 0 x 0: the header band shrinks to 4 pixels, and in style
    // 0 the frame starts at the top edge.
    const QSize t = title.isEmpty() ? QSize(0, 0) : g.gdiTextExtent(title, font);
    const QRect c = rect();
    // Outlines run through pixel centres, so the last column and row are width - 1 and height - 1.
    const platform::Pen pen = platform::Pen::of(m_clrBorder, 1);
    QRect titleRect;
    if (m_nBoxStyle != 0) {
        const platform::Path band
            = CMyVisualManagerWindows7Ex::RoundedRectPath(QRectF(c.left(), c.top(), c.width() - 1, c.height() - 1), 10);
        g.fillPath(platform::Brush::solid(m_clrBackground), band);
        g.drawPath(pen, band);
        // In a box 100 high with a title 16 high the body starts at 20 and is 79 high, so its
        // lower outline falls on row 99, the same as the band's.
        const QRectF body(c.left(), c.top() + t.height() + 4, c.width() - 1, c.height() - 1 - (t.height() + 4));
        g.fillRectangle(platform::Brush::solid(m_clrBody), body);
        g.drawRectangle(pen, body);
        // QRect::right() is the last column, hence the + 1. In a box 200 wide a title 60 wide
        // starts at 138 when right-aligned, at 70 when centred and at 2 when left-aligned.
        const int left = m_nAlignment == 2 ? c.right() + 1 - 2 - t.width()
            : m_nAlignment == 1            ? c.left() + (c.width() - t.width()) / 2
                                           : c.left() + 2;
        titleRect = QRect(left, c.top() + 2, t.width(), t.height());
    } else {
        const int left = m_nAlignment == 2 ? c.right() + 1 - 10 - t.width()
            : m_nAlignment == 1            ? c.left() + (c.width() - t.width()) / 2
                                           : c.left() + 10;
        titleRect = QRect(left, c.top(), t.width(), t.height());
        // The frame line runs through the middle of the title, by integer division: a title 15
        // high puts it at 7. bottom() is already height - 1, so the height below needs no further
        // - 1.
        const qreal top = c.top() + t.height() / 2;
        g.drawPath(pen,
                   CMyVisualManagerWindows7Ex::RoundedRectPath(QRectF(c.left(), top, c.width() - 1, c.bottom() - top),
                                                               10));
        // The title hides the frame line behind it.
        if (!titleRect.isEmpty())
            g.gdiFillRect(titleRect, m_clrBackground);
    }
    if (!title.isEmpty())
        g.gdiDrawText(title, font, m_clrText, titleRect,
                      platform::DtSingleLine | platform::DtVCenter | platform::DtNoClip | platform::DtNoPrefix);
}

void KColorGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}
