/*
 * Draws a flat coloured button with centred text, turns a press into a call on the ribbon's host
 * and a double click into closing the window. A key tip takes the same path as a mouse press.
 */
#include "ui/ribbon/my_ribbon_application_button.h"

// Local
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/ribbon_drawing.h"
#include "ui/window_codes.h"

CMyRibbonApplicationButton::CMyRibbonApplicationButton()
{
    m_mode = SizeMode::Intermediate;
}

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonApplicationButton::CreateEmpty() const
{
    return std::make_unique<CMyRibbonApplicationButton>();
}

QSize CMyRibbonApplicationButton::GetRegularSize(const RibbonMetrics &m)
{
    // At least 56 pixels wide: a 20-pixel text gives max(56, 44) = 56, a 60-pixel text gives 84.
    return QSize(std::max(56, m.textWidth(m_text) + 24), m.textHeight() + 10);
}

void CMyRibbonApplicationButton::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    if (m_rect.isEmpty())
        return;
    QColor face(43, 87, 154);
    if (m_pressed)
        face = face.darker(120);
    else if (m_highlighted)
        face = face.lighter(120);
    g.gdiFillRect(m_rect, face);
    g.gdiDrawText(m_text, m.font, QColor(255, 255, 255), m_rect,
                  platform::DtCenter | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix);
}

void CMyRibbonApplicationButton::OnLButtonDown(QPoint)
{
    CMyRibbonBar *bar = GetTopLevelRibbonBar();
    if (!bar || m_disabled)
        return;
    // No application menu opens: the frame decides what the button does.
    if (bar->GetHost())
        bar->GetHost()->OnRibbonApplicationButton();
}

void CMyRibbonApplicationButton::OnLButtonDblClk(QPoint)
{
    if (CMyRibbonBar *bar = GetTopLevelRibbonBar())
        if (QWidget *frame = bar->window())
            QMetaObject::invokeMethod(
                frame, [frame] { ApplySystemCommand(frame, SC_CLOSE); }, Qt::QueuedConnection);
}

bool CMyRibbonApplicationButton::OnKeyTip()
{
    OnLButtonDown(m_rect.center());
    // False reports that no popup opened, so the key tips do not go a level deeper.
    return false;
}
