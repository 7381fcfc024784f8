// The windows as the user left them come back at the next start: one process (this binary run
// again with a filter) minimises the study list's ribbon with a double click on its tab, moves
// and sizes the study list and the viewer window, adds a button to the viewer's quick-access
// toolbar through the ribbon's context menu, floats the thumbnail pane through its caption menu,
// and quits with Exit; a fresh start from the same folders finds all of it.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
// Local
#include "app/desktop_geometry.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "app/my_config_manager.h"
#include "application/program_windows.h"
#include "application/zavrix_clinic_viewer_app.h"
#include "frames/studylist/main_frame_worklist.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "frames/studylist/study_list_ribbon_builder.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "ui/my_dockable_pane.h"
#include "ui/my_popup_menu.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/ribbon_context_menu.h"
#include "scripted_desktop.h"

namespace {

constexpr char kRootVariable[] = "ZAVRIX_WINDOW_STATE_ROOT";

const QRect kStudyListRect(100, 80, 1000, 700);
const QRect kViewerRect(60, 40, 1100, 800);
const QRect kFloatingRect(200, 150, 500, 180);

CZavrixClinicViewerApp::Environment environmentIn(const QString &root)
{
    CZavrixClinicViewerApp::Environment env;
    env.programFolder = root + QStringLiteral("/program/");
    env.dataFolder = root + QStringLiteral("/data/");
    env.tempFolder = root + QStringLiteral("/tmp/");
    env.singleInstance = false;
    env.showSplash = false;
    env.installMessageBoxes = false;
    env.dicomUtilityFound = [] { return true; };
    return env;
}

// Runs `act` on the first popup menu that shows, once the event loop turns.
void whenMenuShown(std::function<void(CMyPopupMenu *)> act)
{
    QTimer::singleShot(0, qApp, [act] {
        CMyPopupMenu *menu = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if ((menu = qobject_cast<CMyPopupMenu *>(w)) && menu->isVisible())
                        return true;
                return false;
            },
            2000);
        if (!shown) {
            ADD_FAILURE() << "no menu shown";
            return;
        }
        act(menu);
    });
}

void clickCommand(QMenu *menu, int id)
{
    for (QAction *action : menu->actions()) {
        if (CMyPopupMenu::CommandId(action) == id) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "no item " << id;
    menu->close();
}

CSubFrameViewer *viewerFrame(ProgramWindows &windows)
{
    return qobject_cast<CSubFrameViewer *>(windows.Viewer().viewerFrame(0));
}

// The first button shown on the frame's ribbon whose command its quick-access toolbar may take
// (the toolbar's list names the commands it may not).
CMyRibbonBaseElement *shownCommand(CSubFrameViewer &frame, _USER_PARAM_ &param)
{
    const std::vector<std::uint32_t> &refused = param.Config.ViewerFrames[0].Toolbar.CommandIDs;
    CMyRibbonCategory *category = frame.GetRibbonBar()->GetActiveCategory();
    if (!category)
        return nullptr;
    for (CMyRibbonBaseElement *element : category->GetAllElements())
        if (element->DisplayWidget() && !element->GetRect().isEmpty() && !element->IsDisabled()
            && element->CanBeAddedToQuickAccessToolBar()
            && std::find(refused.begin(), refused.end(), std::uint32_t(element->GetID())) == refused.end())
            return element;
    return nullptr;
}

} // namespace

