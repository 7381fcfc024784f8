// Each value of a figure of several parts stands by the part it measures: a Norberg angle's two
// values, each at its own hip, in whatever cell the figure is shown. Drawn in a cell as large as
// the viewer gives one image, then shown in the cells of a 4 x 4 image layout of a 1024 x 700
// screen (with the thumbnails, and without), on an image of non-square pixels.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QLineF>
#include <QTemporaryDir>
// std
#include <vector>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/general/anno_norberg_angle.h"
#include "application/annotation_families.h"
#include "general_cell_support.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"

using namespace generalcell;

namespace {

class ValuesByTheirPart : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }
};

} // namespace

TEST_F(ValuesByTheirPart, EachNorbergAngleStandsByItsOwnHipInASmallCell)
{
    RecordingCursor cursor;
    QTemporaryDir dir;
    // 128 x 128 pixels, rows 0.6 mm and columns 0.3 mm apart.
    const QString image = writeImage(dir.filePath("hips.dcm"), 128, 128, "0.6\\0.3");
    // Each head's three outline points, then its rim (image pixels), as a user clicks them.
    const std::vector<std::vector<QPoint>> figures = {
        {{4, 41}, {39, 41}, {22, 23}, {7, 60}, {88, 46}, {121, 46}, {104, 30}, {124, 52}},
        {{6, 58}, {48, 58}, {27, 79}, {10, 42}, {63, 58}, {103, 58}, {83, 78}, {88, 36}},
        {{3, 69}, {41, 69}, {22, 88}, {11, 51}, {51, 69}, {87, 69}, {69, 87}, {75, 50}},
        {{3, 62}, {47, 62}, {25, 84}, {12, 42}, {72, 62}, {100, 62}, {86, 76}, {92, 47}},
        {{-3, 57}, {41, 57}, {19, 79}, {0, 42}, {83, 57}, {105, 57}, {94, 68}, {104, 48}},
    };
    // The cell of one image at 1x1, then those of a 4 x 4 layout at 1024 x 700.
    const QSize drawnIn(1024, 250);
    const QSize cells[] = {{255, 62}, {255, 105}};
    int shown = 0;
    for (size_t f = 0; f < figures.size(); ++f) {
        SCOPED_TRACE(f);
        Viewer v;
        ASSERT_TRUE(v.open(image, drawnIn));
        v.place(89, {});
        for (const QPoint p : figures[f]) {
            QTest::mouseMove(v.window.cell()->Surface(), v.screenOf(p) + QPoint(7, 5));
            QTest::mouseMove(v.window.cell()->Surface(), v.screenOf(p));
            QTest::mouseClick(v.window.cell()->Surface(), Qt::LeftButton, {}, v.screenOf(p));
        }
        v.window.cell()->SelectTool(0, QString());
        ASSERT_EQ(v.container->GetAnnotationCount(), 1);
        auto *norberg = dynamic_cast<CAnnoNorbergAngle *>(v.last());
        ASSERT_TRUE(norberg);
        const QString record = norberg->ToString();
        for (const QSize cell : cells) {
            SCOPED_TRACE(QStringLiteral("%1 x %2").arg(cell.width()).arg(cell.height()).toStdString());
            v.window.resize(cell);
            QCoreApplication::processEvents();
            platform::RecordingGraphics drawn(&platform::QtTextMeasurer::instance());
            v.window.cell()->PaintLayers(drawn);
            // Each head's centre on the screen: the middle of its outline's first two points, which
            // the clicks put on a diameter.
            const std::vector<QPoint> points = norberg->GetPoints();
            const QPointF heads[2] = {QPointF(v.screenOf(points[0]) + v.screenOf(points[1])) / 2,
                                      QPointF(v.screenOf(points[4]) + v.screenOf(points[5])) / 2};
            double first = 0, second = 0;
            ASSERT_TRUE(norberg->ComputeAngles(v.status().imageArea, v.status().imageRect, &first, &second));
            const QString texts[2] = {CAnnoAngle::AngleText(first), CAnnoAngle::AngleText(second)};
            ASSERT_NE(texts[0], texts[1]) << "the values would not tell the hips apart";
            for (int k = 0; k < 2; ++k) {
                for (const platform::Primitive &p : drawn.primitives()) {
                    if (p.kind != platform::Primitive::Kind::Text || p.text != texts[k])
                        continue;
                    ++shown;
                    const QPointF at = p.layout.bounds.center();
                    EXPECT_LT(QLineF(at, heads[k]).length(), QLineF(at, heads[1 - k]).length())
                        << texts[k].toStdString() << " of hip " << k + 1 << " at (" << at.x() << ", " << at.y()
                        << "), the heads at (" << heads[0].x() << ", " << heads[0].y() << ") and (" << heads[1].x()
                        << ", " << heads[1].y() << ")";
                }
            }
            EXPECT_EQ(norberg->ToString(), record) << "a paint wrote the record";
        }
    }
    EXPECT_GE(shown, 12) << "too few values shown to tell";
}
