// The foot and lower-limb analyses and the high tibial osteotomy plan: the values (worked out by
// hand for these points, see each case), the result panels on the recording surface, the lit
// rows, the records and the bad records. Image points at zoom 1, row labels off.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_view_data.h"
#include "anno/limb/anno_limb_deformity_analysis.h"
#include "anno/limb/anno_podiatry_analysis.h"
#include "anno/limb/anno_type_high_tibial_osteotomy.h"
#include "limb_test_support.h"

namespace geo = annogeometry;
using limbtest::Board;

namespace {

constexpr int kPodiatry = 67, kOsteotomy = 75, kLimbDeformity = 77;

// An axis's two transverse segments: each middle +- (20, 0).
std::vector<QPoint> axis(QPoint m1, QPoint m2)
{
    return {m1 - QPoint(20, 0), m1 + QPoint(20, 0), m2 - QPoint(20, 0), m2 + QPoint(20, 0)};
}

// The 30 landmarks of the foot example, in click order.
std::vector<QPoint> footClicks(QPoint b1 = QPoint(290, 680), QPoint b2 = QPoint(265, 580))
{
    std::vector<QPoint> p;
    const auto add = [&p](const std::vector<QPoint> &q) { p.insert(p.end(), q.begin(), q.end()); };
    add(axis({300, 800}, {295, 720}));      // 0-3 A
    add(axis(b1, b2));                      // 4-7 B
    add({{240, 525}, {255, 560}, {290, 545}}); // 8, 9, 10
    add(axis({265, 500}, {300, 300}));      // 11-14 C
    add({{280, 280}, {325, 290}});          // 15, 16
    add(axis({320, 250}, {310, 150}));      // 17-20 D
    add({{330, 200}});                      // 21
    add(axis({400, 520}, {400, 300}));      // 22-25 E
    add({{430, 560}, {480, 300}, {470, 180}, {300, 120}}); // 26-29
    return p;
}

void rowLabelsOff(Board &board)
{
    board.Container.GetViewData().ShowLabels = false;
}

// The example's values by hand: the axes' lines clipped to the 800 x 1000 image, the angles at
// their crossings between the rays towards the first segments.
const QStringList kFootRows = {QStringLiteral("10.5°"), QStringLiteral("24.0°"), QStringLiteral("15.6°"),
                               QStringLiteral(" 9.9°"), QStringLiteral("101.9°"), QStringLiteral("92.6°"),
                               QStringLiteral("17.4°"), QStringLiteral("27.3°")};

// The panel's rows: each row is a text of its own, all centred on the panel's middle; the
// last text with a value (the handles' numbers have none) is the panel's last row.
QStringList panelRows(const platform::RecordingGraphics &g)
{
    const auto hasValue = [](const QString &t) {
        return t.contains(QChar(0x00B0)) || t.contains(QLatin1String(" pt")) || t.contains(QLatin1String(" mm"));
    };
    const std::vector<platform::Primitive> texts = g.ofKind(platform::Primitive::Kind::Text);
    auto last = std::find_if(texts.rbegin(), texts.rend(), [&](const platform::Primitive &p) { return hasValue(p.text); });
    if (last == texts.rend())
        return QStringList();
    const double middle = last->rect.center().x();
    QStringList rows;
    for (const platform::Primitive &p : texts)
        if (hasValue(p.text) && std::abs(p.rect.center().x() - middle) < 1)
            rows << p.text;
    return rows;
}

QStringList paintedRows(Board &board)
{
    board.Paint();
    return panelRows(board.Last);
}

} // namespace

