#include "platform/regular_file.h"

// std
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
// POSIX
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
// Local
#include "platform/exit_deadline.h"

namespace platform {

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A read that failed, with its reason where the caller asked for one.
bool failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

void adviseLargeBuffer(char *data, qsizetype size)
{
#ifdef MADV_HUGEPAGE
    constexpr quintptr kLargePage = quintptr(2) << 20;
    if (size < qsizetype(2 * kLargePage))
        return;
    // Only the large pages that lie wholly inside the buffer: the rest may be the allocator's.
    const quintptr begin = (quintptr(data) + kLargePage - 1) & ~(kLargePage - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(kLargePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), size_t(end - begin), MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

std::shared_ptr<const QByteArray> makeLargeText(qsizetype capacity, const std::function<qsizetype(char *)> &fill)
{
    QByteArray text;
    text.resize(std::max<qsizetype>(capacity, 1));
    adviseLargeBuffer(text.data(), text.size());
    const qsizetype used = fill(text.data());
    if (used < 0 || used > capacity)
        return nullptr;
    // Shortened in place: the lines lent out of the text keep pointing into it.
    text.truncate(used);
    return std::make_shared<const QByteArray>(std::move(text));
}

FileKind fileKind(const QString &path, QString *why)
{
    if (path.isEmpty())
        return FileKind::Missing;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // Only "no such file" is nothing there; every other answer is the system refusing to
        // say (a path of more than forty links read as missing lost its records without a word).
        const int err = errno;
        if (err == ENOENT)
            return FileKind::Missing;
        if (why)
            *why = QStringLiteral("%1: %2").arg(path, systemError(err));
        return FileKind::Unreachable;
    }
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(st.st_mode))
        return FileKind::Directory;
    return FileKind::Other;
}

namespace {

// Opens a regular file for reading; -1 with a reason for anything else.
int openRegular(const QString &path, struct stat &st, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return -1;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one forever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(QStringLiteral("%1: %2").arg(path, systemError(errno)));
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(QStringLiteral("%1: %2").arg(path, systemError(err)));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("%1 is not a regular file").arg(path));
    }
    return fd;
}

// Read in pieces, each one reported: a large file on a slow medium takes seconds, and the end
// of the program waits for a read that moves on (ExitWork).
constexpr qsizetype kReadPiece = qsizetype(8) << 20;

// Fills room bytes at data, or fewer at the end of the file: the count read, -1 on a read error.
qsizetype readInto(int fd, char *data, qsizetype room, int &err)
{
    qsizetype done = 0;
    while (done < room) {
        const ssize_t n = ::read(fd, data + done, size_t(std::min(room - done, kReadPiece)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
        ExitWork::Progress();
    }
    return done;
}

// Reads until the end of the file or limit bytes; false on a read error.
bool readUpTo(int fd, qint64 limit, qint64 sizeHint, QByteArray &data, int &err)
{
    data.resize(qsizetype(std::min(sizeHint, limit)));
    adviseLargeBuffer(data.data(), data.size());
    qsizetype done = 0;
    for (;;) {
        if (done == data.size()) {
            if (done >= limit)
                break;
            data.resize(qsizetype(std::min<qint64>(limit, qint64(data.size()) * 2 + 4096)));
        }
        const qsizetype room = data.size() - done;
        const qsizetype n = readInto(fd, data.data() + done, room, err);
        if (n < 0)
            return false;
        done += n;
        if (n < room)
            break;
    }
    data.truncate(done);
    return true;
}

// Opens a regular file of at most maxBytes; -1 with the reason otherwise.
int openWithin(const QString &path, qint64 maxBytes, struct stat &st, QString *error)
{
    const int fd = openRegular(path, st, error);
    if (fd >= 0 && st.st_size > maxBytes) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxBytes);
        return -1;
    }
    return fd;
}

} // namespace

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    const auto fail = [error](const QString &why) { return failed(error, why); };
    struct stat st;
    const int fd = openWithin(path, maxBytes, st, error);
    if (fd < 0)
        return false;
    // The file may grow while it is read: one byte past the limit tells.
    QByteArray data;
    int err = 0;
    const bool ok = readUpTo(fd, maxBytes + 1, st.st_size + 1, data, err);
    ::close(fd);
    if (!ok)
        return fail(QStringLiteral("%1: %2").arg(path, systemError(err)));
    if (data.size() > maxBytes)
        return fail(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxBytes));
    if (bytes)
        *bytes = std::move(data);
    return true;
}

