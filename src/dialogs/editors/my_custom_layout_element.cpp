/*
 * Paints one print format as a grid and turns mouse input into hover and chosen states. The grid
 * data sits in the inherited record, and the customlayout functions that build, repair, measure
 * and hit-test it are handed this object. SetGridSize and SetLayout work in the same order: cells
 * first, then block rectangles through RecalcLayout, then update(), which leads through paintEvent
 * to Draw. A resize repeats the rectangle step alone. A click sets m_bCurrent and emits chosen;
 * taking the mark off other thumbnails is left to the receiver.
 */
#include "dialogs/editors/my_custom_layout_element.h"

// Qt
#include <QMouseEvent>
#include <QPainter>
// Local
#include "platform/graphics.h"
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"

using namespace customlayout;

CMyCustomLayoutElement::CMyCustomLayoutElement(QWidget *parent)
    : QWidget(parent)
{
    // Qt does not erase the background of an opaque widget, so Draw must cover the whole rectangle
    // itself; its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would come only while a button is held.
    setMouseTracking(true);
}

CMyCustomLayoutElement::~CMyCustomLayoutElement() = default;

void CMyCustomLayoutElement::Create(QWidget *parent)
{
    setParent(parent);
    hide();
}

Edges CMyCustomLayoutElement::clientEdges() const
{
    return {0, 0, width(), height()};
}

// Out-of-range counts are pulled in rather than refused: SetGridSize(1, 12) gives a grid of 2 rows
// and 10 columns.
void CMyCustomLayoutElement::SetGridSize(int rows, int columns)
{
    Rows = std::clamp(rows, 2, 10);
    Columns = std::clamp(columns, 2, 10);
    Rebuild();
    update();
}

void CMyCustomLayoutElement::Rebuild()
{
    // The cells are built even before the window has a size; their rectangles wait for it.
    customlayout::Rebuild(*this);
    // The order refers to blocks of the old grid, so it goes back to its default state along with
    // them.
    m_order = OrderState();
    RecalcLayout();
}

void CMyCustomLayoutElement::RecalcLayout()
{
    // With no area there is nothing to divide; resizeEvent comes back here once the window has a
    // size.
    if (width() <= 0 || height() <= 0)
        return;
    customlayout::RecalcLayout(*this, clientEdges(), m_bSquareWithCaption);
}

void CMyCustomLayoutElement::SelectBlock(const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ *cell)
{
    // The qualifier is needed: inside the class a plain SelectBlock would find this member, not
    // the function of the namespace. The same holds for the other calls written this way.
    customlayout::SelectBlock(*this, cell);
    update();
}

_CUSTOM_IMAGE_LAYOUT_ELEMENT_ *CMyCustomLayoutElement::HitTest(QPoint point)
{
    return customlayout::HitTest(*this, point);
}

void CMyCustomLayoutElement::SetLayout(const _CUSTOM_IMAGE_LAYOUT_INFO_ &layout)
{
    // The cast limits the assignment to the record part, so the widget's own state, such as
    // hovered and current, stays as it was.
    static_cast<_CUSTOM_IMAGE_LAYOUT_INFO_ &>(*this) = layout;
    // Repair comes before RecalcLayout so that the rectangles are worked out from the repaired
    // grid.
    customlayout::Repair(*this);
    RecalcLayout();
    update();
}

void CMyCustomLayoutElement::SetAlias(const QString &alias)
{
    Alias = alias;
    update();
}

bool CMyCustomLayoutElement::HasMergedBlock() const
{
    return customlayout::HasMergedBlock(*this);
}

void CMyCustomLayoutElement::ClearCurrent()
{
    m_bCurrent = false;
    // Paints before returning, unlike the update() of the other setters, which only schedules a
    // paint.
    repaint();
}

float CMyCustomLayoutElement::PenWidth() const
{
    return m_bHovered || m_bCurrent ? 2.0f : 1.5f;
}

QColor CMyCustomLayoutElement::PenColor() const
{
    // Order mode takes precedence over the chosen state, so a current element in order mode is
    // drawn blue.
    if (m_order.orderMode)
        return QColor(51, 153, 255);
    return m_bCurrent ? m_clrHighlight : m_clrLine;
}

