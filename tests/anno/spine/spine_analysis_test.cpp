// The spine analysis through a real cell: corners clicked on a 512 x 512 image, rows read from
// what it draws. The expected values come from the corners by hand: the upper edge of the
// first vertebra is horizontal, the lower edge of the second falls 10 px over 60 (atan(1/6) =
// 9.46 degrees), the upper edge of the third 6 over 60 (5.71) and its lower edge 12 over 60
// (11.31); the gaps are 10 and 16 px, then 20 and 16 px, at 0.5 mm a pixel.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_view_data.h"
#include "anno/spine/anno_spine_analysis.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "platform/recording_graphics.h"
#include "spine_test_support.h"
#include "view/cell/anno_property_data.h"
#include "view/cell/ui_instance_base.h"

namespace {

// Drives the spine analysis mostly as a user would: a cell is opened, the tool selected, the
// corners clicked and the placement ended by a double click, after which the tests read the rows,
// labels and shapes that a paint produces. Because the rows come from the paint, the helpers
// repaint before reading them. The same twelve corners and seven expected rows serve several
// tests, which vary the corner order, pixel spacing, image size, orientation or first vertebra
// around them. The Cobb angle and the record format are tested on the class directly, without a
// cell.
constexpr int kSpineAnalysisCode = 54; // the cell's code of tool 44

// One vertebra a line, four corners each. T12 spans y 260 to 300, L1 196 to 250 and L2 128 to 186,
// so the list climbs the image, and x 100 is the side the rows call left.
const std::vector<QPoint> kCorners = {{100, 300}, {160, 300}, {100, 260}, {160, 260}, //
                                      {100, 250}, {160, 244}, {100, 206}, {160, 196}, //
                                      {100, 186}, {160, 180}, {100, 140}, {160, 128}};

// An angle row takes the first listed edge of one vertebra and the second listed edge of the
// other: L1-L2 is 11.31 from (100, 140) (160, 128) less 5.71 from (100, 250) (160, 244), giving
// 5.60. A gap row joins the facing corners: T12-L1 right is 260 - 244 = 16 px, or 8.00 mm.
const QStringList kRows = {"T12-L2 Angle : 11.31°", "T12-L1 Angle : 9.46°",  "L1-L2 Angle : 5.60°",
                           "T12-L1 Left : 5.00 mm", "T12-L1 Right : 8.00 mm", "L1-L2 Left : 10.00 mm",
                           "L1-L2 Right : 8.00 mm"};

CAnnoSpineAnalysis *analysisOf(spinetest::Cell &cell, int i = 0)
{
    // Null when the annotation is of another type, so callers that go on to use the pointer depend
    // on the tool having made a spine analysis.
    return dynamic_cast<CAnnoSpineAnalysis *>(cell.annotations()->GetAnnotation(i));
}

// The rows as the last paint built them.
QStringList rowsOf(spinetest::Cell &cell)
{
    // Called for its paint, not its result: the strings are rebuilt while drawing, and without
    // this they could be those of an earlier state.
    cell.texts();
    CAnnoSpineAnalysis *a = analysisOf(cell);
    // The placeholder row makes a missing analysis differ from one that has no rows, which the
    // cancelled chooser test expects as an empty list.
    return a ? a->GetStrings() : QStringList {QStringLiteral("no analysis")};
}

// Places the corners with the tool and ends with a double click on the last one.
void place(spinetest::Cell &cell, const std::vector<QPoint> &corners, int preset = 19)
{
    // The order matters: the tool is selected first, then the preset is stored, and both are in
    // place before the first click. With 19 the vertebrae are named T12, L1, L2 in click order;
    // with -1 the chooser is asked instead. The closing double click repeats the last corner and
    // must not start another vertebra.
    cell.selectTool(kSpineAnalysisCode);
    cell.annotations()->GetPropertyData().FirstVertebra = preset;
    cell.clicks(corners);
    cell.doubleClick(corners.back());
}

} // namespace

