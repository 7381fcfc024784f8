// The stifle surgery plans on a recording surface at zoom 1: the plateau levelling osteotomy
// on a 600 x 600 display (image point (x, y) shows at (x, 600 - y)) and the tuberosity
// advancement on an 800 x 500 one. Every value is worked out in its comment.

// std
#include <cmath>
// Qt
#include <QImage>
// Local
#include "anno/core/anno_text_table.h"
#include "anno/general/anno_tibial_plateau_leveling_osteotomy.h"
#include "anno/general/anno_tibial_tuberosity_advancement.h"
#include "anno/general/planning_geometry.h"
#include "frames/viewer/image_context_menu.h"
#include "general_test_support.h"
#include "view/cell/anno_property_data.h"
// GoogleTest
#include <gtest/gtest.h>

using namespace generaltest;

namespace {

const QChar kDegree(0x00B0);

QStringList givenTexts(const platform::RecordingGraphics &g)
{
    QStringList out;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Text))
        out << p.text;
    return out;
}

QImage ramp(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// The plateau (100, 300) - (400, 353), 10.02 degrees off the horizontal, and the vertical axis
// (250, 100) - (250, 500): they cross at (250, 326.5).
const std::initializer_list<QPoint> kPlateauAndAxis = {{100, 300}, {400, 353}, {250, 100}, {250, 500}};

struct Knee : Desk {
    explicit Knee(float spacing = 0.2f)
        : Desk(1, 600, 600)
    {
        c.SetPixelSpacing(spacing, spacing);
    }
    CAnnoTibialPlateauLevelingOsteotomy *place(QPoint fifth, int circleShape = 0)
    {
        c.SetTploOptions(0xFFFFFF, 0xFFFFFF, circleShape);
        c.SetTool(78);
        for (const QPoint p : kPlateauAndAxis)
            click(screen(p));
        click(screen(fifth));
        return lastAs<CAnnoTibialPlateauLevelingOsteotomy>();
    }
    std::unique_ptr<platform::RecordingGraphics> paint()
    {
        auto g = std::make_unique<platform::RecordingGraphics>();
        g->setBackdrop(ramp(QSize(600, 600)));
        c.Draw(*g, D, I);
        return g;
    }
};

} // namespace

// --- plateau levelling osteotomy ---

// A turning saw at zoom 16, where its box is many times the cell: the cut reads only what the
// cell shows, and the turned copy is drawn from it.
TEST(TploDrawing, CutsOnlyWhatTheCellShowsAtZoom16)
{
    Desk d(16, 600, 600);
    d.c.LoadAnnotations(QStringLiteral("200|1|45123.5|admin|8|60|Segoe UI|16777215|2|16777215|1|0|1|1|5.0|-120.0|"
                                       "1|0|16777215|16777215|10|20|30|25|20|5|20|35|20|53|20|23|15|30|25|30|;"));
    auto *plan = d.lastAs<CAnnoTibialPlateauLevelingOsteotomy>();
    ASSERT_TRUE(plan);
    auto g = std::make_unique<platform::RecordingGraphics>();
    g->setBackdrop(ramp(QSize(600, 600)));
    d.c.Draw(*g, d.D, d.I);
    ASSERT_EQ(g->readBacks().size(), 1u);
    EXPECT_TRUE(QRect(0, 0, 600, 600).contains(g->readBacks().front()));
    EXPECT_FALSE(plan->GetFragmentPicture().isNull());
    EXPECT_FALSE(g->ofKind(platform::Primitive::Kind::Image).empty());
}

