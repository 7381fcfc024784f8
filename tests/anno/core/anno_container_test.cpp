// Local
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"
#include "view/cell/cell_test_support.h"
// Qt
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>

using annotest::TestAnno;

namespace {

// A Cobb angle tool and the annotation it would be creating, with the points (10, 5),
// (20, 10) ... placed.
CAnno *beginCobb(CAnnoContainer &c, int points)
{
    // The tool has to be chosen before the figure begins: SetTool drops a figure under way, so the
    // reverse order would leave nothing to test.
    c.SetTool(48);
    // The 5 is the number of points the figure needs. The tests here place at most three, so it
    // stays unfinished.
    auto cobb = std::make_unique<TestAnno>(CAnno::AnnoCobbAngleEx, 5);
    for (int i = 0; i < points; ++i)
        cobb->AddImagePoint(10 * (i + 1), 5 * (i + 1));
    cobb->SetState(CAnno::StateCollecting);
    // The container takes ownership. The returned pointer is only borrowed and must not be used
    // once a tool change or a deletion has dropped the figure.
    return c.BeginCurrent(std::move(cobb));
}

// Builds a two-point annotation of any type and hands over ownership, so the result can go
// straight to AddAnnotation or BeginCurrent. Unlike beginCobb it sets no state.
std::unique_ptr<TestAnno> line(int type, QPoint a, QPoint b, bool selected = false)
{
    auto l = std::make_unique<TestAnno>(type);
    l->AddImagePoint(a.x(), a.y());
    l->AddImagePoint(b.x(), b.y());
    l->SetSelected(selected);
    return l;
}

} // namespace

TEST(AnnoContainer, AnUnfinishedMeasurementGoesWithItsToolAndNeverComesBack)
{
    // A figure under construction belongs to the gesture that began it: another tool ends it,
    // multi-step or not, and choosing its tool again begins anew.
    CAnnoContainer c;
    beginCobb(c, 3);
    c.SetTool(0);
    EXPECT_EQ(c.GetCurrent(), nullptr);
    EXPECT_TRUE(c.HasNoFadedCopies());
    // The figure is already gone by now, so this checks that a related tool does not bring it
    // back, neither as the current one nor as a faded copy.
    c.SetTool(49); // another variant of the same tool
    EXPECT_EQ(c.GetCurrent(), nullptr);
    EXPECT_TRUE(c.HasNoFadedCopies());

    CAnnoContainer d;
    // A figure with no point placed yet must go the same way as one with three.
    beginCobb(d, 0);
    d.SetTool(0);
    EXPECT_TRUE(d.HasNoFadedCopies());
    d.SetTool(4);
    // A plain two-point rectangle stands for the tools that are not multi-step.
    d.BeginCurrent(line(CAnno::AnnoRect, QPoint(1, 1), QPoint(2, 2)));
    d.SetTool(0);
    EXPECT_TRUE(d.HasNoFadedCopies());
    EXPECT_EQ(d.GetCurrent(), nullptr);

    // The same tool chosen again ends it too.
    beginCobb(d, 2);
    // beginCobb has itself just chosen tool 48, so this call changes nothing but must still end
    // the figure.
    d.SetTool(48);
    EXPECT_EQ(d.GetCurrent(), nullptr);
    EXPECT_TRUE(d.HasNoFadedCopies());
}

