/*
 * Drives the viewer's main window and its per-screen frames as a user would and checks what is
 * left in the study managers, the image data and the dialogs. ViewerFixture supplies the main
 * window, the managers and the frames; commands mostly enter through a frame's onCommand, and
 * results are read back from the main window or the managers. Several steps finish only through
 * posted events, so the event queue is run before their checks. Where the pointer matters, a
 * scripted cursor service stands in for the real one and has to be installed before the step that
 * asks for a position.
 */
#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "dicom/my_dicom_header_info_dlg.h"
#include "dicom/my_dicom_structured_report_dlg.h"
#include "app/frame_params.h"
#include "app/process_objects.h"
#include "app/zavrix_clinic_global.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/ribbon_element.h"
#include "platform/message_box_service.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/cursor_service.h"
#include "queued_calls.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

// Checks the two meanings of close(): with the study list as main window the viewer is only hidden
// and kept for reuse, otherwise it asks the close check and really ends.
TEST(MainFrameViewer, ClosingRetiresWhenTheStudyListIsTheMainWindowElseEnds)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    ASSERT_EQ(viewer.manager(0)->GetStudyCount(), 1);

    viewer.main->SetStudyListIsMainWindow(true);
    // close() answers false although the window disappears, so its result alone does not tell
    // whether the viewer is still on the screen; IsRetired() does.
    EXPECT_FALSE(viewer.main->close());
    EXPECT_TRUE(viewer.main->IsRetired());
    EXPECT_FALSE(viewer.main->isVisible());
    EXPECT_FALSE(viewer.frame(0)->isVisible());
    // Retiring also closes the studies, so the window brought back below starts empty.
    EXPECT_EQ(viewer.manager(0)->GetStudyCount(), 0);

    // The study list brings it back; then a refused check keeps it, an allowed one ends it.
    viewer.main->BringToFront(true);
    EXPECT_TRUE(viewer.main->isVisible());
    EXPECT_FALSE(viewer.main->IsRetired());
    viewer.main->SetStudyListIsMainWindow(false);
    bool allowed = false;
    // The check captures the local by reference: setting it to true later changes the answer
    // without installing a new check.
    viewer.main->SetCloseCheck([&] { return allowed; });
    EXPECT_FALSE(viewer.main->close());
    EXPECT_TRUE(viewer.main->isVisible());
    allowed = true;
    EXPECT_TRUE(viewer.main->close());
    EXPECT_FALSE(viewer.main->isVisible());
    // Hidden as after retiring, but not marked retired: the flag separates an ended viewer from
    // one waiting to be brought back.
    EXPECT_FALSE(viewer.main->IsRetired());
}

