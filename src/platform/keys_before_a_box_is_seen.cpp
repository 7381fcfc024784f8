#include "platform/keys_before_a_box_is_seen.h"

// Qt
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
// Local
#include "platform/clock.h"

namespace platform {

KeysBeforeABoxIsSeen::KeysBeforeABoxIsSeen(Clock *clock)
    : m_clock(clock ? *clock : Clock::system())
{
    qApp->installEventFilter(this);
}

KeysBeforeABoxIsSeen::~KeysBeforeABoxIsSeen()
{
    qApp->removeEventFilter(this);
}

bool KeysBeforeABoxIsSeen::IsBlind() const
{
    return !m_seenAt || m_clock.nowMs() - *m_seenAt < kBlindMs;
}

void KeysBeforeABoxIsSeen::BoxExposed(bool exposed)
{
    // Each expose counts afresh: a window manager shows a window in steps (the window mapped into
    // its frame, which Qt already takes for exposed, then the frame, which the window system
    // exposes), and only the last is the box on the screen.
    if (exposed)
        m_seenAt = m_clock.nowMs();
    else
        m_seenAt.reset();
}

bool KeysBeforeABoxIsSeen::keyGoesNowhere(const QKeyEvent &key)
{
    const bool press = key.type() == QEvent::KeyPress;
    if (IsBlind()) {
        if (press)
            m_heldBlind.insert(key.key());
        else if (key.type() == QEvent::KeyRelease && !key.isAutoRepeat())
            m_heldBlind.remove(key.key());
        return true;
    }
    if (!m_heldBlind.contains(key.key()))
        return false;
    // Pressed again once the box is seen: that press is meant, whatever became of the release
    // of the one before (made over another program's window, say).
    if (press && !key.isAutoRepeat()) {
        m_heldBlind.remove(key.key());
        return false;
    }
    if (key.type() == QEvent::KeyRelease && !key.isAutoRepeat())
        m_heldBlind.remove(key.key());
    return key.isAutoRepeat() || key.type() == QEvent::KeyRelease;
}

bool KeysBeforeABoxIsSeen::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // The box: its window is not on the screen yet, whatever the widget says.
        if (watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->isModal()) {
                m_box = widget;
                m_seenAt.reset();
            }
        }
        return false;
    case QEvent::Expose:
        // Sent once the window system has changed the window's state; the paint of an exposed
        // window follows at once.
        if (m_box && watched == m_box->windowHandle())
            BoxExposed(static_cast<QWindow *>(watched)->isExposed());
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool taken = keyGoesNowhere(*key);
        // A key taken acts through no shortcut either.
        if (taken && event->type() == QEvent::ShortcutOverride)
            event->accept();
        return taken;
    }
    default:
        return false;
    }
}

} // namespace platform
