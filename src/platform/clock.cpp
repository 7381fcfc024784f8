#include "platform/clock.h"

// std
#include <algorithm>
#include <cmath>
#include <exception>
// Qt
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace platform {
namespace {

// Timer callbacks run from the event loop: nothing may escape them.
void runGuarded(const std::function<void()> &tick)
{
    try {
        tick();
    } catch (const std::exception &e) {
        qWarning("timer callback failed: %s", e.what());
    } catch (...) {
        qWarning("timer callback failed");
    }
}

class QtClockTimer : public ClockTimer {
public:
    QtClockTimer(int intervalMs, bool repeat, std::function<void()> tick, QObject *context)
        : m_timer(new QTimer)
    {
        m_timer->setInterval(intervalMs);
        // Frame clocks need their millisecond; a coarse timer may fire 5 % late.
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(!repeat);
        if (context)
            QObject::connect(context, &QObject::destroyed, m_timer, &QTimer::stop);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [tick = std::move(tick)] { runGuarded(tick); });
        m_timer->start();
    }
    // A timer may be dropped from inside its own callback: it stops at once and goes later.
    ~QtClockTimer() override
    {
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

class SystemClock : public Clock {
public:
    SystemClock() { m_elapsed.start(); }
    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    std::unique_ptr<ClockTimer> start(int intervalMs, bool repeat, std::function<void()> tick,
                                      QObject *context) override
    {
        return std::make_unique<QtClockTimer>(intervalMs, repeat, std::move(tick), context);
    }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

int FramePacer::start(qint64 nowMs, double periodMs)
{
    m_start = nowMs;
    m_period = periodMs > 0 ? periodMs : 1;
    m_ticks = 0;
    return nextDelayMs(nowMs);
}

int FramePacer::tick(qint64 nowMs, double periodMs)
{
    if (periodMs > 0 && periodMs != m_period) {
        start(nowMs, periodMs);
        return 1;
    }
    // The timer fires at or after the due time, but the clock reads whole milliseconds: a tick
    // counts as late only when a further period has begun.
    const qint64 passed = qint64(std::floor(double(nowMs - m_start) / m_period));
    const int steps = int(std::clamp<qint64>(passed - m_ticks, 1, 1 << 20));
    m_ticks += steps;
    return steps;
}

int FramePacer::nextDelayMs(qint64 nowMs) const
{
    const double due = double(m_start) + double(m_ticks + 1) * m_period;
    return int(std::clamp(std::ceil(due - double(nowMs)), 0.0, 1e9));
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

class ManualClock::Handle : public ClockTimer {
public:
    Handle(ManualClock *clock, int id, QObject *context)
        : m_clock(clock)
        , m_id(id)
        , m_context(context)
        , m_hasContext(context != nullptr)
    { }
    ~Handle() override { m_clock->cancel(m_id); }
    bool contextGone() const { return m_hasContext && !m_context; }

private:
    ManualClock *m_clock;
    int m_id;
    QPointer<QObject> m_context;
    bool m_hasContext;
};

std::unique_ptr<ClockTimer> ManualClock::start(int intervalMs, bool repeat, std::function<void()> tick,
                                               QObject *context)
{
    const int id = m_nextId++;
    auto handle = std::make_unique<Handle>(this, id, context);
    const Handle *raw = handle.get();
    // A destroyed context silences the timer, as the Qt clock's does.
    auto guarded = [raw, tick = std::move(tick)] {
        if (!raw->contextGone())
            tick();
    };
    m_timers[id] = Entry {m_now + intervalMs, intervalMs, repeat, std::move(guarded)};
    return handle;
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_timers.end())
            break;
        m_now = std::max(m_now, next->second.due);
        std::function<void()> tick = next->second.tick;
        if (next->second.repeat)
            next->second.due += std::max(1, next->second.interval);
        else
            m_timers.erase(next);
        runGuarded(tick);
    }
    m_now = target;
}

} // namespace platform
