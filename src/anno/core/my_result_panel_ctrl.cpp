// Self
#include "anno/core/my_result_panel_ctrl.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
// Local
#include "anno/core/anno_graphic_utils.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "platform/color_ref.h"
#include "platform/graphics.h"
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"
#include "view/cell/cell_owners.h"

namespace {

// Lays out, paints and scrolls a list of rows and turns mouse input into row clicks. LayoutCells
// cuts the panel into cells, then AssignElementsToCells clamps the offset, hands the cells to the
// visible rows and updates the indicator; a new size or row height needs both, in that order,
// while scrolling needs only the second. Painting and hit testing consider only rows marked as on
// the page. Presses and releases go to the hovered row, which changes its state and emits the
// click through its panel.
int ceilDiv(int a, int b)
{
    return b > 0 ? int(std::ceil(double(a) / double(b))) : 0;
}

} // namespace

// ---- CMyResultElement -------------------------------------------------------------------

CMyResultElement::CMyResultElement(CMyResultPanelCtrl *owner, const _RESULT_PANEL_COLORS_ *colors)
    : m_owner(owner)
    , m_colors(colors)
{ }

void CMyResultElement::SetText(const QString &text, bool repaint)
{
    m_text = text;
    if (repaint && m_owner)
        m_owner->update(m_rect);
}

// No click is announced from here, so switching rows by code stays silent; an unchanged state
// costs no repaint.
void CMyResultElement::SetOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    if (m_owner)
        m_owner->update();
}

void CMyResultElement::SetRect(const QRect &rect)
{
    m_rect = rect;
    m_textRect = rect;
}

void CMyResultElement::Draw(platform::Graphics &graphics) const
{
    DrawBackground(graphics);
    DrawText(graphics);
}

void CMyResultElement::DrawBackground(platform::Graphics &graphics) const
{
    const auto fill
        = [&](int color) { graphics.gdiFillRect(m_rect, platform::colorFromRef(platform::ColorRef(color))); };
    // Painted before the state colour, which covers it when there is one.
    if (m_colors->ParentBackground != -1 && m_children)
        fill(m_colors->ParentBackground);
    // Dragging wins over on, and on over hover. A row that is on without an on colour can still
    // show the hover colour.
    if (m_dragging)
        fill(m_colors->DragBackground);
    else if (m_on && m_colors->OnBackground != -1)
        fill(m_colors->OnBackground);
    else if (m_hovered && m_colors->HoverBackground != -1)
        fill(m_colors->HoverBackground);
}

void CMyResultElement::DrawText(platform::Graphics &graphics) const
{
    const platform::Font font = GetGlobalData().fontRegular.toFont();
    const int color = m_enabled ? m_colors->EnabledText : m_colors->DisabledText;
    const int textHeight = graphics.gdiTextExtent(m_text, font).height();
    QRect r = m_textRect;
    // Centres the text: a row 26 high with text 16 high gets an inset of 5. Text higher than the
    // row makes the inset negative, which enlarges the rectangle.
    const int inset = (r.height() - textHeight) / 2;
    r.adjust(2, inset, -2, -inset);
    graphics.gdiDrawText(m_text, font, platform::colorFromRef(platform::ColorRef(color)), r,
                         platform::DtVCenter | platform::DtNoPrefix | platform::DtEndEllipsis);
}

// Only notes the press; the row switches on release.
void CMyResultElement::OnButtonDown(QPoint point)
{
    m_pressed = true;
    m_pressPoint = point;
}

void CMyResultElement::OnButtonUp(QPoint point, unsigned flags)
{
    // Read before it is cleared: without a noted press the release switches nothing and announces
    // nothing.
    const bool clicked = m_pressed;
    m_pressed = false;
    m_pressPoint = point;
    if (!clicked)
        return;
    // A plain click on a row that is already on changes nothing outside toggle mode, yet the click
    // is still announced below.
    if ((flags & MkControl) || m_toggle)
        SetOn(!m_on);
    else
        SetOn(true);
    if (m_owner) {
        m_owner->update(m_rect);
        // Last: the owner may remove every row in its answer.
        emit m_owner->elementClicked(this, flags);
    }
}

// ---- CMyResultPanelScroll ---------------------------------------------------------------

void CMyResultPanelScroll::SetRect(const QRectF &rect)
{
    m_rect = rect;
    m_vertical = rect.height() > rect.width();
}

