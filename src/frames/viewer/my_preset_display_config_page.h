#pragma once

// Local
#include "app/display_config.h"
#include "app/monitor_info.h"
#include "frames/viewer/display_layout_manager.h"
#include "platform/message.h"
#include "ui/my_property_page.h"

class CMyDisplaySettingCtrl;
class CMyPropertyGridCtrl;
class CMyPropertyGridProperty;
class QPushButton;

// The "Display Configuration" page: the display layout type, the default hanging protocol and
// the customised display rectangles in grid "id1147", the monitors and rectangles drawn to scale
// beside it, and Reset "id1125". It works on a display configuration record of its own (and a
// reference record that stays at the defaults): nothing is read from or written to the
// configuration; the edited values only decide whether a restart is asked. User-interface thread
// only.
class CMyPresetDisplayConfigPage : public CMyPropertyPage, public platform::MessageReceiver {
    Q_OBJECT
public:
    static constexpr int kGridId = 1147;
    static constexpr int kResetId = 1125;
    // wParam: a display 0..3, whose drawn rectangle goes into its four rows (-1: nothing).
    static constexpr int kMsgTakeDrawnRect = 0x1788;

    explicit CMyPresetDisplayConfigPage(QWidget *parent = nullptr);
    ~CMyPresetDisplayConfigPage() override;

    void SetControlTexts() override { }
    // The restart flag, or an edited record that differs from the reference in layout type,
    // default hanging protocol, custom layout or a rectangle.
    bool IsRestartRequired() const override;
    // False when custom layout is on and of the pairs 1-2, 2-3, 3-4 both rectangles are non-empty
    // and the second starts left of the first one's right edge.
    bool IsCustomDisplayLayoutValid() const;

    // A grid row changed; handled rows never set the changed flag.
    void OnPropertyChanged(CMyPropertyGridProperty *property);
    void OnReset();
    qintptr onMessage(const platform::Message &message) override;

    // --- For tests ---
    const _DISPLAY_CONFIG_ &GetEdited() const { return m_edited; }
    const MonitorList &RealMonitors() const { return m_realMonitors; }
    const MonitorList &CustomMonitors() const { return m_customMonitors; }
    CMyPropertyGridCtrl *Grid() const { return m_wndGrid; }
    CMyDisplaySettingCtrl *Control() const { return m_pDisplayCtrl; }
    QPushButton *ResetButton() const { return m_btnReset; }

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void LoadMonitors();
    void RecomputeMonitorLists();
    void BuildGrid();
    void RefreshHangingProtocolOptions();
    void LayoutControl();
    static int rectangleId(int display, int field) { return 1000 * (display + 2) + 100 * field; }

    MonitorList m_realMonitors;
    MonitorList m_customMonitors;
    CMyPropertyGridCtrl *m_wndGrid = nullptr;        // child, made on first show
    CMyDisplaySettingCtrl *m_pDisplayCtrl = nullptr; // child, made on first show
    QPushButton *m_btnReset = nullptr;               // child, made on first show
    _DISPLAY_CONFIG_ m_edited;
    _DISPLAY_CONFIG_ m_reference;
    CDisplayLayoutManager m_layout;
};
