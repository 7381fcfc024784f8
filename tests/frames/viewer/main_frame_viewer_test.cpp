#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "dicom/my_dicom_header_info_dlg.h"
#include "dicom/my_dicom_structured_report_dlg.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "platform/message_box_service.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/cursor_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

TEST(MainFrameViewer, ClosingRetiresWhenTheStudyListIsTheMainWindowElseEnds)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    ASSERT_EQ(viewer.manager(0)->GetStudyCount(), 1);

    viewer.main->SetStudyListIsMainWindow(true);
    EXPECT_FALSE(viewer.main->close());
    EXPECT_TRUE(viewer.main->IsRetired());
    EXPECT_FALSE(viewer.main->isVisible());
    EXPECT_FALSE(viewer.frame(0)->isVisible());
    EXPECT_EQ(viewer.manager(0)->GetStudyCount(), 0);

    // The study list brings it back; then a refused check keeps it, an allowed one ends it.
    viewer.main->BringToFront(true);
    EXPECT_TRUE(viewer.main->isVisible());
    EXPECT_FALSE(viewer.main->IsRetired());
    viewer.main->SetStudyListIsMainWindow(false);
    bool allowed = false;
    viewer.main->SetCloseCheck([&] { return allowed; });
    EXPECT_FALSE(viewer.main->close());
    EXPECT_TRUE(viewer.main->isVisible());
    allowed = true;
    EXPECT_TRUE(viewer.main->close());
    EXPECT_FALSE(viewer.main->isVisible());
    EXPECT_FALSE(viewer.main->IsRetired());
}

