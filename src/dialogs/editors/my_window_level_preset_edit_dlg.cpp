/*
 * Edits window/level presets one group at a time on a working list, m_list, which the opener sets
 * before the modal run and reads after it. Picking a group makes ShowGroup copy its presets from
 * m_list into table rows. Adding or deleting a group and adding a preset change m_list at once,
 * while an updated or deleted row stays in the table until OnSave turns the rows back into
 * presets. While a row's values are being changed in the edits, setEditing locks the combo and the
 * list, so the row and the group cannot move underneath.
 */
#include "dialogs/editors/my_window_level_preset_edit_dlg.h"

// Qt
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/editor_controls.h"
#include "dialogs/editors/editor_list_view.h"
#include "dialogs/editors/item_text_checks.h"
#include "dialogs/editors/my_common_item_add_dlg.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"

using namespace editorcontrols;

namespace {

// Limits what the title edit takes in; the check against m_nMaxItemLength in OnAddPreset and
// OnEditPreset is a separate one with its own message.
constexpr int kMaxTitleLength = 64;
// The hidden fields of a row's preset, kept through Save.
constexpr int kShortCutRole = Qt::UserRole;
constexpr int kIntensityRole = Qt::UserRole + 1;
constexpr int kCurvateRole = Qt::UserRole + 2;

} // namespace

// Builds controls, layouts and connections but loads no data: groups and rows come in
// OnInitDialog, once the opener has called SetPresetList. The edits, the labels and the list have
// area as their Qt parent, which deletes them, so the members are plain pointers.
CMyWindowLevelPresetEditDlg::CMyWindowLevelPresetEditDlg(QWidget *parent)
    : CMyFlatDialogEx(parent)
{
    QWidget *area = body();
    m_comboGroup = MakeComboBox(area, 1141);
    // language table: begin
    const std::pair<int, const char *> captions[] = {{1142, "Add"}, {1143, "Delete"}, {1144, "Save"}, {3, "Add"},
                                                     {4, "Edit"},   {5, "Delete"},    {1, "OK"},      {2, "Cancel"}};
    // These texts head the list columns and also label the edits, so index i means the same field
    // in headings, labelIds and edits.
    const char *const headings[] = {"Title", "Window Width", "Window Center"};
    // language table: end
    for (const auto &[id, caption] : captions)
        m_buttons[id] = MakeButton(area, id, QString::fromLatin1(caption));
    m_listCtrl = new EditorListView(3, false, area);
    m_listCtrl->setObjectName(IdName(1007));
    m_listCtrl->setShowGrid(true);
    m_listCtrl->setHorizontalHeaderLabels({Translate(QString::fromLatin1(headings[0])), Translate(QString::fromLatin1(headings[1])),
                                           Translate(QString::fromLatin1(headings[2]))});
    m_listCtrl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_editTitle = new QLineEdit(area);
    m_editTitle->setObjectName(IdName(1145));
    m_editWidth = new QLineEdit(area);
    m_editWidth->setObjectName(IdName(1126));
    m_editCenter = new QLineEdit(area);
    m_editCenter->setObjectName(IdName(1127));

    auto *top = new QHBoxLayout;
    top->addWidget(m_comboGroup, 1);
    for (int id : {1142, 1143, 1144})
        top->addWidget(m_buttons[id]);
    auto *fields = new QGridLayout;
    const int labelIds[] = {1108, 1109, 1110};
    QLineEdit *edits[] = {m_editTitle, m_editWidth, m_editCenter};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(Translate(QString::fromLatin1(headings[i])), area);
        label->setObjectName(IdName(labelIds[i]));
        fields->addWidget(label, 0, i);
        fields->addWidget(edits[i], 1, i);
    }
    // Stretch 3:1:1 is 60, 20 and 20 percent, the split ColumnWidths uses, so each edit stands
    // roughly under its column.
    fields->setColumnStretch(0, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(2, 1);
    auto *rowButtons = new QHBoxLayout;
    for (int id : {3, 4, 5})
        rowButtons->addWidget(m_buttons[id]);
    rowButtons->addStretch(1);
    for (int id : {1, 2})
        rowButtons->addWidget(m_buttons[id]);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top);
    layout->addWidget(m_listCtrl, 1);
    layout->addLayout(fields);
    layout->addLayout(rowButtons);
    resize(470, 430);

    // currentIndexChanged also fires when code moves the index, not just on a user's pick.
    // OnAddGroup relies on that; OnInitDialog and OnDeleteGroup block the signal because their
    // data is not ready for ShowGroup at that moment.
    connect(m_comboGroup, &QComboBox::currentIndexChanged, this, &CMyWindowLevelPresetEditDlg::ShowGroup);
    connect(m_buttons[1142], &QPushButton::clicked, this, &CMyWindowLevelPresetEditDlg::OnAddGroup);
    connect(m_buttons[1143], &QPushButton::clicked, this, &CMyWindowLevelPresetEditDlg::OnDeleteGroup);
    connect(m_buttons[1144], &QPushButton::clicked, this, &CMyWindowLevelPresetEditDlg::OnSave);
    connect(m_buttons[3], &QPushButton::clicked, this, &CMyWindowLevelPresetEditDlg::OnAddPreset);
    connect(m_buttons[4], &QPushButton::clicked, this, &CMyWindowLevelPresetEditDlg::OnEditPreset);
    connect(m_buttons[5], &QPushButton::clicked, this, &CMyWindowLevelPresetEditDlg::OnDeletePreset);
    connect(m_buttons[1], &QPushButton::clicked, this, &CMyWindowLevelPresetEditDlg::accept);
    connect(m_buttons[2], &QPushButton::clicked, this, &CMyWindowLevelPresetEditDlg::reject);
}

