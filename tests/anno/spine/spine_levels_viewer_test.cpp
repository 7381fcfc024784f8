// The spine levels in the viewer: "Select First Spine" of the image menu names a selected spine
// analysis or George's line again through the first-vertebra chooser; and what one process
// measures in the viewer `main` opens, a fresh process shows again point for point.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "anno/core/anno_container.h"
#include "anno/spine/anno_georges_line_with_label.h"
#include "anno/spine/anno_spine_analysis.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "frames/viewer/image_context_menu.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "label_clearance.h"
#include "platform/recording_graphics.h"
#include "spine_test_support.h"
#include "spine_viewer_host.h"
#include "view/cell/ui_instance_base.h"
#include "viewer_fixture.h"

namespace {

// The only 19 in this record is the first vertebra already chosen, which the chooser must receive
// as its preset. The record carries no closing ';', so the test adds one when loading it.
const QString kAnalysis = QStringLiteral("607|2|45000.5|admin|12|60|Segoe UI|0|1|16777215|2|1|19|0|0|1|2|0|"
                                         "100|300|160|300|100|260|160|260|130|280|190|280|"
                                         "100|250|160|244|100|206|160|196|130|224|190|224|250|280|");
const QString kGeorges = QStringLiteral("609|0|45000.5|admin|2|8|60|Segoe UI|0|1|16777215|512|1|8|1|0|0|0|0|"
                                        "100|400|100|360|100|360|100|360|103|356|103|316|103|316|103|316|");

// Draws the annotations into a recorder with the cell's current image area and rectangle and
// returns the strings drawn. The test thus judges the labels a user would see, not the stored
// level numbers.
QStringList textsOf(CUIInstanceBase *cell, CAnnoContainer *annotations)
{
    platform::RecordingGraphics g;
    annotations->Draw(g, cell->GetDisplayStatus().imageArea, cell->GetDisplayStatus().imageRect);
    return g.texts();
}

} // namespace

