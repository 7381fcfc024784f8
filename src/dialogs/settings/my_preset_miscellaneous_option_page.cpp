/*
 * Builds the page's two property grids and the server drop-down, and carries edits back into the
 * page's own records. OnInitDialog makes the controls, fills them from m_options and m_email and
 * connects the signals; the row ids given while building are those the change handlers switch on.
 * Option edits go straight into m_options, while server edits go into m_editedServer and reach
 * m_email through OnButtonSave. The drop-down and m_email.Servers keep the same order, so one
 * index serves both, and Add and Delete must change the two together.
 */
#include "dialogs/settings/my_preset_miscellaneous_option_page.h"

// Qt
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
// std
#include <iterator>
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

using namespace style_property;

CMyPresetMiscellaneousOptionPage::CMyPresetMiscellaneousOptionPage(QWidget *parent)
    : CMyPropertyPage(444, 0, parent)
{ }

CMyPresetMiscellaneousOptionPage::~CMyPresetMiscellaneousOptionPage() = default;

void CMyPresetMiscellaneousOptionPage::SeedRecords(const _MISC_OPTIONS_ &options, const _EMAIL_CONFIG_ &email)
{
    m_options = options;
    m_email = email;
}

bool CMyPresetMiscellaneousOptionPage::OnInitDialog()
{
    const auto grid = [this](int id, QWidget *parent) {
        CMyPropertyGridCtrl *made = CreatePresetPageGrid(parent, id);
        // The grid id is captured because both grids use row ids such as 1000 and 1100; without it
        // OnPropertyChanged could not tell Automatic Close from Alias.
        connect(made, &CMyPropertyGridCtrl::propertyChanged, this,
                [this, id](CMyPropertyGridProperty *p) { OnPropertyChanged(id, p); });
        return made;
    };
    m_wndOptionsGrid = grid(kOptionsGridId, this);
    m_wndServerBox = new KColorGroupBox(this);
    m_wndServerBox->setObjectName(QStringLiteral("id1210"));
    m_wndServers = new QComboBox(m_wndServerBox);
    m_wndServers->setObjectName(QStringLiteral("id1211"));
    const auto button = [this](int id) {
        auto *made = new QPushButton(m_wndServerBox);
        made->setObjectName(QStringLiteral("id%1").arg(id));
        made->setAutoDefault(false);
        return made;
    };
    m_btnTest = button(1212);
    m_btnAdd = button(1213);
    m_btnDelete = button(1214);
    m_btnSave = button(1215);
    m_wndServerGrid = grid(kServerGridId, m_wndServerBox);

    // Qt layouts stand in for the template: the options over the server box, in the left
    // third of the page.
    auto *boxLayout = new QVBoxLayout(m_wndServerBox);
    boxLayout->setSpacing(6);
    boxLayout->addWidget(m_wndServers);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_btnTest, m_btnAdd, m_btnDelete, m_btnSave})
        buttons->addWidget(b);
    boxLayout->addLayout(buttons);
    boxLayout->addWidget(m_wndServerGrid, 1);
    auto *left = new QVBoxLayout;
    left->setSpacing(7);
    left->addWidget(m_wndOptionsGrid, 131);
    left->addWidget(m_wndServerBox, 185);
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(7, 7, 7, 7);
    columns->addLayout(left, 186);
    columns->addStretch(403);
    // Applies the layout now rather than at a later pass of the event loop, so the controls have
    // their places before the grids are filled below.
    columns->activate();

    SetControlTexts();
    BuildOptionsGrid();
    SpanPresetPageGroups(*m_wndOptionsGrid);
    m_wndServerBox->SetTextColor(CMyGlobalData::GetSysColor(COLOR_BTNTEXT));
    m_wndServerBox->SetBorderColor(CMyGlobalData::GetSysColor(COLOR_ACTIVEBORDER));
    m_wndServerBox->SetBackgroundColor(CMyGlobalData::GetSysColor(COLOR_WINDOW));

    // A user's pick only: filling the list must not re-enter the selection handler.
    connect(m_wndServers, &QComboBox::activated, this, [this](int) { OnServerSelChange(); });
    connect(m_btnTest, &QPushButton::clicked, this, [] {});
    connect(m_btnAdd, &QPushButton::clicked, this, &CMyPresetMiscellaneousOptionPage::OnButtonAdd);
    connect(m_btnDelete, &QPushButton::clicked, this, &CMyPresetMiscellaneousOptionPage::OnButtonDelete);
    connect(m_btnSave, &QPushButton::clicked, this, &CMyPresetMiscellaneousOptionPage::OnButtonSave);
    FillServerList();
    return true;
}

