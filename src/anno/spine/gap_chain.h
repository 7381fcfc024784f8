#pragma once

// std
#include <vector>
// Qt
#include <QPoint>
// Local
#include "anno/core/anno_ex.h"

// The chain both George's lines draw: `per` image points a line, line k from point per*k to
// per*k + 1, the gap from the end of line k - 1 to the start of line k labelled with its length
// on a leader out to point per*(k - 1) + 2. Points past the first two of a line are labels,
// without handles.
namespace gapchain {

// The lines and the labels of the gaps between them; the box of the label of the gap after
// line k in boxes[k] (boxes holds `lines` boxes).
void DrawLines(CAnnoEx &anno, platform::Graphics &graphics, const std::vector<QPoint> &points, int per, int lines,
               const platform::Rect &display, const platform::Rect &image, std::vector<platform::Rect> &boxes);

// The label of the gap after line k, drawn at its label point (per*k + 2) with its leader to the
// gap's middle; its box.
platform::Rect DrawGapLabel(CAnnoEx &anno, platform::Graphics &graphics, const std::vector<QPoint> &points, int per,
                            int k, const platform::Rect &display, const platform::Rect &image);

struct GapLabel {
    platform::Rect box; // empty when not drawn
    int offset = 0;     // from the gap's middle, display pixels
};

// The label of the gap from the last of `lines` lines to the one just started (its start at
// point per*lines), placed as the placing draws it: the diagonal of its text off the gap's
// middle, on the labels' side; drawn when draw.
GapLabel PlaceLastGapLabel(CAnnoEx &anno, platform::Graphics &graphics, std::vector<QPoint> &points, int per,
                           int lines, bool labelsOnLeft, const platform::Rect &display, const platform::Rect &image,
                           bool draw);

struct Hit {
    int part = 0;  // 0 nothing, StateHandle an end, -1 a line, -2 a gap label
    int index = 0; // the end's point, the line or the gap (after that line)
};

// What of the chain lies under screen: an end's handle first, then a line within the hit
// tolerance, then a gap label.
Hit HitTest(CAnnoEx &anno, QPoint screen, const std::vector<QPoint> &points, int per, int lines,
            const std::vector<platform::Rect> &boxes, int tolerance, const platform::Rect &display,
            const platform::Rect &image);

// A handle at both ends of every line.
void DrawEnds(const CAnnoEx &anno, platform::Graphics &graphics, const std::vector<QPoint> &points, int per,
              const platform::Rect &display, const platform::Rect &image);

} // namespace gapchain