void CMyResultPanelScroll::SetPosition(int &position)
{
    // Without rows there is nothing to stand on but the top.
    position = m_total > 0 ? std::clamp(position, 0, m_total - 1) : 0;
    m_position = position;
}

void CMyResultPanelScroll::Draw(platform::Graphics &graphics) const
{
    // The test on the total also keeps the divisions below from dividing by zero.
    if (m_rect.isEmpty() || m_page >= m_total || m_total <= 0)
        return;
    platform::Pen pen
        = platform::Pen::of(QColor(255, 255, 255, 128), float(m_vertical ? m_rect.width() : m_rect.height()));
    pen.startCap = pen.endCap = platform::LineCap::Round;
    // Saved and restored so that smoothing does not carry over to later drawing.
    graphics.save();
    graphics.setSmoothingMode(platform::SmoothingMode::AntiAlias);
    if (m_vertical) {
        // With a height of 200, 20 rows in all, 5 visible and position 10, a unit is 10 and the
        // bar runs from 100 to 150 below the top.
        const qreal unit = m_rect.height() / m_total;
        graphics.drawLine(pen, QPointF(m_rect.left(), m_rect.top() + m_position * unit),
                          QPointF(m_rect.left(), m_rect.top() + (m_position + m_page) * unit));
    } else {
        const qreal unit = m_rect.width() / m_total;
        graphics.drawLine(pen, QPointF(m_rect.left() + m_position * unit, m_rect.top()),
                          QPointF(m_rect.left() + (m_position + m_page) * unit, m_rect.top()));
    }
    graphics.restore();
}

// ---- CMyResultPanelCtrl -----------------------------------------------------------------

CMyResultPanelCtrl::CMyResultPanelCtrl(QWidget *parent)
    : QWidget(parent)
    , m_colors(std::make_unique<_RESULT_PANEL_COLORS_>())
{
    // Without tracking, Qt sends moves only while a button is held, and hovering would not work.
    setMouseTracking(true);
    // Qt then leaves the background alone, so Paint has to cover the whole panel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const float ratio = ProcessObjectsExist() ? theConfigManager().GetUserParam()->Config.FontSizeRatio : 1.0f;
    // At least 1, since a small or negative ratio can yield a size below that and LayoutCells
    // divides by size plus spacing.
    m_elementSize = std::max(1, ElementSizeForRatio(ratio));
}

CMyResultPanelCtrl::~CMyResultPanelCtrl()
{
    // Done here so that the rows are announced while the panel's members still exist.
    RemoveAllElements();
}

bool CMyResultPanelCtrl::Create(QWidget *parent, int id)
{
    setParent(parent);
    m_id = id;
    hide();
    return true;
}

int CMyResultPanelCtrl::ElementSizeForRatio(float ratio)
{
    // A ratio of 1.25 gives 32.5, cut to 32. The clamp comes before the conversion, which is
    // undefined for values outside int; a non-finite product falls back to the default.
    const double size = double(kDefaultElementSize) * double(ratio);
    return std::isfinite(size) ? int(std::clamp(size, -1e6, 1e6)) : kDefaultElementSize;
}

void CMyResultPanelCtrl::SetElementSize(int size)
{
    if (size < 1 || size == m_elementSize)
        return;
    m_elementSize = size;
    LayoutCells();
    AssignElementsToCells();
}

// Only appends: the row has no index or rectangle until the next AssignElementsToCells. The panel
// keeps ownership of the returned pointer.
CMyResultElement *CMyResultPanelCtrl::AddElement()
{
    m_elements.push_back(std::make_unique<CMyResultElement>(this, m_colors.get()));
    return m_elements.back().get();
}

void CMyResultPanelCtrl::RemoveAllElements()
{
    // A plain pointer into the rows, so it is cleared before any of them is deleted.
    m_hovered = nullptr;
    // Announced and deleted one by one, each while it is still a row of the panel.
    while (!m_elements.empty()) {
        // The row leaves the list before the signal, so listeners find the panel's count already
        // reduced. The row itself lives until the end of this pass, and a pointer kept beyond that
        // dangles.
        std::unique_ptr<CMyResultElement> element = std::move(m_elements.front());
        m_elements.erase(m_elements.begin());
        emit elementAboutToBeDeleted(element.get());
    }
    m_offset = m_maxOffset = 0;
    // SetPosition writes back through its reference, hence a variable rather than a literal 0.
    int top = 0;
    m_vScroll.SetPosition(top);
    m_hScroll.SetPosition(top);
    LayoutCells();
    AssignElementsToCells();
}

