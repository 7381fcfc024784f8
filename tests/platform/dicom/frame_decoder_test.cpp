/*
 * Decodes frames from the pydicom sample files and from small data sets built in memory, then
 * checks the status, shape, samples and value range that come back. Sample files go through
 * FrameDecoder::open, while built data sets are handed to the constructor, which reads them in
 * place, so the owning DcmFileFormat must outlive the decoder. The comparisons go through
 * sampleAt, which turns samples of different width and sign into doubles. Bad input is checked for
 * its status and reason text, and in places for leaving the output frame or the decoder usable.
 */
#include "platform/dicom/frame_decoder.h"

// std
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
// Qt
#include <QDirIterator>
// GoogleTest
#include <gtest/gtest.h>
// DCMTK
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
// Local
#include "platform/dicom/codec_registration.h"
#include "test_data.h"

using platform::dicom::DecodedFrame;
using platform::dicom::FrameDecoder;

namespace {

// Every frame of a file, decoded; fails the test when any frame does not decode.
std::vector<DecodedFrame> decodeAll(const QString &name)
{
    // The checks here are EXPECT because a fatal ASSERT needs a function that returns void. A file
    // that does not open gives an empty vector, so callers assert that the result is not empty
    // before they index it.
    std::vector<DecodedFrame> frames;
    QString error;
    auto decoder = FrameDecoder::open(testdata::pydicomFile(name), &error);
    EXPECT_TRUE(decoder) << error.toStdString();
    if (!decoder)
        return frames;
    platform::dicom::ImageInfo info;
    EXPECT_TRUE(decoder->readImageInfo(info)) << decoder->errorText().toStdString();
    for (int f = 0; f < info.frames; ++f) {
        DecodedFrame frame;
        EXPECT_EQ(decoder->decode(f, frame), FrameDecoder::Status::Ok)
            << "frame " << f << ": " << decoder->errorText().toStdString();
        // A frame that failed is pushed too, so index f in the vector stays frame f of the file.
        frames.push_back(std::move(frame));
    }
    return frames;
}

// One sample as a double, whatever its stored width and sign. A double holds each 32-bit integer
// exactly, so comparing the results with == loses nothing. The index counts samples, not bytes or
// pixels.
double sampleAt(const DecodedFrame &f, size_t i)
{
    // Width and sign are folded into one key: 1 byte gives 2 or 3, 2 bytes give 4 or 5, 4 bytes
    // give 8 or 9, the odd key being the signed one. Signed 16-bit is 2 * 2 + 1 = 5. Key 9 falls
    // to the default, and so would any width not listed.
    switch (f.bytesPerSample * 2 + (f.isSigned ? 1 : 0)) {
    case 2: return f.samples[i];
    case 3: return int8_t(f.samples[i]);
    case 4: return reinterpret_cast<const uint16_t *>(f.samples.data())[i];
    case 5: return reinterpret_cast<const int16_t *>(f.samples.data())[i];
    case 8: return reinterpret_cast<const uint32_t *>(f.samples.data())[i];
    default: return reinterpret_cast<const int32_t *>(f.samples.data())[i];
    }
}

size_t sampleCount(const DecodedFrame &f)
{
    // The cast comes first so that the whole product is computed in size_t and not in int.
    return size_t(f.width) * f.height * f.samplesPerPixel;
}

// A native data set of the given pixel format, with the given bytes as Pixel Data.
std::unique_ptr<DcmFileFormat> nativeImage(int rows, int columns, int bitsAllocated, int bitsStored, int highBit,
                                           int pixelRepresentation, const std::vector<uint8_t> &pixels,
                                           int frames = 1, const char *photometric = "MONOCHROME2")
{
    // The caller owns the returned file, and the file owns the data set inside it. Attributes are
    // written as given with no check that they agree with each other or with the number of bytes,
    // which lets a test build an image whose data is too short.
    auto file = std::make_unique<DcmFileFormat>();
    DcmDataset *ds = file->getDataset();
    ds->putAndInsertUint16(DCM_Rows, Uint16(rows));
    ds->putAndInsertUint16(DCM_Columns, Uint16(columns));
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, photometric);
    ds->putAndInsertUint16(DCM_BitsAllocated, Uint16(bitsAllocated));
    ds->putAndInsertUint16(DCM_BitsStored, Uint16(bitsStored));
    ds->putAndInsertUint16(DCM_HighBit, Uint16(highBit));
    ds->putAndInsertUint16(DCM_PixelRepresentation, Uint16(pixelRepresentation));
    // Number of Frames is written only for multi-frame images, so single-frame cases also cover a
    // data set without that attribute.
    if (frames > 1)
        ds->putAndInsertString(DCM_NumberOfFrames, QByteArray::number(frames).constData());
    // DICOM values have even length, so an odd count gets one zero byte at the end; the parameter
    // is const, hence the copy.
    std::vector<uint8_t> even = pixels;
    if (even.size() % 2)
        even.push_back(0);
    // The length passed is in 16-bit words, not samples: four 32-bit samples are 16 bytes and go
    // in as 8 words. The bytes are reinterpreted as words of the host, so the little-endian tables
    // in the tests assume a little-endian machine.
    if (bitsAllocated > 8)
        ds->putAndInsertUint16Array(DCM_PixelData, reinterpret_cast<const Uint16 *>(even.data()),
                                    unsigned(even.size() / 2));
    else
        ds->putAndInsertUint8Array(DCM_PixelData, even.data(), unsigned(even.size()));
    return file;
}

