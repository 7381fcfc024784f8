// The study list hands a series of a study the viewer has open over to the viewer: the program's
// own windows on a copy of the sample medium, the series row double-clicked with the mouse.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "app/desktop_geometry.h"
#include "app/process_objects.h"
#include "application/program_windows.h"
#include "application/viewer_windows.h"
#include "application/zavrix_clinic_viewer_app.h"
#include "frames/studylist/main_frame_worklist.h"
#include "frames/studylist/my_dcm_dir_list_ctrl.h"
#include "frames/studylist/my_dicom_item_ex.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "ui/my_tree_ctrl.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "scripted_desktop.h"

namespace {

void mouse(QWidget *w, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The series a cell shows.
int seriesOf(const CUIInstanceBase *cell)
{
    return cell && cell->GetInstance() ? cell->GetInstance()->GetAttributeInfo()->seriesNumber : -1;
}

// The first cell placed on the study's page.
CUIInstanceBase *firstShownCell(const CUIStudyBase *study)
{
    for (CUIInstanceBase *cell : study->GetLayoutCells())
        if (cell && cell->IsLive() && cell->GetDisplayStatus().windowFlag)
            return cell;
    return nullptr;
}

} // namespace

// Series 2 of an MR study with three series, all open, on a page of one series: the study
// becomes the current one and its page shows series 2, selected. Its files are not read again:
// the second time they have been damaged on the medium meanwhile, which a read would report.
TEST(StudyListOpen, ASeriesOfAnOpenStudyIsBroughtIntoViewWithoutReadingItAgain)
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
    const CStudyManager *studies = windows->ViewerManager().GetStudyManager(0);
    ASSERT_TRUE(studies);
    ASSERT_EQ(studies->GetStudyCount(), 6);

    // The study list's rows of the study and of its series 2.
    const QString uid = QStringLiteral("1.3.6.1.4.1.5962.1.1.0.0.0.1196533885.18148.0.1");
    CMainFrameWorklist *list = windows->StudyList();
    ASSERT_TRUE(list && list->GetListCtrl());
    CMyDcmDirListCtrl *rows = list->GetListCtrl();
    CMyDicomItemEx *studyRow = nullptr, *seriesRow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (CMyDicomItemEx *item : rows->GetItems())
                if (item->level == CMyDicomItemEx::LevelStudy && item->info.studyInstanceUid == uid)
                    studyRow = item;
            for (CMyDicomItemEx *item : rows->GetItems())
                if (studyRow && item->level == CMyDicomItemEx::LevelSeries && item->parent == studyRow
                    && item->info.seriesNumber == 2)
                    seriesRow = item;
            return studyRow && seriesRow;
        },
        10000))
        << rows->GetItems().size() << " rows";
    QStringList seriesFiles;
    ASSERT_TRUE(rows->GetItemFiles(&seriesFiles, seriesRow));
    ASSERT_EQ(seriesFiles.size(), 3);
    CUIStudyViewerManager *manager = windows->Viewer().MainWindow()->GetSubFrame(0)->GetStudyViewerManager();
    ASSERT_TRUE(manager);
    CUIStudyBase *mr = nullptr;
    for (int i = 0; i < manager->GetStudyCount(); ++i)
        if (CUIStudyBase *study = manager->GetStudyAt(i); study->GetStudy()->GetAttributeInfo()->studyInstanceUid == uid)
            mr = study;
    ASSERT_TRUE(mr);
    windows->StudyListWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows->StudyListWindow()));
    CMyTreeCtrl *tree = rows->GetTreeCtrl();
    tree->expand(rows->IndexOf(studyRow));
    QCoreApplication::processEvents();
    const QModelIndex seriesIndex = rows->IndexOf(seriesRow);
    ASSERT_TRUE(seriesIndex.isValid());
    QSignalSpy handedOver(&windows->Viewer(), &ViewerWindows::loadingFinished);

    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "files damaged since they were opened" : "files as opened");
        if (damaged) {
            for (const QString &file : seriesFiles) {
                QFile broken(file);
                ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
                broken.write("not an image");
            }
        }
        // Another study is the current one, and the MR study's page holds one series: its first.
        ASSERT_TRUE(manager->SelectStudyAt(0));
        ASSERT_NE(manager->GetActiveStudy(), mr);
        ASSERT_TRUE(mr->SetSeriesLayout(1, 1));
        mr->SetPage(0);
        ASSERT_EQ(seriesOf(firstShownCell(mr)), 1);

        // Double-clicked on the series row as a user does.
        handedOver.clear();
        tree->scrollTo(seriesIndex);
        const QPoint at = tree->RowGeometry(seriesIndex).labelRect.center();
        mouse(tree->viewport(), QEvent::MouseButtonPress, at);
        mouse(tree->viewport(), QEvent::MouseButtonRelease, at);
        mouse(tree->viewport(), QEvent::MouseButtonDblClick, at);
        mouse(tree->viewport(), QEvent::MouseButtonRelease, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver.count() > 0; }, 10000));
        QTest::qWait(50);

        EXPECT_EQ(studies->GetStudyCount(), 6);
        EXPECT_EQ(manager->GetActiveStudy(), mr);
        EXPECT_EQ(seriesOf(mr->GetFocusedCell()), 2) << "the series asked for is the selected one";
        EXPECT_EQ(seriesOf(firstShownCell(mr)), 2) << "and its page shows it";
        for (const auto &call : boxes.calls)
            ADD_FAILURE() << "told: " << call.text.toStdString();
        boxes.calls.clear();
    }
    theApp.ExitInstance();
}
