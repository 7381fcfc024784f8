// Every measurement keeps its values off its own figure: placed with the mouse as a user places
// it, at zoom 1 and at the zoom a radiograph fits a cell at, no label stands over one of its
// handles, across one of its strokes (lines, circles, arcs and curves, solid, dashed or dotted)
// or over another of its labels (label_clearance.h); and each value of the Cobb angle over three
// lines stands between the two lines it measures.

// std
#include <functional>
#include <ostream>
#include <utility>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/basic/anno_dist.h"
#include "anno/spine/anno_cobb_angle_ex.h"
#include "application/annotation_families.h"
#include "label_clearance.h"
#include "tool_records.h"

namespace {

// A tool placed with the pointer: a press at the first point, moved along, released at the
// last (drag), or a click at each point, the pointer brought there first; the cell paints after
// every move, press and release, as it does in the viewer.
struct Placing {
    const char *name;
    int tool;
    bool drag;
    std::vector<QPoint> points; // display pixels on the 600 x 400 board
};

void place(toolrecords::Board &b, const Placing &p)
{
    b.c.SetTool(p.tool);
    if (p.drag) {
        b.hover(p.points.front());
        b.draw();
        b.c.OnLButtonDown(b.at(p.points.front()));
        for (const QPoint q : p.points) {
            b.c.OnMouseMove(b.at(q));
            b.draw();
        }
        b.c.OnLButtonUp(b.at(p.points.back()));
        b.draw();
        return;
    }
    for (const QPoint q : p.points) {
        b.hover(q);
        b.draw();
        b.click(q);
        b.draw();
    }
}

const std::vector<Placing> &placings()
{
    static const std::vector<Placing> rows = {
        {"distance rising", 6, true, {{150, 280}, {300, 215}, {450, 150}}},
        {"distance falling", 6, true, {{150, 120}, {300, 185}, {450, 250}}},
        {"distance level", 6, true, {{150, 200}, {300, 200}, {450, 200}}},
        {"angle of 50 degrees", 7, false, {{200, 300}, {450, 300}, {360, 110}}},
        {"angle of 20 degrees", 7, false, {{150, 300}, {450, 300}, {450, 190}}},
        {"angle of 140 degrees", 7, false, {{300, 300}, {500, 300}, {120, 150}}},
        {"Cobb angle over three lines",
         49,
         false,
         {{200, 90}, {400, 130}, {210, 200}, {400, 190}, {200, 290}, {410, 250}}},
        {"hallux valgus",
         68,
         false,
         {{270, 360}, {320, 360}, {280, 260}, {330, 260}, {300, 190}, {345, 200}, {335, 110}, {380, 125}}},
        {"Norberg angle",
         80,
         false,
         {{150, 250}, {230, 250}, {190, 290}, {175, 296}, {370, 250}, {450, 250}, {410, 290}, {425, 296}}},
        {"vertebral heart score", 83, false, {{50, 300}, {110, 300}, {75, 150}, {350, 150}, {200, 50}, {200, 250}}},
        // A straight spine over the display's height: the heads, then the S1, L1, T1 and C2
        // endplates.
        {"sagittal alignment",
         55,
         false,
         {{185, 365},
          {165, 345},
          {145, 365},
          {195, 375},
          {175, 355},
          {155, 375},
          {138, 322},
          {162, 329},
          {159, 250},
          {183, 257},
          {201, 106},
          {225, 113},
          {219, 46},
          {243, 53}}},
    };
    return rows;
}

class LabelClearance : public ::testing::TestWithParam<double> {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }
};

TEST_P(LabelClearance, ValuesStandOffTheirOwnFigure)
{
    for (const Placing &p : placings()) {
        SCOPED_TRACE(p.name);
        toolrecords::Board b(GetParam());
        place(b, p);
        ASSERT_EQ(b.c.GetAnnotationCount(), 1) << "placed " << p.name;
        CAnno &a = *b.c.GetAnnotation(0);
        EXPECT_EQ(labelclearance::faultsOffItsStrokes(a, b.D, b.I).join(u'\n').toStdString(), "");
    }
}

