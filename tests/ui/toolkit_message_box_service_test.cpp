// std
#include <limits>
// Qt
#include <QTimer>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "platform/clock.h"
#include "ui/my_message_box.h"
#include "ui/my_notice_message_box.h"
#include "ui/toolkit_message_box_service.h"
#include "ui_test_support.h"

using namespace platform;

namespace {

struct ServiceFixture {
    ProcessObjectsScope objects;
    ManualClock clock;
    CMyNoticeMessageBox notice {&clock};
    ToolkitMessageBoxService service {&clock};
    QWidget owner;

    ServiceFixture()
    {
        owner.setGeometry(100, 100, 600, 400);
        owner.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&owner));
        notice.Create(&owner);
        service.SetNoticeBox(&notice);
        service.SetFallbackOwners(nullptr, [this] { return &owner; });
        MessageBoxService::install(&service);
    }
    _USER_CONFIG_DATA_ &config() { return theConfigManager().GetUserParam()->Config; }
    int busyFlag() { return theGlobal().GetBusyState()->MessageBoxOpen; }
};

} // namespace

TEST(ToolkitMessageBoxes, CaptionFollowsTheIcon)
{
    EXPECT_EQ(ToolkitMessageBoxService::CaptionFor(MB_ICONERROR), QStringLiteral("Error"));
    EXPECT_EQ(ToolkitMessageBoxService::CaptionFor(MB_YESNO | MB_ICONQUESTION), QStringLiteral("Confirm"));
    EXPECT_EQ(ToolkitMessageBoxService::CaptionFor(MB_ICONWARNING), QStringLiteral("Warning"));
    EXPECT_EQ(ToolkitMessageBoxService::CaptionFor(MB_ICONINFORMATION), QStringLiteral("Information"));
    EXPECT_EQ(ToolkitMessageBoxService::CaptionFor(MB_OK), QString());
}

TEST(ToolkitMessageBoxes, InformationGoesToTheNoticeAndCountsAsOk)
{
    ServiceFixture f;
    f.config().FontSizeRatio = 1.5f;
    struct Case {
        float ratio;
        float size;
    };
    // Scaled from the notice's own 12 pixels each time: two messages at 1.5 are both 18.
    const Case cases[] = {{1.5f, 18}, {1.5f, 18}, {0.0f, 12}, {std::numeric_limits<float>::quiet_NaN(), 12}, {50, 48}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ratio);
        f.config().FontSizeRatio = c.ratio;
        EXPECT_EQ(messageBox(QStringLiteral("Saved."), MB_OK | MB_ICONINFORMATION), IDOK);
        EXPECT_TRUE(f.notice.IsShowing());
        EXPECT_EQ(f.notice.GetMessageText(), QStringLiteral("Saved."));
        EXPECT_FLOAT_EQ(f.notice.GetFontSize(), c.size);
        EXPECT_EQ(f.notice.GetOwnerWnd(), &f.owner);
        EXPECT_EQ(uitest::visibleWindow<CMyMessageBox>(), nullptr);
    }
    f.notice.HideNotice();
}

