/*
 * Records a progress state and its values per window under one mutex and raises the entry's
 * generation with each recorded change. An end state passes its generation to scheduleClear, which
 * moves to this object's thread and starts the delay. clearIfUnchanged then resets the button only
 * if the generation is still the same.
 */
#include "application/taskbar_progress.h"

#include <QThread>
#include <QTimer>

TaskbarProgress::TaskbarProgress(QObject *parent)
    : QObject(parent)
    , m_scheduler(
          [this](int delayMs, std::function<void()> call) { QTimer::singleShot(delayMs, this, std::move(call)); })
{ }

void TaskbarProgress::setScheduler(Scheduler scheduler)
{
    m_scheduler = std::move(scheduler);
}

bool TaskbarProgress::SetTaskbarProgressValue(const QWidget *window, quint64 completed, quint64 total)
{
    if (!window)
        return false;
    const std::lock_guard lock(m_mutex);
    // These two are shared by all windows: SetTaskbarProgressComplete compares the values of the
    // latest call, whichever window it named.
    m_completed = completed;
    m_total = total;
    Entry &entry = m_buttons[window];
    entry.shown.completed = completed;
    entry.shown.total = total;
    if (entry.shown.state == NoProgress)
        entry.shown.state = Normal;
    // Makes a pending clear void: one scheduled for generation 5 finds 6 and leaves the button
    // alone.
    ++entry.generation;
    return true;
}

bool TaskbarProgress::SetTaskbarProgressNormal(const QWidget *window)
{
    return setState(window, Normal, false);
}

bool TaskbarProgress::SetTaskbarNoProgress(const QWidget *window)
{
    return setState(window, NoProgress, false);
}

bool TaskbarProgress::SetTaskbarProgressPaused(const QWidget *window)
{
    return setState(window, Paused, true);
}

bool TaskbarProgress::SetTaskbarProgressError(const QWidget *window)
{
    return setState(window, Error, true);
}

bool TaskbarProgress::SetTaskbarProgressComplete(const QWidget *window)
{
    if (!window)
        return false;
    quint64 generation = 0;
    {
        const std::lock_guard lock(m_mutex);
        Entry &entry = m_buttons[window];
        if (m_completed != m_total) {
            // A load stopped early still ends on a full bar.
            m_completed = m_total;
            entry.shown.completed = m_total;
            entry.shown.total = m_total;
            if (entry.shown.state == NoProgress)
                entry.shown.state = Normal;
            ++entry.generation;
        }
        generation = entry.generation;
    }
    // Called after the lock is released, because clearIfUnchanged takes the same non-recursive
    // mutex and a scheduler may run its call at once.
    scheduleClear(window, generation);
    return true;
}

TaskbarProgress::Button TaskbarProgress::button(const QWidget *window) const
{
    const std::lock_guard lock(m_mutex);
    // Looked up with find, since operator[] would add an entry for an unknown window.
    const auto found = m_buttons.find(window);
    return found == m_buttons.end() ? Button() : found->second.shown;
}

bool TaskbarProgress::setState(const QWidget *window, int state, bool clearLater)
{
    if (!window)
        return false;
    quint64 generation = 0;
    {
        const std::lock_guard lock(m_mutex);
        Entry &entry = m_buttons[window];
        entry.shown.state = state;
        generation = ++entry.generation;
    }
    if (clearLater)
        scheduleClear(window, generation);
    return true;
}

void TaskbarProgress::scheduleClear(const QWidget *window, quint64 generation)
{
    const auto schedule = [this, window, generation] {
        m_scheduler(kClearDelayMs, [this, window, generation] { clearIfUnchanged(window, generation); });
    };
    // The scheduler must run on this object's thread; from a worker the call is queued there, and
    // the delay starts when it is delivered.
    if (QThread::currentThread() == thread())
        schedule();
    else
        QMetaObject::invokeMethod(this, schedule, Qt::QueuedConnection);
}

void TaskbarProgress::clearIfUnchanged(const QWidget *window, quint64 generation)
{
    // A later state or value belongs to a newer load (or a later end state with its own three
    // seconds): leave it.
    const std::lock_guard lock(m_mutex);
    const auto found = m_buttons.find(window);
    if (found == m_buttons.end() || found->second.generation != generation)
        return;
    found->second.shown.state = NoProgress;
    // A second clear waiting with the same generation then does nothing.
    ++found->second.generation;
}
