// Local
#include "anno/core/anno_ex.h"
#include "anno/core/anno_view_data.h"
#include "anno_test_classes.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/style_info.h"
#include "platform/profile.h"
#include "view/cell/anno_property_data.h"
#include "platform/qpainter_graphics.h"
#include "platform/recording_graphics.h"
#include "test_data.h"
// Qt
#include <QDir>
#include <QImage>
#include <QPainter>
// std
#include <cmath>
// GoogleTest
#include <gtest/gtest.h>

using annotest::TestAnno;
using platform::Primitive;
using Kind = platform::Primitive::Kind;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The numbers' em beside the handles: 0.7 of the smallest label em (12 points at 96 dpi), and
// the fixed measurer's width of one digit, half an em.
const float kNumberEm = CAnnoEx::LabelMinimumPoints * (96.0f / 72.0f) * 1.0f * 0.7f;
// 12 points are 16 pixels at 96 dpi and 0.7 of that is 11.2, so one digit is 5.6 wide.
const float kDigitWidth = float(0.5 * double(kNumberEm));

// Lets an expected list stand inside a test macro. The parentheses of the call protect the commas
// in the braces, which the preprocessor would otherwise take for separators between macro
// arguments.
std::vector<QPointF> points(std::initializer_list<QPointF> list)
{
    return std::vector<QPointF>(list);
}

// The numbered anchors' placement search, watched: every point it tries, and "blocked" for
// the first `blocked` of them.
class ProbedAnchors : public TestAnno {
public:
    ProbedAnchors()
        : TestAnno(CAnno::AnnoLine)
    { }
    // Takes the place of the real hit test, so the outcome of each try is set by the test and not
    // by geometry.
    bool HitTestRecordedSegments(int x, int y) override
    {
        probes.emplace_back(x, y);
        // The probe is counted before the comparison: with `blocked` at 3, the first three tries
        // are refused and the fourth is free. With 0 the very first one is.
        return int(probes.size()) <= blocked;
    }
    std::vector<QPoint> probes;
    int blocked = 0;
};

} // namespace

