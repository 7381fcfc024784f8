/*
 * Shows the rows of a snapshot as a sortable tree, with its own selection, painted search matches
 * and configured column widths. Rows are named by their snapshot index. ShowRows and SortItems
 * change the model and then refill m_rowList, the display order that selecting and copying walk.
 * SetSnapshot has to come before ShowRows, because it sizes the selection flags that the shown
 * rows index. Painting reads those same flags, so a change of selection needs only a repaint of
 * the viewport.
 */
#include "dicom/my_dicom_info_list_ctrl.h"

// Qt
#include <QSignalBlocker>
// std
#include <algorithm>
// Local
#include "app/my_config_manager.h"
#include "app/user_param.h"
#include "dicom/dicom_header_list_model.h"
#include "dicom/dicom_header_snapshot.h"
#include "platform/graphics.h"
#include "platform/mouse_flags.h"
#include "ui/my_global_data.h"
#include "ui/my_header_ctrl.h"
#include "ui/ui_text.h"

namespace {

// Pixel widths for both views until OnCreate reads the configured ones; they stay the starting
// point when there is no configuration.
constexpr int kStartingWidths[CMyDicomInfoListCtrl::kColumns] = {110, 150, 50, 50, 60, 220};
const char *const kTitles[CMyDicomInfoListCtrl::kColumns] = {"Tag", "Attribute Name", "VR", "VM", "Length", "Value"};
// DtNoPrefix keeps an ampersand in a value as a plain character instead of an underline mark.
constexpr unsigned kTextFlags = platform::DtNoPrefix | platform::DtEndEllipsis | platform::DtSingleLine;

} // namespace

// The pointer leads into the live user record, not to a copy, so what a caller writes through it
// changes the configuration in memory.
_DICOM_INFO_PARAM_ *CMyDicomInfoListCtrl::GetDicomInfoSettings()
{
    CMyConfigManager *config = GetConfigManager();
    _USER_PARAM_ *user = config ? config->GetUserParam() : nullptr;
    return user ? &user->Config.Misc.DicomInfo : nullptr;
}

CMyDicomInfoListCtrl::CMyDicomInfoListCtrl(QWidget *parent)
    : CMyListCtrl(parent)
    , m_model(std::make_unique<DicomHeaderListModel>())
{
    for (auto &view : m_columns)
        for (int column = 0; column < kColumns; ++column)
            view[column] = {kStartingWidths[column], QString::fromLatin1(kTitles[column])};
    // The model goes in before ApplyColumns, because the header has sections to hide or resize
    // only once the view has a model.
    SetModel(m_model.get());
    ApplyColumns(0, 0);
}

CMyDicomInfoListCtrl::~CMyDicomInfoListCtrl()
{
    // m_model is destroyed before the base class, so the view has to let go of it first.
    SetModel(nullptr);
}

bool CMyDicomInfoListCtrl::OnCreate()
{
    int shown[CMyHeaderCtrl::kMaxItems];
    std::fill(std::begin(shown), std::end(shown), 1);
    GetHeaderCtrl()->SetColumnVisibility(shown, 0, 0);
    if (const _DICOM_INFO_PARAM_ *info = GetDicomInfoSettings()) {
        const int widths[kColumns] = {info->ColumnLength1, info->ColumnLength2, info->ColumnLength3,
                                      info->ColumnLength4, info->ColumnLength5, info->ColumnLength6};
        // Clamping keeps a damaged setting from reaching the header: -5 becomes 0, which
        // ApplyColumns then treats as 100, and 5000 becomes 4096.
        for (auto &view : m_columns)
            for (int column = 0; column < kColumns; ++column)
                view[column].width = std::clamp(widths[column], 0, 4096);
    }
    const CMyGlobalData &look = GetGlobalData();
    SetHighlightColor1(look.clrBarFace);
    SetHighlightColor3(look.clrBarFace);
    SetRowTextColor(look.clrWindowText);
    GetTreeCtrl()->SetTreeStyle(TVS_HASBUTTONS | TVS_LINESATROOT);
    GetHeaderCtrl()->SetLayout(0, 0);
    // Only the sort state is restored here; rows are put in that order when SortItems next runs.
    if (const _DICOM_INFO_PARAM_ *info = GetDicomInfoSettings())
        GetHeaderCtrl()->SetSortState(info->SortType);
    // The constructor already applied the starting widths; this second call brings in the
    // configured ones.
    ApplyColumns(0, 0);
    return true;
}

