/*
 * Turns study viewer command ids into button states, menus and box entries, and does the cine and
 * paging arithmetic, all from arguments and constant tables. computeState tries the window's own
 * ids first, then the full-mouth templates; for other ids it applies the rules for user-added
 * buttons and lets the later, more specific rules add to or overwrite them. ToolModeCommand holds
 * the table that links tool modes to buttons, and IsAnnotationToolCommand searches it backwards.
 * Several menus number their items from the same constants that computeState decodes, so an id
 * range has to change in both places.
 */
#include "view/layout/study_viewer_commands.h"

// std
#include <algorithm>
#include <array>
// Local
#include "app/user_item_lists.h"

namespace studyviewer {

namespace {

// Handles one menu made of a default item followed by list items. The id first stands for list
// index -1, and first + 1 + n for index n: with first 15501, id 15504 is index 2. An id inside the
// range returns true even when it ends up unchecked, which ends the caller's search.
bool checkedIn(int id, int first, int last, int listIndex, bool inMode, platform::CommandState &state)
{
    if (id < first || id > last)
        return false;
    state.checked = inMode && (id == first ? listIndex == -1 : listIndex == id - first - 1);
    return true;
}

} // namespace

bool computeState(int id, const CommandSnapshot &s, platform::CommandState &state)
{
    const bool imageOrMammo = s.viewMode == 0 || s.viewMode == 60;
    switch (id) {
    case kCmdImageLayout:
        // Without a layout status the text stays as it came, yet the id still counts as handled.
        if (s.hasLayoutStatus)
            state.setText(QStringLiteral("%1x%2").arg(s.rows).arg(s.columns));
        return true;
    case kCmdViewModeBox:
    case kCmdShowSeries:
    case kCmdPreviousSeries:
    case kCmdNextSeries:
    case kCmdCinePreviousFrame:
    case kCmdCineNextFrame:
    case kCmdCineFirstFrame:
    case kCmdCineLastFrame:
    case kCmdCineDirectionText:
    case kCmdRemoveFromToolbar:
        // Set outright, so a disabled state passed in is lifted whatever the snapshot holds.
        state.enabled = true;
        return true;
    case kCmdSelectedSeries:
        state.enabled = imageOrMammo;
        return true;
    case kCmdSelectedImagesOnly:
        state.checked = s.filterMode == 1;
        state.enabled = imageOrMammo;
        return true;
    case kCmdKeyImagesOnly:
        state.checked = s.filterMode == 2;
        state.enabled = imageOrMammo;
        return true;
    case kCmdApplyThisSeries:
        state.checked = s.applyScope == 0;
        return true;
    case kCmdApplySelectedImages:
        state.checked = s.applyScope == 1;
        return true;
    case kCmdVerticalScroll:
        state.checked = s.verticalScroll;
        return true;
    case kCmdLinkAll:
        state.checked = s.allLinked;
        return true;
    case kCmdPageText:
        state.setText(s.pageText);
        return true;
    case kCmdCineStop:
        state.checked = !s.playing;
        return true;
    case kCmdCinePlay:
        state.checked = s.playing;
        return true;
    case kCmdCineForward:
    case kCmdCineBackward:
    case kCmdCineYoyo:
        // Relies on the three ids being consecutive in the order of the direction values: 19911 -
        // 19910 = 1, backward.
        state.checked = s.direction == id - kCmdCineForward;
        return true;
    case kCmdCineRateText:
        state.setText(QStringLiteral("%1 %2").arg(s.framesPerSecond).arg(s.fpsWord));
        return true;
    case kCmdSplitScout:
        state.checked = s.splitScout;
        return true;
    case kCmdSyncSlicePosition:
        state.checked = s.syncSlicePosition;
        return true;
    case kCmdAllLines:
        state.checked = s.allLines;
        return true;
    case kCmd3DCursor:
        state.checked = s.cursor3D;
        return true;
    case kCmdShowToothCode:
        state.checked = s.showToothCode;
        return true;
    case kCmdShowImageInfo:
        state.checked = s.showFmxImageInfo;
        return true;
    case kCmdPreviousView:
    case kCmdNextView:
    case kCmdShowViewType:
        return true; // no rule: the button keeps its state
    case kCmdApplyAllViewTypes:
        state.checked = s.applyToAllViewTypes;
        return true;
    case kCmdCountText:
        state.setText(s.statusText);
        return true;
    default:
        break;
    }
    if (id >= kCmdTemplateFirst && id <= kCmdTemplateLast) {
        // Templates count from 1, hence the + 1: id 19933 is template 3.
        state.checked = s.fullMouthTemplate == id - kCmdTemplateFirst + 1;
        return true;
    }

    // Commands that are not the window's own: the buttons the user added first.
    bool known = false;
    // This block does not return, so the rules below still apply. With tool mode 8, button 14800
    // is checked here and then enabled or disabled by activeImageFlagged further down.
    if (s.listedElement) {
        known = true;
        // Cleared first, so a button loses its check once another tool becomes active.
        state.checked = false;
        const ToolCommand tool = ToolModeCommand(s.toolMode);
        // The test for 0 keeps id 0 from matching the {0, 0} that a mode without a button returns.
        if (tool.id != 0 && (id == tool.id || id == tool.alternative))
            state.checked = true;
        if (IsAnnotationToolCommand(id))
            state.enabled = s.showAnnotations;
        if (id == kCmdHideAnnotation)
            state.checked = !s.showAnnotations;
    }
    // These enable rules hold whether or not the user added the button, and they overwrite an
    // enabled flag set above.
    switch (id) {
    case 14020:
    case 14021:
        state.enabled = s.enableFileCommands;
        return true;
    case 14120:
        state.enabled = s.enableCommand14120;
        return true;
    case 14130:
    case 14131:
    case 14132:
        state.enabled = s.enableCommands14130;
        return true;
    case 14600:
        state.enabled = s.enableCommand14600;
        return true;
    case 14650:
        state.enabled = s.enableCommand14650;
        return true;
    case 14790:
    case 14800:
        state.enabled = !s.activeImageFlagged;
        return true;
    default:
        break;
    }
    if (id >= kCmdMarkFirst && id <= kCmdMarkLast - 1) {
        const int index = id - kCmdMarkFirst;
        // The size test must come before the lookup, since the id range can be longer than the
        // list. Marks are compared by text, so equal texts are checked together; id 15375 is index
        // 3.
        state.checked = s.toolMode == 20 && index < s.marks.size() && s.marks[index] == s.activeMark;
        return true;
    }
    // The three id ranges do not overlap, so the chain stops at the one that holds the id. Modes
    // 20, 21, 22 and 93 used here and above are the positions of 15370, 15500, 15520 and 17030 in
    // the ToolModeCommand table and must move with it.
    if (checkedIn(id, kCmdFreeLineDefault, kCmdFreeLineLast - 1, s.freeLineIndex, s.toolMode == 21, state)
        || checkedIn(id, kCmdCurveLineDefault, kCmdCurveLineLast - 1, s.curveLineIndex, s.toolMode == 22, state)
        || checkedIn(id, kCmdClockFaceDefault, kCmdClockFaceLast - 1, s.clockFaceIndex, s.toolMode == 93, state))
        return true;
    // True for a user-added button without a specific rule, whose check was still set above; for
    // other ids the state is untouched.
    return known;
}

// An entry's position is its tool mode, so inserting or removing one in the middle would shift the
// modes after it, including the literal mode numbers in the switch below and in computeState.
ToolCommand ToolModeCommand(int mode)
{
    // Index = tool mode 0..102; 0 marks a mode without a button.
    static constexpr std::array<int, 103> ids = {
        14700, 14760, 0,     0,     14762, 14764, 14765, 14766, 14800, 14810, 14820, 14830, 14835, 15300, 15310,
        15320, 15330, 15340, 15350, 15360, 15370, 15500, 15520, 15335, 15312, 14400, 14410, 14420, 14425, 14430,
        14433, 14436, 14438, 14439, 14440, 14445, 14450, 14453, 14455, 14458, 14460, 14463, 14465, 14470, 14475,
        14480, 14485, 14491, 14493, 14495, 14330, 14332, 14334, 14336, 14500, 14502, 14503, 14504, 14513, 14515,
        14518, 14520, 14522, 14200, 14525, 14530, 14535, 14540, 14545, 14547, 14549, 14551, 14553, 14555, 14557,
        14559, 14560, 14570, 14572, 14573, 14574, 14575, 14561, 14580, 14582, 14584, 14590, 17210, 17200, 17000,
        17010, 17013, 17020, 17030, 17400, 17410, 17420, 17430, 17440, 15480, 15485, 15490, 15495};
    // The range tests come before the lookup, so an unknown mode never indexes the table.
    if (mode < 0 || mode >= int(ids.size()) || ids[size_t(mode)] == 0)
        return {};
    switch (mode) {
    case 4:
        return {14762, 14763};
    // These modes have ids 14491, 14493 and 14495, the entries of the ratio menu. The shared
    // alternative makes the ratio button 14490 show as checked for whichever of them is active.
    case 47:
    case 48:
    case 49:
        return {ids[size_t(mode)], kCmdRatio};
    case 77:
        return {14570, 14571};
    default:
        return {ids[size_t(mode)], 0};
    }
}

bool IsAnnotationToolCommand(int id)
{
    // Needed because 0 also means "no alternative": mode 13 yields {15300, 0}, so id 0 would match
    // at once.
    if (id == 0)
        return false;
    // Starting at 13 leaves out lower modes, such as 8 with id 14800. The upper bound is the last
    // index of the mode table and has to grow with it.
    for (int mode = 13; mode <= 102; ++mode) {
        const ToolCommand tool = ToolModeCommand(mode);
        if (tool.id == id || tool.alternative == id)
            return true;
    }
    // Deleting annotations and applying templates act on what hidden annotations would hide.
    switch (id) {
    case 15590:
    case 15592:
    case 15594:
    case 17001:
    case 17011:
    case 17021:
    case 17201:
    case 17202:
    case 17211:
    case 17212:
        return true;
    default:
        return false;
    }
}

// --- menus ---

MenuSpec DirectionMenu(int firstId, int direction, const QStringList &texts)
{
    MenuSpec menu;
    for (int d = 0; d < 3; ++d) {
        const bool current = direction == d;
        // A missing text gives an empty label instead of dropping the item, which keeps ids and
        // directions in step. A direction outside 0..2 leaves the three items enabled and
        // unchecked.
        menu.AppendItem(firstId + d, d < texts.size() ? texts[d] : QString(), current, !current);
    }
    return menu;
}

MenuSpec PageMenu(int pages, int current)
{
    MenuSpec menu;
    // Caps the menu at 55000 - 50000 + 1 = 5001 pages so that ids stay inside the page range. A
    // negative count passes through and the loop adds nothing.
    pages = std::min(pages, kCmdPageLast - kCmdPageFirst + 1);
    for (int p = 0; p < pages; ++p)
        menu.AppendItem(kCmdPageFirst + p, QString::number(p + 1), p == current, p != current);
    return menu;
}

MenuSpec MarkMenu(const QStringList &marks)
{
    MenuSpec menu;
    const int count = std::min(int(marks.size()), kCmdMarkLast - kCmdMarkFirst + 1);
    for (int i = 0; i < count; ++i)
        menu.AppendItem(kCmdMarkFirst + i, marks[i]);
    return menu;
}

MenuSpec UserListMenu(int defaultId, int lastId, const QString &defaultText, const QStringList &names)
{
    MenuSpec menu;
    menu.AppendItem(defaultId, defaultText);
    // lastId is inclusive and names past it are dropped: with defaultId 15501 and lastId 15512
    // there is room for 11 names, 15502 to 15512.
    for (int i = 0; i < names.size() && defaultId + 1 + i <= lastId; ++i)
        menu.AppendItem(defaultId + 1 + i, names[i]);
    return menu;
}

MenuSpec WindowLevelMenu(const std::vector<_WINDOW_LEVEL_DATA_> &presets)
{
    MenuSpec menu;
    const int count = std::min(int(presets.size()), kPresetMenuLimit);
    for (int i = 0; i < count; ++i) {
        const _WINDOW_LEVEL_DATA_ &p = presets[size_t(i)];
        const int number = i + 1 < 10 ? i + 1 : 0;
        // Modality and title go in through one call, so a place marker such as %3 inside the
        // modality text is not replaced by the title.
        menu.AppendItem(kCmdPresetFirst + i, QStringLiteral("[%1] %2 - %3 (W:%4 L:%5)")
                                                 .arg(number)
                                                 .arg(p.Modality, p.Title)
                                                 .arg(p.WindowWidth)
                                                 .arg(p.WindowCenter));
    }
    return menu;
}

MenuSpec RatioMenu(const QStringList &texts)
{
    MenuSpec menu;
    // The ids are not consecutive, so they are listed rather than counted up from the first.
    const int ids[] = {kCmdRatio4Points, kCmdRatio3Points, kCmdRatioCt};
    for (int i = 0; i < 3; ++i)
        menu.AppendItem(ids[i], i < texts.size() ? texts[i] : QString());
    return menu;
}

MenuSpec SpineLabelMenu(const QStringList &submenuTexts)
{
    struct Region {
        QChar letter;
        int first;
        int count;
        QString next; // the first vertebra below the region, for the last disc
    };
    const Region regions[] = {{QLatin1Char('C'), 1, 7, QStringLiteral("T1")},
                              {QLatin1Char('T'), 1, 12, QStringLiteral("L1")},
                              {QLatin1Char('L'), 1, 5, QStringLiteral("S1")},
                              {QLatin1Char('S'), 1, 5, QString()}};
    // Start ids of the submenus in region order; items count up from them, so a region must not
    // outgrow the gap to the next start. The thoracic discs already use theirs in full: 12 items
    // from 14254 end at 14265, just before 14266.
    const int vertebraIds[] = {14210, 14218, 14231, 14238};
    const int discIds[] = {14245, 14254, 14266, 14273};
    MenuSpec menu;
    for (int r = 0; r < 4; ++r) {
        MenuSpec sub;
        for (int v = 0; v < regions[r].count; ++v)
            sub.AppendItem(vertebraIds[r] + v, QStringLiteral("%1%2").arg(regions[r].letter).arg(v + 1));
        // value() returns an empty string when the list is too short, so a missing title leaves
        // the submenu in place without a name.
        menu.AppendSubmenu(submenuTexts.value(r), sub);
    }
    menu.AppendSeparator();
    for (int r = 0; r < 4; ++r) {
        MenuSpec sub;
        // A disc needs a vertebra below it. The first three regions borrow one from the next
        // region and have as many discs as vertebrae; the last has none to borrow, so 5 vertebrae
        // give 4 discs.
        const int discs = regions[r].next.isEmpty() ? regions[r].count - 1 : regions[r].count;
        for (int d = 0; d < discs; ++d) {
            // Within a region the lower vertebra is the next number, so d = 0 gives C1-C2. For the
            // last cervical disc, d = 6, the test 7 < 7 fails and the label becomes C7-T1.
            const QString lower = d + 1 < regions[r].count ? QStringLiteral("%1%2").arg(regions[r].letter).arg(d + 2)
                                                           : regions[r].next;
            sub.AppendItem(discIds[r] + d, QStringLiteral("%1%2-%3").arg(regions[r].letter).arg(d + 1).arg(lower));
        }
        menu.AppendSubmenu(submenuTexts.value(4 + r), sub);
    }
    return menu;
}

MenuSpec ToolbarButtonMenu(const QString &text)
{
    MenuSpec menu;
    menu.AppendItem(kCmdRemoveFromToolbar, text);
    return menu;
}

// --- boxes ---

std::vector<BoxItem> ViewModeItems(const QString &modality)
{
    std::vector<BoxItem> items = {{QStringLiteral("Image"), 0},
                                  {QStringLiteral("Series"), 10},
                                  {QStringLiteral("Cine"), 20},
                                  {QStringLiteral("Cross-Reference"), 30}};
    // The match is exact and case-sensitive; other modalities get just the four common modes.
    if (modality == QLatin1String("MG"))
        items.push_back({QStringLiteral("Mammography"), 60});
    else if (modality == QLatin1String("IO"))
        items.push_back({QStringLiteral("Full Mouth Xray"), 50});
    return items;
}

QStringList SeriesItems(const QStringList &descriptions, const QString &allSeries)
{
    QStringList items;
    for (int i = 0; i < descriptions.size(); ++i) {
        // Pads to at least two digits: the third series reads [03], the hundredth [100]. The
        // description is appended rather than passed through arg, so percent signs in it stay as
        // typed.
        const QString number = QStringLiteral("[%1] ").arg(i + 1, 2, 10, QLatin1Char('0'));
        items.append(number + (descriptions[i].isEmpty() ? QStringLiteral("...") : descriptions[i]));
    }
    // Comes last, so its position equals the number of series and the entries before it keep the
    // series index.
    items.append(allSeries);
    return items;
}

// --- cine ---

unsigned ClampCineRate(long long rate)
{
    // The wide signed parameter lets a negative request arrive as negative and become 1, where an
    // unsigned one would wrap round and end at 99.
    return unsigned(std::clamp<long long>(rate, 1, 99));
}

int CinePeriodMs(unsigned framesPerSecond)
{
    // The clamp also rules out a division by zero: rate 0 counts as 1 and gives 1000 ms. A rate of
    // 30 gives 33 ms and 99 gives 10 ms.
    return int(1000.0f / float(ClampCineRate(framesPerSecond)));
}

// Updates current in place; forward is read and written in direction 2 alone. With last = 0,
// directions 0 and 1 stay on image 0 and still return true, while direction 2 returns false and
// flips the heading on each call.
bool StepCinePosition(int &current, int last, int direction, int &forward)
{
    switch (direction) {
    case 0:
        // A current that already lies beyond last, as when the series has become shorter, also
        // wraps to 0.
        current = current + 1 <= last ? current + 1 : 0;
        return true;
    case 1:
        current = current - 1 >= 0 ? current - 1 : last;
        return true;
    case 2: {
        bool moved = false;
        if (forward) {
            if (current + 1 <= last) {
                ++current;
                moved = true;
            }
            // Turns on arrival rather than on the following step, so the end image is not held for
            // an extra step. With last = 2 the positions after 0 run 1, 2, 1, 0, 1.
            if (current >= last)
                forward = 0;
        } else {
            if (current - 1 >= 0) {
                --current;
                moved = true;
            }
            if (current <= 0)
                forward = 1;
        }
        return moved;
    }
    default:
        return false;
    }
}

double MeasuredRate(long long previousMs, long long nowMs)
{
    // A previous time of 0 or less stands for no earlier tick. A clock that stood still or went
    // back is caught too, which avoids a zero or negative divisor. Ticks 40 ms apart give 25.
    if (previousMs <= 0 || nowMs <= previousMs)
        return 0;
    return 1000.0 / double(nowMs - previousMs);
}

// --- page counts ---

int SeriesLastPage(int largestCount, int rows, int columns, bool verticalScroll)
{
    const int step = verticalScroll ? rows : columns;
    // The test on step avoids dividing by zero for a grid that has no rows or columns yet.
    int last = step >= 1 ? largestCount / step : 0;
    if (rows == 1 || columns == 1)
        --last;
    // The decrement above can reach -1: 3 cells in a grid of 1 row and 4 columns give 0, then -1,
    // and this brings it back to 0.
    return std::max(0, last);
}

int CineLastPage(int cells, int rects, int rows, int columns)
{
    // A grid without cells (before its defaults apply) has one page and nothing to divide by.
    if (rows < 1 || columns < 1)
        return 0;
    const int perPage = rows * columns;
    // The first page takes one cell per rectangle, so just the cells left over need further pages.
    const int over = cells - rects;
    if (over <= 0)
        return 0;
    // Integer division rounded up, so a partly filled page counts. With 10 cells, 4 rectangles and
    // a 2 x 2 grid, 6 cells are left and (6 + 3) / 4 = 2 is the last page.
    return (over + perPage - 1) / perPage;
}

} // namespace studyviewer
