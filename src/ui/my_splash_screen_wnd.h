#pragma once

// std
#include <functional>
#include <memory>
// Qt
#include <QRect>
#include <QString>
// Local
#include "ui/my_wnd.h"
#include "ui/splash_animator.h"

namespace platform {
class Clock;
class ClockTimer;
class Graphics;
} // namespace platform

// The 540 x 540 pop-up of the splash: three sectors of RGB(43,87,154) in a 5 % hatch on black,
// turning, growing and shrinking, with a 24-pixel white status text below them. The animation
// runs on the user-interface thread by timer. Stop lets the current phase finish at five times
// the speed, then hides the window one second later; it never blocks. User-interface thread
// only.
class CMySplashScreenWnd : public CMyWnd {
    Q_OBJECT
public:
    explicit CMySplashScreenWnd(QWidget *owner = nullptr);
    ~CMySplashScreenWnd() override;

    // A frameless, top-most tool window owned by parent, not shown yet.
    bool Create(QWidget *parent, int id) override;
    void SetMessageText(const QString &text);
    QString GetMessageText() const { return m_text; }
    // Timers of the animation and of the hiding; the system clock unless set (tests).
    void SetClock(platform::Clock *clock) { m_clock = clock; }

    // Shows the window and starts the animation; nothing while it runs.
    void Start();
    // Ends the animation after its phase, then hides the window 1 s later; nothing when not
    // running.
    void Stop();
    bool IsRunning() const { return m_running; }
    // The animation still moves (it runs, or finishes its phase after Stop).
    bool IsAnimating() const { return m_stepTimer != nullptr; }
    // Called once the window hid after Stop.
    void SetOnHidden(std::function<void()> onHidden) { m_onHidden = std::move(onHidden); }

    const SplashAnimator &Animator() const { return m_animator; }
    // The largest sector's square, as last drawn.
    QRect GetSpinnerBounds() const { return m_spinnerBounds; }
    // Draws the sectors and the text for a client rectangle of that size.
    void Draw(platform::Graphics &g, const QRect &client);

    static constexpr int kSize = 540;
    static constexpr QRgb kColor = 0xFF2B579A; // RGB(43,87,154)

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    platform::Clock &clock() const;
    void scheduleStep(int delayMs);
    void step();

    platform::Clock *m_clock = nullptr;
    SplashAnimator m_animator;
    QString m_text;
    QRect m_spinnerBounds;
    bool m_running = false;
    std::unique_ptr<platform::ClockTimer> m_stepTimer;
    std::unique_ptr<platform::ClockTimer> m_hideTimer;
    std::function<void()> m_onHidden;
};