// ---- columns --------------------------------------------------------------------------------

void CMyDicomInfoListCtrl::ApplyColumns(int, int view)
{
    // Set before anything else, since the titles, the widths and the read-back in
    // UpdateColumnWidths all use the descriptors of m_view. The first parameter has no effect.
    m_view = std::clamp(view, 0, kViews - 1);
    CMyHeaderCtrl *header = GetHeaderCtrl();
    m_rebuildingColumns = true;
    QStringList titles;
    for (int column = 0; column < kColumns; ++column)
        titles << TranslateUiText(m_columns[m_view][column].title);
    m_model->SetHeaderTexts(titles);
    header->SetLayout(0, m_view);
    for (int column = 0; column < kColumns; ++column) {
        if (!header->IsColumnShown(column)) {
            header->setSectionHidden(column, true);
            continue;
        }
        header->setSectionHidden(column, false);
        // A stored 0 counts as 100, so a column saved with no width comes back visible; a title
        // that needs 120 would still widen it to 120.
        const int width = m_columns[m_view][column].width;
        // The widths were chosen for a narrower face than the one found here may be: each
        // header shows its name whole.
        header->resizeSection(column, std::max(width > 0 ? width : 100, header->TextFitWidth(titles.at(column))));
    }
    m_rebuildingColumns = false;
    // Reads the widths back, so the descriptors hold what the header really got and not what was
    // asked for.
    UpdateColumnWidths();
    GetTreeCtrl()->viewport()->update();
    header->viewport()->update();
}

// Copies the header's widths into the current view's descriptors after the base class has done its
// part. Hidden sections are skipped because Qt reports their size as 0, which would wipe out the
// width to use when they are shown again.
int CMyDicomInfoListCtrl::UpdateColumnWidths()
{
    const int read = CMyListCtrl::UpdateColumnWidths();
    const CMyHeaderCtrl *header = GetHeaderCtrl();
    for (int column = 0; column < std::min(kColumns, header->count()); ++column)
        if (!header->isSectionHidden(column))
            m_columns[m_view][column].width = header->sectionSize(column);
    return read;
}

const CMyDicomInfoListCtrl::ColumnDescriptor &CMyDicomInfoListCtrl::GetColumnDescriptor(int view, int column) const
{
    // Static, so the reference returned for an index out of range stays valid; it has the default
    // width of 50 and no title.
    static const ColumnDescriptor none;
    if (view < 0 || view >= kViews || column < 0 || column >= kColumns)
        return none;
    return m_columns[view][column];
}

std::vector<int> CMyDicomInfoListCtrl::ColumnWidths() const
{
    std::vector<int> widths;
    const CMyHeaderCtrl *header = GetHeaderCtrl();
    // Counted by logical index, so columns dragged into another order still come out as Tag to
    // Value. A hidden one gives 0.
    for (int column = 0; column < std::min(kColumns, header->count()); ++column)
        widths.push_back(header->sectionSize(column));
    return widths;
}

void CMyDicomInfoListCtrl::OnHeaderItemClick(int item)
{
    // Every click flips the direction, also a click on another column.
    GetHeaderCtrl()->SetSortColumn(item, true);
    // SortItems takes column and direction from the header, so the new state has to be set first.
    SortItems();
}

// ---- rows -----------------------------------------------------------------------------------

void CMyDicomInfoListCtrl::SetSnapshot(std::shared_ptr<const DicomHeaderSnapshot> snapshot)
{
    m_anchor = -1;
    m_rowList.clear();
    // The flags are sized before the pointer is moved away in the next step; afterwards the
    // parameter would be empty and the count 0.
    m_selected.assign(std::size_t(snapshot ? snapshot->Count() : 0), 0);
    m_snapshot = std::move(snapshot);
    // The model starts without rows; they appear with the next ShowRows.
    m_model->SetRows(m_snapshot, {});
}

const DicomHeaderSnapshot *CMyDicomInfoListCtrl::Snapshot() const
{
    return m_snapshot.get();
}

