#pragma once

#include "platform/color_ref.h"

#include <QString>

// Colour as the settings files store it: 0x00BBGGRR.
using COLORREF = platform::ColorRef;

// A font: face, style word, size and colour.
struct _FONT_STYLE_ {
    QString FontName = QStringLiteral("Segoe UI");
    int StyleWord = 0; // no editor and no file sets it; carried with every copy
    int FontSize = 6;
    COLORREF FontColor = 0xFFFFFF;

    bool operator==(const _FONT_STYLE_ &) const = default;
};

// A font plus a line: the look of one annotation or measurement tool.
struct _FONT_LINE_STYLE_ {
    QString FontName;
    int FontSize = 0;
    COLORREF FontColor = 0;
    int Thickness = 0;
    COLORREF LineColor = 0;

    _FONT_LINE_STYLE_() { SetTemplate(); }

    void SetTemplate()
    {
        FontName = QStringLiteral("Segoe UI");
        FontSize = 6;
        FontColor = 0xFFFFFF;
        Thickness = 2;
        LineColor = 0xFFFFFF;
    }

    _FONT_LINE_STYLE_ &CopyFrom(const _FONT_LINE_STYLE_ &source)
    {
        *this = source;
        return *this;
    }

    bool operator==(const _FONT_LINE_STYLE_ &) const = default;
};
