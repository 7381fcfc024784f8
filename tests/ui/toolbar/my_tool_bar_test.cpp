// GoogleTest
#include <gtest/gtest.h>
// std
#include <algorithm>
#include <set>
// Qt
#include <QHelpEvent>
// Local
#include "toolbar_test_support.h"
#include "ui/my_tool_tip_ctrl.h"
#include "ui/toolbar/command_text_table.h"
#include "ui/toolbar/my_customize_button.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/toolbar_codes.h"

namespace {

using namespace toolbartest;
using platform::Primitive;

// Exercises the toolbar itself: long presses, right clicks, tool tips, images, painting, overflow
// and layout holds. A bench puts a bar under an owner that records commands and messages and
// supplies the button states which UpdateButtons applies. Mouse events go to the bar at a button's
// centre, and painting is checked by drawing into a recorder and comparing fills, images and
// texts. Long presses and posted notices arrive later, so those tests wait for them.
constexpr int kZoom = 20131;
constexpr int kZoomLong = 20132;
constexpr int kPan = 20140;
constexpr int kFlip = 20150;

// Three buttons: zoom (with a long press), pan, flip.
struct LongPressBench : Bench {
    LongPressBench()
    {
        bar->InsertButton(CMyToolBarButton(kZoom, 0));
        bar->InsertButton(CMyToolBarButton(kPan, 1));
        bar->InsertButton(CMyToolBarButton(kFlip, 2));
        // Zoom alone gets a second command; pan and flip stay without one to compare against.
        bar->SetLongPressCommand(kZoom, kZoomLong);
        show();
    }
};

TEST(CMyToolBar, HoldingAButtonSendsOnlyItsLongPressCommand)
{
    LongPressBench b;
    QTest::mousePress(b.bar, Qt::LeftButton, {}, b.centerOf(0));
    // The press starts the timer at once, so the pending flag can be read without waiting.
    EXPECT_TRUE(b.bar->IsLongPressPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.owner.commands.empty(); }, 3000));
    // This release follows the long press and must not send kZoom as well; the exact list compared
    // below would show it.
    QTest::mouseRelease(b.bar, Qt::LeftButton, {}, b.centerOf(0));
    drainEvents();
    EXPECT_EQ(b.owner.commands, std::vector<int> {kZoomLong});
    EXPECT_FALSE(b.bar->IsLongPressPending());
    // The long press must not leave the button looking held down.
    EXPECT_FALSE(b.bar->GetButton(0)->GetStyle() & TBBS_PRESSED);
}

TEST(CMyToolBar, AnEarlyReleaseSendsOnlyTheButtonsOwnCommand)
{
    LongPressBench b;
    QTest::mouseClick(b.bar, Qt::LeftButton, {}, b.centerOf(0));
    // The button's own command goes out with the release, without waiting for the long-press timer
    // to run out.
    EXPECT_EQ(b.owner.commands, std::vector<int> {kZoom});
    // The timer still fires once, finds the press over and sends nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.bar->IsLongPressPending(); }, 3000));
    // Checked again after the timer has fired: a late long press would have added kZoomLong.
    EXPECT_EQ(b.owner.commands, std::vector<int> {kZoom});
}

TEST(CMyToolBar, AButtonWithoutALongPressStartsNoTimer)
{
    LongPressBench b;
    QTest::mousePress(b.bar, Qt::LeftButton, {}, b.centerOf(1));
    EXPECT_FALSE(b.bar->IsLongPressPending());
    QTest::mouseRelease(b.bar, Qt::LeftButton, {}, b.centerOf(1));
    EXPECT_EQ(b.owner.commands, std::vector<int> {kPan});

    // With no long press registered at all no timer ever starts, not even for zoom.
    Bench plain;
    plain.bar->InsertButton(CMyToolBarButton(kZoom, 0));
    plain.show();
    // The same zoom button as in the other bench, but on a bar where SetLongPressCommand was not
    // called.
    QTest::mousePress(plain.bar, Qt::LeftButton, {}, plain.centerOf(0));
    EXPECT_FALSE(plain.bar->IsLongPressPending());
    QTest::mouseRelease(plain.bar, Qt::LeftButton, {}, plain.centerOf(0));
}

