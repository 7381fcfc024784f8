// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>
// Local
#include "platform/cursor_service.h"

namespace {

class ScriptedCursor : public CursorService {
public:
    ScriptedCursor() { CursorService::install(this); }
    ~ScriptedCursor() override { CursorService::install(nullptr); }
    QPoint at;
    std::vector<QPoint> moves;
    std::vector<bool> shown;
    QPoint position() const override { return at; }
    void moveTo(QPoint global) override { moves.push_back(at = global); }
    void setVisible(bool visible) override { shown.push_back(visible); }
    void confine(const QRect &) override { }
    QRect confinement() const override { return QRect(); }
    QRect monitorAt(QPoint) const override { return QRect(0, 0, 1920, 1080); }
};

} // namespace

TEST(CursorPosition, FollowsTheWindowsNewSize)
{
    ScriptedCursor cursor;
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));

    // Nothing saved: nothing moves.
    RestoreCursorPosition();
    EXPECT_TRUE(cursor.moves.empty());

    // Saved at (300, 150) over the window; the window shrinks to half its width.
    cursor.at = origin + QPoint(300, 150);
    SaveCursorPosition(&window);
    window.resize(200, 300);
    RestoreCursorPosition();
    ASSERT_EQ(cursor.moves.size(), 1u);
    EXPECT_EQ(cursor.moves.back(), window.mapToGlobal(QPoint(0, 0)) + QPoint(150, 150));
    // The state is used once.
    RestoreCursorPosition();
    EXPECT_EQ(cursor.moves.size(), 1u);

    // Forgotten, or its window gone: nothing.
    SaveCursorPosition(&window);
    ResetCursorPosition();
    RestoreCursorPosition();
    {
        QWidget gone;
        gone.resize(100, 100);
        SaveCursorPosition(&gone);
    }
    RestoreCursorPosition();
    EXPECT_EQ(cursor.moves.size(), 1u);

    // Single-precision ratios, truncated products.
    EXPECT_EQ(ScaleCursorPoint(QPoint(100, 10), QSize(300, 100), QSize(200, 100)), QPoint(66, 10));
    EXPECT_EQ(ScaleCursorPoint(QPoint(5, 7), QSize(0, 0), QSize(100, 100)), QPoint(5, 7));
}

TEST(CursorVisibility, BalancedWithTheLastRequest)
{
    ScriptedCursor cursor;
    EXPECT_EQ(SetCursorVisible(true), 0); // shown at start: nothing to do
    EXPECT_TRUE(cursor.shown.empty());
    EXPECT_EQ(SetCursorVisible(false), -1);
    EXPECT_EQ(SetCursorVisible(false), -1); // hidden once
    EXPECT_EQ(cursor.shown, std::vector<bool> {false});
    EXPECT_EQ(SetCursorVisible(true), 0);
    EXPECT_EQ(cursor.shown, (std::vector<bool> {false, true}));
}

// The pointer is where the window system has it, whatever the program did meanwhile: a mouse
// event it made and sent itself (a thumbnail forwards its double click to the main cell, at the
// cell's middle) and a move the system carried out otherwise than asked (an X server keeps the
// pointer on its screens) leave it there. Asked at once, before any event of the system could
// come in between. The offscreen platform stands in for the window system; the same test runs
// on an X server too (the CTest test_platform.CursorPosition.OnAnXServer).
TEST(CursorPosition, IsWhereTheWindowSystemHasThePointer)
{
    QtCursorService service;
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint before = QCursor::pos();
    const QPoint over = window.mapToGlobal(QPoint(30, 40));
    QCursor::setPos(over);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == over; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(service.position(), over);

    const QPoint middle = window.mapToGlobal(QPoint(200, 150));
    for (const QEvent::Type type : {QEvent::MouseButtonDblClick, QEvent::MouseMove}) {
        QMouseEvent forwarded(type, QPointF(200, 150), QPointF(middle), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &forwarded);
        EXPECT_EQ(service.position(), over) << "after a made " << type;
    }

    const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
    const QPoint outside = screens.bottomRight() + QPoint(5000, 5000);
    service.moveTo(outside);
    EXPECT_EQ(service.position(), QCursor::pos()) << "asked for " << outside.x() << "," << outside.y();

    QCursor::setPos(before);
}

TEST(WidgetUnderPointer, AnswersAsTheWindowSystemWould)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    auto *button = new QPushButton(QStringLiteral("B"), &window);
    button->setGeometry(10, 10, 80, 30);
    QWidget other;
    other.setGeometry(700, 100, 200, 200);
    window.show();
    other.show();
    const QPoint onButton = window.mapToGlobal(QPoint(20, 20));
    const QPoint onWindow = window.mapToGlobal(QPoint(300, 200));
    const QPoint onOther = other.mapToGlobal(QPoint(50, 50));

    // The pointer over the receiver's window: its own child, no question to the system.
    window.setAttribute(Qt::WA_UnderMouse);
    EXPECT_EQ(widgetUnderPointer(onButton, &window), button);
    EXPECT_EQ(widgetUnderPointer(onWindow, button), &window);
    // A point outside the receiver's window (a release after a drag) is over another window.
    EXPECT_EQ(widgetUnderPointer(onOther, button), QApplication::widgetAt(onOther));
    EXPECT_EQ(widgetUnderPointer(onOther, button), &other);
    // The pointer not known to be over the window: the system decides.
    window.setAttribute(Qt::WA_UnderMouse, false);
    EXPECT_EQ(widgetUnderPointer(onButton, &window), QApplication::widgetAt(onButton));
    EXPECT_EQ(widgetUnderPointer(onButton, nullptr), QApplication::widgetAt(onButton));
}