TEST(AnnoExDrawing, LinesFarApartAreNeitherDrawnNorRecorded)
{
    // The limit holds for each axis and for either sign, and 20000 itself is still inside it.
    struct Row {
        const char *name;
        QPointF to;
        bool drawn;
    } rows[] = {
        {"20000 across is still drawn", {20000, 5}, true},
        {"20001 across is skipped", {20001, 5}, false},
        {"20001 down is skipped", {5, -20001}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TestAnno a(CAnno::AnnoLine);
        // Segments are recorded only while the figure is being collected. Without this state the
        // recorded list would be empty for the drawn row too.
        a.SetState(CAnno::StateCollecting);
        platform::RecordingGraphics g;
        a.DrawLineF(g, QPointF(0, 0), row.to, 0xFFFFFF, 255, 1, 0);
        EXPECT_EQ(g.ofKind(Kind::Line).size(), row.drawn ? 1u : 0u);
        // A skipped line must leave no trace here either, or the hit test would find a line that
        // nobody sees.
        EXPECT_EQ(a.RecordedPointList(), row.drawn ? points({{0, 0}, row.to}) : points({}));
    }
}

TEST(AnnoExDrawing, FadedCopiesDrawAtTheFadeAlphaAndChangeTheCallersPen)
{
    TestAnno a(CAnno::AnnoLine);
    platform::RecordingGraphics g;
    a.DrawLineF(g, QPointF(0, 0), QPointF(10, 0), 0x0000FF, 40, 2, 2);
    // DrawLineWithPen takes this pen by reference. An annotation that is not faded leaves its
    // alpha at 255, a faded one overwrites it.
    platform::Pen own = platform::Pen::of(QColor(1, 2, 3), 3);
    a.DrawLineWithPen(g, QPointF(0, 0), QPointF(10, 0), own);
    EXPECT_EQ(own.color.alpha(), 255);

    a.SetFaded(true);
    // Full alpha is passed on purpose: the fade alpha must replace it, which the check of lines[2]
    // shows.
    a.DrawLineF(g, QPointF(0, 0), QPointF(10, 0), 0x0000FF, 255, 2, 2);
    a.DrawLineWithPen(g, QPointF(0, 0), QPointF(10, 0), own);
    EXPECT_EQ(own.color.alpha(), CAnno::FadeAlpha);
    // Only the alpha may change. The mask keeps the three colour bytes for the comparison.
    EXPECT_EQ(own.color.rgb() & 0xFFFFFF, QColor(1, 2, 3).rgb() & 0xFFFFFF);

    const auto lines = g.ofKind(Kind::Line);
    // The order is two lines drawn normally, then the same two faded.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].pen->color, QColor(255, 0, 0, 40)); // COLORREF red in the low byte
    EXPECT_EQ(lines[0].pen->dashStyle, platform::DashStyle::Dot);
    EXPECT_EQ(lines[0].pen->width, 2.0f);
    EXPECT_EQ(lines[2].pen->color, QColor(255, 0, 0, 100));
    EXPECT_EQ(lines[3].pen->color.alpha(), 100);
}

TEST(AnnoExDrawing, RecordedSegmentsIncludeTheJoinsBetweenRecordings)
{
    TestAnno polyline(CAnno::AnnoLine);
    polyline.SetState(CAnno::StateCollecting);
    platform::RecordingGraphics g;
    polyline.DrawLinesF(g, QPolygonF {{0, 0}, {100, 0}, {100, 100}}, 0xFFFFFF, 255, 1, 0);

    TestAnno twoLines(CAnno::AnnoLine);
    twoLines.SetState(CAnno::StateCollecting);
    // Both lines go into one running list of points, so the gap from (10, 0) to (50, 50) becomes a
    // segment as well. Its midpoint is (30, 25), which the table below expects to hit.
    twoLines.DrawLineF(g, QPointF(0, 0), QPointF(10, 0), 0xFFFFFF, 255, 1, 0);
    twoLines.DrawLineF(g, QPointF(50, 50), QPointF(60, 50), 0xFFFFFF, 255, 1, 0);

    TestAnno atRest(CAnno::AnnoLine); // not collecting: nothing recorded
    atRest.DrawLineF(g, QPointF(0, 0), QPointF(100, 0), 0xFFFFFF, 255, 1, 0);

    // Anchor size 24: the segments' boxes are widened by 10 for the pre-test.
    struct Row {
        const char *name;
        TestAnno *annotation;
        QPoint at;
        bool hit;
    } rows[] = {
        {"2 off the first segment", &polyline, {50, 2}, true},     {"3 off it", &polyline, {50, 3}, false},
        {"beside the second segment", &polyline, {102, 50}, true}, {"far from both", &polyline, {150, 50}, false},
        {"on the join of two lines", &twoLines, {30, 25}, true},   {"off the join", &twoLines, {30, 35}, false},
        {"nothing recorded at rest", &atRest, {50, 0}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The point 3 off the line lies well within the widened box, so it is the distance to the
        // segment that turns it down, not the pre-test.
        EXPECT_EQ(row.annotation->HitTestRecordedSegments(row.at.x(), row.at.y()), row.hit);
    }
}

TEST(AnnoExDrawing, NumberedAnchorsSkipListedPointsAndSitBesideTheirHandles)
{
    TestAnno a(CAnno::AnnoLine);
    a.CopyPoints({QPoint(50, 150), QPoint(100, 100), QPoint(150, 50)});
    // Index 1, the point at (100, 100), is the one to be skipped.
    a.setIndexList({1});
    const platform::Rect display(0, 0, 200, 200), image(0, 0, 200, 200); // display y = 200 - image y
    platform::RecordingGraphics g;
    ASSERT_TRUE(a.DrawNumberedAnchors(g, display, image));

    // The numbers count the anchors drawn, not the points: the third point gets "2", since the
    // second is left out.
    EXPECT_EQ(g.texts(), (QStringList {"1", "2"}));
    // The handle is s = 24 / 3 = 8 wide, and a label sits at S + (w / 2 + s, 0).
    const auto texts = g.ofKind(Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    // With the digit 5.6 wide this is 50 + 2.8 + 8 = 60.8.
    EXPECT_NEAR(texts[0].rect.left(), 50 + kDigitWidth / 2 + 8, 1e-4);
    EXPECT_EQ(texts[0].rect.top(), 50);
    EXPECT_NEAR(texts[1].rect.left(), 150 + kDigitWidth / 2 + 8, 1e-4);
    EXPECT_EQ(texts[1].rect.top(), 150);
    EXPECT_TRUE(texts[0].font.bold);
    const auto handles = g.ofKind(Kind::Ellipse);
    ASSERT_EQ(handles.size(), 2u);
    // The image point (50, 150) is displayed at (50, 50), and the handle 8 wide is centred there,
    // from 46 to 54.
    EXPECT_EQ(handles[0].rect, QRectF(46, 46, 8, 8));
    EXPECT_EQ(handles[1].rect, QRectF(146, 146, 8, 8));

    TestAnno empty(CAnno::AnnoLine);
    // No points, a display without width and an empty image rectangle each have to end the call
    // with false before anything is drawn.
    EXPECT_FALSE(empty.DrawNumberedAnchors(g, display, image));
    EXPECT_FALSE(a.DrawNumberedAnchors(g, platform::Rect(0, 0, 0, 200), image));
    EXPECT_FALSE(a.DrawGuideAnchors(g, display, platform::Rect()));
    EXPECT_EQ(g.ofKind(Kind::Text).size(), 2u); // nothing more was drawn
}

TEST(AnnoExDrawing, NumberedAnchorTriesEightDirectionsWhereItsPlaceTouchesASegment)
{
    const platform::Rect display(0, 0, 200, 200), image(0, 0, 200, 200);
    const QPointF S(100, 100);
    // 5.6 / 2 + 8 = 10.8 is the distance of a label from its handle, in whichever direction it is
    // placed.
    const float r = kDigitWidth / 2 + 8; // w / 2 + s, as above
    // A recorded segment runs through the default test point (110, 100) down to (110, 200).
    const double theta = std::atan2(100.0, 10.0) * 180 / kPi;
    std::vector<QPoint> candidates;
    // The angles are taken back from the direction of the segment's end, about 84.3 degrees, in
    // the order of the search. The first, 180, points straight away from that end: t is about
    // -95.7 degrees and the candidate (98, 89).
    for (int a : {180, 225, 270, 315, 0, 45, 90, 135}) {
        const double t = (theta - a) * kPi / 180;
        // Cut to whole pixels, because the hit test takes integers and the label is then placed at
        // the cut position.
        candidates.emplace_back(int(S.x() + r * std::cos(t)), int(S.y() + r * std::sin(t)));
    }

    // The first place free, one in the middle, only the last one, and none at all.
    for (int blocked : {0, 3, 7, 8}) {
        SCOPED_TRACE(blocked);
        ProbedAnchors a;
        a.CopyPoints({QPoint(100, 100)});
        // The list is filled by hand so that the default place touches a segment, which is what
        // starts the search. The default place itself does not show up among the probes.
        a.RecordedPointList() = {QPointF(110, 0), QPointF(110, 200)};
        a.blocked = blocked;
        platform::RecordingGraphics g;
        a.DrawNumberedAnchors(g, display, image);
        // The search stops at the first free place, so three blocked ones mean four tries. With
        // all eight blocked there is no ninth.
        const int tried = std::min(blocked + 1, 8);
        EXPECT_EQ(a.probes, std::vector<QPoint>(candidates.begin(), candidates.begin() + tried));
        // If every direction is blocked the label goes back to its default place at (110.8, 100),
        // this time not cut to whole pixels.
        const QPointF expected = blocked < 8 ? QPointF(candidates[size_t(blocked)]) : S + QPointF(r, 0);
        ASSERT_EQ(g.ofKind(Kind::Text).size(), 1u);
        EXPECT_NEAR(g.ofKind(Kind::Text)[0].rect.left(), expected.x(), 1e-4);
        EXPECT_NEAR(g.ofKind(Kind::Text)[0].rect.top(), expected.y(), 1e-4);
    }
}

TEST(AnnoExDrawing, ColourArithmetic)
{
    TestAnno a(CAnno::AnnoLine);
    // Low components stay as they are: 99 is unchanged, 150 gains 20, and 250 stops at 255.
    EXPECT_EQ(a.LightenColor(platform::refFromRgb(99, 150, 250), 20), platform::refFromRgb(99, 170, 255));
    EXPECT_EQ(a.DarkenColor(platform::refFromRgb(99, 150, 250), 20), platform::refFromRgb(99, 130, 210));
    EXPECT_EQ(a.DarkenColor(platform::refFromRgb(255, 120, 0), 100), platform::refFromRgb(55, 20, 0));
    EXPECT_EQ(a.LightenColor(platform::refFromRgb(255, 120, 0), 100), platform::refFromRgb(255, 220, 0));

    // The differences of the three components are added up and the percentage is truncated. Grey
    // 230 gives 3 x 25 = 75 and (1 - 75 / 768) x 100 = 90.2, so 90. Black gives 0.39, so 0.
    struct Row {
        const char *name;
        QColor other;
        int similarity;
        bool similar;
    } rows[] = {
        {"white and grey 200: (1 - 165 / 768) x 100", QColor(200, 200, 200), 78, false},
        {"white and grey 230", QColor(230, 230, 230), 90, true},
        {"alpha is ignored", QColor(255, 255, 255, 0), 100, true},
        {"black", QColor(0, 0, 0), 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CAnnoEx::ColorSimilarity(Qt::white, row.other), row.similarity);
        EXPECT_EQ(a.IsSimilarColorRef(0xFFFFFF, platform::refFromColor(row.other)), row.similar);
    }
    // The alpha of a QColor survives the inversion, whereas the top byte of a colour reference,
    // 0xAB below, is cleared.
    EXPECT_EQ(a.InvertColor(QColor(10, 20, 30, 40)), QColor(245, 235, 225, 40));
    EXPECT_EQ(a.InvertColorRef(0xAB123456u), 0x00EDCBA9u);
}

TEST(AnnoExDrawing, HandlesDotsAndRings)
{
    TestAnno a(CAnno::AnnoLine);
    a.SetLine(0xFFFFFF, 2); // anchor size 24 + 2 - 1 = 25
    platform::RecordingGraphics g;
    // A size of 0 asks for the default: thickness 2 x 3 = 6 across, centred on (10, 20).
    a.FillDotF(g, 10, 20, 0x00FF00, 0);
    a.DrawRingF(g, 10, 20, 0x00FF00, 12);
    a.DrawHandleF(g, 0x00FF00, 50, 50);
    a.DrawHandleInRect(g, QRectF(0, 0, 100, 50), 0x00FF00);

    const auto fills = g.ofKind(Kind::Ellipse);
    // Four calls give five ellipses, because DrawHandleF adds a dotted ring to its disc.
    ASSERT_EQ(fills.size(), 5u);
    EXPECT_EQ(fills[0].rect, QRectF(7, 17, 6, 6)); // size 0: thickness x 3
    EXPECT_EQ(fills[0].brush->color, QColor(0, 255, 0));
    EXPECT_EQ(fills[1].rect, QRectF(4, 14, 12, 12));
    EXPECT_EQ(fills[1].pen->width, 2.0f);
    // The disc has the anchor size of 25 worked out above, so it reaches 12.5 to either side of
    // (50, 50).
    EXPECT_EQ(fills[2].rect, QRectF(37.5, 37.5, 25, 25));
    EXPECT_EQ(fills[3].rect, QRectF(35.5, 35.5, 29, 29)); // the dotted ring, 4 wider
    EXPECT_EQ(fills[3].pen->dashStyle, platform::DashStyle::Dot);
    // The handle sits at the centre of the given rectangle, (50, 25), and is 12.5 across.
    EXPECT_EQ(fills[4].rect, QRectF(50 - 6.25, 25 - 6.25, 12.5, 12.5));
    // Anchors draw at the alpha of their transparency, the percent clamped to 0 ... 100.
    for (const auto &[transparency, alpha] : std::vector<std::pair<int, int>> {{70, 76}, {-20, 255}, {130, 0}}) {
        SCOPED_TRACE(transparency);
        a.setAnchor(12, transparency, 1);
        platform::RecordingGraphics anchors;
        a.DrawAnchor(anchors, 0, 0);
        ASSERT_EQ(anchors.primitives().size(), 1u);
        // 30 percent of 255 is 76.5, cut to 76. A transparency below 0 gives the full 255 here,
        // while the shutter tint further down gives 254 for the same input, so the two
        // expectations cannot be exchanged.
        EXPECT_EQ(anchors.primitives()[0].brush->color.alpha(), alpha);
    }
}

TEST(AnnoExDrawing, RoundedTextBoxAndHandleGlyphs)
{
    CAnnoGraphicUtils utils;
    platform::RecordingGraphics g;
    utils.DrawRoundedTextBox(g, QRectF(10, 20, 100, 30), QColor(0, 0, 255, 50));
    const auto paths = g.ofKind(Kind::Path);
    ASSERT_EQ(paths.size(), 2u);
    // The fill has an alpha of its own, 196. Only the outline takes over the caller's 50.
    EXPECT_EQ(paths[0].brush->color, QColor(0, 0, 255, 196));
    EXPECT_EQ(paths[1].pen->color, QColor(0, 0, 255, 50));
    EXPECT_EQ(paths[1].pen->width, 2.0f);
    // The box is 5 larger than the given rectangle on each side.
    EXPECT_EQ(paths[0].outline.boundingRect(), QRectF(5, 15, 110, 40));

    QRectF square(10, 10, 20, 20);
    utils.DrawSquareHandleOutline(g, square, Qt::red);
    // The outline functions shrink the caller's rectangle by 1.25 on each side, half of the 2.5
    // pen, so that the outer edge of the stroke stays on the original square. The filled ones
    // below leave it alone.
    EXPECT_EQ(square, QRectF(11.25, 11.25, 17.5, 17.5));
    EXPECT_EQ(g.ofKind(Kind::Rectangle).back().pen->width, 2.5f);
    QRectF filled(10, 10, 20, 20);
    utils.DrawSquareHandleFilled(g, filled, Qt::red);
    utils.DrawCircleHandleFilled(g, filled, Qt::red);
    EXPECT_EQ(filled, QRectF(10, 10, 20, 20));
    utils.DrawCircleHandleOutline(g, filled, Qt::red);
    EXPECT_EQ(filled, QRectF(11.25, 11.25, 17.5, 17.5));

    utils.DrawRoundedHandleOutline(g, QRectF(10, 10, 20, 20), Qt::red);
    const auto curves = g.ofKind(Kind::ClosedCurve);
    ASSERT_EQ(curves.size(), 1u);
    // The tension is a float widened to qreal. Comparing it with the double 0.2 would fail.
    EXPECT_EQ(curves[0].tension, qreal(0.2f));
    // The corners of the curve lie 3.75 inside the rectangle: 10 becomes 13.75 and 30 becomes
    // 26.25.
    EXPECT_EQ(curves[0].points, (QPolygonF {{13.75, 13.75}, {26.25, 13.75}, {26.25, 26.25}, {13.75, 26.25}}));
}

TEST(AnnoExDrawing, AngleArcRadiusFollowsTheShorterArmOrTheGivenSize)
{
    // Size 0 leaves the radius to the arms: a shorter arm of 20 gives half of it, 10, but arms of
    // 100 give 30 and not 50. A given size of 80 makes no difference to that, and one of 200
    // widens the arc to 50.
    struct Row {
        const char *name;
        QPointF p1, p2;
        float size;
        qreal radius;
    } rows[] = {
        {"arms 100 and 100", {200, 100}, {100, 200}, 0, 30},
        {"arms 20 and 50", {120, 100}, {100, 150}, 0, 10},
        {"size 80 given", {200, 100}, {100, 200}, 80, 30},
        {"size 200 given", {200, 100}, {100, 200}, 200, 50},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TestAnno a(CAnno::AnnoAngle);
        a.SetState(CAnno::StateCollecting);
        platform::RecordingGraphics g;
        // The call returns the middle of the arc, which the checks below compare with the 45
        // degree point.
        const QPointF middle = a.DrawAngleArcF(g, QPointF(100, 100), row.p1, row.p2, 0, row.size);
        const auto arcs = g.ofKind(Kind::Arc);
        ASSERT_EQ(arcs.size(), 1u);
        // The arc is stored with the box of its whole circle, so half the width is the radius.
        EXPECT_EQ(arcs[0].rect.width() / 2, row.radius);
        EXPECT_EQ(arcs[0].rect.center(), QPointF(100, 100));
        EXPECT_NEAR(arcs[0].sweepAngle, 90, 1e-4);
        EXPECT_EQ(arcs[0].pen->dashStyle, platform::DashStyle::Dot);
        // The rays point right (0 degrees) and down (90): the arc turns from one to the other
        // and its middle lies at 45 degrees.
        EXPECT_NEAR(middle.x(), 100 + row.radius * std::cos(kPi / 4), 0.01);
        EXPECT_NEAR(middle.y(), 100 + row.radius * std::sin(kPi / 4), 0.01);
        // On an empty list the loop below would pass without checking anything.
        ASSERT_FALSE(a.RecordedPointList().empty());
        // The arc is recorded as points along the curve, so the hit test can treat it like a
        // polyline.
        for (const QPointF &p : a.RecordedPointList())
            EXPECT_NEAR(std::hypot(p.x() - 100, p.y() - 100), row.radius, 0.05);
    }
}

TEST(AnnoExDrawing, DimensionLineHasArrowheadsAndTicksAtBothEnds)
{
    TestAnno a(CAnno::AnnoDist);
    a.SetLine(0xFFFFFF, 2);
    platform::RecordingGraphics g;
    // The return value is the midpoint of the line.
    EXPECT_EQ(a.DrawDimensionLineF(g, QPointF(0, 0), QPointF(100, 0), 10, 0), QPointF(50, 0));
    const auto lines = g.ofKind(Kind::Line);
    // In this order: the line itself, four arrowhead arms and two end ticks. The loops below rely
    // on these positions.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].points, (QPolygonF {{0, 0}, {100, 0}}));
    EXPECT_EQ(lines[0].pen->width, 2.0f);
    for (size_t i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].pen->width, 1.0f); // half the thickness for a solid line
        // The absolute values fold all four arms into one acute angle. The tolerance has to be
        // wide because the ends are whole pixels: 10 at 35 degrees is (8.2, 5.7), and rounded to
        // (8, 6) it already stands at 36.9.
        const QPointF d = lines[i].points[1] - lines[i].points[0];
        // Each arm points back along the line, 35 degrees off it, 10 long (whole pixels).
        EXPECT_NEAR(std::abs(std::atan2(d.y(), std::abs(d.x()))) * 180 / kPi, 35, 5);
        EXPECT_NEAR(std::hypot(d.x(), d.y()), 10, 1);
        // Both sides of the comparison are true at the left end and false at the right one, so
        // every arm has to run inwards.
        EXPECT_EQ(lines[i].points[0].x() < 50, lines[i].points[1].x() > lines[i].points[0].x());
    }
    for (size_t i = 5; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lines[i].points[0].x(), lines[i].points[1].x(), 0.5); // across the line
        // The ticks are about 16 long, measured by their y extent since the line is horizontal.
        EXPECT_NEAR(std::abs(lines[i].points[1].y() - lines[i].points[0].y()), 16, 1);
    }
}