TEST(MainFrameViewer, BringingAWindowOnTheScreenToFrontDrawsNothingAgain)
{
    ViewerFixture viewer;
    // Paints belonging to the first show must be over before counting starts, or they would be
    // blamed on BringToFront.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.main.get()));
    // The first show's paints are over once the background picture made beside it on the pool
    // is taken, and the repaint that asks for is done: on a busy machine it comes late.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(testdata::runQueuedCalls());
    // repaint() draws at once instead of posting a request, so this paint is spent before the
    // counter is installed.
    viewer.frame(0)->repaint();
    // What the window shows below its caption (at a start, the first image) stays as painted:
    // the window is raised and activated, not drawn again.
    struct PaintCounter : QObject {
        int paints = 0;
        // Returning false passes the event on: the counter watches the painting and does not
        // suppress it.
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    // An event filter sees only the objects it is installed on, not their children, so the frame
    // and the manager inside it are both watched.
    viewer.frame(0)->installEventFilter(&counter);
    viewer.manager(0)->installEventFilter(&counter);
    viewer.main->BringToFront(false);
    // A redraw asked for with update() arrives as a posted event. Without running the event loop
    // for a while, a count of zero would prove nothing.
    QTest::qWait(100);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(viewer.main->isVisible());
    EXPECT_FALSE(viewer.main->IsRetired());
}

// Builds the title from a temporary program folder in growing stages: no custom folder, a custom
// folder without a usable file, then a text file one level down.
TEST(MainFrameViewer, TitleFromTheCustomFolderBelowTheProgram)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    EXPECT_EQ(CMainFrameViewer::BuildWindowTitle(program.path(), false), QStringLiteral("Zavrix Viewer"));
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("#Custom/clinic")));
    QFile other(program.path() + QStringLiteral("/#Custom/readme.md"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // Neither an empty subfolder nor a file lying directly in #Custom changes the title.
    EXPECT_EQ(CMainFrameViewer::BuildWindowTitle(program.path(), false), QStringLiteral("Zavrix Viewer"));
    QFile text(program.path() + QStringLiteral("/#Custom/clinic/North Clinic.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    // The file is empty, so the name can only come from its file name: "North Clinic.txt" gives
    // "North Clinic Viewer".
    EXPECT_EQ(CMainFrameViewer::BuildWindowTitle(program.path(), false), QStringLiteral("North Clinic Viewer"));
    // The portable title wins even though the clinic's text file is still there.
    EXPECT_EQ(CMainFrameViewer::BuildWindowTitle(program.path(), true), QStringLiteral("Zavrix Portable Viewer"));
}

// Valid screen indexes run from 0 to 3. The fixture fills 0 and 1, so each refusal below has one
// reason of its own.
TEST(MainFrameViewer, FramesRegisterOnlyOnTheFourScreens)
{
    ViewerFixture viewer(2);
    EXPECT_EQ(viewer.main->GetSubFrameCount(), 2);
    CSubFrameViewer extra(&viewer.viewerManager, 2);
    EXPECT_FALSE(viewer.main->RegisterSubFrame(&extra, 4));
    EXPECT_FALSE(viewer.main->RegisterSubFrame(&extra, -1));
    // Index 2 is in range and still free, so the null frame alone is why this is refused.
    EXPECT_FALSE(viewer.main->RegisterSubFrame(nullptr, 2));
    EXPECT_EQ(viewer.main->GetSubFrame(4), nullptr);
    EXPECT_EQ(viewer.main->GetSubFrame(-1), nullptr);
    // The refused calls must leave the count and the active frame as they were.
    EXPECT_EQ(viewer.main->GetSubFrameCount(), 2);
    EXPECT_EQ(viewer.main->GetActiveSubFrame(), viewer.frame(0));
}

// Builds screen 2 by hand to catch the frame between its creation and the posted activation, a
// state in which tools and image operations are refused.
TEST(MainFrameViewer, FrameTakesToolsOnlyOnceTheViewerCategoryIsActive)
{
    ViewerFixture viewer;
    viewer.viewerManager.CreateStudyManager(2);
    CSubFrameViewer frame(&viewer.viewerManager, 2);
    // The frame has to exist first, because the study viewer manager is placed in its view window.
    viewer.viewerManager.CreateStudyViewerManager(2, frame.GetViewWindow());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Zavrix Viewer - #2"));
    EXPECT_EQ(frame.GetScreenIndex(), 2);
    EXPECT_FALSE(frame.IsViewerReady());
    EXPECT_EQ(frame.GetMouseMode(), 106);
    EXPECT_FALSE(frame.SelectAnnotationTool(14, QString()));
    EXPECT_FALSE(frame.ApplyImageOperation(4));
    // Null although a manager was created for this screen above: callers must expect none from a
    // frame that is not ready.
    EXPECT_EQ(frame.GetStudyViewerManager(), nullptr);

    // The activation posted at creation.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.IsViewerReady());
    EXPECT_TRUE(frame.SelectAnnotationTool(14, QString()));
    EXPECT_EQ(frame.GetMouseMode(), 14);
    EXPECT_TRUE(frame.onCommand(14830));
    EXPECT_EQ(frame.GetMouseMode(), 11);
    // The same command sent again switches its mode off and goes to 0, not back to tool 14, which
    // was chosen before it.
    EXPECT_TRUE(frame.onCommand(14830));
    EXPECT_EQ(frame.GetMouseMode(), 0);
    // Closes the screen while the frame still exists; the frame is a local declared after the
    // fixture and is destroyed before it.
    viewer.viewerManager.CloseScreen(2);
}

// The main window remembers the cell a context menu was built for. That pointer must turn null
// when the cell is destroyed, or a later menu command would reach a dead cell.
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
    // Delivers the deletions requested with deleteLater(), which processEvents() does not promise
    // to do here. From this point the local cell pointer must not be used.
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
    // Both screens hold their own instance object of the same image. Without this check a shared
    // object would make the repeat below look right by itself.
    ASSERT_NE(first->GetInstance(), same->GetInstance());
    // One starting value serves both comparisons, since both instances were just opened from the
    // same file.
    const int invert = same->GetInstance()->GetPixelData()->Info.Invert;
    EXPECT_TRUE(viewer.frame(0)->onCommand(14770));
    EXPECT_NE(first->GetInstance()->GetPixelData()->Info.Invert, invert);
    EXPECT_NE(same->GetInstance()->GetPixelData()->Info.Invert, invert);
    // Fit stays on its screen.
    EXPECT_TRUE(viewer.frame(0)->onCommand(14780));
    EXPECT_NE(same->GetInstance()->GetPixelData()->Info.Invert, invert);
}

namespace {

// Answers a position set by the test and keeps the last one the code moved it to. It is installed
// for its own lifetime; the destructor installs null rather than an earlier service, so two of
// these must not be nested.
class ScriptedCursorAt : public CursorService {
public:
    ScriptedCursorAt() { CursorService::install(this); }
    ~ScriptedCursorAt() override { CursorService::install(nullptr); }
    QPoint at;
    QPoint position() const override { return at; }
    // Writing to the same field lets a test read afterwards where the code sent the cursor.
    void moveTo(QPoint global) override { at = global; }
    void setVisible(bool) override { }
    void confine(const QRect &) override { }
    QRect confinement() const override { return QRect(); }
    QRect monitorAt(QPoint) const override { return QRect(); }
};

} // namespace

// Three monitors of 1000 by 800 stand side by side, so x = 1500 is on monitor 1 and y = 900 is
// below them all.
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
    // The rows run in order on one viewer and build on each other: the third expects 2 because the
    // second left screen 2 active. Reordering them changes what they prove.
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
        // A screen counts as in use through its study manager's active flag, so the flags are set
        // anew for each row.
        for (int i = 0; i < 3; ++i)
            viewer.viewerManager.GetStudyManager(i)->SetActive(row.inUse[i] ? 1 : 0);
        // Cursor service and press get the same point here; the next test sets them apart.
        cursor.at = row.cursor;
        viewer.main->HandleMouseButton(true, Qt::LeftButton, row.cursor);
        EXPECT_EQ(viewer.main->GetActiveScreen(), row.active);
    }
}

