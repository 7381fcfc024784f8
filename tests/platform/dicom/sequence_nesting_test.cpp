// Data sets nested far deeper than any real file: refused with the reason on every path that
// reads DICOM, before the toolkit's recursive reader takes them (which ran out of stack some
// thousands of levels deep and ended the program); real nesting still reads.

#include "platform/dicom/sequence_nesting.h"

// std
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
// Qt
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>
// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcostrmf.h>
// Local
#include "deep_nesting.h"
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/directory_record_file.h"
#include "platform/dicom/frame_decoder.h"
#include "platform/dicom/prefetched_file.h"
#include "test_data.h"

using platform::dicom::DicomDataSet;
using platform::dicom::DirectoryRecordFile;
using platform::dicom::FrameDecoder;
using platform::dicom::PrefetchedFile;

namespace {

// The preamble and meta header of image_dfl.dcm (deflated), and where its data set starts.
QByteArray deflatedMetaHeader(qint64 *start = nullptr)
{
    QFile in(testdata::pydicomFile(QStringLiteral("image_dfl.dcm")));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = in.read(144);
    if (head.size() < 144)
        return {};
    // The meta header's group length (0002,0000) follows the preamble: the data set starts after it.
    const quint32 groupLength = quint8(head[140]) | (quint8(head[141]) << 8) | (quint8(head[142]) << 16)
        | (quint32(quint8(head[143])) << 24);
    in.seek(0);
    if (start)
        *start = 144 + groupLength;
    return in.read(144 + groupLength);
}

// image_dfl.dcm (deflated) with `tail` appended to its data set, deflated again.
QString deflatedWithTail(const QString &target, const QByteArray &tail)
{
    const QString source = testdata::pydicomFile(QStringLiteral("image_dfl.dcm"));
    qint64 start = 0;
    const QByteArray meta = deflatedMetaHeader(&start);
    if (meta.isEmpty())
        return {};

    DcmInputFileStream inflating(QFile::encodeName(source).constData(), offile_off_t(start));
    if (inflating.installCompressionFilter(ESC_zlib).bad())
        return {};
    QByteArray dataSet;
    char buffer[4096];
    for (offile_off_t got; (got = inflating.read(buffer, sizeof buffer)) > 0;)
        dataSet.append(buffer, int(got));
    dataSet += tail;

    DcmOutputFileStream out(QFile::encodeName(target).constData());
    out.write(meta.constData(), offile_off_t(meta.size()));
    if (out.installCompressionFilter(ESC_zlib).bad())
        return {};
    out.write(dataSet.constData(), offile_off_t(dataSet.size()));
    out.flush();
    return out.good() ? target : QString();
}

// A DICOMDIR written byte by byte with one PATIENT record of defined length that holds `nesting`.
QString dicomDirWithRecord(const QString &target, const QByteArray &nesting)
{
    using namespace deepnesting;
    const Encoding e;
    QByteArray record;
    header(record, 0x0004, 0x1400, "UL", 4, e);
    put32(record, 0, false);
    header(record, 0x0004, 0x1410, "US", 2, e);
    put16(record, 0xFFFF, false);
    header(record, 0x0004, 0x1420, "UL", 4, e);
    put32(record, 0, false);
    header(record, 0x0004, 0x1430, "CS", 8, e);
    record += "PATIENT ";
    header(record, 0x0010, 0x0010, "PN", 8, e);
    record += "Deep^Pat";
    record += nesting;

    QByteArray file(128, '\0');
    file += "DICM";
    const QByteArray syntax("1.2.840.10008.1.2.1\0", 20);
    QByteArray meta;
    header(meta, 0x0002, 0x0010, "UI", quint32(syntax.size()), e);
    meta += syntax;
    header(file, 0x0002, 0x0000, "UL", 4, e);
    put32(file, quint32(meta.size()), false);
    file += meta;
    header(file, 0x0004, 0x1200, "UL", 4, e);
    const int rootAt = int(file.size());
    put32(file, 0, false);
    header(file, 0x0004, 0x1220, "SQ", 0xFFFFFFFF, e);
    const quint32 recordOffset = quint32(file.size());
    itemHeader(file, 0xE000, quint32(record.size()), e);
    file += record;
    itemHeader(file, 0xE0DD, 0, e);
    QByteArray offset;
    put32(offset, recordOffset, false);
    file.replace(rootAt, 4, offset);

    QFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() ? target : QString();
}

// The deepest nesting of the tree DCMTK built: a sequence and the sequences above it.
int builtDepth(const DicomDataSet &dataSet)
{
    int deepest = 0;
    for (auto *e = dataSet.firstElement(); e; e = dataSet.nextElement(e)) {
        if (DicomDataSet::isSequence(e))
            deepest = std::max(deepest, dataSet.level(e) + 1);
    }
    return deepest;
}

} // namespace

