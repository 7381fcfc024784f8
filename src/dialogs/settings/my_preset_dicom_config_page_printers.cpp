// The printer list of the DICOM configuration page: the print SCP, the local print SCU and the
// printer format of each printer.
#include "dialogs/settings/my_preset_dicom_config_page.h"

// Qt
#include <QComboBox>
// std
#include <algorithm>
#include <iterator>
// Local
#include "app/process_objects.h"
#include "dialogs/settings/style_page_properties.h"
#include "platform/message_box_service.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "ui/preset_page_grid.h"

namespace {

// The eleven settings of a printer format, in the order of the record's use switches. A text
// setting has a field; the two densities have an integer.
struct FormatRow {
    // The untranslated text, which serves as the key for Translate when the group is built.
    const char *label;
    // The id of the "Use" row. The value row has this id plus 100, so ids in the table must leave
    // that number free.
    int useId;
    // Null for the densities. Exactly one of the two member pointers is set in each table entry,
    // and code tests this one to choose between them.
    QString _PRINTER_CONFIG_::*text;
    // Null for the text settings.
    int _PRINTER_CONFIG_::*number;
};

// language table: begin
const FormatRow kFormatRows[] = {
    {"Size", 3000, &_PRINTER_CONFIG_::FilmSize, nullptr},
    {"Orientation", 3200, &_PRINTER_CONFIG_::Orientation, nullptr},
    {"Display Format", 3400, &_PRINTER_CONFIG_::DisplayFormat, nullptr},
    {"Medium Type", 3600, &_PRINTER_CONFIG_::MediumType, nullptr},
    {"Film Destination", 3800, &_PRINTER_CONFIG_::FilmDestination, nullptr},
    {"Priority", 4000, &_PRINTER_CONFIG_::Priority, nullptr},
    {"Trim", 4200, &_PRINTER_CONFIG_::Trim, nullptr},
    {"Magnification Type", 4400, &_PRINTER_CONFIG_::MagnificationType, nullptr},
    {"Request Resolution", 4600, &_PRINTER_CONFIG_::RequestResolution, nullptr},
    {"Min Density", 4800, nullptr, &_PRINTER_CONFIG_::MinDensity},
    {"Max Density", 5000, nullptr, &_PRINTER_CONFIG_::MaxDensity},
};
// language table: end

// The use switch of a row in the record: the switches follow the record's field order (film
// size … requested resolution), the densities before the last two.
int useIndex(int useId)
{
    // The table shows magnification and resolution before the densities, but the switches do not.
    // Minimum density, 4800, has switch 7, maximum density, 5000, has 8, and magnification, 4400,
    // has 9. An id not listed here would give 11, one past the last switch, so a new format row
    // must be added here too.
    static const int order[] = {3000, 3200, 3400, 3600, 3800, 4000, 4200, 4800, 5000, 4400, 4600};
    return int(std::distance(std::begin(order), std::find(std::begin(order), std::end(order), useId)));
}

// Null tells the caller that the id belongs to no "Use" row; OnPrinterGridChanged then tries it as
// a value row.
const FormatRow *rowByUseId(int id)
{
    for (const FormatRow &row : kFormatRows)
        if (row.useId == id)
            return &row;
    return nullptr;
}

// Reverses the offset of 100: value row 3100 leads to the setting 3000. Use ids are 200 apart, so
// the two kinds of id cannot collide.
const FormatRow *rowByValueId(int id)
{
    return rowByUseId(id - 100);
}

// The options a text setting offers, from the page's option set.
QStringList formatOptions(const _PRINTER_CONFIG_SET_ &set, int useId)
{
    switch (useId) {
    case 3000: return set.FilmSizeIds;
    case 3200: return set.OrientationIds;
    case 3400: {
        // The standard layouts come first, then the custom ones by alias, where an alias "A" is
        // offered as "CUSTOM\A". Empty custom entries are skipped. The list is built anew on each
        // call, so it follows the current option set.
        QStringList formats;
        for (const _COMMON_IMAGE_LAYOUT_DATA_ &format : set.StandardDisplayFormats)
            formats << format.ToDisplayFormat();
        for (const auto &custom : set.CustomDisplayFormats)
            if (custom)
                formats << QStringLiteral("CUSTOM\\%1").arg(custom->Alias);
        return formats;
    }
    case 3600: return set.MediumTypes;
    case 3800: return set.FilmDestinations;
    case 4000: return set.Priorities;
    case 4200: return set.YesNo;
    case 4400: return set.MagnificationTypes;
    case 4600: return set.Resolutions;
    default: return {};
    }
}

// The id becomes the row's data, by which OnPrinterGridChanged finds the field. A maxLength of 0
// leaves the length unlimited.
CMyPropertyGridProperty *textRow(const QString &label, const QString &value, int id, int maxLength = 0)
{
    auto *row = new CMyPropertyGridProperty(label, value, QString(), quintptr(id));
    if (maxLength > 0)
        row->SetMaxTextLength(maxLength);
    return row;
}

// Serves both the printer's port and the local one; the range is that of a 16-bit port number.
CMyPropertyGridProperty *portRow(const QString &label, int value, int id)
{
    auto *row = new CMyPropertyGridProperty(label, QVariant(value), QString(), quintptr(id));
    row->EnableSpinControl(true, 0, 65535);
    return row;
}

// A density: a number from 0 to 10000 that refuses others with the bounded number's message.
class DensityRow : public CBoundedNumberSubProp {
public:
    DensityRow(const QString &label, int value, int id)
        : CBoundedNumberSubProp(label, QVariant(value), 0, 10000)
    {
        // The base constructor is given no id, so it is set here. Without it neither the change
        // handler nor FindItemByData could recognise the density row.
        m_data = quintptr(id);
    }
};

} // namespace

