// The sagittal spine alignment analysis, construction: the fixture of sagittal_test_support.h
// (a straight spine tilted by atan(7 / 24)), whose boxes are worked out by hand: each section is
// cut from its upper endplate into equal stretches with gaps of 2, 5 and 10 px (cervical 23 px
// stretches over 125 px, thoracic 20 over 300, lumbar 20 over 150), 50 px wide like the
// endplates, so a box's centre lies on the spine at the middle of its stretch.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QTest>
// std
#include <cmath>
// Local
#include "anno/core/anno_command.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/spine/anno_sagittal_spine_alignment_analysis.h"
#include "anno/spine/sagittal_geometry.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "platform/message_box_service.h"
#include "platform/recording_graphics.h"
#include "sagittal_test_support.h"
#include "spine_test_support.h"
#include "view/cell/ui_instance_base.h"

namespace geo = annogeometry;

namespace {

const platform::Rect kImage(0, 0, 640, 800);

std::vector<QPointF> imagePoints(const std::vector<QPoint> &points)
{
    return std::vector<QPointF>(points.begin(), points.end());
}

// A box centre d pixels down the spine from the upper endplate's middle m.
QPointF down(QPointF m, double d)
{
    return m + d * QPointF(-0.28, -0.96);
}

void expectNear(std::optional<QPointF> got, QPointF expected, double tolerance = 0.05)
{
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->x(), expected.x(), tolerance);
    EXPECT_NEAR(got->y(), expected.y(), tolerance);
}

} // namespace

TEST(SagittalGeometry, HeadsHipAxisBoxesAndC2)
{
    const std::vector<QPointF> p = imagePoints(sagittaltest::FixturePoints());
    EXPECT_EQ(sagittal::GetFirstHeadRect(p)->center(), QPointF(330, 70));
    EXPECT_EQ(sagittal::GetSecondHeadRect(p)->center(), QPointF(350, 50));
    EXPECT_EQ(sagittal::GetHipAxis(p), QPointF(340, 60));

    const sagittal::Curves curves = sagittal::BuildCurves(p, 0, true);
    const sagittal::Boxes boxes = sagittal::BuildVertebraBoxes(curves, p);
    for (int k = 0; k < sagittal::kBoxCount; ++k) {
        SCOPED_TRACE(k);
        const auto box = sagittal::GetVertebraCorners(boxes, k, 0);
        ASSERT_TRUE(box);
        EXPECT_NEAR(std::hypot((*box)[1].x() - (*box)[0].x(), (*box)[1].y() - (*box)[0].y()), 50, 0.05);
        EXPECT_NEAR(std::hypot((*box)[2].x() - (*box)[3].x(), (*box)[2].y() - (*box)[3].y()), 50, 0.05);
        EXPECT_LT((*box)[0].x(), (*box)[1].x()); // corner 0 on the patient's left
    }
    EXPECT_STREQ(sagittal::VertebraLabel(0), "C3");
    EXPECT_STREQ(sagittal::VertebraLabel(5), "T1");
    EXPECT_STREQ(sagittal::VertebraLabel(17), "L1");
    EXPECT_STREQ(sagittal::VertebraLabel(21), "L5");
    struct Centre {
        int box;
        QPointF at;
    };
    const Centre centres[] = {
        {4, down(QPointF(461, 702), 111.5)}, // C7: 100 .. 123 px below C2
        {5, QPointF(423.2, 572.4)},          // T1: 0 .. 20 below T1
        {13, QPointF(367.2, 380.4)},         // T9: 200 .. 220
        {17, QPointF(339.2, 284.4)},         // L1: 0 .. 20 below L1
        {21, down(QPointF(342, 294), 130)},  // L5: 120 .. 140
    };
    EXPECT_NEAR(centres[0].at.x(), 429.78, 1e-6);
    EXPECT_NEAR(centres[0].at.y(), 594.96, 1e-6);
    for (const Centre &c : centres) {
        SCOPED_TRACE(c.box);
        expectNear(sagittal::GetVertebraCenter(boxes, c.box, 0), c.at);
    }
    expectNear(sagittal::GetC2Centre(p[12], p[13], boxes, 0), QPointF(468, 726));

    // With the lumbar section alone, L1 .. L5 are boxes 17 .. 21 and nothing else exists.
    const std::vector<QPointF> ten(p.begin(), p.begin() + 10);
    const sagittal::Boxes lumbar = sagittal::BuildVertebraBoxes(sagittal::BuildCurves(ten, 0, false), ten);
    for (int k = 0; k < sagittal::kBoxCount; ++k)
        EXPECT_EQ(lumbar[size_t(k)].has_value(), k >= sagittal::kFirstLumbarBox) << k;
    expectNear(sagittal::GetVertebraCenter(lumbar, 17, 0), QPointF(339.2, 284.4));
    EXPECT_FALSE(sagittal::GetC2Centre(p[12], p[13], lumbar, 0));

    // A head of three points in a row has no circle, and then there is no hip axis.
    std::vector<QPointF> flat = p;
    flat[2] = QPointF(410, 30);
    EXPECT_FALSE(sagittal::GetFirstHeadRect(flat));
    EXPECT_FALSE(sagittal::GetHipAxis(flat));
}

