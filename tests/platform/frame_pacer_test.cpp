// GoogleTest
#include <gtest/gtest.h>
// std
#include <algorithm>
#include <vector>
// Local
#include "platform/clock.h"

namespace {

// Ticks at 99 frames a second from a millisecond clock: each tick's work takes `workMs`, and
// the timer fires exactly when armed. Returns the times of the ticks.
std::vector<qint64> run(int ticks, qint64 workMs, std::vector<int> *steps = nullptr)
{
    platform::FramePacer pacer;
    qint64 now = 1000;
    qint64 due = now + pacer.start(now, 1000.0 / 99);
    std::vector<qint64> at;
    for (int i = 0; i < ticks; ++i) {
        now = due;
        at.push_back(now);
        const int s = pacer.tick(now, 1000.0 / 99);
        if (steps)
            steps->push_back(s);
        now += workMs;
        due = now + pacer.nextDelayMs(now);
    }
    return at;
}

} // namespace

TEST(FramePacer, KeepsTheRateWhateverTheWorkOfATick)
{
    // 99 ticks span 1000 ms (98 periods of 10.101 ms is 989.9 ms): the work of a tick, up to a
    // period, neither slows the rate nor drops a frame.
    for (const qint64 work : {0, 3, 9}) {
        SCOPED_TRACE(work);
        std::vector<int> steps;
        const std::vector<qint64> at = run(199, work, &steps);
        EXPECT_NEAR(double(at.back() - at.front()) / 198, 1000.0 / 99, 0.01);
        for (size_t i = 1; i < at.size(); ++i) {
            EXPECT_GE(at[i] - at[i - 1], 10);
            EXPECT_LE(at[i] - at[i - 1], 11);
        }
        EXPECT_EQ(std::count(steps.begin(), steps.end(), 1), 199);
    }
}

TEST(FramePacer, ALateTickDropsTheFramesItMissedAndKeepsTheGrid)
{
    platform::FramePacer pacer;
    EXPECT_EQ(pacer.start(0, 10), 10);
    EXPECT_EQ(pacer.tick(10, 10), 1);
    EXPECT_EQ(pacer.nextDelayMs(12), 8); // due at 20, not 12 + 10
    // A tick 25 ms late: the frames due at 20 and 30 are dropped, the next is due at 50.
    EXPECT_EQ(pacer.tick(45, 10), 3);
    EXPECT_EQ(pacer.nextDelayMs(45), 5);
    // Overdue: fire at once.
    EXPECT_EQ(pacer.nextDelayMs(60), 0);
    // A new rate counts again from its first tick.
    EXPECT_EQ(pacer.tick(61, 40), 1);
    EXPECT_EQ(pacer.nextDelayMs(61), 40);
}