TEST(PodiatryAnalysis, EightAnglesInThePanel)
{
    Board board(800, 1000, kPodiatry, 2);
    rowLabelsOff(board);
    const std::vector<QPoint> clicks = footClicks();
    // The rows come as their points are placed: 1 at 8 points, 3 at 15, then 17, 21, 26, 27, 30.
    const std::map<int, int> rowsAt = {{7, 0}, {8, 1}, {14, 1}, {15, 3}, {16, 3}, {17, 4}, {20, 4}, {21, 5},
                                       {25, 5}, {26, 6}, {27, 7}, {29, 7}};
    for (size_t i = 0; i + 1 < clicks.size(); ++i) {
        board.Click(clicks[i]);
        const auto expected = rowsAt.find(int(i + 1));
        if (expected != rowsAt.end()) {
            board.Move(clicks[i] + QPoint(3, 3));
            EXPECT_EQ(paintedRows(board).size(), expected->second)
                << "points " << i + 1;
        }
    }
    auto *placing = dynamic_cast<CAnnoPodiatryAnalysis *>(board.Current());
    ASSERT_NE(placing, nullptr);
    // Before the last click the panel stands at its default place: 100 pixels left of point 0
    // (which lies left of point 1) at half the display height.
    board.Move(clicks.back());
    EXPECT_NEAR(placing->PanelRect.center().x(), 280 - 100, 1);
    EXPECT_NEAR(placing->PanelRect.center().y(), 500, 1);
    board.Click(clicks.back());
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    auto *a = dynamic_cast<CAnnoPodiatryAnalysis *>(board.Completed());
    EXPECT_EQ(a->GetPointCount(), 31);
    EXPECT_EQ(paintedRows(board), kFootRows);
    const limbgeo::PodiatryValues v = a->Values();
    const double hand[8] = {10.4599, 23.9625, 15.6368, 9.9262, 101.8752, 92.6026, 17.4394, 27.2924};
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(v.value[k], hand[k], 0.01) << k;

    // Each flip and quarter turn keeps the rows.
    for (const bool turn : {false, true}) {
        for (const bool direction : {false, true}) {
            SCOPED_TRACE(QStringLiteral("turn %1 direction %2").arg(turn).arg(direction).toStdString());
            const std::unique_ptr<CAnno> copy = CAnnoTypeRegistry::CloneOf(*a);
            int w = 800, h = 1000;
            if (turn) {
                copy->RotatePoints(direction, w, h);
                std::swap(w, h);
            } else {
                copy->FlipPoints(direction, w, h);
            }
            const platform::Rect area(0, 0, w, h);
            copy->SetViewData(&board.Container.GetViewData());
            copy->UpdateViewGeometry(area, area, w, h);
            platform::RecordingGraphics g;
            copy->Draw(g, area, area);
            EXPECT_EQ(panelRows(g), kFootRows);
        }
    }
}

TEST(PodiatryAnalysis, AZeroRowKeepsItsPlaceAndItsRowLightsItsOwnAngle)
{
    // Axis B on axis A's line: HVIA is 0.0 and keeps its row; the second row is HVA's.
    Board board(800, 1000, kPodiatry, 2);
    rowLabelsOff(board);
    board.Clicks(footClicks({290, 640}, {285, 560}));
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    auto *a = dynamic_cast<CAnnoPodiatryAnalysis *>(board.Completed());
    QStringList rows = paintedRows(board);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0], QStringLiteral(" 0.0°"));
    const platform::Rect second = a->RowRects[1];
    ASSERT_EQ(a->HitTest(second.center(), board.Display, board.Image), 1);
    EXPECT_EQ(a->GetSelectedPoint(), -3);
    EXPECT_EQ(a->AnchorRow, 1);
    board.Paint();
    EXPECT_EQ(a->RowValues()[size_t(a->AnchorRow)], 1); // HVA
    // The lit construction: yellow, 2.5 times the thickness; the leader ends on the row's edge
    // towards the figure.
    int lit = 0;
    for (const platform::Primitive &p : board.Last.ofKind(platform::Primitive::Kind::Line))
        lit += p.pen && p.pen->color == QColor(255, 255, 0) && std::fabs(p.pen->width - 5) < 1e-3;
    EXPECT_GE(lit, 2);
    const auto leaders = board.Last.ofKind(platform::Primitive::Kind::Beziers);
    bool ends = false;
    for (const platform::Primitive &p : leaders) {
        const QPointF end = p.points.last();
        const platform::Rect r = a->RowRects[1];
        ends = ends || (std::fabs(end.x() - (a->LeaderToRight ? r.right : r.left)) < 1e-3
                        && std::fabs(end.y() - (r.top + r.height() / 2.0)) < 1e-3);
    }
    EXPECT_TRUE(ends);
    // The rows are widened 3 pixels towards the figure (the panel lies left of it).
    const QSizeF text = QSizeF(a->RowRects[3].width(), a->RowRects[3].height());
    EXPECT_TRUE(a->LeaderToRight);
    EXPECT_GT(text.width(), 3);
    // A press in the panel beside the shortest row: no row, so row 0.
    const platform::Rect shortest = a->RowRects[3];
    const QPoint beside(a->PanelRect.left + 1, shortest.top + shortest.height() / 2);
    ASSERT_FALSE(shortest.contains(beside));
    ASSERT_EQ(a->HitTest(beside, board.Display, board.Image), 1);
    EXPECT_EQ(a->AnchorRow, 0);

    // With the panel option off: no panel drawn, hit or lit.
    board.Container.GetViewData().ShowResultPanels = false;
    board.Paint();
    EXPECT_TRUE(board.Last.ofKind(platform::Primitive::Kind::Path).empty());
    EXPECT_NE(a->HitTest(a->PanelRect.center(), board.Display, board.Image), 1);
}

