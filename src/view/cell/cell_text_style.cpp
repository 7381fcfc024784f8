/*
 * Turns a style record and a cell kind into the font, size and colours of a cell's overlay. Each
 * style lookup first sorts the kind into the viewer set, the print set or none, then reads that
 * set's font block or one colour field. The font builder combines the size, face and style word
 * lookups, so they all follow the same choice. Nothing is cached: a changed record shows at the
 * next call. The dental position names at the end are a plain table lookup, independent of the
 * style.
 */
#include "view/cell/cell_text_style.h"

// Local
#include "app/style_info.h"
#include "platform/color_ref.h"
#include "view/cell/ui_instance_display_status.h"

namespace {

enum class Set { Viewer, Print, None };

// A null record gives None here, so callers may dereference the style in the Viewer and Print
// cases without their own check.
Set setOfKind(const _STYLE_INFO_ *style, uint32_t kind)
{
    if (!style)
        return Set::None;
    if (isCellKind(kind, kCellKindViewer) || isCellKind(kind, kCellKindThumbnail)
        || isCellKind(kind, kCellKindViewerStyle))
        return Set::Viewer;
    if (isCellKind(kind, kCellKindPrint))
        return Set::Print;
    return Set::None;
}

// The result points into the record itself, so it is valid only as long as the record. Null tells
// the font getters to use their fallbacks.
const _FONT_STYLE_ *fontOfKind(const _STYLE_INFO_ *style, uint32_t kind)
{
    switch (setOfKind(style, kind)) {
    case Set::Viewer:
        return &style->ViewerStyle;
    case Set::Print:
        return &style->PrintStyle;
    default:
        return nullptr;
    }
}

// The caller names one colour member for each set; the member is read only once a set is chosen,
// so a null style never gets dereferenced.
QColor pick(const _STYLE_INFO_ *style, uint32_t kind, COLORREF _STYLE_INFO_::*viewer, COLORREF _STYLE_INFO_::*print)
{
    switch (setOfKind(style, kind)) {
    case Set::Viewer:
        return platform::colorFromRef(style->*viewer);
    case Set::Print:
        return platform::colorFromRef(style->*print);
    default:
        return QColor(Qt::white);
    }
}

} // namespace

int GetTextFontSizeForKind(const _STYLE_INFO_ *style, uint32_t kind)
{
    const _FONT_STYLE_ *font = fontOfKind(style, kind);
    return font ? font->FontSize * 10 : 1;
}

QString GetTextFontNameForKind(const _STYLE_INFO_ *style, uint32_t kind)
{
    const _FONT_STYLE_ *font = fontOfKind(style, kind);
    return font ? font->FontName : QString();
}

int GetStyleFontStyleForKind(const _STYLE_INFO_ *style, uint32_t kind)
{
    const _FONT_STYLE_ *font = fontOfKind(style, kind);
    return font ? font->StyleWord : 0;
}

QColor GetStyleTextColor(const _STYLE_INFO_ *style, uint32_t kind)
{
    const _FONT_STYLE_ *font = fontOfKind(style, kind);
    return font ? platform::colorFromRef(font->FontColor) : QColor(Qt::white);
}

QColor GetStyleScaleBarColor(const _STYLE_INFO_ *style, uint32_t kind)
{
    return pick(style, kind, &_STYLE_INFO_::ViewerScaleBar, &_STYLE_INFO_::PrintScaleBar);
}

QColor GetStyleSelectedColor(const _STYLE_INFO_ *style, uint32_t kind)
{
    return pick(style, kind, &_STYLE_INFO_::ViewerSelectedColor, &_STYLE_INFO_::PrintSelectedColor);
}

QColor GetStyleMarkerColor(const _STYLE_INFO_ *style, uint32_t kind)
{
    return pick(style, kind, &_STYLE_INFO_::ViewerSecondOutlineColor, &_STYLE_INFO_::PrintSecondOutlineColor);
}

int OverlayTextTenths(const _STYLE_INFO_ *style, uint32_t kind, float scale)
{
    const float tenths = float(GetTextFontSizeForKind(style, kind)) * scale;
    // Compared as a float before truncating: size 6 at scale 1 gives 60 and is raised to 80, size
    // 12 at 0.75 gives 90 and stays.
    return tenths > float(kOverlayTextFloorTenths) ? int(tenths) : kOverlayTextFloorTenths;
}

platform::Font CreateTextFontForKind(const _STYLE_INFO_ *style, uint32_t kind, float scale)
{
    platform::Font font = platform::Font::fromPointTenths(GetTextFontNameForKind(style, kind).left(31),
                                                          OverlayTextTenths(style, kind, scale));
    const int fontStyle = GetStyleFontStyleForKind(style, kind);
    // Style 3 sets both flags; a word outside 1 to 3 leaves both off.
    font.bold = fontStyle == 1 || fontStyle == 3;
    font.italic = fontStyle == 2 || fontStyle == 3;
    return font;
}

bool IsThumbnailKind(uint32_t kind)
{
    return isCellKind(kind, kCellKindThumbnail);
}

QString GetToothPositionName(const std::vector<int> &positions, int index)
{
    // Tested while still signed: a negative index would become huge in the cast below.
    if (index < 0 || index >= int(positions.size()))
        return QString();
    static const char *const teeth[16]
        = {"RU Incisor", "RU Canine", "RU Premolar", "RU Molar", "LU Incisor", "LU Canine", "LU Premolar", "LU Molar",
           "RL Incisor", "RL Canine", "RL Premolar", "RL Molar", "LL Incisor", "LL Canine", "LL Premolar", "LL Molar"};
    static const char *const cameras[4] = {"RU Camera", "LU Camera", "RL Camera", "LL Camera"};
    const int code = positions[size_t(index)];
    // Codes count from 1, four teeth to a quadrant: code 7 reads entry 6, "LU Premolar".
    if (code >= 1 && code <= 16)
        return QString::fromLatin1(teeth[code - 1]);
    if (code >= 100 && code <= 103)
        return QString::fromLatin1(cameras[code - 100]);
    return QStringLiteral("None");
}
