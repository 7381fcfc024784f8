// The pelvis analysis, the tangential protractor and the tibial sesamoid template: the point
// protocol, the values (worked out by hand beside each case), the figures on the recording
// surface and the records. Image points at zoom 1 on a 600 x 500 image unless a case says
// otherwise.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <algorithm>
#include <cmath>
// Qt
#include <QImage>
#include <QPainter>
// Local
#include "anno/core/anno_view_data.h"
#include "anno/limb/anno_pelvis_analysis.h"
#include "anno/limb/anno_tangential_angle.h"
#include "anno/limb/anno_tibial_sesamoid_position.h"
#include "label_clearance.h"
#include "limb_test_support.h"
#include "platform/qpainter_graphics.h"
#include "platform/text_measurer.h"

namespace geo = annogeometry;
using limbtest::Board;

namespace {

constexpr int kWidth = 600, kHeight = 500;
constexpr int kPelvis = 59, kTangential = 66, kSesamoid = 73;

// The clicks of the uncalibrated example: baseline (100, 300)-(500, 300); left height 60 (from
// y 420 to the level 360), right 45 (410 to 365); central point (300, 250) and the offset point
// 30 along the baseline from it; the transverse line y = 150, on which the central point and
// the transverse points project 100 and 120 apart; widths 60 and 60; the MD point.
std::vector<QPoint> exampleClicks(QPoint p1 = QPoint(500, 300), QPoint md = QPoint(260, 100))
{
    return {{100, 300}, p1,         {150, 420}, {220, 360}, {450, 410}, {380, 365}, {300, 250}, {330, 262}, {80, 150},
            {520, 150}, {200, 180}, {420, 175}, {130, 200}, {190, 215}, {480, 210}, {420, 222}, md};
}

// Opens the protected drawing routines to the tests.
class PelvisProbe : public CAnnoPelvisAnalysis {
public:
    using CAnnoPelvisAnalysis::DrawHeightMeasure;
    using CAnnoPelvisAnalysis::DrawTickMark;
    using CAnnoPelvisAnalysis::DrawTransverseLine;
    void SetThickness(int t) { Thickness = t; }
};

bool hasLine(const platform::RecordingGraphics &g, QPointF a, QPointF b)
{
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Line)) {
        const bool same = QLineF(p.points[0], a).length() < 0.01 && QLineF(p.points[1], b).length() < 0.01;
        const bool reversed = QLineF(p.points[0], b).length() < 0.01 && QLineF(p.points[1], a).length() < 0.01;
        if (same || reversed)
            return true;
    }
    return false;
}

QStringList paintedAfterTurns(CAnno &a, std::initializer_list<bool> turns)
{
    int w = kWidth, h = kHeight;
    for (const bool clockwise : turns) {
        a.RotatePoints(clockwise, w, h);
        std::swap(w, h);
    }
    const platform::Rect area(0, 0, w, h);
    platform::RecordingGraphics g;
    a.Draw(g, area, area);
    return g.texts();
}

} // namespace