// OnInitDialog makes the box and the buttons in one go, so testing the box also covers the
// buttons. Captions inside the grids are translated as their rows are built.
void CMyPresetMiscellaneousOptionPage::SetControlTexts()
{
    if (!m_wndServerBox)
        return;
    m_wndServerBox->SetTitle(Translate(QStringLiteral("SMTP Server")));
    m_btnTest->setText(Translate(QStringLiteral("Test")));
    m_btnAdd->setText(Translate(QStringLiteral("Add")));
    m_btnDelete->setText(Translate(QStringLiteral("Delete")));
    m_btnSave->setText(Translate(QStringLiteral("Save")));
}

// Duration is found again by position, not by id: OnOptionsGridChanged takes sub-item 1 of
// property 0. The Message Box group must therefore stay first in the grid, and Duration second in
// the group.
void CMyPresetMiscellaneousOptionPage::BuildOptionsGrid()
{
    if (!m_wndOptionsGrid)
        return;
    const _MISC_OPTIONS_ &o = m_options;
    CMyPropertyGridProperty *box = group(Translate(QStringLiteral("Message Box")));
    box->AddSubItem(yesNo(Translate(QStringLiteral("Automatic Close")), o.AutoClose != 0, 1000));
    CMyPropertyGridProperty *duration = typedNumber(formatNumbers(Translate(QStringLiteral("Duration (%d ~ %d sec.)")),
                                                                  {o.MinDuration, o.MaxDuration}),
                                                    o.Duration, o.MinDuration, o.MaxDuration, 1100);
    duration->Enable(o.AutoClose != 0);
    box->AddSubItem(duration);
    m_wndOptionsGrid->AddProperty(box);

    CMyPropertyGridProperty *account = group(Translate(QStringLiteral("User Account Options")));
    account->AddSubItem(yesNo(Translate(QStringLiteral("Show User List")), o.ShowUserList != 0, 2000));
    // An index outside the choices (a damaged record) shows nothing until one is picked.
    account->AddSubItem(options(Translate(QStringLiteral("Auto Sign Out")), o.SignOutTexts.value(o.SignOutIndex),
                                o.SignOutTexts, 2100));
    m_wndOptionsGrid->AddProperty(account);
}

void CMyPresetMiscellaneousOptionPage::FillServerList()
{
    m_wndServers->clear();
    for (const _EMAIL_SERVER_INFO_ &server : m_email.Servers)
        m_wndServers->addItem(server.Alias);
    // A QComboBox selects its first item by itself once items are added, so the index is set
    // outright, even to -1. With three servers, a stored 2 selects the third, while 3 or -4
    // selects none.
    m_wndServers->setCurrentIndex(
        m_email.SelectedServer >= 0 && m_email.SelectedServer < m_wndServers->count() ? m_email.SelectedServer : -1);
    // Setting the index in code does not emit activated, so the details are loaded by hand. With
    // index -1 the call returns at once.
    OnServerSelChange();
}

// Loads the chosen server into the working copy and rebuilds the details from it. The copy is
// replaced whole, so edits not yet saved are dropped by a pick. With nothing selected, the copy,
// its pointer and the grid stay as they are.
void CMyPresetMiscellaneousOptionPage::OnServerSelChange()
{
    const int selected = m_wndServers ? m_wndServers->currentIndex() : -1;
    if (selected < 0)
        return;
    m_email.SelectedServer = selected;
    m_editedServer = selected < int(m_email.Servers.size()) ? *std::next(m_email.Servers.begin(), selected)
                                                            : _EMAIL_SERVER_INFO_();
    m_pEditedServer = &m_editedServer;
    // BuildServerGrid adds a group without clearing, so the old rows must go first. It also does
    // nothing while m_pEditedServer is null, hence the pointer is set above.
    m_wndServerGrid->RemoveAll();
    BuildServerGrid();
}

