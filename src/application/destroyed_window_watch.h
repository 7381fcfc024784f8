#pragma once

// Qt
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>
// std
#include <functional>
#include <vector>

// Tells when another program destroys one of the program's own windows on an X11 display
// (`xdotool windowclose`, a session tool, a crashed window manager's helper): Qt keeps the widget,
// which can no longer be shown, closed or answered, and the program would run on without a
// window. `onDestroyed` runs from the event loop, once per window and destruction. Windows the
// program replaces or destroys itself are not reported. Does nothing on other platforms.
class DestroyedWindowWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit DestroyedWindowWatch(std::function<void(QWidget *window)> onDestroyed, QObject *parent = nullptr);
    ~DestroyedWindowWatch() override;

    // A top-level window to watch; not owned.
    void Watch(QWidget *window);
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::function<void(QWidget *)> m_onDestroyed;
    std::vector<QPointer<QWidget>> m_windows;
    bool m_installed = false;
};
