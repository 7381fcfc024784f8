// The DICOMDIR browser control: its list, its layout, the drive choice with the folders the
// user adds, and the reading it forwards.
#include "frames/studylist/my_dicom_dir_ctrl.h"

// Qt
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>

#include "app/date_time_format.h"
#include "frames/studylist/my_dcm_dir_list_ctrl.h"
#include "platform/folder_chooser.h"
#include "test_data.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/toolbar_codes.h"

namespace {

struct ControlFixture {
    CMyWnd host;
    CMyDicomDirCtrl *control = new CMyDicomDirCtrl;

    ControlFixture()
    {
        host.resize(800, 600);
        EXPECT_TRUE(control->Create(&host));
        control->setGeometry(10, 20, 700, 500);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
};

const QString kBrowse = QStringLiteral("Browse For Location...");

} // namespace

TEST(DicomDirCtrl, ToolbarOverTheList)
{
    ControlFixture f;
    EXPECT_EQ(f.control->GetDlgCtrlID(), CMyDicomDirCtrl::kControlId);
    CMyDcmDirListCtrl *list = f.control->GetListCtrl();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), f.control);
    EXPECT_EQ(list->GetDlgCtrlID(), CMyDicomDirCtrl::kListId);
    EXPECT_TRUE(list->isVisible());

    // The toolbar exists from creation: the drive combo, a separator, "Refresh Drive List".
    CMyToolBar *bar = f.control->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetImageSize(), QSize(16, 16));
    CMyToolBarComboBoxButton *combo = f.control->GetDriveCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(bar->CommandToIndex(CMyDicomDirCtrl::kDriveComboId), 0);
    EXPECT_EQ(combo->GetWidth(), 220);
    EXPECT_EQ(combo->Text(), QStringLiteral("Drive List"));
    EXPECT_EQ(combo->GetImage(), -1);
    EXPECT_TRUE(bar->GetButton(1)->IsSeparator());
    const int refresh = bar->CommandToIndex(CMyDicomDirCtrl::kRefreshDriveListId);
    ASSERT_EQ(refresh, 2);
    EXPECT_EQ(bar->GetButton(refresh)->GetImage(), 0);
    EXPECT_EQ(bar->GetButton(refresh)->Text(), QStringLiteral("Refresh Drive List"));
    EXPECT_EQ(combo->GetCount(), 1);
    EXPECT_EQ(combo->GetItem(0), kBrowse);

    const int h = bar->sizeHint().height();
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 700, h));
    EXPECT_EQ(list->geometry(), QRect(0, h, 700, 500 - h));
    f.control->resize(400, 300);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 400, h));
    EXPECT_EQ(list->geometry(), QRect(0, h, 400, 300 - h));

    // A switch of image sizes builds the bar anew; the frame then fills and lays it out.
    EXPECT_EQ(f.control->CreateToolBar(true), 1);
    f.control->FillDriveCombo();
    f.control->RecalcLayout();
    ASSERT_NE(f.control->GetToolBar(), nullptr);
    EXPECT_EQ(f.control->GetToolBar()->GetImageSize(), QSize(32, 32));
    EXPECT_EQ(list->geometry().top(), f.control->GetToolBar()->sizeHint().height());
    EXPECT_EQ(CMyDicomDirCtrl().CreateToolBar(false), 0) << "no toolbar before the control is created";
}

TEST(DicomDirCtrl, PickInTheComboSetsTheLocation)
{
    ControlFixture f;
    platform::ScriptedFolderChooser chooser;
    chooser.answers = {QStringLiteral("/data/cd2")};
    CMyDicomDirCtrl &c = *f.control;
    c.SetDrives({{"/media/USB", "USB"}});
    c.FillDriveCombo();
    CMyToolBarComboBoxButton *combo = c.GetDriveCombo();
    ASSERT_EQ(combo->GetCount(), 2);
    const platform::Message pick {WM_COMMAND, MakeWParam(CMyDicomDirCtrl::kDriveComboId, CBN_SELENDOK), 0};
    combo->SelectItem(0);
    EXPECT_EQ(c.onMessage(pick), 1);
    EXPECT_EQ(c.GetLocation(), QStringLiteral("/media/USB"));
    combo->SelectItem(1);
    c.onMessage(pick);
    EXPECT_EQ(c.GetLocation(), QStringLiteral("/data/cd2"));
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), 2) << "the new folder is chosen";
    // A refill keeps the item of the location that is read.
    c.FillDriveCombo();
    EXPECT_EQ(combo->GetCurSel(), 2);
    c.GetToolBar()->UpdateButtons();
    EXPECT_EQ(combo->GetCurSel(), 2);
}

