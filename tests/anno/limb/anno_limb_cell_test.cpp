// The limb tools in a real image cell: the user selects a tool and clicks, without moving the
// pointer between clicks, on landmarks found in the rendered image; the labels are read from
// what the annotations draw.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTemporaryDir>
#include <QTest>
// std
#include <algorithm>
#include <string>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "label_clearance.h"
#include "limb_test_image.h"
#include "model/instance.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "view/cell/cell_test_support.h"
#include "view/cell/cell_user.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

namespace {

CAnnoContainer *annotationsOf(PlaceholderWindow &window)
{
    return dynamic_cast<CAnnoContainer *>(window.cell()->GetInstance()->GetAnnoContainer());
}

QStringList labels(PlaceholderWindow &window)
{
    platform::RecordingGraphics g;
    const CUIInstanceDisplayStatus &s = window.cell()->GetDisplayStatus();
    annotationsOf(window)->Draw(g, s.imageArea, s.imageRect);
    return g.texts();
}

// What covers what among the labels and panels the annotations draw: empty when all are clear.
std::string labelFaults(PlaceholderWindow &window)
{
    const CUIInstanceDisplayStatus &s = window.cell()->GetDisplayStatus();
    return labelclearance::faultsOfAllOffTheirStrokes(*annotationsOf(window), s.imageArea, s.imageRect);
}

// Press and release with no move before: the release paints nothing first.
void clickWithoutMove(QWidget *cell, QPoint at)
{
    QTest::mousePress(cell, Qt::LeftButton, {}, at);
    QTest::mouseRelease(cell, Qt::LeftButton, {}, at);
}

// The eight landmarks of the two-axis example (columns and rows of the image).
const std::vector<QPoint> kAxes = {{180, 400}, {220, 400}, {180, 250}, {220, 250},
                                   {380, 420}, {420, 380}, {280, 320}, {320, 280}};
const std::vector<int> kGreys = {40, 70, 100, 130, 160, 190, 220, 250};

} // namespace

TEST(AxisAngle, PlacedInACellWithClicksAtTheLandmarks)
{
    // The rows are the image flipped upside down, which keeps every angle: 45 degrees on square
    // pixels, atan(2) = 63.4 degrees with 0.5 mm columns and 0.25 mm rows.
    const struct {
        const char *spacing, *text;
    } rows[] = {{"0.25\\0.5", "63.4°"}, {"0.5\\0.5", "45.0°"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.spacing);
        QTemporaryDir folder;
        const QString path = limbtest::MarkerImage(folder.path(), QStringLiteral("axes.dcm"), 512, 512,
                                                   QString::fromLatin1(row.spacing), kAxes, kGreys);
        ASSERT_FALSE(path.isEmpty());
        PlaceholderWindow window;
        window.resize(520, 520); // the image at zoom 1 in the cell's 4-pixel margin
        ASSERT_TRUE(window.open(path));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        CUIInstanceBase *cell = window.cell();
        const QImage shot = window.grab().toImage();
        const std::map<int, QPoint> at = limbtest::FindMarkers(shot, cell->mapTo(&window, QPoint(0, 0)), kGreys);
        ASSERT_EQ(at.size(), kGreys.size());
        cell->SelectTool(40, QString()); // the axis angle of two axes
        for (int grey : kGreys)
            clickWithoutMove(cell->Surface(), at.at(grey));
        ASSERT_EQ(annotationsOf(window)->GetAnnotationCount(), 1);
        EXPECT_EQ(labels(window), QStringList {QString::fromUtf8(row.text)});
        EXPECT_EQ(labelFaults(window), "");
        // The label point lies where the label was shown, inside the view.
        const CAnno *a = annotationsOf(window)->GetAnnotation(0);
        const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        const QPoint label = annogeometry::ImageToScreenPoint(a->GetPoint(8)->x(), a->GetPoint(8)->y(),
                                                              s.imageArea, s.imageRect);
        EXPECT_TRUE(s.imageArea.contains(label));
    }
}

