// The cross angle, free cross angle, conjunctive line and clock face on a recording surface
// at zoom 1, placed by the mouse through a container as the cell places them. Points are
// display points (y down) unless "image" is said; at zoom 1 on a 600 x 400 display image
// point (x, y) shows at (x, 400 - y). Every value is worked out by hand in its comment.

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/general/anno_clock_face.h"
#include "anno/general/anno_conjunctive_line.h"
#include "anno/general/anno_cross_angle.h"
#include "anno/general/anno_free_cross_angle.h"
#include "app/user_item_lists.h"
#include "general_test_support.h"
// GoogleTest
#include <gtest/gtest.h>

using namespace generaltest;
using Kind = platform::Primitive::Kind;

namespace {

const QChar kDegree(0x00B0);

QString degrees(const char *text)
{
    return QString::fromLatin1(text) + kDegree;
}

QStringList anglesIn(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts) {
        if (t.endsWith(kDegree))
            out << t;
    }
    return out;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// --- cross angle ---

TEST(CrossAngle, AngleTowardsTheSecondClicks)
{
    // Line 2 from (27, 400) to (373, 200) crosses line 1 at (200, 300), 30.03 degrees up
    // from it; clicked the other way the angle is taken towards (27, 400): 149.97.
    const struct {
        QPoint c, d;
        QString text;
    } rows[] = {{{27, 400}, {373, 200}, degrees("30.0")}, {{373, 200}, {27, 400}, degrees("150.0")}};
    for (const auto &r : rows) {
        Desk d;
        d.clicks(26, {{100, 300}, {300, 300}, r.c, r.d});
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        auto *cross = d.lastAs<CAnnoCrossAngle>();
        ASSERT_TRUE(cross);
        EXPECT_EQ(cross->GetPointCount(), 5);
        const auto g = d.draw();
        EXPECT_EQ(anglesIn(g->texts()), QStringList {r.text});
        // The dotted extensions run from the second clicks to the vertex.
        for (const QLineF &l : linesDashed(*g, platform::DashStyle::Dot))
            EXPECT_LT(distance(l.p2(), {200, 300}), 0.5);
    }
}

TEST(CrossAngle, LinesThatMeetBeyondTheirEndsAndParallelLines)
{
    // Line 2 (300, 200) -> (320, 100) meets line 1 (100, 300) -> (200, 300) at (280, 300),
    // beyond line 1: the preview puts the label at the centre of the four points' box,
    // (210, 200).
    Desk d;
    d.clicks(26, {{100, 300}, {200, 300}, {300, 200}, {320, 100}});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    const QPoint label = d.screen(d.last()->GetPoints()[4]);
    EXPECT_LE(distance(label, {210, 200}), 2) << label.x() << "," << label.y();

    // Parallel lines: both drawn, " 0.0°", no extension and no arc.
    Desk p;
    p.clicks(26, {{100, 300}, {300, 300}, {100, 200}, {300, 200}});
    ASSERT_EQ(p.c.GetAnnotationCount(), 1);
    const auto g = p.draw();
    EXPECT_EQ(anglesIn(g->texts()), QStringList {degrees(" 0.0")});
    EXPECT_TRUE(g->ofKind(Kind::Arc).empty());
    EXPECT_TRUE(linesDashed(*g, platform::DashStyle::Dot).empty());
}

TEST(CrossAngle, LabelsFollowTheirLinesAndStepBack)
{
    // Three lines take six clicks and show two angles.
    Desk d;
    d.clicks(27, {{100, 300}, {300, 300}, {150, 380}, {250, 180}, {120, 150}, {320, 250}});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    auto *cross = d.lastAs<CAnnoCrossAngle>();
    ASSERT_EQ(cross->GetPointCount(), 8);
    EXPECT_EQ(anglesIn(d.draw()->texts()).size(), 2);
    // Dragging an end of line 2 (point 3) moves both labels, 4 and 7, by as much.
    const QPoint l4 = cross->GetPoints()[4], l7 = cross->GetPoints()[7];
    d.drag({{250, 180}, {262, 170}});
    EXPECT_EQ(cross->GetPoints()[3], d.image({262, 170}));
    EXPECT_EQ(cross->GetPoints()[4], l4 + QPoint(12, 10));
    EXPECT_EQ(cross->GetPoints()[7], l7 + QPoint(12, 10));
    EXPECT_EQ(cross->ToString().section(u'|', 4, 11), "3|8|60|Segoe UI|16777215|1|16777215|" + QString::number(100));

    // Five lines: the body of line 3 moves 5, 6 and the labels 7 and 10.
    Desk f;
    f.clicks(28,
             {{50, 100},
              {550, 100},
              {100, 50},
              {200, 350},
              {50, 300},
              {550, 250},
              {400, 50},
              {300, 350},
              {50, 200},
              {550, 150}});
    ASSERT_EQ(f.c.GetAnnotationCount(), 1);
    auto *five = f.lastAs<CAnnoCrossAngle>();
    ASSERT_EQ(five->GetPointCount(), 14);
    EXPECT_EQ(anglesIn(f.draw()->texts()).size(), 4);
    const std::vector<QPoint> before = five->GetPoints();
    f.drag({{100, 296}, {110, 286}}); // on line 3, away from the others
    for (int i = 0; i < 14; ++i) {
        const bool moved = i == 5 || i == 6 || i == 7 || i == 10;
        EXPECT_EQ(five->GetPoints()[size_t(i)], before[size_t(i)] + (moved ? QPoint(10, 10) : QPoint())) << i;
    }
    const auto read = reread(*five);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetPointCount(), 14);
    EXPECT_EQ(dynamic_cast<CAnnoCrossAngle &>(*read).GetLineCount(), 5);
    EXPECT_EQ(dynamic_cast<CAnnoCrossAngle &>(*CAnnoTypeRegistry::CloneOf(*five)).GetLineCount(), 5);

