/*
 * Translates numeric command ids into what a viewer frame does with them, using fixed tables and
 * ranges. A caller passes an id to one of the lookups and gets back a mode, an operation, a user
 * item or a group answer; -1, null, an empty optional or false means the id is not covered there.
 * Tool rows, the per-family ranges and the small id lists are the shared source, so the group
 * tests and the full dispatch list are built from the same data as the lookups. The larger lists
 * are built on first use and handed out by reference, and nothing changes them afterwards.
 */
#include "frames/viewer/command_table.h"

// std
#include <algorithm>
#include <iterator>
// Local
#include "frames/viewer/display_layout_manager.h"
#include "view/layout/study_viewer_commands.h"

namespace viewercmd {
namespace {

// Both ends are inclusive, so a single id is written with first equal to last. What value means
// depends on the table: an interaction mode in one, an image operation in the other.
struct Range {
    int first;
    int last;
    int value;
};

// Linear search in which the first matching range wins. A miss is -1 because 0 is a real value in
// both tables, so callers must test for >= 0 and not for non-zero.
int lookUp(const Range *table, std::size_t size, int id)
{
    for (std::size_t i = 0; i < size; ++i)
        if (id >= table[i].first && id <= table[i].last)
            return table[i].value;
    return -1;
}

// The plain interaction commands (not annotation tools).
constexpr Range kInteraction[] = {
    {14700, 14701, 0}, {14760, 14760, 1}, {14762, 14763, 4}, {14764, 14764, 5}, {14765, 14765, 6},
    {14766, 14766, 7}, {14800, 14801, 8}, {14910, 14910, 8}, {14810, 14810, 9}, {14820, 14820, 10},
    {14835, 14835, 12},
};

// Operation numbers are a separate numbering from modes: 14810 selects mode 9, while 14980 applies
// operation 9. No id stands in both tables.
constexpr Range kOperations[] = {
    {14710, 14710, 0},  {14720, 14721, 2},  {14730, 14730, 3},  {14770, 14770, 4},  {14780, 14780, 14},
    {14790, 14790, 15}, {14802, 14802, 23}, {14803, 14803, 24}, {14804, 14804, 25}, {14840, 14840, 19},
    {14850, 14850, 20}, {14860, 14860, 21}, {14870, 14870, 22}, {14975, 14975, 6},  {14978, 14978, 7},
    {14979, 14979, 8},  {14980, 14980, 9},  {14981, 14981, 10}, {14990, 14990, 11}, {14991, 14991, 12},
    {14992, 14992, 13}, {15590, 15590, 29}, {15592, 15592, 29}, {15594, 15594, 28},
};

// The neighbours 17000, 17010, 17020, 17200 and 17210 are tool rows, not templates, so these ids
// can't be folded into ranges.
constexpr int kTemplates[] = {17001, 17011, 17021, 17201, 17202, 17211, 17212};

bool contains(const int *first, const int *last, int id)
{
    return std::find(first, last, id) != last;
}

} // namespace

const std::vector<ToolRow> &ToolTable()
{
    // Two commands may share a mode: 14490 and 14491 both give mode 47, 14570 and 14571 both give
    // 77. Such rows must carry the same container tool, since a lookup by mode stops at the first
    // one.
    static const std::vector<ToolRow> table = {
        {15300, 13, 9},   {15310, 14, 6},   {15320, 15, 4},   {15330, 16, 5},   {15340, 17, 7},   {15350, 18, 48},
        {15360, 19, 8},   {15335, 23, 13},  {15312, 24, 14},  {14400, 25, 15},  {14410, 26, 16},  {14420, 27, 17},
        {14425, 28, 18},  {14430, 29, 19},  {14433, 30, 20},  {14436, 31, 21},  {14438, 32, 22},  {14439, 33, 23},
        {14440, 34, 24},  {14445, 35, 25},  {14450, 36, 26},  {14453, 37, 27},  {14455, 38, 28},  {14458, 39, 33},
        {14460, 40, 29},  {14463, 41, 30},  {14465, 42, 31},  {14470, 43, 32},  {14475, 44, 34},  {14480, 45, 35},
        {14485, 46, 36},  {14490, 47, 38},  {14491, 47, 38},  {14493, 48, 37},  {14495, 49, 39},  {14330, 50, 40},
        {14332, 51, 41},  {14334, 52, 42},  {14336, 53, 43},  {14500, 54, 44},  {14502, 55, 45},  {14503, 56, 46},
        {14504, 57, 47},  {14513, 58, 49},  {14515, 59, 50},  {14518, 60, 51},  {14520, 61, 52},  {14522, 62, 53},
        {14200, 63, 54},  {14525, 64, 55},  {14530, 65, 56},  {14535, 66, 57},  {14540, 67, 58},  {14545, 68, 59},
        {14547, 69, 60},  {14549, 70, 61},  {14551, 71, 62},  {14553, 72, 63},  {14555, 73, 64},  {14557, 74, 65},
        {14559, 75, 66},  {14560, 76, 67},  {14570, 77, 68},  {14571, 77, 68},  {14572, 78, 69},  {14573, 79, 70},
        {14574, 80, 71},  {14575, 81, 72},  {14561, 82, 73},  {14580, 83, 74},  {14582, 84, 75},  {14584, 85, 76},
        {14590, 86, 77},  {17210, 87, 78},  {17200, 88, 79},  {17000, 89, 80},  {17010, 90, 81},  {17013, 91, 82},
        {17020, 92, 83},  {17400, 94, 85},  {17410, 95, 86},  {17420, 96, 87},  {17430, 97, 88},  {17440, 98, 89},
        {15480, 99, 90},  {15485, 100, 91}, {15490, 101, 92}, {15495, 102, 93}, {15540, 103, 94}, {15541, 104, 95},
    };
    return table;
}

int ToolModeOf(int id)
{
    // The >= 0 test lets mode 0 (14700, 14701) through; a plain truth test would drop it and fall
    // on to the tool rows.
    if (const int mode = lookUp(kInteraction, std::size(kInteraction), id); mode >= 0)
        return mode;
    for (const ToolRow &row : ToolTable())
        if (row.id == id)
            return row.mode;
    return -1;
}

int ContainerToolOfMode(int mode)
{
    // The mark, free line, curve line and clock face and the calibration circle have no command
    // of their own in the table.
    switch (mode) {
    // Modes 20, 21, 22 and 93 are the tool modes RangeOf gives the four user-item families, so a
    // mode changed there must change here too.
    case 20:
        return 10;
    case 21:
        return 11;
    case 22:
        return 12;
    case 93:
        return 84;
    case 104:
        return 95;
    default:
        break;
    }
    for (const ToolRow &row : ToolTable())
        if (row.mode == mode)
            return row.containerTool;
    return -1;
}

int ImageOperationOf(int id)
{
    return lookUp(kOperations, std::size(kOperations), id);
}

int LayoutCodeOf(int id)
{
    return CDisplayLayoutManager::HangingProtocolFromCommand(id);
}

const std::vector<int> &LayoutCommands()
{
    // The lambda runs once, on the first call, and keeps just the ids that have a layout code.
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (int id = 14040; id <= 14093; ++id)
            if (LayoutCodeOf(id) >= 0)
                out.push_back(id);
        return out;
    }();
    return ids;
}

