#pragma once

// Qt
#include <QString>
// Local
#include "app/font_style.h"

// The text look an image cell hands to an annotation container when it applies a tool's
// style: font, size, text colour, a flag, a second colour and a last word.
struct AnnotationTextStyle {
    QString FontName = QStringLiteral("Segoe UI");
    int FontSize = 6;
    COLORREF TextColor = 0xFFFFFF;
    int Flag = 1;
    COLORREF SecondColor = 0xFFFFFF;
    int LastWord = 0;

    AnnotationTextStyle() = default;
    // A tool's style setting: its font and four words; the last word is 0.
    explicit AnnotationTextStyle(const _FONT_LINE_STYLE_ &style)
        : FontName(style.FontName)
        , FontSize(style.FontSize)
        , TextColor(style.FontColor)
        , Flag(style.Thickness)
        , SecondColor(style.LineColor)
        , LastWord(0)
    { }
    bool operator==(const AnnotationTextStyle &) const = default;
};
