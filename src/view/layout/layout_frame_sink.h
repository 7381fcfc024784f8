#pragma once

// Qt
#include <QString>

class CUIInstanceBase;
class CUIStudyBase;
struct _INSTANCE_ATTRIBUTE_INFO_;

// What the layout windows ask of the viewer frame they live in: the progress bar of an
// operation over many cells, the start of an image drag, the first shown image of a study, the
// current study, the closing of studies and a few requests of the study viewer manager. The
// windows find it as their nearest ancestor that implements it (CUIStudyBase::GetNotifyWnd) and
// skip every call without one; the operations below that have a body answer for a frame that
// does not care. User-interface thread only.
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

    // The study window became the current study of its screen (kindCode: the manager's kind).
    // True when the frame took it as its current study.
    virtual bool OnCurrentStudy(CUIStudyBase *study, unsigned kindCode) { return false; }

    // Closing of studies, in this order: begin (the frame stops repainting), then per study
    // closing and closed, then end (sent also after an early stop). closing: the frame saves
    // the study's review state and closes the same study on the other screens; false stops the
    // closing (study may be null when the study has no window). closed: a copy of the closed
    // study's record, valid during the call.
    virtual void OnCloseStudiesBegin() { }
    virtual bool OnStudyClosing(CUIStudyBase *study) { return study != nullptr; }
    virtual void OnStudyClosed(const _INSTANCE_ATTRIBUTE_INFO_ &record) { }
    virtual void OnCloseStudiesEnd() { }

    // A double click on a non-image object (a structured report and the like): the frame opens it.
    virtual void OnOpenNonImageObject(CUIInstanceBase *cell) { }
    // The frame-rate button of a viewer cell's cine toolbar: the frame asks for a new rate.
    virtual void OnFrameRateRequest(CUIInstanceBase *cell) { }
    // An "Available Exams" entry that names a study not open on the screen was picked (posted,
    // so the UID arrives by value after the pick's handling).
    virtual void OnOpenAvailableExam(const QString &studyInstanceUid, int screen) { }
    // Commands of a study with generated images, by the study's number: message 0x90C
    // (command 19642), 0x910 (19643), 0x90D (19644) or 0x911 (19645).
    virtual void OnGeneratedStudyCommand(int message, int studyNumber) { }
};