TEST(WindowStateAcrossARestartChild, ChangeAndExit)
{
    const QString root = qEnvironmentVariable(kRootVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by WindowStateAcrossARestart";
    const ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    const testdata::ScriptedDesktop monitor({{0, 0, 1280, 1024}});
    CZavrixClinicViewerApp theApp(nullptr, environmentIn(root));
    ASSERT_TRUE(theApp.InitInstance());
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    CMainFrameWorklist *list = windows->StudyList();
    CSubFrameViewer *frame = viewerFrame(*windows);
    ASSERT_TRUE(list && frame);
    QWidget *viewer = windows->MainViewerWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    QTest::qWait(100);

    // The study list's ribbon minimised by a double click on its first tab.
    CMyRibbonBar *listBar = list->GetRibbonBar();
    ASSERT_FALSE(listBar->IsMinimized());
    // A double click as the window system delivers it: press, release, double click, release.
    const QPoint tab = listBar->TabRect(0).center();
    QTest::mouseClick(listBar, Qt::LeftButton, {}, tab);
    QTest::mouseDClick(listBar, Qt::LeftButton, {}, tab);
    QTest::mouseRelease(listBar, Qt::LeftButton, {}, tab);
    ASSERT_TRUE(listBar->IsMinimized());

    // Both windows moved and sized.
    list->showNormal();
    list->setGeometry(kStudyListRect);
    viewer->showNormal();
    viewer->setGeometry(kViewerRect);
    QTest::qWait(100);

    // A button of the viewer's ribbon added to its quick-access toolbar through the context menu.
    CMyRibbonBaseElement *element = shownCommand(*frame, *theConfigManager().GetUserParam());
    ASSERT_NE(element, nullptr);
    const int id = element->GetID();
    whenMenuShown([](CMyPopupMenu *menu) { clickCommand(menu, RibbonMenuAddToQuickAccess); });
    QTest::mouseClick(element->DisplayWidget(), Qt::RightButton, {}, element->GetRect().center());
    ASSERT_EQ(frame->GetRibbonBar()->GetAccessList(1), std::vector<std::uint32_t> {std::uint32_t(id)});

    // The thumbnail pane floated through its caption menu.
    CDockablePaneViewerThumb *pane = frame->GetThumbnailPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_FALSE(pane->isFloating());
    QWidget *caption = pane->titleBarWidget();
    ASSERT_NE(caption, nullptr);
    whenMenuShown([](CMyPopupMenu *menu) { clickCommand(menu, kPaneMenuFloating); });
    // A right click reaches a widget as its context-menu event.
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(5, 5), caption->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(caption, &press);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isFloating(); }, 2000));
    // ... and moved where the user wants it (inside the test screen, where Qt keeps floating
    // windows on a restore).
    pane->setGeometry(kFloatingRect);
    QTest::qWait(100);

    QFile expected(root + QStringLiteral("/expected"));
    ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
    const QRect floated = pane->geometry();
    expected.write(QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(id)
                       .arg(floated.x())
                       .arg(floated.y())
                       .arg(floated.width())
                       .arg(floated.height())
                       .toUtf8());
    expected.close();

    windows->StudyListCommand(CStudyListRibbonBuilder::kExitId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows->StudyListWindow() == nullptr; }, 5000));
    theApp.ExitInstance();
}

TEST(WindowStateAcrossARestart, TheNextStartShowsTheWindowsAsTheyWereLeft)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path();
    testdata::copyTree(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config"))), root + QStringLiteral("/program/Config/"));
    for (const char *name : {"/data", "/tmp", "/program/MultiLanguage"})
        QDir().mkpath(root + QLatin1String(name));

    ASSERT_TRUE(testdata::runChildTests(QStringLiteral("WindowStateAcrossARestartChild.*"),
                                        {{QLatin1String(kRootVariable), root}}));
    QFile expectedFile(root + QStringLiteral("/expected"));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromUtf8(expectedFile.readAll()).split(u' ');
    ASSERT_EQ(expected.size(), 5);
    const std::uint32_t id = expected[0].toUInt();
    const QRect floated(expected[1].toInt(), expected[2].toInt(), expected[3].toInt(), expected[4].toInt());
    // What the end wrote: the user copies beside "Config".
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/program/worklist.ini")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/program/viewer.ini")));

    const ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    const testdata::ScriptedDesktop monitor({{0, 0, 1280, 1024}});
    CZavrixClinicViewerApp theApp(nullptr, environmentIn(root));
    ASSERT_TRUE(theApp.InitInstance());
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    CMainFrameWorklist *list = windows->StudyList();
    CSubFrameViewer *frame = viewerFrame(*windows);
    ASSERT_TRUE(list && frame);
    QTest::qWait(200);

    // The study list comes up maximised as always, over the rectangle it was left at, with its
    // ribbon minimised.
    EXPECT_TRUE(list->GetRibbonBar()->IsMinimized());
    EXPECT_EQ(list->normalGeometry(), kStudyListRect);
    // The viewer window where it was left, not maximised.
    EXPECT_EQ(windows->MainViewerWindow()->geometry(), kViewerRect);
    EXPECT_FALSE(windows->MainViewerWindow()->isMaximized());
    // The viewer's quick-access toolbar holds the button, its ribbon is not minimised.
    CMyRibbonBar *bar = frame->GetRibbonBar();
    EXPECT_EQ(bar->GetAccessList(1), std::vector<std::uint32_t> {id});
    EXPECT_EQ(bar->GetQuickAccessToolBar().GetCommandIds(), std::vector<std::uint32_t> {id});
    EXPECT_FALSE(bar->IsMinimized());
    // The thumbnail pane floats where it was left.
    CDockablePaneViewerThumb *pane = frame->GetThumbnailPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isFloating());
    EXPECT_EQ(pane->geometry(), floated);

    windows->StudyListCommand(CStudyListRibbonBuilder::kExitId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows->StudyListWindow() == nullptr; }, 5000));
    theApp.ExitInstance();
}
