#pragma once

// How long the interface thread stays away from its event loop: a precise 1 ms timer ticks on it
// while `act` runs (from the loop) and until `done` holds, at most `ms`; the longest gap between
// two ticks, in milliseconds, is how long the windows could not answer. For benchmarks, and for
// tests that check that the interface does not wait for work held on another thread. measure()
// also tells how much of a stretch the thread slept (a lock, a disk) apart from its wait for a
// processor, which a loaded machine makes long whatever the program does.
//   #include "interface_stretch.h"          (benchmarks: bench/ is on their include path)
//   #include "../bench/interface_stretch.h" (tests)

// std
#include <algorithm>
#include <cstdio>
// POSIX
#include <fcntl.h>
#include <unistd.h>
// Qt
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTest>
#include <QTimer>

namespace interfacestretch {

// The calling thread's time on a processor and waiting for one, in nanoseconds, from the
// scheduler's own count; false where the system does not keep it.
inline bool threadTimesNs(qint64 *running, qint64 *queued)
{
    const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[96] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    long long run = 0, wait = 0;
    if (n <= 0 || std::sscanf(text, "%lld %lld", &run, &wait) != 2)
        return false;
    *running = run;
    *queued = wait;
    return true;
}

struct Stretch {
    double longestMs = 0;
    // Of each stretch, the time the thread was neither running nor waiting for a processor: it
    // slept on a lock, a disk or a wait. On a loaded machine the stretches grow with the wait for
    // a processor, which is the machine's; this part is the program's own. -1: not known here.
    double longestBlockedMs = -1;
};

template<typename Act, typename Done> Stretch measure(Act act, Done done, int ms)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0, longest = 0, blocked = -1;
    qint64 lastRun = 0, lastQueued = 0;
    const bool counted = threadTimesNs(&lastRun, &lastQueued);
    // The stretch since the last look: its length, and how long of it the thread slept.
    const auto look = [&](qint64 since, qint64 now) {
        longest = std::max(longest, now - since);
        qint64 run = 0, queued = 0;
        if (counted && threadTimesNs(&run, &queued)) {
            blocked = std::max(blocked, (now - since) - (run - lastRun) - (queued - lastQueued));
            lastRun = run;
            lastQueued = queued;
        }
    };
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 now = clock.nsecsElapsed();
        look(last, now);
        last = now;
    });
    clock.start();
    ticker.start();
    QTimer::singleShot(0, &ticker, [&] {
        const qint64 before = clock.nsecsElapsed();
        look(last, before);
        last = before;
        act();
        const qint64 after = clock.nsecsElapsed();
        look(before, after);
        last = after;
    });
    // The events are taken as they come: QTest's waits sleep up to 10 ms between their rounds of
    // events, and that sleep would stand in the stretches as if the program had slept.
    const auto runUntil = [](auto until, int limitMs) {
        const QDeadlineTimer deadline(limitMs, Qt::PreciseTimer);
        while (!until() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    runUntil(done, ms); // a wait that runs out still measured every stretch
    // A stretch that ended the wait is counted by the ticks after it.
    runUntil([] { return false; }, 20);
    return {double(longest) / 1e6, blocked < 0 ? -1 : std::max(0.0, double(blocked) / 1e6)};
}

template<typename Act, typename Done> double longestStretchMs(Act act, Done done, int ms)
{
    return measure(act, done, ms).longestMs;
}

} // namespace interfacestretch
