/*
 * Edits a list of clock faces, each with a colour, a line thickness and sectors given by start
 * hour, span and description. ShowFace loads the selected face from m_list into the controls.
 * Colour and thickness changes go back to m_list at once, while sector changes stay in the grid
 * rows, with the Save caption in red, until OnSave rebuilds the face's sectors from them. Editing
 * a sector is a mode: the first press of Edit loads the row, the second writes it back, and the
 * other actions on faces and sectors are disabled in between.
 */
#include "dialogs/editors/my_clock_face_item_edit_dlg.h"

// Qt
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/editor_controls.h"
#include "dialogs/editors/editor_list_view.h"
#include "dialogs/editors/item_text_checks.h"
#include "dialogs/editors/my_common_item_add_dlg.h"
#include "platform/color_ref.h"
#include "ui/my_color_button.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"

using namespace editorcontrols;

namespace {

constexpr int kMaxSectors = 12;
constexpr int kMaxDescriptionLength = 64;
// Faces are protected from deletion by position: those at index 0 and 1 have to stay at the front
// of the list.
constexpr int kDefaultFaces = 2;

} // namespace

CMyClockFaceItemEditDlg::CMyClockFaceItemEditDlg(QWidget *parent)
    : CMyFlatDialogEx(parent)
{
    QWidget *area = body();
    m_comboFace = MakeComboBox(area, 1128);
    // language table: begin
    const std::pair<int, const char *> captions[] = {{1129, "Add"}, {1130, "Delete"}, {1131, "Save"}, {3, "Add"},
                                                     {4, "Edit"},   {5, "Delete"},    {1, "OK"},      {2, "Cancel"}};
    const char *const headings[] = {"Start Hour", "End Hour", "Description"};
    const std::pair<int, const char *> labels[] = {{1121, "Color"}, {1122, "Thickness"}, {1124, "Pt"}};
    // language table: end
    for (const auto &[id, caption] : captions)
        m_buttons[id] = MakeButton(area, id, QString::fromLatin1(caption));
    std::map<int, QLabel *> label;
    for (const auto &[id, text] : labels) {
        label[id] = new QLabel(Translate(QString::fromLatin1(text)), area);
        label[id]->setObjectName(IdName(id));
    }
    m_btnColor = new CMyColorButton(area);
    m_btnColor->setObjectName(IdName(1120));
    m_btnColor->setFixedSize(56, 24);
    m_editThickness = new QLineEdit(area);
    m_editThickness->setObjectName(IdName(1123));
    // Digits only, and an empty edit is allowed so that the user can clear it before typing a new
    // number.
    m_editThickness->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_editThickness));
    m_editThickness->setFixedWidth(40);
    m_listCtrl = new EditorListView(3, false, area);
    m_listCtrl->setObjectName(IdName(1007));
    m_listCtrl->setHorizontalHeaderLabels({Translate(QString::fromLatin1(headings[0])), Translate(QString::fromLatin1(headings[1])),
                                           Translate(QString::fromLatin1(headings[2]))});
    m_listCtrl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The two hour columns stay 30 wide and the description takes the rest: a width of 430 gives
    // 30, 30 and 370.
    m_listCtrl->SetColumnLayout([](int width) { return QList<int>({30, 30, width - 60}); });
    m_comboStart = MakeComboBox(area, 1132);
    m_comboEnd = MakeComboBox(area, 1133);
    m_editDescription = new QLineEdit(area);
    m_editDescription->setObjectName(IdName(1125));

    auto *top = new QHBoxLayout;
    top->addWidget(m_comboFace, 1);
    for (int id : {1129, 1130, 1131})
        top->addWidget(m_buttons[id]);
    auto *look = new QHBoxLayout;
    look->addWidget(label[1121]);
    look->addWidget(m_btnColor);
    look->addSpacing(16);
    look->addWidget(label[1122]);
    look->addWidget(m_editThickness);
    look->addWidget(label[1124]);
    look->addStretch(1);
    auto *sector = new QHBoxLayout;
    sector->addWidget(m_comboStart);
    sector->addWidget(m_comboEnd);
    sector->addWidget(m_editDescription, 1);
    auto *rowButtons = new QHBoxLayout;
    for (int id : {3, 4, 5})
        rowButtons->addWidget(m_buttons[id]);
    rowButtons->addStretch(1);
    for (int id : {1, 2})
        rowButtons->addWidget(m_buttons[id]);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top);
    layout->addLayout(look);
    layout->addWidget(m_listCtrl, 1);
    layout->addLayout(sector);
    layout->addLayout(rowButtons);
    resize(470, 430);

    // Selecting a face by code also runs ShowFace through this signal, so code that changes the
    // combo box before m_list is ready has to block it.
    connect(m_comboFace, &QComboBox::currentIndexChanged, this, &CMyClockFaceItemEditDlg::ShowFace);
    connect(m_buttons[1129], &QPushButton::clicked, this, &CMyClockFaceItemEditDlg::OnAddFace);
    connect(m_buttons[1130], &QPushButton::clicked, this, &CMyClockFaceItemEditDlg::OnDeleteFace);
    connect(m_buttons[1131], &QPushButton::clicked, this, &CMyClockFaceItemEditDlg::OnSave);
    connect(m_btnColor, &CMyColorButton::colorChanged, this, &CMyClockFaceItemEditDlg::OnColorChanged);
    connect(m_editThickness, &QLineEdit::textChanged, this, &CMyClockFaceItemEditDlg::OnThicknessChanged);
    connect(m_buttons[3], &QPushButton::clicked, this, &CMyClockFaceItemEditDlg::OnAddSector);
    connect(m_buttons[4], &QPushButton::clicked, this, &CMyClockFaceItemEditDlg::OnEditSector);
    connect(m_buttons[5], &QPushButton::clicked, this, &CMyClockFaceItemEditDlg::OnDeleteSector);
    connect(m_buttons[1], &QPushButton::clicked, this, &CMyClockFaceItemEditDlg::accept);
    connect(m_buttons[2], &QPushButton::clicked, this, &CMyClockFaceItemEditDlg::reject);
}

