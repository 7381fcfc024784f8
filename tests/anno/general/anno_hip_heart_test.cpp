// The hip scores (Norberg angle, percent coverage, distraction index), the vertebral heart
// score, the cardiothoracic ratio and the segment ratios on a recording surface at zoom 1 over
// a 1200 x 700 display: image point (x, y) shows at (x, 700 - y). The heads pass through
// (150, 300), (250, 300), (200, 350) (centre (200, 300), radius 50) and (450, 300),
// (550, 300), (500, 350) (centre (500, 300)). Every value is worked out in its comment.

// std
#include <cmath>
// Local
#include "anno/general/anno_cardio_thoracic_ratio.h"
#include "anno/general/anno_distraction_index.h"
#include "anno/general/anno_norberg_angle.h"
#include "anno/general/anno_percent_coverage.h"
#include "anno/general/anno_points_ratio.h"
#include "anno/general/anno_vertebral_heart_score.h"
#include "anno/general/general_support.h"
#include "general_test_support.h"
#include "view/cell/anno_property_data.h"
// GoogleTest
#include <gtest/gtest.h>

using namespace generaltest;

namespace {

const QChar kDegree(0x00B0);

struct Big : Desk {
    explicit Big(double zoom = 1)
        : Desk(zoom, 1200, 700)
    { }
    // Clicks at image points with the tool.
    void place(int tool, std::initializer_list<QPoint> imagePoints)
    {
        c.SetTool(tool);
        for (const QPoint p : imagePoints)
            click(screen(p));
    }
};

const std::initializer_list<QPoint> kHeadsAndRims
    = {{150, 300}, {250, 300}, {200, 350}, {184, 358}, {450, 300}, {550, 300}, {500, 350}, {516, 358}};

// The texts as given to the surface (line breaks as written).
QStringList givenTexts(const platform::RecordingGraphics &g)
{
    QStringList out;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Text))
        out << p.text;
    return out;
}

} // namespace

// --- Norberg angle ---

TEST(NorbergAngle, AnglesAtTheHeadCentres)
{
    // Centre to centre (300, 0); centre to rim (-16, 58): 180 - atan(58 / 16) = 105.42. With
    // 0.25 mm columns and 0.5 mm rows the first circle's centre is (50, 159.375) mm, the rim
    // (46, 179) mm: 180 - atan(19.625 / 4) = 101.52.
    for (const bool mm : {false, true}) {
        SCOPED_TRACE(mm);
        Big d;
        if (mm)
            d.c.SetPixelSpacing(0.25f, 0.5f);
        d.place(80, kHeadsAndRims);
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        auto *n = d.lastAs<CAnnoNorbergAngle>();
        ASSERT_EQ(n->GetPointCount(), 10);
        // The labels where the preview showed them: out from each centre through its arc, apart
        // from one another and off the heads' and rims' points.
        const std::vector<QPoint> &p = n->GetPoints();
        EXPECT_GT((p[8] - p[9]).manhattanLength(), 60);
        for (int i = 0; i < 8; ++i) {
            EXPECT_GT((p[8] - p[size_t(i)]).manhattanLength(), 10) << i;
            EXPECT_GT((p[9] - p[size_t(i)]).manhattanLength(), 10) << i;
        }
        const QString angle = QString::fromLatin1(mm ? "101.5" : "105.4") + kDegree;
        EXPECT_EQ(d.draw()->texts(), (QStringList {angle, angle}));
    }
}

TEST(NorbergAngle, PlacingDraggingAndCollinearOutlines)
{
    Big d;
    d.place(80, {{150, 300}, {250, 300}, {200, 350}, {184, 358}, {450, 300}, {550, 300}});
    // With six points the pointer stands for the sixth outline point.
    d.hover(d.screen({500, 350}));
    EXPECT_EQ(d.draw()->texts().filter(kDegree), QStringList {QStringLiteral("105.4") + kDegree});

    // Three outline points on a line: no second circle, and the eighth click discards it all.
    Big c;
    c.place(80, {{150, 300}, {250, 300}, {200, 350}, {184, 358}, {450, 300}, {500, 300}, {550, 300}, {516, 358}});
    EXPECT_EQ(c.c.GetAnnotationCount(), 0);
    EXPECT_EQ(c.c.GetCurrent(), nullptr);

    // Dragging the first head moves its label, not its rim point.
    Big g;
    g.place(80, kHeadsAndRims);
    auto *n = g.lastAs<CAnnoNorbergAngle>();
    const std::vector<QPoint> before = n->GetPoints();
    g.drag({g.screen({200, 300}), g.screen({210, 300})});
    for (int i = 0; i < 10; ++i) {
        const bool moved = i <= 2 || i == 8;
        EXPECT_EQ(n->GetPoints()[size_t(i)], before[size_t(i)] + (moved ? QPoint(10, 0) : QPoint())) << i;
    }
}

