/*
 * Turns mouse presses, moves and releases from the window into the highlighted and pressed states
 * of caption buttons, and turns a release into a system command. Two ways of use share those
 * states and LButtonUp: the functions over a span serve a caption with several buttons, while
 * PressAt, MoveAt and ReleaseAt serve a single one. In both, the mouse must have been reported
 * over the button before the release, because LButtonUp acts only on a highlighted button.
 */
#include "ui/my_ribbon_caption_button.h"

// Qt
#include <QMetaObject>
// Local
#include "platform/message.h"
#include "ui/my_visual_manager.h"
#include "ui/window_codes.h"

void CMyRibbonCaptionButton::DrawButton(platform::Graphics &g, bool windowActive) const
{
    using State = CMyVisualManagerWindows7Ex::ButtonState;
    // Pressed wins over highlighted, as a button held down under the mouse has both flags set.
    const State state = m_pressed ? State::Pressed : m_highlighted ? State::Highlighted : State::Regular;
    CMyVisualManagerWindows7Ex::DrawNcBtn(g, m_rect, m_command, state, windowActive);
}

bool CMyRibbonCaptionButton::LButtonUp(QPoint)
{
    if (!m_pressed || !m_highlighted || !m_target)
        return false;
    m_highlighted = false;
    const platform::Message message {WM_SYSCOMMAND, quintptr(m_command), 0};
    // Posted, so that the window is not closed under the handler that is releasing the mouse.
    if (!platform::postMessage(m_target, message)) {
        // The lambda copies target and command instead of using this, so the button may be gone
        // when it runs. With target as the context object, Qt drops the call if the target is
        // destroyed first.
        QWidget *target = m_target;
        const int command = m_command;
        QMetaObject::invokeMethod(
            target, [target, command] { ApplySystemCommand(target, command); }, Qt::QueuedConnection);
    }
    return true;
}

void CMyRibbonCaptionButton::SetState(bool highlighted, bool pressed, QWidget *window)
{
    if (m_highlighted == highlighted && m_pressed == pressed)
        return;
    m_highlighted = highlighted;
    m_pressed = pressed;
    if (window)
        window->update(m_rect);
}

bool CMyRibbonCaptionButton::HoverButtons(std::span<CMyRibbonCaptionButton> buttons, QPoint point, QWidget *window)
{
    bool over = false;
    // The loop goes on after a hit, because the buttons after it still have to lose their states.
    for (CMyRibbonCaptionButton &button : buttons) {
        if (button.m_rect.isEmpty())
            continue;
        const bool inside = button.m_rect.contains(point);
        button.SetState(inside, inside && button.m_pressed, window);
        over = over || inside;
    }
    return over;
}

void CMyRibbonCaptionButton::ReleaseOnButtons(std::span<CMyRibbonCaptionButton> buttons, QPoint point, QWidget *window)
{
    for (CMyRibbonCaptionButton &button : buttons) {
        if (!button.m_rect.isEmpty() && button.m_rect.contains(point)) {
            // A press is not needed on this path, so it is set here to pass LButtonUp's test and
            // the highlight alone decides. It also makes the SetState below see a change and
            // repaint.
            button.m_pressed = true;
            button.LButtonUp(point); // issues its command only when the mouse highlighted it
            button.SetState(false, false, window);
            return;
        }
        button.m_pressed = false;
    }
}

void CMyRibbonCaptionButton::LeaveButtons(std::span<CMyRibbonCaptionButton> buttons, QWidget *window)
{
    for (CMyRibbonCaptionButton &button : buttons)
        button.SetState(false, button.m_pressed, window);
}

void CMyRibbonCaptionButton::PressAt(QPoint point, QWidget *window)
{
    if (m_rect.contains(point))
        SetState(true, true, window);
}

void CMyRibbonCaptionButton::MoveAt(QPoint point, QWidget *window)
{
    // Leaving clears the press and coming back restores only the highlight: press, leave, return
    // and release issues nothing.
    if (m_rect.contains(point))
        SetState(true, m_pressed, window);
    else
        SetState(false, false, window);
}

void CMyRibbonCaptionButton::ReleaseAt(QPoint point, QWidget *window)
{
    if (!m_rect.contains(point))
        return;
    LButtonUp(point); // closes only when the press started here and never left the button
    SetState(false, false, window);
}