TEST(PelvisAnalysis, SeventeenClicksMakeTwentySevenPoints)
{
    Board board(kWidth, kHeight, kPelvis, 2);
    const int counts[] = {1, 2, 3, 5, 6, 8, 9, 11, 12, 13, 15, 17, 18, 20, 21, 23, 27};
    const std::vector<QPoint> clicks = exampleClicks();
    for (size_t i = 0; i < clicks.size(); ++i) {
        board.Click(clicks[i]);
        const CAnno *a = i + 1 < clicks.size() ? board.Current() : board.Completed();
        ASSERT_NE(a, nullptr) << i;
        EXPECT_EQ(a->GetPointCount(), counts[i]) << "click " << i + 1;
    }
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    auto *a = dynamic_cast<CAnnoPelvisAnalysis *>(board.Completed());
    std::vector<int> listed;
    for (int i = 0; i < 27; ++i) {
        if (a->IsIndexListed(i))
            listed.push_back(i);
    }
    EXPECT_EQ(listed, std::vector<int>({4, 7, 10, 14, 16, 19, 22, 24, 25, 26}));
    // No label point starts at the display's origin, image (0, 500).
    for (int i : listed)
        EXPECT_NE(a->GetPoints()[size_t(i)], QPoint(0, kHeight)) << i;

    // Undo from the complete analysis: 27, 25, 23; from 5: 3.
    EXPECT_EQ(a->RemoveLastPoint(), QPoint(a->GetPoints()[25]));
    EXPECT_EQ(a->GetPointCount(), 25);
    a->RemoveLastPoint();
    EXPECT_EQ(a->GetPointCount(), 23);
    CAnnoPelvisAnalysis five;
    five.CopyPoints({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    EXPECT_EQ(five.RemoveLastPoint(), QPoint(4, 4));
    EXPECT_EQ(five.GetPointCount(), 3);
}

TEST(PelvisAnalysis, TheMdPointIsHeldOnTheLevelOfABaselineEnd)
{
    // P0 (100, 300), P1 (400, 320), P23 clicked at (250, 200).
    const struct {
        int rotate;
        QPoint md;
    } rows[] = {{0, {250, 320}}, {2, {250, 300}}, {4, {400, 200}}, {6, {100, 200}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.rotate);
        QString record = QStringLiteral("701|1|1.0|admin|27|48|Segoe UI|0|2|0|0|%1|").arg(row.rotate);
        for (int i = 0; i < 27; ++i) {
            const QPoint p = i == 0 ? QPoint(100, 300) : i == 1 ? QPoint(400, 320) : i == 23 ? QPoint(250, 200) : QPoint(i, i);
            record += QStringLiteral("%1|%2|").arg(p.x()).arg(p.y());
        }
        CAnnoPelvisAnalysis a;
        ASSERT_TRUE(a.FromString(record));
        a.SnapMdPoint();
        EXPECT_EQ(a.GetPoints()[23], row.md);
    }
    // The box 50 display pixels outward of the MD point: the baseline's middle x is 250, so a
    // point at 250 ties and goes right, one at 200 goes left.
    const platform::Rect area(0, 0, kWidth, kHeight);
    for (const int x : {250, 200}) {
        CAnnoPelvisAnalysis a;
        std::vector<QPoint> points(27, QPoint(1, 1));
        points[0] = {100, 300};
        points[1] = {400, 320};
        points[23] = {x, 320};
        a.CopyPoints(points);
        a.PlaceMdBox(area, area);
        EXPECT_EQ(a.GetPoints()[24], QPoint(x == 250 ? 300 : 150, 320));
    }
}

TEST(PelvisAnalysis, HeightsWidthsOffsetTransverseAndListings)
{
    const struct {
        const char *name;
        float spacing;
        QStringList texts;
    } rows[] = {
        {"pixels",
         0,
         {QStringLiteral("60 pt"), QStringLiteral("45 pt"), QStringLiteral("30 pt"), QStringLiteral("100 pt"),
          QStringLiteral("120 pt"), QStringLiteral("60 pt"), QStringLiteral("60 pt"),
          QString::fromUtf8("0.0°\n0 pt"), QStringLiteral("PI"), QStringLiteral(" 15"), QStringLiteral(" EX"),
          QStringLiteral("30"), QStringLiteral("AS"), QStringLiteral(" 15"), QStringLiteral(" IN"),
          QStringLiteral("30")}},
        {"0.2 mm",
         0.2f,
         {QStringLiteral("12.00 mm"), QStringLiteral("9.00 mm"), QStringLiteral("6.00 mm"), QStringLiteral("20.00 mm"),
          QStringLiteral("24.00 mm"), QStringLiteral("12.00 mm"), QStringLiteral("12.00 mm"),
          QString::fromUtf8("0.0°\n0.00 MD"), QStringLiteral("PI"), QStringLiteral(" 3"), QStringLiteral(" EX"),
          QStringLiteral("6"), QStringLiteral("AS"), QStringLiteral(" 3"), QStringLiteral(" IN"),
          QStringLiteral("6")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Board board(kWidth, kHeight, kPelvis, 2);
        board.SetSpacing(row.spacing, row.spacing);
        board.Clicks(exampleClicks());
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        EXPECT_EQ(board.Paint(), row.texts);
        // Turned a quarter either way, and back: the same texts.
        for (const bool clockwise : {true, false}) {
            const std::unique_ptr<CAnno> turned = CAnnoTypeRegistry::CloneOf(*board.Completed());
            EXPECT_EQ(paintedAfterTurns(*turned, {clockwise}), row.texts) << clockwise;
            EXPECT_EQ(paintedAfterTurns(*turned, {!clockwise}), row.texts) << clockwise;
        }
    }
}

TEST(PelvisAnalysis, TheMdBoxReadsTheTiltToOneDecimalAndTheHeightDifference)
{
    // P0 (100, 300), P1 (500, 320): the MD point (260, 100) held at (260, 320), on P1's level;
    // at P1 between P0 (-400, -20) and the MD point (-240, 0): atan(20 / 400) = 2.862 degrees,
    // read 2.9. The height difference 20 pixels: 4.00 mm at 0.2 mm, 0.40 cm.
    const struct {
        float spacing;
        int unit;
        const char *text;
    } rows[] = {{0, 0, "2.9°\n20 pt"}, {0.2f, 0, "2.9°\n4.00 MD"}, {0.2f, 1, "2.9°\n0.40 cm"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        Board board(kWidth, kHeight, kPelvis, 2);
        board.SetSpacing(row.spacing, row.spacing);
        board.Container.GetPropertyData().LengthUnit = row.unit;
        board.Clicks(exampleClicks(QPoint(500, 320)));
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        EXPECT_TRUE(board.Paint().contains(QString::fromUtf8(row.text))) << board.Paint().join('|').toStdString();
        EXPECT_EQ(board.Completed()->GetPoints()[23], QPoint(260, 320));
        // The same after a quarter turn either way.
        for (const bool clockwise : {true, false}) {
            const std::unique_ptr<CAnno> turned = CAnnoTypeRegistry::CloneOf(*board.Completed());
            EXPECT_TRUE(paintedAfterTurns(*turned, {clockwise}).contains(QString::fromUtf8(row.text))) << clockwise;
        }
    }
    CAnnoPelvisAnalysis a;
    EXPECT_EQ(a.FormatMdText(12.36, 0), QString::fromUtf8("12.4°\n0 pt"));
}

TEST(PelvisAnalysis, TheListingAndMdBoxPointsHoldWhereTheyAreDrawn)
{
    // The example's MD point is held on the baseline at (260, 300); its box starts 50 pixels
    // left of it, at (210, 300) on the baseline, and the first paint moves it off.
    Board board(kWidth, kHeight, kPelvis, 2, &platform::QtTextMeasurer::instance());
    board.Clicks(exampleClicks());
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    board.Paint();
    CAnno &a = *board.Completed();
    EXPECT_NE(a.GetPoints()[24], QPoint(210, 300));
    EXPECT_EQ(labelclearance::faultsOffItsStrokes(a, board.Display, board.Image).join('\n').toStdString(), "");
    const QString md = QString::fromUtf8("0.0°\n0 pt");
    // Where a text stands on the display against the point that keeps it: the listings' first
    // texts and the MD box stand at P25, P26 and P24, less than the pixel the record keeps.
    const auto offBy = [](const platform::RecordingGraphics &g, const QString &text, QPoint at) {
        for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Text))
            if (p.text == text)
                return std::max(std::fabs(p.layout.bounds.center().x() - at.x()),
                                std::fabs(p.layout.bounds.center().y() - at.y()));
        return 1e9;
    };
    board.Paint();
    EXPECT_LT(offBy(board.Last, QStringLiteral("PI"), board.Screen(a.GetPoints()[25])), 1);
    EXPECT_LT(offBy(board.Last, QStringLiteral("AS"), board.Screen(a.GetPoints()[26])), 1);
    EXPECT_LT(offBy(board.Last, md, board.Screen(a.GetPoints()[24])), 1);

    // A box the user left clear of the figure stays there, also when the figure is laid out
    // anew; one left on the baseline is shown off it. The record keeps either where it was left.
    const QPoint clear(540, 470), onTheBaseline(210, 300);
    for (const QPoint left : {clear, onTheBaseline}) {
        SCOPED_TRACE(left == clear ? "clear" : "on the baseline");
        CAnnoPelvisAnalysis read;
        ASSERT_TRUE(read.FromString(a.ToString()));
        std::vector<QPoint> points = read.GetPoints();
        points[24] = left;
        points[3] += QPoint(0, 5);
        read.CopyPoints(points);
        platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
        ASSERT_TRUE(read.Draw(g, board.Display, board.Image));
        EXPECT_EQ(read.GetPoints()[24], left);
        EXPECT_EQ(offBy(g, md, board.Screen(left)) < 1, left == clear);
    }
}

TEST(PelvisAnalysis, NonSquarePixelsMeasureOnThePatient)
{
    // Baseline (100, 300)-(300, 500), direction (1, 1); P2 (200, 200) against the level through
    // P3 (200, 300). In millimetres (x 0.5, y 0.25) the baseline runs (2, 1) and P2 lies
    // |(0, -25) x (2, 1)| / sqrt(5) = 22.36 mm from that level. The guide is drawn to the
    // image-space foot (150, 250), which lies 27.95 mm from P2 on these pixels.
    std::vector<QPoint> clicks = exampleClicks();
    clicks[0] = {100, 300};
    clicks[1] = {300, 500};
    clicks[2] = {200, 200};
    clicks[3] = {200, 300};
    Board board(kWidth, 600, kPelvis, 2);
    board.SetSpacing(0.5f, 0.25f);
    board.Clicks(clicks);
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    EXPECT_EQ(board.Paint().value(0), QStringLiteral("22.36 mm"));
    EXPECT_TRUE(hasLine(board.Last, board.Screen({200, 200}), board.Screen({150, 250})));
    EXPECT_NEAR(std::hypot(50 * 0.5, 50 * 0.25), 27.95, 0.005);
}

TEST(PelvisAnalysis, TicksReferenceLinesAndExtensionsOnTheDisplay)
{
    // A tick is twice 45 display pixels, scaled up with the zoom but never below, and longer by
    // the thickness above 2.
    const struct {
        platform::Rect display;
        int thickness;
        double length;
    } rows[] = {{{0, 0, 600, 500}, 1, 90}, {{0, 0, 1200, 1000}, 1, 180}, {{0, 0, 300, 250}, 1, 90},
                {{0, 0, 600, 500}, 3, 96}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.length);
        PelvisProbe a;
        a.SetThickness(row.thickness);
        platform::RecordingGraphics g;
        a.DrawTickMark(g, row.display, platform::Rect(0, 0, 600, 500), QPointF(200, 200), QPointF(200, 300));
        const auto lines = g.ofKind(platform::Primitive::Kind::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(QLineF(lines[0].points[0], lines[0].points[1]).length(), row.length, 1);
    }
    // A level baseline: S2 (100, 100) over S3 (180, 300) has its foot at (100, 300); the
    // reference line runs from S3 to the foot and on to (20, 300).
    const platform::Rect area(0, 0, kWidth, kHeight);
    PelvisProbe a;
    platform::RecordingGraphics g;
    a.DrawHeightMeasure(g, area, area, {0, 400}, {500, 400}, {100, 100}, {180, 300});
    EXPECT_TRUE(hasLine(g, {100, 100}, {100, 300}));
    EXPECT_TRUE(hasLine(g, {180, 300}, {100, 300}));
    EXPECT_TRUE(hasLine(g, {20, 300}, {100, 300}));
    // The transverse line (100, 400)-(400, 400) on the display: dotted on to (-100, 400) and
    // (600, 400).
    std::vector<QPoint> points(27, QPoint(1, 1));
    points[11] = {100, kHeight - 400};
    points[12] = {400, kHeight - 400};
    a.CopyPoints(points);
    g.clear();
    a.DrawTransverseLine(g, area, area);
    EXPECT_TRUE(hasLine(g, {-100, 400}, {100, 400}));
    EXPECT_TRUE(hasLine(g, {400, 400}, {600, 400}));
}

TEST(PelvisAnalysis, ATransverseLineAtRightAnglesToTheBaselineHasNoTransverseMeasures)
{
    std::vector<QPoint> clicks = exampleClicks();
    clicks[0] = {100, 300};
    clicks[1] = {500, 400};  // the baseline (4, 1)
    clicks[8] = {300, 100};  // the transverse line (-1, 4): at right angles to it
    clicks[9] = {200, 500};
    Board board(kWidth, 600, kPelvis, 2);
    board.Clicks(clicks);
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    const QStringList texts = board.Paint();
    EXPECT_EQ(texts.size(), 14); // the two transverse labels are gone
    auto *a = dynamic_cast<CAnnoPelvisAnalysis *>(board.Completed());
    double length = 0;
    EXPECT_FALSE(a->TransverseDistance(13, &length));
    for (const platform::Primitive &p : board.Last.primitives())
        for (const QPointF &q : p.points)
            EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()));
}

TEST(PelvisAnalysis, RecordsRoundTripAndOtherCountsLoadAsWritten)
{
    Board board(kWidth, kHeight, kPelvis, 2);
    board.Clicks(exampleClicks());
    board.Paint();
    const QString record = board.Completed()->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("701|1|")));
    EXPECT_TRUE(record.contains(QStringLiteral("|admin|27|60|Segoe UI|16777215|2|16777215|0|0|100|300|500|300|")));
    CAnnoPelvisAnalysis back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
    // Short of the 27 points the analysis draws from, or beyond them: kept as written, and no
    // figure is made of it (one of more points would number each of them at every paint).
    for (const int count : {5, 26, 28, 2000}) {
        SCOPED_TRACE(count);
        QString text = QStringLiteral("701|1|1.000000|admin|%1|48|Segoe UI|0|2|0|0|0|").arg(count);
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("%1|%2|").arg(10 * i).arg(5 * i);
        CAnnoContainer c;
        c.LoadAnnotations(text + QLatin1Char(';'));
        EXPECT_EQ(c.SaveAnnotations(), text + QLatin1Char(';'));
        EXPECT_EQ(c.GetAnnotationCount(), 0);
    }
}

