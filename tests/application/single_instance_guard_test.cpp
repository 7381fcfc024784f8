#include "application/single_instance_guard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>

#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_data.h"

namespace {

// Holds the instance lock as an owner does, without listening for hand-overs.
class SilentOwner {
public:
    bool lock(const QString &path)
    {
        m_file = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return m_file >= 0 && ::flock(m_file, LOCK_EX | LOCK_NB) == 0;
    }
    ~SilentOwner()
    {
        if (m_file >= 0)
            ::close(m_file);
    }

private:
    int m_file = -1;
};

struct ShownMessage {
    QString text;
    QString caption;
};

// The later start blocks while it waits for an answer, so it runs on a thread of its own while this
// thread serves the owner's event loop.
template<typename T> T runBesideEventLoop(std::function<T()> work)
{
    std::future<T> result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return result.get();
}

struct LaterStart {
    SingleInstanceGuard::Outcome outcome = SingleInstanceGuard::Outcome::Owner;
    std::vector<ShownMessage> messages;
};

LaterStart startLater(const QString &folder, const QString &path, int answerTimeoutMs = 3000,
                      int endWaitMs = SingleInstanceGuard::kEndWaitMs)
{
    return runBesideEventLoop<LaterStart>([=] {
        LaterStart later;
        SingleInstanceGuard guard(folder);
        guard.setAnswerTimeout(answerTimeoutMs);
        guard.setEndWait(endWaitMs);
        guard.setMessageHook([&later](const QString &text, const QString &caption) {
            later.messages.push_back({text, caption});
        });
        later.outcome = guard.acquire(path);
        return later;
    });
}

// What the owner answers to raw bytes from a client that is not the program, sent in pieces that
// the owner takes one by one.
QByteArray sendPieces(const QString &serverPath, const QList<QByteArray> &pieces)
{
    return runBesideEventLoop<QByteArray>([=] {
        QLocalSocket socket;
        socket.connectToServer(serverPath);
        if (!socket.waitForConnected(testdata::kPatienceMs))
            return QByteArrayLiteral("<no connection>");
        for (const QByteArray &piece : pieces) {
            if (&piece != &pieces.first())
                QThread::msleep(50);
            socket.write(piece);
            socket.waitForBytesWritten(testdata::kPatienceMs);
        }
        // The owner ends every connection (after its answer, on a line it refuses, or when it
        // idles), so the answer is whole when the reading stops at that end.
        QByteArray answer;
        while (socket.waitForReadyRead(testdata::kPatienceMs))
            answer += socket.readAll();
        return answer + socket.readAll();
    });
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

TEST(SingleInstanceGuard, LaterStartHandsItsPathToTheOwnerAndEndsWithZero)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SingleInstanceGuard owner(dir.path());
    ASSERT_EQ(owner.acquire(QString()), SingleInstanceGuard::Outcome::Owner);
    EXPECT_EQ(SingleInstanceGuard::exitCode(SingleInstanceGuard::Outcome::Owner), -1);
    QSignalSpy received(&owner, &SingleInstanceGuard::handOverReceived);

    const struct {
        QString given;
        QString expected;
    } cases[] = {
        {QStringLiteral("/media/cdrom/DICOMDIR"), QStringLiteral("/media/cdrom/DICOMDIR")},
        {QStringLiteral("studies/Ünal/ct.dcm"),
         QDir::current().absoluteFilePath(QStringLiteral("studies/Ünal/ct.dcm"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        const LaterStart later = startLater(dir.path(), c.given);
        EXPECT_EQ(later.outcome, SingleInstanceGuard::Outcome::HandedOver);
        EXPECT_EQ(SingleInstanceGuard::exitCode(later.outcome), 0);
        EXPECT_TRUE(later.messages.empty());
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received.takeFirst().at(0).toString(), c.expected);
    }
}

TEST(SingleInstanceGuard, LaterStartWithoutPathOrAnswerShowsThePlainBoxAndEndsWithOne)
{
    const struct {
        const char *name;
        bool ownerListens;
        QString path;
    } cases[] = {
        {"no path to hand over", true, QString()},
        {"owner holds the lock but never answers", false, QStringLiteral("/media/cdrom/DICOMDIR")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        SingleInstanceGuard owner(dir.path());
        SilentOwner silentOwner;
        if (c.ownerListens)
            ASSERT_EQ(owner.acquire(QString()), SingleInstanceGuard::Outcome::Owner);
        else
            ASSERT_TRUE(silentOwner.lock(owner.lockFilePath()));
        QSignalSpy received(&owner, &SingleInstanceGuard::handOverReceived);

        const LaterStart later = startLater(dir.path(), c.path, 300);
        EXPECT_EQ(later.outcome, SingleInstanceGuard::Outcome::AlreadyRunning);
        EXPECT_EQ(SingleInstanceGuard::exitCode(later.outcome), 1);
        ASSERT_EQ(later.messages.size(), 1u);
        EXPECT_EQ(later.messages[0].text, QStringLiteral("Zavrix Portable Viewer is already running."));
        EXPECT_EQ(later.messages[0].caption, QStringLiteral("Zavrix Viewer"));
        EXPECT_EQ(received.size(), 0);
    }
}

// A start while the running instance ended said "already running" and its path was
// never opened, or it handed the path to the ending process, which never opened it either. A
// later start waits for an ending owner and runs as the owner itself; an owner that does not end
// within the wait is still told, never passed over in silence.
// A later start waited a fixed time for an ending owner, in silence: an end whose user took long
// to answer its question left the start to say "already running" and end without opening its
// path. It waits as long as the owner answers that it ends, and says that it waits (the wait
// hook) until it is over; an owner that no longer answers is waited for the end wait only.
TEST(SingleInstanceGuard, AStartWhileTheOwnerEndsWaitsForItAndRunsAsTheOwner)
{
    const struct {
        const char *name;
        int endsAfterMs; // -1: an owner that holds the lock and answers nothing
        SingleInstanceGuard::Outcome expected;
        std::size_t messages;
    } cases[] = {
        {"the owner ends", 300, SingleInstanceGuard::Outcome::Owner, 0},
        {"the owner ends after three end waits, answering meanwhile", 1800, SingleInstanceGuard::Outcome::Owner, 0},
        {"the owner answers nothing and does not end", -1, SingleInstanceGuard::Outcome::AlreadyRunning, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        SingleInstanceGuard owner(dir.path());
        int deaf = -1;
        if (c.endsAfterMs >= 0) {
            ASSERT_EQ(owner.acquire(QString()), SingleInstanceGuard::Outcome::Owner);
            owner.beginEnd();
            QTimer::singleShot(c.endsAfterMs, &owner, [&owner] { owner.release(); });
        } else {
            // The lock held, the end written in it, and nobody listening.
            deaf = ::open(QFile::encodeName(owner.lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(deaf, 0);
            ASSERT_EQ(::flock(deaf, LOCK_EX | LOCK_NB), 0);
            ASSERT_EQ(::write(deaf, "1\nending\n", 9), 9);
        }
        QSignalSpy received(&owner, &SingleInstanceGuard::handOverReceived);
        std::vector<bool> told;
        const LaterStart later = runBesideEventLoop<LaterStart>([&] {
            LaterStart result;
            SingleInstanceGuard guard(dir.path());
            guard.setAnswerTimeout(200);
            guard.setEndWait(600);
            guard.setMessageHook([&result](const QString &text, const QString &caption) {
                result.messages.push_back({text, caption});
            });
            guard.setWaitHook([&told](bool waiting) {
                if (told.empty() || told.back() != waiting)
                    told.push_back(waiting);
            });
            result.outcome = guard.acquire(QStringLiteral("/media/cdrom/DICOMDIR"));
            return result;
        });
        if (deaf >= 0)
            ::close(deaf);
        EXPECT_EQ(later.outcome, c.expected);
        EXPECT_EQ(later.messages.size(), c.messages);
        EXPECT_EQ(told, std::vector<bool>({true, false})) << "said that it waits, while it waited";
        EXPECT_EQ(received.size(), 0) << "nothing handed to the ending owner";
    }
}

// A later start found an ending owner deaf: it waited in silence, and the ending owner's user
// saw nothing of it for as long as the end took. The ending owner answers "ENDING" to whatever
// a later start sends (its path, the question of a start without one, a path sent just as the
// owner began to end) and says that a start waits (laterStartWaits); it takes no path, and the
// later start runs as the owner once the end is over.
TEST(SingleInstanceGuard, AnEndingOwnerAnswersALaterStartAndSaysThatItWaits)
{
    const struct {
        const char *name;
        QString path;
        bool raw; // the line sent as it stands, as a start that read the lock file before the end began
    } cases[] = {
        {"a start with a path", QStringLiteral("/media/cdrom/DICOMDIR"), false},
        {"a start without one", QString(), false},
        {"a path sent as the end began", QStringLiteral("/media/cdrom/DICOMDIR"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        SingleInstanceGuard owner(dir.path());
        ASSERT_EQ(owner.acquire(QString()), SingleInstanceGuard::Outcome::Owner);
        QSignalSpy received(&owner, &SingleInstanceGuard::handOverReceived);
        QSignalSpy waits(&owner, &SingleInstanceGuard::laterStartWaits);
        owner.beginEnd();
        if (c.raw) {
            EXPECT_EQ(sendPieces(owner.serverPath(), {c.path.toUtf8() + '\n'}), QByteArray("ENDING\n"));
        } else {
            // The end is over once the start has been answered.
            QObject::connect(&owner, &SingleInstanceGuard::laterStartWaits, &owner,
                             [&owner] { QTimer::singleShot(100, &owner, [&owner] { owner.release(); }); });
            const LaterStart later = startLater(dir.path(), c.path, 3000, testdata::kPatienceMs);
            EXPECT_EQ(later.outcome, SingleInstanceGuard::Outcome::Owner);
            EXPECT_TRUE(later.messages.empty());
        }
        EXPECT_EQ(waits.size(), 1);
        EXPECT_EQ(received.size(), 0);
    }
}

TEST(SingleInstanceGuard, LockOfAnOwnerThatDiedIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A child process becomes the owner and is killed, leaving its lock file and socket behind.
    EXPECT_EXIT(
        {
            SingleInstanceGuard dying(dir.path());
            if (dying.acquire(QString()) == SingleInstanceGuard::Outcome::Owner)
                std::raise(SIGKILL);
            std::exit(3);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    SingleInstanceGuard owner(dir.path());
    ASSERT_TRUE(QFile::exists(owner.lockFilePath()));
    ASSERT_TRUE(QFile::exists(owner.serverPath()));

    ASSERT_EQ(owner.acquire(QString()), SingleInstanceGuard::Outcome::Owner);
    QSignalSpy received(&owner, &SingleInstanceGuard::handOverReceived);
    const LaterStart later = startLater(dir.path(), QStringLiteral("/media/usb/DICOMDIR"));
    EXPECT_EQ(later.outcome, SingleInstanceGuard::Outcome::HandedOver);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.takeFirst().at(0).toString(), QStringLiteral("/media/usb/DICOMDIR"));
}

TEST(SingleInstanceGuard, NoLockPossibleStartsUnguarded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The lock would have to lie inside a plain file.
    const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        const char *name;
        QString folder;
    } cases[] = {
        {"a plain file for a folder", notAFolder},
        // No folder of the user's own: never a shared one in its place, where another user could
        // hold the lock or the socket first.
        {"no folder", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstanceGuard guard(c.folder);
        int messages = 0;
        guard.setMessageHook([&messages](const QString &, const QString &) { ++messages; });
        const SingleInstanceGuard::Outcome outcome = guard.acquire(QStringLiteral("/media/cdrom/DICOMDIR"));
        EXPECT_EQ(outcome, SingleInstanceGuard::Outcome::Unguarded);
        EXPECT_EQ(SingleInstanceGuard::exitCode(outcome), -1);
        EXPECT_EQ(messages, 0);
    }
}

// Another user's process listening beside the lock, as it could in a folder others can write:
// a child process that runs as "nobody" makes the socket in a folder the test opened to it,
// while a process of this user holds the lock. The later start sends it nothing (it once sent
// the path and ended, the path never opened) and runs unguarded, to open its path itself.
TEST(SingleInstanceGuard, ALaterStartSendsNothingToAnotherUsersListener)
{
    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody || nobody->pw_uid == 0)
        GTEST_SKIP() << "needs root, to run a listener as the user nobody";
    const uid_t otherUid = nobody->pw_uid;
    const gid_t otherGid = nobody->pw_gid;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const SingleInstanceGuard paths(folder);
    SilentOwner lockHolder;
    ASSERT_TRUE(lockHolder.lock(paths.lockFilePath()));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(paths.serverPath());
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));

    int ready[2];
    int received[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(received, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // System calls only: another thread may have held a lock of the C library at the fork.
        if (::setgroups(0, nullptr) != 0 || ::setgid(otherGid) != 0 || ::setuid(otherUid) != 0)
            ::_exit(2);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener, 4) != 0)
            ::_exit(3);
        if (::write(ready[1], "L", 1) != 1)
            ::_exit(4);
        // Takes what comes and answers as the program does, until the test ends it.
        for (;;) {
            const int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n > 0 && ::write(received[1], buffer, size_t(n)) != n)
                ::_exit(5);
            if (n > 0 && ::write(connection, "OK\n", 3) != 3)
                ::_exit(6);
            ::close(connection);
        }
    }
    ::close(ready[1]);
    ::close(received[1]);
    char mark = 0;
    const bool listening = ::read(ready[0], &mark, 1) == 1;
    ::close(ready[0]);
    LaterStart later;
    if (listening)
        later = startLater(folder, QStringLiteral("/home/patient/CT_0001.dcm"), 1000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    QByteArray sent;
    char buffer[4096];
    for (ssize_t n; (n = ::read(received[0], buffer, sizeof buffer)) > 0;)
        sent.append(buffer, n);
    ::close(received[0]);

    ASSERT_TRUE(listening) << "the listener as nobody did not start: status " << status;
    EXPECT_EQ(later.outcome, SingleInstanceGuard::Outcome::Unguarded);
    EXPECT_EQ(SingleInstanceGuard::exitCode(later.outcome), -1);
    EXPECT_TRUE(later.messages.empty());
    EXPECT_EQ(sent, QByteArray()) << "another user's listener received the path";
}

TEST(SingleInstanceGuard, OwnerDropsLinesThatNameNoPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SingleInstanceGuard owner(dir.path());
    ASSERT_EQ(owner.acquire(QString()), SingleInstanceGuard::Outcome::Owner);
    QSignalSpy received(&owner, &SingleInstanceGuard::handOverReceived);

    const QByteArray longest = '/' + QByteArray(SingleInstanceGuard::kMaxHandOverBytes - 1, 'a');
    const struct {
        const char *name;
        QByteArray sent;
        QByteArray answer; // empty: dropped, connection closed
        QList<QByteArray> later = {}; // sent after `sent`, each a moment after the one before
    } cases[] = {
        {"a path", QByteArrayLiteral("/media/cdrom/DICOMDIR\n"), QByteArrayLiteral("OK\n")},
        {"the longest line", longest + '\n', QByteArrayLiteral("OK\n")},
        {"one byte too long", longest + "a\n", QByteArray()},
        {"too long, no line end", QByteArray(3 * SingleInstanceGuard::kMaxHandOverBytes, 'a'), QByteArray()},
        {"not UTF-8", QByteArrayLiteral("/media/\xc3\x28/DICOMDIR\n"), QByteArray()},
        {"empty", QByteArrayLiteral("\n"), QByteArray()},
        {"blanks", QByteArrayLiteral("  \t \n"), QByteArray()},
        {"a NUL inside", QByteArray("/media/a\0b\n", 11), QByteArray()},
        // The owner would look it up in its own working folder.
        {"a relative path", QByteArrayLiteral("media/cdrom/DICOMDIR\n"), QByteArray()},
        {"a path after blanks", QByteArrayLiteral(" /media/cdrom/DICOMDIR\n"), QByteArray()},
        {"a path in three pieces", "/media/cd", QByteArrayLiteral("OK\n"), {"rom/DIC", "OMDIR\n"}},
        // Each dropped once it has idled.
        {"nothing", QByteArray(), QByteArray()},
        {"a line never ended", QByteArrayLiteral("/media/cdrom/DICOMDIR"), QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendPieces(owner.serverPath(), QList<QByteArray> {c.sent} + c.later), c.answer);
        ASSERT_EQ(received.size(), c.answer.isEmpty() ? 0 : 1);
        if (!c.answer.isEmpty()) {
            EXPECT_EQ(received.takeFirst().at(0).toString().toUtf8(), (c.sent + c.later.join()).chopped(1));
        }
    }
}

// Opening a handed-over path may show a message box (a path with no DICOM file): the later start
// has its answer while the box is still open, and the owner lives on when it is closed (it
// used to answer after the box, on a socket the box's event loop had deleted).
TEST(SingleInstanceGuard, LaterStartIsAnsweredWhileTheOwnerStillShowsAMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SingleInstanceGuard owner(dir.path());
    ASSERT_EQ(owner.acquire(QString()), SingleInstanceGuard::Outcome::Owner);
    std::atomic<bool> laterDone {false};
    bool answeredWhileShown = false;
    QObject::connect(&owner, &SingleInstanceGuard::handOverReceived, &owner, [&] {
        // The box's own event loop, open until the later start has ended (or long past its
        // answer time) and then some more, as a user reads it.
        const QDeadlineTimer cap(4000);
        while (!laterDone.load() && !cap.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        answeredWhileShown = laterDone.load();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    const LaterStart later = runBesideEventLoop<LaterStart>([&] {
        LaterStart result;
        SingleInstanceGuard guard(dir.path());
        guard.setAnswerTimeout(1000);
        result.outcome = guard.acquire(QStringLiteral("/media/cdrom/nothing.dcm"));
        laterDone = true;
        return result;
    });
    EXPECT_EQ(later.outcome, SingleInstanceGuard::Outcome::HandedOver);
    EXPECT_TRUE(answeredWhileShown);
    // The owner still takes the next start.
    laterDone = true;
    EXPECT_EQ(startLater(dir.path(), QStringLiteral("/media/cdrom/DICOMDIR")).outcome,
              SingleInstanceGuard::Outcome::HandedOver);
}

// A socket address holds a little over a hundred bytes: a folder deeper than that still gives
// the lock, and a later start is told that the program runs, without hand-over.
TEST(SingleInstanceGuard, AFolderTooLongForASocketAddressStillGuards)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deep = dir.filePath(QString(120, u'd'));
    ASSERT_TRUE(QDir().mkpath(deep));
    SingleInstanceGuard owner(deep);
    ASSERT_EQ(owner.acquire(QString()), SingleInstanceGuard::Outcome::Owner);
    EXPECT_FALSE(QFile::exists(owner.serverPath()));
    const LaterStart later = startLater(deep, QStringLiteral("/media/cdrom/DICOMDIR"));
    EXPECT_EQ(later.outcome, SingleInstanceGuard::Outcome::AlreadyRunning);
    EXPECT_EQ(later.messages.size(), 1u);
}

// An owner that goes while later starts are still sending closes their connections (they would
// wait for an answer that never comes) and leaves no descriptor open.
TEST(SingleInstanceGuard, OwnerDestroyedWithOpenConnectionsClosesThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int before = openDescriptors();
    auto owner = std::make_unique<SingleInstanceGuard>(dir.path());
    ASSERT_EQ(owner->acquire(QString()), SingleInstanceGuard::Outcome::Owner);
    std::vector<std::unique_ptr<QLocalSocket>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<QLocalSocket>());
        clients.back()->connectToServer(owner->serverPath());
        ASSERT_TRUE(clients.back()->waitForConnected(testdata::kPatienceMs));
        clients.back()->write("/media/cd");
        ASSERT_TRUE(clients.back()->waitForBytesWritten(testdata::kPatienceMs));
    }
    // The owner takes the connections and their first bytes.
    const QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    owner.reset();
    for (const auto &client : clients) {
        EXPECT_TRUE(client->waitForDisconnected(testdata::kPatienceMs));
        EXPECT_TRUE(client->readAll().isEmpty());
    }
    clients.clear();
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