TEST(AnnoExDrawing, LabelBoxLeaderBarAndText)
{
    _ANNO_VIEW_DATA_ view;
    view.DisplayRect = platform::Rect(0, 0, 400, 300);
    TestAnno a(CAnno::AnnoDist);
    a.SetViewData(&view);
    a.SetLine(0xFFFFFF, 1);
    a.SetFont(QStringLiteral("Segoe UI"), 120, 0xFFFFFF); // 10 points: below the 12-point floor, em 16
    // The bar is recorded only while collecting, and its recording is checked below.
    a.SetState(CAnno::StateCollecting);
    platform::RecordingGraphics g;
    const platform::Rect box = a.DrawLabelBoxF(g, QPointF(10, 10), QPointF(100, 60), QStringLiteral("12 mm"));

    // Five characters of 8 pixels, centred on the origin; lines of 16.
    EXPECT_EQ(box, platform::Rect(80, 52, 120, 68));
    const auto leader = g.ofKind(Kind::Beziers);
    ASSERT_EQ(leader.size(), 1u);
    // One cubic curve: the target, two control points and the label's origin.
    EXPECT_EQ(leader[0].points.size(), 4);
    EXPECT_EQ(leader[0].points.first(), QPointF(10, 10));
    EXPECT_EQ(leader[0].points.last(), QPointF(100, 60));
    // The leader is drawn at half the line's thickness of 1.
    EXPECT_EQ(leader[0].pen->width, 0.5f);
    EXPECT_EQ(leader[0].pen->dashStyle, platform::DashStyle::Dot);
    const auto lines = g.ofKind(Kind::Line); // the halo, then the bar
    ASSERT_EQ(lines.size(), 2u);
    const Primitive &bar = lines[1];
    EXPECT_EQ(bar.pen->width, 18.0f); // text height + 2
    EXPECT_EQ(bar.pen->startCap, platform::LineCap::Round);
    EXPECT_EQ(bar.pen->endCap, platform::LineCap::Round);
    // The points stop short of the text's edges at 80 and 120 because the round caps add half the
    // width, 9, at each end. The bar therefore covers 75.5 to 124.5.
    EXPECT_EQ(bar.points, (QPolygonF {{84.5, 61}, {115.5, 61}}));
    EXPECT_EQ(a.RecordedPointList(), points({{84.5, 61}, {115.5, 61}})); // the bar, not the leader
    // White text on a white bar is drawn inverted.
    const auto text = g.ofKind(Kind::Text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].brush->color, QColor(0, 0, 0));
    EXPECT_EQ(text[0].layout.bounds, QRectF(80, 52, 40, 16));

    // A red text stays red; a target at (0, 0) is the origin itself.
    a.SetFont(QStringLiteral("Segoe UI"), 120, 0x0000FF);
    // Emptied so that index 0 below means the new label and not the first one.
    g.clear();
    a.DrawLabelBoxF(g, QPointF(0, 0), QPointF(100, 60), QStringLiteral("x"));
    EXPECT_EQ(g.ofKind(Kind::Text)[0].brush->color, QColor(255, 0, 0));
    // The leader is still issued for a target at (0, 0), but all four of its points fall together
    // on the label's origin.
    for (const QPointF &p : g.ofKind(Kind::Beziers)[0].points)
        EXPECT_EQ(p, QPointF(100, 60));

    // The leader form: a straight dotted line with an arrowhead at the target.
    g.clear();
    a.DrawLeaderLabelF(g, QPointF(10, 10), QPointF(100, 60), QStringLiteral("x"));
    const auto leaderForm = g.ofKind(Kind::Line);
    ASSERT_EQ(leaderForm.size(), 3u); // the leaderForm, the halo and the bar
    EXPECT_EQ(leaderForm[0].points, (QPolygonF {{10, 10}, {100, 60}}));
    // The line starts at the target, so the arrowhead belongs to its start cap.
    ASSERT_TRUE(leaderForm[0].pen->startArrow.has_value());
    EXPECT_EQ(*leaderForm[0].pen->startArrow, (platform::ArrowCap {3, 3, true}));
    EXPECT_TRUE(g.ofKind(Kind::Beziers).empty());
}

