// GoogleTest
#include <gtest/gtest.h>
// std
#include <atomic>
#include <thread>
// Qt
#include <QTest>
// Local
#include "app/process_objects.h"
#include "app/zavrix_clinic_global.h"
#include "ribbon_fixture.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_dttm_edit.h"
#include "ui/ribbon/my_ribbon_panel.h"
#include "ui/ribbon/my_ribbon_progress_bar.h"
#include "ui/ribbon/my_ribbon_rich_dttm_edit_ctrl.h"
#include "ui/ribbon/my_ribbon_slider.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/ribbon/my_ribbon_status_bar_pane.h"
#include "ui/ribbon/ribbon_progress_host.h"

using namespace ribbontest;

namespace {

// A bare window that accepts every command and records its id in order, so that tests can compare
// what the status bar's elements sent.
struct Frame : QWidget, platform::CommandTarget {
    std::vector<int> commands;
    bool onCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
};

// A shown window with a status bar and the progress host working on it. The order of the members
// matters: host is built from bar, and bar from frame. Destruction runs the other way, so the host
// goes while the bar it was given still exists.
struct StatusFixture {
    Frame frame;
    CMyRibbonStatusBar *bar = new CMyRibbonStatusBar(&frame);
    RibbonProgressHost host {bar, RibbonProgressHost::kViewerProgressId, RibbonProgressHost::kViewerStopId};
    StatusFixture()
    {
        bar->SetCommandTarget(&frame);
        // The frame has no layout, so the bar gets its size by hand, the same as the frame's.
        bar->setGeometry(0, 0, 600, 26);
        frame.resize(600, 26);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    // A progress element over `items` whose work steps once per item, stopping when asked.
    std::unique_ptr<CMyRibbonProgressBar> element(int items, std::atomic<int> &done, int itemMs = 1)
    {
        // The work runs on another thread and holds done by reference. The counter must therefore
        // outlive the run, and a test has to wait for the work or stop it before the counter goes
        // out of scope.
        auto progress = std::make_unique<CMyRibbonProgressBar>(RibbonProgressHost::kViewerProgressId, 250, 22);
        // One position per item: every finished item sends one step, so a complete run ends with
        // the position equal to items.
        progress->SetRange(0, items);
        _PROGRESS_TASK_CONTEXT_ context;
        // Steps are reported to the host, not to the element, which is why the host must also cope
        // with a step that arrives after the element is gone.
        context.NotifyWindow = &host;
        progress->SetWork(
            [items, &done, itemMs](_PROGRESS_TASK_CONTEXT_ &, ProgressTask &task) {
                for (int i = 0; i < items; ++i) {
                    // Asked before each item, so a stop takes effect after at most the item in
                    // progress, and items that were not begun are not counted.
                    if (task.IsStopRequested())
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(itemMs));
                    ++done;
                    task.NotifyCompletion();
                }
                return 1;
            },
            context);
        return progress;
    }
};

} // namespace

TEST(RibbonStatusBar, LaysOutExtendedRightToLeftAndMainWhileTheyFit)
{
    using Item = CMyRibbonStatusBar::Item;
    const QRect client(0, 0, 300, 24);
    const std::vector<Item> extended {{QSize(100, 20)}, {QSize(150, 20)}, {QSize(60, 20)}};
    const std::vector<Item> main {{QSize(10, 20), true, true}, {QSize(50, 20)}, {QSize(10, 20), true, true},
                                  {QSize(10, 20), true, true}, {QSize(20, 20)}, {QSize(10, 20), true, true}};
    // The extended items are placed from the right edge: 300 - 60 = 240, then 240 - 150 = 90. The
    // first one needs 100 and only 90 are left, so it gets an empty rectangle. Items 20 high are
    // centred in the 24 of the bar, hence y = 2.
    const CMyRibbonStatusBar::Layout l = CMyRibbonStatusBar::LayoutItems(client, main, extended, false);
    EXPECT_EQ(l.extended[2], QRect(240, 2, 60, 20));
    EXPECT_EQ(l.extended[1], QRect(90, 2, 150, 20));
    EXPECT_TRUE(l.extended[0].isEmpty()); // the leftmost does not fit
    // 80 pixels left of the extended ones: a leading separator, a doubled one and a trailing one
    // get no room.
    EXPECT_TRUE(l.main[0].isEmpty());
    // The widths that remain, 50 + 10 + 20, fill the 80 pixels exactly. Dropped separators take no
    // space, so the last item follows the kept separator at x = 60.
    EXPECT_EQ(l.main[1], QRect(0, 2, 50, 20));
    EXPECT_EQ(l.main[2], QRect(50, 2, 10, 20));
    EXPECT_TRUE(l.main[3].isEmpty());
    EXPECT_EQ(l.main[4], QRect(60, 2, 20, 20));
    EXPECT_TRUE(l.main[5].isEmpty());
    // With the last argument true the information text takes the whole 80 pixels and the main
    // items get none, while the room for the extended ones is worked out as before.
    const CMyRibbonStatusBar::Layout info = CMyRibbonStatusBar::LayoutItems(client, main, extended, true);
    EXPECT_EQ(info.information, QRect(0, 2, 80, 20));
    EXPECT_TRUE(info.main[1].isEmpty());
}

