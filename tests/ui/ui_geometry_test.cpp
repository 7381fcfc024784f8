// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/message_box_service.h"
#include "ui/ui_geometry.h"
#include "ui/window_codes.h"

using platform::Rect;

namespace {

// Checks the arithmetic behind captions, frame hit testing, message boxes, notices, window regions
// and tool tips with plain numbers, without creating a window. Most tests run a table of named
// cases through one function, and SCOPED_TRACE puts the case's name into a failure. Rectangles are
// given as left, top, right, bottom, with right and bottom just outside the area. This helper
// prints them in that order, so that a failed comparison shows its coordinates.
std::string str(const Rect &r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom) + ")";
}

} // namespace

TEST(UiGeometry, CaptionHeights)
{
    // A caption window's bar grows by twice what its bold title passes 22 by.
    EXPECT_EQ(CaptionHeightForText(13), 22);
    // A title of exactly 22 adds nothing, and a smaller one does not shrink the bar. At 30 it
    // passes 22 by 8, so the bar is 22 + 2 x 8 = 38.
    EXPECT_EQ(CaptionHeightForText(22), 22);
    EXPECT_EQ(CaptionHeightForText(30), 38);
    // Flat dialogs: one more than the system caption above 20 pixels, else 22.
    EXPECT_EQ(FlatCaptionHeight(23), 24);
    EXPECT_EQ(FlatCaptionHeight(21), 22);
    // 20 is not above the limit, so it takes the fixed 22. The 21 above reaches the same 22 by
    // adding one.
    EXPECT_EQ(FlatCaptionHeight(20), 22);
    EXPECT_EQ(FlatCaptionHeight(12), 22);
}

TEST(UiGeometry, CaptionBarAndCloseButtonOfACaptionWindow)
{
    // Margins 4: the bar starts 4 in and 4 down, and the top margin is part of its height.
    const Rect client(0, 0, 300, 200);
    // Both sides lose their margin, 0 + 4 and 300 - 4. The bottom stays at 22, which leaves 18
    // pixels of bar below the top margin.
    const Rect bar = CaptionBarRect(client, 4, 4, 22);
    EXPECT_EQ(bar, Rect(4, 4, 296, 22)) << str(bar);
    // A 16 x 16 button: x = 300 - 16 - 4; y = 18 / 2 + 4 - 8.
    EXPECT_EQ(CaptionCloseButtonPos(client, bar, QSize(16, 16), 4, 4), QPoint(280, 5));
}

TEST(UiGeometry, CaptionButtonsAreRightAlignedSquares)
{
    struct Case {
        const char *name;
        Rect caption;
        int buttonSize;
        bool minimizeBox, maximizeBox, zoomed;
        Rect minimize, maximize, close;
        int maximizeCommand;
        // The left edge of the leftmost button present, which is where the title has to stop. With
        // close alone it is 400 - 22 = 378 in a 400-pixel caption, and each further button moves
        // it 22 to the left.
        int left;
    };
    const Case cases[] = {
        // 30-pixel system buttons are held to caption - 2 = 20, placed (22 - 20) / 2 = 1 down.
        {"22-pixel caption, 30-pixel system size", Rect(0, 0, 300, 22), 30, false, false, false, Rect(), Rect(),
         Rect(280, 1, 300, 21), SC_MAXIMIZE, 280},
        {"all three, 22-pixel buttons in 24", Rect(5, 0, 400, 24), 22, true, true, false, Rect(334, 1, 356, 23),
         Rect(356, 1, 378, 23), Rect(378, 1, 400, 23), SC_MAXIMIZE, 334},
        {"no maximise box: minimise next to close", Rect(0, 0, 400, 24), 22, true, false, false, Rect(356, 1, 378, 23),
         Rect(), Rect(378, 1, 400, 23), SC_MAXIMIZE, 356},
        {"zoomed: the middle button restores", Rect(0, 0, 400, 24), 22, true, true, true, Rect(334, 1, 356, 23),
         Rect(356, 1, 378, 23), Rect(378, 1, 400, 23), SC_RESTORE, 334},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Buttons are placed from the right: close, then maximise, then minimise. In the second
        // case they start at 400 - 22 = 378, 356 and 334. When there is no maximise box, minimise
        // moves up into its place at 356.
        const CaptionButtonLayout l
            = LayoutCaptionButtons(c.caption, c.buttonSize, c.minimizeBox, c.maximizeBox, c.zoomed);
        // The order in the array is fixed as minimise, maximise, close. A button that is left out
        // keeps its index and has an empty rectangle.
        EXPECT_EQ(l.rects[0], c.minimize) << str(l.rects[0]);
        EXPECT_EQ(l.rects[1], c.maximize) << str(l.rects[1]);
        EXPECT_EQ(l.rects[2], c.close) << str(l.rects[2]);
        EXPECT_EQ(l.maximizeCommand, c.maximizeCommand);
        EXPECT_EQ(l.left, c.left);
    }
    // The title starts a third of the caption in and ends 2 pixels before the buttons.
    EXPECT_EQ(FlatCaptionTextRect(Rect(0, 0, 300, 24), 280), Rect(8, 0, 278, 24));
}

