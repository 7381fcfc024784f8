#pragma once

// Local
#include "frames/viewer/display_setting_geometry.h"
#include "ui/my_wnd.h"

namespace platform {
class Graphics;
}

// The picture of the display configuration page: the monitors as grey boxes in their
// arrangement, the main display marked, and with custom layout on the four customised display
// rectangles as numbered half-transparent boxes. It also judges a customised rectangle: one that
// touches no monitor is refused. Rectangles are in desktop coordinates; indexes outside 0..3 are
// ignored. User-interface thread only.
class CMyDisplaySettingCtrl : public CMyWnd {
    Q_OBJECT
public:
    explicit CMyDisplaySettingCtrl(QWidget *parent = nullptr);

    void Reset();
    void SetMainDisplay(int index) { m_nMainDisplay = index; }
    void SetMonitorRect(int index, const platform::Rect &rect);
    void SetCustomLayout(bool on);
    bool GetCustomLayout() const { return m_bCustomLayout; }
    // Stores the rectangle and lays the custom rectangles out again; false when some non-empty
    // custom rectangle touches no monitor (the rectangle stays stored).
    bool SetCustomRect(int index, const platform::Rect &rect);
    // Where custom rectangle `index` is drawn, each coordinate truncated.
    platform::Rect GetCustomRect(int index) const;
    const DrawnRects &DrawnMonitors() const { return m_drawnMonitors; }

    // What the control paints, on any surface.
    void Draw(platform::Graphics &g) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool layoutCustomRects();

    bool m_bButtonDown = false;
    QPoint m_ptLast;
    int m_nMainDisplay = -1;
    DisplayRects m_monitors;
    DrawnRects m_drawnMonitors;
    bool m_bCustomLayout = false;
    DisplayRects m_custom;
    DrawnRects m_drawnCustom;
};
