// GoogleTest
#include <gtest/gtest.h>
// Local
#include "toolbar_test_support.h"
#include "ui/toolbar/my_ribbon_layout_ctrl.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/my_tool_bar_layout_button.h"
#include "ui/toolbar/my_tool_bar_layout_button_popup_menu.h"
#include "ui/toolbar/toolbar_codes.h"
#include "ui/toolbar/toolbar_drawing.h"
#include "ui/ui_test_support.h"

namespace {

using namespace toolbartest;

// Checks the toolbar button that picks a rows-by-columns layout from a popup grid, and the grid
// control on its own. Hovering changes the block the grid shows, and only a completed click stores
// the layout in the button and notifies the owner. Sizes, clamping and cloning are tested as well.
// Rows come before columns throughout: in the arguments, in the text such as 3x4, and in the
// message, where rows fill the low word.
constexpr int kStudyLayout = 19610;

struct LayoutBench : Bench {
    // Borrowed from the bar, which owns the button after the insert.
    CMyToolBarLayoutButton *layout = nullptr;

    // The study-layout picker: 2 x 2 of at most maxSide x maxSide.
    explicit LayoutBench(int maxSide = 4)
    {
        bar->InsertButton(CMyToolBarButton(1, 0));
        auto button = std::make_unique<CMyToolBarLayoutButton>(kStudyLayout, -1, QString(),
                                                               CMyToolBarComboBoxButton::CBS_DROPDOWNLIST, 70, 2, 2,
                                                               maxSide, maxSide);
        // Read before the move empties the unique_ptr.
        layout = button.get();
        bar->InsertButton(std::move(button));
        show();
    }
    CMyToolBarLayoutButtonPopupMenu *open()
    {
        QTest::mouseClick(bar, Qt::LeftButton, {}, layout->GetComboRect().center());
        return activePopup<CMyToolBarLayoutButtonPopupMenu>();
    }
};

// Reads the header by painting the grid into a recorder and taking the first text drawn. If no
// text was drawn, value(0) gives an empty string instead of failing.
QString headerOf(const CMyRibbonLayoutCtrl &grid)
{
    platform::RecordingGraphics g;
    grid.Draw(g);
    return g.texts().value(0);
}

TEST(CMyToolBarLayoutButton, GridIsSizedByItsMaximum)
{
    const int t = ToolkitTextHeight();
    for (const int side : {10, 4}) {
        SCOPED_TRACE(side);
        LayoutBench b(side);
        CMyToolBarLayoutButtonPopupMenu *popup = b.open();
        ASSERT_NE(popup, nullptr);
        const CMyRibbonLayoutCtrl *grid = popup->GetLayoutCtrl();
        // Each cell adds 18 pixels, and the height also grows with the text height t. A side of 10
        // gives 186 by 191 + t, a side of 4 gives 78 by 83 + t, although both buttons start at
        // 2x2.
        EXPECT_EQ(grid->size(), QSize(side * 18 + 6, side * 18 + t + 11));
        EXPECT_EQ(popup->size(), grid->size() + ToolBarPopupMenu::FinalSizeAllowance());
        // QRect::bottomLeft() is still inside the box, so one pixel is added to reach the row
        // beneath it.
        EXPECT_EQ(popup->geometry().topLeft(), b.layout->GetScreenComboRect().bottomLeft() + QPoint(0, 1));
        popup->CloseMenu(false);
    }
}

TEST(CMyToolBarLayoutButton, OverRowThreeColumnFourTheHeaderReadsThreeByFourAndAClickPostsIt)
{
    // Has to exist before the popup opens, because opening moves the cursor and the test reads
    // that move back.
    uitest::ScriptedCursor cursor;
    LayoutBench b(10);
    CMyToolBarLayoutButtonPopupMenu *popup = b.open();
    ASSERT_NE(popup, nullptr);
    CMyRibbonLayoutCtrl *grid = popup->GetLayoutCtrl();
    // Shown at the button's layout, the cursor on its last cell.
    EXPECT_EQ(headerOf(*grid), QStringLiteral("2x2"));
    ASSERT_FALSE(cursor.moves.empty());
    // Cells are counted from 1, so (2, 2) is the far corner of a 2x2 block.
    EXPECT_EQ(cursor.moves.back(), grid->mapToGlobal(grid->CellCenter(2, 2)));

    hoverTo(grid, grid->CellCenter(3, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->GetRows() == 3 && grid->GetColumns() == 4; }, 1000));
    EXPECT_EQ(headerOf(*grid), QStringLiteral("3x4"));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellCenter(3, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.owner.messages.size() == 1; }, 2000));
    EXPECT_EQ(b.owner.messages[0].id, WM_COMMAND);
    EXPECT_EQ(b.owner.messages[0].wParam, MakeWParam(kStudyLayout, CBN_SELENDOK));
    // Columns 4 in the high word, rows 3 in the low word.
    EXPECT_EQ(b.owner.messages[0].lParam, 0x00040003);
    EXPECT_EQ(b.layout->GetText(), QStringLiteral("3x4"));
    EXPECT_EQ(ToolBarPopupMenu::GetActiveMenu(), nullptr);
}

