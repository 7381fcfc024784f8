/*
 * Prepares a file's rows for filtering, and filters, orders and copies them. The constructor
 * lower-cases the searched texts and builds the child lists once, so each filter pass only has to
 * lower-case its own text and scan. Filtering returns row indexes and sorting rearranges them; the
 * rows themselves are never moved after construction.
 */
#include "dicom/dicom_header_snapshot.h"

// Std
#include <algorithm>

namespace {

// The leading decimal number of a text, as a C library would read it; 0 when there is none.
qlonglong leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    // At most 18 characters are taken, a sign included, so the number fits a qlonglong and the
    // conversion cannot overflow. " -12ab" gives -12; an empty text or a lone sign gives 0.
    while (i < text.size() && i - start < 18 && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    return QStringView(text).mid(start, i - start).toLongLong();
}

} // namespace

DicomHeaderSnapshot::DicomHeaderSnapshot(std::vector<CMyDicomHeaderInfoItem> rows)
    : m_rows(std::move(rows))
{
    // Counted from m_rows, because the parameter has already been moved from.
    const std::size_t n = m_rows.size();
    m_searchTag.reserve(n);
    m_searchName.reserve(n);
    m_searchValue.reserve(n);
    m_children.resize(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const CMyDicomHeaderInfoItem &row = m_rows[i];
        m_searchTag.push_back(row.Tag.toLower());
        m_searchName.push_back(row.AttributeName.toLower());
        m_searchValue.push_back(row.Value.toLower());
        // A parent counts only if it comes before its row; otherwise the row is listed at the top
        // level. The lists are shifted by one: row 7 with parent 4 goes into m_children[5], and a
        // row without a parent into m_children[0].
        const int parent = row.Parent >= 0 && std::size_t(row.Parent) < i ? row.Parent : -1;
        m_children[std::size_t(parent + 1)].push_back(int(i));
    }
}

const std::vector<int> &DicomHeaderSnapshot::Children(int row) const
{
    // Static, so that the returned reference outlives the call.
    static const std::vector<int> none;
    if (row < -1 || row >= Count())
        return none;
    return m_children[std::size_t(row + 1)];
}

std::optional<std::vector<int>> FilterHeaderRows(const DicomHeaderSnapshot &snapshot, const QString &text,
                                                 const std::atomic<bool> *cancel)
{
    const int n = snapshot.Count();
    std::vector<int> shown;
    const QString needle = text.toLower();
    // With no text to look for, every row is shown and cancel is not consulted.
    if (needle.isEmpty()) {
        shown.resize(std::size_t(n));
        for (int i = 0; i < n; ++i)
            shown[std::size_t(i)] = i;
        return shown;
    }
    std::vector<char> taken(std::size_t(n), 0);
    std::vector<int> chain;
    for (int i = 0; i < n; ++i) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return std::nullopt;
        if (!snapshot.m_searchTag[std::size_t(i)].contains(needle)
            && !snapshot.m_searchName[std::size_t(i)].contains(needle)
            && !snapshot.m_searchValue[std::size_t(i)].contains(needle))
            continue;
        // Ancestors come before their rows in file order, so the first untaken one of the chain
        // goes first and the whole result stays in file order.
        chain.clear();
        // The climb stops at the first row already taken, since its ancestors were taken with it.
        // If row 0 holds 1, and 1 holds 2 and 3, a hit on 2 collects {2, 1, 0} and adds 0, 1, 2; a
        // later hit on 3 adds only 3.
        for (int r = i; r >= 0 && !taken[std::size_t(r)]; r = snapshot.Rows()[std::size_t(r)].Parent)
            chain.push_back(r);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            taken[std::size_t(*it)] = 1;
            shown.push_back(*it);
        }
    }
    return shown;
}

int CompareRows(const CMyDicomHeaderInfoItem &a, const CMyDicomHeaderInfoItem &b, int column, bool descending)
{
    // Descending swaps the operands, so equal rows still compare as 0 and a stable sort does not
    // reverse them.
    const CMyDicomHeaderInfoItem &first = descending ? b : a;
    const CMyDicomHeaderInfoItem &second = descending ? a : b;
    // Compared as text, "1024" would come before "512"; as numbers it comes after. Blank cells
    // count as 0 and so lead an ascending sort, ahead of positive numbers.
    if (column == 3 || column == 4) {
        const qlonglong x = leadingNumber(first.Field(column));
        const qlonglong y = leadingNumber(second.Field(column));
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A column number outside 0-5 compares two empty texts, so all rows are equal and a sort
    // leaves them as they were.
    const int order = QString::compare(first.Field(column), second.Field(column), Qt::CaseInsensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void SortSiblingRows(std::vector<int> &siblings, const std::vector<CMyDicomHeaderInfoItem> &rows, int column,
                     bool descending)
{
    // The values being sorted are indexes into rows and are not checked, so each must be in range.
    std::stable_sort(siblings.begin(), siblings.end(), [&](int a, int b) {
        return CompareRows(rows[std::size_t(a)], rows[std::size_t(b)], column, descending) < 0;
    });
}

QString CopyLine(const CMyDicomHeaderInfoItem &row)
{
    // A row of depth 2 starts with four blanks and "- ", followed by its tag text.
    QString line(2 * row.Depth, u' ');
    if (row.Parent >= 0)
        line += QStringLiteral("- ");
    for (int column = 0; column < CMyDicomHeaderInfoItem::ColumnCount; ++column) {
        line += row.Field(column);
        line += u'\t';
    }
    line += u'\n';
    return line;
}

QString CopyLines(const std::vector<CMyDicomHeaderInfoItem> &rows, const std::vector<int> &indexes)
{
    QString text;
    for (int i : indexes) {
        // Indexes outside the list are skipped without leaving an empty line.
        if (i >= 0 && std::size_t(i) < rows.size())
            text += CopyLine(rows[std::size_t(i)]);
    }
    return text;
}
