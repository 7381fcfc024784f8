#pragma once

// std
#include <array>
#include <vector>
// Qt
#include <QPointer>
#include <QRect>
// Local
#include "platform/rect.h"
#include "ui/my_wnd.h"

class CMySplashScreenWnd;

// The black, frameless, top-most cover that the program stretches over its start-up monitors
// while it starts; it owns the splash pop-up and centres it on the leftmost of its monitors that
// covers its full height. A message the start has to show (any dialog, modal window or notice
// box) would stay under the top-most cover, unseen and waiting for a blind answer: the cover
// steps aside at once when one shows, and closes and deletes itself. User-interface thread only.
class CMySplashScreenShellWnd : public CMyWnd {
    Q_OBJECT
public:
    explicit CMySplashScreenShellWnd(QWidget *owner = nullptr);
    ~CMySplashScreenShellWnd() override;

    // Makes the window a frameless, top-most tool window (owned by parent) and its splash.
    bool Create(QWidget *parent, int id) override;
    // The monitor rectangles (desktop coordinates) of the first four monitors; returns how many
    // the list held.
    int SetMonitorRects(const std::vector<QRect> &monitors);
    void SetSplashText(const QString &text);
    void StartSplash();
    // Stops the splash; once it has hidden, the shell closes and deletes itself. Nothing once the
    // cover has stepped aside for a message.
    void StopSplash();
    CMySplashScreenWnd *GetSplash() const;

    // Where the splash centres: the leftmost non-empty monitor inside the shell horizontally
    // that covers its full height (the first on ties); the shell itself when there is none or no
    // monitor was given. Desktop coordinates.
    static platform::Rect SplashMonitorRect(const std::array<platform::Rect, 4> &monitors, const platform::Rect &shell);
    // The splash's rectangle for the shell's rectangle now.
    QRect SplashRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeSplash();
    // Hidden with its splash now, without the closing animation, and deleted later.
    void stepAside();

    QPointer<CMySplashScreenWnd> m_splash;
    std::array<platform::Rect, 4> m_monitors {};
    bool m_steppedAside = false;
};
