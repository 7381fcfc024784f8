#include "application/single_instance_guard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include "application/application_log.h"

namespace {

const QByteArray kAnswer = QByteArrayLiteral("OK\n");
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

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? QDir::tempPath() : folder)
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
    return QDir(m_folder).filePath(instanceName() + QStringLiteral(".lock"));
}

QString SingleInstanceGuard::serverPath() const
{
    return QDir(m_folder).filePath(instanceName() + QStringLiteral(".socket"));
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

void SingleInstanceGuard::setEndWait(int milliseconds)
{
    m_endWaitMs = milliseconds;
}

SingleInstanceGuard::Outcome SingleInstanceGuard::acquire(const QString &path)
{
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
    if (!ownerIsEnding() && !path.isEmpty() && handOver(QFileInfo(path).absoluteFilePath())) {
        ::close(file);
        return Outcome::HandedOver;
    }
    if (ownerIsEnding() && takeAfterEnd(file))
        return Outcome::Owner;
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
    const QDeadlineTimer deadline(m_endWaitMs);
    while (!deadline.hasExpired()) {
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            own(file);
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        QThread::msleep(static_cast<unsigned long>(qMin(kRetryPauseMs, remainingMs(deadline))));
    }
    qCWarning(lcApplication) << "The running instance did not end within" << m_endWaitMs << "ms";
    return false;
}

void SingleInstanceGuard::beginEnd()
{
    if (m_lockFile < 0)
        return;
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    const QByteArray marked = QByteArray::number(qint64(::getpid())) + '\n' + kEndingMark + '\n';
    if (::pwrite(m_lockFile, marked.constData(), size_t(marked.size()), 0) < 0)
        qCDebug(lcApplication) << "The lock file does not say that its owner ends:" << qt_error_string(errno);
}

void SingleInstanceGuard::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    // The file stays: removing it could let a start that has just opened it lock a file no
    // other start finds any more.
    if (m_lockFile >= 0) {
        ::close(m_lockFile);
        m_lockFile = -1;
    }
}

void SingleInstanceGuard::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a dead owner would make listen() fail; the lock says it is ours now.
    QLocalServer::removeServer(serverPath());
    if (!m_server->listen(serverPath())) {
        qCWarning(lcApplication) << "No hand-over from later starts: cannot listen on" << serverPath()
                                 << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::acceptConnections);
}

void SingleInstanceGuard::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kIdleConnectionMs, socket, [socket] { socket->abort(); });
        const auto readLine = [this, socket] {
            const QByteArray pending = socket->peek(kMaxHandOverBytes + 2);
            const qsizetype end = pending.indexOf('\n');
            if (end < 0) {
                if (pending.size() > kMaxHandOverBytes)
                    socket->abort();
                return;
            }
            const QString path = parseHandOverLine(pending.left(end));
            if (path.isEmpty()) {
                qCWarning(lcApplication) << "Dropped a hand-over line that names no path";
                socket->abort();
                return;
            }
            socket->read(end + 1);
            // Answered before the path is opened: opening may show a message box, whose event
            // loop outlives the socket (its idle timer aborts it and it is deleted) and would
            // keep the later start waiting until the box is closed.
            socket->write(kAnswer);
            socket->flush();
            socket->disconnectFromServer();
            emit handOverReceived(path);
        };
        connect(socket, &QLocalSocket::readyRead, socket, readLine);
        if (socket->bytesAvailable() > 0)
            readLine();
    }
}

QString SingleInstanceGuard::parseHandOverLine(const QByteArray &line)
{
    if (line.size() > kMaxHandOverBytes || line.contains('\0'))
        return QString();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder(line);
    if (decoder.hasError() || path.trimmed().isEmpty())
        return QString();
    return path;
}

bool SingleInstanceGuard::handOver(const QString &path)
{
    if (path.contains(u'\n'))
        return false;
    const QByteArray line = path.toUtf8() + '\n';
    const QDeadlineTimer deadline(m_answerTimeoutMs);
    // The owner may hold the lock a moment before it listens: try again until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverPath());
        if (socket.waitForConnected(remainingMs(deadline))) {
            socket.write(line);
            socket.waitForBytesWritten(remainingMs(deadline));
            QByteArray answer;
            while (!answer.contains('\n') && socket.waitForReadyRead(remainingMs(deadline)))
                answer += socket.readAll();
            answer += socket.readAll();
            return answer == kAnswer;
        }
        QThread::msleep(static_cast<unsigned long>(qMin(kRetryPauseMs, remainingMs(deadline))));
    }
    return false;
}