namespace {

// A 512 x 512 image without markers shown at zoom 1 in a 520 x 520 window (the cell's margin is
// 4 pixels), so that cell points and image points map exactly.
struct ZoomOneCell {
    QTemporaryDir folder;
    PlaceholderWindow window;
    bool ok = false;
    explicit ZoomOneCell(const QString &spacing, int width = 512, int height = 512)
    {
        const QString path
            = limbtest::MarkerImage(folder.path(), QStringLiteral("plain.dcm"), width, height, spacing, {}, {});
        window.resize(width + 8, height + 8);
        ok = !path.isEmpty() && window.open(path);
        if (ok) {
            window.show();
            ok = QTest::qWaitForWindowExposed(&window);
        }
    }
    CUIInstanceBase *cell() { return window.cell(); }
    QPoint screen(QPoint image)
    {
        const CUIInstanceDisplayStatus &s = cell()->GetDisplayStatus();
        return annogeometry::ImageToScreenPoint(image.x(), image.y(), s.imageArea, s.imageRect);
    }
    void clicks(const std::vector<QPoint> &image)
    {
        for (const QPoint p : image)
            clickWithoutMove(cell()->Surface(), screen(p));
    }
};

// A tool by its cell code, the clicks that place it (image points) and the labels it shows.
struct ToolCase {
    int code;
    std::vector<QPoint> clicks;
    QStringList texts;
};

// Each tool placed alone on a plain 512 x 512 image at zoom 1: its labels, clear of its points
// and of one another.
void placeEach(const std::vector<ToolCase> &rows)
{
    for (const ToolCase &row : rows) {
        SCOPED_TRACE(row.code);
        ZoomOneCell shown {QString()};
        ASSERT_TRUE(shown.ok);
        shown.cell()->SelectTool(row.code, QString());
        shown.clicks(row.clicks);
        ASSERT_EQ(annotationsOf(shown.window)->GetAnnotationCount(), 1);
        EXPECT_EQ(labels(shown.window), row.texts);
        EXPECT_EQ(labelFaults(shown.window), "");
    }
}

} // namespace

TEST(AcetabularAngle, EveryHipToolPlacedInACell)
{
    // Cell codes of the tools and the examples of the hip tests; 702's display example moved
    // into the image (y up by 300 keeps every angle).
    const std::vector<ToolCase> rows = {
        {67, {{100, 200}, {400, 200}, {480, 240}, {20, 250}}, {QStringLiteral("26.6°"), QStringLiteral("32.0°")}},
        {74,
         {{100, 200}, {400, 200}, {250, 100}, {150, 300}, {330, 140}, {400, 240}},
         {QStringLiteral("63.4°"), QStringLiteral("55.0°")}},
        {70,
         {{100, 300}, {500, 300}, {200, 240}, {400, 250}},
         {QStringLiteral("60 pt"), QStringLiteral("50 pt"), QStringLiteral("- 10 pt")}},
        {72,
         {{100, 200}, {500, 200}, {150, 300}, {200, 350}, {250, 300}, {200, 250}, {400, 230}},
         {QStringLiteral("50 pt"), QStringLiteral("30 pt"), QStringLiteral("- 20 pt")}},
        {69,
         {{0, 400},
          {200, 400},
          {20, 440},
          {50, 470},
          {80, 440},
          {90, 480},
          {120, 440},
          {150, 470},
          {180, 440},
          {170, 480}},
         {QStringLiteral("45.0°"), QStringLiteral("26.6°")}},
    };
    placeEach(rows);
}

TEST(FootAngles, EveryFootAndShaftToolPlacedInACell)
{
    // Cell codes and the examples of the axis tests: two axes 45 degrees apart; a shaft axis
    // with a line across its head; two axes with the point of the metaphyseal angle.
    const std::vector<QPoint> twoAxes
        = {{180, 400}, {220, 400}, {180, 250}, {220, 250}, {380, 420}, {420, 380}, {280, 320}, {320, 280}};
    const std::vector<QPoint> shaft = {{180, 300}, {220, 300}, {180, 100}, {220, 100}, {50, 250}, {150, 350}};
    const std::vector<ToolCase> rows = {
        {77, twoAxes, {QStringLiteral("45.0°")}},
        {78, twoAxes, {QStringLiteral("45.0°")}},
        {79, twoAxes, {QStringLiteral("45.0°")}},
        {80, shaft, {QStringLiteral("45.0°")}},
        {81, shaft, {QStringLiteral("45.0°")}},
        {73, shaft, {QStringLiteral("135.0°")}},
        {85,
         {{90, 120}, {110, 80}, {290, 220}, {310, 180}, {250, 100}, {300, 100}, {300, 120}},
         {QStringLiteral("36.9°")}},
    };
    placeEach(rows);
}

