/*
 * Turns state flags into fills, lines and text on the Graphics surface the caller passes in.
 * Nothing is kept between calls; system colours and the regular font are read from the global data
 * each time. The combo box, its drop button and the overflow chevron all end in the same
 * down-arrow glyph, so a change to that glyph shows in each of them. Separator and grid positions
 * come from the toolbar geometry functions, which keeps painting in step with the hit testing done
 * there.
 */
#include "ui/toolbar/toolbar_drawing.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "platform/text_measurer.h"
#include "ui/my_global_data.h"
#include "ui/toolbar/toolbar_geometry.h"

namespace {

// The glyphs are light: on the dark faces of this look a black arrow would not show.
const QColor kArrowColor(230, 230, 230);

// Takes d pixels off each side, so both dimensions shrink by 2 * d: (0, 0, 20, 20) with d = 1
// becomes (1, 1, 18, 18).
QRect deflated(const QRect &rect, int d)
{
    return rect.adjusted(d, d, -d, -d);
}

} // namespace

void FillToolBarButtonInterior(platform::Graphics &g, const QRect &rect, const ButtonInteriorState &state)
{
    // Menu items follow their own short rules and return before the toolbar ones. A customize
    // button skips this branch even when it is flagged as a menu item.
    if (!state.customizeButton && state.menuButtonOnPopup) {
        if (state.checked) {
            // Checked is tested first, so it wins over the hot and disabled fills. The fill
            // reaches one pixel below rect.
            g.gdiFillRect(rect.adjusted(0, 0, 0, 1), QColor::fromRgb(kButtonCheckedFill));
            return;
        }
        if (state.highlighted || state.pressed)
            g.gdiFillRect(rect, QColor::fromRgb(state.disabled ? kButtonDisabledFill : kButtonHotFill));
        return;
    }
    // Other buttons on a popup menu bar stay bare until the mouse or a press touches them, so
    // checked or disabled alone paints nothing here.
    if (state.onPopupMenuBar && !state.highlighted && !state.pressed)
        return;

    enum class Look { Normal, Disabled, Pressed, Checked, Hot };
    Look look = Look::Normal;
    QRect r = rect;
    // The order of the tests is the priority: disabled beats everything, and pressed counts only
    // while also highlighted. A button held down with the mouse moved off it therefore falls
    // through to checked or normal.
    if (state.disabled)
        look = Look::Disabled;
    else if (state.pressed && state.highlighted)
        look = Look::Pressed;
    else if (state.checked)
        look = Look::Checked;
    else if (state.highlighted) {
        look = Look::Hot;
        // A highlighted button whose menu is open takes the pressed look, so it loses the hot fill
        // while the menu is down.
        if (state.menuDroppedDown) {
            look = Look::Pressed;
            r.setHeight(r.height() - 1);
        }
    }
    r = deflated(r, 1);
    switch (look) {
    case Look::Hot:
        g.gdiFillRect(r, QColor::fromRgb(kButtonHotFill));
        break;
    case Look::Disabled:
        g.gdiFillRect(r, QColor::fromRgb(kButtonDisabledFill));
        break;
    case Look::Checked:
        g.gdiFillRect(r, QColor::fromRgb(kButtonCheckedFill));
        break;
    // These looks paint nothing, so whatever the caller drew under the button stays visible.
    case Look::Normal:
    case Look::Pressed:
        break;
    }
}

void DrawDownArrowGlyph(platform::Graphics &g, const QRect &rect, const QColor &color)
{
    const int width = 7;
    const int height = 4;
    // Integer division centres the glyph: in a 16 x 16 rect at (0, 0) it starts at x = (16 - 7) /
    // 2 = 4 and y = (16 - 4) / 2 = 6.
    const int left = rect.x() + (rect.width() - width) / 2;
    const int top = rect.y() + (rect.height() - height) / 2;
    // Each row starts one pixel further right and is two pixels shorter, giving widths 7, 5, 3 and
    // 1, with the tip at left + 3.
    for (int row = 0; row < height; ++row)
        g.gdiFillRect(QRect(left + row, top + row, width - 2 * row, 1), color);
}

void DrawComboDropButton(platform::Graphics &g, const QRect &rect, bool disabled, bool droppedDown, bool highlighted)
{
    // The first match wins: disabled, then dropped down, then highlighted.
    const QColor face = disabled ? QColor(53, 53, 53)
        : droppedDown            ? QColor(127, 127, 127)
        : highlighted            ? QColor(97, 97, 97)
                                 : QColor(64, 64, 64);
    // The face grows one pixel up, right and down, so a 10 x 10 rect is filled as 11 x 12. The
    // arrow is still placed from the unchanged rect.
    g.gdiFillRect(rect.adjusted(0, -1, 1, 1), face);
    DrawComboDropArrow(g, rect, disabled);
}

void DrawComboDropArrow(platform::Graphics &g, const QRect &rect, bool disabled)
{
    // Cutting two pixels off the bottom moves the centred arrow up by one: in a rect 16 high it
    // starts at row (14 - 4) / 2 = 5 instead of 6.
    DrawDownArrowGlyph(g, rect.adjusted(0, 0, 0, -2), disabled ? GetGlobalData().clrGrayedText : kArrowColor);
}

void DrawToolBarSeparator(platform::Graphics &g, const QRect &rect, bool horizontal, const QColor &color)
{
    g.gdiFillRect(ToolBarSeparatorLine(rect, horizontal), color);
}

