#pragma once

#include <QColor>

namespace platform {

// Colours in files are COLORREF numbers: 0x00BBGGRR (red in the low byte).
using ColorRef = quint32;

// The stored value "-1" that means "keep the current colour".
inline constexpr ColorRef kKeepColor = 0xFFFFFFFFu;

constexpr ColorRef refFromRgb(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}

// Opaque colour of the low three bytes; the high byte is ignored. kKeepColor gives `current`.
inline QColor colorFromRef(ColorRef ref, const QColor &current = QColor())
{
    if (ref == kKeepColor)
        return current;
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

// Alpha is dropped; an invalid colour gives black.
inline ColorRef refFromColor(const QColor &color)
{
    if (!color.isValid())
        return 0;
    const QColor rgb = color.toRgb();
    return refFromRgb(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace platform
