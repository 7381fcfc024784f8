#pragma once

#include "platform/rect.h"

// What the display layout manager drives, as small interfaces: the main viewer window implements
// the host and hands out its frames, the viewer manager answers for the screens, the application
// gives the screen rectangles. So the manager needs neither the windows' classes nor a widget in
// tests. User-interface thread only.

// One viewer frame.
class DisplayLayoutFrame {
public:
    virtual ~DisplayLayoutFrame() = default;

    // In the main viewer window's client coordinates.
    virtual void setGeometry(const platform::Rect &rect) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Paints the frame now, so that a frame widened over hidden ones shows at once.
    virtual void repaintNow() = 0;
};

// The main viewer window that holds the frames.
class DisplayLayoutHost {
public:
    virtual ~DisplayLayoutHost() = default;

    virtual int GetSubFrameCount() const = 0;
    // Frame `index`; null outside 0 .. GetSubFrameCount() - 1. Owned by the host.
    virtual DisplayLayoutFrame *GetSubFrame(int index) const = 0;
    // The client rectangle, (0, 0, width, height).
    virtual platform::Rect clientRect() const = 0;
    virtual bool isMaximized() const = 0;
    virtual int GetCaptionHeight() const = 0;
    // Cuts the window to the visible frames after a layout other than the single one.
    virtual bool UpdateWindowRegion() = 0;
    // Off while the frames move, so that they show in their new places in one paint.
    virtual void setUpdatesEnabled(bool enabled) = 0;
};

// The study manager and the study viewer manager of each screen 0 to 3.
class DisplayLayoutScreens {
public:
    virtual ~DisplayLayoutScreens() = default;

    // The study manager's active flag; false when the screen has no study manager.
    virtual bool SetStudyManagerActive(int screen, bool active) = 0;
    // The number of monitors the screen's study viewer spans (its study layout reads it); false
    // when the screen has no study viewer manager.
    virtual bool SetMonitorSpan(int screen, int monitors) = 0;
    // The study viewer manager refreshes its list of open studies; nothing without one.
    virtual void UpdateAvailableExams(int screen) = 0;
};

// Where viewer screen i lies.
class ScreenRectSource {
public:
    virtual ~ScreenRectSource() = default;

    // The work area of screen i in the main viewer window's client coordinates; empty when there
    // is no such screen.
    virtual platform::Rect GetScreenRect(int screen) const = 0;
};
