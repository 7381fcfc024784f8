#pragma once

// Qt
#include <QString>

// The annotation container's default property record: copied into every annotation the
// container creates next. The tool selection of the image cell writes it from the style of
// the tool's family. Colours are COLORREF numbers (0x00BBGGRR). The first fourteen members
// are what CAnno::ApplyProperty copies, in this order; the rest are read by the creation of
// single tools.
struct _ANNO_PROPERTY_DATA_ {
    int AnchorSize = 12;             // handle size in display pixels
    unsigned AnchorColor = 0x0000FF; // red
    int AnchorTransparency = 70;     // percent
    int AnchorShape = 1;             // 0 square, 1 circle
    QString FontName = QStringLiteral("Segoe UI");
    int FontSize = 6; // points; annotations keep tenths
    unsigned FontColor = 0xFFFFFF;
    int Thickness = 1;
    unsigned LineColor = 0xFFFFFF;
    unsigned ExtraColor = 0;
    int DashStyle = 0;              // the annotations' integer class parameter (grid line, extended distance)
    float Orientation = 0;          // the annotations' float class parameter: the grid's angle in degrees
    int Transparency = 90;          // shutter transparency, percent; also the grid lines' line transparency
    int LengthUnit = 0;             // 0 mm, 1 cm, 2 inch; also given to every annotation read from a list
    QString DefaultText;            // the mark tool's text
    float SpacingInMM = 0;          // a new grid line's spacing
    int ExtraValue = 5;             // the vertebral heart score's vertebra count
    int FirstVertebra = -1;         // spine analyses: -1 asks the user when the analysis is finished
    int OptionWords[3] = {1, 2, 0}; // spine analysis: show centre line, its thickness, show extended line

    bool operator==(const _ANNO_PROPERTY_DATA_ &) const = default;
};
