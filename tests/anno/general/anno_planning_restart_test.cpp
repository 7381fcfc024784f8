// The stifle surgery plans across a restart: one process opens a knee and a stifle image in the
// viewer, plans a plateau levelling osteotomy (turned by a post-TPA of 5, unlocked from the
// centre, its saw size locked, the plateau in red and the axis in green) and a tuberosity
// advancement (its fragment moved) by their ribbon commands and clicks, and quits; a fresh
// process opening the same files shows the same flags, colours, angles and moved fragment, and
// paints the same pictures.

// Qt
#include <QTemporaryDir>
// Local
#include "anno/general/anno_tibial_plateau_leveling_osteotomy.h"
#include "anno/general/anno_tibial_tuberosity_advancement.h"
#include "app/process_objects.h"
#include "general_cell_support.h"
#include "general_restart_support.h"

using namespace generalrestart;

namespace {

CAnnoContainer *annotationsOf(Viewer &host, const QString &file)
{
    return dynamic_cast<CAnnoContainer *>(host.instanceOf(file)->GetAnnoContainer());
}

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

TEST(PlanningRestartChild, PlanAndQuit)
{
    RestartChild child(kReviewVariable);
    if (!child.running())
        GTEST_SKIP() << "run by PlanningRestart";
    const QStringList files = childFiles();
    ASSERT_EQ(files.size(), 2);
    _USER_PARAM_ &config = child.config();
    QString described;
    QList<QImage> painted;
    {
        Viewer host(&config);
        host.setReviewSaver(child.reviewSaver());
        ASSERT_TRUE(host.open(files));
        host.place(files[0], 17210, {{100, 300}, {400, 353}, {250, 100}, {250, 500}, {347, 326}});
        ASSERT_EQ(annotationsOf(host, files[0])->GetAnnotationCount(), 1);
        auto *plan
            = dynamic_cast<CAnnoTibialPlateauLevelingOsteotomy *>(annotationsOf(host, files[0])->GetAnnotation(0));
        ASSERT_TRUE(plan);
        plan->SetTibialPlateauColor(0x0000FF);
        plan->SetTibialAxisColor(0x00FF00);
        plan->UnlockFromCenter();
        plan->LockSawSize();
        plan->StartSawBladeRotation();
        plan->SetPostTpa(5);

        host.place(files[1], 17200,
                   {{100, 400},
                    {200, 400},
                    {150, 450},
                    {300, 400},
                    {400, 400},
                    {350, 450},
                    {100, 150},
                    {400, 259},
                    {700, 450},
                    {700, 50}});
        ASSERT_EQ(annotationsOf(host, files[1])->GetAnnotationCount(), 1);
        auto *tta = dynamic_cast<CAnnoTibialTuberosityAdvancement *>(annotationsOf(host, files[1])->GetAnnotation(0));
        ASSERT_TRUE(tta);
        tta->MoveFragment();
        painted = pictures(host, files);
        described = host.describe(files);
    }
    EXPECT_TRUE(described.contains("|0|1|1|1|5.000000|-120.000000|1|0|255|65280|")) << described.toStdString();
    EXPECT_TRUE(described.contains("201|0|") && described.contains("|1|")) << described.toStdString();
    ASSERT_TRUE(child.leave(described));
    for (int i = 0; i < painted.size(); ++i)
        ASSERT_TRUE(painted[i].save(child.reviewFile() + QStringLiteral(".cell%1.png").arg(i)));
}

TEST(PlanningRestart, AFreshProcessShowsTheSame)
{
    QTemporaryDir folder;
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    const QStringList files
        = {generalcell::writeImage(folder.filePath(QStringLiteral("knee.dcm")), 600, 600, "0.2\\0.2"),
           generalcell::writeImage(folder.filePath(QStringLiteral("stifle.dcm")), 800, 500, "0.2\\0.2")};
    const std::optional<QString> before = runChild("PlanningRestartChild.*", reviewFile, files);
    ASSERT_TRUE(before);

    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    Viewer host(&config);
    ASSERT_TRUE(host.open(files));
    const QList<QImage> now = pictures(host, files);
    // The moved fragment's point 7 is where the last paint put it, in both processes alike.
    EXPECT_EQ(host.describe(files), *before);
    for (int i = 0; i < now.size(); ++i) {
        const QImage then(reviewFile + QStringLiteral(".cell%1.png").arg(i));
        ASSERT_EQ(then.size(), now[i].size());
        int differing = 0;
        for (int y = 4; y < then.height() - 4; ++y)
            for (int x = 4; x < then.width() - 4; ++x)
                differing += std::abs(qGray(then.pixel(x, y)) - qGray(now[i].pixel(x, y))) > 2;
        EXPECT_EQ(differing, 0) << "cell " << i;
    }
    saveScreenshot(host.window(), "planning-restart.png");
}
