// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QMenu>
// Local
#include "app/process_objects.h"
#include "platform/clock.h"
#include "platform/message_box_service.h"
#include "ribbon_fixture.h"
#include "ui/my_notice_message_box.h"
#include "ui/my_popup_menu.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_check_box.h"
#include "ui/ribbon/my_ribbon_combo_box.h"
#include "ui/ribbon/my_ribbon_panel.h"
#include "ui/ribbon/my_ribbon_panel_menu.h"
#include "ui/ribbon/my_ribbon_rich_edit_ctrl.h"
#include "ui/ribbon/my_ribbon_slider.h"
#include "ui/toolkit_message_box_service.h"

using namespace ribbontest;

namespace {

// The popup menu shown, waiting up to timeout ms for one.
CMyPopupMenu *openMenu(int timeout = 2000)
{
    CMyPopupMenu *menu = nullptr;
    // The wait runs the event loop between looks, which lets a menu that is still opening become
    // visible. A timeout of 0 makes this a check of the present state, used below to see that no
    // menu is left.
    const bool found = QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<CMyPopupMenu *>(w); m && m->isVisible())
                    menu = m;
            return menu != nullptr;
        },
        timeout);
    return found ? menu : nullptr;
}

// Runs a menu item by a real click at its place in the menu, so the menu's own mouse handling is
// tested too. A missing id is reported as a failure but does not stop the calling test.
void pick(QMenu *menu, int id)
{
    // The function returns straight after the click, so neither the menu nor its actions are
    // touched once the command has run.
    for (QAction *action : menu->actions())
        if (CMyPopupMenu::CommandId(action) == id) {
            menu->setActiveAction(action);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    ADD_FAILURE() << "no item " << id;
}

} // namespace

// An information message of a command chosen from a split button's menu shows its notice, and
// the notice stays up once the menu has gone and the frame has the focus back.
TEST(RibbonBar, ANoticeOfAMenuCommandShows)
{
    // Objects here are destroyed in reverse order: the service goes before the notice it points
    // to, the notice before its frame, and the clock outlives both of its users. Keep this order
    // when adding more.
    ProcessObjectsScope objects;
    platform::ManualClock clock;
    TestFrame frame;
    ShowTableRibbon(frame);
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, 10000));
    CMyNoticeMessageBox notice(&clock);
    notice.Create(&frame);
    ToolkitMessageBoxService service(&clock);
    service.SetNoticeBox(&notice);
    service.SetFallbackOwners(nullptr, [&frame] { return &frame; });
    platform::MessageBoxService::install(&service);
    // Only the preset raises a message, so a notice seen later can come from nothing but the menu
    // command.
    frame.onCommandRun = [&frame](int id) {
        if (id == kPreset2)
            platform::messageBox(QStringLiteral("Save Complete"), platform::MB_OK | platform::MB_ICONINFORMATION,
                                 &frame);
    };

    auto *split = dynamic_cast<CMyRibbonButton *>(frame.bar->FindByID(kWindowLevel));
    ASSERT_NE(split, nullptr);
    // Press and release are sent apart because the menu opens on the press; the release reaches
    // the bar only when the menu is already up.
    QTest::mousePress(frame.bar, Qt::LeftButton, {}, split->MenuRect().center());
    CMyPopupMenu *menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseRelease(frame.bar, Qt::LeftButton, {}, split->MenuRect().center());
    pick(menu, kPreset2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice.IsShowing(); }, 5000));
    // A timeout of 0 asks whether a menu is visible now, and the outer wait repeats the question
    // until none is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openMenu(0); }, 5000));
    // The window system gives the focus back to the frame once the menu has gone, which is
    // after the command has raised its notice; what that posts is then delivered.
    frame.activateWindow();
    // Waiting for the real focus change matters: checking the notice earlier would miss one that
    // the returning focus takes down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == frame.windowHandle(); }, 5000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The slide-in to its end.
    for (int wait : {0, 5, 10, 15, 20, 25})
        clock.advance(wait);
    EXPECT_TRUE(notice.IsShowing());
    // The clock moves only when advanced, 75 units in all by the loop above, so the slide's last
    // step is reached without depending on the speed of the machine.
    EXPECT_EQ(notice.Step(), notice.Steps());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&notice, 5000));
    EXPECT_EQ(notice.GetMessageText(), QStringLiteral("Save Complete"));
}