void DrawToolBarComboBox(platform::Graphics &g, const ComboBoxDrawState &state)
{
    const CMyGlobalData &look = GetGlobalData();
    const QRect &combo = state.combo;
    const QColor border = state.disabled           ? QColor(64, 64, 64)
        : (state.highlighted || state.droppedDown) ? QColor(128, 128, 128)
                                                   : QColor(82, 82, 82);
    g.gdiRectangle(border, 1, combo);
    const QRect interior = deflated(combo, 2);
    // The disabled fill starts one pixel inside the box, the enabled one two pixels inside. The
    // ring between an enabled box's border and its black interior keeps what was on the surface
    // before.
    if (state.disabled)
        g.gdiFillRect(deflated(combo, 1), look.clrBtnFace);
    else
        g.gdiFillRect(interior, QColor(0, 0, 0));

    // A drop button counts only when it starts more than one pixel right of the box's left edge.
    // ComboBoxTextRect repeats this test, and the two must stay the same or text and arrow would
    // disagree about the space.
    const bool drawDrop = state.dropButton.x() > combo.x() + 1;
    if (drawDrop)
        DrawComboDropArrow(g, state.dropButton, state.disabled);

    if (state.text.isEmpty())
        return;
    g.gdiDrawText(state.text, state.font, look.clrWindowText, ComboBoxTextRect(state),
                  platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix
                      | platform::DtEndEllipsis);
}

QRect ComboBoxTextRect(const ComboBoxDrawState &state)
{
    // For a box (0, 0, 100, 20) with the drop button at x = 84, the inside is (2, 2, 96, 16). Its
    // last column then moves to 83, and the second deflation gives (4, 4, 78, 12).
    QRect textRect = deflated(state.combo, 2);
    if (state.dropButton.x() > state.combo.x() + 1)
        textRect.setRight(state.dropButton.x() - 1);
    return deflated(textRect, 2);
}

void DrawOverflowChevron(platform::Graphics &g, const QRect &rect, const QColor &color)
{
    // Two small ">" side by side, above a down arrow, as overflow buttons show them.
    const int left = rect.x() + (rect.width() - 7) / 2;
    // The 12 rows are five for the chevrons, two empty and five for the band that holds the arrow.
    const int top = rect.y() + (rect.height() - 12) / 2;
    // The two strokes of each ">" start at rows 0 and 4 and step right towards each other, meeting
    // at row 2 when i is 2.
    for (int i = 0; i < 3; ++i) {
        g.gdiFillRect(QRect(left + i, top + i, 2, 1), color);
        g.gdiFillRect(QRect(left + i, top + 4 - i, 2, 1), color);
        g.gdiFillRect(QRect(left + 4 + i, top + i, 2, 1), color);
        g.gdiFillRect(QRect(left + 4 + i, top + 4 - i, 2, 1), color);
    }
    // The arrow is four rows high in a band of five, so it starts exactly at top + 7.
    DrawDownArrowGlyph(g, QRect(rect.x(), top + 7, rect.width(), 5), color);
}

void DrawLayoutGrid(platform::Graphics &g, const LayoutGridDrawState &state)
{
    g.gdiFillRect(state.client, QColor(0, 0, 0));
    g.gdiDrawText(QString::asprintf("%dx%d", state.rows, state.columns), state.headerFont,
                  GetGlobalData().clrCaptionText, LayoutGridHeaderRect(state.client, state.textHeight),
                  platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtEndEllipsis
                      | platform::DtNoPrefix);
    for (int i = 0; i < state.maxRows; ++i) {
        for (int j = 0; j < state.maxColumns; ++j) {
            // LayoutGridCell answers relative to the client's corner, so the cell is moved there.
            // LayoutGridHeaderRect takes the client itself and needs no such shift.
            const QRect cell = LayoutGridCell(i, j, state.textHeight).translated(state.client.topLeft());
            // The chosen block always starts at the top left cell; rows and columns are counts, so
            // the indexes stay below them.
            if (i < state.rows && j < state.columns) {
                g.gdiRectangle(QColor::fromRgb(kGridBlockFrame), 1, cell);
                // The second frame is one pixel larger on each side, which makes the line two
                // thick. Widened cells are 17 wide at a pitch of 18, so neighbours do not overlap.
                g.gdiRectangle(QColor::fromRgb(kGridBlockFrame), 1, cell.adjusted(-1, -1, 1, 1));
            } else {
                g.gdiRectangle(QColor::fromRgb(kGridCellFrame), 1, cell);
            }
        }
    }
}

void DrawLayoutPopupFrame(platform::Graphics &g, const QRect &rect)
{
    // The two lines take two pixels on each side, the same width as ToolBarPopupMenu::kFrame.
    g.gdiRectangle(CMyGlobalData::GetSysColor(COLOR_HIGHLIGHT), 1, rect);
    g.gdiRectangle(QColor(0, 0, 0), 1, deflated(rect, 1));
}

QImage DisabledButtonImage(const QImage &image)
{
    // ARGB32 lets a scan line be read as QRgb values with colour and alpha independent of each
    // other. Writing to out detaches it, so the caller's image is unchanged. A null image has no
    // rows and comes back null.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int grey = qGray(line[x]);
            // Opaque red (255, 0, 0) has the grey value 87 and ends as (87, 87, 87) with alpha 255
            // / 2 = 127. Fully transparent pixels stay transparent.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    return out;
}

int ToolkitTextHeight()
{
    // Line spacing can be fractional and is rounded up, so 15.2 gives 16 and a line of text still
    // fits.
    const platform::FontMetrics fm = platform::QtTextMeasurer::instance().metrics(GetGlobalData().fontRegular.toFont());
    return int(std::ceil(fm.lineSpacing));
}