void CMyPresetDICOMConfigPage::FillPrinterCombo()
{
    if (!m_comboPrinter)
        return;
    m_comboPrinter->clear();
    for (const _PRINTER_CONFIG_ &printer : m_printers)
        m_comboPrinter->addItem(printer.Alias);
    // An index of -1 or one beyond the entries means no printer is chosen. The combo is then
    // disabled and the working record is left as it was.
    if (m_nPrinterIndex < 0 || m_nPrinterIndex >= m_comboPrinter->count()) {
        m_comboPrinter->setEnabled(false);
        return;
    }
    m_comboPrinter->setCurrentIndex(m_nPrinterIndex);
    OnPrinterSelChange();
}

void CMyPresetDICOMConfigPage::OnPrinterSelChange()
{
    const int index = m_comboPrinter ? m_comboPrinter->currentIndex() : -1;
    if (index < 0)
        return;
    ShowPrinter(index);
}

void CMyPresetDICOMConfigPage::ShowPrinter(int index)
{
    // Protects std::next from stepping outside the list.
    if (index < 0 || index >= int(m_printers.size()))
        return;
    // Grid edits go to this copy, so the list entry stays unchanged until OnPrinterSave.
    m_workPrinter = *std::next(m_printers.begin(), index);
    m_pShownPrinter = &m_workPrinter;
    // The three build methods only append, so the grid must be emptied before them. Their order is
    // the order of the groups on screen, and the spanning comes last because it needs all three in
    // place.
    m_wndPrinterGrid->RemoveAll();
    m_nPrinterIndex = index;
    BuildPrintScpGroup();
    BuildPrintScuGroup();
    BuildPrinterFormatGroup();
    SpanPresetPageGroups(*m_wndPrinterGrid);
}

void CMyPresetDICOMConfigPage::BuildPrintScpGroup()
{
    if (!m_pShownPrinter || !m_wndPrinterGrid)
        return;
    const _PRINTER_CONFIG_ &printer = *m_pShownPrinter;
    CMyPropertyGridProperty *scp = style_property::group(Translate(QStringLiteral("Print SCP")));
    CMyPropertyGridProperty *alias = textRow(Translate(QStringLiteral("Alias")), printer.Alias, 1000);
    // Locked because OnPrinterSave finds the stored printer by its alias.
    alias->AllowEdit(false);
    scp->AddSubItem(alias);
    scp->AddSubItem(textRow(Translate(QStringLiteral("AETitle")), printer.AETitle, 1100, 16));
    scp->AddSubItem(textRow(Translate(QStringLiteral("Host Name")), printer.HostName, 1200));
    scp->AddSubItem(portRow(Translate(QStringLiteral("Port")), printer.Port, 1300));
    scp->AddSubItem(textRow(Translate(QStringLiteral("Description")), printer.Description, 1400));
    m_wndPrinterGrid->AddProperty(scp);
}

