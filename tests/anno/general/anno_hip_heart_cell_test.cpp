// The hip scores, the heart score and the ratios in a real cell on 1200 x 700 images with the
// spacings of the hand-worked tables, each tool chosen through the cell's style item and placed
// by clicks without a move between them: the values are those of the tables, and every label
// and panel point, which came with a click and no preview paint, lies inside the image, its
// label or row off the points, the measured lines and the other labels, in its panel.

// std
#include <algorithm>
// Qt
#include <QTemporaryDir>
// Local
#include "anno/general/anno_cardio_thoracic_ratio.h"
#include "anno/general/anno_distraction_index.h"
#include "general_cell_support.h"
#include "label_clearance.h"
#include "platform/recording_graphics.h"
#include "queued_calls.h"

using namespace generalcell;

namespace {

const QChar kDegree(0x00B0);

// The texts as given to the surface (line breaks as written), sorted.
QStringList sortedTexts(const platform::RecordingGraphics &g)
{
    QStringList out;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Text))
        out << p.text;
    out.sort();
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The window whose cell shows a 1200 x 700 image at zoom 1.
const QSize kWindow(1208, 820);

} // namespace

TEST(HipHeartCell, EveryToolThroughTheCell)
{
    const QString degrees = QStringLiteral("101.5") + kDegree;
    const struct {
        const char *spacing;
        int styleItem;
        std::vector<QPoint> clicks;
        QStringList texts;
    } rows[] = {
        // Norberg angle (style item 89) on rows 0.5 mm and columns 0.25 mm apart.
        {"0.5\\0.25",
         89,
         {{150, 300}, {250, 300}, {200, 350}, {184, 358}, {450, 300}, {550, 300}, {500, 350}, {516, 358}},
         {degrees, degrees}},
        // Percent coverage (90) at 0.2 mm, then with columns 0.5 mm and rows 0.25 mm apart.
        {"0.2\\0.2",
         90,
         {{150, 300}, {250, 300}, {200, 350}, {180, 370}, {450, 300}, {550, 300}, {500, 350}, {520, 370}},
         {"20.00 mm", "14.00 mm", "70.00 %", "20.00 mm", "14.00 mm", "70.00 %"}},
        {"0.25\\0.5",
         90,
         {{150, 300}, {250, 300}, {200, 350}, {180, 370}, {450, 300}, {550, 300}, {500, 350}, {520, 370}},
         {"62.50 mm", "41.25 mm", "66.00 %", "62.50 mm", "41.25 mm", "66.00 %"}},
        // Distraction index (91).
        {"0.2\\0.2",
         91,
         {{150, 300}, {250, 300}, {200, 350}, {152, 308}, {272, 308}, {212, 368}},
         {"Difference : 2.88 mm", "Radius : 10.00 mm", "Distraction Index : 0.29"}},
        // Vertebral heart score (92) with the style's five vertebrae.
        {"0.2\\0.2",
         92,
         {{100, 600}, {600, 600}, {150, 300}, {700, 300}, {400, 100}, {400, 500}},
         {"Average Vertebra : 20.00 mm", "Vertebral Heart Score : 9.50"}},
        // Cardiothoracic ratio (49), three-point (48) and four-point (47) ratios.
        {"0.2\\0.2",
         49,
         {{300, 100}, {300, 500}, {100, 300}, {600, 300}, {50, 250}, {1050, 250}},
         {" C: 100.00 mm\r\n T: 200.00 mm\r\n R: 50.00 %"}},
        // The same ratio with the width measured 20 px under the image's top edge: no room for
        // its label above the pointer.
        {"0.2\\0.2",
         49,
         {{300, 300}, {300, 690}, {100, 500}, {600, 500}, {50, 680}, {1050, 680}},
         {" C: 100.00 mm\r\n T: 200.00 mm\r\n R: 50.00 %"}},
        {"0.2\\0.2", 48, {{100, 100}, {250, 100}, {600, 100}}, {"30.00 mm (30.00 %)", "70.00 mm (70.00 %)"}},
        {"0.2\\0.2", 47, {{100, 100}, {350, 100}, {100, 300}, {1100, 300}}, {"50.00 mm", "200.00 mm", "25.00 %"}},
        // Without a spacing, pixel counts.
        {nullptr, 48, {{100, 100}, {250, 100}, {600, 100}}, {"150 pt (30.00 %)", "350 pt (70.00 %)"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.styleItem);
        SCOPED_TRACE(r.spacing ? r.spacing : "none");
        QTemporaryDir dir;
        Viewer v;
        ASSERT_TRUE(v.open(writeImage(dir.filePath("hips.dcm"), 1200, 700, r.spacing), kWindow));
        ASSERT_EQ(v.status().imageArea.width(), v.status().imageRect.width());
        v.window.cell()->SelectTool(r.styleItem, QString());
        for (const QPoint p : r.clicks)
            QTest::mouseClick(v.window.cell()->Surface(), Qt::LeftButton, {}, v.screenOf(p));
        ASSERT_EQ(v.container->GetAnnotationCount(), 1);
        platform::RecordingGraphics g;
        v.container->Draw(g, v.status().imageArea, v.status().imageRect);
        const auto *di = dynamic_cast<const CAnnoDistractionIndex *>(v.last());
        // The panel's rows come as one text.
        EXPECT_EQ(di ? sorted(di->GetRows()) : sortedTexts(g), sorted(r.texts));

        // The clicks land where they were given, and the points the class adds (labels, the
        // panel) inside the image, none at its corner.
        const std::vector<QPoint> &points = v.last()->GetPoints();
        ASSERT_GT(points.size(), r.clicks.size());
        for (const QPoint p : r.clicks)
            EXPECT_NE(std::find(points.begin(), points.end(), p), points.end()) << p.x() << "," << p.y();
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_TRUE(QRect(1, 1, 1198, 698).contains(points[i]))
                << i << ": " << points[i].x() << "," << points[i].y();
        }
        // Every label and row clear of the points, the figure's strokes and the other labels,
        // and inside its panel. The percent coverage's labels still stand where the tool has
        // always put them, over its circles: for it the straight lines only.
        const auto faults = r.styleItem == 90 ? labelclearance::faultsOffItsLines : labelclearance::faultsOffItsStrokes;
        EXPECT_EQ(faults(*v.last(), v.status().imageArea, v.status().imageRect).join(QLatin1Char('\n')).toStdString(),
                  "");
        if (r.styleItem == 89) {
            // The labels beside their angles, apart from one another.
            EXPECT_GT((points[8] - points[9]).manhattanLength(), 60);
            for (int i = 0; i < 8; ++i)
                EXPECT_GT((points[8] - points[size_t(i)]).manhattanLength(), 10) << i;
        }
        if (di) {
            // The whole panel lies in the image.
            ASSERT_EQ(di->RowRects.size(), 3u);
            for (const platform::Rect &row : di->RowRects)
                EXPECT_TRUE(v.status().imageArea.toQRect().contains(row.toQRect()));
        }
    }
}

