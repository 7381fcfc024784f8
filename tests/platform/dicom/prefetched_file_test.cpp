#include "platform/dicom/prefetched_file.h"

// std
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
// POSIX
#include <fcntl.h>
#include <sys/stat.h>
// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "damaged_fixtures.h"
#include "deep_nesting.h"
#include "deflated_fixtures.h"
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/frame_decoder.h"
#include "test_data.h"

using platform::dicom::DecodedFrame;
using platform::dicom::DicomDataSet;
using platform::dicom::FrameDecoder;
using platform::dicom::PrefetchedFile;

namespace {

// Everything a load and the decoding of every frame give, as comparable values.
struct Outcome {
    int status = -1;
    QString error;
    QString patientId;
    std::vector<FrameDecoder::Status> frameStatus;
    std::vector<QString> frameError;
    std::vector<DecodedFrame> frames;
};

QString patientId(const DicomDataSet &dataSet)
{
    const auto values = dataSet.stringValues(dataSet.findFirst(nullptr, 0x00100020, true));
    return values && !values->empty() ? QString::fromLatin1(values->front()) : QString();
}

Outcome readWhole(const QString &path)
{
    Outcome out;
    DicomDataSet dataSet;
    out.status = dataSet.load(path);
    out.error = dataSet.errorText();
    if (out.status != DicomDataSet::Ok)
        return out;
    out.patientId = patientId(dataSet);
    FrameDecoder decoder(dataSet);
    for (int f = 0; f < std::max(dataSet.frameCount(), 1); ++f) {
        DecodedFrame frame;
        out.frameStatus.push_back(decoder.decode(f, frame));
        out.frameError.push_back(decoder.errorText());
        out.frames.push_back(std::move(frame));
    }
    return out;
}

void expectSameFrame(const DecodedFrame &a, const DecodedFrame &b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.samplesPerPixel, b.samplesPerPixel);
    EXPECT_EQ(a.bitsStored, b.bitsStored);
    EXPECT_EQ(a.isSigned, b.isSigned);
    EXPECT_EQ(a.bytesPerSample, b.bytesPerSample);
    EXPECT_EQ(a.photometric, b.photometric);
    EXPECT_TRUE(a.samples == b.samples);
    EXPECT_EQ(a.red.entries, b.red.entries);
    EXPECT_EQ(a.green.entries, b.green.entries);
    EXPECT_EQ(a.blue.entries, b.blue.entries);
}

void expectSame(const Outcome &a, const Outcome &b)
{
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.patientId, b.patientId);
    EXPECT_EQ(a.frameStatus, b.frameStatus);
    EXPECT_EQ(a.frameError, b.frameError);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t f = 0; f < a.frames.size(); ++f)
        expectSameFrame(a.frames[f], b.frames[f]);
}

// The 4 x 4 image with the patient and the first pixel given, always of the same size.
QString writeSmallImage(const QString &path, const char *patient, Uint8 firstPixel)
{
    auto image = damaged::smallImage();
    DcmDataset *ds = image->getDataset();
    ds->putAndInsertString(DCM_PatientID, patient);
    Uint8 pixels[16] = {firstPixel, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240};
    ds->putAndInsertUint8Array(DCM_PixelData, pixels, 16);
    return damaged::save(*image, path);
}

bool copyBytes(const QString &from, const QString &to)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = source.readAll();
    return target.write(bytes) == bytes.size();
}

} // namespace

TEST(PrefetchedFile, GivesWhatAPlainReadGivesAndFailsAsItFails)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.txt");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a DICOM file at all, though long enough to be looked at as one........");
    }
    struct Row {
        const char *name;
        QString path;
        bool held;       // the reading kept the content
        bool frameAhead; // ... with its first frame decoded
    };
    const Row rows[] = {
        {"a 16-bit CT", testdata::pydicomFile("CT_small.dcm"), true, true},
        {"a JPEG 2000 MR", testdata::pydicomFile("MR_small_jp2klossless.dcm"), true, true},
        {"a 2-frame RLE colour image", testdata::pydicomFile("SC_rgb_rle_2frame.dcm"), true, true},
        {"a big-endian file", testdata::pydicomFile("MR_small_bigendian.dcm"), true, true},
        {"a file cut short", testdata::pydicomFile("MR_truncated.dcm"), false, false},
        {"a header declaring more pixels than the file holds",
         damaged::writeOversizeImage(dir.filePath("oversize.dcm"), 4000, 4000), true, false},
        {"a file that is not DICOM", text, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.path.isEmpty());
        const Outcome plain = readWhole(row.path);
        {
            PrefetchedFile ahead(row.path);
            ASSERT_TRUE(ahead.isActive());
            ahead.waitRead();
            EXPECT_EQ(PrefetchedFile::isHolding(), row.held);
            expectSame(readWhole(row.path), plain);
            // Handed out once: nothing is held any more.
            EXPECT_FALSE(PrefetchedFile::isHolding());
        }
        PrefetchedFile ahead(row.path);
        ahead.waitRead();
        DicomDataSet dataSet;
        EXPECT_EQ(dataSet.load(row.path), plain.status);
        const std::unique_ptr<DecodedFrame> first = dataSet.takeFirstFrame();
        ASSERT_EQ(first != nullptr, row.frameAhead);
        if (first)
            expectSameFrame(*first, plain.frames.front());
        EXPECT_FALSE(dataSet.takeFirstFrame());
    }
}

