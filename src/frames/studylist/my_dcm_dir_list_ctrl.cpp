/*
 * Shows the contents of a DICOM medium as a tree of studies, series and images, where each level
 * has its own columns and one header serves whichever level was clicked last. Records enter
 * through AddItem, become visible through ShowNewRows, and FinishFill then sorts the studies and
 * fits their columns in short timer-driven steps before it calls its callback. SortRows does the
 * same sort in one go when asked. The records are shared state: they carry the selection, the read
 * mark, the row number and a handle to their tree node, so they must stay alive until Clear has
 * emptied the list. m_items keeps them in list order, which range selection and file collection
 * depend on, and so it is rebuilt whenever rows move.
 */
#include "frames/studylist/my_dcm_dir_list_ctrl.h"

// Qt
#include <QElapsedTimer>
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
#include "frames/studylist/stepped_sort.h"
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

// loadSettings holds stored widths to 0..4096: a stored 5000 becomes 4096, while a stored 0 is
// kept and shownWidth later shows 100 for it.
constexpr int kMaxStoredWidth = 4096;
// A fitted column is never wider than this, whatever text it holds.
constexpr int kMaxFittedWidth = 600;

using Node = DcmDirListModel::Node;

// The record keeps its tree node as an untyped pointer, which AddItem sets and Clear resets to
// null. The result is null for a null record and for one without a row, and callers pass that on
// to the model as "no parent" or "no index".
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
    // rowBefore compares the level before anything else, so a numeric key of one level is not
    // weighed against a text key of another.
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
    // For "Ab" the result is the units of "ab". For U+10400, stored as D801 DC00, the first unit
    // stays D801 and the second becomes 10428, the folded whole character, so the output has as
    // many units as the input.
    std::u32string out;
    out.reserve(std::size_t(text.size()));
    // Starting at 0 means that a text beginning with a stray low surrogate has no high surrogate
    // before it, and that unit is folded by itself.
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

// Chooses number or text by level and column. Series and image numbers compare as numbers, so 2
// comes before 10, where as texts "10" would come first. Dates use year-month-day patterns, in
// which text order is also time order. A new numeric or date column needs a branch here, or it
// sorts by its displayed text.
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
        // The count is held as text, so it is trimmed and converted. A text that is empty or not a
        // number converts to 0 and sorts with the zero counts.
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

// What the rows sort by: the header's sort state, and the column each level shows at its
// position.
struct SortSpec {
    // This is a place in the header counted from the left, not a column number; orders turns it
    // into the column that each level shows there.
    int position = 0;
    bool descending = false;
    int orders[CMyDcmDirListCtrl::kLevels][CMyHeaderCtrl::kMaxItems] {};
    int counts[CMyDcmDirListCtrl::kLevels] {}; // columns of each level
};

// A row as the sort weighs it: its key, then its insertion number.
struct RowKey {
    SortKey key;
    int insertion = 0;
};

// Sorting goes by header position, so each level contributes whichever column it shows there. A
// level with too few columns gets an empty key: when the sort position is 6 and a level has 5
// columns, its rows all tie and stay in insertion order. A record of unknown level is weighed as a
// study.
RowKey rowKeyOf(const CMyDicomItemEx &record, const SortSpec &spec)
{
    const int level = std::max(CMyDcmDirListCtrl::LevelOf(record), 0);
    const int column = spec.position < CMyHeaderCtrl::kMaxItems ? spec.orders[level][spec.position] : -1;
    RowKey row;
    row.key = spec.position < spec.counts[level] ? sortKeyOf(record, level, column) : SortKey {level, false, 0, {}};
    row.insertion = record.insertionNumber;
    return row;
}

// A strict weak order: levels apart (rows left without their parent's row may share the top
// with studies), then the key in the chosen direction, then insertion order.
bool rowBefore(const RowKey &a, const RowKey &b, bool descending)
{
    if (a.key.level != b.key.level)
        return a.key.level < b.key.level;
    // The key comparison alone is negated for a descending sort, not the whole answer. Two studies
    // with equal keys and insertion numbers 3 and 7 therefore stand as 3, 7 in both directions,
    // and the order stays strict.
    int c = compareKeys(a.key, b.key);
    if (descending)
        c = -c;
    if (c != 0)
        return c < 0;
    return a.insertion < b.insertion;
}

// How often a loop of small units asks its step's clock.
constexpr std::size_t kUnitsPerLook = 32;

} // namespace

// A step's time: spent once the limit has passed (never, without one).
class CMyDcmDirListCtrl::StepClock {
public:
    // The time runs from construction, so a clock is made at the start of the step it limits. The
    // default of 0 means no limit, which lets FitColumnsOnce use the same measuring loop as the
    // stepped fill and finish in one call.
    explicit StepClock(qint64 limitNs = 0)
        : m_limit(limitNs)
    {
        m_clock.start();
    }
    bool over() const { return m_limit > 0 && m_clock.nsecsElapsed() >= m_limit; }

private:
    QElapsedTimer m_clock;
    qint64 m_limit;
};

