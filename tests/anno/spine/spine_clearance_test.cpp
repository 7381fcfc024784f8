// Every spine tool keeps its values off its own figure: placed with the mouse in a real cell, at
// zoom 1 and on an image two and a half times as large (its pixels as much finer) fitted to the
// same cell, no label stands
// over one of its handles, across one of its strokes (lines, circles, arcs and curves) or over
// another of its labels (label_clearance.h).

// std
#include <ostream>
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTest>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "sagittal_test_support.h"
#include "spine_test_support.h"
#include "view/cell/anno_property_data.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

namespace {

struct Step {
    QPoint at;
    bool twice = false; // a double click at the point, where the tool ends its chain
};

struct Placing {
    const char *name;
    int code; // the cell's code of the tool
    QSize image;
    double spacing;          // mm a pixel at zoom 1; none when 0
    std::vector<Step> steps; // image points at zoom 1
    int firstVertebra = -1;  // the preset level, where the tool names its levels
};

std::vector<Step> clicksOf(const std::vector<QPoint> &points)
{
    std::vector<Step> steps;
    for (const QPoint &p : points)
        steps.push_back({p});
    return steps;
}

std::vector<Step> endedTwice(std::vector<Step> steps)
{
    steps.push_back({steps.back().at, true});
    return steps;
}

const std::vector<Placing> &placings()
{
    static const std::vector<Placing> rows = {
        {"sagittal alignment",
         64,
         {640, 800},
         0.5,
         clicksOf({sagittaltest::FixturePoints().begin(), sagittaltest::FixturePoints().begin() + 14})},
        {"spine analysis",
         54,
         {512, 512},
         0.5,
         endedTwice(clicksOf({{100, 300},
                              {160, 300},
                              {100, 260},
                              {160, 260},
                              {100, 250},
                              {160, 244},
                              {100, 206},
                              {160, 196},
                              {100, 186},
                              {160, 180},
                              {100, 140},
                              {160, 128}})),
         19},
        {"George's line",
         55,
         {512, 512},
         0,
         endedTwice(clicksOf({{100, 400}, {100, 360}, {103, 356}, {103, 316}, {106, 296}}))},
        {"George's line with label",
         56,
         {512, 512},
         0.5,
         endedTwice(clicksOf(
             {{100, 400}, {100, 360}, {103, 356}, {103, 316}, {103, 316}, {103, 276}, {109, 268}, {109, 228}})),
         39},
        // The heads low on the right, the sacral plate above them to the left (the image frame's
        // rows run up).
        {"pelvic parameters",
         65,
         {640, 480},
         0.5,
         clicksOf({{566, 104}, {526, 144}, {486, 104}, {586, 84}, {546, 124}, {506, 84}, {472, 191}, {520, 177}})},
        {"cervical curve", 61, {700, 700}, 0.2, clicksOf({{350, 650}, {350, 50}, {500, 350}})},
        {"lumbar curve", 62, {700, 700}, 0.2, clicksOf({{350, 650}, {350, 50}, {500, 350}})},
    };
    return rows;
}

class SpineLabelClearance : public ::testing::TestWithParam<double> { };

TEST_P(SpineLabelClearance, ValuesStandOffTheirOwnFigure)
{
    // The image grows by the factor; the window stays as large as the image at zoom 1.
    const double k = GetParam();
    for (const Placing &p : placings()) {
        SCOPED_TRACE(p.name);
        const QSize image(qRound(p.image.width() * k), qRound(p.image.height() * k));
        // Finer pixels on the larger image, so that every length, and the curves' arcs of a
        // length in millimetres, stand on the screen as they do at zoom 1.
        const QString spacing = p.spacing > 0 ? QStringLiteral("%1\\%1").arg(p.spacing / k) : QString();
        spinetest::Cell cell(image.width(), image.height(), spacing, p.image + QSize(8, 8));
        ASSERT_TRUE(cell.ok());
        cell.selectTool(p.code);
        if (p.firstVertebra >= 0)
            cell.annotations()->GetPropertyData().FirstVertebra = p.firstVertebra;
        for (const Step &s : p.steps) {
            const QPoint at(qRound(s.at.x() * k), qRound(s.at.y() * k));
            if (s.twice)
                cell.doubleClick(at);
            else
                cell.click(at);
        }
        ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
        EXPECT_EQ(cell.labelFaultsOffLines(), "");
    }
}

// 1:1, and the image fitted at 0.4.
INSTANTIATE_TEST_SUITE_P(Zooms, SpineLabelClearance, ::testing::Values(1.0, 2.5));

// A figure placed in the cell at one zoom keeps its values clear when the cell shows the image at
// the other zooms (1 the fitted image) and in a smaller window: the places laid out at the
// placing zoom, where the figure was as large as it was then, fall on it at another, and the
// view shows them beside it; zoomed in, where they fall outside the cell or far from their
// figure, the view shows them in the cell with a leader; the record keeps them.
struct ZoomedPlacing {
    const char *name;
    Placing placing; // image points
    double placedAt;
};

// A failing row names its family.
void PrintTo(const ZoomedPlacing &row, std::ostream *os)
{
    *os << row.name << " placed at " << row.placedAt;
}

const std::vector<ZoomedPlacing> &zoomedPlacings()
{
    const auto cobb = [](std::vector<QPoint> points) {
        return Placing {"", 58, {512, 512}, 0.5, clicksOf(points)};
    };
    static const std::vector<ZoomedPlacing> rows = {
        {"CobbAngleOverThreeLines", cobb({{200, 300}, {300, 290}, {205, 255}, {300, 258}, {200, 210}, {305, 225}}), 4},
        {"CobbAngleOverThreeLinesAcrossTheImage",
         cobb({{100, 400}, {400, 360}, {110, 260}, {400, 250}, {100, 100}, {410, 140}}),
         0.25},
        {"GeorgesLine", placings()[2], 1},
        {"GeorgesLineWithLabel", placings()[3], 1},
        {"PelvicParameters", placings()[4], 1},
        {"CervicalCurve", placings()[5], 1},
        {"LumbarCurve", placings()[6], 1},
    };
    return rows;
}

class SpineLabelClearanceAtOtherZooms : public ::testing::TestWithParam<ZoomedPlacing> { };

TEST_P(SpineLabelClearanceAtOtherZooms, ValuesStandOffTheirOwnFigure)
{
    const Placing &p = GetParam().placing;
    const QString spacing = p.spacing > 0 ? QStringLiteral("%1\\%1").arg(p.spacing) : QString();
    spinetest::Cell cell(p.image.width(), p.image.height(), spacing, p.image + QSize(8, 8));
    ASSERT_TRUE(cell.ok());
    cell.cell()->SetZoom(GetParam().placedAt);
    cell.selectTool(p.code);
    if (p.firstVertebra >= 0)
        cell.annotations()->GetPropertyData().FirstVertebra = p.firstVertebra;
    for (const Step &s : p.steps) {
        if (s.twice)
            cell.doubleClick(s.at);
        else
            cell.click(s.at);
    }
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
    // The paint after the last click lays the figure out into the record.
    cell.cell()->repaint();
    const QString record = cell.annotations()->GetAnnotation(0)->ToString();
    for (const double zoom : {0.25, 1.0, 4.0, 20.0}) {
        if (zoom == GetParam().placedAt || (zoom == 20.0 && GetParam().placedAt > 1))
            continue;
        for (const QSize window : {p.image + QSize(8, 8), QSize(300, 260)}) {
            SCOPED_TRACE(
                QStringLiteral("shown at %1 in %2 x %3").arg(zoom).arg(window.width()).arg(window.height()).toStdString());
            cell.window().resize(window);
            ASSERT_TRUE(QTest::qWaitFor([&] { return cell.window().size() == window; }));
            cell.cell()->SetZoom(zoom);
            cell.cell()->repaint();
            EXPECT_EQ(cell.labelFaultsOffLines(), "");
            EXPECT_EQ(cell.labelViewFaults(), "");
        }
    }
    EXPECT_EQ(cell.annotations()->GetAnnotation(0)->ToString(), record) << "a paint wrote the record";
}

INSTANTIATE_TEST_SUITE_P(Families, SpineLabelClearanceAtOtherZooms, ::testing::ValuesIn(zoomedPlacings()),
                         [](const ::testing::TestParamInfo<ZoomedPlacing> &info) { return std::string(info.param.name); });

} // namespace
