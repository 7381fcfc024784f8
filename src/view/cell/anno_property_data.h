#pragma once

// Qt
#include <QString>

// The annotation container's default property record: copied into every annotation the
// container creates next. The tool selection of the image cell writes it from the style of
// the tool's family. Colours are COLORREF numbers (0x00BBGGRR).
struct _ANNO_PROPERTY_DATA_ {
    QString FontName;
    int FontSize = 0;
    unsigned FontColor = 0;
    int Thickness = 0;
    unsigned LineColor = 0;
    unsigned ExtraColor = 0;
    float Orientation = 0;
    int Transparency = 90; // percent
    QString DefaultText;
    float SpacingInMM = 0;
    int ExtraValue = 5;
    int OptionWords[3] = {1, 2, 0};

    bool operator==(const _ANNO_PROPERTY_DATA_ &) const = default;
};
