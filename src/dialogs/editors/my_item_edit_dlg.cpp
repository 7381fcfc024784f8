/*
 * Edits an ordered list of short texts in a one-column list, working on the rows and leaving the
 * member list alone until OK. The opener's texts become rows when the dialog initialises; the
 * buttons then act on the selected row, and text typed into a row comes back through the list's
 * edit signal, where the shared item checks decide whether it is kept. OK ends an open edit and
 * copies the rows back, so Cancel leaves the texts as they were handed over.
 */
#include "dialogs/editors/my_item_edit_dlg.h"

// Qt
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/editor_controls.h"
#include "dialogs/editors/editor_list_view.h"
#include "dialogs/editors/item_text_checks.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"

using namespace editorcontrols;

CMyItemEditDlg::CMyItemEditDlg(QWidget *parent)
    : CMyFlatDialogEx(parent)
    , m_strPlaceholder(Translate(QStringLiteral("Add Here...")))
{
    QWidget *area = body();
    m_list = new EditorListView(1, true, area);
    m_list->setObjectName(IdName(1007));
    m_list->horizontalHeader()->hide();
    m_list->SetColumnLayout([](int width) { return QList<int>({width - 20}); });
    auto *side = new QVBoxLayout;
    side->setSpacing(6);
    // language table: begin
    const std::pair<int, const char *> buttons[] = {{7, "Move Up"}, {6, "Move Down"}, {3, "Add"}, {4, "Edit"}, {5, "Delete"},
                                                    {1, "OK"},      {2, "Cancel"}};
    // language table: end
    for (const auto &[id, caption] : buttons) {
        // The table's order is the order on screen; the map sorts by number, so the layout must be
        // filled from the table. The stretch before button 1 pushes OK and Cancel to the bottom.
        m_buttons[id] = MakeButton(area, id, QString::fromLatin1(caption));
        if (id == 1)
            side->addStretch(1);
        side->addWidget(m_buttons[id]);
    }
    auto *layout = new QHBoxLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
    resize(320, 360);

    connect(m_buttons[7], &QPushButton::clicked, this, &CMyItemEditDlg::OnMoveUp);
    connect(m_buttons[6], &QPushButton::clicked, this, &CMyItemEditDlg::OnMoveDown);
    connect(m_buttons[3], &QPushButton::clicked, this, &CMyItemEditDlg::OnAdd);
    connect(m_buttons[4], &QPushButton::clicked, this, &CMyItemEditDlg::OnEdit);
    connect(m_buttons[5], &QPushButton::clicked, this, &CMyItemEditDlg::OnDelete);
    connect(m_buttons[1], &QPushButton::clicked, this, &CMyItemEditDlg::accept);
    connect(m_buttons[2], &QPushButton::clicked, this, &CMyItemEditDlg::reject);
    connect(m_list, &EditorListView::editEnded, this, &CMyItemEditDlg::OnEditEnded);
    connect(m_list, &EditorListView::selectedRowChanged, this, &CMyItemEditDlg::OnItemChanged);
}

CMyItemEditDlg::~CMyItemEditDlg() = default;

CMyFlatColorButton *CMyItemEditDlg::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

bool CMyItemEditDlg::OnInitDialog()
{
    CMyFlatDialogEx::OnInitDialog();
    QList<CMyFlatColorButton *> all;
    for (const auto &[id, button] : m_buttons)
        all << button;
    ColourButtons(all, m_clrBackground, GetApplyDefaultFont() ? &m_fontRegular : nullptr);
    // Cleared first, so that initialising again rebuilds the rows from m_items and does not append
    // to old ones.
    m_list->setRowCount(0);
    for (const QString &item : m_items)
        m_list->AppendRow({item});
    setWindowTitle(m_strDialogTitle);
    return true;
}

void CMyItemEditDlg::OnItemChanged(int row)
{
    // A negative row means no selection: the move buttons keep their state, and their handlers
    // check the row again.
    if (row < 0)
        return;
    m_buttons[7]->setEnabled(row != 0);
    m_buttons[6]->setEnabled(row == 0 || row != m_list->RowCount() - 1);
}

void CMyItemEditDlg::OnMoveUp()
{
    const int row = m_list->SelectedRow();
    if (row <= 0)
        return;
    m_list->SwapRows(row, row - 1);
    // The selection follows the moved text, so repeated clicks carry the same text further.
    m_list->SelectRow(row - 1);
    m_list->setFocus();
}

void CMyItemEditDlg::OnMoveDown()
{
    const int row = m_list->SelectedRow();
    // Row 0 leaves Move Down enabled even when it is the only row, so the end is checked here:
    // with one row, 0 + 1 >= 1 returns.
    if (row < 0 || row + 1 >= m_list->RowCount())
        return;
    m_list->SwapRows(row, row + 1);
    m_list->SelectRow(row + 1);
    m_list->setFocus();
}

void CMyItemEditDlg::OnAdd()
{
    // A maximum of 0 or less means no limit. With a maximum of 5, the fifth row can be added and a
    // sixth is refused.
    if (m_nMaxItemCount > 0 && m_list->RowCount() >= m_nMaxItemCount) {
        itemtext::ShowItemMessage(itemtext::CannotAddAnymore(), this);
        return;
    }
    const int row = m_list->AppendRow({m_strPlaceholder});
    m_list->StartEdit(row);
}

void CMyItemEditDlg::OnEdit()
{
    const int row = m_list->SelectedRow();
    if (row >= 0)
        m_list->StartEdit(row);
}

void CMyItemEditDlg::OnDelete()
{
    if (m_list->RowCount() <= m_nMinItemCount) {
        itemtext::ShowItemMessage(itemtext::CannotDeleteAnymore(), this);
        return;
    }
    m_list->RemoveRow(m_list->SelectedRow());
}

void CMyItemEditDlg::OnEditEnded(int row, const QString &text)
{
    if (row < 0 || row >= m_list->RowCount())
        return;
    // The row being edited is left out, or its own text would be handed to the checks as one of
    // the others.
    QStringList others;
    for (int i = 0; i < m_list->RowCount(); ++i)
        if (i != row)
            others << m_list->Text(i);
    const itemtext::EditEnd end
        = itemtext::EndItemEdit(m_list->Text(row), text, m_strPlaceholder, others, m_list->RowCount(), SettingsOf(*this));
    itemtext::ShowItemMessage(end.message, this);
    if (end.action == itemtext::EditEnd::Remove)
        m_list->RemoveRow(row);
    else if (end.action == itemtext::EditEnd::SetText)
        m_list->SetText(row, 0, end.text);
}

void CMyItemEditDlg::accept()
{
    // Must come before the rows are read: ending an open edit can change or remove its row through
    // OnEditEnded, and reading first would store the text from before the edit.
    m_list->FinishEdit();
    m_items.clear();
    for (int row = 0; row < m_list->RowCount(); ++row)
        m_items << m_list->Text(row);
    done(1);
}