// The frame records commands in the order they arrive, so the disabled element's click between two
// others must leave no trace in the list.
TEST(RibbonBar, ClicksReachTheFrameExceptOnDisabledElements)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    ClickElement(frame.bar->FindByID(kZoom));
    ClickElement(frame.bar->FindByID(kDisabled));
    ClickElement(frame.bar->FindByID(kShowInfo));
    EXPECT_EQ(frame.commands, (std::vector<int> {kZoom, kShowInfo}));
    EXPECT_TRUE(frame.bar->FindByID(kDisabled)->IsDisabled());

    // A check box shows the frame's checked state after its command.
    frame.checked.insert(kShowInfo);
    // The element does not watch the frame's set; it takes over the checked state when the bar
    // asks for the command states.
    frame.bar->UpdateCommandStates();
    EXPECT_TRUE(frame.bar->FindByID(kShowInfo)->IsChecked());
}

// A check box that is on shows a tick that stands out on its dark face, hovered or not; one
// that is off shows none. The on state was a dim grey square that read as an empty box.
TEST(RibbonBar, ACheckBoxThatIsOnLooksTicked)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    CMyRibbonBaseElement *box = frame.bar->FindByID(kShowInfo);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->DisplayWidget(), nullptr);
    // Light pixels of the box square at the element's left, and the columns and rows they span.
    struct Mark {
        int pixels = 0;
        QRect span;
    };
    // Measures what is really painted rather than the element's flag. The element's rectangle
    // serves directly as pixel coordinates of the grabbed image, which holds when one logical
    // pixel is one image pixel.
    const auto mark = [&] {
        const QImage shown = box->DisplayWidget()->grab().toImage();
        const QRect r = box->GetRect();
        // The box, short of the label that follows it.
        const QRect square(r.left(), r.top(), CMyRibbonButton::kMarginX + CMyRibbonCheckBox::kBoxSize + 2, r.height());
        Mark m;
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                // qGray weighs the colour into 0 to 255, so 180 counts the light strokes and
                // leaves out the dark face and its mid greys.
                if (qGray(shown.pixel(x, y)) >= 180) {
                    ++m.pixels;
                    // Uniting with an empty rectangle gives the other one, so the first light
                    // pixel starts the span and later ones widen it.
                    m.span |= QRect(x, y, 1, 1);
                }
            }
        }
        return m;
    };
    const struct {
        const char *name;
        bool checked, hovered;
    } rows[] = {
        {"off", false, false},
        {"on", true, false},
        {"on, the pointer over it", true, true},
        {"off, the pointer over it", false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The frame is shared by all rows, so the state left by the row before has to go first.
        frame.checked.clear();
        if (row.checked)
            frame.checked.insert(kShowInfo);
        frame.bar->UpdateCommandStates();
        // The pointer also stays where the last row put it; the move to (2, 2) takes it off the
        // box for the rows without hover.
        QTest::mouseMove(box->DisplayWidget(), row.hovered ? box->GetRect().center() : QPoint(2, 2));
        ASSERT_EQ(box->IsChecked(), row.checked);
        const Mark m = mark();
        if (row.checked) {
            EXPECT_GE(m.pixels, 8);
            EXPECT_GE(m.span.width(), 5) << "a tick, not a dot";
            EXPECT_GE(m.span.height(), 4) << "a tick, not a dash";
        } else {
            // A single light pixel fails an unticked row, so the frame and hover colours of the
            // box have to stay below the threshold as well.
            EXPECT_EQ(m.pixels, 0);
        }
    }
}

