// The 22 parameters of the sagittal analysis, their panel and the highlight of a hovered row, on
// the fixture of sagittal_test_support.h. The expected values come from the fixture's points:
// the spine runs straight, tilted by atan(7 / 24) = 16.26 degrees, so every endplate slope is
// 16.26 degrees and every Cobb-type angle 0; the hip axis H is (340, 60), the middle of S1
// (300, 150), so the pelvic tilt is atan(40 / 90) = 23.96 degrees; the sections are 150, 300
// and 125 pixels long (0.5 mm each).
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QRegularExpression>
#include <QTest>
// std
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/spine/anno_sagittal_spine_alignment_analysis.h"
#include "anno/spine/sagittal_geometry.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "sagittal_test_support.h"
#include "spine_test_support.h"
#include "view/cell/ui_instance_base.h"

namespace geo = annogeometry;

namespace {

constexpr int kSagittalCode = 64; // the cell's code of tool 55
const platform::Rect kDisplay(0, 0, 640, 800), kImage(0, 0, 640, 800);
const QColor kYellow(255, 255, 0);

const QStringList &fixtureRows()
{
    static const QStringList rows = {
        QStringLiteral("Cervical Lordosis :  0.0°"),
        QStringLiteral("C2-C7 Plumbline : 8.72 mm"),
        QStringLiteral("C2 Slope : 16.3°"),
        QStringLiteral("C2 Pelvic Angle : 34.8°"),
        QStringLiteral("C2 T1 Pelvic Angle :  1.7°"),
        QStringLiteral("Thoraco-Lumbar Alignment :  0.0°"),
        QStringLiteral("Thoracic Kyphosis :  0.0°"),
        QStringLiteral("T9 Spino-Pelvic Inclination :  4.9°"),
        QStringLiteral("T1 Spino-Pelvic Inclination :  9.2°"),
        QStringLiteral("T1 Slope : 16.3°"),
        QStringLiteral("Sacral Slope : 16.3°"),
        QStringLiteral("Lumbar Lordosis :  0.0°"),
        QStringLiteral("L1/L4 :  0.0°"),
        QStringLiteral("L4/S1 :  0.0°"),
        QStringLiteral("Pelvic Tilt : 24.0°"),
        QStringLiteral("Pelvic Incidence : 40.2°"),
        QStringLiteral("T1 Pelvic Angle : 33.2°"),
        QStringLiteral("Sagittal Vertical Axis : 52.89 mm"),
        QStringLiteral("C3-T1 Length : 62.50 mm"),
        QStringLiteral("T1-L1 Length : 150.00 mm"),
        QStringLiteral("L1-S1 Length : 75.00 mm"),
        QStringLiteral("Total Length : 287.50 mm"),
    };
    return rows;
}

QStringList rowsOf(CAnnoSagittalSpineAlignmentAnalysis &a, const platform::Rect &display, const platform::Rect &image)
{
    platform::RecordingGraphics g;
    a.Draw(g, display, image);
    return a.GetStrings();
}

// The result rows among the texts of a cell (the numbered handles have no " : ").
QStringList rowsIn(const QStringList &texts)
{
    QStringList rows;
    for (const QString &t : texts) {
        for (const QString &row : t.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
            if (row.contains(QStringLiteral(" : ")))
                rows << row;
        }
    }
    return rows;
}

// The first vertebra whose outline (as last built) meets box (screen), else -1.
int vertebraUnder(const CAnnoSagittalSpineAlignmentAnalysis &a, const QRectF &box, const platform::Rect &display,
                  const platform::Rect &image)
{
    for (int k = 0; k < int(a.Boxes().size()); ++k) {
        const auto &vertebra = a.Boxes()[size_t(k)];
        if (!vertebra)
            continue;
        QPolygonF outline;
        for (const QPointF c : *vertebra)
            outline << geo::MapImageToScreenF(c, display, image);
        if (outline.intersects(QPolygonF(box)))
            return k;
    }
    return -1;
}

bool hasLine(const platform::RecordingGraphics &g, QPointF from, QPointF to, const QColor &colour)
{
    for (const auto &line : g.ofKind(platform::Primitive::Kind::Line)) {
        if (line.pen && line.pen->color == colour && QLineF(line.points.first(), from).length() < 0.01
            && QLineF(line.points.last(), to).length() < 0.01)
            return true;
    }
    return false;
}

} // namespace

