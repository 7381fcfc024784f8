#pragma once

// std
#include <functional>
// Qt
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
// Local
#include "platform/cursor_service.h"

namespace uitest {

// The first visible top-level window of type T, or null.
template<class T> T *visibleWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Runs act on the first visible T once the event loop turns: the way to drive a modal run from
// inside it. Fails the test when no such window shows within two seconds.
template<class T> void whenShown(std::function<void(T *)> act)
{
    QTimer::singleShot(0, qApp, [act] {
        T *window = nullptr;
        if (!QTest::qWaitFor([&] { return (window = visibleWindow<T>()) != nullptr; }, 2000)) {
            ADD_FAILURE() << "no window shown";
            return;
        }
        act(window);
    });
}

// A mouse event with the left button held, as a drag sends it.
inline void sendMouse(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButtons held,
                      Qt::MouseButton button = Qt::NoButton)
{
    QMouseEvent event(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Hovers onto a point, presses there, drags to `release` and lets go.
inline void pressMoveRelease(QWidget *w, QPoint press, QPoint release)
{
    sendMouse(w, QEvent::MouseMove, press, Qt::NoButton);
    sendMouse(w, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, release, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, release, Qt::NoButton, Qt::LeftButton);
}

// A cursor the tests place; one 1920 x 1080 monitor.
class ScriptedCursor : public CursorService {
public:
    ScriptedCursor() { CursorService::install(this); }
    ~ScriptedCursor() override { CursorService::install(nullptr); }
    QPoint at {10, 10};
    std::vector<QPoint> moves;
    int visibilityCalls = 0;
    bool visible = true;
    QPoint position() const override { return at; }
    void moveTo(QPoint global) override
    {
        at = global;
        moves.push_back(global);
    }
    void setVisible(bool v) override
    {
        ++visibilityCalls;
        visible = v;
    }
    void confine(const QRect &) override { }
    QRect confinement() const override { return QRect(); }
    QRect monitorAt(QPoint) const override { return QRect(0, 0, 1920, 1080); }
};

} // namespace uitest
