// The "Presets" sheet holds the five option pages in rows 6 to 10 without ever showing them.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTest>
// Local
#include "dialogs/settings/my_preset_miscellaneous_option_page.h"
#include "dialogs/settings/my_preset_print_option_page.h"
#include "dialogs/settings/my_preset_prop_sheet.h"
#include "dialogs/settings/my_preset_stitch_option_page.h"
#include "dialogs/settings/my_preset_study_list_option_page.h"
#include "dialogs/settings/my_preset_tab_ctrl.h"
#include "dialogs/settings/my_preset_viewer_option_page.h"
#include "dialogs/settings/preset_page_table.h"
#include "settings_test_support.h"

using namespace settings_test;

// Checks the option pages while the sheet holds them unshown. The sheet counts its pages from 0,
// so the five are at positions 5 to 9, and each must have the right class, its title, no window
// and both flags clear.
TEST(PresetsSheet, HoldsTheFiveOptionPagesWithoutAWindow)
{
    Environment env;
    CMyPresetPropSheet sheet;
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Each cast runs while the table is built and only its outcome is kept, so one loop can handle
    // five different classes.
    const struct {
        int row;
        const char *title;
        bool isRightClass;
    } rows[] = {
        {5, "Study List Options", dynamic_cast<CMyPresetStudyListOptionPage *>(sheet.GetPage(5)) != nullptr},
        {6, "Viewer Options", dynamic_cast<CMyPresetViewerOptionPage *>(sheet.GetPage(6)) != nullptr},
        {7, "Print Options", dynamic_cast<CMyPresetPrintOptionPage *>(sheet.GetPage(7)) != nullptr},
        {8, "Stitch Options", dynamic_cast<CMyPresetStitchOptionPage *>(sheet.GetPage(8)) != nullptr},
        {9, "Miscellaneous Options", dynamic_cast<CMyPresetMiscellaneousOptionPage *>(sheet.GetPage(9)) != nullptr},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.title);
        // A null page also fails the cast, so stopping here keeps the calls below from using a
        // null pointer. The trace above names the page in the failure message.
        ASSERT_TRUE(r.isRightClass);
        CMyPropertyPage *page = sheet.GetPage(r.row);
        EXPECT_EQ(page->GetPageTitle(), QString::fromLatin1(r.title));
        EXPECT_FALSE(page->HasWindow());
        EXPECT_FALSE(page->isVisible());
        EXPECT_FALSE(page->IsModified());
        EXPECT_FALSE(page->IsRestartRequired());
    }
    // The tab control has a single tab, however many pages the sheet holds.
    EXPECT_EQ(sheet.GetTabControl()->count(), 1);
    EXPECT_FALSE(sheet.IsAnyPageChanged());
    EXPECT_FALSE(sheet.IsAnyPageRestartNeeded());
}