TEST(RibbonStatusBar, SliderDragSendsItsIdAndAQuickAccessCopyIdPlusOne)
{
    StatusFixture f;
    auto *slider = static_cast<CMyRibbonSlider *>(f.bar->AddExtendedElement(std::make_unique<CMyRibbonSlider>(500, 120)));
    slider->SetRange(50, 10); // minimum above maximum: no crash, one position
    EXPECT_EQ(slider->GetRangeMin(), 10);
    slider->SetRange(0, 100);
    slider->SetZoomButtons();
    // ThumbRect and ZoomInRect are read below, so the layout has to be up to date after the range
    // and the buttons were set.
    f.bar->RecalcLayout();
    const QPoint thumb = slider->ThumbRect().center();
    QTest::mouseMove(f.bar, thumb);
    QTest::mousePress(f.bar, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(f.bar, thumb + QPoint(30, 0));
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, thumb + QPoint(30, 0));
    ASSERT_FALSE(f.frame.commands.empty());
    // A drag may send the command more than once, so only the first is compared. The list is then
    // cleared to let the zoom button's single command be compared exactly.
    EXPECT_EQ(f.frame.commands.front(), 500);
    EXPECT_GT(slider->GetPos(), 0);
    f.frame.commands.clear();
    QTest::mouseClick(f.bar, Qt::LeftButton, {}, slider->ZoomInRect().center());
    EXPECT_EQ(f.frame.commands, std::vector<int> {500});

    // The same slider on a ribbon's quick-access toolbar sends 501.
    TestFrame ribbon;
    ShowTableRibbon(ribbon);
    // List 1 is the one that is applied for the viewer key. Setting it is not enough: the copy
    // looked up below exists once the list has been applied.
    ribbon.bar->SetAccessList(1, {kZoomSlider});
    ribbon.bar->ApplyQuickAccessListForKey(kViewerKey);
    auto *copy = dynamic_cast<CMyRibbonSlider *>(ribbon.bar->GetQuickAccessToolBar().FindQuickAccessCopy(kZoomSlider));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsQuickAccessCopy());
    // QRect::right() is already the last pixel inside, so one less is still on the element.
    ClickElement(copy, QPoint(copy->GetRect().right() - 1, copy->GetRect().center().y()));
    EXPECT_EQ(ribbon.commands, std::vector<int> {kZoomSlider + 1});

    // A right click shows no menu and clicks nothing.
    QTest::mouseClick(f.bar, Qt::RightButton, {}, slider->ZoomInRect().center());
    // The list was not cleared after the zoom click, so a size of 1 means that the right click
    // added nothing.
    EXPECT_EQ(f.frame.commands.size(), 1u);
}