TEST(AnnoExDrawing, OverlongLabelIsCutAndAMissingFaceKeepsItsName)
{
    _ANNO_VIEW_DATA_ view;
    view.DisplayRect = platform::Rect(0, 0, 100, 100);
    TestAnno a(CAnno::AnnoText);
    a.SetViewData(&view);
    a.SetFont(QStringLiteral("No Such Face Here"), 120, 0xFFFFFF);
    platform::RecordingGraphics g;
    // At 8 pixels a character the text would be 480 wide on a display of 100, so it has to be cut.
    const platform::Rect box = a.DrawTextF(g, QPointF(50, 50), QString(60, u'w'));
    // value(0) gives an empty string if nothing was drawn, so the checks fail instead of reading
    // past the end of the list.
    const QString drawn = g.texts().value(0);
    EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
    EXPECT_LE(box.width(), 100);
    // Both the font handed to the surface and the annotation keep the name as given. The
    // substitute appears only when resolveFontFamily is asked.
    EXPECT_EQ(g.ofKind(Kind::Text)[0].font.family, QStringLiteral("No Such Face Here"));
    EXPECT_EQ(a.GetFontName(), QStringLiteral("No Such Face Here"));
    EXPECT_EQ(platform::resolveFontFamily(QStringLiteral("No Such Face Here")), QStringLiteral("DejaVu Sans"));
    // A short text is left whole.
    g.clear();
    a.DrawTextF(g, QPointF(50, 50), QStringLiteral("ok"));
    EXPECT_EQ(g.texts(), QStringList {QStringLiteral("ok")});
}

