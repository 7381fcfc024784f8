#pragma once

// Qt
#include <QDateTime>
#include <QtGlobal>
// std
#include <functional>
#include <map>
#include <memory>

class QObject;

namespace platform {

// A running timer of a Clock; destroying it stops the timer.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
};

// Time and timers for code whose timing tests must control (countdowns, animations). The
// program uses system(); a test hands a ManualClock to the object it drives.
// User-interface thread only.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale; only differences mean something.
    virtual qint64 nowMs() const = 0;
    // The local date and time of day (quick date ranges, "today").
    virtual QDateTime currentDateTime() const { return QDateTime::currentDateTime(); }
    // Calls `tick` after intervalMs, and again every intervalMs when `repeat`, on the calling
    // thread, until the returned timer is destroyed. A destroyed context stops it as well.
    virtual std::unique_ptr<ClockTimer> start(int intervalMs, bool repeat, std::function<void()> tick, QObject *context)
        = 0;

    // The steady clock with Qt timers.
    static Clock &system();
};

// The ticks of a steady rate, due at whole periods from its start, so that neither the work
// of a tick nor the millisecond rounding of its timer pushes the later ticks back. A tick that
// comes a whole period or more late counts the periods it missed: the caller drops those
// frames and keeps time. Times are a Clock's milliseconds.
class FramePacer {
public:
    // Starts at nowMs; returns the delay until the first tick, one period later.
    int start(qint64 nowMs, double periodMs);
    // A tick at nowMs: the periods since the last tick, 1 or more after a late tick. A new
    // period starts the count again from this tick.
    int tick(qint64 nowMs, double periodMs);
    // The delay from nowMs until the next tick is due, to arm a single-shot timer with once
    // the tick's work is done.
    int nextDelayMs(qint64 nowMs) const;
    double period() const { return m_period; }

private:
    qint64 m_start = 0;
    double m_period = 0;
    qint64 m_ticks = 0; // ticks counted since the start
};

// Time moves only when advance() is called, and timers fire inside it, in order of their due
// time (timers started while advancing fire too when they fall due before the new time). The
// clock must outlive the timers it started. Its date and time of day start where
// setCurrentDateTime puts them and move with advance().
class ManualClock : public Clock {
public:
    qint64 nowMs() const override { return m_now; }
    QDateTime currentDateTime() const override { return m_wall.addMSecs(m_now - m_wallSetAt); }
    void setCurrentDateTime(const QDateTime &dateTime)
    {
        m_wall = dateTime;
        m_wallSetAt = m_now;
    }
    std::unique_ptr<ClockTimer> start(int intervalMs, bool repeat, std::function<void()> tick,
                                      QObject *context) override;
    void advance(qint64 ms);
    int pendingTimers() const { return int(m_timers.size()); }

private:
    struct Entry {
        qint64 due = 0;
        int interval = 0;
        bool repeat = false;
        std::function<void()> tick;
    };
    class Handle;
    void cancel(int id) { m_timers.erase(id); }

    qint64 m_now = 0;
    int m_nextId = 1;
    QDateTime m_wall {QDate(2000, 1, 1), QTime(0, 0)};
    qint64 m_wallSetAt = 0;
    std::map<int, Entry> m_timers;
};

} // namespace platform