TEST(PodiatryAnalysis, RecordsWithTheirOrientation)
{
    Board board(800, 1000, kPodiatry, 2);
    board.Clicks(footClicks());
    CAnno *a = board.Completed();
    a->FlipPoints(true, 800, 1000);
    const QString record = a->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("800|2|")));
    EXPECT_TRUE(record.contains(QStringLiteral("|admin|2|31|60|Segoe UI|16777215|2|16777215|1|2|")));
    CAnnoPodiatryAnalysis back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
    // Point lists short of the finished figure's or beyond them are kept as written, the
    // finished count loads; all save back as written; another axis count is kept.
    for (const int count : {5, 31, 40}) {
        QString text = QStringLiteral("800|2|1.000000|admin|2|%1|60|Segoe UI|0|2|0|0|0|").arg(count);
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("%1|%2|").arg(i).arg(2 * i);
        CAnnoContainer c;
        c.LoadAnnotations(text + QLatin1Char(';'));
        EXPECT_EQ(c.GetAnnotationCount(), count == 31 ? 1 : 0);
        EXPECT_EQ(c.SaveAnnotations(), text + QLatin1Char(';'));
    }
    CAnnoPodiatryAnalysis odd;
    EXPECT_FALSE(odd.FromString(QStringLiteral("800|2|1.0|admin|3|0|60|Segoe UI|0|2|0|0|0|")));
}

// --- 950 ---

namespace {

const std::vector<QPoint> kLeg = {{275, 900}, {300, 925}, {325, 900}, {372, 905}, {262, 503},
                                  {342, 497}, {264, 487}, {344, 491}, {290, 102}, {340, 98}};

} // namespace

