/*
 * Shows rows of text and runs their in-place edits without letting an edit write into its row. The
 * delegate makes the line edit and notes its index in m_editing; closeEditor takes the text out,
 * clears m_editing and emits editEnded, and the receiver decides what the row becomes. Texts enter
 * the table through SetText, which creates a missing cell on first use. Column widths come from a
 * callback that is asked again at every resize.
 */
#include "dialogs/editors/editor_list_view.h"

// Qt
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

// The editor of a row: the row's text, all of it selected. The text goes nowhere by itself.
class EditorListDelegate : public QStyledItemDelegate {
public:
    explicit EditorListDelegate(EditorListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("inPlaceEdit"));
        editor->setFrame(false);
        // The persistent index follows the row when rows above it come or go, and turns invalid
        // when the row itself is removed. IsEditing, Editor, FinishEdit and closeEditor depend on
        // it.
        m_view->m_editing = index;
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(index.data(Qt::DisplayRole).toString());
            line->selectAll();
        }
    }
    // Empty because the base class would store the editor's text in the model here, before the
    // receiver of editEnded has judged it.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

private:
    EditorListView *m_view;
};

EditorListView::EditorListView(int columns, bool editable, QWidget *parent)
    : QTableWidget(0, columns, parent)
    , m_editable(editable)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(editable ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    setItemDelegate(new EditorListDelegate(this));
    setStyleSheet(QStringLiteral("QTableWidget { background: black; color: white; gridline-color: #606060; }"
                                 "QTableWidget QLineEdit { background: white; color: black; }"));
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                // The current cell also changes when only the column does; comparing the rows
                // keeps that from being announced as a new selection.
                if (row != previous)
                    emit selectedRowChanged(row);
            });
}

int EditorListView::SelectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void EditorListView::SelectRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        // Clearing the selection leaves the current cell where it was. Moving it to -1 makes
        // selectedRowChanged report -1, and the same row is announced again when it is selected
        // later.
        setCurrentCell(-1, -1);
        return;
    }
    setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString EditorListView::Text(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

void EditorListView::SetText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem *cell = item(row, column)) {
        cell->setText(text);
        return;
    }
    auto *cell = new QTableWidgetItem(text);
    // Items are editable by default, so a read-only list takes the flag away from each new cell as
    // well as having no edit triggers.
    if (!m_editable)
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    setItem(row, column, cell);
}

int EditorListView::AppendRow(const QStringList &texts)
{
    const int row = rowCount();
    insertRow(row);
    // Runs over the columns, not the texts: texts beyond the last column are dropped.
    for (int column = 0; column < columnCount(); ++column)
        SetText(row, column, texts.value(column));
    return row;
}

void EditorListView::RemoveRow(int row)
{
    if (row >= 0 && row < rowCount())
        removeRow(row);
}

void EditorListView::SwapRows(int a, int b)
{
    if (a < 0 || b < 0 || a >= rowCount() || b >= rowCount())
        return;
    // Only the texts change places. The selection stays at its row number, so a caller that wants
    // it to follow a moved item has to select the other row.
    for (int column = 0; column < columnCount(); ++column) {
        const QString first = Text(a, column);
        SetText(a, column, Text(b, column));
        SetText(b, column, first);
    }
}

bool EditorListView::StartEdit(int row)
{
    if (!m_editable || row < 0 || row >= rowCount())
        return false;
    SelectRow(row);
    setFocus();
    const QModelIndex index = model()->index(row, 0);
    scrollTo(index);
    // AllEditTriggers gets past the view's own trigger setting, which otherwise allows only a
    // click on a selected row or the edit key.
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

QLineEdit *EditorListView::Editor() const
{
    return m_editing.isValid() ? qobject_cast<QLineEdit *>(indexWidget(m_editing)) : nullptr;
}

void EditorListView::FinishEdit()
{
    // Calls closeEditor directly, so for a row still in the list editEnded has been emitted when
    // this returns.
    if (QWidget *editor = m_editing.isValid() ? indexWidget(m_editing) : nullptr)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void EditorListView::SetColumnLayout(std::function<QList<int>(int clientWidth)> layout)
{
    m_columnLayout = std::move(layout);
    applyColumnLayout();
}

void EditorListView::applyColumnLayout()
{
    if (!m_columnLayout)
        return;
    const QList<int> widths = m_columnLayout(viewport()->width());
    // Columns without a width in the list keep theirs, and a negative width from a narrow viewport
    // becomes 0.
    for (int column = 0; column < columnCount() && column < widths.size(); ++column)
        setColumnWidth(column, std::max(0, widths.at(column)));
}

void EditorListView::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    applyColumnLayout();
}

void EditorListView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint)
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    const QString text = line ? line->text() : QString();
    const int row = m_editing.isValid() ? m_editing.row() : -1;
    // Text and row are read first, then the index is cleared before the base class closes the
    // editor. Should the closing lead to a second call, that call finds row -1 and does not
    // announce the edit twice.
    m_editing = QPersistentModelIndex();
    // Tab and Escape end the edit like Enter: no edit moves on to another row, and the
    // editors take the text of every ending.
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // Emitted last, when no edit counts as running, so the receiver may remove the row or start
    // another edit. A row removed during its edit gives -1 and no signal.
    if (row >= 0)
        emit editEnded(row, text);
}
