#include "atomic_file.h"

// std
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

// POSIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Qt
#include <QFile>
#include <QFileInfo>

// Local
#include "platform/exit_deadline.h"

namespace atomicfile {

namespace {

std::atomic<Fault> g_fault {Fault::None};
// The target a fault is limited to (empty: every target), set by tests only.
std::mutex g_faultMutex;
QByteArray g_faultTarget;

// The fault a write of `target` meets.
Fault faultFor(const QByteArray &target)
{
    const Fault fault = g_fault.load();
    if (fault == Fault::None)
        return fault;
    const std::lock_guard<std::mutex> lock(g_faultMutex);
    return g_faultTarget.isEmpty() || g_faultTarget == target ? fault : Fault::None;
}

QString describe(const char *step, const QString &path, int err)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(err)));
}

// Written in pieces, each one reported: a large file on a slow disk takes seconds, and the end of
// the program waits for a write that moves on (platform::ExitWork).
constexpr qsizetype kWritePiece = qsizetype(8) << 20;

bool writeAll(int fd, const char *data, qsizetype size, Fault fault, int *err)
{
    qsizetype limit = size;
    const bool diskFull = fault == Fault::DiskFullHalfway;
    const bool killed = fault == Fault::KillWhileWriting;
    if (diskFull || killed)
        limit = size / 2;
    qsizetype done = 0;
    while (done < limit) {
        const ssize_t n = ::write(fd, data + done, size_t(std::min(limit - done, kWritePiece)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        done += n;
        platform::ExitWork::Progress();
    }
    if (killed)
        ::raise(SIGKILL);
    if (diskFull) {
        *err = ENOSPC;
        return false;
    }
    return true;
}

// Whether a folder entry is a temporary of write() for the target: "." + name + "." and
// the six characters mkstemp adds.
bool isTemporaryOf(const QByteArray &entry, const QByteArray &targetName)
{
    const QByteArray prefix = '.' + targetName + '.';
    if (entry.size() != prefix.size() + 6 || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry.at(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Removes the temporaries that earlier writes of the target left when their process died
// before the rename. A temporary whose lock can be taken has no writer any more; one that
// is locked belongs to a write still at work and stays.
void removeStaleTemporariesIn(const QByteArray &folder, const QByteArray &targetName)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryOf(name, targetName))
            continue;
        // O_NOFOLLOW: a link of that name is no temporary of ours.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The process's file-creation mask, read once before any thread of the program runs. The
// only call that reads it also sets it: setting it to anything for an instant while other
// threads create files (settings, templates, exports) gives their files that mode.
mode_t readProcessUmask()
{
    // The kernel says it without a change where it can.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

const mode_t g_processUmask = readProcessUmask();

// New files get the mode the process would give any new file; a replaced file keeps
// its own mode, so a save never widens or narrows who may read it.
mode_t modeFor(const QByteArray &target)
{
    struct stat st;
    if (::stat(target.constData(), &st) == 0)
        return st.st_mode & 07777;
    return 0666 & ~g_processUmask;
}

void syncFolder(const QByteArray &folder)
{
    // Makes the rename itself durable; a folder that cannot be opened still holds a
    // complete file, only perhaps the old one after a power cut.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        const platform::ExitWork::Waiting flushing;
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void removeStaleTemporaries(const QString &path)
{
    const QFileInfo info(path);
    removeStaleTemporariesIn(QFile::encodeName(info.absolutePath()), QFile::encodeName(info.fileName()));
}

void setFaultForTesting(Fault fault)
{
    setFaultForTesting(fault, QString());
}

void setFaultForTesting(Fault fault, const QString &path)
{
    {
        const std::lock_guard<std::mutex> lock(g_faultMutex);
        g_faultTarget = path.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(path).absoluteFilePath());
    }
    g_fault.store(fault);
}

StreamWriter::StreamWriter(const QString &path)
    : m_path(path)
{
    const QFileInfo info(path);
    m_target = QFile::encodeName(info.absoluteFilePath());
    m_folder = QFile::encodeName(info.absolutePath());
}

StreamWriter::~StreamWriter()
{
    abort();
}

bool StreamWriter::fail(const char *step, int err)
{
    m_errno = err;
    m_errorText = describe(step, m_path, err);
    abort();
    return false;
}

bool StreamWriter::open()
{
    abort();
    const QFileInfo info(m_path);
    removeStaleTemporariesIn(m_folder, QFile::encodeName(info.fileName()));
    if (faultFor(m_target) == Fault::CreateTemporary)
        return fail("cannot create a temporary file for", EACCES);
    QByteArray temporary
        = QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX"));
    m_fd = ::mkstemp(temporary.data());
    if (m_fd < 0)
        return fail("cannot create a temporary file for", errno);
    m_temporary = temporary;
    // Held until the rename: the lock tells a later write that this temporary is in use.
    ::flock(m_fd, LOCK_EX);
    return true;
}

bool StreamWriter::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return fail("cannot write", EBADF);
    int err = 0;
    if (!writeAll(m_fd, data, size, faultFor(m_target), &err))
        return fail("cannot write", err);
    return true;
}

bool StreamWriter::commit()
{
    if (m_fd < 0)
        return fail("cannot flush", EBADF);
    // A replaced file keeps its owner and group: a file shared by a group (often through a
    // link) that came back owned by the last saver's own group was read-only for the next member.
    // The owner is the system's to give (root only); the group is ours to give where we belong to
    // it. A file that would leave its group is not replaced.
    struct stat target;
    struct stat temporary;
    if (::stat(m_target.constData(), &target) == 0 && ::fstat(m_fd, &temporary) == 0
        && (target.st_uid != temporary.st_uid || target.st_gid != temporary.st_gid)
        && ::fchown(m_fd, target.st_uid, target.st_gid) != 0 && target.st_gid != temporary.st_gid
        && ::fchown(m_fd, uid_t(-1), target.st_gid) != 0)
        return fail("cannot keep the group (the file would leave it) of", errno);
    int flushError = 0;
    {
        // The disk takes what it takes; nothing to report meanwhile.
        const platform::ExitWork::Waiting flushing;
        if (::fchmod(m_fd, modeFor(m_target)) != 0 || ::fsync(m_fd) != 0)
            flushError = errno;
    }
    if (flushError != 0)
        return fail("cannot flush", flushError);

    if (faultFor(m_target) == Fault::KillBeforeRename)
        ::raise(SIGKILL);

    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail("cannot replace", errno);
    // Closed only now, so that the lock covers the whole life of the temporary. A close
    // error no longer matters: the data was flushed before the rename.
    ::close(m_fd);
    m_fd = -1;
    m_temporary.clear();
    syncFolder(m_folder);
    return true;
}

void StreamWriter::abort()
{
    if (m_fd < 0)
        return;
    ::unlink(m_temporary.constData());
    ::close(m_fd);
    m_fd = -1;
    m_temporary.clear();
}

QString StreamWriter::temporaryPath() const
{
    return m_fd < 0 ? QString() : QFile::decodeName(m_temporary);
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    StreamWriter writer(path);
    if (writer.open() && writer.write(bytes.constData(), bytes.size()) && writer.commit())
        return true;
    if (error)
        *error = writer.errorText();
    return false;
}

} // namespace atomicfile
