// The spine lines and curves across a restart: one process draws each class in the viewer
// `main` opens and quits, a fresh process shows every point, option and label again.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
// Local
#include "anno/core/anno_container.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "spine_test_support.h"
#include "spine_viewer_host.h"

namespace {

// Carries the folder to the child process; while it is unset, the child test is skipped.
constexpr char kLinesChild[] = "ZAVRIX_SPINE_LINES_FOLDER";

// Shared by both processes, so that the saved annotations are looked up under the same image
// paths.
QStringList lineImages(const QString &folder)
{
    return {QDir(folder).filePath(QStringLiteral("lines-a.dcm")), QDir(folder).filePath(QStringLiteral("lines-b.dcm"))};
}

} // namespace

// The saving side of the restart test: run by SpineLinesAcrossARestart in a process of its own.
TEST(SpineLinesAcrossARestartChild, DrawEachAndQuit)
{
    const QString folder = qEnvironmentVariable(kLinesChild);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SpineLinesAcrossARestart";
    const ProcessObjectsScope processObjects;
    const QStringList files = lineImages(folder);
    const QString reviewFile = QDir(folder).filePath(QLatin1String(kReviewStudyFileName));
    // Outlives the host in the block below, which points to it and whose saver writes its table to
    // the review file.
    _USER_PARAM_ config;
    QString described;
    {
        spinetest::ViewerHost host(&config);
        host.setReviewSaver([&] { saveReviewStudyFile(reviewFile, config.Config.ReviewStudyTable); });
        ASSERT_TRUE(host.open(files));
        // Vertebral line, cervical and lumbar curves and George's line on the first image.
        EXPECT_TRUE(host.frame()->onCommand(14504));
        // Six clicks complete the vertebral line, three for each vertebra, so no double-click
        // follows.
        host.clicks(files[0], {{60, 400}, {100, 400}, {80, 430}, {70, 300}, {110, 300}, {90, 330}});
        EXPECT_TRUE(host.frame()->onCommand(14520));
        // The first two clicks are the landmarks of the curve, the third places its label.
        host.clicks(files[0], {{200, 450}, {210, 150}, {300, 300}});
        EXPECT_TRUE(host.frame()->onCommand(14522));
        host.clicks(files[0], {{380, 450}, {390, 200}, {300, 250}});
        EXPECT_TRUE(host.frame()->onCommand(14502));
        // George's line takes an open number of points, so it needs the double-click at the last
        // one to finish.
        host.clicks(files[0], {{150, 100}, {150, 60}, {153, 56}, {153, 16}, {158, 12}});
        host.doubleClick(files[0], {158, 12});
        // Spondylolisthesis and pelvic parameters on the second image.
        EXPECT_TRUE(host.frame()->onCommand(14535));
        // The third point lies 30 px along the 100 px between the first two, a slip of 30 percent,
        // which is shown as the "Grade 2" looked for below.
        host.clicks(files[1], {{100, 200}, {200, 200}, {130, 250}});
        EXPECT_TRUE(host.frame()->onCommand(14530));
        host.clicks(files[1], {{370, 130}, {330, 170}, {290, 130}, {390, 110}, {350, 150}, {310, 110}, {276, 217}, {324, 203}});
        EXPECT_EQ(host.annotationsOf(files[0])->GetAnnotationCount(), 4);
        EXPECT_EQ(host.annotationsOf(files[1])->GetAnnotationCount(), 2);
        described = host.describe(files);
    }
    // Each record number stands for one class drawn above, so a tool that left nothing behind is
    // caught here and not hidden by two equal descriptions. The " mm" shows that the pixel spacing
    // of the images was used; without it the curves give lengths in "pt".
    for (const char *expected : {"601|", "602|", "608|", "600|", "606|", "605|", "Grade 2", "Pelvic Tilt : ", " mm"})
        EXPECT_TRUE(described.contains(QString::fromUtf8(expected))) << expected << "\n" << described.toStdString();
    QFile out(reviewFile + QStringLiteral(".expected"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(described.toUtf8());
}

TEST(SpineLinesAcrossARestart, AFreshProcessShowsEveryPointOptionAndLabel)
{
    QTemporaryDir folder;
    const QStringList files = lineImages(folder.path());
    // File names as in lineImages; the spacing of 0.5 is what lets lengths appear in millimetres.
    spinetest::makeImage(folder.path(), 512, 512, QStringLiteral("0.5\\0.5"), QStringLiteral("lines-a.dcm"));
    spinetest::makeImage(folder.path(), 512, 512, QStringLiteral("0.5\\0.5"), QStringLiteral("lines-b.dcm"));
    // Must succeed before anything is read, as the child writes both the review file and the
    // expected text.
    ASSERT_TRUE(spinetest::runChild(QStringLiteral("SpineLinesAcrossARestartChild.*"), kLinesChild, folder.path()));
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    QFile expected(reviewFile + QStringLiteral(".expected"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QString before = QString::fromUtf8(expected.readAll());

    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    // Read before the host opens the images, so that the saved annotations are there to be shown.
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    spinetest::ViewerHost host(&config);
    ASSERT_TRUE(host.open(files));
    // One comparison of the whole text covers both images, so a single moved point or changed
    // label fails it.
    EXPECT_EQ(host.describe(files), before);
    // Prints the description when the variable is set, even to an empty value.
    if (qEnvironmentVariableIsSet("ZAVRIX_SHOW_DESCRIBED"))
        qDebug().noquote() << before;
}
