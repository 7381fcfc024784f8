/*
 * Edits a list of named line styles with their colours and thicknesses, keeping a working copy and
 * the visible rows in step. Moves, deletions and accepted names change the copy together with the
 * rows, and the colour and thickness controls write into the selected style. Selecting a row runs
 * the other way and loads its style into the controls, with a flag that stops the thickness edit
 * from answering its own refill. A newly added row has no style behind it until its name is
 * accepted, so the handlers ask hasEntry before touching the copy.
 */
#include "dialogs/editors/my_line_item_edit_dlg.h"

// Qt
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
#include "platform/color_ref.h"
#include "ui/my_color_button.h"
#include "ui/my_flat_color_button.h"

using namespace editorcontrols;

CMyLineItemEditDlg::CMyLineItemEditDlg(QWidget *parent)
    : CMyFlatDialogEx(parent)
    , m_strPlaceholder(Translate(QStringLiteral("Add Here...")))
{
    QWidget *area = body();
    m_listCtrl = new EditorListView(1, true, area);
    m_listCtrl->setObjectName(IdName(1007));
    m_listCtrl->horizontalHeader()->hide();
    m_listCtrl->SetColumnLayout([](int width) { return QList<int>({width - 20}); });
    // language table: begin
    const std::pair<int, const char *> captions[] = {{7, "Move Up"}, {6, "Move Down"}, {3, "Add"},   {4, "Edit"},
                                                     {5, "Delete"},  {1, "OK"},        {2, "Cancel"}};
    const std::pair<int, const char *> labels[] = {{1121, "Color"}, {1122, "Thickness"}, {1124, "Pt"}};
    // language table: end
    auto *side = new QVBoxLayout;
    for (const auto &[id, caption] : captions) {
        m_buttons[id] = MakeButton(area, id, QString::fromLatin1(caption));
        if (id == 1)
            side->addStretch(1);
        side->addWidget(m_buttons[id]);
    }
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
    m_editThickness->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_editThickness));
    m_editThickness->setFixedWidth(40);

    auto *look = new QHBoxLayout;
    look->addWidget(label[1121]);
    look->addWidget(m_btnColor);
    look->addSpacing(16);
    look->addWidget(label[1122]);
    look->addWidget(m_editThickness);
    look->addWidget(label[1124]);
    look->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(m_listCtrl, 1);
    left->addLayout(look);
    auto *layout = new QHBoxLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(left, 1);
    layout->addLayout(side);
    resize(400, 360);

    connect(m_buttons[7], &QPushButton::clicked, this, &CMyLineItemEditDlg::OnMoveUp);
    connect(m_buttons[6], &QPushButton::clicked, this, &CMyLineItemEditDlg::OnMoveDown);
    connect(m_buttons[3], &QPushButton::clicked, this, &CMyLineItemEditDlg::OnAdd);
    connect(m_buttons[4], &QPushButton::clicked, this, &CMyLineItemEditDlg::OnEdit);
    connect(m_buttons[5], &QPushButton::clicked, this, &CMyLineItemEditDlg::OnDelete);
    connect(m_buttons[1], &QPushButton::clicked, this, &CMyLineItemEditDlg::accept);
    connect(m_buttons[2], &QPushButton::clicked, this, &CMyLineItemEditDlg::reject);
    connect(m_listCtrl, &EditorListView::editEnded, this, &CMyLineItemEditDlg::OnEditEnded);
    connect(m_listCtrl, &EditorListView::selectedRowChanged, this, &CMyLineItemEditDlg::OnItemChanged);
    connect(m_btnColor, &CMyColorButton::colorChanged, this, &CMyLineItemEditDlg::OnColorChanged);
    connect(m_editThickness, &QLineEdit::textChanged, this, &CMyLineItemEditDlg::OnThicknessChanged);
}

CMyLineItemEditDlg::~CMyLineItemEditDlg() = default;

