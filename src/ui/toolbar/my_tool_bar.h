#pragma once

// Qt
#include <QPointer>
// std
#include <map>
#include <memory>
#include <vector>
// Local
#include "ui/my_wnd.h"
#include "ui/toolbar/toolbar_button.h"

class CMyCustomizeButton;
class CMyToolTipCtrl;

// The program's toolbar: a row of buttons (plain, label, combo-box and layout buttons) on a black
// bar with one-pixel dark separators, flat button faces, and an overflow button that lists the
// buttons that do not fit.
//
// Everything goes to the owner (SetOwner; the parent widget when none is set), which must be a
// platform::CommandTarget and a platform::MessageReceiver:
// - updateCommand(id) gives each button's enabled and checked state when the toolbar is shown and
//   on UpdateButtons; a command the owner does not know keeps its state (buttons start enabled);
// - a click calls onCommand(id); holding a button that has a long-press command for 500 ms calls
//   onCommand(long-press id) instead, and the release then sends nothing;
// - a right-button release over a button sends Message{WM_COMMAND, 0, MakeLParam(id, WM_RBUTTONUP)}
//   with id 0 for a disabled button; over empty space nothing;
// - combo-box and layout picks arrive as Message{WM_COMMAND, MakeWParam(id, CBN_SELENDOK), ...}
//   (see their classes).
// Every left-button release over the toolbar posts Message{WM_LBUTTONUP, kToolBarButtonUpNotice, 0}
// to the button-up window, when one is set.
//
// Tooltips show the button's text without '&', else the tip of its command in CommandTextTable,
// with "(shortcut)" appended when the table knows one. Nothing of the toolbar is saved.
// User-interface thread only.
class CMyToolBar : public CMyWnd {
    Q_OBJECT
public:
    static constexpr int kLongPressTimerId = 2020;
    static constexpr int kOverflowButtonWidth = 14;

    explicit CMyToolBar(QWidget *parent = nullptr);
    ~CMyToolBar() override;

    // The window that receives the commands; not owned. Null returns to the parent widget.
    void SetOwner(QWidget *owner) { m_pOwner = owner; }
    QWidget *GetOwner() const;

    // --- Images and sizes ---
    // Cuts a strip (images side by side, imageSize each) into the toolbar's images, after those
    // it has; the first becomes the images offset added to the image index of every button
    // inserted from now on (unless the toolbar is locked). The button size follows the image size
    // (7 pixels more each way) unless SetSizes set it. Returns the offset.
    int LoadImageStrip(const QImage &strip, QSize imageSize);
    // In place of a strip: count images of imageSize, each drawn by draw (index from 0) when a
    // button first shows it. Only once per toolbar, after any strip. Returns the offset.
    int LoadDrawnImages(int count, std::function<QImage(int)> draw, QSize imageSize);
    void SetSizes(QSize button, QSize image);
    QSize GetButtonSize() const { return m_sizeButton; }
    QSize GetImageSize() const { return m_images.size; }
    int GetImagesOffset() const { return m_iImagesOffset; }
    const ToolBarImages &Images() const { return m_images; }
    // A locked toolbar adds no images offset and gives its overflow menu no images.
    void SetLocked(bool locked) { m_bLocked = locked; }
    bool IsLocked() const { return m_bLocked; }
    // Labels under the images.
    void EnableTextLabels(bool enable);
    bool AreTextLabels() const { return m_bTextLabels; }

    // --- Buttons ---
    // Inserts the button before index (-1 or the count: at the end, before the overflow button);
    // the toolbar owns it. Adds the images offset to a non-negative image index unless locked.
    // -1 for a bad index (the button is deleted then).
    int InsertButton(std::unique_ptr<ToolBarButton> button, int index = -1);
    // Inserts a copy of the button (of the same class).
    int InsertButton(const ToolBarButton &button, int index = -1);
    int InsertSeparator(int index = -1);
    // Deletes the button at index; a press or long press on it ends without a command.
    bool RemoveButton(int index);
    void RemoveAllButtons();
    int GetCount() const { return int(m_Buttons.size()); }
    ToolBarButton *GetButton(int index) const;
    int ButtonToIndex(const ToolBarButton *button) const;
    int CommandToIndex(int id) const;
    // The first button with the command id, in toolbar order; null when none has it.
    ToolBarButton *FindButtonById(int id) const;
    // The button under a point (toolbar coordinates) that is shown; -1 for none.
    int HitTest(QPoint point) const;
    QRect GetItemRect(int index) const;
    // The buttons the overflow menu lists: those that did not fit, in order.
    std::vector<ToolBarButton *> GetHiddenButtons() const;

