#pragma once

// Qt
#include <QString>
// std
#include <cstdint>

struct _STYLE_INFO_;

// The overlay font of a cell kind: the viewer set of the style record for viewer, thumbnail
// and viewer-style kinds, the print set for print kinds (tested in that order, so a kind with
// both gets the viewer set).

// Size in tenths of a point; 1 for any other kind or without a record.
int GetTextFontSizeForKind(const _STYLE_INFO_ *style, uint32_t kindCode);
// Face name; empty for any other kind or without a record.
QString GetTextFontNameForKind(const _STYLE_INFO_ *style, uint32_t kindCode);
