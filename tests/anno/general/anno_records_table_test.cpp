// Every registered annotation type read from records of too few, exactly enough and too many
// points and from records whose numbers are NaN, huge or negative (annotation_records.h): each
// is taken or kept as written, then survives a paint at zoom 1 and 20, hit tests, hovering,
// selection, drags, flips, turns, a save and a second read, which gives the same outcome. The
// rows made of the records the tools write say what each must give without asking the class.

// std
#include <set>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/general/annotation_records.h"
#include "application/annotation_families.h"
#include "tool_records.h"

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

// The rows made of what the tools write: each taken or kept as the record and the shared rules
// say, and a kept row saved back byte for byte where it stood among the image's records.
TEST_F(AnnotationRecordsTable, RowsOfTheToolsRecordsAreTakenOrKeptInTheirPlace)
{
    int rows = 0;
    for (const toolrecords::Placed &placed : toolrecords::placeEveryTool()) {
        SCOPED_TRACE(testing::Message() << "tool " << placed.tool);
        if (placed.record.isEmpty())
            continue; // the golden test names it
        for (const annorecords::Row &row : annorecords::rowsFromRecord(placed.record)) {
            check(row);
            ++rows;
            const QString list = placed.record + u';' + row.record + u';' + placed.record + u';';
            CAnnoContainer c;
            if (placed.shutter)
                c.LoadShutters(list);
            else
                c.LoadAnnotations(list);
            const int kept = int(c.GetKeptAnnotationRecords().size() + c.GetKeptShutterRecords().size());
            if (kept == 1) {
                EXPECT_EQ(placed.shutter ? c.SaveShutters() : c.SaveAnnotations(), list) << row.name;
            }
        }
    }
    EXPECT_GT(rows, 400);
}

// A type takes no more points than its finished figure holds: the record its tool writes with 300
// points more is kept as written and saved back byte for byte, as a record of too many points
// (a hover over a figure taken with them measured and painted every one), but for the figures of
// any length and the lines through one point, whose older records keep points after it.
TEST_F(AnnotationRecordsTable, NoTypeTakesMorePointsThanItsFinishedFigureHolds)
{
    const std::set<int> anyLength = {
        CAnno::AnnoFreeLine,         CAnno::AnnoCurveLine,        CAnno::AnnoShutterPolygon,
        CAnno::AnnoShutterFreeDraw,  CAnno::AnnoFragmentPolygon,  CAnno::AnnoFragmentFreeDraw,
        CAnno::AnnoFragmentLasso,    CAnno::AnnoPoint,            CAnno::AnnoConjunctiveLine,
        CAnno::AnnoFreeCrossAngle,   CAnno::AnnoSpineLabel,       CAnno::AnnoPodiatryAnalysis,
        CAnno::AnnoHorizontalLine,   CAnno::AnnoVerticalLine,
    };
    int checked = 0;
    for (const toolrecords::Placed &placed : toolrecords::placeEveryTool()) {
        if (placed.record.isEmpty() || anyLength.count(placed.type) != 0)
            continue;
        SCOPED_TRACE(testing::Message() << "tool " << placed.tool << ", type " << placed.type);
        std::unique_ptr<CAnno> a = CAnnoTypeRegistry::Create(placed.type, CAnnoTypeRegistry::Find(placed.type)->kind);
        ASSERT_TRUE(a && a->FromString(placed.record));
        std::vector<QPoint> points = a->GetPoints();
        for (const QPoint &p : annorecords::spread(300))
            points.push_back(p);
        a->CopyPoints(points);
        const QString longer = a->ToString() + u';';
        CAnnoContainer c;
        if (placed.shutter)
            c.LoadShutters(longer);
        else
            c.LoadAnnotations(longer);
        EXPECT_EQ(c.GetKeptAnnotationRecords().size() + c.GetKeptShutterRecords().size(), 1u);
        EXPECT_EQ(placed.shutter ? c.SaveShutters() : c.SaveAnnotations(), longer);
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

TEST_F(AnnotationRecordsTable, RecordsThatCrashedFrozeOrOverflowedAreTakenOrKeptSafely)
{
    for (const annorecords::Row &row : annorecords::faultRows())
        check(row);
}

} // namespace
