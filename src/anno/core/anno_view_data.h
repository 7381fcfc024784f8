#pragma once

// std
#include <functional>
#include <vector>
// Qt
#include <QPointF>
#include <QRectF>
// Local
#include "platform/color_ref.h"
#include "platform/rect.h"

class AnnoCellPlacement;
class AnnoCursorPlacer;
namespace platform {
class Graphics;
}

// The view record of an annotation container: one per container, owned by it, shared by all
// its annotations through CAnno's ViewData pointer. The rectangles are those of the image cell
// that last drew or handled the mouse: DisplayRect in the cell's client pixels, ImageRect the
// part of the image it shows, in the bottom-up image frame (see anno_geometry.h).
struct _ANNO_VIEW_DATA_ {
    platform::Rect DisplayRect;
    platform::Rect ImageRect;
    // The part of the cell the image and its annotations show in (client pixels); the rectangle
    // the image is drawn on reaches past it by a part of a pixel at a zoom. Empty: all of
    // DisplayRect shows.
    platform::Rect ShownArea;
    // What the cell writes on itself in the paint at hand (its corner lines, markers, scale bar;
    // client pixels), which value labels keep off.
    std::vector<QRectF> WrittenBoxes;
    int ImageWidth = 0; // the image in pixels; the base of CAnnoContainer::RescalePoints
    int ImageHeight = 0;
    bool Notify = true;                        // completed, resized and deleted notices reach the cell only when set
    bool ShowResultPanels = true;              // measurements draw their result panels
    bool ShowLabels = true;                    // result rows carry their label name
    bool MoveCursor = true;                    // classes move the cursor onto points they place
    platform::ColorRef NumberColor = 0xFFFFFF; // the numbers drawn beside handles
    int HitTolerance = 5;                      // display pixels within which a line counts as hit
    // The display points that collecting annotations record during the drawing pass in
    // progress (CAnnoContainer::Draw owns the list); null between passes. A pass's segments
    // therefore never reach another cell or another pass.
    std::vector<QPointF> *RecordedPoints = nullptr;
    // The labels of the pass in progress, painted after every line of the image so that no
    // line runs through a value (CAnnoContainer::Draw owns the list); null between passes,
    // when a label is painted at once.
    std::vector<std::function<void(platform::Graphics &)>> *DeferredLabels = nullptr;
    // What is written on the cell in the pass in progress, labels placed so far included
    // (CAnnoContainer::Draw owns it); null between passes, where labels keep off their own
    // figure alone.
    AnnoCellPlacement *CellPlacement = nullptr;
    // Moves the cursor onto a point of the owner cell (anno_cursor_placer.h); the container
    // owns it and points every copy of its record back at its own. Null: nothing moves.
    AnnoCursorPlacer *CursorPlacer = nullptr;

    bool operator==(const _ANNO_VIEW_DATA_ &) const = default;
};
