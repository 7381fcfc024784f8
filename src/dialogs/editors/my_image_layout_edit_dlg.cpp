/*
 * Edits a list of column and row counts that exists twice: as rows of text in m_list and as
 * records in m_formats. The first show fills the rows from the records. Adding and deleting change
 * both sides in step, while moving swaps rows and then reads the records back from their text, as
 * OK does. RowText and FormatOfRow must therefore stay inverse to each other, and the text of the
 * rows decides the final result.
 */
#include "dialogs/editors/my_image_layout_edit_dlg.h"

// Qt
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/editor_controls.h"
#include "dialogs/editors/editor_list_view.h"
#include "dialogs/editors/item_text_checks.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"

using namespace editorcontrols;

namespace {

// FormatOfRow splits at blanks and "x", so a separator with other characters needs a change there
// too.
const QString kSeparator = QStringLiteral(" x ");

} // namespace

CMyImageLayoutEditDlg::CMyImageLayoutEditDlg(QWidget *parent)
    : CMyDialog(parent)
{
    QWidget *area = body();
    m_list = new EditorListView(1, false, area);
    m_list->setObjectName(IdName(1007));
    m_list->setShowGrid(true);
    m_list->horizontalHeader()->hide();
    m_list->SetColumnLayout([](int width) { return QList<int>({width - 20}); });
    m_comboFirst = MakeComboBox(area, 1093);
    m_comboSecond = MakeComboBox(area, 1094);
    for (QComboBox *box : {m_comboFirst, m_comboSecond}) {
        // The entry at index i reads i + 1; OnAdd relies on this to turn an index into a count.
        for (int count = 1; count <= 10; ++count)
            box->addItem(QString::asprintf("%d", count));
        box->setCurrentIndex(0);
    }
    auto *times = new QLabel(QStringLiteral("x"), area);
    times->setObjectName(IdName(1095));
    // language table: begin
    const std::pair<int, const char *> captions[] = {{7, "Move Up"}, {6, "Move Down"}, {3, "Add"},
                                                     {5, "Delete"},  {1, "OK"},        {2, "Cancel"}};
    // language table: end
    QList<CMyFlatColorButton *> all;
    // The buttons must exist before the layouts and connections below, which look them up by id
    // with operator[]; that would insert a null pointer for an id not in the table.
    for (const auto &[id, caption] : captions) {
        m_buttons[id] = MakeButton(area, id, QString::fromLatin1(caption));
        all << m_buttons[id];
    }
    const QFont font = WindowRegularFont();
    ColourButtons(all, m_clrBackground, &font);

    auto *side = new QVBoxLayout;
    for (int id : {7, 6})
        side->addWidget(m_buttons[id]);
    side->addStretch(1);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(m_comboFirst);
    boxes->addWidget(times);
    boxes->addWidget(m_comboSecond);
    boxes->addWidget(m_buttons[3]);
    boxes->addWidget(m_buttons[5]);
    boxes->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(side);
    auto *closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(m_buttons[1]);
    closing->addWidget(m_buttons[2]);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top, 1);
    layout->addLayout(boxes);
    layout->addLayout(closing);
    resize(360, 380);

    connect(m_buttons[7], &QPushButton::clicked, this, &CMyImageLayoutEditDlg::OnMoveUp);
    connect(m_buttons[6], &QPushButton::clicked, this, &CMyImageLayoutEditDlg::OnMoveDown);
    connect(m_buttons[3], &QPushButton::clicked, this, &CMyImageLayoutEditDlg::OnAdd);
    connect(m_buttons[5], &QPushButton::clicked, this, &CMyImageLayoutEditDlg::OnDelete);
    connect(m_buttons[1], &QPushButton::clicked, this, &CMyImageLayoutEditDlg::OnOK);
    connect(m_buttons[2], &QPushButton::clicked, this, &CMyImageLayoutEditDlg::reject);
    connect(m_list, &EditorListView::selectedRowChanged, this, &CMyImageLayoutEditDlg::OnItemChanged);
}

CMyImageLayoutEditDlg::~CMyImageLayoutEditDlg() = default;

// Looks up with find so that an unknown id gives null and adds no entry to the map.
CMyFlatColorButton *CMyImageLayoutEditDlg::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Columns come first: 3 columns and 2 rows read "3 x 2".
QString CMyImageLayoutEditDlg::RowText(const _COMMON_IMAGE_LAYOUT_DATA_ &format)
{
    return QString::asprintf("%d", format.Columns) + kSeparator + QString::asprintf("%d", format.Rows);
}

// A run of blanks and "x" counts as one separator, so "3 x 2" splits into "3" and "2", giving
// Columns 3 and Rows 2. A piece that is absent or not a number gives 0 instead of an error.
_COMMON_IMAGE_LAYOUT_DATA_ CMyImageLayoutEditDlg::FormatOfRow(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[ x]+"));
    const QStringList pieces = text.split(separators, Qt::SkipEmptyParts);
    _COMMON_IMAGE_LAYOUT_DATA_ format;
    format.Columns = short(pieces.value(0).toInt());
    format.Rows = short(pieces.value(1).toInt());
    return format;
}

