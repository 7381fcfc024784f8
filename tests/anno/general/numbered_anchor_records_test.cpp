// Records of more points than a figure takes. A figure that is not finished paints in its
// collecting state, where it numbers every point clear of the lines it drew; read from a review
// file with thousands of points (a fuzzer's input: a podiatry analysis of 2,648 points, an
// 18.6 KB record), each paint of it held the cell for seconds. A figure of a fixed count refuses
// such a record: kept as written and saved back so, the user told once for the image. A figure
// of any count reads it and numbers every point of it in one paint.

// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QRegularExpression>
// std
#include <algorithm>
#include <set>
// Local
#include "anno/core/anno_ex.h"
#include "anno/general/annotation_records.h"
#include "application/annotation_families.h"
#include "platform/recording_graphics.h"

namespace {

const platform::Rect kArea(0, 0, annorecords::kWidth, annorecords::kHeight);

CAnnoContainer &prepared(CAnnoContainer &c)
{
    c.SetDisplayRect(kArea);
    c.SetImageRect(kArea);
    c.SetImageSizeInt(annorecords::kWidth, annorecords::kHeight);
    return c;
}

// The numbers the paint drew, in the cell of the records table, with every annotation in its
// collecting state (as the hover of an unfinished figure leaves it).
std::vector<int> numbersOfCollectingPaint(CAnnoContainer &c)
{
    for (const auto &a : c.GetAnnotations())
        a->SetState(CAnno::StateCollecting);
    platform::RecordingGraphics g;
    c.Draw(g, kArea, kArea);
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]*$"));
    std::vector<int> numbers;
    for (const QString &text : g.texts()) {
        if (number.match(text).hasMatch())
            numbers.push_back(text.toInt());
    }
    return numbers;
}

class NumberedAnchorRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }
};

} // namespace

TEST_F(NumberedAnchorRecords, AFigureOfAFixedCountRefusesARecordOfMorePoints)
{
    struct Row {
        int type;
        int points; // what a finished figure holds
        std::vector<int> counts;
    } rows[] = {
        // The fuzzer's slow inputs: a podiatry analysis left collecting with 331, 662 and 2,648
        // points.
        {CAnno::AnnoPodiatryAnalysis, 31, {32, 331, 662, 2648, 2000, 20000}},
        {CAnno::AnnoTypeHighTibialOsteotomy, 10, {11, 2000, 20000}},
        {CAnno::AnnoTibialTuberosityAdvancement, 13, {14, 2000, 20000}},
        {CAnno::AnnoTibialSesamoidPosition, 2, {3, 2000, 20000}},
        {CAnno::AnnoTangentialAngle, 2, {3, 2000, 20000}},
        {CAnno::AnnoAcetabularAngle, 6, {7, 2000, 20000}},
        {CAnno::AnnoIliacAngle, 8, {9, 2000, 20000}},
        {CAnno::AnnoLegLengthDiscrepancy, 7, {8, 2000, 20000}},
        {CAnno::AnnoFemoralSymmetry, 15, {16, 2000, 20000}},
        {CAnno::AnnoCenterEdgeAngle, 12, {13, 2000, 20000}},
        {CAnno::AnnoPelvisAnalysis, 27, {28, 2000, 20000}},
        {CAnno::AnnoLimbDeformityAnalysis, 15, {16, 2000, 20000}},
        {CAnno::AnnoAxisAngle, 9, {10, 2000, 20000}},
        {CAnno::AnnoHeadShaftAngle, 7, {8, 2000, 20000}},
        {CAnno::AnnoHalluxValgusAngle, 9, {10, 2000, 20000}},
        {CAnno::AnnoDistalMetatarsalArticularAngle, 7, {8, 2000, 20000}},
        {CAnno::AnnoMetaphysealDiaphysealAngle, 8, {9, 2000, 20000}},
    };
    for (const Row &row : rows) {
        for (const int n : row.counts) {
            SCOPED_TRACE(testing::Message() << "type " << row.type << " with " << n << " points");
            const QString record = annorecords::recordOf(row.type, annorecords::spread(n));
            ASSERT_FALSE(record.isEmpty());
            CAnnoContainer c;
            prepared(c).LoadAnnotations(record + u';');
            EXPECT_EQ(c.GetAnnotationCount(), 0);
            EXPECT_EQ(c.GetKeptAnnotationRecords(), QStringList {record});
            EXPECT_EQ(c.TakeUnshownRecordCount(), 1);
            EXPECT_EQ(c.TakeUnshownRecordCount(), 0); // told once
            EXPECT_TRUE(numbersOfCollectingPaint(c).empty());
            EXPECT_EQ(c.SaveAnnotations(), record + u';');
        }
        // The finished count still reads.
        const QString finished = annorecords::recordOf(row.type, annorecords::spread(row.points));
        std::unique_ptr<CAnno> a = CAnnoTypeRegistry::Create(row.type, AnnoListKind::Annotation);
        ASSERT_TRUE(a->FromString(finished)) << row.type;
        EXPECT_EQ(a->CheckRecord().toStdString(), "") << row.type;
    }
}

// Every other type whose collecting paint numbers its points, given a record of 2,000 and of
// 20,000 points: refused by its bound, or read and painted with every point numbered. The
// points crowd the records table's small image, so that every number's place is crossed by
// the lines through hundreds of them.
TEST_F(NumberedAnchorRecords, AFigureOfAnyCountNumbersThousandsOfPointsInOnePaint)
{
    int numberedTypes = 0, read = 0;
    for (const int type : CAnnoTypeRegistry::Types()) {
        if (CAnnoTypeRegistry::Find(type)->kind != AnnoListKind::Annotation)
            continue;
        SCOPED_TRACE(testing::Message() << "type " << type);
        // Does its collecting paint number its points?
        std::unique_ptr<CAnno> probe = CAnnoTypeRegistry::Create(type, AnnoListKind::Annotation);
        probe->CopyPoints(annorecords::spread(std::max(probe->RecordPointCounts().least, 3)));
        CAnnoContainer small;
        prepared(small).AddAnnotation(std::move(probe));
        const std::vector<int> probed = numbersOfCollectingPaint(small);
        if (std::find(probed.begin(), probed.end(), 2) == probed.end())
            continue;
        ++numberedTypes;
        for (const int n : {2000, 20000}) {
            SCOPED_TRACE(n);
            const QString record = annorecords::recordOf(type, annorecords::spread(n));
            CAnnoContainer c;
            prepared(c).LoadAnnotations(record + u';');
            ASSERT_EQ(c.GetAnnotationCount() + c.GetKeptAnnotationRecords().size(), 1);
            const std::vector<int> numbers = numbersOfCollectingPaint(c);
            if (c.GetAnnotationCount() == 0) {
                EXPECT_TRUE(numbers.empty());
                continue;
            }
            ++read;
            // Each point but those a class lists apart (its label points) has its number, once.
            auto *figure = dynamic_cast<CAnnoEx *>(c.GetAnnotation(0));
            ASSERT_TRUE(figure);
            int numbered = 0;
            for (int i = 0; i < figure->GetPointCount(); ++i)
                numbered += !figure->IsIndexListed(i) && figure->GetPoint(i) ? 1 : 0;
            EXPECT_GE(int(numbers.size()), numbered);
            EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size());
        }
    }
    EXPECT_GT(numberedTypes, 30);
    EXPECT_GT(read, 0);
}