// With a pointer tool the current annotation is one the list owns. Leaving the tool has to clear
// that pointer without destroying the annotation behind it.
TEST(AnnoContainer, PointerToolsNeverDeleteTheListedAnnotation)
{
    CAnnoContainer c;
    CAnno *listed = c.AddAnnotation(line(CAnno::AnnoLine, QPoint(0, 0), QPoint(5, 5)));
    for (int tool : {1, 2, 3}) {
        c.SetTool(tool);
        // This comes after SetTool because a tool change resets the current annotation.
        c.SetCurrentListed(listed);
        c.SetTool(0);
        EXPECT_EQ(c.GetCurrent(), nullptr);
        // A hard stop, since the next pass uses `listed` again and it would dangle if the list had
        // lost its entry.
        ASSERT_EQ(c.GetAnnotations().size(), 1u) << tool;
    }
    EXPECT_FALSE(c.IsDrawingTool());
    for (int tool : {0, 1, 2, 3}) {
        c.SetTool(tool);
        EXPECT_FALSE(c.IsDrawingTool()) << tool;
    }
    // -1 counts as a drawing tool just like 4, so the test for a pointer tool is the range 0 to 3
    // and not simply "below 4".
    for (int tool : {-1, 4}) {
        c.SetTool(tool);
        EXPECT_TRUE(c.IsDrawingTool()) << tool;
    }
}

TEST(AnnoContainer, FinishChecksOfMultiPointTools)
{
    // Each row names a finish check through a member pointer. A check answers whether the figure
    // may end and may also drop surplus points: with groups of 4, 9 points are trimmed to 8 and
    // accepted, while 10 are refused and all 10 stay.
    struct Row {
        const char *name;
        int type, required, points;
        bool (CAnnoContainer::*check)();
        bool result;
        int pointsAfter;
    } rows[] = {
        {"Georges line, one over a group", 600, 4, 9, &CAnnoContainer::TrimGeorgesLine, true, 8},
        {"Georges line, two over", 600, 4, 10, &CAnnoContainer::TrimGeorgesLine, false, 10},
        {"Georges line, too few", 600, 4, 4, &CAnnoContainer::TrimGeorgesLine, false, 4},
        {"Georges line with labels, whole groups", 609, 3, 6, &CAnnoContainer::TrimGeorgesLine, true, 6},
        {"spine analysis drops a part group", 607, 4, 11, &CAnnoContainer::TrimSpineAnalysis, true, 8},
        {"spine analysis, too few", 607, 4, 4, &CAnnoContainer::TrimSpineAnalysis, false, 4},
        {"conjunctive line, odd count", 354, 2, 5, &CAnnoContainer::TrimConjunctiveLine, true, 4},
        {"conjunctive line, one point", 354, 2, 1, &CAnnoContainer::TrimConjunctiveLine, true, 1},
        {"another type", 350, 2, 9, &CAnnoContainer::TrimGeorgesLine, false, 9},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CAnnoContainer c;
        auto a = std::make_unique<TestAnno>(r.type, r.required);
        for (int i = 0; i < r.points; ++i)
            a->AddImagePoint(i, i);
        // The raw pointer is kept because `a` is empty after the move, and the points have to be
        // counted after the check.
        CAnno *current = c.BeginCurrent(std::move(a));
        EXPECT_EQ((c.*r.check)(), r.result);
        EXPECT_EQ(current->GetPointCount(), r.pointsAfter);
    }

    // The expected answers of six queries for one type and point count. Type 9, for instance, can
    // end its curve at 2 points but complete it only at 3, and type 409 needs its fourth point.
    struct Query {
        int type, points;
        bool endCurve, completeCurve, endPolygon, completePolygon, spineLabel, freeCross;
    } queries[] = {
        {9, 2, true, false, false, false, false, false},    {9, 3, true, true, false, false, false, false},
        {102, 2, false, false, true, false, false, false},  {252, 3, false, false, true, true, false, false},
        {603, 1, false, false, false, false, true, false},  {409, 4, false, false, false, false, false, true},
        {409, 3, false, false, false, false, false, false},
    };
    for (const Query &q : queries) {
        // Type and count are packed into one number for the failure message: 40903 is type 409
        // with 3 points.
        SCOPED_TRACE(q.type * 100 + q.points);
        CAnnoContainer c;
        auto a = std::make_unique<TestAnno>(q.type);
        for (int i = 0; i < q.points; ++i)
            a->AddImagePoint(i, i);
        c.BeginCurrent(std::move(a));
        // All six queries are put to every row, so a type that wrongly answers to another type's
        // query is caught too.
        EXPECT_EQ(c.CanEndCurveLine(), q.endCurve);
        EXPECT_EQ(c.CanCompleteCurveLine(), q.completeCurve);
        EXPECT_EQ(c.CanEndPolygon(), q.endPolygon);
        EXPECT_EQ(c.CanCompletePolygon(), q.completePolygon);
        EXPECT_EQ(c.HasSpineLabelPoint(), q.spineLabel);
        EXPECT_EQ(c.CanEndFreeCrossAngle(), q.freeCross);
    }
}

