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
#include "general_cell_support.h"
#include "platform/message_box_service.h"
#include "view/cell/tool_styles.h"

using namespace generalcell;

namespace {

const QString kRefused = QStringLiteral("The figure was too small to keep. Draw it larger, or zoom in first.");
const QString kMeasuresNothing
    = QStringLiteral("The figure measures nothing: its points lie on one line or on one another. Place them apart.");

enum class Hand {
    Clicks,       // a click at each point, the pointer brought there first
    Drag,         // pressed at the first point, moved through the others, released at the last
    ClicksDouble, // clicks, then the double click that ends a chain at the last point
    ClicksRight,  // clicks, then the right button at the last point
};

struct Family {
    const char *name;
    int tool; // the cell's style item
    Hand hand;
    std::vector<QPoint> points; // image pixels
    const char *toolName = "";
};

// Each figure's guarded part is short in the image: beyond a stray click at four screen pixels
// a pixel, within one at one.
const Family kFamilies[] = {
    // The guards that counted screen pixels already.
    {"distance", 14, Hand::Drag, {{60, 50}, {63, 50}}},
    {"angle", 17, Hand::Clicks, {{60, 50}, {63, 50}, {60, 53}}},
    {"Cobb angle", 18, Hand::Clicks, {{60, 40}, {63, 40}, {50, 60}, {95, 66}}},
    {"extended distance", 24, Hand::Clicks, {{60, 50}, {63, 50}}},
    // The basic figures.
    {"arrow", 13, Hand::Drag, {{60, 50}, {63, 52}}},
    {"rectangle", 15, Hand::Drag, {{60, 40}, {62, 42}, {64, 44}}},
    {"ellipse", 16, Hand::Drag, {{60, 40}, {62, 42}, {64, 44}}},
    {"mark", 20, Hand::Drag, {{60, 40}, {62, 42}, {64, 44}}, "L"},
    {"free line", 21, Hand::Drag, {{60, 50}, {61, 51}, {62, 52}, {64, 53}, {65, 54}}},
    {"curve line", 22, Hand::ClicksRight, {{60, 50}, {63, 51}, {65, 53}}},
    {"calibration line", 103, Hand::Clicks, {{60, 50}, {63, 50}}},
    // Lines and angles.
    {"line", 27, Hand::Clicks, {{60, 50}, {63, 50}}},
    {"extended line", 30, Hand::Clicks, {{60, 50}, {63, 51}}},
    {"conjunctive line", 31, Hand::ClicksDouble, {{60, 50}, {63, 51}}},
    {"ROI grid line", 33, Hand::Clicks, {{60, 40}, {64, 44}}},
    {"orthogonal angle", 34, Hand::Clicks, {{60, 50}, {63, 52}}},
    {"vertical orthogonal angle", 35, Hand::Clicks, {{60, 50}, {63, 52}}},
    {"cross angle of two lines", 36, Hand::Clicks, {{60, 40}, {63, 40}, {50, 60}, {95, 70}}},
    {"cross angle of three lines", 37, Hand::Clicks, {{60, 40}, {63, 40}, {50, 60}, {95, 70}, {40, 20}, {100, 30}}},
    {"free cross angle", 39, Hand::ClicksDouble, {{40, 30}, {110, 30}, {60, 20}, {64, 22}}},
    {"middle angle", 43, Hand::Clicks, {{60, 50}, {63, 50}, {75, 80}}},
    {"height difference", 44, Hand::Clicks, {{60, 50}, {63, 52}}},
    {"horizontal level", 45, Hand::Clicks, {{60, 50}, {63, 52}}},
    {"vertical level", 46, Hand::Clicks, {{60, 50}, {62, 53}}},
    // The spine.
    {"spine analysis", 54, Hand::ClicksDouble, {{60, 30}, {63, 30}, {63, 36}, {60, 36}}},
    {"George's line", 55, Hand::ClicksDouble, {{60, 30}, {63, 30}, {63, 36}, {60, 36}}},
    {"George's line with labels", 56, Hand::ClicksDouble, {{60, 30}, {63, 30}, {63, 36}, {60, 36}}},
    {"cervical spine curve", 61, Hand::Clicks, {{60, 30}, {63, 31}, {70, 70}}},
    {"lumbar spine curve", 62, Hand::Clicks, {{60, 30}, {63, 31}, {70, 70}}},
    {"sagittal alignment",
     64,
     Hand::Clicks,
     {{30, 20},
      {34, 20},
      {32, 23},
      {50, 20},
      {60, 20},
      {55, 25},
      {40, 40},
      {60, 42},
      {45, 55},
      {65, 57},
      {50, 70},
      {70, 72},
      {55, 85},
      {75, 87}}},
    {"pelvic parameters",
     65,
     Hand::Clicks,
     {{30, 20}, {34, 20}, {32, 23}, {50, 20}, {60, 20}, {55, 25}, {40, 50}, {70, 55}, {60, 80}}},
    // Hips and limbs.
    {"acetabular angle", 67, Hand::Clicks, {{60, 50}, {63, 50}, {100, 60}, {25, 65}}},
    {"leg length discrepancy", 70, Hand::Clicks, {{60, 50}, {63, 50}, {70, 70}, {90, 75}}},
    {"head-shaft angle", 73, Hand::Clicks, {{60, 30}, {63, 30}, {50, 50}, {90, 55}, {55, 70}, {95, 72}}},
    {"iliac angle", 74, Hand::Clicks, {{60, 50}, {63, 50}, {62, 25}, {37, 75}, {82, 35}, {100, 60}}},
    {"tangential angle", 75, Hand::Clicks, {{60, 50}, {63, 52}}},
    {"tibial sesamoid position", 82, Hand::Clicks, {{60, 50}, {63, 50}}},
    // The veterinary plans and scores.
    {"TPL osteotomy", 87, Hand::Clicks, {{25, 75}, {28, 77}, {62, 25}, {62, 95}, {85, 65}}},
    {"TT advancement",
     88,
     Hand::Clicks,
     {{20, 80}, {40, 80}, {30, 90}, {60, 80}, {80, 80}, {70, 90}, {20, 30}, {23, 31}, {140, 90}, {140, 10}}},
    {"Norberg angle",
     89,
     Hand::Clicks,
     {{30, 50}, {50, 50}, {40, 60}, {36, 62}, {34, 50}, {54, 50}, {44, 60}, {38, 62}}},
    {"percent coverage",
     90,
     Hand::Clicks,
     {{30, 50}, {50, 50}, {40, 60}, {36, 62}, {34, 50}, {54, 50}, {44, 60}, {38, 62}}},
    {"vertebral heart score", 92, Hand::Clicks, {{30, 80}, {35, 80}, {40, 30}, {110, 30}, {75, 10}, {75, 60}}},
    // A dial guards its diameter: more than 50 screen pixels.
    {"clock face", 93, Hand::Clicks, {{60, 50}, {75, 50}}},
    // Fragments and shutters.
    {"fragment ellipse", 95, Hand::Clicks, {{60, 40}, {64, 44}}},
    {"fragment polygon", 96, Hand::ClicksDouble, {{60, 40}, {64, 40}, {64, 44}}},
    {"fragment free draw", 97, Hand::Drag, {{60, 40}, {62, 40}, {64, 42}, {64, 44}, {62, 45}}},
    {"lasso", 98, Hand::Drag, {{60, 40}, {62, 40}, {64, 42}, {64, 44}, {62, 45}}},
    // The box and polygon shutters guard against ten times a stray click: 60 screen pixels.
    {"rectangle shutter", 99, Hand::Drag, {{40, 30}, {50, 40}, {60, 50}}},
    {"ellipse shutter", 100, Hand::Drag, {{40, 30}, {50, 40}, {60, 50}}},
    {"polygon shutter", 101, Hand::ClicksDouble, {{40, 30}, {60, 30}, {60, 50}}},
    {"free-draw shutter", 102, Hand::Drag, {{40, 30}, {42, 30}, {44, 32}, {44, 34}, {42, 35}}},
};

struct Shown {
    QTemporaryDir dir;
    Viewer v;
    platform::ScriptedMessageBoxService boxes;
    // The image fitted: four screen pixels a pixel (the cell's 600 x 512 pixels show 150 x 128),
    // at the given zoom of that, with a distance of the user's along its top edge.
    bool open(double zoom = 1)
    {
        if (!v.open(writeImage(dir.filePath("small.dcm"), 150, 100, "0.2\\0.2"), QSize(608, 520)))
            return false;
        v.window.cell()->SetZoom(zoom);
        v.window.cell()->grab();
        draw({"distance", 14, Hand::Drag, {{10, 95}, {40, 95}}}, {{10, 95}, {40, 95}});
        return count() == 1;
    }
    double scale() const { return double(v.status().imageArea.width()) / v.status().imageRect.width(); }
    QWidget *surface() const { return v.window.cell()->Surface(); }
    QString records() const { return v.container->SaveAnnotations() + v.container->SaveShutters(); }
    int count() const { return v.container->GetAnnotationCount() + v.container->GetShutterCount(); }
    int refusals(const QString &notice = kRefused) const
    {
        int n = 0;
        for (const platform::ScriptedMessageBoxService::Call &call : boxes.calls)
            n += call.text == notice;
        return n;
    }
    int notices() const { return int(boxes.calls.size()); }
    void draw(const Family &f, const std::vector<QPoint> &points)
    {
        v.window.cell()->SelectTool(f.tool, QString::fromUtf8(f.toolName));
        const QPoint last = v.screenOf(points.back());
        if (f.hand == Hand::Drag) {
            QTest::mouseMove(surface(), v.screenOf(points.front()));
            QTest::mousePress(surface(), Qt::LeftButton, {}, v.screenOf(points.front()));
            for (const QPoint p : points)
                QTest::mouseMove(surface(), v.screenOf(p));
            QTest::mouseRelease(surface(), Qt::LeftButton, {}, last);
        } else {
            for (const QPoint p : points) {
                QTest::mouseMove(surface(), v.screenOf(p));
                QTest::mouseClick(surface(), Qt::LeftButton, {}, v.screenOf(p));
            }
            if (f.hand == Hand::ClicksDouble) {
                QTest::mouseDClick(surface(), Qt::LeftButton, {}, last);
                QTest::mouseRelease(surface(), Qt::LeftButton, {}, last);
            } else if (f.hand == Hand::ClicksRight) {
                QTest::mouseClick(surface(), Qt::RightButton, {}, last);
            }
        }
        v.window.cell()->SelectTool(0, QString());
        // The notice comes after the event that ended the figure.
        QCoreApplication::processEvents();
    }
};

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
        {"Norberg angle, rims on the centres", {"", 89, Hand::Clicks, rimOnCentre}, kRefused},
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
