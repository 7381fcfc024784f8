#pragma once

// Local
#include "app/style_info.h"

// The tools whose look the style page's measurement, veterinary and fragment groups edit: each
// row is one tool group of five rows (face, size, font colour, thickness, line colour) with the
// data ids base+0 to base+4, editing one font-and-line entry of the style record. Some tools carry
// extra rows, named by `extras`.
struct ToolStyleRow {
    enum class Extras { None, SpineAnalysis, VertebraCount, TibialPlateau, PelvisGuideLine };

    const char *category; // the category group ("Common Angle", "Hip", "Fragment Tools" ...)
    const char *label;    // the tool group
    int baseId;
    _FONT_LINE_STYLE_ _STYLE_INFO_::*entry; // named after its section in the style file
    Extras extras = Extras::None;
};

// In grid order: the measurement tools ("Common Angle" to "Special"), the veterinary tools, the
// fragment tools.
const ToolStyleRow *MeasurementToolStyles(int *count);
const ToolStyleRow *VeterinaryToolStyles(int *count);
const ToolStyleRow *FragmentToolStyles(int *count);
// The row whose ids base+0 to base+4 hold `id`; null for any other id.
const ToolStyleRow *FindToolStyle(int id);
