#pragma once

// Local
#include "app/style_info.h"

// What selecting an annotation or measurement tool prepares in the annotation container:
// which style of the style record its annotations take, which tool of the container draws
// them, and what else the tool sets. Codes are the interaction modes 13..104.
namespace toolstyles {

enum class Extra {
    None,
    Mark,          // the tool's text and the mark-background switch
    Grid,          // grid transparency, spacing and orientation
    SpineAnalysis, // sub-line colour and three line switches
    SpineLabel,    // the four spine-label words of the annotation defaults
    Pelvis,        // extra colour yellow
    Tplo,          // plateau and axis colours, circle shape
    HeartScore,    // vertebra count
    ClockFace,     // the sectors of the user's current clock face
    Shutter,       // white, 1 pixel, 40 % transparent; no style
    Calibration,   // the viewer's font face, size 10, black; no style
};

struct ToolStyle {
    int code = 0;
    _FONT_LINE_STYLE_ _STYLE_INFO_::*style = nullptr; // none for shutters and calibration
    int toolId = 0;
    Extra extra = Extra::None;
};

// The entry of an annotation code, or null outside 13..104.
const ToolStyle *find(int code);

} // namespace toolstyles
