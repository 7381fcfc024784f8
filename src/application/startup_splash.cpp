/*
 * Keeps one start-up cover behind two guarded pointers and drives it through free functions.
 * ShowSplash creates the cover and sets both pointers; SetSplashText and HideSplash reach it
 * through shell(), while WhenSplashGone goes by covering(), which stays set until the window is
 * deleted.
 */
#include "application/startup_splash.h"

// Qt
#include <QPointer>
// Local
#include "app/desktop_geometry.h"
#include "ui/my_splash_screen_shell_wnd.h"
#include "ui/my_splash_screen_wnd.h"
#include "ui/startup_screens_rect.h"

namespace {

QPointer<CMySplashScreenShellWnd> &shell()
{
    static QPointer<CMySplashScreenShellWnd> s;
    return s;
}

// The cover until it is deleted, which is after it hid: HideSplash forgets it sooner.
QPointer<CMySplashScreenShellWnd> &covering()
{
    static QPointer<CMySplashScreenShellWnd> s;
    return s;
}

} // namespace

void ShowSplash()
{
    if (shell())
        return;
    auto *cover = new CMySplashScreenShellWnd;
    cover->Create(nullptr, 0);
    // Closing deletes the window, which clears the guarded pointers and emits the destroyed signal
    // that WhenSplashGone connects to.
    cover->setAttribute(Qt::WA_DeleteOnClose);
    std::vector<QRect> monitors;
    for (const DesktopRect &m : CurrentDesktopGeometry().Monitors)
        monitors.emplace_back(m.Left, m.Top, m.Width(), m.Height());
    cover->SetMonitorRects(monitors);
    int count = 0;
    cover->setGeometry(GetStartupScreensRect(count));
    cover->show();
    cover->StartSplash();
    shell() = cover;
    covering() = cover;
}

void SetSplashText(const QString &text)
{
    if (CMySplashScreenShellWnd *cover = shell())
        cover->SetSplashText(text);
}

void HideSplash()
{
    if (CMySplashScreenShellWnd *cover = shell()) {
        // Forgotten before the animation ends, so later texts are dropped and ShowSplash may make
        // a new cover.
        shell() = nullptr;
        cover->StopSplash();
    }
}

void WhenSplashGone(std::function<void()> handler)
{
    if (!handler)
        return;
    if (CMySplashScreenShellWnd *cover = covering())
        QObject::connect(cover, &QObject::destroyed, std::move(handler));
    else
        handler();
}