CMyClockFaceItemEditDlg::~CMyClockFaceItemEditDlg() = default;

// Looks the id up with find, since indexing the map would insert a null button for an unknown id,
// and the loop over m_buttons in OnInitDialog would then meet it.
CMyFlatColorButton *CMyClockFaceItemEditDlg::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Brings any whole hour onto the dial, 1 to 12: 14 becomes 2 and 0 becomes 12. The added 12 is
// needed because the remainder of a negative number is negative in C++.
int CMyClockFaceItemEditDlg::DialHour(int hour)
{
    return ((hour - 1) % 12 + 12) % 12 + 1;
}

// Hours clockwise from start to end, both 1 to 12: 10 to 2 gives 4, and 2 to 5 gives 15, brought
// down to 3. Equal hours give 12, the whole dial, and never 0.
int CMyClockFaceItemEditDlg::HourSpan(int start, int end)
{
    const int span = 12 - start + end;
    return span > 12 ? span - 12 : span;
}

bool CMyClockFaceItemEditDlg::OnInitDialog()
{
    CMyFlatDialogEx::OnInitDialog();
    QList<CMyFlatColorButton *> upper, lower;
    // Ids below 1000 are the sector buttons, OK and Cancel, which may get the dialog font; the
    // face buttons above are coloured without one.
    for (const auto &[id, button] : m_buttons)
        (id < 1000 ? lower : upper) << button;
    ColourButtons(upper, m_clrBackground, nullptr);
    ColourButtons(lower, m_clrBackground, GetApplyDefaultFont() ? &m_fontRegular : nullptr);
    // Read before ShowFace runs, because markUnsaved sets the text colour of this same button and
    // needs the normal colour to return to.
    m_clrButtonText = m_buttons[1131]->TextColor();
    {
        // The first item added to an empty combo box becomes current and would run ShowFace while
        // the list is still being filled. The explicit call further down loads the face once
        // everything is set up.
        const QSignalBlocker block(m_comboFace);
        m_comboFace->clear();
        for (const _USER_CLOCK_FACE_PROPERTY_ &face : m_list.Faces)
            m_comboFace->addItem(face.Name);
        m_comboFace->setCurrentIndex(m_list.Faces.empty() ? -1 : 0);
    }
    for (QComboBox *hours : {m_comboStart, m_comboEnd}) {
        hours->clear();
        for (int hour = 1; hour <= 12; ++hour)
            hours->addItem(QString::number(hour));
    }
    // Hours 1 and 2, since OnAddSector refuses equal hours.
    m_comboStart->setCurrentIndex(0);
    m_comboEnd->setCurrentIndex(1);
    m_editDescription->setMaxLength(kMaxDescriptionLength);
    ShowFace();
    updateButtons();
    setWindowTitle(m_strDialogTitle);
    return true;
}

