// Damaged input: files that make DCMTK throw, links that lead to FIFOs, and headers that
// declare far more pixels than a file holds. None of them may end the program, block it or
// make it size a buffer from the header.

#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/frame_decoder.h"
#include "platform/dicom/j2k_decoder.h"

// POSIX
#include <sys/stat.h>
#include <unistd.h>
// Qt
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>
// DCMTK
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
// Local
#include "damaged_fixtures.h"
#include "platform/dicom/codec_registration.h"
#include "test_data.h"

using platform::dicom::DecodedFrame;
using platform::dicom::DicomDataSet;
using platform::dicom::FrameDecoder;

// The same damage goes through two kinds of file, a DICOMDIR and an ordinary image with one
// directory record, and through both readers, DicomDataSet and FrameDecoder. What DCMTK throws has
// to come out of each as a result with a text.
TEST(DamagedFiles, RecordTypeRunningPastItsValueIsAReadErrorWithTheReason)
{
    QTemporaryDir dir;
    const QString dicomDir = damaged::writeMedium(dir.filePath(QStringLiteral("medium")));
    ASSERT_FALSE(dicomDir.isEmpty());
    const QString image = damaged::writeImageWithRecord(dir.filePath(QStringLiteral("record.dcm")));
    ASSERT_FALSE(image.isEmpty());
    for (const QString &source : {dicomDir, image}) {
        SCOPED_TRACE(source.toStdString());
        // Tries even lengths from 10 up until DCMTK throws on the copy. The image's record holds
        // "PATIENT", padded to 8 bytes, so 10 is the first even length that runs past it. An empty
        // path skips the whole test, not just this source.
        const QString patched = damaged::writeThrowingCopy(source, source + QStringLiteral(".damaged"));
        if (patched.isEmpty())
            GTEST_SKIP() << "this DCMTK no longer throws on an overlong record type";

        DicomDataSet dataSet;
        // Starts as Ok so that a load that throws, and so assigns nothing, also fails the
        // comparison with ReadError.
        int status = DicomDataSet::Ok;
        EXPECT_NO_THROW(status = dataSet.load(patched));
        EXPECT_EQ(status, DicomDataSet::ReadError);
        EXPECT_TRUE(dataSet.errorText().contains(patched)) << dataSet.errorText().toStdString();
        // The path alone, or the path with up to 14 more characters, does not pass.
        EXPECT_GT(dataSet.errorText().size(), patched.size() + 14) << "the exception's text is the reason";
        EXPECT_TRUE(dataSet.isEmpty());

        QString error;
        std::unique_ptr<FrameDecoder> decoder;
        EXPECT_NO_THROW(decoder = FrameDecoder::open(patched, &error));
        EXPECT_FALSE(decoder);
        EXPECT_FALSE(error.isEmpty());

        // The same data set still loads once the damage is gone.
        EXPECT_EQ(dataSet.load(source), DicomDataSet::Ok) << dataSet.errorText().toStdString();
    }
}

// Here no length has a prescribed outcome: a load may succeed or give ReadError with a text, but
// it may not throw.
TEST(DamagedFiles, EveryRecordTypeLengthLoadsOrFailsWithoutAnException)
{
    QTemporaryDir dir;
    const QString dicomDir = damaged::writeMedium(dir.path());
    ASSERT_FALSE(dicomDir.isEmpty());
    QFile in(dicomDir);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString patched = dir.filePath(QStringLiteral("DICOMDIR.damaged"));
    // Odd lengths and those shorter than the value are tried too, which writeThrowingCopy leaves
    // out. Up to 255 the length fits the low byte of the field, so the high byte is written as 0.
    for (int length = 0; length < 256; ++length) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(damaged::writeBytes(patched, damaged::withRecordTypeLength(bytes, length)));
        DicomDataSet dataSet;
        int status = DicomDataSet::Ok;
        ASSERT_NO_THROW(status = dataSet.load(patched));
        if (status != DicomDataSet::Ok) {
            EXPECT_EQ(status, DicomDataSet::ReadError);
            EXPECT_FALSE(dataSet.errorText().isEmpty());
            continue;
        }
        // Whatever was read can be walked and read without an exception either.
        for (auto *e = dataSet.firstElement(); e; e = dataSet.nextElement(e)) {
            ASSERT_NO_THROW((void)dataSet.stringValues(e));
            ASSERT_NO_THROW((void)dataSet.valueCount(e));
        }
    }
}

