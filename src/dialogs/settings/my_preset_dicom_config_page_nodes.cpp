// The storage and query/retrieve node lists of the DICOM configuration page.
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

// The answers stay untranslated, unlike the row labels, because the change handlers compare the
// row's text with the literal "Yes"; a translated word would be read as off.
QString yesNo(int on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The id is stored as the row's data, and the change handlers use it to find the field to write. A
// maxLength of 0 sets no limit; the AE title rows pass 16.
CMyPropertyGridProperty *textRow(const QString &label, const QString &value, int id, int maxLength = 0)
{
    auto *row = new CMyPropertyGridProperty(label, value, QString(), quintptr(id));
    if (maxLength > 0)
        row->SetMaxTextLength(maxLength);
    return row;
}

// The spin range is that of a 16-bit port number, so 0 to 65535. The value goes in as an integer
// variant and is read back with toInt.
CMyPropertyGridProperty *portRow(const QString &label, int value, int id)
{
    auto *row = new CMyPropertyGridProperty(label, QVariant(value), QString(), quintptr(id));
    row->EnableSpinControl(true, 0, 65535);
    return row;
}

// The connection rows every node shows: alias (never edited), AE title, host, port, description.
void addConnectionRows(CMyPropertyGridProperty *group, const _DICOM_SCP_ &node, bool editable)
{
    // The alias is locked because Save finds the stored node by it; a changed alias would no
    // longer lead back to the entry that was copied.
    CMyPropertyGridProperty *alias = textRow(Translate(QStringLiteral("Alias")), node.Alias, 1000);
    alias->AllowEdit(false);
    group->AddSubItem(alias);
    // A locked node gets a plain port row without a spin control, while an editable one gets the
    // spin range of portRow. Both carry id 1300, so lookups by id see the same row either way.
    CMyPropertyGridProperty *rows[] = {
        textRow(Translate(QStringLiteral("AETitle")), node.AETitle, 1100, 16),
        textRow(Translate(QStringLiteral("Host Name")), node.HostName, 1200),
        editable ? portRow(Translate(QStringLiteral("Port")), node.Port, 1300)
                 : new CMyPropertyGridProperty(Translate(QStringLiteral("Port")), QVariant(node.Port), QString(),
                                               quintptr(1300)),
        textRow(Translate(QStringLiteral("Description")), node.Description, 1400),
    };
    for (CMyPropertyGridProperty *row : rows) {
        row->AllowEdit(editable);
        group->AddSubItem(row);
    }
}

// The connection fields of a node, written from a row; false for another row.
bool storeConnection(_DICOM_SCP_ &node, const CMyPropertyGridProperty &row)
{
    // The ids match those given in addConnectionRows, so a new connection row needs a case here as
    // well. Returning false lets the caller go on to its own option ids, which start at 2000.
    const QVariant value = row.GetValue();
    switch (row.GetData()) {
    case 1000: node.Alias = value.toString(); return true;
    case 1100: node.AETitle = value.toString(); return true;
    case 1200: node.HostName = value.toString(); return true;
    case 1300: node.Port = value.toInt(); return true;
    case 1400: node.Description = value.toString(); return true;
    default: return false;
    }
}

// The first node whose alias equals `alias`, ignoring case; null when none does.
_DICOM_SCP_ *findByAlias(std::list<_DICOM_SCP_> &nodes, const QString &alias)
{
    // With aliases that differ only in case, the earlier node wins. The pointer leads into the
    // list itself, so Save can write through it, and it stays valid until that node is erased.
    const auto found = std::find_if(nodes.begin(), nodes.end(), [&alias](const _DICOM_SCP_ &node) {
        return node.Alias.compare(alias, Qt::CaseInsensitive) == 0;
    });
    return found == nodes.end() ? nullptr : &*found;
}

// A new node: a copy of the node named by the copy source, or the defaults for "None".
_DICOM_SCP_ newNode(std::list<_DICOM_SCP_> &nodes, const QString &alias, const QString &copySource)
{
    // If the copy source names no node in the list, the record keeps its defaults, just as for
    // "None".
    _DICOM_SCP_ node;
    if (copySource.compare(QStringLiteral("None"), Qt::CaseInsensitive) != 0)
        if (const _DICOM_SCP_ *source = findByAlias(nodes, copySource))
            node = *source;
    // The alias is set after the copy, which would otherwise overwrite it with the source's alias.
    node.Alias = alias;
    return node;
}

// Both node lists share this warning. The caller must return by itself afterwards, as this shows
// the message and does not stop the add.
void refuseFullList(QWidget *parent)
{
    platform::messageBox(Translate(QStringLiteral("Cannot add anymore.")),
                         platform::MB_OK | platform::MB_ICONWARNING, parent);
}

} // namespace

