// The viewer steps through the study list's studies: its study toolbar's arrows past the
// screen's first or last study ask the study list for the study before or after the active
// one, and held down they show the switch menu of the study list's studies. The program's own
// windows on a copy of the sample medium.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "app/process_objects.h"
#include "app/review_study_table.h"
#include "application/program_windows.h"
#include "application/viewer_windows.h"
#include "application/zavrix_clinic_viewer_app.h"
#include "frames/studylist/main_frame_worklist.h"
#include "frames/studylist/my_dcm_dir_list_ctrl.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "frames/studylist/my_dicom_item_ex.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance_attribute_info.h"
#include "model/study.h"
#include "platform/message_box_service.h"
#include "scripted_desktop.h"
#include "test_data.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_dockable_pane.h"
#include "ui/my_list_ctrl.h"
#include "ui/my_popup_menu.h"
#include "ui/toolbar/my_tool_bar.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

void mouse(QWidget *w, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QStringList uidsOf(const CUIStudyViewerManager *manager)
{
    QStringList uids;
    for (int i = 0; i < manager->GetStudyCount(); ++i)
        uids << manager->GetStudyAt(i)->GetStudy()->GetAttributeInfo()->studyInstanceUid;
    return uids;
}

QString activeUid(const CUIStudyViewerManager *manager)
{
    const CUIStudyBase *active = manager->GetActiveStudy();
    return active && active->GetStudy() ? active->GetStudy()->GetAttributeInfo()->studyInstanceUid : QString();
}

} // namespace

TEST(StudySwitch, TheStudyToolbarStepsThroughTheStudyListsStudies)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    const testdata::ScriptedDesktop monitor({{0, 0, 1280, 1024}});
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    testdata::copyTree(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config"))), root.filePath(QStringLiteral("program/Config/")));
    testdata::copyTree(testdata::pydicomFile(QStringLiteral("dicomdirtests")), root.filePath(QStringLiteral("medium/")));
    for (const char *folder : {"data", "tmp"})
        ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(folder)));
    CZavrixClinicViewerApp::Environment env;
    env.arguments = {root.filePath(QStringLiteral("medium/DICOMDIR"))};
    env.programFolder = root.filePath(QStringLiteral("program/"));
    env.dataFolder = root.filePath(QStringLiteral("data/"));
    env.tempFolder = root.filePath(QStringLiteral("tmp/"));
    env.singleInstance = false;
    env.showSplash = false;
    env.installMessageBoxes = false;
    env.dicomUtilityFound = [] { return true; };
    CZavrixClinicViewerApp theApp(nullptr, env);
    ASSERT_TRUE(theApp.InitInstance());
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
    CMainFrameWorklist *list = windows->StudyList();
    ASSERT_TRUE(list && list->GetListCtrl());
    ASSERT_TRUE(QTest::qWaitFor([&] { return theApp.GetWorklistOpenStudyList()->size() == 6; }, 10000));
    // The study list's studies in its order, each numbered as the viewer numbers it.
    QStringList listed;
    for (const KSTUDYInfo &study : *theApp.GetWorklistOpenStudyList()) {
        listed << study.Texts1[3];
        EXPECT_EQ(study.Keys[0], ReviewKeyFromUid(study.Texts1[3]));
    }
    CUIStudyViewerManager *manager = windows->Viewer().MainWindow()->GetSubFrame(0)->GetStudyViewerManager();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->GetStudyCount(), 6);
    // Only the list's second study stays open.
    while (manager->GetStudyCount() > 1) {
        const int other = uidsOf(manager).indexOf(listed[1]) == 0 ? 1 : 0;
        ASSERT_TRUE(manager->SelectStudyAt(other));
        ASSERT_TRUE(manager->CloseActiveStudy());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(uidsOf(manager), QStringList {listed[1]});
    QSignalSpy loaded(&windows->Viewer(), &ViewerWindows::loadingFinished);
    const auto press = [&](int id) {
        loaded.clear();
        ASSERT_TRUE(manager->onCommand(id));
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0 && !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
        QTest::qWait(50);
    };

    // "Next Study" with no study after the active one: the study list opens its next one.
    press(kCmdNextStudy);
    EXPECT_EQ(uidsOf(manager), (QStringList {listed[1], listed[2]}));
    EXPECT_EQ(activeUid(manager), listed[2]);
    // "Previous Study" goes back on the screen first, then to the study list's first study.
    ASSERT_TRUE(manager->onCommand(kCmdPreviousStudy));
    EXPECT_EQ(activeUid(manager), listed[1]);
    press(kCmdPreviousStudy);
    EXPECT_EQ(activeUid(manager), listed[0]);
    EXPECT_EQ(manager->GetStudyCount(), 3);
    ASSERT_TRUE(manager->SelectStudyAt(uidsOf(manager).indexOf(listed[0])));

    // "Next Study" held down: the switch menu of the list's studies from the active one on.
    CMyToolBar *bar = manager->GetToolBar();
    ASSERT_TRUE(bar);
    const QPoint next = bar->GetItemRect(bar->CommandToIndex(kCmdNextStudy)).center();
    mouse(bar, QEvent::MouseButtonPress, next);
    ASSERT_TRUE(QTest::qWaitFor([] { return GetMyContextMenuManager().ActivePopupMenu() != nullptr; }, 3000));
    mouse(bar, QEvent::MouseButtonRelease, next);
    CMyPopupMenu *menu = GetMyContextMenuManager().ActivePopupMenu();
    ASSERT_TRUE(menu);
    QList<QAction *> items;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            items << action;
    ASSERT_EQ(items.size(), 6);
    EXPECT_FALSE(items[0]->isEnabled()); // the active study
    EXPECT_TRUE(items[1]->isChecked() && items[2]->isChecked()); // open on the screen
    EXPECT_FALSE(items[4]->isChecked());
    EXPECT_TRUE(items[4]->text().startsWith(theApp.GetWorklistOpenStudyList()->at(4).Names[0].left(5)));
    // Chosen: the study list opens it.
    loaded.clear();
    items[4]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0 && !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
    QTest::qWait(50);
    EXPECT_EQ(manager->GetStudyCount(), 4);
    EXPECT_EQ(activeUid(manager), listed[4]);
    for (const auto &call : boxes.calls)
        ADD_FAILURE() << "told: " << call.text.toStdString();
    theApp.ExitInstance();
    // Nothing keeps the ended program's configuration: the next windows made in this process
    // once painted their pane captions from it after the process objects were gone.
    EXPECT_EQ(CMyDockablePane::GetConfigManager(), nullptr);
    EXPECT_EQ(CMyListCtrl::GetConfigManager(), nullptr);
}
