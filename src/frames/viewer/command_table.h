#pragma once

// std
#include <cstdint>
#include <optional>
#include <vector>

// The command vocabulary of a viewer frame as data: which interaction mode or one-shot image
// operation an id stands for, the annotation tool behind each tool mode, the first-vertebra
// commands, the user-item families, the screen layout codes, the ids the real-size window takes
// and the groups the command states check together. Pure functions, no state.
namespace viewercmd {

// --- interaction modes and image operations ---
inline constexpr int kNoMode = 106;
// The annotation and measurement tools.
inline constexpr bool IsAnnotationToolMode(int mode)
{
    return mode >= 13 && mode <= 104;
}

// One row of the tool table: the command, the interaction mode it selects and the annotation
// container's tool the image cell starts for that mode (-1: not an annotation tool).
struct ToolRow {
    int id;
    int mode;
    int containerTool;
};
const std::vector<ToolRow> &ToolTable();
// The mode a command selects (the tool table and the plain interaction commands), or -1. User
// items, first-vertebra commands and 14830 are not in it: they choose their mode themselves.
int ToolModeOf(int id);
// The annotation container's tool of a mode, or -1.
int ContainerToolOfMode(int mode);
// The one-shot image operation a command applies, or -1.
int ImageOperationOf(int id);
// The screen layout code of a layout command (14040..14093), or -1.
int LayoutCodeOf(int id);
// The layout commands in id order.
const std::vector<int> &LayoutCommands();

// --- tool keys ---
// A plain letter (with or without Shift) that picks a tool as its ribbon button does: D
// distance, A angle, C Cobb angle, R rectangle, E ellipse, L calibration line, O calibration
// circle, T text, W arrow, M mark; Shift+R, Shift+E the rectangle and ellipse shutters, P and F
// the polygon and free-hand shutters.
struct ToolKey {
    int key;    // Qt::Key
    bool shift;
    int command;
};
const std::vector<ToolKey> &ToolKeys();
// The key row of a letter, or null.
const ToolKey *ToolKeyOf(int key, bool shift);
// The key row of a command, or null.
const ToolKey *ToolKeyOfCommand(int command);

// --- first-vertebra commands (14210..14276): the spine-label tool from a given vertebra ---
struct FirstVertebra {
    int series = 0; // 0 vertebrae, 1 discs
    int start = 0;
};
std::optional<FirstVertebra> FirstVertebraOf(int id);
inline constexpr int kSpineLabelMode = 63;

// --- user items ---
enum class UserItemFamily { None, Marks, FreeLines, CurveLines, ClockFaces };
struct UserItemCommand {
    UserItemFamily family = UserItemFamily::None;
    enum Kind { Default, Entry, Edit } kind = Default;
    int index = -1; // the entry's index for Entry
};
UserItemCommand UserItemOf(int id);
// The family's split button (15370, 15500, 15520, 17030), its "Default" id (0 for marks), first
// entry id, entry count, "Edit" id and tool mode.
struct UserItemRange {
    int button;
    int defaultId;
    int firstEntry;
    int entries;
    int editId;
    int mode;
};
UserItemRange RangeOf(UserItemFamily family);

// --- groups ---
bool IsTemplateCommand(int id);           // 17001, 17011, 17021, 17201, 17202, 17211, 17212
bool IsSaveTemplateCommand(int id);       // 15645..15647
bool IsContextForwardCommand(int id);     // the context-menu commands the main window acts on
// Drawing commands that hidden annotations disable.
bool IsAnnotationDrawingCommand(int id);
// The commands the real-size window takes while shown (its own tool table).
bool IsAnnotationToolCommand(int id);
// Sent on to the shown real-size window; `fitted` when it shows its image fitted (modes 3, 4).
// Template ids are applied to the selected images instead: the window has nothing for them.
bool RoutesToRealSize(int id, bool fitted);
// Image-changing commands refused while originals still load.
bool IsImageChangingCommand(int id);

// --- display kind word ---
inline constexpr bool IsDisplayKind(std::uint32_t word, std::uint32_t bit)
{
    return (word & 0xFF000000u) == 0xFF000000u && (word & bit) != 0;
}
inline constexpr bool IsViewerDisplayKind(std::uint32_t word)
{
    return IsDisplayKind(word, 0x01);
}
inline constexpr bool IsThumbnailDisplayKind(std::uint32_t word)
{
    return IsDisplayKind(word, 0x02);
}
inline constexpr bool IsPrintDisplayKind(std::uint32_t word)
{
    return IsDisplayKind(word, 0x10);
}
inline constexpr bool IsRealSizeDisplayKind(std::uint32_t word)
{
    return IsDisplayKind(word, 0x80);
}

// Every id the dispatcher has a row for (aliases included), in id order.
const std::vector<int> &DispatchIds();
// Rows with no element of their own: the reserved tools 14551 and 14580 and 14830, and the
// curve lines' "Edit" 15532 (they have no editor).
bool IsUnexposedCommand(int id);

} // namespace viewercmd