CMyWindowLevelPresetEditDlg::~CMyWindowLevelPresetEditDlg() = default;

// Looks up with find because operator[] would insert a null entry for an unknown id. The other
// methods index m_buttons directly, which holds only for the ids listed in the constructor.
CMyFlatColorButton *CMyWindowLevelPresetEditDlg::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Each product is cut down to whole pixels, so the sum can fall a little short of the client width
// but does not exceed it: 433 gives 259, 86 and 86, which is 431.
QList<int> CMyWindowLevelPresetEditDlg::ColumnWidths(int clientWidth)
{
    const float w = float(clientWidth);
    return {int(w * 0.6f), int(w * 0.2f), int(w * 0.2f)};
}

bool CMyWindowLevelPresetEditDlg::OnInitDialog()
{
    CMyFlatDialogEx::OnInitDialog();
    // This editor's buttons wear the framework's caption colours rather than the dialog's.
    const CMyGlobalData &look = GetGlobalData();
    const QFont regular = look.fontRegular.toQFont();
    for (const auto &[id, button] : m_buttons) {
        button->SetFaceColor(look.clrActiveCaption);
        button->SetHotFaceColor(look.clrHilite);
        button->SetBorderColor(look.clrHilite);
        button->SetTextColor(look.clrBtnText);
        const bool lower = id < 1000;
        button->SetTextFont(lower && GetApplyDefaultFont() ? &m_fontRegular : &regular);
    }
    QStringList groups;
    m_list.GetModalities(groups);
    {
        // An empty combo selects its first item by itself when items arrive, which would run
        // ShowGroup in the middle of the fill. The signal is held back and ShowGroup is called
        // once below.
        const QSignalBlocker block(m_comboGroup);
        m_comboGroup->clear();
        m_comboGroup->addItems(groups);
        m_comboGroup->setCurrentIndex(groups.isEmpty() ? -1 : 0);
    }
    if (!groups.isEmpty())
        m_strCurrentGroup = groups.first();
    m_listCtrl->SetColumnLayout(&CMyWindowLevelPresetEditDlg::ColumnWidths);
    m_editTitle->setMaxLength(kMaxTitleLength);
    // On the first opening m_nShownGroup is still -1, so index 0 counts as a change and its rows
    // are loaded.
    ShowGroup();
    updateButtons();
    setWindowTitle(m_strDialogTitle);
    return true;
}

// Loads the rows of the group selected in the combo. With no selection, or with the index already
// shown, only the buttons are refreshed, so a repeated call does not lose unsaved rows. A caller
// that needs a reload at an unchanged index has to set m_nShownGroup to -1 first.
void CMyWindowLevelPresetEditDlg::ShowGroup()
{
    const int selection = m_comboGroup->currentIndex();
    if (selection < 0 || selection == m_nShownGroup) {
        updateButtons();
        return;
    }
    m_nShownGroup = selection;
    // Rows changed but not saved are dropped with the refill.
    m_listCtrl->setRowCount(0);
    markUnsaved(false);
    m_strCurrentGroup = m_comboGroup->currentText();
    // Not SetModality, which keeps a spelling that differs only in case: the group's own name
    // is meant.
    m_list.CurrentModality = m_strCurrentGroup;
    // The call takes no group name, so CurrentModality has to be set before it.
    std::vector<_WINDOW_LEVEL_DATA_> presets;
    m_list.GetPresetsOfModality(presets);
    for (const _WINDOW_LEVEL_DATA_ &preset : presets)
        appendRow(preset);
    updateButtons();
}

