#include "platform/dicom/prefetched_file.h"

// std
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
// Qt
#include <QFile>
#include <QFileInfo>
// Local
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/dicom_dictionary.h"
#include "platform/dicom/dicom_log.h"
#include "platform/dicom/frame_decoder.h"
#include "platform/regular_file.h"

namespace platform::dicom {

namespace {

// A frame larger than this is decoded when it is asked for, not ahead: the model refuses
// frames of a few hundred megabytes anyway, and nothing that size should be held unasked.
constexpr std::uint64_t kMaxFrameBytesAhead = std::uint64_t(256) << 20;

enum class Stage {
    Empty,  // nothing asked, or all handed out or dropped
    Queued, // asked, the reading has not begun
    Reading,
    Ready, // read: content holds the result
};

struct Slot {
    std::mutex mutex;
    std::condition_variable changed;
    // Read without the lock by every load, so one that is not about the file costs nothing.
    std::atomic<bool> armed {false};
    Stage stage = Stage::Empty;
    bool ending = false;
    QString canonicalPath;
    platform::FileStamp stamp;
    // What was read: the content, or a data set that holds why the file was refused.
    std::unique_ptr<DicomDataSet> content;

    // Under the lock; what was held is given back to be freed outside it.
    std::unique_ptr<DicomDataSet> empty()
    {
        stage = Stage::Empty;
        armed = false;
        changed.notify_all();
        return std::move(content);
    }
};

Slot &slot()
{
    static Slot theSlot;
    return theSlot;
}

std::mutex g_hookMutex;
PrefetchedFile::StepHook g_stepHook;

void atStep(PrefetchedFile::Step step)
{
    PrefetchedFile::StepHook hook;
    {
        const std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_stepHook;
    }
    if (hook)
        hook(step);
}

bool isDicomDir(const QString &path)
{
    return QFileInfo(path).fileName().compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0;
}

// The first frame, decoded as the frame decoder gives it; nothing when it cannot be (the
// load that takes the file decodes it again and meets the same failure).
std::unique_ptr<DecodedFrame> decodeFirstFrame(const DicomDataSet &content)
{
    FrameDecoder decoder(content);
    ImageInfo info;
    if (!decoder.hasPixelData() || !decoder.readImageInfo(info))
        return nullptr;
    const std::uint64_t bytes
        = std::uint64_t(info.columns) * std::uint64_t(info.rows) * std::uint64_t(std::max(info.samplesPerPixel, 1)) * 4;
    if (bytes > kMaxFrameBytesAhead)
        return nullptr;
    auto frame = std::make_unique<DecodedFrame>();
    if (decoder.decode(0, *frame) != FrameDecoder::Status::Ok)
        return nullptr;
    // A grey image's first window may come from its values: their range is found here when
    // the decoding did not find it on its way.
    if (frame->samplesPerPixel == 1 && !frame->rangeKnown) {
        sampleRange(frame->samples, frame->bytesPerSample, frame->isSigned, frame->minSample, frame->maxSample);
        frame->rangeKnown = true;
    }
    return frame;
}

} // namespace

PrefetchedFile::PrefetchedFile(const QString &path, std::chrono::milliseconds keep)
{
    if (platform::fileKind(path) != platform::FileKind::Regular || isDicomDir(path))
        return;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return;
    Slot &s = slot();
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (s.stage != Stage::Empty)
            return;
        s.stage = Stage::Queued;
        s.ending = false;
        s.canonicalPath = canonical;
        s.armed = true;
    }
    m_worker = std::thread([this, canonical, keep] { run(canonical, keep); });
}

PrefetchedFile::~PrefetchedFile()
{
    if (!m_worker.joinable())
        return;
    Slot &s = slot();
    std::unique_ptr<DicomDataSet> dropped;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.ending = true;
        // A reading under way ends on its own and drops what it read.
        if (s.stage != Stage::Reading)
            dropped = s.empty();
        s.changed.notify_all();
    }
    m_worker.join();
}

