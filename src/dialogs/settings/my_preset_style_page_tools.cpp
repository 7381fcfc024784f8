// The style page's tool grid: its groups and what their changes do (see
// my_preset_style_page_groups.cpp for why the page spans three files).
#include "dialogs/settings/my_preset_style_page.h"

// Local
#include "ui/my_property_grid_property.h"

bool CMyPresetStylePage::OnToolStyleChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    return true;
}
