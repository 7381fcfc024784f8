// The study list and stitch option pages on their own (the sheet holds them without showing
// them): colours kept as "default", the refresh switch, the search period, the stitch height
// methods and their limits.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "dialogs/settings/my_preset_stitch_option_page.h"
#include "dialogs/settings/my_preset_study_list_option_page.h"
#include "option_page_fixture.h"
#include "settings_test_support.h"

using namespace settings_test;

namespace {

// Drives the study list and stitch option pages through their grids and compares what a row shows,
// whether it is enabled and what the page's options record holds. Each test shows one page, in two
// cases with a record seeded through a callback. Changes are made either by picking text as a user
// would or by setting a value and reporting it by hand. The constant is the stored form of "no
// colour of its own", with all bits set, so it differs from plain white, 0xFFFFFF.
constexpr std::uint32_t kDefault = 0xFFFFFFFF;

} // namespace

TEST(StudyListOptionPage, ShowsDefaultColoursAsWhiteAndStoresWhiteOrDefaultAsDefault)
{
    Environment env;
    ShownOptionPage<CMyPresetStudyListOptionPage> s;
    CMyPropertyGridCtrl *grid = s.page.Grid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->objectName(), QStringLiteral("id1107"));
    EXPECT_EQ(rootNames(grid), QStringList({"Highlight Text Color", "Database Study List"}));
    EXPECT_EQ(childNames(findRow(grid, QStringLiteral("Study Status"))),
              QStringList({"Unread", "Read", "Read (*)", "Printed"}));
    EXPECT_EQ(shown(s.row(grid, 1000)), QStringLiteral("255,255,255")) << "-1 is shown as the default colour";
    EXPECT_EQ(shown(s.row(grid, 2000)), QStringLiteral("220,30,75"));

    // Unverified starts red: "Default" makes it -1, as does white picked with "Other..."; another
    // colour is stored as it is.
    ASSERT_TRUE(s.pick(grid, 2000, QStringLiteral("Default")));
    EXPECT_EQ(s.page.GetOptions().UnverifiedColor, kDefault);
    EXPECT_TRUE(s.page.IsModified());
    s.row(grid, 1030)->SetValue(QColor(1, 2, 3));
    grid->OnPropertyChanged(s.row(grid, 1030));
    // Red sits in the lowest byte of a stored colour, so QColor(1, 2, 3) becomes 0x030201.
    EXPECT_EQ(s.page.GetOptions().PrintedColor, 0x030201u);
    s.row(grid, 1030)->SetValue(QColor(255, 255, 255));
    grid->OnPropertyChanged(s.row(grid, 1030));
    // White is not kept as 0xFFFFFF. A default colour is shown as white, so the page stores both
    // as the same value and a white pick cannot be told from "Default" afterwards.
    EXPECT_EQ(s.page.GetOptions().PrintedColor, kDefault);
    EXPECT_FALSE(s.page.IsRestartRequired());
    keepScreenshot(&s.page, "64-study-list-options.png");
}

TEST(StudyListOptionPage, RefreshSwitchEnablesTheIntervalAtOnceAndThePeriodIsPickedByName)
{
    Environment env;
    ShownOptionPage<CMyPresetStudyListOptionPage> s;
    CMyPropertyGridCtrl *grid = s.page.Grid();
    CMyPropertyGridProperty *interval = s.row(grid, 3010);
    EXPECT_EQ(shown(s.row(grid, 3000)), QStringLiteral("No"));
    // The interval follows the switch above it, which starts at "No".
    EXPECT_FALSE(interval->IsEnabled());
    EXPECT_FALSE(interval->IsAllowEdit()) << "stepped only";
    EXPECT_EQ(interval->GetSpinMin(), 1);
    EXPECT_EQ(interval->GetSpinMax(), 60);
    ASSERT_TRUE(s.pick(grid, 3000, QStringLiteral("Yes")));
    EXPECT_TRUE(interval->IsEnabled());
    EXPECT_EQ(s.page.GetOptions().AutoRefresh, 1);
    ASSERT_TRUE(s.pick(grid, 3010, QStringLiteral("45")));
    EXPECT_EQ(s.page.GetOptions().RefreshInterval, 45);
    ASSERT_TRUE(s.pick(grid, 3000, QStringLiteral("No")));
    EXPECT_FALSE(interval->IsEnabled()) << "disabled at once, not on the next build";
    EXPECT_EQ(s.page.GetOptions().AutoRefresh, 0);

    EXPECT_EQ(shown(s.row(grid, 4000)), QStringLiteral("All"));
    EXPECT_EQ(optionList(s.row(grid, 4000)), QStringList({"All", "1 Year", "6 Months", "3 Months"}));
    ASSERT_TRUE(s.pick(grid, 4000, QStringLiteral("6 Months")));
    // The stored number is the position in the list counted from 0: "All" is 0, "1 Year" 1 and "6
    // Months" 2.
    EXPECT_EQ(s.page.GetOptions().SearchPeriodIndex, 2);
}