void CMyDicomInfoListCtrl::ShowRows(const std::vector<int> &rows)
{
    // Remembered so that a call made while the caller holds the redraw lock does not release that
    // lock early.
    const bool wasLocked = IsRedrawLocked();
    SetRedraw(false);
    // The anchor row may be missing from the new rows, so the next SelectRow starts again from the
    // first one shown. The selection flags are left alone.
    m_anchor = -1;
    m_model->SetRows(m_snapshot, rows);
    {
        // Every shown row is open. The tree's per-row "expanded" signal is for rows a user opens
        // (it records them for the notifications' state, which this list does not read); sent for
        // every row of a pass it would cost most of the pass.
        const QSignalBlocker quiet(GetTreeCtrl());
        GetTreeCtrl()->expandAll();
    }
    renumberRows();
    if (!wasLocked)
        SetRedraw(true);
    GetTreeCtrl()->viewport()->update();
}

void CMyDicomInfoListCtrl::ClearRows()
{
    ShowRows({});
}

bool CMyDicomInfoListCtrl::ClearCurrentRow()
{
    // With no caret left, a later SortItems sorts the top-level rows.
    GetTreeCtrl()->selectionModel()->clearCurrentIndex();
    return true;
}

QModelIndex CMyDicomInfoListCtrl::IndexOfRow(int row) const
{
    return m_model->IndexOfRow(row);
}

// Gives the snapshot index; callers treat a negative result as no row.
int CMyDicomInfoListCtrl::rowOf(const QModelIndex &index) const
{
    return m_model->RowOf(index);
}

// Has to follow each change of the model's rows or order, or a Shift selection and the copied
// lines would follow the old order.
void CMyDicomInfoListCtrl::renumberRows()
{
    m_rowList = m_model->RowsInDisplayOrder();
}

void CMyDicomInfoListCtrl::SortItems()
{
    const bool wasLocked = IsRedrawLocked();
    SetRedraw(false);
    CMyHeaderCtrl *header = GetHeaderCtrl();
    const QModelIndex caret = GetTreeCtrl()->currentIndex();
    // Sorting is limited to one level: with the caret on a child of row 7 only the children of row
    // 7 are reordered, and without a caret -1 stands for the top level.
    const int parentRow = caret.isValid() ? rowOf(caret.siblingAtColumn(0).parent()) : -1;
    const int state = header->GetSortState();
    // The low 16 bits hold the header position and the high 16 bits the direction: 0x00010002
    // means position 2, descending.
    const int position = state & 0xFFFF;
    const bool descending = (state >> 16) & 0xFFFF;
    // The state holds a place on screen, so logicalIndex turns it into the model's column. A
    // position past the columns sorts nothing, but the mark and the row list are still refreshed.
    if (position < std::min(kColumns, header->count()))
        m_model->SortChildren(parentRow, header->logicalIndex(position), descending);
    header->UpdateSortMark();
    renumberRows();
    if (!wasLocked)
        SetRedraw(true);
    GetTreeCtrl()->viewport()->update();
}

// ---- selection ------------------------------------------------------------------------------

void CMyDicomInfoListCtrl::SelectRow(int target, unsigned keyFlags)
{
    // Without an earlier click the first shown row is the anchor, so a first Shift click selects
    // from the top down to the target.
    if (m_anchor < 0 && !m_rowList.empty())
        m_anchor = m_rowList.front();
    const bool control = keyFlags & MkControl;
    const bool shift = keyFlags & MkShift;
    // Only shown rows are visited, so a row the filter hides keeps its flag even through a plain
    // click.
    for (int row : m_rowList) {
        char &selected = m_selected[std::size_t(row)];
        if (target < 0) {
            selected = 1;
        } else if (row != target) {
            // This also applies to Shift alone: the old selection is dropped here and the run is
            // set in the second loop.
            if (!control)
                selected = 0;
        } else if (control) {
            // A Control click leaves the anchor where it was; only a click without Control and
            // Shift moves it.
            selected = selected ? 0 : 1;
        } else {
            selected = 1;
            if (!shift)
                m_anchor = row;
        }
    }
    // The flag flips at both ends of the run, so it does not matter which end comes first. With
    // rows shown as 4, 9, 2, 7, anchor 7 and target 9, it turns on at 9, takes 2 and turns off at
    // 7. Equal ends are excluded because a single flip would select everything down to the last
    // row.
    if (shift && target >= 0 && target != m_anchor) {
        bool inside = false;
        for (int row : m_rowList) {
            if (row == target || row == m_anchor) {
                m_selected[std::size_t(row)] = 1;
                inside = !inside;
            } else if (inside) {
                m_selected[std::size_t(row)] = 1;
            }
        }
    }
    GetTreeCtrl()->viewport()->update();
}

