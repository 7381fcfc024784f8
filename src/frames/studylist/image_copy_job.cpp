/*
 * Plans the copy of a medium's files into a folder and carries it out on a worker thread.
 * PlanImageCopy gives every source a target and picks its action by comparing contents.
 * ImageCopyJob then only counts the items that need no copy and queues the rest, which run()
 * passes one by one to copyOne(). The worker keeps its own tally and publishes it under a lock
 * before it queues finished(), while the cancel flag is polled between files and between pieces.
 */
#include "frames/studylist/image_copy_job.h"

// std
#include <cerrno>
#include <filesystem>
// POSIX
#include <fcntl.h>
#include <unistd.h>
// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
// Local
#include "app/atomic_file.h"
#include "app/utilities.h"
#include "frames/studylist/study_list_files.h"
#include "platform/regular_file.h"
#include "platform/volume_service.h"

namespace {

// 1,048,576 bytes, the unit of both comparing and copying; a cancel is noticed between two pieces,
// so a larger value would delay it.
constexpr qint64 kPieceSize = 1 << 20;

QString systemText(int err)
{
    return GetSystemErrorText(err);
}

QString canonicalFolder(const QString &folder)
{
    // canonicalFilePath() is empty for a folder that does not exist; the cleaned absolute path
    // then stands in, with links unresolved.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

// Whether two files hold the same bytes; false when either cannot be read.
bool sameContent(const QString &a, const QString &b)
{
    if (platform::fileKind(a) != platform::FileKind::Regular || platform::fileKind(b) != platform::FileKind::Regular)
        return false;
    QFile first(a);
    QFile second(b);
    // Differing sizes settle the matter before any content is read.
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    while (!first.atEnd()) {
        const QByteArray x = first.read(kPieceSize);
        const QByteArray y = second.read(kPieceSize);
        // An empty read before the end means a read error and counts as different, so the plan
        // says Replace rather than trusting an unread file as Identical.
        if (x.isEmpty() || x != y)
            return false;
    }
    return second.atEnd();
}

// The target's path below the folder: the file's path relative to the root, or its name
// when it lies outside the root.
QString relativeTarget(const QString &file, const QString &root)
{
    const QString cleanFile = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const QString cleanRoot = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    // With root /m/cd, /m/cd/DCM/1/a gives DCM/1/a, while /other/a gives just a. The root itself
    // is excluded because its relative path would be no file name.
    if (!root.isEmpty() && cleanFile != cleanRoot && platform::isPathAtOrBelow(cleanFile, cleanRoot))
        return QDir(cleanRoot).relativeFilePath(cleanFile);
    return QFileInfo(file).fileName();
}

} // namespace

int ImageCopyPlan::count(ImageCopyItem::Action action) const
{
    int count = 0;
    for (const ImageCopyItem &item : items)
        count += item.action == action ? 1 : 0;
    return count;
}

qint64 ImageCopyPlan::bytesToWrite() const
{
    qint64 bytes = 0;
    for (const ImageCopyItem &item : items)
        if (item.action == ImageCopyItem::Action::Copy || item.action == ImageCopyItem::Action::Replace)
            bytes += item.size;
    return bytes;
}

// Has to be called before the items go to an ImageCopyJob, whose constructor sorts them by action
// once and for all.
void ImageCopyPlan::keepExisting()
{
    for (ImageCopyItem &item : items)
        if (item.action == ImageCopyItem::Action::Replace)
            item.action = ImageCopyItem::Action::Keep;
}

ImageCopyPlan PlanImageCopy(const QStringList &files, const QString &mediaRoot, const QString &folder)
{
    ImageCopyPlan plan;
    plan.folder = canonicalFolder(folder);
    const QString root = canonicalFolder(mediaRoot);
    // Both directions are tested, since a destination inside the medium and one that contains it
    // are equally refused; the plan then goes back without items.
    if (folder.isEmpty() || platform::isPathAtOrBelow(plan.folder, root)
        || platform::isPathAtOrBelow(root, plan.folder)) {
        plan.status = ImageCopyPlan::Status::RunningPath;
        return plan;
    }
    QSet<QString> targets;
    for (const QString &source : UniqueFilePaths(files)) {
        ImageCopyItem item;
        item.source = source;
        item.target = QDir::cleanPath(plan.folder + u'/' + relativeTarget(source, mediaRoot));
        // Two sources outside the root with one name: the first keeps the place.
        if (targets.contains(item.target))
            continue;
        targets.insert(item.target);
        item.size = QFileInfo(source).size();
        // Without a file at the target the item keeps its default action, Copy.
        if (QFileInfo::exists(item.target))
            item.action
                = sameContent(source, item.target) ? ImageCopyItem::Action::Identical : ImageCopyItem::Action::Replace;
        plan.items.push_back(item);
    }
    plan.status = plan.items.empty() ? ImageCopyPlan::Status::Nothing : ImageCopyPlan::Status::Ok;
    return plan;
}

ImageCopyJob::ImageCopyJob(std::vector<ImageCopyItem> items, QObject *parent)
    : QObject(parent)
{
    // The total includes the items that need no copy. Of 10 items with 3 Identical and 2 Keep, 5
    // go to the worker; if all succeed, 5 + 3 is still not 10, so isComplete() stays false because
    // of the kept files.
    m_base.total = int(items.size());
    for (ImageCopyItem &item : items) {
        switch (item.action) {
        case ImageCopyItem::Action::Identical:
            ++m_base.alreadyThere;
            break;
        case ImageCopyItem::Action::Keep:
            ++m_base.kept;
            break;
        case ImageCopyItem::Action::Copy:
        case ImageCopyItem::Action::Replace:
            m_work.push_back(std::move(item));
            break;
        }
    }
    // Lets result() answer correctly even when there is no work and start() is never called.
    m_result = m_base;
}

ImageCopyJob::~ImageCopyJob()
{
    // The worker uses this object throughout, so it must have ended before the members go;
    // cancelling first limits the wait to about one piece.
    cancel();
    if (m_worker.joinable())
        m_worker.join();
}

void ImageCopyJob::start()
{
    // The thread stays joinable after run() returns, as only the destructor joins it, so a second
    // call never starts another run.
    if (m_worker.joinable() || m_finished)
        return;
    m_worker = std::thread([this] { run(); });
}

void ImageCopyJob::cancel()
{
    m_cancel.store(true);
}

ImageCopyResult ImageCopyJob::result() const
{
    const std::lock_guard<std::mutex> lock(m_resultLock);
    return m_result;
}

int ImageCopyJob::writePiece(atomicfile::StreamWriter &writer, int, const char *data, qint64 size)
{
    // Falls back to EIO when the writer gives no error number, because returning 0 would pass the
    // failed write off as a success.
    return writer.write(data, size) ? 0 : (writer.error() ? writer.error() : EIO);
}

ImageCopyJob::Outcome ImageCopyJob::copyOne(int index, const ImageCopyItem &item, QString *failure)
{
    const QByteArray sourceName = QFile::encodeName(item.source);
    // Anything but a regular file is reported with the text for a missing file, and the run goes
    // on with the next item.
    if (platform::fileKind(item.source) != platform::FileKind::Regular) {
        *failure = QStringLiteral("cannot read %1: %2").arg(item.source, systemText(ENOENT));
        return Outcome::SourceFailed;
    }
    // O_NONBLOCK: a name swapped for a FIFO since the check must not hang the worker.
    const int in = ::open(sourceName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        *failure = QStringLiteral("cannot read %1: %2").arg(item.source, systemText(errno));
        return Outcome::SourceFailed;
    }
    // Closes the source on every way out of the function.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {in};

    std::error_code made;
    const QString folder = QFileInfo(item.target).path();
    // The error_code form reports failure without throwing, and a folder that already exists is no
    // error.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), made);
    if (made) {
        *failure = QStringLiteral("cannot create the folder %1: %2").arg(folder, systemText(made.value()));
        return Outcome::TargetFailed;
    }
    // Until commit() the data sits in a temporary, so each early return below leaves an existing
    // target as it was.
    atomicfile::StreamWriter writer(item.target);
    if (!writer.open()) {
        *failure = writer.errorText();
        return Outcome::TargetFailed;
    }
    std::vector<char> piece(static_cast<std::size_t>(kPieceSize));
    for (;;) {
        if (m_cancel.load())
            return Outcome::Cancelled;
        const ssize_t n = ::read(in, piece.data(), piece.size());
        // A signal interrupted the read before any data arrived, so the same read is simply tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *failure = QStringLiteral("cannot read %1: %2").arg(item.source, systemText(errno));
            return Outcome::SourceFailed;
        }
        if (n == 0)
            break;
        if (const int err = writePiece(writer, index, piece.data(), qint64(n))) {
            *failure = QStringLiteral("cannot write %1: %2").arg(item.target, systemText(err));
            return Outcome::TargetFailed;
        }
    }
    // Last chance to cancel: a request that came during the final piece still leaves the target
    // untouched, while one after this check lets the file count as copied.
    if (m_cancel.load())
        return Outcome::Cancelled;
    if (!writer.commit()) {
        *failure = writer.errorText();
        return Outcome::TargetFailed;
    }
    return Outcome::Copied;
}

