#pragma once

#include "platform/rect.h"

class QMainWindow;
class QWidget;
struct _PANE_LAYOUT_DATA_;
struct _USER_CONFIG_DATA_;
struct _WINDOW_PLACEMENT_PARAM_;

// The program's frames as the state storage needs them; the application object answers.
class FrameWindows {
public:
    virtual ~FrameWindows() = default;
    // Null while the frame does not exist.
    virtual QMainWindow *studyListFrame() const = 0;
    virtual QMainWindow *viewerFrame(int screen) const = 0;
    virtual int screenCount() const = 0;
    // The outer viewer window holding the viewer frames; null while it does not exist.
    virtual QWidget *mainViewerWindow() const = 0;
    virtual void bringMainViewerToFront() = 0;
    // The custom icon replaces the picture the empty study viewers draw behind themselves.
    virtual void switchOffEmptyViewerBackground() = 0;
};

// Keeps the docking layout and the placement of the study-list frame, the viewer frames (screens
// 0 to 3) and the outer viewer window in the configuration records (Worklist, ViewerFrames[i],
// ViewerSuperFrame). A docking layout is the frame's QMainWindow::saveState bytes, kept opaque in
// the PaneLayout block for the run; restoring it needs the dock widgets to carry object names.
// Any other frame has no records: its operations answer false and change nothing.
//
// User-interface thread only. `config` and `frames` outlive this object.
class WindowStateStorage {
public:
    WindowStateStorage(_USER_CONFIG_DATA_ &config, FrameWindows &frames);

    // After a frame is created with its panes: its ribbon's entry, its docking layout from its
    // block, then floating panes enabled. True when a stored layout was applied.
    bool LoadState(QMainWindow *frame);
    // Its ribbon's entry, its panes' records, its docking layout into its block and its
    // placement into its record. True when the frame has records.
    bool SaveState(QMainWindow *frame);
    // Whichever frame closes: every viewer frame (screen 0 up), then the study-list frame.
    void OnClosingMainFrame(QMainWindow *frame);
    // The custom icon, then for the study-list frame its stored placement; a viewer frame is
    // placed by start-up. False for another frame.
    bool ReloadWindowPlacement(QMainWindow *frame);
    // Stores a frame's restored rectangle (see window_placement.h), the work area, flags and show
    // command into its record; for viewer frame 0 with one screen also the outer viewer window.
    bool StoreFrameWindowPlacement(QWidget *frame, const platform::Rect &restored, const platform::Rect &workArea,
                                   int flags, int showCmd);
    // "#Custom/Viewer.ico" of the current folder as the frame's (and the outer viewer window's)
    // icon; false when the file cannot be read, which leaves the icons alone.
    bool ApplyCustomIcon(QWidget *frame);

    // The steps the two above are made of.
    bool LoadFrameDockingLayout(QMainWindow *frame);
    bool SaveFrameDockingLayout(QMainWindow *frame);
    static void EnableFloatingPaneFrames(QMainWindow *frame);
    // Reads the frame's placement (a minimised frame as shown) and stores it.
    bool StoreFramePlacement(QWidget *frame);

private:
    _PANE_LAYOUT_DATA_ *paneLayoutOf(const QWidget *frame) const;
    _WINDOW_PLACEMENT_PARAM_ *placementOf(const QWidget *frame) const;
    int viewerScreenOf(const QWidget *frame) const;

    _USER_CONFIG_DATA_ &m_config;
    FrameWindows &m_frames;
};
