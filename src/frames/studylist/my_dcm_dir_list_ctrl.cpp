#include "frames/studylist/my_dcm_dir_list_ctrl.h"

// Qt
#include <QScrollBar>
#include <QSet>
// std
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
// Local
#include "app/date_time_format.h"
#include "app/frame_params.h"
#include "app/my_config_manager.h"
#include "frames/studylist/dcm_dir_list_model.h"
#include "frames/studylist/my_dicom_item_ex.h"
#include "platform/graphics.h"
#include "platform/text_measurer.h"
#include "platform/message.h"
#include "platform/mouse_flags.h"
#include "ui/menu_spec.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui/my_header_ctrl.h"
#include "ui/my_tree_ctrl.h"
#include "ui/ui_text.h"

namespace {

constexpr int kMaxStoredWidth = 4096;
// A fitted column is never wider than this, whatever text it holds.
constexpr int kMaxFittedWidth = 600;

using Node = DcmDirListModel::Node;

Node *nodeOf(const CMyDicomItemEx *record)
{
    return record ? static_cast<Node *>(const_cast<void *>(record->treeItem)) : nullptr;
}

// A channel 5 brighter, never past white.
QColor brighter5(const QColor &c)
{
    return QColor(std::min(c.red() + 5, 255), std::min(c.green() + 5, 255), std::min(c.blue() + 5, 255));
}

// What a row sorts by in one column: a number for the count and number columns, else a text
// (dates in a fixed ISO form, whatever the shown format).
struct SortKey {
    int level = 0;
    bool numeric = false;
    qint64 number = 0;
    std::u32string text; // foldedForOrder
};

// The units of a text as a case-insensitive QString::compare weighs them: each unit folded
// alone, but the second unit of a surrogate pair as the whole character folded. Comparing
// these unit by unit (a shorter text first on a tie) orders texts as that comparison does, at
// a fraction of its cost: a sort compares each key many times, folding it only once here.
std::u32string foldedForOrder(const QString &text)
{
    std::u32string out;
    out.reserve(std::size_t(text.size()));
    char16_t last = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const char32_t whole
            = QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last) ? QChar::surrogateToUcs4(last, unit) : unit;
        out.push_back(QChar::toCaseFolded(whole));
        last = unit;
    }
    return out;
}

SortKey sortKeyOf(const CMyDicomItemEx &record, int level, int column)
{
    SortKey key;
    key.level = level;
    const DicomItemFields &info = record.info;
    static const QString dateTime = QStringLiteral("%Y-%m-%d (%H:%M:%S)");
    if (level == 0 && column == 2) {
        key.text = foldedForOrder(FormatWithPattern(info.patientBirthDateTime, QStringLiteral("%Y-%m-%d")));
    } else if (level == 0 && column == 4) {
        key.text = foldedForOrder(FormatWithPattern(info.studyDateTime, dateTime));
    } else if (level == 1 && column == 1) {
        key.text = foldedForOrder(FormatWithPattern(info.seriesDateTime, dateTime));
    } else if (level == 0 && column == 8) {
        key.numeric = true;
        key.number = info.relatedInstances.toString().trimmed().toLongLong();
    } else if (level == 1 && column == 0) {
        key.numeric = true;
        key.number = info.seriesNumber;
    } else if (level == 2 && column == 0) {
        key.numeric = true;
        key.number = info.instanceNumber;
    } else {
        key.text = foldedForOrder(CMyDcmDirListCtrl::FieldText(record, level, column));
    }
    return key;
}

// -1, 0, 1 for the key values alone. Keys of one level are all numbers or all texts.
int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.numeric && b.numeric)
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    const int c = a.text.compare(b.text);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

CMyDcmDirListCtrl::CMyDcmDirListCtrl(QWidget *parent)
    : CMyListCtrl(parent)
    , m_model(std::make_unique<DcmDirListModel>())
{
    for (int level = 0; level < kLevels; ++level) {
        const DirHeaderBuiltIn &builtIn = DirHeaderBuiltInColumns(level);
        for (int column = 0; column < builtIn.count && column < kColumnsPerLevel; ++column)
            m_columns[level][column] = {builtIn.widths[column], QString::fromLatin1(builtIn.titles[column])};
    }
    m_model->CellText = [this](const CMyDicomItemEx &record, int column) {
        return FieldAt(record, GetHeaderCtrl()->visualIndex(column));
    };
    m_model->HeaderText = [this](int column) { return m_headerNames.value(column); };
    SetModel(m_model.get());
    ResetColumns(0, 0);
}