    // Step back on a complete two-line angle: the label point and the end of line 2 go.
    Desk s;
    s.clicks(26, {{100, 300}, {300, 300}, {27, 400}, {373, 200}});
    CAnno *two = s.last();
    EXPECT_EQ(two->RemoveLastPoint(), s.image({373, 200}));
    EXPECT_EQ(two->GetPointCount(), 3);
}

TEST(CrossAngle, ClosedWithoutAPreviewItsLabelIsComputed)
{
    Desk d;
    CAnnoCrossAngle cross(2);
    cross.SetViewData(&d.c.GetViewData());
    for (const QPoint p : {QPoint(100, 300), QPoint(300, 300), QPoint(27, 400), QPoint(373, 200)})
        ASSERT_TRUE(cross.AddPoint(p, d.D, d.I));
    ASSERT_EQ(cross.GetPointCount(), 5);
    // Up and right of the vertex (200, 300) along the arc's middle, never the view origin.
    const QPoint label = d.screen(cross.GetPoints()[4]);
    EXPECT_GT(label.x(), 200);
    EXPECT_LT(label.y(), 300);
}

// --- free cross angle ---

namespace {

// Lines (100, 300) -> (300, 300) and (150, 200) -> (250, 400) crossing at (200, 300): the
// second leans 63.43 degrees from the first.
void twoLines(Desk &d)
{
    d.clicks(33, {{100, 300}, {300, 300}, {150, 200}, {250, 400}});
}

} // namespace

TEST(FreeCrossAngle, FourSectorsAroundTheCrossing)
{
    Desk d;
    twoLines(d);
    CAnno *current = d.c.GetCurrent();
    ASSERT_TRUE(current);
    auto *free = dynamic_cast<CAnnoFreeCrossAngle *>(current);
    QStringList previews;
    for (const QPoint p : {QPoint(230, 310), QPoint(230, 280), QPoint(170, 290), QPoint(170, 320)}) {
        d.hover(p);
        previews << anglesIn(d.draw()->texts());
        EXPECT_EQ(free->GetInputMode(), 0);
    }
    QStringList sorted = previews;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList {degrees("116.6"), degrees("116.6"), degrees("63.4"), degrees("63.4")}));

    // 59 px from the crossing a click measures; 61 px away it starts a line.
    d.click({241, 258});
    EXPECT_EQ(free->GetKinds(), (std::vector<int> {1, 1, 0}));
    // The measured sector previews nothing now.
    d.hover({230, 280});
    d.draw();
    EXPECT_FALSE(free->HasCandidate());
    EXPECT_NE(free->GetMeasuredSectors(), 0);
    d.click({243, 257});
    EXPECT_EQ(free->GetKinds(), (std::vector<int> {1, 1, 0}));
    EXPECT_EQ(free->GetPointCount(), free->GetConsumedPoints() + 1);
    // A third line frees all four sectors of the new pair.
    d.click({400, 100});
    EXPECT_EQ(free->GetKinds(), (std::vector<int> {1, 1, 0, 1}));
    EXPECT_EQ(free->GetMeasuredSectors(), 0);
}