TEST(SagittalParameters, TheFixturesRowsAndValues)
{
    const auto a = sagittaltest::MakeFixture();
    EXPECT_EQ(rowsOf(*a, kDisplay, kImage), fixtureRows());
    const sagittal::Values &v = a->GetValues();
    ASSERT_TRUE(v[10] && v[17]);
    EXPECT_EQ(QString::number(*v[10], 'f', 2), QStringLiteral("16.26"));
    EXPECT_EQ(QString::number(*v[17], 'f', 2), QStringLiteral("40.22"));
    // Incidence is tilt plus slope to the last digit.
    EXPECT_EQ(*v[16], *v[15] + *v[11]);
    std::vector<int> indices;
    for (int k = 0; k < sagittal::kValueCount; ++k) {
        if (k != 10 && k != 17)
            indices.push_back(k);
    }
    EXPECT_EQ(a->RowValueIndices(), indices);
    // The figures of the angles mark the angles the rows give.
    for (const auto &[value, degrees] : std::vector<std::pair<int, double>> {{15, 23.96}, {16, 40.22}, {11, 16.26},
                                                                             {9, 16.26}, {2, 16.26}}) {
        platform::RecordingGraphics g;
        ASSERT_TRUE(a->DrawParameter(g, value, kDisplay, kImage)) << value;
        const auto arcs = g.ofKind(platform::Primitive::Kind::Arc);
        ASSERT_FALSE(arcs.empty()) << value;
        EXPECT_NEAR(std::fabs(arcs.back().sweepAngle), degrees, 0.05) << value;
    }

    // Without the label option the value alone.
    _ANNO_VIEW_DATA_ view;
    view.ShowLabels = false;
    a->SetViewData(&view);
    EXPECT_EQ(rowsOf(*a, kDisplay, kImage).at(1), QStringLiteral("8.72 mm"));
    a->SetViewData(nullptr);

    // Without a spacing the lengths are pixels, summed and rounded once.
    const auto plain = sagittaltest::MakeFixture(0, 0);
    const QStringList rows = rowsOf(*plain, kDisplay, kImage);
    QStringList lengths;
    for (const QString &row : rows) {
        if (row.endsWith(QStringLiteral(" pt")))
            lengths << row.section(QStringLiteral(" : "), 1);
    }
    EXPECT_EQ(lengths, (QStringList {"17 pt", "106 pt", "125 pt", "300 pt", "150 pt", "575 pt"}));
}

TEST(SagittalParameters, NonSquarePixelsMeasureInMillimetres)
{
    // Pixel Spacing 0.5\0.25: 0.25 mm across, 0.5 mm down. Scaled to millimetres the heads'
    // circles stand at (330, 85) and (350, 65) of the image; drawn, they stay where the points
    // put them.
    const auto a = sagittaltest::MakeFixture(0.25f, 0.5f);
    std::vector<QPointF> scaled;
    for (const QPoint &p : sagittaltest::FixturePoints())
        scaled.emplace_back(p.x(), 2.0 * p.y());
    const auto first = sagittal::GetFirstHeadRect(scaled), second = sagittal::GetSecondHeadRect(scaled);
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(first->center().x(), 330, 1e-6);
    EXPECT_NEAR(first->center().y() / 2, 85, 1e-6);
    EXPECT_NEAR(second->center().x(), 350, 1e-6);
    EXPECT_NEAR(second->center().y() / 2, 65, 1e-6);
    EXPECT_EQ(a->GetFirstHeadRect()->center(), QPointF(330, 70));
    EXPECT_EQ(a->GetSecondHeadRect()->center(), QPointF(350, 50));
    const QStringList rows = rowsOf(*a, kDisplay, kImage);
    EXPECT_TRUE(rows.contains(QStringLiteral("Pelvic Tilt : 14.9°"))) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Sacral Slope : 30.3°")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Pelvic Incidence : 45.2°")));
}