bool readRegularFileText(const QString &path, qint64 maxBytes, std::shared_ptr<const QByteArray> *text, QString *error)
{
    const auto fail = [error](const QString &why) { return failed(error, why); };
    struct stat st;
    const int fd = openWithin(path, maxBytes, st, error);
    if (fd < 0)
        return false;
    // Room for one byte more than the file had: a file that grew while it was read fills it, and
    // is read again the way that grows its buffer.
    const qsizetype room = qsizetype(st.st_size) + 1;
    int err = 0;
    bool grew = false;
    std::shared_ptr<const QByteArray> read = makeLargeText(room, [&](char *data) -> qsizetype {
        const qsizetype done = readInto(fd, data, room, err);
        grew = done == room;
        return done;
    });
    ::close(fd);
    if (!read)
        return fail(QStringLiteral("%1: %2").arg(path, systemError(err)));
    if (grew) {
        QByteArray bytes;
        if (!readRegularFile(path, maxBytes, &bytes, error))
            return false;
        read = std::make_shared<const QByteArray>(std::move(bytes));
    }
    if (text)
        *text = std::move(read);
    return true;
}

bool readRegularFileLines(const QString &path, qint64 maxBytes, qsizetype pieceBytes,
                          const std::function<bool(QByteArrayView)> &each, QString *error)
{
    const auto fail = [error](const QString &why) { return failed(error, why); };
    struct stat st;
    const int fd = openWithin(path, maxBytes, st, error);
    if (fd < 0)
        return false;
    std::vector<char> buffer(size_t(std::max<qsizetype>(pieceBytes, 2)));
    qsizetype kept = 0; // the start of a line whose end is not read yet
    qint64 total = 0, reported = 0;
    for (;;) {
        if (kept == qsizetype(buffer.size()))
            buffer.resize(buffer.size() * 2); // a line longer than the buffer
        const ssize_t n = ::read(fd, buffer.data() + kept, buffer.size() - size_t(kept));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return fail(QStringLiteral("%1: %2").arg(path, systemError(err)));
        }
        if (n == 0) {
            ::close(fd);
            if (kept > 0)
                each(QByteArrayView(buffer.data(), kept));
            return true;
        }
        // The file may grow while it is read: one byte past the limit tells.
        total += n;
        if (total > maxBytes) {
            ::close(fd);
            return fail(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxBytes));
        }
        if (total - reported >= kReadPiece) {
            reported = total;
            ExitWork::Progress();
        }
        const qsizetype end = kept + qsizetype(n);
        const void *newline = ::memrchr(buffer.data() + kept, '\n', size_t(n));
        if (!newline) {
            kept = end;
            continue;
        }
        const qsizetype whole = static_cast<const char *>(newline) - buffer.data() + 1;
        if (!each(QByteArrayView(buffer.data(), whole))) {
            ::close(fd);
            return true;
        }
        kept = end - whole;
        if (kept > 0)
            std::memmove(buffer.data(), buffer.data() + whole, size_t(kept));
    }
}

bool readFilePrefix(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    struct stat st;
    const int fd = openRegular(path, st, nullptr);
    if (fd < 0)
        return false;
    QByteArray data;
    int err = 0;
    const bool ok = readUpTo(fd, maxBytes, maxBytes, data, err);
    ::close(fd);
    if (ok && bytes)
        *bytes = std::move(data);
    return ok;
}

bool isRegularFileInside(const QString &path, const QString &folder)
{
    if (fileKind(path) != FileKind::Regular)
        return false;
    const QString file = QFileInfo(path).canonicalFilePath();
    QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty())
        return false;
    if (!root.endsWith(u'/'))
        root += u'/';
    return file.startsWith(root);
}

FileStamp fileStampOf(const QByteArray &nativePath)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(nativePath.constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mode = st.st_mode;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

FileStamp fileStampOf(const QString &path)
{
    return fileStampOf(QFile::encodeName(path));
}

} // namespace platform