// Shows title, width and centre as text and parks the other three fields as data on the title
// cell. rowPreset can then rebuild the whole preset from the row, even after its title was changed
// and no longer matches an entry in m_list.
void CMyWindowLevelPresetEditDlg::appendRow(const _WINDOW_LEVEL_DATA_ &preset)
{
    const int row = m_listCtrl->AppendRow(
        {preset.Title, QString::number(preset.WindowWidth), QString::number(preset.WindowCenter)});
    if (QTableWidgetItem *cell = m_listCtrl->item(row, 0)) {
        cell->setData(kShortCutRole, preset.ShortCut);
        cell->setData(kIntensityRole, preset.Intensity);
        cell->setData(kCurvateRole, preset.Curvate);
    }
}

// The reverse of appendRow. The group is not stored in the row but taken from m_strCurrentGroup,
// so the result is right only while the rows on show belong to that group.
_WINDOW_LEVEL_DATA_ CMyWindowLevelPresetEditDlg::rowPreset(int row) const
{
    _WINDOW_LEVEL_DATA_ preset;
    preset.Modality = m_strCurrentGroup;
    preset.Title = m_listCtrl->Text(row, 0);
    preset.WindowWidth = m_listCtrl->Text(row, 1).toInt();
    preset.WindowCenter = m_listCtrl->Text(row, 2).toInt();
    if (const QTableWidgetItem *cell = m_listCtrl->item(row, 0)) {
        preset.ShortCut = cell->data(kShortCutRole).toInt();
        preset.Intensity = cell->data(kIntensityRole).toInt();
        preset.Curvate = cell->data(kCurvateRole).toDouble();
    }
    return preset;
}

// Asks for a name and an optional group to copy, then selects the new group. The names already in
// the combo go to the add dialog for its duplicate check. A copy stores presets in m_list here;
// with "None" nothing is stored, and the combo entry is all there is until a preset is added.
void CMyWindowLevelPresetEditDlg::OnAddGroup()
{
    QStringList names;
    for (int i = 0; i < m_comboGroup->count(); ++i)
        names << m_comboGroup->itemText(i);
    CMyCommonItemAddDlg add(this);
    add.SetItemList(names);
    add.SetCheckDuplicates(true);
    add.SetApplyDefaultFont(true);
    if (add.DoModal() != 1)
        return;
    const QString name = add.GetAlias();
    const QString source = add.GetCopySource();
    if (source.compare(QStringLiteral("None"), Qt::CaseInsensitive) != 0) {
        // AddUnique puts presets into the same vector, which may reallocate it, so the loop walks
        // a copy.
        const std::vector<_WINDOW_LEVEL_DATA_> all = m_list.Presets;
        for (_WINDOW_LEVEL_DATA_ preset : all) {
            if (preset.Modality.compare(source, Qt::CaseInsensitive) != 0)
                continue;
            preset.Modality = name;
            m_list.AddUnique(preset);
        }
    } else {
        m_listCtrl->setRowCount(0);
    }
    m_comboGroup->addItem(name);
    // The index change runs ShowGroup through the signal; the direct call after it then finds the
    // group already shown and just refreshes the buttons.
    m_comboGroup->setCurrentIndex(m_comboGroup->count() - 1);
    ShowGroup();
}

// Removes the selected group from the combo and from m_list without waiting for Save. A minimum of
// 0 means no lower limit; with a minimum of 1, the deletion is refused at one group and goes
// through at two.
void CMyWindowLevelPresetEditDlg::OnDeleteGroup()
{
    if (m_nMinItemCount > 0 && m_comboGroup->count() <= m_nMinItemCount) {
        itemtext::ShowItemMessage(itemtext::CannotDeleteAnymore(), this);
        return;
    }
    const int index = m_comboGroup->currentIndex();
    if (index < 0)
        return;
    {
        // Without the block, removing the item would run ShowGroup, which sets m_strCurrentGroup
        // to the neighbour, and RemoveModality below would then delete the wrong group.
        const QSignalBlocker block(m_comboGroup);
        m_comboGroup->removeItem(index);
        // The following group moves into the freed index, or the new last one is taken. Of four
        // groups, deleting index 1 leaves 1 selected, deleting index 3 selects 2; deleting the
        // only group gives -1.
        m_comboGroup->setCurrentIndex(std::min(index, m_comboGroup->count() - 1));
    }
    m_list.RemoveModality(m_strCurrentGroup);
    // The selected index may be the same number as before although it now means another group, so
    // the shown index is forgotten to force the reload.
    m_nShownGroup = -1;
    m_listCtrl->setRowCount(0);
    markUnsaved(false);
    ShowGroup();
}