void ImageCopyJob::run()
{
    // Starts from the counts of the items that need no copy; being local, it needs no lock while
    // files are copied.
    ImageCopyResult result = m_base;
    const int total = int(m_work.size());
    for (int i = 0; i < total; ++i) {
        if (m_cancel.load()) {
            result.cancelled = true;
            break;
        }
        // Queued so that the signal is emitted on the job's own thread; the index is captured by
        // value because the loop moves on meanwhile.
        QMetaObject::invokeMethod(
            this, [this, i, total] { emit progress(i + 1, total); }, Qt::QueuedConnection);
        QString failure;
        const Outcome outcome = copyOne(i, m_work[std::size_t(i)], &failure);
        if (outcome == Outcome::Copied) {
            ++result.copied;
            continue;
        }
        if (outcome == Outcome::Cancelled) {
            // The interrupted file and those after it are not counted as failed.
            result.cancelled = true;
            break;
        }
        ++result.failed;
        if (result.firstFailure.isEmpty())
            result.firstFailure = failure;
        if (outcome == Outcome::TargetFailed) {
            // Every later file would meet the same full, read-only or vanished destination.
            result.stopped = true;
            // The current file was counted above, so only the later ones are added: with 10 files
            // and a failure at i = 3, that is 10 - 3 - 1 = 6, making 7 from this stop.
            result.failed += total - i - 1;
            break;
        }
    }
    {
        // Stored before finished() is queued, so a slot that calls result() finds the final
        // figures.
        const std::lock_guard<std::mutex> lock(m_resultLock);
        m_result = result;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Set on the job's thread rather than the worker's, which is why a plain bool is
            // enough.
            m_finished = true;
            emit finished();
        },
        Qt::QueuedConnection);
}