CMyDcmDirListCtrl::~CMyDcmDirListCtrl()
{
    SaveSettings();
    SetModel(nullptr);
}

int CMyDcmDirListCtrl::GetColumnCount(int level) const
{
    if (level < 0 || level >= kLevels)
        return 0;
    int count = 0;
    while (count < kColumnsPerLevel && !m_columns[level][count].name.isEmpty())
        ++count;
    return count;
}

const CMyDcmDirListCtrl::ColumnDefinition &CMyDcmDirListCtrl::GetColumnDefinition(int level, int column) const
{
    static const ColumnDefinition none;
    if (level < 0 || level >= kLevels || column < 0 || column >= kColumnsPerLevel)
        return none;
    return m_columns[level][column];
}

int CMyDcmDirListCtrl::LevelOf(const CMyDicomItemEx &record)
{
    switch (record.level) {
    case CMyDicomItemEx::LevelStudy:
        return 0;
    case CMyDicomItemEx::LevelSeries:
        return 1;
    case CMyDicomItemEx::LevelImage:
        return 2;
    default:
        return -1;
    }
}

QString CMyDcmDirListCtrl::FieldText(const CMyDicomItemEx &record, int level, int column)
{
    const DicomItemFields &info = record.info;
    switch (level * 16 + column) {
    case 0:
        return info.patientName;
    case 1:
        return info.patientId;
    case 2:
        return FormatDicomDate(info.patientBirthDate.toString());
    case 3:
        return info.patientSex;
    case 4:
        return info.studyDateTimeText;
    case 5:
        return info.accessionNumber;
    case 6:
        return info.studyId;
    case 7:
        return info.studyInstanceUid;
    case 8:
        return info.relatedInstances;
    case 16:
        return QString::number(info.seriesNumber);
    case 17:
        return info.seriesDateTimeText;
    case 18:
        return info.modality;
    case 19:
        return info.seriesDescription;
    case 20:
        return info.seriesInstanceUid;
    case 32:
        return QString::number(info.instanceNumber);
    case 33:
        return info.sopInstanceUid;
    case 34:
        return info.sopClassUid;
    case 35:
        return info.transferSyntax;
    default:
        return QString();
    }
}

QString CMyDcmDirListCtrl::FieldAt(const CMyDicomItemEx &record, int position) const
{
    const int level = LevelOf(record);
    const int count = GetColumnCount(level);
    if (level < 0 || position < 0 || position >= count)
        return QString();
    int order[CMyHeaderCtrl::kMaxItems];
    GetHeaderCtrl()->GetColumnOrder(order, 0, level);
    return order[position] < count ? FieldText(record, level, order[position]) : QString();
}

QString CMyDcmDirListCtrl::ArrangeRowText(const CMyDicomItemEx *record) const
{
    if (!record)
        return QString();
    QString text;
    const int count = GetColumnCount(LevelOf(*record));
    for (int position = 0; position < count; ++position)
        text += FieldAt(*record, position) + u'\t';
    return text;
}

QString CMyDcmDirListCtrl::CellText(const QModelIndex &row, int position) const
{
    const CMyDicomItemEx *record = recordOf(row);
    return record ? FieldAt(*record, position) : QString();
}

CMyDicomItemEx *CMyDcmDirListCtrl::recordOf(const QModelIndex &index) const
{
    const Node *node = m_model->NodeOf(index);
    return node ? node->record : nullptr;
}

QModelIndex CMyDcmDirListCtrl::IndexOf(const CMyDicomItemEx *record) const
{
    return m_model->IndexOf(nodeOf(record));
}

// ---- settings -------------------------------------------------------------------------------