TEST(LimbDeformityAnalysis, AnglesLengthsAndAxes)
{
    // The head's centre (300, 900), radius 25. Worked out: mLPFA 93.69, mLDFA 94.58, mMPTA
    // 88.76, mLDTA 96.19; JLCA 7.15; femur (C to the tibial knee centre) 411.02 pixels,
    // tibia 389.16, total (ankle centre through the hip centre to the head's far side) 825.14,
    // MAD 4.60, HKA 178.67 (GAD 1.33). At 0.5 mm: the lengths halved.
    const struct {
        float spacing;
        QStringList labels;
        QStringList rows;
    } cases[] = {
        {0.5f,
         {QStringLiteral("93.7°"), QStringLiteral("94.6°"), QStringLiteral("88.8°"), QStringLiteral("96.2°")},
         {QStringLiteral(" 7.2°"), QStringLiteral("205.51 mm"), QStringLiteral("194.58 mm"),
          QStringLiteral("412.57 mm"), QStringLiteral("2.30 mm"), QStringLiteral("178.7° (181.3°)"),
          QStringLiteral(" 1.3°")}},
        {0,
         {QStringLiteral("93.7°"), QStringLiteral("94.6°"), QStringLiteral("88.8°"), QStringLiteral("96.2°")},
         {QStringLiteral(" 7.2°"), QStringLiteral("411 pt"), QStringLiteral("389 pt"), QStringLiteral("825 pt"),
          QStringLiteral("5 pt"), QStringLiteral("178.7° (181.3°)"), QStringLiteral(" 1.3°")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spacing);
        Board board(600, 1000, kLimbDeformity, 2);
        rowLabelsOff(board);
        board.SetSpacing(c.spacing, c.spacing);
        board.Clicks(kLeg);
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        EXPECT_EQ(board.Completed()->GetPointCount(), 15);
        const QStringList texts = board.Paint();
        ASSERT_EQ(texts.size(), 4 + c.rows.size());
        EXPECT_EQ(texts.mid(0, 4), c.labels);
        EXPECT_EQ(panelRows(board.Last), c.rows);
    }
    // A third head click in line with the first two refuses the figure.
    Board board(600, 1000, kLimbDeformity, 2);
    board.Clicks({{275, 900}, {300, 925}, {325, 950}});
    EXPECT_EQ(board.Current(), nullptr);
    EXPECT_EQ(board.Container.GetAnnotationCount(), 0);
}

TEST(LimbDeformityAnalysis, AStraightLimbKeepsItsZeroRows)
{
    // Level joint lines and mechanical axes in one line: JLCA 0 between parallel joint lines,
    // HKA 180 between parallel axes, GAD 0; all keep their rows.
    Board board(600, 1000, kLimbDeformity, 2);
    rowLabelsOff(board);
    board.SetSpacing(0.5f, 0.5f);
    board.Clicks({{275, 900}, {300, 925}, {325, 900}, {372, 905}, {260, 500}, {340, 500}, {260, 490}, {340, 490},
                  {280, 100}, {320, 100}});
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    const QStringList rows = paintedRows(board);
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0], QStringLiteral(" 0.0°"));
    EXPECT_EQ(rows[5], QStringLiteral("180.0° (180.0°)"));
    EXPECT_EQ(rows[6], QStringLiteral(" 0.0°"));
    auto *a = dynamic_cast<CAnnoLimbDeformityAnalysis *>(board.Completed());
    // The GAD row lights nothing, the HKA row the axes; the leader of a row starts at its edge.
    ASSERT_EQ(a->HitTest(a->RowRects[5].center(), board.Display, board.Image), 1);
    board.Paint();
    EXPECT_EQ(a->RowValues()[size_t(a->AnchorRow)], 5);
    for (const platform::Primitive &p : board.Last.primitives())
        for (const QPointF &q : p.points)
            EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()));
}

TEST(LimbDeformityAnalysis, RecordsAndAHeadWithoutACircle)
{
    Board board(600, 1000, kLimbDeformity, 2);
    board.Clicks(kLeg);
    const QString record = board.Completed()->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("950|0|")));
    CAnnoLimbDeformityAnalysis back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
    // Head points in a line: no disc, no centre at the origin, no rows that need the head.
    QString flat = QStringLiteral("950|0|1.000000|admin|15|60|Segoe UI|0|2|0|");
    std::vector<QPoint> points = {{275, 900}, {300, 900}, {325, 900}};
    points.insert(points.end(), kLeg.begin() + 3, kLeg.end());
    for (int i = 0; i < 5; ++i)
        points.push_back({100 + 10 * i, 100});
    for (const QPoint &p : points)
        flat += QStringLiteral("%1|%2|").arg(p.x()).arg(p.y());
    CAnnoContainer c;
    c.GetViewData().ShowLabels = false;
    c.LoadAnnotations(flat + QLatin1Char(';'));
    ASSERT_EQ(c.GetAnnotationCount(), 1);
    EXPECT_EQ(c.SaveAnnotations(), flat + QLatin1Char(';'));
    const platform::Rect area(0, 0, 600, 1000);
    platform::RecordingGraphics g;
    c.Draw(g, area, area);
    EXPECT_TRUE(g.ofKind(platform::Primitive::Kind::Ellipse).empty());
    for (const platform::Primitive &p : g.primitives())
        for (const QPointF &q : p.points)
            EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()) && q != QPointF(0, 0));
    EXPECT_EQ(panelRows(g), QStringList({QStringLiteral(" 7.2°"), QStringLiteral("389 pt")}));
}

// --- 901 ---

namespace {

const std::vector<QPoint> kOsteotomy9 = {{275, 900}, {300, 925}, {325, 900}, {250, 500}, {350, 500},
                                         {280, 100}, {330, 100}, {340, 450}, {240, 450}};

} // namespace

