// The general tools as the viewer's frame runs them: chosen by their ribbon commands and placed
// with the mouse on a cell of the main viewer window. The free-draw shutter comes back from its
// record outlined closed; the lasso follows the edge of a bright disc between its press and
// release; the distraction index's panel reads; the Norberg angle's and the heart score's
// automatic labels stand beside what they measure at fit zoom, never over a placed point, a
// measured line or one another.

// Qt
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_note_registration.h"
#include "anno/general/anno_distraction_index.h"
#include "anno/general/anno_norberg_angle.h"
#include "anno/general/anno_vertebral_heart_score.h"
#include "app/process_objects.h"
#include "general_cell_support.h"
#include "general_restart_support.h"
#include "label_clearance.h"
#include "panel_contrast.h"

using namespace generalrestart;

namespace {

CAnnoContainer *annotationsOf(Viewer &host, const QString &file)
{
    return dynamic_cast<CAnnoContainer *>(host.instanceOf(file)->GetAnnoContainer());
}

QPoint screenOf(CUIInstanceBase *cell, QPoint image)
{
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    return annogeometry::ImageToScreenPoint(image.x(), image.y(), s.imageArea, s.imageRect);
}

// A drag with the button held through the points (image), as the window system sends it: a
// move event for each, the queued paints run between them.
void drag(CUIInstanceBase *cell, const std::vector<QPoint> &image)
{
    QWidget *surface = cell->Surface();
    QTest::mouseMove(surface, screenOf(cell, image.front()));
    QTest::mousePress(surface, Qt::LeftButton, {}, screenOf(cell, image.front()));
    QApplication::processEvents();
    for (const QPoint p : image) {
        const QPointF at(screenOf(cell, p));
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(surface, &move);
        QApplication::processEvents();
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, screenOf(cell, image.back()));
    EXPECT_TRUE(testdata::runQueuedCalls());
}

QImage shotOf(CUIInstanceBase *cell, const char *name)
{
    cell->Redraw(0);
    const QImage shot = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        shot.save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(QString::fromLatin1(name)));
    return shot;
}

} // namespace

TEST(FamilyToolsInTheViewer, AFreeDrawShutterComesBackOutlinedClosed)
{
    QTemporaryDir folder;
    const QString file = generalcell::writeImage(folder.filePath(QStringLiteral("shutter.dcm")), 512, 512, "0.5\\0.5");
    // The shutters are the note family's.
    static const bool notes = [] {
        RegisterNoteAnnotations();
        return true;
    }();
    ASSERT_TRUE(notes);
    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    Viewer host(&config);
    ASSERT_TRUE(host.open({file}));
    CUIInstanceBase *cell = host.cellOf(file);
    ASSERT_TRUE(host.window()->GetSubFrame(0)->onCommand(15495));
    // Three sides of a square; the fourth is the gap from the last point back to the first.
    std::vector<QPoint> stroke;
    for (int i = 0; i <= 20; ++i)
        stroke.emplace_back(100, 100 + 15 * i);
    for (int i = 1; i <= 20; ++i)
        stroke.emplace_back(100 + 15 * i, 400);
    for (int i = 1; i <= 20; ++i)
        stroke.emplace_back(400, 400 - 15 * i);
    drag(cell, stroke);
    CAnnoContainer *annotations = annotationsOf(host, file);
    ASSERT_EQ(annotations->GetShutterCount(), 1) << annotations->GetAnnotationCount() << " mode "
                                                 << host.window()->GetSubFrame(0)->GetMouseMode() << " current "
                                                 << (annotations->GetCurrent() ? annotations->GetCurrent()->GetPointCount() : -1);

    // Closed and opened again: read from its record.
    CAnnoContainer reopened;
    reopened.LoadShutters(annotations->SaveShutters());
    ASSERT_EQ(reopened.GetShutterCount(), 1);
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    platform::RecordingGraphics g;
    reopened.Draw(g, s.imageArea, s.imageRect);
    const auto outlines = g.ofKind(platform::Primitive::Kind::GdiLines);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_GE(outlines[0].points.size(), 4);
    EXPECT_EQ(outlines[0].points.front(), outlines[0].points.back());
}

