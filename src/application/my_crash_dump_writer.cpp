#include "application/my_crash_dump_writer.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iterator>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include "application/application_log.h"
#include "platform/private_folder.h"

// Everything the crash path touches is static and sized up front: after a fault the heap and any
// lock may be in a broken state, so the handlers only read these buffers and make system calls.
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};
constexpr std::size_t kFolderCapacity = 4096;
constexpr std::size_t kTextCapacity = 256;

struct CrashTexts {
    char folder[kFolderCapacity];
    char name[kTextCapacity];
    char platform[kTextCapacity];
    long utcOffset; // seconds east of UTC when the texts were set
};

// Two slots, so that a setter never rewrites the texts a crashing thread may be reading.
CrashTexts g_texts[2];
int g_nextSlot = 0;
std::atomic<const CrashTexts *> g_current {nullptr};
const CMyCrashDumpWriter *g_writer = nullptr;

struct sigaction g_previousActions[std::size(kFatalSignals)];
std::terminate_handler g_previousTerminate = nullptr;
stack_t g_previousAltStack;
// A stack overflow leaves no stack for the handler: the installing thread gets this one.
alignas(16) char g_altStack[64 * 1024];

std::atomic<pid_t> g_crashingThread {0};
char g_path[kFolderCapacity + 2 * kTextCapacity + 64];
void *g_frames[128];
char g_copyBuffer[4096];

void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

void writeDecimal(int fd, long long value)
{
    char digits[24];
    char *p = digits + sizeof digits;
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value) : value;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        *--p = '-';
    writeAll(fd, p, static_cast<std::size_t>(digits + sizeof digits - p));
}

void writeHex(int fd, std::uintptr_t value)
{
    char digits[2 + 2 * sizeof value];
    digits[0] = '0';
    digits[1] = 'x';
    for (std::size_t i = 0; i < 2 * sizeof value; ++i)
        digits[sizeof digits - 1 - i] = "0123456789abcdef"[(value >> (4 * i)) & 0xF];
    writeAll(fd, digits, sizeof digits);
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGSYS:
        return "SIGSYS";
    default:
        return "";
    }
}

// Appends `text` at `*at`; false when it does not fit (with its NUL) before `end`.
bool append(char *&at, const char *end, const char *text)
{
    const std::size_t n = std::strlen(text);
    if (static_cast<std::size_t>(end - at) <= n)
        return false;
    std::memcpy(at, text, n);
    at += n;
    *at = '\0';
    return true;
}