TEST(SpineAnalysis, CobbAngleOfTwoLines)
{
    struct Case {
        const char *name;
        int l[8];
        double angle;
    };
    // Each case holds two lines as x1, y1, x2, y2. Opposite slopes add up: 1/5 is 11.31 degrees
    // and 3/10 is 16.70, together 28.01. Two equal points have no direction, yet must still give a
    // number, 90 against a horizontal line.
    const Case cases[] = {
        {"horizontal and 45 degrees", {0, 0, 10, 0, 0, 0, 10, 10}, 45.00},
        {"vertical and horizontal", {0, 0, 0, 10, 0, 0, 10, 0}, 90.00},
        {"parallel", {0, 0, 10, 5, 0, 7, 10, 12}, 0.00},
        {"rising 1/5 and falling 3/10", {0, 0, 10, 2, 0, 0, 10, -3}, 28.01},
        {"a point for a line", {5, 5, 5, 5, 0, 0, 10, 0}, 90.00},
        // Normals at 174.29 and 5.71 degrees: the difference, not the smaller angle 11.42.
        {"steep, leaning either way", {0, 0, 1, 10, 0, 0, -1, 10}, 168.58},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double d1 = -1, d2 = -1;
        const double a = CAnnoSpineAnalysis::CalcCobbAngle(c.l[0], c.l[1], c.l[2], c.l[3], c.l[4], c.l[5], c.l[6],
                                                           c.l[7], &d1, &d2);
        // Half a unit of the second decimal, the precision in which the rows print angles.
        EXPECT_NEAR(a, c.angle, 0.005);
        // The two angles handed back through the pointers come in ascending order, whichever line
        // was passed first.
        EXPECT_LE(d1, d2);
        EXPECT_FALSE(std::isnan(a));
    }
}

TEST(SpineAnalysis, RowsOfThreeVertebraeInACell)
{
    struct Case {
        const char *name;
        QString spacing;
        std::vector<QPoint> corners;
        QStringList rows;
        int side = 512; // the image's columns and rows
    };
    // The same vertebrae with their corners in another order, and crossed.
    std::vector<QPoint> shuffled = kCorners;
    // T12 has its first and last corners exchanged, L1 its middle two, and L2 is fully reversed.
    // Expecting kRows again means that left, right and the edges must follow from where the
    // corners lie, not from the order of the clicks.
    std::swap(shuffled[0], shuffled[3]);
    std::swap(shuffled[5], shuffled[6]);
    std::swap(shuffled[8], shuffled[11]);
    std::swap(shuffled[9], shuffled[10]);
    // The spacing string gives the row spacing first, then the column spacing. Halving the column
    // spacing steepens the angles but leaves the gap rows alone, since the corners a gap joins
    // share the same x: 10 px down is still 5.00 mm. Without spacing the gaps are plain pixel
    // counts marked pt.
    const Case cases[] = {
        {"0.5 mm pixels", "0.5\\0.5", kCorners, kRows},
        {"corners in another order", "0.5\\0.5", shuffled, kRows},
        {"without spacing", QString(), kCorners,
         {"T12-L2 Angle : 11.31°", "T12-L1 Angle : 9.46°", "L1-L2 Angle : 5.60°", "T12-L1 Left : 10 pt",
          "T12-L1 Right : 16 pt", "L1-L2 Left : 20 pt", "L1-L2 Right : 16 pt"}},
        // Columns 0.25 mm: the lower edge of L1 falls 5 mm over 15 (18.43 degrees).
        {"0.5 mm rows, 0.25 mm columns", "0.5\\0.25", kCorners,
         {"T12-L2 Angle : 21.80°", "T12-L1 Angle : 18.43°", "L1-L2 Angle : 10.49°", "T12-L1 Left : 5.00 mm",
          "T12-L1 Right : 8.00 mm", "L1-L2 Left : 10.00 mm", "L1-L2 Right : 8.00 mm"}},
        // Shown whole in the cell, the vertebrae stand a few screen pixels apart and their
        // labels would meet.
        {"close vertebrae at fit zoom", "0.5\\0.5", kCorners, kRows, 2048},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        spinetest::Cell cell(c.side, c.side, c.spacing);
        // An ASSERT leaves the whole test, so a cell that fails to open also ends the cases after
        // it.
        ASSERT_TRUE(cell.ok());
        place(cell, c.corners);
        ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
        CAnnoSpineAnalysis *a = analysisOf(cell);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetSegmentCount(), 3);
        EXPECT_EQ(rowsOf(cell), c.rows);
        const QStringList texts = cell.texts();
        for (const char *level : {"T12", "L1", "L2"})
            EXPECT_TRUE(texts.contains(QString::fromLatin1(level))) << texts.join('|').toStdString();
        EXPECT_EQ(cell.labelFaultsOffLines(), "");
    }
}

