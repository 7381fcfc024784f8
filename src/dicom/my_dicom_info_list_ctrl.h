#pragma once

// Qt
#include <QString>
// std
#include <memory>
#include <vector>
// Local
#include "ui/my_list_ctrl.h"

class DicomHeaderListModel;
struct _DICOM_INFO_PARAM_;
class DicomHeaderSnapshot;

// The tag list of the DICOM Tag Information dialog: the rows of one file's snapshot as a tree
// with six columns (Tag, Attribute Name, VR, VM, Length, Value), sequences and items above the
// rows they hold. The dialog decides which rows are shown (ShowRows, one model reset per filter
// pass); every shown row is expanded.
//
// The selection is the list's own (SelectRow: click, Control toggles, Shift takes the run from
// the anchor in display order) and is kept per snapshot row, so it survives a filter pass.
// Column widths (ColumnLength1-6) and the sort state (SortType) come from the configuration's
// DICOM_INFO when the window is created. A header click sorts the siblings of the caret row
// (the top-level rows without a caret), flipping the direction on every click.
// User-interface thread only.
class CMyDicomInfoListCtrl : public CMyListCtrl {
    Q_OBJECT
public:
    static constexpr int kColumns = 6;
    static constexpr int kViews = 2;
    // The colour of the filter text's matches.
    static constexpr QRgb kHighlightTextColor = 0xFF64C8FF; // RGB(100, 200, 255)

    struct ColumnDescriptor {
        int width = 50;
        QString title;
    };

    explicit CMyDicomInfoListCtrl(QWidget *parent = nullptr);

    // The configuration's DICOM_INFO record (sizes, column widths, sort state) the list and its
    // dialog read and write; null without a configuration.
    static _DICOM_INFO_PARAM_ *GetDicomInfoSettings();
    ~CMyDicomInfoListCtrl() override;

    // The rows the list may show; clears what is shown and the selection.
    void SetSnapshot(std::shared_ptr<const DicomHeaderSnapshot> snapshot);
    const DicomHeaderSnapshot *Snapshot() const;
    // Shows these snapshot rows (file order, ancestors first), all expanded, in one pass.
    void ShowRows(const std::vector<int> &rows);
    // Removes every row from the view and forgets the anchor; selections stay with the rows.
    void ClearRows();
    // Leaves the tree without a caret; returns true.
    bool ClearCurrentRow();

    // Selection by a click on `row` (snapshot index) with MouseFlag keys; -1 selects every row.
    void SelectRow(int row, unsigned keyFlags);
    void SelectAllRows();
    bool IsRowSelected(int row) const;
    // The shown rows in display order.
    const std::vector<int> &DisplayedRows() const { return m_rowList; }
    // The copy lines of the selected shown rows, in display order; empty when none.
    QString CopySelectedLines() const;

    // Stores the text lower-cased; its matches in Tag, Attribute Name and Value are painted in
    // kHighlightTextColor (empty: none).
    void SetHighlightText(const QString &text);
    QString HighlightText() const { return m_highlightText; }

    // Rebuilds the six header items from the view's descriptors: hidden ones 0 wide, shown
    // ones of width 0 at 100.
    void ApplyColumns(int mode, int view);
    const ColumnDescriptor &GetColumnDescriptor(int view, int column) const;
    // The widths of header items 0-5 (the columns Tag to Value, whatever their order).
    std::vector<int> ColumnWidths() const;

    void SortItems() override;
    int UpdateColumnWidths() override;

    DicomHeaderListModel *Model() const { return m_model.get(); }
    // The tree index of a shown snapshot row (invalid when not shown).
    QModelIndex IndexOfRow(int row) const;

    // The pieces of a field split around every exact-case copy of the first match of the
    // lower-cased highlight text, in order; second = true for the pieces that are the match.
    static std::vector<std::pair<QString, bool>> HighlightPieces(const QString &field, const QString &highlight);

protected:
    bool OnCreate() override;
    void OnTreeNotify(const TreeNotification &notification) override;
    void OnHeaderItemClick(int item) override;
    void PrePaintRow(platform::Graphics &g, const TreeRowPaint &row) override;
    void PostPaintRow(platform::Graphics &g, const TreeRowPaint &row) override;
    bool FillsRows() const override { return true; }

    // The filter's matches of one field, drawn piece by piece from the left of rect.
    void DrawHighlightedText(platform::Graphics &g, const QString &text, const QRect &rect, const QColor &color);
    // The box with a minus (expanded) or plus (collapsed) left of a sequence's or item's label.
    void DrawExpandGlyph(platform::Graphics &g, const TreeRowPaint &row, bool selected);

private:
    void renumberRows();
    int rowOf(const QModelIndex &index) const;

    std::shared_ptr<const DicomHeaderSnapshot> m_snapshot;
    std::unique_ptr<DicomHeaderListModel> m_model;
    QString m_highlightText;
    int m_anchor = -1;
    std::vector<int> m_rowList;   // shown snapshot rows, display order
    std::vector<char> m_selected; // per snapshot row
    ColumnDescriptor m_columns[kViews][kColumns];
    int m_view = 0;
};
