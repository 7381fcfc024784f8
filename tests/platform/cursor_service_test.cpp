// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
// std
#include <optional>
// Local
#include "platform/cursor_service.h"
#include "test_data.h"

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

// A mouse event the program made and sent itself (a thumbnail forwards its double click to the
// main cell, at the cell's middle) leaves the pointer where the window system has it. Asked at
// once, before any event of the system could come in between.
TEST(CursorPosition, StaysWhereItIsThroughEventsTheProgramMade)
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
    QCursor::setPos(before);
}

namespace {

// Another client of the X server: xdotool with these arguments; its output, or nothing when it
// failed.
std::optional<QString> xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(testdata::kPatienceMs) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Where the X server has the pointer, as another of its clients reads it.
std::optional<QPoint> pointerAsAnotherClientSees()
{
    const std::optional<QString> said = xdotool({QStringLiteral("getmouselocation")});
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("x:(-?\\d+) y:(-?\\d+)")).match(said.value_or(QString()));
    if (!m.hasMatch())
        return std::nullopt;
    return QPoint(m.captured(1).toInt(), m.captured(2).toInt());
}

} // namespace

// The pointer is where the window system has it: moved there by another program (the user's
// mouse, as the server sees it), asked at once, before any event of that move could reach this
// one; and where the server left it when the program asked for a place it does not give (beyond
// its screens, where it keeps the pointer at their edge). Each expected place is known apart from
// the service: the place another client put the pointer, the screens' corner. Needs an X server
// and xdotool, which the CTest test test_platform.CursorPosition.OnAnXServer gives it under Xvfb;
// the offscreen platform has no pointer that anything but this program could move.
TEST(CursorPosition, IsWhereTheWindowSystemHasThePointer)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server: test_platform.CursorPosition.OnAnXServer runs it under Xvfb";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is needed (scripts/install-deps.sh installs it)";
    QtCursorService service;
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    // Over the program's window, then over another place of it and beyond it.
    for (const QPoint local : {QPoint(60, 80), QPoint(350, 260), QPoint(-60, -60)}) {
        const QPoint moved = window.mapToGlobal(local);
        (void)service.position(); // a program that asked before the move
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(moved.x()),
                             QString::number(moved.y())}));
        EXPECT_EQ(service.position(), moved) << "moved by another client to " << moved.x() << "," << moved.y();
    }

    const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
    service.moveTo(screens.bottomRight() + QPoint(5000, 5000));
    EXPECT_EQ(service.position(), screens.bottomRight());
    EXPECT_EQ(pointerAsAnotherClientSees(), std::optional<QPoint>(screens.bottomRight()));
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