// --- percent coverage ---

TEST(PercentCoverage, CoverageOfBothHeads)
{
    // At 0.2 mm each head is 100 px = 20.00 mm across; the rims lie 70 px = 14.00 mm from the
    // inner edges (x = 250 and x = 450): 70.00 %. With 0.5 mm columns and 0.25 mm rows the
    // first circle in mm passes (75, 75), (125, 75), (100, 87.5): radius 31.25 (62.50 mm), its
    // inner edge at 131.25 mm, the rim at 90 mm: 41.25 mm, 66.00 %.
    const struct {
        float sx, sy;
        QStringList texts;
    } rows[] = {{0.2f, 0.2f, {"20.00 mm", "14.00 mm", "70.00 %"}}, {0.5f, 0.25f, {"62.50 mm", "41.25 mm", "66.00 %"}}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.sx);
        Big d;
        d.c.SetPixelSpacing(r.sx, r.sy);
        d.place(81, {{150, 300}, {250, 300}, {200, 350}, {180, 370}, {450, 300}, {550, 300}, {500, 350}, {520, 370}});
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        ASSERT_EQ(d.last()->GetPointCount(), 14);
        QStringList twice = r.texts + r.texts;
        twice.sort();
        QStringList drawn = d.draw()->texts();
        drawn.sort();
        EXPECT_EQ(drawn, twice);
        // A quarter turn either way measures up and down instead, with the same values.
        for (const int direction : {0, 1}) {
            Big t;
            t.c.SetPixelSpacing(r.sx, r.sy);
            t.place(81,
                    {{150, 300}, {250, 300}, {200, 350}, {180, 370}, {450, 300}, {550, 300}, {500, 350}, {520, 370}});
            t.c.RotateAll(direction, 1200, 700);
            QStringList turned = t.draw()->texts();
            turned.sort();
            EXPECT_EQ(turned, twice) << direction;
        }
    }
}

TEST(PercentCoverage, RecordStatesAndTheRimLabel)
{
    Big d;
    d.place(81, {{150, 300}, {250, 300}, {200, 350}, {180, 370}, {450, 300}, {550, 300}, {500, 350}, {520, 370}});
    auto *p = d.lastAs<CAnnoPercentCoverage>();
    EXPECT_EQ(p->ToString().section(u'|', 1, 1), "2");
    EXPECT_EQ(p->ToString().section(u'|', 10, 11), "0|0");
    d.c.RotateAll(1, 1200, 700);
    const auto read = reread(*p);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetRotateState(), p->GetRotateState());
    EXPECT_EQ(read->ToString(), p->ToString());
    CAnnoPercentCoverage old;
    ASSERT_TRUE(
        old.FromString("211|0|45123.500000|admin|14|60|Segoe UI|16777215|2|16777215|" + QString("1|2|").repeated(14)));
    EXPECT_EQ(old.GetFlipState(), 0);
    EXPECT_EQ(old.GetRotateState(), 0);

    // The percentage label follows its rim point's handle.
    Big g;
    g.place(81, {{150, 300}, {250, 300}, {200, 350}, {180, 370}, {450, 300}, {550, 300}, {500, 350}, {520, 370}});
    auto *q = g.lastAs<CAnnoPercentCoverage>();
    const QPoint label = q->GetPoints()[8], other = q->GetPoints()[9];
    g.drag({g.screen({180, 370}), g.screen({190, 365})});
    EXPECT_EQ(q->GetPoints()[3], QPoint(190, 365));
    EXPECT_EQ(q->GetPoints()[8], label + QPoint(10, -5));
    EXPECT_EQ(q->GetPoints()[9], other);
}

// --- distraction index ---