// --- Storage -------------------------------------------------------------------------------------------

void CMyPresetDICOMConfigPage::FillStorageCombo()
{
    if (!m_comboStorage)
        return;
    m_comboStorage->clear();
    for (const _DICOM_SCP_ &node : m_storageNodes.Nodes)
        m_comboStorage->addItem(node.Alias);
    // A position past the end leaves nothing selected. With an empty list and position 0, the test
    // 0 < 0 fails and gives -1, and OnStorageSelChange then returns without touching the record or
    // the grid.
    m_comboStorage->setCurrentIndex(m_storageNodes.DefaultIndex < m_comboStorage->count() ? m_storageNodes.DefaultIndex
                                                                                           : -1);
    OnStorageSelChange();
}

void CMyPresetDICOMConfigPage::OnStorageSelChange()
{
    const int index = m_comboStorage ? m_comboStorage->currentIndex() : -1;
    if (index < 0)
        return;
    // The chosen position is remembered in the list, so a later FillStorageCombo selects the same
    // node again. Combo row and list position must agree for this index to fit both.
    m_storageNodes.DefaultIndex = index;
    // The node is copied, so grid edits reach the list through OnStorageSave and not before.
    m_workStorage = m_storageNodes.GetAt(index);
    m_pShownStorage = &m_workStorage;
    // BuildStorageGrid only appends groups, so the old rows have to go first or the grid would
    // show both nodes.
    m_wndStorageGrid->RemoveAll();
    BuildStorageGrid();
}

void CMyPresetDICOMConfigPage::BuildStorageGrid()
{
    // Returns quietly before a node has been shown or the grid has been made.
    if (!m_pShownStorage || !m_wndStorageGrid)
        return;
    const _DICOM_SCP_ &node = *m_pShownStorage;
    // The node called exactly "Default" keeps its connection.
    const bool editable = node.Alias != QLatin1String("Default");
    CMyPropertyGridProperty *storage = style_property::group(Translate(QStringLiteral("Storage SCP")));
    addConnectionRows(storage, node, editable);
    m_wndStorageGrid->AddProperty(storage);

    // The options stay editable for the "Default" node too; the lock covers the connection rows
    // alone.
    CMyPropertyGridProperty *options = style_property::group(Translate(QStringLiteral("Options")));
    const QStringList yesNoChoices = {QStringLiteral("Yes"), QStringLiteral("No")};
    options->AddSubItem(style_property::options(Translate(QStringLiteral("Burn Annotation")),
                                                yesNo(node.BurnAnnotation), yesNoChoices, 2000));
    options->AddSubItem(style_property::options(Translate(QStringLiteral("Apply Changed W/L")),
                                                yesNo(node.ApplyChangedWL), yesNoChoices, 2100));
    options->AddSubItem(style_property::options(Translate(QStringLiteral("Include Report")),
                                                yesNo(node.IncludeReport), yesNoChoices, 2150));
    // The record holds a position in the name list while the row shows the name.
    // QStringList::value gives an empty text for a position outside the list instead of failing.
    options->AddSubItem(style_property::options(Translate(QStringLiteral("Transfer Syntax")),
                                                m_storageNodes.TransferSyntaxNames.value(node.TransferSyntax),
                                                m_storageNodes.TransferSyntaxNames, 2200));
    m_wndStorageGrid->AddProperty(options);
    // Runs after both groups have been added, so that it finds them in the grid.
    SpanPresetPageGroups(*m_wndStorageGrid);
}

