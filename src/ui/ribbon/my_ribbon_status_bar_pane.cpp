/*
 * Measures and paints a one-line text for the status bar and decides whether a click on it counts.
 * The static flag governs both the painted button face and the handling of the mouse release.
 */
#include "ui/ribbon/my_ribbon_status_bar_pane.h"

// Local
#include "ui/my_global_data.h"
#include "ui/ribbon/ribbon_drawing.h"

namespace {
// Space in pixels left of the text, and also right of it when right-aligned.
constexpr int kMarginX = 4;
} // namespace

CMyRibbonStatusBarPane::CMyRibbonStatusBarPane(int id, const QString &text, bool isStatic,
                                               const QString &almostLargeText)
    : m_static(isStatic)
    , m_almostLarge(almostLargeText)
{
    m_id = id;
    SetText(text);
}

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonStatusBarPane::CreateEmpty() const
{
    return std::make_unique<CMyRibbonStatusBarPane>();
}

void CMyRibbonStatusBarPane::CopyFrom(const CMyRibbonBaseElement &source)
{
    CMyRibbonBaseElement::CopyFrom(source);
    // A source of another type hands over only the base class's values.
    if (const auto *s = dynamic_cast<const CMyRibbonStatusBarPane *>(&source)) {
        m_static = s->m_static;
        m_almostLarge = s->m_almostLarge;
        m_align = s->m_align;
    }
}

QSize CMyRibbonStatusBarPane::GetIntermediateSize(const RibbonMetrics &m)
{
    // Reserves room for the wider of the two texts, so the shown text can grow up to the other
    // without a new size. Widths of 40 and 70 give 70 + 8 + 4 = 82.
    const int text = std::max(m.textWidth(m_text), m.textWidth(m_almostLarge));
    return QSize(text + 2 * kMarginX + 4, m.textHeight() + 4);
}

void CMyRibbonStatusBarPane::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    if (m_rect.isEmpty())
        return;
    // A static pane gets no face, so hovering or pressing it changes nothing on screen.
    if (!m_static)
        ribbon_draw::FillButtonFace(g, m_rect, m_highlighted, m_pressed, false, m_disabled);
    DrawRibbonText(g, m, m_rect.adjusted(kMarginX, 0, 0, 0));
}

void CMyRibbonStatusBarPane::DrawRibbonText(platform::Graphics &g, const RibbonMetrics &m, const QRect &rect)
{
    unsigned flags = platform::DtSingleLine | platform::DtVCenter | platform::DtEndEllipsis | platform::DtNoPrefix;
    QRect r = rect;
    if (m_align == Align::Center) {
        flags |= platform::DtCenter;
    } else if (m_align == Align::Right) {
        flags |= platform::DtRight;
        // The caller has inset only the left side, so the right margin is taken off here.
        r.setRight(r.right() - kMarginX);
    }
    const QColor color = m_disabled ? QColor::fromRgba(ribbon_draw::kDisabledText) : GetGlobalData().clrBarText;
    g.gdiDrawText(m_text, m.font, color, r, flags);
}

void CMyRibbonStatusBarPane::OnLButtonUp(QPoint point)
{
    // The base class handles the click; a static pane swallows the release instead.
    if (!m_static)
        CMyRibbonBaseElement::OnLButtonUp(point);
}