TEST(RibbonProgress, RunsStepsAndEnds)
{
    StatusFixture f;
    struct Case {
        const char *name;
        int items;
    };
    for (const Case &c : {Case {"empty range", 0}, Case {"five items", 5}}) {
        SCOPED_TRACE(c.name);
        std::atomic<int> done {0};
        auto progress = f.element(c.items, done);
        // Taken before the element is moved into the host. It turns null when the host deletes the
        // element, which a plain pointer could not show.
        QPointer<CMyRibbonProgressBar> watch(progress.get());
        ASSERT_TRUE(f.host.Start(std::move(progress), f.host.MakeStopPane()));
        EXPECT_NE(f.bar->FindElement(RibbonProgressHost::kViewerStopId), nullptr);
        // Once this returns the work is over and done no longer changes. The bar may still be
        // behind, because its steps are delivered by the event loop that qWaitFor runs below.
        RibbonProgressHost::WaitUntilFinished(watch);
        EXPECT_EQ(done.load(), c.items);
        // Steps still queued arrive after the wait; each moved the bar by one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return watch && watch->GetPos() == c.items; }, 2000));
        f.host.End();
        EXPECT_EQ(watch, nullptr); // removed and deleted
        EXPECT_EQ(f.bar->FindElement(RibbonProgressHost::kViewerStopId), nullptr);
        // The message is handed over directly, after End has removed the element, to check that
        // the host ignores it.
        f.host.onMessage({ProgressStep, 0, 0}); // a late step finds nothing
    }
}

TEST(RibbonProgress, StopMidRunSecondStartAndFailedStart)
{
    StatusFixture f;
    std::atomic<int> done {0};
    // 100000 items of at least 1 ms each take 100 seconds or more, so the run cannot end by itself
    // before the stop.
    auto progress = f.element(100000, done, 1);
    // The host owns the element after Start, so this pointer is good only until End deletes it;
    // the last use is before that call.
    CMyRibbonProgressBar *running = progress.get();
    ASSERT_TRUE(f.host.Start(std::move(progress), f.host.MakeStopPane()));
    EXPECT_FALSE(running->StartWork()); // an element runs once
    // Waiting for three items makes sure that the stop meets work in progress and not a thread
    // that has yet to begin.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load() >= 3; }, 10000));
    // The "Stop" pane's command reaches the frame, which asks the host to stop.
    f.host.Stop();
    // Checked right after Stop without waiting, so Stop may return only when the work has ended.
    EXPECT_FALSE(running->IsRunning());
    EXPECT_LT(done.load(), 100000);
    f.host.End();

    // A worker that cannot start leaves nothing running and nothing in the bar.
    CMyRibbonProgressBar::FailNextThreadStartForTest();
    std::atomic<int> none {0};
    auto failing = f.element(3, none);
    QPointer<CMyRibbonProgressBar> watch(failing.get());
    EXPECT_FALSE(f.host.Start(std::move(failing), f.host.MakeStopPane()));
    // The element was moved into Start, so on failure the host has to delete it and take it out of
    // the bar again, since the caller no longer can.
    EXPECT_EQ(watch, nullptr);
    EXPECT_EQ(f.bar->FindElement(RibbonProgressHost::kViewerProgressId), nullptr);
    EXPECT_EQ(none.load(), 0);

    // Without a notify window steps are refused; the work goes on.
    CMyRibbonProgressBar lone(1, 10, 10);
    EXPECT_FALSE(lone.NotifyCompletion());
}

TEST(RibbonProgress, ADestroyedElementClearsOnlyItsOwnSlots)
{
    ProcessObjectsScope objects;
    auto first = std::make_unique<CMyRibbonProgressBar>(1, 10, 10);
    CMyRibbonProgressBar second(2, 10, 10);
    // The first element holds slots 0 and 2 and the second holds slot 1, so destroying the first
    // has to search the slots and compare, not just clear one of them.
    theGlobal().SetProgressBar(first.get(), 0);
    theGlobal().SetProgressBar(&second, 1);
    theGlobal().SetProgressBar(first.get(), 2);
    theGlobal().SetActiveProgressBar(first.get());
    first.reset();
    // Slot 0 is now empty, and asking for 0 gives the element from slot 1.
    EXPECT_EQ(theGlobal().FindProgressBar(0), &second);
    EXPECT_EQ(theGlobal().FindProgressBar(1), &second);
    EXPECT_EQ(theGlobal().GetActiveProgressBar(), nullptr);
    // The second element is a local, so its slot is emptied before it goes out of scope.
    theGlobal().SetProgressBar(nullptr, 1);
}

