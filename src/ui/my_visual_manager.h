#pragma once

// Qt
#include <QColor>
#include <QRect>
#include <QRectF>

namespace platform {
class Graphics;
class Path;
} // namespace platform
struct LogFont;

// The flat dark drawing that the toolkit's controls share: caption-button glyphs and the popup
// menus' border and fill. Drawing only, on the toolkit's surface (platform::Graphics); it keeps
// no state. Rects are in the surface's coordinates, right and bottom edges outside.
class CMyVisualManagerWindows7Ex {
public:
    enum class ButtonState { Regular, Pressed, Highlighted };

    // A caption button of an own-drawn caption for a system command (SC_CLOSE, SC_MINIMIZE,
    // SC_MAXIMIZE, SC_RESTORE, SC_CONTEXTHELP): a black, dark grey or (highlighted close) red
    // square, and a 2-pixel glyph, white when highlighted or pressed, else light grey. No glyph
    // for an inactive window or the help button; nothing at all for another command.
    static void DrawNcBtn(platform::Graphics &g, const QRect &rect, int command, ButtonState state, bool active);
    // The glyph of a command alone, in one colour, with no background: the close button of the
    // caption windows and layout dialogs.
    static void DrawCaptionGlyph(platform::Graphics &g, const QRect &rect, int command, const QColor &color);

    // The background of a popup menu.
    static void OnFillPopupMenuBackground(platform::Graphics &g, const QRect &rect);
    // The flat border of popup menus: an outer grey line and an inner one in the menu colour.
    static void OnDrawMenuBorder(platform::Graphics &g, const QRect &rect);

    // A closed rectangle with round corners of the given diameter, its arcs turning clockwise from
    // the top-left corner, as the toolkit's rounded boxes are outlined.
    static platform::Path RoundedRectPath(const QRectF &rect, qreal diameter);

    // The font of own-drawn window captions.
    static LogFont GetCaptionFont();

    static constexpr QRgb kMenuFill = 0xFF2B2B2B;        // RGB(43,43,43)
    static constexpr QRgb kMenuBorderOuter = 0xFF767676; // RGB(118,118,118)
};
