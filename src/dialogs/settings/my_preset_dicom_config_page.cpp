/*
 * Builds the DICOM settings page from four framed sections: printers, storage nodes,
 * query/retrieve nodes and miscellaneous options. OnInitDialog creates and connects the controls,
 * then fills them from the page's data members. The grids all report to OnPropertyChanged, which
 * picks the section's handler by the grid pointer and marks the page modified when the handler
 * returns true. Frames and button rows are found by index, so the section order has to be the same
 * in every array and in kPrinters, kStorage and kQr.
 */
#include "dialogs/settings/my_preset_dicom_config_page.h"

// Qt
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/my_common_item_add_dlg.h"
#include "dialogs/settings/style_page_properties.h"
#include "platform/message_box_service.h"
#include "ui/k_color_group_box.h"
#include "ui/my_global_data.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "ui/preset_page_grid.h"

namespace {

// In section order, the same as m_frames: printers, storage, query/retrieve, miscellaneous.
constexpr int kFrameIds[4] = {1075, 1076, 1077, 1078};
// Echo, Add, Delete, Save of the printers, the storage and the query/retrieve nodes.
constexpr int kButtonIds[3][4] = {{1016, 1047, 1049, 1009}, {1056, 1050, 1052, 1010}, {1057, 1053, 1055, 1012}};
constexpr int kPrinterGridId = 1063;
constexpr int kStorageGridId = 1008;
constexpr int kQrGridId = 1011;
constexpr int kLocalGridId = 1013;

QComboBox *makeCombo(QWidget *parent, int id)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("id%1").arg(id));
    return combo;
}

} // namespace

CMyPresetDICOMConfigPage::CMyPresetDICOMConfigPage(QWidget *parent)
    : CMyPropertyPage(385, 0, parent)
{ }

CMyPresetDICOMConfigPage::~CMyPresetDICOMConfigPage() = default;