// A press goes to the screen where it was, also for a filter that sees it before anything else
// has: the cursor service still answers where the previous event was.
TEST(MainFrameViewer, ActiveScreenIsWhereThePressWas)
{
    ViewerFixture viewer(3);
    MonitorList monitors(3);
    for (int i = 0; i < 3; ++i)
        monitors[i].rcMonitor = platform::Rect(i * 1000, 0, (i + 1) * 1000, 800);
    viewer.main->SetMonitorList(&monitors);
    for (int i = 0; i < 3; ++i)
        viewer.viewerManager.GetStudyManager(i)->SetActive(1);
    ScriptedCursorAt cursor;
    // The cursor service points at monitor 0 while the press below is at x = 2500 on monitor 2, so
    // the active screen shows which of the two was used.
    cursor.at = QPoint(10, 10);
    ViewerInputFilter filter(viewer.main.get());
    QWidget target;
    target.installEventFilter(&filter);
    const QPoint pressed(2500, 100);
    // The first point is local to the widget, the second is the global one; only the global point
    // lies on monitor 2.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(pressed), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent() delivers through the installed filter before it returns, so the result can be
    // read at once.
    QCoreApplication::sendEvent(&target, &press);
    EXPECT_EQ(viewer.main->GetActiveScreen(), 2);
}

