#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// One running viewer per user. The first start takes the lock file
// "Zavrix.Portable.Viewer.3-<user>.lock" in the folder (a folder of the user's own that no one
// else can reach) and listens on a user-only local socket beside it; a later start hands its path
// over through the socket and ends, so that the first instance opens the path and comes to the
// front. The lock is the system's lock on the open file, which ends with its process: a file left
// by an owner that died is simply taken, and taking it writes nothing to the disk that start-up
// would wait for. A guard given no folder guards nothing (acquire: Unguarded): a folder others
// can write would let them take the lock or the socket first.
//
// Both ends talk only to this user's processes: the owner closes a connection of another user
// unread, and a later start that finds another user listening sends nothing and runs unguarded,
// opening its path itself.
//
// An owner that has begun to end (beginEnd) takes no more paths and says so in the lock file: a
// later start then waits until the lock is free and runs as the owner, its path opened by itself,
// instead of handing the path to a process that will not open it. It waits as long as the owner
// still answers that it ends (its user may be answering a question about the measurements), and
// up to kEndWaitMs once it no longer answers. The ending owner's user sees what the end waits for
// (laterStartWaits), and the later start shows that it waits (the wait hook).
//
// Protocol: the later start writes its path, made absolute, as one UTF-8 line; the owner answers
// "OK" once it has taken the path. An ending owner answers "ENDING" instead, to a path as to the
// line "ENDING?", which a later start that finds the owner ending sends with or without a path.
// A line longer than kMaxHandOverBytes, not UTF-8, holding a NUL or not an absolute path (empty,
// blanks, a path the owner would take in its own working folder) is dropped without an answer;
// so is "ENDING?" while the owner runs on.
//
// Lives on the user-interface thread of the owner; acquire() blocks for at most the answer
// timeout when another instance runs.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Owner,          // this process is the one instance and listens for hand-overs
        Unguarded,      // no lock could be made (logged): run without the guard
        HandedOver,     // the running instance took the path: end with exit code 0
        AlreadyRunning, // another instance runs; the message was shown: end with exit code 1
    };
    // Shows the plain "already running" box: no owner window, not translated.
    using MessageHook = std::function<void(const QString &text, const QString &caption)>;
    // Told true when a later start begins to wait for an ending owner, false when the wait is over;
    // called often while it waits, so that what it shows can paint.
    using WaitHook = std::function<void(bool waiting)>;

    static constexpr int kAnswerTimeoutMs = 3000;
    // Longer than an owner's end may take (its deadline's limit) with a margin.
    static constexpr int kEndWaitMs = 75000;
    // How often a waiting later start asks the ending owner whether it still ends.
    static constexpr int kEndQueryMs = 2000;
    static constexpr qsizetype kMaxHandOverBytes = 4096;

    // `folder` holds the lock file and the socket: the user's own, reachable by no one else;
    // empty: no guard.
    explicit SingleInstanceGuard(const QString &folder, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // Takes the lock, or hands `path` (made absolute; empty: nothing to hand over) to the
    // instance that holds it. Unguarded without a folder, without a lock, and when the socket
    // beside the lock is another user's. Call once.
    Outcome acquire(const QString &path);
    // The owner ends: no more hand-overs; a later start waits for the lock and is told that it
    // does (owner only).
    void beginEnd();
    bool isEnding() const { return m_ending; }
    // Stops listening and releases the lock, so that a restarted program can take it.
    void release();

    void setMessageHook(MessageHook hook);
    void setWaitHook(WaitHook hook);
    void setAnswerTimeout(int milliseconds);
    void setEndWait(int milliseconds);

    // Empty without a folder.
    QString lockFilePath() const;
    QString serverPath() const;
    // "Zavrix.Portable.Viewer.3-<user>", the user name reduced to letters, digits, '.', '_', '-'.
    static QString instanceName();
    // The program's exit code after HandedOver (0) or AlreadyRunning (1); -1: keep running.
    static int exitCode(Outcome outcome);
    // The path a received line names (without its line end), or empty when the line is dropped.
    static QString parseHandOverLine(const QByteArray &line);

signals:
    // A later start handed this path over (owner only).
    void handOverReceived(const QString &path);
    // A later start found this owner ending and waits until it has ended (owner only).
    void laterStartWaits();

private:
    enum class HandOver { Taken, NotTaken, OwnerEnding, ListenerNotOurs };
    HandOver handOver(const QString &path);
    // One line to the owner and its answer.
    HandOver send(const QByteArray &line);
    bool ownerIsEnding() const;
    // Waits for the lock of an ending owner; true once this process holds it.
    bool takeAfterEnd(int file);
    void own(int file);
    void listen();
    void stopListening();
    void acceptConnections();

    QString m_folder;
    int m_lockFile = -1; // open and locked while this process is the owner
    int m_listener = -1;                         // the socket that later starts connect to
    QSocketNotifier *m_listenerNotifier = nullptr;
    QObject *m_connections = nullptr;            // parent of the open hand-over connections only
    MessageHook m_messageHook;
    WaitHook m_waitHook;
    int m_answerTimeoutMs = kAnswerTimeoutMs;
    int m_endWaitMs = kEndWaitMs;
    bool m_ending = false;
};