TEST(DistractionIndex, RowsAndTheirLines)
{
    // Head centre (200, 300) radius 50; acetabulum through (152, 308), (272, 308), (212, 368):
    // centre (212, 308). Difference sqrt(144 + 64) = 14.42 px = 2.884 mm at 0.2 mm; index
    // 14.42 / 50 = 0.288 (the rounded 14 / 50 would give 0.28).
    const struct {
        float spacing;
        bool names;
        QStringList rows;
    } cases[] = {
        {0.2f, true, {"Difference : 2.88 mm", "Radius : 10.00 mm", "Distraction Index : 0.29"}},
        {0, true, {"Difference : 14 pt", "Radius : 50 pt", "Distraction Index : 0.29"}},
        {0.2f, false, {"2.88 mm", "10.00 mm", "0.29"}},
    };
    for (const auto &r : cases) {
        SCOPED_TRACE(r.rows.join(" / ").toStdString());
        Big d;
        d.c.SetPixelSpacing(r.spacing, r.spacing);
        d.c.GetViewData().ShowLabels = r.names;
        d.place(82, {{150, 300}, {250, 300}, {200, 350}, {152, 308}, {272, 308}, {212, 368}});
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        auto *di = d.lastAs<CAnnoDistractionIndex>();
        ASSERT_EQ(di->GetPointCount(), 7);
        d.draw();
        EXPECT_EQ(di->GetRows(), r.rows);
        // The panel stands right of the centres, by its width and half the larger circle.
        EXPECT_GT(di->GetPoints()[6].x(), 212 + 60);
    }

    Big d;
    d.place(82, {{150, 300}, {250, 300}, {200, 350}, {152, 308}, {272, 308}, {212, 368}});
    auto *di = d.lastAs<CAnnoDistractionIndex>();
    d.draw();
    // Pointing at the "Difference" row dots the line between the centres, with a leader.
    ASSERT_FALSE(di->RowRects.empty());
    EXPECT_EQ(di->HitTest(di->RowRects[0].center(), d.D, d.I), 1);
    EXPECT_TRUE(di->IsHovered());
    auto g = d.draw();
    const auto yellow = linesDashed(*g, platform::DashStyle::Dot);
    ASSERT_FALSE(yellow.empty());
    EXPECT_LT(QLineF(yellow[0].p2(), QPointF(d.screen({200, 300}))).length(), 1.5);
    EXPECT_EQ(g->ofKind(platform::Primitive::Kind::Beziers).size() >= 1, true);
    // In the nested circles the smaller one, the head, is taken.
    EXPECT_EQ(di->HitTest(d.screen({205, 305}), d.D, d.I), 1);
    EXPECT_EQ(di->GetSelectedPoint(), -3);
    // Panels off: nothing drawn for them and nothing to point at.
    d.c.GetViewData().ShowResultPanels = false;
    g = d.draw();
    EXPECT_TRUE(g->texts().isEmpty());
    EXPECT_EQ(di->HitTest(di->RowRects[0].center(), d.D, d.I) == 1 && di->IsHovered(), false);
}

TEST(DistractionIndex, ATightHipIsKeptConcentricCirclesAreNot)
{
    // Acetabulum through (143, 302), (263, 302), (203, 362): centre (203, 302), 3.6 px from the
    // head's (200, 300), inside the 6-px point tolerance; the index 3.6 / 50 = 0.07.
    Big d;
    d.place(82, {{150, 300}, {250, 300}, {200, 350}, {143, 302}, {263, 302}, {203, 362}});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    auto *di = d.lastAs<CAnnoDistractionIndex>();
    d.draw();
    EXPECT_EQ(di->GetRows(), (QStringList {"Difference : 4 pt", "Radius : 50 pt", "Distraction Index : 0.07"}));
    // Circles about one centre give no index: refused.
    Big c;
    c.place(82, {{150, 300}, {250, 300}, {200, 350}, {140, 300}, {260, 300}, {200, 360}});
    EXPECT_EQ(c.c.GetAnnotationCount(), 0);
}

// --- vertebral heart score ---

