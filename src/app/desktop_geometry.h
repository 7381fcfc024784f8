#pragma once

#include <QString>

#include <optional>
#include <vector>

// The desktop as the configuration readers, the toolkit and the monitor list see it: the work area
// of the primary monitor, and the monitors sorted by their left edges with their own work areas,
// names and the primary flag. Rectangles use Win32 edges (right and bottom exclusive), as the
// settings files store them.
struct DesktopRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Left and top edges inside, right and bottom edges outside.
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const DesktopRect &) const = default;
};

struct DesktopGeometry {
    DesktopRect WorkArea;
    std::vector<DesktopRect> Monitors;
    // The work area of each monitor, in the order of Monitors. A scripted desktop may leave it
    // short: a monitor without one works on its whole rectangle.
    std::vector<DesktopRect> WorkAreas;
    // The index in Monitors of the primary monitor; -1 when none is known (a scripted desktop
    // need not say).
    int PrimaryMonitor = -1;
    // The desktop's name of each monitor, in the order of Monitors; may be short like WorkAreas.
    std::vector<QString> Names;

    // The monitor that holds the point, else the nearest one (by distance to its rectangle);
    // -1 without monitors.
    int NearestMonitor(int x, int y) const;
    // The work area of monitor `index`; an empty rectangle for an index out of range.
    DesktopRect MonitorWorkArea(int index) const;
    bool IsPrimaryMonitor(int index) const { return index >= 0 && index == PrimaryMonitor; }
    // Empty for an index out of range or a monitor without a name.
    QString MonitorName(int index) const;
};

// The screens Qt reports (an empty geometry without a GUI application), or the override.
DesktopGeometry CurrentDesktopGeometry();

// Start-up reads the settings on a thread of its own from before the toolkit knows the screens.
// While a hand-over is open (Begin ... End), CurrentDesktopGeometry on any thread but the
// application's waits until the application's thread hands the screens over, and returns them;
// it never asks the toolkit from that thread.
void BeginDesktopGeometryHandOver();
// On the application's thread, once the application object exists.
void HandOverDesktopGeometry();
// Once nothing reads the settings any more; from then on every thread sees the screens again.
void EndDesktopGeometryHandOver();

// Tests and tools replace the desktop with a scripted one; nullopt returns to the real screens.
// Call on the user-interface thread only.
void SetDesktopGeometryOverride(std::optional<DesktopGeometry> geometry);
