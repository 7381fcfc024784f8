/*
 * Shows a record of study list options in one property grid and writes edits back into it. On
 * first show the grid is made and filled with nested groups: text colours by study state, then
 * automatic refresh and the search period. Each field's row carries its own data number; the
 * change handler uses it to choose the field, so a number changed in the building code has to
 * change there too. Colours are translated in both directions between the stored marker for the
 * default and the colour on screen.
 */
#include "dialogs/settings/my_preset_study_list_option_page.h"

// Qt
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "dialogs/settings/style_page_properties.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "ui/preset_page_grid.h"

using namespace style_property;

namespace {

// Stored in a colour field in place of a colour. A COLORREF keeps its top byte at 0, so no picked
// colour equals it.
constexpr std::uint32_t kUseDefault = 0xFFFFFFFF;

} // namespace

CMyPresetStudyListOptionPage::CMyPresetStudyListOptionPage(QWidget *parent)
    : CMyPropertyPage(451, 0, parent)
{ }

CMyPresetStudyListOptionPage::~CMyPresetStudyListOptionPage() = default;

bool CMyPresetStudyListOptionPage::OnInitDialog()
{
    m_wndGrid = CreatePresetPageGrid(this, kGridId);
    connect(m_wndGrid, &CMyPropertyGridCtrl::propertyChanged, this,
            [this](CMyPropertyGridProperty *p) { OnPropertyChanged(kGridId, p); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->addWidget(m_wndGrid);
    layout->activate();
    BuildGrid();
    return true;
}

void CMyPresetStudyListOptionPage::BuildGrid()
{
    if (!m_wndGrid)
        return;
    // The stored marker is shown as kDefaultColor, other values as they are: 0x000000FF shows pure
    // red. OnGridChanged() does the reverse.
    const auto colour = [this](const char *label, std::uint32_t value, int id) {
        return color(Translate(QString::fromLatin1(label)), value == kUseDefault ? kDefaultColor : value, kDefaultColor,
                     id);
    };
    CMyPropertyGridProperty *highlight = group(Translate(QStringLiteral("Highlight Text Color")));
    CMyPropertyGridProperty *status = group(Translate(QStringLiteral("Study Status")));
    // language table: begin
    status->AddSubItem(colour("Unread", m_options.UnreadColor, 1000));
    status->AddSubItem(colour("Read", m_options.ReadColor, 1010));
    status->AddSubItem(colour("Read (*)", m_options.ReadStarColor, 1020));
    status->AddSubItem(colour("Printed", m_options.PrintedColor, 1030));
    highlight->AddSubItem(status);
    CMyPropertyGridProperty *verification = group(Translate(QStringLiteral("Verification")));
    verification->AddSubItem(colour("Unverified", m_options.UnverifiedColor, 2000));
    verification->AddSubItem(colour("Verified", m_options.VerifiedColor, 2010));
    // language table: end
    highlight->AddSubItem(verification);
    m_wndGrid->AddProperty(highlight);

    CMyPropertyGridProperty *database = group(Translate(QStringLiteral("Database Study List")));
    CMyPropertyGridProperty *refresh = group(Translate(QStringLiteral("Automatic Refresh")));
    refresh->AddSubItem(yesNo(Translate(QStringLiteral("Enable Automatic Refresh")), m_options.AutoRefresh != 0, 3000));
    // The interval row is given the range 1 to 60 seconds and can be edited only while automatic
    // refresh is on; case 3000 in OnGridChanged() keeps that up after a change.
    CMyPropertyGridProperty *interval
        = number(Translate(QStringLiteral("Refresh Interval (sec.)")), m_options.RefreshInterval, 1, 60, 3010);
    interval->Enable(m_options.AutoRefresh != 0);
    refresh->AddSubItem(interval);
    database->AddSubItem(refresh);
    CMyPropertyGridProperty *date = group(Translate(QStringLiteral("Study Date")));
    // A period index outside the names (a damaged record) shows nothing until one is picked.
    date->AddSubItem(options(Translate(QStringLiteral("Search Period")),
                             m_options.SearchPeriods.value(m_options.SearchPeriodIndex), m_options.SearchPeriods,
                             4000));
    database->AddSubItem(date);
    m_wndGrid->AddProperty(database);
    SpanPresetPageGroups(*m_wndGrid);
}

// The modified flag is set only after the handler has accepted the row, so a refused change leaves
// the page as it was.
bool CMyPresetStudyListOptionPage::OnPropertyChanged(int gridId, CMyPropertyGridProperty *property)
{
    if (gridId != kGridId || !OnGridChanged(property))
        return false;
    SetModified(true);
    return true;
}

bool CMyPresetStudyListOptionPage::OnGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    // The colour cases only choose the field; the conversion is then done once, below the switch.
    // The pointer stays null for the other rows, which store their values in their own case.
    std::uint32_t *colourField = nullptr;
    switch (int(property->GetData())) {
    case 1000:
        colourField = &m_options.UnreadColor;
        break;
    case 1010:
        colourField = &m_options.ReadColor;
        break;
    case 1020:
        colourField = &m_options.ReadStarColor;
        break;
    case 1030:
        colourField = &m_options.PrintedColor;
        break;
    case 2000:
        colourField = &m_options.UnverifiedColor;
        break;
    case 2010:
        colourField = &m_options.VerifiedColor;
        break;
    case 3000:
        m_options.AutoRefresh = isYes(*property) ? 1 : 0;
        // Looked up by its data number, so the nesting of the groups does not matter here.
        if (CMyPropertyGridProperty *interval = m_wndGrid->FindItemByData(3010))
            interval->Enable(m_options.AutoRefresh != 0);
        break;
    case 3010:
        m_options.RefreshInterval = intOf(*property);
        break;
    case 4000: {
        // Case is ignored; a text that is no known period leaves the stored index alone.
        const int found = indexIn(m_options.SearchPeriods, textOf(*property), Qt::CaseInsensitive);
        if (found >= 0)
            m_options.SearchPeriodIndex = found;
        break;
    }
    default:
        break;
    }
    // For example, a picked kDefaultColor is stored as 0xFFFFFFFF, while 0x000000FF is stored
    // unchanged.
    if (colourField) {
        // White is what the list shows for "default" anyway: store it as the default.
        const COLORREF picked = colorOf(*property);
        *colourField = picked == kDefaultColor ? kUseDefault : picked;
    }
    return true;
}