TEST(CMyToolBar, ALongPressOnAButtonRemovedMeanwhileSendsNothing)
{
    LongPressBench b;
    QTest::mousePress(b.bar, Qt::LeftButton, {}, b.centerOf(0));
    ASSERT_TRUE(b.bar->IsLongPressPending());
    // Removes the pressed button while its timer is still running, so the timer later finds no
    // zoom button to act for.
    b.bar->RemoveButton(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.bar->IsLongPressPending(); }, 3000));
    // Pan is button 0 by now, and this release near the left edge must not be taken for a click on
    // it.
    QTest::mouseRelease(b.bar, Qt::LeftButton, {}, QPoint(5, 5));
    drainEvents();
    EXPECT_TRUE(b.owner.commands.empty());
}

TEST(CMyToolBar, RightReleaseSendsTheButtonIdOrZeroWhenDisabledAndNothingOverEmptySpace)
{
    LongPressBench b;
    b.owner.states[kFlip] = disabledState();
    // Setting a state in the owner changes nothing yet; this call makes the bar ask for it.
    b.bar->UpdateButtons();
    QTest::mouseClick(b.bar, Qt::RightButton, {}, b.centerOf(1));
    QTest::mouseClick(b.bar, Qt::RightButton, {}, b.centerOf(2));
    // Near the right end, beyond the three buttons. Three clicks therefore give only two messages.
    QTest::mouseClick(b.bar, Qt::RightButton, {}, QPoint(b.bar->width() - 5, 5));
    ASSERT_EQ(b.owner.messages.size(), 2u);
    EXPECT_EQ(b.owner.messages[0].id, WM_COMMAND);
    EXPECT_EQ(b.owner.messages[0].wParam, 0u);
    // The button id is in the low word and the mouse message in the high word.
    EXPECT_EQ(b.owner.messages[0].lParam, MakeLParam(kPan, WM_RBUTTONUP));
    // 0x0205 is WM_RBUTTONUP in the high word; the low word is 0 instead of the id because flip is
    // disabled.
    EXPECT_EQ(b.owner.messages[1].lParam, 0x02050000);
    // A right click is reported to the owner but does not run the button's command.
    EXPECT_TRUE(b.owner.commands.empty());
}

TEST(CMyToolBar, EveryLeftReleasePostsTheButtonUpNotice)
{
    LongPressBench b;
    Owner notified;
    b.bar->SetButtonUpNotifyWnd(&notified);
    QTest::mouseClick(b.bar, Qt::LeftButton, {}, b.centerOf(1));
    // No button lies here, yet the notice is still due, as it follows the release and not a click
    // on a button.
    QTest::mouseClick(b.bar, Qt::LeftButton, {}, QPoint(b.bar->width() - 5, 5));
    // The notices are posted, so they are waited for; both have the same content and do not tell
    // which button was hit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notified.messages.size() == 2; }, 2000));
    for (const platform::Message &m : notified.messages) {
        EXPECT_EQ(m.id, WM_LBUTTONUP);
        EXPECT_EQ(m.wParam, quintptr(0xFF000100));
        EXPECT_EQ(m.lParam, 0);
    }
    // The release over empty space gave a notice but no command.
    EXPECT_EQ(b.owner.commands, std::vector<int> {kPan});
}

TEST(CMyToolBar, UnknownCommandsStayEnabledAndTheOwnersStatesApply)
{
    LongPressBench b;
    b.owner.states[kPan] = disabledState();
    b.owner.states[kFlip] = checkedState();
    b.bar->UpdateButtons();
    // The owner has no entry for kZoom, and a command it does not know must not be greyed out.
    EXPECT_FALSE(b.bar->GetButton(0)->IsDisabled());
    EXPECT_TRUE(b.bar->GetButton(1)->IsDisabled());
    EXPECT_TRUE(b.bar->GetButton(2)->IsChecked());
    QTest::mouseClick(b.bar, Qt::LeftButton, {}, b.centerOf(1));
    EXPECT_TRUE(b.owner.commands.empty());
}

