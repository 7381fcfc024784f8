// The sheet's page-leave check: a shown display page with a wrong custom layout holds the user.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTest>
// Local
#include "app/desktop_geometry.h"
#include "dialogs/settings/my_preset_prop_sheet.h"
#include "dialogs/settings/my_preset_tab_ctrl.h"
#include "frames/viewer/my_preset_display_config_page.h"
#include "settings_test_support.h"
#include "ui/my_property_grid_ctrl.h"
#include "scripted_desktop.h"

using namespace settings_test;

// Asks the settings sheet whether a page may be left, first for the display pages it holds without
// a window and then for a separately shown page whose two displays overlap. An answer of 1 lets
// the user go on and 0 keeps them there. A wrong layout also raises one error box, which the
// scripted service in the environment records for the test to read.
TEST(SheetLeaveVeto, AShownDisplayPageWithAnOverlapIsNotLeft)
{
    Environment env;
    SetDesktopGeometryOverride(testdata::monitorsDesktop({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}));

    CMyPresetPropSheet sheet;
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The sheet holds the display page in row 4 without a window: still one tab, flags 0, and
    // leaving it is allowed.
    auto *held = dynamic_cast<CMyPresetDisplayConfigPage *>(sheet.GetPage(3));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetPageTitle(), QStringLiteral("Display Configuration"));
    EXPECT_FALSE(held->HasWindow());
    EXPECT_EQ(sheet.GetTabControl()->count(), 1);
    EXPECT_FALSE(sheet.IsAnyPageChanged());
    EXPECT_FALSE(sheet.IsAnyPageRestartNeeded());
    EXPECT_EQ(sheet.OnCheckPageLeave(held), 1);
    ASSERT_NE(sheet.GetPage(2), nullptr);
    EXPECT_EQ(sheet.GetPage(2)->GetPageTitle(), QStringLiteral("Display/Print Image Info Layouts"));
    EXPECT_FALSE(sheet.GetPage(2)->HasWindow());
    EXPECT_EQ(sheet.OnCheckPageLeave(sheet.GetPage(2)), 1);
    // A null page gets the same 0 as a refusal but raises no box, since the count of one further
    // down covers this call too.
    EXPECT_EQ(sheet.OnCheckPageLeave(nullptr), 0);

    // A shown page with displays 1 and 2 overlapping.
    QWidget parent;
    CMyPresetDisplayConfigPage page(&parent);
    parent.resize(800, 500);
    page.resize(800, 500);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const auto set = [&](int id, const QVariant &value) {
        CMyPropertyGridProperty *row = page.Grid()->FindItemByData(quintptr(id));
        row->SetValue(value);
        page.Grid()->OnPropertyChanged(row);
    };
    set(1200, QStringLiteral("Yes"));
    // Display 2 starts at 1900 while display 1 is 1920 wide, so 20 columns fall in both. Moving
    // 3000 to 1920 makes the two only touch, which is valid.
    for (const auto &[id, value] : {std::pair {2200, 1920}, {2300, 1080}, {3200, 1920}, {3300, 1080}, {3000, 1900}})
        set(id, value);
    ASSERT_FALSE(page.IsCustomDisplayLayoutValid());
    EXPECT_EQ(sheet.OnCheckPageLeave(&page), 0);
    ASSERT_EQ(env.boxes.calls.size(), 1u);
    EXPECT_EQ(env.boxes.calls[0].text, QStringLiteral("Display setting is not correct.\r\nPlease check again."));
    EXPECT_EQ(env.boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
    set(3000, 1920);
    EXPECT_EQ(sheet.OnCheckPageLeave(&page), 1);
    // The override does not belong to the page or the environment, so it is cleared by hand to
    // keep it out of later tests.
    SetDesktopGeometryOverride(std::nullopt);
}
