#pragma once

#include "dicom/dicom_header_rows.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// The rows of one file, frozen once filled, with what filtering searches prepared beside
// them. Immutable: the tag dialog and its filter worker share one through a
// std::shared_ptr<const DicomHeaderSnapshot> without a lock.
class DicomHeaderSnapshot {
public:
    explicit DicomHeaderSnapshot(std::vector<CMyDicomHeaderInfoItem> rows);

    const std::vector<CMyDicomHeaderInfoItem> &Rows() const { return m_rows; }
    int Count() const { return int(m_rows.size()); }
    // Indexes of the direct children of a row (-1: the top-level rows), in file order.
    const std::vector<int> &Children(int row) const;

private:
    friend std::optional<std::vector<int>> FilterHeaderRows(const DicomHeaderSnapshot &, const QString &,
                                                            const std::atomic<bool> *);
    std::vector<CMyDicomHeaderInfoItem> m_rows;
    // Lower-cased Tag, Attribute Name and Value of each row: what a filter text is looked for in.
    std::vector<QString> m_searchTag, m_searchName, m_searchValue;
    std::vector<std::vector<int>> m_children; // [0]: top level; [i + 1]: children of row i
};

// The rows a filter text shows, in file order: every row for an empty text; otherwise each row
// whose Tag, Attribute Name or Value contains the text (ignoring case), together with all its
// ancestors, each row once. nullopt when `cancel` became true during the pass (checked
// between rows). Pure; runs on any thread.
std::optional<std::vector<int>> FilterHeaderRows(const DicomHeaderSnapshot &snapshot, const QString &text,
                                                 const std::atomic<bool> *cancel = nullptr);

// Three-way order of two rows by one column (identity 0-5, see CMyDicomHeaderInfoItem): VM
// and Length (3, 4) by their leading decimal number (0 when none), the others as text ignoring
// case; reversed when descending. Equal keys give 0, so it is a strict weak order and a
// stable sort keeps the file order of equal rows.
int CompareRows(const CMyDicomHeaderInfoItem &a, const CMyDicomHeaderInfoItem &b, int column, bool descending);

// Stable sort of sibling row indexes by CompareRows. Rows keep their parents: the caller
// sorts one parent's children at a time.
void SortSiblingRows(std::vector<int> &siblings, const std::vector<CMyDicomHeaderInfoItem> &rows, int column,
                     bool descending);

// The clipboard line of a row: two blanks per ancestor, "- " for a row that has a parent, the
// six column texts each followed by a tab, and a line feed.
QString CopyLine(const CMyDicomHeaderInfoItem &row);
// The lines of the given rows, in the given order.
QString CopyLines(const std::vector<CMyDicomHeaderInfoItem> &rows, const std::vector<int> &indexes);