bool CMyDcmDirListCtrl::OnCreate()
{
    loadSettings();
    ResetColumns(0, 0);
    SetListColor(GetGlobalData().clrBarFace);
    SetRowTextColor(GetGlobalData().clrWindowText);
    UpdateColumnWidths();
    GetTreeCtrl()->SetTreeStyle(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    if (CMyConfigManager *config = GetConfigManager()) {
        GetHeaderCtrl()->SetSortState(config->GetUserParam()->Config.Worklist.DirSortType);
        GetHeaderCtrl()->UpdateSortMark();
    }
    return true;
}

void CMyDcmDirListCtrl::loadSettings()
{
    CMyConfigManager *config = GetConfigManager();
    if (!config)
        return;
    const auto &grid = config->GetUserParam()->Config.Worklist.DirHeader[0];
    for (int level = 0; level < kLevels; ++level) {
        const int count = GetColumnCount(level);
        const auto &entries = grid[level];
        // A record no settings file filled (all zero) keeps the built-in columns.
        const bool stored = std::any_of(entries.begin(), entries.begin() + count,
                                        [](const _HEADER_COLUMN_ &e) { return e.Width != 0 || e.Mask != 0; });
        if (!stored)
            continue;
        // Widths other than the built-in ones were given by someone: they stay. The shipped
        // settings hold the built-in widths, which the first fill replaces by the texts' own.
        const DirHeaderBuiltIn &builtIn = DirHeaderBuiltInColumns(level);
        for (int column = 0; column < count && column < builtIn.count; ++column)
            if (entries[column].Width != builtIn.widths[column])
                m_columnsSettled[level] = true;
        int order[CMyHeaderCtrl::kMaxItems];
        int shown[CMyHeaderCtrl::kMaxItems];
        std::iota(order, order + CMyHeaderCtrl::kMaxItems, 0);
        std::fill(shown, shown + CMyHeaderCtrl::kMaxItems, 1);
        for (int column = 0; column < kColumnsPerLevel; ++column) {
            order[column] = entries[column].Order;
            shown[column] = entries[column].Mask ? 1 : 0;
            if (column < count)
                m_columns[level][column].width = std::clamp(entries[column].Width, 0, kMaxStoredWidth);
        }
        shown[0] = 1; // the first column cannot be hidden
        GetHeaderCtrl()->SetColumnOrder(order, 0, level);
        GetHeaderCtrl()->SetColumnVisibility(shown, 0, level);
    }
}

void CMyDcmDirListCtrl::SaveSettings() const
{
    CMyConfigManager *config = GetConfigManager();
    if (!config)
        return;
    _WORKLIST_PARAM_ &param = config->GetUserParam()->Config.Worklist;
    for (int level = 0; level < kLevels; ++level) {
        int order[CMyHeaderCtrl::kMaxItems];
        int shown[CMyHeaderCtrl::kMaxItems];
        GetHeaderCtrl()->GetColumnOrder(order, 0, level);
        GetHeaderCtrl()->GetColumnVisibility(shown, 0, level);
        const int count = GetColumnCount(level);
        for (int column = 0; column < kColumnsPerLevel; ++column) {
            _HEADER_COLUMN_ &entry = param.DirHeader[0][level][column];
            if (column < count) {
                entry.Width = m_columns[level][column].width;
                if (entry.Title.isEmpty())
                    entry.Title = m_columns[level][column].name;
            }
            entry.Order = order[column];
            entry.Mask = shown[column];
        }
    }
    // The study level's state, the one creation gives back to the study level.
    param.DirSortType = GetHeaderCtrl()->GetSortState(0, 0);
}

void CMyDcmDirListCtrl::SetListColor(const QColor &color)
{
    SetHighlightColor1(color);
    SetHighlightColor2(brighter5(color));
    SetHighlightColor3(color);
    SetHighlightColor4(brighter5(color));
    GetTreeCtrl()->viewport()->update();
}

// ---- columns --------------------------------------------------------------------------------

void CMyDcmDirListCtrl::ResetColumns(int, int level)
{
    level = std::clamp(level, 0, kLevels - 1);
    CMyHeaderCtrl *header = GetHeaderCtrl();
    const int count = GetColumnCount(level);
    m_rebuildingColumns = true;
    m_level = level;
    m_headerNames.clear();
    for (int column = 0; column < count; ++column)
        m_headerNames.append(TranslateUiText(m_columns[level][column].name));
    m_model->SetColumnCount(count);
    header->SetLayout(0, level);
    for (int column = 0; column < count; ++column) {
        if (!header->IsColumnShown(column)) {
            header->setSectionHidden(column, true);
            continue;
        }
        header->setSectionHidden(column, false);
        const int width = m_columns[level][column].width;
        header->resizeSection(column, width > 0 ? width : 100);
    }
    m_model->TextsChanged();
    m_rebuildingColumns = false;
    UpdateColumnWidths();
    GetTreeCtrl()->viewport()->update();
    header->viewport()->update();
}

int CMyDcmDirListCtrl::UpdateColumnWidths()
{
    const int read = CMyListCtrl::UpdateColumnWidths();
    CMyHeaderCtrl *header = GetHeaderCtrl();
    const int count = std::min(GetColumnCount(m_level), header->count());
    // A hidden column keeps the width it had, to have it back when it is shown again.
    for (int column = 0; column < count; ++column)
        if (header->IsColumnShown(column) && !header->isSectionHidden(column))
            m_columns[m_level][column].width = header->sectionSize(column);
    return read;
}

void CMyDcmDirListCtrl::OnHeaderRClick(const QPoint &global)
{
    MenuSpec menu;
    const int count = GetColumnCount(m_level);
    for (int column = 0; column < count; ++column)
        menu.AppendItem(kColumnMenuFirstId + column, TranslateUiText(m_columns[m_level][column].name),
                        column == 0 || GetHeaderCtrl()->IsColumnShown(column), column != 0);
    GetMyContextMenuManager().ShowPopupMenu(menu, global.x(), global.y(), this);
}

bool CMyDcmDirListCtrl::onCommand(int id)
{
    const int column = id - kColumnMenuFirstId;
    if (column < 0 || column >= GetColumnCount(m_level))
        return false;
    if (column > 0) {
        GetHeaderCtrl()->ToggleColumnVisibility(column);
        ResetColumns(0, m_level);
    }
    return true;
}

// ---- rows -----------------------------------------------------------------------------------

void CMyDcmDirListCtrl::AddItem(CMyDicomItemEx *record, bool batched)
{
    if (!record)
        return;
    record->listed = 1;
    record->rowNumber = m_rowCounter++;
    bool leaf = false;
    Node *parent = nullptr;
    switch (record->level) {
    case CMyDicomItemEx::LevelStudy:
        // Measured now for the first fit of the study columns (FitColumnsOnce), a few at a
        // time as the rows come, not all at once at the end.
        if (!m_columnsSettled[0] && m_measuringStudies) {
            // All in the same fonts, or the fit measures them all itself.
            std::pair<platform::Font, platform::Font> fonts {ListRegularFont().toFont(), ListItalicFont().toFont()};
            if (m_measuredStudies.empty())
                m_measuredFonts = std::move(fonts);
            else if (fonts != m_measuredFonts)
                m_measuringStudies = false;
            if (m_measuringStudies)
                measureStudy(record);
            else
                m_measuredStudies.clear();
        }
        break;
    case CMyDicomItemEx::LevelSeries:
        parent = nodeOf(record->parent);
        break;
    case CMyDicomItemEx::LevelImage:
        parent = nodeOf(record->parent);
        leaf = true;
        if (const CMyDicomItemEx *study = record->parent ? record->parent->parent : nullptr)
            if (m_countRows.empty() || m_countRows.back() != study)
                m_countRows.push_back(study);
        break;
    default:
        return;
    }
    record->insertionNumber = m_insertionCounter++;
    m_items.push_back(record);
    record->treeItem = m_model->Insert(record, parent, leaf, batched);
}

bool CMyDcmDirListCtrl::ShowNewRows()
{
    const bool shown = m_model->Publish();
    std::vector<const CMyDicomItemEx *> rows;
    rows.swap(m_countRows);
    // Images come study after study: a study seldom appears twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const CMyDicomItemEx *study : rows)
        UpdateItem(reinterpret_cast<quintptr>(study));
    return shown;
}

void CMyDcmDirListCtrl::UpdateItem(quintptr itemData)
{
    const QModelIndex index = IndexOf(reinterpret_cast<const CMyDicomItemEx *>(itemData));
    if (!index.isValid())
        return;
    CMyTreeCtrl *tree = GetTreeCtrl();
    const QRect row = tree->RowGeometry(index).rowRect;
    if (!row.isEmpty() && row.intersects(tree->viewport()->rect()))
        tree->viewport()->update(row);
}

void CMyDcmDirListCtrl::Clear()
{
    m_rowCounter = 0;
    m_anchor = nullptr;
    m_countRows.clear();
    m_measuredStudies.clear();
    m_measuringStudies = true;
    // The rows go; handles to them must not outlive them.
    for (CMyDicomItemEx *record : m_items)
        record->treeItem = nullptr;
    m_model->Clear();
    m_items.clear();
    ResetColumns(0, 0);
}

int CMyDcmDirListCtrl::textAdvance(const platform::Font &font, const QString &text)
{
    return int(std::ceil(platform::QtTextMeasurer::instance().advance(font, text)));
}

void CMyDcmDirListCtrl::measureStudy(const CMyDicomItemEx *record)
{
    const int count = GetColumnCount(0);
    MeasuredStudy measured;
    measured.record = record;
    measured.readMark = record->readMark;
    const platform::Font &font = record->readMark ? m_measuredFonts.second : m_measuredFonts.first;
    for (int column = 0; column < count && column < kColumnsPerLevel; ++column)
        if (column != kStudyCountColumn)
            measured.advances[std::size_t(column)] = textAdvance(font, FieldText(*record, 0, column));
    m_measuredStudies.push_back(measured);
}

bool CMyDcmDirListCtrl::FitColumnsOnce(int level)
{
    if (level < 0 || level >= kLevels || m_columnsSettled[level])
        return false;
    const int count = GetColumnCount(level);
    std::vector<int> widths(std::size_t(count), 0);
    const QFontMetrics header(GetHeaderCtrl()->font());
    // Room for the header's sort mark beside its text.
    const int markRoom = header.height();
    for (int column = 0; column < count; ++column)
        widths[std::size_t(column)]
            = header.horizontalAdvance(TranslateUiText(m_columns[level][column].name)) + 2 * GetColumnTextMargin() + markRoom;
    // Measured as the rows draw their texts.
    const platform::Font regular = ListRegularFont().toFont();
    const platform::Font italic = ListItalicFont().toFont();
    const CMyTreeCtrl *tree = GetTreeCtrl();
    // A level's first column also holds the row's indentation and tree button.
    const auto room
        = [&](int column) { return column == 0 ? (level + 1) * tree->indentation() + 8 : GetColumnTextMargin() + 4; };
    const auto fit = [&](int column, int advance) {
        widths[std::size_t(column)] = std::max(widths[std::size_t(column)], advance + room(column));
    };
    bool any = false;
    if (level == 0 && m_measuringStudies && !m_measuredStudies.empty()
        && m_measuredFonts == std::make_pair(regular, italic)) {
        // The study rows were measured as they came; a row whose read mark changed since is
        // measured again, and the image counts, which grew while the list filled, now.
        any = true;
        QSet<QString> counts[2];
        for (const MeasuredStudy &measured : m_measuredStudies) {
            const CMyDicomItemEx &record = *measured.record;
            const platform::Font &font = record.readMark ? italic : regular;
            for (int column = 0; column < count && column < kColumnsPerLevel; ++column)
                if (column != kStudyCountColumn)
                    fit(column,
                        record.readMark == measured.readMark ? measured.advances[std::size_t(column)]
                                                             : textAdvance(font, FieldText(record, 0, column)));
            if (kStudyCountColumn < count)
                counts[record.readMark ? 1 : 0].insert(FieldText(record, 0, kStudyCountColumn));
        }
        for (int mark = 0; mark < 2; ++mark)
            for (const QString &text : counts[mark])
                fit(kStudyCountColumn, textAdvance(mark ? italic : regular, text));
    } else {
        for (const CMyDicomItemEx *record : m_items) {
            if (LevelOf(*record) != level)
                continue;
            any = true;
            const platform::Font &font = record->readMark ? italic : regular;
            for (int column = 0; column < count; ++column)
                fit(column, textAdvance(font, FieldText(*record, level, column)));
        }
    }
    if (!any)
        return false;
    for (int column = 0; column < count; ++column)
        m_columns[level][column].width = std::min(widths[std::size_t(column)], kMaxFittedWidth);
    m_columnsSettled[level] = true;
    m_measuredStudies.clear();
    m_measuredStudies.shrink_to_fit();
    if (level == m_level)
        ResetColumns(0, level);
    return true;
}

void CMyDcmDirListCtrl::SelectTopItem()
{
    GetTreeCtrl()->selectionModel()->clearCurrentIndex();
}

bool CMyDcmDirListCtrl::HasSelection() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const CMyDicomItemEx *r) { return r->selected != 0; });
}