TEST(AnnoContainer, RescaleScalesListedPointsOnly)
{
    CAnnoContainer c;
    // This size is what RescalePoints measures from: going to 1024 gives a factor of 1024 / 512 =
    // 2.
    c.SetImageSizeInt(512, 512);
    c.AddAnnotation(line(CAnno::AnnoLine, QPoint(10, 20), QPoint(255, 511)));
    auto shutter = std::make_unique<TestAnno>(CAnno::AnnoShutterRect);
    shutter->AddImagePoint(3, 7);
    c.AddShutter(std::move(shutter));
    beginCobb(c, 1); // under way at (10, 5)
    c.RescalePoints(1024, 1024);
    EXPECT_EQ(c.GetAnnotations()[0]->GetPoints(), (std::vector<QPoint> {QPoint(20, 40), QPoint(510, 1022)}));
    EXPECT_EQ(c.GetShutters()[0]->GetPoints(), std::vector<QPoint> {QPoint(6, 14)});
    EXPECT_EQ(c.GetCurrent()->GetPoints(), std::vector<QPoint> {QPoint(10, 5)});
    c.RescalePoints(256, 256); // from 512 x 512 again: the view record is not changed here
    // 256 / 512 halves the doubled points back to where they began. Had the first call stored 1024
    // as the new size, the factor would be a quarter and (20, 40) would become (5, 10).
    EXPECT_EQ(c.GetAnnotations()[0]->GetPoints(), (std::vector<QPoint> {QPoint(10, 20), QPoint(255, 511)}));

    // Without an image size there is nothing to scale from, and the points must stay as they are.
    CAnnoContainer unsized;
    unsized.AddAnnotation(line(CAnno::AnnoLine, QPoint(10, 20), QPoint(30, 40)));
    unsized.RescalePoints(1024, 1024);
    EXPECT_EQ(unsized.GetAnnotations()[0]->GetPoints(), (std::vector<QPoint> {QPoint(10, 20), QPoint(30, 40)}));
}

TEST(AnnoContainer, SelectionQueries)
{
    CAnnoContainer c;
    c.AddAnnotation(line(CAnno::AnnoLine, QPoint(0, 0), QPoint(1, 1)));
    CAnno *calibration = c.AddAnnotation(line(CAnno::AnnoCalibrationLine, QPoint(0, 0), QPoint(1, 1)));
    auto shutter = std::make_unique<TestAnno>(CAnno::AnnoShutterRect);
    shutter->SetSelected(true);
    CAnno *selectedShutter = c.AddShutter(std::move(shutter));
    // Two annotations were added first, so the shutter's index goes on from them and does not
    // start again at 0.
    EXPECT_EQ(selectedShutter->GetListIndex(), 2);
    EXPECT_FALSE(c.IsCalibrationSelected());
    EXPECT_TRUE(c.HasSelection());
    EXPECT_TRUE(c.IsShutterSelected());
    std::vector<CAnno *> selected;
    // The selected shutter is left out of this list, although CountSelected and GetFirstSelected
    // below do take it into account.
    c.GetSelectedAnnotations(selected);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(c.CountSelected(), 1);
    EXPECT_EQ(c.GetFirstSelected(), selectedShutter);

    calibration->SetSelected(true);
    EXPECT_TRUE(c.IsCalibrationSelected());
    // The shutter is still selected here, so a selected shutter does not stop an annotation from
    // being the single selection.
    EXPECT_TRUE(c.IsSingleSelectionOfType(CAnno::AnnoCalibrationLine));
    // Annotations come before shutters: the calibration line is now first although the shutter was
    // selected earlier.
    EXPECT_EQ(c.GetFirstSelected(), calibration);
    EXPECT_EQ(c.FindById(calibration->Id()), calibration);
    c.DeselectAll();
    EXPECT_FALSE(c.HasSelection());
    EXPECT_EQ(c.FindById(-5), nullptr);
}