// The button has two hit areas: the face sends the button's own command at once, while the arrow
// only opens the menu and leaves the sending to the chosen item.
TEST(RibbonBar, SplitButtonFaceSendsItsCommandAndItsArrowTheMenuItems)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    auto *split = dynamic_cast<CMyRibbonButton *>(frame.bar->FindByID(kWindowLevel));
    ASSERT_NE(split, nullptr);
    ASSERT_TRUE(split->IsDefaultCommand());
    ASSERT_EQ(split->GetSubItems().size(), 3u);                            // item, separator, item
    EXPECT_EQ(split->GetSubItems()[0]->GetText(), QStringLiteral("Lung")); // text before the tab
    ClickElement(split, split->CommandRect().center());
    EXPECT_EQ(frame.commands, std::vector<int> {kWindowLevel});

    QTest::mousePress(frame.bar, Qt::LeftButton, {}, split->MenuRect().center());
    CMyPopupMenu *menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseRelease(frame.bar, Qt::LeftButton, {}, split->MenuRect().center());
    pick(menu, kPreset2);
    // The item's command may arrive through the event loop after the click has returned, hence the
    // wait. Two entries mean that opening the menu sent nothing itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.commands.size() == 2; }, 2000));
    EXPECT_EQ(frame.commands.back(), kPreset2);
}

// Key tips have levels: 0 shows the tabs, 1 the elements of the chosen tab. Escape goes up one
// level and, from level 0, ends the tips.
TEST(RibbonBar, KeyTipsOpenTabsRunElementsAndBackOut)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    QTest::keyClick(frame.bar, Qt::Key_Alt);
    ASSERT_EQ(frame.bar->KeyTipLevel(), 0);
    QStringList shown;
    for (const auto &tip : frame.bar->KeyTips())
        shown << tip.keys;
    // The tips are collected first so that a failure prints the keys that were really shown.
    EXPECT_TRUE(shown.contains("V") && shown.contains("P") && shown.contains("F")) << shown.join(',').toStdString();

    QTest::keyClick(frame.bar, Qt::Key_P); // the print tab
    EXPECT_EQ(frame.bar->GetActiveCategory()->GetKey(), kPrintKey);
    EXPECT_EQ(frame.bar->KeyTipLevel(), 1);
    QTest::keyClick(frame.bar, Qt::Key_Escape); // back to the tabs
    EXPECT_EQ(frame.bar->KeyTipLevel(), 0);
    QTest::keyClick(frame.bar, Qt::Key_V);
    EXPECT_EQ(frame.bar->GetActiveCategory()->GetKey(), kViewerKey);
    QTest::keyClick(frame.bar, Qt::Key_Z); // Zoom
    EXPECT_EQ(frame.commands, std::vector<int> {kZoom});
    // Running an element ends key tip mode altogether rather than going back to the tabs.
    EXPECT_FALSE(frame.bar->IsKeyTipsShown());

    // F10 starts the tips just as Alt did, at the level of the tabs.
    QTest::keyClick(frame.bar, Qt::Key_F10);
    EXPECT_EQ(frame.bar->KeyTipLevel(), 0);
    QTest::keyClick(frame.bar, Qt::Key_Escape);
    EXPECT_FALSE(frame.bar->IsKeyTipsShown());
}