TEST(SagittalParameters, TheSameRowsAtEveryZoomPanAndOrientation)
{
    for (const platform::Rect &display : {platform::Rect(0, 0, 320, 400), platform::Rect(0, 0, 1280, 1600),
                                          platform::Rect(-150, 60, 490, 860)}) {
        SCOPED_TRACE(display.left);
        const auto a = sagittaltest::MakeFixture();
        EXPECT_EQ(rowsOf(*a, display, kImage), fixtureRows());
    }
    struct Step {
        bool flip;
        bool vertical; // for a flip; direction for a turn
    };
    const std::vector<std::vector<Step>> routes = {
        {}, {{true, false}}, {{true, true}}, {{true, true}, {true, false}}, {{false, true}},
        {{false, true}, {true, true}}, {{false, true}, {true, false}}, {{false, false}},
    };
    std::set<int> states;
    for (const bool shape : {false, true}) {
        for (const auto &route : routes) {
            const auto a = sagittaltest::MakeFixture();
            a->SetShowSpineShape(shape);
            int w = 640, h = 800;
            for (const Step &s : route) {
                if (s.flip) {
                    a->FlipPoints(s.vertical, w, h);
                } else {
                    a->RotatePoints(s.vertical, w, h);
                    std::swap(w, h);
                }
            }
            states.insert(a->GetRotateState());
            SCOPED_TRACE(a->GetRotateState());
            const platform::Rect turned(0, 0, w, h);
            EXPECT_EQ(rowsOf(*a, turned, turned), fixtureRows());
            // Every highlight draws and gives its anchor, nothing off the figure.
            for (const int k : a->RowValueIndices()) {
                platform::RecordingGraphics g;
                const auto anchor = a->DrawParameter(g, k, turned, turned);
                ASSERT_TRUE(anchor) << k;
                EXPECT_TRUE(std::isfinite(anchor->x()) && std::isfinite(anchor->y())) << k;
                EXPECT_FALSE(g.primitives().empty()) << k;
            }
        }
    }
    EXPECT_EQ(states.size(), 8u);
}

TEST(SagittalParameters, OrientationTables)
{
    const QPointF p1(10, 20), p2(40, 60); // len = max(30, 40) = 40
    struct Row {
        int state;
        QPointF cranial, slope0, horizontal, plumb, midNormal;
        std::optional<QPointF> slope1;
    };
    // The rectangle (0, 0, 100, 200); the mid-normal of P1-P2 40 long (C (0, 0), D (30, 40)):
    // M (25, 40), unit normal (-0.8, 0.6).
    const QPointF plus(-7, 64), minus(57, 16);
    const Row rows[] = {
        {0, {10, 0}, {0, 60}, {50, 20}, {10, 60}, minus, {}},
        {1, {10, 0}, {80, 60}, {-30, 20}, {10, 60}, plus, {}},
        {2, {10, 200}, {0, 60}, {50, 20}, {10, 60}, minus, {}},
        {3, {10, 200}, {80, 60}, {-30, 20}, {10, 60}, plus, {}},
        {4, {100, 20}, {40, 20}, {10, 60}, {40, 20}, minus, QPointF(40, 100)},
        {5, {100, 20}, {40, 100}, {10, -20}, {40, 20}, plus, QPointF(40, 20)},
        {6, {0, 20}, {40, 20}, {10, 60}, {40, 20}, minus, QPointF(40, 100)},
        {7, {0, 20}, {40, 20}, {10, -20}, {40, 20}, plus, QPointF(40, 100)}, // from the vertex
        {9, {10, 0}, {}, {50, 20}, {10, 60}, minus, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.state);
        EXPECT_EQ(sagittal::GetCranialEdgePoint(0, 0, 100, 200, p1, r.state), r.cranial);
        if (r.state <= 7) {
            EXPECT_EQ(sagittal::GetSlopeReferencePoint(p1, p2, false, r.state), r.slope0);
        } else {
            EXPECT_FALSE(sagittal::GetSlopeReferencePoint(p1, p2, false, r.state));
        }
        if (r.slope1) {
            EXPECT_EQ(sagittal::GetSlopeReferencePoint(p1, p2, true, r.state), r.slope1);
        }
        EXPECT_EQ(sagittal::GetHorizontalReferencePoint(p1, p2, r.state), r.horizontal);
        EXPECT_EQ(sagittal::GetPlumbFootPoint(p1, p2, r.state), r.plumb);
        const QPointF n = sagittal::GetMidNormalPoint(p1, p2, QPointF(0, 0), QPointF(30, 40), r.state);
        EXPECT_NEAR(n.x(), r.midNormal.x(), 1e-9);
        EXPECT_NEAR(n.y(), r.midNormal.y(), 1e-9);
    }
}

