// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
// Local
#include "app/desktop_geometry.h"
#include "app/user_param.h"
#include "application/viewer_windows.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance_attribute_info.h"
#include "platform/cursor_service.h"
#include "platform/message.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "model/study_manager.h"
#include "test_data.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "scripted_desktop.h"

namespace {

// Saves the picture under the folder named by ZAVRIX_LAYOUT_SCREENSHOTS, when it is set.
void keep(const QImage &image, const char *name)
{
    const QString folder = qEnvironmentVariable("ZAVRIX_LAYOUT_SCREENSHOTS");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(QLatin1String(name)));
}

// Counts the different greys at every fourth pixel of every fourth row. One 1920 x 1080 frame
// gives 480 x 270 samples, so a small detail can be missed, but a plain fill still gives exactly
// 1.
int distinctGreys(const QImage &image)
{
    QSet<int> greys;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            greys.insert(qGray(image.pixel(x, y)));
    }
    return int(greys.size());
}

} // namespace

TEST(ViewerWindows, FilesOfAMediumAFolderOrAFile)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QString medium = testdata::pydicomFile(QStringLiteral("dicomdirtests"));
    const QStringList all = ViewerWindows::MediumFiles(medium);
    // The DICOMDIR stands for the files its records name, all of them files of its folder; the
    // folder also holds what it does not list. The DICOMDIR files themselves are not images.
    const QStringList named = ViewerWindows::MediumFiles(medium + QStringLiteral("/DICOMDIR"));
    // The 31 files are the sum over the records; the same number is expected below when the three
    // patient folders are opened one by one.
    EXPECT_EQ(named.size(), 31);
    EXPECT_GT(all.size(), named.size());
    for (const QString &file : named)
        EXPECT_TRUE(all.contains(file)) << file.toStdString();
    for (const QString &file : all)
        EXPECT_NE(QFileInfo(file).fileName(), QStringLiteral("DICOMDIR")) << file.toStdString();
    EXPECT_EQ(ViewerWindows::MediumFiles(medium + QStringLiteral("/98892003")).size(), 17);
    const QString one = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    EXPECT_EQ(ViewerWindows::MediumFiles(one), QStringList({one}));
    EXPECT_TRUE(ViewerWindows::MediumFiles(QDir::tempPath() + QStringLiteral("/no-such-medium-24")).isEmpty());
}