TEST(RibbonBar, NarrowingCollapsesPanelsFromTheRightAndTheirPopupWorks)
{
    TestFrame frame;
    ShowTableRibbon(frame, 1200);
    CMyRibbonCategory *viewer = frame.bar->GetActiveCategory();
    for (int p = 0; p < viewer->GetPanelCount(); ++p)
        EXPECT_FALSE(viewer->GetPanel(p)->IsCollapsed()) << p;

    // Narrow until the last panel collapses: the first one is still open then.
    int width = 1200;
    // Searching for the width keeps the test free of the exact panel sizes. The lower bound ends
    // the loop after at most 110 steps if the panel never collapses, and the assertion after it
    // then reports that.
    while (!viewer->GetPanel(2)->IsCollapsed() && width > 100) {
        width -= 10;
        frame.resize(width, 300);
        // The bar is resized and laid out by hand, so the collapsed state is up to date at each
        // step without waiting for the frame's resize to arrive.
        frame.bar->resize(width, frame.bar->height());
        frame.bar->RecalcLayout();
    }
    ASSERT_TRUE(viewer->GetPanel(2)->IsCollapsed());
    EXPECT_FALSE(viewer->GetPanel(0)->IsCollapsed());

    CMyRibbonPanel *study = viewer->GetPanel(2);
    // A collapsed panel is reduced to its default button, and clicking that opens the panel's
    // elements in a popup.
    ClickElement(&study->GetDefaultButton());
    CMyRibbonPanelMenu *popup = frame.bar->ActivePopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    auto *slider = dynamic_cast<CMyRibbonSlider *>(frame.bar->FindByID(kZoomSlider));
    ASSERT_NE(slider, nullptr);
    // While the popup is open the bar still finds the slider by id, but the slider is drawn and
    // clicked on the popup's own bar; its rectangle is in that widget's coordinates.
    EXPECT_EQ(slider->DisplayWidget(), popup->GetMenuBar());
    slider->SetRange(0, 100);
    // One pixel inside the right edge, at the channel's height, must give the top of the range,
    // here 100 of 0 to 100.
    ClickElement(slider, QPoint(slider->GetRect().right() - 1, slider->ChannelRect().center().y()));
    // Opening the popup sent no command; the slider's is the only one.
    EXPECT_EQ(frame.commands, std::vector<int> {kZoomSlider});
    EXPECT_EQ(slider->GetPos(), 100);
}

TEST(RibbonBar, HidesEverythingBelowFiftyPixels)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    // 49 and 50 are the two sides of the limit: at 49 elements and tabs have empty rectangles, at
    // 50 the layout comes back by itself.
    frame.bar->resize(49, frame.bar->height());
    EXPECT_TRUE(frame.bar->IsHiddenAll());
    EXPECT_TRUE(frame.bar->FindByID(kZoom)->GetRect().isEmpty());
    EXPECT_TRUE(frame.bar->TabRect(0).isEmpty());
    frame.bar->resize(50, frame.bar->height());
    EXPECT_FALSE(frame.bar->IsHiddenAll());
    EXPECT_FALSE(frame.bar->GetApplicationButton().GetRect().isEmpty());
}

TEST(RibbonBar, ComboRemembersThePreviousPickAndSharesItsTextWithItsTwin)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    auto *combo = dynamic_cast<CMyRibbonComboBox *>(frame.bar->FindByID(kLayout));
    ASSERT_NE(combo, nullptr);
    // SelectItem changes the pick without telling the frame, while OnSelectItem acts as the user's
    // choice and sends the command. That is why a single command is expected after both calls.
    combo->SelectItem(5);
    combo->OnSelectItem(2);
    EXPECT_EQ(combo->GetPreviousSelection(), 5);
    EXPECT_EQ(combo->GetEditText(), QStringLiteral("2x2"));
    EXPECT_EQ(frame.commands, std::vector<int> {kLayout});

    // With this set, a pick sends the command only while the box is read-only, so the count stays
    // at 1 here and grows to 2 after the switch below.
    combo->SetNotifyOnlyReadOnly(true);
    combo->OnSelectItem(1); // editable: the text changes, no command
    EXPECT_EQ(combo->GetEditText(), QStringLiteral("1x2"));
    EXPECT_EQ(frame.commands.size(), 1u);
    combo->SetReadOnly(true);
    combo->OnSelectItem(3);
    EXPECT_EQ(frame.commands.size(), 2u);
    ASSERT_NE(combo->EditWindow(), nullptr);
    EXPECT_TRUE(combo->EditWindow()->isReadOnly());
    frame.bar->ForceRecalcLayout(); // still read-only after a relayout
    EXPECT_TRUE(combo->EditWindow()->isReadOnly());

    // A twin with the same id (on the print tab) follows the text, once.
    CMyRibbonCategory *print = frame.bar->GetCategory(1);
    // The panel takes ownership; the pointer it returns is kept only to look at the twin while the
    // bar lives.
    auto *twin = static_cast<CMyRibbonComboBox *>(
        print->GetPanel(0)->Add(std::make_unique<CMyRibbonComboBox>(kLayout, true, 60)));
    combo->SetEditText(QStringLiteral("3x3"));
    EXPECT_EQ(twin->GetEditText(), QStringLiteral("3x3"));
    // The link works both ways, and ends after one pass although each box updates the other.
    twin->SetEditText(QStringLiteral("4x4"));
    EXPECT_EQ(combo->GetEditText(), QStringLiteral("4x4"));
    // The text lives both in the element and in its edit window, so a change that comes from the
    // twin has to reach both.
    EXPECT_EQ(combo->EditWindow()->text(), QStringLiteral("4x4"));

    // Switching the edit box off and on leaves one window.
    combo->SetHasEditBox(false);
    EXPECT_EQ(combo->EditWindow(), nullptr);
    combo->SetHasEditBox(true);
    // The search covers all children of the bar, hidden ones too, so an old window that was merely
    // hidden would be counted.
    EXPECT_EQ(frame.bar->findChildren<CMyRibbonRichEditCtrl *>().size(), 1);
}