TEST(DamagedFiles, OnlyRegularFilesAreOpened)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToFifo = dir.filePath(QStringLiteral("IM0001"));
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    struct Case
    {
        const char *name;
        QString path;
        int status;
    };
    // Whatever exists without being a regular file is a ReadError; FileNotFound is kept for a path
    // with nothing behind it. /dev/zero opens without blocking but never reaches an end, so
    // reading it whole would not return.
    const Case cases[] = {
        // Opening either would block until some other process writes to the FIFO.
        {"a FIFO", fifo, DicomDataSet::ReadError},
        {"a link to a FIFO", linkToFifo, DicomDataSet::ReadError},
        {"a folder", dir.path(), DicomDataSet::ReadError},
        {"a device", QStringLiteral("/dev/zero"), DicomDataSet::ReadError},
        {"nothing", dir.filePath(QStringLiteral("missing")), DicomDataSet::FileNotFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DicomDataSet dataSet;
        EXPECT_EQ(dataSet.load(c.path), c.status);
        EXPECT_FALSE(dataSet.errorText().isEmpty());
        QString error;
        EXPECT_FALSE(FrameDecoder::open(c.path, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// Refused before any buffer is sized from the header: under AddressSanitizer with a low
// allocation limit (ASAN_OPTIONS=max_allocation_size_mb=256) a buffer of the declared size
// would end the test.
TEST(DamagedFiles, HeaderDeclaringMorePixelsThanTheFileHoldsIsRefused)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        Uint16 columns, rows;
    };
    // At 16 bits a pixel the first header declares 65535 * 32767 * 2 = 4294770690 bytes, just
    // below 2^32, so the size still fits an unsigned 32-bit number and no overflow gives it away.
    // The second declares 800000000. Either file holds 10000 bytes of pixels.
    const Case cases[] = {
        {"65535 x 32767 in 10 KB", 65535, 32767},
        {"20000 x 20000 in 10 KB", 20000, 20000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = damaged::writeOversizeImage(dir.filePath(QString::fromLatin1(c.name)), c.columns, c.rows);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_LT(QFileInfo(path).size(), 12 * 1024);
        QString error;
        // Opening succeeds, since the file itself is well formed; the mismatch is reported when a
        // frame is asked for.
        auto decoder = FrameDecoder::open(path, &error);
        ASSERT_TRUE(decoder) << error.toStdString();
        EXPECT_EQ(decoder->checkFrame(0), FrameDecoder::Status::Refused);
        DecodedFrame frame;
        // Decoding has to refuse with the same status as the check before it, and leave the
        // samples unsized.
        EXPECT_EQ(decoder->decode(0, frame), FrameDecoder::Status::Refused);
        EXPECT_TRUE(decoder->errorText().contains(QLatin1String("shorter"))) << decoder->errorText().toStdString();
        EXPECT_TRUE(frame.samples.empty());
    }
}

// Found by fuzz_dicom_load: an element whose length claims a gigabyte in a file of a few
// kilobytes. DCMTK reserves that much (untouched) before it finds the file too short; the load
// is refused with the reason and nothing of the size stays.
TEST(DamagedFiles, ElementClaimingMoreBytesThanTheFileHoldsIsAReadError)
{
    QTemporaryDir dir;
    auto image = damaged::smallImage();
    // Eight bytes are an even length, so the element is stored without padding. Its tag sorts
    // before the pixel data, so more of the file follows it.
    const Uint8 document[8] = {'%', 'P', 'D', 'F', '-', '1', '.', '4'};
    image->getDataset()->putAndInsertUint8Array(DCM_EncapsulatedDocument, document, 8);
    const QString path = damaged::save(*image, dir.filePath(QStringLiteral("claims.dcm")));
    ASSERT_FALSE(path.isEmpty());
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // In explicit little endian the element starts with its tag (4 bytes), the VR "OB" and two
    // reserved zero bytes; its 32-bit length follows, at offset 8. The size 8 is given to
    // QByteArray because the pattern contains zero bytes, which would otherwise end it early.
    const qsizetype at = bytes.indexOf(QByteArray("\x42\x00\x11\x00OB\0\0", 8));
    ASSERT_GT(at, 0);
    // About 1.09 GB, the largest even length below 2^31, and one close to 2^32. 0xFFFFFFFF is not
    // among them, as DICOM reads it as an undefined length rather than a size.
    for (const quint32 length : {0x41414141u, 0x7FFFFFFEu, 0xFFFFFFF0u}) {
        SCOPED_TRACE(length);
        QByteArray patched = bytes;
        // Least significant byte first: 0x7FFFFFFE is written as FE FF FF 7F.
        for (int i = 0; i < 4; ++i)
            patched[at + 8 + i] = char((length >> (8 * i)) & 0xFF);
        ASSERT_TRUE(damaged::writeBytes(path, patched));
        DicomDataSet dataSet;
        EXPECT_EQ(dataSet.load(path), DicomDataSet::ReadError);
        EXPECT_FALSE(dataSet.errorText().isEmpty());
        EXPECT_TRUE(dataSet.isEmpty());
    }
}

namespace {

// The first piece of compressed pixel data, or null when the data set has no pixel data or holds
// it uncompressed. The item still belongs to the decoder's data set, so changing it changes what
// the decoder reads, and it must not be used after the decoder is gone.
DcmPixelItem *firstFragment(FrameDecoder &decoder)
{
    DcmElement *element = nullptr;
    if (decoder.dataset()->findAndGetElement(DCM_PixelData, element).bad())
        return nullptr;
    auto *pixels = static_cast<DcmPixelData *>(element);
    E_TransferSyntax xfer = EXS_Unknown;
    const DcmRepresentationParameter *param = nullptr;
    // The compressed form is looked up by transfer syntax and parameter, so the key of the form
    // the file was read in is fetched first.
    pixels->getOriginalRepresentationKey(xfer, param);
    DcmPixelSequence *sequence = nullptr;
    DcmPixelItem *fragment = nullptr;
    // Item 0 of a pixel sequence is the offset table; the code stream begins in item 1.
    if (pixels->getEncapsulatedRepresentation(xfer, param, sequence).bad() || !sequence
        || sequence->getItem(fragment, 1).bad())
        return nullptr;
    return fragment;
}

// Replaces the code stream's image size (Xsiz, Ysiz of the SIZ marker, offsets 0).
void setJ2kImageSize(DcmPixelItem *fragment, Uint32 width, Uint32 height)
{
    Uint8 *bytes = nullptr;
    ASSERT_TRUE(fragment->getUint8Array(bytes).good());
    std::vector<Uint8> stream(bytes, bytes + fragment->getLength());
    const Uint8 siz[] = {0xFF, 0x4F, 0xFF, 0x51};
    auto at = std::search(stream.begin(), stream.end(), siz, siz + 4);
    ASSERT_NE(at, stream.end());
    // Past the SOC marker (2 bytes), then the SIZ marker, its length and its capabilities (2 bytes
    // each): the width starts 8 bytes after the match, the height 4 bytes later.
    const size_t x = size_t(at - stream.begin()) + 2 + 6;
    // Most significant byte first, unlike the DICOM lengths above: 46000 is 0xB3B0 and becomes 00
    // 00 B3 B0.
    for (int i = 0; i < 4; ++i) {
        stream[x + size_t(i)] = Uint8(width >> (24 - 8 * i));
        stream[x + 4 + size_t(i)] = Uint8(height >> (24 - 8 * i));
    }
    fragment->putUint8Array(stream.data(), Uint32(stream.size()));
}

} // namespace

TEST(DamagedFiles, CodeStreamsDeclaringAnotherImageAreRefusedBeforeDecoding)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::dicom::registerCodecs();
    struct Case
    {
        const char *name;
        const char *file;
        Uint16 rows, columns;         // Rows and Columns of the data set, 0: as they are
        Uint32 j2kWidth, j2kHeight;   // image size written into a JPEG 2000 header, 0: as it is
    };
    // In the second case header and data set agree on 46000 x 46000, so comparing the two is not
    // enough to refuse it: the amount of compressed data has to count as well. In the others the
    // data set and the compressed data contradict each other.
    const Case cases[] = {
        {"JPEG 2000 header of 46000 x 46000 in a 64 x 64 frame", "MR_small_jp2klossless.dcm", 0, 0, 46000, 46000},
        {"JPEG 2000 of 46000 x 46000 as the data set says", "MR_small_jp2klossless.dcm", 46000, 46000, 46000, 46000},
        {"JPEG frame header smaller than the data set", "JPGExtended.dcm", 60000, 0, 0, 0},
        {"JPEG-LS frame header smaller than the data set", "MR_small_jpeg_ls_lossless.dcm", 0, 60000, 0, 0},
        {"RLE data too short for the data set's frame", "MR_small_RLE.dcm", 60000, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case, because the changes below are made to the data set in memory
        // and would carry over. They come after opening, so the check has to see the data set as
        // it is now.
        auto decoder = FrameDecoder::open(testdata::pydicomFile(QString::fromLatin1(c.file)));
        ASSERT_TRUE(decoder);
        if (c.rows)
            decoder->dataset()->putAndInsertUint16(DCM_Rows, c.rows);
        if (c.columns)
            decoder->dataset()->putAndInsertUint16(DCM_Columns, c.columns);
        if (c.j2kWidth) {
            DcmPixelItem *fragment = firstFragment(*decoder);
            ASSERT_TRUE(fragment);
            setJ2kImageSize(fragment, c.j2kWidth, c.j2kHeight);
        }
        EXPECT_EQ(decoder->checkFrame(0), FrameDecoder::Status::Refused) << decoder->errorText().toStdString();
        DecodedFrame frame;
        EXPECT_EQ(decoder->decode(0, frame), FrameDecoder::Status::Refused);
        EXPECT_FALSE(decoder->errorText().isEmpty());
    }
}

// Goes past FrameDecoder's own check: DCMTK is asked for the frame directly and calls the
// registered codec, which has to refuse by itself.
TEST(DamagedFiles, Jpeg2000CodecRefusesAnotherImageWhenDcmtkCallsIt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::dicom::registerCodecs();
    auto decoder = FrameDecoder::open(testdata::pydicomFile(QStringLiteral("MR_small_jp2klossless.dcm")));
    ASSERT_TRUE(decoder);
    DcmPixelItem *fragment = firstFragment(*decoder);
    ASSERT_TRUE(fragment);
    setJ2kImageSize(fragment, 46000, 46000);
    DcmElement *element = nullptr;
    ASSERT_TRUE(decoder->dataset()->findAndGetElement(DCM_PixelData, element).good());
    // Room for one frame of 64 x 64 at 16 bits, 8192 bytes, as the unchanged data set says. An
    // image of the size in the altered header would run far past it.
    std::vector<Uint8> buffer(64 * 64 * 2);
    Uint32 start = 0;
    OFString model;
    const OFCondition result = static_cast<DcmPixelData *>(element)->getUncompressedFrame(
        decoder->dataset(), 0, start, buffer.data(), Uint32(buffer.size()), model);
    EXPECT_TRUE(result.bad());
    // The code tells this refusal from other failures, such as having no codec for the transfer
    // syntax, which would be bad() too.
    EXPECT_EQ(result.code(), platform::dicom::kJ2kSizeRefused) << result.text();
}