CMyFlatColorButton *CMyLineItemEditDlg::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

bool CMyLineItemEditDlg::OnInitDialog()
{
    CMyFlatDialogEx::OnInitDialog();
    QList<CMyFlatColorButton *> all;
    for (const auto &[id, button] : m_buttons)
        all << button;
    ColourButtons(all, m_clrBackground, GetApplyDefaultFont() ? &m_fontRegular : nullptr);
    m_listCtrl->setRowCount(0);
    for (const _USER_FREE_LINE_PROPERTY_ &entry : m_list.Entries)
        m_listCtrl->AppendRow({entry.Name});
    if (m_listCtrl->RowCount() > 0) {
        m_listCtrl->SelectRow(0);
        // Called directly as well, so the buttons and the look controls match row 0 whether or not
        // selecting it raises the change signal.
        OnItemChanged(0);
    }
    setWindowTitle(m_strDialogTitle);
    return true;
}

void CMyLineItemEditDlg::OnItemChanged(int row)
{
    if (row < 0)
        return;
    m_buttons[7]->setEnabled(row != 0);
    m_buttons[6]->setEnabled(row == 0 || row != m_listCtrl->RowCount() - 1);
    // A row still waiting for its name has no style: the controls keep what they show, and
    // OnEditEnded copies that into the new style.
    if (!hasEntry(row))
        return;
    const _USER_FREE_LINE_PROPERTY_ &entry = m_list.Entries.at(std::size_t(row));
    m_btnColor->SetColor(platform::colorFromRef(entry.Colour));
    // setText raises textChanged at once, and OnThicknessChanged would take the refill for user
    // input and write it to the selected style; the flag makes that call return early.
    m_bSettingThickness = true;
    m_editThickness->setText(QString::number(entry.Thickness));
    m_bSettingThickness = false;
}

void CMyLineItemEditDlg::moveRow(int row, int to)
{
    if (hasEntry(row) && hasEntry(to)) {
        // The styles are swapped before the rows, so that a selection change raised by the list
        // calls below already finds the new order.
        std::swap(m_list.Entries.at(std::size_t(row)), m_list.Entries.at(std::size_t(to)));
        // The selected index belongs to a style, not to a place: moving row 2 to 1 turns a
        // selected index of 2 into 1 and one of 1 into 2, while other values stay.
        if (m_list.SelectedIndex == row)
            m_list.SelectedIndex = to;
        else if (m_list.SelectedIndex == to)
            m_list.SelectedIndex = row;
    }
    m_listCtrl->SwapRows(row, to);
    m_listCtrl->SelectRow(to);
    m_listCtrl->setFocus();
    OnItemChanged(to);
}

void CMyLineItemEditDlg::OnMoveUp()
{
    const int row = m_listCtrl->SelectedRow();
    if (row > 0)
        moveRow(row, row - 1);
}

void CMyLineItemEditDlg::OnMoveDown()
{
    const int row = m_listCtrl->SelectedRow();
    if (row >= 0 && row + 1 < m_listCtrl->RowCount())
        moveRow(row, row + 1);
}

void CMyLineItemEditDlg::OnAdd()
{
    if (m_nMaxItemCount > 0 && m_listCtrl->RowCount() >= m_nMaxItemCount) {
        itemtext::ShowItemMessage(itemtext::CannotAddAnymore(), this);
        return;
    }
    const int row = m_listCtrl->AppendRow({m_strPlaceholder});
    m_listCtrl->StartEdit(row);
}

void CMyLineItemEditDlg::OnEdit()
{
    const int row = m_listCtrl->SelectedRow();
    if (row >= 0)
        m_listCtrl->StartEdit(row);
}

