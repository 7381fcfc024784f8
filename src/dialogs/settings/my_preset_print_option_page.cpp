/*
 * Shows the printable area of each film size, the full size page settings and the print options in
 * two grids, and writes changes into m_areas and m_printer as they are made. The builders give the
 * editable rows ids; a grid's signal brings the row to OnPropertyChanged, and the handler for that
 * grid turns the id back into a field. Areas are read through areaOf, which falls back to the
 * defaults. The two format rows open an editor from their last option and then refill themselves
 * from the edited list.
 */
#include "dialogs/settings/my_preset_print_option_page.h"

// Qt
#include <QHBoxLayout>
#include <QVBoxLayout>
// std
#include <iterator>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/print_format_editors.h"
#include "dialogs/settings/style_page_properties.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "ui/preset_page_grid.h"

using namespace style_property;

namespace {

// Used both as the option's label and as the text that picks are compared with, so rows and
// handlers must both take it from here.
QString editOption()
{
    return Translate(QStringLiteral("Edit"));
}

// The limits go to the row and to its spin control alike, and the id becomes the row's data, which
// OnAreaGridChanged reads back.
CMyPropertyGridProperty *bounded(const QString &label, int value, int min, int max, int id)
{
    auto *row = new CBoundedNumberSubProp(label, QVariant(value), min, max);
    row->EnableSpinControl(true, min, max);
    row->SetData(quintptr(id));
    return row;
}

// A format list whose last option, "Edit", opens an editor. The grid reports only a value that
// changes; this row also reports "Edit" picked while it shows "Edit" (no custom format yet), or
// the editor could never be opened then.
class EditorListProperty : public CMyPropertyGridProperty {
public:
    EditorListProperty(const QString &label, const QString &value, int id)
        : CMyPropertyGridProperty(label, QVariant(value), QString(), quintptr(id))
    {
        AllowEdit(false);
    }
    bool OnUpdateValue() override
    {
        const QString action = editOption();
        // Picking "Edit" while a format is shown is a real change and goes to the base class; only
        // "Edit" over "Edit" is reported here. Returning at once keeps the base class from
        // handling that pick as well.
        if (GetEditText() == action && FormatProperty() == action) {
            if (CMyPropertyGridCtrl *grid = GetGrid())
                grid->OnPropertyChanged(this);
            return true;
        }
        return CMyPropertyGridProperty::OnUpdateValue();
    }
};

} // namespace

CMyPresetPrintOptionPage::CMyPresetPrintOptionPage(QWidget *parent)
    : CMyPropertyPage(386, 0, parent)
{ }

CMyPresetPrintOptionPage::~CMyPresetPrintOptionPage() = default;

void CMyPresetPrintOptionPage::SeedRecords(const _FILM_PRINTABLE_AREA_SET_ &areas, const _PRINTER_CONFIG_SET_ &printer)
{
    m_areas = areas;
    m_printer = printer;
}

// The source is chosen per film size: with two entries in PrintableAreas, sizes 0 and 1 come from
// there and size 2 from DefaultPrintableAreas. A negative index, or one past the end of the chosen
// list, gives a default-built record. The casts to int keep the comparison signed, so that -1
// stays below zero.
_FILM_PRINTABLE_AREA_ CMyPresetPrintOptionPage::areaOf(int filmSize) const
{
    const auto &list
        = int(m_areas.PrintableAreas.size()) > filmSize ? m_areas.PrintableAreas : m_areas.DefaultPrintableAreas;
    if (filmSize < 0 || filmSize >= int(list.size()))
        return {};
    return *std::next(list.begin(), filmSize);
}

// An empty list gives an empty text, as front() must not be called on it.
QString CMyPresetPrintOptionPage::firstStandardFormat() const
{
    return m_printer.StandardDisplayFormats.empty() ? QString()
                                                    : m_printer.StandardDisplayFormats.front().ToDisplayFormat();
}

// Clears first because it runs again after the editor has changed the list. "Edit" is added even
// when there are no formats, so the editor can still be reached.
void CMyPresetPrintOptionPage::fillStandardOptions(CMyPropertyGridProperty *row) const
{
    row->RemoveAllOptions();
    for (const _COMMON_IMAGE_LAYOUT_DATA_ &format : m_printer.StandardDisplayFormats)
        row->AddOption(format.ToDisplayFormat(), true);
    row->AddOption(editOption(), true);
}

// The index must be in range, since nothing checks it here; callers asking for 0 test for an empty
// list first. An empty slot, or a layout without an alias, is named by its index: slot 2 becomes
// CUSTOM\2, with a single backslash.
QString CMyPresetPrintOptionPage::customFormatName(int index) const
{
    const auto &layout = m_printer.CustomDisplayFormats[std::size_t(index)];
    const QString alias = layout ? layout->Alias : QString();
    return QStringLiteral("CUSTOM\\%1").arg(alias.isEmpty() ? QString::number(index) : alias);
}

