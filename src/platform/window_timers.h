#pragma once

#include <QObject>

#include <functional>
#include <map>

namespace platform {

// Numbered timers of one window: start(id, ms) starts or restarts timer `id`, which
// then calls the handler with `id` every `ms` milliseconds on the thread this object
// lives on, until stop(id). Intervals below 10 ms run at 10 ms. The window bases own
// one and offer it as setTimer / killTimer / onTimer.
class WindowTimers : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(int id)>;
    explicit WindowTimers(Handler handler, QObject *parent = nullptr);
    ~WindowTimers() override;

    bool start(int id, int intervalMs);
    // False when no timer of that id runs.
    bool stop(int id);
    bool isActive(int id) const;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    Handler m_handler;
    std::map<int, int> m_qtTimerOf; // our id -> Qt timer id
    std::map<int, int> m_idOf;      // Qt timer id -> our id
};

} // namespace platform