const std::vector<ToolKey> &ToolKeys()
{
    // Qt's key codes of the letters are their upper-case characters.
    static const std::vector<ToolKey> keys = {
        {'D', false, 15310}, {'A', false, 15340}, {'C', false, 15350}, {'R', false, 15320}, {'E', false, 15330},
        {'L', false, 15540}, {'O', false, 15541}, {'T', false, 15360}, {'W', false, 15300}, {'M', false, 15370},
        {'R', true, 15480},  {'E', true, 15485},  {'P', false, 15490}, {'F', false, 15495},
    };
    return keys;
}

const ToolKey *ToolKeyOf(int key, bool shift)
{
    // Shift matters only where it picks another tool (R and E).
    const bool shifted = shift && (key == 'R' || key == 'E');
    for (const ToolKey &k : ToolKeys())
        if (k.key == key && k.shift == shifted)
            return &k;
    return nullptr;
}

const ToolKey *ToolKeyOfCommand(int command)
{
    for (const ToolKey &k : ToolKeys())
        if (k.command == command)
            return &k;
    return nullptr;
}

std::optional<FirstVertebra> FirstVertebraOf(int id)
{
    // Vertebrae C1..S5 leave gaps where the count of a region may vary (C8, L6); discs from 14245.
    static constexpr struct {
        // The offset grows by one after each gap so that start runs on without a hole: 14229 gives
        // 19, and 14231 - 14211 gives 20. Ids in the gaps, such as 14230, match no range. Discs
        // count from 0 again in series 1.
        int first, last, offset, series;
    } kRanges[] = {
        {14210, 14229, 14210, 0}, {14231, 14236, 14211, 0}, {14238, 14242, 14212, 0}, {14245, 14276, 14245, 1},
    };
    for (const auto &range : kRanges)
        if (id >= range.first && id <= range.last)
            return FirstVertebra {range.series, id - range.offset};
    return std::nullopt;
}

