#pragma once

// std
#include <functional>
#include <map>
#include <vector>
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
// Local
#include "platform/command_target.h"
#include "platform/message.h"
#include "platform/recording_graphics.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/toolbar_popup_menu.h"

namespace toolbartest {

// The window that owns a toolbar: it records the commands and messages it gets and answers the
// state of the commands it was told about.
class Owner : public QWidget, public platform::CommandTarget, public platform::MessageReceiver {
public:
    std::vector<int> commands;
    std::vector<platform::Message> messages;
    std::map<int, platform::CommandState> states;
    std::function<void(const platform::Message &)> onMessageHook;

    bool onCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
    bool updateCommand(int id, platform::CommandState &state) override
    {
        const auto it = states.find(id);
        if (it == states.end())
            return false;
        state = it->second;
        return true;
    }
    qintptr onMessage(const platform::Message &message) override
    {
        messages.push_back(message);
        if (onMessageHook)
            onMessageHook(message);
        return 1;
    }
};

inline platform::CommandState disabledState()
{
    platform::CommandState state;
    state.enabled = false;
    return state;
}
inline platform::CommandState checkedState()
{
    platform::CommandState state;
    state.checked = true;
    return state;
}

// A strip of `count` square images of `side` pixels, each a different colour.
inline QImage imageStrip(int count, int side = 16)
{
    QImage strip(count * side, side, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (int i = 0; i < count; ++i)
        painter.fillRect(i * side + 2, 2, side - 4, side - 4, QColor::fromHsv((i * 47) % 360, 200, 230));
    return strip;
}

// An owner window shown at `pos` holding a toolbar across its top.
struct Bench {
    Owner owner;
    CMyToolBar *bar = nullptr;

    explicit Bench(int width = 400, QPoint pos = QPoint(100, 100))
    {
        owner.setGeometry(QRect(pos, QSize(std::max(width, 1) + 20, 200)));
        bar = new CMyToolBar(&owner);
        bar->LoadImageStrip(imageStrip(8), QSize(16, 16));
        bar->setGeometry(0, 0, width, bar->GetRowHeight() + 2);
    }
    void show()
    {
        owner.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
        bar->AdjustLayout();
    }
    QPoint centerOf(int index) const { return bar->GetItemRect(index).center(); }
};

// Fill rectangles of a colour, in drawing order.
inline std::vector<QRect> fillsOf(const platform::RecordingGraphics &g, const QColor &color)
{
    std::vector<QRect> rects;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::GdiFill))
        if (p.brush && p.brush->color.rgb() == color.rgb())
            rects.push_back(p.rect.toRect());
    return rects;
}

// The popup of type T active now (after it had time to show), or null.
template<class T> T *activePopup()
{
    T *popup = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (popup = qobject_cast<T *>(ToolBarPopupMenu::GetActiveMenu())) != nullptr; }, 1000);
    return shown ? popup : nullptr;
}

// Moves the mouse onto a point of the widget. Qt drops a move to the position it last saw, so
// the mouse first goes one pixel aside.
inline void hoverTo(QWidget *widget, QPoint point)
{
    QTest::mouseMove(widget, point + QPoint(1, 1));
    QTest::mouseMove(widget, point);
}

// Lets posted messages and deferred deletes run.
inline void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace toolbartest
