// GoogleTest
#include <gtest/gtest.h>
// Local
#include "ui/ribbon/ribbon_context_menu.h"
#include "ui/ribbon/ribbon_drawing.h"
#include "ui/ribbon/ribbon_layout.h"

using namespace ribbon_layout;

namespace {

// A large item can take all three forms. Its intermediate form is wider than its large one (70
// against 40), so a single large button gains nothing from it; only when three stack in one column
// does the panel get narrower.
PanelItem large(int w = 40)
{
    PanelItem item;
    item.hasLarge = true;
    item.hasCompact = true;
    item.initial = Mode::Large;
    item.large = QSize(w, 66);
    item.intermediate = QSize(70, 22);
    item.compact = QSize(22, 22);
    return item;
}

// No large form: hasLarge and initial keep their defaults, so these items start in the
// intermediate form and are stacked three to a column.
PanelItem small(int w = 70)
{
    PanelItem item;
    item.hasCompact = true;
    item.intermediate = QSize(w, 22);
    item.compact = QSize(22, 22);
    return item;
}

} // namespace

// Panel height 92: elements end at 92 - caption 14 - margin 2 = 76, so three 22-pixel rows fit
// (2 + 66 = 68 for a large one). Columns are 4 apart, the panel keeps 4 at each side.
TEST(RibbonLayout, PanelWidthsFromFixedSizes)
{
    const PanelParams p {4, 2, 14, 20, 50};
    struct Case {
        const char *name;
        std::vector<PanelItem> items;
        std::vector<int> widths;
    };
    // Each list runs from the widest layout to the collapsed button, without steps that save
    // nothing. One large item needs 4 + 40 + 4 = 48, which is raised to the floor of 54; its
    // intermediate form (78) would be wider and its compact form (30) is raised to 54 as well, so
    // only 54 and 50 remain. The four small ones end at 56, just above the floor.
    const Case cases[] = {
        // 4 + 40 + 4 + 40 + 4 + 40 + 4; three large reduce together to one intermediate column
        // (4 + 70 + 4), which goes compact (22) one element at a time: a column of icons is no
        // narrower than the collapsed button plus the margin (54); then the panel collapses.
        {"three large", {large(), large(), large()}, {136, 78, 54, 50}},
        {"one large", {large()}, {54, 50}},
        // Columns of three: 4 + 70 + 4 + 70 + 4; the first column goes compact (4 + 22 + 4 + 70 + 4),
        // then the second (4 + 22 + 4 + 22 + 4).
        {"small ones stack in columns", {small(), small(), small(), small()}, {152, 104, 56, 50}},
        {"a panel with nothing shown", {}, {54, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelWidths(c.items, p, 92), c.widths);
    }
    // The narrowest open width lays the elements out; a narrower one collapses.
    const PanelResult open = LayoutPanel({large(), large(), large()}, p, 78, 92);
    EXPECT_FALSE(open.collapsed);
    EXPECT_EQ(open.rects[0], QRect(4, 2, 70, 22));
    // Third row of the column: 2 + 2 * 22 = 46, ending at 68 and so inside the limit of 76.
    EXPECT_EQ(open.rects[2], QRect(4, 46, 70, 22));
    EXPECT_TRUE(LayoutPanel({large(), large(), large()}, p, 50, 92).collapsed);
    // Width 0 and a height too small for one row collapse without harm.
    EXPECT_TRUE(LayoutPanel({large()}, p, 0, 92).collapsed);
    // Here the width is ample but 10 - 14 - 2 is negative, so no row fits and the height alone
    // forces the collapse.
    EXPECT_TRUE(LayoutPanel({small()}, p, 500, 10).collapsed);
}

TEST(RibbonLayout, CategoryShrinksPanelsFromTheRightThenScrolls)
{
    const std::vector<std::vector<int>> widths {{200, 120, 50}, {150, 90, 50}, {100, 50}};
    struct Case {
        int available;
        std::vector<int> index;
        bool scroll;
    };
    // The last width of each panel is its collapsed one. Open panels first give up their open
    // steps from the right, and only then collapse, again from the right. At 400 the third panel
    // has no open step left to give, so the second drops to 90: 200 + 90 + 100 = 390. At 300 the
    // third collapses: 120 + 90 + 50 = 260. At 150 all are collapsed and just fit; below that the
    // choice stays the same and scrolling starts.
    const Case cases[] = {
        {450, {0, 0, 0}, false}, {400, {0, 1, 0}, false}, {350, {1, 1, 0}, false},
        {300, {1, 1, 1}, false}, {250, {1, 2, 1}, false}, {150, {2, 2, 1}, false},
        {100, {2, 2, 1}, true},  {0, {2, 2, 1}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.available);
        const CategoryChoice choice = ChooseCategoryWidths(widths, c.available);
        EXPECT_EQ(choice.index, c.index);
        EXPECT_EQ(choice.scroll, c.scroll);
    }
    EXPECT_TRUE(ChooseCategoryWidths({}, 0).index.empty());
}

TEST(RibbonLayout, TabWidths)
{
    // The padding around the text grows in steps: 28 is added to widths 0 and 39, 30 to 40, and 32
    // to 100.
    EXPECT_EQ(FullTabWidth(0), 28);
    EXPECT_EQ(FullTabWidth(39), 67);
    EXPECT_EQ(FullTabWidth(40), 70);
    EXPECT_EQ(FullTabWidth(100), 132);
    const TabsResult fit = TabWidths({40, 100}, 500);
    EXPECT_EQ(fit.widths, (std::vector<int> {70, 132}));
    EXPECT_EQ(fit.truncationRatio, 0);
    // 150 for three: the narrow one keeps 40, the wide ones share 110.
    const TabsResult shrunk = TabWidths({12, 100, 100}, 150);
    // An equal share would be 50. The first tab needs only 12 + 28 = 40, so it keeps its full
    // width and the 10 it leaves over goes to the other two.
    EXPECT_EQ(shrunk.widths, (std::vector<int> {40, 55, 55}));
    EXPECT_GT(shrunk.truncationRatio, 0);
    // With no room the widths become 0 instead of negative, and there is still one entry per tab.
    EXPECT_EQ(TabWidths({10, 10}, 0).widths, (std::vector<int> {0, 0}));
    EXPECT_TRUE(IsHiddenWidth(49));
    EXPECT_FALSE(IsHiddenWidth(50));
}

TEST(RibbonDrawing, TabFacesAndProgressBlock)
{
    // The flags are added to the same state one after another, so each result shows which flag
    // wins: active together with highlighted has a face of its own (4), and pressed beats both.
    ribbon_draw::TabState s;
    EXPECT_EQ(ribbon_draw::TabImageIndex(s), 0);
    s.highlighted = true;
    EXPECT_EQ(ribbon_draw::TabImageIndex(s), 1);
    s.active = true;
    EXPECT_EQ(ribbon_draw::TabImageIndex(s), 4);
    s.pressed = true;
    EXPECT_EQ(ribbon_draw::TabImageIndex(s), 2);
    ribbon_draw::TabState minimised;
    minimised.active = true;
    minimised.elementsShown = false;
    EXPECT_EQ(ribbon_draw::TabImageIndex(minimised), 0); // a minimised bar shows no active tab
    EXPECT_EQ(ribbon_draw::TabTextColor(minimised), QColor(118, 118, 118));
    // 50 * 255 / 100 is 127.5, cut to 127; values above the full range are capped at 255.
    EXPECT_EQ(ribbon_draw::TabSeparatorAlpha(50), 127);
    EXPECT_EQ(ribbon_draw::TabSeparatorAlpha(300), 255);

    // The block starts wholly to the left of the bar and leaves it wholly to the right, so the
    // offset runs from -200 to 200 as the position goes from 0 to 100. An empty range, as in the
    // last call, gives 0 instead of a division by zero.
    EXPECT_EQ(ribbon_draw::InfiniteBlockOffset(200, 0, 0, 100), -200);
    EXPECT_EQ(ribbon_draw::InfiniteBlockOffset(200, 50, 0, 100), 0); // covers the bar exactly
    EXPECT_EQ(ribbon_draw::InfiniteBlockOffset(200, 100, 0, 100), 200);
    EXPECT_EQ(ribbon_draw::InfiniteBlockOffset(200, 5, 5, 5), 0);
    EXPECT_EQ(ribbon_draw::SliderThumbColor(true, false, false), QColor(168, 168, 168));
    EXPECT_EQ(ribbon_draw::SliderThumbColor(true, true, true), QColor(64, 64, 64));
}

TEST(RibbonContextMenu, Cases)
{
    // Writes a menu as one line so that a case can compare it whole, order included: the item's
    // id, then "*" when checked and "~" when disabled, with "-" for a separator. An empty menu
    // gives an empty string.
    auto texts = [](const RibbonMenuDecision &d) {
        QStringList out;
        for (const MenuSpec::Item &item : d.menu.items)
            out << (item.isSeparator() ? QStringLiteral("-")
                                       : QStringLiteral("%1%2%3").arg(item.id).arg(item.checked ? "*" : "").arg(
                                           item.enabled ? "" : "~"));
        return out.join(' ');
    };
    RibbonMenuContext empty;
    struct Case {
        const char *name;
        RibbonMenuContext context;
        RibbonMenuDecision::Result result;
        QString menu;
    };
    // canAddToQuickAccess keeps its default here, so the menu offers only the removal (106) and
    // not the adding (105).
    RibbonMenuContext onPrintQat = empty;
    onPrintQat.hasElement = true;
    onPrintQat.id = 16000;
    onPrintQat.hasCategory = true;
    onPrintQat.categoryKey = 10860;
    onPrintQat.foundInQuickAccess = true;
    // The richest context, from which most others are copied with one or two fields changed. What
    // a copy loses from "105 109 116 - 107" is therefore the effect of those fields.
    RibbonMenuContext viewNew = empty;
    viewNew.hasElement = true;
    viewNew.id = 14800;
    viewNew.hasCategory = true;
    viewNew.categoryKey = 10851;
    viewNew.canAddToQuickAccess = true;
    viewNew.study = {true, true, false};
    viewNew.enlarged = {true, true, true};
    // Two refusals at once: one takes away 105 and the other 109, while the enlarged toolbar's 116
    // does not depend on either.
    RibbonMenuContext excluded = viewNew;
    excluded.study.allows = false;
    excluded.viewerAccessAllows = false;
    RibbonMenuContext greyed = viewNew;
    // A command that is already somewhere in the toolbar keeps its entry 105, but disabled, so the
    // menu does not change its shape.
    greyed.quickAccessHasAnywhere = true;
    RibbonMenuContext minimised = empty;
    minimised.minimised = true;
    RibbonMenuContext list = viewNew;
    list.frame = RibbonMenuContext::Frame::StudyList;
    RibbonMenuContext other = viewNew;
    other.frame = RibbonMenuContext::Frame::Other;
    RibbonMenuContext flagged = viewNew;
    flagged.subItemOfFlaggedButton = true;
    RibbonMenuContext collapsed = empty;
    collapsed.collapsedPanelButton = true;
    // The chain onPrintQat, customize, copy changes one field at a time: customizeButtonMenu takes
    // 106 away, and quickAccessCopy brings it back.
    RibbonMenuContext customize = onPrintQat;
    customize.customizeButtonMenu = true;
    RibbonMenuContext copy = customize;
    copy.quickAccessCopy = true;
    const Case cases[] = {
        {"empty area: only minimise", empty, RibbonMenuDecision::Result::Menu, "107"},
        {"print command on the toolbar", onPrintQat, RibbonMenuDecision::Result::Menu, "106 - 107"},
        {"view command: add, study add, enlarged remove", viewNew, RibbonMenuDecision::Result::Menu,
         "105 109 116 - 107"},
        {"excluded from the viewer access and study toolbars", excluded, RibbonMenuDecision::Result::Menu,
         "116 - 107"},
        {"in a group of the toolbar: add greyed", greyed, RibbonMenuDecision::Result::Menu, "105~ 109 116 - 107"},
        {"minimised: checked", minimised, RibbonMenuDecision::Result::Menu, "108*"},
        {"study list: handled, no menu", list, RibbonMenuDecision::Result::HandledNoMenu, ""},
        {"other frames: not handled", other, RibbonMenuDecision::Result::NotHandled, ""},
        {"flagged drop-down item", flagged, RibbonMenuDecision::Result::HandledNoMenu, ""},
        {"collapsed panel button", collapsed, RibbonMenuDecision::Result::NotHandled, ""},
        {"customize button menu leaves out remove", customize, RibbonMenuDecision::Result::Menu, "107"},
        {"a copy on the toolbar can be removed", copy, RibbonMenuDecision::Result::Menu, "106 - 107"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RibbonMenuDecision d = BuildRibbonContextMenu(c.context);
        // The result has to be checked beside the text, because HandledNoMenu and NotHandled both
        // come with an empty menu.
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(texts(d), c.menu);
    }
    RibbonMenuContext screen = viewNew;
    screen.screenSizeMode = true;
    // The id is 116 in both modes and only the text follows screenSizeMode. FindItem is
    // dereferenced directly, which relies on viewNew offering 116 and 105, as its case above
    // checks.
    EXPECT_EQ(BuildRibbonContextMenu(screen).menu.FindItem(116)->text, QStringLiteral("Remove from Screen Size Toolbar..."));
    EXPECT_EQ(BuildRibbonContextMenu(viewNew).menu.FindItem(116)->text, QStringLiteral("Remove from Real Size Toolbar..."));
    EXPECT_EQ(BuildRibbonContextMenu(viewNew).menu.FindItem(105)->text, QStringLiteral("Add to Viewer Access Toolbar..."));
    // Neighbouring keys can differ: 10853 is still in group 1 while 10854 gives 0.
    EXPECT_EQ(RibbonKeyGroup(10853), 1);
    EXPECT_EQ(RibbonKeyGroup(10854), 0);
    EXPECT_EQ(RibbonKeyGroup(10870), 3);
}
