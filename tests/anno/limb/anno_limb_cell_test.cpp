// The limb tools in a real image cell: the user selects a tool and clicks, without moving the
// pointer between clicks, on landmarks found in the rendered image; the labels are read from
// what the annotations draw.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTemporaryDir>
#include <QTest>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "limb_test_image.h"
#include "model/instance.h"
#include "platform/recording_graphics.h"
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
            clickWithoutMove(cell, at.at(grey));
        ASSERT_EQ(annotationsOf(window)->GetAnnotationCount(), 1);
        EXPECT_EQ(labels(window), QStringList {QString::fromUtf8(row.text)});
        // The label point lies where the label was shown, inside the view.
        const CAnno *a = annotationsOf(window)->GetAnnotation(0);
        const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        const QPoint label = annogeometry::ImageToScreenPoint(a->GetPoint(8)->x(), a->GetPoint(8)->y(),
                                                              s.imageArea, s.imageRect);
        EXPECT_TRUE(s.imageArea.contains(label));
    }
}
