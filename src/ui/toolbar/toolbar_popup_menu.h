#pragma once

// Qt
#include <QPointer>
#include <QWidget>
// std
#include <memory>
#include <vector>
// Local
#include "ui/toolbar/toolbar_button.h"

class ToolBarPopupMenuBar;

// A popup of the toolbar family (a combo-box list, a grid picker, the overflow menu): a frameless
// Qt::Popup with a two-pixel frame around its menu bar. It closes on a click outside (that click
// goes no further), on Escape or through CloseMenu, and deletes itself once closed. Commands
// chosen in it go to its message window (the owner of the toolbar it opened from).
//
// One popup is the active one (GetActiveMenu): the one opened last; a popup opened while another
// is active (a list opened from an item of the overflow menu) is that one's child and hands the
// activation back when it closes. User-interface thread only.
class ToolBarPopupMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrame = 2;
    // What the frame adds to the content's size.
    static QSize FinalSizeAllowance() { return QSize(2 * kFrame, 2 * kFrame); }

    // parent: the window the popup belongs to (it goes with it); the popup is a top-level window.
    explicit ToolBarPopupMenu(QWidget *parent);
    ~ToolBarPopupMenu() override;

    virtual ToolBarPopupMenuBar *GetMenuBar() = 0;
    // Builds the content, sizes the popup and shows it below anchor (screen coordinates), its left
    // edge on the anchor's left (its right edge on the anchor's right with rightAlign). False, and
    // the popup deletes itself, when the content cannot be built.
    bool Create(QObject *messageWindow, const QRect &anchor, bool rightAlign = false);
    QObject *GetMessageWindow() const { return m_messageWindow; }
    ToolBarPopupMenu *GetParentPopup() const { return m_parentPopup; }
    bool IsClosing() const { return m_closing || m_closed; }
    // Closes the popup; the activation goes back to the parent popup.
    virtual void CloseMenu(bool setFocus);
    // Sizes the popup to its content again.
    void RecalcLayout();

    static ToolBarPopupMenu *GetActiveMenu();

protected:
    // Builds what the menu bar holds; false fails the creation.
    virtual bool OnCreateMenuBar() { return true; }
    // The size of the menu bar's content.
    virtual QSize ContentSize();
    // Where the popup of `size` goes for the anchor: below it, kept inside the monitor's work area
    // (above the anchor when there is no room below).
    virtual QRect PopupGeometry(const QRect &anchor, bool rightAlign, QSize size) const;
    // After the popup closed, whatever closed it.
    virtual void OnClosed() { }
    virtual void DrawFrame(platform::Graphics &g);

    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPointer<QObject> m_messageWindow;
    QPointer<ToolBarPopupMenu> m_parentPopup;
    bool m_closing = false;
    bool m_closed = false;
    static QPointer<ToolBarPopupMenu> s_active;
};

// The inside of a toolbar popup. The overflow menu's bar lists items (buttons in menu mode, one
// per row); the list and grid popups' bars hold one child window instead and measure nothing.
class ToolBarPopupMenuBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBarPopupMenuBar(QWidget *parent = nullptr);
    ~ToolBarPopupMenuBar() override;

    ToolBarPopupMenu *GetPopup() const;

    // Items; the bar owns them and tells them it is their parent window.
    int InsertButton(std::unique_ptr<ToolBarButton> button, int index = -1);
    int InsertSeparator();
    bool RemoveButton(int index);
    int GetCount() const { return int(m_Buttons.size()); }
    ToolBarButton *GetButton(int index) const;
    int HitTest(QPoint point) const;
    void SetImages(const ToolBarImages &images) { m_images = images; }

    // The size the items need (one per row).
    virtual QSize CalcSize() const;
    // Places the items for the current width.
    void AdjustLayout();
    // Asks target (a platform::CommandTarget) for every item's state; unknown commands keep it.
    virtual void OnUpdateCmdUI(QObject *target);

    ToolBarButtonContext ButtonContext() const;
    void Draw(platform::Graphics &g);

protected:
    // Closes the whole popup chain, then calls the message window's onCommand(id) once the event
    // loop turns.
    void ExecuteCommand(int id);
    virtual void OnLButtonUp(QPoint point);

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    std::vector<std::unique_ptr<ToolBarButton>> m_Buttons;
    ToolBarImages m_images;
    int m_iHighlighted = -1;
};
