// The six general line and level tools in a real cell, each chosen through the cell's style
// item and placed by clicks without a move between them, on a 600 x 400 image whose rows lie
// 0.5 mm and columns 0.25 mm apart: the values are the millimetre-space ones, and every label
// lands inside the image.

// Local
#include "anno/general/anno_circle.h"
#include "anno/general/anno_horizontal_level.h"
#include "anno/general/anno_middle_angle.h"
#include "frames/viewer/viewer_annotation_notices.h"
#include "general_cell_support.h"
#include "label_clearance.h"
#include "platform/recording_graphics.h"
#include "view/cell/anno_property_data.h"
// Qt
#include <QTemporaryDir>

using namespace generalcell;

namespace {

const QChar kDegree(0x00B0);

} // namespace

TEST(LinesLevelsCell, AllSixOnNonSquarePixels)
{
    QTemporaryDir dir;
    Viewer v;
    // 608 x 520: the cell's 600-pixel-wide area shows the image at zoom 1.
    ASSERT_TRUE(v.open(writeImage(dir.filePath("lines.dcm"), 600, 400, "0.5\\0.25"), QSize(608, 520)));
    ASSERT_EQ(v.status().imageArea.width(), v.status().imageRect.width());
    RecordingCursor cursor;
    int ended = 0;
    CViewerAnnotationNotices notices(&v.window, [&ended](CUIInstanceBase *) { ++ended; });
    notices.SetKeepingTools({300, 353});

    // Circle (style item 23) through (150, 150), (250, 150), (200, 200): 100 px across; 5 mm
    // rings step 40 image px at 0.25 mm columns, so 40 ... 200: five rings.
    v.window.cell()->SelectTool(23, QString());
    v.container->GetPropertyData().SpacingInMM = 5;
    v.place(23, {{150, 150}, {250, 150}, {200, 200}});
    ASSERT_EQ(v.container->GetAnnotationCount(), 1);
    EXPECT_EQ(v.last()->GetType(), CAnno::AnnoCircle);
    notices.OnAnnotationCompleted(v.window.cell(), v.last()->Id());
    EXPECT_EQ(ended, 1); // the circle ends its tool

    // Extended line (30): the default keep list keeps its tool for the next line.
    v.place(30, {{100, 300}, {300, 350}});
    ASSERT_EQ(v.container->GetAnnotationCount(), 2);
    notices.OnAnnotationCompleted(v.window.cell(), v.last()->Id());
    EXPECT_EQ(ended, 1);

    // Horizontal level (45): 100 x 50 image px are 25 x 25 mm.
    v.place(45, {{100, 100}, {200, 150}});
    // Vertical level (46): 30 x 200 px are 7.5 x 100 mm, 4.29 degrees off the vertical.
    v.place(46, {{400, 100}, {430, 300}});
    // Height difference (44): 60 rows of 0.5 mm.
    v.place(44, {{100, 200}, {300, 260}});
    // Orthogonal angles (34, 35): 50 x 100 px lean 14.04 degrees in mm; 100 x 50 px are
    // 25 x 25 mm, the perpendicular 45 degrees off the vertical reference.
    v.place(34, {{450, 100}, {500, 200}});
    v.place(35, {{300, 250}, {400, 300}});
    // Middle angle (43): the third click 100 px right and 100 up of the middle's ray.
    const std::size_t before = cursor.moves.size();
    v.window.cell()->SelectTool(43, QString());
    QTest::mouseClick(v.window.cell()->Surface(), Qt::LeftButton, {}, v.screenOf({100, 100}));
    QTest::mouseClick(v.window.cell()->Surface(), Qt::LeftButton, {}, v.screenOf({300, 100}));
    // After the second click the pointer goes to the middle of the first line, carried to the
    // desktop by the cell's own position.
    ASSERT_EQ(cursor.moves.size(), before + 1);
    const QPoint a = v.screenOf({100, 100}), b = v.screenOf({300, 100});
    EXPECT_EQ(cursor.moves.back(), v.window.cell()->mapToGlobal(QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2)));
    QTest::mouseClick(v.window.cell()->Surface(), Qt::LeftButton, {}, v.screenOf({300, 200}));
    ASSERT_EQ(v.container->GetAnnotationCount(), 8);

    platform::RecordingGraphics g;
    v.container->Draw(g, v.status().imageArea, v.status().imageRect);
    const QStringList texts = g.texts();
    const auto has = [&](const QString &text) { return texts.contains(text); };
    EXPECT_TRUE(has(QStringLiteral("45.0") + kDegree + "\n25.00 mm")) << texts.join(" / ").toStdString();
    EXPECT_TRUE(has(QStringLiteral("4.2") + kDegree + "\n7.50 mm")) << texts.join(" / ").toStdString();
    EXPECT_TRUE(has(QStringLiteral("30.00 mm"))) << texts.join(" / ").toStdString();
    EXPECT_TRUE(has(QStringLiteral("14.0") + kDegree)) << texts.join(" / ").toStdString();
    EXPECT_TRUE(has(QStringLiteral("45.0") + kDegree)) << texts.join(" / ").toStdString();
    EXPECT_TRUE(has(QStringLiteral("63.4") + kDegree)) << texts.join(" / ").toStdString();
    int rings = 0;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Ellipse))
        rings += p.pen && p.pen->dashStyle == platform::DashStyle::Dot && p.pen->color.alpha() == 128;
    EXPECT_EQ(rings, 5);

    // Every label point, which came with a click and no preview paint, lies in the image.
    const QRect image(0, 0, 600, 400);
    const struct {
        int index, point;
    } labels[] = {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 3}};
    for (const auto &l : labels) {
        const QPoint p = v.container->GetAnnotation(l.index)->GetPoints()[size_t(l.point)];
        EXPECT_TRUE(image.contains(p)) << l.index << ": " << p.x() << "," << p.y();
    }
    EXPECT_EQ(labelclearance::faultsOfAllOffTheirStrokes(*v.container, v.status().imageArea, v.status().imageRect), "");
    v.window.update();
    shoot(v.window, "lines-levels-cell.png");

    // With the view's cursor option off the pointer stays where the user left it.
    v.container->GetViewData().MoveCursor = false;
    v.place(43, {{100, 300}, {300, 300}});
    EXPECT_EQ(cursor.moves.size(), before + 1);
    v.container->GetViewData().MoveCursor = true;
    QTest::mouseClick(v.window.cell()->Surface(), Qt::LeftButton, {}, v.screenOf({300, 380}));
    EXPECT_EQ(v.container->GetAnnotationCount(), 9);
}