void CMyCustomLayoutElement::Draw(platform::Graphics &g) const
{
    g.gdiFillRect(rect(), m_clrBackground);
    g.setSmoothingMode(platform::SmoothingMode::HighQuality);
    const float pw = PenWidth();
    const QColor color = PenColor();
    const platform::Pen pen = platform::Pen::of(color, pw);
    const float w = float(width());
    // With a caption the frame is a square as high as the window is wide, and the height left
    // below it is the caption band.
    const float frameHeight = m_bSquareWithCaption ? w : float(height());
    // The pen is centred on the outline, so the frame moves in by half its width to stay
    // unclipped: with width 100 and pen 2 it runs from 1 to 99 and the stroke covers 0 to 100.
    g.drawRectangle(pen, QRectF(pw / 2, pw / 2, w - pw, frameHeight - pw));

    const LogFont &regular = GetGlobalData().fontRegular;
    const platform::Font font = platform::Font::of(regular.face, float(regular.pixelSize()), true);
    platform::StringFormat format = platform::StringFormat::typographic();
    format.alignment = platform::StringAlignment::Center;
    format.lineAlignment = platform::StringAlignment::Center;
    format.trimming = platform::StringTrimming::EllipsisCharacter;
    format.measureTrailingSpaces = true;
    format.noWrap = true;

    for (int r = 0; r < UsedRows(); ++r) {
        for (int c = 0; c < UsedColumns(); ++c) {
            const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ &cell = Grids[0][std::size_t(r)][std::size_t(c)];
            if (!cell.IsVisible())
                continue;
            const Edges e = edgesOf(cell);
            const QRectF box(e.left, e.top, e.right - e.left, e.bottom - e.top);
            g.drawRectangle(pen, box);
            if (cell.Selected)
                g.fillRectangle(platform::Brush::solid(color), box);
            if (!m_bShowNumbers)
                continue;
            // A selected block is filled with the line colour, so its number is drawn in the
            // background colour to stand out.
            QColor textColor = cell.Selected ? m_clrBackground : m_clrHighlight;
            int number = cell.BlockNumber;
            if (m_order.orderMode) {
                textColor = QColor(255, 255, 255);
                // An order number of -1 means the block has none yet, and it goes on showing its
                // block number. Otherwise a patch half the block's size is centred behind the
                // number: a block of 80 x 60 at the origin gets 40 x 30 at (20, 15).
                if (cell.OrderNumber != -1) {
                    number = cell.OrderNumber;
                    g.fillRectangle(platform::Brush::solid(color),
                                    QRectF(box.center().x() - box.width() / 4, box.center().y() - box.height() / 4,
                                           box.width() / 2, box.height() / 2));
                }
            }
            // Both kinds of number count from 0 and are shown from 1.
            g.drawString(QString::asprintf("%d", number + 1), font, platform::Brush::solid(textColor), box, format);
        }
    }
    if (m_bSquareWithCaption) {
        const QString caption = Alias.isEmpty() ? QString::asprintf("%d x %d", Rows, Columns) : Alias;
        g.drawString(caption, font, platform::Brush::solid(QColor(255, 255, 255)), CaptionBand(rect(), pw), format);
    }
}

void CMyCustomLayoutElement::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyCustomLayoutElement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CMyCustomLayoutElement::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bPressed = true;
    QWidget::mousePressEvent(event);
}

void CMyCustomLayoutElement::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts as a click only after a left press on this element.
    if (event->button() == Qt::LeftButton && m_bPressed) {
        m_bPressed = false;
        // Set before the signal, so that receivers already find this element current.
        m_bCurrent = true;
        emit chosen(QPointer<CMyCustomLayoutElement>(this));
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void CMyCustomLayoutElement::mouseMoveEvent(QMouseEvent *event)
{
    m_bHovered = true;
    update();
    QWidget::mouseMoveEvent(event);
}

void CMyCustomLayoutElement::enterEvent(QEnterEvent *event)
{
    m_bHovered = true;
    update();
    QWidget::enterEvent(event);
}

void CMyCustomLayoutElement::leaveEvent(QEvent *event)
{
    m_bHovered = false;
    m_bPressed = false;
    update();
    QWidget::leaveEvent(event);
}
