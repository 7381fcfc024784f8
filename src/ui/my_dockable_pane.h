#pragma once

// Qt
#include <QDockWidget>
#include <QPointer>
#include <QRect>
#include <QSize>
// Local
#include "ui/menu_spec.h"

class CMyConfigManager;
class CMyPaneFrameWnd;
class CMyTabbedPane;
class QMainWindow;

// Commands of the pane menu.
inline constexpr int kPaneMenuFloating = -102;
inline constexpr int kPaneMenuDocking = -103;

// A docking pane of a frame (a QMainWindow): it docks and floats but never closes, never hides
// itself away and has no caption buttons; its caption is black with the white title elided, as
// high as trunc(20 x the user's font-size ratio), and absent while it floats (its floating frame,
// CMyPaneFrameWnd, frames it then). A right click on the caption opens the pane menu
// ("Floating" / "Docking"). User-interface thread only.
class CMyDockablePane : public QDockWidget {
    Q_OBJECT
public:
    explicit CMyDockablePane(QWidget *parent = nullptr);
    ~CMyDockablePane() override;

    // Docks the pane at `area` of the frame with the caption; `allowed` are the areas it may dock
    // to (none: it only floats). rect is its first docked rectangle (its size is applied). With
    // hasGripper false the pane has no caption.
    bool Create(const QString &caption, QMainWindow *parent, const QRect &rect, bool hasGripper, int id,
                Qt::DockWidgetArea area = Qt::LeftDockWidgetArea, Qt::DockWidgetAreas allowed = Qt::AllDockWidgetAreas);
    int GetDlgCtrlID() const { return m_id; }

    // The configuration the caption height reads the font-size ratio from; set once at start.
    static void SetConfigManager(CMyConfigManager *manager);
    static CMyConfigManager *GetConfigManager();

    // The limit a divider of the pane's area keeps to (see CMyPaneContainerManager); (1,1) at
    // construction.
    virtual void SetSizeLimit(QSize size) { m_sizeLimit = size; }
    virtual QSize GetSizeLimit() const { return m_sizeLimit; }
    // Width (left or right) or height (top or bottom) the pane takes when it docks; (0,0) none.
    virtual void SetDockedSize(QSize size) { m_dockedSize = size; }
    virtual QSize GetDockedSize() const { return m_dockedSize; }
    // The visibility the frame remembers for the pane; true at construction.
    void SetShownState(bool shown) { m_shown = shown; }
    bool GetShownState() const { return m_shown; }

    // 0 while floating or without a caption; else trunc(20 x ratio), at most the pane's height.
    int GetCaptionHeight() const;
    // The same from its inputs: a ratio that is no number counts as 1, below 0 as 0.
    static int CaptionHeightFor(float fontSizeRatio, int paneHeight);

    bool CanFloat() const { return features().testFlag(DockWidgetFloatable); }
    bool CanDock() const { return allowedAreas() != Qt::NoDockWidgetArea; }
    bool HasGripper() const { return m_hasGripper; }
    // The tabbed pane the pane is a tab of, or null.
    CMyTabbedPane *GetTabbedPane() const;
    void SetTabbedPane(CMyTabbedPane *tabbed);
    // The frame that holds the pane while it floats, else null.
    CMyPaneFrameWnd *GetFloatingFrame() const;

    // The pane menu as it would show now; empty when the pane neither docks nor floats.
    // Panes with items of their own add them in front.
    virtual MenuSpec BuildControlBarMenu() const;
    // Shows the pane menu at a screen point and carries out the choice; false when none showed.
    bool OnShowControlBarMenu(QPoint global);
    // "Floating" or "Docking" chosen.
    virtual void OnControlBarMenuCommand(int id);

    // Docks the pane at `area`, applying the docked size along the area's axis (clamped to the
    // frame). False when the area is not allowed or there is no frame.
    bool DockToFrameWindow(Qt::DockWidgetArea area);
    // Floats the pane at its last floating rectangle (or where it is).
    void FloatPane();
    // Makes a tabbed pane with this pane as its first tab, in the same area.
    CMyTabbedPane *CreateTabbedPane();

    // Writes the pane's docking state into the settings record it was made from, as its frame's
    // state is saved at the end; false for a pane without such a record.
    virtual bool SaveState() { return false; }

    // Where the pane last floated; empty until it floated once.
    QRect GetRecentFloatingRect() const { return m_recentFloatingRect; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onTopLevelChanged(bool floating);
    void rememberFloatingRect();

    int m_id = 0;
    bool m_hasGripper = true;
    bool m_shown = true;
    QSize m_sizeLimit {1, 1};
    QSize m_dockedSize {0, 0};
    QRect m_recentFloatingRect;
    QPointer<CMyTabbedPane> m_tabbed;
    QPointer<CMyPaneFrameWnd> m_frame;
};
