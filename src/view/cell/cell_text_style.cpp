#include "view/cell/cell_text_style.h"

// Local
#include "app/style_info.h"
#include "view/cell/ui_instance_display_status.h"

namespace {

const _FONT_STYLE_ *fontOfKind(const _STYLE_INFO_ *style, uint32_t kind)
{
    if (!style)
        return nullptr;
    if (isCellKind(kind, kCellKindViewer) || isCellKind(kind, kCellKindThumbnail)
        || isCellKind(kind, kCellKindViewerStyle))
        return &style->ViewerStyle;
    if (isCellKind(kind, kCellKindPrint))
        return &style->PrintStyle;
    return nullptr;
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
