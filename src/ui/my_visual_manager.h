#pragma once

// Qt
#include <QColor>
#include <QProxyStyle>
#include <QRect>
#include <QRectF>

namespace platform {
class Graphics;
class Path;
} // namespace platform
struct LogFont;

// The flat dark look of every control of the program.
//
// The static operations draw one element on the toolkit's surface (platform::Graphics) and keep
// no state; the toolkit's own controls call them. Rects are in the surface's coordinates, right
// and bottom edges outside.
//
// As a style, installed on the application before any window exists (Install), it draws Qt's
// own check boxes, header sections, splitter handles, dock-widget titles and separators,
// floating dock frames and tool-bar separators through the same operations, over Fusion for
// everything else. User-interface thread only.
class CMyVisualManagerWindows7Ex : public QProxyStyle {
public:
    enum class ButtonState { Regular, Pressed, Highlighted };
    // Where a docked pane or a divider sits in its frame.
    enum class Alignment { Left, Right, Top, Bottom };

    // Sets the global dark colours (and so the application's palette).
    CMyVisualManagerWindows7Ex();
    // Makes a new instance the application's style and applies the dark palette; returns it
    // (owned by the application).
    static CMyVisualManagerWindows7Ex *Install();

    // --- Bars, panes and frames ---------------------------------------------------------------

    // The background of a bar: the bar face.
    static void FillReBarPane(platform::Graphics &g, const QRect &rect);
    // The background of a bar: a popup menu's bar in the menu colour, any other the bar face.
    static void OnFillBarBackground(platform::Graphics &g, const QRect &rect, bool popupMenuBar);
    // A divider between docked panes: a black one-pixel rim across the divider around an
    // RGB(33,33,33) core. The rect's left edge first moves out to virtualScreenLeft (the desktop's
    // left edge in the divider's coordinates) when that lies further left; what falls outside the
    // divider is clipped away by its window.
    static void OnDrawPaneDivider(platform::Graphics &g, const QRect &rect, Alignment alignment, int virtualScreenLeft);
    // The border of a floating pane's frame: an RGB(33,33,33) rim, black inside.
    static void OnDrawMiniFrameBorder(platform::Graphics &g, const QRect &rect);
    // Fills a pane's caption black and returns the colour of its title (white), active or not.
    static QColor OnDrawPaneCaption(platform::Graphics &g, const QRect &rect, bool active);
    // A one-pixel RGB(30,30,30) line through the middle of rect: vertical on a horizontal bar.
    static void OnDrawSeparator(platform::Graphics &g, const QRect &rect, bool horizontalBar);

    // --- Check box and header -------------------------------------------------------------------

    // state: 0 unchecked, 1 checked, 2 indeterminate (others are clamped). A dark square one pixel
    // in, with a light tick for a checked box that is neither pressed nor disabled; a disabled box
    // is a plain grey square. Always true (the box was drawn).
    static bool DrawCheckBox(platform::Graphics &g, const QRect &rect, bool highlighted, int state, bool enabled,
                             bool pressed);
    // A header item's face; items that do not start at 0 leave a one-pixel gap at their left.
    static void OnDrawHeaderCtrlBorder(platform::Graphics &g, const QRect &rect, bool pressed, bool highlighted);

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

    static constexpr QRgb kMenuFill = 0xFF2B2B2B;         // RGB(43,43,43)
    static constexpr QRgb kMenuBorderOuter = 0xFF767676;  // RGB(118,118,118)
    static constexpr QRgb kDividerCore = 0xFF212121;      // RGB(33,33,33)
    static constexpr QRgb kSeparator = 0xFF1E1E1E;        // RGB(30,30,30)
    static constexpr QRgb kCheckBoxFace = 0xFF0D0D0D;     // RGB(13,13,13)
    static constexpr QRgb kCheckBoxMark = 0xFFE6E6E6;     // RGB(230,230,230)
    static constexpr QRgb kCheckBoxDisabled = 0xFF525252; // RGB(82,82,82)

    // --- QStyle ---------------------------------------------------------------------------------
    QPalette standardPalette() const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    // Disabled texts are drawn once, in the grey of the palette: the etched copy in the light
    // colour read as a doubled ghost on the dark surfaces.
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
