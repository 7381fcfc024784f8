#pragma once

#include "platform/rect.h"

#include <QString>

#include <vector>

struct _DISPLAY_CONFIG_;

// One monitor of the desktop as the viewer uses it. A plain record, copied by value.
// Rectangles are in desktop coordinates with right and bottom edges outside.
struct _MONITOR_INFO_ {
    static constexpr unsigned int MONITORINFOF_PRIMARY = 1;

    int Reserved = -1;
    // The position in the application's list once it has numbered the monitors; -1 before.
    int ScreenNumber = -1;
    bool Primary = false;
    // Screen numbers of the monitors next to this one (same work-area size and top, one position
    // away in the list), in increasing order; empty after enumeration.
    std::vector<int> AdjacencyList;
    platform::Rect rcMonitor;
    platform::Rect rcWork;
    unsigned int dwFlags = 0;
    QString szDevice;

    bool operator==(const _MONITOR_INFO_ &) const = default;
};

using MonitorList = std::vector<_MONITOR_INFO_>;

// Appends one record per monitor of the desktop (CurrentDesktopGeometry, so a scripted desktop in
// tests) and sorts the whole list by the left edge of the work area; monitors with equal left edges
// keep their order. The list is not emptied first.
void EnumerateMonitors(MonitorList &list);

// Fits a monitor list to a display configuration; nothing when either is null.
// 1. With custom layout on, custom rectangle i (i = 0..3) replaces the monitor and work rectangles
//    of entry i; a missing entry is appended as a copy of the one before it (a blank record when
//    the list is empty), so the list then has at least four entries.
// 2. Every entry's screen number becomes its position.
// 3. Each screen j below both the screen count and the list size gets as neighbours the screens
//    j - 1 and j + 1 below both counts whose work areas have the same width, height and top.
void ApplyCustomDisplayRects(const _DISPLAY_CONFIG_ *config, MonitorList *list);

// The layout types 1 to 7 by name: "1", "2", "3", "4", "1+1", "1+2", "1+3"; an empty text for
// any other value.
QString LayoutTypeName(int type);
// The first type whose name equals the text exactly (case-sensitive); 1 when none does.
int LayoutTypeFromName(const QString &name);
