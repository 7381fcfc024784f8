#include "application/single_instance_guard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

#include "application/application_log.h"

namespace {

const QByteArray kAnswer = QByteArrayLiteral("OK\n");
// A connection that sends no complete line within this time is dropped.
constexpr int kIdleConnectionMs = 3000;
constexpr int kRetryPauseMs = 50;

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

SingleInstanceGuard::Outcome SingleInstanceGuard::acquire(const QString &path)
{
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // A live owner keeps its lock however long it runs; only a dead owner's lock is stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Outcome::Owner;
    }
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    if (error != QLockFile::LockFailedError) {
        qCWarning(lcApplication) << "Running without the single-instance guard: cannot create" << lockFilePath()
                                 << "error" << error;
        return Outcome::Unguarded;
    }
    if (!path.isEmpty() && handOver(QFileInfo(path).absoluteFilePath()))
        return Outcome::HandedOver;
    if (m_messageHook)
        m_messageHook(QStringLiteral("Zavrix Portable Viewer is already running."), QStringLiteral("Zavrix Viewer"));
    return Outcome::AlreadyRunning;
}

void SingleInstanceGuard::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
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
