#include "frames/studylist/dicom_dir_search_job.h"

// Qt
#include <QElapsedTimer>
#include <QMetaObject>
// std
#include <atomic>
#include <deque>
#include <mutex>
// POSIX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Entries the worker gathers before it hands them over, and the longest it keeps them.
constexpr std::size_t kBatchSize = 256;
constexpr qint64 kBatchMs = 20;
} // namespace

struct DicomDirSearchJob::Shared {
    QString location;
    std::unique_ptr<CMyDicomItemEx> search;
    DicomItemList leftovers; // the worker's to free
    std::shared_ptr<void> leftoverRows; // the worker's to let go
    std::atomic<bool> stop {false};
    std::atomic<bool> done {false};

    mutable std::mutex lock;
    // Guarded by lock: the job while it lives (cleared by its destructor before it goes), the
    // inbox, whether the job was told of entries it has not taken yet, the results.
    DicomDirSearchJob *job = nullptr;
    std::deque<std::unique_ptr<CMyDicomItemEx>> inbox;
    bool told = false;
    DicomDirReadCounts counts;
    QStringList errors;

    // Runs call(job) on the job's thread, unless the job is gone by then.
    template<typename F> void tell(F call)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (DicomDirSearchJob *target = job)
            QMetaObject::invokeMethod(target, [target, call] { call(target); }, Qt::QueuedConnection);
    }
};

DicomDirSearchJob::DicomDirSearchJob(const QString &location, const CMyDicomItemEx *search, DicomItemList leftovers,
                                     std::shared_ptr<void> leftoverRows, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->location = location;
    m_shared->leftovers = std::move(leftovers);
    m_shared->leftoverRows = std::move(leftoverRows);
    m_shared->job = this;
    if (search) {
        m_shared->search = std::make_unique<CMyDicomItemEx>();
        m_shared->search->info = search->info;
        m_shared->search->startDate = search->startDate;
        m_shared->search->endDate = search->endDate;
    }
}

DicomDirSearchJob::~DicomDirSearchJob()
{
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->job = nullptr;
    }
    Stop();
    if (m_worker.joinable())
        m_worker.join();
}

void DicomDirSearchJob::Start()
{
    if (m_worker.joinable())
        return;
    std::shared_ptr<Shared> shared = m_shared;
    m_worker = std::thread([shared] {
        // The window comes first: on a busy machine the read waits, not the interface.
        ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 5);
        shared->leftoverRows.reset();
        DicomItemList().swap(shared->leftovers); // the entries and the list's own storage
        DicomDirReader reader;
        reader.SetLocation(shared->location);
        reader.SetStopFlag(&shared->stop);
        // Entries go into the inbox in batches: the lock is taken seldom, so the interface
        // thread seldom meets it taken.
        std::vector<std::unique_ptr<CMyDicomItemEx>> batch;
        QElapsedTimer sinceFlush;
        sinceFlush.start();
        const auto flush = [&shared, &batch, &sinceFlush] {
            sinceFlush.restart();
            if (batch.empty())
                return;
            bool tell = false;
            {
                std::lock_guard<std::mutex> guard(shared->lock);
                for (auto &entry : batch)
                    shared->inbox.push_back(std::move(entry));
                tell = !shared->told;
                shared->told = true;
            }
            batch.clear();
            if (tell)
                shared->tell([](DicomDirSearchJob *job) { emit job->entriesReady(); });
        };
        reader.SetEntrySink([&batch, &sinceFlush, &flush](std::unique_ptr<CMyDicomItemEx> entry) {
            batch.push_back(std::move(entry));
            if (batch.size() >= kBatchSize || sinceFlush.elapsed() >= kBatchMs)
                flush();
        });
        QElapsedTimer sinceReport;
        sinceReport.start();
        reader.SetProgressReporter([&shared, &sinceReport](double fraction) {
            if (sinceReport.elapsed() < 50 && fraction < 1.0)
                return;
            sinceReport.restart();
            shared->tell([fraction](DicomDirSearchJob *job) { emit job->progressed(fraction); });
        });
        reader.LoadDicomDir(shared->search.get());
        flush();
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            shared->counts = reader.GetCounts();
            shared->errors = reader.GetReadErrors();
        }
        shared->done = true;
        shared->tell([](DicomDirSearchJob *job) { emit job->finished(); });
    });
}

void DicomDirSearchJob::Stop()
{
    m_shared->stop = true;
}

bool DicomDirSearchJob::IsStopRequested() const
{
    return m_shared->stop;
}

bool DicomDirSearchJob::IsDone() const
{
    return m_shared->done;
}

std::size_t DicomDirSearchJob::TakeEntries(std::vector<std::unique_ptr<CMyDicomItemEx>> &out, std::size_t most,
                                          bool *busy)
{
    // Never waits for the worker: with the inbox taken, nothing is taken this time.
    std::unique_lock<std::mutex> guard(m_shared->lock, std::try_to_lock);
    if (busy)
        *busy = !guard.owns_lock();
    if (!guard.owns_lock())
        return 0;
    std::size_t moved = 0;
    while (moved < most && !m_shared->inbox.empty()) {
        out.push_back(std::move(m_shared->inbox.front()));
        m_shared->inbox.pop_front();
        ++moved;
    }
    if (m_shared->inbox.empty())
        m_shared->told = false;
    return moved;
}

bool DicomDirSearchJob::HasEntries() const
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return !m_shared->inbox.empty();
}

DicomDirReadCounts DicomDirSearchJob::Counts() const
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->counts;
}

QStringList DicomDirSearchJob::ReadErrors() const
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->errors;
}
