/*
 * Works out which rectangle and show command of a frame go into its configuration record, and
 * where a stored rectangle may be put back. StorableShowCommand and PlacementRectToStore choose
 * values, while StorePlacement copies what it is given without adjusting it. The functions keep no
 * state.
 */
#include "application/window_placement.h"

#include <algorithm>

#include "app/desktop_geometry.h"
#include "app/frame_params.h"

namespace {

platform::Rect toRect(const DesktopRect &r)
{
    return platform::Rect(r.Left, r.Top, r.Right, r.Bottom);
}

} // namespace

int StorableShowCommand(int showCmd)
{
    return showCmd == show_command::Minimized ? show_command::Show : showCmd;
}

platform::Rect PlacementRectToStore(const _WINDOW_PLACEMENT_PARAM_ &stored, const platform::Rect &restored, int showCmd,
                                    const platform::Rect &windowRect)
{
    // If 100,100,900,700 is stored and a snapped frame at 0,0,960,1080 still reports that as its
    // restored rectangle, the window rectangle is returned. A maximised frame keeps its restored
    // one, or its full size would become its normal size.
    if (showCmd != show_command::Maximized && restored == StoredNormalRect(stored))
        return windowRect;
    return restored;
}

void StorePlacement(_WINDOW_PLACEMENT_PARAM_ &placement, const platform::Rect &rect, const platform::Rect &workArea,
                    int flags, int showCmd)
{
    placement.NormalLeft = rect.left;
    placement.NormalTop = rect.top;
    placement.NormalRight = rect.right;
    placement.NormalBottom = rect.bottom;
    placement.MaximumLeft = workArea.left;
    placement.MaximumTop = workArea.top;
    placement.MaximumRight = workArea.right;
    placement.MaximumBottom = workArea.bottom;
    placement.Flags = flags;
    placement.ShowCmd = showCmd;
}

platform::Rect StoredNormalRect(const _WINDOW_PLACEMENT_PARAM_ &placement)
{
    return platform::Rect(placement.NormalLeft, placement.NormalTop, placement.NormalRight, placement.NormalBottom);
}

platform::Rect OuterViewerRectToStore(const platform::Rect &windowRect, int minWidth, int minHeight)
{
    // One short side replaces the whole rectangle, position included: 1500 by 300 with a minimum
    // of 800 by 600 becomes 0,0,800,600.
    if (windowRect.width() < minWidth || windowRect.height() < minHeight)
        return platform::Rect(0, 0, minWidth, minHeight);
    return windowRect;
}

// The maximum rectangle and the flags of the record keep their old values.
void StoreOuterViewerPlacement(_WINDOW_PLACEMENT_PARAM_ &placement, const platform::Rect &rect, bool maximized)
{
    placement.NormalLeft = rect.left;
    placement.NormalTop = rect.top;
    placement.NormalRight = rect.right;
    placement.NormalBottom = rect.bottom;
    placement.ShowCmd = maximized ? show_command::Maximized : show_command::Show;
}

bool IsStudyListPlacementApplied(const _WINDOW_PLACEMENT_PARAM_ &placement)
{
    return !(placement.ShowCmd == show_command::Maximized && placement.NormalLeft == 0);
}

std::optional<platform::Rect> VisibleRestoredRect(const platform::Rect &rect, const DesktopGeometry &desktop)
{
    if (rect.isEmpty())
        return std::nullopt;
    if (desktop.Monitors.empty())
        return rect;
    for (const DesktopRect &monitor : desktop.Monitors)
        if (rect.intersects(toRect(monitor)))
            return rect;
    // A work area without width gives way to the first monitor, which exists because the empty
    // list returned above. In a work area of 0,0,1920,1040, an off-screen 2500 by 800 rectangle
    // becomes 0,0,1920,800.
    const platform::Rect work = toRect(desktop.WorkArea.Width() > 0 ? desktop.WorkArea : desktop.Monitors.front());
    return platform::Rect(work.left, work.top, work.left + std::min(rect.width(), work.width()),
                          work.top + std::min(rect.height(), work.height()));
}
