/*
 * Carries messages to QObjects that also implement MessageReceiver, and hands out ids for message
 * names. Posting and sending both run the handler on the target's thread, but a post returns at
 * once while a send waits for the result or the exception. The name table is shared between
 * threads under a lock.
 */
#include "platform/message.h"

// std
#include <exception>
#include <mutex>

// Qt
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

namespace platform {

bool postMessage(QObject *target, const Message &message)
{
    auto *receiver = dynamic_cast<MessageReceiver *>(target);
    if (!receiver)
        return false;
    // The target is the context object: Qt drops the call if it is destroyed first.
    return QMetaObject::invokeMethod(
        target,
        [receiver, message] {
            // No caller is left to take an exception, and Qt does not support one passing through
            // its event loop.
            try {
                receiver->onMessage(message);
            } catch (const std::exception &e) {
                qWarning("posted message 0x%x failed: %s", message.id, e.what());
            } catch (...) {
                qWarning("posted message 0x%x failed", message.id);
            }
        },
        Qt::QueuedConnection);
}

qintptr sendMessage(QObject *target, const Message &message)
{
    auto *receiver = dynamic_cast<MessageReceiver *>(target);
    if (!receiver)
        return 0;
    // A blocking queued call to the caller's own thread would deadlock.
    if (target->thread() == QThread::currentThread())
        return receiver->onMessage(message);

    // Captured by reference: the blocking call keeps this frame alive while the lambda runs.
    qintptr result = 0;
    std::exception_ptr error;
    const bool delivered = QMetaObject::invokeMethod(
        target,
        [receiver, message, &result, &error] {
            try {
                result = receiver->onMessage(message);
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
    return delivered ? result : 0;
}

int registerWindowMessage(const QString &name)
{
    static std::mutex mutex;
    static QHash<QString, int> ids;
    std::lock_guard lock(mutex);
    const QString key = name.toCaseFolded();
    auto it = ids.constFind(key);
    if (it != ids.constEnd())
        return *it;
    // Entries are never removed, so the count yields an unused id: 0xC000 for the first name,
    // 0xC001 for the second.
    const int id = 0xC000 + int(ids.size());
    ids.insert(key, id);
    return id;
}

} // namespace platform