TEST(AcetabularAngle, ThePointerGoesToTheMirroredSideOfTheCell)
{
    celltest::CursorScope cursor;
    // Each case in a cell of its own, its client area at (50, 80) of the desktop.
    const auto placedCell = [](ZoomOneCell &shown) {
        if (!shown.ok)
            return false;
        shown.window.move(shown.window.pos() + QPoint(50, 80) - shown.cell()->mapToGlobal(QPoint(0, 0)));
        return QTest::qWaitFor([&] { return shown.cell()->mapToGlobal(QPoint(0, 0)) == QPoint(50, 80); }, 2000);
    };
    const auto place = [&](ZoomOneCell &shown, int code, std::vector<QPoint> cellPoints) {
        cursor.cursor.moves.clear();
        shown.cell()->SelectTool(code, QString());
        for (const QPoint p : cellPoints)
            clickWithoutMove(shown.cell()->Surface(), p);
        return annotationsOf(shown.window)->GetCurrent();
    };
    // 700 and 703 after the third click: x 100 + 400 - 480 = 20 in the cell, 70 on the desktop,
    // at the height of the click.
    for (const int code : {67, 70}) {
        SCOPED_TRACE(code);
        ZoomOneCell shown {QString()};
        ASSERT_TRUE(placedCell(shown));
        const CAnno *placing = place(shown, code, {{100, 300}, {400, 300}, {480, 260}});
        ASSERT_FALSE(cursor.cursor.moves.empty());
        EXPECT_EQ(cursor.cursor.moves.back(), QPoint(70, 260 + 80));
        ASSERT_NE(placing, nullptr);
        EXPECT_EQ(placing->GetPointCount(), 4);
    }
    {
        // 705 after the sixth click, from its first landmark.
        ZoomOneCell shown {QString()};
        ASSERT_TRUE(placedCell(shown));
        place(shown, 72, {{100, 300}, {500, 300}, {150, 200}, {200, 150}, {250, 200}, {180, 250}});
        ASSERT_FALSE(cursor.cursor.moves.empty());
        EXPECT_EQ(cursor.cursor.moves.back(), QPoint(100 + 500 - 180 + 50, 250 + 80));
    }
    {
        // The option off: nothing moves, the label points still come.
        ZoomOneCell shown {QString()};
        ASSERT_TRUE(placedCell(shown));
        annotationsOf(shown.window)->GetViewData().MoveCursor = false;
        const CAnno *placing = place(shown, 67, {{100, 300}, {400, 300}, {480, 260}});
        EXPECT_TRUE(cursor.cursor.moves.empty());
        ASSERT_NE(placing, nullptr);
        EXPECT_EQ(placing->GetPointCount(), 4);
    }
    {
        // The cell hidden: nothing moves.
        ZoomOneCell shown {QString()};
        ASSERT_TRUE(placedCell(shown));
        CAnnoContainer *annotations = annotationsOf(shown.window);
        shown.cell()->SelectTool(67, QString());
        cursor.cursor.moves.clear();
        const CUIInstanceDisplayStatus s = shown.cell()->GetDisplayStatus();
        shown.window.hide();
        for (const QPoint p : {QPoint(100, 300), QPoint(400, 300), QPoint(480, 260)}) {
            annotations->OnLButtonDown({0, p, s.imageArea, s.imageRect, shown.cell()});
            annotations->OnLButtonUp({0, p, s.imageArea, s.imageRect, shown.cell()});
        }
        EXPECT_TRUE(cursor.cursor.moves.empty());
        ASSERT_NE(annotations->GetCurrent(), nullptr);
        EXPECT_EQ(annotations->GetCurrent()->GetPointCount(), 4);
    }
}

TEST(PelvisAnalysis, PlacedInACellWithTheTemplates)
{
    // The pelvis example's seventeen landmarks (the transverse line ending at x 500 to stay in
    // the image), then the sesamoid template and the tangential protractor.
    ZoomOneCell shown {QString()};
    ASSERT_TRUE(shown.ok);
    shown.cell()->SelectTool(68, QString());
    shown.clicks({{100, 300}, {500, 300}, {150, 420}, {220, 360}, {450, 410}, {380, 365}, {300, 250}, {330, 262},
                  {80, 150}, {500, 150}, {200, 180}, {420, 175}, {130, 200}, {190, 215}, {480, 210}, {420, 222},
                  {260, 100}});
    CAnnoContainer *annotations = annotationsOf(shown.window);
    ASSERT_EQ(annotations->GetAnnotationCount(), 1);
    EXPECT_EQ(annotations->GetAnnotation(0)->GetPointCount(), 27);
    const QStringList pelvis = labels(shown.window);
    for (const char *text : {"60 pt", "45 pt", "30 pt", "100 pt", "120 pt", "PI", "AS", " 15", " EX", " IN"})
        EXPECT_TRUE(pelvis.contains(QString::fromLatin1(text))) << text;
    shown.cell()->SelectTool(82, QString());
    shown.clicks({{100, 60}, {190, 60}});
    shown.cell()->SelectTool(75, QString());
    shown.clicks({{300, 60}, {400, 60}});
    ASSERT_EQ(annotations->GetAnnotationCount(), 3);
    EXPECT_EQ(annotations->GetAnnotation(1)->GetType(), 806);
    EXPECT_EQ(annotations->GetAnnotation(2)->GetType(), 708);
    // Of the protractor's 17 numbers, 100 pixels long, the five that stand apart join the pelvis
    // texts: 10, 50, 90, 50, 10.
    EXPECT_EQ(labels(shown.window).size(), pelvis.size() + 5);
}