void registerCodecsOnce()
{
    platform::dicom::registerCodecs();
}

} // namespace

TEST(FrameDecoder, DecodesEveryImageOfTheSampleSet)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // Files whose pixel data is damaged on purpose fail with a reason instead: the code
    // stream cut by a sequence delimiter declares a frame it cannot be, and is refused.
    const std::map<QString, FrameDecoder::Status> damaged = {
        {QStringLiteral("MR_truncated.dcm"), FrameDecoder::Status::Failed},
        {QStringLiteral("JPEG2000-embedded-sequence-delimiter.dcm"), FrameDecoder::Status::Refused}};
    // Counts the images that reach the end of the loop body, for the lower limit checked at the
    // end.
    int images = 0;
    QDirIterator it(testdata::pydicomDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // No error text is asked for: the folder also holds files that are not images, and those
        // are skipped, not failed.
        auto decoder = FrameDecoder::open(path);
        if (!decoder || !decoder->hasPixelData())
            continue;
        SCOPED_TRACE(path.toStdString());
        if (decoder->stringValue(0x0028, 0x0010).isEmpty()) {
            // A Pixel Data element without an image around it.
            DecodedFrame frame;
            EXPECT_EQ(decoder->decode(0, frame), FrameDecoder::Status::Failed);
            EXPECT_FALSE(decoder->errorText().isEmpty());
            continue;
        }
        platform::dicom::ImageInfo info;
        // An image whose attributes cannot be read is reported and the walk goes on to the next
        // file, unlike the ASSERT on the decode status below, which ends the whole test.
        if (!decoder->readImageInfo(info)) {
            ADD_FAILURE() << decoder->errorText().toStdString();
            continue;
        }
        // The lookup is by bare file name, so a file of the same name in any subfolder is held to
        // the same expected failure.
        const auto expectFailure = damaged.find(it.fileName());
        for (int f = 0; f < info.frames; ++f) {
            DecodedFrame frame;
            const auto status = decoder->decode(f, frame);
            // Only the first frame of a damaged file is tried. The break leaves the frame loop
            // alone, so the file still adds to the image count.
            if (expectFailure != damaged.end()) {
                EXPECT_EQ(status, expectFailure->second);
                EXPECT_FALSE(decoder->errorText().isEmpty());
                break;
            }
            ASSERT_EQ(status, FrameDecoder::Status::Ok) << "frame " << f << ": " << decoder->errorText().toStdString();
            EXPECT_EQ(frame.width, info.columns);
            EXPECT_EQ(frame.height, info.rows);
            // The buffer must be exactly as long as the shape says; sampleAt does no bounds check
            // and relies on this.
            EXPECT_EQ(frame.samples.size(), sampleCount(frame) * size_t(frame.bytesPerSample));
        }
        ++images;
    }
    // Without a lower limit the test would pass on an empty folder, or if open began to turn away
    // good files, since both are skipped silently above.
    EXPECT_GE(images, 50);
}

