#pragma once

// Qt
#include <QPointer>
#include <QRect>
#include <QWidget>
// std
#include <span>

namespace platform {
class Graphics;
}

// A caption button that a window drawing its own caption draws and clicks: minimise,
// maximise/restore or close. It is no widget: the window gives it its rectangle, sets its hot
// and pressed states from the mouse, draws it in its paint, and hands it the release. Rects
// are in the window's client coordinates. User-interface thread only.
class CMyRibbonCaptionButton {
public:
    // command: the system command (SC_CLOSE ...); target: the window that carries it out.
    explicit CMyRibbonCaptionButton(int command = 0, QWidget *target = nullptr)
        : m_command(command)
        , m_target(target)
    { }

    int GetID() const { return m_command; }
    void SetID(int command) { m_command = command; }
    QWidget *GetTarget() const { return m_target; }
    void SetTarget(QWidget *target) { m_target = target; }
    QRect GetRect() const { return m_rect; }
    void SetRect(const QRect &rect) { m_rect = rect; }

    bool IsHighlighted() const { return m_highlighted; }
    void SetHighlighted(bool on) { m_highlighted = on; }
    bool IsPressed() const { return m_pressed; }
    void SetPressed(bool on) { m_pressed = on; }

    // Draws the button in its state; no glyph while its window is inactive.
    void DrawButton(platform::Graphics &g, bool windowActive) const;
    // The release of the left button: when the button is both pressed and highlighted it posts
    // its system command (WM_SYSCOMMAND) to the target and loses its highlight; otherwise
    // nothing happens. Answers whether the command was posted.
    bool LButtonUp(QPoint point);

    // Sets both states; repaints the button on window when one changed.
    void SetState(bool highlighted, bool pressed, QWidget *window);

    // The mouse over a caption with several buttons: the button under it is highlighted (the
    // others lose highlight and press); a release on a highlighted button issues its command.
    // Buttons with an empty rect are left out. HoverButtons answers whether the point is on one.
    static bool HoverButtons(std::span<CMyRibbonCaptionButton> buttons, QPoint point, QWidget *window);
    static void ReleaseOnButtons(std::span<CMyRibbonCaptionButton> buttons, QPoint point, QWidget *window);
    static void LeaveButtons(std::span<CMyRibbonCaptionButton> buttons, QWidget *window);

    // The mouse over a lone close button that acts only when pressed and released on it.
    void PressAt(QPoint point, QWidget *window);
    void MoveAt(QPoint point, QWidget *window);
    void ReleaseAt(QPoint point, QWidget *window);

private:
    int m_command = 0;
    QPointer<QWidget> m_target;
    QRect m_rect;
    bool m_highlighted = false;
    bool m_pressed = false;
};
