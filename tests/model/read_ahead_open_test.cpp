// std
#include <cstdint>
#include <vector>
// Qt
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "model/my_viewer_manager.h"
#include "model/study_manager.h"
#include "model_fixture.h"
#include "platform/dicom/frame_decoder.h"
#include "platform/dicom/prefetched_file.h"
#include "test_data.h"

using platform::dicom::FrameDecoder;
using platform::dicom::PrefetchedFile;

namespace {

// What the screen's model holds for an opened file: its record and every frame's pixels and
// their description, as comparable text and bytes.
struct Opened {
    QStringList record;
    // One line of text per frame, so a mismatch prints as something readable. The entry at the
    // same index in pixels belongs to the same frame.
    QStringList frames;
    std::vector<std::vector<uint8_t>> pixels;
};

// Opens the file on screen 0 of a new viewer and copies out what is to be compared, so the result
// outlives the viewer and nothing carries over between two calls.
Opened open(const QString &path)
{
    Opened opened;
    // Declared before the viewer and so destroyed after it, which keeps the viewer manager handed
    // over below alive as long as the study manager that received it.
    CellRecorder recorder;
    CMyViewerManager viewer;
    EXPECT_EQ(viewer.CreateStudyManager(0), 1);
    viewer.GetStudyManager(0)->SetStudyViewerManager(recorder.viewerManager());
    _INSTANCE_ATTRIBUTE_INFO_ record;
    record.filePath = path;
    EXPECT_EQ(viewer.OpenFileOnScreen(0, &record, 0), 1);
    const CInstance *instance = viewer.GetStudyManager(0)->FindInstance(record);
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and an
    // empty result returned. The caller stops on empty pixels.
    EXPECT_TRUE(instance);
    if (!instance)
        return opened;
    const _INSTANCE_ATTRIBUTE_INFO_ &r = *instance->GetAttributeInfo();
    opened.record << r.patientName << r.patientId << r.studyInstanceUid << r.seriesInstanceUid << r.sopInstanceUid
                  << r.sopClassUid << r.modality << r.transferSyntax << QString::number(r.numberOfFrames)
                  << QString::number(r.instanceNumber) << QString::number(r.pixelSpacing[0])
                  << QString::number(r.imagePosition[2]) << QString::number(r.objectKind);
    // The instance itself is the first frame; its frame list adds the others of a multi-frame
    // file.
    std::vector<const CInstance *> frames {instance};
    for (const CInstance *frame : instance->GetFrameList())
        frames.push_back(frame);
    for (const CInstance *frame : frames) {
        const _INSTANCE_PIXEL_DATA_ &p = *frame->GetPixelData();
        const _IMAGE_PIXEL_INFO_ &i = p.Info;
        // Each arg call fills the lowest number still left, so the calls must keep the order of
        // the markers. The part "window %8..%9" is also searched for by the test below.
        opened.frames << QStringLiteral("%1 %2x%3 %4/%5 bits x%6 ph%7 window %8..%9 stored %10/%11 inv%12 rescale "
                                        "%13,%14 range%15 offset%16")
                             .arg(p.Loaded)
                             .arg(i.Width)
                             .arg(i.Height)
                             .arg(i.BitsPerSample)
                             .arg(i.BytesPerSample)
                             .arg(i.SamplesPerPixel)
                             .arg(i.Photometric)
                             .arg(double(i.WindowLow))
                             .arg(double(i.WindowHigh))
                             .arg(i.StoredWindowCenter)
                             .arg(i.StoredWindowWidth)
                             .arg(i.Invert)
                             .arg(double(i.RescaleSlope))
                             .arg(double(i.RescaleIntercept))
                             .arg(p.ToolkitRange)
                             .arg(p.WindowOffset);
        opened.pixels.push_back(p.Pixels);
    }
    return opened;
}

// A 4 x 4 grey image of its own study without a stored window, so that its first window is
// the range of its values.
QString writeGrey(const QTemporaryDir &dir, const char *name, int pixelRepresentation, const char *intercept,
                  const std::vector<int> &values)
{
    ImageSpec spec;
    spec.modality = "CT";
    spec.bitsStored = 12;
    spec.highBit = 11;
    // The high bit stays one below the number of stored bits: 12 and 11 for unsigned samples, 16
    // and 15 for signed ones.
    if (pixelRepresentation) {
        spec.bitsStored = 16;
        spec.highBit = 15;
    }
    spec.pixelRepresentation = pixelRepresentation;
    spec.pixels = samples16(values);
    auto file = makeImage(spec);
    DcmDataset *ds = file->getDataset();
    // The identifiers depend on the sign flag, so the two written files belong to different
    // studies.
    const std::string uid = std::string("1.2.826.0.1.3680043.10.999.42.2.") + std::to_string(pixelRepresentation);
    ds->putAndInsertString(DCM_SOPClassUID, kCtImageStorage);
    ds->putAndInsertString(DCM_StudyInstanceUID, uid.c_str());
    ds->putAndInsertString(DCM_SeriesInstanceUID, (uid + ".1").c_str());
    ds->putAndInsertString(DCM_SOPInstanceUID, (uid + ".1.1").c_str());
    // Null leaves out both rescale elements. Otherwise the slope is 1, so the intercept simply
    // shifts the values.
    if (intercept) {
        ds->putAndInsertString(DCM_RescaleIntercept, intercept);
        ds->putAndInsertString(DCM_RescaleSlope, "1");
    }
    const QString path = dir.filePath(QString::fromLatin1(name));
    // An empty path stands for a failed save; the test stops on it before opening anything.
    return file->saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good() ? path : QString();
}

} // namespace