bool CMyPresetDICOMConfigPage::OnStorageGridChanged(CMyPropertyGridProperty *property)
{
    // Top-level rows are group headings without a parent and hold no field of the record.
    if (!property || !property->GetParent())
        return false;
    if (m_pShownStorage) {
        _DICOM_SCP_ &node = *m_pShownStorage;
        const QString text = property->GetValue().toString();
        // Connection ids are tried first; the switch sees just the rows that storeConnection did
        // not take. Ids from 2000 on mean different fields in the query/retrieve grid, so this
        // handler must be given rows of the storage grid.
        if (!storeConnection(node, *property))
            switch (property->GetData()) {
            case 2000: node.BurnAnnotation = text == QLatin1String("Yes"); break;
            case 2100: node.ApplyChangedWL = text == QLatin1String("Yes"); break;
            case 2150: node.IncludeReport = text == QLatin1String("Yes"); break;
            case 2200: {
                const QStringList &names = m_storageNodes.TransferSyntaxNames;
                const auto found = std::find_if(names.begin(), names.end(), [&text](const QString &name) {
                    return name.compare(text, Qt::CaseInsensitive) == 0;
                });
                // Turns the chosen name back into its position: the third name gives 2. A text
                // that matches no name falls back to 0, the first syntax.
                node.TransferSyntax = found == names.end() ? 0 : int(std::distance(names.begin(), found));
                break;
            }
            default: break;
            }
    }
    SetSaveRed(kStorage, true);
    return true;
}

void CMyPresetDICOMConfigPage::OnStorageAdd()
{
    // The limit is checked before the dialog opens, so the user is not asked for a name that
    // cannot be used. With 29 nodes one more is accepted, with 30 it is refused.
    if (int(m_storageNodes.Nodes.size()) >= kMaxListCount) {
        refuseFullList(this);
        return;
    }
    QString alias, copySource;
    if (!AskNewItem(Aliases(kStorage), alias, copySource))
        return;
    m_storageNodes.Add(newNode(m_storageNodes.Nodes, alias, copySource));
    if (m_comboStorage) {
        m_comboStorage->addItem(alias);
        // The new entry was appended to the combo, so it is the last row. The handler is then
        // called directly to load the node into the working record and grid.
        m_comboStorage->setCurrentIndex(m_comboStorage->count() - 1);
        OnStorageSelChange();
    }
    // Set after the selection change; adding alters the list, so Save turns red even though the
    // working record has just been loaded afresh.
    SetSaveRed(kStorage, true);
}