TEST(MainFrameViewer, MagnifierCommandStartsAndEndsTheProgramBesideTheViewer)
{
    ViewerFixture viewer;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // No program: the command does nothing.
    viewer.main->SetMagnifierProgram(folder.filePath(QStringLiteral("Zavrix.Magnifier")));
    // The command still counts as handled when the program file is missing; only
    // IsMagnifierRunning() shows that nothing started.
    EXPECT_TRUE(viewer.frame(0)->onCommand(10506));
    EXPECT_FALSE(viewer.main->IsMagnifierRunning());

    QFile program(folder.filePath(QStringLiteral("Zavrix.Magnifier")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nexec sleep 30\n");
    program.close();
    // Without the execute permission the script could not be started.
    program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(viewer.frame(0)->onCommand(10506));
    // Starting a process takes time, so the state is polled for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.main->IsMagnifierRunning(); }, 5000));
    EXPECT_TRUE(viewer.frame(0)->onCommand(10506));
    // Checked without waiting: the second command must have ended the program by the time it
    // returns.
    EXPECT_FALSE(viewer.main->IsMagnifierRunning());
}

TEST(MainFrameViewer, TagInformationAndReportCommandsOpenTheirDialogs)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    CUIInstanceBase *image = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(image);
    // Counts the dialog objects below the main window afresh on each call, to be compared with the
    // count the main window keeps itself.
    const auto tagDialogs = [&] { return viewer.main->findChildren<CMyDicomHeaderInfoDlg *>().size(); };

    // The selected image gets one dialog; asking again brings the same one forward.
    ASSERT_TRUE(viewer.frame(0)->onCommand(14110));
    ASSERT_TRUE(viewer.frame(0)->onCommand(14110));
    EXPECT_EQ(tagDialogs(), 1);
    EXPECT_EQ(viewer.main->GetDialogCount(CMainFrameViewer::DialogKind::Header), 1);
    EXPECT_TRUE(boxes.calls.empty());

    // More than ten images at once is refused with the reason.
    std::vector<CInstance *> many(11, image->GetInstance());
    // The list holds the same image eleven times, so the limit applies to the entries asked for,
    // not to different images.
    EXPECT_FALSE(viewer.main->OpenTagInformation(many));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("It can be opened up to 10 simultaneously."));

    // An image is no report: the double click on a non-image object says so and opens nothing.
    viewer.frame(0)->OnOpenNonImageObject(image);
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("Not possible to review your requested operation."));
    EXPECT_EQ(boxes.calls[1].type, unsigned(platform::MB_OK | platform::MB_ICONWARNING));
    EXPECT_TRUE(viewer.main->findChildren<CMyDicomStructuredReportDlg *>().isEmpty());

    // Closing the dialogs leaves none behind.
    viewer.main->CloseAllDialogs();
    QCoreApplication::processEvents();
    EXPECT_EQ(tagDialogs(), 0);
    // The main window's own count has to fall together with the dialog objects; a stale entry
    // would show here.
    EXPECT_EQ(viewer.main->GetDialogCount(CMainFrameViewer::DialogKind::Header), 0);
}