void PrefetchedFile::run(const QString &path, std::chrono::milliseconds keep)
{
    // DCMTK parses nothing well before its dictionary is there.
    DicomDictionary::ensureLoaded();
    atStep(Step::Begin);
    Slot &s = slot();
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        // A load came first and reads on its own, or the program is ending.
        if (s.stage != Stage::Queued)
            return;
        s.stamp = platform::fileStampOf(path);
        if (!s.stamp.isRegular()) {
            s.empty();
            return;
        }
        s.stage = Stage::Reading;
    }
    auto content = std::make_unique<DicomDataSet>();
    try {
        if (content->readFile(path) == DicomDataSet::Ok) {
            atStep(Step::Read);
            content->m_firstFrame = decodeFirstFrame(*content);
        } else if (content->failure() == DicomDataSet::Failure::OutOfMemory) {
            // Memory may be had later: the load tries on its own.
            content.reset();
        }
        // Any other refusal is the file's own: the load takes it as it would take the content,
        // and says nothing more of it (the reading said why).
    } catch (...) {
        // Out of memory, most likely: the load reads on its own and says so.
        content.reset();
        qCDebug(lcDicomAdapter) << "reading ahead failed:" << path;
    }

    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.ending || !content) {
        std::unique_ptr<DicomDataSet> dropped = s.empty();
        lock.unlock();
        return;
    }
    s.content = std::move(content);
    s.stage = Stage::Ready;
    s.changed.notify_all();
    // Held for the load that asked for it; with a time given, only for that long: then it would
    // only take memory.
    const auto handedOut = [&] { return s.stage != Stage::Ready || s.ending; };
    if (keep == kUntilReleased)
        s.changed.wait(lock, handedOut);
    else
        s.changed.wait_for(lock, keep, handedOut);
    std::unique_ptr<DicomDataSet> dropped;
    if (s.stage == Stage::Ready)
        dropped = s.empty();
    lock.unlock();
}

void PrefetchedFile::waitRead() const
{
    if (!m_worker.joinable())
        return;
    Slot &s = slot();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(lock, [&] { return s.stage != Stage::Queued && s.stage != Stage::Reading; });
}

std::unique_ptr<DicomDataSet> PrefetchedFile::take(const QString &path)
{
    Slot &s = slot();
    if (!s.armed)
        return nullptr;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.stage == Stage::Empty || canonical.isEmpty() || canonical != s.canonicalPath)
        return nullptr;
    if (s.stage == Stage::Queued) {
        s.empty();
        return nullptr;
    }
    s.changed.wait(lock, [&] { return s.stage != Stage::Reading; });
    if (s.stage != Stage::Ready)
        return nullptr;
    const platform::FileStamp read = s.stamp;
    const QString readPath = s.canonicalPath;
    std::unique_ptr<DicomDataSet> content = s.empty();
    lock.unlock();
    const platform::FileStamp now = platform::fileStampOf(path);
    if (!now.isRegular() || !(now == read)) {
        qCDebug(lcDicomAdapter) << "changed since it was read ahead, read again:" << path;
        return nullptr;
    }
    // A refusal names the file as the load was asked for it.
    if (content->failure() != DicomDataSet::Failure::None && path != readPath)
        content->m_errorText.replace(readPath, path);
    return content;
}

void PrefetchedFile::release()
{
    Slot &s = slot();
    std::unique_ptr<DicomDataSet> dropped;
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.stage == Stage::Empty)
        return;
    // A reading under way ends on its own and drops what it read.
    s.ending = true;
    if (s.stage != Stage::Reading)
        dropped = s.empty();
    s.changed.notify_all();
}

void PrefetchedFile::setStepHook(StepHook hook)
{
    const std::lock_guard<std::mutex> lock(g_hookMutex);
    g_stepHook = std::move(hook);
}

bool PrefetchedFile::isHolding()
{
    Slot &s = slot();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.content && s.content->failure() == DicomDataSet::Failure::None;
}

} // namespace platform::dicom