void CMyPresetDICOMConfigPage::OnStorageDelete()
{
    const int index = m_comboStorage ? m_comboStorage->currentIndex() : -1;
    if (index < 0)
        return;
    // Protection here goes by position: the first node cannot be deleted whatever its alias. The
    // connection lock in BuildStorageGrid goes by the alias "Default" instead.
    if (index == 0) {
        platform::messageBox(Translate(QStringLiteral("The default item cannot be deleted.")),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return;
    }
    // The list and the combo drop the same position, which keeps their indices in step for later
    // lookups.
    m_storageNodes.RemoveAt(index);
    m_comboStorage->removeItem(index);
    if (!m_storageNodes.Nodes.empty()) {
        // Whichever node was deleted, the first one is shown next. The working record is
        // overwritten, so unsaved edits to the deleted node vanish with it.
        m_workStorage = m_storageNodes.Nodes.front();
        m_pShownStorage = &m_workStorage;
        m_wndStorageGrid->RemoveAll();
        BuildStorageGrid();
        m_comboStorage->setCurrentIndex(0);
        m_storageNodes.DefaultIndex = 0;
    }
    SetSaveRed(kStorage, true);
}

void CMyPresetDICOMConfigPage::OnStorageSave()
{
    // The pointer is null until a node has been shown. It leads to the working record, whose
    // locked alias finds the entry it was copied from; if aliases repeat, the first match is
    // overwritten.
    if (m_pShownStorage)
        if (_DICOM_SCP_ *stored = findByAlias(m_storageNodes.Nodes, m_pShownStorage->Alias))
            *stored = *m_pShownStorage;
    SetSaveRed(kStorage, false);
}

// --- Query/retrieve -------------------------------------------------------------------------------------

void CMyPresetDICOMConfigPage::FillQrCombo()
{
    if (!m_comboQr)
        return;
    m_comboQr->clear();
    for (const _DICOM_SCP_ &node : m_qrNodes.Nodes)
        m_comboQr->addItem(node.Alias);
    // Unlike the storage list, this one may be empty. The combo is then disabled, and OnQrAdd
    // enables it again with the first new node.
    if (m_comboQr->count() == 0) {
        m_comboQr->setEnabled(false);
        return;
    }
    // A remembered position beyond the entries becomes -1: with two nodes, 0 and 1 are kept and 2
    // selects nothing. OnQrSelChange then does nothing.
    m_comboQr->setCurrentIndex(m_qrNodes.Value < m_comboQr->count() ? m_qrNodes.Value : -1);
    OnQrSelChange();
}

void CMyPresetDICOMConfigPage::OnQrSelChange()
{
    const int index = m_comboQr ? m_comboQr->currentIndex() : -1;
    if (index < 0)
        return;
    ShowQrNode(index);
}

void CMyPresetDICOMConfigPage::ShowQrNode(int index)
{
    // Guards std::next, which must not step past the end of the list.
    if (index < 0 || index >= int(m_qrNodes.Nodes.size()))
        return;
    // A copy of the entry, which separates grid edits from the list until OnQrSave.
    m_workQr = *std::next(m_qrNodes.Nodes.begin(), index);
    m_pShownQr = &m_workQr;
    m_wndQrGrid->RemoveAll();
    // Remembers the shown position for the next FillQrCombo.
    m_qrNodes.Value = index;
    BuildQrGrid();
}

void CMyPresetDICOMConfigPage::BuildQrGrid()
{
    if (!m_pShownQr || !m_wndQrGrid)
        return;
    const _DICOM_SCP_ &node = *m_pShownQr;
    CMyPropertyGridProperty *qr = style_property::group(Translate(QStringLiteral("Query/Retrieve SCP")));
    // All connections are editable here; no query/retrieve node is locked by its alias.
    addConnectionRows(qr, node, true);
    m_wndQrGrid->AddProperty(qr);

    CMyPropertyGridProperty *options = style_property::group(Translate(QStringLiteral("Options")));
    // The two-way choices are stored as switches, and the handler compares the picked text with
    // the same literals. Changing a text here means changing it in OnQrGridChanged too.
    options->AddSubItem(style_property::options(Translate(QStringLiteral("DIMSE")),
                                                node.UseCMove ? QStringLiteral("C-MOVE") : QStringLiteral("C-GET"),
                                                {QStringLiteral("C-GET"), QStringLiteral("C-MOVE")}, 2000));
    options->AddSubItem(style_property::options(
        Translate(QStringLiteral("Root Model")), node.StudyRoot ? QStringLiteral("Study Root") : QStringLiteral("Patient Root"),
        {QStringLiteral("Patient Root"), QStringLiteral("Study Root")}, 2100));
    options->AddSubItem(style_property::options(Translate(QStringLiteral("Keep Wildcard(*) Character")),
                                                yesNo(node.KeepWildcard), {QStringLiteral("Yes"), QStringLiteral("No")},
                                                2200));
    // Typed values are taken and clamped by the change handler.
    auto *timeout = new CMyPropertyGridProperty(Translate(QStringLiteral("Response Timeout")),
                                                QVariant(node.ResponseTimeout), QString(), quintptr(2300));
    // The range 3 to 30 must match the clamp in OnQrGridChanged.
    timeout->EnableSpinControl(true, 3, 30);
    options->AddSubItem(timeout);
    m_wndQrGrid->AddProperty(options);
    SpanPresetPageGroups(*m_wndQrGrid);
}

bool CMyPresetDICOMConfigPage::OnQrGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    if (m_pShownQr) {
        _DICOM_SCP_ &node = *m_pShownQr;
        const QString text = property->GetValue().toString();
        if (!storeConnection(node, *property))
            switch (property->GetData()) {
            case 2000: node.UseCMove = text == QLatin1String("C-MOVE"); break;
            case 2100: node.StudyRoot = text == QLatin1String("Study Root"); break;
            case 2200: node.KeepWildcard = text == QLatin1String("Yes"); break;
            case 2300: {
                // A typed 2 becomes 3 and 45 becomes 30. Text that is no number converts to 0 and
                // so ends as 3.
                node.ResponseTimeout = std::clamp(property->GetValue().toInt(), 3, 30);
                // The clamped number goes back into the row, so the grid and the working record
                // agree.
                property->SetValue(node.ResponseTimeout);
                // The edit still open shows the clamped number too, so the grid's own range
                // check, which runs when the edit closes, finds it in range and keeps it.
                if (property->IsInPlaceEditing())
                    property->SetEditText(QString::number(node.ResponseTimeout));
                break;
            }
            default: break;
            }
    }
    SetSaveRed(kQr, true);
    return true;
}

