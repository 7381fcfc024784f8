#include "platform/exit_deadline.h"

// std
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
// POSIX
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// What a thread has done so far: its CPU time, the bytes it has read and written, and whether
// it waits for the disk now.
struct ThreadProgress {
    std::int64_t cpuNs = 0;
    std::int64_t ioBytes = 0;
    bool onDisk = false;
};

struct Work {
    int id = 0;
    std::string what;
    pid_t thread = 0; // 0 until Runs()
    clockid_t cpuClock {};
    bool hasCpuClock = false;
    ThreadProgress last;
};

// A thread that is only polling (a lock file read every few milliseconds) moves less than this
// between two samples; a save that parses, copies or writes moves far more.
constexpr std::int64_t kCpuStepNs = 2'000'000;
constexpr std::int64_t kIoStepBytes = 64 * 1024;
constexpr auto kSamplePeriod = std::chrono::milliseconds(100);

std::atomic<bool> g_armed {false};
std::mutex g_mutex;
std::vector<Work> g_work;
int g_nextId = 1;

std::int64_t readNumberAfter(const char *text, const char *key)
{
    const char *at = std::strstr(text, key);
    return at ? std::strtoll(at + std::strlen(key), nullptr, 10) : 0;
}

// A small file of /proc, read whole; empty when it cannot be read.
std::string readProcFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[1024];
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    return got > 0 ? std::string(buffer, std::size_t(got)) : std::string();
}

ThreadProgress sample(const Work &work)
{
    ThreadProgress now;
    timespec cpu {};
    if (work.hasCpuClock && ::clock_gettime(work.cpuClock, &cpu) == 0)
        now.cpuNs = std::int64_t(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec;
    const std::string task = "/proc/self/task/" + std::to_string(work.thread);
    const std::string io = readProcFile(task + "/io");
    now.ioBytes = readNumberAfter(io.c_str(), "rchar: ") + readNumberAfter(io.c_str(), "wchar: ");
    // The state follows the name in parentheses, which may itself hold any character.
    const std::string stat = readProcFile(task + "/stat");
    const std::size_t close = stat.rfind(')');
    now.onDisk = close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'D';
    return now;
}

// Whether any running work moved on since the last sample.
bool anyProgress()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    bool moved = false;
    for (Work &work : g_work) {
        if (!work.thread)
            continue;
        const ThreadProgress now = sample(work);
        moved = moved || now.onDisk || now.cpuNs - work.last.cpuNs >= kCpuStepNs
            || now.ioBytes - work.last.ioBytes >= kIoStepBytes;
        work.last = now;
    }
    return moved;
}

[[noreturn]] void strike()
{
    std::string message = "The program did not end in time and is stopped.\n";
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        for (const Work &work : g_work)
            message += "Not saved: " + work.what + "\n";
    }
    const char *next = message.data();
    std::size_t left = message.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, next, left);
        if (written <= 0)
            break;
        next += written;
        left -= std::size_t(written);
    }
    ::_exit(kExitDeadlineStatus);
}

void watch(int ms, int limitMs)
{
    const Clock::time_point armed = Clock::now();
    const auto quiet = std::chrono::milliseconds(ms);
    const auto limit = std::chrono::milliseconds(std::max(ms, limitMs));
    Clock::time_point lastMove = armed;
    for (;;) {
        std::this_thread::sleep_for(std::min<Clock::duration>(kSamplePeriod, quiet));
        const Clock::time_point now = Clock::now();
        if (anyProgress())
            lastMove = now;
        if (now - armed >= limit || (now - armed >= quiet && now - lastMove >= quiet))
            strike();
    }
}

} // namespace

void armExitDeadline(int ms, int limitMs)
{
    if (g_armed.exchange(true))
        return;
    try {
        std::thread(watch, ms, limitMs).detach();
    } catch (const std::system_error &) {
        g_armed = false;
    }
}

bool isExitDeadlineArmed()
{
    return g_armed;
}

ExitWork::ExitWork(const QString &what)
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
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_work.erase(std::remove_if(g_work.begin(), g_work.end(), [this](const Work &work) { return work.id == m_id; }),
                 g_work.end());
}

void ExitWork::Runs()
{
    clockid_t clock {};
    const bool hasClock = ::pthread_getcpuclockid(::pthread_self(), &clock) == 0;
    const std::lock_guard<std::mutex> lock(g_mutex);
    for (Work &work : g_work) {
        if (work.id != m_id)
            continue;
        work.thread = ::gettid();
        work.cpuClock = clock;
        work.hasCpuClock = hasClock;
        work.last = sample(work);
    }
}

} // namespace platform
