#pragma once

// std
#include <functional>
#include <vector>

class CAnnoCalibration;
class CUIInstanceBase;
class QWidget;

// What a viewer frame does with the annotation notices its image cells relay: a completed or
// resized calibration asks for its real length and re-scales the image, a completed annotation
// ends the tool unless its type keeps it and is then selected, a deleted calibration takes the
// image's calibration away. Annotations arrive by id and are looked up in the cell's image;
// one that is gone is ignored. User-interface thread only.
class CViewerAnnotationNotices {
public:
    // frame: parent of the calibration dialog (not owned). endTool: ends the current tool as
    // Escape does; the frame decides for which cells.
    CViewerAnnotationNotices(QWidget *frame, std::function<void(CUIInstanceBase *)> endTool);

    // The type ids whose tool stays chosen after a completion ("KeepingAnnotationTools").
    void SetKeepingTools(std::vector<unsigned> types) { m_keepingTools = std::move(types); }

    // Runs the length dialog for the calibration of the cell's image; on OK stores the length in
    // the calibration and sets the image's calibration to length / measured pixel length mm per
    // pixel. A calibration that measures nothing (or a result that is not a finite positive
    // number) is refused with a message and changes nothing. True when the image was calibrated.
    bool ApplyCalibration(CUIInstanceBase *cell, CAnnoCalibration *calibration);

    void OnAnnotationCompleted(CUIInstanceBase *cell, int annotationId);
    void OnAnnotationResized(CUIInstanceBase *cell, int annotationId);
    // 0 when the cell or the annotation is missing, else 1.
    int OnAnnotationDeleted(CUIInstanceBase *cell, int annotationId);

private:
    QWidget *m_frame;
    std::function<void(CUIInstanceBase *)> m_endTool;
    std::vector<unsigned> m_keepingTools;
};