// --- 708 ---

namespace {

// Ten pixels a character, lines twenty high, whatever the font.
class TenByTwenty : public platform::TextMeasurer {
public:
    qreal advance(const platform::Font &, const QString &text) const override { return 10.0 * text.size(); }
    platform::FontMetrics metrics(const platform::Font &) const override { return {16, 4, 20}; }
};

// The tangential gauge on the display line (100, 100)-(300, 100) of a 400 x 300 display.
std::unique_ptr<CAnnoTangentialAngle> gauge(QPoint a, QPoint b)
{
    auto t = std::make_unique<CAnnoTangentialAngle>();
    t->CopyPoints({QPoint(a.x(), 300 - a.y()), QPoint(b.x(), 300 - b.y())});
    return t;
}

} // namespace

TEST(TangentialAngle, TheProtractorAboutTheLinesMiddle)
{
    // M (200, 100), r 100: the scale's radii 80 to 96 (major), 84 to 92, 86 to 90.
    const platform::Rect area(0, 0, 400, 300);
    const TenByTwenty measurer;
    platform::RecordingGraphics g(&measurer);
    auto t = gauge({100, 100}, {300, 100});
    ASSERT_TRUE(t->Draw(g, area, area));
    const auto lines = g.ofKind(platform::Primitive::Kind::Line);
    std::vector<platform::Primitive> major, half, fine;
    bool reference = false;
    for (const platform::Primitive &p : lines) {
        const QColor c = p.pen->color;
        if (p.pen->dashStyle == platform::DashStyle::Dash) {
            reference = QLineF(p.points[0], QPointF(50, 100)).length() < 1e-3
                && QLineF(p.points[1], QPointF(350, 100)).length() < 1e-3;
        } else if (c == QColor(255, 0, 0)) {
            major.push_back(p);
        } else if (c == QColor(255, 255, 0)) {
            half.push_back(p);
        } else if (QLineF(p.points[0], p.points[1]).length() < 5) {
            fine.push_back(p);
        }
    }
    EXPECT_TRUE(reference);
    ASSERT_EQ(major.size(), 19u);
    EXPECT_EQ(half.size(), 18u);
    EXPECT_EQ(fine.size(), 144u);
    const auto expectLine = [](const platform::Primitive &p, QPointF a, QPointF b) {
        EXPECT_NEAR(p.points[0].x(), a.x(), 1e-3);
        EXPECT_NEAR(p.points[0].y(), a.y(), 1e-3);
        EXPECT_NEAR(p.points[1].x(), b.x(), 1e-3);
        EXPECT_NEAR(p.points[1].y(), b.y(), 1e-3);
    };
    expectLine(major[0], {200, 20}, {200, 4});
    expectLine(major[9], {280, 100}, {296, 100});
    expectLine(major[18], {200, 180}, {200, 196});
    const auto radius = [](QPointF p) { return QLineF(p, QPointF(200, 100)).length(); };
    for (const platform::Primitive &p : half) {
        EXPECT_NEAR(radius(p.points[0]), 84, 1e-3);
        EXPECT_NEAR(radius(p.points[1]), 92, 1e-3);
    }
    for (const platform::Primitive &p : fine) {
        EXPECT_NEAR(radius(p.points[0]), 86, 1e-3);
        EXPECT_NEAR(radius(p.points[1]), 90, 1e-3);
    }
    // 17 labels, 10 to 90 and back, of which every other shows: 30 x 20 each, 10 degrees apart
    // about 120 pixels out, neighbours would meet. "90.0°" measures 50 x 20, so s = 25: the 90
    // label is centred 25 pixels from (296, 100) towards 10 degrees, (320.62, 104.34).
    const auto texts = g.ofKind(platform::Primitive::Kind::Text);
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0].text, QString::fromUtf8("10°"));
    EXPECT_EQ(texts[1].text, QString::fromUtf8("30°"));
    EXPECT_EQ(texts[4].text, QString::fromUtf8("90°"));
    EXPECT_EQ(texts[8].text, QString::fromUtf8("10°"));
    EXPECT_NEAR(texts[4].layout.bounds.center().x(), 320.62, 0.01);
    EXPECT_NEAR(texts[4].layout.bounds.center().y(), 104.34, 0.01);

    // A quarter turned image: the reference line upright.
    t->UpdateRotateState(true);
    ASSERT_EQ(t->GetRotateState(), 4);
    platform::RecordingGraphics turned(&measurer);
    t->Draw(turned, area, area);
    EXPECT_TRUE(hasLine(turned, {200, -50}, {200, 250}));

    // Coincident ends: nothing that is not a number.
    auto point = gauge({100, 100}, {100, 100});
    platform::RecordingGraphics none(&measurer);
    point->Draw(none, area, area);
    for (const platform::Primitive &p : none.primitives())
        for (const QPointF &q : p.points)
            EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()));
}

