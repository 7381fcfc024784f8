/*
 * Measures and paints a plain label that reuses the ribbon button's text, font and state handling
 * but draws no button face.
 */
#include "ui/ribbon/my_ribbon_text.h"

#include "ui/ribbon/ribbon_drawing.h"

CMyRibbonText::CMyRibbonText(int id, const QString &text)
    : CMyRibbonButton(id, text)
{
}

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonText::CreateEmpty() const
{
    return std::make_unique<CMyRibbonText>();
}

QSize CMyRibbonText::GetIntermediateSize(const RibbonMetrics &m)
{
    const int marginX = 2;
    const int marginY = 3;
    // The height follows the icon size even though no icon is drawn: a text 14 high gives 16 + 6 =
    // 22 unscaled, or 20 + 6 = 26 when scaled.
    const int icon = m.imageScale != 1.0 ? 20 : 16;
    return QSize(m.textWidth(m_text) + marginX + 6, std::max(m.textHeight(), icon) + 2 * marginY);
}

void CMyRibbonText::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    if (m_rect.isEmpty())
        return;
    const QColor text = m_disabled ? QColor::fromRgba(ribbon_draw::kDisabledText) : QColor(255, 255, 255);
    g.gdiDrawText(m_text, m.font, text, m_rect.adjusted(2, 0, 0, 0),
                  platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix);
}