TEST(SpineAnalysis, RowsStayWithThePatientThroughMirrorsAndTurns)
{
    // Each pair is applied in turn; 99 stands for no operation, so just the last pair combines a
    // turn with a mirror.
    const unsigned ops[][2] = {{kOpMirrorTopBottom, 99}, {kOpTurnRight, 99}, {kOpMirrorLeftRight, 99},
                               {kOpTurnLeft, kOpMirrorTopBottom}};
    for (const auto &op : ops) {
        SCOPED_TRACE(std::to_string(op[0]) + " " + std::to_string(op[1]));
        spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
        ASSERT_TRUE(cell.ok());
        place(cell, kCorners);
        for (unsigned o : op) {
            if (o != 99)
                cell.cell()->GetInstance()->RotateOrFlip(o);
        }
        // Lets events queued by the turns and mirrors run before the rows are read.
        QCoreApplication::processEvents();
        // Left must remain the side with the 10 px gap even when a mirror shows it on the other
        // side of the screen.
        EXPECT_EQ(rowsOf(cell), kRows);
    }
}

TEST(SpineAnalysis, ADoubleClickInAStartedVertebraKeepsTheOthers)
{
    spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    cell.selectTool(kSpineAnalysisCode);
    cell.annotations()->GetPropertyData().FirstVertebra = 19;
    cell.clicks(kCorners);
    // Two corners of a fourth vertebra, which is then abandoned by a double click on the second of
    // them.
    cell.clicks({{100, 120}, {160, 110}});
    cell.doubleClick({160, 110});
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
    // Six points a vertebra: four corners, the centre and the label's place. 3 x 6 = 18 shows that
    // the two stray corners were dropped and the finished vertebrae kept.
    EXPECT_EQ(analysisOf(cell)->GetPointCount(), 18);
    EXPECT_EQ(rowsOf(cell), kRows);
}

TEST(SpineAnalysis, OneAndTwoVertebrae)
{
    {
        spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
        ASSERT_TRUE(cell.ok());
        // With one vertebra there is nothing to measure against, so its name is the sole text and
        // both the rows and the centre line stay away.
        place(cell, std::vector<QPoint>(kCorners.begin(), kCorners.begin() + 4));
        ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
        platform::RecordingGraphics g;
        const CUIInstanceDisplayStatus &s = cell.cell()->GetDisplayStatus();
        cell.annotations()->Draw(g, s.imageArea, s.imageRect);
        EXPECT_EQ(g.texts(), QStringList {"T12"});
        EXPECT_TRUE(g.ofKind(platform::Primitive::Kind::Curve).empty()); // no centre line
        EXPECT_TRUE(analysisOf(cell)->GetStrings().isEmpty());
    }
    spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    place(cell, std::vector<QPoint>(kCorners.begin(), kCorners.begin() + 8));
    // One pair of vertebrae gives three rows, an angle and two gaps; three vertebrae give seven,
    // since T12-L2 adds an angle but no gaps.
    EXPECT_EQ(rowsOf(cell), (QStringList {"T12-L1 Angle : 9.46°", "T12-L1 Left : 5.00 mm", "T12-L1 Right : 8.00 mm"}));
    platform::RecordingGraphics g;
    const CUIInstanceDisplayStatus &s = cell.cell()->GetDisplayStatus();
    cell.annotations()->Draw(g, s.imageArea, s.imageRect);
    const auto curves = g.ofKind(platform::Primitive::Kind::Curve);
    ASSERT_EQ(curves.size(), 1u); // the centre line through the two centres
    EXPECT_EQ(curves.front().points.size(), 2);
    EXPECT_EQ(curves.front().pen->width, 2.0f);
}