// The end of a fill under way (FinishFill).
struct CMyDcmDirListCtrl::FillEnd {
    // The order of the values matters: dropPendingSort compares with <= Place to learn whether the
    // sort can still be abandoned. A new phase that belongs to the sort must stand before Place,
    // and one that belongs to the fit after Show.
    enum class Phase { Keys, Sort, Walk, Place, Show, Measure, Fit, Done };
    Phase phase = Phase::Keys;
    bool heldRedraw = false; // the list's painting, held from Place to Show
    std::function<void()> done;
    SortSpec spec;
    // Entry i belongs to the top-level row i, so the keys are valid just as long as no row is
    // added or moved. AddItem and SortRows abandon the pending sort for this reason.
    std::vector<RowKey> keys; // of the top-level rows as they stand
    SteppedSort sort;
    std::vector<CMyDicomItemEx *> items; // the entries in list order once sorted
    // The walk is given the address of the order held by sort, so sort must not be reset while the
    // walk is running.
    std::unique_ptr<DcmDirListModel::ListOrderWalk> walk;
    ColumnFit fit;
};

CMyDcmDirListCtrl::CMyDcmDirListCtrl(QWidget *parent)
    : CMyListCtrl(parent)
    , m_model(std::make_unique<DcmDirListModel>())
{
    for (int level = 0; level < kLevels; ++level) {
        const DirHeaderBuiltIn &builtIn = DirHeaderBuiltInColumns(level);
        for (int column = 0; column < builtIn.count && column < kColumnsPerLevel; ++column)
            m_columns[level][column] = {builtIn.widths[column], QString::fromLatin1(builtIn.titles[column])};
    }
    // The model asks by logical column, while FieldAt wants the position on screen. The header
    // translates one into the other, and the row's own level then decides which field stands at
    // that position.
    m_model->CellText = [this](const CMyDicomItemEx &record, int column) {
        return FieldAt(record, GetHeaderCtrl()->visualIndex(column));
    };
    m_model->HeaderText = [this](int column) { return m_headerNames.value(column); };
    m_model->HeadingText
        = [this](int level, int column) { return HeadingAt(level, GetHeaderCtrl()->visualIndex(column)); };
    // The model is attached before the columns are reset, because a header view takes its sections
    // from its model and ResetColumns sizes and hides those sections.
    SetModel(m_model.get());
    ResetColumns(0, 0);
    // The timer fires once, and finishFillStep starts it again while work is left. Between two
    // steps the event loop gets its turn, so the window goes on reacting.
    m_fillEndTimer.setSingleShot(true);
    m_fillEndTimer.setInterval(kFinishStepGapMs);
    connect(&m_fillEndTimer, &QTimer::timeout, this, &CMyDcmDirListCtrl::finishFillStep);
}

CMyDcmDirListCtrl::~CMyDcmDirListCtrl()
{
    // The settings are read from the header, so they are saved while it still has its model. The
    // model is then detached, because members such as m_model are destroyed before the base class
    // and the view would otherwise keep a pointer to a deleted model.
    SaveSettings();
    SetModel(nullptr);
}

// Columns are counted up to the first one without a name, so the names of a level must stand
// without gaps. An invalid level, such as the -1 from LevelOf, has 0 columns, and the loops over
// its columns do nothing.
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
    // An out-of-range request gets a reference to this shared empty definition, so callers can
    // read the result without checking it first.
    static const ColumnDefinition none;
    if (level < 0 || level >= kLevels || column < 0 || column >= kColumnsPerLevel)
        return none;
    return m_columns[level][column];
}

// Returns -1 for a record that is no study, series or image. Callers either treat that as having
// no columns or raise it to 0 before using it as an array index.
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
    // Level and column are packed into one number: series column 3 is 1 * 16 + 3 = 19, the
    // description. This holds while a level has at most 16 columns; column 16 of the studies would
    // give the same number as column 0 of the series. Level -1 gives a negative number and so an
    // empty text.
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

// Looks up which column the row's level shows at a position and returns that field: with the order
// 2, 0, 1, position 0 shows column 2. The order array is longer than the level's columns, so an
// entry that points past them gives an empty text.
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

// Gives the column name for a heading row, using the same order as FieldAt so that each name
// stands above its values. Level 0 gives nothing, because studies get no heading row.
QString CMyDcmDirListCtrl::HeadingAt(int level, int position) const
{
    const int count = GetColumnCount(level);
    if (level < 1 || position < 0 || position >= count)
        return QString();
    int order[CMyHeaderCtrl::kMaxItems];
    GetHeaderCtrl()->GetColumnOrder(order, 0, level);
    return order[position] < count ? TranslateUiText(m_columns[level][order[position]].name) : QString();
}