TEST(FrameDecoder, CompressedAndReencodedTwinsEqualTheirReference)
{
    ZAVRIX_REQUIRE_PYDICOM();
    struct Case
    {
        const char *file;
        const char *reference;
        int referenceFrame;   // -1: every frame against the same frame of the reference
        double maxDifference; // 0: lossless
        // Limit on the mean absolute difference over all samples of a frame. It is not looked at
        // when maxDifference is 0, where the worst sample alone decides.
        double meanDifference;
    };
    // Lossy rows carry two limits that work together. With 96 and 4, a few samples may be far off,
    // but a picture shifted by 5 throughout fails on the mean although no sample comes near 96.
    const Case cases[] = {
        {"MR_small_RLE.dcm", "MR_small.dcm", -1, 0, 0},
        {"MR_small_jpeg_ls_lossless.dcm", "MR_small.dcm", -1, 0, 0},
        {"MR_small_jp2klossless.dcm", "MR_small.dcm", -1, 0, 0},
        {"MR_small_bigendian.dcm", "MR_small.dcm", -1, 0, 0},
        {"MR_small_expb.dcm", "MR_small.dcm", -1, 0, 0},
        {"MR_small_implicit.dcm", "MR_small.dcm", -1, 0, 0},
        {"MR_small_padded.dcm", "MR_small.dcm", -1, 0, 0},
        {"rtdose_rle.dcm", "rtdose.dcm", -1, 0, 0},
        {"rtdose_expb.dcm", "rtdose.dcm", -1, 0, 0},
        {"rtdose_1frame.dcm", "rtdose.dcm", 0, 0, 0},
        {"rtdose_rle_1frame.dcm", "rtdose.dcm", 0, 0, 0},
        {"rtdose_expb_1frame.dcm", "rtdose.dcm", 0, 0, 0},
        {"liver_expb_1frame.dcm", "liver_1frame.dcm", -1, 0, 0},
        {"SC_rgb_jpeg_gdcm.dcm", "SC_rgb_rle.dcm", -1, 0, 0},
        {"SC_rgb_gdcm_KY.dcm", "SC_rgb_rle.dcm", -1, 0, 0},
        {"SC_rgb_rle_2frame.dcm", "SC_rgb_rle.dcm", 0, 0, 0},
        {"SC_ybr_full_422_uncompressed.dcm", "SC_rgb_rle.dcm", -1, 8, 1},
        {"SC_rgb_dcmtk_+eb+cr.dcm", "SC_rgb_rle.dcm", -1, 96, 4},
        {"SC_rgb_dcmtk_+eb+cy+n1.dcm", "SC_rgb_rle.dcm", -1, 96, 4},
        {"SC_rgb_dcmtk_+eb+cy+np.dcm", "SC_rgb_rle.dcm", -1, 96, 4},
        {"SC_rgb_dcmtk_+eb+cy+n2.dcm", "SC_rgb_rle.dcm", -1, 96, 4},
        {"SC_rgb_dcmtk_+eb+cy+s2.dcm", "SC_rgb_rle.dcm", -1, 96, 4},
        {"SC_rgb_dcmtk_+eb+cy+s4.dcm", "SC_rgb_rle.dcm", -1, 96, 4},
        {"SC_rgb_jpeg_dcmtk.dcm", "SC_rgb_rle.dcm", -1, 96, 4},
        {"SC_rgb_jpeg_app14_dcmd.dcm", "SC_rgb_jpeg_dcmd.dcm", -1, 128, 4},
        {"SC_rgb_jpeg_lossy_gdcm.dcm", "SC_rgb_rle.dcm", -1, 96, 4},
        {"SC_rgb_small_odd_jpeg.dcm", "SC_rgb_small_odd.dcm", -1, 96, 4},
        {"JPGExtended.dcm", "JPEG-lossy.dcm", -1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const auto frames = decodeAll(QString::fromLatin1(c.file));
        const auto reference = decodeAll(QString::fromLatin1(c.reference));
        ASSERT_FALSE(frames.empty());
        ASSERT_FALSE(reference.empty());
        // Frame counts must match only when frames are compared pairwise. A row that names a
        // reference frame may differ in count: rtdose_1frame.dcm is held against frame 0 of
        // rtdose.dcm.
        if (c.referenceFrame < 0) {
            ASSERT_EQ(frames.size(), reference.size());
        }
        // With a named reference frame, only frame 0 of the tested file is compared.
        const size_t compared = c.referenceFrame < 0 ? frames.size() : 1;
        for (size_t f = 0; f < compared; ++f) {
            const DecodedFrame &a = frames[f];
            const DecodedFrame &b = reference[c.referenceFrame < 0 ? f : size_t(c.referenceFrame)];
            // The shape is asserted, not just expected, because the loop below indexes both frames
            // with the sample count of the first one.
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);
            ASSERT_EQ(a.samplesPerPixel, b.samplesPerPixel);
            EXPECT_EQ(a.photometric, b.photometric);
            double worst = 0;
            double sum = 0;
            for (size_t i = 0; i < sampleCount(a); ++i) {
                // The subtraction is done on doubles, so it cannot wrap for unsigned samples, and
                // twins of different width would still compare by value.
                const double d = std::abs(sampleAt(a, i) - sampleAt(b, i));
                worst = std::max(worst, d);
                sum += d;
            }
            if (c.maxDifference == 0) {
                EXPECT_EQ(worst, 0) << "frame " << f;
            } else {
                EXPECT_LE(worst, c.maxDifference) << "frame " << f;
                EXPECT_LE(sum / double(sampleCount(a)), c.meanDifference) << "frame " << f;
            }
        }
    }
}