TEST(TangentialAngle, NumbersNeverMeet)
{
    // A gauge of half length r about (600, 600): its numbers stand 1.2 r out, 10 degrees apart.
    // Long, all but the 90, which would hide the end's handle; shorter, fewer, the 10s among them.
    const platform::Rect area(0, 0, 1200, 1200);
    for (const int r : {400, 100, 40, 10}) {
        SCOPED_TRACE(r);
        CAnnoTangentialAngle t;
        t.CopyPoints({QPoint(600 - r, 600), QPoint(600 + r, 600)});
        EXPECT_EQ(labelclearance::faultsOf(t, area, area).join('\n').toStdString(), "");
        platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
        ASSERT_TRUE(t.Draw(g, area, area));
        const QStringList texts = g.texts();
        EXPECT_TRUE(texts.isEmpty() || texts.contains(QString::fromUtf8("10°"))) << texts.join('|').toStdString();
        EXPECT_EQ(texts.size() == 16, r == 400) << texts.join('|').toStdString();
    }
}

TEST(TangentialAngle, CompletenessAndRecord)
{
    EXPECT_FALSE(gauge({100, 100}, {105, 103})->IsComplete());
    EXPECT_TRUE(gauge({100, 100}, {106, 103})->IsComplete());
    Board board(kWidth, kHeight, kTangential, 2);
    board.Clicks({{100, 200}, {300, 200}});
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    const QString record = board.Completed()->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("708|0|")));
    EXPECT_TRUE(record.endsWith(QStringLiteral("|2|60|Segoe UI|16777215|2|16777215|100|200|300|200|")));
    CAnnoTangentialAngle back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
}

