#pragma once

// Qt
#include <QPersistentModelIndex>
#include <QTableWidget>
// std
#include <functional>

// The list of the item editors: rows of texts in one or more columns, white on black, one row
// selected at a time, no sorting. Where rows are editable in place, the end of every edit is
// announced by editEnded with the editor's text, whatever ended it (Enter, Escape, a click
// elsewhere): the editors decide themselves what the row becomes, so nothing is written into
// the row by the edit itself. User-interface thread only.
class QLineEdit;

class EditorListView : public QTableWidget {
    Q_OBJECT
public:
    EditorListView(int columns, bool editable, QWidget *parent = nullptr);

    int RowCount() const { return rowCount(); }
    // The selected row; -1 when none.
    int SelectedRow() const;
    void SelectRow(int row);
    QString Text(int row, int column = 0) const;
    void SetText(int row, int column, const QString &text);
    // Appends a row of texts (one per column, missing ones empty) and returns its index.
    int AppendRow(const QStringList &texts);
    void RemoveRow(int row);
    // Exchanges the texts of two rows.
    void SwapRows(int a, int b);
    // Starts the in-place edit of a row with its whole text selected; false for a row that is
    // not there or a list that is not editable.
    bool StartEdit(int row);
    bool IsEditing() const { return m_editing.isValid(); }
    // The editor of the running edit; null when none runs.
    QLineEdit *Editor() const;
    // Ends a running edit as a click elsewhere would (editEnded follows).
    void FinishEdit();
    // The column widths for a client (viewport) width, applied now and at every resize.
    void SetColumnLayout(std::function<QList<int>(int clientWidth)> layout);

signals:
    void editEnded(int row, const QString &text);
    // The selected row changed (-1: none).
    void selectedRowChanged(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class EditorListDelegate;
    bool m_editable = false;
    QPersistentModelIndex m_editing;
    std::function<QList<int>(int)> m_columnLayout;

    void applyColumnLayout();
};