// Drops the style at index and keeps SelectedIndex on the style it pointed to: with 3 selected,
// removing 1 leaves 2, removing 3 leaves -1 and removing 4 changes nothing. A row without a style
// is passed over, so callers can also remove a row that was never named.
void CMyLineItemEditDlg::removeEntry(int index)
{
    if (!hasEntry(index))
        return;
    m_list.RemoveAt(index);
    if (m_list.SelectedIndex == index)
        m_list.SelectedIndex = -1;
    else if (m_list.SelectedIndex > index)
        --m_list.SelectedIndex;
}

void CMyLineItemEditDlg::OnDelete()
{
    if (m_listCtrl->RowCount() <= m_nMinItemCount) {
        itemtext::ShowItemMessage(itemtext::CannotDeleteAnymore(), this);
        return;
    }
    const int row = m_listCtrl->SelectedRow();
    if (row < 0)
        return;
    // The style goes first: removing the row may move the selection, and OnItemChanged must then
    // read a list that matches the remaining rows.
    removeEntry(row);
    m_listCtrl->RemoveRow(row);
    // The selected row number can stay the same while another style moves into it, so the controls
    // are reloaded by hand.
    OnItemChanged(m_listCtrl->SelectedRow());
}

void CMyLineItemEditDlg::OnEditEnded(int row, const QString &text)
{
    if (row < 0 || row >= m_listCtrl->RowCount())
        return;
    QStringList others;
    for (int i = 0; i < m_listCtrl->RowCount(); ++i)
        if (i != row)
            others << m_listCtrl->Text(i);
    const itemtext::EditEnd end = itemtext::EndItemEdit(m_listCtrl->Text(row), text, m_strPlaceholder, others,
                                                        m_listCtrl->RowCount(), SettingsOf(*this));
    itemtext::ShowItemMessage(end.message, this);
    if (end.action == itemtext::EditEnd::Remove) {
        removeEntry(row);
        m_listCtrl->RemoveRow(row);
        OnItemChanged(m_listCtrl->SelectedRow());
    } else if (end.action == itemtext::EditEnd::SetText) {
        // Tells a rename from a first name: with 3 styles, rows 0 to 2 are renamed in place, and
        // row 3 gets a new style from the colour and thickness on show.
        if (hasEntry(row)) {
            m_list.Entries.at(std::size_t(row)).Name = FitItemName(end.text);
        } else {
            const QString thickness = m_editThickness->text();
            m_list.Add(end.text, platform::refFromColor(m_btnColor->GetColor()),
                       itemtext::ThicknessFromText(thickness).value_or(1));
        }
        m_listCtrl->SetText(row, 0, end.text);
    }
}

void CMyLineItemEditDlg::OnColorChanged()
{
    const int row = m_listCtrl->SelectedRow();
    if (row > 0 && hasEntry(row))
        m_list.Entries.at(std::size_t(row)).Colour = platform::refFromColor(m_btnColor->GetColor());
}

void CMyLineItemEditDlg::OnThicknessChanged(const QString &text)
{
    // A refill by the dialog itself counts as no thickness and is dropped, as is a text that gives
    // none, such as an emptied edit, so the style keeps its last value while the user retypes.
    const std::optional<int> thickness = m_bSettingThickness ? std::nullopt : itemtext::ThicknessFromText(text);
    if (!thickness)
        return;
    const int value = *thickness;
    // Puts the accepted number back when the typed text differs from it; the flag keeps this
    // setText from being handled as a second change.
    if (QString::number(value) != text) {
        m_bSettingThickness = true;
        m_editThickness->setText(QString::number(value));
        m_bSettingThickness = false;
    }
    const int row = m_listCtrl->SelectedRow();
    if (row > 0 && hasEntry(row))
        m_list.Entries.at(std::size_t(row)).Thickness = value;
}

void CMyLineItemEditDlg::accept()
{
    // Ends an open edit so that its name reaches m_list through OnEditEnded. Nothing is copied
    // afterwards, because the other changes are in m_list already; they stay there after Cancel
    // too, so the caller must go by the dialog's result.
    m_listCtrl->FinishEdit();
    done(1);
}
