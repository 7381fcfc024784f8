/*
 * Plays progress reports into TaskbarProgress and checks the state, completed count and total it
 * keeps for a window. Its delayed calls go into a queue that runs when a test moves the clock on,
 * so the three-second clearing is checked to the millisecond without waiting. A table of load
 * sequences is played this way, followed by calls without a window and by reports from a worker
 * thread, whose clearing has to be scheduled on the test's own thread.
 */
#include "application/taskbar_progress.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

namespace {

// Stands in for the user-interface thread's timers: calls run when the test moves time past them.
class ScriptedClock {
public:
    TaskbarProgress::Scheduler scheduler()
    {
        // The function keeps a pointer to this clock, so the clock has to outlive whatever
        // schedules through it; the tests declare it before the TaskbarProgress.
        return [this](int delayMs, std::function<void()> call) {
            m_pending.emplace(m_now + delayMs, std::move(call));
            m_scheduledOn.push_back(QThread::currentThread());
        };
    }
    void advanceTo(int ms)
    {
        // The queue is looked at afresh on each pass and the entry is taken out before it runs, so
        // a call may schedule another. Time stands at the entry's due time meanwhile: in a move to
        // 5000, a call due at 3000 that asks for 2000 more lands on 5000 and still runs.
        while (!m_pending.empty() && m_pending.begin()->first <= ms) {
            auto due = m_pending.extract(m_pending.begin());
            m_now = due.key();
            due.mapped()();
        }
        m_now = ms;
    }
    int now() const { return m_now; }
    std::size_t pending() const { return m_pending.size(); }
    const std::vector<QThread *> &scheduledOn() const { return m_scheduledOn; }

private:
    int m_now = 0;
    // Keyed by due time; calls due at the same time run in the order they were scheduled.
    std::multimap<int, std::function<void()>> m_pending;
    // Entries stay after their call has run, so this counts every scheduling.
    std::vector<QThread *> m_scheduledOn;
};

using Op = std::function<bool(TaskbarProgress &, const QWidget *)>;

Op value(quint64 completed, quint64 total)
{
    return [=](TaskbarProgress &t, const QWidget *w) { return t.SetTaskbarProgressValue(w, completed, total); };
}
const Op normal = [](TaskbarProgress &t, const QWidget *w) { return t.SetTaskbarProgressNormal(w); };
const Op noProgress = [](TaskbarProgress &t, const QWidget *w) { return t.SetTaskbarNoProgress(w); };
const Op paused = [](TaskbarProgress &t, const QWidget *w) { return t.SetTaskbarProgressPaused(w); };
const Op error = [](TaskbarProgress &t, const QWidget *w) { return t.SetTaskbarProgressError(w); };
const Op complete = [](TaskbarProgress &t, const QWidget *w) { return t.SetTaskbarProgressComplete(w); };

struct Step {
    // Ascending within a case, since playing stops at the first step that lies after the check.
    int at; // ms
    Op op;
};
struct Shown {
    int at; // ms, checked after the steps due by then
    int state;
    quint64 completed;
    quint64 total;
};

TEST(TaskbarProgress, LoadSequencesOnATestClock)
{
    using T = TaskbarProgress;
    // A clearing falls 3000 ms after the report that asked for it: complete at 100 still shows
    // Normal at 3099 and NoProgress at 3100, with the counts kept.
    const struct {
        const char *name;
        std::vector<Step> steps;
        std::vector<Shown> shown;
    } cases[] = {
        {"a finished load stays full for three seconds",
         {{0, normal}, {0, value(0, 3)}, {10, value(1, 3)}, {20, value(2, 3)}, {30, value(3, 3)}, {100, complete}},
         {{0, T::Normal, 0, 3}, {100, T::Normal, 3, 3}, {3099, T::Normal, 3, 3}, {3100, T::NoProgress, 3, 3}}},
        {"a load stopped at 2 of 5 ends on a full bar",
         {{0, normal}, {0, value(0, 5)}, {10, value(2, 5)}, {100, complete}},
         {{99, T::Normal, 2, 5}, {100, T::Normal, 5, 5}, {3100, T::NoProgress, 5, 5}}},
        {"a paused load",
         {{0, value(0, 4)}, {10, value(1, 4)}, {50, paused}},
         {{50, T::Paused, 1, 4}, {3049, T::Paused, 1, 4}, {3050, T::NoProgress, 1, 4}}},
        {"a second error within three seconds is shown its own three seconds",
         {{0, error}, {2000, error}},
         {{0, T::Error, 0, 0}, {3000, T::Error, 0, 0}, {5000, T::NoProgress, 0, 0}}},
        {"the next load is not cleared by the last one's timer",
         {{0, value(2, 2)}, {0, complete}, {1000, normal}, {1000, value(0, 7)}, {2500, value(1, 7)}},
         {{3500, T::Normal, 1, 7}, {60000, T::Normal, 1, 7}}},
        {"no progress at once", {{0, value(1, 2)}, {10, noProgress}}, {{10, T::NoProgress, 1, 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        ScriptedClock clock;
        TaskbarProgress taskbar;
        taskbar.setScheduler(clock.scheduler());
        std::size_t next = 0;
        for (const Shown &expected : c.shown) {
            // The position carries over between checks, so each step is played once. In the case
            // of two errors, the check at 3000 first plays those at 0 and 2000, then finds Error
            // still shown; 2000 + 3000 gives the clearing at 5000.
            for (; next < c.steps.size() && c.steps[next].at <= expected.at; ++next) {
                clock.advanceTo(c.steps[next].at);
                EXPECT_TRUE(c.steps[next].op(taskbar, &window));
            }
            clock.advanceTo(expected.at);
            SCOPED_TRACE(expected.at);
            const TaskbarProgress::Button button = taskbar.button(&window);
            EXPECT_EQ(button.state, expected.state);
            EXPECT_EQ(button.completed, expected.completed);
            EXPECT_EQ(button.total, expected.total);
        }
    }
}

TEST(TaskbarProgress, WithoutAWindowNothingChanges)
{
    ScriptedClock clock;
    TaskbarProgress taskbar;
    taskbar.setScheduler(clock.scheduler());
    for (const Op &op : {value(1, 2), normal, noProgress, paused, error, complete})
        EXPECT_FALSE(op(taskbar, nullptr));
    EXPECT_EQ(clock.pending(), 0u);
    QWidget window;
    EXPECT_EQ(taskbar.button(&window).state, TaskbarProgress::NoProgress);
}

TEST(TaskbarProgress, WorkerReportsAreClearedOnTheUserInterfaceThread)
{
    QWidget window;
    ScriptedClock clock;
    TaskbarProgress taskbar;
    taskbar.setScheduler(clock.scheduler());
    std::thread worker([&] {
        taskbar.SetTaskbarProgressNormal(&window);
        taskbar.SetTaskbarProgressValue(&window, 3, 9);
        taskbar.SetTaskbarProgressError(&window);
    });
    // Joining runs no events, so a call handed over to this thread waits for processEvents below.
    worker.join();
    EXPECT_EQ(taskbar.button(&window).state, TaskbarProgress::Error);
    QCoreApplication::processEvents();
    // Three reports, but the error alone asks for a clearing; stopping here also protects the
    // index below.
    ASSERT_EQ(clock.scheduledOn().size(), 1u);
    EXPECT_EQ(clock.scheduledOn()[0], QThread::currentThread());
    clock.advanceTo(TaskbarProgress::kClearDelayMs);
    EXPECT_EQ(taskbar.button(&window).state, TaskbarProgress::NoProgress);
}

} // namespace