TEST(AnnoContainer, DeletionNotifiesCalibrationsOnlyAndFreesWhatNoListOwns)
{
    celltest::CellSetup setup(QSize(200, 200));
    CAnnoContainer c;
    c.SetOwnerWindow(setup.cell);
    c.AddAnnotation(line(CAnno::AnnoLine, QPoint(0, 0), QPoint(1, 1), true));
    // The id is copied out at once because the annotation itself will be destroyed before the id
    // is compared.
    const int calibration = c.AddAnnotation(line(CAnno::AnnoCalibrationLine, QPoint(0, 0), QPoint(1, 1), true))->Id();
    c.AddAnnotation(line(CAnno::AnnoLine, QPoint(0, 0), QPoint(1, 1), false));
    c.BeginCurrent(line(CAnno::AnnoDist, QPoint(0, 0), QPoint(1, 1)));
    // Drops whatever the frame recorded during the setup, so that the comparison below sees the
    // deletion alone.
    setup.frame.calls.clear();

    // The counter is static and keeps running across tests, so only the difference means anything.
    const int before = TestAnno::destroyed;
    c.DeleteSelected();
    EXPECT_EQ(setup.frame.calls, std::vector<QString> {QStringLiteral("deleted %1").arg(calibration)});
    EXPECT_EQ(TestAnno::destroyed - before, 3); // two listed, and the one in progress
    EXPECT_EQ(c.GetCurrent(), nullptr);
    ASSERT_EQ(c.GetAnnotations().size(), 1u);

    c.GetViewData().Notify = false;
    c.AddAnnotation(line(CAnno::AnnoCalibrationLine, QPoint(0, 0), QPoint(1, 1)));
    c.DeleteAll();
    // The one call is still the notice from DeleteSelected. Deleting a second calibration line
    // added nothing.
    EXPECT_EQ(setup.frame.calls.size(), 1u); // silenced
    EXPECT_TRUE(c.IsEmpty());
}

TEST(AnnoContainer, TurnsSwapTheSpacingsAndFlipsKeepThem)
{
    CAnnoContainer c;
    c.SetPixelSpacing(0.25f, 0.5f);
    CAnno *a = c.AddAnnotation(line(CAnno::AnnoLine, QPoint(0, 0), QPoint(4, 0)));
    // The annotation holds spacings of its own beside the container's, and the turn has to swap
    // both pairs.
    a->SetPixelSpacing(0.25f, 0.5f);
    // The flip takes y to 10 - y. The turn that follows takes (x, y) to (y, 10 - x), so (4, 10)
    // ends at (10, 6).
    c.FlipAll(1, 10, 10); // (0, 10), (4, 10)
    EXPECT_FLOAT_EQ(c.GetSpacingX(), 0.25f);
    c.RotateAll(1, 10, 10);
    EXPECT_FLOAT_EQ(c.GetSpacingX(), 0.5f);
    EXPECT_FLOAT_EQ(c.GetSpacingY(), 0.25f);
    EXPECT_FLOAT_EQ(a->GetSpacingX(), 0.5f);
    EXPECT_FLOAT_EQ(a->GetSpacingY(), 0.25f);
    // 4 pixels of 0.25 mm along the old rows are now 4 rows of 0.25 mm.
    EXPECT_EQ(a->GetPoints(), (std::vector<QPoint> {QPoint(10, 10), QPoint(10, 6)}));
    // The length must survive the turn: 4 rows x 0.25 = 1.0. With unswapped spacings it would come
    // out as 4 x 0.5 = 2.0.
    EXPECT_DOUBLE_EQ(static_cast<TestAnno *>(a)->GetDistanceF(QPointF(a->GetPoints()[0]), QPointF(a->GetPoints()[1])),
                     1.0);
}

