// Every registered annotation type read from records of too few, exactly enough and too many
// points and from records whose numbers are NaN, huge or negative (annotation_records.h): each
// is taken or kept as written, then survives a paint at zoom 1 and 20, hit tests, hovering,
// selection, drags, flips, turns, a save and a second read, which gives the same outcome.

// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/general/annotation_records.h"
#include "application/annotation_families.h"

namespace {

class AnnotationRecordsTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }

    static void check(const annorecords::Row &row)
    {
        SCOPED_TRACE(row.name);
        const annorecords::Outcome outcome = annorecords::exerciseRecord(row.record);
        EXPECT_EQ(outcome.loaded + outcome.kept, 1) << row.record.toStdString();
        if (row.loads >= 0) {
            EXPECT_EQ(outcome.loaded, row.loads) << row.record.toStdString();
        }
        EXPECT_EQ(outcome.reloaded, outcome.loaded) << row.record.toStdString();
        EXPECT_EQ(outcome.rekept, outcome.kept) << row.record.toStdString();
    }
};

TEST_F(AnnotationRecordsTable, EveryTypeTakesOrKeepsEachRecordAndSurvivesEveryOperation)
{
    const std::vector<int> types = CAnnoTypeRegistry::Types();
    ASSERT_GT(types.size(), 80u);
    for (const int type : types) {
        std::unique_ptr<CAnno> a = CAnnoTypeRegistry::Create(type, CAnnoTypeRegistry::Find(type)->kind);
        const CAnno::PointCountRange need = a ? a->RecordPointCounts() : CAnno::PointCountRange();
        SCOPED_TRACE(testing::Message() << "type " << type << " takes " << need.least << " to " << need.most);
        for (const annorecords::Row &row : annorecords::rowsOf(type))
            check(row);
    }
}

TEST_F(AnnotationRecordsTable, RecordsThatCrashedFrozeOrOverflowedAreTakenOrKeptSafely)
{
    for (const annorecords::Row &row : annorecords::faultRows())
        check(row);
}

} // namespace
