// The last guard of a requested end, in a child process each (a death test): it waits for work
// that reports progress or a wait, strikes a hang however busy the stuck thread is, names what
// it cut and why, and never ends a run it cut with status 0.
#include "platform/exit_deadline.h"

// GoogleTest
#include <gtest/gtest.h>
// std
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
// POSIX
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the thread busy for `ms`, as a save that parses and copies does; `report` after each
// slice of work.
void busyFor(int ms, const std::function<void()> &report = {})
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    volatile unsigned long sum = 0;
    while (Clock::now() < end) {
        for (int i = 0; i < 10000; ++i)
            sum = sum + unsigned(i);
        if (report)
            report();
    }
}

// Writes `ms` long, as a save of a large file does; `report` after each block.
void writingFor(int ms, const std::function<void()> &report = {})
{
    std::FILE *file = std::tmpfile();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    static char block[64 * 1024];
    while (Clock::now() < end) {
        std::fwrite(block, 1, sizeof block, file);
        std::fflush(file);
        std::rewind(file);
        if (report)
            report();
    }
    std::fclose(file);
}

} // namespace

// The program's own figures: work that must not be cut is waited for past 1.8 s as long as it
// reports progress or a wait; a thread that stops reporting is cut 1.8 s later, whatever the
// processor or the disk see it do. The strike says which of the two bounds struck.
TEST(ExitDeadline, ProgressAndWaitsAreWhatTheWorkReportsNotWhatTheProcessorSees)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto progress = [] { platform::ExitWork::Progress(); };
    const struct {
        const char *name;
        std::function<void()> work;
        int status;
        const char *said; // what the error output holds
    } cases[] = {
        {"a save that reports its progress for 3 s", [&] { busyFor(3000, progress); }, 0, ""},
        {"a write that reports each block for 3 s", [&] { writingFor(3000, progress); }, 0, ""},
        {"a wait for another program's lock of 3 s",
         [] {
             const platform::ExitWork::Waiting waiting;
             std::this_thread::sleep_for(std::chrono::seconds(3));
         },
         0, ""},
        {"a wait, then work that stops reporting",
         [] {
             {
                 const platform::ExitWork::Waiting waiting;
                 std::this_thread::sleep_for(std::chrono::seconds(3));
             }
             busyFor(30000);
         },
         platform::kExitDeadlineStatus, "nothing moved on for 1800 ms"},
        {"a thread that burns the processor without reporting", [] { busyFor(30000); }, platform::kExitDeadlineStatus,
         "did not end in time and is stopped .nothing moved on for 1800 ms.*\nNot saved: the measurements, for "
         "/tmp/review_study.ini"},
        {"a thread that writes without reporting", [] { writingFor(30000); }, platform::kExitDeadlineStatus,
         "nothing moved on for 1800 ms"},
        {"a thread that waits for nothing that comes", [] { std::this_thread::sleep_for(std::chrono::seconds(30)); },
         platform::kExitDeadlineStatus, "nothing moved on for 1800 ms"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                platform::armExitDeadline(1800);
                platform::ExitWork work(QStringLiteral("the measurements, for /tmp/review_study.ini"));
                work.Runs();
                c.work();
                std::_Exit(0);
            },
            testing::ExitedWithCode(c.status), c.said);
    }
}

TEST(ExitDeadline, StrikesAtItsLimitWorkThatNeverEndsAndAnEndWithNoWork)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Nothing registered: the quiet time alone.
    EXPECT_EXIT(
        {
            platform::armExitDeadline(200, 20000);
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::_Exit(0);
        },
        testing::ExitedWithCode(platform::kExitDeadlineStatus), "nothing moved on for 200 ms");
    // Work that never ends, however it reports, is cut at the limit. The quiet time is the
    // program's own: only a working thread that a loaded machine leaves unscheduled for 1.8 s lets
    // it strike first; 200 ms is a pause a busy machine gives.
    EXPECT_EXIT(
        {
            platform::armExitDeadline(1800, 3000);
            platform::ExitWork work(QStringLiteral("the endless work"));
            work.Runs();
            busyFor(30000, [] { platform::ExitWork::Progress(); });
            std::_Exit(0);
        },
        testing::ExitedWithCode(platform::kExitDeadlineStatus),
        "still at work after 3000 ms.*\nNot saved: the endless work");
    EXPECT_EXIT(
        {
            platform::armExitDeadline(1800, 3000);
            platform::ExitWork work(QStringLiteral("the endless wait"));
            work.Runs();
            const platform::ExitWork::Waiting waiting;
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::_Exit(0);
        },
        testing::ExitedWithCode(platform::kExitDeadlineStatus),
        "still at work after 3000 ms.*\nNot saved: the endless wait");
}