void CMyPresetDICOMConfigPage::BuildPrintScuGroup()
{
    if (!m_pShownPrinter || !m_wndPrinterGrid)
        return;
    const _PRINTER_CONFIG_ &printer = *m_pShownPrinter;
    // These are the calling side's own title, host and port. They are kept with each printer, so
    // two printers can use different ones. Their ids start at 2000 to stay apart from the print
    // SCP rows.
    CMyPropertyGridProperty *scu = style_property::group(Translate(QStringLiteral("Print SCU")));
    scu->AddSubItem(textRow(Translate(QStringLiteral("AETitle")), printer.ScuAETitle, 2000, 16));
    scu->AddSubItem(textRow(Translate(QStringLiteral("Host Name")), printer.ScuHostName, 2100));
    scu->AddSubItem(portRow(Translate(QStringLiteral("Port")), printer.ScuPort, 2200));
    m_wndPrinterGrid->AddProperty(scu);
}

void CMyPresetDICOMConfigPage::BuildPrinterFormatGroup()
{
    if (!m_pShownPrinter || !m_wndPrinterGrid)
        return;
    const _PRINTER_CONFIG_ &printer = *m_pShownPrinter;
    CMyPropertyGridProperty *format = style_property::group(Translate(QStringLiteral("Printer Format")));
    const QString valueLabel = Translate(QStringLiteral("Value"));
    // Each table entry becomes a subgroup with two rows, "Use" and "Value", so a setting is added
    // to the grid through the table, together with its switch position and options.
    for (const FormatRow &entry : kFormatRows) {
        CMyPropertyGridProperty *setting = style_property::group(Translate(QString::fromLatin1(entry.label)));
        // The switch position comes from useIndex, as the table order differs from the order of
        // the switches.
        const bool used = printer.UseFlags[useIndex(entry.useId)] != 0;
        setting->AddSubItem(style_property::options(Translate(QStringLiteral("Use")),
                                                    used ? QStringLiteral("Yes") : QStringLiteral("No"),
                                                    {QStringLiteral("Yes"), QStringLiteral("No")}, entry.useId));
        CMyPropertyGridProperty *value = nullptr;
        if (entry.text) {
            // A copied printer keeps a text that is none of the options.
            value = new CMyPropertyGridProperty(valueLabel, printer.*entry.text, valueLabel,
                                                quintptr(entry.useId + 100));
            // The options are offered in addition to the current text, and the row does not take
            // typed text, so a new value has to come from the list.
            for (const QString &option : formatOptions(m_printerOptions, entry.useId))
                value->AddOption(option, true);
            value->AllowEdit(false);
        } else {
            // The density's id follows the same plus 100 rule as the text values, so one lookup
            // handles both kinds.
            value = new DensityRow(valueLabel, printer.*entry.number, entry.useId + 100);
            value->EnableSpinControl(true, 0, 10000);
            // The minimum is only stepped; the maximum may be typed, within its bounds.
            value->SetSpinOnly(entry.useId == 4800);
        }
        // A setting that is not used shows its value greyed out; the value itself stays in the
        // record.
        value->Enable(used);
        setting->AddSubItem(value);
        setting->setExpanded(true);
        format->AddSubItem(setting);
    }
    m_wndPrinterGrid->AddProperty(format);
}

bool CMyPresetDICOMConfigPage::OnPrinterGridChanged(CMyPropertyGridProperty *property)
{
    // Group headings at the top level have no parent and stand for no field.
    if (!property || !property->GetParent())
        return false;
    if (m_pShownPrinter) {
        _PRINTER_CONFIG_ &printer = *m_pShownPrinter;
        const QVariant value = property->GetValue();
        const int id = int(property->GetData());
        // The fixed ids of the two connection groups are matched here; the format ids from 3000 on
        // are resolved through the table in the default branch.
        switch (id) {
        case 1000: printer.Alias = value.toString(); break;
        case 1100: printer.AETitle = value.toString(); break;
        case 1200: printer.HostName = value.toString(); break;
        case 1300: printer.Port = value.toInt(); break;
        case 1400: printer.Description = value.toString(); break;
        case 2000: printer.ScuAETitle = value.toString(); break;
        case 2100: printer.ScuHostName = value.toString(); break;
        case 2200: printer.ScuPort = value.toInt(); break;
        default:
            if (rowByUseId(id)) {
                const bool on = value.toString() == QLatin1String("Yes");
                // Stored as 1 or 0, at the position that useIndex gives for this row.
                printer.UseFlags[useIndex(id)] = on ? 1 : 0;
                // Keeps the neighbouring value row in step: switching 3000 to "No" greys out 3100.
                // The value is not cleared, so switching back to "Yes" brings it back into use.
                if (CMyPropertyGridProperty *valueRow = m_wndPrinterGrid->FindItemByData(quintptr(id + 100)))
                    valueRow->Enable(on);
            } else if (const FormatRow *setting = rowByValueId(id)) {
                // Writes through the member pointer of the table entry, text or integer, so no
                // separate case per setting is needed.
                if (setting->text)
                    printer.*setting->text = value.toString();
                else
                    printer.*setting->number = value.toInt();
            }
            break;
        }
    }
    SetSaveRed(kPrinters, true);
    return true;
}