TEST(AnnoContainer, OutOfRangeDefaultsFallBack)
{
    // The given values are size, colour, transparency, shape and unit. A bad one is replaced by
    // its default rather than clamped (101 becomes 70, not 100), and the good ones beside it are
    // kept.
    struct Row {
        const char *name;
        AnnoPropertyDefaults given;
        int size, transparency, shape, unit;
    } rows[] = {
        {"in range", {20, 0x00FF00, 30, 0, 2}, 20, 30, 0, 2},
        {"no size", {0, 0x00FF00, 30, 0, 1}, 12, 30, 0, 1},
        {"transparency above 100", {20, 0, 101, 1, 0}, 20, 70, 1, 0},
        {"negative transparency, unknown shape and unit", {20, 0, -1, 7, 3}, 20, 70, 1, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CAnnoContainer c;
        c.SetDefaultProperties(r.given);
        const _ANNO_PROPERTY_DATA_ &p = c.GetPropertyData();
        EXPECT_EQ(p.AnchorSize, r.size);
        EXPECT_EQ(p.AnchorTransparency, r.transparency);
        EXPECT_EQ(p.AnchorShape, r.shape);
        EXPECT_EQ(p.LengthUnit, r.unit);
        EXPECT_EQ(p.AnchorColor, unsigned(r.given.Color));
    }
}

// The cursor glides onto the point taken back (the Delete key steps back a figure under way), in
// the steps and to the positions the tools always used (each coordinate x / 100 * percent,
// truncated), on a timer.
TEST(AnnoContainer, CursorGlidesOntoThePointTakenBack)
{
    celltest::CursorScope cursor;
    cursor.cursor.at = QPoint(0, 0);
    celltest::CellSetup setup(QSize(200, 200));
    CAnnoContainer c;
    c.SetOwnerWindow(setup.cell);
    c.SetDisplayRect(platform::Rect(0, 0, 200, 200));
    c.SetImageRect(platform::Rect(0, 0, 100, 100));
    beginCobb(c, 3); // last point (30, 15): display (60, 170)
    // The cursor moves in screen coordinates, so the point in the cell has to be mapped first. The
    // display is twice the image with y upwards: (30, 15) gives x = 60 and y = 200 - 30 = 170.
    const QPoint target = setup.cell->mapToGlobal(QPoint(60, 170));
    const auto step = [&target](int percent) {
        return QPoint(int(float(target.x()) / 100.0f * float(percent)),
                      int(float(target.y()) / 100.0f * float(percent)));
    };

    CAnno *cobb = c.GetCurrent();
    ASSERT_TRUE(cobb);
    ASSERT_TRUE(c.MoveCursorToLastPoint());
    EXPECT_EQ(cobb->GetPointCount(), 2);
    // The wait runs the event loop, without which the timer behind the glide would not fire. Five
    // moves are expected: four steps of 25 percent and a last one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cursor.cursor.moves.size() == 5; }, 2000));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cursor.cursor.moves[size_t(i)], step((i + 1) * 25)) << i;
    // The last move goes to the exact target, because x / 100 * 100 in float, truncated, can land
    // one pixel short of x.
    EXPECT_EQ(cursor.cursor.moves.back(), target);

    c.ForgetCurrent();
    // With no current figure there is no point to take back, and the call reports that.
    EXPECT_FALSE(c.MoveCursorToLastPoint());
}