// The order matters: frames come first as parents, then combos, buttons and grids, then the
// connections, and the data last, since the fill methods need the finished controls.
bool CMyPresetDICOMConfigPage::OnInitDialog()
{
    // The template's four sections: printers down the left, storage across the top right, the
    // query/retrieve nodes and the miscellaneous options side by side below it.
    auto *page = new QGridLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->setHorizontalSpacing(16);
    page->setVerticalSpacing(10);
    QVBoxLayout *bodies[4];
    for (int i = 0; i < 4; ++i) {
        m_frames[i] = new KColorGroupBox(this);
        m_frames[i]->setObjectName(QStringLiteral("id%1").arg(kFrameIds[i]));
        bodies[i] = new QVBoxLayout(m_frames[i]);
    }
    // Arguments are row, column, row span and column span: the printers take column 0 over both
    // rows, storage takes columns 1 and 2 of the top row, and the last two share the bottom row.
    page->addWidget(m_frames[0], 0, 0, 2, 1);
    page->addWidget(m_frames[1], 0, 1, 1, 2);
    page->addWidget(m_frames[2], 1, 1);
    page->addWidget(m_frames[3], 1, 2);
    page->setColumnStretch(0, 1);
    page->setColumnStretch(1, 1);
    page->setColumnStretch(2, 1);
    // Stretch factors are proportions, not pixels: of 315 parts of height the top row gets 169 and
    // the bottom row 146, as far as the contents' minimum sizes allow.
    page->setRowStretch(0, 169);
    page->setRowStretch(1, 146);

    m_comboPrinter = makeCombo(m_frames[0], 1048);
    m_comboStorage = makeCombo(m_frames[1], 1051);
    m_comboQr = makeCombo(m_frames[2], 1054);
    QHBoxLayout *buttonRows[3];
    for (int list = 0; list < 3; ++list) {
        buttonRows[list] = new QHBoxLayout;
        for (int b = 0; b < 4; ++b) {
            auto *button = new QPushButton(m_frames[list]);
            button->setObjectName(QStringLiteral("id%1").arg(kButtonIds[list][b]));
            // Push buttons inside a dialog are auto-default in Qt, so Enter in another control
            // could press one of these; switched off here.
            button->setAutoDefault(false);
            buttonRows[list]->addWidget(button);
            m_buttons[list][b] = button;
        }
    }
    // The storage section has its choice and buttons on one line; the others stack them.
    bodies[0]->addWidget(m_comboPrinter);
    bodies[0]->addLayout(buttonRows[0]);
    auto *storageTop = new QHBoxLayout;
    storageTop->addWidget(m_comboStorage, 1);
    storageTop->addLayout(buttonRows[1]);
    bodies[1]->addLayout(storageTop);
    bodies[2]->addWidget(m_comboQr);
    bodies[2]->addLayout(buttonRows[2]);

    // Every change the grids report goes through one dispatch.
    const auto makeGrid = [this](int section, int id) {
        CMyPropertyGridCtrl *grid = CreatePresetPageGrid(m_frames[section], id);
        // The lambda holds the grid pointer by value, so the dispatch can tell which grid sent the
        // change.
        connect(grid, &CMyPropertyGridCtrl::propertyChanged, this,
                [this, grid](CMyPropertyGridProperty *p) { OnPropertyChanged(grid, p); });
        return grid;
    };
    // The members are set only after the grid is connected. A change reported before that would
    // match no member in OnPropertyChanged and be ignored.
    m_wndPrinterGrid = makeGrid(0, kPrinterGridId);
    m_wndStorageGrid = makeGrid(1, kStorageGridId);
    m_wndQrGrid = makeGrid(2, kQrGridId);
    m_wndLocalGrid = makeGrid(3, kLocalGridId);
    bodies[0]->addWidget(m_wndPrinterGrid, 1);
    bodies[1]->addWidget(m_wndStorageGrid, 1);
    bodies[2]->addWidget(m_wndQrGrid, 1);
    bodies[3]->addWidget(m_wndLocalGrid, 1);

    // The sections take the standard system colours, as the grids do.
    const QColor title = CMyGlobalData::GetSysColor(COLOR_BTNTEXT);
    const QColor border = CMyGlobalData::GetSysColor(COLOR_ACTIVEBORDER);
    const QColor background = CMyGlobalData::GetSysColor(COLOR_WINDOW);
    for (KColorGroupBox *frame : m_frames) {
        frame->SetTextColor(title);
        frame->SetBorderColor(border);
        frame->SetBackgroundColor(background);
    }
    // So are the buttons: Save's black must stand on a light face, not the program's dark one.
    for (auto &row : m_buttons)
        for (QPushButton *button : row) {
            // The palette is fetched, changed and set back as a whole, which leaves its other
            // colours as they were.
            QPalette palette = button->palette();
            palette.setColor(QPalette::Button, CMyGlobalData::GetSysColor(COLOR_BTNFACE));
            palette.setColor(QPalette::ButtonText, CMyGlobalData::GetSysColor(COLOR_BTNTEXT));
            button->setPalette(palette);
        }

    // activated fires only when the user picks an entry, unlike currentIndexChanged, so filling
    // the combos from code does not run these handlers.
    connect(m_comboPrinter, &QComboBox::activated, this, [this] { OnPrinterSelChange(); });
    connect(m_comboStorage, &QComboBox::activated, this, [this] { OnStorageSelChange(); });
    connect(m_comboQr, &QComboBox::activated, this, [this] { OnQrSelChange(); });
    connect(m_buttons[kPrinters][1], &QPushButton::clicked, this, &CMyPresetDICOMConfigPage::OnPrinterAdd);
    connect(m_buttons[kPrinters][2], &QPushButton::clicked, this, &CMyPresetDICOMConfigPage::OnPrinterDelete);
    connect(m_buttons[kPrinters][3], &QPushButton::clicked, this, &CMyPresetDICOMConfigPage::OnPrinterSave);
    connect(m_buttons[kStorage][1], &QPushButton::clicked, this, &CMyPresetDICOMConfigPage::OnStorageAdd);
    connect(m_buttons[kStorage][2], &QPushButton::clicked, this, &CMyPresetDICOMConfigPage::OnStorageDelete);
    connect(m_buttons[kStorage][3], &QPushButton::clicked, this, &CMyPresetDICOMConfigPage::OnStorageSave);
    connect(m_buttons[kQr][1], &QPushButton::clicked, this, &CMyPresetDICOMConfigPage::OnQrAdd);
    connect(m_buttons[kQr][2], &QPushButton::clicked, this, &CMyPresetDICOMConfigPage::OnQrDelete);
    connect(m_buttons[kQr][3], &QPushButton::clicked, this, &CMyPresetDICOMConfigPage::OnQrSave);
    // The "Echo" buttons have nothing to reach: no network service.

    SetControlTexts();
    // The miscellaneous grid has no combo or buttons and shows a single set of values, so it is
    // built directly; the other three sections start from their combos.
    BuildLocalScuGrid();
    FillPrinterCombo();
    FillStorageCombo();
    FillQrCombo();
    return true;
}

