// What the user keeps of the viewer comes back at the next start: one process (this binary run
// again with a filter) opens CT_small, saves a Norberg angle as a template with Save Template from
// the ribbon, adds a button to the study toolbar through the ribbon's context menu and one to the
// real-size toolbar's list, and quits with Exit; a fresh start from the same folders offers the same
// template (Apply Template pastes it) and the same buttons.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "app/my_config_manager.h"
#include "app/option_records.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "application/program_windows.h"
#include "application/zavrix_clinic_viewer_app.h"
#include "frames/studylist/study_list_ribbon_builder.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "platform/message_box_service.h"
#include "scripted_desktop.h"
#include "test_data.h"
#include "ui/my_popup_menu.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/ribbon_context_menu.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

constexpr char kRootVariable[] = "ZAVRIX_USER_SETTINGS_ROOT";
constexpr char kCheckVariable[] = "ZAVRIX_USER_SETTINGS_CHECK";

// A Norberg angle of ten points inside CT_small's 128 x 128 pixels.
const QString kNorberg = QStringLiteral("210|0|41950.440868|service|10|60|Segoe UI|16777215|2|16777215|"
                                        "30|40|35|38|34|33|29|48|90|44|86|40|85|33|94|50|50|47|60|48|");

CZavrixClinicViewerApp::Environment environmentIn(const QString &root)
{
    CZavrixClinicViewerApp::Environment env;
    env.arguments = {testdata::pydicomFile(QStringLiteral("CT_small.dcm"))};
    env.programFolder = root + QStringLiteral("/program/");
    env.dataFolder = root + QStringLiteral("/data/");
    env.tempFolder = root + QStringLiteral("/tmp/");
    env.singleInstance = false;
    env.showSplash = false;
    env.installMessageBoxes = false;
    env.exitDeadlineMs = 0;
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

// A button shown on the frame's active ribbon category that the toolbar may take and does not hold.
CMyRibbonBaseElement *offeredCommand(CSubFrameViewer &frame, const _TOOLBAR_PARAM_ &toolbar, int except = 0)
{
    CMyRibbonCategory *category = frame.GetRibbonBar()->GetActiveCategory();
    if (!category)
        return nullptr;
    for (CMyRibbonBaseElement *element : category->GetAllElements()) {
        const auto id = std::uint32_t(element->GetID());
        if (element->DisplayWidget() && !element->GetRect().isEmpty() && !element->IsDisabled() && id != 0
            && int(id) != except && !element->HasMenu()
            && std::find(toolbar.CommandIDs.begin(), toolbar.CommandIDs.end(), id) == toolbar.CommandIDs.end()
            && !toolbar.ContainsCommand(id))
            return element;
    }
    return nullptr;
}

// The command of the ribbon's context menu on the element.
void chooseFromRibbonMenu(CMyRibbonBaseElement *element, int command)
{
    whenMenuShown([command](CMyPopupMenu *menu) { clickCommand(menu, command); });
    QTest::mouseClick(element->DisplayWidget(), Qt::RightButton, {}, element->GetRect().center());
}

struct Started {
    explicit Started(const QString &root)
        : monitor({{0, 0, 1280, 1024}})
        , theApp(nullptr, environmentIn(root))
    {
    }
    bool start()
    {
        if (!theApp.InitInstance())
            return false;
        windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
        if (!windows || !QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs))
            return false;
        frame = qobject_cast<CSubFrameViewer *>(windows->Viewer().viewerFrame(0));
        manager = frame ? frame->GetStudyViewerManager() : nullptr;
        CUIStudyBase *study = frame ? frame->GetActiveStudyView() : nullptr;
        cell = study ? study->GetFocusedCell() : nullptr;
        if (study && !cell)
            cell = study->GetFirstCell();
        return frame && manager && cell && cell->GetInstance();
    }
    CAnnoContainer *annotations() const { return dynamic_cast<CAnnoContainer *>(cell->GetInstance()->GetAnnoContainer()); }
    void exit()
    {
        windows->StudyListCommand(CStudyListRibbonBuilder::kExitId);
        EXPECT_TRUE(QTest::qWaitFor([&] { return windows->StudyListWindow() == nullptr; }, 5000));
        theApp.ExitInstance();
    }

    const ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    const testdata::ScriptedDesktop monitor;
    CZavrixClinicViewerApp theApp;
    ProgramWindows *windows = nullptr;
    CSubFrameViewer *frame = nullptr;
    CUIStudyViewerManager *manager = nullptr;
    CUIInstanceBase *cell = nullptr;
};

} // namespace