void CMyPresetPrintOptionPage::fillCustomOptions(CMyPropertyGridProperty *row) const
{
    row->RemoveAllOptions();
    for (int i = 0; i < int(m_printer.CustomDisplayFormats.size()); ++i)
        row->AddOption(customFormatName(i), true);
    row->AddOption(editOption(), true);
}

bool CMyPresetPrintOptionPage::OnInitDialog()
{
    const auto grid = [this](int id) {
        CMyPropertyGridCtrl *made = CreatePresetPageGrid(this, id);
        connect(made, &CMyPropertyGridCtrl::propertyChanged, this,
                [this, id](CMyPropertyGridProperty *p) { OnPropertyChanged(id, p); });
        return made;
    };
    m_wndAreaGrid = grid(kAreaGridId);
    m_wndOptionsGrid = grid(kOptionsGridId);
    // Qt layouts stand in for the template: the area grid down the left, the options grid at
    // the top of the middle column, the right third empty.
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(7, 7, 7, 7);
    columns->setSpacing(13);
    auto *middle = new QVBoxLayout;
    middle->addWidget(m_wndOptionsGrid, 155);
    middle->addStretch(167);
    columns->addWidget(m_wndAreaGrid, 165);
    columns->addLayout(middle, 165);
    columns->addStretch(239);
    columns->activate();

    BuildPrintableAreaGroup();
    BuildFullSizePageGroup();
    BuildOptionsGrid();
    // The groups have to be in the grids by now, so this follows the three Build calls.
    SpanPresetPageGroups(*m_wndAreaGrid);
    SpanPresetPageGroups(*m_wndOptionsGrid);
    return true;
}

// Film size i gets the base id 1000 * (i + 1), its X base + 100 and its Y base + 200: for i = 2
// that is 3000, 3100 and 3200. OnAreaGridChanged undoes this arithmetic, so change both together.
// X and Y ids are never whole thousands and so cannot clash with 30000 and 31000 in the same grid.
void CMyPresetPrintOptionPage::BuildPrintableAreaGroup()
{
    if (!m_wndAreaGrid)
        return;
    CMyPropertyGridProperty *root = group(Translate(QStringLiteral("Printable Area")));
    for (int i = 0; i < int(m_areas.FilmSizeIds.size()); ++i) {
        const int base = 1000 * (i + 1);
        auto *film = new CMyPropertyGridProperty(m_areas.FilmSizeIds[i], quintptr(base), false);
        const _FILM_PRINTABLE_AREA_ area = areaOf(i);
        film->AddSubItem(bounded(QStringLiteral("P11 - X mm"), area.X, 0, 1000, base + 100));
        film->AddSubItem(bounded(QStringLiteral("P11 - Y mm"), area.Y, 0, 1000, base + 200));
        root->AddSubItem(film);
    }
    m_wndAreaGrid->AddProperty(root);
}

void CMyPresetPrintOptionPage::BuildFullSizePageGroup()
{
    if (!m_wndAreaGrid)
        return;
    CMyPropertyGridProperty *root = group(Translate(QStringLiteral("Full Size Page")));
    root->AddSubItem(bounded(Translate(QStringLiteral("Overlapped Rows")), m_areas.OverlappedRows, 0, 99, 30000));
    root->AddSubItem(new CMyPropertyGridProperty(Translate(QStringLiteral("White Line for Border")),
                                                 QVariant(m_areas.WhiteLineForBorder != 0), QString(), 31000));
    m_wndAreaGrid->AddProperty(root);
}

// Each format row starts with the first entry of its list. With no standard format its text is
// empty; with no custom format the row shows "Edit", the case EditorListProperty handles itself.
void CMyPresetPrintOptionPage::BuildOptionsGrid()
{
    if (!m_wndOptionsGrid)
        return;
    CMyPropertyGridProperty *root = group(Translate(QStringLiteral("Options")));
    auto *standard
        = new EditorListProperty(Translate(QStringLiteral("Image Display Format")), firstStandardFormat(), 40000);
    fillStandardOptions(standard);
    root->AddSubItem(standard);
    auto *custom
        = new EditorListProperty(Translate(QStringLiteral("Custom Image Display Format")),
                                 m_printer.CustomDisplayFormats.empty() ? editOption() : customFormatName(0), 40010);
    fillCustomOptions(custom);
    root->AddSubItem(custom);
    root->AddSubItem(yesNo(Translate(QStringLiteral("Show Layout Order")), m_printer.ShowLayoutOrder != 0, 40020));
    root->AddSubItem(yesNo(Translate(QStringLiteral("Apply to First Image per Sheet")),
                           m_printer.ApplyToFirstImagePerSheet != 0, 40030));
    root->AddSubItem(yesNo(Translate(QStringLiteral("Show Warning Message While Dragging")),
                           m_printer.ShowWarningWhileDragging != 0, 40040));
    // These choices are left untranslated because OnOptionsGridChanged compares the pick with
    // "White"; if they were translated only here, a pick could stop matching.
    root->AddSubItem(options(Translate(QStringLiteral("Apply White Background in Blank Paper")),
                             m_printer.WhiteBackgroundInBlankPaper ? QStringLiteral("White") : QStringLiteral("Black"),
                             {QStringLiteral("Black"), QStringLiteral("White")}, 40050));
    m_wndOptionsGrid->AddProperty(root);
}

