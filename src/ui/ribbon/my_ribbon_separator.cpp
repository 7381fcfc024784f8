/*
 * Measures and draws a one-pixel grey line, whose direction follows m_horizontal except in the
 * quick-access toolbar, where it is vertical.
 */
#include "ui/ribbon/my_ribbon_separator.h"

#include "ui/ribbon/ribbon_drawing.h"

CMyRibbonSeparator::CMyRibbonSeparator(bool horizontal)
    : m_horizontal(horizontal)
{
}

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonSeparator::CreateEmpty() const
{
    return std::make_unique<CMyRibbonSeparator>(m_horizontal);
}

void CMyRibbonSeparator::CopyFrom(const CMyRibbonBaseElement &source)
{
    CMyRibbonBaseElement::CopyFrom(source);
    // A source of another class leaves the direction unchanged.
    if (const auto *s = dynamic_cast<const CMyRibbonSeparator *>(&source))
        m_horizontal = s->m_horizontal;
}

QSize CMyRibbonSeparator::GetIntermediateSize(const RibbonMetrics &m)
{
    if (m_quickAccess)
        return QSize(6, 16);
    return m_horizontal ? QSize(10, 5) : QSize(6, 10);
}

void CMyRibbonSeparator::Draw(platform::Graphics &g, const RibbonMetrics &)
{
    if (m_rect.isEmpty())
        return;
    const QColor line(89, 89, 89);
    if (m_horizontal && !m_quickAccess) {
        const int y = m_rect.top() + m_rect.height() / 2 - 1;
        g.gdiFillRect(QRect(m_rect.left() + 2, y, m_rect.width() - 4, 1), line);
    } else {
        const int x = m_rect.left() + m_rect.width() / 2 - 1;
        // Three pixels stay free above and below: a height of 16 gives a 10 pixel line, and a
        // height below 6 gives none.
        g.gdiFillRect(QRect(x, m_rect.top() + 3, 1, std::max(0, m_rect.height() - 6)), line);
    }
}