void CMyDicomInfoListCtrl::SelectAllRows()
{
    SelectRow(-1, 0);
}

bool CMyDicomInfoListCtrl::IsRowSelected(int row) const
{
    // The range test lets callers pass the -1 of an unknown row, which counts as not selected.
    return row >= 0 && std::size_t(row) < m_selected.size() && m_selected[std::size_t(row)];
}

QString CMyDicomInfoListCtrl::CopySelectedLines() const
{
    if (!Snapshot())
        return QString();
    std::vector<int> rows;
    for (int row : m_rowList)
        if (m_selected[std::size_t(row)])
            rows.push_back(row);
    return CopyLines(Snapshot()->Rows(), rows);
}

void CMyDicomInfoListCtrl::SetHighlightText(const QString &text)
{
    m_highlightText = text.toLower();
    GetTreeCtrl()->viewport()->update();
}

void CMyDicomInfoListCtrl::OnTreeNotify(const TreeNotification &n)
{
    // The item data is the snapshot row plus one, so 0 can mean no row: 5 selects row 4. The low
    // 16 bits of the action carry the key flags.
    if (n.code != TreeNotifyClick || n.itemData == 0)
        return;
    SelectRow(int(n.itemData) - 1, n.action & 0xFFFFu);
}

// ---- drawing --------------------------------------------------------------------------------

std::vector<std::pair<QString, bool>> CMyDicomInfoListCtrl::HighlightPieces(const QString &field,
                                                                            const QString &highlight)
{
    // Joined in order, the pieces give the field back. For "CT ct Ct" and "ct" the first match is
    // "CT", so the result is "CT" as a match and " ct Ct" as plain text. An empty field gives no
    // pieces.
    std::vector<std::pair<QString, bool>> pieces;
    const qsizetype first = highlight.isEmpty() ? -1 : field.indexOf(highlight, 0, Qt::CaseInsensitive);
    if (first < 0) {
        if (!field.isEmpty())
            pieces.emplace_back(field, false);
        return pieces;
    }
    // The match in the field's own letter case; only its exact copies are painted.
    const QString match = field.mid(first, highlight.size());
    qsizetype from = 0;
    // The search goes on behind each match, so matches never overlap: "aaa" with "aa" gives "aa"
    // as a match and "a" as plain text.
    for (qsizetype at = field.indexOf(match, 0, Qt::CaseSensitive); at >= 0;
         at = field.indexOf(match, at + match.size(), Qt::CaseSensitive)) {
        // Avoids an empty piece when the field starts with a match or two matches touch.
        if (at > from)
            pieces.emplace_back(field.mid(from, at - from), false);
        pieces.emplace_back(match, true);
        from = at + match.size();
    }
    if (from < field.size())
        pieces.emplace_back(field.mid(from), false);
    return pieces;
}

void CMyDicomInfoListCtrl::DrawHighlightedText(platform::Graphics &g, const QString &text, const QRect &rect,
                                               const QColor &color)
{
    const platform::Font font = ListRegularFont().toFont();
    int x = rect.left();
    const int right = rect.left() + rect.width();
    for (const auto &[piece, isMatch] : HighlightPieces(text, m_highlightText)) {
        if (x >= right)
            break;
        // Each piece gets only the width still free, so the one that reaches the right edge ends
        // in the ellipsis.
        const QRect room(x, rect.top(), right - x, rect.height());
        g.gdiDrawText(piece, font, isMatch ? QColor::fromRgb(kHighlightTextColor) : color, room, kTextFlags);
        // The advance, blanks at either end included: the next piece starts where this one ends.
        x += g.gdiTextExtent(piece, font).width();
    }
}