TEST(CMyToolBar, ToolTipIsTheTextWithoutAmpersandsElseTheCommandsTip)
{
    // The table is shared by the whole process, so the test clears it at the end.
    CommandTextTable &table = CommandTextTable::instance();
    // The part after the line break is the tip; the part before it is the longer description.
    table.setText(kZoom, QStringLiteral("Zoom the image\nZoom"));
    table.setText(kPan, QStringLiteral("Move the image\nPan"));
    table.setShortcut(kPan, QStringLiteral("Ctrl+P"));
    Bench b;
    b.bar->InsertButton(CMyToolBarButton(kZoom, 0, QStringLiteral("&Magnify && more")));
    b.bar->InsertButton(CMyToolBarButton(kPan, 1));
    b.bar->InsertButton(CMyToolBarButton(kFlip, 2));
    b.bar->InsertSeparator();
    b.show();
    // The button's own text wins over the table's Zoom. Every ampersand goes, even a doubled one,
    // which leaves two spaces.
    EXPECT_EQ(b.bar->GetToolTipText(0), QStringLiteral("Magnify  more"));
    // Pan has no text of its own, so the tip comes from the table with the shortcut in brackets.
    EXPECT_EQ(b.bar->GetToolTipText(1), QStringLiteral("Pan(Ctrl+P)"));
    // Flip has neither a text nor a table entry, and the separator at index 3 has no command: both
    // give an empty tip.
    EXPECT_EQ(b.bar->GetToolTipText(2), QString());
    EXPECT_EQ(b.bar->GetToolTipText(3), QString());

    // The help event shows the tip window; a bar of no size has none.
    ASSERT_NE(b.bar->ToolTipCtrl(), nullptr);
    QHelpEvent help(QEvent::ToolTip, b.centerOf(1), b.bar->mapToGlobal(b.centerOf(1)));
    QApplication::sendEvent(b.bar, &help);
    EXPECT_TRUE(b.bar->ToolTipCtrl()->isVisible());
    // The tip control depends on the bar's size: it goes at 0 by 0 and is there again after the
    // next resize.
    b.bar->resize(0, 0);
    EXPECT_EQ(b.bar->ToolTipCtrl(), nullptr);
    b.bar->resize(200, 30);
    EXPECT_NE(b.bar->ToolTipCtrl(), nullptr);
    table.clear();
}

TEST(CMyToolBar, DrawsBlackSeparatorsAndInteriorsByState)
{
    Bench b;
    b.bar->InsertButton(CMyToolBarButton(kZoom, 0));
    b.bar->InsertSeparator();
    b.bar->InsertButton(CMyToolBarButton(kPan, 1));
    b.bar->InsertButton(CMyToolBarButton(kFlip, 2));
    b.bar->InsertButton(CMyToolBarButton(7, 3));
    // Gives one button per state: 0 hovered, 2 disabled, 3 checked and 4 plain, with the separator
    // at 1.
    b.owner.states[kPan] = disabledState();
    b.owner.states[kFlip] = checkedState();
    b.show();
    hoverTo(b.bar, b.centerOf(0));
    // Draws repeatedly until the hover fill appears, since the hover may reach the bar only after
    // events are processed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            platform::RecordingGraphics g;
            b.bar->Draw(g);
            return !fillsOf(g, QColor(97, 97, 97)).empty();
        },
        1000));

    platform::RecordingGraphics g;
    b.bar->Draw(g);
    // The black background has to be the first black fill and cover the whole bar, or it would
    // paint over what came before it.
    EXPECT_EQ(fillsOf(g, Qt::black).front(), b.bar->rect());
    const QRect sep = b.bar->GetItemRect(1);
    // A line one pixel wide, just left of the middle and 3 pixels short at both ends. A separator
    // at x 24 and 8 wide would have it at 24 + 4 - 1 = 27.
    EXPECT_EQ(fillsOf(g, QColor(23, 23, 23)),
              std::vector<QRect> {QRect(sep.x() + sep.width() / 2 - 1, sep.y() + 3, 1, sep.height() - 6)});
    // The fill stays one pixel inside the button on all sides, leaving its border free.
    auto inner = [&](int i) { return b.bar->GetItemRect(i).adjusted(1, 1, -1, -1); };
    EXPECT_EQ(fillsOf(g, QColor(97, 97, 97)), std::vector<QRect> {inner(0)});
    EXPECT_EQ(fillsOf(g, QColor(53, 53, 53)), std::vector<QRect> {inner(2)});
    // The three lists are compared whole, so the plain button 4 must not turn up in any of them.
    EXPECT_EQ(fillsOf(g, QColor(127, 127, 127)), std::vector<QRect> {inner(3)});
    // Four buttons, four images: the disabled one still draws its image, and the separator has
    // none.
    EXPECT_EQ(g.ofKind(Primitive::Kind::Image).size(), 4u);
}