std::uintptr_t instructionPointer(const void *context)
{
    if (!context)
        return 0;
    const auto *uc = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void copyFile(int fd, const char *path)
{
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    for (;;) {
        const ssize_t n = ::read(in, g_copyBuffer, sizeof g_copyBuffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        writeAll(fd, g_copyBuffer, static_cast<std::size_t>(n));
    }
    ::close(in);
}

struct CrashDetails {
    const char *reason = "";
    int signal = 0;
    const siginfo_t *info = nullptr;
    const void *context = nullptr;
    const char *exceptionType = nullptr;
    const char *exceptionWhat = nullptr;
};

void writeReport(const CrashDetails &details)
{
    const CrashTexts *texts = g_current.load(std::memory_order_acquire);
    if (!texts)
        return;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char time[20];
    CMyCrashDumpWriter::FormatDumpTime(static_cast<std::int64_t>(now.tv_sec) + texts->utcOffset, time);

    char *at = g_path;
    const char *end = g_path + sizeof g_path;
    g_path[0] = '\0';
    if (!append(at, end, texts->folder)
        || !CMyCrashDumpWriter::FormatDumpFileName(at, static_cast<std::size_t>(end - at), texts->name, time,
                                                   texts->platform))
        return;

    // Only in the private folder, and only as a new file: whatever stands at the name (a link
    // above all) is never followed or written through.
    int fd = -1;
    if (texts->folder[0] != '\0') {
        constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        fd = ::open(g_path, kCreate, 0600);
        // Two crashes within a second share a name: the later report takes the name.
        if (fd < 0 && errno == EEXIST && ::unlink(g_path) == 0)
            fd = ::open(g_path, kCreate, 0600);
    }
    if (fd < 0) {
        writeText(STDERR_FILENO, "Failed to create dump file (");
        writeText(STDERR_FILENO, g_path);
        writeText(STDERR_FILENO, ")\n");
        return;
    }
    writeText(fd, "Crash report\nReason: ");
    writeText(fd, details.reason);
    writeText(fd, "\n");
    if (details.signal != 0) {
        writeText(fd, "Signal: ");
        writeDecimal(fd, details.signal);
        writeText(fd, " ");
        writeText(fd, signalName(details.signal));
        writeText(fd, "\n");
    }
    if (details.info) {
        writeText(fd, "Code: ");
        writeDecimal(fd, details.info->si_code);
        // A signal another process sent (kill, abort's raise) carries its sender, not an address.
        if (details.info->si_code > 0) {
            writeText(fd, "\nAddress: ");
            writeHex(fd, reinterpret_cast<std::uintptr_t>(details.info->si_addr));
        } else {
            writeText(fd, "\nSender: ");
            writeDecimal(fd, details.info->si_pid);
        }
        writeText(fd, "\n");
    }
    if (details.exceptionType) {
        writeText(fd, "Exception: ");
        writeText(fd, details.exceptionType);
        writeText(fd, "\n");
    }
    if (details.exceptionWhat) {
        writeText(fd, "What: ");
        writeText(fd, details.exceptionWhat);
        writeText(fd, "\n");
    }
    writeText(fd, "Thread: ");
    writeDecimal(fd, static_cast<long long>(::syscall(SYS_gettid)));
    writeText(fd, "\nTime: ");
    writeText(fd, time);
    writeText(fd, "\n");
    if (const std::uintptr_t pc = instructionPointer(details.context)) {
        writeText(fd, "Instruction: ");
        void *frame = reinterpret_cast<void *>(pc);
        backtrace_symbols_fd(&frame, 1, fd);
    }
    writeText(fd, "Backtrace:\n");
    backtrace_symbols_fd(g_frames, backtrace(g_frames, static_cast<int>(std::size(g_frames))), fd);
    // With the map the addresses can be resolved later (addr2line), even without exported symbols.
    writeText(fd, "Memory map:\n");
    copyFile(fd, "/proc/self/maps");
    ::close(fd);
}

// True for the first thread that crashes. A crash inside the report itself returns false at once;
// another thread crashing meanwhile waits for the first to end the process.
bool enterCrashPath()
{
    const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
    pid_t expected = 0;
    if (g_crashingThread.compare_exchange_strong(expected, self))
        return true;
    if (expected != self) {
        for (int i = 0; i < 100; ++i) {
            timespec pause {0, 100'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    return false;
}

// Inside a handler the signal is blocked, so it arrives (with its default action) when the handler
// returns; a fault also repeats when the faulting instruction runs again.
void endWithDefaultAction(int sig)
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
    ::raise(sig);
}

void onFatalSignal(int sig, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    if (enterCrashPath()) {
        CrashDetails details;
        details.reason = "fatal signal";
        details.signal = sig;
        details.info = info;
        details.context = context;
        writeReport(details);
    }
    endWithDefaultAction(sig);
    errno = savedErrno;
}

[[noreturn]] void onTerminate()
{
    if (enterCrashPath()) {
        CrashDetails details;
        details.reason = "std::terminate";
        if (const std::type_info *type = abi::__cxa_current_exception_type())
            details.exceptionType = type->name();
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception &e) {
                details.exceptionWhat = e.what();
                writeReport(details);
            } catch (...) {
                writeReport(details);
            }
        } else {
            writeReport(details);
        }
    }
    endWithDefaultAction(SIGABRT);
    std::abort();
}

void copyText(char *out, std::size_t capacity, const QByteArray &text, const char *fallback)
{
    const QByteArray &source = static_cast<std::size_t>(text.size()) < capacity ? text : QByteArray(fallback);
    std::memcpy(out, source.constData(), static_cast<std::size_t>(source.size()));
    out[source.size()] = '\0';
}

} // namespace

CMyCrashDumpWriter::CMyCrashDumpWriter(const QString &folder, const QString &name, const QString &platform)
    : m_platform(platform)
{
    m_name = QString(name).replace(u' ', u'_');
    // A report holds the process's memory map and what it was doing: it goes only where no other
    // user can read it or plant a link, never into a shared temporary folder.
    if (!folder.isEmpty()) {
        const QFileInfo where(QDir::cleanPath(folder));
        QString why;
        m_folder = platform::makePrivateFolder(where.absolutePath(), where.fileName(), &why);
        if (m_folder.isEmpty())
            qCWarning(lcApplication) << "No crash report can be written:" << why;
    }
    if (g_writer) {
        qCWarning(lcApplication) << "A crash writer is installed already; this one stays inactive";
        return;
    }
    g_writer = this;
    publish();

    // Load the unwinder and the time zone now: their first use allocates, which the crash path
    // must not.
    void *probe[1];
    backtrace(probe, 1);
    ::tzset();

    stack_t altStack {};
    altStack.ss_sp = g_altStack;
    altStack.ss_size = sizeof g_altStack;
    ::sigaltstack(&altStack, &g_previousAltStack);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction action { };
        action.sa_sigaction = &onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(kFatalSignals[i], &action, &g_previousActions[i]);
    }
    g_previousTerminate = std::set_terminate(&onTerminate);
}