TEST(VertebralHeartScore, AverageVertebraAndScore)
{
    // Reference 500 px = 100 mm over 5 vertebrae: 20.00 mm each; axes 550 px = 110 mm and
    // 400 px = 80 mm: (110 + 80) / 20 = 9.50; with 4 vertebrae 25.00 mm and 7.60.
    const struct {
        float spacing;
        int vertebrae;
        QStringList texts;
    } rows[] = {
        {0.2f, 5, {"Average Vertebra : 20.00 mm", "Vertebral Heart Score : 9.50"}},
        {0.2f, 4, {"Average Vertebra : 25.00 mm", "Vertebral Heart Score : 7.60"}},
        {0, 5, {"Average Vertebra : 100 pt", "Vertebral Heart Score : 9.50"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.vertebrae);
        Big d;
        d.c.SetPixelSpacing(r.spacing, r.spacing);
        d.c.GetPropertyData().ExtraValue = r.vertebrae;
        d.place(83, {{100, 600}, {600, 600}, {150, 300}, {700, 300}, {400, 100}, {400, 500}});
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        auto *v = d.lastAs<CAnnoVertebralHeartScore>();
        EXPECT_EQ(d.draw()->texts(), r.texts);
        // The score label beside the crossing (400, 300), shown at (400, 400): between the
        // axes on the side away from the reference (below it on the screen), off both axes.
        const QRectF score(v->GetLabelRect(1).toQRect());
        ASSERT_FALSE(score.isEmpty());
        EXPECT_LT(QLineF(score.center(), QPointF(400, 400)).length(), score.width());
        EXPECT_GT(score.top(), 400);
        EXPECT_TRUE(score.right() < 400 || score.left() > 400);
        // The count is kept by the record and by a clone.
        const auto read = reread(*v);
        ASSERT_TRUE(read);
        EXPECT_EQ(dynamic_cast<CAnnoVertebralHeartScore &>(*read).GetVertebraCount(), r.vertebrae);
        EXPECT_EQ(dynamic_cast<CAnnoVertebralHeartScore &>(*CAnnoTypeRegistry::CloneOf(*v)).GetVertebraCount(),
                  r.vertebrae);
    }
    // Axes that do not cross: no score label, nothing to hit there.
    Big d;
    d.place(83, {{100, 600}, {600, 600}, {150, 300}, {700, 300}, {900, 100}, {900, 250}});
    auto *v = d.lastAs<CAnnoVertebralHeartScore>();
    EXPECT_EQ(d.draw()->texts().size(), 1);
    EXPECT_TRUE(v->GetLabelRect(1).isEmpty());
    // A record of mode 0 reads as five vertebrae; a count below 1 as one.
    CAnnoVertebralHeartScore old;
    ASSERT_TRUE(
        old.FromString("212|0|45123.500000|admin|8|60|Segoe UI|16777215|2|16777215|" + QString("1|2|").repeated(8)));
    EXPECT_EQ(old.GetVertebraCount(), 5);
    ASSERT_TRUE(
        old.FromString("212|1|45123.500000|admin|8|60|Segoe UI|16777215|2|16777215|-5|" + QString("1|2|").repeated(8)));
    EXPECT_EQ(old.GetVertebraCount(), 1);

    // A reference of no length gives a vertebra of 0 mm: no score is shown (it would divide by
    // zero) and no score box is left to hit.
    Big z;
    z.c.SetPixelSpacing(0.2f, 0.2f);
    z.c.LoadAnnotations(QStringLiteral("212|1|45123.500000|admin|8|60|Segoe UI|16777215|2|16777215|5|"
                                       "100|600|100|600|150|300|700|300|400|100|400|500|100|650|675|300|;"));
    auto *flat = z.lastAs<CAnnoVertebralHeartScore>();
    ASSERT_TRUE(flat);
    EXPECT_EQ(z.draw()->texts(), QStringList {"Average Vertebra : 0.00 mm"});
    EXPECT_TRUE(flat->GetLabelRect(1).isEmpty());
}

// --- cardiothoracic ratio ---

TEST(CardioThoracicRatio, RatioOfTheWidths)
{
    // Border points 200 and 300 px from the midline x = 300 (40 + 60 mm at 0.2 mm), the width
    // 1000 px (200 mm): 50 %.
    const struct {
        float spacing;
        QString text;
    } rows[]
        = {{0.2f, " C: 100.00 mm\r\n T: 200.00 mm\r\n R: 50.00 %"}, {0, " C: 500 pt\r\n T: 1000 pt\r\n R: 50.00 %"}};
    for (const auto &r : rows) {
        Big d;
        d.c.SetPixelSpacing(r.spacing, r.spacing);
        d.place(39, {{300, 100}, {300, 500}, {100, 300}, {600, 300}, {50, 250}, {1050, 250}});
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        EXPECT_EQ(givenTexts(*d.draw()), QStringList {r.text});
    }
    // A border click beyond the midline's ends refuses the figure; on a turned image (a level
    // midline) one beside it is taken.
    Big d;
    d.place(39, {{300, 100}, {300, 500}, {200, 550}});
    EXPECT_EQ(d.c.GetCurrent(), nullptr);
    EXPECT_EQ(d.c.GetAnnotationCount(), 0);
    Big t;
    t.place(39, {{100, 300}, {500, 300}, {300, 100}});
    EXPECT_EQ(t.c.GetCurrent()->GetPointCount(), 3);
    // The parity follows quarter turns.
    Big p;
    p.place(39, {{300, 100}, {300, 500}, {100, 300}, {600, 300}, {50, 250}, {1050, 250}});
    p.c.RotateAll(1, 1200, 700);
    EXPECT_EQ(p.last()->ToString().section(u'|', 10, 10), "1");
}

TEST(CardioThoracicRatio, EndBarsGrowWithZoomAndThickness)
{
    // Half a bar is the bar size, 10, at zoom 1 or less, the size times the zoom above, and
    // grows by the thickness from 3 up.
    const struct {
        double zoom;
        int thickness;
        double length;
    } rows[] = {{1, 1, 20}, {2, 1, 40}, {0.5, 1, 20}, {1, 3, 26}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.zoom * 10 + r.thickness);
        Big d(r.zoom);
        CAnnoCardioThoracicRatio ctr;
        ctr.SetLine(0xFFFFFF, r.thickness);
        platform::RecordingGraphics g;
        generalanno::DrawEndBar(ctr, g, d.D, d.I, CAnnoCardioThoracicRatio::kBarSize, {100, 100}, {100, 300});
        const auto lines = g.ofKind(platform::Primitive::Kind::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(QLineF(lines[0].points[0], lines[0].points[1]).length(), r.length, 1);
    }
}

// --- segment ratios ---

TEST(SegmentRatios, SharesAndRatio)
{
    // AB 150 px = 30 mm, BC 350 px = 70 mm at 0.2 mm.
    Big d;
    d.c.SetPixelSpacing(0.2f, 0.2f);
    d.place(37, {{100, 100}, {250, 100}, {600, 100}});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    EXPECT_EQ(d.draw()->texts(), (QStringList {"30.00 mm (30.00 %)", "70.00 mm (70.00 %)"}));
    // Dragging B moves both labels.
    auto *three = d.lastAs<CAnno3PointsRatio>();
    const QPoint l2 = three->GetPoints()[2], l4 = three->GetPoints()[4];
    d.drag({d.screen({250, 100}), d.screen({260, 110})});
    EXPECT_EQ(three->GetPoints()[2], l2 + QPoint(10, 10));
    EXPECT_EQ(three->GetPoints()[4], l4 + QPoint(10, 10));

    Big n;
    n.place(37, {{100, 100}, {250, 100}, {600, 100}});
    EXPECT_EQ(n.draw()->texts(), (QStringList {"150 pt (30.00 %)", "350 pt (70.00 %)"}));

    // A = B = C: no share to show.
    Big z;
    z.c.SetPixelSpacing(0.2f, 0.2f);
    CAnno3PointsRatio same;
    same.SetViewData(&z.c.GetViewData());
    same.SetPixelSpacing(0.2f, 0.2f);
    same.CopyPoints({{100, 100}, {100, 100}, {120, 120}, {100, 100}, {130, 80}, {100, 100}});
    platform::RecordingGraphics g;
    same.Draw(g, z.D, z.I);
    EXPECT_EQ(g.texts(), (QStringList {"0.00 mm", "0.00 mm"}));

    // 50 mm over 200 mm.
    Big f;
    f.c.SetPixelSpacing(0.2f, 0.2f);
    f.place(38, {{100, 100}, {350, 100}, {100, 300}, {1100, 300}});
    ASSERT_EQ(f.c.GetAnnotationCount(), 1);
    EXPECT_EQ(f.draw()->texts(), (QStringList {"50.00 mm", "200.00 mm", "25.00 %"}));
}

// Records short of their type's points (the first three) are kept as written, the rest drawn
// as far as sound; all are saved back as read.
TEST(HipHeartRecords, OddRecordsLoadAsFarAsSound)
{
    const QString style = QStringLiteral("45123.500000|admin|%1|60|Segoe UI|16777215|2|16777215|");
    const auto points = [](int n) {
        return QString("150|300|250|300|200|350|").repeated(n / 3 + 1).section(u'|', 0, 2 * n - 1) + u'|';
    };
    const QStringList records = {
        "210|0|" + style.arg(9) + points(9),
        "211|2|" + style.arg(13) + "9|-1|" + points(13),
        "212|1|" + style.arg(7) + "0|" + points(7),
        "214|0|" + style.arg(7) + "150|300|250|300|200|350|150|300|250|300|200|350|0|0|", // coincident centres
        "505|1|" + style.arg(7) + "0|100|100|100|100|1|1|2|2|3|3|3|3|4|4|",
        "503|0|" + style.arg(6) + "1|1|1|1|1|1|1|1|1|1|1|1|",
    };
    Big d;
    d.c.SetPixelSpacing(0.2f, 0.2f);
    const QString list = records.join(u';') + u';';
    d.c.LoadAnnotations(list);
    EXPECT_EQ(d.c.GetAnnotationCount(), records.size() - 3);
    for (const platform::Rect &D : {d.D, platform::Rect()}) {
        platform::RecordingGraphics g;
        d.c.Draw(g, D, d.I);
        for (int i = 0; i < d.c.GetAnnotationCount(); ++i)
            const_cast<CAnno *>(d.c.GetAnnotation(i))->HitTest({200, 400}, D, d.I);
    }
    EXPECT_EQ(sortedRecords(d.c.SaveAnnotations()), sortedRecords(list));
}

// --- labels kept where a record put them ---

TEST(HipHeartLabels, AStoredLabelShowsWhereItWasStored)
{
    // A label the user dragged, read back from its record: drawn about its stored point where
    // that stands clear of the figure, above it in the cell; dragged onto the figure (here its
    // first point), drawn beside it, off that point. Either way the record keeps the stored
    // point.
    const std::initializer_list<QPoint> heart
        = {{100, 600}, {600, 600}, {150, 300}, {700, 300}, {400, 100}, {400, 500}};
    const struct {
        int tool;
        std::initializer_list<QPoint> clicks;
        int points, label, labelPoint;
    } cases[] = {
        {80, kHeadsAndRims, 10, 0, 8},
        {80, kHeadsAndRims, 10, 1, 9},
        {83, heart, 8, 0, 6},
        {83, heart, 8, 1, 7},
    };
    for (const auto &t : cases) {
        for (const bool onFigure : {false, true}) {
            SCOPED_TRACE(QStringLiteral("label point %1%2").arg(t.labelPoint).arg(onFigure ? " on the figure" : "").toStdString());
            Big d;
            d.place(t.tool, t.clicks);
            ASSERT_EQ(d.c.GetAnnotationCount(), 1);
            QStringList fields = d.last()->ToString().split(u'|');
            // The record ends with the points, "x|y|" each.
            const qsizetype x = fields.size() - 1 - 2 * (t.points - t.labelPoint);
            const QPoint stored = onFigure ? d.last()->GetPoints()[0] : QPoint(700, 650);
            fields[x] = QString::number(stored.x());
            fields[x + 1] = QString::number(stored.y());

            Big read;
            read.c.LoadAnnotations(fields.join(u'|') + u';');
            ASSERT_EQ(read.c.GetAnnotationCount(), 1);
            const QString record = read.last()->ToString();
            ASSERT_EQ(read.last()->GetPoints()[size_t(t.labelPoint)], stored);
            read.draw();
            const platform::Rect box = t.tool == 80 ? read.lastAs<CAnnoNorbergAngle>()->GetLabelRect(t.label)
                                                    : read.lastAs<CAnnoVertebralHeartScore>()->GetLabelRect(t.label);
            EXPECT_EQ(box.toQRect().contains(read.screen(stored)), !onFigure);
            EXPECT_EQ(read.last()->ToString(), record);
        }
    }
}