CMyResultElement *CMyResultPanelCtrl::GetElement(int i) const
{
    return i >= 0 && i < int(m_elements.size()) ? m_elements[size_t(i)].get() : nullptr;
}

void CMyResultPanelCtrl::ShowAllElements()
{
    for (const auto &e : m_elements)
        e->SetOn(true);
}

void CMyResultPanelCtrl::HideAllElements()
{
    for (const auto &e : m_elements)
        e->SetOn(false);
}

// Relies on m_rows from the latest successful layout.
bool CMyResultPanelCtrl::NeedsScroll() const
{
    return !m_elements.empty() && m_rows * m_columns < int(m_elements.size());
}

// Returns false with no cells when the panel is empty or too low for one row; m_rows then keeps
// its former value.
bool CMyResultPanelCtrl::LayoutCells()
{
    m_cells.clear();
    const QRect panel = rect();
    const int H = panel.height(), W = panel.width(), S = m_elementSize, g = kSpacing;
    if (panel.isEmpty() || m_rows <= 0 || m_columns <= 0)
        return false;
    const int rows = H / (S + g);
    if (rows <= 0)
        return false;
    std::vector<int> heights(size_t(rows), S);
    // For a height of 100 and rows of 26, three rows fit and 100 - 78 - 8 leaves 14: each row
    // gains 4 and the last takes the other 2, giving 30, 30 and 32. At height 84 the rest is -2,
    // so the last row shrinks to 24.
    const int rest = H - S * rows - (rows + 1) * g;
    if (rest > 0) {
        const int extra = rest / rows;
        if (extra > 0) {
            for (int &h : heights)
                h += extra;
        }
        if (rest - extra * rows > 0)
            heights.back() += rest - extra * rows;
    } else {
        heights.back() += rest;
    }
    // Stored before NeedsScroll, which reads it.
    m_rows = rows;

    if (NeedsScroll()) {
        // QRect::right() and bottom() lie one pixel inside the true edge, hence the + 1.
        const QRectF indicator(QPointF(panel.right() + 1 - g - m_scrollThickness - 4, panel.top() + 2 * g),
                               QPointF(panel.right() + 1 - g, panel.bottom() + 1 - 2 * g));
        m_vScroll.SetRect(indicator);
        m_hScroll.SetRect(indicator);
    } else {
        // An empty rectangle keeps the indicator from being drawn.
        m_vScroll.SetRect(QRectF());
        m_hScroll.SetRect(QRectF());
    }

    // The indicator takes no width from the columns; it lies over the right end of the rows.
    const int columnWidth = (W - (m_columns + 1) * g) / m_columns;
    int y = panel.top() + g;
    for (int r = 0; r < rows; ++r) {
        int x = panel.left() + g;
        for (int c = 0; c < m_columns; ++c) {
            m_cells.emplace_back(x, y, columnWidth, heights[size_t(r)]);
            x += columnWidth + g;
        }
        y += heights[size_t(r)] + g;
    }
    return true;
}

void CMyResultPanelCtrl::AssignElementsToCells()
{
    if (m_elements.empty()) {
        update();
        return;
    }
    // Cleared for every row first, so rows that scrolled out are neither painted nor hit.
    for (const auto &e : m_elements)
        e->m_onPage = false;
    const int n = int(m_cells.size()), count = int(m_elements.size());
    // Without a row on the page there is nothing to scroll through.
    m_maxOffset = n > 0 ? std::max(0, ceilDiv(count - n, m_columns)) : 0;
    // The largest offset may have shrunk after a resize: 10 rows in 3 cells allow 7, in 5 cells
    // only 5.
    m_offset = std::clamp(m_offset, 0, m_maxOffset);
    for (CMyResultPanelScroll *scroll : {&m_vScroll, &m_hScroll}) {
        // The total goes first, because SetPosition clamps against it.
        scroll->SetTotal(ceilDiv(count, m_columns));
        scroll->SetPage(ceilDiv(n, m_columns));
        int position = m_offset;
        scroll->SetPosition(position);
    }
    const int first = m_offset * m_columns;
    // Rows off the page are numbered too, but keep their old rectangle.
    for (int i = 0; i < count; ++i) {
        CMyResultElement *e = m_elements[size_t(i)].get();
        e->m_index = i;
        if (i >= first && i < first + n) {
            e->SetRect(m_cells[size_t(i - first)]);
            e->m_onPage = true;
        }
    }
    update();
}

