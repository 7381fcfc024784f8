#pragma once

// Qt
#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>

// Stream sockets on a socket file for this user's own processes (AF_UNIX). Every descriptor made
// here is non-blocking and closed on exec; the caller owns it and ends it with closeLocalSocket.
// Nothing here raises SIGPIPE.
namespace platform {

// Listens on the socket file `path`, which only this user can reach (mode 0600). A file already
// at `path` is removed first: the caller knows that no one listens there any more. Returns the
// listening socket, or -1 with the reason in `why` (a path too long for a socket address too).
int listenOnLocalSocket(const QString &path, QString *why = nullptr);
// The next connection waiting on `listener`, or -1 with errno set (EAGAIN: none waits). A
// connection of another user's process is closed unread and never returned.
int acceptLocalConnection(int listener);
// A connection to the socket file `path`, or -1 with errno set: ENOENT or ECONNREFUSED when no
// one listens there, EAGAIN when the listener's queue is full, ENAMETOOLONG when the path cannot
// be a socket address, EPERM when the listener is another user's process (closed before a byte
// went; whoever can make the socket file could otherwise read what this user sends).
int connectToLocalSocket(const QString &path);
// Sends all of `bytes`, waiting while the socket is full until `deadline`. False when the
// connection failed or the deadline passed before the last byte went.
bool sendAll(int socket, QByteArrayView bytes, const QDeadlineTimer &deadline);
// Appends what the socket holds now to `bytes` until it holds `limit` bytes; never waits. False
// once the peer has ended the connection or it failed: nothing more will come.
bool receiveAvailable(int socket, QByteArray *bytes, qsizetype limit);
// Waits until the socket has something to read (or has ended); false when the deadline passed.
bool waitReadable(int socket, const QDeadlineTimer &deadline);
void closeLocalSocket(int socket);

} // namespace platform
