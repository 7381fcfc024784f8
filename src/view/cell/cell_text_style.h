#pragma once

// Qt
#include <QColor>
#include <QString>
// std
#include <cstdint>
#include <vector>
// Local
#include "platform/graphics.h"

struct _STYLE_INFO_;

// The overlay style of a cell kind: the viewer set of the style record for viewer, thumbnail
// and viewer-style kinds, the print set for print kinds (tested in that order, so a kind with
// both gets the viewer set), a fallback for any other kind or without a record.

// Size in tenths of a point; 1 for any other kind or without a record.
int GetTextFontSizeForKind(const _STYLE_INFO_ *style, uint32_t kindCode);
// Face name; empty for any other kind or without a record.
QString GetTextFontNameForKind(const _STYLE_INFO_ *style, uint32_t kindCode);
// 0 regular, 1 bold, 2 italic, 3 bold italic; 0 as fallback.
int GetStyleFontStyleForKind(const _STYLE_INFO_ *style, uint32_t kindCode);
// Fallback white for each.
QColor GetStyleTextColor(const _STYLE_INFO_ *style, uint32_t kindCode);
QColor GetStyleScaleBarColor(const _STYLE_INFO_ *style, uint32_t kindCode);
QColor GetStyleSelectedColor(const _STYLE_INFO_ *style, uint32_t kindCode);
QColor GetStyleMarkerColor(const _STYLE_INFO_ *style, uint32_t kindCode);

// The smallest overlay text of a cell, in tenths of a point: 8 points stand 10.7 pixels an em
// at 96 dots an inch, the size of the toolkit's own interface text, with digits 8 pixels high
// and lines 12 to 13 pixels apart. A cell's text scale only enlarges from there: in a small
// cell the style's 6 points scaled down came out 5 pixels a line and could not be read.
inline constexpr int kOverlayTextFloorTenths = 80;
// The kind's size x scale in tenths of a point (truncated), never below the floor.
int OverlayTextTenths(const _STYLE_INFO_ *style, uint32_t kindCode, float scale);
// The overlay font of the kind at a text scale: OverlayTextTenths, bold for styles 1 and 3,
// italic for 2 and 3.
platform::Font CreateTextFontForKind(const _STYLE_INFO_ *style, uint32_t kindCode, float scale);

bool IsThumbnailKind(uint32_t kindCode);

// Name of the dental position at index of a full-mouth position list ("RU Incisor" ...);
// "None" for a code without a name, empty for an index outside the list.
QString GetToothPositionName(const std::vector<int> &positions, int index);
