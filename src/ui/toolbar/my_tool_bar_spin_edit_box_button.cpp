/*
 * Makes empty spin-edit box buttons, either as the first step of a clone or from a class name,
 * matched case-sensitively.
 */
#include "ui/toolbar/my_tool_bar_spin_edit_box_button.h"

std::unique_ptr<ToolBarButton> CMyToolBarSpinEditBoxButton::CreateSame() const
{
    return std::make_unique<CMyToolBarSpinEditBoxButton>();
}

std::unique_ptr<ToolBarButton> CreateToolBarButtonByClassName(const QString &className)
{
    if (className == QLatin1String(CMyToolBarSpinEditBoxButton::kClassName))
        return std::make_unique<CMyToolBarSpinEditBoxButton>();
    return nullptr;
}
