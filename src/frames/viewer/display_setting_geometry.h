#pragma once

// Qt
#include <QRectF>
#include <QSize>
// std
#include <array>
// Local
#include "platform/rect.h"

// Where the display configuration picture draws the monitors and the customised display
// rectangles. Monitor and custom rectangles are in desktop coordinates (right and bottom edges
// outside); drawn rectangles are in the picture's client coordinates.
using DisplayRects = std::array<platform::Rect, 4>;
using DrawnRects = std::array<QRectF, 4>;

// Lays the non-empty monitors (stored from index 0 without gaps) out side by side, scaled so that
// the reference monitor takes a cell of client width / (n + 2) by client height / 3, the group
// centred. False, leaving `drawn` alone, when the client is empty.
bool LayoutMonitors(const DisplayRects &monitors, QSize client, DrawnRects &drawn);

// Draws each non-empty custom rectangle scaled by the first monitor that holds one of its corners
// (top-left, top-right, bottom-right, bottom-left; the monitor's right and bottom edges outside),
// shifted by monitor 0's drawn position. A rectangle in no monitor is drawn unscaled and makes the
// result false. Lays the monitors out first when monitor 0 has not been. False too, leaving
// everything alone, when the client is empty; `laidOut` tells that case apart.
bool LayoutCustomRects(const DisplayRects &monitors, DrawnRects &drawnMonitors, const DisplayRects &custom,
                       QSize client, DrawnRects &drawnCustom, bool *laidOut = nullptr);
