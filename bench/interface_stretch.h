#pragma once

// How long the interface thread stays away from its event loop: a precise 1 ms timer ticks on it
// while `act` runs (from the loop) and until `done` holds, at most `ms`; the longest gap between
// two ticks, in milliseconds, is how long the windows could not answer. For benchmarks, and for
// tests that check that the interface does not wait for work held on another thread.
//   #include "interface_stretch.h"          (benchmarks: bench/ is on their include path)
//   #include "../bench/interface_stretch.h" (tests)

// std
#include <algorithm>
// Qt
#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QTimer>

namespace interfacestretch {

template<typename Act, typename Done> double longestStretchMs(Act act, Done done, int ms)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    QTimer::singleShot(0, &ticker, [&] {
        const qint64 before = clock.nsecsElapsed();
        act();
        longest = std::max(longest, clock.nsecsElapsed() - before);
    });
    (void)QTest::qWaitFor(done, ms); // a wait that runs out still measured every stretch
    // A stretch that ended the wait is counted by the ticks after it.
    QTest::qWait(20);
    return double(longest) / 1e6;
}

} // namespace interfacestretch
