// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/recording_graphics.h"
#include "toolbar_test_support.h"
#include "ui/toolbar/toolbar_drawing.h"
#include "ui/toolbar/toolbar_geometry.h"

namespace {

using platform::Primitive;

// Runs the toolbar's drawing functions against a recording graphics object and checks the
// primitives they leave: colour, rectangle, count and, in places, order. Each drawing gets a fresh
// recorder, so nothing carries over from one state to the next. The button table settles which
// state wins when several are set: disabled beats hot, checked beats hot, and pressed or dropped
// down suppresses the fill. The grid and combo tests derive their expected rectangles from the
// layout sizes.
TEST(ToolBarDrawing, ButtonInteriorFillsTheRectLessOnePixelByState)
{
    const QRect rect(10, 1, 23, 22);
    // One pixel comes off each side: 10 + 1, 1 + 1, 23 - 2, 22 - 2. Only a hot menu item on a
    // popup fills the full rectangle instead.
    const QRect inner(11, 2, 21, 20);
    const QColor hot(97, 97, 97), disabled(53, 53, 53), checked(127, 127, 127);
    struct Case {
        const char *name;
        ButtonInteriorState state;
        std::optional<QColor> fill;
        QRect where;
    } cases[] = {
        {"plain: nothing", {}, std::nullopt, {}},
        {"hot", {.highlighted = true}, hot, inner},
        {"disabled, even when hot", {.disabled = true, .highlighted = true}, disabled, inner},
        {"pressed under the mouse: nothing", {.pressed = true, .highlighted = true}, std::nullopt, {}},
        {"pressed, mouse gone: nothing", {.pressed = true}, std::nullopt, {}},
        {"checked", {.checked = true}, checked, inner},
        {"checked and hot", {.highlighted = true, .checked = true}, checked, inner},
        {"hot menu button dropped down: pressed, nothing",
         {.highlighted = true, .menuDroppedDown = true},
         std::nullopt,
         {}},
        {"idle button on a popup bar: nothing", {.checked = true, .onPopupMenuBar = true}, std::nullopt, {}},
        {"hot button on a popup bar", {.highlighted = true, .onPopupMenuBar = true}, hot, inner},
        {"hot menu item: the whole row", {.highlighted = true, .menuButtonOnPopup = true}, hot, rect},
        {"idle menu item: nothing", {.menuButtonOnPopup = true}, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingGraphics g;
        FillToolBarButtonInterior(g, rect, c.state);
        const auto fills = g.ofKind(Primitive::Kind::GdiFill);
        // An empty optional means that no fill at all may be recorded, not even a transparent one.
        if (!c.fill) {
            EXPECT_TRUE(fills.empty());
            continue;
        }
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].brush->color, *c.fill);
        EXPECT_EQ(fills[0].rect.toRect(), c.where);
    }
}

TEST(ToolBarDrawing, GridFramesTheBlockInYellowTwoPixelsAndTheRestInGrey)
{
    LayoutGridDrawState state;
    state.rows = 3;
    state.columns = 4;
    state.maxRows = 4;
    state.maxColumns = 4;
    state.textHeight = 15;
    // The client area is exactly the preferred size for 4 x 4, so the background check at the end
    // can compare against it.
    state.client = QRect(QPoint(0, 0), LayoutGridPreferredSize(4, 4, 15));
    platform::RecordingGraphics g;
    DrawLayoutGrid(g, state);

    EXPECT_EQ(g.texts(), QStringList {QStringLiteral("3x4")});
    int yellow = 0;
    int grey = 0;
    for (const Primitive &p : g.ofKind(Primitive::Kind::GdiRectangle)) {
        if (p.pen->color == QColor(255, 255, 0))
            ++yellow;
        else if (p.pen->color == QColor(128, 128, 128))
            ++grey;
    }
    EXPECT_EQ(yellow, 12 * 2); // the 15-pixel square and the one grown by a pixel
    // The grid has 4 x 4 = 16 cells and the block takes 3 x 4 = 12, so 4 remain, with a single
    // grey rectangle each.
    EXPECT_EQ(grey, 4);
    // Row 3, column 4 is in the block; row 4 is not.
    const QRect last = LayoutGridCell(2, 3, 15);
    bool lastYellow = false;
    // LayoutGridCell() counts from zero, so (2, 3) is row 3, column 4. The outer of its two yellow
    // frames is the cell grown by a pixel on every side, 17 x 17.
    for (const Primitive &p : g.ofKind(Primitive::Kind::GdiRectangle))
        lastYellow |= p.rect.toRect() == last.adjusted(-1, -1, 1, 1) && p.pen->color == QColor(255, 255, 0);
    EXPECT_TRUE(lastYellow);
    ASSERT_FALSE(toolbartest::fillsOf(g, Qt::black).empty());
    // Fills come back in drawing order. The first black one must cover the whole client area, as a
    // later one would paint over the cells.
    EXPECT_EQ(toolbartest::fillsOf(g, Qt::black).front(), state.client);
}

TEST(ToolBarDrawing, ComboDrawsABlackInteriorAndTheArrowOnlyWhenTheDropButtonIsInside)
{
    ComboBoxDrawState state;
    state.combo = QRect(0, 2, 120, 20);
    state.dropButton = QRect(104, 3, 15, 18);
    state.text = QStringLiteral("Series");
    platform::RecordingGraphics g;
    DrawToolBarComboBox(g, state);
    // The interior is the box less 2 pixels on each side: 0 + 2, 2 + 2, 120 - 4, 20 - 4.
    EXPECT_EQ(toolbartest::fillsOf(g, Qt::black), std::vector<QRect> {QRect(2, 4, 116, 16)});
    const std::vector<QRect> arrow = toolbartest::fillsOf(g, QColor(230, 230, 230));
    ASSERT_EQ(arrow.size(), 4u); // rows of 7, 5, 3 and 1 pixels
    EXPECT_EQ(arrow[0].width(), 7);
    EXPECT_EQ(g.texts(), QStringList {QStringLiteral("Series")});

    state.dropButton = QRect(1, 3, 15, 18); // not right of the box's left edge: no arrow
    state.disabled = true;
    platform::RecordingGraphics disabled;
    DrawToolBarComboBox(disabled, state);
    EXPECT_TRUE(toolbartest::fillsOf(disabled, QColor(230, 230, 230)).empty());
    // A disabled box has its fill in this grey reach one pixel further out than the black
    // interior: 120 - 2 by 20 - 2, starting at (1, 3).
    EXPECT_EQ(toolbartest::fillsOf(disabled, QColor(51, 51, 51)), std::vector<QRect> {QRect(1, 3, 118, 18)});
}

} // namespace