namespace {

// The pelvis example's seventeen landmarks (image points of a 512 x 512 image).
const std::vector<QPoint> kPelvisLandmarks
    = {{100, 300}, {500, 300}, {150, 420}, {220, 360}, {450, 410}, {380, 365}, {300, 250}, {330, 262}, {80, 150},
       {500, 150}, {200, 180}, {420, 175}, {130, 200}, {190, 215}, {480, 210}, {420, 222}, {260, 100}};

// What covers a handle, a solid line of its own figure or another text among the pelvis labels.
std::string pelvisFaults(PlaceholderWindow &window)
{
    const CUIInstanceDisplayStatus &s = window.cell()->GetDisplayStatus();
    return labelclearance::faultsOfAllOffTheirStrokes(*annotationsOf(window), s.imageArea, s.imageRect);
}

} // namespace

TEST(PelvisAnalysis, ItsTextsStandClearOfItsFigureAndOfOneAnother)
{
    // The example at zoom 1 and shown whole in a smaller cell; a narrow pelvis, the example
    // squeezed to a third of its width and half its height about (290, 260), every text
    // crowded among the landmarks. In a cell of 322 pixels a listing finds no room off every
    // solid line: it stays off the handles and the other texts.
    std::vector<QPoint> narrow;
    for (const QPoint p : kPelvisLandmarks)
        narrow.emplace_back(290 + (p.x() - 290) / 3, 260 + (p.y() - 260) / 2);
    const struct {
        const char *name;
        int cell;
        const std::vector<QPoint> &landmarks;
        bool offTheLines;
    } rows[] = {{"zoom 1", 520, kPelvisLandmarks, true},
                {"fit", 408, kPelvisLandmarks, true},
                {"narrow", 520, narrow, true},
                {"small", 330, kPelvisLandmarks, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ZoomOneCell shown {QString()};
        ASSERT_TRUE(shown.ok);
        shown.window.resize(row.cell, row.cell);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return shown.cell()->GetDisplayStatus().imageArea.width() == std::min(512, row.cell - 8); }, 5000));
        shown.cell()->SelectTool(68, QString());
        shown.clicks(row.landmarks);
        ASSERT_EQ(annotationsOf(shown.window)->GetAnnotationCount(), 1);
        EXPECT_EQ(row.offTheLines ? pelvisFaults(shown.window) : labelFaults(shown.window), "");
    }
}