TEST(FrameDecoder, DeeperColourTwinsHoldTheSameImageScaled)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // The 16- and 32-bit RLE images are the 8-bit one with every byte repeated.
    const struct
    {
        const char *file;
        // Repeating a byte multiplies it: twice is v * 0x0101 = v * 257, four times is v *
        // 0x01010101 = v * 16843009. So 128 becomes 0x8080 = 32896, and 255 in 32 bits becomes
        // 4294967295, still exact in a double.
        double factor;
    } cases[] = {
        {"SC_rgb_rle_16bit.dcm", 257.0},
        {"SC_rgb_rle_16bit_2frame.dcm", 257.0},
        {"SC_rgb_rle_32bit.dcm", 16843009.0},
        {"SC_rgb_rle_32bit_2frame.dcm", 16843009.0},
    };
    // The two-frame reference serves the single-frame files as well, through its frame 0. A file
    // added to the table may have at most two frames, since reference is indexed by the frame
    // number.
    const auto reference = decodeAll(QStringLiteral("SC_rgb_rle_2frame.dcm"));
    ASSERT_EQ(reference.size(), 2u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const auto frames = decodeAll(QString::fromLatin1(c.file));
        ASSERT_FALSE(frames.empty());
        for (size_t f = 0; f < frames.size(); ++f) {
            const DecodedFrame &a = frames[f];
            ASSERT_EQ(sampleCount(a), sampleCount(reference[f]));
            // Mismatches are counted and checked once per frame, so a wrong image gives one
            // failure line instead of one per sample.
            size_t mismatches = 0;
            for (size_t i = 0; i < sampleCount(a); ++i)
                if (sampleAt(a, i) != sampleAt(reference[f], i) * c.factor)
                    ++mismatches;
            EXPECT_EQ(mismatches, 0u) << "frame " << f;
        }
    }
}

