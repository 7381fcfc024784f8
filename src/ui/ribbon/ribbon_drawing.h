#pragma once

// std
#include <functional>
// Qt
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace platform {
class Graphics;
struct Font;
} // namespace platform

// The flat dark drawing of the ribbon, its elements and the status bar, on the toolkit's surface.
// Free functions without state; rects are in the surface's coordinates, right and bottom edges
// outside (QRect(left, top, width, height)).
namespace ribbon_draw {

// Colours of the ribbon's own parts.
inline constexpr QRgb kCaption = 0xFF000000;          // replaced caption
inline constexpr QRgb kTabRow = 0xFF212121;           // RGB(33,33,33) behind the tabs
inline constexpr QRgb kCategoryFace = 0xFF333333;     // RGB(51,51,51) the active category, active tab
inline constexpr QRgb kTabHot = 0xFF424242;           // RGB(66,66,66) a tab under the mouse
inline constexpr QRgb kTabBorder = 0xFF595959;        // RGB(89,89,89)
inline constexpr QRgb kPanelStrip = 0xFF555555;       // the strip that ends a panel
inline constexpr QRgb kButtonHot = 0xFF616161;        // RGB(97,97,97)
inline constexpr QRgb kButtonChecked = 0xFF7F7F7F;    // RGB(127,127,127)
inline constexpr QRgb kButtonDisabled = 0xFF353535;   // RGB(53,53,53)
inline constexpr QRgb kEditFace = 0xFF1E1E1E;         // edit boxes
inline constexpr QRgb kEditHot = 0xFFFFFFFF;          // an edit box under the mouse or focused
inline constexpr QRgb kEditBorder = 0xFF767676;       // RGB(118,118,118)
inline constexpr QRgb kStatusBar = 0xFF212121;        // RGB(33,33,33)
inline constexpr QRgb kSeparator = 0xFF1E1E1E;        // RGB(30,30,30)
inline constexpr QRgb kProgressFace = 0xFF454545;     // RGB(69,69,69)
inline constexpr QRgb kProgressChunk = 0xFF2E2E2E;    // RGB(46,46,46)
inline constexpr QRgb kSliderChannel = 0xFF404040;    // RGB(64,64,64)
inline constexpr QRgb kKeyTipFace = 0xFFF0F0F0;
inline constexpr QRgb kKeyTipBorder = 0xFF767676;
inline constexpr QRgb kActiveText = 0xFFFFFFFF;       // clrBarText
inline constexpr QRgb kInactiveText = 0xFF767676;     // clrInactiveCaptionText RGB(118,118,118)
inline constexpr QRgb kDisabledText = 0xFF8C8C8C;

// A category tab: which face it shows and the colour of its text.
struct TabState {
    bool active = false;        // its category is the active one
    bool elementsShown = true;  // the ribbon is not minimised
    bool droppedDown = false;   // its category shows as a popup of a minimised ribbon
    bool pressed = false;
    bool highlighted = false;
    bool focused = false;
    int truncationRatio = 0;    // 0 ... 100: how much the tabs had to shrink
};
// 0 plain, 1 hot, 2 pressed, 3 active, 4 active and hot.
int TabImageIndex(const TabState &state);
// clrBarText for an active or highlighted tab, else clrInactiveCaptionText.
QColor TabTextColor(const TabState &state);
// The separator's alpha along the right edge of a shrunk tab (0 when the tabs did not shrink).
int TabSeparatorAlpha(int truncationRatio);
// Fills the tab (grown one pixel down, and left when shrunk), draws the separator, and returns
// the text colour.
QColor DrawCategoryTab(platform::Graphics &g, const QRect &rect, const TabState &state);

// The strip at a panel's right edge: w wide around the edge, four pixels shorter at each end.
QRect PanelStripRect(const QRect &panel, int stripWidth = 2);
void DrawPanelStrip(platform::Graphics &g, const QRect &panel);

// The button that stands for a collapsed panel: where its image, text and arrow go.
struct DefaultPanelButtonGeometry {
    QRect image;
    QRect text;     // empty when the button has no text or the category no small image size
    QRect arrow;
};
DefaultPanelButtonGeometry DefaultPanelButtonLayout(const QRect &button, QSize image, bool hasText, int smallImageHeight,
                                                   int textHeight, int arrowSize = 7);

// A ribbon button's face: hot, checked (and pressed) or disabled fills inside a one-pixel inset;
// nothing for a normal button.
void FillButtonFace(platform::Graphics &g, const QRect &rect, bool highlighted, bool pressed, bool checked,
                    bool disabled);
// The small down arrow of drop-down buttons, centred in rect.
void DrawDropArrow(platform::Graphics &g, const QRect &rect, const QColor &color);
// A check box square as every check box of the toolkit draws it
// (CMyVisualManagerWindows7Ex::DrawCheckBox): dark when enabled with a tick when checked (not
// while pressed), grey and markless when disabled.
void DrawCheckBox(platform::Graphics &g, const QRect &rect, bool checked, bool pressed, bool enabled);

// The caption a ribbon replaces: black, with a one-pixel line along the top in the highlight
// colour (active) or frame colour (inactive).
void DrawCaption(platform::Graphics &g, const QRect &caption, bool active);

// Slider parts.
void DrawSliderChannel(platform::Graphics &g, const QRect &channel);
QColor SliderThumbColor(bool highlighted, bool pressed, bool disabled);
void DrawSliderThumb(platform::Graphics &g, const QRect &thumb, bool highlighted, bool pressed, bool disabled);

// The progress bar: the face, less 2 pixels at top and bottom, and the chunk. In infinite mode the
// block slides from fully left of the bar (at the minimum) to fully right (at the maximum).
int InfiniteBlockOffset(int width, int position, int minimum, int maximum);
void DrawProgressBar(platform::Graphics &g, const QRect &bar, const QRect &chunk, bool infinite, int position,
                     int minimum, int maximum);

// A key tip: a small light box with the keys in dark text, its top-left at topLeft.
QRect KeyTipRect(QPoint anchorTopCentre, QSize textSize);
void DrawKeyTip(platform::Graphics &g, const QRect &rect, const QString &keys, const platform::Font &font,
                bool disabled);

// An image strip for the ribbon's image lists: `count` square pictures of `size` pixels side by
// side on transparency, antialiased, each drawn by `draw` (painter, index) with its origin at the
// picture's top-left corner.
QImage PaintImageStrip(int count, int size, const std::function<void(QPainter &, int)> &draw);

} // namespace ribbon_draw