TEST(SequenceNesting, DeepFilesAreRefusedOnEveryReadPathAndTheProgramGoesOn)
{
    ZAVRIX_REQUIRE_PYDICOM();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using namespace deepnesting;
    QTemporaryDir dir;
    const auto pydicom = [](const char *name) { return testdata::pydicomFile(QString::fromLatin1(name)); };
    const auto copy = [&](const char *base, const QByteArray &tail, const char *name) {
        return appendedCopy(pydicom(base), tail, dir.filePath(QString::fromLatin1(name)));
    };
    const struct {
        const char *name;
        QString path;
    } files[] = {
        {"CT_small, 10,000 levels of undefined length",
         copy("CT_small.dcm", nestedSequences(10000, false), "ct-10000.dcm")},
        {"CT_small, 100,000 levels of undefined length",
         copy("CT_small.dcm", nestedSequences(100000, false), "ct-100000.dcm")},
        {"CT_small, 10,000 levels of defined length", copy("CT_small.dcm", nestedSequences(10000, true), "ct-defined.dcm")},
        {"implicit VR little endian", copy("MR_small_implicit.dcm", nestedSequences(10000, false, {false, false}),
                                           "implicit.dcm")},
        {"explicit VR big endian",
         copy("MR_small_bigendian.dcm", nestedSequences(10000, false, {true, true}), "big-endian.dcm")},
        {"no meta header, big endian",
         copy("ExplVR_BigEndNoMeta.dcm", nestedSequences(10000, true, {true, true}), "no-meta.dcm")},
        {"under an unknown element read as implicit VR", copy("CT_small.dcm", nestedUnderUnknown(10000), "un.dcm")},
        {"private sequences the private dictionary names",
         copy("MR_small_implicit.dcm", nestedPrivateSequences(10000), "private.dcm")},
        {"deflated", deflatedWithTail(dir.filePath(QStringLiteral("deflated.dcm")), nestedSequences(10000, false))},
    };
    const QString dicomDir = dicomDirWithRecord(dir.filePath(QStringLiteral("DICOMDIR")), nestedSequences(10000, true));
    for (const auto &file : files)
        ASSERT_FALSE(file.path.isEmpty()) << file.name;
    ASSERT_FALSE(dicomDir.isEmpty());

    // Run apart: on a reader that recurses, these end the process that reads them.
    EXPECT_EXIT(
        {
            int wrong = 0;
            const auto expect = [&wrong](bool ok, const char *name, const char *what) {
                if (!ok) {
                    std::fprintf(stderr, "%s: %s\n", name, what);
                    ++wrong;
                }
            };
            for (const auto &file : files) {
                {
                    // The program's start reads the file it was given ahead, on a thread of its own.
                    PrefetchedFile ahead(file.path);
                    ahead.waitRead();
                    expect(!PrefetchedFile::isHolding(), file.name, "read ahead");
                }
                DicomDataSet dataSet;
                expect(dataSet.load(file.path) == DicomDataSet::ReadError, file.name, "loaded");
                expect(dataSet.failure() == DicomDataSet::Failure::NestedTooDeep, file.name, "another failure");
                expect(dataSet.errorText().contains(file.path), file.name, "the reason names no file");
                expect(dataSet.isEmpty(), file.name, "content kept");
                QString why;
                expect(!FrameDecoder::open(file.path, &why) && !why.isEmpty(), file.name, "frame decoder opened");
            }
            DirectoryRecordFile records;
            expect(records.open(dicomDir) && records.records().size() == 1, "DICOMDIR", "not scanned");
            DicomDataSet record;
            expect(!records.load(0, record) && records.damaged(), "DICOMDIR", "record read");
            expect(records.errorText().contains(QStringLiteral("nests")), "DICOMDIR", "no reason");
            // A real file still reads after all of them.
            DicomDataSet after;
            expect(after.load(pydicom("CT_small.dcm")) == DicomDataSet::Ok, "CT_small", "not read after");
            std::_Exit(wrong);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SequenceNesting, RealFilesReadAndTheirNestingIsNeverUndercounted)
{
    ZAVRIX_REQUIRE_PYDICOM();
    int read = 0;
    int sr = 0;
    for (QDirIterator it(testdata::pydicomDir(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        DicomDataSet dataSet;
        if (dataSet.load(path) != DicomDataSet::Ok)
            continue;
        ++read;
        SCOPED_TRACE(path.toStdString());
        const platform::dicom::SequenceNesting scanned = platform::dicom::scanFileNesting(path);
        EXPECT_FALSE(scanned.tooDeep());
        // The walk must see at least as deep as the reader goes, or a deep file could slip past it.
        EXPECT_GE(scanned.depth, builtDepth(dataSet));
        if (path.endsWith(QLatin1String("test-SR.dcm")) || path.endsWith(QLatin1String("reportsi.dcm"))) {
            ++sr;
            EXPECT_GE(builtDepth(dataSet), 2) << "a structured report nests a few levels";
        }
    }
    EXPECT_GT(read, 50);
    EXPECT_EQ(sr, 2);
}