TEST(AnnoExDrawing, ShutterTintIsTheRegionAtTheClampedAlpha)
{
    platform::Path region;
    region.addRectangle(QRectF(0, 0, 100, 100));
    region.addEllipse(QRectF(25, 25, 50, 50)); // alternate fill: the ring outside the ellipse
    // The percent is clamped first and then turned round: (100 - 40) x 2.55 = 153.
    struct Row {
        const char *name;
        int transparency;
        int alpha;
    } rows[] = {
        {"40 percent", 40, 153},
        {"below 0 is opaque", -20, 254}, // (100 - 0) x 2.55 in double precision
        {"above 100 is clear", 150, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TestAnno shutter(CAnno::AnnoShutterEllipse);
        shutter.setRegion(region, platform::refFromRgb(0, 0, 255));
        shutter.setShutterTransparency(row.transparency);
        platform::RecordingGraphics g;
        shutter.FillShutterRegion(g);
        ASSERT_EQ(g.primitives().size(), 1u);
        const Primitive &tint = g.primitives()[0];
        EXPECT_EQ(tint.brush->color, QColor(0, 0, 255, row.alpha));
        // Checked before the clip is dereferenced. The tint is limited by this clip: (5, 5) lies
        // in the ring and is tinted, while (50, 50) lies in the ellipse and is not.
        ASSERT_TRUE(tint.clip.has_value());
        EXPECT_TRUE(tint.clip->contains(QPointF(5, 5)));
        EXPECT_FALSE(tint.clip->contains(QPointF(50, 50)));
    }
    // Without a region set, nothing may be drawn at all.
    TestAnno none(CAnno::AnnoShutterRect);
    platform::RecordingGraphics g;
    none.FillShutterRegion(g);
    EXPECT_TRUE(g.primitives().empty());
}

TEST(AnnoExDrawing, FitToRectMovesPointsAboutTheDisplayCentre)
{
    TestAnno a(CAnno::AnnoLine);
    a.CopyPoints({QPoint(100, 100), QPoint(150, 100), QPoint(100, 40)});
    const platform::Rect display(0, 0, 200, 200), image(0, 0, 400, 400); // 2 image pixels a pixel
    // The step of 10 enlarges every distance from the display centre by 10 percent. The first
    // point moves from 50 to 55 left, to x = 45 on the display, which is image x = 90. The third
    // goes from 80 to 88 below, to y = 188, and (200 - 188) x 2 = 24.
    ASSERT_TRUE(a.FitToRect(display, image, 10));
    // (100, 100) is drawn at (50, 150): 50 left of and below the display centre, 55 after
    // the step; (150, 100) is drawn 25 left and 50 below; (100, 40) 50 left and 80 below.
    EXPECT_EQ(a.GetPoints(), (std::vector<QPoint> {QPoint(90, 90), QPoint(145, 90), QPoint(90, 24)}));

    // A single point cannot be fitted: the call returns false and must leave the point untouched.
    TestAnno one(CAnno::AnnoLine);
    one.CopyPoints({QPoint(1, 1)});
    EXPECT_FALSE(one.FitToRect(display, image, 10));
    EXPECT_EQ(one.GetPoints(), std::vector<QPoint> {QPoint(1, 1)});
}

namespace {

// Rows of the painted surface that hold a lit pixel: the height of white digits drawn on black.
int litRows(const QImage &image)
{
    // -1 means that no lit row has been found yet.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The threshold leaves out the faint edge pixels of smoothed glyphs, which would make
            // the digits look taller than they read.
            if (qGray(image.pixel(x, y)) > 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    // Both end rows count: from row 40 to row 50 the height is 11. An image without a lit pixel
    // gives 0.
    return first < 0 ? 0 : last - first + 1;
}

// The digits drawn by DrawTextF through the painting surface, white on the black image.
int digitHeight(TestAnno &a)
{
    QImage image(600, 200, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and any stray bright one would count as part of a
    // digit.
    image.fill(Qt::black);
    QPainter painter(&image);
    platform::QPainterGraphics g(painter);
    // All ten digits are drawn so that the tallest sets the height. The dark bar behind them stays
    // below the threshold and is not counted.
    a.DrawTextF(g, QPointF(300, 100), QStringLiteral("0123456789"));
    // Painting is finished before the pixels are read.
    painter.end();
    return litRows(image);
}

} // namespace

TEST(AnnoExDrawing, LabelDigitsAreReadableAtTheShippedSizeAndFollowTheFontRatio)
{
    // The shipped annotation font ("FontSize" of anno_default_data.ini, in points) at the text
    // scale of a small cell (1) and of a whole 1600 x 1000 screen (1.7): the digits stand at
    // least 11 pixels high in the 96-dpi back buffer, and a font ratio of 1.5 makes them half
    // as high again.
    // tests/data lies two folders below the shipped "Config" files.
    platform::Profile shipped(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config/anno_default_data.ini"))));
    const int points = shipped.value(QStringLiteral("CommonFontInfo"), QStringLiteral("FontSize")).toInt();
    // A missing file or key turns into 0 through toInt and is stopped here, before it can look
    // like a font that is too small.
    ASSERT_GT(points, 0);
    ProcessObjectsScope scope;
    // A reference into the shared settings, not a copy: the ratio written to it in the loop has to
    // reach the label drawing.
    _STYLE_INFO_ &style = theConfigManager().GetUserParam()->Config.StyleInfo;
    _ANNO_VIEW_DATA_ view;
    view.DisplayRect = platform::Rect(0, 0, 600, 200);
    for (float scale : {1.0f, 1.7f}) {
        SCOPED_TRACE(scale);
        TestAnno a(CAnno::AnnoDist);
        a.SetViewData(&view);
        _ANNO_PROPERTY_DATA_ property;
        property.FontName = QStringLiteral("Segoe UI");
        property.FontSize = points;
        property.FontColor = 0xFFFFFF;
        a.ApplyProperty(property);
        a.SetScale(scale);
        style.ScaleValue = 1.0f;
        const int plain = digitHeight(a);
        EXPECT_GE(plain, 11);
        style.ScaleValue = 1.5f;
        const int larger = digitHeight(a);
        // Heights are whole rows and both values are rounded, hence the tolerance. A plain height
        // of 12 may become anything from 16.5 to 19.5.
        EXPECT_NEAR(larger, plain * 1.5, 1.5);
        // The setting is shared, so it is put back to 1 after the last pass as well.
        style.ScaleValue = 1.0f;
    }
}

TEST(AnnoExDrawing, LabelsSitOnADarkHalo)
{
    // A white text on a white bar: under the bar a dark rim 3 pixels wider on every side, and
    // a plain text gets a dark bar of its own.
    _ANNO_VIEW_DATA_ view;
    view.DisplayRect = platform::Rect(0, 0, 400, 300);
    TestAnno a(CAnno::AnnoDist);
    a.SetViewData(&view);
    a.SetLine(0xFFFFFF, 1);
    a.SetFont(QStringLiteral("Segoe UI"), 120, 0xFFFFFF);
    platform::RecordingGraphics g;
    a.DrawLabelBoxF(g, QPointF(10, 10), QPointF(100, 60), QStringLiteral("12 mm"));
    const auto lines = g.ofKind(Kind::Line);
    ASSERT_EQ(lines.size(), 2u);
    // The halo is drawn first and so lies beneath the bar. The mask leaves its alpha to the next
    // check.
    EXPECT_EQ(lines[0].pen->color.rgb() & 0xFFFFFF, 0u);
    EXPECT_GE(lines[0].pen->color.alpha(), 160);
    // 3 pixels on each side make 6 in all: 24 for a bar of 18.
    EXPECT_FLOAT_EQ(lines[0].pen->width, lines[1].pen->width + 6);
    EXPECT_EQ(lines[0].points, lines[1].points);
    EXPECT_EQ(lines[1].pen->color, QColor(Qt::white));

    g.clear();
    a.DrawTextF(g, QPointF(100, 60), QStringLiteral("12 mm"));
    ASSERT_EQ(g.ofKind(Kind::Line).size(), 1u);
    EXPECT_EQ(g.ofKind(Kind::Line)[0].pen->color.rgb() & 0xFFFFFF, 0u);
    // The text must come last, or its own dark bar would cover it.
    EXPECT_EQ(g.primitives().back().kind, Kind::Text);
    // On this dark bar white text stays white, whereas the label above with its white bar has its
    // text inverted.
    EXPECT_EQ(g.primitives().back().brush->color, QColor(Qt::white));
}
