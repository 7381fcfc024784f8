/*
 * Measures and paints a check box with its label; clicks are left to the button class it derives
 * from. Only the intermediate size is computed here, and Draw repeats its margins and gap, so the
 * two must change together.
 */
#include "ui/ribbon/my_ribbon_check_box.h"

#include "ui/ribbon/ribbon_drawing.h"

CMyRibbonCheckBox::CMyRibbonCheckBox(int id, const QString &text)
    : CMyRibbonButton(id, text)
{
}

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonCheckBox::CreateEmpty() const
{
    return std::make_unique<CMyRibbonCheckBox>();
}

QSize CMyRibbonCheckBox::GetIntermediateSize(const RibbonMetrics &m)
{
    // On the quick-access toolbar the label is neither measured nor drawn.
    if (m_quickAccess)
        return QSize(kBoxSize + 2 * kMarginX, std::max(16, kBoxSize) + 2 * kMarginY);
    return QSize(kBoxSize + 4 + m.textWidth(m_text) + 2 * kMarginX,
                 std::max(m.textHeight(), kBoxSize) + 2 * kMarginY);
}

void CMyRibbonCheckBox::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    if (m_rect.isEmpty())
        return;
    if (m_highlighted && !m_disabled)
        g.gdiFillRect(m_rect.adjusted(1, 1, -1, -1), QColor::fromRgba(ribbon_draw::kButtonHot));
    const QRect box(m_rect.left() + kMarginX, m_rect.top() + (m_rect.height() - kBoxSize) / 2, kBoxSize, kBoxSize);
    ribbon_draw::DrawCheckBox(g, box, m_checked, m_pressed, !m_disabled);
    if (m_quickAccess)
        return;
    const QColor text = m_disabled ? QColor::fromRgba(ribbon_draw::kDisabledText) : QColor(255, 255, 255);
    // QRect::right() is the last pixel inside, so +5 leaves the 4 px gap measured above, and the
    // width reaches exactly to m_rect.right().
    g.gdiDrawText(m_text, m.font, text, QRect(box.right() + 5, m_rect.top(), m_rect.right() - box.right() - 4,
                                              m_rect.height()),
                  platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix);
}