// The node is looked up through column 0 of the row. A result of 0 means an ordinary row or an
// invalid index; 1 or 2 is the level whose columns the heading names.
int CMyDcmDirListCtrl::HeadingLevelOf(const QModelIndex &index) const
{
    const Node *node = m_model->NodeOf(index.siblingAtColumn(0));
    return node ? node->heading : 0;
}

QString CMyDcmDirListCtrl::ArrangeRowText(const CMyDicomItemEx *record) const
{
    if (!record)
        return QString();
    QString text;
    const int count = GetColumnCount(LevelOf(*record));
    // Every field is followed by a tab, the last one too, so a row with three columns has three
    // tabs. Hidden columns are included, as the loop runs over the level's full column count.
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
    // A heading row has a node but no record, so null comes back for it as well as for an invalid
    // index.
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
    // The stored widths, order and visibility are loaded first, because ResetColumns lays the
    // header out from them.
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
        // The settings hold kColumnsPerLevel entries, while the header's arrays have kMaxItems.
        // The places that the settings do not fill keep their natural order and stay shown.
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
                // The width comes from the definition and not from the header, since the header
                // has the sections of a single level at a time. UpdateColumnWidths copies the
                // sizes of the shown level back into the definitions.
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
    // Colours 1 and 2 fill even and odd rows, while 3 and 4 fill the label box in the same rows.
    // The pairs must match, or the box would stand out from its row. A channel of 240 becomes 245
    // in the brighter colour, and 253 becomes 255.
    SetHighlightColor1(color);
    SetHighlightColor2(brighter5(color));
    SetHighlightColor3(color);
    SetHighlightColor4(brighter5(color));
    GetTreeCtrl()->viewport()->update();
}

// ---- columns --------------------------------------------------------------------------------

void CMyDcmDirListCtrl::ResetColumns(int, int level)
{
    // Switches the header to the columns of one level. The names are collected before the model's
    // column count changes, because the model reads its header texts from them, and the count is
    // set before the sections are sized, because it decides how many there are. The flag covers
    // the stretch in which these disagree and is cleared before the widths are read back.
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
        header->resizeSection(column, shownWidth(level, column));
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
    // The header can have fewer sections than the level has columns, for instance while no model
    // is attached, so the smaller number bounds the loop.
    const int count = std::min(GetColumnCount(m_level), header->count());
    // A hidden column keeps the width it had, to have it back when it is shown again. A column
    // only widened to show its header keeps its own width, which the first fill replaces.
    for (int column = 0; column < count; ++column)
        if (header->IsColumnShown(column) && !header->isSectionHidden(column)
            && (m_columnsSettled[m_level] || header->sectionSize(column) != shownWidth(m_level, column)))
            m_columns[m_level][column].width = header->sectionSize(column);
    return read;
}

int CMyDcmDirListCtrl::shownWidth(int level, int column) const
{
    const int width = m_columns[level][column].width > 0 ? m_columns[level][column].width : 100;
    // Until the rows or the user give the widths, every header shows its text whole: an empty
    // list has room enough.
    if (m_columnsSettled[level])
        return width;
    return std::max(width, GetHeaderCtrl()->TextFitWidth(TranslateUiText(m_columns[level][column].name)));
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
    // Reverses the numbering used by OnHeaderRClick, where the menu id is the first id plus the
    // column. Ids outside the shown level's columns return false as not handled here.
    const int column = id - kColumnMenuFirstId;
    if (column < 0 || column >= GetColumnCount(m_level))
        return false;
    // The first column is accepted as a command but stays as it is, because it holds the tree and
    // cannot be hidden. For the others ResetColumns applies the new visibility to the sections.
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
    // A pending sort would leave the new row out.
    dropPendingSort();
    record->listed = 1;
    // This number selects the stripe colour by being odd or even. For top-level rows numberTopRows
    // replaces it after a sort; series and image rows keep the one given here.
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
            // Once the fonts have differed, measuring stays off until Clear turns it on again. The
            // widths taken so far are dropped, since widths from two fonts cannot be used
            // together.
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
        // Remembers the study whose image count has to be repainted. Only the last entry is
        // compared, which is cheap for each image: images of studies A, A, B, A leave A, B, A, and
        // ShowNewRows removes the remaining repeat.
        if (const CMyDicomItemEx *study = record->parent ? record->parent->parent : nullptr)
            if (m_countRows.empty() || m_countRows.back() != study)
                m_countRows.push_back(study);
        break;
    default:
        return;
    }
    // The number breaks ties in the sort and identifies the record in the double-click message.
    // Clear leaves the counter running, so a number from an earlier list does not match a row of
    // the next one.
    record->insertionNumber = m_insertionCounter++;
    m_items.push_back(record);
    // Series and image rows have columns of their own, not the study columns the header shows
    // above them: a heading row names them, first under their study or series.
    const int heading = parent ? LevelOf(*record) : 0;
    record->treeItem = m_model->Insert(record, parent, leaf, batched, heading);
}