// Both results are written only after both edits have passed, so a failure leaves the caller's
// variables as they were.
bool CMyWindowLevelPresetEditDlg::readNumbers(int &width, int &center)
{
    const std::optional<int> w = itemtext::ItemInteger(m_editWidth->text());
    // A width below 1 is no window at all.
    if (!w || *w < 1) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Please enter a valid value."))), this);
        m_editWidth->setFocus();
        return false;
    }
    const std::optional<int> c = itemtext::ItemInteger(m_editCenter->text());
    if (!c) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Please enter a valid value."))), this);
        m_editCenter->setFocus();
        return false;
    }
    width = *w;
    center = *c;
    return true;
}

// Checks the item limit (0 means none), the title and the numbers in turn, and stops at the first
// failure with the edits still filled for correction. The limit counts the rows on show, which are
// the current group's.
void CMyWindowLevelPresetEditDlg::OnAddPreset()
{
    if (m_comboGroup->currentIndex() < 0)
        return;
    if (m_nMaxItemCount > 0 && m_listCtrl->RowCount() >= m_nMaxItemCount) {
        itemtext::ShowItemMessage(itemtext::CannotAddAnymore(), this);
        return;
    }
    const QString title = m_editTitle->text().trimmed();
    if (title.isEmpty()) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Please check title."))), this);
        m_editTitle->setFocus();
        return;
    }
    if (itemtext::HasInvalidCharacter(title, m_strInvalidCharacters)) {
        itemtext::ShowItemMessage(itemtext::Error(itemtext::InvalidCharactersMessage(m_strInvalidCharacters)), this);
        m_editTitle->setFocus();
        return;
    }
    _WINDOW_LEVEL_DATA_ preset;
    preset.Modality = m_strCurrentGroup;
    preset.Title = title;
    // Tested ahead of AddUnique so that a duplicate gets a message and no row is appended for it.
    if (!m_list.IsUnique(preset)) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Do not allow same item."))), this);
        return;
    }
    if (itemtext::IsTooLong(title, m_nMaxItemLength)) {
        itemtext::ShowItemMessage(itemtext::Error(itemtext::LengthMessage(m_nMaxItemLength)), this);
        m_editTitle->setFocus();
        return;
    }
    if (!readNumbers(preset.WindowWidth, preset.WindowCenter))
        return;
    // Both steps are needed: the list makes the preset part of the result even without Save, and
    // the row is what OnSave later rebuilds the group from.
    m_list.AddUnique(preset);
    appendRow(preset);
    m_editTitle->clear();
    m_editWidth->clear();
    m_editCenter->clear();
    markUnsaved(true);
    updateButtons();
}

// One button with two phases, told apart by m_bEditing. The first press copies the selected row
// into the edits and starts editing; the next one checks the edits and writes them back to the
// row. A failed check returns with editing still on, so the values can be corrected.
void CMyWindowLevelPresetEditDlg::OnEditPreset()
{
    if (!m_bEditing) {
        const int row = m_listCtrl->SelectedRow();
        if (row < 0) {
            itemtext::ShowItemMessage(itemtext::NoSelectedItem(), this);
            return;
        }
        m_nEditingRow = row;
        m_strEditingTitle = m_listCtrl->Text(row, 0);
        m_editTitle->setText(m_strEditingTitle);
        m_editWidth->setText(m_listCtrl->Text(row, 1));
        m_editCenter->setText(m_listCtrl->Text(row, 2));
        setEditing(true);
        return;
    }
    const QString title = m_editTitle->text().trimmed();
    if (title.isEmpty()) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Please check title."))), this);
        m_editTitle->setFocus();
        return;
    }
    if (itemtext::HasInvalidCharacter(title, m_strInvalidCharacters)) {
        itemtext::ShowItemMessage(itemtext::Error(itemtext::InvalidCharactersMessage(m_strInvalidCharacters)), this);
        return;
    }
    if (itemtext::IsTooLong(title, m_nMaxItemLength)) {
        itemtext::ShowItemMessage(itemtext::Error(itemtext::LengthMessage(m_nMaxItemLength)), this);
        m_editTitle->setFocus();
        return;
    }
    // The title being edited is exempt, so a row can keep its title or change only its case.
    // Editing "Lung" to "LUNG" passes, while "Bone" is refused when the group's list holds a
    // "bone".
    for (const _WINDOW_LEVEL_DATA_ &preset : m_list.Presets) {
        if (preset.Modality.compare(m_strCurrentGroup, Qt::CaseInsensitive) == 0
            && preset.Title.compare(title, Qt::CaseInsensitive) == 0
            && preset.Title.compare(m_strEditingTitle, Qt::CaseInsensitive) != 0) {
            itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Do not allow same item."))), this);
            return;
        }
    }
    int width = 0, center = 0;
    if (!readNumbers(width, center))
        return;
    // Only the row changes here; the values reach m_list in OnSave by way of rowPreset.
    m_listCtrl->SetText(m_nEditingRow, 0, title);
    m_listCtrl->SetText(m_nEditingRow, 1, QString::number(width));
    m_listCtrl->SetText(m_nEditingRow, 2, QString::number(center));
    setEditing(false);
    markUnsaved(true);
}