TEST(FreeCrossAngle, AnglesFollowAMovedLineAndUndoFreesOneSector)
{
    Desk d;
    twoLines(d);
    auto *free = dynamic_cast<CAnnoFreeCrossAngle *>(d.c.GetCurrent());
    ASSERT_TRUE(free);
    d.click({215, 315}); // down and right: 63.4 degrees
    const int first = free->GetMeasuredSectors();
    d.click({185, 285}); // the opposite sector, 63.4 too
    const int both = free->GetMeasuredSectors();
    EXPECT_NE(first, both);
    // Undoing the second angle frees its sector alone.
    free->RemoveLastPoint();
    EXPECT_EQ(free->GetMeasuredSectors(), first);
    EXPECT_EQ(free->ToString().section(u'|', -6), "3|1|1|0|9|");
    d.doubleClick({215, 315});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    EXPECT_EQ(anglesIn(d.draw()->texts()), QStringList {degrees("63.4")});
    // Line 2's end from (250, 400) to (260, 400): atan(200 / 110) = 61.19 degrees.
    d.drag({{250, 400}, {260, 400}});
    EXPECT_EQ(anglesIn(d.draw()->texts()), QStringList {degrees("61.2")});
    const auto read = reread(*d.last());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ToString(), d.last()->ToString());
}

TEST(FreeCrossAngle, OppositeAnglesOfACrossingBetweenPixelsReadAlike)
{
    // (100, 300) -> (300, 300) and (150, 200) -> (251, 400) cross at (200.5, 300); the second
    // line leans atan(200 / 101) = 63.21 degrees. Measured from the whole-pixel vertex (200, 300)
    // the two opposite sectors would read 62.98 and 63.43.
    Desk d;
    d.clicks(33, {{100, 300}, {300, 300}, {150, 200}, {251, 400}});
    auto *free = dynamic_cast<CAnnoFreeCrossAngle *>(d.c.GetCurrent());
    ASSERT_TRUE(free);
    d.hover({215, 315});
    EXPECT_EQ(anglesIn(d.draw()->texts()), QStringList {degrees("63.2")});
    d.click({215, 315});
    d.click({185, 285});
    d.doubleClick({185, 285});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    EXPECT_EQ(anglesIn(d.draw()->texts()), (QStringList {degrees("63.2"), degrees("63.2")}));
}

// --- conjunctive line ---

TEST(ConjunctiveLine, KindsByTheRightButton)
{
    Desk d;
    d.clicks(21, {{100, 300}, {300, 300}});
    auto *line = dynamic_cast<CAnnoConjunctiveLine *>(d.c.GetCurrent());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetPieceKinds(), std::vector<int> {1});
    d.click({100, 100});
    d.rightClick({100, 100});
    EXPECT_EQ(line->GetKind(), CAnnoConjunctiveLine::FullLine);
    d.rightClick({100, 100});
    EXPECT_EQ(line->GetKind(), CAnnoConjunctiveLine::Ray);
    d.rightClick({100, 100});
    EXPECT_EQ(line->GetKind(), CAnnoConjunctiveLine::None);
    EXPECT_EQ(line->GetPointCount(), 2); // the open point is gone
    // A ray clicked leftwards runs to the left edge: (400, 200) through (300, 150) meets
    // x = 0 at y = 0.
    d.click({400, 200});
    d.rightClick({400, 200});
    d.rightClick({400, 200});
    d.click({300, 150});
    EXPECT_EQ(line->GetPieceKinds(), (std::vector<int> {1, 3}));
    const auto dotted = linesDashed(*d.draw(), platform::DashStyle::Dot);
    ASSERT_EQ(dotted.size(), 1u);
    EXPECT_LT(distance(dotted[0].p1(), {400, 200}), 0.5);
    EXPECT_LT(distance(dotted[0].p2(), {0, 0}), 0.5);
}

