#include "platform/local_socket.h"

// std
#include <cerrno>
#include <climits>
#include <cstring>
// POSIX
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
// Qt
#include <QFile>

namespace platform {

namespace {

// False (errno ENAMETOOLONG) when the path and its NUL do not fit the address.
bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray name = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address->sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

int newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Waits for `events` on the socket until the deadline; false when it passed or poll failed.
bool waitFor(int socket, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry {socket, events, 0};
        const qint64 left = deadline.remainingTime(); // -1: no deadline
        const int ready = ::poll(&entry, 1, left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
    }
}

// Whether the process at the other end of a connected socket runs as this user (the listener's
// as it was at listen, the connecting process's as it was at connect).
bool peerIsThisUser(int socket)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer
        && peer.uid == ::getuid();
}

} // namespace

int listenOnLocalSocket(const QString &path, QString *why)
{
    const auto fail = [why, &path](const char *what, int socket) {
        const int error = errno;
        if (why)
            *why = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(error)));
        if (socket >= 0)
            ::close(socket);
        return -1;
    };
    sockaddr_un address;
    if (!socketAddress(path, &address))
        return fail("cannot use", -1);
    const int socket = newSocket();
    if (socket < 0)
        return fail("cannot make a socket for", -1);
    ::unlink(address.sun_path);
    if (::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return fail("cannot bind", socket);
    // The folder is the user's own; the mode keeps others out even where it is not, and accept
    // checks the peer as well.
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(socket, SOMAXCONN) != 0) {
        const int error = errno;
        ::unlink(address.sun_path);
        errno = error;
        return fail("cannot listen on", socket);
    }
    return socket;
}

int acceptLocalConnection(int listener)
{
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return -1;
        }
        if (peerIsThisUser(connection))
            return connection;
        ::close(connection);
    }
}

int connectToLocalSocket(const QString &path)
{
    sockaddr_un address;
    if (!socketAddress(path, &address))
        return -1;
    const int socket = newSocket();
    if (socket < 0)
        return -1;
    int connected = -1;
    do
        connected = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        const int error = errno;
        ::close(socket);
        errno = error;
        return -1;
    }
    if (!peerIsThisUser(socket)) {
        ::close(socket);
        errno = EPERM;
        return -1;
    }
    return socket;
}

bool sendAll(int socket, QByteArrayView bytes, const QDeadlineTimer &deadline)
{
    while (!bytes.isEmpty()) {
        const ssize_t sent = ::send(socket, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes = bytes.sliced(sent);
            continue;
        }
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(socket, POLLOUT, deadline))
            return false;
    }
    return true;
}

bool receiveAvailable(int socket, QByteArray *bytes, qsizetype limit)
{
    while (bytes->size() < limit) {
        char buffer[4096];
        const size_t wanted = size_t(qMin<qsizetype>(qsizetype(sizeof buffer), limit - bytes->size()));
        const ssize_t received = ::recv(socket, buffer, wanted, 0);
        if (received > 0) {
            bytes->append(buffer, received);
            continue;
        }
        if (received == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

bool waitReadable(int socket, const QDeadlineTimer &deadline)
{
    return waitFor(socket, POLLIN, deadline);
}

void closeLocalSocket(int socket)
{
    // Linux frees the descriptor even when close is interrupted: never close it twice.
    if (socket >= 0)
        ::close(socket);
}

} // namespace platform
