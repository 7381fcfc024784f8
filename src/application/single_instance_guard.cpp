#include "application/single_instance_guard.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include "application/application_log.h"
#include "platform/local_socket.h"

namespace {

const QByteArray kAnswer = QByteArrayLiteral("OK\n");
// What an ending owner answers, and what a later start that finds it ending asks.
const QByteArray kEndingAnswer = QByteArrayLiteral("ENDING\n");
const QByteArray kEndingQuery = QByteArrayLiteral("ENDING?");
// A connection that sends no complete line within this time is dropped.
constexpr int kIdleConnectionMs = 3000;
constexpr int kRetryPauseMs = 50;
// The lock file's second line while its owner ends.
constexpr char kEndingMark[] = "ending";

QByteArray currentUserName()
{
    passwd entry {};
    passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QByteArray(found->pw_name);
    const QByteArray fromEnvironment = qgetenv("USER");
    return fromEnvironment.isEmpty() ? QByteArray::number(::getuid()) : fromEnvironment;
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
}

// One connection of a later start: reads its line, answers and ends. Its socket closes when it
// is dropped or destroyed (with its guard), whatever state the line is in.
class HandOverConnection : public QObject {
public:
    HandOverConnection(int socket, SingleInstanceGuard *guard, QObject *parent)
        : QObject(parent)
        , m_socket(socket)
        , m_notifier(socket, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this, guard] { read(guard); });
        QTimer::singleShot(kIdleConnectionMs, this, [this] { drop(); });
    }
    ~HandOverConnection() override { closeSocket(); }

    // Ends the connection without an answer; the object goes when the event loop comes back.
    void drop()
    {
        closeSocket();
        deleteLater();
    }

private:
    void closeSocket()
    {
        if (m_socket < 0)
            return;
        m_notifier.setEnabled(false);
        platform::closeLocalSocket(m_socket);
        m_socket = -1;
    }

    void read(SingleInstanceGuard *guard)
    {
        const bool open = platform::receiveAvailable(m_socket, &m_pending, SingleInstanceGuard::kMaxHandOverBytes + 2);
        const qsizetype end = m_pending.indexOf('\n');
        if (end < 0) {
            if (!open || m_pending.size() > SingleInstanceGuard::kMaxHandOverBytes)
                drop();
            return;
        }
        const QByteArray line = m_pending.left(end);
        const QString path = SingleInstanceGuard::parseHandOverLine(line);
        const bool ending = guard->isEnding();
        if (path.isEmpty() && !(ending && line == kEndingQuery)) {
            qCWarning(lcApplication) << "Dropped a hand-over line that names no path";
            drop();
            return;
        }
        if (ending) {
            // This process opens nothing any more: the later start waits for its lock instead,
            // and its user is shown what this end waits for.
            platform::sendAll(m_socket, kEndingAnswer, QDeadlineTimer(0));
            drop();
            emit guard->laterStartWaits();
            return;
        }
        // Answered before the path is opened: opening may show a message box, whose event loop
        // would keep the later start waiting until the box is closed. The socket is empty, so the
        // answer goes at once; a later start that has gone already misses nothing.
        platform::sendAll(m_socket, kAnswer, QDeadlineTimer(0));
        drop();
        // The last thing done here: a slot may end the guard's listening, or the guard.
        emit guard->handOverReceived(path);
    }

    int m_socket;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_messageHook([](const QString &text, const QString &caption) {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok);
        box.exec();
    })
{ }

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

QString SingleInstanceGuard::instanceName()
{
    QString user;
    for (const char c : currentUserName()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '_' || c == '-';
        user += plain ? QLatin1Char(c) : QLatin1Char('_');
    }
    return QStringLiteral("Zavrix.Portable.Viewer.3-") + user;
}

QString SingleInstanceGuard::lockFilePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(instanceName() + QStringLiteral(".lock"));
}

QString SingleInstanceGuard::serverPath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(instanceName() + QStringLiteral(".socket"));
}

int SingleInstanceGuard::exitCode(Outcome outcome)
{
    switch (outcome) {
    case Outcome::HandedOver:
        return 0;
    case Outcome::AlreadyRunning:
        return 1;
    case Outcome::Owner:
    case Outcome::Unguarded:
        break;
    }
    return -1;
}

void SingleInstanceGuard::setMessageHook(MessageHook hook)
{
    m_messageHook = std::move(hook);
}