TEST(ConjunctiveLine, AngleMarkAtAJointAndItsRecord)
{
    Desk d;
    // Two segments sharing (300, 300): the second starts on the first one's handle.
    d.clicks(21, {{100, 300}, {300, 300}, {300, 300}, {159, 159}});
    auto *line = dynamic_cast<CAnnoConjunctiveLine *>(d.c.GetCurrent());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetPoints()[2], d.image({300, 300}));
    // Started on the joint, the piece is a mark; the legs meet at 45 degrees.
    d.click({300, 300});
    EXPECT_EQ(line->GetKind(), CAnnoConjunctiveLine::AngleMark);
    // (270, 296) lies 4 px from the level leg, which becomes leg A, 18 px from the other.
    d.click({270, 296});
    EXPECT_EQ(line->GetPieceKinds(), (std::vector<int> {1, 1, 0}));
    EXPECT_EQ(line->GetPointCount(), 9);
    const auto g = d.draw();
    EXPECT_EQ(anglesIn(g->texts()), QStringList {degrees("45.0")});
    // The arc's middle W: radius |J - R| = 30.27 at 202.5 degrees, (272.04, 288.42); the
    // label two text widths further towards leg B (225 degrees).
    const double w = line->MeasureText(*g, degrees("45.0")).width();
    const QPointF expected = QPointF(272.04, 288.42) + 2 * w * QPointF(-M_SQRT1_2, -M_SQRT1_2);
    const QPoint centre = line->GetMarkLabelRect(0).center();
    EXPECT_LE(distance(centre, expected), 2.5) << centre.x() << "," << centre.y();

    // Step back takes the whole mark; a double-click keeps a chain ending in a mark.
    EXPECT_EQ(d.c.MoveCursorToLastPoint(), true);
    EXPECT_EQ(line->GetPieceKinds(), (std::vector<int> {1, 1}));
    EXPECT_EQ(line->GetPointCount(), 4);
    d.click({300, 300});
    d.click({270, 296});
    d.doubleClick({270, 296});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    const QString record = d.last()->ToString();
    EXPECT_EQ(record.section(u'|', 0, 1), "354|1");
    EXPECT_EQ(record.section(u'|', 10, 14), "9|3|1|1|0");
    // Read back, it draws every piece again.
    const auto read = reread(*d.last());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ToString(), record);
    Desk again;
    again.c.AddAnnotation(CAnnoTypeRegistry::CloneOf(*read));
    EXPECT_EQ(anglesIn(again.draw()->texts()), QStringList {degrees("45.0")});
}

TEST(ConjunctiveLine, PiecesStartOnTheHandlesOwnPointWhenZoomed)
{
    // A second piece and a mark started on the first piece's end share that end's image point
    // at any zoom; a handle's screen place mapped back lands a pixel short at some zooms.
    for (const double zoom : {1.0, 2.5, 4.5}) {
        SCOPED_TRACE(zoom);
        Desk d(zoom);
        d.clicks(21, {{100, 300}, {300, 300}});
        auto *line = dynamic_cast<CAnnoConjunctiveLine *>(d.c.GetCurrent());
        ASSERT_TRUE(line);
        const QPoint end = line->GetPoints()[1];
        d.click({300, 300});
        d.click({200, 150});
        d.click({300, 300});
        EXPECT_EQ(line->GetKind(), CAnnoConjunctiveLine::AngleMark);
        d.click({270, 296});
        ASSERT_EQ(line->GetPieceKinds(), (std::vector<int> {1, 1, 0}));
        EXPECT_EQ(line->GetPoints()[2], end);
        EXPECT_EQ(line->GetPoints()[4], end);
    }
}

TEST(ConjunctiveLine, SmallAngleIsPadded)
{
    // Legs towards (100, 300) and (201, 287) from (300, 300): atan(13 / 99) = 7.48 degrees.
    Desk d;
    d.clicks(21, {{100, 300}, {300, 300}, {300, 300}, {201, 287}, {300, 300}, {250, 297}});
    EXPECT_EQ(anglesIn(d.draw()->texts()), QStringList {degrees(" 7.5")});
}

// --- clock face ---

TEST(ClockFace, HoursAndTicksOfAnUprightDial)
{
    Desk d;
    d.clicks(84, {{300, 100}, {300, 300}});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    auto *dial = d.lastAs<CAnnoClockFace>();
    const auto g = d.draw();
    // 12 up, 3 right, 6 down, 9 left, numbers 110 px out, ticks from 95 px.
    const struct {
        int hour;
        QPointF at;
    } hours[] = {{12, {300, 90}}, {3, {410, 200}}, {6, {300, 310}}, {9, {190, 200}}};
    for (const auto &h : hours) {
        EXPECT_LE(distance(dial->GetOuterTickEnd(h.hour), h.at), 1) << h.hour;
        EXPECT_NEAR(distance(dial->GetInnerTickEnd(h.hour), {300, 200}), 95, 1) << h.hour;
    }
    QStringList numbers = g->texts();
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList {"12", "3", "6", "9"}));
    // A 100-pixel dial: ticks 45 to 60 px from its centre (300, 150).
    Desk s;
    s.clicks(84, {{300, 100}, {300, 200}});
    auto *small = s.lastAs<CAnnoClockFace>();
    s.draw();
    EXPECT_NEAR(distance(small->GetInnerTickEnd(1), {300, 150}), 45, 1);
    EXPECT_NEAR(distance(small->GetOuterTickEnd(1), {300, 150}), 60, 1);
    // 50 image px apart in x and y is too close; 51 is enough.
    Desk t;
    t.clicks(84, {{300, 100}, {350, 150}});
    EXPECT_EQ(t.c.GetAnnotationCount(), 0);
    t.clicks(84, {{300, 100}, {351, 151}});
    EXPECT_EQ(t.c.GetAnnotationCount(), 1);
}