// Entry ids run from firstEntry for entries ids, with the edit id right behind them: marks take
// 15372 to 15471, then 15472. Raising a count therefore means moving the edit id as well.
UserItemRange RangeOf(UserItemFamily family)
{
    switch (family) {
    case UserItemFamily::Marks:
        return {15370, 0, 15372, 100, 15472, 20};
    case UserItemFamily::FreeLines:
        return {15500, 15501, 15502, 10, 15512, 21};
    case UserItemFamily::CurveLines:
        return {15520, 15521, 15522, 10, 15532, 22};
    case UserItemFamily::ClockFaces:
        return {17030, 17031, 17032, 10, 17042, 93};
    case UserItemFamily::None:
        break;
    }
    // Zero entries and mode -1 stand for no family.
    return {0, 0, 0, 0, 0, -1};
}

// When nothing matches, kind is still Default, so callers must check family before they trust
// kind. An entry's index counts from 0: 15375 is mark entry 3.
UserItemCommand UserItemOf(int id)
{
    for (UserItemFamily family :
         {UserItemFamily::Marks, UserItemFamily::FreeLines, UserItemFamily::CurveLines, UserItemFamily::ClockFaces}) {
        const UserItemRange r = RangeOf(family);
        // Marks have a default id of 0, meaning none; without the non-zero test, id 0 would be
        // taken for the marks' default.
        if (id == r.button || (r.defaultId && id == r.defaultId))
            return {family, UserItemCommand::Default, -1};
        if (id >= r.firstEntry && id < r.firstEntry + r.entries)
            return {family, UserItemCommand::Entry, id - r.firstEntry};
        if (id == r.editId)
            return {family, UserItemCommand::Edit, -1};
    }
    return {};
}

bool IsTemplateCommand(int id)
{
    return contains(std::begin(kTemplates), std::end(kTemplates), id);
}

bool IsSaveTemplateCommand(int id)
{
    return id >= 15645 && id <= 15647;
}

bool IsContextForwardCommand(int id)
{
    static constexpr int kIds[] = {15612, 15613, 15614, 15615, 15618, 15619, 15620, 15621, 15622, 15623,
                                   15624, 15630, 15631, 15635, 15636, 15637, 15638, 15641, 15642, 15643,
                                   15645, 15646, 15647, 15648, 15649, 15660, 15661, 15662, 15663, 15664,
                                   15665, 15691, 15695};
    return contains(std::begin(kIds), std::end(kIds), id);
}

