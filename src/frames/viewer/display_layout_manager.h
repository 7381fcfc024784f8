#pragma once

#include "app/monitor_info.h"

#include <QString>

#include <vector>

class DisplayLayoutFrame;
class DisplayLayoutHost;
class DisplayLayoutScreens;
class ScreenRectSource;

// A hanging protocol: how the viewer frames share the monitors. Its name is the number of
// monitors each visible frame covers, left to right: 0 "1"; 10 "1-1", 11 "2"; 20 "1-1-1",
// 21 "1-2", 22 "2-1", 23 "3"; 30 "1-1-1-1", 31 "1-2-1", 32 "1-1-2", 33 "1-3", 34 "2-1-1",
// 35 "2-2", 36 "3-1", 37 "4". Codes 40, 50, 51 and 60 to 63 belong to the plus layout types
// 5 to 7 and place as 10, 20, 21 and 30 to 33, whose names they share.
using _HANGING_PROTOCOL_TYPE_ = int;

// Applies hanging protocols to the viewer frames, remembers the one in force, names the codes
// and lists the codes a monitor arrangement allows.
//
// Wiring: the layout type and screen count refer to a display configuration record, the monitor
// list to the monitors with their neighbours filled (ApplyCustomDisplayRects); the host, screens
// and screen rectangles are needed only to apply codes (a settings page that only names and
// offers codes leaves them unset). Everything referred to must outlive the manager or be unset
// first. User-interface thread only.
class CDisplayLayoutManager {
public:
    CDisplayLayoutManager() = default;

    void SetLayoutTypeRef(const int *layoutType) { m_layoutType = layoutType; }
    void SetScreenCountRef(const int *screenCount) { m_screenCount = screenCount; }
    void SetViewerManager(DisplayLayoutScreens *screens) { m_screens = screens; }
    void SetMainFrame(DisplayLayoutHost *host) { m_host = host; }
    void SetMonitorList(const MonitorList *monitors) { m_monitors = monitors; }
    void SetScreenRects(const ScreenRectSource *rects) { m_rects = rects; }

    // Places the frames for `code`, chosen on frame `screen` (ignored by the codes that do not
    // widen a frame). True when the frames were placed and `code` is now in force. False, with
    // nothing changed, for an unknown code, the code already in force (from whatever frame), no
    // frames, a screen outside the frames, or a screen without a study manager (the managers
    // made active before it stay active).
    bool ApplyHangingProtocol(int code, int screen);
    // The code last applied; 0 before any.
    int GetHangingProtocol() const { return m_current; }
    bool HasHangingProtocol() const { return m_current != 0; }

    // The name of a code; empty for another value.
    static QString HangingProtocolName(int code);
    // The first code, in the order 0, 10, 11, 20 … 23, 30 … 37, 40, 50, 51, 60 … 63, whose name
    // equals the text exactly; 0 when none does. So 40 to 63 never come back.
    static int HangingProtocolFromName(const QString &name);
    // The screen the application applies a code with at start-up: 1 for 21, 31, 33, 51, 61 and
    // 63, 2 for 32 and 62, else 0.
    static int HangingProtocolStartScreen(int code);
    // The viewer frames' layout command of a code (14040 … 14093); 0 for code 0 and unknown codes.
    static int HangingProtocolCommand(int code);
    // The code of a layout command; -1 for another id.
    static int HangingProtocolFromCommand(int command);

    // Appends the codes the referred monitor arrangement allows for the layout type, each once,
    // in the order found: one screen "1"; two screens "1-1" and, on neighbouring monitors, "2"
    // (the plus type 5 "1-1" of its own); three and four screens the equal code, then the codes
    // whose widened frames cover neighbouring monitors; nothing for the plus types 6 and 7.
    void OfferedHangingProtocols(int layoutType, std::vector<_HANGING_PROTOCOL_TYPE_> &codes) const;
    // The same for the referred layout type; empty while it is unset.
    std::vector<_HANGING_PROTOCOL_TYPE_> OfferedHangingProtocols() const;
    // The monitors a code's frames cover together, the sum of its name's numbers ("1-2" 3,
    // "4" 4); 0 for an unknown code.
    static int HangingProtocolMonitors(int code);

private:
    void placeSingle();
    void placeEqual(int count);
    void placeSpan(int screen, int monitors);
    void placeRange(int screen, int first, int last);
    void placeCode(int code, int screen);
    void resetSpans();
    platform::Rect screenRect(int screen) const;
    DisplayLayoutFrame *frame(int index) const;
    const std::vector<int> &adjacency(int monitor) const;

    const int *m_layoutType = nullptr;
    const int *m_screenCount = nullptr;
    DisplayLayoutScreens *m_screens = nullptr;
    DisplayLayoutHost *m_host = nullptr;
    const MonitorList *m_monitors = nullptr;
    const ScreenRectSource *m_rects = nullptr;
    int m_current = 0;
    // Frames count while a code is applied; frames to paint once updates are back on.
    int m_frameCount = 0;
    std::vector<DisplayLayoutFrame *> m_repaint;
};