// Each value of the Cobb angle over three lines lies between the two lines it measures: nearer
// their middles than the third line's, and not beyond either of them from the other.
TEST_P(LabelClearance, EachCobbValueStandsBetweenItsTwoLines)
{
    toolrecords::Board b(GetParam());
    place(b, placings()[6]);
    ASSERT_EQ(b.c.GetAnnotationCount(), 1);
    auto *cobb = dynamic_cast<CAnnoCobbAngleEx *>(b.c.GetAnnotation(0));
    ASSERT_TRUE(cobb);
    b.draw();
    const std::vector<QPoint> &p = placings()[6].points;
    const auto middle = [&](int line) { return QPointF(p[size_t(2 * line)] + p[size_t(2 * line + 1)]) / 2; };
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const QRectF box = QRectF(cobb->GetAngleLabelBox(k).toQRect());
        ASSERT_FALSE(box.isEmpty());
        // Level with the gap between line k and line k + 1.
        const double top = std::min(middle(k).y(), middle(k + 1).y()),
                     bottom = std::max(middle(k).y(), middle(k + 1).y());
        EXPECT_GT(box.center().y(), top) << box.center().y();
        EXPECT_LT(box.center().y(), bottom) << box.center().y();
    }
}

// 1:1, and a 1500 x 1000 radiograph fit to the 600 x 400 cell.
INSTANTIATE_TEST_SUITE_P(Zooms, LabelClearance, ::testing::Values(1.0, 0.4));

// Zoomed in, the rectangle the image is drawn on reaches past the cell by a part of a pixel,
// up to a zoom's worth of screen pixels: a label stays in the part of the cell that shows.
TEST(LabelClearanceInTheCell, ALabelStaysInThePartOfTheCellThatShows)
{
    RegisterAnnotationFamilies();
    toolrecords::Board b(1.0);
    place(b, placings()[2]);
    ASSERT_EQ(b.c.GetAnnotationCount(), 1);
    auto *distance = dynamic_cast<CAnnoDist *>(b.c.GetAnnotation(0));
    ASSERT_TRUE(distance);
    b.draw();
    const QRect label = distance->GetLabelRect().toQRect();
    ASSERT_FALSE(label.isEmpty());
    // The cell ends across the label, on the side away from the line (y = 200).
    platform::Rect shown = b.D;
    if (label.center().y() > 200)
        shown.bottom = label.center().y();
    else
        shown.top = label.center().y();
    b.c.SetShownArea(shown);
    b.draw();
    CAnno &a = *b.c.GetAnnotation(0);
    EXPECT_EQ(labelclearance::viewFaults(a, b.D, b.I, shown).join(u'\n').toStdString(), "");
    EXPECT_TRUE(shown.toQRect().contains(distance->GetLabelRect().toQRect()))
        << distance->GetLabelRect().toQRect().y() << " in " << shown.top << ".." << shown.bottom;
}

// A figure placed at one zoom keeps its values clear when the image is shown at the other zooms,
// in a cell of the board's size and in a quarter of it: where a value's place falls on the
// figure, which grows and shrinks with the zoom while the value keeps its size, the value is
// shown beside it; where it falls outside the cell, or so far from its figure that a leader
// would cross the cell, as at 400 % and 2000 % after a placing at fit, it is shown in the cell
// and joined to its figure by a leader; the record keeps what was placed.
struct Zoomed {
    const char *name;
    Placing placing; // display pixels at the zoom it is placed at
    double placedAt;
    bool smallCell = true; // shown in a quarter of the board too
};

// A failing row names its family.
void PrintTo(const Zoomed &row, std::ostream *os)
{
    *os << row.name << " placed at " << row.placedAt;
}

const Placing kExtendedDistance {"", 14, false, {{150, 280}, {450, 150}}};
const Placing kPercentCoverage {
    "", 81, false, {{100, 250}, {200, 250}, {150, 300}, {130, 320}, {400, 250}, {500, 250}, {450, 300}, {470, 320}}};
const Placing kCardioThoracicRatio {"", 39, false, {{150, 50}, {150, 250}, {50, 150}, {300, 150}, {25, 125}, {525, 125}}};