TEST(DicomDirCtrl, DriveChoiceAndFoldersTheUserAdds)
{
    ControlFixture f;
    platform::ScriptedFolderChooser chooser;
    CMyDicomDirCtrl &c = *f.control;
    // Before the drive list is surveyed: the browse item alone.
    EXPECT_EQ(c.GetDriveComboItems(), QStringList {kBrowse});
    EXPECT_EQ(c.GetLocations(), QStringList {QStringLiteral(" ")});

    c.SetDriveSurvey([] {
        return std::vector<CMyDicomDirCtrl::DriveRecord> {{"/media/DATA", "DATA"}, {"/mnt/e", ""}, {"", "NO ROOT"}};
    });
    EXPECT_TRUE(c.onCommand(CMyDicomDirCtrl::kRefreshDriveListId));
    EXPECT_EQ(c.GetDriveComboItems(), QStringList({"DATA (/media/DATA)", "(/mnt/e)", kBrowse}));
    c.OnDriveComboChoice(0);
    EXPECT_EQ(c.GetLocation(), QStringLiteral("/media/DATA"));

    chooser.answers = {QStringLiteral("/data/cd1"), QString(), QStringLiteral("/data/cd1")};
    c.OnDriveComboChoice(2);
    EXPECT_EQ(chooser.titles, std::vector<QString> {QStringLiteral("Choose the folder which DICOMDIR file exists.")});
    EXPECT_EQ(c.GetDriveComboItems().last(), QStringLiteral(" * /data/cd1"));
    EXPECT_EQ(c.GetSelectedLocation(), 3);
    EXPECT_EQ(c.GetLocation(), QStringLiteral("/data/cd1"));

    // Cancelled: back on the item chosen before, the location unchanged.
    c.OnDriveComboChoice(2);
    EXPECT_EQ(c.GetSelectedLocation(), 3);
    EXPECT_EQ(c.GetLocation(), QStringLiteral("/data/cd1"));

    // The same folder again is listed again.
    EXPECT_TRUE(c.BrowseForLocation());
    EXPECT_EQ(c.GetDriveComboItems(),
              QStringList({"DATA (/media/DATA)", "(/mnt/e)", kBrowse, " * /data/cd1", " * /data/cd1"}));
    EXPECT_EQ(c.GetLocations().mid(2), QStringList({" ", "/data/cd1", "/data/cd1"}));
    EXPECT_EQ(c.GetSelectedLocation(), 4);
    EXPECT_EQ(c.GetUserFolders(), QStringList({"/data/cd1", "/data/cd1"}));
}

TEST(DicomDirCtrl, ReadsTheChosenMedium)
{
    ZAVRIX_REQUIRE_PYDICOM();
    InitDateTimeFormats();
    ControlFixture f;
    const QString folder = testdata::pydicomFile(QStringLiteral("dicomdirtests"));
    f.control->SetLocation(folder);
    EXPECT_EQ(f.control->GetMediaRoot(), folder + u'/');
    DicomItemList entries;
    f.control->SetResultList(&entries);
    EXPECT_EQ(f.control->LoadDicomDir(nullptr), 1);
    EXPECT_EQ(entries.size(), 6u + 13u + 31u);
    EXPECT_EQ(f.control->GetReader().GetCounts().studies, 6);
    EXPECT_TRUE(CMyDicomDirCtrl::MatchPattern(QStringLiteral("*bald"), QStringLiteral("Doe Archibald")));
    EXPECT_FALSE(CMyDicomDirCtrl::IsInDateRange(QDateTime(QDate(2001, 1, 2), {}), QDateTime(QDate(2001, 1, 1), {}),
                                                QDateTime(QDate(2001, 1, 1), QTime(23, 59))));
}

// "Refresh Drive List" surveys the drives again; items move when drives come or go, and the
// box keeps showing the place that is read: never one drive while another is searched.
TEST(DicomDirCtrl, RefreshKeepsTheLocationThatIsRead)
{
    ControlFixture f;
    platform::ScriptedFolderChooser chooser;
    CMyDicomDirCtrl &c = *f.control;
    std::vector<CMyDicomDirCtrl::DriveRecord> drives {{"/media/A", "A"}, {"/media/B", "B"}};
    c.SetDriveSurvey([&drives] { return drives; });
    int chosen = 0;
    c.SetLocationChosenHandler([&chosen] { ++chosen; });
    const auto refresh = [&c] { c.onCommand(CMyDicomDirCtrl::kRefreshDriveListId); };
    const auto shown = [&c] { return c.GetDriveCombo()->GetCurSel(); };

    refresh();
    EXPECT_EQ(shown(), -1) << "the default place is no item of the list";
    c.OnDriveComboChoice(1);
    EXPECT_EQ(chosen, 1) << "a drive chosen is searched";
    EXPECT_EQ(c.GetLocation(), QStringLiteral("/media/B"));

    drives.erase(drives.begin()); // A goes: B is item 0 now
    refresh();
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(c.GetDriveComboItems().value(shown()), QStringLiteral("B (/media/B)"));
    EXPECT_EQ(c.GetLocation(), QStringLiteral("/media/B"));

    // A folder chosen with "Browse For Location..." stays chosen through refreshes.
    chooser.answers = {QStringLiteral("/data/cd1")};
    c.OnDriveComboChoice(1);
    EXPECT_EQ(chosen, 2);
    drives.insert(drives.begin(), {"/media/C", "C"});
    refresh();
    EXPECT_EQ(c.GetDriveComboItems().value(shown()), QStringLiteral(" * /data/cd1"));
    EXPECT_EQ(c.GetLocation(), QStringLiteral("/data/cd1"));

    // Cancelled browsing chooses nothing and searches nothing.
    c.OnDriveComboChoice(2);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(c.GetDriveComboItems().value(shown()), QStringLiteral(" * /data/cd1"));

    // The drive read is taken out: the box shows none rather than another drive.
    c.OnDriveComboChoice(0);
    EXPECT_EQ(c.GetLocation(), QStringLiteral("/media/C"));
    drives.erase(drives.begin());
    refresh();
    EXPECT_EQ(shown(), -1);
}
