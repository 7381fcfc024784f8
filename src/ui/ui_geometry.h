#pragma once

// Qt
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>
// std
#include <array>
#include <optional>
#include <vector>
// Local
#include "platform/rect.h"

// The arithmetic of the toolkit's windows, free of widgets: every input is a parameter. Rects
// have right and bottom edges outside (platform::Rect); coordinates are those of the window
// named in each comment (client or screen).

// --- Captions -----------------------------------------------------------------------------

// Height of a caption window's bar for a bold title of the given text height: 22, grown by twice
// what the text passes 22 by.
int CaptionHeightForText(int boldTextHeight);
// The bar of a caption window: the client rect less the side margins, from the top margin down to
// the caption height (the top margin is part of that height).
platform::Rect CaptionBarRect(const platform::Rect &client, int marginX, int marginY, int captionHeight);
// Top-left of a caption window's close button of the given size, in client coordinates.
QPoint CaptionCloseButtonPos(const platform::Rect &client, const platform::Rect &caption, QSize button, int marginX,
                             int marginY);
// Caption height of flat dialogs for a system caption height: one more than it above 20, else 22.
int FlatCaptionHeight(int cyCaption);

// The minimise, maximise/restore and close buttons of an own-drawn caption, right-aligned in it.
struct CaptionButtonLayout {
    std::array<platform::Rect, 3> rects; // minimise, maximise/restore, close; empty when absent
    int maximizeCommand = 0;             // SC_RESTORE when zoomed, else SC_MAXIMIZE
    int left = 0;                        // the left edge of the leftmost button shown
};
// Square buttons of buttonSize, at most the caption height less 2, centred vertically; a button
// whose window lacks its box style is left out without a gap.
CaptionButtonLayout LayoutCaptionButtons(const platform::Rect &caption, int buttonSize, bool minimizeBox,
                                         bool maximizeBox, bool zoomed);
// Where a flat dialog's title goes: the caption less a third of its height at the left, ending 2
// pixels before the leftmost button.
platform::Rect FlatCaptionTextRect(const platform::Rect &caption, int buttonsLeft);

// --- Hit testing --------------------------------------------------------------------------

// A frameless window that moves by its caption and sizes by its edges (screen coordinates).
struct FrameHitTest {
    platform::Rect window;
    int border = 4;                      // thickness of the sizing edges
    QSize corner {16, 16};               // size of the sizing corners
    bool captionShown = true;            // without a caption every point inside is client area
    int captionHeight = 0;               // the caption band: window inset by `border` at left, top and
                                         // right, this high
    std::vector<platform::Rect> buttons; // caption buttons: client area, so they get the mouse
    bool captionOnly = false;            // answer HTCAPTION for the whole band, buttons included
    bool resizable = true;
    bool zoomed = false; // a zoomed window does not size: sizing answers become HTNOWHERE
};
// One of the HT* codes of window_codes.h.
int HitTestFrame(const FrameHitTest &frame, QPoint screen);

// --- Message boxes ------------------------------------------------------------------------

// 1 plus the number of line feeds, so a message that begins with a line feed counts that line.
int MessageLineCount(const QString &text);
// The box for a message measured as one line of textWidth and lineCount lines of lineHeight:
// width 1.5 times the text (1.2 times past 200 pixels), at least 200 (300 for three buttons);
// height three captions and twice the text, at least 135.
QSize MessageBoxSize(int textWidth, int lineHeight, int lineCount, int buttonCount, int captionHeight);
// Buttons right-aligned with 5-pixel gaps and margin, a caption high, in the bottom band.
std::vector<platform::Rect> MessageBoxButtonRects(QSize client, int buttonCount, int captionHeight);
// Right end of the step line across area for step (0-based) of count; the last step reaches
// area's right edge.
int StepLineEnd(const platform::Rect &area, int step, int count);

// --- Notice -------------------------------------------------------------------------------

// Twice the measured text and 42 pixels per 12 pixels of font.
QSize NoticeBoxSize(double measuredTextWidth, float fontSize);
// Step `step` of `steps` of the slide: centred on the owner, below its centre by the steps left.
QPoint NoticeBoxPos(const platform::Rect &owner, QSize box, int step, int steps);
// How far below its place the box stands at step `step` of `steps`: the steps left, each a
// `steps`th of its height (integer), 0 at the last.
int NoticeSlide(QSize box, int step, int steps);
// Where a notice box stands on the owner (screen pixels) so as to hide least of keepOff: of
// the places centred across the owner, at its middle and in half box heights below and above
// it out to its edges, then the same at its left and at its right, the first that covers the
// least area of keepOff. The owner's centre when nothing is kept off.
QPoint NoticeBoxPlace(const platform::Rect &owner, QSize box, const std::vector<QRect> &keepOff);
// 240 spread over the steps (integer steps), at most 240.
int NoticeAlpha(int step, int steps);

// --- Top-level window ---------------------------------------------------------------------

// The window region of a window whose client area is shared with child windows: the client
// rect less, for every child, what lies above and below it within its left and right edges.
QRegion WindowRegionOf(const platform::Rect &client, const std::vector<platform::Rect> &children);

// --- Tooltips -----------------------------------------------------------------------------

struct ToolTipPlacement {
    QPoint pos;
    bool moved = false; // the window must move (not only take its size)
};
// Where a tooltip of `size` goes: from `start` (its current top-left, or the explicit location),
// above the cursor when it would pass the work area's bottom (for a ribbon element with an
// explicit location: above the ribbon's top), shifted left when it would pass the right edge.
ToolTipPlacement PlaceToolTip(QPoint start, QSize size, QPoint cursor, int cursorHeight, const platform::Rect &workArea,
                              bool explicitLocation, std::optional<int> ribbonTop = std::nullopt);