void CMyPresetMiscellaneousOptionPage::BuildServerGrid()
{
    if (!m_pEditedServer || !m_wndServerGrid)
        return;
    const _EMAIL_SERVER_INFO_ &s = *m_pEditedServer;
    CMyPropertyGridProperty *root = group(Translate(QStringLiteral("SMPT Server")));
    CMyPropertyGridProperty *alias = text(Translate(QStringLiteral("Alias")), s.Alias, 1000);
    // The alias is the key by which OnButtonSave finds the entry to overwrite, so it is shown but
    // cannot be typed over.
    alias->AllowEdit(false);
    root->AddSubItem(alias);
    root->AddSubItem(text(Translate(QStringLiteral("Host Name")), s.HostName, 1100));
    root->AddSubItem(typedNumber(Translate(QStringLiteral("Port")), s.Port, 0, 65535, 1200));
    root->AddSubItem(text(Translate(QStringLiteral("User ID")), s.UserID, 1300));
    CMyPropertyGridProperty *password = text(Translate(QStringLiteral("Password")), s.Password, 1400);
    password->SetPasswordMode(true);
    root->AddSubItem(password);
    m_wndServerGrid->AddProperty(root);
    SpanPresetPageGroups(*m_wndServerGrid);
}

// The result tells that a row with a parent came from one of the two grids, not that a record
// changed: a number put back to its old value also returns true and sets the changed flag.
bool CMyPresetMiscellaneousOptionPage::OnPropertyChanged(int gridId, CMyPropertyGridProperty *property)
{
    bool handled = false;
    if (gridId == kOptionsGridId)
        handled = OnOptionsGridChanged(property);
    else if (gridId == kServerGridId)
        handled = OnServerGridChanged(property);
    if (handled)
        SetModified(true);
    return handled;
}

bool CMyPresetMiscellaneousOptionPage::OnOptionsGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    _MISC_OPTIONS_ &o = m_options;
    switch (int(property->GetData())) {
    case 1000:
        o.AutoClose = isYes(*property) ? 1 : 0;
        if (CMyPropertyGridProperty *box = m_wndOptionsGrid->GetProperty(0))
            if (CMyPropertyGridProperty *duration = box->GetSubItem(1))
                duration->Enable(o.AutoClose != 0);
        break;
    case 1100: {
        const int value = intOf(*property);
        // Both limits are allowed values. With limits of 5 and 60 and 10 held, entering 90 stores
        // nothing and puts 10 back in the row.
        if (value < o.MinDuration || value > o.MaxDuration)
            property->SetValue(o.Duration);
        else
            o.Duration = value;
        break;
    }
    case 2000:
        o.ShowUserList = isYes(*property) ? 1 : 0;
        break;
    case 2100: {
        // The row holds a text but the record an index; a text that is not among the choices
        // leaves the held index alone.
        const int found = indexIn(o.SignOutTexts, textOf(*property), Qt::CaseSensitive);
        if (found >= 0)
            o.SignOutIndex = found;
        break;
    }
    default:
        break;
    }
    return true;
}

// Writes to the working copy only; the entry in m_email.Servers keeps its old values until
// OnButtonSave.
bool CMyPresetMiscellaneousOptionPage::OnServerGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    _EMAIL_SERVER_INFO_ &s = m_editedServer;
    switch (int(property->GetData())) {
    case 1000:
        s.Alias = textOf(*property);
        break;
    case 1100:
        s.HostName = textOf(*property);
        break;
    case 1200: {
        // A port outside 0..65535 is no port: the one held stays.
        const int port = intOf(*property);
        if (port < 0 || port > 65535)
            property->SetValue(s.Port);
        else
            s.Port = port;
        break;
    }
    case 1300:
        s.UserID = textOf(*property);
        break;
    case 1400:
        s.Password = textOf(*property);
        break;
    default:
        break;
    }
    setSaveTextColor(QColor(255, 0, 0));
    return true;
}