bool CMyDcmDirListCtrl::GetItemFiles(QStringList *files, const CMyDicomItemEx *record) const
{
    if (!files || !record)
        return false;
    switch (record->level) {
    case CMyDicomItemEx::LevelStudy:
        for (const CMyDicomItemEx *p : m_items)
            if (p->parent && p->parent->parent == record)
                files->append(p->info.filePath);
        break;
    case CMyDicomItemEx::LevelSeries:
        for (const CMyDicomItemEx *p : m_items)
            if (p->parent == record)
                files->append(p->info.filePath);
        break;
    case CMyDicomItemEx::LevelImage:
        files->append(record->info.filePath);
        break;
    default:
        break;
    }
    return true;
}

CMyDicomItemEx *CMyDcmDirListCtrl::GetItemByInsertionNumber(int number) const
{
    for (CMyDicomItemEx *record : m_items)
        if (record->insertionNumber == number)
            return record;
    return nullptr;
}

void CMyDcmDirListCtrl::SelectItem(CMyDicomItemEx *record, unsigned keyFlags)
{
    if (!m_anchor && !m_items.empty())
        m_anchor = m_items.front();
    const bool control = keyFlags & MkControl;
    const bool shift = keyFlags & MkShift;
    for (CMyDicomItemEx *p : m_items) {
        if (!record) {
            p->selected = 1;
        } else if (p != record) {
            if (!control)
                p->selected = 0;
        } else if (control) {
            p->selected = p->selected ? 0 : 1;
        } else {
            p->selected = 1;
            if (!shift)
                m_anchor = p;
        }
    }
    if (shift && record && record != m_anchor) {
        bool inRun = false;
        for (CMyDicomItemEx *p : m_items) {
            const bool end = p == record || p == m_anchor;
            if (end || inRun)
                p->selected = 1;
            if (end) {
                if (inRun)
                    break;
                inRun = true;
            }
        }
    }
    GetTreeCtrl()->viewport()->update();
}