// An empty information message takes the notice's way, where it shows nothing: no box waits
// for an answer to nothing, and a notice up keeps its text.
TEST(ToolkitMessageBoxes, AnEmptyInformationShowsNothingAndWaitsForNothing)
{
    ServiceFixture f;
    // A box that showed would be answered here, and counted.
    bool boxShown = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&boxShown] {
        if (CMyMessageBox *box = uitest::visibleWindow<CMyMessageBox>()) {
            boxShown = true;
            box->done(IDOK);
        }
    });
    answer.start(10);
    EXPECT_EQ(messageBox(QString(), MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_FALSE(boxShown);
    EXPECT_FALSE(f.notice.IsShowing());
    // A notice up keeps what it says.
    messageBox(QStringLiteral("Saved."), MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(messageBox(QString(), MB_OK | MB_ICONINFORMATION), IDOK);
    answer.stop();
    EXPECT_FALSE(boxShown);
    EXPECT_TRUE(f.notice.IsShowing());
    EXPECT_EQ(f.notice.GetMessageText(), QStringLiteral("Saved."));
    f.notice.HideNotice();
    EXPECT_EQ(f.busyFlag(), 0);
    EXPECT_EQ(uitest::visibleWindow<CMyMessageBox>(), nullptr);
}

// With no window of the program active and none given, a notice shows over the presets sheet
// while it is open, else over the study list.
TEST(ToolkitMessageBoxes, ANoticeWithoutAnActiveWindowShowsOverTheSheetThenTheStudyList)
{
    ProcessObjectsScope objects;
    ManualClock clock;
    CMyNoticeMessageBox notice {&clock};
    ToolkitMessageBoxService service {&clock};
    QWidget sheet, studyList;
    bool sheetOpen = true;
    notice.Create(nullptr);
    service.SetNoticeBox(&notice);
    service.SetFallbackOwners([&] { return sheetOpen ? &sheet : nullptr; }, [&] { return &studyList; });
    MessageBoxService::install(&service);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(messageBox(QStringLiteral("Saved."), MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(notice.GetOwnerWnd(), &sheet);
    notice.HideNotice();
    sheetOpen = false;
    EXPECT_EQ(messageBox(QStringLiteral("Saved."), MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(notice.GetOwnerWnd(), &studyList);
    notice.HideNotice();
    MessageBoxService::install(nullptr);
}

// A notice of a window that the active window covers is not shown over the active one; beside
// it, it is.
TEST(ToolkitMessageBoxes, ANoticeOfACoveredWindowIsNotShownOverTheActiveOne)
{
    ServiceFixture f;
    QWidget front;
    for (const bool covered : {true, false}) {
        SCOPED_TRACE(covered ? "covered" : "beside");
        front.setGeometry(covered ? QRect(50, 50, 800, 600) : QRect(900, 100, 300, 300));
        front.show();
        front.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&front, 1000));
        EXPECT_EQ(messageBox(QStringLiteral("Study not found."), MB_OK | MB_ICONINFORMATION, &f.owner), IDOK);
        EXPECT_EQ(f.notice.IsShowing(), !covered);
        f.notice.HideNotice();
    }
    // Its own window active, it shows.
    f.owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.owner, 1000));
    messageBox(QStringLiteral("Study not found."), MB_OK | MB_ICONINFORMATION, &f.owner);
    EXPECT_TRUE(f.notice.IsShowing());
    f.notice.HideNotice();
}

TEST(ToolkitMessageBoxes, SelfClosingBoxesNeverForQuestions)
{
    ServiceFixture f;
    f.config().MiscOptions.AutoClose = 1;
    f.config().MiscOptions.Duration = 3;

    // An error closes by itself after 3 s on the box's clock.
    uitest::whenShown<CMyMessageBox>([&f](CMyMessageBox *box) {
        EXPECT_EQ(box->ProgressStepCount(), 3);
        f.clock.advance(3000);
    });
    EXPECT_EQ(messageBox(QStringLiteral("Failed to open DICOM file."), MB_OK | MB_ICONERROR), IDOK);

    // A question waits, however long.
    uitest::whenShown<CMyMessageBox>([&f](CMyMessageBox *box) {
        EXPECT_EQ(box->ProgressStepCount(), 0);
        f.clock.advance(60000);
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(messageBox(QStringLiteral("Do you want to close all studies?"), MB_YESNO | MB_ICONQUESTION), IDCANCEL);

    // Without a notice an information message takes the self-closing box too.
    f.service.SetNoticeBox(nullptr);
    uitest::whenShown<CMyMessageBox>([&f](CMyMessageBox *) { f.clock.advance(3000); });
    EXPECT_EQ(messageBox(QStringLiteral("Saved."), MB_OK | MB_ICONINFORMATION), IDOK);
}

TEST(ToolkitMessageBoxes, BoxCentresOnThePlacementOfItsOwner)
{
    ServiceFixture f;
    QWidget *asked = nullptr;
    f.service.SetPlacementResolver([&asked](QWidget *owner) {
        asked = owner;
        return QRect(200, 100, 400, 300);
    });
    QPoint centre;
    uitest::whenShown<CMyMessageBox>([&centre](CMyMessageBox *box) {
        centre = box->geometry().center();
        box->done(IDOK);
    });
    EXPECT_EQ(messageBox(QStringLiteral("Out of range."), MB_OK | MB_ICONWARNING, &f.owner), IDOK);
    EXPECT_EQ(asked, &f.owner);
    EXPECT_NEAR(centre.x(), 400, 1);
    EXPECT_NEAR(centre.y(), 250, 1);
}
