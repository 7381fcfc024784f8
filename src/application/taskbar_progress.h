#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <mutex>

class QWidget;

// The progress a window's taskbar button shows while studies or files load. The desktop has no
// such call here, so this holds the state the button would show; the application object keeps one
// and forwards its six operations to it. A paused, failed or completed load keeps its state for
// three seconds, then the button is cleared on the thread this object lives on (the
// user-interface thread).
//
// The operations may be called from any thread (the viewer's loading worker reports through them).
// `window` only names the button: it is compared, never dereferenced. Every operation returns
// false for a null window and changes nothing then.
class TaskbarProgress : public QObject {
    Q_OBJECT
public:
    // Progress states by the desktop taskbar's numbers.
    enum State { NoProgress = 0, Normal = 2, Error = 4, Paused = 8 };
    struct Button {
        int state = NoProgress;
        quint64 completed = 0;
        quint64 total = 0;
    };
    // Runs `call` after `delayMs` on this object's thread; the default is a single-shot QTimer.
    using Scheduler = std::function<void(int delayMs, std::function<void()> call)>;

    static constexpr int kClearDelayMs = 3000;

    explicit TaskbarProgress(QObject *parent = nullptr);

    // Tests drive the clearing with a scripted clock. Call before the first operation.
    void setScheduler(Scheduler scheduler);

    // Stores both values, then shows completed of total (a button without progress turns normal).
    bool SetTaskbarProgressValue(const QWidget *window, quint64 completed, quint64 total);
    bool SetTaskbarProgressNormal(const QWidget *window);
    bool SetTaskbarNoProgress(const QWidget *window);
    // These two clear the button three seconds later.
    bool SetTaskbarProgressPaused(const QWidget *window);
    bool SetTaskbarProgressError(const QWidget *window);
    // Shows total of total unless the stored values say so already, and clears three seconds later.
    bool SetTaskbarProgressComplete(const QWidget *window);

    // What the button of `window` shows now.
    Button button(const QWidget *window) const;

private:
    struct Entry {
        Button shown;
        quint64 generation = 0; // counts changes, so a clear only undoes the state it was meant for
    };
    bool setState(const QWidget *window, int state, bool clearLater);
    void scheduleClear(const QWidget *window, quint64 generation);
    void clearIfUnchanged(const QWidget *window, quint64 generation);

    mutable std::mutex m_mutex;
    std::map<const QWidget *, Entry> m_buttons;
    quint64 m_completed = 0; // the last values given, kept between loads
    quint64 m_total = 0;
    Scheduler m_scheduler;
};
