#pragma once

// Qt
#include <QString>
#include <QStringList>
// std
#include <vector>
// Local
#include "platform/command_target.h"
#include "ui/menu_spec.h"

struct _WINDOW_LEVEL_DATA_;

// The study viewer's commands as data and pure functions: the ids of its two toolbars and of
// its menus, the check and enable rules of every id from a snapshot of the window's state, the
// menus it opens, the command that shows each tool mode, the cine steps and the page counts of
// the series and cine views. Nothing here reads a window.
namespace studyviewer {

enum Command : int {
    kCmdImageLayout = 19810,
    kCmdViewModeBox = 19815,
    kCmdShowSeries = 19816,
    kCmdSelectedSeries = 19820,
    kCmdSelectedImagesOnly = 19825,
    kCmdKeyImagesOnly = 19826,
    kCmdApplyThisSeries = 19830,
    kCmdApplySelectedImages = 19835,
    kCmdVerticalScroll = 19860,
    kCmdLinkAll = 19862,
    kCmdPreviousSeries = 19865,
    kCmdNextSeries = 19866,
    kCmdPageText = 19880,
    kCmdCineStop = 19901,
    kCmdCinePlay = 19902,
    kCmdCinePreviousFrame = 19905,
    kCmdCineNextFrame = 19906,
    kCmdCineFirstFrame = 19907,
    kCmdCineLastFrame = 19908,
    kCmdCineDirectionText = 19909,
    kCmdCineForward = 19910,
    kCmdCineBackward = 19911,
    kCmdCineYoyo = 19912,
    kCmdCineRateText = 19915,
    kCmdSplitScout = 19921,
    kCmdSyncSlicePosition = 19922,
    kCmdAllLines = 19923,
    kCmd3DCursor = 19924,
    kCmdTemplateFirst = 19931, // 19931..19935: full-mouth templates 1..5
    kCmdTemplateLast = 19935,
    kCmdShowToothCode = 19936,
    kCmdShowImageInfo = 19937,
    kCmdPreviousView = 19941,
    kCmdNextView = 19942,
    kCmdShowViewType = 19943,
    kCmdApplyAllViewTypes = 19944,
    kCmdCountText = 19950,
    kCmdRemoveFromToolbar = 19951,
    kCmdOwnFirst = kCmdImageLayout,
    kCmdOwnLast = kCmdRemoveFromToolbar,

