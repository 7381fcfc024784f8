// A figure the user finishes is kept however few image pixels it spans, when it spans more than
// a stray click's few pixels of the screen at the last click; drawn as small on the screen it
// goes, and the user is told so in a notice, never silently. Every family whose completion
// guards against a stray click, in a real cell, on a 150 x 100 image shown at four screen
// pixels a pixel (fitted) and at one (zoomed out): each figure has one guarded part (a line, a
// pair of ends, a circle) two to five image pixels long, the rest of it as a user draws it.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTemporaryDir>
// std
#include <cmath>
#include <set>
#include <vector>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_tool_table.h"
#include "application/annotation_families.h"
#include "drawn_figures.h"
#include "general_cell_support.h"
#include "platform/message_box_service.h"
#include "view/cell/tool_styles.h"

using namespace generalcell;
using namespace drawnfigures;

namespace {

class SmallFigure : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }
};

} // namespace

TEST_F(SmallFigure, KeptWhereTheScreenShowsItRefusedAndSaidWhereItDoesNot)
{
    RecordingCursor cursor; // the tools that lead the pointer move this one
    for (const Family &f : kFamilies) {
        SCOPED_TRACE(f.name);
        // Each part a call of its own, so that an assertion ends only it.
        [&] {
            // Fitted: the short part spans 8 to 20 screen pixels; kept, with its record.
            Shown s;
            ASSERT_TRUE(s.open());
            ASSERT_DOUBLE_EQ(s.scale(), 4);
            const QString before = s.records();
            s.draw(f, f.points);
            ASSERT_EQ(s.count(), 2);
            const CAnno *kept
                = s.v.container->GetShutterCount() ? s.v.container->GetShutter(0) : s.v.container->GetAnnotation(1);
            EXPECT_TRUE(s.records().contains(kept->ToString())) << s.records().toStdString();
            EXPECT_TRUE(s.records().contains(before)) << s.records().toStdString();
            EXPECT_EQ(s.refusals(), 0);
        }();
        [&] {
            // Zoomed out to a pixel a pixel, the same figure: refused, said once, and the
            // image's records as they were.
            Shown s;
            ASSERT_TRUE(s.open(0.25));
            ASSERT_DOUBLE_EQ(s.scale(), 1);
            const QString before = s.records();
            s.draw(f, f.points);
            EXPECT_EQ(s.count(), 1);
            EXPECT_EQ(s.records().toStdString(), before.toStdString());
            EXPECT_EQ(s.refusals(), 1);
        }();
        [&] {
            // A stray click, however close up: every point at the first; nothing made, and
            // nothing said (a click that activates the cell is no figure to speak of).
            Shown s;
            ASSERT_TRUE(s.open());
            const QString before = s.records();
            s.draw(f, std::vector<QPoint>(f.points.size(), f.points.front()));
            EXPECT_EQ(s.count(), 1);
            EXPECT_EQ(s.records().toStdString(), before.toStdString());
            EXPECT_EQ(s.refusals(), 0);
        }();
    }
}

namespace {

// Click i of a figure a few screen pixels wide about image point (75, 50), shown a pixel a
// pixel: spread over 5 x 3 screen pixels, as the points of a figure drawn that small snap.
QPoint tinyClick(int i)
{
    return QPoint(75 + ((90 + (i * 131) % 420) - 300) / 84, 50 + ((70 + (i * 71) % 260 + (i % 3) * 7) - 200) / 84);
}

// Most of a loop of 5 x 3 screen pixels, as a hand draws an outline that small.
std::vector<QPoint> tinyLoop()
{
    std::vector<QPoint> path;
    for (int degrees = 0; degrees <= 320; degrees += 8) {
        const double t = degrees * M_PI / 180;
        path.emplace_back(75 + int(std::lround(2.4 * std::cos(t))), 50 + int(std::lround(1.4 * std::sin(t))));
    }
    return path;
}

// Uses the cell's tool as a hand does, every point within a few screen pixels: a drag round the
// loop for the figures drawn while the button is held, else clicks until the figure ends (a
// double click after eight for the chains). False for a tool that makes its figure otherwise.
bool useTiny(Shown &s, int code)
{
    const toolstyles::ToolStyle *row = toolstyles::find(code);
    if (!row)
        return false;
    using annotools::Creation;
    using annotools::Release;
    const annotools::ToolRow &tool = annotools::toolRow(row->toolId);
    if (tool.creation == Creation::Immediate || tool.creation == Creation::None || tool.release == Release::Text)
        return false;
    QWidget *surface = s.surface();
    s.v.window.cell()->SelectTool(code, QStringLiteral("L"));
    switch (tool.release) {
    case Release::PointOrDiscard:
    case Release::Shutter:
    case Release::FreeDraw:
    case Release::Lasso: {
        const std::vector<QPoint> path = tinyLoop();
        QTest::mouseMove(surface, s.v.screenOf(path.front()));
        QTest::mousePress(surface, Qt::LeftButton, {}, s.v.screenOf(path.front()));
        for (const QPoint p : path)
            QTest::mouseMove(surface, s.v.screenOf(p));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, s.v.screenOf(path.back()));
        lassoReleased(s.v.container);
        break;
    }
    case Release::AddOnly:
    case Release::AddAndSelect:
        for (int i = 0; i < 8; ++i) {
            QTest::mouseMove(surface, s.v.screenOf(tinyClick(i)));
            QTest::mouseClick(surface, Qt::LeftButton, {}, s.v.screenOf(tinyClick(i)));
        }
        doubleClick(surface, s.v.screenOf(tinyClick(7)));
        break;
    default:
        for (int i = 0; i < 64 && (i == 0 || s.v.container->CurrentAnnotationType() != 0); ++i) {
            QTest::mouseMove(surface, s.v.screenOf(tinyClick(i)));
            QTest::mouseClick(surface, Qt::LeftButton, {}, s.v.screenOf(tinyClick(i)));
        }
        break;
    }
    s.v.window.cell()->SelectTool(0, QString());
    QCoreApplication::processEvents();
    return true;
}

} // namespace

