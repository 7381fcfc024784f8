// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
// Local
#include "platform/clock.h"
#include "platform/keys_before_a_box_is_seen.h"

namespace {

// A box answered by its default button (Enter) or its escape (Escape), as the program's boxes are.
struct Box {
    QDialog dialog;
    QPushButton *yes = nullptr;
    int answers = 0;
    Box()
    {
        auto *layout = new QVBoxLayout(&dialog);
        yes = new QPushButton(QStringLiteral("Yes"), &dialog);
        yes->setDefault(true);
        layout->addWidget(yes);
        QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(&dialog, &QDialog::finished, &dialog, [this] { ++answers; });
        dialog.setWindowModality(Qt::ApplicationModal);
    }
    // Shown as a window manager that maps it `mapLateMs` after the show would: the clock moves
    // before the window system's expose is handled.
    bool showMapped(platform::ManualClock &clock, int mapLateMs)
    {
        dialog.show();
        clock.advance(mapLateMs);
        return QTest::qWaitForWindowExposed(&dialog);
    }
    void press(int key, bool repeat = false, bool release = true)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(dialog.focusWidget() ? dialog.focusWidget() : &dialog, &down);
        if (!release)
            return;
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(dialog.focusWidget() ? dialog.focusWidget() : &dialog, &up);
    }
};

} // namespace

// A key pressed as the failed-save box came up answered it, though the half second it takes no
// key was counted from the box's show: under a window manager the box is on the screen a while
// later, and the key the user meant for the image (Escape to leave a tool, Enter) answered a box
// they had not seen. Counted from the box's window on the screen (exposed), each key of the first
// half second goes nowhere, whenever the box was shown; a key after it answers. Fixture: a modal
// box mapped two seconds after its show, a scripted clock.
TEST(KeysBeforeABoxIsSeen, AKeyInTheBoxsFirstHalfSecondOnTheScreenAnswersNothing)
{
    struct Case {
        int key;
        int afterExposeMs;
        bool answers;
    };
    const Case cases[] = {
        {Qt::Key_Escape, 0, false},   {Qt::Key_Escape, 200, false}, {Qt::Key_Escape, 350, false},
        {Qt::Key_Return, 0, false},   {Qt::Key_Return, 499, false}, {Qt::Key_Escape, 500, true},
        {Qt::Key_Return, 500, true},  {Qt::Key_Escape, 2000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " at " << c.afterExposeMs << " ms");
        platform::ManualClock clock;
        const platform::KeysBeforeABoxIsSeen blind(&clock);
        Box box;
        ASSERT_TRUE(box.showMapped(clock, 2000));
        EXPECT_TRUE(blind.IsBlind());
        clock.advance(c.afterExposeMs);
        box.press(c.key);
        EXPECT_EQ(box.answers, c.answers ? 1 : 0);
        EXPECT_EQ(box.dialog.isVisible(), !c.answers);
    }
}

// A key held down from before the box was seen repeats into its second half second: still the
// key the user meant for something else. It answers once pressed again. A box that leaves the
// screen and comes back is counted afresh, from its last expose: a window manager maps the window
// into its frame (Qt takes it for exposed), then the frame, which the X server exposes.
TEST(KeysBeforeABoxIsSeen, AKeyHeldFromBeforeAndABoxShownAgainAnswerNothing)
{
    platform::ManualClock clock;
    const platform::KeysBeforeABoxIsSeen blind(&clock);
    Box box;
    ASSERT_TRUE(box.showMapped(clock, 0));
    clock.advance(100);
    box.press(Qt::Key_Escape, false, false);
    clock.advance(600);
    box.press(Qt::Key_Escape, true);
    EXPECT_EQ(box.answers, 0) << "a repeat of the key held since the box came up";
    box.press(Qt::Key_Escape);
    EXPECT_EQ(box.answers, 1) << "pressed again";

    // Mapped into its frame, then the frame mapped: the window system exposes it again.
    box.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box.dialog));
    clock.advance(400);
    QExposeEvent frameMapped(QRegion(QRect(QPoint(0, 0), box.dialog.size())));
    QApplication::sendEvent(box.dialog.windowHandle(), &frameMapped);
    clock.advance(300);
    box.press(Qt::Key_Return);
    EXPECT_EQ(box.answers, 1) << "shown again: its own half second from its last expose";
    clock.advance(200);
    box.press(Qt::Key_Return);
    EXPECT_EQ(box.answers, 2);
}

// A box that left the screen (its window unmapped: another desktop, a window manager that
// restarts) kept the half second it had been seen, so on its return a key answered it at once,
// before the user saw it again. Off the screen it takes no key, and back on it takes one only
// half a second after its return. Fixture: a modal box seen for a second, then said by the
// window system to have left the screen and to be back; a scripted clock.
TEST(KeysBeforeABoxIsSeen, ABoxThatLeftTheScreenTakesNoKeyUntilSeenAgain)
{
    platform::ManualClock clock;
    platform::KeysBeforeABoxIsSeen blind(&clock);
    Box box;
    ASSERT_TRUE(box.showMapped(clock, 0));
    clock.advance(1000);
    ASSERT_FALSE(blind.IsBlind());

    blind.BoxExposed(false);
    clock.advance(1000);
    box.press(Qt::Key_Escape);
    EXPECT_EQ(box.answers, 0) << "a key while the box is off the screen";

    blind.BoxExposed(true);
    clock.advance(400);
    box.press(Qt::Key_Return);
    EXPECT_EQ(box.answers, 0) << "back on the screen for less than half a second";
    clock.advance(100);
    box.press(Qt::Key_Return);
    EXPECT_EQ(box.answers, 1);
}
