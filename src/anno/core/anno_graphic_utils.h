#pragma once

// Local
#include "platform/color_ref.h"

// Small drawing helpers shared by every annotation and by the symbol drawer.
class CAnnoGraphicUtils {
public:
    // 0..30: the annotation palette; 31..171: the 141 named colours in alphabetical order
    // (Transparent between Tomato and Turquoise), alpha dropped; anything else 0.
    static platform::ColorRef GetColorByIndex(int index);
};