// A study that closes leaves every screen and takes its tag dialogs with it, and the study list
// hears it is no longer read.
TEST(MainFrameViewer, ClosingAStudyClosesItOnEveryScreenWithItsTagDialogs)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer(2);
    QStringList unread;
    viewer.main->SetStudyUnreadHandler([&](const QString &uid) { unread << uid; });
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    ASSERT_TRUE(viewer.open(QStringLiteral("MR_small.dcm")));
    // The study to be closed on screen 0 is also open here, while the MR is on screen 0 only.
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm"), 1)); // the CT on the second screen too
    const CStudyManager *studies = viewer.viewerManager.GetStudyManager(0);
    ASSERT_EQ(studies->GetStudyCount(), 2);
    CInstance *ct = studies->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceAt(0);
    CInstance *mr = studies->GetStudyAt(1)->GetSeriesAt(0)->GetInstanceAt(0);
    // The UIDs are kept as strings of their own because the instances go away with their studies,
    // and the comparisons come after that.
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

    // A failing ASSERT in here leaves only the lambda, not the test. The expected UID makes sure
    // the right study is active before it is closed.
    const auto closeActive = [&](int screen, const QString &expected) {
        CUIStudyBase *active = viewer.manager(screen)->GetActiveStudy();
        ASSERT_TRUE(active && active->GetStudy());
        ASSERT_EQ(active->GetStudy()->GetAttributeInfo()->studyInstanceUid, expected);
        ASSERT_TRUE(viewer.manager(screen)->CloseActiveStudy());
        QCoreApplication::processEvents();
    };
    // The CT closed on the first screen leaves the second one too: its dialog goes, the MR's
    // stays.
    closeActive(0, ctUid);
    EXPECT_EQ(openDialogs(), QStringList {mrUid});
    // One message for the CT, although it was closed on two screens.
    EXPECT_EQ(unread, QStringList {ctUid});
    EXPECT_EQ(viewer.viewerManager.GetStudyManager(0)->GetStudyCount(), 1);
    EXPECT_EQ(viewer.viewerManager.GetStudyManager(1)->GetStudyCount(), 0);
    // The MR goes, and with it its dialog.
    closeActive(0, mrUid);
    EXPECT_TRUE(openDialogs().isEmpty());
    EXPECT_EQ(unread, (QStringList {ctUid, mrUid}));
    EXPECT_EQ(viewer.main->GetDialogCount(CMainFrameViewer::DialogKind::Header), 0);
}

// Studies opened together as one (open mode 6) close together, on every screen; a study opened
// on its own stays.
TEST(MainFrameViewer, ClosingOneOfAGroupOfStudiesClosesTheGroupOnEveryScreen)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer(2);
    QStringList unread;
    viewer.main->SetStudyUnreadHandler([&](const QString &uid) { unread << uid; });
    for (const char *name : {"CT_small.dcm", "MR_small.dcm", "liver_1frame.dcm"})
        ASSERT_TRUE(viewer.open(QString::fromLatin1(name)));
    // The second screen gets the MR but not the CT. Closing the CT on the first screen must
    // therefore reach a screen where only its partner is open.
    ASSERT_TRUE(viewer.open(QStringLiteral("MR_small.dcm"), 1));
    ASSERT_TRUE(viewer.open(QStringLiteral("liver_1frame.dcm"), 1));
    const auto uidsOf = [&](int screen) {
        QStringList uids;
        for (const CStudy *study : viewer.viewerManager.GetStudyManager(screen)->GetStudyList())
            uids << study->GetAttributeInfo()->studyInstanceUid;
        return uids;
    };
    // Taken before anything closes; the UIDs follow the order of opening, which the three names
    // below rely on.
    const QStringList first = uidsOf(0);
    ASSERT_EQ(first.size(), 3);
    const QString ct = first[0], mr = first[1], lone = first[2];
    // The CT and the MR belong together, on both screens.
    for (int screen = 0; screen < 2; ++screen)
        for (CStudy *study : viewer.viewerManager.GetStudyManager(screen)->GetStudyList())
            if (study->GetAttributeInfo()->studyInstanceUid != lone)
                study->GetAttributeInfo()->originCode = 6;

    CUIStudyViewerManager *manager = viewer.manager(0);
    manager->SelectStudyAt(0);
    ASSERT_EQ(manager->GetActiveStudy()->GetStudy()->GetAttributeInfo()->studyInstanceUid, ct);
    ASSERT_TRUE(manager->CloseActiveStudy());
    QCoreApplication::processEvents();
    EXPECT_EQ(uidsOf(0), QStringList {lone});
    EXPECT_EQ(uidsOf(1), QStringList {lone});
    // Each study of the group is reported once, the partner before the one that was closed, and
    // the lone study not at all.
    EXPECT_EQ(unread, (QStringList {mr, ct}));
}