void CMyClockFaceItemEditDlg::ShowFace()
{
    const int selection = m_comboFace->currentIndex();
    // A face already shown is not loaded again, so its unsaved rows survive a repeated call. Code
    // that needs a reload has to reset m_nShownFace first.
    if (selection < 0 || selection == m_nShownFace || selection >= m_list.GetUserItemListCount()) {
        updateButtons();
        return;
    }
    m_nShownFace = selection;
    m_listCtrl->setRowCount(0);
    markUnsaved(false);
    const _USER_CLOCK_FACE_PROPERTY_ &face = m_list.Faces.at(std::size_t(selection));
    for (const _USER_CLOCK_FACE_ATTRIBUTE_ &sector : face.Sectors) {
        // The grid shows an end hour where the face stores a span: start 10 with span 4 shows 10
        // and 2. A span of 12 shows the same hour twice, which HourSpan turns back into 12 on
        // saving.
        const int start = DialHour(sector.StartHour);
        m_listCtrl->AppendRow(
            {QString::number(start), QString::number(DialHour(start + sector.HourSpan)), sector.Description});
    }
    m_btnColor->SetColor(platform::colorFromRef(face.Colour));
    {
        // Without the block, loading a face would pass through OnThicknessChanged, which may
        // rewrite the text and stores a value.
        const QSignalBlocker block(m_editThickness);
        m_editThickness->setText(QString::number(face.Thickness));
    }
    updateButtons();
}

void CMyClockFaceItemEditDlg::OnAddFace()
{
    // A maximum of zero or less means no limit.
    if (m_nMaxItemCount > 0 && m_comboFace->count() >= m_nMaxItemCount) {
        itemtext::ShowItemMessage(itemtext::CannotAddAnymore(), this);
        return;
    }
    QStringList names;
    for (const _USER_CLOCK_FACE_PROPERTY_ &face : m_list.Faces)
        names << face.Name;
    CMyCommonItemAddDlg add(this);
    add.SetItemList(names);
    add.SetCheckDuplicates(true);
    add.SetApplyDefaultFont(true);
    if (add.DoModal() != 1)
        return;
    // Stays default-constructed when the copy source is "None"; otherwise it lends its colour,
    // thickness and sectors to the new face, while the name comes from the add dialog.
    _USER_CLOCK_FACE_PROPERTY_ face;
    const QString source = add.GetCopySource();
    if (source.compare(QStringLiteral("None"), Qt::CaseInsensitive) != 0)
        face = m_list.FindByName(source);
    // The face has to be in m_list before the combo box gets its item, because adding or selecting
    // that item can run ShowFace, which reads the face by index.
    m_list.AddFace(add.GetAlias(), face.Colour, face.Thickness, face.Sectors);
    m_comboFace->addItem(m_list.Faces.back().Name);
    m_comboFace->setCurrentIndex(m_comboFace->count() - 1);
    // When the selection signal has already loaded the new face, this call only refreshes the
    // buttons.
    ShowFace();
}

void CMyClockFaceItemEditDlg::OnDeleteFace()
{
    const int index = m_comboFace->currentIndex();
    if (index < 0)
        return;
    if (index < kDefaultFaces) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Cannot delete default data."))), this);
        return;
    }
    // The minimum is checked before anything is removed, so a refused deletion leaves the list and
    // the combo box as they were.
    if (m_comboFace->count() <= m_nMinItemCount || index >= m_list.GetUserItemListCount()) {
        itemtext::ShowItemMessage(itemtext::CannotDeleteAnymore(), this);
        return;
    }
    // SelectedIndex is then matched to the shorter list: with index 2 removed, a 4 there becomes
    // 3, and a 2 becomes -1.
    m_list.RemoveAt(index);
    // The face the tool was last started with keeps its place in the list.
    if (m_list.SelectedIndex == index)
        m_list.SelectedIndex = -1;
    else if (m_list.SelectedIndex > index)
        --m_list.SelectedIndex;
    {
        // Blocked so that ShowFace does not run halfway through, with m_nShownFace still holding
        // the old position.
        const QSignalBlocker block(m_comboFace);
        m_comboFace->removeItem(index);
        // The face that moves into the gap is selected, or the new last one: removing index 4 of
        // five faces selects 3.
        m_comboFace->setCurrentIndex(std::min(index, m_comboFace->count() - 1));
    }
    // The next face may now have the same index as the removed one, and ShowFace would take it for
    // the face already shown and keep the old rows.
    m_nShownFace = -1;
    ShowFace();
}