TEST(SpineAnalysis, TheChooserNamesTheVertebraeOrLeavesThemUnnamed)
{
    for (const std::optional<int> answer : {std::optional<int>(19), std::optional<int>()}) {
        SCOPED_TRACE(answer ? "chosen" : "cancelled");
        // Both flags start at the opposite of what is expected, so the checks pass only if the
        // chooser really ran and the request itself said no discs.
        bool asked = false, withDiscs = true;
        CAnnoContainer::SetFirstVertebraChooser([&](QWidget *, const CAnnoContainer::FirstVertebraRequest &r) {
            asked = true;
            withDiscs = r.withDiscs;
            return answer;
        });
        spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
        ASSERT_TRUE(cell.ok());
        place(cell, kCorners, -1);
        // The chooser is set through a static call and captures this loop's locals by reference,
        // so it is cleared before they go out of scope.
        CAnnoContainer::SetFirstVertebraChooser({});
        EXPECT_TRUE(asked);
        EXPECT_FALSE(withDiscs);
        // Cancelling keeps the placed annotation; it just has no vertebra names, and with them go
        // the rows and every text in the cell.
        ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
        EXPECT_EQ(rowsOf(cell), answer ? kRows : QStringList());
        EXPECT_EQ(analysisOf(cell)->IsFirstSpineChosen(), answer.has_value());
        if (!answer) {
            EXPECT_EQ(cell.texts(), QStringList());
        }
    }
}

TEST(SpineAnalysis, HoverHitsAndMoves)
{
    spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    place(cell, kCorners);
    CAnnoSpineAnalysis *a = analysisOf(cell);
    ASSERT_NE(a, nullptr);
    const CUIInstanceDisplayStatus &s = cell.cell()->GetDisplayStatus();
    // The paint has to come first: the row rectangles read next belong to the layout on screen.
    cell.texts();
    ASSERT_EQ(a->RowRects.size(), 7u);
    // The first gap's left row: the two corners it joins in yellow and a leader to their middle.
    const platform::Rect row = a->RowRects[3];
    EXPECT_EQ(a->HitTest(row.center(), s.imageArea, s.imageRect), CAnno::StateWhole);
    // HitTest also records what was hit: -3 for a text row, -2 for a label, -1 for a body, and 0
    // or more for the index of a point. The drag that follows moves that part, so each move below
    // is preceded by its own hit.
    EXPECT_EQ(a->GetSelectedPoint(), -3);
    EXPECT_EQ(a->GetHoveredRow(), 3);
    platform::RecordingGraphics g;
    a->Draw(g, s.imageArea, s.imageRect);
    bool joined = false;
    for (const auto &line : g.ofKind(platform::Primitive::Kind::Line)) {
        if (line.pen->color == QColor(255, 255, 0) && line.points.first() == QPointF(cell.screen({100, 260}))
            && line.points.last() == QPointF(cell.screen({100, 250})))
            joined = true;
    }
    EXPECT_TRUE(joined);
    EXPECT_EQ(g.ofKind(platform::Primitive::Kind::Beziers).back().pen->color, QColor(255, 255, 0));
    // Dragging the text block moves it alone, out of the labels' way.
    const QPoint anchor = a->GetTextAnchor();
    a->ResetTrackPoint();
    a->DrawTrackingMove(g, 150, 0, s.imageArea, s.imageRect);
    EXPECT_EQ(a->GetTextAnchor(), anchor + QPoint(150, 0));
    EXPECT_EQ(a->GetPoints()[0], QPoint(100, 300));
    // A corner handle, a label, a body.
    EXPECT_EQ(a->HitTest(cell.screen({160, 244}), s.imageArea, s.imageRect), CAnno::StateHandle);
    // Index 7 is the second corner of L1: T12 takes 0 to 5, so L1 starts at 6.
    EXPECT_EQ(a->GetSelectedPoint(), 7);
    EXPECT_EQ(a->HitTest(a->GetLabelBox(1).center(), s.imageArea, s.imageRect), CAnno::StateWhole);
    EXPECT_EQ(a->GetSelectedPoint(), -2);
    EXPECT_EQ(a->HitTest(cell.screen({130, 225}), s.imageArea, s.imageRect), CAnno::StateWhole);
    EXPECT_EQ(a->GetSelectedPoint(), -1);
    // Moving the body of L1 moves its six points alone; the rows follow.
    a->ResetTrackPoint();
    a->DrawTrackingMove(g, 0, -4, s.imageArea, s.imageRect);
    EXPECT_EQ(a->GetPoints()[6], QPoint(100, 246));
    EXPECT_EQ(a->GetPoints()[8], QPoint(100, 202));
    EXPECT_EQ(a->GetPoints()[0], QPoint(100, 300));
    // The lower neighbour stays at y 260 while the corner of L1 goes from 250 to 246: 14 px at 0.5
    // mm are 7.00 mm.
    EXPECT_EQ(a->GetStrings().at(3), QStringLiteral("T12-L1 Left : 7.00 mm"));
}

