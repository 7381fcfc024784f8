#pragma once

// Qt
#include <QObject>
// std
#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the program the way closing its window does: the handler only
// writes the signal number into a pipe, and the user-interface thread runs `onSignal` when it
// reads it. One object at a time; the destructor puts the previous handlers back.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    ~TerminationSignals() override;
    bool IsActive() const { return m_notifier != nullptr; }

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};