TEST(TploGeometry, SawSizesAnglesAndCrossing)
{
    const struct {
        double mm;
        int size;
    } sizes[] = {{19.4, 18}, {19.5, 18}, {19.6, 21}, {5, 12}, {50, 45}, {12, 12}, {45, 45}};
    for (const auto &s : sizes)
        EXPECT_EQ(planninggeo::SnapSawSize(s.mm), s.size) << s.mm;

    // The plateau at 90 degrees to the axis, at 80 and at 100.
    const auto tpa = [](double plateauDegrees) {
        const double a = plateauDegrees * M_PI / 180;
        return planninggeo::TibialPlateauAngle({0, 0}, {100 * std::cos(a), 100 * std::sin(a)}, {0, 0}, {0, 100});
    };
    EXPECT_EQ(QString::asprintf("%4.1f", tpa(0)), " 0.0"); // perpendicular to the axis
    EXPECT_EQ(QString::asprintf("%4.1f", tpa(10)), "10.0");
    EXPECT_EQ(QString::asprintf("%4.1f", tpa(-10)), "10.0");

    CAnnoTibialPlateauLevelingOsteotomy plan;
    plan.CopyPoints({{100, 300}, {400, 353}, {250, 100}, {250, 500}});
    ASSERT_TRUE(plan.GetPlateauAxisIntersection());
    EXPECT_EQ(*plan.GetPlateauAxisIntersection(), QPoint(250, 326));
    EXPECT_EQ(QString::asprintf("%4.1f", plan.GetTPA()), "10.0");
    // Without a spacing the saw point is the pointer itself.
    EXPECT_EQ(plan.SnapToSawBladeSize({347, 326}), QPoint(347, 326));
    // Parallel plateau and axis have no crossing.
    plan.CopyPoints({{100, 300}, {400, 300}, {100, 100}, {400, 100}});
    EXPECT_FALSE(plan.GetPlateauAxisIntersection());
}

TEST(TploPlacement, FiveClicksAndTheCircleShape)
{
    // The fifth click 97 px = 19.4 mm from the crossing (250, 326): the 18 mm blade, 90 px.
    Knee k;
    auto *plan = k.place({347, 326});
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->GetPointCount(), 8);
    EXPECT_EQ(plan->GetPoints()[4], QPoint(340, 326));
    EXPECT_EQ(plan->GetPoints()[5], QPoint(250, 326));
    QStringList texts = givenTexts(*k.paint());
    EXPECT_TRUE(texts.contains("18 mm")) << texts.join(" / ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("10.0") + kDegree));
    // The TPA label came with the click, inside the image.
    EXPECT_TRUE(QRect(1, 1, 598, 598).contains(plan->GetPoints()[6]));
    // 18 mm by length unit.
    for (const auto &[unit, text] : {std::pair {1, "1.8 cm"}, std::pair {2, "0.7 in"}}) {
        _ANNO_PROPERTY_DATA_ p = k.c.GetPropertyData();
        p.LengthUnit = unit;
        plan->ApplyProperty(p);
        EXPECT_TRUE(givenTexts(*k.paint()).contains(QString::fromLatin1(text))) << unit;
    }
    // Diagonally 68, 68 px away (19.23 mm): 90 px along the diagonal, (313.6, 389.6) truncated.
    Knee d;
    auto *diagonal = d.place({318, 394});
    ASSERT_TRUE(diagonal);
    EXPECT_EQ(diagonal->GetPoints()[4], QPoint(313, 389));
    EXPECT_TRUE(givenTexts(*d.paint()).contains("18 mm"));
    // The record's extras of a new plan.
    EXPECT_TRUE(plan->ToString().contains("|1|0|1|0|0.000000|-120.000000|1|0|16777215|16777215|"))
        << plan->ToString().toStdString();

    // The circle shape: three clicks on a circle of centre (250, 500) give the axis end.
    Knee c;
    c.c.SetTploOptions(0xFFFFFF, 0xFFFFFF, 1);
    c.c.SetTool(78);
    for (const QPoint p : {QPoint(100, 300), QPoint(400, 353), QPoint(250, 100), QPoint(200, 500), QPoint(300, 500),
                           QPoint(250, 550), QPoint(347, 326)})
        c.click(c.screen(p));
    auto *circle = c.lastAs<CAnnoTibialPlateauLevelingOsteotomy>();
    ASSERT_TRUE(circle);
    ASSERT_EQ(circle->GetPointCount(), 11);
    EXPECT_EQ(circle->GetPoints()[3], QPoint(250, 500));
    EXPECT_EQ(circle->GetPoints()[8], QPoint(200, 500));
    // Three circle clicks on a line: the third refuses the plan.
    Knee line;
    line.c.SetTploOptions(0xFFFFFF, 0xFFFFFF, 1);
    line.c.SetTool(78);
    for (const QPoint p :
         {QPoint(100, 300), QPoint(400, 353), QPoint(250, 100), QPoint(200, 500), QPoint(300, 500), QPoint(400, 500)})
        line.click(line.screen(p));
    EXPECT_FALSE(line.c.GetCurrent());
    EXPECT_EQ(line.c.GetAnnotationCount(), 0);
}