TEST(UiGeometry, HitTestOfAFramelessWindow)
{
    // Window 100,100 .. 500,400; border 4; corners 16; caption 24 below the border.
    FrameHitTest f;
    f.window = Rect(100, 100, 500, 400);
    f.border = 4;
    f.corner = QSize(16, 16);
    f.captionHeight = 24;
    // This button lies inside the caption strip, 104 to 128. Points on it answer as client, so
    // that a press reaches the button and does not drag the window, unless only the caption is
    // asked for.
    f.buttons = {Rect(476, 104, 496, 124)};
    struct Case {
        const char *name;
        QPoint p;
        bool resizable, zoomed, captionOnly, captionShown;
        int expected;
    };
    // Corners are squares of 16 pixels, not just the places where two borders meet: (495, 395) is
    // inside the 4-pixel border on both sides, as that begins at 496 and 396, yet it is the
    // bottom-right corner. A zoomed window answers nowhere on its edges, whereas one that is not
    // resizable answers client.
    const Case cases[] = {
        {"outside", QPoint(99, 200), true, false, false, true, HTNOWHERE},
        {"caption", QPoint(300, 110), true, false, false, true, HTCAPTION},
        {"caption button", QPoint(480, 110), true, false, false, true, HTCLIENT},
        {"caption button, caption asked for", QPoint(480, 110), true, false, true, true, HTCAPTION},
        {"body", QPoint(300, 300), true, false, false, true, HTCLIENT},
        {"top-left corner above the caption", QPoint(101, 101), true, false, false, true, HTTOPLEFT},
        {"top edge", QPoint(300, 101), true, false, false, true, HTTOP},
        {"top-right corner", QPoint(498, 101), true, false, false, true, HTTOPRIGHT},
        {"right edge", QPoint(498, 300), true, false, false, true, HTRIGHT},
        {"bottom-right corner", QPoint(495, 395), true, false, false, true, HTBOTTOMRIGHT},
        {"bottom edge", QPoint(300, 398), true, false, false, true, HTBOTTOM},
        {"bottom-left corner", QPoint(105, 395), true, false, false, true, HTBOTTOMLEFT},
        {"left edge", QPoint(101, 300), true, false, false, true, HTLEFT},
        {"not resizable: edges are client", QPoint(101, 300), false, false, false, true, HTCLIENT},
        {"zoomed: edges answer nowhere", QPoint(101, 300), true, true, false, true, HTNOWHERE},
        {"zoomed: corners answer nowhere", QPoint(495, 395), true, true, false, true, HTNOWHERE},
        {"zoomed: the caption still moves", QPoint(300, 110), true, true, false, true, HTCAPTION},
        {"no caption: client everywhere", QPoint(101, 101), true, false, false, false, HTCLIENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy of the frame, so its four flags do not reach the next
        // case.
        FrameHitTest t = f;
        t.resizable = c.resizable;
        t.zoomed = c.zoomed;
        t.captionOnly = c.captionOnly;
        t.captionShown = c.captionShown;
        EXPECT_EQ(HitTestFrame(t, c.p), c.expected);
    }
}

TEST(UiGeometry, MessageBoxSizeAndButtons)
{
    struct Case {
        const char *name;
        int textWidth, lineHeight, lines, buttons, caption;
        QSize expected;
    };
    // The width is 1.5 times the text up to 200 pixels and 1.2 times beyond, with a minimum of
    // 200, or 300 for three buttons. The height is three captions plus two line heights per line,
    // at least 135: 3 x 24 + 2 x 13 x 10 = 332 for ten lines, but 3 x 22 + 2 x 13 = 92 for one,
    // which is raised.
    const Case cases[] = {
        {"120-pixel text: 180 raised to 200", 120, 13, 1, 1, 22, QSize(200, 135)},
        {"one line, caption 22: 66 + 26 raised to 135", 150, 13, 1, 2, 22, QSize(225, 135)},
        {"yes/no/cancel at least 300", 120, 13, 1, 3, 22, QSize(300, 135)},
        {"past 200 pixels: 1.2 times", 400, 13, 1, 1, 24, QSize(480, 135)},
        {"200 pixels: still 1.5 times", 200, 13, 1, 1, 24, QSize(300, 135)},
        {"ten lines: 72 + 260", 120, 13, 10, 1, 24, QSize(200, 332)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageBoxSize(c.textWidth, c.lineHeight, c.lines, c.buttons, c.caption), c.expected);
    }
    EXPECT_EQ(MessageLineCount(QStringLiteral("one")), 1);
    // The count is the number of line breaks plus one, so an empty first or last line counts as
    // well.
    EXPECT_EQ(MessageLineCount(QStringLiteral("\nsecond")), 2);
    EXPECT_EQ(MessageLineCount(QStringLiteral("a\nb\n")), 3);

    // Three buttons in a 300 x 135 box, caption 24: width (210 + 15) / 3 = 75 raised to 80,
    // left = 300 - 5 - 240 - 10, top = 135 - 24 - 12.
    const std::vector<Rect> three = MessageBoxButtonRects(QSize(300, 135), 3, 24);
    ASSERT_EQ(three.size(), 3u);
    // The buttons are as high as the caption, 99 + 24 = 123. They stand 80 + 5 = 85 apart, at 45,
    // 130 and 215, and the last ends 5 pixels before the right edge.
    EXPECT_EQ(three[0], Rect(45, 99, 125, 123)) << str(three[0]);
    EXPECT_EQ(three[2], Rect(215, 99, 295, 123)) << str(three[2]);
    // One wide box: ((int)(600 x 0.7) + 5) / 3 = 141.
    EXPECT_EQ(MessageBoxButtonRects(QSize(600, 200), 1, 24).front(), Rect(454, 164, 595, 188));
    // No buttons gives an empty list, and the width calculation must cope with a count of zero.
    EXPECT_TRUE(MessageBoxButtonRects(QSize(300, 135), 0, 24).empty());
}

TEST(UiGeometry, StepLineGrowsToTheRightEdge)
{
    const Rect area(1, 25, 299, 87); // 298 wide
    EXPECT_EQ(StepLineEnd(area, 0, 2), 1 + 149);
    EXPECT_EQ(StepLineEnd(area, 1, 2), 299);
    // Steps count from zero, and the line ends after the given step. The width of a step is halved
    // down to whole pixels: 298 / 5 = 59.
    EXPECT_EQ(StepLineEnd(area, 0, 5), 1 + 59);
    EXPECT_EQ(StepLineEnd(area, 3, 5), 1 + 4 * 59);
    // The last step goes to the right edge itself. Five steps of 59 would end at 1 + 295 = 296 and
    // leave a gap of 3 pixels.
    EXPECT_EQ(StepLineEnd(area, 4, 5), 299);
}

TEST(UiGeometry, NoticeSlidesUpAndFadesIn)
{
    // The height is 3.5 times the font size: 42 for 12, 63 for 18 and 84 for 24.
    EXPECT_EQ(NoticeBoxSize(100, 12).height(), 42);
    EXPECT_EQ(NoticeBoxSize(100, 24), QSize(202, 84));
    EXPECT_EQ(NoticeBoxSize(60.4, 18), QSize(122, 63));
    // The alpha rises by 240 / 5 = 48 per step and ends at 240, so a notice fully shown is still
    // slightly see-through.
    const int alphas[] = {0, 48, 96, 144, 192, 240};
    for (int step = 0; step <= 5; ++step)
        EXPECT_EQ(NoticeAlpha(step, 5), alphas[step]) << step;
    // Centred on the owner, 84 / 5 = 16 pixels lower per step still to go.
    const Rect owner(0, 0, 800, 600);
    // The last step is the resting place: (800 - 200) / 2 = 300 and (600 - 84) / 2 = 258.
    EXPECT_EQ(NoticeBoxPos(owner, QSize(200, 84), 5, 5), QPoint(300, 258));
    EXPECT_EQ(NoticeBoxPos(owner, QSize(200, 84), 0, 5), QPoint(300, 258 + 80));
    // Two steps are left, so the notice is 2 x 16 = 32 pixels too low.
    EXPECT_EQ(NoticeBoxPos(owner, QSize(200, 84), 3, 5), QPoint(300, 258 + 32));
}

// An 800 x 600 owner and a 200 x 84 notice: centred at (300, 258); the places go out by half a
// box (42 pixels), below before above, each at the middle, the left and the right.
TEST(UiGeometry, NoticeStandsWhereItHidesLeastOfWhatIsKeptOff)
{
    const Rect owner(0, 0, 800, 600);
    const QSize box(200, 84);
    const struct {
        const char *name;
        std::vector<QRect> keepOff;
        QPoint expected;
    } rows[] = {
        {"nothing kept off: the centre", {}, {300, 258}},
        {"a value clear of the centre: the centre", {QRect(100, 280, 80, 20)}, {300, 258}},
        {"a value in the middle: half a box lower, just clear of it", {QRect(350, 280, 100, 20)}, {300, 300}},
        {"values across the middle and far below: above, where they end nearer",
         {QRect(0, 250, 800, 200)},
         {300, 132}},
        {"a column of values down the middle: beside it", {QRect(250, 0, 300, 600)}, {0, 258}},
        {"values everywhere: the centre, covering no more than any other place", {QRect(0, 0, 800, 600)}, {300, 258}},
        {"values all over but a 30 px gap below the middle: over as much of the gap as it can",
         {QRect(0, 0, 800, 400), QRect(0, 430, 800, 170)},
         {300, 384}},
    };
    // For the values across the middle, 250 to 450, going up clears them after three moves, 258 -
    // 3 x 42 = 132, while going down takes five, 258 + 5 x 42 = 468, so above wins. In the gap
    // case no place is clear. At 258 + 3 x 42 = 384 the box reaches from 384 to 468 and takes in
    // the whole gap from 400 to 430, which hides the least.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NoticeBoxPlace(owner, box, row.keepOff), row.expected);
    }
    // An owner smaller than the box: the box stays centred on it.
    EXPECT_EQ(NoticeBoxPlace(Rect(0, 0, 100, 50), box, {QRect(0, 0, 100, 50)}), QPoint(-50, -17));
}

