#include <gtest/gtest.h>

// std
#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>
// Qt
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "model/user_interface_thread.h"

namespace {

// A worker that hands `count` steps over, each noting its number and thread; the fourth throws.
struct Worker {
    explicit Worker(int count)
    {
        thread = std::thread([this, count] {
            for (int i = 0; i < count; ++i) {
                try {
                    RunOnUiThread([&] {
                        order.push_back(i);
                        onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
                        if (i == 3)
                            throw std::runtime_error("step 3");
                    });
                } catch (const std::runtime_error &) {
                    ++caught;
                }
            }
            done = true;
        });
    }
    ~Worker()
    {
        if (thread.joinable())
            thread.join();
    }

    std::vector<int> order;
    bool onUiThread = true;
    int caught = 0;
    std::atomic<bool> done = false;
    std::thread thread;
};

std::vector<int> upTo(int count)
{
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(i);
    return numbers;
}

} // namespace

TEST(UiStepHandOver, StepsRunOnTheInterfaceThreadInOrderWithTheirErrorsCarriedBack)
{
    // Through the load's wait, and through a plain event loop (nobody pumping).
    for (const bool pumped : {true, false}) {
        SCOPED_TRACE(pumped ? "pumped" : "event loop");
        Worker worker(500);
        if (pumped) {
            RunUiStepsUntil([&] { return worker.done.load(); });
        } else {
            while (!worker.done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        worker.thread.join();
        EXPECT_EQ(worker.order, upTo(500));
        EXPECT_TRUE(worker.onUiThread);
        EXPECT_EQ(worker.caught, 1);
    }
}

TEST(UiStepHandOver, EventsGoOnWhileStepsKeepComing)
{
    // A worker that never stops handing steps over until a timer of this thread has fired. The
    // timer starts with the first step, so that it runs out while steps keep coming however late
    // a busy machine lets the worker start.
    std::atomic<bool> fired = false;
    std::atomic<bool> ended = false;
    std::atomic<int> steps = 0;
    std::thread worker([&] {
        while (!fired)
            RunOnUiThread([&] {
                if (steps++ == 0)
                    QTimer::singleShot(20, [&] { fired = true; });
            });
        ended = true;
    });
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(5000);
    RunUiStepsUntil([&] { return ended.load() || !guard.isActive(); });
    EXPECT_TRUE(fired);
    EXPECT_GT(steps.load(), 0);
    // Never blocked on the worker while it may still hand a step over.
    fired = true;
    RunUiStepsUntil([&] { return ended.load(); });
    worker.join();
}

TEST(UiStepHandOver, AWorkersFirstStepsAndItsEndComeBeforeTheFirstRoundOfEvents)
{
    // A paint that is due when the load starts, and a worker that reads a little before it hands
    // its steps over and ends by a queued call, as a load's progress does: the steps and the end
    // are waited for during a display frame before the paint, so that the paint shows what they
    // bring. How soon a busy machine runs the worker is not ours to say, so the test holds the
    // wait to what it promises whatever the timing: the paint comes after every step and the end,
    // or not before a frame has passed.
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::milliseconds(15);
    struct Paint : QObject {
        std::vector<int> *log = nullptr;
        Clock::time_point ranAt;
        bool event(QEvent *event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            ranAt = Clock::now();
            log->push_back(-1);
            return true;
        }
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<int> log;
        Paint paint;
        paint.log = &log;
        QCoreApplication::postEvent(&paint, new QEvent(QEvent::User));
        bool over = false;
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            for (int i = 0; i < 3; ++i)
                RunOnUiThread([&log, i] { log.push_back(i); });
            QMetaObject::invokeMethod(qApp, [&over, &log] { over = true; log.push_back(3); }, Qt::QueuedConnection);
        });
        const Clock::time_point started = Clock::now();
        RunUiStepsUntil([&] { return over; });
        worker.join();
        // The paint is not lost: the next round of events takes it.
        QCoreApplication::sendPostedEvents(&paint, QEvent::User);
        ASSERT_EQ(std::count(log.begin(), log.end(), -1), 1);
        std::vector<int> work = log;
        std::erase(work, -1);
        EXPECT_EQ(work, upTo(4));
        if (log.back() != -1) {
            EXPECT_GE(paint.ranAt - started, kFrame) << "the paint came before the steps within the first frame";
        }
    }
}

TEST(UiStepHandOver, AStepRunsWhileTheInterfaceThreadWaitsInAnotherEventLoop)
{
    // The wait is under way, but the thread sits in a dialog's loop when the step comes: the
    // step must run there, or worker and dialog would wait for each other.
    std::atomic<bool> nested = false;
    std::atomic<bool> done = false;
    bool ranInNestedLoop = false;
    QEventLoop *dialog = nullptr;
    std::thread worker([&] {
        while (!nested)
            std::this_thread::yield();
        RunOnUiThread([&] {
            ranInNestedLoop = dialog != nullptr;
            if (dialog)
                dialog->quit();
        });
        done = true;
    });
    QTimer::singleShot(0, [&] {
        QEventLoop loop;
        dialog = &loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        nested = true;
        loop.exec();
        dialog = nullptr;
    });
    RunUiStepsUntil([&] { return done.load(); });
    worker.join();
    EXPECT_TRUE(ranInNestedLoop);
}