TEST(FamilyToolsInTheViewer, TheLassoFollowsABrightDiscBetweenPressAndRelease)
{
    // Off the image's middle, so that an outline upside down would not meet the edge.
    constexpr int kX = 200, kRow = 170, kRadius = 90, kSize = 512;
    QTemporaryDir folder;
    const QString file
        = generalcell::writeImageOf(folder.filePath(QStringLiteral("disc.dcm")), kSize, kSize, "0.5\\0.5",
                                    [](int x, int row) {
                                        return uint8_t(std::hypot(x - kX, row - kRow) <= kRadius ? 220 : 30);
                                    });
    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    Viewer host(&config);
    ASSERT_TRUE(host.open({file}));
    CUIInstanceBase *cell = host.cellOf(file);
    ASSERT_TRUE(host.window()->GetSubFrame(0)->onCommand(17440));
    // The pointer runs round a quarter of the disc's edge, counter-clockwise from its right
    // (image y runs up, rows down).
    const auto imageOf
        = [](double x, double row) { return QPoint(int(std::lround(x)), kSize - 1 - int(std::lround(row))); };
    std::vector<QPoint> edge;
    for (int degrees = 0; degrees <= 90; degrees += 3) {
        const double t = degrees * M_PI / 180;
        edge.push_back(imageOf(kX + kRadius * std::cos(t), kRow - kRadius * std::sin(t)));
    }
    drag(cell, edge);
    CAnnoContainer *annotations = annotationsOf(host, file);
    ASSERT_TRUE(generalcell::lassoReleased(annotations));
    ASSERT_EQ(annotations->GetAnnotationCount(), 1);
    const std::vector<QPoint> &outline = annotations->GetAnnotation(0)->GetPoints();
    ASSERT_GE(outline.size(), 10u);
    for (const QPoint p : outline)
        EXPECT_NEAR(std::hypot(p.x() - kX, (kSize - 1 - p.y()) - kRow), kRadius, 2) << p.x() << "," << p.y();
    // It starts on the edge nearest the press and reaches the release; from there it
    // closes along the edge back to its start.
    EXPECT_LE((outline.front() - edge.front()).manhattanLength(), 100);
    const auto nearRelease = std::min_element(outline.begin(), outline.end(), [&](QPoint a, QPoint b) {
        return (a - edge.back()).manhattanLength() < (b - edge.back()).manhattanLength();
    });
    EXPECT_LE((*nearRelease - edge.back()).manhattanLength(), 8);
    shotOf(cell, "lasso-disc.png");
}

