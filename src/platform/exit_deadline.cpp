/*
 * Ends the process when its shutdown stalls or takes too long. Each work registers its description
 * in a shared list guarded by a mutex; Runs(), called on the thread that does the work, ties that
 * thread to the work's report through a thread-local pointer. Progress() and Waiting then count
 * into that report without locking, and do nothing on a thread without one. Once armed, a detached
 * thread samples the reports and stops the process, naming the works still registered.
 */
#include "platform/exit_deadline.h"

// std
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
// POSIX
#include <unistd.h>

namespace platform {

// What a work's thread reports. Shared by the work, the thread that does it and its waits: the
// thread may still report after the work is gone, into a report nobody reads.
struct ExitWorkReport {
    std::atomic<std::uint64_t> moves {0};
    std::atomic<int> waits {0};
};

namespace {

using Clock = std::chrono::steady_clock;

struct Work {
    int id = 0;
    std::string what;
    std::shared_ptr<ExitWorkReport> report; // null until Runs()
    // Value of moves at the previous sample, read and written under g_mutex.
    std::uint64_t lastMoves = 0;
};

constexpr auto kSamplePeriod = std::chrono::milliseconds(100);

std::atomic<bool> g_armed {false};
std::mutex g_mutex;
std::vector<Work> g_work;
int g_nextId = 1;

// The report of the work the calling thread runs.
thread_local std::shared_ptr<ExitWorkReport> t_report;

// Whether any running work moved on since the last look, or waits now.
bool anyProgress()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    bool moved = false;
    for (Work &work : g_work) {
        if (!work.report)
            continue;
        const std::uint64_t moves = work.report->moves.load(std::memory_order_relaxed);
        moved = moved || moves != work.lastMoves || work.report->waits.load(std::memory_order_relaxed) > 0;
        // The loop has no early exit, so each running work's baseline is refreshed; a stale one
        // would count as a new move at the next sample.
        work.lastMoves = moves;
    }
    return moved;
}

void writeAll(const std::string &message)
{
    const char *next = message.data();
    std::size_t left = message.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, next, left);
        if (written <= 0)
            break;
        next += written;
        left -= std::size_t(written);
    }
}

// Leaves through _exit, which runs no static destructors or atexit handlers that a stuck thread
// could block.
[[noreturn]] void strike(const std::string &why)
{
    std::string message = "The program did not end in time and is stopped (" + why + ").\n";
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        // Works that never reached Runs() are listed too.
        for (const Work &work : g_work)
            message += "Not saved: " + work.what + "\n";
    }
    writeAll(message);
    ::_exit(kExitDeadlineStatus);
}

void watch(int ms, int limitMs)
{
    const Clock::time_point armed = Clock::now();
    const auto quiet = std::chrono::milliseconds(ms);
    // The limit is never shorter than the quiet time: ms 5000 with limitMs 3000 gives 5000.
    const auto limit = std::chrono::milliseconds(std::max(ms, limitMs));
    Clock::time_point lastMove = armed;
    for (;;) {
        std::this_thread::sleep_for(std::min<Clock::duration>(kSamplePeriod, quiet));
        const Clock::time_point now = Clock::now();
        if (anyProgress())
            lastMove = now;
        if (now - armed >= limit)
            strike("still at work after " + std::to_string(limit.count()) + " ms");
        // With ms 2000 and a last move seen at 1500 ms, this strikes at about 3500 ms, unless the
        // limit comes first.
        if (now - armed >= quiet && now - lastMove >= quiet)
            strike("nothing moved on for " + std::to_string(quiet.count()) + " ms");
    }
}

} // namespace

void armExitDeadline(int ms, int limitMs)
{
    // The first call wins; later ones leave its times unchanged.
    if (g_armed.exchange(true))
        return;
    try {
        std::thread(watch, ms, limitMs).detach();
    } catch (const std::system_error &) {
        // No thread was started, so a later call may try again.
        g_armed = false;
    }
}

bool isExitDeadlineArmed()
{
    return g_armed;
}

ExitWork::ExitWork(const QString &what)
    : m_report(std::make_shared<ExitWorkReport>())
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    m_id = g_nextId++;
    Work work;
    work.id = m_id;
    work.what = what.toStdString();
    g_work.push_back(std::move(work));
}

ExitWork::~ExitWork()
{
    if (t_report == m_report)
        t_report.reset();
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_work.erase(std::remove_if(g_work.begin(), g_work.end(), [this](const Work &work) { return work.id == m_id; }),
                 g_work.end());
}

void ExitWork::Runs()
{
    t_report = m_report;
    const std::lock_guard<std::mutex> lock(g_mutex);
    for (Work &work : g_work) {
        if (work.id != m_id)
            continue;
        work.report = m_report;
        // Moves counted before this point are not taken for new progress.
        work.lastMoves = m_report->moves.load(std::memory_order_relaxed);
    }
}

void ExitWork::Progress()
{
    if (ExitWorkReport *report = t_report.get())
        report->moves.fetch_add(1, std::memory_order_relaxed);
}

// Keeps its own hold on the report, so the destructor lowers the same counter even if the thread's
// current work has changed or gone.
ExitWork::Waiting::Waiting()
    : m_report(t_report)
{
    if (m_report)
        m_report->waits.fetch_add(1, std::memory_order_relaxed);
}

ExitWork::Waiting::~Waiting()
{
    if (!m_report)
        return;
    // The end of a wait is a move: the quiet time counts from here.
    m_report->moves.fetch_add(1, std::memory_order_relaxed);
    m_report->waits.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace platform
