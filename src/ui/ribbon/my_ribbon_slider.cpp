/*
 * Turns mouse input into a position between m_min and m_max and sends the element's command for
 * it. SetRect splits the area into optional zoom buttons and a channel; ThumbRect maps the
 * position to pixels and PositionAt maps pixels back. A press records its part in m_pressedPart,
 * which then decides what moves, auto-repeat and release do. SetPos alone sends nothing; the input
 * handlers call sendChange after it.
 */
#include "ui/ribbon/my_ribbon_slider.h"

// std
#include <algorithm>
// Local
#include "ui/ribbon/ribbon_drawing.h"

namespace {
constexpr int kZoomSize = 16;
constexpr int kThumbWidth = 8;
} // namespace

CMyRibbonSlider::CMyRibbonSlider(int id, int width)
    : m_width(std::max(0, width))
{
    m_id = id;
}

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonSlider::CreateEmpty() const
{
    // Built with the default id and width; CopyFrom brings over width, range, position and
    // buttons.
    return std::make_unique<CMyRibbonSlider>();
}

void CMyRibbonSlider::CopyFrom(const CMyRibbonBaseElement &source)
{
    CMyRibbonBaseElement::CopyFrom(source);
    if (const auto *s = dynamic_cast<const CMyRibbonSlider *>(&source)) {
        m_width = s->m_width;
        m_min = s->m_min;
        m_max = s->m_max;
        m_pos = s->m_pos;
        m_page = s->m_page;
        m_zoomButtons = s->m_zoomButtons;
    }
}

void CMyRibbonSlider::SetRange(int minimum, int maximum)
{
    // Reversed limits are not swapped but collapse to the maximum: SetRange(10, 3) gives 3 to 3,
    // and the position becomes 3.
    m_min = std::min(minimum, maximum);
    m_max = maximum;
    if (minimum > maximum)
        m_min = m_max;
    m_pos = std::clamp(m_pos, m_min, m_max);
}

void CMyRibbonSlider::SetPos(int position, bool redraw)
{
    m_pos = std::clamp(position, m_min, m_max);
    if (redraw)
        Redraw();
}

QSize CMyRibbonSlider::GetIntermediateSize(const RibbonMetrics &)
{
    const int width = m_quickAccess ? std::min(m_width, 100) : m_width;
    // The quick-access limit covers the track only: a 150 wide slider with buttons takes 100 + 32
    // = 132 there.
    return QSize(width + (m_zoomButtons ? 2 * kZoomSize : 0), 22);
}

void CMyRibbonSlider::SetRect(const QRect &rect)
{
    m_rect = rect;
    if (rect.isEmpty()) {
        m_channel = m_zoomIn = m_zoomOut = QRect();
        return;
    }
    int left = rect.left();
    int right = rect.right() + 1;
    if (m_zoomButtons) {
        m_zoomOut = QRect(left, rect.top() + (rect.height() - kZoomSize) / 2, kZoomSize, kZoomSize);
        m_zoomIn = QRect(right - kZoomSize, m_zoomOut.top(), kZoomSize, kZoomSize);
        left += kZoomSize;
        right -= kZoomSize;
    } else {
        m_zoomIn = m_zoomOut = QRect();
    }
    // Half a thumb is left free at each end so the thumb stays off the buttons. A 182 wide area at
    // 0 with buttons gives a channel starting at 20 and 142 wide, so the thumb keeps between 16
    // and 166.
    m_channel = QRect(left + kThumbWidth / 2, rect.top() + rect.height() / 2 - 1, std::max(0, right - left - kThumbWidth),
                      2);
}

QRect CMyRibbonSlider::ThumbRect() const
{
    if (m_channel.isNull())
        return QRect();
    const int span = m_max - m_min;
    const int x = span > 0 ? m_channel.left() + int((qint64(m_pos - m_min) * m_channel.width()) / span)
                           : m_channel.left();
    return QRect(x - kThumbWidth / 2, m_rect.top() + 3, kThumbWidth, std::max(0, m_rect.height() - 6));
}

