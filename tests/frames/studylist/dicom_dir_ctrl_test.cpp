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

TEST(DicomDirCtrl, HoldsItsListOverTheWholeClientArea)
{
    ControlFixture f;
    EXPECT_EQ(f.control->GetDlgCtrlID(), CMyDicomDirCtrl::kControlId);
    CMyDcmDirListCtrl *list = f.control->GetListCtrl();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), f.control);
    EXPECT_EQ(list->GetDlgCtrlID(), CMyDicomDirCtrl::kListId);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->geometry(), QRect(0, 0, 700, 500));
    f.control->resize(400, 300);
    EXPECT_EQ(list->geometry(), QRect(0, 0, 400, 300));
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