void SingleInstanceGuard::setAnswerTimeout(int milliseconds)
{
    m_answerTimeoutMs = milliseconds;
}

void SingleInstanceGuard::setWaitHook(WaitHook hook)
{
    m_waitHook = std::move(hook);
}

void SingleInstanceGuard::setEndWait(int milliseconds)
{
    m_endWaitMs = milliseconds;
}

SingleInstanceGuard::Outcome SingleInstanceGuard::acquire(const QString &path)
{
    if (m_folder.isEmpty()) {
        qCWarning(lcApplication) << "Running without the single-instance guard: it has no folder of its own";
        return Outcome::Unguarded;
    }
    const QByteArray name = QFile::encodeName(lockFilePath());
    const int file = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) {
        qCWarning(lcApplication) << "Running without the single-instance guard: cannot create" << lockFilePath()
                                 << qt_error_string(errno);
        return Outcome::Unguarded;
    }
    int locked = -1;
    do
        locked = ::flock(file, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        own(file);
        return Outcome::Owner;
    }
    const int why = errno;
    if (why != EWOULDBLOCK) {
        ::close(file);
        qCWarning(lcApplication) << "Running without the single-instance guard: cannot lock" << lockFilePath()
                                 << qt_error_string(why);
        return Outcome::Unguarded;
    }
    // An owner that ends would take a path and never open it: this start waits for it instead.
    bool ownerTold = false;
    if (!ownerIsEnding() && !path.isEmpty()) {
        switch (handOver(QFileInfo(path).absoluteFilePath())) {
        case HandOver::Taken:
            ::close(file);
            return Outcome::HandedOver;
        case HandOver::ListenerNotOurs:
            // Whoever listens there is not a viewer of this user's: the path is this start's to open.
            ::close(file);
            qCWarning(lcApplication) << "Running without the single-instance guard: another user listens at"
                                     << serverPath();
            return Outcome::Unguarded;
        case HandOver::OwnerEnding:
            // It began to end meanwhile, and knows of this start.
            ownerTold = true;
            break;
        case HandOver::NotTaken:
            break;
        }
    }
    if (ownerIsEnding()) {
        // Its user sees what the end waits for, while this start waits for the end.
        if (!ownerTold)
            send(kEndingQuery + '\n');
        if (takeAfterEnd(file))
            return Outcome::Owner;
    }
    ::close(file);
    if (m_messageHook)
        m_messageHook(QStringLiteral("Zavrix Portable Viewer is already running."), QStringLiteral("Zavrix Viewer"));
    return Outcome::AlreadyRunning;
}

void SingleInstanceGuard::own(int file)
{
    m_lockFile = file;
    // For a person looking at the folder: which process holds it.
    const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(file, 0) != 0 || ::pwrite(file, owner.constData(), size_t(owner.size()), 0) < 0)
        qCDebug(lcApplication) << "The lock file does not name its owner:" << qt_error_string(errno);
    listen();
}

bool SingleInstanceGuard::ownerIsEnding() const
{
    QFile file(lockFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(256).split('\n');
    return lines.size() > 1 && lines.at(1) == kEndingMark;
}

bool SingleInstanceGuard::takeAfterEnd(int file)
{
    qCInfo(lcApplication) << "The running instance is ending; this start waits for it";
    const auto waiting = [this](bool now) {
        if (m_waitHook)
            m_waitHook(now);
    };
    waiting(true);
    QDeadlineTimer deadline(m_endWaitMs);
    QElapsedTimer asked;
    asked.start();
    while (!deadline.hasExpired()) {
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            waiting(false);
            own(file);
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        // An owner that answers is ending still, however long its user takes to answer it.
        if (asked.elapsed() >= qMin(kEndQueryMs, m_endWaitMs / 2)) {
            asked.restart();
            if (send(kEndingQuery + '\n') == HandOver::OwnerEnding)
                deadline = QDeadlineTimer(m_endWaitMs);
        }
        waiting(true);
        QThread::msleep(static_cast<unsigned long>(qMin(kRetryPauseMs, remainingMs(deadline))));
    }
    waiting(false);
    qCWarning(lcApplication) << "The running instance did not end within" << m_endWaitMs << "ms";
    return false;
}

void SingleInstanceGuard::beginEnd()
{
    if (m_lockFile < 0)
        return;
    // Listening goes on: a later start is answered that this process ends.
    m_ending = true;
    const QByteArray marked = QByteArray::number(qint64(::getpid())) + '\n' + kEndingMark + '\n';
    if (::pwrite(m_lockFile, marked.constData(), size_t(marked.size()), 0) < 0)
        qCDebug(lcApplication) << "The lock file does not say that its owner ends:" << qt_error_string(errno);
}

void SingleInstanceGuard::release()
{
    stopListening();
    // The file stays: removing it could let a start that has just opened it lock a file no
    // other start finds any more.
    if (m_lockFile >= 0) {
        ::close(m_lockFile);
        m_lockFile = -1;
    }
}

void SingleInstanceGuard::listen()
{
    // A socket file left by a dead owner is removed first; the lock says it is ours now.
    QString why;
    m_listener = platform::listenOnLocalSocket(serverPath(), &why);
    if (m_listener < 0) {
        qCWarning(lcApplication) << "No hand-over from later starts:" << why;
        return;
    }
    if (!m_connections)
        m_connections = new QObject(this);
    m_listenerNotifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &SingleInstanceGuard::acceptConnections);
}