TEST(FrameDecoder, NormalisesStoredBitsAndSign)
{
    // Stored bits below the high bit of the container, with other bits set around them. The
    // pass that moves them finds the range of the values too; samples that stand as stored
    // take no pass and come without one.
    struct Case
    {
        const char *name;
        int bitsAllocated, bitsStored, highBit, pixelRepresentation;
        std::vector<uint8_t> pixels; // 4 samples (2 x 2) or 3 (1 x 3), little-endian
        std::vector<double> expected;
        // False in the rows where the stored bits fill the container, 8 of 8 and 32 of 32: nothing
        // has to be moved or masked there.
        bool rangeKnown = true;
    };
    // Expected values come from shifting the high bit down, masking, then extending the sign.
    // Unsigned 12 bits at bit 11: 0x1234 loses its top digit and gives 0x234. Signed 12 bits at
    // bit 15: 0x8000 moves down by 4 to 0x800, which is -2048, and 0x000F lies wholly below the
    // stored bits and gives 0.
    const Case cases[] = {
        {"12 of 16 unsigned, junk above", 16, 12, 11, 0, {0xFF, 0xFF, 0x00, 0xF0, 0x34, 0x12, 0x01, 0x00}, {4095, 0, 0x234, 1}},
        {"12 of 16 signed", 16, 12, 11, 1, {0xFF, 0x0F, 0x00, 0x08, 0xFF, 0x07, 0x01, 0x00}, {-1, -2048, 2047, 1}},
        {"12 of 16 at bit 15", 16, 12, 15, 1, {0xF0, 0xFF, 0x00, 0x80, 0x10, 0x00, 0x0F, 0x00}, {-1, -2048, 1, 0}},
        {"8 signed", 8, 8, 7, 1, {0x80, 0xFF, 0x7F, 0x05}, {-128, -1, 127, 5}, false},
        {"7 of 8 unsigned", 8, 7, 6, 0, {0x80, 0xFF, 0x7F, 0x05}, {0, 127, 127, 5}},
        {"32 signed", 32, 32, 31, 1,
         {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x01, 0x00, 0x02, 0, 0, 0},
         {-1, -2147483648.0, 65536, 2},
         false},
        {"12 of 16 unsigned, 3 samples, the smallest last", 16, 12, 11, 0, {0x34, 0x12, 0xFF, 0x0F, 0x01, 0x00},
         {0x234, 4095, 1}},
        {"12 of 16 signed, 3 samples, the largest last", 16, 12, 11, 1, {0xFF, 0x0F, 0x00, 0x08, 0x05, 0x00},
         {-1, -2048, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Three values make one row of three (4 / 3 is 1 in integers), four make 2 x 2. The odd
        // count exercises samples left over after pairs.
        const int columns = c.expected.size() == 3 ? 3 : 2;
        auto file = nativeImage(4 / columns, columns, c.bitsAllocated, c.bitsStored, c.highBit,
                                c.pixelRepresentation, c.pixels);
        FrameDecoder decoder(file->getDataset());
        DecodedFrame frame;
        ASSERT_EQ(decoder.decode(0, frame), FrameDecoder::Status::Ok) << decoder.errorText().toStdString();
        EXPECT_EQ(frame.isSigned, c.pixelRepresentation == 1);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(sampleAt(frame, i), c.expected[i]) << "sample " << i;
        EXPECT_EQ(frame.rangeKnown, c.rangeKnown);
        if (frame.rangeKnown) {
            // The range must be that of the normalised values, not of the stored words with their
            // extra bits.
            EXPECT_EQ(frame.minSample, *std::min_element(c.expected.begin(), c.expected.end()));
            EXPECT_EQ(frame.maxSample, *std::max_element(c.expected.begin(), c.expected.end()));
        }
    }
}

TEST(FrameDecoder, ValueRangeCoversEverySampleWhereverTheExtremesLie)
{
    // Samples of 7, with the smallest and the largest put at the given places: in the first
    // or a later block of the vector loop, or in the samples after the last whole block (a
    // single sample is the smallest).
    struct Case
    {
        const char *name;
        size_t count, lowAt, highAt;
    };
    // Counts 63, 64 and 65 lie just below, at and just above one whole block, where a loop that
    // drops or overruns its tail would show.
    const Case cases[] = {
        {"one sample", 1, 0, 0},
        {"all after the last block", 63, 5, 62},
        {"one whole block", 64, 63, 0},
        {"blocks and one more", 65, 64, 1},
        {"in a later block", 1000, 700, 130},
        {"at both ends", 1000, 0, 999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored values as the decoder normalises them (12 of 16 bits, at bit 0) ...
        for (const bool isSigned : {false, true}) {
            SCOPED_TRACE(isSigned ? "signed" : "unsigned");
            std::vector<int> values(c.count, 7);
            const int low = isSigned ? -2048 : 1, high = 2047;
            // The order matters when both places are the same: with one sample the low value
            // overwrites the high one, which is why the expected maximum is then low.
            values[c.highAt] = high;
            values[c.lowAt] = low;
            std::vector<uint8_t> pixels;
            for (const int v : values) {
                // Bytes go in low first. For 2047 they are 0xFF and 0xA7; if the junk were not
                // masked, the unsigned sample would read 0xA7FF = 43007 instead of 2047.
                pixels.push_back(uint8_t(v & 0xFF));
                pixels.push_back(uint8_t(((v >> 8) & 0x0F) | 0xA0)); // junk above the stored bits
            }
            auto file = nativeImage(1, int(c.count), 16, 12, 11, isSigned ? 1 : 0, pixels);
            FrameDecoder decoder(file->getDataset());
            DecodedFrame frame;
            ASSERT_EQ(decoder.decode(0, frame), FrameDecoder::Status::Ok) << decoder.errorText().toStdString();
            ASSERT_TRUE(frame.rangeKnown);
            EXPECT_EQ(frame.minSample, low);
            EXPECT_EQ(frame.maxSample, c.count == 1 ? low : high);
        }
        // ... and samples that stand as stored, of every width.
        for (const int bytes : {1, 2, 4}) {
            for (const bool isSigned : {false, true}) {
                SCOPED_TRACE(std::to_string(bytes) + (isSigned ? " bytes signed" : " bytes unsigned"));
                // Both limits fit in a signed byte, so the same numbers serve all three widths.
                const long long low = isSigned ? -100 : 2, high = 120;
                std::vector<uint8_t> samples(c.count * size_t(bytes));
                // Writes the low bytes of v in little-endian order: -100 in two bytes is 0x9C,
                // 0xFF, in one byte just 0x9C.
                const auto put = [&](size_t i, long long v) {
                    for (int b = 0; b < bytes; ++b)
                        samples[i * size_t(bytes) + size_t(b)] = uint8_t((v >> (8 * b)) & 0xFF);
                };
                for (size_t i = 0; i < c.count; ++i)
                    put(i, 7);
                put(c.highAt, high);
                put(c.lowAt, low);
                // None of the expected results is -1, so an output left unwritten fails the test.
                double minValue = -1, maxValue = -1;
                // Called directly because decode gives no range for samples that stand as stored.
                platform::dicom::sampleRange(samples, bytes, isSigned, minValue, maxValue);
                EXPECT_EQ(minValue, double(low));
                EXPECT_EQ(maxValue, c.count == 1 ? double(low) : double(high));
            }
        }
    }
    // No samples at all: both outputs are still written, as zero.
    double minValue = -1, maxValue = -1;
    platform::dicom::sampleRange({}, 2, false, minValue, maxValue);
    EXPECT_EQ(minValue, 0.0);
    EXPECT_EQ(maxValue, 0.0);
}

TEST(FrameDecoder, BadFramesFailWithAReasonAndLeaveOtherFramesReadable)
{
    registerCodecsOnce();
    // Two 4 x 4 16-bit frames of which only one and a half are there: the second is refused
    // before any buffer is sized for it.
    auto shortData = nativeImage(4, 4, 16, 16, 15, 0, std::vector<uint8_t>(48, 7), 2);
    {
        // A frame is 4 * 4 * 2 = 32 bytes. The 48 bytes hold the first and only 16 bytes of the
        // second.
        FrameDecoder decoder(shortData->getDataset());
        DecodedFrame frame;
        EXPECT_EQ(decoder.decode(0, frame), FrameDecoder::Status::Ok);
        EXPECT_EQ(decoder.decode(1, frame), FrameDecoder::Status::Refused);
        EXPECT_TRUE(decoder.errorText().contains(QLatin1String("shorter"))) << decoder.errorText().toStdString();
        // An index outside 0 and 1 is Failed, while a frame that is declared but lacks its data is
        // Refused.
        EXPECT_EQ(decoder.decode(2, frame), FrameDecoder::Status::Failed);
        EXPECT_EQ(decoder.decode(-1, frame), FrameDecoder::Status::Failed);
        // Decoding frame 0 again shows that the errors before it left no state behind in the
        // decoder.
        EXPECT_EQ(decoder.decode(0, frame), FrameDecoder::Status::Ok);
    }
    // Encapsulated data in a transfer syntax no codec reads.
    {
        auto file = nativeImage(4, 4, 8, 8, 7, 0, std::vector<uint8_t>(16, 1));
        DcmDataset *ds = file->getDataset();
        auto *pixels = new DcmPixelData(DCM_PixelData);
        auto *sequence = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
        // The first item of a pixel sequence is the offset table, left empty here; the fragments
        // come after it. Each insert hands the object over to its new parent, so nothing is
        // deleted by hand.
        sequence->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
        auto *fragment = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        const Uint8 junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        fragment->putUint8Array(junk, 8);
        sequence->insert(fragment);
        pixels->putOriginalRepresentation(EXS_MPEG2MainProfileAtMainLevel, nullptr, sequence);
        // OFTrue replaces the native Pixel Data that nativeImage put in; without it the insert
        // would be rejected, as the tag is already there.
        ds->insert(pixels, OFTrue);
        FrameDecoder decoder(ds);
        DecodedFrame frame;
        // A marker value, to see below that a failed decode does not touch the frame.
        frame.width = 99;
        EXPECT_EQ(decoder.decode(0, frame), FrameDecoder::Status::Failed);
        EXPECT_TRUE(decoder.errorText().contains(QLatin1String("MPEG2"))) << decoder.errorText().toStdString();
        EXPECT_EQ(frame.width, 99) << "a failure leaves the output alone";
    }
    // Missing image attributes, and no pixel data at all.
    {
        auto file = nativeImage(4, 4, 8, 8, 7, 0, std::vector<uint8_t>(16, 1));
        file->getDataset()->findAndDeleteElement(DCM_Rows);
        FrameDecoder decoder(file->getDataset());
        DecodedFrame frame;
        EXPECT_EQ(decoder.decode(0, frame), FrameDecoder::Status::Failed);
        EXPECT_FALSE(decoder.errorText().isEmpty());
        // The element goes away after the decoder was built, and the decoder must notice: it looks
        // at the data set itself and not at a remembered answer.
        file->getDataset()->findAndDeleteElement(DCM_PixelData);
        EXPECT_FALSE(decoder.hasPixelData());
        EXPECT_EQ(decoder.decode(0, frame), FrameDecoder::Status::Failed);
    }
}

TEST(FrameDecoder, TruncatedFragmentsFailToDecode)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // One or more files for each kind of compression, RLE, JPEG-LS, JPEG 2000 and JPEG, so that
    // each decoding path meets a stream that ends early.
    for (const char *name : {"MR_small_RLE.dcm", "MR_small_jpeg_ls_lossless.dcm", "MR_small_jp2klossless.dcm",
                             "JPGExtended.dcm", "SC_rgb_jpeg_gdcm.dcm", "SC_rgb_dcmtk_+eb+cy+s2.dcm"}) {
        SCOPED_TRACE(name);
        auto decoder = FrameDecoder::open(testdata::pydicomFile(QString::fromLatin1(name)));
        ASSERT_TRUE(decoder);
        DcmElement *element = nullptr;
        ASSERT_TRUE(decoder->dataset()->findAndGetElement(DCM_PixelData, element).good());
        DcmPixelSequence *sequence = nullptr;
        E_TransferSyntax xfer = EXS_Unknown;
        const DcmRepresentationParameter *param = nullptr;
        auto *pixels = static_cast<DcmPixelData *>(element);
        // The key of the original representation, transfer syntax and parameters, is needed to ask
        // for the encapsulated sequence just below.
        pixels->getOriginalRepresentationKey(xfer, param);
        ASSERT_TRUE(pixels->getEncapsulatedRepresentation(xfer, param, sequence).good());
        DcmPixelItem *fragment = nullptr;
        // Item 0 is the offset table, so item 1 is the first fragment.
        ASSERT_TRUE(sequence->getItem(fragment, 1).good());
        Uint8 *bytes = nullptr;
        ASSERT_TRUE(fragment->getUint8Array(bytes).good());
        // A quarter of the fragment, rounded down to an even length as DICOM requires: 1006 bytes
        // give 251, then 250.
        const Uint32 keep = (fragment->getLength() / 4) & ~1u;
        // The copy is needed because bytes points into the fragment's own buffer, which
        // putUint8Array replaces. Only the data set in memory changes, not the sample file.
        std::vector<Uint8> head(bytes, bytes + keep);
        fragment->putUint8Array(head.data(), keep);
        DecodedFrame frame;
        EXPECT_EQ(decoder->decode(0, frame), FrameDecoder::Status::Failed);
        EXPECT_FALSE(decoder->errorText().isEmpty());
    }
}

TEST(FrameDecoder, ColourModelsBecomeRgb)
{
    struct Case
    {
        const char *name;
        const char *photometric;
        int planar;
        // Three samples per pixel would take 6 bytes, but the 4:2:2 rows have 4: two luma values,
        // then one Cb and one Cr that both pixels share.
        std::vector<uint8_t> stored; // two pixels
        std::vector<double> rgb;
    };
    // By plane, bytes 1 2, 3 4 and 5 6 are the reds, greens and blues, so the first pixel is 1, 3,
    // 5. For YBR_FULL, Y 76, Cb 85 and Cr 255 give red 76 + 1.402 * 127 = 254 and a blue just
    // below 0, clamped to 0. In studio range luma 16 to 235 is stretched to 0 to 255.
    const Case cases[] = {
        {"RGB by plane", "RGB", 1, {1, 2, 3, 4, 5, 6}, {1, 3, 5, 2, 4, 6}},
        {"YBR_FULL red and grey", "YBR_FULL", 0, {76, 85, 255, 128, 128, 128}, {254, 0, 0, 128, 128, 128}},
        {"YBR_FULL_422 shares chroma", "YBR_FULL_422", 0, {0, 255, 128, 128}, {0, 0, 0, 255, 255, 255}},
        {"YBR_PARTIAL_422 studio range", "YBR_PARTIAL_422", 0, {16, 235, 128, 128}, {0, 0, 0, 255, 255, 255}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DcmFileFormat file;
        DcmDataset *ds = file.getDataset();
        ds->putAndInsertUint16(DCM_Rows, 1);
        ds->putAndInsertUint16(DCM_Columns, 2);
        ds->putAndInsertUint16(DCM_SamplesPerPixel, 3);
        ds->putAndInsertUint16(DCM_PlanarConfiguration, Uint16(c.planar));
        ds->putAndInsertString(DCM_PhotometricInterpretation, c.photometric);
        ds->putAndInsertUint16(DCM_BitsAllocated, 8);
        ds->putAndInsertUint16(DCM_BitsStored, 8);
        ds->putAndInsertUint16(DCM_HighBit, 7);
        ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
        ds->putAndInsertUint8Array(DCM_PixelData, c.stored.data(), unsigned(c.stored.size()));
        FrameDecoder decoder(ds);
        DecodedFrame frame;
        ASSERT_EQ(decoder.decode(0, frame), FrameDecoder::Status::Ok) << decoder.errorText().toStdString();
        // The decoded frame names its new colour model, not the one in the data set.
        EXPECT_EQ(frame.photometric, QStringLiteral("RGB"));
        // Asserted before the loop, which reads six samples from the frame.
        ASSERT_EQ(sampleCount(frame), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(sampleAt(frame, i), c.rgb[i]) << "sample " << i;
    }
}
