// A DICOMDIR read record by record: the same records, offsets and links as the toolkit's
// whole-file reading, in every encoding of pydicom's medium; each record's elements on demand;
// and what is left of a file cut, a file that is no DICOMDIR, and a FIFO.
#include "platform/dicom/directory_record_file.h"

#include "whole_directory_records.h"
#include "test_data.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform::dicom;

namespace {

QString pydicom(const char *name)
{
    return testdata::pydicomFile(QStringLiteral("dicomdirtests/") + QLatin1String(name));
}

QByteArray typeName(DirectoryRecordFile::RecordType type)
{
    switch (type) {
    case DirectoryRecordFile::RecordType::Patient:
        return "PATIENT";
    case DirectoryRecordFile::RecordType::Study:
        return "STUDY";
    case DirectoryRecordFile::RecordType::Series:
        return "SERIES";
    case DirectoryRecordFile::RecordType::Image:
        return "IMAGE";
    default:
        return "OTHER";
    }
}

} // namespace

TEST(DirectoryRecordFile, RecordsAsTheWholeFileGivesThem)
{
    ZAVRIX_REQUIRE_PYDICOM();
    for (const char *name : {"DICOMDIR", "DICOMDIR-bigEnd", "DICOMDIR-implicit", "DICOMDIR-reordered",
                             "DICOMDIR-nooffset", "DICOMDIR-nopatient"}) {
        SCOPED_TRACE(name);
        DicomDataSet whole;
        ASSERT_EQ(whole.load(pydicom(name)), DicomDataSet::Ok);
        const DirectoryRecords expected = readDirectoryRecords(whole);

        DirectoryRecordFile file;
        ASSERT_TRUE(file.open(pydicom(name)));
        EXPECT_FALSE(file.damaged()) << qPrintable(file.errorText());
        EXPECT_TRUE(file.hasSequence());
        EXPECT_EQ(file.firstRoot(), expected.firstRoot);
        ASSERT_EQ(file.records().size(), expected.records.size());
        DicomDataSet one;
        for (std::size_t i = 0; i < expected.records.size(); ++i) {
            const DirectoryRecordFile::Record &r = file.records()[i];
            const DirectoryRecord &e = expected.records[i];
            EXPECT_EQ(r.offset, e.offset) << i;
            EXPECT_EQ(r.next, e.next) << i;
            EXPECT_EQ(r.lower, e.lower) << i;
            EXPECT_EQ(typeName(r.type), QByteArray("PATIENT STUDY SERIES IMAGE").contains(e.type) && !e.type.isEmpty()
                                            ? e.type
                                            : QByteArray("OTHER"))
                << i;
            // The record's elements, parsed alone, are the ones the whole file holds.
            Element *item = file.load(i, one);
            ASSERT_NE(item, nullptr) << i;
            std::vector<Tag> tags, wanted;
            for (Element *el = one.firstChild(item); el; el = one.nextSibling(el))
                tags.push_back(DicomDataSet::tag(el));
            for (Element *el = whole.firstChild(e.item); el; el = whole.nextSibling(el))
                wanted.push_back(DicomDataSet::tag(el));
            EXPECT_EQ(tags, wanted) << i;
        }
    }
}

TEST(DirectoryRecordFile, ACutFileKeepsItsWholeRecords)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QFile source(pydicom("DICOMDIR"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    DirectoryRecordFile whole;
    ASSERT_TRUE(whole.open(pydicom("DICOMDIR")));
    const auto &records = whole.records();
    ASSERT_EQ(records.size(), 52u);

    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("DICOMDIR"));
    struct Case {
        qint64 size;
        bool opens;
        std::size_t kept;
    } cases[] = {
        {100, false, 0},                                        // in the preamble
        {qint64(records[0].offset) + 20, false, 0},             // inside the first record
        {qint64(records[10].offset) + 5, true, 10},             // inside the eleventh
        {qint64(records[51].offset), true, 51},                 // before the last
        {qint64(records[51].offset + 8 + records[51].length), true, 52}, // all records, no end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.left(c.size));
        out.close();
        DirectoryRecordFile file;
        EXPECT_EQ(file.open(cut), c.opens);
        EXPECT_EQ(file.records().size(), c.kept);
        if (c.opens) {
            EXPECT_EQ(file.damaged(), c.kept < 52u);
            EXPECT_EQ(file.errorText().isEmpty(), !file.damaged());
        }
    }

    // The file shrinks under the reader (the medium went): the record can no longer be read.
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    DirectoryRecordFile file(512); // reads ahead less than the file holds
    ASSERT_TRUE(file.open(cut));
    DicomDataSet one;
    ASSERT_NE(file.load(0, one), nullptr);
    ASSERT_TRUE(QFile::resize(cut, records[30].offset));
    EXPECT_EQ(file.load(40, one), nullptr);
    EXPECT_TRUE(file.damaged());
}

TEST(DirectoryRecordFile, RefusesWhatIsNoDicomDir)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("TEXT"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(200, 'x'));
    f.close();
    const QString fifo = dir.filePath(QStringLiteral("FIFO"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {text, fifo, dir.filePath(QStringLiteral("MISSING")), dir.path()}) {
        SCOPED_TRACE(qPrintable(path));
        DirectoryRecordFile file;
        EXPECT_FALSE(file.open(path)); // a FIFO is refused at once, never waited on
        EXPECT_TRUE(file.records().empty());
    }
}