void SingleInstanceGuard::stopListening()
{
    if (m_listener < 0)
        return;
    delete m_listenerNotifier;
    m_listenerNotifier = nullptr;
    platform::closeLocalSocket(m_listener);
    m_listener = -1;
    // Only while this process holds the lock: no other owner can listen there yet.
    ::unlink(QFile::encodeName(serverPath()).constData());
    // A line still coming would be taken by an owner that is gone.
    for (QObject *connection : m_connections->children())
        static_cast<HandOverConnection *>(connection)->drop();
}

void SingleInstanceGuard::acceptConnections()
{
    for (;;) {
        const int socket = platform::acceptLocalConnection(m_listener);
        if (socket >= 0) {
            new HandOverConnection(socket, this, m_connections);
            continue;
        }
        const int why = errno;
        if (why != EAGAIN && why != EWOULDBLOCK) {
            // Out of descriptors, say: a pause rather than a notifier that fires without end.
            qCWarning(lcApplication) << "Cannot take a hand-over connection:" << qt_error_string(why);
            m_listenerNotifier->setEnabled(false);
            QTimer::singleShot(kRetryPauseMs, m_listenerNotifier, [notifier = m_listenerNotifier] {
                notifier->setEnabled(true);
            });
        }
        return;
    }
}

QString SingleInstanceGuard::parseHandOverLine(const QByteArray &line)
{
    if (line.size() > kMaxHandOverBytes || line.contains('\0'))
        return QString();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder(line);
    // A later start sends its path made absolute; anything else would be looked up in the
    // owner's working folder, which is not where the sender meant.
    if (decoder.hasError() || !QDir::isAbsolutePath(path))
        return QString();
    return path;
}

SingleInstanceGuard::HandOver SingleInstanceGuard::handOver(const QString &path)
{
    if (path.contains(u'\n'))
        return HandOver::NotTaken;
    return send(path.toUtf8() + '\n');
}

SingleInstanceGuard::HandOver SingleInstanceGuard::send(const QByteArray &line)
{
    const qsizetype longest = qMax(kAnswer.size(), kEndingAnswer.size());
    const QDeadlineTimer deadline(m_answerTimeoutMs);
    // The owner may hold the lock a moment before it listens: try again until the deadline.
    while (!deadline.hasExpired()) {
        const int socket = platform::connectToLocalSocket(serverPath());
        if (socket >= 0) {
            QByteArray answer;
            bool open = platform::sendAll(socket, line, deadline);
            while (open && !answer.contains('\n') && answer.size() < longest
                   && platform::waitReadable(socket, deadline))
                open = platform::receiveAvailable(socket, &answer, longest + 1);
            platform::closeLocalSocket(socket);
            return answer == kAnswer ? HandOver::Taken
                : answer == kEndingAnswer ? HandOver::OwnerEnding
                                          : HandOver::NotTaken;
        }
        if (errno == EPERM)
            return HandOver::ListenerNotOurs;
        if (errno == ENAMETOOLONG) {
            qCWarning(lcApplication) << "Cannot reach the running instance: the socket path is too long:"
                                     << serverPath();
            return HandOver::NotTaken;
        }
        QThread::msleep(static_cast<unsigned long>(qMin(kRetryPauseMs, remainingMs(deadline))));
    }
    return HandOver::NotTaken;
}
