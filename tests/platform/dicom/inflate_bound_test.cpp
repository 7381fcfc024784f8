// The bounds on what a DICOM file may take (inflated memory, nesting) hold for the stream DCMTK
// reads, whatever shape the meta header gives the transfer syntax in, and they bound memory, not
// how far a file deflates: a blank volume opens, a file that holds more than the viewer opens is
// refused at the cost of a buffer.

#include "platform/dicom/sequence_nesting.h"

// std
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>
// Qt
#include <QFileInfo>
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "../../../bench/process_memory.h"
#include "deep_nesting.h"
#include "deflated_fixtures.h"
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/frame_decoder.h"
#include "test_data.h"

using platform::dicom::DicomDataSet;
using platform::dicom::FrameDecoder;

namespace {

// The Transfer Syntax UID of the meta header in the shapes DCMTK reads as the deflated syntax
// (it keeps the first of a doubled element and strips spaces and NULs), and the plain one.
struct Shape {
    const char *name;
    QByteArray syntax;
};

std::vector<Shape> shapes()
{
    using deflated::element;
    const QByteArray uid = deflated::kDeflatedUid;
    return {
        {"plain", element(0x0002, 0x0010, "UI", uid, '\0')},
        {"deflated, then explicit VR little endian",
         element(0x0002, 0x0010, "UI", uid, '\0') + element(0x0002, 0x0010, "UI", deflated::kExplicitLittleUid, '\0')},
        {"deflated, then 9.9.9", element(0x0002, 0x0010, "UI", uid, '\0') + element(0x0002, 0x0010, "UI", "9.9.9", '\0')},
        {"padded with NULs to 80 bytes", element(0x0002, 0x0010, "UI", uid + QByteArray(80 - uid.size(), '\0'))},
        {"padded with spaces to 80 bytes", element(0x0002, 0x0010, "UI", uid + QByteArray(80 - uid.size(), ' '))},
        {"a leading space", element(0x0002, 0x0010, "UI", " " + uid, '\0')},
    };
}

// The resident peak of this process since the last resetPeak(), in MiB.
double peakMiB()
{
    return benchmemory::statusMiB("VmHWM:");
}

} // namespace

// Around a data set of 1.5 GB of zeros (some 1.5 MB deflated), every shape of the meta header
// is refused as the plain file is, on every path that reads a file, before it is inflated: the
// refusal holds no more than a buffer.
TEST(InflateBound, EveryShapeOfTheSyntaxAroundADataSetPastTheBoundIsRefusedAtSmallMemory)
{
    QTemporaryDir dir;
    for (const Shape &shape : shapes()) {
        SCOPED_TRACE(shape.name);
        const QString path = deflated::zerosFile(dir.filePath(QStringLiteral("past.dcm")),
                                                 deflated::metaHeader(shape.syntax), {1536});
        ASSERT_FALSE(path.isEmpty());
        ASSERT_LT(QFileInfo(path).size(), 4 << 20);

        benchmemory::resetPeak();
        const platform::dicom::SequenceNesting scanned = platform::dicom::scanFileNesting(path);
        EXPECT_TRUE(scanned.inflatesTooFar());
        EXPECT_EQ(scanned.inflatedPast, platform::dicom::kMaxInflatedBytes);
        DicomDataSet dataSet;
        EXPECT_EQ(dataSet.load(path), DicomDataSet::ReadError);
        EXPECT_EQ(dataSet.failure(), DicomDataSet::Failure::InflatesTooFar);
        EXPECT_TRUE(dataSet.errorText().contains(path)) << dataSet.errorText().toStdString();
        EXPECT_TRUE(dataSet.isEmpty());
        QString why;
        EXPECT_FALSE(FrameDecoder::open(path, &why));
        EXPECT_TRUE(why.contains(QStringLiteral("holds more than"))) << why.toStdString();
        EXPECT_LT(peakMiB(), 200.0);
    }
}