void CMyResultPanelCtrl::OnVScroll(int code)
{
    // The page codes move one row like the line codes, and both thumb codes go to the top. Other
    // codes leave the offset alone, but the rows are still reassigned and repainted.
    switch (code) {
    case SbLineUp:
    case SbPageUp:
        m_offset = std::max(0, m_offset - 1);
        break;
    case SbLineDown:
    case SbPageDown:
        m_offset = std::min(m_maxOffset, m_offset + 1);
        break;
    case SbThumbPosition:
    case SbThumbTrack:
    case SbTop:
        m_offset = 0;
        break;
    case SbBottom:
        m_offset = m_maxOffset;
        break;
    default:
        break;
    }
    AssignElementsToCells();
}

bool CMyResultPanelCtrl::SetHovered(CMyResultElement *element)
{
    if (element == m_hovered)
        return false;
    // The previous row is written to here, so m_hovered must never outlive its row.
    if (m_hovered)
        m_hovered->m_hovered = false;
    m_hovered = element;
    if (m_hovered)
        m_hovered->m_hovered = true;
    return true;
}

CMyResultElement *CMyResultPanelCtrl::ElementAt(QPoint point) const
{
    for (const auto &e : m_elements) {
        // The page test is needed because a row that scrolled out keeps its last rectangle. Points
        // in the gaps between rows find nothing.
        if (e->m_onPage && e->m_rect.contains(point))
            return e.get();
    }
    return nullptr;
}

void CMyResultPanelCtrl::Paint(platform::Graphics &graphics) const
{
    const QRect panel = rect();
    graphics.gdiFillRect(panel, Qt::black);
    if (m_colors->Tint != -1) {
        QColor tint = platform::colorFromRef(platform::ColorRef(m_colors->Tint));
        // A partly transparent tint needs an alpha fill to let the black show through; at 0 a
        // solid fill does.
        if (m_colors->TintTransparency != 0) {
            tint.setAlpha(CAnnoGraphicUtils::AlphaOfTransparency(m_colors->TintTransparency));
            graphics.fillRectangle(platform::Brush::solid(tint), QRectF(panel));
        } else {
            graphics.gdiFillRect(panel, tint);
        }
    }
    for (const auto &e : m_elements) {
        if (e->m_onPage)
            e->Draw(graphics);
    }
    // Last, because the indicator overlaps the rows.
    if (m_drawScroll)
        m_vScroll.Draw(graphics);
}

void CMyResultPanelCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics graphics(painter);
    Paint(graphics);
}

void CMyResultPanelCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An empty panel keeps its previous cells and offset.
    if (!rect().isEmpty()) {
        LayoutCells();
        AssignElementsToCells();
    }
}

void CMyResultPanelCtrl::wheelEvent(QWheelEvent *event)
{
    // One row per event, whatever the size of the delta.
    const int delta = event->angleDelta().y();
    if (delta < 0 && m_offset < m_maxOffset)
        OnVScroll(SbLineDown);
    else if (delta > 0 && m_offset > 0)
        OnVScroll(SbLineUp);
    // Accepted even at either end of the list, so the wheel does not go on to a parent widget.
    event->accept();
}

void CMyResultPanelCtrl::mouseMoveEvent(QMouseEvent *event)
{
    // Repaints only when the pointer enters another row or leaves one.
    if (SetHovered(ElementAt(event->position().toPoint())))
        update();
    QWidget::mouseMoveEvent(event);
}

void CMyResultPanelCtrl::leaveEvent(QEvent *event)
{
    SetHovered(nullptr);
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void CMyResultPanelCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus();
    m_pressed = true;
    m_pressPoint = event->position().toPoint();
    // A press without a move before it (a touch, a click right after the panel appeared or
    // scrolled) still finds its row.
    SetHovered(ElementAt(m_pressPoint));
    if (m_hovered && m_hovered->m_enabled)
        m_hovered->OnButtonDown(m_pressPoint);
}

void CMyResultPanelCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (m_pressed) {
        m_pressed = false;
        m_pressPoint = point;
    }
    // Kept last, since a listener to the click may remove the hovered row.
    if (m_hovered && m_hovered->m_enabled)
        m_hovered->OnButtonUp(point, MouseKeyFlags(Qt::NoButton, event->modifiers()));
}