// Call this before the first show: rows are made from the working list only then, and formats
// without a row are dropped when the list is next rebuilt from the rows.
void CMyImageLayoutEditDlg::SetLayouts(const Formats &formats)
{
    m_formats.insert(m_formats.end(), formats.begin(), formats.end());
}

void CMyImageLayoutEditDlg::ApplyLanguage()
{
    // The title is shown as the opener gave it, without translation here.
    setWindowTitle(m_strTitle);
}

void CMyImageLayoutEditDlg::showEvent(QShowEvent *event)
{
    CMyDialog::showEvent(event);
    // Only the first show fills the list. Filling again on a later show would throw away the
    // current rows and the selection.
    if (m_bFilled)
        return;
    m_bFilled = true;
    m_list->setRowCount(0);
    for (const _COMMON_IMAGE_LAYOUT_DATA_ &format : m_formats)
        m_list->AppendRow({RowText(format)});
}

// Move Up goes off on the first row and Move Down on the last of several: with three rows, row 1
// enables both and row 2 only Move Up. Without a selection the buttons keep their state, and the
// move handlers check the row themselves.
void CMyImageLayoutEditDlg::OnItemChanged(int row)
{
    if (row < 0)
        return;
    m_buttons[7]->setEnabled(row != 0);
    m_buttons[6]->setEnabled(row == 0 || row != m_list->RowCount() - 1);
}

// Takes the order from the screen, so a move needs no matching swap in the linked list.
void CMyImageLayoutEditDlg::rebuildFromRows()
{
    m_formats.clear();
    for (int row = 0; row < m_list->RowCount(); ++row)
        m_formats.push_back(FormatOfRow(m_list->Text(row)));
}

void CMyImageLayoutEditDlg::OnMoveUp()
{
    const int row = m_list->SelectedRow();
    if (row <= 0)
        return;
    m_list->SwapRows(row, row - 1);
    // The selection follows the moved format, so repeated clicks carry it further up.
    m_list->SelectRow(row - 1);
    m_list->setFocus();
    rebuildFromRows();
}

void CMyImageLayoutEditDlg::OnMoveDown()
{
    const int row = m_list->SelectedRow();
    // Covers both no selection and the last row, which has no row below to swap with.
    if (row < 0 || row + 1 >= m_list->RowCount())
        return;
    m_list->SwapRows(row, row + 1);
    m_list->SelectRow(row + 1);
    m_list->setFocus();
    rebuildFromRows();
}

void CMyImageLayoutEditDlg::OnAdd()
{
    // The limit is tested before the duplicate check, so a full list gives this message even for a
    // format it already holds. A maximum of 0 switches the test off.
    if (m_nMaxCount > 0 && m_list->RowCount() >= m_nMaxCount) {
        itemtext::ShowItemMessage(itemtext::CannotAddAnymore(), this);
        return;
    }
    _COMMON_IMAGE_LAYOUT_DATA_ format;
    // Index 2 in the first box and index 1 in the second give 3 columns and 2 rows.
    format.Columns = short(m_comboFirst->currentIndex() + 1);
    format.Rows = short(m_comboSecond->currentIndex() + 1);
    for (const _COMMON_IMAGE_LAYOUT_DATA_ &existing : m_formats) {
        if (existing == format) {
            itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Do not allow same item."))), this);
            return;
        }
    }
    const int row = m_list->AppendRow({RowText(format)});
    m_list->SelectRow(row);
    // Appended at the end like the row, which keeps both sides in the same order without a
    // rebuild.
    m_formats.push_back(format);
    m_list->setFocus();
}

void CMyImageLayoutEditDlg::OnDelete()
{
    // The minimum is tested before the selection, so the message can appear with no row selected.
    // With a minimum of 2, a list of 3 can lose one format and then no more.
    if (m_list->RowCount() <= m_nMinCount) {
        itemtext::ShowItemMessage(itemtext::CannotDeleteAnymore(), this);
        return;
    }
    const int row = m_list->SelectedRow();
    if (row < 0)
        return;
    m_list->RemoveRow(row);
    // Nothing stays selected after a deletion, so a second click on Delete does not take the
    // neighbouring row as well.
    m_list->SelectRow(-1);
    auto it = m_formats.begin();
    // The step count is held to the list's size because advancing past the end is undefined; the
    // end itself is ruled out by the check that follows.
    std::advance(it, std::min<std::size_t>(std::size_t(row), m_formats.size()));
    if (it != m_formats.end())
        m_formats.erase(it);
}

void CMyImageLayoutEditDlg::OnOK()
{
    // The caller reads GetLayouts after done, so the records are brought in line with the rows
    // first.
    rebuildFromRows();
    done(1);
}