void CMyPresetDICOMConfigPage::OnPrinterAdd()
{
    // Checked before the dialog opens; the thirtieth printer is still accepted, the next one is
    // refused.
    if (int(m_printers.size()) >= kMaxListCount) {
        platform::messageBox(Translate(QStringLiteral("Cannot add anymore.")),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return;
    }
    QString alias, copySource;
    if (!AskNewItem(Aliases(kPrinters), alias, copySource))
        return;
    _PRINTER_CONFIG_ printer;
    if (copySource.compare(QStringLiteral("None"), Qt::CaseInsensitive) != 0) {
        // A named source is looked up ignoring case. If none matches, the new printer keeps the
        // record's own defaults.
        const auto source = std::find_if(m_printers.begin(), m_printers.end(), [&copySource](const _PRINTER_CONFIG_ &p) {
            return p.Alias.compare(copySource, Qt::CaseInsensitive) == 0;
        });
        if (source != m_printers.end())
            printer = *source;
    } else {
        // For "None" the new printer starts from the option set's template, where a new node would
        // start from plain record defaults.
        printer = m_printerOptions.PrinterTemplate;
    }
    // Set last, because both the copy and the template bring an alias of their own.
    printer.Alias = alias;
    m_printers.push_back(printer);
    if (m_comboPrinter) {
        m_comboPrinter->addItem(alias);
        // The new printer is last in both the list and the combo, so this index fits both.
        // OnPrinterSelChange then loads it into the working record and the grid.
        m_nPrinterIndex = m_comboPrinter->count() - 1;
        m_comboPrinter->setCurrentIndex(m_nPrinterIndex);
        OnPrinterSelChange();
        m_comboPrinter->setEnabled(m_comboPrinter->count() > 0);
    }
    SetSaveRed(kPrinters, true);
    SetRestartRequired(true);
}

void CMyPresetDICOMConfigPage::OnPrinterDelete()
{
    const int index = m_comboPrinter ? m_comboPrinter->currentIndex() : -1;
    if (index < 0 || index >= int(m_printers.size()))
        return;
    m_printers.erase(std::next(m_printers.begin(), index));
    m_wndPrinterGrid->RemoveAll();
    // Worked out from the size after the erase. Of three printers, deleting index 1 keeps 1,
    // deleting index 2 gives 1; deleting a sole printer leaves -1.
    m_nPrinterIndex = -1;
    // The printer that followed takes the place; after the last one, the one before it.
    if (index < int(m_printers.size()))
        m_nPrinterIndex = index;
    else if (index - 1 >= 0 && index - 1 < int(m_printers.size()))
        m_nPrinterIndex = index - 1;
    // Removed after the list entry, so that combo rows and list positions match again before
    // ShowPrinter uses the new index.
    m_comboPrinter->removeItem(index);
    if (m_nPrinterIndex >= 0) {
        // The index is passed directly, so what is shown does not depend on the row the combo
        // moved to by itself when the item was removed.
        ShowPrinter(m_nPrinterIndex);
        m_comboPrinter->setCurrentIndex(m_nPrinterIndex);
    }
    // With no printer left the grid is emptied and repainted, and the combo stays disabled until
    // OnPrinterAdd enables it.
    if (m_comboPrinter->count() == 0) {
        m_wndPrinterGrid->RemoveAll();
        m_wndPrinterGrid->viewport()->update();
        m_comboPrinter->setEnabled(false);
    } else {
        m_comboPrinter->setEnabled(true);
    }
    SetSaveRed(kPrinters, true);
    SetRestartRequired(true);
}

void CMyPresetDICOMConfigPage::OnPrinterSave()
{
    if (m_pShownPrinter) {
        // The search goes by alias, so the first match receives the whole working record, switches
        // and format values included.
        const auto stored = std::find_if(m_printers.begin(), m_printers.end(), [this](const _PRINTER_CONFIG_ &p) {
            return p.Alias.compare(m_pShownPrinter->Alias, Qt::CaseInsensitive) == 0;
        });
        if (stored != m_printers.end()) {
            *stored = *m_pShownPrinter;
            SetRestartRequired(true);
        }
    }
    SetSaveRed(kPrinters, false);
}
