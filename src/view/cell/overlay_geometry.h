#pragma once

// Qt
#include <QLine>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QRectF>
// std
#include <array>
#include <cstdint>
#include <vector>
// Local
#include "platform/rect.h"

// Where the overlays of an image cell go: pure functions of the cell's rectangles (client
// pixels) and values, so that the drawing code only draws and the tests need no window.
namespace overlay {

// --- scale bar ---
struct ScaleBarInput {
    platform::Rect reference; // image area on screen, else the output image rect
    bool onImage = true;      // drawn over the image on screen (false: output geometry)
    int shift = 0;            // shadow passes move 1 or 2 pixels outward and down
    float deviceFactor = 1;   // max(device width, height) / 1100, for output geometry
    bool leftSide = false;    // mammography image of the right side: the bar stands left
    double zoomPercent = 100; // displayed size of one image pixel, in percent
    double spacing = 0;       // mm per image pixel along the bar
    int maxCentimetres = 0;   // a shorter bar, centred where the full one would be; 0: the full
    int offset = 0;           // pixels the bar stands lower (higher where negative) than centred
};
struct ScaleBar {
    bool drawn = false;
    int x = 0;          // the spine's column
    int y0 = 0, y1 = 0; // its ends
    double step = 0;    // pixels per centimetre (1 at least)
    int centimetres = 0;
    std::vector<QLine> majorTicks; // from the inner end to one pixel past the spine
    std::vector<QLine> halfTicks;
    QLine spine;
    platform::Rect box; // extent of the ticks, for the orientation label beside it
};
// Nothing drawn without a positive spacing or an empty reference.
ScaleBar scaleBar(const ScaleBarInput &in);
// The box the bar's strokes take (spine and ticks), empty for a bar not drawn.
QRect scaleBarStrokes(const ScaleBar &bar);
// Top-left of the "%d cm" label of the given width, `gap` pixels under the bar's lower end.
inline constexpr int kScaleLabelGap = 10;
QPoint scaleBarLabel(const ScaleBarInput &in, const ScaleBar &bar, int labelWidth, int gap = kScaleLabelGap);
// Top-left of the label of the given size beside the bar's lower end, on the inner side of its
// ticks, its foot level with the last tick, or `lowered` pixels lower (at most its height, its
// top then level with the last tick): where it goes when the room below the bar is needed for
// the corner's lines.
QPoint scaleBarLabelBeside(const ScaleBarInput &in, const ScaleBar &bar, QSize label, int lowered = 0);

// --- magnifier ---
struct Lens {
    QPoint centre;         // clamped into the image area (one pixel outside left/top allowed)
    platform::Rect lens;   // client pixels, L x L
    // The whole image pixels (image frame, bottom-up, lower row bound in top) that hold the
    // screen square about the centre, and the client rectangle they are drawn on: it covers the
    // lens and reaches past it by the parts of the edge pixels the square leaves out, so that
    // the lens shows what lies under the pointer wherever the pan put the pixel edges.
    platform::Rect source;
    platform::Rect sourceOn;
    int side = 0; // L
};
// The lens over an image shown as imageRect on imageScreenRect (the cell's mapping, which a pan
// of part of a pixel takes past the image area). False for a factor of 0, an empty area or an
// empty mapping.
bool magnifierLens(const platform::Rect &imageArea, const platform::Rect &imageScreenRect,
                   const platform::Rect &imageRect, QPoint centre, double factor, Lens *out);

// --- hover buttons (content drag, backward, forward) ---
std::array<QRectF, 3> hoverButtonRects(const platform::Rect &imageArea);

// --- drop insertion mark of a print cell ---
struct DropMark {
    float penWidth = 4.5f;
    std::array<QLineF, 4> lines; // shaft, two barbs, bar
};
DropMark dropInsertMark(const platform::Rect &contentRect, int cursorY, bool before);

// --- notice of a non-image object ---
struct ObjectNotice {
    QRectF symbol;    // s x s
    QRectF shortName; // the kind's short name, inside the symbol
    float fontSize = 0;
    QRectF longName; // right of the symbol (viewer cells)
    QRectF hint;     // below the block
};
ObjectNotice objectNotice(const platform::Rect &imageArea, bool thumbnail, double zoom);

// --- calibration note band above the image ---
QRect calibrationNoteRect(const platform::Rect &imageArea, QSize text);

// --- histogram ---
struct HistogramPlot {
    bool drawn = false;
    QPolygon outline;          // one point per column, first and last on the base line
    QRect belowLow, aboveHigh; // white parts of the window strip (may be empty)
    QRect window;              // green part
    QRect strip;               // the whole strip's outline
};
HistogramPlot histogramPlot(const QRect &box, const std::vector<std::uint32_t> &counts, int bitsStored, float low,
                            float high);

// --- corner texts ---
// Position code 0..5 (left top, left bottom, right top, right bottom, top centre, bottom
// centre) of line i of n with height h; k: bottom of the key-image marks (code 2 and 4),
// side: mammography side (1 right, 2 left), closeWidth: the close button's width for the
// first line of codes 2 and 4 (0 without one). align: platform::TextAlignFlag values.
struct TextPlace {
    QPoint at;
    unsigned align = 0;
};
TextPlace cornerTextPlace(int code, const platform::Rect &r, int i, int n, int h, int k, int side, int closeWidth);

// --- 3-D cursor marks: four strokes of length g out of the middles of the rect's edges ---
std::array<QLineF, 4> markStrokes(const QRectF &m, float g);

// --- orientation ops of cross points and lines (0 mirror, 1 flip, 2 turn right, 3 turn left) ---
// W and H: size of the displayed image (after every op of the state). Form F maps the frame
// before an op to the frame after it: a turn right takes (x, y) to (y, H - x), a turn left to
// (W - y, x). Form R, which the reverse sequences use, has the sizes of the turns exchanged:
// (y, W - x) and (H - y, x). The reverse sequence of a state with form R undoes its forward
// sequence with form F exactly (also for non-square images and fractional points).
QPointF applyOpF(QPointF p, int op, int width, int height);
QPointF applyOpR(QPointF p, int op, int width, int height);
// The ops that take the stored image to orientation state 1..8, in order; empty for 1 and
// any other value.
std::vector<int> forwardOps(unsigned state);
// The ops that take the displayed image back to the stored one, in order.
std::vector<int> reverseOps(unsigned state);

} // namespace overlay
