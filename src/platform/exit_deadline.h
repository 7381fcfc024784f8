#pragma once

// Qt
#include <QString>
// std
#include <memory>

namespace platform {

// The exit status of a process the deadline ended: the run did not end as asked, and whatever
// started it (a session manager, a script, a test) must be able to tell.
inline constexpr int kExitDeadlineStatus = 1;
// However long work that must not be cut keeps moving on or waiting, the deadline strikes this
// long after it was armed: below the time a session manager waits before it kills (90 s for
// systemd).
inline constexpr int kExitWorkLimitMs = 60000;

// The last guard of a requested end: once armed, the process ends about `ms` milliseconds later
// unless it has ended by itself, whatever the user-interface thread or a worker is stuck in (a
// file that never finishes reading, a loop that never returns). It guards against a hang, not
// against work that moves on: while an ExitWork reports progress, or waits for what another
// party holds (ExitWork::Waiting), the deadline waits too, and it strikes once none has moved on
// for `ms` (at the latest `limitMs` after the arming). Only what the work reports counts: a
// thread that burns the processor or polls without reporting is stuck, however busy it looks.
// When it strikes, the error output says so and why, names each ExitWork not finished, and the
// process ends with kExitDeadlineStatus. Files written atomically keep their last complete
// state. Arming again keeps the earlier deadline. Any thread.
void armExitDeadline(int ms, int limitMs = kExitWorkLimitMs);
bool isExitDeadlineArmed();

struct ExitWorkReport;

// Work the end must not cut, such as a save of the user's measurements. From its construction
// until its destruction it is pending, and a deadline that strikes names it. The thread that
// called Runs() does it: what that thread reports (Progress, Waiting) keeps the deadline
// waiting. Construct and destroy it on any thread; Runs() on the thread that does the work.
class ExitWork {
public:
    explicit ExitWork(const QString &what);
    ~ExitWork();
    ExitWork(const ExitWork &) = delete;
    ExitWork &operator=(const ExitWork &) = delete;

    // The calling thread does this work from now on (until another work Runs() on it).
    void Runs();

    // The work of the calling thread has moved on: a stage is done, a piece is read or written.
    // Nothing on a thread that runs no work. Cheap enough to call for every piece.
    static void Progress();

    // While it lives, the work of the calling thread waits for something that another party
    // holds and that comes by itself (a file's lock held by another program, the disk's flush):
    // the deadline waits too, up to its limit, and its quiet time begins again when the wait
    // ends. Nothing on a thread that runs no work. On the stack of the waiting thread.
    class Waiting {
    public:
        Waiting();
        ~Waiting();
        Waiting(const Waiting &) = delete;
        Waiting &operator=(const Waiting &) = delete;

    private:
        std::shared_ptr<ExitWorkReport> m_report;
    };

private:
    int m_id;
    std::shared_ptr<ExitWorkReport> m_report;
};

} // namespace platform
