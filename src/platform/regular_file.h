#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

// POSIX
#include <sys/stat.h>
#include <sys/types.h>
#include <ctime>

// Opening files that come from outside the program (media, configuration copies) safely.
// A name may lead, through links, to a FIFO (an open that never returns), a device such
// as /dev/zero (a read that never ends) or a file far outside the folder it was found in.
// These helpers look at what a path leads to after every link is resolved, before anything
// is opened.
namespace platform {

enum class FileKind {
    Missing, // nothing there (no such file, or a link that leads to none)
    Regular,
    Directory,
    Other, // FIFO, socket, device
    // The system does not say what is there: too many levels of links, no permission to look
    // into a folder on the way, a folder on the way that is a file, a name too long. Whatever
    // lies there is not "missing": a reader must not take it for an empty file, nor a writer
    // for a place it may fill.
    Unreachable,
};

// What the path leads to after every link is followed. `why` (when given) says why an
// Unreachable path cannot be reached.
FileKind fileKind(const QString &path, QString *why = nullptr);

// Reads a whole regular file of at most maxBytes. False, with a reason in *error, for a
// missing file, anything but a regular file, a file over the limit or a read error; the
// open never blocks, and no more than maxBytes + 1 bytes are ever read.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error = nullptr);

// The first bytes of a regular file, at most maxBytes; false for anything else. The open
// never blocks.
bool readFilePrefix(const QString &path, qint64 maxBytes, QByteArray *bytes);

// One version of a file on disk. Nanosecond times plus size, inode and device tell a rewrite in
// place as well as an atomic replacement. Nothing behind the path (or no permission to look):
// a stamp that does not exist.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    mode_t mode = 0;
    timespec modified {};
    timespec changed {};

    bool isRegular() const { return exists && S_ISREG(mode); }
    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
            && mode == other.mode && modified.tv_sec == other.modified.tv_sec
            && modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec
            && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// Asks that a buffer of several megabytes, about to be filled, be given large pages where the
// system gives them on request. The C library does so for its large blocks when told to
// (glibc.malloc.hugetlb=1, which run.sh sets); a viewer started without it read a review file of
// fifty megabytes with some 12,800 page faults, and with this advice some 540. Only advice:
// nothing changes where the system does not take it.
void adviseLargeBuffer(char *data, qsizetype size);

// A text of at most `capacity` bytes, filled by `fill` (which returns how many it wrote, or -1:
// then null), that keeps the memory it was written in, so that views into it stay valid while
// the text lives.
std::shared_ptr<const QByteArray> makeLargeText(qsizetype capacity, const std::function<qsizetype(char *)> &fill);

// readRegularFile() into makeLargeText().
bool readRegularFileText(const QString &path, qint64 maxBytes, std::shared_ptr<const QByteArray> *text,
                         QString *error = nullptr);

// Reads a regular file of at most maxBytes in runs of whole lines, each handed to `each` as it
// comes, from one buffer of about `pieceBytes` reused throughout (grown only for a line longer
// than it): each run ends with '\n' but the file's last, and the runs in turn are the file. A
// text read this way is never held whole: the copy of a large file into fresh memory costs more
// than the read. `each` returning false ends the read, which is no failure. False, with a reason
// in *error, as readRegularFile().
bool readRegularFileLines(const QString &path, qint64 maxBytes, qsizetype pieceBytes,
                          const std::function<bool(QByteArrayView)> &each, QString *error = nullptr);

// The stamp of what the path leads to after every link is followed.
FileStamp fileStampOf(const QByteArray &nativePath);
FileStamp fileStampOf(const QString &path);

// True when path, with every link resolved, is a regular file inside folder (also with its
// links resolved), at any depth. A file reached through a link that leads out of the
// folder is not inside it.
bool isRegularFileInside(const QString &path, const QString &folder);

} // namespace platform