TEST(CMyToolBarLayoutButton, APressThatLeavesTheGridPicksNothing)
{
    uitest::ScriptedCursor cursor;
    LayoutBench b(10);
    CMyToolBarLayoutButtonPopupMenu *popup = b.open();
    ASSERT_NE(popup, nullptr);
    CMyRibbonLayoutCtrl *grid = popup->GetLayoutCtrl();

    // Left of and above the grid the block stays 1 x 1.
    hoverTo(grid, QPoint(1, 1));
    // The point (1, 1) lies in the margin before the first cell, and the block is held at one cell
    // rather than dropping to zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->GetRows() == 1 && grid->GetColumns() == 1; }, 1000));

    QTest::mousePress(grid, Qt::LeftButton, {}, grid->CellCenter(2, 3));
    // The leave event comes between press and release, so the release does not count as a click
    // even though it lands on the cell that was pressed.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->CellCenter(2, 3));
    // Released outside after a press inside: nothing either.
    QTest::mousePress(grid, Qt::LeftButton, {}, grid->CellCenter(1, 1));
    // 40 pixels past the right edge, so only the press was inside the grid.
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(grid->width() + 40, 5));
    drainEvents();
    EXPECT_TRUE(b.owner.messages.empty());
    // The hover had already shrunk the grid's block to 1x1; the button still reads 2x2 because
    // hovering is only a preview.
    EXPECT_EQ(b.layout->GetText(), QStringLiteral("2x2"));
    popup->CloseMenu(false);
}

TEST(CMyToolBarLayoutButton, LayoutsClampToOneAndTheMaximum)
{
    LayoutBench b(4);
    EXPECT_TRUE(b.layout->SetLayout(0, 0));
    EXPECT_EQ(b.layout->GetText(), QStringLiteral("1x1"));
    // Each side is clamped separately: 9 rows become 4, while 3 columns stay.
    EXPECT_TRUE(b.layout->SetLayout(9, 3));
    EXPECT_EQ(b.layout->GetText(), QStringLiteral("4x3"));
    // Setting the layout it already has also returns true, so the result does not tell whether
    // anything changed.
    EXPECT_TRUE(b.layout->SetLayout(4, 3));

    CMyToolBarLayoutButton loose(1, -1, QString(), 0, 70, 2, 2, 10, 10);
    EXPECT_FALSE(loose.SetLayout(3, 3)); // on no toolbar: nothing changes
    EXPECT_EQ(loose.GetText(), QStringLiteral("2x2"));
    // A pick is refused in the same way as SetLayout while the button has no toolbar.
    EXPECT_FALSE(loose.OnLayoutSelected(3, 3));

    CMyRibbonLayoutCtrl grid;
    grid.SetMaxLayout(4, 4);
    // The control clamps by itself too, without a button: -3 rows become 1 and 99 columns become
    // 4.
    grid.SetLayout(-3, 99);
    EXPECT_EQ(grid.GetRows(), 1);
    EXPECT_EQ(grid.GetColumns(), 4);
}

TEST(CMyToolBarLayoutButton, ACopyKeepsItsMaximum)
{
    const CMyToolBarLayoutButton study(kStudyLayout, -1, QString(), 0, 70, 3, 2, 4, 4);
    const std::unique_ptr<ToolBarButton> copy = study.Clone();
    // Clone returns the base type; the cast succeeds only if the copy is still a layout button.
    const auto *layout = dynamic_cast<const CMyToolBarLayoutButton *>(copy.get());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetMaxRows(), 4);
    EXPECT_EQ(layout->GetMaxColumns(), 4);
    // Unequal rows and columns would reveal a copy that swapped them.
    EXPECT_EQ(layout->GetText(), QStringLiteral("3x2"));
}

// A grid under another parent tells that parent of the pick.
TEST(CMyRibbonLayoutCtrl, UnderAnotherParentItSendsThePickToIt)
{
    uitest::ScriptedCursor cursor;
    Owner parent;
    parent.resize(300, 300);
    // The parent deletes the grid, so the test does not.
    auto *grid = new CMyRibbonLayoutCtrl(&parent);
    // Must come before GetPreferredSize, as the grid is sized by its maximum. With 5 rows and 6
    // columns, row 5 is the last one.
    grid->SetMaxLayout(5, 6);
    grid->setGeometry(QRect(QPoint(10, 10), grid->GetPreferredSize()));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    hoverTo(grid, grid->CellCenter(5, 2));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellCenter(5, 2));
    // Checked without waiting: the message has to arrive before the click returns, so it is sent
    // and not posted.
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].id, WM_LAYOUT_CTRL_PICKED);
    EXPECT_EQ(parent.messages[0].wParam, quintptr(CMyRibbonLayoutCtrl::kControlId));
    // Rows go in the low word again, giving 0x00020005.
    EXPECT_EQ(parent.messages[0].lParam, MakeLParam(5, 2));
}

} // namespace
