// GoogleTest
#include <gtest/gtest.h>
// Local
#include "ui/toolbar/command_text_table.h"
#include "ui/toolbar/toolbar_codes.h"
#include "ui/toolbar/toolbar_geometry.h"

namespace {

// Buttons of 23 x 22 (a 16-pixel strip); the rows start at (1, 1).
TEST(ToolBarGeometry, UniformSizeCountsLabelsTwiceAndWrapsRowHeightPlusFive)
{
    const QSize b(23, 22);
    const UniformSizeItem plain {b};
    // The second member marks a label button, which counts two columns, 2 x 23 = 46. The third
    // marks a separator.
    const UniformSizeItem text {b, true};
    const UniformSizeItem separator {b, false, true};
    UniformSizeItem wrapping {b};
    // The break comes after the wrapping button, which still belongs to its own row. So {plain,
    // wrapping, plain} is two buttons wide, 1 + 2 x 23 = 47, and 1 + 27 + 22 = 50 high.
    wrapping.wraps = true;
    struct Case {
        const char *name;
        std::vector<UniformSizeItem> items;
        QSize expected;
    } cases[] = {
        {"no buttons: the button size", {}, b},
        {"separators only: column width by row height", {separator, separator}, QSize(23, 22)},
        {"two buttons: 1 + 2 x 23 by 1 + 22", {plain, plain}, QSize(47, 23)},
        {"a label button counts 46", {plain, text}, QSize(1 + 23 + 46, 23)},
        {"a separator between counts nothing", {plain, separator, plain}, QSize(47, 23)},
        {"a wrap starts the next row 22 + 5 lower", {plain, wrapping, plain}, QSize(47, 1 + 27 + 22)},
        {"the widest row wins", {plain, plain, plain, wrapping, plain}, QSize(1 + 4 * 23, 1 + 27 + 22)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The last two arguments are the column width and the row height. They are separate from
        // the button size, which is the answer for an empty bar.
        EXPECT_EQ(UniformToolBarSize(c.items, b, 23, 22), c.expected);
    }
}

TEST(ToolBarGeometry, SeparatorLineRunsThroughTheMiddleThreePixelsShort)
{
    // x = left + width / 2 - 1 (integer halving), from top + 3 to bottom - 3.
    EXPECT_EQ(ToolBarSeparatorLine(QRect(24, 1, 8, 22), true), QRect(27, 4, 1, 16));
    // An odd width shows the halving: 24 + 7 / 2 - 1 = 24 + 3 - 1 = 26.
    EXPECT_EQ(ToolBarSeparatorLine(QRect(24, 1, 7, 22), true), QRect(26, 4, 1, 16));
    // A horizontal line swaps the axes: y = 30 + 8 / 2 - 1 = 33, and x runs from 1 + 3 for 23 - 6
    // = 17 pixels.
    EXPECT_EQ(ToolBarSeparatorLine(QRect(1, 30, 23, 8), false), QRect(4, 33, 17, 1));
}

TEST(ToolBarGeometry, MenuImageBoxFollowsLargeIconsAndScale)
{
    const QSize menu(16, 16);
    // Without large icons the scale is ignored and the menu's own size comes back.
    EXPECT_EQ(MenuImageBoxSize(false, 1.25, menu), menu);
    EXPECT_EQ(MenuImageBoxSize(true, 1.0, menu), QSize(32, 32));
    EXPECT_EQ(MenuImageBoxSize(true, 1.25, menu), QSize(40, 40)); // 32 x 1.25 = 40
    EXPECT_EQ(MenuImageBoxSize(true, 1.5, menu), QSize(48, 48));
    EXPECT_EQ(MenuImageBoxSize(true, 1.1, menu), QSize(35, 35)); // 35.2 + 0.5 truncated
}

TEST(ToolBarGeometry, ComboListOpensBelowUnlessItWouldPassTheMonitorBottom)
{
    const QRect anchor(100, 500, 120, 20); // bottom edge at 520
    EXPECT_EQ(ComboPopupGeometry(anchor, QSize(140, 60), 1080), QRect(100, 520, 140, 60));
    EXPECT_EQ(ComboPopupGeometry(anchor, QSize(140, 560), 1080), QRect(100, 520, 140, 560)); // ends on 1080
    // One pixel more would end at 1081, so the list moves above and its bottom meets the anchor's
    // top. Its y is then -61: the top of the monitor does not hold it back.
    EXPECT_EQ(ComboPopupGeometry(anchor, QSize(140, 561), 1080), QRect(100, 500 - 561, 140, 561));
    EXPECT_EQ(ComboVisibleRows(0), 0);
    EXPECT_EQ(ComboVisibleRows(3), 3);
    // The list shows as many rows as it has items, up to 15.
    EXPECT_EQ(ComboVisibleRows(40), 15);
}

TEST(ToolBarGeometry, GridSizeIsEighteenPerCellPlusBands)
{
    const int t = 15; // any text height
    // The width is 10 x 18 + 6 = 186. The height adds the text height and 11 pixels to 180, giving
    // 206 here.
    EXPECT_EQ(LayoutGridPreferredSize(10, 10, t), QSize(186, 180 + t + 11));
    EXPECT_EQ(LayoutGridPreferredSize(4, 4, t), QSize(78, 72 + t + 11));
    EXPECT_EQ(LayoutGridCell(0, 0, t), QRect(3, t + 8, 15, 15));
    // Row comes before column, both from zero. Column 3 lies 3 x 18 = 54 to the right and row 2
    // lies 2 x 18 = 36 down.
    EXPECT_EQ(LayoutGridCell(2, 3, t), QRect(3 + 54, t + 8 + 36, 15, 15));
}

// A pick counts from one, unlike LayoutGridCell(). A cell is 15 pixels wide in a pitch of 18, so
// an offset of 16 is in the gap and still gives column 1, while 18 gives column 2. Points outside
// the grid are held to the nearest row and column.
TEST(ToolBarGeometry, GridPickCountsGapsWithTheCellBeforeAndStaysInRange)
{
    const int t = 15;
    const QPoint o(3, t + 8); // the first cell's top-left
    struct Case {
        const char *name;
        QPoint at;
        GridPick expected;
    } cases[] = {
        {"on the first cell", o, {1, 1}},
        {"left of and above the grid", QPoint(0, 0), {1, 1}},
        {"far left, row 3", QPoint(-50, o.y() + 36), {3, 1}},
        {"in the gap after column 1", o + QPoint(16, 0), {1, 1}},
        {"on column 2's left edge", o + QPoint(18, 0), {1, 2}},
        {"row 3, column 4", o + QPoint(54 + 7, 36 + 7), {3, 4}},
        {"past the last cell", o + QPoint(500, 500), {10, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayoutGridPickAt(c.at, 10, 10, t), c.expected);
    }
    // The upper limit comes from the grid size passed in, so the same far point gives 4 x 4 here
    // and 10 x 10 above.
    EXPECT_EQ(LayoutGridPickAt(o + QPoint(500, 500), 4, 4, t), (GridPick {4, 4}));
}

TEST(ToolBarGeometry, WordsPackLowWordFirst)
{
    EXPECT_EQ(MakeLParam(3, 4), 0x00040003);
    EXPECT_EQ(MakeLParam(0, WM_RBUTTONUP), 0x02050000);
    // 19610 is 0x4C9A and fills the low word; CBN_SELENDOK is 9 and fills the high word.
    EXPECT_EQ(MakeWParam(19610, CBN_SELENDOK), quintptr(0x00094C9A));
    EXPECT_EQ(LowWord(MakeLParam(19437, 0x205)), 19437);
    EXPECT_EQ(HighWord(MakeLParam(19437, 0x205)), 0x205);
}

TEST(CommandTextTable, TipIsTheSecondLineAndMenuTextStopsAtTheThird)
{
    CommandTextTable table;
    table.setText(1, QStringLiteral("Zoom the image\nZoom"));
    table.setText(2, QStringLiteral("Pan\nMove\nextra"));
    table.setText(3, QStringLiteral("No tip"));
    table.setText(4, QStringLiteral("status\n") + QString(300, QLatin1Char('x')));
    EXPECT_EQ(table.toolTip(1), QStringLiteral("Zoom"));
    // The tip is everything after the first line break, further breaks included. secondLine()
    // stops at the next break, so it gives "Move" for the same text.
    EXPECT_EQ(table.toolTip(2), QStringLiteral("Move\nextra"));
    EXPECT_EQ(table.toolTip(3), QString());
    EXPECT_EQ(table.toolTip(99), QString());
    // The second line has 300 characters, and the tip is cut to 255.
    EXPECT_EQ(table.toolTip(4).size(), 255);
    EXPECT_EQ(table.secondLine(2), QStringLiteral("Move"));
    // A text without a second line and an unknown ID both give an empty optional here, where
    // toolTip() gives an empty string.
    EXPECT_EQ(table.secondLine(3), std::nullopt);
    EXPECT_EQ(table.secondLine(99), std::nullopt);
}

} // namespace
