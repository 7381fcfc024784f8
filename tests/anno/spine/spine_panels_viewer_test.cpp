// The spine result panels in the viewer: a sagittal alignment and a spine analysis placed by
// their ribbon commands and clicks read in the default style, row by row, and the spine
// analysis's panel comes beside the vertebrae, not over a placed point or a vertebra's label;
// the sagittal alignment's panel leaves every vertebra of the spine free.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/spine/anno_sagittal_spine_alignment_analysis.h"
#include "anno/spine/anno_spine_analysis.h"
#include "app/process_objects.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "label_clearance.h"
#include "panel_contrast.h"
#include "sagittal_test_support.h"
#include "spine_test_support.h"
#include "spine_viewer_host.h"
#include "view/cell/ui_instance_base.h"

TEST(SpinePanelsInTheViewer, RowsReadAndTheAnalysisPanelLeavesTheVertebraeFree)
{
    QTemporaryDir folder;
    const QStringList files
        = {spinetest::makeImage(folder.path(), 640, 800, QStringLiteral("0.5\\0.5"), QStringLiteral("sagittal.dcm")),
           spinetest::makeImage(folder.path(), 512, 512, QStringLiteral("0.5\\0.5"), QStringLiteral("analysis.dcm"))};
    const ProcessObjectsScope processObjects;
    CAnnoContainer::SetFirstVertebraChooser(
        [](QWidget *, const CAnnoContainer::FirstVertebraRequest &) { return std::optional<int>(8); });
    _USER_PARAM_ config;
    spinetest::ViewerHost host(&config);
    ASSERT_TRUE(host.open(files));
    EXPECT_TRUE(host.frame()->onCommand(14525));
    const std::vector<QPoint> &p = sagittaltest::FixturePoints();
    host.clicks(files[0], std::vector<QPoint>(p.begin(), p.begin() + 14));
    // Three vertebrae, small and close together, as a spine shows at fit zoom.
    EXPECT_TRUE(host.frame()->onCommand(14500));
    host.clicks(files[1],
                {{200, 300},
                 {240, 300},
                 {200, 280},
                 {240, 280},
                 {200, 272},
                 {240, 270},
                 {200, 252},
                 {240, 250},
                 {200, 242},
                 {240, 240},
                 {200, 222},
                 {240, 220}});
    host.doubleClick(files[1], {240, 220});
    CAnnoContainer::SetFirstVertebraChooser({});
    ASSERT_EQ(host.annotationsOf(files[0])->GetAnnotationCount(), 1);
    ASSERT_EQ(host.annotationsOf(files[1])->GetAnnotationCount(), 1);

    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        CUIInstanceBase *cell = host.cellOf(file);
        cell->Redraw(0);
        const QImage shot = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
            shot.save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR"))
                          .filePath(QFileInfo(file).completeBaseName() + QStringLiteral("-panel.png")));
        auto *panel = dynamic_cast<CAnnoResultPanelUtils *>(host.annotationsOf(file)->GetAnnotation(0));
        ASSERT_TRUE(panel);
        ASSERT_FALSE(panel->RowRects.empty());
        // The rows the cell shows (a tall panel reaches past a short cell).
        int read = 0;
        for (const platform::Rect &row : panel->RowRects) {
            const QRect r = row.toQRect().adjusted(3, 0, -3, 0);
            if (row.width() <= 8 || !shot.rect().contains(r))
                continue;
            ++read;
            EXPECT_GE(panelcontrast::rowTextContrast(shot, r), 4.5) << row.left << "," << row.top;
        }
        EXPECT_GE(read, 5);
    }
    // The sagittal alignment's rows inside their box, clear of its points.
    const CUIInstanceDisplayStatus &s0 = host.cellOf(files[0])->GetDisplayStatus();
    EXPECT_EQ(labelclearance::faultsOfAllOffTheirStrokes(*host.annotationsOf(files[0]), s0.imageArea, s0.imageRect), "");

    // The sagittal alignment's panel (its box reaches 10 pixels past the rows) stands beside
    // the spine: no vertebra's outline under it, whether the outlines are shown or not.
    auto *sagittal
        = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(host.annotationsOf(files[0])->GetAnnotation(0));
    ASSERT_TRUE(sagittal);
    const CUIInstanceDisplayStatus &t = host.cellOf(files[0])->GetDisplayStatus();
    const QRectF panel = QRectF(sagittal->PanelRect.toQRect()).adjusted(-10, -10, 10, 10);
    int outlines = 0;
    for (const auto &box : sagittal->Boxes()) {
        if (!box)
            continue;
        ++outlines;
        QPolygonF corners;
        for (const QPointF c : *box)
            corners << annogeometry::MapImageToScreenF(c, t.imageArea, t.imageRect);
        EXPECT_FALSE(panel.intersects(corners.boundingRect()))
            << corners.boundingRect().x() << "," << corners.boundingRect().y() << " under the panel at " << panel.x()
            << "," << panel.y() << " " << panel.width() << "x" << panel.height();
    }
    EXPECT_EQ(outlines, 22);

    // The analysis's panel (its box reaches 10 pixels past the rows) holds none of the points.
    auto *analysis = dynamic_cast<CAnnoSpineAnalysis *>(host.annotationsOf(files[1])->GetAnnotation(0));
    ASSERT_TRUE(analysis);
    const CUIInstanceDisplayStatus &s = host.cellOf(files[1])->GetDisplayStatus();
    const QRect box = analysis->PanelRect.toQRect().adjusted(-10, -10, 10, 10);
    ASSERT_FALSE(box.isEmpty());
    for (const QPoint point : analysis->GetPoints()) {
        const QPoint at = annogeometry::ImageToScreenPoint(point.x(), point.y(), s.imageArea, s.imageRect);
        EXPECT_FALSE(box.contains(at)) << point.x() << "," << point.y();
    }
}