bool IsAnnotationDrawingCommand(int id)
{
    if (FirstVertebraOf(id) || UserItemOf(id).family != UserItemFamily::None)
        return false;
    for (const ToolRow &row : ToolTable())
        if (row.id == id)
            return true;
    static constexpr int kMore[] = {15370, 15500, 15520, 15540, 15541, 15590, 15592, 15594, 17030};
    // 15590, 15592 and 15594 are image operations without a tool row, and templates have no row
    // either, so they are added here.
    return contains(std::begin(kMore), std::end(kMore), id) || IsTemplateCommand(id);
}

bool IsAnnotationToolCommand(int id)
{
    // The namespace qualifier is needed: an unqualified call would find this very function and
    // recurse without end.
    return studyviewer::IsAnnotationToolCommand(id);
}

bool RoutesToRealSize(int id, bool fitted)
{
    static constexpr int kAlways[] = {14700, 14701, 14739, 14760, 14762, 14763, 14764, 14765, 14766, 14770,
                                      14810, 14840, 14850, 14860, 14870, 14975, 14978, 14979, 14980, 14981,
                                      14990, 14991, 14992};
    static constexpr int kFitted[] = {14780, 14790, 14800, 14801, 14802, 14803, 14804, 14820};
    // Comes first so that none of the tests below can claim a template id.
    if (IsTemplateCommand(id))
        return false;
    return contains(std::begin(kAlways), std::end(kAlways), id) || IsAnnotationToolCommand(id)
        || (fitted && contains(std::begin(kFitted), std::end(kFitted), id));
}

bool IsImageChangingCommand(int id)
{
    static constexpr int kIds[] = {14770, 14840, 14850, 14860, 14870, 14975, 14978, 14979, 14980,
                                   14981, 14990, 14991, 14992, 14130, 14131, 14132, 14600, 15541,
                                   15696, 15697};
    return contains(std::begin(kIds), std::end(kIds), id);
}

const std::vector<int> &DispatchIds()
{
    static const std::vector<int> ids = [] {
        std::vector<int> out = {10350, 10503, 10504, 10506, 14000, 14010, 14100, 14110, 14830, 14930, 14950,
                                14960, 14970, 15580, 15601, 15602, 15603, 15604};
        for (const Range &r : kInteraction)
            for (int id = r.first; id <= r.last; ++id)
                out.push_back(id);
        for (const Range &r : kOperations)
            for (int id = r.first; id <= r.last; ++id)
                out.push_back(id);
        for (const ToolRow &row : ToolTable())
            out.push_back(row.id);
        for (int id : LayoutCommands())
            out.push_back(id);
        for (int id = 14920; id <= 14929; ++id)
            out.push_back(id);
        for (int id = 14210; id <= 14276; ++id)
            if (FirstVertebraOf(id))
                out.push_back(id);
        for (UserItemFamily family : {UserItemFamily::Marks, UserItemFamily::FreeLines, UserItemFamily::CurveLines,
                                      UserItemFamily::ClockFaces}) {
            const UserItemRange r = RangeOf(family);
            out.push_back(r.button);
            if (r.defaultId)
                out.push_back(r.defaultId);
            for (int i = 0; i < r.entries; ++i)
                out.push_back(r.firstEntry + i);
            out.push_back(r.editId);
        }
        out.insert(out.end(), std::begin(kTemplates), std::end(kTemplates));
        // The bounds are the smallest and largest ids in IsContextForwardCommand; an id added
        // there outside them would be missing from this list until the loop is widened.
        for (int id = 15612; id <= 15695; ++id)
            if (IsContextForwardCommand(id))
                out.push_back(id);
        // Sorting gives the promised id order and also has to precede unique, which removes only
        // adjacent equal ids.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }();
    return ids;
}

bool IsUnexposedCommand(int id)
{
    // DispatchIds still lists these: 14551 and 14580 through their tool rows, 15532 through the
    // curve lines' range, and 14830 by its own entry.
    return id == 14551 || id == 14580 || id == 14830 || id == 15532;
}

} // namespace viewercmd