TEST(CMyToolBar, TextButtonCheckedByAnUpdateDrawsUncheckedAndLosesTheBit)
{
    Bench b;
    b.bar->InsertButton(CMyToolBarTextButton(19700, -1, QStringLiteral("1 of 3")));
    b.show();
    b.owner.states[19700] = checkedState();
    b.bar->UpdateButtons();
    // Makes sure the update did set the bit, so that its absence after drawing is the work of
    // Draw.
    ASSERT_TRUE(b.bar->GetButton(0)->IsChecked());
    hoverTo(b.bar, b.centerOf(0));
    platform::RecordingGraphics g;
    b.bar->Draw(g);
    EXPECT_TRUE(fillsOf(g, QColor(127, 127, 127)).empty());
    EXPECT_TRUE(fillsOf(g, QColor(97, 97, 97)).empty());
    // Drawing changes the button here: the checked bit is dropped and not merely ignored.
    EXPECT_FALSE(b.bar->GetButton(0)->IsChecked());
    EXPECT_EQ(g.texts(), QStringList {QStringLiteral("1 of 3")});
}

TEST(CMyToolBar, UniformSizeCountsTextButtonsTwiceAndWrapsLower)
{
    Bench b; // 16-pixel images: 23 x 23 buttons
    const QSize button = b.bar->GetButtonSize();
    // With no buttons the result is the size of a single one, without the extra pixel that filled
    // bars add.
    EXPECT_EQ(b.bar->CalcUniformSize(), button);
    b.bar->InsertButton(CMyToolBarButton(1, 0));
    b.bar->InsertButton(CMyToolBarTextButton(2, -1, QStringLiteral("Srs:1 Img:4")));
    // One image button plus a text button counted as two makes three widths: 1 + 3 * 23 = 70 wide
    // and 1 + 23 = 24 high.
    EXPECT_EQ(b.bar->CalcUniformSize(), QSize(1 + 3 * button.width(), 1 + button.height()));
    // The wrap bit ends the row after the text button, so button 3 starts a second row. The width
    // stays that of the wider first row, and 5 pixels separate the rows.
    b.bar->GetButton(1)->SetStyle(TBBS_WRAPPED);
    b.bar->InsertButton(CMyToolBarButton(3, 1));
    EXPECT_EQ(b.bar->CalcUniformSize(), QSize(1 + 3 * button.width(), 1 + b.bar->GetRowHeight() + 5 + button.height()));
}

TEST(CMyToolBar, InsertAddsTheImagesOffsetAndAShortStripDrawsNoImage)
{
    Bench b; // 8 images at offset 0
    // Returns the offset of the new strip: the bar already had images 0 to 7, so these two become
    // 8 and 9.
    EXPECT_EQ(b.bar->LoadImageStrip(imageStrip(2), QSize(16, 16)), 8);
    const int index = b.bar->InsertButton(CMyToolBarButton(1, 1));
    // The insert adds the offset of the latest strip: 1 + 8 = 9.
    EXPECT_EQ(b.bar->GetButton(index)->GetImage(), 9);
    b.bar->InsertButton(CMyToolBarButton(2, 5)); // image 13: past the 10 images there are
    b.bar->SetLocked(true);
    b.bar->InsertButton(CMyToolBarButton(3, 1));
    // While the bar is locked the offset is not added, so image 1 stays 1.
    EXPECT_EQ(b.bar->GetButton(2)->GetImage(), 1);
    // The bar has three buttons, so position 7 is out of range; the insert is refused and adds
    // nothing.
    EXPECT_EQ(b.bar->InsertButton(CMyToolBarButton(4, 0), 7), -1);
    b.show();
    platform::RecordingGraphics g;
    b.bar->Draw(g);
    // Button 2 asks for an image that is not there and is drawn without one; the other two have
    // theirs.
    EXPECT_EQ(g.ofKind(Primitive::Kind::Image).size(), 2u);
    EXPECT_EQ(b.bar->FindButtonById(2), b.bar->GetButton(1));
    EXPECT_EQ(b.bar->FindButtonById(99), nullptr);
}

