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
        QWidget *target = m_target;
        const int command = m_command;
        QMetaObject::invokeMethod(
            target, [target, command] { ApplySystemCommand(target, command); }, Qt::QueuedConnection);
    }
    return true;
}