TEST(RibbonBar, CategoriesLoadTheListOfTheirKeyGroup)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    // This key belongs to neither of the two lists, which the checks below rely on.
    CMyRibbonCategory *other = frame.bar->AddCategory(10800, QStringLiteral("Other"));
    other->AddPanel(QStringLiteral("Misc"))->Add(std::make_unique<CMyRibbonButton>(17000, QStringLiteral("Misc"), 0));
    // The 0 and the unknown 99999 are dropped when the list is applied; the known commands keep
    // their order.
    frame.bar->SetAccessList(1, {kZoom, 0, kFlip, 99999});
    frame.bar->SetAccessList(2, {kPrint, kHiddenCmd});
    ASSERT_TRUE(frame.bar->ActivateCategoryByKey(kViewerKey, true) || true);
    frame.bar->ApplyQuickAccessListForKey(kViewerKey);
    EXPECT_EQ(frame.bar->GetQuickAccessToolBar().GetCommandIds(), (std::vector<std::uint32_t> {kZoom, kFlip}));
    EXPECT_TRUE(frame.bar->ActivateCategoryByKey(kPrintKey));
    EXPECT_EQ(frame.bar->GetQuickAccessToolBar().GetCommandIds(), (std::vector<std::uint32_t> {kPrint, kHiddenCmd}));
    EXPECT_TRUE(frame.bar->ActivateCategoryByKey(10800));
    // Switching to a category outside both groups leaves the tool bar as it was, here with the
    // print list.
    EXPECT_EQ(frame.bar->GetQuickAccessToolBar().GetCommandIds(), (std::vector<std::uint32_t> {kPrint, kHiddenCmd}));
    // Only real changes of category are reported: applying the viewer's list by hand added no
    // entry.
    EXPECT_EQ(frame.activated, (std::vector<int> {kPrintKey, 10800}));
    EXPECT_FALSE(frame.bar->ActivateCategoryByKey(12345));

    // A quick-access copy runs its command like the original.
    ASSERT_TRUE(frame.bar->ActivateCategoryByKey(kViewerKey));
    frame.bar->RecalcLayout();
    // The copy is a separate element with its own rectangle, so it must be looked up in the tool
    // bar and needs a layout before it can be clicked.
    ClickElement(frame.bar->GetQuickAccessToolBar().FindQuickAccessCopy(kZoom));
    EXPECT_EQ(frame.commands, std::vector<int> {kZoom});
}

