// The hip scores, the heart score and the ratios across a restart: one process opens a hip
// radiograph (1200 x 800) and a chest radiograph (1200 x 900), both 0.2 mm, in the viewer,
// places all seven by their ribbon commands and clicks, pastes the heart-score template, and
// quits; a fresh process opening the same files draws the same labels from the same records.

// Qt
#include <QTemporaryDir>
// Local
#include "app/option_records.h"
#include "app/process_objects.h"
#include "general_cell_support.h"
#include "general_restart_support.h"
#include "platform/command_target.h"

using namespace generalrestart;

namespace {

CAnnoContainer *annotationsOf(Viewer &host, const QString &file)
{
    return dynamic_cast<CAnnoContainer *>(host.instanceOf(file)->GetAnnoContainer());
}

// A heart score of four vertebrae: the reference 500 px (100 mm, 25 mm a vertebra), the axes
// 400 and 140 px (108 mm): 4.32.
const char kHeartTemplate[] = "212|1|45123.500000|admin|8|60|Segoe UI|65535|2|16777215|4|"
                              "100|880|600|880|150|760|550|760|350|700|350|840|620|880|600|760|;";

} // namespace

TEST(HipHeartRestartChild, PlaceAllAndQuit)
{
    RestartChild child(kReviewVariable);
    if (!child.running())
        GTEST_SKIP() << "run by HipHeartRestart";
    const QStringList files = childFiles();
    ASSERT_EQ(files.size(), 2);
    const QString &hips = files[0], &chest = files[1];
    _USER_PARAM_ &config = child.config();
    AddAnnotationTemplate(config.Config.AnnotationTemplates, 17021, QString::fromLatin1(kHeartTemplate));
    QString described;
    {
        Viewer host(&config);
        host.setReviewSaver(child.reviewSaver());
        ASSERT_TRUE(host.open(files));
        // The tool commands are enabled over an image.
        CSubFrameViewer *frame = host.window()->GetSubFrame(0);
        frame->RefreshCommandStates();
        for (const int command : {17000, 17010, 17013, 17020, 14490, 14491, 14493, 14495, 17021}) {
            platform::CommandState state;
            frame->updateCommand(command, state);
            EXPECT_TRUE(state.enabled) << command;
        }

        // Both hips scored three ways, apart from one another.
        host.place(hips, 17000,
                   {{150, 300}, {250, 300}, {200, 350}, {184, 358}, {450, 300}, {550, 300}, {500, 350}, {516, 358}});
        host.place(hips, 17010,
                   {{150, 700}, {250, 700}, {200, 750}, {180, 770}, {450, 700}, {550, 700}, {500, 750}, {520, 770}});
        host.place(hips, 17013, {{150, 500}, {250, 500}, {200, 550}, {152, 508}, {272, 508}, {212, 568}});
        EXPECT_EQ(annotationsOf(host, hips)->GetAnnotationCount(), 3);

        // The heart: its score, the cardiothoracic ratio and the two segment ratios.
        host.place(chest, 17020, {{100, 600}, {600, 600}, {150, 300}, {700, 300}, {400, 100}, {400, 500}});
        host.place(chest, 14495, {{900, 100}, {900, 500}, {800, 300}, {1000, 300}, {750, 550}, {1150, 550}});
        host.place(chest, 14493, {{100, 650}, {250, 650}, {600, 650}});
        host.place(chest, 14491, {{700, 650}, {850, 650}, {900, 680}, {1150, 680}});
        EXPECT_EQ(annotationsOf(host, chest)->GetAnnotationCount(), 4);
        // The template pastes into the chest image, the cell clicked last.
        frame->onCommand(17021);
        EXPECT_EQ(annotationsOf(host, chest)->GetAnnotationCount(), 5);
        host.window()->update();
        ASSERT_TRUE(testdata::runQueuedCalls());
        described = host.describe(files);
    }
    // The hips are shown at about half size, their clicks a pixel off here and there; the chest
    // at exactly half.
    for (const char *text : {"Distraction Index : 0.", "Vertebral Heart Score : 9.50", "Vertebral Heart Score : 4.32",
                             "R: 50.00 %", "(30.00 %)", "60.00 %"})
        EXPECT_TRUE(described.contains(QLatin1String(text))) << text << "\n" << described.toStdString();
    ASSERT_TRUE(child.leave(described));
}

TEST(HipHeartRestart, AFreshProcessDrawsTheSame)
{
    QTemporaryDir folder;
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    const QStringList files
        = {generalcell::writeImage(folder.filePath(QStringLiteral("hips.dcm")), 1200, 800, "0.2\\0.2"),
           generalcell::writeImage(folder.filePath(QStringLiteral("chest.dcm")), 1200, 900, "0.2\\0.2")};
    const std::optional<QString> before = runChild("HipHeartRestartChild.*", reviewFile, files);
    ASSERT_TRUE(before);

    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    Viewer host(&config);
    ASSERT_TRUE(host.open(files));
    EXPECT_EQ(host.describe(files), *before);
    saveScreenshot(host.window(), "hip-heart-restart.png");
}