TEST(SagittalGeometry, TheSameBoxesAtEveryZoomAndPan)
{
    const auto a = sagittaltest::MakeFixture();
    const platform::Rect displays[] = {{0, 0, 640, 800}, {0, 0, 320, 400}, {10, 20, 1290, 1620}, {-300, -150, 980, 1450}};
    for (const platform::Rect &d : displays) {
        SCOPED_TRACE(d.left);
        platform::RecordingGraphics g;
        a->Draw(g, d, kImage);
        expectNear(sagittal::GetVertebraCenter(a->Boxes(), 4, 0), QPointF(429.78, 594.96));
        expectNear(sagittal::GetVertebraCenter(a->Boxes(), 13, 0), QPointF(367.2, 380.4));
        expectNear(a->GetC2Centre(), QPointF(468, 726));
    }
}

namespace {

constexpr int kSagittalCode = 64; // the cell's code of tool 55


} // namespace

TEST(SagittalAnalysis, PlacingHitsAndMovesInACell)
{
    spinetest::Cell cell(640, 800, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    cell.selectTool(kSagittalCode);
    // A third point on the line of the first two gives no circle: the figure is refused with a
    // word, and drawn again.
    platform::ScriptedMessageBoxService boxes;
    cell.clicks({{370, 70}, {330, 110}, {290, 150}});
    EXPECT_EQ(cell.annotations()->GetCurrent(), nullptr);
    EXPECT_EQ(cell.annotations()->GetAnnotationCount(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("The figure measures nothing")));
    const std::vector<QPoint> &p = sagittaltest::FixturePoints();
    cell.clicks(std::vector<QPoint>(p.begin(), p.begin() + 14));
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
    auto *a = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(cell.annotations()->GetAnnotation(0));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetPointCount(), 15);
    EXPECT_TRUE(a->IsComplete());
    // The panel's point where the panel stood on its own: left of the spine, beside the lumbar
    // vertebrae rather than over them.
    EXPECT_LT(a->GetPoints()[14].x(), 200);
    EXPECT_EQ(cell.labelFaultsOffLines(), "");

    const CUIInstanceDisplayStatus &s = cell.cell()->GetDisplayStatus();
    const platform::Rect &D = s.imageArea, &I = s.imageRect;
    cell.texts();
    const auto hit = [&](QPointF image) {
        return a->HitTest(geo::MapImageToScreenF(image, D, I).toPoint(), D, I);
    };
    EXPECT_EQ(hit(QPointF(366, 287)), CAnno::StateHandle);
    EXPECT_EQ(a->GetSelectedPoint(), 9);
    EXPECT_EQ(hit(QPointF(330, 70)), CAnno::StateWhole);
    EXPECT_EQ(a->GetSelectedPoint(), -3);
    EXPECT_EQ(hit(QPointF(300, 150) + 3 * QPointF(0.28, 0.96)), CAnno::StateWhole);
    EXPECT_EQ(a->GetSelectedPoint(), -5);
    EXPECT_EQ(hit(QPointF(321, 222)), CAnno::StateWhole);
    EXPECT_EQ(a->GetSelectedPoint(), -2);

    // The shape shown: a box corner drags, T9's box moves, the curve no longer hits.
    EXPECT_EQ(a->RunCommand(AnnoCommand::SetSpineShapeShown, AnnoValueArgs(1)), 1);
    cell.texts();
    ASSERT_TRUE(a->EditedBoxes());
    const sagittal::Box t9 = *(*a->EditedBoxes())[13];
    // L5's lower corner, clear of the other boxes' corners.
    EXPECT_EQ(hit((*(*a->EditedBoxes())[21])[3]), CAnno::StateHandle);
    EXPECT_EQ(a->SelectedCorner(), 4 * 21 + 3);
    EXPECT_EQ(hit(QPointF(367.2, 380.4)), CAnno::StateWhole);
    EXPECT_EQ(a->SelectedBox(), 13);
    EXPECT_EQ(hit(down(QPointF(426, 582), 197.5)), CAnno::StateIdle); // the gap between T8 and T9
    EXPECT_EQ(hit(down(QPointF(342, 294), 55)), CAnno::StateIdle);    // the gap between L2 and L3

    // Moving T9's box: its corners follow, the points stay.
    platform::RecordingGraphics g;
    hit(QPointF(367.2, 380.4));
    a->ResetTrackPoint();
    a->DrawTrackingMove(g, 6, -4, D, I);
    EXPECT_EQ((*(*a->EditedBoxes())[13])[0], t9[0] + QPointF(6, -4));
    EXPECT_EQ(std::vector<QPoint>(a->GetPoints().begin(), a->GetPoints().begin() + 14),
              std::vector<QPoint>(p.begin(), p.begin() + 14));

    // An endplate point dragged while the shape shows drops the edits; a head point keeps them.
    const auto dragHandle = [&](int point, QPoint by) {
        ASSERT_EQ(hit(QPointF(a->GetPoints()[size_t(point)])), CAnno::StateHandle);
        a->ResetTrackPoint();
        const QPoint at = geo::ImageToScreenPoint(a->GetPoints()[size_t(point)].x(), a->GetPoints()[size_t(point)].y(), D, I);
        a->DrawTrackingPoint(g, at.x() + by.x(), at.y() + by.y(), D, I);
        a->SetState(CAnno::StateIdle);
        a->Draw(g, D, I);
    };
    dragHandle(0, QPoint(2, 0));
    EXPECT_EQ((*(*a->EditedBoxes())[13])[0], t9[0] + QPointF(6, -4));
    dragHandle(9, QPoint(0, 2));
    EXPECT_NE((*(*a->EditedBoxes())[13])[0], t9[0] + QPointF(6, -4));
    // A move of the S1 endplate shifts points 6 and 7 only.
    const std::vector<QPoint> before = a->GetPoints();
    ASSERT_EQ(hit(QPointF(300, 150) + 3 * QPointF(0.28, 0.96)), CAnno::StateWhole);
    ASSERT_EQ(a->GetSelectedPoint(), -5);
    a->ResetTrackPoint();
    a->DrawTrackingMove(g, 5, 7, D, I);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(a->GetPoints()[size_t(i)], before[size_t(i)] + (i == 6 || i == 7 ? QPoint(5, 7) : QPoint())) << i;
}