TEST(FamilyToolsInTheViewer, HipAndHeartLabelsStandBesideWhatTheyMeasure)
{
    QTemporaryDir folder;
    const QStringList files
        = {generalcell::writeImage(folder.filePath(QStringLiteral("hips.dcm")), 1200, 800, "0.2\\0.2"),
           generalcell::writeImage(folder.filePath(QStringLiteral("chest.dcm")), 1200, 900, "0.2\\0.2")};
    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    Viewer host(&config);
    ASSERT_TRUE(host.open(files));
    const QString &hips = files[0], &chest = files[1];
    // At fit zoom: heads of 50 px radius 300 px apart, rims above them.
    host.place(hips, 17000,
               {{150, 300}, {250, 300}, {200, 350}, {184, 358}, {450, 300}, {550, 300}, {500, 350}, {516, 358}});
    // A distraction index of its own clicks: three on the head, three on the acetabulum.
    host.place(hips, 17013, {{150, 560}, {250, 560}, {200, 610}, {152, 568}, {272, 568}, {212, 628}});
    // A heart score on a short reference line.
    host.place(chest, 17020, {{100, 600}, {220, 600}, {150, 300}, {700, 300}, {400, 100}, {400, 500}});
    ASSERT_EQ(annotationsOf(host, hips)->GetAnnotationCount(), 2);
    ASSERT_EQ(annotationsOf(host, chest)->GetAnnotationCount(), 1);
    host.window()->update();
    ASSERT_TRUE(testdata::runQueuedCalls());

    CUIInstanceBase *hipCell = host.cellOf(hips);
    const QImage hipShot = shotOf(hipCell, "hip-labels.png");
    // From what each one draws: no label or row over one of its handles or measured lines, over
    // another label, or out of its panel.
    for (const QString &file : files) {
        const CUIInstanceDisplayStatus &s = host.cellOf(file)->GetDisplayStatus();
        for (int i = 0; i < annotationsOf(host, file)->GetAnnotationCount(); ++i) {
            CAnno &annotation = *annotationsOf(host, file)->GetAnnotation(i);
            EXPECT_EQ(labelclearance::faultsOffItsStrokes(annotation, s.imageArea, s.imageRect)
                          .join(QLatin1Char('\n'))
                          .toStdString(),
                      "")
                << annotation.GetType();
        }
    }
    CAnnoNorbergAngle *norberg = nullptr;
    for (int i = 0; i < 2; ++i)
        if (auto *found = dynamic_cast<CAnnoNorbergAngle *>(annotationsOf(host, hips)->GetAnnotation(i)))
            norberg = found;
    ASSERT_TRUE(norberg);
    const QRect first = norberg->GetLabelRect(0).toQRect(), second = norberg->GetLabelRect(1).toQRect();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_FALSE(first.intersects(second));
    for (int i = 0; i < 8; ++i) {
        const QPoint at = screenOf(hipCell, norberg->GetPoints()[size_t(i)]);
        EXPECT_FALSE(first.contains(at)) << i;
        EXPECT_FALSE(second.contains(at)) << i;
    }
    CAnnoDistractionIndex *distraction = nullptr;
    for (int i = 0; i < 2; ++i)
        if (auto *found = dynamic_cast<CAnnoDistractionIndex *>(annotationsOf(host, hips)->GetAnnotation(i)))
            distraction = found;
    ASSERT_TRUE(distraction) << annotationsOf(host, hips)->SaveAnnotations().toStdString();
    ASSERT_FALSE(distraction->RowRects.empty());
    for (const platform::Rect &row : distraction->RowRects)
        if (row.width() > 8) {
            EXPECT_GE(panelcontrast::rowTextContrast(hipShot, row.toQRect().adjusted(3, 0, -3, 0)), 4.5)
                << row.left << "," << row.top << " " << row.width() << "x" << row.height() << " in " << hipShot.width() << "x" << hipShot.height();
        }

    CUIInstanceBase *chestCell = host.cellOf(chest);
    shotOf(chestCell, "heart-labels.png");
    auto *heart = dynamic_cast<CAnnoVertebralHeartScore *>(annotationsOf(host, chest)->GetAnnotation(0));
    ASSERT_TRUE(heart);
    const QRect average = heart->GetLabelRect(0).toQRect();
    ASSERT_FALSE(average.isEmpty());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(average.contains(screenOf(chestCell, heart->GetPoints()[size_t(i)]))) << i;
    // Nor over the reference line's start.
    const QPoint v0 = screenOf(chestCell, heart->GetPoints()[0]), v1 = screenOf(chestCell, heart->GetPoints()[1]);
    for (int k = 0; k <= 10; ++k)
        EXPECT_FALSE(average.contains(v0 + (v1 - v0) * k / 40)) << k;
}

TEST(FamilyToolsInTheViewer, NorbergLabelsNearTheImageEdgeStayOnItOffTheFigure)
{
    QTemporaryDir folder;
    const QString hips = generalcell::writeImage(folder.filePath(QStringLiteral("hips.dcm")), 1200, 800, "0.2\\0.2");
    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    Viewer host(&config);
    ASSERT_TRUE(host.open({hips}));
    // At fit zoom, placed with the pointer moving between the clicks: heads of 40 px radius just
    // under the image's top edge (image y runs up), the rims above them, so that the labels'
    // first way out of the angles leaves the image.
    host.placeMoving(hips, 17000,
                     {{110, 740}, {190, 740}, {150, 780}, {140, 792}, {410, 740}, {490, 740}, {450, 780}, {460, 792}});
    CAnnoContainer *annotations = annotationsOf(host, hips);
    ASSERT_EQ(annotations->GetAnnotationCount(), 1);
    auto *norberg = dynamic_cast<CAnnoNorbergAngle *>(annotations->GetAnnotation(0));
    ASSERT_TRUE(norberg);
    CUIInstanceBase *cell = host.cellOf(hips);
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    EXPECT_EQ(labelclearance::faultsOffItsStrokes(*norberg, s.imageArea, s.imageRect)
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              "");
    // Both on the image, near the angle each one gives.
    const QRectF shown = QRectF(screenOf(cell, {0, 0}), screenOf(cell, {1200, 800})).normalized();
    for (int i = 0; i < 2; ++i) {
        const QRectF label(norberg->GetLabelRect(i).toQRect());
        EXPECT_TRUE(shown.contains(label)) << i;
        const QPointF centre = screenOf(cell, i == 0 ? QPoint(150, 740) : QPoint(450, 740));
        EXPECT_LT(QLineF(label.center(), centre).length(), 150) << i;
    }
    shotOf(cell, "norberg-top-edge.png");
}