// Both handlers return true for a row that has a parent, so the changed flag is also set when the
// value stayed the same.
bool CMyPresetPrintOptionPage::OnPropertyChanged(int gridId, CMyPropertyGridProperty *property)
{
    bool handled = false;
    if (gridId == kAreaGridId)
        handled = OnAreaGridChanged(property);
    else if (gridId == kOptionsGridId)
        handled = OnOptionsGridChanged(property);
    if (handled)
        SetModified(true);
    return handled;
}

bool CMyPresetPrintOptionPage::OnAreaGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    const int id = int(property->GetData());
    // The grid also reports a refused number put back to its old value: that is no change.
    if (id == 30000) {
        if (intOf(*property) == m_areas.OverlappedRows)
            return true;
        m_areas.OverlappedRows = intOf(*property);
        SetRestartRequired(true);
        return true;
    }
    if (id == 31000) {
        m_areas.WhiteLineForBorder = property->GetValue().toBool() ? 1 : 0;
        SetRestartRequired(true);
        return true;
    }
    const int filmSizes = int(m_areas.FilmSizeIds.size());
    // Undoes the numbering of BuildPrintableAreaGroup: 3200 gives film size 2 and part 200, its Y.
    const int filmSize = id / 1000 - 1;
    const int part = id % 1000;
    // With three film sizes, ids 1001 to 3999 are in range, and of those only X and Y rows go on.
    if (id <= 1000 || id >= 1000 * filmSizes + 1000 || (part != 100 && part != 200))
        return true;
    // The new number is compared with the one in use, which may be a default. Without this test a
    // number put back would fill PrintableAreas with defaults and raise the restart flag.
    const _FILM_PRINTABLE_AREA_ shownArea = areaOf(filmSize);
    if (intOf(*property) == (part == 100 ? shownArea.X : shownArea.Y))
        return true;
    // The list starts empty: the areas before the changed one take their defaults first, so
    // that the i-th entry is the i-th film size's.
    while (int(m_areas.PrintableAreas.size()) <= filmSize)
        m_areas.PrintableAreas.push_back(areaOf(int(m_areas.PrintableAreas.size())));
    // Taken after the loop, as only then is the entry sure to exist. If the list is empty and film
    // size 2 changes, entries 0, 1 and 2 are first added from the defaults, then X or Y of entry 2
    // is overwritten.
    _FILM_PRINTABLE_AREA_ &area = *std::next(m_areas.PrintableAreas.begin(), filmSize);
    (part == 100 ? area.X : area.Y) = intOf(*property);
    SetRestartRequired(true);
    return true;
}

bool CMyPresetPrintOptionPage::OnOptionsGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    const QString value = textOf(*property);
    const bool edit = value.compare(editOption(), Qt::CaseInsensitive) == 0;
    switch (int(property->GetData())) {
    case 40000:
        if (!edit)
            return true; // a standard format is only shown, not chosen
        if (EditStandardDisplayFormats(this, m_printer.StandardDisplayFormats)) {
            fillStandardOptions(property);
            SetRestartRequired(true);
        }
        // Done whether or not the editor returned true, so that "Edit" does not stay as the row's
        // value; the options are refilled before it.
        property->SetValue(firstStandardFormat());
        return true;
    case 40010: {
        if (!edit)
            return true;
        bool changed = false;
        // A true result refills the options, but the restart flag is raised only if the editor
        // also reports a change.
        if (EditCustomDisplayFormats(this, m_printer.CustomDisplayFormats, &changed)) {
            if (changed)
                SetRestartRequired(true);
            fillCustomOptions(property);
        }
        // With no custom format left the row shows "Edit", and the next pick of it gets here
        // through EditorListProperty::OnUpdateValue.
        property->SetValue(m_printer.CustomDisplayFormats.empty() ? editOption() : customFormatName(0));
        return true;
    }
    // From here on a pick is stored without raising the restart flag, unlike changes to formats
    // and areas.
    case 40020:
        m_printer.ShowLayoutOrder = value == QStringLiteral("Yes") ? 1 : 0;
        return true;
    case 40030:
        m_printer.ApplyToFirstImagePerSheet = value == QStringLiteral("Yes") ? 1 : 0;
        return true;
    case 40040:
        m_printer.ShowWarningWhileDragging = value == QStringLiteral("Yes") ? 1 : 0;
        return true;
    case 40050:
        m_printer.WhiteBackgroundInBlankPaper = value == QStringLiteral("White") ? 1 : 0;
        return true;
    default:
        return true;
    }
}