// Hover finds a head's circle again when the view or the head's points change: the circle
// hover tests is the one shown now, not the one of an earlier move.
TEST(SagittalAnalysis, HeadCircleHoverFollowsTheViewAndTheHead)
{
    std::unique_ptr<CAnnoSagittalSpineAlignmentAnalysis> a = sagittaltest::MakeFixture();
    platform::RecordingGraphics g;
    const platform::Rect display(0, 0, 640, 800);
    const platform::Rect whole(0, 0, 640, 800), zoomed(200, 0, 520, 400); // twice as large
    const auto headHit = [&](QPointF image, const platform::Rect &view) {
        a->Draw(g, display, view);
        const int state = a->HitTest(geo::MapImageToScreenF(image, display, view).toPoint(), display, view);
        return state == CAnno::StateWhole && a->GetSelectedPoint() == -3;
    };
    // Inside the first head's circle (centre (330, 70), radius 40), clear of its points.
    const QPointF inside(330, 85);
    EXPECT_TRUE(headHit(inside, whole));
    EXPECT_TRUE(headHit(inside, zoomed));
    // Where the circle stood on the screen before the zoom, the zoomed view shows other pixels.
    const QPoint before = geo::MapImageToScreenF(inside, display, whole).toPoint();
    a->Draw(g, display, zoomed);
    a->HitTest(before, display, zoomed);
    EXPECT_NE(a->GetSelectedPoint(), -3);
    // The head moved 100 pixels right: its circle went with it.
    for (int i = 0; i < 3; ++i)
        *a->GetPoint(i) += QPoint(100, 0);
    EXPECT_FALSE(headHit(inside, whole));
    EXPECT_TRUE(headHit(inside + QPointF(100, 0), whole));
}
