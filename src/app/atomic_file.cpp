#include "atomic_file.h"

// std
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

// POSIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Qt
#include <QFile>
#include <QFileInfo>

namespace atomicfile {

namespace {

std::atomic<Fault> g_fault{Fault::None};

QString describe(const char *step, const QString &path, int err)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(err)));
}

bool writeAll(int fd, const char *data, qsizetype size, int *err)
{
    qsizetype limit = size;
    const bool diskFull = g_fault.load() == Fault::DiskFullHalfway;
    const bool killed = g_fault.load() == Fault::KillWhileWriting;
    if (diskFull || killed)
        limit = size / 2;
    qsizetype done = 0;
    while (done < limit) {
        const ssize_t n = ::write(fd, data + done, size_t(limit - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        done += n;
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
void removeStaleTemporaries(const QByteArray &folder, const QByteArray &targetName)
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

// New files get the mode the process would give any new file; a replaced file keeps
// its own mode, so a save never widens or narrows who may read it.
mode_t modeFor(const QByteArray &target)
{
    struct stat st;
    if (::stat(target.constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const QByteArray &folder)
{
    // Makes the rename itself durable; a folder that cannot be opened still holds a
    // complete file, only perhaps the old one after a power cut.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void setFaultForTesting(Fault fault)
{
    g_fault.store(fault);
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX"));

    auto fail = [&](const char *step, int err, bool removeTemporary) {
        if (removeTemporary)
            ::unlink(temporary.constData());
        if (error)
            *error = describe(step, path, err);
        return false;
    };

    removeStaleTemporaries(folder, QFile::encodeName(info.fileName()));

    int fd = -1;
    if (g_fault.load() == Fault::CreateTemporary)
        return fail("cannot create a temporary file for", EACCES, false);
    fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return fail("cannot create a temporary file for", errno, false);
    // Held until the rename: the lock tells a later write that this temporary is in use.
    ::flock(fd, LOCK_EX);

    int err = 0;
    if (!writeAll(fd, bytes.constData(), bytes.size(), &err)) {
        ::close(fd);
        return fail("cannot write", err, true);
    }
    if (::fchmod(fd, modeFor(target)) != 0 || ::fsync(fd) != 0) {
        err = errno;
        ::close(fd);
        return fail("cannot flush", err, true);
    }

    if (g_fault.load() == Fault::KillBeforeRename)
        ::raise(SIGKILL);

    if (::rename(temporary.constData(), target.constData()) != 0) {
        err = errno;
        ::close(fd);
        return fail("cannot replace", err, true);
    }
    // Closed only now, so that the lock covers the whole life of the temporary. A close
    // error no longer matters: the data was flushed before the rename.
    ::close(fd);
    syncFolder(folder);
    return true;
}

} // namespace atomicfile