TEST(PodiatryAnalysis, TheAnalysesPlacedInACell)
{
    // The examples of the analysis tests on an 800 x 1000 image at zoom 1, row labels off.
    const auto axis = [](QPoint m1, QPoint m2) {
        return std::vector<QPoint> {m1 - QPoint(20, 0), m1 + QPoint(20, 0), m2 - QPoint(20, 0), m2 + QPoint(20, 0)};
    };
    std::vector<QPoint> foot;
    for (const auto &part : {axis({300, 800}, {295, 720}), axis({290, 680}, {265, 580}),
                             std::vector<QPoint> {{240, 525}, {255, 560}, {290, 545}}, axis({265, 500}, {300, 300}),
                             std::vector<QPoint> {{280, 280}, {325, 290}}, axis({320, 250}, {310, 150}),
                             std::vector<QPoint> {{330, 200}}, axis({400, 520}, {400, 300}),
                             std::vector<QPoint> {{430, 560}, {480, 300}, {470, 180}, {300, 120}}})
        foot.insert(foot.end(), part.begin(), part.end());
    const struct {
        int code;
        std::vector<QPoint> clicks;
        QString last;
    } rows[] = {
        {76, foot, QString::fromUtf8("10.5°\n24.0°\n15.6°\n 9.9°\n101.9°\n92.6°\n17.4°\n27.3°")},
        {86,
         {{275, 900}, {300, 925}, {325, 900}, {372, 905}, {262, 503}, {342, 497}, {264, 487}, {344, 491}, {290, 102},
          {340, 98}},
         QString::fromUtf8(" 7.2°\n411 pt\n389 pt\n825 pt\n5 pt\n178.7° (181.3°)\n 1.3°")},
        {84,
         {{275, 900}, {300, 925}, {325, 900}, {250, 500}, {350, 500}, {280, 100}, {330, 100}, {340, 450}, {240, 450}},
         QString::fromUtf8(" 4.3°")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code);
        ZoomOneCell shown {QString(), 800, 1000};
        ASSERT_TRUE(shown.ok);
        annotationsOf(shown.window)->GetViewData().ShowLabels = false;
        shown.cell()->SelectTool(row.code, QString());
        shown.clicks(row.clicks);
        ASSERT_EQ(annotationsOf(shown.window)->GetAnnotationCount(), 1);
        // A panel draws its rows one by one, last of all.
        const QStringList texts = labels(shown.window);
        const qsizetype n = row.last.count(QLatin1Char('\n')) + 1;
        ASSERT_GE(texts.size(), n);
        EXPECT_EQ(texts.mid(texts.size() - n).join(QLatin1Char('\n')), row.last);
        // Every row inside its panel, clear of the points.
        EXPECT_EQ(labelFaults(shown.window), "");
    }
}

TEST(PodiatryAnalysis, ThePanelOnItsOwnLeavesItsLinesFree)
{
    // The example of the analysis tests on an 800 x 1000 image shrunk to half in its cell, as
    // the viewer fits a foot: 100 pixels beside the first point the panel lay over the axes,
    // which run across the whole cell.
    const auto axis = [](QPoint m1, QPoint m2) {
        return std::vector<QPoint> {m1 - QPoint(20, 0), m1 + QPoint(20, 0), m2 - QPoint(20, 0), m2 + QPoint(20, 0)};
    };
    std::vector<QPoint> foot;
    for (const auto &part :
         {axis({300, 800}, {295, 720}), axis({290, 680}, {265, 580}),
          std::vector<QPoint> {{240, 525}, {255, 560}, {290, 545}}, axis({265, 500}, {300, 300}),
          std::vector<QPoint> {{280, 280}, {325, 290}}, axis({320, 250}, {310, 150}), std::vector<QPoint> {{330, 200}},
          axis({400, 520}, {400, 300}), std::vector<QPoint> {{430, 560}, {480, 300}, {470, 180}, {300, 120}}})
        foot.insert(foot.end(), part.begin(), part.end());
    ZoomOneCell shown {QString(), 800, 1000};
    ASSERT_TRUE(shown.ok);
    shown.window.resize(408, 508);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.cell()->GetDisplayStatus().imageArea.width() < 500; }, 5000));
    shown.cell()->SelectTool(76, QString());
    shown.clicks(foot);
    ASSERT_EQ(annotationsOf(shown.window)->GetAnnotationCount(), 1);
    EXPECT_EQ(labelFaults(shown.window), "");
    platform::RecordingGraphics drawn(&platform::QtTextMeasurer::instance());
    const CUIInstanceDisplayStatus &s = shown.cell()->GetDisplayStatus();
    annotationsOf(shown.window)->GetAnnotation(0)->Draw(drawn, s.imageArea, s.imageRect);
    const labelclearance::Drawn read = labelclearance::read(drawn.primitives());
    ASSERT_EQ(read.panels.size(), 1u);
    const QRectF panel = read.panels.front();
    int lines = 0;
    for (const platform::Primitive &p : drawn.ofKind(platform::Primitive::Kind::Line)) {
        if (p.points.size() != 2 || p.pen->startCap == platform::LineCap::Round)
            continue; // the rows' halos
        ++lines;
        const QLineF l(p.points[0], p.points[1]);
        const bool crosses = panel.contains(l.p1()) || panel.contains(l.p2())
            || l.intersects(QLineF(panel.topLeft(), panel.bottomRight()), nullptr) == QLineF::BoundedIntersection
            || l.intersects(QLineF(panel.topRight(), panel.bottomLeft()), nullptr) == QLineF::BoundedIntersection;
        EXPECT_FALSE(crosses) << l.x1() << "," << l.y1() << " " << l.x2() << "," << l.y2() << " under the panel at "
                              << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height();
    }
    EXPECT_GE(lines, 5);
}
