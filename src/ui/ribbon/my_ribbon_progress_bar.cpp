/*
 * Runs one work procedure on a detached thread and draws a bar whose position is set from outside
 * that thread. The element and the worker share one reference-counted Shared block, so the worker
 * can outlive the element. SetWork fills the block, StartWork hands it to the thread, and the
 * procedure uses it to read the stop flag or ask for a step notice. Notices and the finished
 * signal pass through a relay object onto the thread that constructed the element.
 */
#include "ui/ribbon/my_ribbon_progress_bar.h"

// std
#include <algorithm>
#include <system_error>
#include <thread>
// Qt
#include <QMetaObject>
#include <QThread>
// Local
#include "app/process_objects.h"
#include "platform/message.h"
#include "ui/ribbon/ribbon_drawing.h"

namespace {
std::atomic<bool> g_failNextStart {false};

// Deletes a user-interface object from whichever thread lets go of it last.
struct LaterDeleter {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
} // namespace

struct CMyRibbonProgressBar::Shared : ProgressTask {
    std::atomic<bool> started {false};
    std::atomic<bool> running {false};
    std::atomic<bool> stop {false};
    std::atomic<bool> synchronous {false};
    // Procedure and context are plain members without a lock, which is why SetWork refuses to
    // replace them once started is set.
    WorkProcedure procedure;
    std::unique_ptr<_PROGRESS_TASK_CONTEXT_> context;
    // Lives on the user-interface thread; step notices and the end are queued through it.
    std::unique_ptr<QObject, LaterDeleter> relay;

    bool IsStopRequested() const override { return stop.load(); }

    bool NotifyCompletion() override
    {
        if (!context)
            return false;
        // A copy of the guard: it reads the object's liveness atomically.
        const QPointer<QObject> target = context->NotifyWindow;
        if (target.isNull())
            return false;
        auto deliver = [target] {
            if (target)
                platform::postMessage(target.data(), platform::Message {ProgressStep, 0, 0});
        };
        // A blocking queued call from the relay's own thread would wait for itself forever, so
        // that thread takes the queued path even in synchronous mode.
        const bool sameThread = QThread::currentThread() == relay->thread();
        if (synchronous.load() && !sameThread)
            return QMetaObject::invokeMethod(relay.get(), [target] {
                if (auto *receiver = dynamic_cast<platform::MessageReceiver *>(target.data()))
                    receiver->onMessage(platform::Message {ProgressStep, 0, 0});
            }, Qt::BlockingQueuedConnection);
        // True means only that the call was queued; deliver tests the target again because it may
        // be destroyed before the event loop gets there.
        return QMetaObject::invokeMethod(relay.get(), deliver, Qt::QueuedConnection);
    }
};

CMyRibbonProgressBar::CMyRibbonProgressBar()
    : m_shared(std::make_shared<Shared>())
{
    m_shared->relay.reset(new QObject);
    m_mode = SizeMode::Intermediate;
}

CMyRibbonProgressBar::CMyRibbonProgressBar(int id, int width, int height)
    : CMyRibbonProgressBar()
{
    m_id = id;
    m_width = std::max(0, width);
    m_height = std::max(0, height);
}

CMyRibbonProgressBar::~CMyRibbonProgressBar()
{
    // A worker still running goes on alone with the shared state; it only sees the stop request.
    m_shared->stop = true;
    if (ProcessObjectsExist())
        theGlobal().ForgetProgressBar(this);
}

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonProgressBar::CreateEmpty() const
{
    return std::make_unique<CMyRibbonProgressBar>(m_id, m_width, m_height);
}

void CMyRibbonProgressBar::SetRange(int minimum, int maximum)
{
    // Reversed limits are swapped: SetRange(100, 0) gives 0 to 100. The position is then pulled
    // inside the new range.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    m_pos = std::clamp(m_pos, m_min, m_max);
}

void CMyRibbonProgressBar::SetPos(int position, bool redraw)
{
    m_pos = std::clamp(position, m_min, m_max);
    if (redraw)
        Redraw();
}

void CMyRibbonProgressBar::SetSynchronousNotify(bool send)
{
    m_shared->synchronous = send;
}

bool CMyRibbonProgressBar::SetWork(WorkProcedure procedure, const _PROGRESS_TASK_CONTEXT_ &context)
{
    if (m_shared->started)
        return false;
    m_shared->procedure = std::move(procedure);
    m_shared->context = std::make_unique<_PROGRESS_TASK_CONTEXT_>(context);
    return true;
}

bool CMyRibbonProgressBar::StartWork()
{
    // The exchange tests and sets in one step, so of two calls only the first goes on. The flag
    // stays set after a failed start, so there is no second try.
    if (m_shared->started.exchange(true))
        return false;
    // Set before the thread exists, so a caller polling IsRunning right after StartWork cannot
    // mistake a slow start for the end.
    m_shared->running = true;
    std::shared_ptr<Shared> shared = m_shared;
    QPointer<CMyRibbonProgressBar> self(this);
    try {
        if (g_failNextStart.exchange(false))
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread([shared, self] {
            // An exception leaving a thread's function would end the process, so failures are
            // logged here and the run still reports its end.
            try {
                if (shared->procedure && shared->context)
                    shared->procedure(*shared->context, *shared);
            } catch (const std::exception &e) {
                qWarning("progress work failed: %s", e.what());
            } catch (...) {
                qWarning("progress work failed");
            }
            // Cleared before the signal is queued, so slots of finished() already see IsRunning()
            // as false.
            shared->running = false;
            QMetaObject::invokeMethod(shared->relay.get(), [self] {
                if (self)
                    emit self->finished();
            }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error &e) {
        // Nobody may wait for a worker that never ran.
        qWarning("progress worker not started: %s", e.what());
        m_shared->running = false;
        return false;
    }
    return true;
}

bool CMyRibbonProgressBar::IsStarted() const
{
    return m_shared->started;
}

bool CMyRibbonProgressBar::IsRunning() const
{
    return m_shared->running;
}

bool CMyRibbonProgressBar::IsStopRequested() const
{
    return m_shared->stop;
}

void CMyRibbonProgressBar::RequestStop()
{
    m_shared->stop = true;
}

bool CMyRibbonProgressBar::NotifyCompletion()
{
    return m_shared->NotifyCompletion();
}

void CMyRibbonProgressBar::FailNextThreadStartForTest()
{
    g_failNextStart = true;
}

QSize CMyRibbonProgressBar::GetIntermediateSize(const RibbonMetrics &)
{
    return QSize(m_width, m_height);
}

void CMyRibbonProgressBar::Draw(platform::Graphics &g, const RibbonMetrics &)
{
    if (m_rect.isEmpty())
        return;
    QRect chunk = m_rect;
    const int span = m_max - m_min;
    // The product is taken in 64 bits so that it does not overflow. Range 0 to 200, position 50
    // and a 150 pixel bar give 50 * 150 / 200 = 37 pixels; an empty range gives 0.
    chunk.setWidth(span > 0 ? int(qint64(m_pos - m_min) * m_rect.width() / span) : 0);
    ribbon_draw::DrawProgressBar(g, m_rect, chunk, m_infinite, m_pos, m_min, m_max);
}