// Writes straight to m_list and does not mark the face as unsaved, since no Save is needed for the
// colour.
void CMyClockFaceItemEditDlg::OnColorChanged()
{
    const int index = m_comboFace->currentIndex();
    if (index >= 0 && index < m_list.GetUserItemListCount())
        m_list.Faces.at(std::size_t(index)).Colour = platform::refFromColor(m_btnColor->GetColor());
}

void CMyClockFaceItemEditDlg::OnThicknessChanged(const QString &text)
{
    // Text that yields no thickness, or a change made by this method itself, leaves the stored
    // value alone.
    const std::optional<int> thickness = m_bSettingThickness ? std::nullopt : itemtext::ThicknessFromText(text);
    if (!thickness)
        return;
    const int value = *thickness;
    // Text that differs from the plain form of its value, such as 07 for 7, is replaced. Setting
    // it emits textChanged again, and the flag makes that nested call return at once.
    if (QString::number(value) != text) {
        m_bSettingThickness = true;
        m_editThickness->setText(QString::number(value));
        m_bSettingThickness = false;
    }
    const int index = m_comboFace->currentIndex();
    if (index >= 0 && index < m_list.GetUserItemListCount())
        m_list.Faces.at(std::size_t(index)).Thickness = value;
}

// Hands back the trimmed text, which callers may use only when the result is true. The first
// failed check shows its message and ends the method; the flag decides whether forbidden
// characters also move the focus to the edit.
bool CMyClockFaceItemEditDlg::checkDescription(QString &description, bool focusOnForbidden)
{
    description = m_editDescription->text().trimmed();
    if (description.isEmpty()) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Please check description."))), this);
        m_editDescription->setFocus();
        return false;
    }
    if (itemtext::HasInvalidCharacter(description, m_strInvalidCharacters)) {
        itemtext::ShowItemMessage(itemtext::Error(itemtext::InvalidCharactersMessage(m_strInvalidCharacters)), this);
        if (focusOnForbidden)
            m_editDescription->setFocus();
        return false;
    }
    if (itemtext::IsTooLong(description, m_nMaxItemLength)) {
        itemtext::ShowItemMessage(itemtext::Error(itemtext::LengthMessage(m_nMaxItemLength)), this);
        m_editDescription->setFocus();
        return false;
    }
    return true;
}

// Only the exact pair of hours counts as taken, so 1 to 3 and 2 to 4 can stand side by side. The
// rows are those of the grid, unsaved ones included; an exceptRow of -1 leaves none out.
bool CMyClockFaceItemEditDlg::hoursTaken(int start, int end, int exceptRow) const
{
    for (int row = 0; row < m_listCtrl->RowCount(); ++row)
        if (row != exceptRow && m_listCtrl->Text(row, 0).toInt() == start && m_listCtrl->Text(row, 1).toInt() == end)
            return true;
    return false;
}

void CMyClockFaceItemEditDlg::OnAddSector()
{
    if (m_listCtrl->RowCount() >= kMaxSectors) {
        itemtext::ShowItemMessage(itemtext::CannotAddAnymore(), this);
        return;
    }
    // The combo boxes list 1 to 12 in order, so index 0 is hour 1.
    const int start = m_comboStart->currentIndex() + 1;
    const int end = m_comboEnd->currentIndex() + 1;
    if (start == end) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Please check again the start and end time."))),
                                  this);
        return;
    }
    QString description;
    if (!checkDescription(description, true))
        return;
    if (hoursTaken(start, end, -1)) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("The item already existed."))), this);
        return;
    }
    // Only the grid gets the sector here; the face in m_list receives it in OnSave.
    m_listCtrl->AppendRow({QString::number(start), QString::number(end), description});
    markUnsaved(true);
}

void CMyClockFaceItemEditDlg::OnEditSector()
{
    // First press: copy the selected row into the input controls and enter editing mode. The row
    // number stays valid until the second press because the grid and Delete are disabled
    // meanwhile.
    if (!m_bEditing) {
        const int row = m_listCtrl->SelectedRow();
        if (row < 0) {
            itemtext::ShowItemMessage(itemtext::NoSelectedItem(), this);
            return;
        }
        m_nEditingRow = row;
        m_comboStart->setCurrentIndex(DialHour(m_listCtrl->Text(row, 0).toInt()) - 1);
        m_comboEnd->setCurrentIndex(DialHour(m_listCtrl->Text(row, 1).toInt()) - 1);
        m_editDescription->setText(m_listCtrl->Text(row, 2));
        setEditing(true);
        return;
    }
    const int start = m_comboStart->currentIndex() + 1;
    const int end = m_comboEnd->currentIndex() + 1;
    // The edited row is left out of the comparison, or changing just its description would be
    // refused. A failed check returns with editing still on, so the user can correct the input and
    // press again.
    if (hoursTaken(start, end, m_nEditingRow)) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("The item already existed."))), this);
        return;
    }
    QString description;
    if (!checkDescription(description, false))
        return;
    // Equal hours are taken here: the sector then covers the whole dial.
    m_listCtrl->SetText(m_nEditingRow, 0, QString::number(start));
    m_listCtrl->SetText(m_nEditingRow, 1, QString::number(end));
    m_listCtrl->SetText(m_nEditingRow, 2, description);
    setEditing(false);
    markUnsaved(true);
}

