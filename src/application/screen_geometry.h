#pragma once

#include "app/monitor_info.h"
#include "frames/viewer/display_layout_host.h"
#include "frames/viewer/display_layout_manager.h"
#include "platform/rect.h"

class FrameWindows;
struct _DISPLAY_CONFIG_;
struct _USER_CONFIG_DATA_;

// The application's screens: two monitor lists (the viewer's, with the custom display rectangles,
// screen numbers and neighbours applied, and a raw copy as the desktop reports them, both left to
// right), the rectangles that start-up, the splash and the layout manager ask for, and the display
// layout manager it owns and wires to them.
//
// Start order: BuildMonitorList; wire the manager's viewer manager and main frame
// (GetScreenLayout()); create the main viewer window and its frames; then the first layout,
// GetStartupLayout: turn the caption on when it says so, then SetScreenLayout(code, screen).
//
// `config` outlives this object; its display configuration is read and, where the monitors do not
// allow it, mended in memory (logged). User-interface thread only.
class ScreenGeometry : public ScreenRectSource {
public:
    explicit ScreenGeometry(_USER_CONFIG_DATA_ &config);
    ~ScreenGeometry() override;
    ScreenGeometry(const ScreenGeometry &) = delete;
    ScreenGeometry &operator=(const ScreenGeometry &) = delete;

    // The study-list frame and the main viewer window, for client coordinates and the start-up
    // screens; null (the default) while they do not exist.
    void SetFrameWindows(const FrameWindows *frames) { m_frames = frames; }

    // Fills both lists from the desktop and fits the viewer's to the display configuration. With
    // more screens configured than the list has entries, the configuration falls back to one
    // screen (its custom rectangles kept).
    void BuildMonitorList();
    // See monitor_info.h; the settings page applies it to its own list.
    static void ApplyCustomDisplayRects(const _DISPLAY_CONFIG_ *config, MonitorList *list);
    const MonitorList &GetMonitorList() const { return m_monitors; }
    const MonitorList &GetRawMonitorList() const { return m_rawMonitors; }

    // The monitor rectangle of entry i of the viewer's list, in desktop coordinates; empty for
    // an index outside the list.
    platform::Rect GetMonitorRect(int screen) const;
    // The work area of entry i, in the main viewer window's client coordinates while that window
    // exists and is not minimised, else in desktop coordinates; empty outside the list.
    platform::Rect GetScreenRect(int screen) const override;
    // The rectangle the main viewer window covers: the union of the work areas of the screens in
    // use, in desktop coordinates. Builds the lists when they are empty.
    platform::Rect GetViewerWindowRect();
    // The monitors the study list and the main viewer window lie on (with `startup`, their stored
    // placements; else their windows), for the splash: the union of the raw monitors holding a
    // middle point of an edge of either rectangle shrunk by 10 pixels, with `count` incremented
    // once per such monitor. None: the work area of screen 0 and a count of 1. Desktop
    // coordinates.
    platform::Rect GetStartupScreensRect(int &count, bool startup);

    // The screen a hanging protocol starts on: 1 for 21, 31, 33, 51, 61, 63; 2 for 32, 62; else 0.
    static int GetDisplayTypeVariant(int code);
    // Applies a hanging protocol chosen on frame `screen` through the layout manager.
    bool SetScreenLayout(int code, int screen);
    CDisplayLayoutManager *GetScreenLayout() { return &m_layout; }

    struct StartupLayout {
        int code = 0;
        int screen = 0;
        // One screen: the main viewer window shows its own caption before code 0 places frame 0.
        bool showCaption = false;
    };
    // The first layout: one screen gives code 0 on screen 0 with the caption; more give the default
    // hanging protocol on its start screen, where a default the monitors do not offer becomes the
    // first code they offer (and stays in the configuration for the run).
    StartupLayout GetStartupLayout();

private:
    void fallBackToOneScreenWhenShort();

    _USER_CONFIG_DATA_ &m_config;
    const FrameWindows *m_frames = nullptr;
    MonitorList m_monitors;
    MonitorList m_rawMonitors;
    CDisplayLayoutManager m_layout;
};