void CMyPresetDICOMConfigPage::OnQrAdd()
{
    if (int(m_qrNodes.Nodes.size()) >= kMaxListCount) {
        refuseFullList(this);
        return;
    }
    QString alias, copySource;
    if (!AskNewItem(Aliases(kQr), alias, copySource))
        return;
    // newNode returns a finished copy, so the append does not depend on the node that was copied.
    m_qrNodes.Nodes.push_back(newNode(m_qrNodes.Nodes, alias, copySource));
    if (m_comboQr) {
        m_comboQr->addItem(alias);
        m_comboQr->setCurrentIndex(m_comboQr->count() - 1);
        OnQrSelChange();
        // Needed after the first add, since the combo is disabled while the list is empty.
        m_comboQr->setEnabled(true);
    }
    SetSaveRed(kQr, true);
}

void CMyPresetDICOMConfigPage::OnQrDelete()
{
    const int index = m_comboQr ? m_comboQr->currentIndex() : -1;
    // The combo's index is also checked against the list before it is used to step an iterator.
    if (index < 0 || index >= int(m_qrNodes.Nodes.size()))
        return;
    // Any node may go, the first included, so the list can become empty here.
    m_qrNodes.Nodes.erase(std::next(m_qrNodes.Nodes.begin(), index));
    m_comboQr->removeItem(index);
    if (!m_qrNodes.Nodes.empty()) {
        // As in the storage list, the first remaining node is loaded, wherever the deleted one
        // stood.
        m_workQr = m_qrNodes.Nodes.front();
        m_pShownQr = &m_workQr;
        m_wndQrGrid->RemoveAll();
        BuildQrGrid();
        m_comboQr->setCurrentIndex(0);
        m_comboQr->setEnabled(true);
    } else {
        // With no node left nothing is rebuilt, so the emptied grid is asked to repaint and the
        // combo is disabled.
        m_wndQrGrid->RemoveAll();
        m_wndQrGrid->viewport()->update();
        m_comboQr->setEnabled(false);
    }
    SetSaveRed(kQr, true);
}

void CMyPresetDICOMConfigPage::OnQrSave()
{
    // Looks the entry up by alias instead of by position, so it does not depend on the combo's
    // current selection.
    if (m_pShownQr)
        if (_DICOM_SCP_ *stored = findByAlias(m_qrNodes.Nodes, m_pShownQr->Alias))
            *stored = *m_pShownQr;
    SetSaveRed(kQr, false);
}