// Opens each file twice, first plainly and then with a PrefetchedFile alive, and compares record,
// frame descriptions and pixels. The plain read comes first, while this row has nothing read ahead
// that it could use.
TEST(ReadAheadOpen, TheScreenShowsTheSameRecordAndPixelsAsAPlainRead)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir dir;
    std::vector<int> unsignedValues, signedValues;
    for (int i = 0; i < 16; ++i) {
        unsignedValues.push_back(100 + 260 * i); // 100 .. 4000
        signedValues.push_back(-2000 + 333 * i); // -2000 .. 2995
    }
    struct Row {
        const char *name;
        QString path;
        bool opens;
        // Given in rescaled values: with intercept -1024 the samples -2000..2995 become
        // -3024..1971. Left empty, the window is only compared between the two reads.
        QString window; // the first window when it comes from the values' range
    };
    const Row rows[] = {
        {"CT_small.dcm", testdata::pydicomFile("CT_small.dcm"), true, {}},
        {"MR_small_jp2klossless.dcm", testdata::pydicomFile("MR_small_jp2klossless.dcm"), true, {}},
        {"SC_rgb_rle_2frame.dcm", testdata::pydicomFile("SC_rgb_rle_2frame.dcm"), true, {}},
        {"unsigned 12-bit", writeGrey(dir, "u12.dcm", 0, nullptr, unsignedValues), true, "window 100..4000"},
        {"signed 16-bit, intercept -1024", writeGrey(dir, "s16.dcm", 1, "-1024", signedValues), true,
         "window -3024..1971"},
        {"MR_truncated.dcm", testdata::pydicomFile("MR_truncated.dcm"), false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = row.path;
        ASSERT_FALSE(path.isEmpty());
        if (!row.opens) {
            // A damaged file fails as before: nothing is opened, with or without the reading ahead.
            CellRecorder recorder;
            CMyViewerManager viewer;
            ASSERT_EQ(viewer.CreateStudyManager(0), 1);
            viewer.GetStudyManager(0)->SetStudyViewerManager(recorder.viewerManager());
            PrefetchedFile ahead(path);
            // Waiting until the reading is done keeps the outcome from depending on which side is
            // faster.
            ahead.waitRead();
            _INSTANCE_ATTRIBUTE_INFO_ record;
            record.filePath = path;
            EXPECT_EQ(viewer.OpenFileOnScreen(0, &record, 0), 0);
            EXPECT_EQ(viewer.GetStudyManager(0)->GetStudyCount(), 0);
            continue;
        }
        // The counter keeps running across opens, so only differences between two readings mean
        // anything.
        const std::uint64_t plainStart = FrameDecoder::decodedFrames();
        const Opened plain = open(path);
        const std::uint64_t plainDecodes = FrameDecoder::decodedFrames() - plainStart;
        ASSERT_FALSE(plain.pixels.empty());
        // Taken before the reading ahead starts, so that a frame decoded ahead is counted too.
        const std::uint64_t earlyStart = FrameDecoder::decodedFrames();
        PrefetchedFile ahead(path);
        ahead.waitRead();
        // Shows that there is something to hand over; otherwise the second open could pass as just
        // another plain read.
        ASSERT_TRUE(PrefetchedFile::isHolding());
        const Opened early = open(path);
        // The held file must be gone once the screen has opened it, which shows that the open used
        // it.
        EXPECT_FALSE(PrefetchedFile::isHolding());
        // The frame decoded ahead is the one the screen shows: no frame is decoded twice.
        EXPECT_EQ(FrameDecoder::decodedFrames() - earlyStart, plainDecodes);
        EXPECT_EQ(early.record.join(u'\n').toStdString(), plain.record.join(u'\n').toStdString());
        EXPECT_EQ(early.frames.join(u'\n').toStdString(), plain.frames.join(u'\n').toStdString());
        if (!row.window.isEmpty()) {
            // Looking at the early result is enough, as its text was just compared with the plain
            // one.
            EXPECT_TRUE(early.frames.front().contains(row.window)) << early.frames.front().toStdString();
        }
        // Must stop on a difference, because the loop below uses one index for both lists.
        ASSERT_EQ(early.pixels.size(), plain.pixels.size());
        for (size_t f = 0; f < plain.pixels.size(); ++f)
            EXPECT_TRUE(early.pixels[f] == plain.pixels[f]) << "frame " << f;
    }
}