bool CMyDcmDirListCtrl::ShowNewRows()
{
    const bool shown = m_model->Publish();
    std::vector<const CMyDicomItemEx *> rows;
    // Swapping empties the member at once, so images added from here on start a fresh list for the
    // next call.
    rows.swap(m_countRows);
    // Images come study after study: a study seldom appears twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const CMyDicomItemEx *study : rows)
        UpdateItem(reinterpret_cast<quintptr>(study));
    return shown;
}

// The item data is the record's address as an integer. The row is repainted only where it lies in
// the visible part of the list, so updating many studies during a fill costs little painting.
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

std::shared_ptr<void> CMyDcmDirListCtrl::Clear()
{
    // A fill under way holds a walk over the model's nodes and pointers to the records, so it is
    // ended before either goes. Its callback is then not called.
    dropFillEnd();
    m_rowCounter = 0;
    m_anchor = nullptr;
    m_countRows.clear();
    m_measuredStudies.clear();
    m_measuringStudies = true;
    // The rows go; handles to them must not outlive them.
    for (CMyDicomItemEx *record : m_items)
        record->treeItem = nullptr;
    std::shared_ptr<void> rows = m_model->Clear();
    m_items.clear();
    ResetColumns(0, 0);
    return rows;
}

int CMyDcmDirListCtrl::textAdvance(const platform::Font &font, const QString &text)
{
    // Rounding up keeps a column from being a fraction of a pixel too narrow: an advance of 41.2
    // counts as 42, where 41 could cut the text with an ellipsis.
    return int(std::ceil(platform::QtTextMeasurer::instance().advance(font, text)));
}