// Every tool's figure drawn within a few screen pixels measures the pixels' snapping: none is
// kept, none vanishes unsaid; each is refused with the notice that it was too small. A figure
// of one place (a point, a label) is its place, and stays.
TEST_F(SmallFigure, EveryFamilyDrawnAFewScreenPixelsWideIsRefusedWithTheNotice)
{
    RecordingCursor cursor;
    int tried = 0;
    // Not here: the vertical line (a line through one place) and the lasso (its outline follows
    // any drag).
    const std::set<int> unguarded {29, 98};
    for (int code = 13; code <= 104; ++code) {
        if (unguarded.count(code))
            continue;
        SCOPED_TRACE(code);
        Shown s;
        ASSERT_TRUE(s.open(0.25));
        ASSERT_DOUBLE_EQ(s.scale(), 1);
        const QString before = s.records();
        if (!useTiny(s, code))
            continue;
        if (s.count() == 2) {
            const CAnno *kept
                = s.v.container->GetShutterCount() ? s.v.container->GetShutter(0) : s.v.container->GetAnnotation(1);
            if (kept->GetRequiredPointCount() == 1)
                continue;
            ADD_FAILURE() << "kept: " << kept->ToString().toStdString();
            continue;
        }
        ++tried;
        EXPECT_EQ(s.count(), 1);
        EXPECT_EQ(s.records().toStdString(), before.toStdString());
        EXPECT_EQ(s.v.container->CurrentAnnotationType(), 0) << "still being drawn";
        EXPECT_EQ(s.refusals(), 1) << "notices: " << s.notices();
    }
    EXPECT_GE(tried, 80);
}

// The figures of the hip heads, the Cobb angle and the angle a few screen pixels wide in one of
// their parts, the rest apart: each part a value is taken from must span more than a stray
// click, else the value is the snapping (a Norberg angle of 180.0°, a coverage of 14.64 % from
// one-pixel circles, a Cobb angle of 0.00°). And a figure whose construction fails however
// large it is drawn (a head's three points on one line) is refused with a word of its own.
TEST_F(SmallFigure, APartWithinAStrayClickOrAFailedConstructionIsRefusedAndSaid)
{
    RecordingCursor cursor;
    struct Case {
        const char *name;
        Family figure;
        const QString &notice;
    };
    // Two heads 16 x 4 screen pixels in all, a pixel a pixel: each head's outline two or three
    // pixels across, its circle through snapped points.
    const std::vector<QPoint> heads16x4 {{60, 50}, {62, 50}, {61, 52}, {63, 53}, {70, 50}, {72, 50}, {71, 52}, {75, 53}};
    const std::vector<QPoint> headsOnALine {{60, 50}, {62, 50}, {64, 50}, {63, 53}, {70, 50}, {72, 50}, {71, 52}, {75, 53}};
    // Full size: the first head's points on one line across 40 pixels.
    const std::vector<QPoint> lineHead {{10, 50}, {30, 50}, {50, 50}, {35, 60}, {80, 40}, {120, 40}, {100, 60}, {95, 65}};
    // Full size, each rim on its head's centre: an angle with no direction.
    const std::vector<QPoint> rimOnCentre {{10, 50}, {50, 50}, {30, 70}, {30, 50}, {80, 50}, {120, 50}, {100, 70}, {100, 50}};
    const Case cases[] = {
        {"Norberg angle, heads 16 x 4", {"", 89, Hand::Clicks, heads16x4}, kRefused},
        {"percent coverage, heads 16 x 4", {"", 90, Hand::Clicks, heads16x4}, kRefused},
        {"Norberg angle, a head snapped onto a line", {"", 89, Hand::Clicks, headsOnALine}, kRefused},
        {"percent coverage, a head snapped onto a line", {"", 90, Hand::Clicks, headsOnALine}, kRefused},
        {"Norberg angle, rims on the centres", {"", 89, Hand::Clicks, rimOnCentre}, kMeasuresNothing},
        {"Cobb angle, a second line of two pixels", {"", 18, Hand::Clicks, {{40, 40}, {110, 45}, {60, 60}, {62, 60}}}, kRefused},
        {"angle, a ray of two pixels", {"", 17, Hand::Clicks, {{60, 50}, {120, 50}, {61, 51}}}, kRefused},
        {"Norberg angle, a head on a line", {"", 89, Hand::Clicks, lineHead}, kMeasuresNothing},
        {"percent coverage, a head on a line", {"", 90, Hand::Clicks, lineHead}, kMeasuresNothing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shown s;
        ASSERT_TRUE(s.open(0.25));
        ASSERT_DOUBLE_EQ(s.scale(), 1);
        const QString before = s.records();
        s.draw(c.figure, c.figure.points);
        EXPECT_EQ(s.count(), 1);
        EXPECT_EQ(s.records().toStdString(), before.toStdString());
        EXPECT_EQ(s.refusals(c.notice), 1) << "notices: " << s.notices();
        EXPECT_EQ(s.notices(), 1);
    }
}