TEST(MainFrameViewer, TitleFromTheCustomFolderBelowTheProgram)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    EXPECT_EQ(CMainFrameViewer::BuildWindowTitle(program.path(), false), QStringLiteral("Zavrix Viewer"));
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("#Custom/clinic")));
    QFile other(program.path() + QStringLiteral("/#Custom/readme.md"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_EQ(CMainFrameViewer::BuildWindowTitle(program.path(), false), QStringLiteral("Zavrix Viewer"));
    QFile text(program.path() + QStringLiteral("/#Custom/clinic/North Clinic.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    EXPECT_EQ(CMainFrameViewer::BuildWindowTitle(program.path(), false), QStringLiteral("North Clinic Viewer"));
    EXPECT_EQ(CMainFrameViewer::BuildWindowTitle(program.path(), true), QStringLiteral("Zavrix Portable Viewer"));
}

TEST(MainFrameViewer, FramesRegisterOnlyOnTheFourScreens)
{
    ViewerFixture viewer(2);
    EXPECT_EQ(viewer.main->GetSubFrameCount(), 2);
    CSubFrameViewer extra(&viewer.viewerManager, 2);
    EXPECT_FALSE(viewer.main->RegisterSubFrame(&extra, 4));
    EXPECT_FALSE(viewer.main->RegisterSubFrame(&extra, -1));
    EXPECT_FALSE(viewer.main->RegisterSubFrame(nullptr, 2));
    EXPECT_EQ(viewer.main->GetSubFrame(4), nullptr);
    EXPECT_EQ(viewer.main->GetSubFrame(-1), nullptr);
    EXPECT_EQ(viewer.main->GetSubFrameCount(), 2);
    EXPECT_EQ(viewer.main->GetActiveSubFrame(), viewer.frame(0));
}

TEST(MainFrameViewer, FrameTakesToolsOnlyOnceTheViewerCategoryIsActive)
{
    ViewerFixture viewer;
    viewer.viewerManager.CreateStudyManager(2);
    CSubFrameViewer frame(&viewer.viewerManager, 2);
    viewer.viewerManager.CreateStudyViewerManager(2, frame.GetViewWindow());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Zavrix Viewer - #2"));
    EXPECT_EQ(frame.GetScreenIndex(), 2);
    EXPECT_FALSE(frame.IsViewerReady());
    EXPECT_EQ(frame.GetMouseMode(), 106);
    EXPECT_FALSE(frame.SelectAnnotationTool(14, QString()));
    EXPECT_FALSE(frame.ApplyImageOperation(4));
    EXPECT_EQ(frame.GetStudyViewerManager(), nullptr);

    // The activation posted at creation.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.IsViewerReady());
    EXPECT_TRUE(frame.SelectAnnotationTool(14, QString()));
    EXPECT_EQ(frame.GetMouseMode(), 14);
    EXPECT_TRUE(frame.onCommand(14830));
    EXPECT_EQ(frame.GetMouseMode(), 11);
    EXPECT_TRUE(frame.onCommand(14830));
    EXPECT_EQ(frame.GetMouseMode(), 0);
    viewer.viewerManager.CloseScreen(2);
}

TEST(MainFrameViewer, ContextCellIsForgottenWithItsCell)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    MenuSpec menu;
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
    EXPECT_EQ(viewer.main->GetContextCell(), cell);
    viewer.manager(0)->CloseAllStudies(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer.main->GetContextCell(), nullptr);
}

TEST(MainFrameViewer, InvertOnOneScreenRepeatsOnTheSameImageOfTheOther)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer(2);
    CUIInstanceBase *first = viewer.open(QStringLiteral("CT_small.dcm"), 0);
    CUIInstanceBase *same = viewer.open(QStringLiteral("CT_small.dcm"), 1);
    ASSERT_TRUE(first && same);
    ASSERT_NE(first->GetInstance(), same->GetInstance());
    const int invert = same->GetInstance()->GetPixelData()->Info.Invert;
    EXPECT_TRUE(viewer.frame(0)->onCommand(14770));
    EXPECT_NE(first->GetInstance()->GetPixelData()->Info.Invert, invert);
    EXPECT_NE(same->GetInstance()->GetPixelData()->Info.Invert, invert);
    // Fit stays on its screen.
    EXPECT_TRUE(viewer.frame(0)->onCommand(14780));
    EXPECT_NE(same->GetInstance()->GetPixelData()->Info.Invert, invert);
}

namespace {

class ScriptedCursorAt : public CursorService {
public:
    ScriptedCursorAt() { CursorService::install(this); }
    ~ScriptedCursorAt() override { CursorService::install(nullptr); }
    QPoint at;
    QPoint position() const override { return at; }
    void moveTo(QPoint global) override { at = global; }
    void setVisible(bool) override { }
    void confine(const QRect &) override { }
    QRect confinement() const override { return QRect(); }
    QRect monitorAt(QPoint) const override { return QRect(); }
};

} // namespace

TEST(MainFrameViewer, ActiveScreenFollowsTheCursorToAScreenInUse)
{
    ViewerFixture viewer(3);
    MonitorList monitors(3);
    for (int i = 0; i < 3; ++i)
        monitors[i].rcMonitor = platform::Rect(i * 1000, 0, (i + 1) * 1000, 800);
    viewer.main->SetMonitorList(&monitors);
    ScriptedCursorAt cursor;
    struct Row {
        const char *name;
        QPoint cursor;
        std::array<bool, 3> inUse;
        int active;
    };
    const Row rows[] = {
        {"first monitor", {10, 10}, {true, true, true}, 0},
        {"not in use: the next one above", {1500, 100}, {true, false, true}, 2},
        {"over no monitor the screen stays", {1500, 900}, {true, true, true}, 2},
        {"none above: the nearest below", {1500, 100}, {true, false, false}, 0},
        {"the edge belongs to the right one", {1000, 10}, {true, true, true}, 1},
        {"over a screen in use", {2500, 100}, {true, true, true}, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (int i = 0; i < 3; ++i)
            viewer.viewerManager.GetStudyManager(i)->SetActive(row.inUse[i] ? 1 : 0);
        cursor.at = row.cursor;
        viewer.main->HandleMouseButton(true, Qt::LeftButton, row.cursor);
        EXPECT_EQ(viewer.main->GetActiveScreen(), row.active);
    }
}

TEST(MainFrameViewer, MagnifierCommandStartsAndEndsTheProgramBesideTheViewer)
{
    ViewerFixture viewer;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // No program: the command does nothing.
    viewer.main->SetMagnifierProgram(folder.filePath(QStringLiteral("Zavrix.Magnifier")));
    EXPECT_TRUE(viewer.frame(0)->onCommand(10506));
    EXPECT_FALSE(viewer.main->IsMagnifierRunning());

    QFile program(folder.filePath(QStringLiteral("Zavrix.Magnifier")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nexec sleep 30\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(viewer.frame(0)->onCommand(10506));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.main->IsMagnifierRunning(); }, 5000));
    EXPECT_TRUE(viewer.frame(0)->onCommand(10506));
    EXPECT_FALSE(viewer.main->IsMagnifierRunning());
}

TEST(MainFrameViewer, TagInformationAndReportCommandsOpenTheirDialogs)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    CUIInstanceBase *image = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(image);
    const auto tagDialogs = [&] { return viewer.main->findChildren<CMyDicomHeaderInfoDlg *>().size(); };

    // The selected image gets one dialog; asking again brings the same one forward.
    ASSERT_TRUE(viewer.frame(0)->onCommand(14110));
    ASSERT_TRUE(viewer.frame(0)->onCommand(14110));
    EXPECT_EQ(tagDialogs(), 1);
    EXPECT_EQ(viewer.main->GetDialogCount(CMainFrameViewer::DialogKind::Header), 1);
    EXPECT_TRUE(boxes.calls.empty());

    // More than ten images at once is refused with the reason.
    std::vector<CInstance *> many(11, image->GetInstance());
    EXPECT_FALSE(viewer.main->OpenTagInformation(many));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("It can be opened up to 10 simultaneously."));

    // An image is no report: the double click on a non-image object says so and opens nothing.
    viewer.frame(0)->OnOpenNonImageObject(image);
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("Not possible to review your requested operation."));
    EXPECT_TRUE(viewer.main->findChildren<CMyDicomStructuredReportDlg *>().isEmpty());

    // Closing the dialogs leaves none behind.
    viewer.main->CloseAllDialogs();
    QCoreApplication::processEvents();
    EXPECT_EQ(tagDialogs(), 0);
    EXPECT_EQ(viewer.main->GetDialogCount(CMainFrameViewer::DialogKind::Header), 0);
}