// Drawn images come after the strip's and are drawn only for the buttons that show them, once;
// an index the drawer leaves empty, or past the drawn ones, is no image.
TEST(CMyToolBar, DrawnImagesAreDrawnWhenShownAndKept)
{
    Bench b; // 8 strip images at offset 0
    std::vector<int> asked;
    // The drawer below keeps this strip and the asked list by reference and is called during later
    // paints, so both must live as long as the bar is drawn.
    const QImage strip = imageStrip(6);
    EXPECT_EQ(b.bar->LoadDrawnImages(
                  6,
                  [&](int i) {
                      asked.push_back(i);
                      // Index 4 comes back empty to stand for an image the drawer cannot supply.
                      return i == 4 ? QImage() : strip.copy(i * 16, 0, 16, 16);
                  },
                  QSize(16, 16)),
              8);
    EXPECT_EQ(b.bar->LoadDrawnImages(
                  2, [](int) { return QImage(); }, QSize(16, 16)),
              -1);
    // 8 from the strip and 6 drawn ones; the refused second load added none.
    EXPECT_EQ(b.bar->Images().count(), 14);
    b.bar->InsertButton(CMyToolBarButton(1, 3));
    b.bar->InsertButton(CMyToolBarButton(2, 4));
    b.bar->InsertButton(CMyToolBarButton(3, 6));
    // 3 + 8 = 11. In the same way the other two buttons get 12, which the drawer leaves empty, and
    // 14, one past the last index 13.
    EXPECT_EQ(b.bar->GetButton(0)->GetImage(), 11);
    b.show();
    platform::RecordingGraphics g;
    b.bar->Draw(g);
    b.bar->Draw(g); // two paints, one image each: the first button's
    EXPECT_EQ(g.ofKind(Primitive::Kind::Image).size(), 2u);
    // Only indexes that a button shows were requested. The 6 is missing because it is out of range
    // and does not reach the drawer.
    EXPECT_EQ(std::set<int>(asked.begin(), asked.end()), std::set<int>({3, 4}));
    const ToolBarImages &images = b.bar->Images();
    ASSERT_TRUE(images.at(11));
    EXPECT_EQ(*images.at(11), strip.copy(3 * 16, 0, 16, 16));
    // Compares pointers: the image is kept, not made anew for each call.
    EXPECT_EQ(images.at(11), images.at(11));
    EXPECT_EQ(images.at(12), nullptr);
    EXPECT_EQ(images.at(14), nullptr);
    // Two paints and several lookups, but the drawer ran once for this image.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 3), 1);
    // A copy, as the overflow menu takes, shares what was drawn.
    const ToolBarImages copy = images;
    // The same pointer, so the copy does not hold images of its own.
    EXPECT_EQ(copy.at(11), images.at(11));
}

