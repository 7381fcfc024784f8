// CAnnoContainer: the paint pass over an image's annotations and the choice of each one's
// drawing from the mouse-side state. Apart from anno_container.cpp (tools, queries, deletion,
// the image changing under the annotations) because it is the one part every paint runs.
#include "anno/core/anno_container.h"

// Local
#include "anno/core/anno.h"

void CAnnoContainer::Draw(platform::Graphics &graphics, const platform::Rect &imageArea,
                          const platform::Rect &imageRect)
{
    if (Locked)
        return;
    ViewData.DisplayRect = imageArea;
    ViewData.ImageRect = imageRect;
    // The pass owns the recorded segments: the annotations reach them through the view record
    // while it runs, and nothing of them outlives it.
    std::vector<QPointF> recorded;
    ViewData.RecordedPoints = &recorded;
    std::vector<std::function<void(platform::Graphics &)>> labels;
    ViewData.DeferredLabels = &labels;
    const struct EndOfPass {
        _ANNO_VIEW_DATA_ &view;
        ~EndOfPass()
        {
            view.RecordedPoints = nullptr;
            view.DeferredLabels = nullptr;
        }
    } endOfPass {ViewData};

    for (const auto &shutter : Shutters)
        DrawAnnotation(graphics, imageArea, imageRect, shutter.get());
    for (const auto &annotation : Annotations)
        DrawAnnotation(graphics, imageArea, imageRect, annotation.get());
    for (const auto &copy : FadedCopies)
        drawFadedCopy(graphics, imageArea, imageRect, copy.get());

    const QPoint last = TrackPoints[0];
    if (ButtonDown) {
        if ((Tool < 0 || Tool > 3) && Current) {
            Current->DrawTrackingPoint(graphics, last.x(), last.y(), imageArea, imageRect);
            if (Current->GetType() == CAnno::AnnoFragmentLasso)
                Current->SeekEdge(last, LassoBuffer, ViewData.ImageWidth, ViewData.ImageHeight, imageArea, imageRect);
        }
    } else if ((Tool < 0 || Tool > 3) && Current) {
        Current->DrawTrackingPoint(graphics, last.x(), last.y(), imageArea, imageRect);
    }

    // The values last, over every line and handle of the image.
    ViewData.DeferredLabels = nullptr;
    for (const auto &paint : labels)
        paint(graphics);
}

void CAnnoContainer::drawFadedCopy(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image, CAnno *copy)
{
    if (!copy)
        return;
    // For this one call: the faded copies' own handle colour, and drawn as at rest.
    constexpr platform::ColorRef kFadedAnchorColor = 0x00D68F03; // RGB(3, 143, 214)
    const platform::ColorRef anchorColor = copy->GetAnchorColor();
    const int tool = Tool;
    copy->SetAnchorColor(kFadedAnchorColor);
    Tool = 0;
    DrawAnnotation(graphics, display, image, copy);
    Tool = tool;
    copy->SetAnchorColor(anchorColor);
}

void CAnnoContainer::DrawAnnotation(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image, CAnno *object)
{
    if (!object)
        return;
    const QPoint last = TrackPoints[0];
    const QPoint offset = TrackPoints[2];
    object->SetScale(Scale);
    object->SetAnchorPoint(last.x(), last.y());
    const bool selected = object->IsSelected();
    if (EditMode) {
        if (selected) {
            object->DrawTrackingMove(graphics, offset.x(), offset.y(), display, image);
        } else {
            object->Draw(graphics, display, image);
            object->DrawAnchors(graphics, display, image);
        }
        return;
    }
    if (!ButtonDown) {
        HandleDragLatch = false;
        object->Draw(graphics, display, image);
        if (!object->IsIncomplete())
            object->DrawAnchors(graphics, display, image);
        return;
    }
    if (!selected) {
        object->Draw(graphics, display, image);
        if (!object->IsIncomplete())
            object->DrawAnchors(graphics, display, image);
    } else if (Tool == 1) {
        object->DrawTrackingMove(graphics, offset.x(), offset.y(), display, image);
    } else if (Tool == 2) {
        // Only the object whose handle is pressed follows the pointer: another selected one
        // may still hold the index of a handle it was dragged by long ago.
        if (object != Current) {
            object->Draw(graphics, display, image);
            return;
        }
        if (!HandleDragLatch && object->IsOutsideSelectedHandle(last, display, image))
            HandleDragLatch = true;
        if (HandleDragLatch)
            object->DrawTrackingPoint(graphics, last.x(), last.y(), display, image);
        else
            object->Draw(graphics, display, image);
    } else {
        object->Draw(graphics, display, image); // no handles under a rubber band or a new annotation
    }
}

void CAnnoContainer::SetTrackingState(const TrackingState &state)
{
    ButtonDown = state.buttonDown;
    Tool = state.tool;
    TrackPoints[0] = state.lastPoint;
    TrackPoints[2] = state.moveOffset;
}
