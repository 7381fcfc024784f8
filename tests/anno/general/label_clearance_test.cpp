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
#include "family_placings.h"
#include "label_clearance.h"
#include "tool_records.h"

namespace {

using familyplacings::Placing;
using familyplacings::place;
using familyplacings::placings;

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

using familyplacings::kCardioThoracicRatio;
using familyplacings::kExtendedDistance;
using familyplacings::kPercentCoverage;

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
