// Self
#include "sagittal_test_support.h"

// Local
#include "anno/spine/anno_sagittal_spine_alignment_analysis.h"

namespace sagittaltest {

// Builds a finished sagittal alignment analysis from one fixed point list, without a cell or any
// mouse input: MakeFixture copies that list into a new object and sets it idle as its last step.
const std::vector<QPoint> &FixturePoints()
{
    // Built on the first call and shared by reference afterwards; const, so a test that wants
    // other points has to copy the list.
    static const std::vector<QPoint> points = {{370, 70},  {330, 110}, {290, 70},  {390, 50},  {350, 90},
                                               {310, 50},  {276, 157}, {324, 143}, {318, 301}, {366, 287},
                                               {402, 589}, {450, 575}, {437, 709}, {485, 695}, {176, 400}};
    return points;
}

std::unique_ptr<CAnnoSagittalSpineAlignmentAnalysis> MakeFixture(float spacingX, float spacingY)
{
    auto a = std::make_unique<CAnnoSagittalSpineAlignmentAnalysis>();
    a->SetCreator(QStringLiteral("admin"));
    a->SetCreationTime(45000.5);
    a->SetFont(QStringLiteral("Segoe UI"), 60, 0xFFFFFF);
    a->SetLine(0xFFFFFF, 1);
    a->SetPixelSpacing(spacingX, spacingY);
    a->CopyPoints(FixturePoints());
    a->SetState(CAnno::StateIdle);
    return a;
}

} // namespace sagittaltest