void CMyPresetMiscellaneousOptionPage::OnButtonAdd()
{
    if (int(m_email.Servers.size()) >= kMaxServers) {
        platform::messageBox(Translate(QStringLiteral("Cannot add anymore.")),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return;
    }
    QStringList aliases;
    for (const _EMAIL_SERVER_INFO_ &server : m_email.Servers)
        aliases << server.Alias;
    CMyCommonItemAddDlg dialog(this);
    dialog.SetItemList(aliases);
    // Aliases have to differ because OnButtonSave stops at the first entry whose alias matches.
    dialog.SetCheckDuplicates(true);
    dialog.SetApplyDefaultFont(true);
    if (dialog.DoModal() != platform::IDOK)
        return;
    _EMAIL_SERVER_INFO_ server;
    const QString source = dialog.GetCopySource();
    // The source is looked up in the list, so unsaved edits in the details are not copied. "None",
    // or a name found nowhere, leaves the new record with its defaults.
    if (source.compare(QStringLiteral("None"), Qt::CaseInsensitive) != 0) {
        for (const _EMAIL_SERVER_INFO_ &existing : m_email.Servers) {
            if (existing.Alias.compare(source, Qt::CaseInsensitive) == 0) {
                server = existing;
                break;
            }
        }
    }
    // Set after the copy, which would otherwise bring the source's alias along.
    server.Alias = dialog.GetAlias();
    m_email.Servers.push_back(server);
    m_wndServers->addItem(server.Alias);
    // The new item is last in both lists: with three servers before, it gets index 3. As in
    // FillServerList, the details must then be loaded by hand.
    m_wndServers->setCurrentIndex(m_wndServers->count() - 1);
    OnServerSelChange();
    setSaveTextColor(QColor(255, 0, 0));
}

void CMyPresetMiscellaneousOptionPage::OnButtonDelete()
{
    const int selected = m_wndServers->currentIndex();
    if (selected < 0)
        return;
    // Entry and drop-down item go together so that the indices still agree; the size test keeps
    // erase from running at or past the end.
    if (selected < int(m_email.Servers.size()))
        m_email.Servers.erase(std::next(m_email.Servers.begin(), selected));
    m_wndServers->removeItem(selected);
    if (m_wndServers->count() > 0) {
        // The details and the drop-down show the same server: the first that remains.
        m_wndServers->setCurrentIndex(0);
        OnServerSelChange();
    } else {
        // With no server left the pointer becomes null, so OnButtonSave has nothing to store and
        // GetEditedServer reports none. The index 0 kept in the record is the one the next added
        // server gets.
        m_wndServers->setCurrentIndex(-1);
        m_editedServer.Reset();
        m_pEditedServer = nullptr;
        m_email.SelectedServer = 0;
        m_wndServerGrid->RemoveAll();
        m_wndServerGrid->viewport()->update();
    }
    setSaveTextColor(QColor(255, 0, 0));
}

// Writes the working copy over the first entry with the same alias, ignoring case. Add and Delete
// have already changed the list by then, so with no server selected only the text colour goes back
// to black.
void CMyPresetMiscellaneousOptionPage::OnButtonSave()
{
    if (m_pEditedServer) {
        for (_EMAIL_SERVER_INFO_ &server : m_email.Servers) {
            if (server.Alias.compare(m_pEditedServer->Alias, Qt::CaseInsensitive) == 0) {
                server = *m_pEditedServer;
                break;
            }
        }
    }
    setSaveTextColor(QColor(0, 0, 0));
}

QColor CMyPresetMiscellaneousOptionPage::SaveTextColor() const
{
    return m_btnSave ? m_btnSave->palette().color(QPalette::ButtonText) : QColor();
}

// The button must exist, so call this only after OnInitDialog. The palette is copied, changed and
// set back because palette() gives a read-only reference; repaint() draws at once, where update()
// would wait for the event loop.
void CMyPresetMiscellaneousOptionPage::setSaveTextColor(const QColor &colour)
{
    QPalette p = m_btnSave->palette();
    p.setColor(QPalette::ButtonText, colour);
    m_btnSave->setPalette(p);
    m_btnSave->repaint();
}
