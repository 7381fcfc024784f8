#pragma once

#include <optional>

#include "platform/rect.h"

struct DesktopGeometry;
struct _WINDOW_PLACEMENT_PARAM_;

// The arithmetic of storing and restoring frame placements in the configuration records. Pure
// functions: the frames' own state comes in as parameters. Rectangles have right and bottom edges
// outside, like the stored records, in the coordinates the frame is placed in (the screen for a
// top-level frame, its parent for a child frame).

// Show commands of a placement, by the desktop's numbers.
namespace show_command {
inline constexpr int Normal = 1;
inline constexpr int Minimized = 2;
inline constexpr int Maximized = 3;
inline constexpr int Show = 5;
} // namespace show_command

// A minimised frame is stored as shown (5), so that it does not come back minimised.
int StorableShowCommand(int showCmd);

// The restored rectangle to store: the frame's current window rectangle when it is not maximised
// and its restored rectangle still equals the stored one (a frame snapped or resized by the desktop
// keeps its restored rectangle), else the restored rectangle.
platform::Rect PlacementRectToStore(const _WINDOW_PLACEMENT_PARAM_ &stored, const platform::Rect &restored, int showCmd,
                                    const platform::Rect &windowRect);

// Rectangle into NormalLeft..NormalBottom, the work area into MaximumLeft..MaximumBottom.
void StorePlacement(_WINDOW_PLACEMENT_PARAM_ &placement, const platform::Rect &rect, const platform::Rect &workArea,
                    int flags, int showCmd);

platform::Rect StoredNormalRect(const _WINDOW_PLACEMENT_PARAM_ &placement);

// The outer viewer window's rectangle to store: (0, 0, minWidth, minHeight) when it is narrower or
// lower than the minimum tracking size.
platform::Rect OuterViewerRectToStore(const platform::Rect &windowRect, int minWidth, int minHeight);

// The rectangle and show command (3 maximised, else 5) of the outer viewer window.
void StoreOuterViewerPlacement(_WINDOW_PLACEMENT_PARAM_ &placement, const platform::Rect &rect, bool maximized);

// A study-list placement with show command 3 and NormalLeft 0 is not applied: the frame keeps the
// placement of its creation (start-up maximises it).
bool IsStudyListPlacementApplied(const _WINDOW_PLACEMENT_PARAM_ &placement);

// Where a stored restored rectangle may go: nullopt for an empty one (the frame keeps its own);
// unchanged when it overlaps a monitor; otherwise moved to the work area's top left and shrunk to
// fit it, so that a frame stored on a monitor that is gone comes back on screen. Without monitors
// (no screens known) the rectangle stays as it is.
std::optional<platform::Rect> VisibleRestoredRect(const platform::Rect &rect, const DesktopGeometry &desktop);