TEST(StudyListOptionPage, APeriodIndexOutsideTheNamesShowsNothingAndIsKeptUntilAPick)
{
    Environment env;
    ShownOptionPage<CMyPresetStudyListOptionPage> s([](CMyPresetStudyListOptionPage &page) {
        _STUDY_LIST_OPTIONS_ seeded;
        seeded.SearchPeriodIndex = 9;
        // The record already has the four names, so this makes five entries for a row that offers
        // four.
        seeded.SearchPeriods << QStringLiteral("All"); // a duplicate is offered once
        page.SeedOptions(seeded);
    });
    CMyPropertyGridCtrl *grid = s.page.Grid();
    EXPECT_EQ(shown(s.row(grid, 4000)), QString());
    EXPECT_EQ(s.row(grid, 4000)->GetOptionCount(), 4);
    // Showing the page neither clamps nor resets the index. A record with 9 comes back with 9 as
    // long as the user leaves the row alone.
    EXPECT_EQ(s.page.GetOptions().SearchPeriodIndex, 9);
    ASSERT_TRUE(s.pick(grid, 4000, QStringLiteral("3 Months")));
    EXPECT_EQ(s.page.GetOptions().SearchPeriodIndex, 3);
}

TEST(StitchOptionPage, LabelsCarryTheLimitsAndTheMethodEnablesItsOwnRow)
{
    Environment env;
    ShownOptionPage<CMyPresetStitchOptionPage> s;
    CMyPropertyGridCtrl *height = s.page.HeightGrid();
    ASSERT_TRUE(height && s.page.MiscGrid());
    EXPECT_EQ(height->objectName(), QStringLiteral("id1026"));
    EXPECT_EQ(s.page.MiscGrid()->objectName(), QStringLiteral("id1027"));
    // The limits are part of the row's name, so a change of the limits must show up here as well
    // as in the range checks of the typed values.
    EXPECT_EQ(s.row(height, 1100)->GetName(), QStringLiteral("Pixel (512 ~ 65535)"));
    EXPECT_EQ(s.row(height, 1200)->GetName(), QStringLiteral("Percentage (20% ~ 90%)"));
    EXPECT_EQ(optionList(s.row(height, 1000)),
              QStringList({"Keep Stitched Height", "Resize by Fixed Pixel", "Resize by Percentage"}));
    EXPECT_EQ(childNames(s.page.MiscGrid()->GetProperty(0)),
              QStringList({"Use Mini-View", "Clear after generating stitched image",
                           "Use confirmation message if an image exists"}));

    // Only the height grid has a description pane; it follows the current row.
    EXPECT_TRUE(height->IsDescriptionAreaEnabled());
    EXPECT_FALSE(s.page.MiscGrid()->IsDescriptionAreaEnabled());
    // The description belongs to the current row, so the method row has to be selected before its
    // text can be read.
    height->SetCurSel(s.row(height, 1000));
    EXPECT_TRUE(height->GetDescriptionText().contains(
        QStringLiteral("The width of image is automatically calculated in proportion to the set height.")));

    // The order makes each pick a real change: the method goes to 1, then 2, then back to 0. The
    // last case thereby shows that a row enabled earlier is disabled again.
    const struct {
        const char *method;
        int index;
        bool pixel, percentage;
    } cases[] = {
        {"Resize by Fixed Pixel", 1, true, false},
        {"Resize by Percentage", 2, false, true},
        {"Keep Stitched Height", 0, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        ASSERT_TRUE(s.pick(height, 1000, QString::fromLatin1(c.method)));
        EXPECT_EQ(s.page.GetOptions().Method, c.index);
        EXPECT_EQ(s.row(height, 1100)->IsEnabled(), c.pixel);
        EXPECT_EQ(s.row(height, 1200)->IsEnabled(), c.percentage);
    }
    ASSERT_TRUE(s.pick(s.page.MiscGrid(), 2200, QStringLiteral("Yes")));
    ASSERT_TRUE(s.pick(s.page.MiscGrid(), 2000, QStringLiteral("No")));
    EXPECT_EQ(s.page.GetOptions().ConfirmIfImageExists, 1);
    EXPECT_EQ(s.page.GetOptions().UseMiniView, 0);
    EXPECT_TRUE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsRestartRequired());
    keepScreenshot(&s.page, "64-stitch-options.png");
}

