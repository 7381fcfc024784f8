#pragma once

#include <QtGlobal>

class QObject;
class QString;

namespace platform {

// A window message: an id with two parameters, as windows and threads exchange them.
// Parameters carry values or ids, never pointers that could dangle on the way.
struct Message
{
    int id = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
};

// Implemented by objects (windows, workers) that handle messages. The object must also
// be a QObject: messages run on the thread the QObject lives on.
class MessageReceiver
{
public:
    virtual ~MessageReceiver() = default;
    // Runs on the receiver's thread. The result is what sendMessage returns.
    virtual qintptr onMessage(const Message &message) = 0;
};

// Queues the message for the receiver's thread and returns at once. False, and nothing
// queued, when the target is null or no MessageReceiver. A message still queued when
// the target is destroyed is dropped.
bool postMessage(QObject *target, const Message &message);

// Handles the message on the receiver's thread and returns its result. On the
// receiver's own thread it is a direct call; from another thread it blocks until the
// receiver's event loop has handled it, and an exception thrown by the handler is
// raised again in the caller. 0 for a null target or one that is no MessageReceiver.
// Never send to a thread that is itself blocked waiting for the caller.
qintptr sendMessage(QObject *target, const Message &message);

// The id registered for a message name: the same id for the same name (names compare
// without regard to case) for the life of the process, from 0xC000 up.
int registerWindowMessage(const QString &name);

} // namespace platform