TEST(CMyToolBar, ButtonsThatDoNotFitHideBehindTheOverflowButton)
{
    Bench b(120);
    for (int i = 0; i < 8; ++i)
        b.bar->InsertButton(CMyToolBarButton(100 + i, i));
    // Without this button there would be no place to reach what does not fit.
    ASSERT_TRUE(b.bar->EnableCustomizeButton(true, -1, QString()));
    b.show();
    // 120 pixels less the overflow button hold four 23-pixel buttons.
    EXPECT_EQ(b.bar->GetHiddenButtons().size(), 4u);
    EXPECT_FALSE(b.bar->GetCustomizeButton()->IsHidden());
    const QRect overflow = b.bar->GetCustomizeButton()->Rect();
    // The overflow button is kept at the right end, one pixel from the edge.
    EXPECT_EQ(overflow.x() + overflow.width(), b.bar->width() - 1);
    // A button added later still goes before the overflow button.
    EXPECT_EQ(b.bar->InsertButton(CMyToolBarButton(200, 0)), 8);

    b.bar->resize(400, b.bar->height());
    // Nine buttons of 23 pixels need 207, so all of them fit into 400 and the overflow button
    // hides.
    EXPECT_TRUE(b.bar->GetHiddenButtons().empty());
    EXPECT_TRUE(b.bar->GetCustomizeButton()->IsHidden());

    // With no width at all every button counts as hidden, and drawing has to cope with that too.
    b.bar->resize(0, b.bar->height());
    EXPECT_EQ(b.bar->GetHiddenButtons().size(), 9u);
    platform::RecordingGraphics g;
    b.bar->Draw(g);
    EXPECT_TRUE(b.bar->EnableCustomizeButton(false, -1, QString()));
    EXPECT_EQ(b.bar->GetCustomizeButton(), nullptr);
    // Turning the overflow button off leaves the nine inserted buttons in place.
    EXPECT_EQ(b.bar->GetCount(), 9);
}

TEST(CMyToolBarButton, SetButtonTextRepaintsOnlyOnABar)
{
    CMyToolBarButton loose(1, 0);
    // The second argument asks for a repaint; a button on no bar has nothing to repaint but must
    // still take the text.
    loose.SetButtonText(QStringLiteral("Loose"), true);
    EXPECT_EQ(loose.Text(), QStringLiteral("Loose"));

    Bench b;
    b.bar->InsertButton(CMyToolBarButton(1, 0));
    b.show();
    static_cast<CMyToolBarButton *>(b.bar->GetButton(0))->SetButtonText(QStringLiteral("On"), true);
    EXPECT_EQ(b.bar->GetButton(0)->Text(), QStringLiteral("On"));
}

} // namespace

// A bar filled under a layout hold is laid out once, when the hold ends, exactly as the same bar
// filled button by button; nested holds wait for the outer one, and a hold outlives its bar.
TEST(CMyToolBar, ABarFilledUnderALayoutHoldIsPlacedAsOneFilledButtonByButton)
{
    // Used for both bars, so the hold is the only difference. The separator goes in after the
    // fourth button.
    const auto fill = [](CMyToolBar *bar) {
        for (int i = 0; i < 8; ++i) {
            bar->InsertButton(CMyToolBarButton(100 + i, i));
            if (i == 3)
                bar->InsertSeparator();
        }
        bar->EnableCustomizeButton(true, -1, QString());
    };
    // Pairs each button's place with its hidden flag, since two layouts could agree on one and not
    // on the other.
    const auto rects = [](CMyToolBar *bar) {
        std::vector<std::pair<QRect, bool>> placed;
        for (int i = 0; i < bar->GetCount(); ++i)
            placed.emplace_back(bar->GetButton(i)->Rect(), bar->GetButton(i)->IsHidden());
        return placed;
    };
    // Eight buttons of 23 pixels need 184, more than the 150 there are, so the comparison includes
    // hidden buttons.
    Bench direct(150);
    direct.show();
    fill(direct.bar);
    Bench held(150);
    held.show();
    {
        const CMyToolBar::LayoutHold outer(held.bar);
        {
            // This hold ends first, and its end must not trigger a layout while the outer one is
            // still active.
            const CMyToolBar::LayoutHold inner(held.bar);
            fill(held.bar);
        }
        // Still held: nothing placed yet.
        EXPECT_TRUE(held.bar->GetButton(0)->Rect().isNull());
    }
    EXPECT_EQ(rects(held.bar), rects(direct.bar));
    // Confirms that the bar did overflow, so the equal result above covers that case.
    EXPECT_FALSE(held.bar->GetHiddenButtons().empty());

    // Has no parent, so the test deletes it itself.
    auto *gone = new CMyToolBar(nullptr);
    {
        const CMyToolBar::LayoutHold hold(gone);
        gone->InsertButton(CMyToolBarButton(100, 0));
        // The hold is destroyed after its bar, at the closing brace, and must notice that there is
        // nothing left to lay out.
        delete gone;
    }
}