// A study that closes takes its tag dialogs with it, and the study list hears it is no longer
// read once no screen shows it.
TEST(MainFrameViewer, ClosingAStudyClosesItsTagDialogsAndUnmarksItWhenNoScreenShowsIt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer(2);
    QStringList unread;
    viewer.main->SetStudyUnreadHandler([&](const QString &uid) { unread << uid; });
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    ASSERT_TRUE(viewer.open(QStringLiteral("MR_small.dcm")));
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm"), 1)); // the CT on the second screen too
    const CStudyManager *studies = viewer.viewerManager.GetStudyManager(0);
    ASSERT_EQ(studies->GetStudyCount(), 2);
    CInstance *ct = studies->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceAt(0);
    CInstance *mr = studies->GetStudyAt(1)->GetSeriesAt(0)->GetInstanceAt(0);
    const QString ctUid = ct->GetAttributeInfo()->studyInstanceUid;
    const QString mrUid = mr->GetAttributeInfo()->studyInstanceUid;
    ASSERT_NE(ctUid, mrUid);
    ASSERT_TRUE(viewer.main->OpenTagInformation({ct}));
    ASSERT_TRUE(viewer.main->OpenTagInformation({mr}));
    const auto openDialogs = [&] {
        QStringList uids;
        for (const CMyDicomHeaderInfoDlg *dialog : viewer.main->findChildren<CMyDicomHeaderInfoDlg *>())
            uids << dialog->GetStudyInstanceUid();
        return uids;
    };
    ASSERT_EQ(openDialogs().size(), 2);

    const auto closeActive = [&](int screen, const QString &expected) {
        CUIStudyBase *active = viewer.manager(screen)->GetActiveStudy();
        ASSERT_TRUE(active && active->GetStudy());
        ASSERT_EQ(active->GetStudy()->GetAttributeInfo()->studyInstanceUid, expected);
        ASSERT_TRUE(viewer.manager(screen)->CloseActiveStudy());
        QCoreApplication::processEvents();
    };
    // The CT leaves the first screen: its dialog goes, the MR's stays, and the second screen
    // still shows the CT.
    closeActive(0, ctUid);
    EXPECT_EQ(openDialogs(), QStringList {mrUid});
    EXPECT_TRUE(unread.isEmpty());
    // The MR goes, and with it its dialog; then the CT leaves the second screen.
    closeActive(0, mrUid);
    EXPECT_TRUE(openDialogs().isEmpty());
    EXPECT_EQ(unread, QStringList {mrUid});
    closeActive(1, ctUid);
    EXPECT_EQ(unread, (QStringList {mrUid, ctUid}));
    EXPECT_EQ(viewer.main->GetDialogCount(CMainFrameViewer::DialogKind::Header), 0);
}
