#pragma once

class LayoutFrameSink;

// One operation over many cells behind the frame's progress bar, run on the user-interface
// thread: the caller applies the operation cell by cell, asks IsStopRequested before each
// cell and calls NotifyCompletion after each. Between two cells the windows repaint and posted
// events run, while mouse and keyboard input stays queued until the run ends. Nothing of the
// model or of a window is touched off this thread.
//
// The bar is shown for the lifetime of the object (OnProgressBegin in the constructor,
// OnProgressEnd in the destructor); without a sink the run simply goes through every cell.
// Windows of the layout are destroyed with deleteLater, so none disappears during a run.
class LayoutProgress {
public:
    LayoutProgress(LayoutFrameSink *sink, int total);
    ~LayoutProgress();
    LayoutProgress(const LayoutProgress &) = delete;
    LayoutProgress &operator=(const LayoutProgress &) = delete;

    bool IsStopRequested() const;
    void NotifyCompletion();
    int Done() const { return m_done; }

private:
    LayoutFrameSink *m_sink;
    int m_done = 0;
};
