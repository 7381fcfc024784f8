#pragma once

#include <QByteArray>
#include <QString>

// Replacing a file so that it is never seen half written.
//
// The bytes go to a temporary file in the same folder, are flushed to the disk, and the
// temporary is then renamed over the target. A crash, a full disk or an unwritable
// folder at any step leaves the previous file as it was; a failed save removes its
// temporary. A process killed at any moment between creating its temporary and the
// rename leaves it behind (".<name>.XXXXXX", whole or half written); readers of the
// target never look at it, and the next write() of the same target removes it.
namespace atomicfile {

// True when `path` now holds exactly `bytes`. On failure the previous file is untouched
// and `error` (when given) says what failed. Temporaries of earlier writes of the same
// target whose writer is gone are removed first; a writer holds a lock on its temporary
// until the rename, so one that is still at work keeps it. Callers serialise their
// writes of one target (the review file saves under its own lock).
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Removes the temporaries that writes of `path` left behind when their process died before the
// rename (".<name>.XXXXXX" beside it, whole or half written), those whose writer is gone: a
// temporary still locked belongs to a write at work and stays, as does every file of another
// name. write() and StreamWriter::open() do this too; a program calls it at its start, so that a
// killed save's temporary (as large as the file) does not wait for the next save.
void removeStaleTemporaries(const QString &path);

// The same guarantee for a file written in pieces (a copy of a large file). open()
// makes the temporary, write() appends, commit() flushes, closes and renames it over
// the target; a writer destroyed or aborted before its commit removes its temporary.
// Each step returns false after a failure and keeps the reason: the system's error
// number (error()) and a text naming the step and the target (errorText()).
// One thread at a time.
class StreamWriter {
public:
    explicit StreamWriter(const QString &path);
    ~StreamWriter();
    StreamWriter(const StreamWriter &) = delete;
    StreamWriter &operator=(const StreamWriter &) = delete;

    bool open();
    bool write(const char *data, qint64 size);
    bool commit();
    void abort();

    // The temporary's path while one exists, else empty.
    QString temporaryPath() const;
    int error() const { return m_errno; }
    QString errorText() const { return m_errorText; }

private:
    bool fail(const char *step, int err);

    QString m_path;
    QByteArray m_target;
    QByteArray m_folder;
    QByteArray m_temporary;
    int m_fd = -1;
    int m_errno = 0;
    QString m_errorText;
};

// Failures a test can provoke in the next write() calls (and StreamWriter steps) of
// this process.
enum class Fault {
    None,
    CreateTemporary,  // the temporary cannot be created (as in a read-only folder)
    DiskFullHalfway,  // half the bytes are written, then the disk is full
    KillBeforeRename, // the process dies after the flush, before the rename
    KillWhileWriting, // the process dies with half the bytes written
};
void setFaultForTesting(Fault fault);
// The same for the writes of `path` alone (as the writer names its target: an absolute path,
// its links resolved by the caller), as a full disk under one folder fails them: the writes of
// every other file go on.
void setFaultForTesting(Fault fault, const QString &path);

} // namespace atomicfile