void CMyDcmDirListCtrl::measureStudy(const CMyDicomItemEx *record)
{
    // Stores the width of every study column except the image count, which can still grow as
    // images arrive. The read mark is stored as well, because it chooses between the regular and
    // the italic font; measureFit compares it later to see whether the widths still hold.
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

// Does in one call what FinishFill spreads over steps. The clock has no limit, so measureFit runs
// to its end the first time. Returns false when the level's widths are already settled or it has
// no rows.
bool CMyDcmDirListCtrl::FitColumnsOnce(int level)
{
    ColumnFit fit;
    if (!beginFit(level, fit))
        return false;
    measureFit(fit, StepClock());
    return endFit(fit);
}

bool CMyDcmDirListCtrl::beginFit(int level, ColumnFit &fit) const
{
    if (level < 0 || level >= kLevels || m_columnsSettled[level])
        return false;
    fit = ColumnFit();
    fit.level = level;
    const int count = GetColumnCount(level);
    // The widths start from the header texts, so a column whose values are all short still shows
    // its name whole.
    fit.widths.assign(std::size_t(count), 0);
    for (int column = 0; column < count; ++column)
        fit.widths[std::size_t(column)] = GetHeaderCtrl()->TextFitWidth(TranslateUiText(m_columns[level][column].name));
    // Measured as the rows draw their texts.
    fit.regular = ListRegularFont().toFont();
    fit.italic = ListItalicFont().toFont();
    // The stored measurements are used just for studies, and just when they were made in the fonts
    // the list has now; otherwise the rows are measured afresh.
    fit.fromMeasured = level == 0 && m_measuringStudies && !m_measuredStudies.empty()
        && m_measuredFonts == std::make_pair(fit.regular, fit.italic);
    return true;
}

// Raises a column's width to hold one more text. With an indentation of 20, the first column of an
// image row (level 2) needs 3 * 20 + 8 = 68 pixels besides its text, so an advance of 100 asks for
// 168.
void CMyDcmDirListCtrl::widen(ColumnFit &fit, int column, int advance) const
{
    // A level's first column also holds the row's indentation and tree button.
    const int room = column == 0 ? (fit.level + 1) * GetTreeCtrl()->indentation() + 8 : GetColumnTextMargin() + 4;
    int &width = fit.widths[std::size_t(column)];
    width = std::max(width, advance + room);
}

// Can be called repeatedly: fit.next remembers the next row, false means that the time ran out,
// and true that all rows are done. The collected widths stay in fit between the calls, and endFit
// applies them.
bool CMyDcmDirListCtrl::measureFit(ColumnFit &fit, const StepClock &clock)
{
    const int count = int(fit.widths.size());
    if (fit.fromMeasured) {
        // The study rows were measured as they came; a row whose read mark changed since is
        // measured again, and the image counts, which grew while the list filled, at the end.
        fit.any = true;
        while (fit.next < m_measuredStudies.size()) {
            const MeasuredStudy &measured = m_measuredStudies[fit.next++];
            const CMyDicomItemEx &record = *measured.record;
            const platform::Font &font = record.readMark ? fit.italic : fit.regular;
            for (int column = 0; column < count && column < kColumnsPerLevel; ++column)
                if (column != kStudyCountColumn)
                    widen(fit, column,
                          record.readMark == measured.readMark ? measured.advances[std::size_t(column)]
                                                               : textAdvance(font, FieldText(record, 0, column)));
            // Counts are collected as distinct texts for each font, so many studies with the same
            // image count cost a single measurement in endFit.
            if (kStudyCountColumn < count)
                fit.counts[record.readMark ? 1 : 0].insert(FieldText(record, 0, kStudyCountColumn));
            if (fit.next % kUnitsPerLook == 0 && clock.over())
                return false;
        }
        return true;
    }
    while (fit.next < m_items.size()) {
        const CMyDicomItemEx *record = m_items[fit.next++];
        if (LevelOf(*record) == fit.level) {
            fit.any = true;
            const platform::Font &font = record->readMark ? fit.italic : fit.regular;
            for (int column = 0; column < count; ++column)
                widen(fit, column, textAdvance(font, FieldText(*record, fit.level, column)));
        }
        if (fit.next % kUnitsPerLook == 0 && clock.over())
            return false;
    }
    return true;
}

bool CMyDcmDirListCtrl::endFit(ColumnFit &fit)
{
    for (int mark = 0; mark < 2; ++mark)
        for (const QString &text : fit.counts[mark])
            widen(fit, kStudyCountColumn, textAdvance(mark ? fit.italic : fit.regular, text));
    // With no row of this level the widths would reflect the header texts alone, so nothing is
    // settled and a later fill or click can still fit the columns.
    if (!fit.any)
        return false;
    const int level = fit.level;
    for (int column = 0; column < int(fit.widths.size()); ++column)
        m_columns[level][column].width = std::min(fit.widths[std::size_t(column)], kMaxFittedWidth);
    m_columnsSettled[level] = true;
    m_measuredStudies.clear();
    m_measuredStudies.shrink_to_fit();
    // The new widths reach the header when it shows this level. For another level they wait in the
    // definitions until ResetColumns switches to it.
    if (level == m_level)
        ResetColumns(0, level);
    return true;
}

void CMyDcmDirListCtrl::SelectTopItem()
{
    // Leaves no current row, so the next SortRows sorts the studies. The records' selected flags
    // stay unchanged.
    GetTreeCtrl()->selectionModel()->clearCurrentIndex();
}

bool CMyDcmDirListCtrl::HasSelection() const
{
    // The selection is kept in the records' flags and not in the tree's selection model, so it has
    // to be read here.
    return std::any_of(m_items.begin(), m_items.end(), [](const CMyDicomItemEx *r) { return r->selected != 0; });
}

bool CMyDcmDirListCtrl::GetItemFiles(QStringList *files, const CMyDicomItemEx *record) const
{
    // Appends to the caller's list in list order without emptying it. Images are found by their
    // parents: for a study the parent's parent must be the record, for a series the parent itself.
    // A study or series without images still returns true, with nothing added.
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
    // Until a row has been clicked the first row is the anchor, so an initial Shift click selects
    // from the top of the list.
    if (!m_anchor && !m_items.empty())
        m_anchor = m_items.front();
    const bool control = keyFlags & MkControl;
    const bool shift = keyFlags & MkShift;
    for (CMyDicomItemEx *p : m_items) {
        // A null record selects every row. Otherwise a plain click leaves one row selected,
        // Control keeps the others and toggles the clicked one, and Shift without Control clears
        // the others before the run below is marked.
        if (!record) {
            p->selected = 1;
        } else if (p != record) {
            if (!control)
                p->selected = 0;
        } else if (control) {
            p->selected = p->selected ? 0 : 1;
        } else {
            p->selected = 1;
            // Shift and Control clicks leave the anchor where it is, so several Shift clicks in a
            // row each extend from the same starting row.
            if (!shift)
                m_anchor = p;
        }
    }
    // Marks the run between anchor and clicked row, both included, whichever comes first. In the
    // list A B C D E with anchor B and a click on D, the run opens at B, takes in C and ends at D.
    // The run follows m_items, so series and images between two studies are selected as well.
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
    // Lists the entries again in the order the tree now has. The stop test returns false each
    // time, so the walk completes within this one call.
    DcmDirListModel::ListOrderWalk(*m_model).run(items, [] { return false; });
    m_items = std::move(items);
    numberTopRows();
}

void CMyDcmDirListCtrl::numberTopRows()
{
    const auto &top = m_model->Root()->children;
    // Numbering the top-level rows by position makes the stripes alternate again after a sort.
    // Reading the record without a check relies on heading rows being inserted under a parent and
    // not at the top.
    for (int row = 0; row < int(top.size()); ++row)
        top[row]->record->rowNumber = row;
}

namespace {

SortSpec sortSpecOf(const CMyHeaderCtrl &header, const CMyDcmDirListCtrl &list)
{
    SortSpec spec;
    // The state packs two values: the low 16 bits are the header position and the high 16 bits the
    // direction. 0x00010003 means position 3, descending.
    const int state = header.GetSortState();
    spec.position = state & 0xFFFF;
    spec.descending = (state >> 16) & 0xFFFF;
    for (int level = 0; level < CMyDcmDirListCtrl::kLevels; ++level) {
        header.GetColumnOrder(spec.orders[level], 0, level);
        spec.counts[level] = list.GetColumnCount(level);
    }
    return spec;
}

} // namespace

void CMyDcmDirListCtrl::SortRows()
{
    // This sort takes the place of one under way.
    dropPendingSort();
    // A caller may already have locked the painting. It is unlocked at the end only if it was free
    // before, so that the caller's lock stays in force.
    const bool wasLocked = IsRedrawLocked();
    SetRedraw(false);
    m_model->Publish();
    const QModelIndex caret = GetTreeCtrl()->currentIndex();
    Node *caretNode = m_model->NodeOf(caret.siblingAtColumn(0));
    // The rows sorted are the current row and its siblings. With the current row on a series, the
    // series of that study are sorted; without a current row, the studies are.
    Node *parent = caretNode ? caretNode->parent : m_model->Root();

    const SortSpec spec = sortSpecOf(*GetHeaderCtrl(), *this);
    const std::vector<Node *> &children = parent->children;
    // A heading row stays first, above the rows it names.
    const std::size_t headings = !children.empty() && !children.front()->record ? 1 : 0;
    std::vector<RowKey> keys(children.size());
    for (std::size_t i = headings; i < children.size(); ++i)
        keys[i] = rowKeyOf(*children[i]->record, spec);
    // Row numbers are sorted and not the rows: keys 5, 2, 9 in ascending order give 1, 0, 2.
    // Starting at the heading count leaves a heading row at place 0, and its empty key is not
    // looked at.
    std::vector<int> order(children.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin() + std::ptrdiff_t(headings), order.end(),
              [&](int a, int b) { return rowBefore(keys[std::size_t(a)], keys[std::size_t(b)], spec.descending); });
    m_model->Reorder(parent == m_model->Root() ? nullptr : parent, order);
    GetHeaderCtrl()->UpdateSortMark();
    // Moving rows in the tree does not change m_items, so it is rebuilt here; otherwise a Shift
    // selection would follow the old order.
    rebuildItemList();
    if (!wasLocked)
        SetRedraw(true);
    GetTreeCtrl()->viewport()->update();
}

void CMyDcmDirListCtrl::FinishFill(std::function<void()> done)
{
    // A fill end already under way is replaced, and its callback is dropped with it. The new
    // callback runs from a later timer step, not from inside this call.
    dropFillEnd();
    // The rows that wait are sorted too.
    m_model->Publish();
    m_fillEnd = std::make_unique<FillEnd>();
    m_fillEnd->done = std::move(done);
    m_fillEnd->spec = sortSpecOf(*GetHeaderCtrl(), *this);
    m_fillEnd->keys.reserve(m_model->Root()->children.size());
    m_fillEndTimer.start();
}

void CMyDcmDirListCtrl::dropFillEnd()
{
    // Between the Place and Show phases the painting is held. Dropping the work at that point has
    // to release it, or the list would stay frozen.
    if (m_fillEnd && m_fillEnd->heldRedraw)
        SetRedraw(true);
    m_fillEnd.reset();
    m_fillEndTimer.stop();
}

void CMyDcmDirListCtrl::dropPendingSort()
{
    // Once the rows are placed there is no sort left to abandon. Before that the fill moves
    // straight on to the fit, so the callback still runs at the end although the sort was given
    // up.
    if (m_fillEnd && m_fillEnd->phase <= FillEnd::Phase::Place)
        beginFillFit(*m_fillEnd);
}

void CMyDcmDirListCtrl::beginFillFit(FillEnd &end)
{
    end.keys = {};
    end.items = {};
    end.walk.reset();
    // beginFit refuses when the study widths are already settled; the next step then finds Done
    // and calls the callback.
    end.phase = beginFit(0, end.fit) ? FillEnd::Phase::Measure : FillEnd::Phase::Done;
}

void CMyDcmDirListCtrl::finishFillStep()
{
    if (!m_fillEnd)
        return;
    FillEnd &end = *m_fillEnd;
    const StepClock clock(kFinishStepNs);
    const auto over = [&clock] { return clock.over(); };
    const std::vector<Node *> &top = m_model->Root()->children;
    // Each phase ends its step: the heavier single moves (the rows placed, the columns set)
    // start a step of their own.
    switch (end.phase) {
    case FillEnd::Phase::Keys:
        // Continues at the first row without a key. Whether the loop ended by time or by reaching
        // the last row is decided by the size test after it, so an empty list goes on to the sort
        // at once.
        while (end.keys.size() < top.size()) {
            end.keys.push_back(rowKeyOf(*top[end.keys.size()]->record, end.spec));
            if (end.keys.size() % kUnitsPerLook == 0 && over())
                break;
        }
        if (end.keys.size() == top.size()) {
            end.sort.reset(top.size());
            end.phase = FillEnd::Phase::Sort;
        }
        break;
    case FillEnd::Phase::Sort: {
        const auto before = [&end](int a, int b) {
            return rowBefore(end.keys[std::size_t(a)], end.keys[std::size_t(b)], end.spec.descending);
        };
        if (end.sort.run(before, over)) {
            // The keys have served their purpose once the order is known, so their texts are
            // released before the walk fills its own list.
            end.keys = {};
            end.items.reserve(m_items.size());
            end.walk = std::make_unique<DcmDirListModel::ListOrderWalk>(*m_model, &end.sort.order());
            end.phase = FillEnd::Phase::Walk;
        }
        break;
    }
    case FillEnd::Phase::Walk:
        if (end.walk->run(end.items, over))
            end.phase = FillEnd::Phase::Place;
        break;
    case FillEnd::Phase::Place: {
        // As SortRows places them, with the list order already walked; the tree lays its rows
        // out now and paints them at the next step, not both in one.
        end.heldRedraw = !IsRedrawLocked();
        SetRedraw(false);
        const bool placed = m_model->Reorder(nullptr, end.sort.order());
        GetHeaderCtrl()->UpdateSortMark();
        // When the model accepts the order, the list gathered by the walk matches the tree and is
        // taken over. Otherwise it does not describe the rows, and it is read from the tree again.
        if (placed) {
            m_items = std::move(end.items);
            numberTopRows();
        } else {
            rebuildItemList();
        }
        GetTreeCtrl()->doItemsLayout();
        end.phase = FillEnd::Phase::Show;
        break;
    }
    case FillEnd::Phase::Show:
        if (end.heldRedraw)
            SetRedraw(true);
        end.heldRedraw = false;
        GetTreeCtrl()->viewport()->update();
        beginFillFit(end);
        break;
    case FillEnd::Phase::Measure:
        // Fitted meanwhile (a click on a study row), or measured in fonts that are no longer the
        // list's: begun again.
        if (m_columnsSettled[0] || end.fit.regular != ListRegularFont().toFont()
            || end.fit.italic != ListItalicFont().toFont() || (end.fit.fromMeasured && !m_measuringStudies)) {
            // With the widths settled, beginFit refuses and the phase becomes Done. In the other
            // cases the fit starts again at the first row with the present fonts.
            beginFillFit(end);
            break;
        }
        if (measureFit(end.fit, clock))
            end.phase = FillEnd::Phase::Fit;
        break;
    case FillEnd::Phase::Fit:
        // The result does not matter here: a list without studies stays unsettled, and the fill
        // still ends.
        endFit(end.fit);
        end.phase = FillEnd::Phase::Done;
        break;
    case FillEnd::Phase::Done:
        break;
    }
    if (end.phase != FillEnd::Phase::Done) {
        m_fillEndTimer.start();
        return;
    }
    // The callback is moved out and the fill state removed before the call, so the callback can
    // itself start another fill or clear the list. The reference end is not valid after the reset.
    const std::function<void()> done = std::move(end.done);
    m_fillEnd.reset();
    if (done)
        done();
}

// ---- notifications --------------------------------------------------------------------------

void CMyDcmDirListCtrl::sendToRoot(int id, qintptr lParam)
{
    platform::sendMessage(window(), platform::Message {id, 0, lParam});
}

void CMyDcmDirListCtrl::OnTreeNotify(const TreeNotification &n)
{
    // A heading row is no entry: a click on it selects nothing (a null entry would select all).
    if (HeadingLevelOf(n.item) > 0)
        return;
    auto *record = reinterpret_cast<CMyDicomItemEx *>(n.itemData);
    const unsigned keys = n.action & 0xFFFFu;
    switch (n.code) {
    case TreeNotifyClick:
        SelectItem(record, keys);
        if (record) {
            // The header follows the level of the clicked row. The first click on a row of a level
            // fits its columns; on later clicks FitColumnsOnce returns at once because the widths
            // are settled.
            ResetColumns(0, std::max(LevelOf(*record), 0));
            FitColumnsOnce(std::max(LevelOf(*record), 0));
        }
        sendToRoot(DcmDirListClicked, 0);
        break;
    case TreeNotifyDoubleClick:
        SelectItem(record, keys);
        // The message carries the insertion number and not a pointer; GetItemByInsertionNumber
        // turns it back into a record. Without a record it carries -1.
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
    if (HeadingLevelOf(row.index) > 0 && !row.rowRect.isEmpty()) {
        // The whole row, as every row: the list paints over what it showed before, and the row
        // that stood here (its box and first letters left of this label) would stay beside it.
        g.gdiFillRect(row.rowRect, HighlightColor(1));
        // QRect::right() is the last pixel inside, so the width needs the added 1: from left 20 to
        // right 119 there are 100 pixels.
        g.gdiFillRect(QRect(row.labelRect.left(), row.rowRect.top(), row.rowRect.right() - row.labelRect.left() + 1,
                            row.rowRect.height()),
                      headingColor());
        return;
    }
    const CMyDicomItemEx *record = recordOf(row.index);
    if (!record || row.rowRect.isEmpty())
        return;
    const QColor fill = record->selected ? AccentColor() : HighlightColor(record->rowNumber % 2 ? 2 : 1);
    g.gdiFillRect(row.rowRect, fill);
}

void CMyDcmDirListCtrl::PostPaintRow(platform::Graphics &g, const TreeRowPaint &row)
{
    if (const int heading = HeadingLevelOf(row.index); heading > 0 && !row.rowRect.isEmpty()) {
        paintHeading(g, row, heading);
        return;
    }
    const CMyDicomItemEx *record = recordOf(row.index);
    if (!record || row.rowRect.isEmpty())
        return;
    const int level = LevelOf(*record);
    const int count = GetColumnCount(level);
    int order[CMyHeaderCtrl::kMaxItems];
    GetHeaderCtrl()->GetColumnOrder(order, 0, std::max(level, 0));
    // The column order is read once for the whole row and not once for each cell as FieldAt does.
    // Positions past the level's columns give an empty text, which matters when the header shows a
    // level with more columns than this row has.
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
    // The label box is as wide as its text plus 4, but ends at least 4 pixels before the column
    // does. With the label at 40, a text of 100 and a column from 0 to 150, it ends at min(144,
    // 146) = 144; the inset of 2 on each side then leaves exactly 100 for the text. A longer text
    // is cut with an ellipsis.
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
        // The bands belong to the level the header shows, while the values come from the row's own
        // level, so a row can have no text for a band. Such a cell is left as PrePaintRow filled
        // it.
        if (band.isNull() || value.isEmpty())
            continue;
        const QRect cell = band.adjusted(GetColumnTextMargin(), 1, -2, -1);
        if (cell.width() > 0)
            g.gdiDrawText(value, font, text, cell, flags);
    }
}

// A factor of 125 divides the brightness by 1.25, so a value of 200 becomes 160. The colour is
// derived from the list colour and follows it when SetListColor changes it.
QColor CMyDcmDirListCtrl::headingColor() const
{
    // The rows' colour a step darker, as a header stands apart from the rows under it.
    return HighlightColor(1).darker(125);
}

void CMyDcmDirListCtrl::paintHeading(platform::Graphics &g, const TreeRowPaint &row, int level)
{
    // The names stand where the rows below put their values: the first in the label, the
    // others in the bands of the header's columns.
    const platform::Font font = ListBoldFont().toFont();
    const QColor text = RowTextColor();
    const unsigned flags = platform::DtNoPrefix | platform::DtEndEllipsis | platform::DtSingleLine;
    const QRect firstBand = ColumnBand(0, row.rowRect);
    // The label spans the rest of the first column and not just its text, because PrePaintRow has
    // already filled the background and no box has to be drawn around the name.
    const QRect label(row.labelRect.left(), row.rowRect.top(),
                      firstBand.left() + firstBand.width() - 4 - row.labelRect.left(), row.rowRect.height());
    if (label.width() > 0)
        g.gdiDrawText(HeadingAt(level, 0), font, text, label.adjusted(2, 1, -2, -1), flags);
    const int n = HeaderItemCount();
    for (int position = 1; position < n; ++position) {
        const QRect band = ColumnBand(position, row.rowRect);
        const QString name = HeadingAt(level, position);
        if (band.isNull() || name.isEmpty())
            continue;
        const QRect cell = band.adjusted(GetColumnTextMargin(), 1, -2, -1);
        if (cell.width() > 0)
            g.gdiDrawText(name, font, text, cell, flags);
    }
}