int CMyRibbonSlider::PositionAt(QPoint point) const
{
    if (m_channel.width() <= 0)
        return m_min;
    const int offset = std::clamp(point.x() - m_channel.left(), 0, m_channel.width());
    // Half the channel width is added to round to the nearest position: range 0 to 100, width 142
    // and offset 72 give 7271 / 142 = 51.
    return m_min + int((qint64(offset) * (m_max - m_min) + m_channel.width() / 2) / m_channel.width());
}

CMyRibbonSlider::Part CMyRibbonSlider::partAt(QPoint point) const
{
    // Buttons and thumb lie inside m_rect, so they are tested before the channel, which takes
    // whatever is left.
    if (m_zoomIn.contains(point))
        return Part::ZoomIn;
    if (m_zoomOut.contains(point))
        return Part::ZoomOut;
    if (ThumbRect().contains(point))
        return Part::Thumb;
    if (m_rect.contains(point))
        return Part::Channel;
    return Part::None;
}

void CMyRibbonSlider::Draw(platform::Graphics &g, const RibbonMetrics &)
{
    if (m_rect.isEmpty())
        return;
    ribbon_draw::DrawSliderChannel(g, m_channel);
    ribbon_draw::DrawSliderThumb(g, ThumbRect(), m_highlighted, m_pressedPart == Part::Thumb, m_disabled);
    const QColor glyph = m_disabled ? QColor(110, 110, 110) : QColor(220, 220, 220);
    if (!m_zoomOut.isEmpty()) {
        const QPoint c = m_zoomOut.center();
        g.gdiFillRect(QRect(c.x() - 4, c.y(), 9, 1), glyph);
    }
    if (!m_zoomIn.isEmpty()) {
        const QPoint c = m_zoomIn.center();
        g.gdiFillRect(QRect(c.x() - 4, c.y(), 9, 1), glyph);
        g.gdiFillRect(QRect(c.x(), c.y() - 4, 1, 9), glyph);
    }
}

void CMyRibbonSlider::OnLButtonDown(QPoint point)
{
    if (m_disabled)
        return;
    m_pressedPart = partAt(point);
    Redraw();
}

void CMyRibbonSlider::OnLButtonUp(QPoint point)
{
    const Part pressed = m_pressedPart;
    m_pressedPart = Part::None;
    // A release counts only on the part that was pressed, so sliding off a button cancels it. The
    // thumb is exempt because a drag may end anywhere.
    if (m_disabled || pressed == Part::None || (partAt(point) != pressed && pressed != Part::Thumb)) {
        Redraw();
        return;
    }
    int position = m_pos;
    switch (pressed) {
    case Part::ZoomIn: position = m_pos + m_page; break;
    case Part::ZoomOut: position = m_pos - m_page; break;
    case Part::Thumb:
        Redraw();
        return; // the drag already sent every change
    default: position = PositionAt(point); break;
    }
    SetPos(position);
    sendChange();
}

void CMyRibbonSlider::OnMouseMove(QPoint point)
{
    if (m_pressedPart != Part::Thumb || m_disabled)
        return;
    const int position = std::clamp(PositionAt(point), m_min, m_max);
    // Several pixels can map to one position; only a real change sends a command.
    if (position == m_pos)
        return;
    SetPos(position);
    sendChange();
}

bool CMyRibbonSlider::IsAutoRepeatMode(int &delayMs) const
{
    delayMs = 250;
    return m_pressedPart == Part::ZoomIn || m_pressedPart == Part::ZoomOut;
}

void CMyRibbonSlider::OnAutoRepeat()
{
    if (m_disabled)
        return;
    if (m_pressedPart == Part::ZoomIn)
        SetPos(m_pos + m_page);
    else if (m_pressedPart == Part::ZoomOut)
        SetPos(m_pos - m_page);
    else
        return;
    sendChange();
}

void CMyRibbonSlider::sendChange()
{
    NotifyCommand(m_id);
}

void CMyRibbonSlider::NotifyCommand(int id)
{
    // Ids 0 and -1 send nothing. A quick-access copy reports the next id, so 100 goes out as 101.
    if (id == 0 || id == -1)
        return;
    CMyRibbonBaseElement::NotifyCommand(m_quickAccessCopy ? id + 1 : id);
}