// The frame keeps where its "Study List" button lies on the screen whenever the frame or the
// main window moves; "Study List" then takes the cursor along to the study list's button when
// that lies on another monitor. The thumbnail pane goes off and on with the ribbon and takes
// the toolbar icon size.
TEST(MainFrameViewer, MovesKeepTheStudyListButtonForTheCursorAndThePaneFollowsTheBars)
{
    ProcessObjectsScope objects;
    ScriptedCursorAt cursor;
    ViewerFixture viewer;
    CSubFrameViewer *frame = viewer.frame(0);
    // A reference to the shared state, so each later read sees what the frame stored after its
    // latest move.
    _APP_BUSY_STATE_ &busy = *theGlobal().GetBusyState();
    const auto buttonOnScreen = [&] {
        CMyRibbonBaseElement *button = frame->GetRibbonBar()->FindByID(14010, true, true);
        // A missing button gives an empty rectangle, which cannot equal the stored one because
        // that is asserted to be non-empty.
        const QRect r = button ? button->GetRect().translated(frame->GetRibbonBar()->mapToGlobal(QPoint(0, 0))) : QRect();
        // QRect::right() is the last pixel inside, while this Rect ends one past it: a button at
        // 100 with width 30 has right() 129 and Right 130.
        return _APP_BUSY_STATE_::Rect {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    };
    const auto same = [](const _APP_BUSY_STATE_::Rect &a, const _APP_BUSY_STATE_::Rect &b) {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    };
    viewer.main->move(viewer.main->pos() + QPoint(37, 11));
    QCoreApplication::processEvents();
    ASSERT_FALSE(busy.ViewerRect.IsEmpty());
    EXPECT_TRUE(same(busy.ViewerRect, buttonOnScreen()));
    frame->move(frame->pos() + QPoint(5, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(same(busy.ViewerRect, buttonOnScreen()));

    // The hooks are shared by the process, so the old set is copied and put back below. Until then
    // only EXPECT is used, because a failing ASSERT would skip the restore and leave a hook
    // referring to a dead local.
    const ViewerFrameHooks saved = viewerFrameHooks();
    int shown = 0;
    viewerFrameHooks().showStudyList = [&shown] { return ++shown > 0; };
    // The study list's button on the same monitor: the cursor stays.
    const int x = (busy.ViewerRect.Left + busy.ViewerRect.Right) / 2;
    // This rectangle lies below the viewer's button in the same columns. Had the cursor been taken
    // along, it would stand at (x + 10, 2010) instead of (1, 1).
    busy.StudyListRect = {x - 5, 2000, x + 25, 2020};
    cursor.at = QPoint(1, 1);
    EXPECT_TRUE(frame->onCommand(14010));
    EXPECT_EQ(cursor.at, QPoint(1, 1));
    // On the monitor to the right: the cursor goes to its centre.
    busy.StudyListRect = {3000, 40, 3060, 100};
    EXPECT_TRUE(frame->onCommand(14010));
    // The middle of the study list's button: (3000 + 3060) / 2 = 3030 and (40 + 100) / 2 = 70.
    EXPECT_EQ(cursor.at, QPoint(3030, 70));
    // The study list is shown both times, whether or not the cursor moves.
    EXPECT_EQ(shown, 2);
    viewerFrameHooks() = saved;

    _VIEWER_FRAME_PARAM_ settings;
    ASSERT_TRUE(frame->CreateThumbnailPane(&viewer.viewerManager, &settings));
    frame->EnableBars(false);
    EXPECT_FALSE(frame->GetRibbonBar()->isEnabled());
    EXPECT_FALSE(frame->GetThumbnailPane()->isEnabled());
    frame->EnableBars(true);
    EXPECT_TRUE(frame->GetThumbnailPane()->isEnabled());
    // The size hint is compared rather than the actual height, because it follows the icon size
    // without waiting for a new layout.
    const int small = frame->GetThumbnailPane()->GetToolbar()->sizeHint().height();
    frame->SetLargeIcons(true);
    EXPECT_TRUE(frame->GetThumbnailPane()->HasLargeIcons());
    EXPECT_GT(frame->GetThumbnailPane()->GetToolbar()->sizeHint().height(), small);
    frame->SetLargeIcons(false);
    // Returning to the exact first height shows that switching to large icons leaves nothing
    // behind.
    EXPECT_EQ(frame->GetThumbnailPane()->GetToolbar()->sizeHint().height(), small);
}