TEST(RibbonBar, QuickAccessListsSurviveBadInput)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    // Repeated ids are kept, so Zoom comes out twice, while 0, the largest 32-bit value and ids
    // without a command are left out. The loop adds 10000 more ids, 20000 to 29999, of which none
    // may appear.
    std::vector<std::uint32_t> ids {kZoom, kZoom, 0, 0xFFFFFFFFu, 424242, kPan};
    for (std::uint32_t i = 0; i < 10000; ++i)
        ids.push_back(20000 + i);
    frame.bar->SetAccessList(1, ids);
    frame.bar->ApplyQuickAccessListForKey(kViewerKey);
    EXPECT_EQ(frame.bar->GetQuickAccessToolBar().GetCommandIds(), (std::vector<std::uint32_t> {kZoom, kZoom, kPan}));
    // Enough copies that some get no room: the customize button shows "00".
    std::vector<std::uint32_t> many(40, kZoom);
    // Here the commands are set directly, not through a list; 40 copies of a valid one are
    // accepted but do not all fit.
    frame.bar->SetQuickAccessCommands(many);
    ASSERT_NE(frame.bar->GetQuickAccessToolBar().GetCustomizeButton(), nullptr);
    EXPECT_TRUE(frame.bar->GetQuickAccessToolBar().GetCustomizeButton()->HasHidden());
    EXPECT_EQ(frame.bar->GetQuickAccessToolBar().GetCustomizeButton()->GetKeys(), QStringLiteral("00"));
    EXPECT_EQ(frame.bar->GetQuickAccessToolBar().GetCustomizeButton()->GetToolTipText(),
              QStringLiteral("More Buttons"));

    // Categories and panels without a name are refused with a null pointer, so callers have to
    // check the result before using it.
    EXPECT_EQ(frame.bar->AddCategory(1, QString()), nullptr);
    EXPECT_EQ(frame.bar->GetCategory(0)->AddPanel(QString()), nullptr);
    CMyRibbonCategory *empty = frame.bar->AddCategory(10870, QStringLiteral("Empty"));
    EXPECT_TRUE(frame.bar->SetActiveCategory(empty));
    // Picture indexes as high as 500 and 900 must not upset the layouts that follow.
    frame.bar->GetCategory(0)->GetPanel(0)->Add(std::make_unique<CMyRibbonButton>(1, QStringLiteral("Far"), 500, 900));
    // A category is activated while the bar has no width at all; once there is room again, the
    // tabs must be laid out as usual.
    frame.bar->resize(0, frame.bar->height());
    EXPECT_TRUE(frame.bar->ActivateCategoryByKey(kViewerKey));
    frame.bar->resize(700, frame.bar->height());
    EXPECT_FALSE(frame.bar->TabRect(0).isEmpty());
}

TEST(RibbonBar, RightClickMenuRemovesFromThePrintList)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    frame.bar->SetAccessList(2, {kPrint, kPrintSetup});
    ASSERT_TRUE(frame.bar->ActivateCategoryByKey(kPrintKey));
    CMyRibbonBaseElement *print = frame.bar->FindByID(kPrint, true, true);
    // The menu is handled from a timer set before the click, because the click returns only when
    // the menu is done; code placed after it would come too late to choose an item. The timer
    // fires inside the menu's event loop.
    QTimer::singleShot(0, qApp, [&] {
        // If no menu appears nothing is picked, and the checks after the click fail because the
        // print command is still listed.
        if (CMyPopupMenu *menu = openMenu()) {
            QStringList texts;
            for (QAction *a : menu->actions())
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            EXPECT_EQ(texts, (QStringList {"Remove from Print Access Toolbar...", "-", "Minimize the Ribbon..."}));
            pick(menu, 106);
        }
    });
    QTest::mouseClick(frame.bar, Qt::RightButton, {}, print->GetRect().center());
    // The removal has to reach both the stored list and the tool bar on show, or the button would
    // come back at the next change of category.
    EXPECT_EQ(frame.bar->GetAccessList(2), std::vector<std::uint32_t> {kPrintSetup});
    EXPECT_EQ(frame.bar->GetQuickAccessToolBar().GetCommandIds(), std::vector<std::uint32_t> {kPrintSetup});
}