TEST(SpineLevelsInTheViewer, SelectFirstSpineOfTheImageMenuNamesThemAgain)
{
    // Declared before the viewer so that it is destroyed after it: the folder and the image in it
    // outlast the window that shows them.
    QTemporaryDir folder;
    ViewerFixture viewer;
    CUIInstanceBase *cell
        = viewer.openPath(spinetest::makeImage(folder.path(), 512, 512, QStringLiteral("0.5\\0.5")));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    ASSERT_TRUE(container);
    int asked = 0;
    CAnnoContainer::FirstVertebraRequest request;
    // The chooser is set for the whole class, not for one container. This one counts its calls and
    // keeps the last request, both in locals of this test, so it is emptied again at the end.
    CAnnoContainer::SetFirstVertebraChooser([&](QWidget *, const CAnnoContainer::FirstVertebraRequest &r) {
        ++asked;
        request = r;
        // Vertebrae and discs are numbered apart: 8 gives T1 and then T2, while 40 gives the disc
        // T2-T3. Both answers differ from the presets 19 and 8 or from their meaning, so the
        // labels show that the answer was taken over.
        return std::optional<int>(r.withDiscs ? 40 : 8);
    });
    struct Case {
        const char *name;
        QString record;
        int command;
        int preset;
        bool withDiscs;
        // Texts that must be among those drawn; further texts are allowed.
        QStringList labels;
    };
    const Case cases[] = {
        {"spine analysis", kAnalysis, 15662, 19, false, {"T1", "T2"}},
        {"George's line with label", kGeorges, 15665, 8, true, {"T2-T3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the container left by the case before, so that the loaded record is the only
        // annotation and index 0 below is surely the right one.
        container->DeleteAll();
        container->LoadAnnotations(c.record + QLatin1Char(';'));
        ASSERT_EQ(container->GetAnnotationCount(), 1);
        // Selection comes before the menu is built, as the command works on the selected
        // annotation.
        container->GetAnnotation(0)->SetSelected(true);
        MenuSpec menu;
        ASSERT_EQ(viewer.main->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
        const MenuSpec::Item *item = menu.FindItem(c.command);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text, QStringLiteral("Select First Spine"));
        // Counts afresh for each case, so that the 1 expected below means one question per
        // command.
        asked = 0;
        EXPECT_TRUE(viewer.frame(0)->onCommand(c.command));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(request.preset, c.preset);
        EXPECT_EQ(request.withDiscs, c.withDiscs);
        const QStringList texts = textsOf(cell, container);
        for (const QString &label : c.labels)
            EXPECT_TRUE(texts.contains(label)) << texts.join('|').toStdString();
    }
    CAnnoContainer::SetFirstVertebraChooser({});
}

namespace {

// Environment variable that hands the folder from the parent test to its child process. In an
// ordinary run it is unset, and the child test skips itself.
constexpr char kLevelsChild[] = "ZAVRIX_SPINE_LEVELS_FOLDER";

QStringList levelImages(const QString &folder)
{
    // Both processes build their paths here, and the names must match those given to makeImage.
    // The order matters too: index 0 gets the labels and the analysis, index 1 George's line.
    return {QDir(folder).filePath(QStringLiteral("levels-a.dcm")), QDir(folder).filePath(QStringLiteral("levels-b.dcm"))};
}

} // namespace

// The saving side of the restart test: run by SpineLevelsAcrossARestart in a process of its own.
TEST(SpineLevelsAcrossARestartChild, MeasureAndQuit)
{
    const QString folder = qEnvironmentVariable(kLevelsChild);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SpineLevelsAcrossARestart";
    const ProcessObjectsScope processObjects;
    // With T1 at 8, 19 is eleven levels further, T12, so an analysis of three vertebrae spans T12
    // to L2. For discs, 39 is one before the T2-T3 of 40, so naming starts at T1-T2.
    CAnnoContainer::SetFirstVertebraChooser([](QWidget *, const CAnnoContainer::FirstVertebraRequest &r) {
        return std::optional<int>(r.withDiscs ? 39 : 19);
    });
    const QStringList files = levelImages(folder);
    const QString reviewFile = QDir(folder).filePath(QLatin1String(kReviewStudyFileName));
    // Lives outside the block below because the host keeps a pointer to it and the review saver
    // reads its table; both must be gone before it is.
    _USER_PARAM_ config;
    QString described;
    {
        spinetest::ViewerHost host(&config);
        host.setReviewSaver([&] { saveReviewStudyFile(reviewFile, config.Config.ReviewStudyTable); });
        ASSERT_TRUE(host.open(files));
        // Spine labels from T1 on the first image.
        EXPECT_TRUE(host.frame()->onCommand(14218));
        // The double-click falls on the last clicked point. It ends a tool that takes an open
        // number of points, and the next command starts only after it.
        host.clicks(files[0], {{60, 420}, {62, 380}, {64, 340}});
        host.doubleClick(files[0], {64, 340});
        // The spine analysis of three vertebrae beside them.
        EXPECT_TRUE(host.frame()->onCommand(14500));
        // Four clicks for each vertebra, twelve in all.
        host.clicks(files[0], {{100, 300}, {160, 300}, {100, 260}, {160, 260}, {100, 250}, {160, 244},
                               {100, 206}, {160, 196}, {100, 186}, {160, 180}, {100, 140}, {160, 128}});
        host.doubleClick(files[0], {160, 128});
        // George's line with disc labels on the second image.
        EXPECT_TRUE(host.frame()->onCommand(14503));
        host.clicks(files[1], {{100, 400}, {100, 360}, {103, 356}, {103, 316}, {103, 316}, {103, 276}, {109, 268},
                               {109, 228}});
        host.doubleClick(files[1], {109, 228});
        EXPECT_EQ(host.annotationsOf(files[0])->GetAnnotationCount(), 2);
        EXPECT_EQ(host.annotationsOf(files[1])->GetAnnotationCount(), 1);
        // Taken while the host still exists, since the description is read from the open cells. It
        // is what the fresh process must reproduce.
        described = host.describe(files);
    }
    CAnnoContainer::SetFirstVertebraChooser({});
    // Without this check two equally empty descriptions would compare equal in the parent test. It
    // proves that each of the three classes was recorded and that its level names were shown.
    for (const char *expected : {"603|", "607|", "609|", "T12-L2 Angle : ", "L1-L2 Right : ", "T1-T2", "T3-T4"})
        EXPECT_TRUE(described.contains(QString::fromUtf8(expected))) << expected << "\n" << described.toStdString();
    QFile out(reviewFile + QStringLiteral(".expected"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(described.toUtf8());
}

TEST(SpineLevelsAcrossARestart, AFreshProcessShowsEveryPointOptionAndRow)
{
    QTemporaryDir folder;
    const QStringList files = levelImages(folder.path());
    // The images are made here, before the child starts, so that both processes open the same
    // files.
    spinetest::makeImage(folder.path(), 512, 512, QStringLiteral("0.5\\0.5"), QStringLiteral("levels-a.dcm"));
    spinetest::makeImage(folder.path(), 512, 512, QStringLiteral("0.5\\0.5"), QStringLiteral("levels-b.dcm"));
    // Waits for the child's results: the review file and the expected description read below are
    // both written by it.
    ASSERT_TRUE(spinetest::runChild(QStringLiteral("SpineLevelsAcrossARestartChild.*"), kLevelsChild, folder.path()));
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    QFile expected(reviewFile + QStringLiteral(".expected"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QString before = QString::fromUtf8(expected.readAll());

    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    // The table has to be filled before the host opens the images. No chooser is set in this test,
    // so the level names can come only from what was saved.
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    spinetest::ViewerHost host(&config);
    ASSERT_TRUE(host.open(files));
    EXPECT_EQ(host.describe(files), before);
    // The spine labels and the analysis come back clear of one another and of their points.
    const CUIInstanceDisplayStatus &s = host.cellOf(files[0])->GetDisplayStatus();
    // An empty string means that no fault was found. The first image alone is checked, as it holds
    // two annotations side by side.
    EXPECT_EQ(labelclearance::faultsOfAllOffTheirStrokes(*host.annotationsOf(files[0]), s.imageArea, s.imageRect), "");
    // Saves a picture for viewing by eye only when the variable names a folder; the result of the
    // test does not depend on it.
    if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        host.window()->grab().save(
            QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(QStringLiteral("spine-levels-restart.png")));
}
