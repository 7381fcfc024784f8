/*
 * Covers the start-up monitors in black and keeps the splash centred on one of them. Moving or
 * resizing the cover and setting new monitor rectangles all end in placeSplash, which works out
 * the position afresh. The cover's life ends in one of two ways: StopSplash waits for a running
 * splash to hide, while stepAside, reached from the application-wide event filter, drops both
 * windows at once. Both use deleteLater, so the object still exists for a while after it is
 * hidden.
 */
#include "ui/my_splash_screen_shell_wnd.h"

// Qt
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>
// Local
#include "platform/qpainter_graphics.h"
#include "ui/my_notice_message_box.h"
#include "ui/my_splash_screen_wnd.h"

CMySplashScreenShellWnd::CMySplashScreenShellWnd(QWidget *owner)
    : CMyWnd(owner)
{
    // Its paint fills the whole screen black: the screen is not filled twice.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMySplashScreenShellWnd::~CMySplashScreenShellWnd() = default;

bool CMySplashScreenShellWnd::Create(QWidget *parent, int id)
{
    setParent(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetOwnerWnd(parent);
    auto *splash = new CMySplashScreenWnd;
    splash->Create(this, id);
    AddOwnedWindow(splash);
    m_splash = splash;
    // A filter on the application object sees the events of other windows too, which is how the
    // cover learns that a message is being shown.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    return true;
}

bool CMySplashScreenShellWnd::eventFilter(QObject *watched, QEvent *event)
{
    // The isWidgetType test makes the static_cast valid. The cover and its own splash are left
    // out, or showing the splash could count as a message. The event itself is passed on.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && window != this && window != m_splash.data() && isVisible()
            && (window->isModal() || qobject_cast<QDialog *>(window) || qobject_cast<CMyNoticeMessageBox *>(window)))
            stepAside();
    }
    return CMyWnd::eventFilter(watched, event);
}

void CMySplashScreenShellWnd::stepAside()
{
    // Set first, so that a StopSplash arriving before the deferred deletion does nothing. Removing
    // the filter keeps a second dialog from starting this again.
    m_steppedAside = true;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (m_splash)
        m_splash->hide();
    hide();
    deleteLater();
}

CMySplashScreenWnd *CMySplashScreenShellWnd::GetSplash() const
{
    return m_splash;
}

int CMySplashScreenShellWnd::SetMonitorRects(const std::vector<QRect> &monitors)
{
    // Slots beyond a shorter list become empty and are skipped later. A list of six fills four
    // slots and still returns 6.
    m_monitors.fill(platform::Rect());
    for (size_t i = 0; i < monitors.size() && i < m_monitors.size(); ++i)
        m_monitors[i] = platform::Rect::fromQRect(monitors[i]);
    placeSplash();
    return int(monitors.size());
}

void CMySplashScreenShellWnd::SetSplashText(const QString &text)
{
    if (m_splash)
        m_splash->SetMessageText(text);
}

void CMySplashScreenShellWnd::StartSplash()
{
    if (m_splash)
        m_splash->Start();
}

void CMySplashScreenShellWnd::StopSplash()
{
    if (m_steppedAside)
        return;
    // A splash that was never started, or was already stopped, is not waited for.
    if (!m_splash || !m_splash->IsRunning()) {
        hide();
        deleteLater();
        return;
    }
    QPointer<CMySplashScreenShellWnd> self(this);
    m_splash->SetOnHidden([self] {
        if (self) {
            self->hide();
            self->deleteLater();
        }
    });
    m_splash->Stop();
}

platform::Rect CMySplashScreenShellWnd::SplashMonitorRect(const std::array<platform::Rect, 4> &monitors,
                                                          const platform::Rect &shell)
{
    // An empty first slot counts as no monitors given, whatever the other slots hold.
    if (monitors[0].isEmpty())
        return shell;
    const platform::Rect *best = nullptr;
    for (const platform::Rect &m : monitors) {
        if (m.isEmpty())
            continue;
        // With a shell from 0 to 3840 across and 0 to 1080 down, monitors starting at 1920 and at
        // 0, both 1080 high, give the one at 0. The strict comparison keeps the earlier entry on a
        // tie.
        if (m.left >= shell.left && m.right <= shell.right && m.top <= shell.top && m.bottom >= shell.bottom
            && (!best || m.left < best->left))
            best = &m;
    }
    return best ? *best : shell;
}

QRect CMySplashScreenShellWnd::SplashRect() const
{
    // On a 1920 x 1080 monitor at the origin the 540-pixel splash lands at 960 - 270 = 690 and 540
    // - 270 = 270.
    const platform::Rect r = SplashMonitorRect(m_monitors, platform::Rect::fromQRect(geometry()));
    const int size = CMySplashScreenWnd::kSize;
    return QRect(r.left + r.width() / 2 - size / 2, r.top + r.height() / 2 - size / 2, size, size);
}

void CMySplashScreenShellWnd::placeSplash()
{
    if (!m_splash || width() == 0 || height() == 0)
        return;
    m_splash->setGeometry(SplashRect());
}

void CMySplashScreenShellWnd::resizeEvent(QResizeEvent *event)
{
    CMyWnd::resizeEvent(event);
    placeSplash();
}

void CMySplashScreenShellWnd::moveEvent(QMoveEvent *event)
{
    CMyWnd::moveEvent(event);
    placeSplash();
}

void CMySplashScreenShellWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    g.gdiFillRect(rect(), Qt::black);
}
