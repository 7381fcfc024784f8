#pragma once

class CUIInstanceBase;
class CUIStudyBase;

// What the layout windows ask of the root window they live in (the viewer frame): the progress
// bar of an operation over many cells, the start of an image drag and the first shown image
// of a study. The study window finds it as its top-level window (CUIStudyBase::GetNotifyWnd)
// and skips every call when the root does not implement it. User-interface thread only.
class LayoutFrameSink {
public:
    virtual ~LayoutFrameSink() = default;

    // An operation over total cells starts: the frame shows its progress bar.
    virtual void OnProgressBegin(int total) = 0;
    // One more cell is done (done counts from 1); the bar steps. Windows repaint after it.
    virtual void OnProgressStep(int done) = 0;
    // True once the user asked the running operation to stop; read before every cell.
    virtual bool IsProgressStopRequested() const = 0;
    // The operation has ended, completed or stopped: the frame removes the bar.
    virtual void OnProgressEnd() = 0;

    // An image drag starts on a cell of a viewer study window; no answer is used.
    virtual void OnImageDragStart(CUIInstanceBase *cell) = 0;
    // The first image of a study is shown (posted: it arrives after the loading step that
    // showed it). The study window may be gone by then only if the frame deleted it itself.
    virtual void OnFirstImageShown(CUIStudyBase *study, int indexInManager) = 0;
};
