// The stifle surgery plans in a real cell over DCMTK-made 8-bit ramps at 0.2 mm and zoom 1,
// placed by clicks without a move between them: their values, and the turned fragments showing
// the cell's own picture turned about the saw centre and about the hinge.

// std
#include <cmath>
// Qt
#include <QTemporaryDir>
// Local
#include "anno/general/anno_tibial_plateau_leveling_osteotomy.h"
#include "anno/general/anno_tibial_tuberosity_advancement.h"
#include "anno/general/planning_geometry.h"
#include "general_cell_support.h"
#include "label_clearance.h"
#include "platform/recording_graphics.h"

using namespace generalcell;

namespace {

const QChar kDegree(0x00B0);

QImage painted(Viewer &v)
{
    v.window.cell()->repaint();
    return v.window.cell()->GetFrameImage().copy();
}

QStringList texts(Viewer &v)
{
    platform::RecordingGraphics g;
    v.container->Draw(g, v.status().imageArea, v.status().imageRect);
    QStringList out;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Text))
        out << p.text;
    return out;
}

// The share of probes whose turned place shows what lay at the probe before, within 2 grey
// levels of a pixel at most one away (a turned pixel falls between plain ones; lines and labels
// of the plan cover a few probes).
double matching(const QImage &shown, const QImage &plain, const std::vector<QPoint> &probes, QPointF centre,
                double degrees)
{
    int same = 0;
    for (const QPoint q : probes) {
        const QPoint p = planninggeo::TurnedOnScreen(QPointF(q), centre, degrees).toPoint();
        int best = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = std::min(best, std::abs(qGray(shown.pixel(p)) - qGray(plain.pixel(q + QPoint(dx, dy)))));
        same += best <= 2 ? 1 : 0;
    }
    return probes.empty() ? 0 : double(same) / double(probes.size());
}

} // namespace

TEST(PlanningCell, OsteotomyPlacedAndTurned)
{
    QTemporaryDir dir;
    Viewer v;
    ASSERT_TRUE(v.open(writeImage(dir.filePath("knee.dcm"), 600, 600, "0.2\\0.2"), QSize(608, 720)));
    ASSERT_EQ(v.status().imageArea.width(), v.status().imageRect.width());
    const QImage plain = painted(v);
    v.place(87, {{100, 300}, {400, 353}, {250, 100}, {250, 500}, {347, 326}});
    ASSERT_EQ(v.container->GetAnnotationCount(), 1);
    auto *plan = dynamic_cast<CAnnoTibialPlateauLevelingOsteotomy *>(v.last());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->GetPoints()[4], QPoint(340, 326));
    const QStringList shownTexts = texts(v);
    EXPECT_TRUE(shownTexts.contains("18 mm"));
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("10.0") + kDegree));
    EXPECT_TRUE(QRect(1, 1, 598, 598).contains(plan->GetPoints()[6]));

    // Rotating with a post-TPA of 5: the cut sector shows the picture turned by
    // post - TPA = -5.02 degrees about the saw centre.
    plan->StartSawBladeRotation();
    plan->SetPostTpa(5);
    v.container->DeselectAll();
    const QImage shown = painted(v);
    const QPointF centre = v.screenOf({250, 326});
    const double r = 90;    // screen pixels at zoom 1
    const double alpha = 0; // the saw point lies right of the centre
    std::vector<QPoint> probes;
    // The cut sweeps 120 degrees counter-clockwise on screen from the saw point; keep off its
    // edges and rim.
    for (double a = alpha - 110; a <= alpha - 10; a += 10)
        for (double f = 0.35; f <= 0.8; f += 0.15)
            probes.emplace_back(
                QPointF(centre.x() + f * r * std::cos(a * M_PI / 180), centre.y() + f * r * std::sin(a * M_PI / 180))
                    .toPoint());
    ASSERT_GE(probes.size(), 30u);
    EXPECT_GE(matching(shown, plain, probes, centre, plan->GetFragmentAngle()), 0.9);
    // Not the unturned picture: the turn is seen.
    EXPECT_LT(matching(shown, plain, probes, centre, 0), 0.5);
    EXPECT_EQ(labelclearance::faultsOfAllOffTheirStrokes(*v.container, v.status().imageArea, v.status().imageRect), "");
    shoot(v.window, "planning-cell-tplo.png");
}

TEST(PlanningCell, AdvancementMovedAboutItsHinge)
{
    QTemporaryDir dir;
    Viewer v;
    ASSERT_TRUE(v.open(writeImage(dir.filePath("stifle.dcm"), 800, 500, "0.2\\0.2"), QSize(808, 620)));
    ASSERT_EQ(v.status().imageArea.width(), v.status().imageRect.width());
    const QImage plain = painted(v);
    v.place(88,
            {{100, 400},
             {200, 400},
             {150, 450},
             {300, 400},
             {400, 400},
             {350, 450},
             {100, 150},
             {400, 259},
             {700, 450},
             {700, 50}});
    ASSERT_EQ(v.container->GetAnnotationCount(), 1);
    auto *tta = dynamic_cast<CAnnoTibialTuberosityAdvancement *>(v.last());
    ASSERT_TRUE(tta);
    EXPECT_EQ(tta->GetPoints()[9], QPoint(700, 150));
    EXPECT_TRUE(texts(v).contains(QStringLiteral("20.0") + kDegree));

    tta->MoveFragment();
    v.container->DeselectAll();
    const QImage shown = painted(v);
    EXPECT_EQ(tta->GetFittedAngle(), -20.0f);
    // Probes inside the fragment's outline (image rows 150 to 450, columns 370 to 700), away
    // from its edges, turned by -20 degrees about the hinge.
    const QPointF hinge = v.screenOf({700, 150});
    std::vector<QPoint> probes;
    for (int y = 180; y <= 420; y += 30)
        for (int x = 400; x <= 670; x += 30)
            probes.push_back(v.screenOf({x, y}));
    EXPECT_GE(matching(shown, plain, probes, hinge, -20), 0.9);
    EXPECT_LT(matching(shown, plain, probes, hinge, 0), 0.5);
    EXPECT_EQ(labelclearance::faultsOfAllOffTheirStrokes(*v.container, v.status().imageArea, v.status().imageRect), "");
    shoot(v.window, "planning-cell-tta.png");
}