// Before the first show there are no frames or buttons, and the call does nothing. One frame is
// enough to test, because OnInitDialog makes them all together with the buttons.
void CMyPresetDICOMConfigPage::SetControlTexts()
{
    if (!m_frames[0])
        return;
    m_frames[0]->SetTitle(Translate(QStringLiteral("Print SCP")));
    m_frames[1]->SetTitle(Translate(QStringLiteral("Storage SCP")));
    m_frames[2]->SetTitle(Translate(QStringLiteral("Query/Retrieve SCP")));
    m_frames[3]->SetTitle(Translate(QStringLiteral("Miscellaneous Options")));
    const QString texts[4] = {Translate(QStringLiteral("Echo")), Translate(QStringLiteral("Add")),
                              Translate(QStringLiteral("Delete")), Translate(QStringLiteral("Save"))};
    for (auto &row : m_buttons)
        for (int b = 0; b < 4; ++b)
            row[b]->setText(texts[b]);
}

// The test for a null grid matters before the first show: the members are null then too, and a
// null argument would otherwise match the printer grid.
bool CMyPresetDICOMConfigPage::OnPropertyChanged(CMyPropertyGridCtrl *grid, CMyPropertyGridProperty *property)
{
    bool handled = false;
    if (grid && grid == m_wndPrinterGrid)
        handled = OnPrinterGridChanged(property);
    else if (grid && grid == m_wndStorageGrid)
        handled = OnStorageGridChanged(property);
    else if (grid && grid == m_wndQrGrid)
        handled = OnQrGridChanged(property);
    else if (grid && grid == m_wndLocalGrid)
        handled = OnLocalScuGridChanged(property);
    if (handled)
        SetModified(true);
    return handled;
}

// Sets the caption colour of a list's Save button and notes the state in m_saveRed. The state is
// recorded even while the button does not exist yet. Black is set explicitly rather than restored,
// so the face behind it has to be light.
void CMyPresetDICOMConfigPage::SetSaveRed(int list, bool red)
{
    m_saveRed[list] = red;
    QPushButton *save = m_buttons[list][3];
    if (!save)
        return;
    QPalette palette = save->palette();
    palette.setColor(QPalette::ButtonText, red ? QColor(255, 0, 0) : QColor(0, 0, 0));
    save->setPalette(palette);
    // repaint draws at once, while update would wait for the event loop.
    save->repaint();
}

// Gives the aliases in stored order, so a position here is also the position in the underlying
// list. A value other than kPrinters or kStorage reads the query/retrieve nodes.
QStringList CMyPresetDICOMConfigPage::Aliases(int list) const
{
    QStringList aliases;
    if (list == kPrinters) {
        for (const _PRINTER_CONFIG_ &printer : m_printers)
            aliases << printer.Alias;
        return aliases;
    }
    for (const _DICOM_SCP_ &node : list == kStorage ? m_storageNodes.Nodes : m_qrNodes.Nodes)
        aliases << node.Alias;
    return aliases;
}