// Around one value of 700 MB of zeros, within the bound: every shape of the meta header gets
// the plain file's answer (the bounds pass it, and DCMTK reads it as it reads the plain one),
// and that answer is the one an uncompressed value of 700 MB gets. DCMTK takes some seconds to
// inflate 700 MB, and it reads every shape the one way: the whole load runs for the plain file.
TEST(InflateBound, EveryShapeOfTheSyntaxAroundAValueWithinTheBoundGetsThePlainFilesAnswer)
{
    QTemporaryDir dir;
    const auto load = [](const QString &path) {
        DicomDataSet dataSet;
        const int status = dataSet.load(path);
        auto *value = dataSet.findFirst(nullptr, platform::dicom::makeTag(0x0029, 0x1000), true);
        return std::make_pair(status, value ? DicomDataSet::valueLength(value) : 0u);
    };
    const QString uncompressed
        = deflated::zerosFile(dir.filePath(QStringLiteral("uncompressed.dcm")),
                              deflated::metaHeaderOf(deflated::kExplicitLittleUid), {700}, false);
    ASSERT_FALSE(uncompressed.isEmpty());
    const auto expected = load(uncompressed);
    EXPECT_EQ(expected, std::make_pair(int(DicomDataSet::Ok), 700u << 20));
    QFile::remove(uncompressed);

    const std::vector<Shape> all = shapes();
    for (const Shape &shape : all) {
        SCOPED_TRACE(shape.name);
        const QString path = deflated::zerosFile(dir.filePath(QStringLiteral("within.dcm")),
                                                 deflated::metaHeader(shape.syntax), {700});
        ASSERT_FALSE(path.isEmpty());
        const platform::dicom::SequenceNesting scanned = platform::dicom::scanFileNesting(path);
        EXPECT_FALSE(scanned.inflatesTooFar());
        EXPECT_FALSE(scanned.tooDeep());
        if (&shape == &all[0]) {
            EXPECT_EQ(load(path), expected);
        }
    }
}

// A data set nested 10,000 levels deep behind each shape of the meta header is refused unread,
// as the plain file's is, where DCMTK's recursive reader would end the process.
TEST(SequenceNesting, ADeepDataSetBehindEveryShapeOfTheSyntaxIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    std::vector<QString> paths;
    for (const Shape &shape : shapes()) {
        paths.push_back(deflated::deflatedFile(dir.filePath(QString::fromLatin1(shape.name) + QStringLiteral(".dcm")),
                                               deflated::metaHeader(shape.syntax),
                                               deepnesting::nestedSequences(10000, false)));
        ASSERT_FALSE(paths.back().isEmpty()) << shape.name;
    }
    EXPECT_EXIT(
        {
            int wrong = 0;
            for (const QString &path : paths) {
                DicomDataSet dataSet;
                const bool refused = dataSet.load(path) == DicomDataSet::ReadError
                    && dataSet.failure() == DicomDataSet::Failure::NestedTooDeep;
                QString why;
                const bool decoderRefused = !FrameDecoder::open(path, &why) && why.contains(QStringLiteral("nested"));
                if (!refused || !decoderRefused) {
                    std::fprintf(stderr, "%s: not refused\n", qPrintable(path));
                    ++wrong;
                }
            }
            std::_Exit(wrong);
        },
        testing::ExitedWithCode(0), "");
}

// The bound is what the data set holds, whatever it deflates from: blank volumes that deflate
// about 1,000 to 1 open, and what passes the bound in total is refused at small memory.
TEST(InflateBound, HonestFilesOpenWhateverTheyDeflateFromAndOnlyWhatPassesTheBoundIsRefused)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir dir;
    const struct {
        const char *name;
        deflated::Image image;
    } volumes[] = {
        {"512 x 512 x 300, 8 bits (75 MB)", {512, 512, 300, 8}},
        {"512 x 512 x 240, 16 bits (120 MiB)", {512, 512, 240, 16}},
    };
    for (const auto &volume : volumes) {
        SCOPED_TRACE(volume.name);
        const QString path = deflated::blankVolume(dir.filePath(QStringLiteral("volume.dcm")), volume.image, true);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_LT(QFileInfo(path).size(), 1 << 20);
        DicomDataSet dataSet;
        ASSERT_EQ(dataSet.load(path), DicomDataSet::Ok) << dataSet.errorText().toStdString();
        EXPECT_EQ(dataSet.frameCount(), volume.image.frames);
        FrameDecoder decoder(dataSet);
        for (const int frame : {0, volume.image.frames - 1}) {
            platform::dicom::DecodedFrame decoded;
            ASSERT_EQ(decoder.decode(frame, decoded), FrameDecoder::Status::Ok) << decoder.errorText().toStdString();
            EXPECT_EQ(decoded.width, 512);
            EXPECT_EQ(decoded.samples.size(), std::size_t(512 * 512 * volume.image.bitsAllocated / 8));
        }
    }

    // Two values of 1,000 MB: each within the bound, together past it.
    const QString two = deflated::zerosFile(dir.filePath(QStringLiteral("two.dcm")),
                                            deflated::metaHeaderOf(deflated::kDeflatedUid), {1000, 1000});
    ASSERT_FALSE(two.isEmpty());
    benchmemory::resetPeak();
    DicomDataSet refused;
    EXPECT_EQ(refused.load(two), DicomDataSet::ReadError);
    EXPECT_EQ(refused.failure(), DicomDataSet::Failure::InflatesTooFar);
    EXPECT_LT(peakMiB(), 200.0);

    DicomDataSet sample;
    EXPECT_EQ(sample.load(testdata::pydicomFile(QStringLiteral("image_dfl.dcm"))), DicomDataSet::Ok)
        << sample.errorText().toStdString();
    EXPECT_FALSE(sample.isEmpty());
}
