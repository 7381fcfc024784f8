#pragma once

#include <optional>
#include <vector>

// The desktop as the configuration readers see it: the work area of the primary monitor and the
// monitors sorted by their left edges. Rectangles use Win32 edges (right and bottom exclusive),
// as the settings files store them.
struct DesktopRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const DesktopRect &) const = default;
};

struct DesktopGeometry {
    DesktopRect WorkArea;
    std::vector<DesktopRect> Monitors;
};

// The screens Qt reports (an empty geometry without a GUI application), or the override.
DesktopGeometry CurrentDesktopGeometry();

// Tests and tools replace the desktop with a scripted one; nullopt returns to the real screens.
// Call on the user-interface thread only.
void SetDesktopGeometryOverride(std::optional<DesktopGeometry> geometry);