void CMyDcmDirListCtrl::rebuildItemList()
{
    std::vector<CMyDicomItemEx *> items;
    items.reserve(m_items.size());
    // Depth first, each row followed by the rows below it.
    std::vector<std::pair<const Node *, std::size_t>> stack {{m_model->Root(), 0}};
    while (!stack.empty()) {
        auto &[node, next] = stack.back();
        if (next == node->children.size()) {
            stack.pop_back();
            continue;
        }
        const Node *child = node->children[next++];
        items.push_back(child->record);
        if (!child->children.empty())
            stack.emplace_back(child, 0);
    }
    m_items = std::move(items);
    const auto &top = m_model->Root()->children;
    for (int row = 0; row < int(top.size()); ++row)
        top[row]->record->rowNumber = row;
}

void CMyDcmDirListCtrl::SortRows()
{
    const bool wasLocked = IsRedrawLocked();
    SetRedraw(false);
    m_model->Publish();
    CMyHeaderCtrl *header = GetHeaderCtrl();
    const QModelIndex caret = GetTreeCtrl()->currentIndex();
    Node *caretNode = m_model->NodeOf(caret.siblingAtColumn(0));
    Node *parent = caretNode ? caretNode->parent : m_model->Root();

    const int state = header->GetSortState();
    const int position = state & 0xFFFF;
    const bool descending = (state >> 16) & 0xFFFF;
    const std::vector<Node *> &children = parent->children;
    std::vector<SortKey> keys;
    keys.reserve(children.size());
    int orders[kLevels][CMyHeaderCtrl::kMaxItems];
    for (int level = 0; level < kLevels; ++level)
        header->GetColumnOrder(orders[level], 0, level);
    for (const Node *child : children) {
        const int level = std::max(LevelOf(*child->record), 0);
        const int column = position < CMyHeaderCtrl::kMaxItems ? orders[level][position] : -1;
        keys.push_back(position < GetColumnCount(level) ? sortKeyOf(*child->record, level, column)
                                                        : SortKey {level, false, 0, {}});
    }
    // A strict weak order: levels apart (rows left without their parent's row may share the top
    // with studies), then the key in the chosen direction, then insertion order.
    std::vector<int> order(children.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (keys[a].level != keys[b].level)
            return keys[a].level < keys[b].level;
        int c = compareKeys(keys[a], keys[b]);
        if (descending)
            c = -c;
        if (c != 0)
            return c < 0;
        return children[a]->record->insertionNumber < children[b]->record->insertionNumber;
    });
    m_model->Reorder(parent == m_model->Root() ? nullptr : parent, order);
    header->UpdateSortMark();
    rebuildItemList();
    if (!wasLocked)
        SetRedraw(true);
    GetTreeCtrl()->viewport()->update();
}

