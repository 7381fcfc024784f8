#pragma once

// Qt
#include <QObject>
#include <QPointer>
// std
#include <array>
#include <atomic>
#include <functional>
#include <memory>
// Local
#include "app/zavrix_clinic_global.h"
#include "ui/ribbon/ribbon_element.h"

// The caller's own record of a run (what to read, where the results go), derived from this so
// that a work procedure can check it has the record it expects (dynamic_cast).
struct ProgressTaskData {
    virtual ~ProgressTaskData() = default;
};

// What a caller hands over with its work procedure: its run's record, shared by the caller and
// the worker, and the object that receives the step notices (0x7FE), which must be a
// platform::MessageReceiver.
struct _PROGRESS_TASK_CONTEXT_ {
    std::shared_ptr<ProgressTaskData> Task;
    QPointer<QObject> NotifyWindow;
};

// The worker's view of its run: the stop request and the step notice. Safe to use from the
// worker thread for as long as the work procedure runs, even when the element is gone by then.
class ProgressTask {
public:
    virtual ~ProgressTask() = default;
    virtual bool IsStopRequested() const = 0;
    // Posts (or sends) a step notice to the context's window; false without a live window.
    virtual bool NotifyCompletion() = 0;
};

// The message numbers of a load's progress: start, end and step.
enum ProgressMessage : int { ProgressStart = 0x7FC, ProgressEnd = 0x7FD, ProgressStep = 0x7FE };

// A status-bar progress bar that also runs one long operation, the work procedure, on a worker
// thread. The creating (user-interface) thread waits for it with a local event loop
// (RibbonProgressHost::WaitUntilFinished); the worker asks for steps by message and never touches
// the element's position, layout or widgets.
//
// Threads: construction, SetRange/SetPos, StartWork, RequestStop and destruction on the
// user-interface thread; the work procedure on the worker. running and stop are atomics. An
// element runs at most once. Destroying it while its worker still runs asks the worker to stop and
// lets it finish on its own; a destroyed element clears the global progress slots that hold it.
class CMyRibbonProgressBar : public QObject, public CMyRibbonBaseElement, public ProgressBarInterface {
    Q_OBJECT
public:
    using WorkProcedure = std::function<int(_PROGRESS_TASK_CONTEXT_ &context, ProgressTask &task)>;

    CMyRibbonProgressBar();
    CMyRibbonProgressBar(int id, int width, int height);
    ~CMyRibbonProgressBar() override;

    const char *ClassName() const override { return "CMyRibbonProgressBar"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;

    void SetRange(int minimum, int maximum);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    void SetPos(int position, bool redraw = true);
    int GetPos() const { return m_pos; }
    void SetInfiniteMode(bool on) { m_infinite = on; }
    bool IsInfiniteMode() const { return m_infinite; }
    bool IsAtEnd() const { return m_pos == m_max; }

    void SetSynchronousNotify(bool send);
    bool GetWaitCursor() const { return m_waitCursor; }
    // Stores the procedure and a copy of the context. Call once, before StartWork.
    bool SetWork(WorkProcedure procedure, const _PROGRESS_TASK_CONTEXT_ &context);
    // Starts the worker; false when already started or when the thread cannot be made (running
    // is then clear again, so nobody waits for it).
    bool StartWork();
    bool IsStarted() const;
    bool IsRunning() const;
    bool IsStopRequested() const;
    void RequestStop() override;
    bool IsFinished() const override { return !IsRunning(); }
    bool NotifyCompletion();

    QSize GetIntermediateSize(const RibbonMetrics &m) override;
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    void OnLButtonUp(QPoint) override { }
    bool OnKeyTip() override { return false; }

    // For tests: makes the next StartWork fail as if no thread could be created.
    static void FailNextThreadStartForTest();

signals:
    // On the user-interface thread, once the work procedure has returned.
    void finished();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    int m_width = 150;
    int m_height = 22;
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    bool m_infinite = false;
    bool m_waitCursor = true;
};
