#include "atomic_file.h"

// std
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

// POSIX
#include <fcntl.h>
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
    if (diskFull)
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
    if (diskFull) {
        *err = ENOSPC;
        return false;
    }
    return true;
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

    int fd = -1;
    if (g_fault.load() == Fault::CreateTemporary)
        return fail("cannot create a temporary file for", EACCES, false);
    fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return fail("cannot create a temporary file for", errno, false);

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
    if (::close(fd) != 0)
        return fail("cannot close", errno, true);

    if (g_fault.load() == Fault::KillBeforeRename)
        ::raise(SIGKILL);

    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail("cannot replace", errno, true);
    syncFolder(folder);
    return true;
}

} // namespace atomicfile