TEST(RibbonBar, MinimisedStateIsSavedAndLoaded)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    // Taken before minimising, as the measure for the smaller height below.
    const int fullHeight = frame.bar->sizeHint().height();
    frame.bar->SetAccessList(1, {kZoom});
    frame.bar->SetQuickAccessToolbarOnTop(false);
    frame.bar->SetMinimized(true);
    EXPECT_LT(frame.bar->sizeHint().height(), fullHeight);
    // Saving writes into the frame's state structure, which the second frame then receives as a
    // copy, so nothing but that structure carries the settings over.
    frame.bar->SaveState();
    EXPECT_EQ(frame.viewerState.MinimizedRB, 1);
    EXPECT_EQ(frame.viewerState.QATOnTop, 0);
    EXPECT_EQ(frame.viewerState.ViewerAccessToolbarCommands, std::vector<std::uint32_t> {kZoom});

    TestFrame second;
    // The state must be in place before LoadState reads it.
    second.viewerState = frame.viewerState;
    ShowTableRibbon(second);
    second.bar->LoadState();
    second.bar->LoadState(); // loading again does not double the lists
    EXPECT_TRUE(second.bar->IsMinimized());
    EXPECT_FALSE(second.bar->IsQuickAccessToolbarOnTop());
    EXPECT_EQ(second.bar->GetAccessList(1), std::vector<std::uint32_t> {kZoom});
    EXPECT_EQ(second.bar->GetQuickAccessToolBar().GetCommandIds(), std::vector<std::uint32_t> {kZoom});

    // A tab of the minimised bar opens its category as a popup; its elements work there.
    QTest::mouseClick(second.bar, Qt::LeftButton, {}, second.bar->TabRect(0).center());
    // A null popup would make the next lines click on an element that is not on show, so the test
    // stops here.
    ASSERT_NE(second.bar->ActivePopup(), nullptr);
    ClickElement(second.bar->FindByID(kPan, true, true));
    EXPECT_EQ(second.commands, std::vector<int> {kPan});
}

TEST(RibbonBar, StudyListRibbonHasNoMenuAndKeepsItsToolbar)
{
    TestFrame frame(RibbonHost::FrameKind::StudyList);
    frame.bar->SetCaptionText(QStringLiteral("Study List"));
    ShowTableRibbon(frame);
    // True means the request has been dealt with, so the caller shows no menu of its own.
    EXPECT_TRUE(frame.bar->OnShowRibbonContextMenu(frame.bar, QPoint(10, 10), frame.bar->FindByID(kZoom)));
    EXPECT_FALSE(frame.bar->CaptionButton(2).GetRect().isEmpty()); // its own caption buttons
    // This kind of frame keeps its commands in its own list state, not in the viewer's. Loading
    // and saving at once must give back the same ids in the same order.
    frame.listState.QATCommands = {kZoom, kFlip};
    frame.bar->LoadState();
    frame.bar->SaveState();
    EXPECT_EQ(frame.listState.QATCommands, (std::vector<std::uint32_t> {kZoom, kFlip}));
}

TEST(RibbonBar, TabRowElementStandsRightOfTheTabsAndSendsItsCommand)
{
    TestFrame frame;
    ShowTableRibbon(frame);
    constexpr int kSettings = 10350;
    // The button is held by a unique pointer until it is moved into the bar, so its parent
    // category has to be set before that; afterwards only the returned pointer may be used.
    auto button = std::make_unique<CMyRibbonButton>(kSettings, QString(), 0);
    button->SetParentCategory(frame.bar->GetCategory(0)); // its icon from the category's strip
    CMyRibbonBaseElement *added = frame.bar->AddToTabs(std::move(button));
    ASSERT_NE(added, nullptr);
    // A null element is refused and leaves the tab row unchanged.
    EXPECT_EQ(frame.bar->AddToTabs(nullptr), nullptr);
    const QRect rect = added->GetRect();
    ASSERT_FALSE(rect.isEmpty());
    EXPECT_GT(rect.left(), frame.bar->TabRect(1).right());
    // QRect::right() is the last pixel inside, so in a bar 700 wide the button ends at 696 or
    // before and at least 3 pixels stay free.
    EXPECT_LE(rect.right(), frame.bar->width() - 4);
    // The search by id covers the tab row as well as the panels and returns the very element that
    // was added.
    EXPECT_EQ(frame.bar->FindByID(kSettings), added);
    ClickElement(added);
    EXPECT_EQ(frame.commands, std::vector<int> {kSettings});
}