TEST(SagittalParameters, PlacingThroughACellShowsWhatIsReached)
{
    spinetest::Cell cell(640, 800, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    cell.selectTool(kSagittalCode);
    const std::vector<QPoint> &p = sagittaltest::FixturePoints();
    cell.clicks(std::vector<QPoint>(p.begin(), p.begin() + 7));
    // The mouse where P7 goes stands in for it.
    cell.move(p[7]);
    EXPECT_EQ(rowsIn(cell.texts()), (QStringList {"Sacral Slope : 16.3°", "Pelvic Tilt : 24.0°",
                                                  "Pelvic Incidence : 40.2°"}));
    cell.clicks({p[7], p[8], p[9]});
    cell.move(p[10]);
    EXPECT_EQ(rowsIn(cell.texts()),
              (QStringList {"Sacral Slope : 16.3°", "Lumbar Lordosis :  0.0°", "L1/L4 :  0.0°", "L4/S1 :  0.0°",
                            "Pelvic Tilt : 24.0°", "Pelvic Incidence : 40.2°", "L1-S1 Length : 75.00 mm"}));
    // Taking points back (the Delete key) down to six leaves no row.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(cell.annotations()->MoveCursorToLastPoint());
    ASSERT_EQ(cell.annotations()->GetCurrent()->GetPointCount(), 6);
    cell.move(p[6]);
    EXPECT_TRUE(rowsIn(cell.texts()).isEmpty());
}

TEST(SagittalParameters, UndefinedValuesHaveNoRow)
{
    // A zero-length C2 endplate: no C2 slope, no cervical lordosis, no C2 centre.
    std::vector<QPoint> points = sagittaltest::FixturePoints();
    points[13] = points[12];
    const auto a = sagittaltest::MakeFixture();
    a->CopyPoints(points);
    const QStringList rows = rowsOf(*a, kDisplay, kImage);
    EXPECT_TRUE(rows.contains(QStringLiteral("Pelvic Tilt : 24.0°")));
    for (const QString &row : rows) {
        EXPECT_FALSE(row.startsWith(QStringLiteral("C2 Slope")) || row.startsWith(QStringLiteral("Cervical Lordosis"))
                     || row.startsWith(QStringLiteral("C2 Pelvic")) || row.contains(QStringLiteral("nan"), Qt::CaseInsensitive)
                     || row.contains(QStringLiteral("inf"), Qt::CaseInsensitive))
            << row.toStdString();
    }
    // Every point on one place: coincident boxes, no head circle; nothing to show.
    const auto same = sagittaltest::MakeFixture();
    same->CopyPoints(std::vector<QPoint>(15, QPoint(100, 100)));
    EXPECT_TRUE(rowsOf(*same, kDisplay, kImage).isEmpty());
    for (int k = 0; k < sagittal::kValueCount; ++k) {
        platform::RecordingGraphics g;
        const auto anchor = same->DrawParameter(g, k, kDisplay, kImage);
        if (anchor) {
            EXPECT_TRUE(std::isfinite(anchor->x()) && std::isfinite(anchor->y())) << k;
        }
    }
}

TEST(SagittalPanel, PlacedBesideTheSpineAndDragged)
{
    const auto a = sagittaltest::MakeFixture();
    platform::RecordingGraphics g;
    a->Draw(g, kDisplay, kImage);
    // The fixture's panel point is the automatic place: 100 px beyond P6 away from P7 (276 - 100),
    // half the display's height; the panel lies left of the spine.
    EXPECT_EQ(a->GetPoints()[14], QPoint(176, 400));
    ASSERT_EQ(a->RowRects.size(), 22u);
    EXPECT_TRUE(a->LeaderToRight);
    const QPoint centre = a->PanelRect.center();
    EXPECT_NEAR(centre.x(), 176, 2);
    EXPECT_NEAR(centre.y(), 400, 2);
    for (const platform::Rect &r : a->RowRects) {
        // Centred on the panel, 3 px more on the right.
        EXPECT_NEAR((r.left + r.right - 3) / 2.0, 176, 1);
    }
    EXPECT_LT(a->RowRects.front().top, a->RowRects.back().top);

    // While placing, the panel stands there on its own: thirteen points, the mouse on P13.
    auto placing = std::make_unique<CAnnoSagittalSpineAlignmentAnalysis>();
    placing->CopyPoints(std::vector<QPoint>(sagittaltest::FixturePoints().begin(), sagittaltest::FixturePoints().begin() + 13));
    placing->SetPixelSpacing(0.5f, 0.5f);
    placing->SetState(CAnno::StateCollecting);
    const QPoint mouse = geo::ImageToScreenPoint(485, 695, kDisplay, kImage);
    placing->DrawTrackingPoint(g, mouse.x(), mouse.y(), kDisplay, kImage);
    EXPECT_EQ(placing->GetStrings().join(QLatin1Char('\n')), fixtureRows().join(QLatin1Char('\n')));
    // Where the fixture's panel point is, the panel would cover the lumbar vertebrae: it
    // stands off them, still left of the spine.
    const QRectF shown = QRectF(placing->PanelRect.toQRect()).adjusted(-10, -10, 10, 10);
    EXPECT_EQ(vertebraUnder(*placing, shown, kDisplay, kImage), -1);
    EXPECT_TRUE(placing->LeaderToRight);
    EXPECT_LT(shown.center().x(), 276);
    // The 14th click puts the panel's point where the panel stands.
    ASSERT_TRUE(placing->AddPoint(mouse, kDisplay, kImage));
    ASSERT_EQ(placing->GetPointCount(), 15);
    EXPECT_NEAR(placing->GetPoints()[14].x(), shown.center().x(), 1);
    EXPECT_NEAR(placing->GetPoints()[14].y(), kDisplay.height() - shown.center().y(), 1);

    // Dragged right of P6: the rows grow to the left, the leaders leave from their left edges.
    ASSERT_EQ(a->HitTest(centre, kDisplay, kImage), CAnno::StateWhole);
    EXPECT_EQ(a->GetSelectedPoint(), -9);
    a->ResetTrackPoint();
    a->DrawTrackingMove(g, 300, 0, kDisplay, kImage);
    EXPECT_EQ(a->GetPoints()[14], QPoint(476, 400));
    EXPECT_FALSE(a->LeaderToRight);
    for (const platform::Rect &r : a->RowRects)
        EXPECT_NEAR((r.left + 3 + r.right) / 2.0, 476, 1);
    // Dragged far off the display: still laid out, nothing undefined.
    a->DrawTrackingMove(g, -30000, -30000, kDisplay, kImage);
    EXPECT_EQ(a->GetStrings(), fixtureRows());
    EXPECT_EQ(a->HitTest(QPoint(476, 400), kDisplay, kImage), CAnno::StateIdle);
}

TEST(SagittalPanel, OnItsOwnItLeavesTheSpineFree)
{
    // The fixture's heads and S1 with the lumbar spine swung over to where the panel stood on
    // its own (100 px left of P6, half the display's height): L1's endplate middle at (180,
    // 380), T1's at (224, 600) and C2's at (244, 720), so L2 to L5 lie under that place.
    std::vector<QPoint> points(sagittaltest::FixturePoints().begin(), sagittaltest::FixturePoints().begin() + 8);
    for (const QPoint p : {QPoint(156, 380), QPoint(204, 380), QPoint(200, 600), QPoint(248, 600), QPoint(220, 720)})
        points.push_back(p);
    const QPoint last(268, 720);
    const struct {
        const char *name;
        platform::Rect display, image;
    } views[] = {{"zoom 1", kDisplay, kImage},
                 {"fit into a wide cell", {0, 0, 1000, 500}, {-480, 0, 1120, 800}},
                 {"half the image", {0, 0, 640, 800}, {160, 200, 480, 600}}};
    for (const auto &view : views) {
        SCOPED_TRACE(view.name);
        CAnnoSagittalSpineAlignmentAnalysis placing;
        placing.SetFont(QStringLiteral("Segoe UI"), 90, 0xFFFFFF);
        placing.SetPixelSpacing(0.5f, 0.5f);
        placing.CopyPoints(points);
        placing.SetState(CAnno::StateCollecting);
        const QPoint mouse = geo::ImageToScreenPoint(last.x(), last.y(), view.display, view.image);
        platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
        placing.DrawTrackingPoint(g, mouse.x(), mouse.y(), view.display, view.image);
        ASSERT_EQ(placing.GetStrings().size(), 22);
        // The rounded box reaches 10 pixels past the rows.
        const QRectF box = QRectF(placing.PanelRect.toQRect()).adjusted(-10, -10, 10, 10);
        const QRectF shown = QRectF(view.display.toQRect());
        EXPECT_TRUE(shown.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        EXPECT_EQ(vertebraUnder(placing, box, view.display, view.image), -1)
            << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        EXPECT_EQ(std::count_if(placing.Boxes().begin(), placing.Boxes().end(), [](const auto &b) { return bool(b); }),
                  22);
        for (const QPoint p : placing.GetPoints())
            EXPECT_FALSE(box.contains(geo::MapImageToScreenF(QPointF(p), view.display, view.image)))
                << p.x() << "," << p.y();

        // The last click keeps the panel where it stood; the finished analysis shows it there.
        const QPointF stood = box.center();
        ASSERT_TRUE(placing.AddPoint(mouse, view.display, view.image));
        ASSERT_EQ(placing.GetPointCount(), 15);
        placing.SetState(CAnno::StateIdle);
        platform::RecordingGraphics done(&platform::QtTextMeasurer::instance());
        placing.Draw(done, view.display, view.image);
        // Within a pixel of the image, where the point was rounded to.
        const double pixel = std::max(1.0, double(view.display.width()) / view.image.width());
        EXPECT_NEAR(QRectF(placing.PanelRect.toQRect()).center().x(), stood.x(), pixel);
        EXPECT_NEAR(QRectF(placing.PanelRect.toQRect()).center().y(), stood.y(), pixel);
    }
}

TEST(SagittalPanel, HighlightStyleAndTheOptionOff)
{
    const auto a = sagittaltest::MakeFixture();
    for (const auto &[thickness, highlighted] :
         std::vector<std::pair<int, int>> {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {4, 5}, {50, 62}}) {
        SCOPED_TRACE(thickness);
        a->SetLine(0xFF00FF, thickness);
        EXPECT_EQ(a->SetHighlightLineStyle(), highlighted);
        EXPECT_EQ(a->GetLineColor(), 0x0000FFFFu);
        a->Unhighlight();
        EXPECT_EQ(a->GetThickness(), thickness);
        EXPECT_EQ(a->GetLineColor(), 0xFF00FFu);
    }
    a->SetLine(0xFFFFFF, 1);

    // The option off: measured for the panel's point, not drawn, no hover.
    _ANNO_VIEW_DATA_ view;
    view.ShowResultPanels = false;
    a->SetViewData(&view);
    platform::RecordingGraphics g;
    a->Draw(g, kDisplay, kImage);
    EXPECT_TRUE(g.texts().isEmpty());
    EXPECT_EQ(a->GetStrings(), fixtureRows());
    EXPECT_NEAR(a->PanelRect.center().x(), 176, 2);
    EXPECT_NE(a->HitTest(a->RowRects[14].center(), kDisplay, kImage), CAnno::StateWhole);
    EXPECT_EQ(a->GetHoveredRow(), -1);
    platform::RecordingGraphics again;
    a->Draw(again, kDisplay, kImage);
    EXPECT_TRUE(again.ofKind(platform::Primitive::Kind::Beziers).empty());
}

TEST(SagittalPanel, HoveringARowThroughTheCell)
{
    spinetest::Cell cell(640, 800, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    cell.selectTool(kSagittalCode);
    const std::vector<QPoint> &p = sagittaltest::FixturePoints();
    cell.clicks(std::vector<QPoint>(p.begin(), p.begin() + 14));
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
    auto *a = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(cell.annotations()->GetAnnotation(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(rowsIn(cell.texts()), fixtureRows());
    // The rows answer the pointer of the select mode.
    cell.cell()->ResetToSelectMode();
    const CUIInstanceDisplayStatus &s = cell.cell()->GetDisplayStatus();
    const platform::Rect &D = s.imageArea, &I = s.imageRect;
    const auto hover = [&](int row) {
        // Where the cell's own paint laid the row out.
        cell.cell()->repaint();
        QTest::mouseMove(cell.cell()->Surface(), a->RowRects[size_t(row)].center());
        auto g = std::make_unique<platform::RecordingGraphics>();
        cell.annotations()->Draw(*g, D, I);
        return g;
    };
    const auto leader = [&](const platform::RecordingGraphics &g) {
        const auto beziers = g.ofKind(platform::Primitive::Kind::Beziers);
        return beziers.empty() ? std::optional<platform::Primitive>() : std::optional(beziers.back());
    };

    // Pelvic tilt: H to the S1 middle and straight up to the display's top, an arc at H, and
    // the leader from the row's right edge to the arc's middle.
    {
        const auto g = hover(14);
        EXPECT_EQ(a->GetHoveredRow(), 14);
        EXPECT_EQ(a->GetHighlightBit(), 0x8000u);
        const QPointF H = geo::MapImageToScreenF(QPointF(340, 60), D, I);
        EXPECT_TRUE(hasLine(*g, H, geo::MapImageToScreenF(QPointF(300, 150), D, I), kYellow));
        EXPECT_TRUE(hasLine(*g, H, QPointF(H.x(), D.top), kYellow));
        const auto arcs = g->ofKind(platform::Primitive::Kind::Arc);
        ASSERT_FALSE(arcs.empty());
        EXPECT_EQ(arcs.back().pen->color, kYellow);
        EXPECT_NEAR(std::fabs(arcs.back().sweepAngle), 23.96, 0.05);
        const auto l = leader(*g);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->pen->color.rgba(), 0xFFFFFF00u);
        EXPECT_FLOAT_EQ(l->pen->width, 0.5f);
        EXPECT_EQ(l->pen->dashStyle, platform::DashStyle::Dot);
        const platform::Rect &r = a->RowRects[14];
        EXPECT_EQ(l->points.last(), QPointF(r.right, r.top + r.height() / 2.0));
        // The arc's middle: on the bisector of the two rays, a little way from H.
        const QPointF m = l->points.first() - H;
        EXPECT_NEAR(std::atan2(-m.x(), -m.y()) * 180 / M_PI, 23.96 / 2, 0.5);
    }
    // A row below the 0.0 rows highlights its own parameter: T9 (value 7).
    {
        const auto g = hover(7);
        EXPECT_EQ(a->GetHighlightBit(), 0x80u);
        const QPointF H = geo::MapImageToScreenF(QPointF(340, 60), D, I);
        const QPointF t9 = geo::MapImageToScreenF(*sagittal::GetVertebraCenter(a->Boxes(), 13, 0), D, I);
        EXPECT_TRUE(hasLine(*g, H, t9, kYellow));
    }
    // Total length, the shape hidden: the three curves in yellow, the leader at the thoracic
    // curve's middle point.
    {
        const auto g = hover(21);
        EXPECT_EQ(a->GetHighlightBit(), 0x800000u);
        int yellow = 0;
        for (const auto &lines : g->ofKind(platform::Primitive::Kind::Lines))
            yellow += lines.pen && lines.pen->color.rgba() == 0xFFFFFF00u;
        EXPECT_EQ(yellow, 3);
        const std::vector<QPointF> &thoracic = a->CurvesBuilt().thoracic;
        const auto l = leader(*g);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->points.first(), geo::MapImageToScreenF(thoracic[thoracic.size() / 2], D, I));
    }
    // Parallel endplates: the lumbar lordosis draws no arc and its leader starts midway between
    // the two perpendiculars.
    {
        const auto g = hover(11);
        EXPECT_EQ(a->GetHighlightBit(), 0x1000u);
        EXPECT_TRUE(g->ofKind(platform::Primitive::Kind::Arc).empty());
        EXPECT_TRUE(leader(*g));
    }
    // The mouse off the panel: nothing highlighted.
    {
        QTest::mouseMove(cell.cell()->Surface(), cell.screen(QPoint(600, 100)));
        platform::RecordingGraphics g;
        cell.annotations()->Draw(g, D, I);
        EXPECT_EQ(a->GetHoveredRow(), -1);
        EXPECT_FALSE(leader(g));
    }
    // A row hovered, then points taken away: the stale row is not drawn.
    {
        hover(21);
        for (int i = 0; i < 7; ++i)
            a->RemoveLastPoint();
        a->SetState(CAnno::StateCollecting);
        platform::RecordingGraphics g;
        a->Draw(g, D, I);
        EXPECT_EQ(a->GetStrings().size(), 3);
        EXPECT_FALSE(leader(g));
    }
}