TEST(UserSettingsAcrossARestartChild, SaveTemplateAddButtonsAndExit)
{
    const QString root = qEnvironmentVariable(kRootVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by UserSettingsAcrossARestart";
    Started viewer(root);
    ASSERT_TRUE(viewer.start());
    _USER_PARAM_ &param = *theConfigManager().GetUserParam();
    _VIEWER_FRAME_PARAM_ &saved = param.Config.ViewerFrames[0];

    // The Norberg angle saved as its template from the ribbon.
    CAnnoContainer *container = viewer.annotations();
    ASSERT_NE(container, nullptr);
    container->LoadAnnotations(kNorberg);
    ASSERT_EQ(container->GetAnnotationCount(), 1);
    CAnno *norberg = container->GetAnnotation(0);
    ASSERT_EQ(norberg->GetType(), 210);
    norberg->SetSelected(true);
    const QString record = norberg->ToString();
    ASSERT_NE(record, GetAnnotationTemplateText(param.Config.AnnotationTemplates, 17001));
    viewer.frame->onCommand(15645);
    ASSERT_EQ(GetAnnotationTemplateText(param.Config.AnnotationTemplates, 17001), record);

    // A button for the study toolbar, and one for the real-size toolbar while that window shows.
    CMyRibbonBaseElement *forStudy = offeredCommand(*viewer.frame, saved.StudyViewerToolbar);
    ASSERT_NE(forStudy, nullptr);
    const int studyId = forStudy->GetID();
    chooseFromRibbonMenu(forStudy, RibbonMenuAddToStudyToolbar);
    ASSERT_TRUE(saved.StudyViewerToolbar.ContainsCommand(std::uint32_t(studyId)));
    // The real-size toolbar's list, as the same menu fills it while that window shows.
    const int realSizeId = 14110;
    ASSERT_FALSE(saved.RealSizeViewerToolbar.ContainsCommand(realSizeId));
    _CUSTOM_TOOLBAR_ELEMENT_ button;
    button.CommandId = realSizeId;
    saved.RealSizeViewerToolbar.Buttons.push_back(button);

    QFile expected(root + QStringLiteral("/expected"));
    ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
    expected.write(QStringLiteral("%1\n%2\n%3").arg(studyId).arg(realSizeId).arg(record).toUtf8());
    expected.close();
    viewer.exit();
}

// The second start, in a process of its own as the first: what it checks is the program's state
// after reading the user's files, which no test of this process may have touched.
TEST(UserSettingsAcrossARestartChild, StartAgainAndCheck)
{
    const QString root = qEnvironmentVariable(kCheckVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by UserSettingsAcrossARestart";
    QFile expectedFile(root + QStringLiteral("/expected"));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromUtf8(expectedFile.readAll()).split(u'\n');
    ASSERT_EQ(expected.size(), 3);
    const std::uint32_t studyId = expected[0].toUInt();
    const std::uint32_t realSizeId = expected[1].toUInt();
    const QString record = expected[2];
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/program/annotation_template.ini")));

    Started viewer(root);
    ASSERT_TRUE(viewer.start());
    _USER_PARAM_ &param = *theConfigManager().GetUserParam();
    EXPECT_EQ(GetAnnotationTemplateText(param.Config.AnnotationTemplates, 17001), record);
    EXPECT_TRUE(param.Config.ViewerFrames[0].StudyViewerToolbar.ContainsCommand(studyId));
    EXPECT_TRUE(param.Config.ViewerFrames[0].RealSizeViewerToolbar.ContainsCommand(realSizeId));

    // Apply Template pastes what was saved, where it was drawn (it lies inside the image).
    CAnnoContainer *container = viewer.annotations();
    ASSERT_NE(container, nullptr);
    container->DeleteAll();
    viewer.frame->onCommand(17001);
    ASSERT_EQ(container->GetAnnotationCount(), 1);
    CAnnoContainer saved;
    saved.LoadAnnotations(record);
    ASSERT_EQ(saved.GetAnnotationCount(), 1);
    ASSERT_EQ(container->GetAnnotation(0)->GetPointCount(), saved.GetAnnotation(0)->GetPointCount());
    for (int i = 0; i < saved.GetAnnotation(0)->GetPointCount(); ++i)
        EXPECT_EQ(*container->GetAnnotation(0)->GetPoint(i), *saved.GetAnnotation(0)->GetPoint(i)) << i;
    viewer.exit();
}

// Templates saved with Save Template were written to the user's annotation_template.ini,
// but the start read only the shipped copy; the buttons added to the study and real-size toolbars
// were read at the start and never written back. Both were gone after a restart.
TEST(UserSettingsAcrossARestart, TheNextStartOffersTheSavedTemplateAndTheAddedButtons)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path();
    testdata::copyTree(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config"))),
                       root + QStringLiteral("/program/Config/"));
    for (const char *name : {"/data", "/tmp", "/program/MultiLanguage"})
        QDir().mkpath(root + QLatin1String(name));

    ASSERT_TRUE(testdata::runChildTests(QStringLiteral("UserSettingsAcrossARestartChild.SaveTemplateAddButtonsAndExit"),
                                        {{QLatin1String(kRootVariable), root}}));
    EXPECT_TRUE(testdata::runChildTests(QStringLiteral("UserSettingsAcrossARestartChild.StartAgainAndCheck"),
                                        {{QLatin1String(kCheckVariable), root}}));
}
