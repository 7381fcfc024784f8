// The six line and level tools across a restart: one process opens a 600 x 400 image (rows
// 0.5 mm, columns 0.25 mm apart) and CT_small in the viewer, places all of them on both by
// their ribbon commands and clicks, and quits; a fresh process opening the same files draws
// the same labels from the same records.

// Qt
#include <QTemporaryDir>
// Local
#include "app/process_objects.h"
#include "general_cell_support.h"
#include "general_restart_support.h"
#include "test_data.h"

using namespace generalrestart;

namespace {

// Circle, extended line, both levels, height difference, both orthogonal angles and the
// middle angle, at image points scaled to the image's width (600 or 128 pixels).
void placeAll(Viewer &host, const QString &file, int width)
{
    const auto at = [width](int x, int y) { return QPoint(x * width / 600, y * width / 600); };
    host.place(file, 15335, {at(150, 150), at(250, 150), at(200, 200)});
    host.place(file, 14433, {at(100, 300), at(300, 350)});
    host.place(file, 14480, {at(100, 100), at(200, 150)});
    host.place(file, 14485, {at(400, 100), at(430, 300)});
    host.place(file, 14475, {at(100, 200), at(300, 260)});
    host.place(file, 14440, {at(450, 100), at(500, 200)});
    host.place(file, 14445, {at(300, 250), at(400, 300)});
    host.place(file, 14470, {at(100, 100), at(300, 100), at(300, 200)});
}

} // namespace

TEST(LinesLevelsRestartChild, PlaceAllAndQuit)
{
    RestartChild child(kReviewVariable);
    if (!child.running())
        GTEST_SKIP() << "run by LinesLevelsRestart";
    const QStringList files = childFiles();
    ASSERT_EQ(files.size(), 2);
    _USER_PARAM_ &config = child.config();
    QString described;
    {
        Viewer host(&config);
        host.setReviewSaver(child.reviewSaver());
        ASSERT_TRUE(host.open(files));
        placeAll(host, files[0], 600);
        placeAll(host, files[1], 128);
        for (const QString &file : files)
            EXPECT_EQ(dynamic_cast<CAnnoContainer *>(host.instanceOf(file)->GetAnnoContainer())->GetAnnotationCount(),
                      8)
                << file.toStdString();
        described = host.describe(files);
    }
    // Eight records and eight labels per image (the level labels hold two lines each).
    EXPECT_EQ(described.count(u';'), 16) << described.toStdString();
    EXPECT_EQ(described.section(u'\n', 0, 0).count(u';'), 8);
    EXPECT_TRUE(described.contains(QStringLiteral(" mm|"))) << described.toStdString();
    ASSERT_TRUE(child.leave(described));
}

TEST(LinesLevelsRestart, AFreshProcessDrawsTheSame)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir folder;
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    const QStringList files
        = {generalcell::writeImage(folder.filePath(QStringLiteral("lines.dcm")), 600, 400, "0.5\\0.25"),
           testdata::pydicomFile(QStringLiteral("CT_small.dcm"))};
    const std::optional<QString> before = runChild("LinesLevelsRestartChild.*", reviewFile, files);
    ASSERT_TRUE(before);

    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    Viewer host(&config);
    ASSERT_TRUE(host.open(files));
    EXPECT_EQ(host.describe(files), *before);
    saveScreenshot(host.window(), "lines-levels-restart.png");
}