TEST(PrefetchedFile, AFileChangedSinceItWasReadIsReadAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("image.dcm");
    const QString other = writeSmallImage(dir.filePath("other.dcm"), "456", 99);
    ASSERT_FALSE(other.isEmpty());
    const Outcome changed = readWhole(other);
    ASSERT_EQ(changed.patientId, QLatin1String("456"));

    struct Row {
        const char *name;
        std::function<bool()> change;
    };
    const Row rows[] = {
        {"written anew", [&] { return copyBytes(other, path); }},
        {"written anew, its modification time put back",
         [&] {
             struct stat before;
             if (::stat(QFile::encodeName(path).constData(), &before) != 0 || !copyBytes(other, path))
                 return false;
             const timespec times[2] = {before.st_atim, before.st_mtim};
             return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
         }},
        {"replaced by another file",
         [&] {
             const QString copy = dir.filePath("copy.dcm");
             return copyBytes(other, copy)
                 && ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0;
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(writeSmallImage(path, "123", 1).isEmpty());
        PrefetchedFile ahead(path);
        ahead.waitRead();
        ASSERT_TRUE(PrefetchedFile::isHolding());
        ASSERT_TRUE(row.change());
        expectSame(readWhole(path), changed);
        EXPECT_FALSE(PrefetchedFile::isHolding());
    }
}

TEST(PrefetchedFile, ReadsOneRegularFileThatIsNoDicomDirAndHandsItOutOnce)
{
    QTemporaryDir dir;
    const QString image = writeSmallImage(dir.filePath("a.dcm"), "123", 1);
    const QString second = writeSmallImage(dir.filePath("b.dcm"), "456", 2);
    const QString dicomDir = writeSmallImage(dir.filePath("dicomdir"), "123", 1);
    ASSERT_FALSE(image.isEmpty() || second.isEmpty() || dicomDir.isEmpty());
    for (const QString &path : {QString(), dir.filePath("missing.dcm"), dir.path(), dicomDir}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(PrefetchedFile(path).isActive());
    }

    const QString link = dir.filePath("link.dcm");
    ASSERT_TRUE(QFile::link(image, link));
    {
        PrefetchedFile ahead(link);
        ASSERT_TRUE(ahead.isActive());
        // One file at a time.
        EXPECT_FALSE(PrefetchedFile(second).isActive());
        ahead.waitRead();
        // Another file's load leaves it be.
        EXPECT_EQ(readWhole(second).patientId, QLatin1String("456"));
        EXPECT_TRUE(PrefetchedFile::isHolding());
        // The same file by another name takes it.
        DicomDataSet dataSet;
        ASSERT_EQ(dataSet.load(dir.filePath("./a.dcm")), DicomDataSet::Ok);
        // With the range of its values (1 .. 240), which the first window may need.
        const std::unique_ptr<DecodedFrame> first = dataSet.takeFirstFrame();
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->rangeKnown);
        EXPECT_EQ(first->minSample, 1.0);
        EXPECT_EQ(first->maxSample, 240.0);
        EXPECT_FALSE(PrefetchedFile::isHolding());
        // A second load reads on its own.
        ASSERT_EQ(dataSet.load(image), DicomDataSet::Ok);
        EXPECT_FALSE(dataSet.takeFirstFrame());
        EXPECT_EQ(patientId(dataSet), QLatin1String("123"));
    }
    {
        PrefetchedFile ahead(image);
        ahead.waitRead();
        EXPECT_TRUE(PrefetchedFile::isHolding());
    }
    // Gone with its object, taken or not.
    EXPECT_FALSE(PrefetchedFile::isHolding());

    // Not asked for within its time, it is freed; the load then reads on its own.
    PrefetchedFile ahead(image, std::chrono::milliseconds(0));
    ahead.waitRead();
    for (int i = 0; i < 1000 && PrefetchedFile::isHolding(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(PrefetchedFile::isHolding());
    DicomDataSet dataSet;
    ASSERT_EQ(dataSet.load(image), DicomDataSet::Ok);
    EXPECT_FALSE(dataSet.takeFirstFrame());
}

namespace {

// Holds the reading ahead at one of its steps until let go.
class StepGate {
public:
    explicit StepGate(PrefetchedFile::Step at) : m_at(at)
    {
        PrefetchedFile::setStepHook([this](PrefetchedFile::Step step) {
            if (step != m_at)
                return;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_reached = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        });
    }
    ~StepGate()
    {
        open();
        PrefetchedFile::setStepHook({});
    }
    void waitReached()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_reached; });
    }
    void open()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    const PrefetchedFile::Step m_at;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

} // namespace

// Whenever the load comes, before the reading ahead began, while it reads, or however long after
// it ended, the first frame is decoded once in all: by the reading ahead or by the load, never
// both. Only once the start has let go of it does a load decode the frame again.
TEST(PrefetchedFile, TheFirstFrameIsDecodedOnceWhenAsksComeAtAnyStepOfTheReading)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QString path = testdata::pydicomFile("CT_small.dcm");
    const Outcome plain = readWhole(path);
    ASSERT_EQ(plain.status, DicomDataSet::Ok);
    enum class When { BeforeItBegins, WhileItReads, AfterItEnded, AfterARelease };
    struct Row {
        const char *name;
        When when;
        std::uint64_t decodes; // by the worker and the load together
    };
    const Row rows[] = {
        {"the load comes before the reading begins", When::BeforeItBegins, 1},
        {"the load comes while the file is read", When::WhileItReads, 1},
        {"the load comes after the reading ended", When::AfterItEnded, 1},
        {"the load comes after the start let go of it", When::AfterARelease, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint64_t before = FrameDecoder::decodedFrames();
        Outcome loaded;
        {
            StepGate gate(row.when == When::BeforeItBegins ? PrefetchedFile::Step::Begin : PrefetchedFile::Step::Read);
            PrefetchedFile ahead(path);
            ASSERT_TRUE(ahead.isActive());
            std::thread load;
            switch (row.when) {
            case When::BeforeItBegins:
                // The load runs while the worker stands before the file, which it then leaves.
                gate.waitReached();
                loaded = readWhole(path);
                gate.open();
                ahead.waitRead();
                break;
            case When::WhileItReads:
                // The load waits for the reading under way, which then goes on.
                gate.waitReached();
                load = std::thread([&] { loaded = readWhole(path); });
                // Most often the load is waiting by now; if not, it comes once the frame is
                // decoded, and takes it as well.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                gate.open();
                load.join();
                break;
            case When::AfterItEnded:
                gate.open();
                ahead.waitRead();
                // As the program holds it: no time runs out on it.
                EXPECT_TRUE(PrefetchedFile::isHolding());
                loaded = readWhole(path);
                break;
            case When::AfterARelease:
                gate.open();
                ahead.waitRead();
                PrefetchedFile::release();
                EXPECT_FALSE(PrefetchedFile::isHolding());
                loaded = readWhole(path);
                break;
            }
            EXPECT_FALSE(PrefetchedFile::isHolding());
        }
        expectSame(loaded, plain);
        EXPECT_EQ(FrameDecoder::decodedFrames() - before, row.decodes);
    }
}

namespace {

// The adapter's log lines while it lives, its debug lines switched on.
class AdapterLog {
public:
    AdapterLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zavrix.platform.dicom.debug=true"));
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            if (s_lines && context.category
                && QLatin1String(context.category) == QLatin1String("zavrix.platform.dicom"))
                s_lines->append(text);
        });
    }
    ~AdapterLog()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    // The lines that name the file at `path`, by that path or the one the system resolves.
    QStringList about(const QString &path) const
    {
        const QString real = QFileInfo(path).canonicalFilePath();
        QStringList lines;
        for (const QString &line : m_lines)
            if (line.contains(path) || (!real.isEmpty() && line.contains(real)))
                lines.append(line);
        return lines;
    }

