/*
 * Runs timers under the caller's own ids on top of Qt's, with two maps kept as inverses of each
 * other: one to stop a timer by id, one to turn a Qt event back into the id for the handler.
 */
#include "platform/window_timers.h"

// std
#include <algorithm>
#include <exception>

// Qt
#include <QTimerEvent>

namespace platform {
namespace {
constexpr int kMinimumIntervalMs = 10;
}

WindowTimers::WindowTimers(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

WindowTimers::~WindowTimers() = default;

bool WindowTimers::start(int id, int intervalMs)
{
    // Restarting an id replaces its timer; if the new one fails to start, the id is left inactive.
    stop(id);
    const int qtId = startTimer(std::max(intervalMs, kMinimumIntervalMs));
    if (qtId == 0)
        return false;
    m_qtTimerOf[id] = qtId;
    m_idOf[qtId] = id;
    return true;
}

bool WindowTimers::stop(int id)
{
    auto it = m_qtTimerOf.find(id);
    if (it == m_qtTimerOf.end())
        return false;
    killTimer(it->second);
    m_idOf.erase(it->second);
    m_qtTimerOf.erase(it);
    return true;
}

bool WindowTimers::isActive(int id) const
{
    return m_qtTimerOf.count(id) != 0;
}

void WindowTimers::timerEvent(QTimerEvent *event)
{
    auto it = m_idOf.find(event->timerId());
    if (it == m_idOf.end() || !m_handler)
        return;
    // Copied first, because the handler may stop or restart this timer and so erase the entry `it`
    // points to.
    const int id = it->second;
    // Exceptions end here, as they must not pass through Qt's event loop.
    try {
        m_handler(id);
    } catch (const std::exception &e) {
        qWarning("timer %d failed: %s", id, e.what());
    } catch (...) {
        qWarning("timer %d failed", id);
    }
}

} // namespace platform