TEST(ViewerWindows, OneScreenShowsTheLogoWhenEmptyAndTheMediumOnceOpened)
{
    // The override holds for the whole process, not for one viewer. It is set before Start() so
    // that the windows are laid out for this desktop, and taken back with nullopt at the end of
    // the test.
    SetDesktopGeometryOverride(testdata::monitorsDesktop({{0, 0, 1280, 800}}));
    _USER_PARAM_ config;
    {
        // The block destroys the empty viewer before the second one is made on the same config, so
        // the two never exist together.
        ViewerWindows empty(&config);
        ASSERT_TRUE(empty.Start());
        CMainFrameViewer *main = empty.MainWindow();
        EXPECT_TRUE(main->IsCaptionShown());
        EXPECT_EQ(main->GetSubFrameCount(), 1);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        // Code 0 puts frame 0 below the caption.
        EXPECT_GE(main->GetSubFrame(0)->geometry().top(), main->GetCaptionHeight());
        const QImage logo = main->grab().toImage();
        keep(logo, "viewer-empty-logo.png");
        EXPECT_GT(distinctGreys(logo), 10); // the picture and the logo, not a plain fill
    }

    ZAVRIX_REQUIRE_PYDICOM();
    ViewerWindows viewer(&config);
    ASSERT_TRUE(viewer.Start());
    CMainFrameViewer *main = viewer.MainWindow();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QStringList announced;
    // Set before the first OpenMedium, so that no study can be opened without being recorded.
    viewer.SetStudyOpenedHandler([&](const QString &uid) { announced << uid; });
    int queued = 0;
    for (const char *patient : {"77654033", "98892001", "98892003"})
        queued += viewer.OpenMedium(testdata::pydicomFile(QStringLiteral("dicomdirtests/") + QLatin1String(patient)));
    EXPECT_EQ(queued, 31);
    // The files are only queued so far. Studies, announcements and layout are checked once the
    // event loop has finished the loading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.IsLoading(); }, testdata::kPatienceMs));
    auto *manager = dynamic_cast<CUIStudyViewerManager *>(viewer.ViewerManager().GetStudyViewerManager(0));
    ASSERT_TRUE(manager);
    ASSERT_EQ(viewer.ViewerManager().GetStudyManager(0)->GetStudyCount(), 6);
    ASSERT_EQ(manager->GetStudyCount(), 6);
    // Each study opened is announced once, for the study list's read marks.
    EXPECT_EQ(announced.size(), 6);
    // The list has six entries and the set made from it still has six, so no study was announced
    // twice in place of another.
    EXPECT_EQ(QSet<QString>(announced.begin(), announced.end()).size(), 6);
    ASSERT_TRUE(manager->SetStudyLayout(2, 2));
    // Six studies in a 2 x 2 layout fill one page and part of a second.
    EXPECT_EQ(manager->GetDisplayStatus().m_strPageText, QStringLiteral("1 of 2"));
    const QImage shot = main->grab().toImage();
    keep(shot, "viewer-2x2.png");
    EXPECT_GT(distinctGreys(shot), 10);
    // The keys are the main window's: Ctrl+Tab goes to the next study. (The first study of the
    // last medium opened is the current one.)
    viewer.InstallInputFilter();
    // The index counts from 0 while the text counts from 1. With index 3 active, the next study
    // has index 4 and is shown as "5 of 6", hence current + 2 below.
    const int current = manager->GetDisplayStatus().m_nActiveIndex;
    // The active study must not be the last of the six, or there would be no next one for Ctrl+Tab
    // to reach.
    ASSERT_LT(current, 5);
    QTest::keyClick(manager, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(manager->GetDisplayStatus().m_strActiveText, QStringLiteral("%1 of 6").arg(current + 2));
    SetDesktopGeometryOverride(std::nullopt);
}

TEST(ViewerWindows, TwoMonitorsGetAFrameEachUnderTheDefaultProtocol)
{
    // Each monitor is given by its left, top, right and bottom edges, not by a size: {1920, 0,
    // 3840, 1080} is the right half, 1920 wide, as the frame geometry below confirms.
    SetDesktopGeometryOverride(testdata::monitorsDesktop({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}));
    _USER_PARAM_ config;
    // The layout type and the protocol are put into the config before Start(), which builds the
    // frames from them. Type 2 with protocol 10 gives one frame for each monitor and no caption.
    config.Config.DisplayConfig.SetLayoutType(2);
    config.Config.DisplayConfig.DefaultHangingProtocol = 10;
    ViewerWindows viewer(&config);
    ASSERT_TRUE(viewer.Start());
    CMainFrameViewer *main = viewer.MainWindow();
    EXPECT_FALSE(main->IsCaptionShown());
    ASSERT_EQ(main->GetSubFrameCount(), 2);
    EXPECT_EQ(main->geometry(), QRect(0, 0, 3840, 1080));
    EXPECT_EQ(viewer.Screens().GetScreenLayout()->GetHangingProtocol(), 10);
    // Frame positions are relative to the main window. As that window begins at 0, 0 and has no
    // caption, they equal the desktop positions of the monitors.
    EXPECT_EQ(main->GetSubFrame(0)->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(main->GetSubFrame(1)->geometry(), QRect(1920, 0, 1920, 1080));
    // "2" from the second frame's layout command widens that frame over both monitors.
    main->show();
    EXPECT_TRUE(main->GetSubFrame(1)->onCommand(14041));
    EXPECT_EQ(viewer.Screens().GetScreenLayout()->GetHangingProtocol(), 11);
    // The frame both moves and grows: its left edge goes from 1920 to 0 and its width from 1920 to
    // 3840, over the place of frame 0.
    EXPECT_EQ(main->GetSubFrame(1)->geometry(), QRect(0, 0, 3840, 1080));
    // isVisible() is false for any child of a window that is not shown, so this check has a
    // meaning only because main->show() was called above.
    EXPECT_FALSE(main->GetSubFrame(0)->isVisible());
    SetDesktopGeometryOverride(std::nullopt);
}

// A desktop of 3840 x 1080 split into two monitors, an image on each frame, and the image menu
// opened on the second: the picture of the whole viewer with the menu over it.
TEST(ViewerWindows, TwoScreensWithAnImageEachAndTheImageMenu)
{
    ZAVRIX_REQUIRE_PYDICOM();
    SetDesktopGeometryOverride(testdata::monitorsDesktop({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}));
    _USER_PARAM_ config;
    config.Config.DisplayConfig.SetLayoutType(2);
    config.Config.DisplayConfig.DefaultHangingProtocol = 10;
    ViewerWindows viewer(&config);
    ASSERT_TRUE(viewer.Start());
    CMainFrameViewer *main = viewer.MainWindow();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // The position in the list is the screen number: CT_small goes to screen 0 and MR_small to
    // screen 1.
    const char *files[] = {"CT_small.dcm", "MR_small.dcm"};
    for (int screen = 0; screen < 2; ++screen) {
        _INSTANCE_ATTRIBUTE_INFO_ record;
        record.filePath = testdata::pydicomFile(QLatin1String(files[screen]));
        // The file is opened directly on the given screen, without the queue of OpenMedium, so
        // there is no wait for loading before the study and its first cell are used.
        ASSERT_EQ(viewer.ViewerManager().OpenFileOnScreen(screen, &record, 0), 1);
        viewer.ViewerManager().RefreshScreenStudies(screen);
    }
    auto *second = dynamic_cast<CUIStudyViewerManager *>(viewer.ViewerManager().GetStudyViewerManager(1));
    ASSERT_TRUE(second && second->GetActiveStudy());
    CUIInstanceBase *cell = second->GetActiveStudy()->GetFirstCell();
    ASSERT_TRUE(cell);
    const QImage frames = main->grab().toImage();
    // Each half is counted by itself; a count over the whole picture would also pass with one of
    // the frames blank.
    EXPECT_GT(distinctGreys(frames.copy(0, 0, 1920, 1080)), 10);
    EXPECT_GT(distinctGreys(frames.copy(1920, 0, 1920, 1080)), 10);

    // The cursor over the middle of the second image, where the right button was let go.
    ASSERT_EQ(main->OnContextMenuRequest(cell, cell->GetDisplayStatus().kindCode), 1);
    // The request returns with the menu still open, so it can be found as the application's active
    // popup.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    // The menu must belong to the frame that holds the cell, not to the first frame or the main
    // window.
    EXPECT_EQ(menu->parentWidget(), main->GetSubFrame(1));
    QImage shot = frames;
    {
        // A popup is a window of its own and is missing from main->grab(), so it is painted over a
        // copy of the picture. The block ends the painter before the image is saved.
        QPainter painter(&shot);
        const QPoint at = cell->mapTo(main, cell->rect().center());
        // move() takes desktop coordinates for a popup, while drawImage() needs the same point in
        // the main window's coordinates, hence the mapping for one of them only.
        menu->move(main->mapToGlobal(at));
        painter.drawImage(at, menu->grab().toImage());
    }
    keep(shot, "viewer-two-screens-menu.png");
    menu->close();
    SetDesktopGeometryOverride(std::nullopt);
}

TEST(ViewerWindows, EachScreenDocksItsThumbnailPaneWhichTheThumbnailCommandHidesAndShows)
{
    SetDesktopGeometryOverride(testdata::monitorsDesktop({{0, 0, 1280, 800}}));
    _USER_PARAM_ config;
    // Must be in the config before Start(), which docks the pane. The value 0x8000 puts it at the
    // bottom, as the area check below shows.
    config.Config.ViewerFrames[0].ThumbPane.RecentFrameAlignment = 0x8000;
    ViewerWindows viewer(&config);
    ASSERT_TRUE(viewer.Start());
    CSubFrameViewer *frame = viewer.MainWindow()->GetSubFrame(0);
    ASSERT_NE(frame, nullptr);
    CDockablePaneViewerThumb *pane = frame->GetThumbnailPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_NE(pane->GetThumbnailManager(), nullptr);
    EXPECT_EQ(frame->dockWidgetArea(pane), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(frame->IsThumbnailPaneVisible());
    // One command does both: sent while the pane shows it hides it, sent again it brings it back.
    frame->onCommand(10504);
    EXPECT_FALSE(frame->IsThumbnailPaneVisible());
    // isHidden() tells whether the pane itself was hidden. This test does not show the main
    // window, so isVisible() could not serve here.
    EXPECT_TRUE(pane->isHidden());
    frame->onCommand(10504);
    EXPECT_TRUE(frame->IsThumbnailPaneVisible());
    EXPECT_FALSE(pane->isHidden());
    SetDesktopGeometryOverride(std::nullopt);
}

TEST(ViewerWindows, AStudyToolbarRemoveTakesTheCommandOffTheSavedListOnlyWhenAsked)
{
    SetDesktopGeometryOverride(testdata::monitorsDesktop({{0, 0, 1280, 800}}));
    _USER_PARAM_ config;
    // Two buttons, so that taking one command off the list can be told from emptying the list.
    for (unsigned id : {14420u, 15310u}) {
        _CUSTOM_TOOLBAR_ELEMENT_ element;
        element.CommandId = id;
        config.Config.ViewerFrames[0].StudyViewerToolbar.Buttons.push_back(element);
    }
    ViewerWindows viewer(&config);
    ASSERT_TRUE(viewer.Start());
    CSubFrameViewer *frame = viewer.MainWindow()->GetSubFrame(0);
    ASSERT_NE(frame, nullptr);
    // The category is activated and the viewer found ready before any message is sent to the
    // frame.
    frame->OnActivateCategory(10850);
    ASSERT_TRUE(frame->IsViewerReady());
    // A reference into the config the viewer was given by pointer, so the checks below see the
    // list as the frame changes it.
    const _TOOLBAR_PARAM_ &saved = config.Config.ViewerFrames[0].StudyViewerToolbar;
    // From the ribbon's menu the list is already changed: only the toolbars follow.
    EXPECT_EQ(platform::sendMessage(frame, {0x9A06, 14420, 0}), 1);
    // The third value of the message decides: with 0 it is answered with 1 yet the list keeps
    // 14420, with 0x10000 the same command also leaves the list.
    EXPECT_TRUE(saved.ContainsCommand(14420));
    // The study toolbar's own remove command also takes it off the saved list.
    EXPECT_EQ(platform::sendMessage(frame, {0x9A06, 14420, 0x10000}), 1);
    EXPECT_FALSE(saved.ContainsCommand(14420));
    // Only the command named in the message goes; the other button stays.
    EXPECT_TRUE(saved.ContainsCommand(15310));
    // Command 0 names no button, so the message is answered with 0 even when the list is to be
    // changed.
    EXPECT_EQ(platform::sendMessage(frame, {0x9A06, 0, 0x10000}), 0);
    SetDesktopGeometryOverride(std::nullopt);
}