private:
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// A file the viewer refuses is read once when it opens: the load takes the refusal the reading
// ahead came to, for the same reason and in the same words as a plain read, and the refusal is
// logged once.
TEST(PrefetchedFile, ARefusedFileIsReadOnceAndItsRefusalLoggedOnce)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.txt");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a DICOM file at all, though long enough to be looked at as one........");
    }
    const struct {
        const char *name;
        QString path;
        DicomDataSet::Failure failure;
    } rows[] = {
        {"a file that is not DICOM", text, DicomDataSet::Failure::NotDicom},
        {"a file cut short", testdata::pydicomFile("MR_truncated.dcm"), DicomDataSet::Failure::EndsEarly},
        {"sequences nested too deep",
         deepnesting::appendedCopy(testdata::pydicomFile("CT_small.dcm"), deepnesting::nestedSequences(10000, false),
                                   dir.filePath("deep.dcm")),
         DicomDataSet::Failure::NestedTooDeep},
        {"a deflated value past what the viewer inflates",
         deflated::zerosFile(dir.filePath("past.dcm"), deflated::metaHeaderOf(deflated::kDeflatedUid), {1536}),
         DicomDataSet::Failure::InflatesTooFar},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.path.isEmpty());
        DicomDataSet plain;
        const int status = plain.load(row.path);
        ASSERT_EQ(plain.failure(), row.failure);

        const AdapterLog log;
        PrefetchedFile ahead(row.path);
        ASSERT_TRUE(ahead.isActive());
        ahead.waitRead();
        DicomDataSet opened;
        EXPECT_EQ(opened.load(row.path), status);
        EXPECT_EQ(opened.failure(), row.failure);
        EXPECT_EQ(opened.errorText(), plain.errorText());
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(log.about(row.path).size(), 1) << log.about(row.path).join(u'\n').toStdString();
    }
}