TEST(TploPlacement, RecordsAndClones)
{
    // Mode 0: eight points, complete, both colours the line colour.
    CAnnoTibialPlateauLevelingOsteotomy old;
    ASSERT_TRUE(old.FromString("200|0|45123.500000|admin|8|60|Segoe UI|16777215|2|255|1|0|1|0|0.000000|-120.000000|1|"
                               "100|300|400|353|250|100|250|500|340|326|250|326|150|420|300|250|"));
    EXPECT_EQ(old.GetPointCount(), 8);
    EXPECT_TRUE(old.IsComplete());
    EXPECT_EQ(old.GetTibialPlateauColor(), 255u);
    EXPECT_EQ(old.GetTibialAxisColor(), 255u);

    // A clone of a mirrored, unlocked plan stays mirrored and unlocked.
    Knee k;
    auto *plan = k.place({347, 326});
    ASSERT_TRUE(plan);
    k.c.FlipAll(0, 600, 600);
    plan->UnlockFromCenter();
    EXPECT_EQ(plan->GetDirection(), 120);
    auto clone = CAnnoTypeRegistry::CloneOf(*plan);
    auto *copy = dynamic_cast<CAnnoTibialPlateauLevelingOsteotomy *>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetDirection(), 120);
    EXPECT_EQ(copy->GetFlipFlag(), 0);
    EXPECT_FALSE(copy->IsLockedToCenter());
    // Odd flags and an angle out of range are drawn as far as sound and saved as read.
    const QString odd = "200|1|45123.500000|admin|8|60|Segoe UI|16777215|2|16777215|7|0|1|1|1000000000.000000|"
                        "45.000000|1|0|16777215|16777215|100|300|400|353|250|100|250|500|340|326|250|326|150|420|"
                        "300|250|";
    CAnnoTibialPlateauLevelingOsteotomy strange;
    ASSERT_TRUE(strange.FromString(odd));
    strange.SetViewData(&k.c.GetViewData());
    platform::RecordingGraphics g;
    strange.Draw(g, k.D, k.I);
    EXPECT_TRUE(givenTexts(g).join("").contains(QStringLiteral("Post TPA:  0.0") + kDegree));
    EXPECT_EQ(strange.ToString(), odd);
}

// The two lines of a turning plan speak the user's language.
TEST(TploDrawing, PreAndPostTpaThroughTheLanguageTable)
{
    FillAnnoTextTable([](const QString &text) {
        return text == QLatin1String("Pre TPA")    ? QStringLiteral("TPA vorher")
             : text == QLatin1String("Post TPA") ? QStringLiteral("TPA nachher")
                                                  : QString();
    });
    Knee k;
    auto *plan = k.place({347, 326});
    ASSERT_TRUE(plan);
    plan->StartSawBladeRotation();
    plan->SetPostTpa(5);
    const auto g = k.paint();
    GetAnnoTextTable().clear();
    EXPECT_TRUE(givenTexts(*g).contains(QStringLiteral("TPA vorher: 10.0") + kDegree
                                        + QStringLiteral("\r\nTPA nachher:  5.0") + kDegree))
        << givenTexts(*g).join(" / ").toStdString();
}