TEST(HighTibialOsteotomy, CorrectionAngleWedgeAndBrokenTargetAxis)
{
    // C (300, 900); F = 0.625 (250, 500) + 0.375 (350, 500) = (287.5, 500); E (305, 100). At F
    // between the target axis on beyond F, (-17.5, 400), and the ray to C, (12.5, 400):
    // atan(12000 / 159781.25) = 4.295 degrees. In millimetres (x 0.5, y 0.25) the head's circle
    // centres at (150, 215.625): (-8.75, 100) against (6.25, 90.625) gives 8.95.
    for (const float sx : {0.0f, 0.5f}) {
        SCOPED_TRACE(sx);
        Board board(600, 1000, kOsteotomy, 2);
        board.SetSpacing(sx, sx == 0 ? 0.0f : 0.25f);
        board.Clicks(kOsteotomy9);
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        EXPECT_EQ(board.Completed()->GetPointCount(), 10);
        EXPECT_EQ(board.Paint(), QStringList {sx == 0 ? QStringLiteral(" 4.3°") : QStringLiteral(" 8.9°")});
        const auto arcs = board.Last.ofKind(platform::Primitive::Kind::Arc);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_NEAR(arcs[0].rect.center().x(), 287.5, 1e-3);
        EXPECT_NEAR(arcs[0].rect.center().y(), 1000 - 500, 1e-3);
        // The wedge: hinge (340, 450), legs 100 long at 180 -+ 2.15 degrees (the figure's angle).
        auto *h = dynamic_cast<CAnnoTypeHighTibialOsteotomy *>(board.Completed());
        const QPointF *w = h->WedgePoints();
        EXPECT_EQ(w[0], QPointF(340, 550));
        for (int k : {1, 2}) {
            EXPECT_NEAR(QLineF(w[0], w[k]).length(), 100, 1e-3);
            EXPECT_NEAR(w[k].x(), 240.07, 0.01);
            EXPECT_NEAR(std::fabs(w[k].y() - 550), 3.75, 0.01);
        }
        // The target axis F-E in two pieces, each ending on a leg.
        int pieces = 0;
        for (const platform::Primitive &p : board.Last.ofKind(platform::Primitive::Kind::Line)) {
            if (p.pen->dashStyle == platform::DashStyle::Custom) {
                ++pieces;
                EXPECT_GT(std::fabs(p.points[1].y() - 550), 0.1);
                EXPECT_LT(std::fabs(p.points[1].y() - 550), 4);
            }
        }
        EXPECT_EQ(pieces, 2);
    }
    EXPECT_EQ(limbgeo::AngleText(7.0), QStringLiteral(" 7.0°"));
    EXPECT_EQ(limbgeo::AngleText(12.34), QStringLiteral("12.3°"));
}

TEST(HighTibialOsteotomy, UndoRecordsAndACircleLost)
{
    Board board(600, 1000, kOsteotomy, 2);
    board.Clicks({kOsteotomy9.begin(), kOsteotomy9.begin() + 7});
    ASSERT_EQ(board.Current()->GetPointCount(), 8);
    EXPECT_TRUE(board.Container.MoveCursorToLastPoint());
    EXPECT_EQ(board.Current()->GetPointCount(), 6);
    Board refused(600, 1000, kOsteotomy, 2);
    refused.Clicks({{275, 900}, {300, 925}, {325, 950}});
    EXPECT_EQ(refused.Current(), nullptr);
    EXPECT_EQ(refused.Container.GetAnnotationCount(), 0);

    Board done(600, 1000, kOsteotomy, 2);
    done.Clicks(kOsteotomy9);
    const QString record = done.Completed()->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("901|0|")));
    CAnnoTypeHighTibialOsteotomy back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
    // A circle's points dragged into a line: no angle, no wedge, nothing from the origin.
    CAnnoTypeHighTibialOsteotomy flat;
    ASSERT_TRUE(flat.FromString(QStringLiteral("901|0|1.000000|admin|10|60|Segoe UI|0|2|0|275|900|300|900|325|900|"
                                               "250|500|350|500|280|100|330|100|300|450|340|450|240|450|")));
    const platform::Rect area(0, 0, 600, 1000);
    platform::RecordingGraphics g;
    flat.Draw(g, area, area);
    EXPECT_TRUE(g.texts().isEmpty());
    EXPECT_TRUE(g.ofKind(platform::Primitive::Kind::Polygon).empty());
    for (const platform::Primitive &p : g.primitives())
        for (const QPointF &q : p.points)
            EXPECT_TRUE(std::isfinite(q.x()) && q != QPointF(0, 0));
}
