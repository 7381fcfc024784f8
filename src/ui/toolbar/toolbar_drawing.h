#pragma once

// Qt
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
// Local
#include "platform/graphics.h"

// The flat dark drawing of the toolbar family on the toolkit's surface: button interiors, the
// combo box and its drop arrow, separators, the overflow chevron and the rows-by-columns grid.
// Drawing only, no state. Rects are in the surface's coordinates (x, y, width, height).

// Fills of a toolbar button's interior by state.
inline constexpr QRgb kButtonHotFill = 0xFF616161;      // RGB(97,97,97)
inline constexpr QRgb kButtonDisabledFill = 0xFF353535; // RGB(53,53,53)
inline constexpr QRgb kButtonCheckedFill = 0xFF7F7F7F;  // RGB(127,127,127)

struct ButtonInteriorState {
    bool disabled = false;
    bool pressed = false;
    bool highlighted = false;
    bool checked = false;
    bool menuDroppedDown = false;   // a menu button whose menu is open
    bool menuButtonOnPopup = false; // a menu item of a popup menu bar
    bool onPopupMenuBar = false;    // any other button on a popup menu bar
    bool customizeButton = false;
};
// The interior of a button: on a toolbar the rect less one pixel is filled hot, disabled or
// checked (a pressed button under the mouse, and a plain one, get nothing); a menu item is filled
// only when checked, highlighted or pressed.
void FillToolBarButtonInterior(platform::Graphics &g, const QRect &rect, const ButtonInteriorState &state);

// The down-arrow glyph (7 x 4 pixels) centred in rect.
void DrawDownArrowGlyph(platform::Graphics &g, const QRect &rect, const QColor &color);
// A combo box's drop button: a face by state, then the arrow with the rect's bottom raised by 2.
void DrawComboDropButton(platform::Graphics &g, const QRect &rect, bool disabled, bool droppedDown, bool highlighted);
// The arrow of the drop button alone, without a face: what the toolbar's combo boxes draw.
void DrawComboDropArrow(platform::Graphics &g, const QRect &rect, bool disabled);

// A one-pixel separator line in colour (see ToolBarSeparatorLine).
void DrawToolBarSeparator(platform::Graphics &g, const QRect &rect, bool horizontal, const QColor &color);

// The flat combo box of a toolbar button.
struct ComboBoxDrawState {
    QRect combo;      // the box
    QRect dropButton; // its drop button, inside the box at the right
    QString text;     // the selected item's text
    bool disabled = false;
    bool highlighted = false;
    bool droppedDown = false;
    platform::Font font;
};
void DrawToolBarComboBox(platform::Graphics &g, const ComboBoxDrawState &state);
// Where DrawToolBarComboBox writes the text: the box's inside, left of the drop button.
QRect ComboBoxTextRect(const ComboBoxDrawState &state);

// The chevron of a toolbar's overflow button, centred in rect.
void DrawOverflowChevron(platform::Graphics &g, const QRect &rect, const QColor &color);

// The rows-by-columns grid: black, the header "%dx%d" of the block, then every cell framed, the
// cells of the block in yellow two pixels thick, the others in grey.
struct LayoutGridDrawState {
    QRect client;
    int rows = 1;
    int columns = 1;
    int maxRows = 10;
    int maxColumns = 10;
    int textHeight = 0;
    platform::Font headerFont;
};
void DrawLayoutGrid(platform::Graphics &g, const LayoutGridDrawState &state);
inline constexpr QRgb kGridBlockFrame = 0xFFFFFF00; // RGB(255,255,0)
inline constexpr QRgb kGridCellFrame = 0xFF808080;  // RGB(128,128,128)

// The frame of the grid's popup: a line in the system highlight colour and a black line inside.
void DrawLayoutPopupFrame(platform::Graphics &g, const QRect &rect);

// A button image as a disabled button shows it: grey, faded.
QImage DisabledButtonImage(const QImage &image);

// The horizontal text height of the toolkit's regular font: what header bands are sized by.
int ToolkitTextHeight();