// Takes out the row alone; the preset stays in m_list until OnSave. Without a selection nothing
// happens and no message appears.
void CMyWindowLevelPresetEditDlg::OnDeletePreset()
{
    const int row = m_listCtrl->SelectedRow();
    if (row < 0)
        return;
    m_listCtrl->RemoveRow(row);
    markUnsaved(true);
    updateButtons();
}

// Builds a new list in which the current group's presets give way to the rows, keeping the order
// of the other groups. With A1, B1, A2, B2 stored and rows B1, B3 shown for group B, the result is
// A1, B1, B3, A2: the rows go in at the first B, and B2 is skipped.
void CMyWindowLevelPresetEditDlg::OnSave()
{
    if (m_comboGroup->currentIndex() < 0 || m_bEditing)
        return;
    std::vector<_WINDOW_LEVEL_DATA_> rows;
    for (int row = 0; row < m_listCtrl->RowCount(); ++row)
        rows.push_back(rowPreset(row));
    // The group's presets are replaced where its first one stood; no rows empty the group.
    _WINDOW_LEVEL_PRESET_LIST_ saved;
    // Cleared so that the list holds nothing but what is copied below, whatever a new one starts
    // with.
    saved.Presets.clear();
    bool placed = false;
    for (const _WINDOW_LEVEL_DATA_ &preset : m_list.Presets) {
        if (preset.Modality.compare(m_strCurrentGroup, Qt::CaseInsensitive) != 0) {
            saved.AddUnique(preset);
            continue;
        }
        if (placed)
            continue;
        placed = true;
        for (const _WINDOW_LEVEL_DATA_ &row : rows)
            saved.AddUnique(row);
    }
    // A group with no preset in m_list yet, such as one just added empty, has no place to take
    // over, so its rows go to the end.
    if (!placed)
        for (const _WINDOW_LEVEL_DATA_ &row : rows)
            saved.AddUnique(row);
    saved.CurrentModality = m_strCurrentGroup;
    m_list = saved;
    markUnsaved(false);
    updateButtons();
}

// Disabling the combo and the list keeps m_nEditingRow and m_strCurrentGroup valid until the
// update is written.
void CMyWindowLevelPresetEditDlg::setEditing(bool editing)
{
    m_bEditing = editing;
    m_buttons[4]->setText(Translate(editing ? QStringLiteral("Update") : QStringLiteral("Edit")));
    for (QWidget *control : {static_cast<QWidget *>(m_comboGroup), static_cast<QWidget *>(m_listCtrl)})
        control->setEnabled(!editing);
    updateButtons();
}

// The caption colour is the only trace of unsaved rows; no flag is stored that other code could
// ask.
void CMyWindowLevelPresetEditDlg::markUnsaved(bool unsaved)
{
    m_buttons[1144]->SetTextColor(unsaved ? QColor(255, 0, 0) : GetGlobalData().clrBtnText);
    m_buttons[1144]->update();
}

// Button 4 stays on during editing because it is the one that finishes it. OK and Cancel are not
// handled here and keep their state.
void CMyWindowLevelPresetEditDlg::updateButtons()
{
    const bool group = m_comboGroup->currentIndex() >= 0;
    m_buttons[1142]->setEnabled(!m_bEditing);
    m_buttons[1143]->setEnabled(!m_bEditing && group);
    m_buttons[1144]->setEnabled(!m_bEditing && group);
    m_buttons[3]->setEnabled(!m_bEditing && group);
    m_buttons[4]->setEnabled(group);
    m_buttons[5]->setEnabled(!m_bEditing && group);
}

// Ends with 1, the value that counts as OK for the opener. Nothing is saved on the way, so
// GetPresetList returns m_list as it stands.
void CMyWindowLevelPresetEditDlg::accept()
{
    done(1);
}