TEST(UiGeometry, WindowRegionKeepsWhatTheChildrenCover)
{
    // Two frames side by side: the left one full height, the right one shorter and lower.
    const Rect client(0, 0, 400, 300);
    // The region is the union of the children's rectangles. The strips above and below the shorter
    // frame belong to no child and fall out of the window.
    const QRegion region = WindowRegionOf(client, {Rect(0, 0, 200, 300), Rect(200, 50, 400, 250)});
    EXPECT_TRUE(region.contains(QPoint(10, 10)));
    EXPECT_TRUE(region.contains(QPoint(199, 299)));
    EXPECT_TRUE(region.contains(QPoint(300, 100)));
    EXPECT_FALSE(region.contains(QPoint(300, 49)));  // above the shorter frame
    EXPECT_FALSE(region.contains(QPoint(300, 250))); // below it
    // The bounding rectangle is still the full client area, so it cannot tell that parts are cut
    // out. The point checks above do that.
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 400, 300));
    // Without children the whole client area stays.
    EXPECT_EQ(WindowRegionOf(client, {}), QRegion(0, 0, 400, 300));
}

TEST(UiGeometry, ToolTipPlacement)
{
    const Rect work(0, 0, 1920, 1040);
    struct Case {
        const char *name;
        QPoint start, cursor;
        QSize size;
        bool explicitLocation;
        // The top of the ribbon, if the tip belongs to a ribbon element. A tip that finds no room
        // below then ends at this line, 900 - 30 = 870, and not just above the cursor.
        std::optional<int> ribbonTop;
        QPoint expected;
        // This is not a comparison of positions: in the last case the tip stays at its start of
        // (40, 60) and still counts as moved, because the location was given explicitly.
        bool moved;
    };
    const Case cases[] = {
        {"room below: stays", QPoint(500, 516), QPoint(500, 500), QSize(120, 30), false, {}, QPoint(500, 516), false},
        {"near the bottom: above the cursor",
         QPoint(500, 1026),
         QPoint(500, 1010),
         QSize(120, 30),
         false,
         {},
         QPoint(500, 979),
         true},
        {"near the right edge: ends a pixel before it",
         QPoint(1850, 516),
         QPoint(1850, 500),
         QSize(120, 30),
         false,
         {},
         QPoint(1799, 516),
         true},
        {"bottom-right corner: left of the cursor",
         QPoint(1850, 1026),
         QPoint(1850, 1010),
         QSize(120, 30),
         false,
         {},
         QPoint(1729, 979),
         true},
        {"ribbon element near the bottom: above the ribbon", QPoint(500, 1020), QPoint(500, 1010), QSize(120, 30), true,
         900, QPoint(500, 870), true},
        {"explicit location with room: moved there",
         QPoint(40, 60),
         QPoint(500, 500),
         QSize(120, 30),
         true,
         {},
         QPoint(40, 60),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Near the bottom, 1026 + 30 passes 1040, so the tip goes above the cursor: 1010 - 30 - 1
        // = 979. Near the right edge it is pulled in to 1920 - 120 - 1 = 1799. When both happen,
        // that would put it beside the edge over the cursor's column, so it goes left of the
        // cursor instead: 1850 - 120 - 1 = 1729.
        const ToolTipPlacement p = PlaceToolTip(c.start, c.size, c.cursor, 32, work, c.explicitLocation, c.ribbonTop);
        EXPECT_EQ(p.pos, c.expected);
        EXPECT_EQ(p.moved, c.moved);
    }
}