void CMyClockFaceItemEditDlg::OnDeleteSector()
{
    const int row = m_listCtrl->SelectedRow();
    if (row < 0)
        return;
    m_listCtrl->RemoveRow(row);
    markUnsaved(true);
}

void CMyClockFaceItemEditDlg::OnSave()
{
    const int index = m_comboFace->currentIndex();
    // Nothing is saved during an edit, when the input controls may differ from the row they came
    // from.
    if (index < 0 || index >= m_list.GetUserItemListCount() || m_bEditing)
        return;
    // Works on a copy that SetAt puts back whole, so what is not set here, such as the name, is
    // kept.
    _USER_CLOCK_FACE_PROPERTY_ face = m_list.Faces.at(std::size_t(index));
    std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> sectors;
    for (int row = 0; row < m_listCtrl->RowCount(); ++row) {
        _USER_CLOCK_FACE_ATTRIBUTE_ sector;
        const int start = DialHour(m_listCtrl->Text(row, 0).toInt());
        sector.StartHour = short(start);
        // A row reading 10 and 2 is stored as start 10 with span 4.
        sector.HourSpan = short(HourSpan(start, DialHour(m_listCtrl->Text(row, 1).toInt())));
        // The offset follows the row's position, 1 for the first, third and so on and 5 for those
        // between. Deleting a row therefore changes the offsets of the rows after it at the next
        // save.
        sector.ArcWidthOffset = row % 2 == 0 ? 1 : 5;
        sector.Description = m_listCtrl->Text(row, 2);
        sectors.push_back(sector);
    }
    face.SetSectors(sectors);
    face.Colour = platform::refFromColor(m_btnColor->GetColor());
    // An empty thickness edit leaves the face's thickness as it was.
    face.Thickness = itemtext::ThicknessFromText(m_editThickness->text()).value_or(face.Thickness);
    m_list.SetAt(index, face);
    // The input controls return to the state they have at opening, ready for another sector.
    m_comboStart->setCurrentIndex(0);
    m_comboEnd->setCurrentIndex(1);
    m_editDescription->clear();
    markUnsaved(false);
}

void CMyClockFaceItemEditDlg::setEditing(bool editing)
{
    m_bEditing = editing;
    m_buttons[4]->setText(Translate(editing ? QStringLiteral("Update") : QStringLiteral("Edit")));
    // Locking the face selection keeps ShowFace from replacing the rows while m_nEditingRow points
    // at one of them.
    m_comboFace->setEnabled(!editing);
    m_listCtrl->setEnabled(!editing);
    updateButtons();
}

// The caption colour is the only trace of unsaved rows; no flag is kept.
void CMyClockFaceItemEditDlg::markUnsaved(bool unsaved)
{
    // Saved, the caption reads in the buttons' own text colour: black would vanish on the
    // dialog's black face.
    m_buttons[1131]->SetTextColor(unsaved ? QColor(255, 0, 0) : m_clrButtonText.isValid() ? m_clrButtonText : QColor(255, 255, 255));
    m_buttons[1131]->update();
}

void CMyClockFaceItemEditDlg::updateButtons()
{
    const bool face = m_comboFace->currentIndex() >= 0;
    // Adding a face is the one action here that works without a selected face, so a list that is
    // empty can be filled.
    for (int id : {1129, 1130, 1131, 3, 5})
        m_buttons[id]->setEnabled(!m_bEditing && (face || id == 1129));
    // Stays enabled during editing, as pressing it again is what ends that mode.
    m_buttons[4]->setEnabled(face);
}

void CMyClockFaceItemEditDlg::accept()
{
    // Ends with the id of the OK button and does not call OnSave, so m_list holds the sectors as
    // last saved.
    done(1);
}