// ---- notifications --------------------------------------------------------------------------

void CMyDcmDirListCtrl::sendToRoot(int id, qintptr lParam)
{
    platform::sendMessage(window(), platform::Message {id, 0, lParam});
}

void CMyDcmDirListCtrl::OnTreeNotify(const TreeNotification &n)
{
    auto *record = reinterpret_cast<CMyDicomItemEx *>(n.itemData);
    const unsigned keys = n.action & 0xFFFFu;
    switch (n.code) {
    case TreeNotifyClick:
        SelectItem(record, keys);
        if (record) {
            ResetColumns(0, std::max(LevelOf(*record), 0));
            FitColumnsOnce(std::max(LevelOf(*record), 0));
        }
        sendToRoot(DcmDirListClicked, 0);
        break;
    case TreeNotifyDoubleClick:
        SelectItem(record, keys);
        sendToRoot(DcmDirListDoubleClicked, record ? record->insertionNumber : -1);
        setFocus(Qt::OtherFocusReason);
        break;
    case TreeNotifyRightDown:
        sendToRoot(DcmDirListRightDown, 0);
        break;
    case TreeNotifyRightUp:
        sendToRoot(DcmDirListRightUp, 0);
        break;
    default:
        break;
    }
}

// ---- drawing --------------------------------------------------------------------------------

