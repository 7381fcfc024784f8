/*
 * Checks that posted messages wait for the event loop while sent ones run at once and bring back
 * the receiver's answer, across threads too, and that window timers report their ids through a
 * callback. The message tests share a receiver that records what it accepts and on which thread,
 * so order and delivery can be checked afterwards. Posted messages and timer ticks arrive only
 * while a test runs the event loop.
 */
#include "platform/message.h"
#include "platform/window_timers.h"

// std
#include <atomic>
#include <stdexcept>
#include <vector>

// Qt
#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

// GoogleTest
#include <gtest/gtest.h>

namespace {

class Receiver : public QObject, public platform::MessageReceiver
{
public:
    // Answers with the sum of both parameters, so {0x856, 40, 2} gives 42. A kThrow message throws
    // before it is recorded and so never shows up in seen.
    qintptr onMessage(const platform::Message &m) override
    {
        if (m.id == kThrow)
            throw std::runtime_error("refused");
        seen.push_back(m);
        thread = QThread::currentThread();
        return qintptr(m.wParam) + m.lParam;
    }
    static constexpr int kThrow = 0x666;
    std::vector<platform::Message> seen;
    QThread *thread = nullptr;
};

TEST(Messages, PostQueuesAndSendCallsAtOnce)
{
    Receiver r;
    EXPECT_TRUE(platform::postMessage(&r, {0x84C, 1, 2}));
    EXPECT_TRUE(r.seen.empty());
    EXPECT_EQ(platform::sendMessage(&r, {0x856, 40, 2}), 42);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].id, 0x856);
    // The message posted first arrives second: it stays queued until the event loop runs here,
    // after the send has returned.
    QCoreApplication::processEvents();
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[1].id, 0x84C);

    // An object that is no MessageReceiver gets nothing: posting to it is false, as for null, and
    // sending gives 0, not 5 + 5.
    QObject plain;
    EXPECT_FALSE(platform::postMessage(&plain, {1, 0, 0}));
    EXPECT_FALSE(platform::postMessage(nullptr, {1, 0, 0}));
    EXPECT_EQ(platform::sendMessage(&plain, {1, 5, 5}), 0);
}

TEST(Messages, PostedMessageToADestroyedReceiverIsDropped)
{
    auto *r = new Receiver;
    EXPECT_TRUE(platform::postMessage(r, {7, 0, 0}));
    delete r;
    QCoreApplication::processEvents(); // must not touch the deleted receiver
    SUCCEED();
}

// A worker asks the user-interface thread and waits for its answer, as loaders do.
TEST(Messages, SendFromAWorkerBlocksForTheAnswerOnTheReceiversThread)
{
    Receiver r;
    std::atomic<qintptr> answer{-1};
    std::atomic<bool> rethrown{false};
    QThread *worker = QThread::create([&] {
        answer = platform::sendMessage(&r, {0x914, 100, 23});
        // The receiver's exception must come out of the send on the worker; one that left the
        // thread's function uncaught would end the program.
        try {
            platform::sendMessage(&r, {Receiver::kThrow, 0, 0});
        } catch (const std::runtime_error &) {
            rethrown = true;
        }
    });
    worker->start();
    // The wait has to run the event loop: the receiver lives on this thread, so blocking here
    // would keep the worker waiting for its answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 5000));
    delete worker;
    EXPECT_EQ(answer.load(), 123);
    EXPECT_TRUE(rethrown.load());
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.thread, QThread::currentThread());
}

TEST(Messages, RegisteredNamesKeepTheirIds)
{
    const int completed = platform::registerWindowMessage(QStringLiteral("WM_NOTIFY_COMPLETED_ANNOTATION_OBJECT"));
    const int resized = platform::registerWindowMessage(QStringLiteral("WM_NOTIFY_RESIZED_ANNOTATION_OBJECT"));
    EXPECT_GE(completed, 0xC000);
    EXPECT_LE(completed, 0xFFFF);
    EXPECT_NE(completed, resized);
    for (int i = 0; i < 111; ++i) {
        EXPECT_EQ(platform::registerWindowMessage(QStringLiteral("WM_NOTIFY_COMPLETED_ANNOTATION_OBJECT")), completed);
    }
    // Names ignore case, so this spelling gets the id already given, not a new one.
    EXPECT_EQ(platform::registerWindowMessage(QStringLiteral("wm_notify_resized_annotation_object")), resized);
}

TEST(WindowTimers, DeliversTheirIdsUntilStopped)
{
    std::vector<int> fired;
    platform::WindowTimers timers([&](int id) { fired.push_back(id); });
    ASSERT_TRUE(timers.start(3, 10));
    ASSERT_TRUE(timers.start(3, 10)); // restarting keeps one timer
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() >= 2; }, 2000));
    EXPECT_EQ(fired[0], 3);
    EXPECT_EQ(fired[1], 3);
    // The first stop finds the timer, the second finds none and says so.
    EXPECT_TRUE(timers.stop(3));
    EXPECT_FALSE(timers.stop(3));
    EXPECT_FALSE(timers.isActive(3));
    fired.clear();
    QTest::qWait(50); // nothing may arrive after stop
    EXPECT_TRUE(fired.empty());
}

} // namespace