TEST(HipHeartCell, CardioThoracicRatioOnATurnedImage)
{
    QTemporaryDir dir;
    Viewer v;
    ASSERT_TRUE(v.open(writeImage(dir.filePath("chest.dcm"), 1200, 700, "0.2\\0.2"), kWindow));
    CUIInstanceBase *cell = v.window.cell();
    v.place(49, {{300, 100}, {300, 500}, {100, 300}, {600, 300}, {50, 250}, {1050, 250}});
    ASSERT_EQ(v.container->GetAnnotationCount(), 1);
    const QString text = QStringLiteral(" C: 100.00 mm\r\n T: 200.00 mm\r\n R: 50.00 %");

    // A quarter turn to the right: the same ratio, the parity flipped. The window then takes
    // the turned image's shape so that the 700 x 1200 image shows at zoom 1 again.
    ASSERT_EQ(cell->ApplyImageOperation(20), 1);
    v.window.resize(708, 1320);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.window.size() == QSize(708, 1320); }, 10000));
    ASSERT_TRUE(testdata::runQueuedCalls());
    ASSERT_EQ(cell->ApplyImageOperation(15), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.status().imageRect.width() == v.status().imageArea.width(); }, 10000));
    {
        platform::RecordingGraphics g;
        v.container->Draw(g, v.status().imageArea, v.status().imageRect);
        EXPECT_EQ(sortedTexts(g), QStringList {text});
        EXPECT_EQ(v.last()->ToString().section(u'|', 10, 10), "1");
    }

    // A level midline on the turned image; a border click beside it (above and below) is
    // taken. Borders 100 px off the midline each (40 mm), the width 600 px (120 mm).
    v.place(49, {{100, 900}, {600, 900}, {300, 800}, {300, 1000}, {50, 1100}, {650, 1100}});
    ASSERT_EQ(v.container->GetAnnotationCount(), 2);
    auto *ctr = dynamic_cast<CAnnoCardioThoracicRatio *>(v.last());
    ASSERT_TRUE(ctr);
    EXPECT_EQ(ctr->GetPoints()[2], QPoint(300, 800));
    EXPECT_EQ(ctr->GetPoints()[3], QPoint(300, 1000));
    platform::RecordingGraphics g;
    v.container->Draw(g, v.status().imageArea, v.status().imageRect);
    EXPECT_TRUE(sortedTexts(g).contains(QStringLiteral(" C: 40.00 mm\r\n T: 120.00 mm\r\n R: 33.33 %")))
        << sortedTexts(g).join(" / ").toStdString();
    EXPECT_TRUE(QRect(1, 1, 698, 1198).contains(ctr->GetPoints()[6]));
    // The ratio placed on the turned image starts off its points and lines.
    EXPECT_EQ(labelclearance::faultsOffItsStrokes(*ctr, v.status().imageArea, v.status().imageRect)
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              "");
    v.window.update();
    shoot(v.window, "hip-heart-cell-turned.png");
}
