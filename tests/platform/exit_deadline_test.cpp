// The last guard of a requested end, in a child process each (a death test): it waits for work
// that moves on, strikes a hang, names what it cut, and never ends a run it cut with status 0.
#include "platform/exit_deadline.h"

// GoogleTest
#include <gtest/gtest.h>
// std
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
// POSIX
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Work that keeps its thread busy for `ms`, as a save that parses and copies does.
void busyFor(int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    volatile unsigned long sum = 0;
    while (Clock::now() < end)
        for (int i = 0; i < 10000; ++i)
            sum = sum + unsigned(i);
}

// Work that writes `ms` long, as a save of a large file does.
void writingFor(int ms)
{
    std::FILE *file = std::tmpfile();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    static char block[64 * 1024];
    while (Clock::now() < end) {
        std::fwrite(block, 1, sizeof block, file);
        std::fflush(file);
        std::rewind(file);
    }
    std::fclose(file);
}

} // namespace

TEST(ExitDeadline, WaitsForWorkThatMovesOnAndStrikesAHang)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Work moving on for five times the deadline's quiet time ends by itself.
    EXPECT_EXIT(
        {
            platform::armExitDeadline(200, 20000);
            platform::ExitWork work(QStringLiteral("the busy work"));
            work.Runs();
            busyFor(1000);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            platform::armExitDeadline(200, 20000);
            platform::ExitWork work(QStringLiteral("the writing work"));
            work.Runs();
            writingFor(1000);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    // A thread that waits for nothing that comes: struck, the work named, the status not 0.
    EXPECT_EXIT(
        {
            platform::armExitDeadline(200, 20000);
            platform::ExitWork work(QStringLiteral("the measurements, for /tmp/review_study.ini"));
            work.Runs();
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::_Exit(0);
        },
        testing::ExitedWithCode(platform::kExitDeadlineStatus),
        "did not end in time.*\nNot saved: the measurements, for /tmp/review_study.ini");
    // Nothing registered: the quiet time alone.
    EXPECT_EXIT(
        {
            platform::armExitDeadline(200, 20000);
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::_Exit(0);
        },
        testing::ExitedWithCode(platform::kExitDeadlineStatus), "did not end in time");
    // Work that never ends, however busy, is cut at the limit.
    EXPECT_EXIT(
        {
            platform::armExitDeadline(200, 1000);
            platform::ExitWork work(QStringLiteral("the endless work"));
            work.Runs();
            busyFor(30000);
            std::_Exit(0);
        },
        testing::ExitedWithCode(platform::kExitDeadlineStatus), "Not saved: the endless work");
}