TEST(ClockFace, SectorsOfTheChosenFaceTheirLabelsAndTheMirror)
{
    Desk d;
    d.c.GetPropertyData().Thickness = 2;
    d.c.SetClockFaceSectors({{12, 3, 5, QStringLiteral("Hip")}});
    d.clicks(84, {{300, 100}, {300, 300}});
    auto *dial = d.lastAs<CAnnoClockFace>();
    ASSERT_TRUE(dial);
    auto g = d.draw();
    // From 12 o'clock (270 degrees) a quarter clockwise, 2 + 5 px wide; the label inside
    // towards half past one (315 degrees).
    auto arcs = g->ofKind(Kind::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_FLOAT_EQ(float(arcs[0].startAngle), 270);
    EXPECT_FLOAT_EQ(float(arcs[0].sweepAngle), 90);
    EXPECT_FLOAT_EQ(arcs[0].pen->width, 7);
    const QPoint label = d.screen(dial->GetLabelPositions()[0]);
    EXPECT_NEAR(std::atan2(label.y() - 200, label.x() - 300) * 180 / M_PI, -45, 2);
    EXPECT_LT(distance(label, {300, 200}), 100);
    EXPECT_TRUE(g->texts().contains("Hip"));
    EXPECT_TRUE(dial->ToString().endsWith(QStringLiteral("|1|12|3|5|Hip|1|%1|%2|")
                                              .arg(dial->GetLabelPositions()[0].x())
                                              .arg(dial->GetLabelPositions()[0].y())));

    // The 6 o'clock handle dragged by (12, -7): the label by as much.
    d.drag({{300, 300}, {312, 293}});
    EXPECT_EQ(d.screen(dial->GetLabelPositions()[0]), label + QPoint(12, -7));
    // The label dragged alone, and read back where it was left.
    d.draw();
    const QPoint at = dial->GetLabelRect(0).center();
    d.drag({at, at + QPoint(-20, 15)});
    const QPoint moved = dial->GetLabelPositions()[0];
    EXPECT_EQ(d.screen(moved), label + QPoint(12, -7) + QPoint(-20, 15));
    const auto read = reread(*dial);
    ASSERT_TRUE(read);
    EXPECT_EQ(dynamic_cast<CAnnoClockFace &>(*read).GetLabelPositions()[0], moved);

    // Mirrored left to right: 3 on the left, the sector sweeping back.
    Desk m;
    m.c.SetClockFaceSectors({{12, 3, 5, QStringLiteral("Hip")}});
    m.clicks(84, {{300, 100}, {300, 300}});
    m.c.FlipAll(0, 600, 400);
    auto *flipped = m.lastAs<CAnnoClockFace>();
    g = m.draw();
    EXPECT_TRUE(flipped->IsMirrored());
    EXPECT_LE(distance(flipped->GetOuterTickEnd(3), {190, 200}), 1);
    arcs = g->ofKind(Kind::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_FLOAT_EQ(float(arcs[0].sweepAngle), -90);
    const auto reflipped = reread(*flipped);
    EXPECT_TRUE(dynamic_cast<CAnnoClockFace &>(*reflipped).IsMirrored());
    m.c.FlipAll(0, 600, 400);
    EXPECT_FALSE(flipped->IsMirrored());
}

// A dial read with no label places: each paint places the labels for its view and the record
// keeps none; the user drags one, and from then on the record holds the places as shown, the
// dragged one where the user left it.
TEST(ClockFace, ALabelWithoutARecordedPlaceIsDraggedFromWhereItShows)
{
    Desk d;
    d.c.LoadAnnotations(QStringLiteral("213|0|45123.500000|admin|2|60|Segoe UI|16777215|2|16777215|300|300|300|100|"
                                       "2|12|3|5|Hip|3|2|1|Knee|0|;"));
    auto *dial = d.lastAs<CAnnoClockFace>();
    ASSERT_TRUE(dial);
    const QString read = dial->ToString();
    d.draw();
    ASSERT_EQ(dial->GetShownLabelPositions().size(), 2u);
    EXPECT_TRUE(dial->GetLabelPositions().empty());
    EXPECT_EQ(dial->ToString(), read);
    const std::vector<QPoint> shown = dial->GetShownLabelPositions();
    const QPoint at = dial->GetLabelRect(1).center();
    d.drag({at, at + QPoint(-20, 15)});
    ASSERT_EQ(dial->GetLabelPositions().size(), 2u);
    EXPECT_EQ(dial->GetLabelPositions()[0], shown[0]);
    EXPECT_EQ(d.screen(dial->GetLabelPositions()[1]), d.screen(shown[1]) + QPoint(-20, 15));
}

// --- records that do not fit ---

TEST(CrossChainRecords, OddRecordsLoadAsFarAsSoundOrStayAsWritten)
{
    const QString stamp = QStringLiteral("45123.500000|admin|");
    const QString style = stamp + QStringLiteral("%1|60|Segoe UI|16777215|2|16777215|");
    const QStringList readable = {
        // Start hours 0 and 13 kept but not drawn; a description with "|", ";" and a line break.
        "213|0|" + style.arg(2) + "300|300|300|100|3|0|3|1|a|13|1|1|b|12|3|5|x%7Cy%3Bz%0Aw|0|",
        "403|0|" + stamp + "5|14|60|Segoe UI|16777215|2|16777215|" + QString("1|2|").repeated(14),
        "409|0|" + style.arg(4) + "100|100|300|100|150|200|250|0|2|1|1|4|",
        "354|1|" + style.arg(4) + "4|2|1|1|100|100|300|100|300|100|159|241|",
        "354|0|" + style.arg(3) + "100|100|300|100|300|150|",
    };
    const QStringList unreadable = {
        "403|0|" + stamp + "1|2|60|Segoe UI|16777215|2|16777215|1|2|3|4|",
        "403|0|" + stamp + "6|2|60|Segoe UI|16777215|2|16777215|1|2|3|4|",
        "403|0|" + stamp + "-3|2|60|Segoe UI|16777215|2|16777215|1|2|3|4|",
        "409|0|" + style.arg(4) + "100|100|300|100|150|200|250|0|2|1|0|4|",   // kinds use 7, not 4
        "354|1|" + style.arg(4) + "4|2|1|0|100|100|300|100|300|100|159|241|", // a mark of 5 in 4
        "213|0|" + style.arg(2) + "300|300|300|100|1000000|1|1|1|a|0|",       // a million sectors
        "213|0|" + style.arg(2) + "300|300|300|100|-1|0|",
    };
    const QString list = (readable + unreadable).join(u';') + u';';
    Desk d;
    d.c.LoadAnnotations(list);
    EXPECT_EQ(d.c.GetAnnotationCount(), readable.size());
    for (const platform::Rect &D : {d.D, platform::Rect()}) {
        platform::RecordingGraphics g;
        d.c.Draw(g, D, d.I);
        for (int i = 0; i < d.c.GetAnnotationCount(); ++i)
            const_cast<CAnno *>(d.c.GetAnnotation(i))->HitTest({300, 200}, D, d.I);
    }
    // The dial drew one sector: the two with hours outside 1 to 12 are skipped.
    platform::RecordingGraphics g;
    d.c.Draw(g, d.D, d.I);
    EXPECT_EQ(g.ofKind(Kind::Arc).size() >= 1, true);
    const auto *dial = dynamic_cast<const CAnnoClockFace *>(d.c.GetAnnotation(0));
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->GetSectors()[2].Description, QStringLiteral("x|y;z\nw"));
    // Placed by the paint for its view; the record holds none until the user edits the dial.
    EXPECT_EQ(dial->GetShownLabelPositions().size(), 3u);
    EXPECT_TRUE(dial->GetLabelPositions().empty());
    // Saved back: every readable record as it reads now, then the unreadable ones verbatim.
    const QString saved = d.c.SaveAnnotations();
    EXPECT_TRUE(saved.endsWith(unreadable.join(u';') + u';'));
    for (int i = 0; i < readable.size(); ++i)
        EXPECT_TRUE(saved.contains(readable[i])) << i;
}