    // --- States and commands ---
    // Asks the owner for every button's state now.
    void UpdateButtons();
    void SetButtonUpNotifyWnd(QObject *window) { m_pWndButtonUpNotify = window; }
    // Holding a button with command id for 500 ms sends longPressId instead (replaces an earlier one).
    void SetLongPressCommand(int id, int longPressId);
    int GetLongPressCommand(int id) const;
    // Whether a long press is being timed.
    bool IsLongPressPending() const { return IsTimerActive(kLongPressTimerId); }

    // --- Overflow button ---
    // Enabling appends a CMyCustomizeButton (or updates the one there); it shows while buttons are
    // hidden, or always for a positive customize command. Disabling removes it. False when it could
    // not be inserted.
    bool EnableCustomizeButton(bool enable, int customizeCmd, const QString &text, bool quickCustomize = false);
    CMyCustomizeButton *GetCustomizeButton() const { return m_pCustomizeBtn; }

    // --- Geometry ---
    // The size when every button takes the uniform button size (label buttons twice as wide,
    // separators nothing, wraps one row height + 5 lower); the button size with no buttons.
    QSize CalcUniformSize() const;
    int GetColumnWidth() const { return m_sizeButton.width(); }
    int GetRowHeight() const;
    // Places the buttons for the current width; the ones that do not fit are hidden.
    void AdjustLayout();
    // Holds the layout while many buttons are added or removed in a row: the bar is laid out once,
    // when the last hold on it ends, instead of at every button (each layout measures every button).
    class LayoutHold {
    public:
        explicit LayoutHold(CMyToolBar *bar);
        ~LayoutHold();
        LayoutHold(const LayoutHold &) = delete;
        LayoutHold &operator=(const LayoutHold &) = delete;

    private:
        QPointer<CMyToolBar> m_bar;
    };
    QSize sizeHint() const override;

    // --- Tooltips ---
    // The tip of the button at index; empty when it shows none.
    QString GetToolTipText(int index) const;
    CMyToolTipCtrl *ToolTipCtrl() const { return m_pToolTip.get(); }
    static void EnableToolTips(bool enable) { s_bToolTips = enable; }

    // What the bar draws: black, separators and buttons.
    void Draw(platform::Graphics &g);
    // The layout and drawing context of its buttons.
    ToolBarButtonContext ButtonContext() const;

protected:
    void OnTimer(int id) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void onRightButtonUp(QPoint point);
    void sendCommand(int id);
    void clearPressState();
    void hideToolTip();

    std::vector<std::unique_ptr<ToolBarButton>> m_Buttons;
    CMyCustomizeButton *m_pCustomizeBtn = nullptr; // owned through m_Buttons
    bool m_bQuickCustomize = false;
    ToolBarImages m_images;
    int m_iImagesOffset = 0;
    QSize m_sizeButton {23, 22};
    bool m_bSizesSet = false;
    bool m_bLocked = false;
    bool m_bTextLabels = false;
    int m_layoutHolds = 0;
    bool m_layoutHeld = false; // a layout was asked for during a hold

    QPointer<QWidget> m_pOwner;
    QPointer<QObject> m_pWndButtonUpNotify;
    unsigned m_nLongPressDelay = 500;
    std::map<int, int> m_mapLongPressCommands;
    int m_iLongPressButton = -1;
    int m_iButtonCapture = -1; // pressed button
    int m_iHighlighted = -1;   // button under the mouse
    QColor m_clrBackground {0, 0, 0};
    QColor m_clrSeparator {23, 23, 23};
    std::unique_ptr<CMyToolTipCtrl> m_pToolTip;
    static inline bool s_bToolTips = true;
};