void CMyDicomInfoListCtrl::DrawExpandGlyph(platform::Graphics &g, const TreeRowPaint &row, bool selected)
{
    const int r = rowOf(row.index);
    if (r < 0 || Snapshot()->Rows()[std::size_t(r)].Leaf)
        return;
    const int indent = GetTreeCtrl()->indentation();
    const int treeLeft = row.labelRect.left() - (row.depth + 1) * indent;
    // With an indentation of 20, a label at 80 and depth 2 the area starts at 60, one step left of
    // the label. At depth 0 with the label at 20 the tree's edge is 0 and the area starts at 3.
    const int left = row.depth > 0 ? row.labelRect.left() - indent : treeLeft + 3;
    const QRect area(left, row.rowRect.top(), row.labelRect.left() - 1 - left, row.rowRect.height());
    if (area.width() <= 0)
        return;
    // Painted in the row's own background, selected or not, so the area matches what PrePaintRow
    // laid down.
    g.gdiFillRect(area, selected ? AccentColor() : HighlightColor(1));
    const QRect box = area.adjusted(4, 4, -4, -4);
    // The box is left out once the first column is too narrow for it, so that it does not reach
    // into the next column.
    const QRect first = ColumnBand(0, row.rowRect);
    if (box.width() <= 0 || box.height() <= 0 || box.left() + box.width() > first.left() + first.width())
        return;
    const QRectF b(box);
    // Save and restore keep the smoothing mode from affecting the text drawn after the glyph.
    g.save();
    g.setSmoothingMode(platform::SmoothingMode::HighQuality);
    g.fillRectangle(platform::Brush::solid(QColor(250, 250, 230)), b);
    g.drawRectangle(platform::Pen::of(QColor(70, 70, 70), 1.0f), b);
    const platform::Pen sign = platform::Pen::of(QColor(40, 40, 100), 1.0f);
    const qreal midY = b.top() + b.height() / 2;
    g.drawLine(sign, QPointF(b.left() + 2, midY), QPointF(b.right() - 2, midY));
    if (!row.expanded) {
        const qreal midX = b.left() + b.width() / 2;
        g.drawLine(sign, QPointF(midX, b.top() + 2), QPointF(midX, b.bottom() - 2));
    }
    g.restore();
}

void CMyDicomInfoListCtrl::PrePaintRow(platform::Graphics &g, const TreeRowPaint &row)
{
    if (row.rowRect.isEmpty())
        return;
    // An index without a snapshot row counts as unselected and gets the normal background.
    g.gdiFillRect(row.rowRect, IsRowSelected(rowOf(row.index)) ? AccentColor() : HighlightColor(1));
}

void CMyDicomInfoListCtrl::PostPaintRow(platform::Graphics &g, const TreeRowPaint &row)
{
    const int r = rowOf(row.index);
    if (r < 0 || row.rowRect.isEmpty())
        return;
    const bool selected = IsRowSelected(r);
    const platform::Font font = ListRegularFont().toFont();
    const QColor text = RowTextColor();
    DrawExpandGlyph(g, row, selected);

    const auto draw = [&](const QString &field, const QRect &rect) {
        if (rect.width() <= 0 || field.isEmpty())
            return;
        if (!m_highlightText.isEmpty() && field.contains(m_highlightText, Qt::CaseInsensitive))
            DrawHighlightedText(g, field, rect, text);
        else
            g.gdiDrawText(field, font, text, rect, kTextFlags);
    };

    // The first field in the label, as wide as its text and never past its column.
    const QString first = CellText(row.index, 0);
    const QRect firstBand = ColumnBand(0, row.rowRect);
    // The 4 added pixels are the 2 left free on each side of the text. With the label at 40, a
    // text of 60 and a column from 0 to 110, the right edge is min(104, 106) = 104; in a column of
    // 80 it is 76 and the text is cut short.
    const int right = std::min(row.labelRect.left() + g.gdiTextExtent(first, font).width() + 4,
                               firstBand.left() + firstBand.width() - 4);
    const QRect label(row.labelRect.left(), row.rowRect.top(), right - row.labelRect.left(), row.rowRect.height());
    // Deep nesting in a narrow column can put the label's start past the right edge; then nothing
    // is drawn for it.
    if (label.width() > 0) {
        g.gdiFillRect(label, selected ? AccentColor() : HighlightColor(3));
        draw(first, label.adjusted(2, 1, -2, -1));
    }
    const int n = HeaderItemCount();
    // Starts at 1 because position 0 was drawn above as the label.
    for (int position = 1; position < n; ++position) {
        const QRect band = ColumnBand(position, row.rowRect);
        if (!band.isNull())
            draw(CellText(row.index, position), band.adjusted(GetColumnTextMargin(), 1, -2, -1));
    }
}