// Asks for the alias of a new item and the item to copy from; the existing aliases go in for the
// duplicate check. On cancel it returns false and leaves both output strings untouched.
bool CMyPresetDICOMConfigPage::AskNewItem(const QStringList &aliases, QString &alias, QString &copySource)
{
    CMyCommonItemAddDlg dialog;
    dialog.SetItemList(aliases);
    dialog.SetCheckDuplicates(true);
    dialog.SetApplyDefaultFont(true);
    if (dialog.DoModal() != platform::IDOK)
        return false;
    alias = dialog.GetAlias();
    copySource = dialog.GetCopySource();
    return true;
}

// --- The program's own application entity ---------------------------------------------------------

void CMyPresetDICOMConfigPage::BuildLocalScuGrid()
{
    // The grid exists only after the first show. Old rows are removed below before new ones are
    // added, so the method can be run again to show changed values.
    if (!m_wndLocalGrid)
        return;
    m_wndLocalGrid->RemoveAll();
    CMyPropertyGridProperty *local = style_property::group(Translate(QStringLiteral("Local SCU")));
    // The last argument is the row's data id. OnLocalScuGridChanged switches on the same numbers,
    // so a new row needs an id here and a case there.
    auto *title = new CMyPropertyGridProperty(Translate(QStringLiteral("AETitle")), m_local.AETitle, QString(),
                                              quintptr(1100));
    // DICOM limits an application entity title to 16 characters.
    title->SetMaxTextLength(16);
    local->AddSubItem(title);
    local->AddSubItem(new CMyPropertyGridProperty(Translate(QStringLiteral("Host Name")), m_local.HostName,
                                                  QString(), quintptr(1200)));
    auto *port = new CMyPropertyGridProperty(Translate(QStringLiteral("Port")), QVariant(m_local.Port), QString(),
                                             quintptr(1300));
    // The range of a 16-bit TCP port number.
    port->EnableSpinControl(true, 0, 65535);
    local->AddSubItem(port);
    m_wndLocalGrid->AddProperty(local);

    CMyPropertyGridProperty *options = style_property::group(Translate(QStringLiteral("Options")));
    // The value is looked up with value(), so a default index outside the name list gives an empty
    // text where operator[] would fail.
    options->AddSubItem(style_property::options(Translate(QStringLiteral("Default Specific Character Set")),
                                                m_charSets.CharSetNames.value(m_charSets.Default),
                                                m_charSets.CharSetNames, 2100));
    m_wndLocalGrid->AddProperty(options);
    SpanPresetPageGroups(*m_wndLocalGrid);
}

// Writes an edited row straight into the page's members, with no Save step as in the other
// sections. A null property or a group heading, which has no parent, is not handled.
bool CMyPresetDICOMConfigPage::OnLocalScuGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    const QVariant value = property->GetValue();
    switch (property->GetData()) {
    case 1100: m_local.AETitle = value.toString(); break;
    case 1200: m_local.HostName = value.toString(); break;
    case 1300: m_local.Port = value.toInt(); break;
    case 2100: {
        const QString name = value.toString();
        // The row delivers the name, while the setting is an index, so the first name equal but
        // for case gives it. With three names, picking the last calls SetCurrent(2); a name not
        // found leaves the setting as it was.
        for (int i = 0; i < m_charSets.CharSetNames.size(); ++i)
            if (m_charSets.CharSetNames[i].compare(name, Qt::CaseInsensitive) == 0) {
                m_charSets.SetCurrent(i);
                break;
            }
        break;
    }
    // A row with another id changes nothing here but still counts as handled, so the page is
    // marked modified.
    default: break;
    }
    return true;
}
