#pragma once

// Qt
#include <QObject>
#include <QString>
#include <QStringList>
// std
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace atomicfile {
class StreamWriter;
}

// One image of a copy to a folder.
struct ImageCopyItem {
    enum class Action {
        Copy,      // no file of that name in the destination yet
        Replace,   // a different file is there
        Identical, // the same bytes are there already: nothing to do
        Keep,      // a different file is there and stays
    };
    QString source;
    QString target;
    qint64 size = 0;
    Action action = Action::Copy;
};

// What copying the images of a medium into a folder would do.
struct ImageCopyPlan {
    enum class Status {
        Ok,
        RunningPath, // the folder is the medium's root, inside it or above it
        Nothing,     // no file to copy
    };
    Status status = Status::Nothing;
    QString folder; // the destination, links resolved
    std::vector<ImageCopyItem> items;

    int count(ImageCopyItem::Action action) const;
    // Bytes the copy writes: the sources of Copy and Replace items (a replaced file stays
    // until its copy is complete, so it frees nothing first).
    qint64 bytesToWrite() const;
    // "No" to replacing: every Replace item becomes Keep.
    void keepExisting();
};

// Each file goes to the folder under its path relative to the medium's root (a file
// outside the root under its name alone); files that resolve to the same file are taken
// once. A file already at its target is compared byte by byte. Reads only.
ImageCopyPlan PlanImageCopy(const QStringList &files, const QString &mediaRoot, const QString &folder);

// What a copy did.
struct ImageCopyResult {
    int total = 0;        // images of the plan
    int copied = 0;       // written by this run
    int alreadyThere = 0; // identical files found at their targets
    int kept = 0;         // differing files left in place
    int failed = 0;       // copies that failed, and those not tried after a stop
    bool cancelled = false;
    bool stopped = false; // the destination could take no more (full, quota, read-only ...)
    QString firstFailure; // what went wrong first, naming the file
    // Every image of the plan is at its target.
    bool isComplete() const { return copied + alreadyThere == total; }
};

// Copies the Copy and Replace items of a plan on a worker thread. Each file is written to
// a temporary beside its target, flushed, closed and renamed over the target, so the
// destination only ever holds whole files; a failure or a cancel removes the temporary.
// A source that cannot be read is skipped; a destination that cannot be written stops the
// run. Cancel stops within the file being copied.
//
// Lives on the user-interface thread; progress() and finished() arrive there as queued
// calls. Destroying a running job cancels it and waits for the worker.
class ImageCopyJob : public QObject {
    Q_OBJECT
public:
    explicit ImageCopyJob(std::vector<ImageCopyItem> items, QObject *parent = nullptr);
    ~ImageCopyJob() override;

    // The number of files the worker copies.
    int fileCount() const { return int(m_work.size()); }
    // Starts the worker; once.
    void start();
    // Any thread.
    void cancel();
    bool isCancelRequested() const { return m_cancel.load(); }
    bool isFinished() const { return m_finished; }
    // Valid once finished() has arrived; without work, at once.
    ImageCopyResult result() const;

signals:
    // The worker begins file `current` (1-based) of `total`.
    void progress(int current, int total);
    void finished();

protected:
    // Writes one piece of file `index` (0-based among the copied files) through the
    // writer: 0, or the system's error number. Runs on the worker thread.
    virtual int writePiece(atomicfile::StreamWriter &writer, int index, const char *data, qint64 size);

private:
    enum class Outcome { Copied, SourceFailed, TargetFailed, Cancelled };
    void run();
    Outcome copyOne(int index, const ImageCopyItem &item, QString *failure);

    std::vector<ImageCopyItem> m_work;
    ImageCopyResult m_base; // counts of the items that need no copy
    mutable std::mutex m_resultLock;
    ImageCopyResult m_result;
    std::atomic<bool> m_cancel {false};
    bool m_finished = false;
    std::thread m_worker;
};