CMyCrashDumpWriter::~CMyCrashDumpWriter()
{
    if (g_writer != this)
        return;
    std::set_terminate(g_previousTerminate);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        ::sigaction(kFatalSignals[i], &g_previousActions[i], nullptr);
    ::sigaltstack(&g_previousAltStack, nullptr);
    g_current.store(nullptr, std::memory_order_release);
    g_writer = nullptr;
}

void CMyCrashDumpWriter::SetName(const QString &name)
{
    m_name = QString(name).replace(u' ', u'_');
    publish();
}

void CMyCrashDumpWriter::SetPlatform(const QString &platform)
{
    m_platform = platform;
    publish();
}

void CMyCrashDumpWriter::publish()
{
    if (g_writer != this)
        return;
    CrashTexts &slot = g_texts[g_nextSlot];
    g_nextSlot ^= 1;
    copyText(slot.folder, sizeof slot.folder, QFile::encodeName(m_folder), "");
    copyText(slot.name, sizeof slot.name, QFile::encodeName(m_name), "");
    copyText(slot.platform, sizeof slot.platform, QFile::encodeName(m_platform), "");
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    slot.utcOffset = local.tm_gmtoff;
    g_current.store(&slot, std::memory_order_release);
}

void CMyCrashDumpWriter::FormatDumpTime(std::int64_t localSeconds, char out[20])
{
    // Civil date from a day count (proleptic Gregorian calendar, days since 1970-01-01).
    std::int64_t days = localSeconds / 86400;
    std::int64_t secondOfDay = localSeconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153; // from March
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);

    const auto put = [](char *at, std::int64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    put(out, year < 0 ? 0 : year % 10000, 4);
    out[4] = '_';
    put(out + 5, month, 2);
    out[7] = '_';
    put(out + 8, day, 2);
    out[10] = '_';
    put(out + 11, secondOfDay / 3600, 2);
    out[13] = '_';
    put(out + 14, secondOfDay / 60 % 60, 2);
    out[16] = '_';
    put(out + 17, secondOfDay % 60, 2);
    out[19] = '\0';
}

bool CMyCrashDumpWriter::FormatDumpFileName(char *out, std::size_t capacity, const char *name, const char *time,
                                            const char *platform)
{
    if (capacity == 0)
        return false;
    out[0] = '\0';
    char *at = out;
    const char *end = out + capacity;
    const bool ok = (name[0] == '\0' && platform[0] == '\0') ? append(at, end, time) && append(at, end, ".dmp")
                                                             : append(at, end, name) && append(at, end, "_")
            && append(at, end, time) && append(at, end, "_") && append(at, end, platform) && append(at, end, ".dmp");
    if (!ok)
        out[0] = '\0';
    return ok;
}