TEST(RibbonDateTime, FreeEntrySalvagesDigitsAndTwinsFollowOnce)
{
    TestFrame frame;
    ShowTableRibbon(frame, 1400);
    auto *date = dynamic_cast<CMyRibbonDttmEdit *>(frame.bar->FindByID(kStudyDate));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(CMyRibbonDttmEdit().GetDateTime(), DateTimeValue::zero()); // no window yet
    date->SetFreeEntry(true);
    date->SetFormat(QStringLiteral("YYYY-MM-DD hh:mm:ss"));
    date->SetHintText(QStringLiteral("Input valid date/time of '%s' format"));
    // A copy keeps what it needs to parse and hint.
    const std::unique_ptr<CMyRibbonBaseElement> copy = date->Clone();
    // The copy is made before the settings reach any window, so they have to come from the element
    // itself.
    EXPECT_TRUE(static_cast<CMyRibbonDttmEdit *>(copy.get())->IsFreeEntry());
    EXPECT_EQ(static_cast<CMyRibbonDttmEdit *>(copy.get())->GetFormat(), date->GetFormat());

    // ShowTableRibbon has already laid the bar out with the default settings, so the old window is
    // dropped to let the next layout make a new one.
    date->DestroyCtrl();
    frame.bar->ForceRecalcLayout(); // the window is made with the settings above
    CMyRibbonRichDttmEditCtrl *edit = date->EditWindow();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("YYYY-MM-DD hh:mm:ss")); // the hint
    // A widget has the focus only while its window is active, and activation may arrive later;
    // hence the waits on hasFocus here and below.
    frame.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 10000));
    EXPECT_EQ(edit->text(), QString()); // the hint goes on focus
    // Fourteen digits without separators. When the focus leaves, they are divided by the format
    // into 2024, 01, 05, 10, 30 and 00, and the element's own text follows the window's.
    QTest::keyClicks(edit, QStringLiteral("20240105103000"));
    frame.bar->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }, 10000));
    EXPECT_EQ(edit->text(), QStringLiteral("2024-01-05 10:30:00"));
    EXPECT_EQ(date->GetEditText(), QStringLiteral("2024-01-05 10:30:00"));
    EXPECT_FALSE(date->IsFocused());

    // Leaving it empty brings the hint back and still clears the focus mark.
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 10000));
    edit->clear();
    frame.bar->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }, 10000));
    EXPECT_EQ(edit->text(), QStringLiteral("YYYY-MM-DD hh:mm:ss"));
    EXPECT_FALSE(date->IsFocused());

    // A twin with the same id gets the text once.
    auto *twin = static_cast<CMyRibbonDttmEdit *>(frame.bar->GetCategory(1)->GetPanel(0)->Add(
        std::make_unique<CMyRibbonDttmEdit>(kStudyDate, 100)));
    date->SetEditText(QStringLiteral("2023-04-30 00:00:00"));
    EXPECT_EQ(twin->GetEditText(), QStringLiteral("2023-04-30 00:00:00"));
    EXPECT_EQ(edit->text(), QStringLiteral("2023-04-30 00:00:00"));

    // Masked keys: Up on the day of 30 April gives 1 May, once per key.
    date->SetFreeEntry(false);
    // The window exists already, so it is switched as well as the element.
    edit->SetFreeEntry(false);
    edit->setFocus();
    // In "2023-04-30" the day takes positions 8 and 9. Up adds a day to the whole date, so 30
    // April carries into the month; a key handled twice would give 2 May.
    edit->setCursorPosition(9);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("2023-05-01 00:00:00"));
    edit->setCursorPosition(0);
    // Typing 1 over the first digit of 2023 would read 1023; the year becomes 1900 instead, the
    // rest of the date stays, and the cursor moves on by one digit.
    QTest::keyClick(edit, Qt::Key_1);
    EXPECT_EQ(edit->text(), QStringLiteral("1900-05-01 00:00:00"));
    EXPECT_EQ(edit->cursorPosition(), 1);
}
