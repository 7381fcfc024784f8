#include "model/user_interface_thread.h"

// std
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
// Qt
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace {

using Clock = std::chrono::steady_clock;

// How long either side keeps looking for the other before it sleeps: longer than the gaps
// between the crossings of one small file, short beside the decoding of a large one.
constexpr auto kSpin = std::chrono::microseconds(300);
// Events are handled at least this often while steps keep coming (a display frame).
constexpr qint64 kEventIntervalMs = 15;

struct Step {
    const std::function<void()> *work = nullptr;
    std::exception_ptr error;
    std::atomic<bool> done {false};
};

// The steps waiting for the user-interface thread while a RunUiStepsUntil is under way.
struct Channel {
    std::mutex mutex;
    std::deque<std::shared_ptr<Step>> steps;
    std::atomic<int> queued {0};
    std::atomic<int> pumps {0};
    // The pumping thread is about to sleep in its event loop: a new step must wake it.
    std::atomic<bool> sleeping {false};
    // Told of each new step, for a wait that must not miss the first one.
    std::condition_variable arrived;
};

Channel &channel()
{
    static Channel instance;
    return instance;
}

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

// Runs every queued step; true when there was one. User-interface thread only.
bool drain()
{
    Channel &c = channel();
    bool ran = false;
    for (;;) {
        std::shared_ptr<Step> step;
        {
            const std::lock_guard<std::mutex> lock(c.mutex);
            if (c.steps.empty())
                break;
            step = std::move(c.steps.front());
            c.steps.pop_front();
        }
        c.queued.fetch_sub(1);
        try {
            (*step->work)();
        } catch (...) {
            step->error = std::current_exception();
        }
        // Our reference keeps the flag alive until the waiter has been told.
        step->done.store(true, std::memory_order_release);
        step->done.notify_one();
        ran = true;
    }
    return ran;
}

void postDrain()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { drain(); }, Qt::QueuedConnection);
}

// The old way, for threads that hand over while nobody pumps: a blocking posted event.
void runBlocking(const std::function<void()> &step)
{
    // The exception must not cross the event loop: carry it back and throw it here.
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                step();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

} // namespace

bool IsUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void RunOnUiThread(const std::function<void()> &step)
{
    if (IsUiThread()) {
        step();
        return;
    }
    Channel &c = channel();
    if (c.pumps.load() == 0) {
        runBlocking(step);
        return;
    }
    auto handed = std::make_shared<Step>();
    handed->work = &step;
    {
        const std::lock_guard<std::mutex> lock(c.mutex);
        c.steps.push_back(handed);
        c.queued.fetch_add(1);
    }
    c.arrived.notify_one();
    bool posted = false;
    if (c.sleeping.load()) {
        postDrain();
        posted = true;
    }
    const Clock::time_point until = Clock::now() + kSpin;
    for (unsigned turn = 1; !handed->done.load(std::memory_order_acquire); ++turn) {
        // Reading the clock costs more than a turn of the loop.
        if (turn % 64 != 0 || Clock::now() < until) {
            relax();
            continue;
        }
        // The pump is busy or gone, or the thread waits elsewhere: the posted event reaches
        // whichever event loop runs.
        if (!posted)
            postDrain();
        handed->done.wait(false, std::memory_order_acquire);
    }
    if (handed->error)
        std::rethrow_exception(handed->error);
}

void RunUiStepsUntil(const std::function<bool()> &finished)
{
    Channel &c = channel();
    c.pumps.fetch_add(1);
    struct Leave {
        Channel &c;
        ~Leave()
        {
            c.sleeping.store(false);
            c.pumps.fetch_sub(1);
            // A step queued as we left runs from the event loop.
            if (c.queued.load() > 0)
                postDrain();
        }
    } leave {c};
    // The sleep below ends at the next event; this one comes at least every few milliseconds, so
    // a `finished` that turns true without an event is seen soon.
    QTimer wake;
    wake.start(10);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // A worker that has just started usually hands over its first steps within a display frame.
    // Until this wait's first round of events they are waited for, so that the round paints
    // what they bring (at the start of the program: the first image) instead of making them
    // wait behind every window's paint.
    bool eventsHandled = false;
    while (!finished()) {
        if (drain()) {
            if (sinceEvents.elapsed() >= kEventIntervalMs) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                sinceEvents.restart();
                eventsHandled = true;
            }
            continue;
        }
        if (!eventsHandled && sinceEvents.elapsed() < kEventIntervalMs) {
            {
                std::unique_lock<std::mutex> lock(c.mutex);
                c.arrived.wait_for(lock, std::chrono::milliseconds(1), [&c] { return !c.steps.empty(); });
            }
            // A worker's notices and its end come as queued calls: they are taken between the
            // steps, the windows' paints are not.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            continue;
        }
        // Nothing queued: the next step of a small file follows at once.
        const Clock::time_point until = Clock::now() + kSpin;
        for (unsigned turn = 1; c.queued.load() == 0 && (turn % 64 != 0 || (Clock::now() < until && !finished()));
             ++turn)
            relax();
        if (c.queued.load() > 0)
            continue;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        sinceEvents.restart();
        eventsHandled = true;
        c.sleeping.store(true);
        if (c.queued.load() == 0 && !finished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        c.sleeping.store(false);
    }
    drain();
}
