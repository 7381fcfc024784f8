/*
 * Shows a record of stitching options in two property grids and writes accepted edits back into
 * it. The constructor resets the record; on first show the grids are made, laid out and filled
 * from it, so a record seeded earlier is what appears. A grid's change signal goes through one
 * dispatcher to the handler for that grid, which finds the field by the row's data number; a
 * handled change marks the page modified. Those numbers, and the order of rows in the height
 * group, tie the building code to the handlers.
 */
#include "dialogs/settings/my_preset_stitch_option_page.h"

// Qt
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "dialogs/settings/style_page_properties.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "ui/preset_page_grid.h"

using namespace style_property;

CMyPresetStitchOptionPage::CMyPresetStitchOptionPage(QWidget *parent)
    : CMyPropertyPage(411, 0, parent)
{
    m_options.Reset();
}

CMyPresetStitchOptionPage::~CMyPresetStitchOptionPage() = default;

bool CMyPresetStitchOptionPage::OnInitDialog()
{
    const auto grid = [this](int id) {
        // The lambda below binds the grid's id, since the signal carries only the row.
        CMyPropertyGridCtrl *made = CreatePresetPageGrid(this, id);
        connect(made, &CMyPropertyGridCtrl::propertyChanged, this,
                [this, id](CMyPropertyGridProperty *p) { OnPropertyChanged(id, p); });
        return made;
    };
    m_wndHeightGrid = grid(kHeightGridId);
    m_wndHeightGrid->EnableDescriptionArea(true);
    m_wndMiscGrid = grid(kMiscGridId);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->setSpacing(7);
    layout->addWidget(m_wndHeightGrid, 1);
    layout->addWidget(m_wndMiscGrid, 1);
    // Lays the grids out at once, so that they have their sizes before the rows are added.
    layout->activate();
    BuildHeightGrid();
    BuildMiscGrid();
    return true;
}

void CMyPresetStitchOptionPage::BuildHeightGrid()
{
    if (!m_wndHeightGrid)
        return;
    const _STITCH_OPTIONS_ &o = m_options;
    CMyPropertyGridProperty *root = group(Translate(QStringLiteral("Height of Stitched Image")));
    // A method index outside the names (a damaged record) shows the first method.
    const bool known = o.Method >= 0 && o.Method < o.MethodNames.size();
    // value(0) gives empty text when there are no names at all, where an index of 0 would be out
    // of range.
    auto *method = new CMyPropertyGridProperty(Translate(QStringLiteral("Method")),
                                               known ? o.MethodNames[o.Method] : o.MethodNames.value(0),
                                               Translate(QStringLiteral("The width of image is automatically "
                                                                        "calculated in proportion to the set height.")),
                                               1000);
    for (const QString &name : o.MethodNames)
        method->AddOption(name, true);
    method->AllowEdit(false);
    // The order of the three rows matters: OnHeightGridChanged() reaches Pixel as sub-item 1 and
    // Percentage as sub-item 2.
    root->AddSubItem(method);

    auto *pixel = new CMyPropertyGridProperty(
        formatNumbers(Translate(QStringLiteral("Pixel (%d ~ %d)")), {o.MinHeight, o.MaxHeight}), QVariant(o.Height),
        Translate(QStringLiteral("It cannot be applied if the input height exceed the height of the stitched image.")),
        1100);
    pixel->EnableSpinControl(true, o.MinHeight, o.MaxHeight);
    // Only the row of the chosen method can be edited: index 1 is Pixel, 2 is Percentage, and with
    // 0 both are disabled. The change handler applies the same rule.
    pixel->Enable(o.Method == 1);
    root->AddSubItem(pixel);

    auto *percentage = new CMyPropertyGridProperty(formatNumbers(Translate(QStringLiteral("Percentage (%d%% ~ %d%%)")),
                                                                 {o.MinPercentage, o.MaxPercentage}),
                                                   QVariant(o.Percentage),
                                                   Translate(QStringLiteral("Reduce the height by percentage.")), 1200);
    percentage->EnableSpinControl(true, o.MinPercentage, o.MaxPercentage);
    percentage->Enable(o.Method == 2);
    root->AddSubItem(percentage);
    m_wndHeightGrid->AddProperty(root);
    SpanPresetPageGroups(*m_wndHeightGrid);
}

