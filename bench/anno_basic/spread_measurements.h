// The 500-measurement image the benches of this folder work on: distances, angles, rectangles and
// ellipses in turn, spread over a 2048-pixel image, as their classes make them.
#pragma once

// std
#include <memory>
#include <vector>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_dist.h"
#include "anno/basic/anno_ellipse.h"
#include "anno/basic/anno_rect.h"

namespace benchanno {

// Positions and kinds depend on the index alone, so equal counts give equal sets. The caller owns
// the result and may move the elements out.
inline std::vector<std::unique_ptr<CAnno>> spreadMeasurements(int count)
{
    std::vector<std::unique_ptr<CAnno>> made;
    // The count must not be negative: the cast would make it huge and reserve would throw.
    made.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Index 20 gives x = 40 + 1940 % 1900 = 80 and y = 1260. Both stay within 40 to 1939, so
        // even the widest figure, 90 pixels, ends by 2029. Positions first repeat at index 1900.
        const int x = 40 + (i * 97) % 1900, y = 40 + (i * 61) % 1900;
        std::unique_ptr<CAnno> a;
        switch (i % 4) {
        case 0:
            a = std::make_unique<CAnnoDist>();
            // The last four points are the corners of a 50 by 12 box beside the line.
            a->CopyPoints(
                {{x, y}, {x + 80, y + 30}, {x + 40, y + 40}, {x + 90, y + 40}, {x + 40, y + 28}, {x + 90, y + 28}});
            break;
        case 1:
            a = std::make_unique<CAnnoAngle>();
            a->CopyPoints({{x, y},
                           {x + 60, y},
                           {x + 30, y + 50},
                           {x + 20, y + 20},
                           {x + 60, y + 20},
                           {x + 20, y + 8},
                           {x + 60, y + 8}});
            break;
        case 2:
            a = std::make_unique<CAnnoRect>();
            // Corners go row by row, not round the outline.
            a->CopyPoints({{x, y}, {x + 70, y}, {x, y + 40}, {x + 70, y + 40}});
            break;
        default:
            a = std::make_unique<CAnnoEllipse>();
            a->CopyPoints({{x, y}, {x + 70, y}, {x, y + 40}, {x + 70, y + 40}});
            break;
        }
        a->SetLine(0x00FFFF, 2);
        made.push_back(std::move(a));
    }
    return made;
}

} // namespace benchanno
