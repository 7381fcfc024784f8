/*
 * Draws and measures a toolbar's simple buttons. The large-icon choice is one flag shared by the
 * whole program and off until set; setting it repaints nothing, and menu items read it when their
 * image box is asked for.
 */
#include "ui/toolbar/my_tool_bar_button.h"

// Local
#include "ui/my_global_data.h"
#include "ui/toolbar/toolbar_geometry.h"
#include "ui/toolbar/toolkit_flags.h"

namespace {
bool g_largeRibbonIcon = false;
} // namespace

void SetUseLargeRibbonIcon(bool large)
{
    g_largeRibbonIcon = large;
}

bool UseLargeRibbonIcon()
{
    return g_largeRibbonIcon;
}

void CMyToolBarButton::SetButtonText(const QString &text, bool redraw)
{
    m_strText = text;
    if (redraw && GetParentWnd())
        GetParentWnd()->update(Rect());
}

void CMyToolBarTextButton::OnDraw(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx)
{
    m_nStyle &= ~(TBBS_PRESSED | TBBS_CHECKED);
    ToolBarButtonContext plain = ctx;
    // The caller's context is const, so the hot and border flags are dropped in a copy.
    plain.highlighted = false;
    plain.drawBorder = false;
    ToolBarButton::OnDraw(g, rect, plain);
}

QSize CMyToolBarMenuButton::MenuImageBox(const ToolBarButtonContext &ctx) const
{
    return MenuImageBoxSize(UseLargeRibbonIcon(), GetGlobalData().m_dblRibbonImageScale, ctx.menuImageSize);
}