TEST(StitchOptionPage, TypedHeightsAndPercentagesOutsideTheLimitsArePutBack)
{
    Environment env;
    ShownOptionPage<CMyPresetStitchOptionPage> s;
    CMyPropertyGridCtrl *height = s.page.HeightGrid();
    // The cases build on one another. After 600 is accepted, 511 and 65536 must bring back 600 and
    // not the nearest limit, 512 or 65535. The limits themselves are accepted. The percentages
    // work the same way: 19 and 91 fall back to the 50 stored before them, while 90 and 20 are
    // taken.
    const struct {
        const char *method;
        int id;
        const char *typed;
        int stored; // what the record and the row hold afterwards
    } cases[] = {
        {"Resize by Fixed Pixel", 1100, "600", 600},   {"Resize by Fixed Pixel", 1100, "511", 600},
        {"Resize by Fixed Pixel", 1100, "65536", 600}, {"Resize by Fixed Pixel", 1100, "65535", 65535},
        {"Resize by Fixed Pixel", 1100, "512", 512},   {"Resize by Percentage", 1200, "50", 50},
        {"Resize by Percentage", 1200, "19", 50},      {"Resize by Percentage", 1200, "91", 50},
        {"Resize by Percentage", 1200, "90", 90},      {"Resize by Percentage", 1200, "20", 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.typed);
        // The method comes first because it enables the row that is typed into next.
        ASSERT_TRUE(s.pick(height, 1000, QString::fromLatin1(c.method)));
        EXPECT_TRUE(s.row(height, c.id)->IsAllowEdit()) << "the numbers can be typed";
        // Accepted and refused texts share this call, so the outcome is judged by the stored
        // number and not by the returned value.
        s.pick(height, c.id, QString::fromLatin1(c.typed));
        const _STITCH_OPTIONS_ &o = s.page.GetOptions();
        EXPECT_EQ(c.id == 1100 ? o.Height : o.Percentage, c.stored);
        // The row is checked along with the record, so that refused text does not stay on screen
        // over an older stored number.
        EXPECT_EQ(s.row(height, c.id)->GetValue().toInt(), c.stored);
    }
}

TEST(StitchOptionPage, AMethodIndexOutsideTheNamesShowsTheFirstMethod)
{
    Environment env;
    ShownOptionPage<CMyPresetStitchOptionPage> s([](CMyPresetStitchOptionPage &page) {
        _STITCH_OPTIONS_ seeded;
        seeded.Method = 5;
        page.SeedOptions(seeded);
    });
    CMyPropertyGridCtrl *height = s.page.HeightGrid();
    // Unlike the search period, which shows nothing for an unknown index, this row falls back to
    // the first name. That is display only: the record keeps 5 until a method is picked.
    EXPECT_EQ(shown(s.row(height, 1000)), QStringLiteral("Keep Stitched Height"));
    // Index 5 is neither the pixel method (1) nor the percentage method (2), so neither number row
    // is enabled.
    EXPECT_FALSE(s.row(height, 1100)->IsEnabled());
    EXPECT_FALSE(s.row(height, 1200)->IsEnabled());
    EXPECT_EQ(s.page.GetOptions().Method, 5);
    ASSERT_TRUE(s.pick(height, 1000, QStringLiteral("Resize by Percentage")));
    EXPECT_EQ(s.page.GetOptions().Method, 2);
}