void CMyDcmDirListCtrl::PrePaintRow(platform::Graphics &g, const TreeRowPaint &row)
{
    const CMyDicomItemEx *record = recordOf(row.index);
    if (!record || row.rowRect.isEmpty())
        return;
    const QColor fill = record->selected ? AccentColor() : HighlightColor(record->rowNumber % 2 ? 2 : 1);
    g.gdiFillRect(row.rowRect, fill);
}

void CMyDcmDirListCtrl::PostPaintRow(platform::Graphics &g, const TreeRowPaint &row)
{
    const CMyDicomItemEx *record = recordOf(row.index);
    if (!record || row.rowRect.isEmpty())
        return;
    const int level = LevelOf(*record);
    const int count = GetColumnCount(level);
    int order[CMyHeaderCtrl::kMaxItems];
    GetHeaderCtrl()->GetColumnOrder(order, 0, std::max(level, 0));
    const auto field = [&](int position) {
        return position < count && order[position] < count ? FieldText(*record, level, order[position]) : QString();
    };

    const platform::Font font = (record->readMark ? ListItalicFont() : ListRegularFont()).toFont();
    const bool odd = record->rowNumber % 2;
    const QColor label = record->selected ? AccentColor() : HighlightColor(odd ? 4 : 3);
    const QColor text = record->selected ? QColor(255, 255, 255) : RowTextColor();
    const unsigned flags = platform::DtNoPrefix | platform::DtEndEllipsis | platform::DtSingleLine;

    const QString first = field(0);
    const QRect firstBand = ColumnBand(0, row.rowRect);
    const int right = std::min(row.labelRect.left() + g.gdiTextExtent(first, font).width() + 4,
                               firstBand.left() + firstBand.width() - 4);
    const QRect labelRect(row.labelRect.left(), row.rowRect.top(), right - row.labelRect.left(), row.rowRect.height());
    if (labelRect.width() > 0) {
        g.gdiFillRect(labelRect, label);
        g.gdiDrawText(first, font, text, labelRect.adjusted(2, 1, -2, -1), flags);
    }
    const int n = HeaderItemCount();
    for (int position = 1; position < n; ++position) {
        const QRect band = ColumnBand(position, row.rowRect);
        const QString value = field(position);
        if (band.isNull() || value.isEmpty())
            continue;
        const QRect cell = band.adjusted(GetColumnTextMargin(), 1, -2, -1);
        if (cell.width() > 0)
            g.gdiDrawText(value, font, text, cell, flags);
    }
}