    // Study-toolbar elements the user adds that open a menu.
    kCmdMark = 15370,
    kCmdMarkFirst = 15372, // 15372 + mark index, up to 15472
    kCmdMarkLast = 15472,
    kCmdFreeLine = 15500,
    kCmdFreeLineDefault = 15501, // then 15502 + index, up to 15512
    kCmdFreeLineLast = 15512,
    kCmdCurveLine = 15520,
    kCmdCurveLineDefault = 15521,
    kCmdCurveLineLast = 15532,
    kCmdClockFace = 17030,
    kCmdClockFaceDefault = 17031,
    kCmdClockFaceLast = 17042,
    kCmdWindowLevel = 14760,
    kCmdPresetFirst = 14920, // 14920 + preset index; the menu lists at most ten
    kCmdPresetLast = 14930,
    kCmdRatio = 14490,
    kCmdRatio4Points = 14491,
    kCmdRatio3Points = 14493,
    kCmdRatioCt = 14495,
    kCmdSpineLabel = 14200,
    kCmdSpineFirst = 14210,
    kCmdSpineLast = 14276,
    kCmdHideAnnotation = 15580,
    kCmdPageFirst = 50000, // 50000 + page index
    kCmdPageLast = 55000,
};

// Window messages of the study viewer's protocol.
inline constexpr int kMsgRemoveToolbarButton = 0x9A06; // wParam: command id, lParam 0x10000
inline constexpr int kMsgRateRequest = 0x8FA;          // the frame opens the rate pop-up
inline constexpr int kPresetMenuLimit = 10;

// What the update rules read of a study viewer.
struct CommandSnapshot {
    int viewMode = 0;
    int filterMode = 0;
    int focusedSeries = -1;
    int applyScope = 0;
    bool hasLayoutStatus = false;
    int rows = 1;
    int columns = 1;
    bool verticalScroll = false;
    bool allLinked = false;
    bool playing = false;
    int direction = 0;
    unsigned framesPerSecond = 10;
    bool splitScout = false;
    bool syncSlicePosition = false;
    bool allLines = false;
    bool cursor3D = false;
    int fullMouthTemplate = 0;
    bool showToothCode = false;
    bool showFmxImageInfo = false;
    bool applyToAllViewTypes = false;
    QString pageText;
    QString statusText;
    QString fpsWord = QStringLiteral("fps");
    // The rules of the commands that are not the window's own.
    bool listedElement = false; // the id is a button the user added to the study toolbar
    int toolMode = 0;
    bool showAnnotations = true;
    bool enableFileCommands = true;
    bool enableCommand14120 = true;
    bool enableCommands14130 = true;
    bool enableCommand14600 = true;
    bool enableCommand14650 = true;
    bool activeImageFlagged = false; // disables 14790 and 14800
    QStringList marks;
    QString activeMark;
    int freeLineIndex = -1;
    int curveLineIndex = -1;
    int clockFaceIndex = -1;
};

// The check, enable and text of a command for a study viewer in that state. False for an id
// that no rule names (the state is left as it came).
bool computeState(int id, const CommandSnapshot &s, platform::CommandState &state);

// The command whose button shows tool mode `mode`, with the alternative some modes have (0 for
// none); {0, 0} for modes without a button (2, 3) and unknown modes.
struct ToolCommand {
    int id = 0;
    int alternative = 0;
};
ToolCommand ToolModeCommand(int mode);
// True when the id draws or changes annotations: the tool modes from 13 on, the deletes and the
// templates. Hidden annotations disable these.
bool IsAnnotationToolCommand(int id);

// --- menus ---
// "Forward", "Backward", "Yoyo" (firstId..firstId + 2), the current one checked and disabled.
MenuSpec DirectionMenu(int firstId, int direction, const QStringList &texts);
// Pages "1" .. "n" (ids 50000 + index), the current one checked and disabled; empty for n < 1.
MenuSpec PageMenu(int pages, int current);
// One item per mark text, ids 15372 + index (at most 101).
MenuSpec MarkMenu(const QStringList &marks);
// "Default" (defaultId) then one item per name, defaultId + 1 + index, ids up to lastId.
MenuSpec UserListMenu(int defaultId, int lastId, const QString &defaultText, const QStringList &names);
// "[%d] %s - %s (W:%d L:%d)" for the first ten presets (number index + 1, the tenth 0).
MenuSpec WindowLevelMenu(const std::vector<_WINDOW_LEVEL_DATA_> &presets);
MenuSpec RatioMenu(const QStringList &texts);
// Vertebrae and discs of the four spine regions (14210..14276); submenuTexts names the four
// vertebra submenus and then the four disc submenus (cervical, thoracic, lumbar, sacral).
MenuSpec SpineLabelMenu(const QStringList &submenuTexts);
// "Remove from Study Toolbar..." (19951).
MenuSpec ToolbarButtonMenu(const QString &text);

// --- view mode and series boxes ---
struct BoxItem {
    QString text;
    int data = 0;
};
// "Image" 0, "Series" 10, "Cine" 20, "Cross-Reference" 30, then "Mammography" 60 for MG or
// "Full Mouth Xray" 50 for IO (texts untranslated; the caller translates).
std::vector<BoxItem> ViewModeItems(const QString &modality);
// "[%02d] %s" per series (or "[%02d] ..." without a description), then "All Series".
QStringList SeriesItems(const QStringList &descriptions, const QString &allSeries);

// --- cine ---
// Rates live in 1..99 frames a second.
unsigned ClampCineRate(long long rate);
// The clock period of a rate: 1000 / rate milliseconds, truncated (the rate clamped first).
int CinePeriodMs(unsigned framesPerSecond);
// One step of a series' current image over 0..last in direction 0 forward, 1 backward, 2 back
// and forth (forward: the back-and-forth heading, turned at the ends). True when the step
// counts as a change; other directions step nothing.
bool StepCinePosition(int &current, int last, int direction, int &forward);
// Frames a second between two ticks of the clock, in milliseconds; 0 without a previous tick
// or with no time between them.
double MeasuredRate(long long previousMs, long long nowMs);

// --- page counts ---
// Series view: n the largest cell count of a series; the last page, at least 0.
int SeriesLastPage(int largestCount, int rows, int columns, bool verticalScroll);
// Cine and cross-reference views: cells (one per series) over rects page rectangles in a grid
// of rows x columns; the last page, at least 0 (a grid below 1 x 1 counts as 1 x 1).
int CineLastPage(int cells, int rects, int rows, int columns);

} // namespace studyviewer
