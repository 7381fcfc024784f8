#pragma once

// Qt
#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

namespace testdata {

// Lets the calls queued on this thread run, and the calls they queue in turn, `rounds` deep: the
// notices a mouse release queues (a completed annotation, then the save it asks for) and the
// repaints they ask for have run when this returns true. Nothing is timed: each round ends when a
// marker queued behind the calls of the round before has run. A queued call that runs a modal
// dialog holds its round until the dialog has closed and the call has returned.
inline bool runQueuedCalls(int rounds = 3)
{
    for (int round = 0; round < rounds; ++round) {
        bool reached = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([&reached] { return reached; }, 10000))
            return false;
    }
    return true;
}

} // namespace testdata
