#pragma once

// Qt
#include <QPoint>
#include <QRect>
#include <QSize>
// std
#include <array>
#include <cstdint>
#include <vector>
// Local
#include "platform/rect.h"

// Where the lines of the four corner blocks of a cell go when they share the cell with its fixed
// marks (orientation markers, scale bar and its text, key-image marks, close button): pure
// functions of sizes and rectangles (client pixels), so that the cell only measures and draws.
//
// A corner keeps its lines in list order, stacked from its edge as its position code says; where
// they do not all fit the room the cell gives them, lines are left out by one reading order, the
// same for every modality: the patient first, then the study, then the window, zoom and image
// number, the acquisition details last, blank lines before anything. What is left out is still
// in the tag dialog.
namespace celltext {

// The rank of a corner line in that order (lower shows first). `blank`: the line shows nothing.
int LineRank(std::uint32_t tag, bool blank);

// The box a text of `extent` takes when drawn at `at` with a text anchor (platform::TextAlignFlag),
// its one-pixel outline included.
QRect TextBox(QPoint at, unsigned align, QSize extent);

struct Line {
    QSize extent;       // measured; a histogram takes its box's size
    int rank = 0;
    bool atLeft = false; // drawn at the left edge whatever the corner (a histogram)
};

struct Corner {
    int code = 0;       // position code 0..5 (left top, left bottom, right top, right bottom,
                        // top centre, bottom centre)
    std::vector<Line> lines;
    int markHeight = 0; // what the key-image marks take above the lines (codes 2 and 4)
};

struct Shown {
    int line = 0;       // index in the corner's list
    QPoint at;          // the text's anchor
    unsigned align = 0;
    QRect box;
};

// The lines each corner shows, in list order. `area`: the text area; `fixed`: the boxes no line
// may cross; `side`: mammography side (1 right, 2 left); `closeWidth`: the close button's width,
// which the first line of codes 2 and 4 ends left of.
std::array<std::vector<Shown>, 4> LayoutCorners(const platform::Rect &area, const std::array<Corner, 4> &corners,
                                                const std::vector<QRect> &fixed, int side, int closeWidth);

// Whether `a` shows more of what reads first than `b`: more lines of the best rank, or as many
// and more of the next, and so on.
bool ShowsMore(const std::array<Corner, 4> &corners, const std::array<std::vector<Shown>, 4> &a,
               const std::array<std::vector<Shown>, 4> &b);

} // namespace celltext
