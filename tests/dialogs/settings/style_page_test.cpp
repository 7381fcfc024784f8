// The style page on its own (it never shows in the program): the list, display and ribbon
// groups, the "Default" colours, the list-font and ribbon-font calls, and the kept tools.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
// Local
#include "app/my_config_manager.h"
#include "app/user_param.h"
#include "dialogs/settings/my_preset_prop_sheet.h"
#include "dialogs/settings/my_preset_style_page.h"
#include "dialogs/settings/my_preset_tab_ctrl.h"
#include "dialogs/settings/preset_page_host.h"
#include "settings_test_support.h"
#include "style_page_fixture.h"

using namespace settings_test;


// Shows the style page in a parent of its own and checks what its grids offer, what a change
// writes and which calls reach the host. The fixture installs a fixed font list before the parent
// is shown, and the recording host keeps each call for counting. Most changes land in the page's
// own record, while ribbon fonts go through the host into the configuration. Tests that depend on
// configured values therefore set them before they create the page, and compare whole records
// where a stray write to another field would matter.
TEST(StylePage, BuildsTheListAndDisplayGroupsFromItsOwnRecords)
{
    Environment env;
    ShownStylePage s;
    CMyPresetStylePage &page = s.page;
    ASSERT_TRUE(page.HasWindow());
    EXPECT_EQ(page.ListGrid()->objectName(), QStringLiteral("id1007"));
    EXPECT_EQ(page.DisplayGrid()->objectName(), QStringLiteral("id1068"));
    EXPECT_EQ(page.ToolGrid()->objectName(), QStringLiteral("id1069"));
    EXPECT_EQ(page.RibbonGrid()->objectName(), QStringLiteral("id1070"));
    EXPECT_EQ(s.names(page.DisplayGrid()), QStringList({"Viewer Style", "Print Style", "Stitch Style"}));
    // This stops the test on a mismatch, because the next check takes the first group of the list
    // grid.
    ASSERT_EQ(s.names(page.ListGrid()), QStringList({"List Style"}));
    EXPECT_EQ(s.names(page.ListGrid(), page.ListGrid()->GetProperty(0)),
              QStringList({"Options", "Study List", "Query List", "Retrieve Queue", "Dir List"}));
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("id1148"))->text(),
              QStringLiteral("Keep annotation tools after creating."));
    // Fonts offered once each, in their order; a face that is not installed is shown as stored.
    EXPECT_EQ(optionsOf(s.row(page.DisplayGrid(), 1000)), QStringList({"DejaVu Sans", "Liberation Serif"}));
    // "Segoe UI" is not among the two offered fonts, so the row has to show a value that is
    // missing from its own list.
    EXPECT_EQ(s.row(page.DisplayGrid(), 1000)->GetValue().toString(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(s.row(page.DisplayGrid(), 1001)->GetSpinMin(), 6);
    EXPECT_EQ(s.row(page.DisplayGrid(), 1001)->GetSpinMax(), 32);
    EXPECT_EQ(s.row(page.DisplayGrid(), 1224)->GetSpinMax(), 20);
    for (int id : {1000, 1001, 1003, 1201})
        EXPECT_FALSE(s.row(page.DisplayGrid(), id)->IsAllowEdit()) << id << " takes no typing";
    // The page starts from the defaults and copies nothing from the configuration.
    config().StyleInfo.ViewerStyle.FontName = QStringLiteral("Configured");
    EXPECT_EQ(page.GetStyle(), _STYLE_INFO_());
    EXPECT_TRUE(page.GetStyle().KeepingAnnotationTools.empty());
    EXPECT_EQ(page.GetAnnoDefaults(), _ANNO_DEFAULT_DATA_());
    EXPECT_FALSE(page.IsModified());
    EXPECT_FALSE(page.IsRestartRequired());
    keepScreenshot(&page, "61-style-page.png");
}

TEST(StylePage, UseRibbonStyleSwitchesTheListFontsAndRestylesTheStudyList)
{
    Environment env;
    ShownStylePage s;
    CMyPropertyGridCtrl *grid = s.page.ListGrid();
    // Two rows for each of the four lists, the face and then the size: 5310 is the size of the
    // query list and 5500 the face of the directory list.
    const std::vector<int> fonts = {5100, 5110, 5300, 5310, 5400, 5410, 5500, 5510};
    for (int id : fonts)
        EXPECT_TRUE(s.row(grid, id)->IsEnabled());
    ASSERT_TRUE(s.pick(grid, 5000, QStringLiteral("Yes")));
    for (int id : fonts)
        EXPECT_FALSE(s.row(grid, id)->IsEnabled()) << id;
    ASSERT_EQ(s.host.listCalls.size(), 1u);
    EXPECT_EQ(s.host.listCalls[0].UseRibbonStyle, 1);
    // The host receives a record that already contains the new switch, so the page has to store a
    // change before it makes the call.
    EXPECT_EQ(s.host.listCalls[0], s.page.GetStyle()) << "the page's own record";
    EXPECT_TRUE(s.page.IsModified());
    ASSERT_TRUE(s.pick(grid, 5000, QStringLiteral("No")));
    for (int id : fonts)
        EXPECT_TRUE(s.row(grid, id)->IsEnabled()) << id;
    EXPECT_EQ(s.page.GetStyle().UseRibbonStyle, 0);
    // Every list font is stored and restyles the list.
    ASSERT_TRUE(s.pick(grid, 5500, QStringLiteral("Liberation Serif")));
    ASSERT_TRUE(s.pick(grid, 5310, QStringLiteral("20")));
    EXPECT_EQ(s.page.GetStyle().DirListStyle.FontName, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(s.page.GetStyle().QueryListStyle.FontSize, 20);
    // Four calls in all: the switch to "Yes", the switch back to "No", one face and one size.
    EXPECT_EQ(s.host.listCalls.size(), 4u);
    EXPECT_TRUE(s.host.ribbonCalls.empty());
}

TEST(StylePage, DefaultStoresTheGroupsOwnColourNeverMinusOne)
{
    Environment env;
    ShownStylePage s;
    CMyPresetStylePage &page = s.page;
    // The starting colour and the row's "Default" are separate values here. The row starts at
    // 160,160,160, but "Default" stores 0xD4FF7F, which is 127,255,212.
    EXPECT_EQ(s.row(page.DisplayGrid(), 1003)->FormatProperty(), QStringLiteral("160,160,160"));
    const struct {
        const char *name;
        CMyPropertyGridCtrl *grid;
        int id;
        COLORREF expected;
        // Reads the one field that the row is expected to write, so that a single loop can serve
        // fields in different parts of the record.
        std::function<COLORREF(const _STYLE_INFO_ &)> field;
    } cases[] = {
        {"List Selected Color: its value at build", page.ListGrid(), 5010, 0x4B1EDC,
         [](const _STYLE_INFO_ &st) { return st.ListSelectedColor; }},
        {"viewer Scale Bar Color", page.DisplayGrid(), 1003, 0xD4FF7F,
         [](const _STYLE_INFO_ &st) { return st.ViewerScaleBar; }},
        {"viewer Selected Color", page.DisplayGrid(), 1100, 0x32DC32,
         [](const _STYLE_INFO_ &st) { return st.ViewerSelectedColor; }},
        {"stitch Unselected Color", page.DisplayGrid(), 2201, 0x5C5C5C,
         [](const _STYLE_INFO_ &st) { return st.StitchUnselectedColor; }},
        {"3-D cursor Unmatched Line Color", page.DisplayGrid(), 1222, 0x00FFFF,
         [](const _STYLE_INFO_ &st) { return st.CursorUnmatchedLineColor; }},
        {"print Font Color", page.DisplayGrid(), 2002, 0xFFFFFF,
         [](const _STYLE_INFO_ &st) { return st.PrintStyle.FontColor; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // First another colour, as "Other..." gives it, so that "Default" is a change.
        s.row(c.grid, c.id)->SetValue(QColor(1, 2, 3));
        c.grid->OnPropertyChanged(s.row(c.grid, c.id));
        EXPECT_EQ(c.field(page.GetStyle()), 0x030201u);
        ASSERT_TRUE(s.pick(c.grid, c.id, QStringLiteral("Default")));
        // The record receives a real colour, whereas the study list option page stores 0xFFFFFFFF
        // for "Default". Code that reads this record can use the colour as it stands.
        EXPECT_EQ(c.field(page.GetStyle()), c.expected);
        // The row still shows the word and not the numbers, although the record now holds an
        // ordinary colour.
        EXPECT_EQ(s.row(c.grid, c.id)->FormatProperty(), QStringLiteral("Default"));
    }
    EXPECT_TRUE(page.IsModified());
}

TEST(StylePage, DisplayIdsWriteTheirOwnFieldOnly)
{
    Environment env;
    ShownStylePage s;
    CMyPropertyGridCtrl *grid = s.page.DisplayGrid();
    const _ANNO_DEFAULT_DATA_ defaults = s.page.GetAnnoDefaults();
    // A running copy of what the record should be. Each pick changes one field here too, and
    // comparing the whole records then exposes a write to the wrong field or to a second one.
    _STYLE_INFO_ expected = s.page.GetStyle();
    ASSERT_TRUE(s.pick(grid, 1000, QStringLiteral("Liberation Serif")));
    expected.ViewerStyle.FontName = QStringLiteral("Liberation Serif");
    EXPECT_EQ(s.page.GetStyle(), expected);
    EXPECT_EQ(s.page.GetAnnoDefaults(), defaults) << "the anchor size (tool grid 1000) stays";
    const struct {
        int id;
        const char *text;
        std::function<void(_STYLE_INFO_ &)> apply;
    } rows[] = {
        {1201, "4", [](_STYLE_INFO_ &st) { st.CrossRefThickness = 4; }},
        {1212, "60", [](_STYLE_INFO_ &st) { st.AllCrossRefTransparency = 60; }},
        {1224, "15", [](_STYLE_INFO_ &st) { st.CursorLength = 15; }},
        {2001, "9", [](_STYLE_INFO_ &st) { st.PrintStyle.FontSize = 9; }},
        {2000, "DejaVu Sans", [](_STYLE_INFO_ &st) { st.PrintStyle.FontName = QStringLiteral("DejaVu Sans"); }},
        {2202, "Default", [](_STYLE_INFO_ &st) { st.StitchCropLineColor = 0x32DC32; }},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_TRUE(s.pick(grid, r.id, QString::fromLatin1(r.text)));
        r.apply(expected);
        EXPECT_EQ(s.page.GetStyle(), expected);
    }
}

TEST(StylePage, NumbersAreSteppedWithTheSpinArrowsNotTyped)
{
    Environment env;
    ShownStylePage s;
    CMyPropertyGridCtrl *grid = s.page.DisplayGrid();
    CMyPropertyGridProperty *thickness = s.row(grid, 1201); // cross-reference thickness 1..5
    const int before = s.page.GetStyle().CrossRefThickness;
    // The start has to lie below the top of 5, otherwise the clicks on the arrow could not show
    // any step.
    ASSERT_LT(before, 5);
    ASSERT_TRUE(grid->EditItem(thickness));
    QLineEdit *edit = thickness->GetInPlaceEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    // The typed 9 must have no effect: the field is read-only, and the value is above the top of
    // the spin as well.
    QTest::keyClicks(edit, QStringLiteral("9"));
    QToolButton *up = nullptr;
    // The up arrow is recognised by its direction among the tool buttons of the in-place window,
    // so the test does not depend on their order.
    for (QToolButton *arrow : thickness->GetInPlaceWnd()->findChildren<QToolButton *>())
        if (arrow->arrowType() == Qt::UpArrow)
            up = arrow;
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->isEnabled());
    // From a start of at least 1, four clicks reach 5. Six clicks therefore also show that further
    // ones stay at the top and do not wrap round.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(up, Qt::LeftButton);
    // The edit is ended before the record is read, so the check sees the finished value.
    ASSERT_TRUE(grid->EndEditItem());
    EXPECT_EQ(s.page.GetStyle().CrossRefThickness, 5) << "stepped up to the spin's top, nothing typed";
}

TEST(StylePage, NoInstalledFontsLeaveTheListsEmptyAndTheValuesShown)
{
    Environment env;
    // The braces matter: with round brackets this line would declare a function taking a function,
    // and no page would be created.
    ShownStylePage s {QStringList()};
    EXPECT_TRUE(s.page.GetInstalledFonts().isEmpty());
    for (int id : {5100, 5500})
        EXPECT_EQ(s.row(s.page.ListGrid(), id)->GetOptionCount(), 0);
    EXPECT_EQ(s.row(s.page.DisplayGrid(), 1000)->GetValue().toString(), QStringLiteral("Segoe UI"));
    // The ribbon face row takes its options from the same installed fonts, so it is empty as well.
    EXPECT_EQ(s.row(s.page.RibbonGrid(), 4000)->GetOptionCount(), 0);
}

TEST(StylePage, TheSheetHoldsItInRowFiveWithoutAWindow)
{
    Environment env;
    CMyPresetPropSheet sheet;
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Pages are counted from 0, so the fifth row is index 4.
    auto *page = dynamic_cast<CMyPresetStylePage *>(sheet.GetPage(4));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageTitle(), QStringLiteral("Style"));
    EXPECT_FALSE(page->HasWindow());
    // A page that is held without a window has no grids yet, so code that reaches it through the
    // sheet has to expect null here.
    EXPECT_EQ(page->ListGrid(), nullptr);
    EXPECT_EQ(sheet.GetTabControl()->count(), 1);
    EXPECT_FALSE(sheet.IsAnyPageChanged());
    EXPECT_FALSE(sheet.IsAnyPageRestartNeeded());
}

TEST(RibbonStyleGroup, RatiosRunFromOneToTwoAndAskARestartOnlyWhenChanged)
{
    Environment env;
    config().FontName = QStringLiteral("Liberation Serif");
    // Set before the page is created, because the row takes its first value from the
    // configuration.
    config().FontSizeRatio = 1.2f;
    ShownStylePage s;
    CMyPropertyGridCtrl *grid = s.page.RibbonGrid();
    EXPECT_EQ(s.names(grid), QStringList({"Ribbon Style"}));
    CMyPropertyGridProperty *ratio = s.row(grid, 4001);
    EXPECT_EQ(optionsOf(ratio), QStringList({"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "1.9", "2.0"}));
    EXPECT_EQ(ratio->GetValue().toString(), QStringLiteral("1.2"));
    EXPECT_EQ(s.row(grid, 4000)->GetValue().toString(), QStringLiteral("Liberation Serif"));

    // The configured ratio again: no restart, no ribbon call, the list fonts re-applied.
    ratio->SetValue(QStringLiteral("1.2"));
    grid->OnPropertyChanged(ratio);
    EXPECT_FALSE(s.page.IsRestartRequired());
    EXPECT_TRUE(s.host.ribbonCalls.empty());
    // The list fonts are applied again even when the ratio is the same; only the ribbon call and
    // the restart depend on a difference.
    EXPECT_EQ(s.host.listCalls.size(), 1u);

    ASSERT_TRUE(s.pick(grid, 4001, QStringLiteral("1.5")));
    EXPECT_TRUE(s.page.IsRestartRequired());
    ASSERT_EQ(s.host.ribbonCalls.size(), 1u);
    // The host gets the face from the configuration along with the new ratio, although only the
    // ratio was picked.
    EXPECT_EQ(s.host.ribbonCalls[0], std::make_pair(QStringLiteral("Liberation Serif"), 1.5f));
    EXPECT_EQ(s.host.listCalls.size(), 2u);
    // A second pick compares with what the first stored.
    ratio->SetValue(QStringLiteral("1.5"));
    grid->OnPropertyChanged(ratio);
    // The recording host wrote 1.5 into the configuration during the first pick. The same ratio is
    // therefore no longer a change, and the count stays at one. A host that did not write it back
    // would break this expectation.
    EXPECT_EQ(s.host.ribbonCalls.size(), 1u);
}

TEST(RibbonStyleGroup, AFacePickRestylesTheRibbonsAtOnceWithoutRestart)
{
    Environment env;
    config().FontSizeRatio = 1.3f;
    ShownStylePage s;
    ASSERT_TRUE(s.pick(s.page.RibbonGrid(), 4000, QStringLiteral("DejaVu Sans")));
    ASSERT_EQ(s.host.ribbonCalls.size(), 1u);
    // The call carries both values, so a pick of the face has to bring the configured ratio of 1.3
    // with it unchanged.
    EXPECT_EQ(s.host.ribbonCalls[0], std::make_pair(QStringLiteral("DejaVu Sans"), 1.3f));
    EXPECT_EQ(s.host.listCalls.size(), 1u);
    EXPECT_FALSE(s.page.IsRestartRequired());
    EXPECT_TRUE(s.page.IsModified());
}

TEST(RibbonStyleGroup, SwitchesAskARestartAgainstThePagesOwnStartOfNo)
{
    Environment env;
    // A switch has two starting points. The row shows the configured value, but a restart is
    // judged against the page's own switch, which starts at 0. With 1 configured the row reads
    // "Yes", and "No" compares 0 with 0 and asks for nothing. Tooltips ask for no restart even
    // when they change.
    const struct {
        const char *name;
        int id;
        int configured;
        const char *pick;
        bool restart;
    } cases[] = {
        {"large toolbar 0, No", 4100, 0, "No", false},
        {"large toolbar 0, Yes", 4100, 0, "Yes", true},
        {"large toolbar 1, No: the page's switch starts at 0", 4100, 1, "No", false},
        {"large ribbon icon 0, Yes", 4300, 0, "Yes", true},
        {"tooltips 0, Yes", 4400, 0, "Yes", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        config().UseLargeToolbar = config().UseLargeRibbonIcon = config().EnableTooltips = c.configured;
        // A new page for each case, since both the restart flag and the page's own switches would
        // carry over from the case before.
        ShownStylePage s;
        CMyPropertyGridProperty *row = s.row(s.page.RibbonGrid(), c.id);
        EXPECT_EQ(row->GetValue().toString(), c.configured ? QStringLiteral("Yes") : QStringLiteral("No"));
        // Set and reported by hand because some cases choose the value that the row already shows.
        row->SetValue(QString::fromLatin1(c.pick));
        s.page.RibbonGrid()->OnPropertyChanged(row);
        EXPECT_EQ(s.page.IsRestartRequired(), c.restart);
        EXPECT_EQ(config().UseLargeToolbar, c.configured) << "the configuration's switches stay";
    }
    {
        SCOPED_TRACE("quick access");
        config().QuickAccessToolbarChanged = 0;
        ShownStylePage s;
        ASSERT_TRUE(s.pick(s.page.RibbonGrid(), 4200, QStringLiteral("Yes")));
        EXPECT_TRUE(s.page.IsRestartRequired());
        EXPECT_TRUE(s.page.GetLargeQuickAccessToolbar());
        // Only the mark that the toolbar changed goes into the configuration. The chosen size
        // stays in the page, so the configured switch below is still 0.
        EXPECT_EQ(config().QuickAccessToolbarChanged, 1);
        EXPECT_EQ(config().UseLargeQuickAccessToolbar, 0);
    }
}

TEST(RibbonStyleGroup, RatiosOutsideTheOptionsAreShownAsStored)
{
    Environment env;
    // One ratio below and one above the offered range of 1.0 to 2.0. Neither is clamped, and
    // neither is added to the options, which stay at the eleven steps of 0.1.
    for (const auto &[stored, shown] : {std::pair {0.3f, "0.3"}, std::pair {7.0f, "7.0"}}) {
        config().FontSizeRatio = stored;
        ShownStylePage s;
        CMyPropertyGridProperty *ratio = s.row(s.page.RibbonGrid(), 4001);
        EXPECT_EQ(ratio->GetValue().toString(), QString::fromLatin1(shown));
        EXPECT_EQ(ratio->GetOptionCount(), 11);
        EXPECT_EQ(ratio->GetOption(0), QStringLiteral("1.0"));
    }
}

TEST(KeptToolsList, ListsTheToolsAndTogglesTheirMarksInRowOrder)
{
    Environment env;
    ShownStylePage s;
    QTreeWidget *list = s.page.KeptToolsList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("id1149"));
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Use"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Tool Name"));
    // The columns share the width 1 to 9. One pixel of rounding in the first column counts as nine
    // in the second, which is why the tolerance is 9.
    EXPECT_NEAR(list->columnWidth(1), 9 * list->columnWidth(0), 9);
    ASSERT_EQ(list->topLevelItemCount(), 69);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Point"));
    EXPECT_EQ(list->topLevelItem(4)->text(1), QStringLiteral("Vertical Line"));
    EXPECT_EQ(list->topLevelItem(68)->text(1), QStringLiteral("Polygon Fragment"));
    QSet<int> types;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        EXPECT_TRUE(list->topLevelItem(i)->text(0).isEmpty()) << "a fresh page marks none";
        types.insert(list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    }
    // The set drops repeated values, so 69 entries from 69 rows prove that each row has its own
    // tool number.
    EXPECT_EQ(types.size(), 69) << "no tool twice";

    const auto doubleClick = [&](const QString &name) {
        // The whole name has to match, so that "Line" does not find "Vertical Line" as well.
        QTreeWidgetItem *item = list->findItems(name, Qt::MatchExactly, 1).value(0);
        ASSERT_NE(item, nullptr);
        // A row outside the visible part has a rectangle outside the viewport, and a click there
        // would miss it, so the row is scrolled into view first.
        list->scrollToItem(item);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    };
    const auto kept = [&] { return s.page.GetStyle().KeepingAnnotationTools; };
    doubleClick(QStringLiteral("Line"));
    doubleClick(QStringLiteral("Point"));
    // "Line" was marked first, yet 300 for "Point" comes before 350. The kept tools follow the
    // order of the rows and not the order of the clicks.
    EXPECT_EQ(kept(), std::vector<unsigned>({300, 350}));
    doubleClick(QStringLiteral("Line"));
    // A second double click takes the mark away and leaves the other tool in place.
    EXPECT_EQ(kept(), std::vector<unsigned>({300}));
    // Below the last row: nothing changes.
    list->scrollToBottom();
    const QRect last = list->visualItemRect(list->topLevelItem(68));
    // The click needs empty space under the last row. Where the rows fill the viewport to the
    // bottom there is none, and this step is left out; the call with a null item below tests that
    // case without needing the space.
    if (last.bottom() + 5 < list->viewport()->height()) {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 2));
        EXPECT_EQ(kept(), std::vector<unsigned>({300}));
    }
    s.page.OnKeptToolsDblClk(nullptr);
    EXPECT_EQ(kept(), std::vector<unsigned>({300}));
    EXPECT_FALSE(s.page.IsModified()) << "the marks are not counted as a change";
}
