#include "whole_directory_records.h"

#include "test_data.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace platform::dicom;

// The records as the file holds them: where each starts, as the offsets that link them
// count, whatever the transfer syntax, and a handle on each record's elements.
TEST(DirectoryRecords, OffsetsTypesAndLinksOfEachRecord)
{
    ZAVRIX_REQUIRE_PYDICOM();
    struct Case {
        const char *file;
        std::uint32_t first; // (0004,1200) and the first record's start
        std::uint32_t next, lower;
    } cases[] = {
        {"DICOMDIR", 396, 3126, 510},
        {"DICOMDIR-bigEnd", 396, 3126, 510},
        {"DICOMDIR-implicit", 390, 3120, 504}, // implicit VR headers are shorter
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = testdata::pydicomFile(QStringLiteral("dicomdirtests/") + QLatin1String(c.file));
        DicomDataSet ds;
        ASSERT_EQ(ds.load(path), DicomDataSet::Ok);
        const DirectoryRecords table = readDirectoryRecords(ds);
        EXPECT_TRUE(table.hasSequence);
        EXPECT_EQ(table.firstRoot, c.first);
        ASSERT_EQ(table.records.size(), 52u);
        const DirectoryRecord &patient = table.records.front();
        EXPECT_EQ(patient.offset, c.first);
        EXPECT_EQ(patient.type, QByteArray("PATIENT"));
        EXPECT_EQ(patient.next, c.next);
        EXPECT_EQ(patient.lower, c.lower);
        EXPECT_EQ(table.records[1].offset, c.lower);
        EXPECT_EQ(table.records[1].type, QByteArray("STUDY"));
        // The handle leads to the record's own elements.
        const Element *first = ds.firstChild(patient.item);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(DicomDataSet::tag(first), 0x00041400u);

        // Every record starts where the file's bytes hold an item tag.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray item
            = QByteArray(c.file == QLatin1String("DICOMDIR-bigEnd") ? "\xFF\xFE\xE0\x00" : "\xFE\xFF\x00\xE0", 4);
        std::uint32_t previous = 0;
        for (const DirectoryRecord &record : table.records) {
            EXPECT_GT(record.offset, previous);
            EXPECT_EQ(bytes.mid(record.offset, 4), item) << record.offset;
            previous = record.offset;
        }
    }
}

TEST(DirectoryRecords, EmptyDirectoryAndOtherDataSets)
{
    ZAVRIX_REQUIRE_PYDICOM();
    DicomDataSet empty;
    ASSERT_EQ(empty.load(testdata::pydicomFile(QStringLiteral("dicomdirtests/DICOMDIR-empty.dcm"))), DicomDataSet::Ok);
    const DirectoryRecords none = readDirectoryRecords(empty);
    EXPECT_TRUE(none.hasSequence);
    EXPECT_EQ(none.firstRoot, 0u);
    EXPECT_TRUE(none.records.empty());

    DicomDataSet image;
    ASSERT_EQ(image.load(testdata::pydicomFile(QStringLiteral("CT_small.dcm"))), DicomDataSet::Ok);
    EXPECT_FALSE(readDirectoryRecords(image).hasSequence);
    EXPECT_FALSE(readDirectoryRecords(DicomDataSet()).hasSequence);
}