// The record keeps the switches as integers; anything but 0 is shown as yes, and an edit writes
// back 1 or 0.
void CMyPresetStitchOptionPage::BuildMiscGrid()
{
    if (!m_wndMiscGrid)
        return;
    CMyPropertyGridProperty *root = group(Translate(QStringLiteral("Miscellaneous")));
    root->AddSubItem(yesNo(Translate(QStringLiteral("Use Mini-View")), m_options.UseMiniView != 0, 2000));
    root->AddSubItem(yesNo(Translate(QStringLiteral("Clear after generating stitched image")),
                           m_options.ClearAfterStitching != 0, 2100));
    root->AddSubItem(yesNo(Translate(QStringLiteral("Use confirmation message if an image exists")),
                           m_options.ConfirmIfImageExists != 0, 2200));
    m_wndMiscGrid->AddProperty(root);
    SpanPresetPageGroups(*m_wndMiscGrid);
}

// An unknown grid id or a refused row gives false and leaves the modified flag alone. The sheet's
// IsAnyPageChanged() looks at that flag.
bool CMyPresetStitchOptionPage::OnPropertyChanged(int gridId, CMyPropertyGridProperty *property)
{
    bool handled = false;
    if (gridId == kHeightGridId)
        handled = OnHeightGridChanged(property);
    else if (gridId == kMiscGridId)
        handled = OnMiscGridChanged(property);
    if (handled)
        SetModified(true);
    return handled;
}

bool CMyPresetStitchOptionPage::OnHeightGridChanged(CMyPropertyGridProperty *property)
{
    // A null row or one without a parent is refused; the fields sit in rows added under a group.
    if (!property || !property->GetParent())
        return false;
    _STITCH_OPTIONS_ &o = m_options;
    switch (int(property->GetData())) {
    case 1000: {
        const int found = indexIn(o.MethodNames, textOf(*property), Qt::CaseInsensitive);
        // A text that matches no name leaves the stored method as it was.
        if (found >= 0)
            o.Method = found;
        CMyPropertyGridProperty *root = m_wndHeightGrid->GetProperty(0);
        if (CMyPropertyGridProperty *pixel = root ? root->GetSubItem(1) : nullptr)
            pixel->Enable(found == 1);
        if (CMyPropertyGridProperty *percentage = root ? root->GetSubItem(2) : nullptr)
            percentage->Enable(found == 2);
        break;
    }
    case 1100: {
        const int value = intOf(*property);
        // An entry outside the limits, which are themselves allowed, is replaced by the stored
        // height. With limits of 100 and 5000 and a stored 2000, entering 6000 puts 2000 back,
        // while 5000 is stored.
        if (value < o.MinHeight || value > o.MaxHeight)
            property->SetValue(o.Height);
        else
            o.Height = value;
        break;
    }
    case 1200: {
        const int value = intOf(*property);
        if (value < o.MinPercentage || value > o.MaxPercentage)
            property->SetValue(o.Percentage);
        else
            o.Percentage = value;
        break;
    }
    default:
        break;
    }
    return true;
}

bool CMyPresetStitchOptionPage::OnMiscGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    const int on = isYes(*property) ? 1 : 0;
    switch (int(property->GetData())) {
    case 2000:
        m_options.UseMiniView = on;
        break;
    case 2100:
        m_options.ClearAfterStitching = on;
        break;
    case 2200:
        m_options.ConfirmIfImageExists = on;
        break;
    default:
        break;
    }
    return true;
}
