// The bone fragments across a restart: one process opens a ramp and a step-edge image in the
// viewer, lifts a line, ellipse, polygon and free-draw fragment from the ramp by their ribbon
// commands (the ellipse moved by its rim and turned, the line moved to the left) and a lasso
// along the step's edge, and quits; a fresh process opening the same files shows the same
// outlines, angles and sides, and paints the same pictures.

// Qt
#include <QTemporaryDir>
// Local
#include "anno/general/anno_fragment_free.h"
#include "anno/general/anno_fragment_line.h"
#include "anno/general/anno_fragment_shapes.h"
#include "app/process_objects.h"
#include "general_cell_support.h"
#include "general_restart_support.h"

using namespace generalrestart;

namespace {

CAnnoContainer *annotationsOf(Viewer &host, const QString &file)
{
    return dynamic_cast<CAnnoContainer *>(host.instanceOf(file)->GetAnnoContainer());
}

QPoint screenIn(Viewer &host, const QString &file, QPoint image)
{
    const CUIInstanceDisplayStatus &s = host.cellOf(file)->GetDisplayStatus();
    return annogeometry::ImageToScreenPoint(image.x(), image.y(), s.imageArea, s.imageRect);
}

// The painted cell of each file, deselected so that no frame or handle shows.
QList<QImage> pictures(Viewer &host, const QStringList &files)
{
    QList<QImage> out;
    for (const QString &file : files) {
        annotationsOf(host, file)->DeselectAll();
        CUIInstanceBase *cell = host.cellOf(file);
        cell->repaint();
        out << cell->GetFrameImage().copy();
    }
    return out;
}

} // namespace

TEST(FragmentRestartChild, LiftAndQuit)
{
    RestartChild child(kReviewVariable);
    if (!child.running())
        GTEST_SKIP() << "run by FragmentRestart";
    const QStringList files = childFiles();
    ASSERT_EQ(files.size(), 2);
    const QString &ramp = files[0], &step = files[1];
    _USER_PARAM_ &config = child.config();
    QString described;
    QList<QImage> painted;
    {
        Viewer host(&config);
        host.setReviewSaver(child.reviewSaver());
        ASSERT_TRUE(host.open(files));
        CAnnoContainer *annotations = annotationsOf(host, ramp);
        CUIInstanceBase *cell = host.cellOf(ramp);

        // A line cut moved to the left.
        host.place(ramp, 17400, {{60, 350}, {260, 350}});
        ASSERT_EQ(annotations->GetAnnotationCount(), 1);
        auto *line = dynamic_cast<CAnnoFragmentLine *>(annotations->GetAnnotation(0));
        ASSERT_TRUE(line);
        line->MoveToLeft();

        // An ellipse moved by its rim and turned.
        host.place(ramp, 17410, {{100, 100}, {220, 200}});
        ASSERT_EQ(annotations->GetAnnotationCount(), 2);
        auto *ellipse = dynamic_cast<CAnnoFragmentEllipse *>(annotations->GetAnnotation(1));
        ASSERT_TRUE(ellipse);
        cell->repaint();
        cell->SelectTool(0, QString());
        const QPoint rim = screenIn(host, ramp, {100, 150});
        const QPoint to = screenIn(host, ramp, {180, 130});
        QTest::mouseMove(cell->Surface(), rim);
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, rim);
        QTest::mouseMove(cell->Surface(), (rim + to) / 2);
        QTest::mouseMove(cell->Surface(), to);
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, to);
        EXPECT_NE(ellipse->GetBaseOutline()[0], ellipse->GetSourceOutline()[0]);
        ellipse->SetAngle(35);

        // A polygon ended by a double-click, and a free-draw stroke.
        host.place(ramp, 17420, {{350, 100}, {500, 120}, {450, 250}});
        host.doubleClickAt(ramp, {450, 250});
        ASSERT_EQ(annotations->GetAnnotationCount(), 3);
        host.place(ramp, 17430, {});
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screenIn(host, ramp, {320, 300}));
        for (const QPoint p : {QPoint(400, 280), QPoint(480, 320), QPoint(450, 380), QPoint(340, 370)})
            QTest::mouseMove(cell->Surface(), screenIn(host, ramp, p));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screenIn(host, ramp, {325, 305}));
        ASSERT_EQ(annotations->GetAnnotationCount(), 4);
        ASSERT_TRUE(testdata::runQueuedCalls()); // the completed stroke ends its tool

        // A lasso along the step's edge.
        CUIInstanceBase *stepCell = host.cellOf(step);
        host.place(step, 17440, {});
        QTest::mousePress(stepCell->Surface(), Qt::LeftButton, {}, screenIn(host, step, {320, 100}));
        for (const QPoint p : {QPoint(320, 200), QPoint(320, 300), QPoint(420, 330), QPoint(500, 200)}) {
            QTest::mouseMove(stepCell->Surface(), screenIn(host, step, p));
            stepCell->repaint();
        }
        QTest::mouseRelease(stepCell->Surface(), Qt::LeftButton, {}, screenIn(host, step, {500, 200}));
        ASSERT_TRUE(generalcell::lassoReleased(annotationsOf(host, step)));
        EXPECT_EQ(annotationsOf(host, step)->GetAnnotationCount(), 1);

        painted = pictures(host, files);
        described = host.describe(files);
    }
    EXPECT_TRUE(described.contains(QStringLiteral("|35.000000|"))) << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("22.5") + QChar(0x00B0))) << described.toStdString();
    ASSERT_TRUE(child.leave(described));
    for (int i = 0; i < painted.size(); ++i)
        ASSERT_TRUE(painted[i].save(child.reviewFile() + QStringLiteral(".cell%1.png").arg(i)));
}

TEST(FragmentRestart, AFreshProcessShowsTheSame)
{
    QTemporaryDir folder;
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    const QStringList files
        = {generalcell::writeImage(folder.filePath(QStringLiteral("ramp.dcm")), 600, 400, "0.2\\0.2"),
           generalcell::writeImageOf(folder.filePath(QStringLiteral("step.dcm")), 600, 400, "0.2\\0.2",
                                     [](int x, int y) { return uint8_t(x < 300 + y / 8 ? 40 : 190); })};
    const std::optional<QString> before = runChild("FragmentRestartChild.*", reviewFile, files);
    ASSERT_TRUE(before);

    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    Viewer host(&config);
    ASSERT_TRUE(host.open(files));
    // The pictures first: the records must not change by being painted.
    const QList<QImage> now = pictures(host, files);
    EXPECT_EQ(host.describe(files), *before);
    // Nor is an image's record changed in the review table by the opening and the paints.
    EXPECT_FALSE(host.window()->CollectReviewStates(false));
    for (int i = 0; i < now.size(); ++i) {
        const QImage then(reviewFile + QStringLiteral(".cell%1.png").arg(i));
        ASSERT_EQ(then.size(), now[i].size());
        // Inside the cell's frame, whose colour tells the active cell.
        int differing = 0;
        for (int y = 4; y < then.height() - 4; ++y)
            for (int x = 4; x < then.width() - 4; ++x)
                differing += std::abs(qGray(then.pixel(x, y)) - qGray(now[i].pixel(x, y))) > 2;
        EXPECT_EQ(differing, 0) << "cell " << i;
    }
    saveScreenshot(host.window(), "fragment-restart.png");
}
