#pragma once

// Qt
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
// std
#include <array>
#include <cstdint>
#include <vector>
// Local
#include "platform/rect.h"

// Where the lines of the four corner blocks of a cell go when they share the cell with its fixed
// marks (orientation markers, key-image marks, close button) and its scale bar: pure functions
// of sizes and rectangles (client pixels), so that the cell only measures and draws.
//
// A corner keeps its lines in list order, stacked from its edge (below the key-image marks in
// the top right) as its position code says. Where they do not all fit, lines are left out by one
// reading order, the same for every modality and every cell size, whatever corner a layout puts
// a line in:
//   1. what says whose image this is and how it is shown: the patient's name and ID, the image
//      number, the window (its level and width together) and the zoom;
//   2. the rest of the patient, the study and the series, and what the view does to the image
//      (mirrored, filtered);
//   3. the acquisition, each value with its label;
//   4. the institution, the station and the equipment, and values without a label;
//   5. blank lines.
// Lines that mean nothing apart (the window's level and width, repetition and echo time, tube
// voltage and its current-time product) are shown together or not at all. The scale bar gives
// way to the first of these: it is shorter, or left out, where the full bar would take their
// room. A text already shown in the cell is not written again. What is left out is still in
// the tag dialog.
namespace celltext {

enum Rank { kKeep = 0, kStudy = 1, kAcquisition = 2, kLast = 3, kBlank = 4 };

// The rank of a corner line in that order (lower shows first). `labelled`: the line carries the
// name or abbreviation of its attribute; `blank`: the line shows nothing.
int LineRank(std::uint32_t tag, bool labelled, bool blank);

// The lines a line means nothing without: the same non-zero number for each of them, 0 for a
// line that reads on its own.
int LineGroup(std::uint32_t tag);

// The box a text of `extent` takes when drawn at `at` with a text anchor (platform::TextAlignFlag),
// its outline included.
QRect TextBox(QPoint at, unsigned align, QSize extent);

struct Line {
    QSize extent;        // measured; a histogram takes its box's size
    int rank = 0;
    bool atLeft = false; // drawn at the left edge whatever the corner (a histogram)
    std::uint32_t tag = 0;
    QString text;        // as drawn: a text shown once in the cell is not shown again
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

struct Layout {
    std::array<std::vector<Shown>, 4> lines; // each corner's lines shown, in list order
    int bar = -1;                            // the scale bar's way taken, -1 for none
};

// The lines each corner shows, in list order. `area`: the text area; `fixed`: the boxes no line
// may cross; `side`: mammography side (1 right, 2 left); `closeWidth`: the close button's width,
// which the first line of codes 2 and 4 ends left of. `bar`: the ways the scale bar can be
// drawn, the one to prefer first, each as the boxes it takes (its strokes and its text): the
// first of them that lies in the area clear of the fixed boxes and of the lines that read first
// is taken, and the other lines keep off it.
Layout LayoutCorners(const platform::Rect &area, const std::array<Corner, 4> &corners, const std::vector<QRect> &fixed,
                     int side, int closeWidth, const std::vector<std::vector<QRect>> &bar = {});

// Whether `a` shows more of what reads first than `b`: more lines of the best rank, or as many
// and more of the next, and so on.
bool ShowsMore(const std::array<Corner, 4> &corners, const std::array<std::vector<Shown>, 4> &a,
               const std::array<std::vector<Shown>, 4> &b);

} // namespace celltext