// Fit: a 1500 x 1000 radiograph in the 600 x 400 cell.
constexpr double kFit = 0.4;

const Zoomed kZoomed[] = {
    {"Distance", placings()[0], 4},
    {"Angle", placings()[3], 1},
    {"ExtendedDistance", kExtendedDistance, 4},
    {"CobbAngleOverThreeLines", placings()[6], 1},
    {"HalluxValgus", placings()[7], 4},
    {"NorbergAngle", placings()[8], 1},
    {"VertebralHeartScore", placings()[9], 4},
    {"PercentCoverage", kPercentCoverage, 0.25},
    // Placed at fit or at 25 %, shown zoomed in.
    {"Distance", placings()[0], 0.25},
    {"Angle", placings()[4], kFit},
    {"ExtendedDistance", kExtendedDistance, kFit},
    {"CobbAngleOverThreeLines", placings()[6], kFit},
    {"HalluxValgus", placings()[7], kFit},
    {"NorbergAngle", placings()[8], kFit},
    // Its two values are each wider than half the small cell, whose middle the heart's long
    // axis crosses from top to bottom: there is no room for them there.
    {"VertebralHeartScore", placings()[9], kFit, false},
    {"PercentCoverage", kPercentCoverage, kFit},
    {"CardioThoracicRatio", kCardioThoracicRatio, kFit},
    {"CardioThoracicRatio", kCardioThoracicRatio, 0.25},
};

// The view of an image at `zoom` in a cell of `cell` display pixels, centred on the image point
// `centre`.
std::pair<platform::Rect, platform::Rect> viewAt(double zoom, QSize cell, QPointF centre)
{
    const int w = qRound(cell.width() / zoom), h = qRound(cell.height() / zoom);
    const int left = qRound(centre.x() - w / 2.0), top = qRound(centre.y() - h / 2.0);
    return {platform::Rect(0, 0, cell.width(), cell.height()), platform::Rect(left, top, left + w, top + h)};
}

class LabelClearanceAtOtherZooms : public ::testing::TestWithParam<Zoomed> {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }
};

TEST_P(LabelClearanceAtOtherZooms, ValuesStandOffTheirOwnFigure)
{
    const Zoomed &row = GetParam();
    toolrecords::Board b(row.placedAt);
    place(b, row.placing);
    ASSERT_EQ(b.c.GetAnnotationCount(), 1);
    CAnno &a = *b.c.GetAnnotation(0);
    const QString record = a.ToString();
    // The middle of what was placed, image pixels.
    QRectF placed;
    for (const QPoint q : row.placing.points)
        placed |= QRectF(QPointF(b.image(q)), QSizeF(1, 1));
    for (const double zoom : {0.25, 1.0, 4.0, 20.0}) {
        if (zoom == row.placedAt || (zoom == 20.0 && row.placedAt >= 1))
            continue;
        for (const QSize cell : {QSize(600, 400), QSize(300, 200)}) {
            if (!row.smallCell && cell.width() < 600)
                continue;
            SCOPED_TRACE(
                QStringLiteral("shown at %1 in %2 x %3").arg(zoom).arg(cell.width()).arg(cell.height()).toStdString());
            const auto [D, I] = viewAt(zoom, cell, placed.center());
            b.c.SetDisplayRect(D);
            b.c.SetImageRect(I);
            platform::RecordingGraphics pass;
            b.c.Draw(pass, D, I);
            EXPECT_EQ(labelclearance::faultsOffItsStrokes(a, D, I).join(u'\n').toStdString(), "");
            EXPECT_EQ(labelclearance::viewFaults(a, D, I).join(u'\n').toStdString(), "");
        }
    }
    EXPECT_EQ(a.ToString(), record) << "a paint wrote the record";
}

INSTANTIATE_TEST_SUITE_P(Families, LabelClearanceAtOtherZooms, ::testing::ValuesIn(kZoomed),
                         [](const ::testing::TestParamInfo<Zoomed> &info) {
                             const double at = info.param.placedAt;
                             return std::string(info.param.name) + "PlacedAt"
                                 + (at == kFit ? "Fit" : at < 1 ? "Quarter" : std::to_string(int(at)));
                         });

} // namespace