// --- 806 ---

TEST(TibialSesamoidPosition, TheTemplateAlongTheLine)
{
    // d = 90: s = 10, step 15; the centres shifted by 10, 5, 2.5 on one side, the same on the
    // other; the extensions a fifth of the line, 18 pixels.
    CAnnoTibialSesamoidPosition t;
    t.BuildSesamoidTemplate({0, 0}, {90, 0});
    const std::vector<QPointF> centres = {{0, 10}, {15, 5}, {30, 2.5}, {45, 0}, {60, -2.5}, {75, -5}, {90, -10}};
    ASSERT_EQ(t.CircleCentres().size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(t.StationPoints()[i].x(), 15.0 * i, 1e-4);
        EXPECT_NEAR(t.StationPoints()[i].y(), 0, 1e-4);
        EXPECT_NEAR(t.CircleCentres()[i].x(), centres[i].x(), 1e-4);
        EXPECT_NEAR(t.CircleCentres()[i].y(), centres[i].y(), 1e-4);
        EXPECT_NEAR(t.CircleRects()[i].width(), 10, 1e-4);
    }
    platform::RecordingGraphics g;
    t.DrawReferenceLine(g, {0, 0}, {90, 0});
    EXPECT_TRUE(hasLine(g, {0, 0}, {-18, 0}));
    EXPECT_TRUE(hasLine(g, {90, 0}, {108, 0}));

    t.SetRatioInPercentage(5);
    EXPECT_EQ(t.GetRatioInPercentage(), 10);
    t.SetRatioInPercentage(500);
    EXPECT_EQ(t.GetRatioInPercentage(), 200);
    t.SetSpaceInPixel(50);
    EXPECT_EQ(t.GetSpaceInPixel(), 50);
}

TEST(TibialSesamoidPosition, RecordsKeepTheirValuesAndPaintInBoundedTime)
{
    Board board(kWidth, kHeight, kSesamoid, 2);
    board.Clicks({{100, 200}, {190, 200}});
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    const QString record = board.Completed()->ToString();
    EXPECT_TRUE(record.contains(QStringLiteral("|16777215|2|16777215|100|5|100|200|190|200|")));
    for (const char *values : {"-5|-5", "1000000000|1000000000", "100|-5", "-5|1000000000"}) {
        SCOPED_TRACE(values);
        const QString text
            = QStringLiteral("806|0|1.000000|admin|2|60|Segoe UI|0|2|0|%1|100|200|190|200|").arg(QLatin1String(values));
        CAnnoContainer c;
        c.LoadAnnotations(text + QLatin1Char(';'));
        ASSERT_EQ(c.GetAnnotationCount(), 1);
        EXPECT_EQ(c.SaveAnnotations(), text + QLatin1Char(';'));
        QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
        QPainter painter(&canvas);
        platform::QPainterGraphics g(painter);
        const platform::Rect area(0, 0, kWidth, kHeight);
        EXPECT_TRUE(c.GetAnnotation(0)->Draw(g, area, area));
    }
}