TEST(SpineAnalysis, RecordsOfEveryVersion)
{
    CAnnoSpineAnalysis a;
    a.SetCreator(QStringLiteral("admin"));
    a.SetCreationTime(45000.5);
    // Twelve corners go in, but the record counts 18 points, because each completed vertebra gains
    // a centre, here (130, 280), and a label position, (190, 280).
    for (const QPoint &p : kCorners)
        a.AddImagePoint(p.x(), p.y());
    a.SetFirstSpine(19);
    a.SetShowExtendedLine(true);
    const QString record = a.ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("607|2|45000.500000|admin|18|60|Segoe UI|0|1|16777215|3|1|19|0|1|1|2|0|"
                                                 "100|300|160|300|100|260|160|260|130|280|190|280|")))
        << record.toStdString();
    EXPECT_TRUE(record.endsWith(QStringLiteral("|250|280|"))) << record.toStdString(); // the text block's centre
    CAnnoSpineAnalysis read;
    ASSERT_TRUE(read.FromString(record));
    EXPECT_EQ(read.ToString(), record);
    EXPECT_EQ(read.GetPoints(), a.GetPoints());

    // Version 0: no flip, line options or rotate state; the defaults stay.
    const QString v0 = QStringLiteral("607|0|45000.5|admin|6|60|Segoe UI|0|1|16777215|1|1|8|"
                                      "0|0|10|0|0|10|10|10|5|5|15|5|30|5|");
    CAnnoSpineAnalysis old;
    ASSERT_TRUE(old.FromString(v0));
    EXPECT_TRUE(old.GetShowCenterLine());
    EXPECT_EQ(old.GetCenterLineThickness(), 2);
    EXPECT_FALSE(old.GetShowExtendedLine());
    EXPECT_EQ(old.GetFlipState(), 0);
    EXPECT_EQ(old.GetRotateState(), 0);
    EXPECT_EQ(old.GetTextAnchor(), QPoint(30, 5));

    // A valid set of points for one vertebra plus the anchor, so that each record using it is
    // wrong in one header field alone.
    const QString tail = QStringLiteral("0|0|10|0|0|10|10|10|5|5|15|5|30|5|");
    struct Bad {
        const char *name;
        QString record;
    };
    // Reading has to refuse these by returning false. The segment count must agree with the point
    // count at six points each: 6 points allow one segment, so neither 2 nor 10^9 may pass.
    const Bad bad[] = {
        {"a segment count of 10^9", "607|2|1.0|a|6|60|S|0|1|0|1000000000|1|8|0|0|1|2|0|" + tail},
        {"segments disagreeing with the points", "607|2|1.0|a|6|60|S|0|1|0|2|1|8|0|0|1|2|0|" + tail},
        {"mode 7", "607|7|1.0|a|6|60|S|0|1|0|1|1|8|0|0|1|2|0|" + tail},
        {"flip 12", "607|2|1.0|a|6|60|S|0|1|0|1|1|8|12|0|1|2|0|" + tail},
        {"no text anchor", "607|2|1.0|a|6|60|S|0|1|0|1|1|8|0|0|1|2|0|0|0|10|0|0|10|10|10|5|5|15|5|"},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.name);
        CAnnoSpineAnalysis x;
        EXPECT_FALSE(x.FromString(b.record));
    }
    // Four identical corners and collinear ones: numbers, never NaN.
    CAnnoSpineAnalysis flat;
    for (const QPoint &p : std::vector<QPoint> {{50, 50}, {50, 50}, {50, 50}, {50, 50}, {0, 0}, {10, 0}, {20, 0}, {30, 0}})
        flat.AddImagePoint(p.x(), p.y());
    flat.SetFirstSpine(0);
    // Set by hand here because no tool finishes the placement; the rows are then read after a draw
    // on a plain 100 x 100 area.
    flat.SetState(CAnno::StateIdle);
    platform::RecordingGraphics g;
    flat.Draw(g, platform::Rect(0, 0, 100, 100), platform::Rect(0, 0, 100, 100));
    for (const QString &row : flat.GetStrings())
        EXPECT_FALSE(row.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << row.toStdString();
    EXPECT_FALSE(flat.ToString().contains(QStringLiteral("nan"), Qt::CaseInsensitive));
}