TEST(TploEditing, SawDragsLocksAndRotation)
{
    Knee k;
    auto *plan = k.place({347, 326});
    ASSERT_TRUE(plan);
    plan->SetSelected(true);
    k.paint();
    // The saw dragged by its centre: points 4, 5 and 7 move, the lock comes off.
    const std::vector<QPoint> before = plan->GetPoints();
    k.drag({k.screen({250, 326}), k.screen({270, 326})});
    for (const int i : {4, 5, 7})
        EXPECT_EQ(plan->GetPoints()[size_t(i)], before[size_t(i)] + QPoint(20, 0)) << i;
    EXPECT_FALSE(plan->IsLockedToCenter());
    // "Lock to Center" puts it back on the crossing.
    plan->LockToCenter();
    EXPECT_EQ(plan->GetPoints()[5], QPoint(250, 326));
    EXPECT_EQ(plan->GetPoints()[4], QPoint(340, 326));
    // A plateau point dragged while locked: the centre stays on the new crossing.
    k.paint();
    k.drag({k.screen({400, 353}), k.screen({400, 380})});
    ASSERT_TRUE(plan->GetPlateauAxisIntersection());
    EXPECT_EQ(plan->GetPoints()[5], *plan->GetPlateauAxisIntersection());
    EXPECT_EQ(plan->GetPoints()[1], QPoint(400, 380));
    // Dragged until the plateau runs along the axis there is no crossing: the plan is
    // incomplete and the saw stays where it was; dragged back, it sits on the crossing again.
    const QPoint sawCentre = plan->GetPoints()[5], sawPoint = plan->GetPoints()[4];
    k.paint();
    k.drag({k.screen({400, 380}), k.screen({100, 380})});
    EXPECT_EQ(plan->GetPoints()[1], QPoint(100, 380));
    EXPECT_FALSE(plan->GetPlateauAxisIntersection());
    EXPECT_FALSE(plan->IsComplete());
    EXPECT_EQ(plan->GetPoints()[5], sawCentre);
    EXPECT_EQ(plan->GetPoints()[4], sawPoint);
    k.paint();
    k.drag({k.screen({100, 380}), k.screen({400, 353})});
    EXPECT_TRUE(plan->IsComplete());
    EXPECT_EQ(plan->GetPoints()[5], QPoint(250, 326));

    // Rotating with a post-TPA of 5: two lines without a leader, the fragment turned by
    // post - TPA = 5 - 10.02.
    Knee r;
    auto *turned = r.place({347, 326});
    ASSERT_TRUE(turned);
    turned->StartSawBladeRotation();
    turned->SetPostTpa(5);
    auto g = r.paint();
    EXPECT_TRUE(givenTexts(*g).contains(QStringLiteral("Pre TPA: 10.0") + kDegree + QStringLiteral("\r\nPost TPA:  5.0")
                                        + kDegree))
        << givenTexts(*g).join(" / ").toStdString();
    EXPECT_NEAR(turned->GetFragmentAngle(), -5.02, 0.01);
    EXPECT_FALSE(turned->GetFragmentPicture().isNull());
    const auto images = g->ofKind(platform::Primitive::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    const QTransform &t = images[0].transform;
    EXPECT_NEAR(std::atan2(t.m12(), t.m11()) * 180 / M_PI, -5.02, 0.01);
    turned->StopSawBladeRotation();
    EXPECT_EQ(turned->GetPostTpa(), 0);
    EXPECT_TRUE(turned->GetFragmentPicture().isNull());

    // Saw hidden: no blade and no size; size locked: no handles.
    turned->HideSawBlade();
    g = r.paint();
    for (const platform::Primitive &p : g->ofKind(platform::Primitive::Kind::Arc))
        EXPECT_NE(p.pen->dashStyle, platform::DashStyle::Dash); // the TPA arc only
    EXPECT_FALSE(givenTexts(*g).contains("18 mm"));
    turned->ShowSawBlade();
    turned->LockSawSize();
    g = r.paint();
    for (const platform::Primitive &p : g->ofKind(platform::Primitive::Kind::Ellipse))
        EXPECT_FALSE(p.brush && p.brush->color == QColor::fromRgba(0xFFADFF2F));
    EXPECT_TRUE(turned->GetSawHandleBox().isEmpty() || turned->IsSawSizeLocked());
}

TEST(TploEditing, TurningTheHandleSetsThePostTpaEitherWay)
{
    // The handle sits where the post-TPA of 0 puts it; grabbed straight after the rotation
    // starts and turned about the saw centre by d degrees (clockwise on screen), the post-TPA
    // reads d on either side: the saw point lies right of the centre, so the handle's direction
    // crosses 0/360 there, and a small turn back must not read 355 nor one forward 0.
    for (const double d : {5.0, -5.0, 40.0, -40.0, -100.0}) {
        SCOPED_TRACE(d);
        Knee k;
        auto *plan = k.place({347, 326});
        ASSERT_TRUE(plan);
        plan->SetSelected(true);
        plan->StartSawBladeRotation();
        k.paint();
        const QPointF centre = k.screen({250, 326});
        const QPointF handle = plan->GetRotationHandleBox().toQRect().center();
        const double radius = QLineF(centre, handle).length();
        const double start = std::atan2(handle.y() - centre.y(), handle.x() - centre.x());
        const auto at = [&](double degrees) {
            const double a = start + degrees * M_PI / 180;
            return QPoint(int(std::lround(centre.x() + radius * std::cos(a))),
                          int(std::lround(centre.y() + radius * std::sin(a))));
        };
        // The cell paints after every move; the turn is taken at the paint.
        k.c.SetTool(0);
        k.hover(handle.toPoint());
        k.c.OnLButtonDown(k.at(handle.toPoint()));
        for (const QPoint p : {at(d / 2), at(d)}) {
            k.c.OnMouseMove(k.at(p));
            k.paint();
        }
        k.c.OnLButtonUp(k.at(at(d)));
        EXPECT_NEAR(plan->GetPostTpa(), d, 1.5); // the handle stands on whole pixels
        const QString post = QString::asprintf("Post TPA: %4.1f", plan->GetPostTpa()) + kDegree;
        EXPECT_TRUE(givenTexts(*k.paint()).join("").contains(post)) << post.toStdString();
    }
}

// --- tuberosity advancement ---

namespace {

struct Stifle : Desk {
    Stifle()
        : Desk(1, 800, 500)
    { }
    CAnnoTibialTuberosityAdvancement *place(QPoint seven = {400, 259})
    {
        c.SetTool(79);
        for (const QPoint p : {QPoint(100, 400), QPoint(200, 400), QPoint(150, 450), QPoint(300, 400), QPoint(400, 400),
                               QPoint(350, 450), QPoint(100, 150), seven, QPoint(700, 450), QPoint(700, 50)})
            click(screen(p));
        return lastAs<CAnnoTibialTuberosityAdvancement>();
    }
    std::unique_ptr<platform::RecordingGraphics> paint()
    {
        auto g = std::make_unique<platform::RecordingGraphics>();
        g->setBackdrop(ramp(QSize(800, 500)));
        c.Draw(*g, D, I);
        return g;
    }
};

} // namespace

TEST(TtaPlanning, PointsAngleAndConstruction)
{
    // Centres (150, 400) and (350, 400): the construction is vertical, the foot of point 6 on
    // its parallel through point 7 is (400, 150); atan(109 / 300) = 19.97 degrees.
    Stifle s;
    auto *tta = s.place();
    ASSERT_TRUE(tta);
    ASSERT_EQ(tta->GetPointCount(), 13);
    EXPECT_EQ(tta->GetPoints()[9], QPoint(700, 150));
    EXPECT_EQ(tta->GetPoints()[11], QPoint(30, 150)); // (0, 150) kept 30 px inside
    EXPECT_EQ(tta->GetPoints()[12], QPoint(600, 250));
    EXPECT_TRUE(givenTexts(*s.paint()).contains(QStringLiteral("20.0") + kDegree));

    // The construction segment's half-length is the measured line's length, halved above 100.
    for (const auto &[seven, length] : {std::pair {QPoint(250, 150), 150.0}, std::pair {QPoint(190, 150), 180.0}}) {
        Stifle l;
        auto *t = l.place(seven);
        ASSERT_TRUE(t);
        std::optional<QPointF> foot;
        QPointF segment[2];
        ASSERT_TRUE(t->ComputeTangentAndFoot(l.D, l.I, &foot, segment));
        EXPECT_NEAR(QLineF(segment[0], segment[1]).length(), length, 1) << seven.x();
    }
    // A measured line along the construction: 90 degrees and no foot.
    Stifle p;
    auto *along = p.place({100, 250});
    ASSERT_TRUE(along);
    std::optional<QPointF> foot;
    QPointF segment[2];
    ASSERT_TRUE(along->ComputeTangentAndFoot(p.D, p.I, &foot, segment));
    EXPECT_FALSE(foot);
    EXPECT_TRUE(givenTexts(*p.paint()).contains(QStringLiteral("90.0") + kDegree));
}

TEST(TtaPlanning, MovedFragmentFitAndRecord)
{
    Stifle s;
    auto *tta = s.place();
    ASSERT_TRUE(tta);
    tta->MoveFragment();
    auto g = s.paint();
    EXPECT_EQ(tta->GetFittedAngle(), -20.0f);
    EXPECT_TRUE(givenTexts(*g).contains(QStringLiteral("20.0") + kDegree));
    EXPECT_FALSE(tta->GetFragmentPicture().isNull());
    // Moved: no circles, the cut line only below the hinge.
    for (const platform::Primitive &p : g->ofKind(platform::Primitive::Kind::Ellipse))
        EXPECT_FALSE(p.brush && p.brush->color.alpha() == 25);
    bool cutBelowHinge = false;
    for (const QLineF &l : linesDashed(*g, platform::DashStyle::Dot))
        cutBelowHinge
            = cutBelowHinge || (l.p1() == QPointF(s.screen({700, 150})) && l.p2() == QPointF(s.screen({700, 50})));
    EXPECT_TRUE(cutBelowHinge);
    // A moved plan reloads moved; a left-right mirror fits the other way.
    const auto read = reread(*tta);
    ASSERT_TRUE(read);
    EXPECT_TRUE(dynamic_cast<CAnnoTibialTuberosityAdvancement &>(*read).IsMovingFragment());
    s.c.FlipAll(0, 800, 500);
    s.paint();
    EXPECT_EQ(tta->GetFittedAngle(), 20.0f);

    // Dragging point 8 keeps the hinge three quarters down the cut line.
    Stifle d;
    auto *cut = d.place();
    ASSERT_TRUE(cut);
    cut->SetSelected(true);
    d.paint();
    d.drag({d.screen({700, 450}), d.screen({700, 410})});
    EXPECT_EQ(cut->GetPoints()[8], QPoint(700, 410));
    EXPECT_EQ(cut->GetPoints()[9], QPoint(700, 140)); // 410 - 0.75 x 360
}

// --- the annotation menu of a selected plan or fragment ---

TEST(PlanningMenu, ChecksFollowTheSelectedAnnotation)
{
    const auto same = [](const QString &text) { return text; };
    Knee k;
    auto *plan = k.place({347, 326});
    ASSERT_TRUE(plan);
    k.c.DeselectAll();
    plan->SetSelected(true);
    plan->LockSawSize();
    MenuSpec menu = BuildAnnotationContextMenu(QueryAnnotationMenuState(k.c), same);
    ASSERT_TRUE(menu.FindItem(15635) && menu.FindItem(15637));
    EXPECT_TRUE(menu.FindItem(15635)->checked);  // the saw shows
    EXPECT_TRUE(menu.FindItem(15636)->checked);  // locked to the centre
    EXPECT_TRUE(menu.FindItem(15637)->checked);  // the size locked
    EXPECT_FALSE(menu.FindItem(15638)->checked); // not turning
    EXPECT_TRUE(menu.FindItem(15638)->enabled);
    // Without the saw, nothing to lock, size or turn.
    plan->HideSawBlade();
    menu = BuildAnnotationContextMenu(QueryAnnotationMenuState(k.c), same);
    EXPECT_TRUE(menu.FindItem(15635)->enabled);
    for (const int id : {15636, 15637, 15638})
        EXPECT_FALSE(menu.FindItem(id)->enabled) << id;

    // The advancement's "Move Fragment" and the line fragment's sides.
    Stifle s;
    auto *tta = s.place();
    ASSERT_TRUE(tta);
    s.c.DeselectAll();
    tta->SetSelected(true);
    tta->MoveFragment();
    EXPECT_TRUE(BuildAnnotationContextMenu(QueryAnnotationMenuState(s.c), same).FindItem(15643)->checked);
    Desk f;
    f.clicks(85, {{100, 100}, {300, 100}});
    ASSERT_EQ(f.c.GetAnnotationCount(), 1);
    f.c.DeselectAll();
    const_cast<CAnno *>(f.c.GetAnnotation(0))->SetSelected(true);
    menu = BuildAnnotationContextMenu(QueryAnnotationMenuState(f.c), same);
    EXPECT_TRUE(menu.FindItem(15641)->checked);
    EXPECT_FALSE(menu.FindItem(15642)->checked);
}

// --- records that do not fit ---

TEST(PlanningRecords, OddRecordsLoadAsFarAsSound)
{
    const QString head = QStringLiteral("45123.500000|admin|%1|60|Segoe UI|16777215|2|16777215|");
    const QString plateau = QStringLiteral("100|300|400|353|250|100|250|500|340|326|250|326|150|420|300|250|");
    const QString stifle = QStringLiteral("100|400|200|400|150|450|300|400|400|400|350|450|100|150|400|259|"
                                          "700|450|700|150|700|50|30|150|");
    const QStringList readable = {
        // An advancement moved without a picture cut yet.
        "201|0|" + head.arg(13) + "1|0|0|1|" + stifle + "600|250|",
    };
    const QStringList kept = {
        // The circle shape wants eleven points: eight are refused, as are twelve of an
        // advancement.
        "200|1|" + head.arg(8) + "1|0|1|0|0.000000|-120.000000|1|1|255|65280|" + plateau,
        "201|0|" + head.arg(12) + "0|0|0|1|" + stifle,
        // Records that do not read.
        "200|1|" + head.arg(8) + "1|0|1|0|0.000000|-120.000000|1|1|255|" + plateau.left(20), // cut short
        "201|0|" + head.arg(13) + "1|x|0|1|" + stifle,
    };
    const QString list = (readable + kept).join(u';') + u';';
    Knee k;
    k.c.LoadAnnotations(list);
    ASSERT_EQ(k.c.GetAnnotationCount(), readable.size());
    for (const platform::Rect &D : {k.D, platform::Rect()}) {
        platform::RecordingGraphics g;
        g.setBackdrop(ramp(QSize(600, 600)));
        k.c.Draw(g, D, k.I);
        k.c.Draw(g, k.D, platform::Rect());
        for (int i = 0; i < k.c.GetAnnotationCount(); ++i)
            const_cast<CAnno *>(k.c.GetAnnotation(i))->HitTest({250, 300}, D, k.I);
    }
    // The moved advancement cut its picture at the paint, and the screen place of its turned
    // point 7, which the record keeps as last drawn, is the fitted one.
    const auto *moved = dynamic_cast<const CAnnoTibialTuberosityAdvancement *>(k.c.GetAnnotation(0));
    ASSERT_TRUE(moved);
    EXPECT_FALSE(moved->GetFragmentPicture().isNull());
    EXPECT_NE(moved->GetMovedPoint7(), QPoint(0, 0));
    QString expected = list;
    expected.replace(QStringLiteral("16777215|1|0|0|1|"), QStringLiteral("16777215|1|%1|%2|1|")
                                                             .arg(moved->GetMovedPoint7().x())
                                                             .arg(moved->GetMovedPoint7().y()));
    EXPECT_EQ(k.c.SaveAnnotations().toStdString(), expected.toStdString());
}
