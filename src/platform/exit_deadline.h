#pragma once

// Qt
#include <QString>

namespace platform {

// The exit status of a process the deadline ended: the run did not end as asked, and whatever
// started it (a session manager, a script, a test) must be able to tell.
inline constexpr int kExitDeadlineStatus = 1;
// However long work that must not be cut keeps moving on, the deadline strikes this long after
// it was armed: below the time a session manager waits before it kills (90 s for systemd).
inline constexpr int kExitWorkLimitMs = 60000;

// The last guard of a requested end: once armed, the process ends about `ms` milliseconds later
// unless it has ended by itself, whatever the user-interface thread or a worker is stuck in (a
// file that never finishes reading, a loop that never returns). It guards against a hang, not
// against work that moves on: while an ExitWork's thread runs, reads, writes or waits for the
// disk, the deadline waits too, and it strikes once none has moved on for `ms` (at the latest
// `limitMs` after the arming). When it strikes, the error output says so and names each ExitWork
// not finished, and the process ends with kExitDeadlineStatus. Files written atomically keep
// their last complete state. Arming again keeps the earlier deadline. Any thread.
void armExitDeadline(int ms, int limitMs = kExitWorkLimitMs);
bool isExitDeadlineArmed();

// Work the end must not cut, such as a save of the user's measurements. From its construction
// until its destruction it is pending, and a deadline that strikes names it; once a thread has
// called Runs(), that thread's progress keeps the deadline waiting. Construct and destroy it on
// any thread; Runs() on the thread that does the work, which lives until the work is destroyed.
class ExitWork {
public:
    explicit ExitWork(const QString &what);
    ~ExitWork();
    ExitWork(const ExitWork &) = delete;
    ExitWork &operator=(const ExitWork &) = delete;

    void Runs();

private:
    int m_id;
};

} // namespace platform
