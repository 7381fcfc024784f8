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
// marks (orientation markers, key-image marks, close button) and its scale bar: pure functions
// of sizes and rectangles (client pixels), so that the cell only measures and draws.
//
// A corner keeps its lines in list order, stacked from its edge (below the key-image marks in
// the top right) as its position code says; a line that would meet a fixed mark (the orientation
// marker halfway down the edge) continues past it, where the lines of the corner across the mark
// would stand. Where they do not all fit, lines are left out by one reading order over the whole
// cell, the same for every modality and every cell size, whatever corner a layout puts a line in:
// a line gives way before any line that reads before it, in its own corner or another one.
//   1. what says whose image this is and how it is shown, in this order: the patient's name, the
//      patient ID, the image number with its series number, the window (its level and width
//      together) and the zoom;
//   2. the rest of the patient, the study and the series, and what the view does to the image
//      (mirrored, filtered);
//   3. the acquisition, each value with its label;
//   4. the institution, the station and the equipment, and values without a label;
//   5. blank lines.
// Lines that mean nothing apart (the window's level and width, the image number and its series
// number, repetition and echo time, tube voltage and its current-time product) are shown together
// or not at all; the window and the image number with its series number are written on one line
// ("L 40 W 400") where their corner has no room for them one below the other. The scale bar gives
// way to the first of these: it is shorter, or left out, where the full bar would take their
// room. An attribute already shown in the cell is not written again; two attributes whose values
// read alike are both shown. What is left out is still in the tag dialog.
namespace celltext {

// The reading order (lower shows first).
enum Rank {
    kName = 0,
    kPatientId = 1,
    kImageNumber = 2, // with its series number
    kWindow = 3,
    kZoom = 4,
    kStudy = 5,
    kAcquisition = 6,
    kLast = 7,
    kBlank = 8,
};
// The ranks a cell gives up last, the scale bar before them: up to this one.
constexpr int kKeep = kZoom;

// The rank of a corner line in that order (lower shows first). `labelled`: the line carries the
// name or abbreviation of its attribute; `blank`: the line shows nothing.
int LineRank(std::uint32_t tag, bool labelled, bool blank);

// The groups of lines that mean nothing apart.
enum Group {
    kAlone = 0,
    kWindowGroup = 1, // level and width
    kRepetitionEcho = 2,
    kTubeExposure = 3, // voltage and current-time product
    kSeriesImage = 4,  // the image number and its series number
};

// The group a line means nothing without (kAlone for a line that reads on its own).
int LineGroup(std::uint32_t tag);

// Whether the lines of a group in one corner may be written on one line, where the corner has
// no room for them one below the other.
bool OnOneLine(int group);

// The box a text of `extent` takes when drawn at `at` with a text anchor (platform::TextAlignFlag),
// its outline included.
QRect TextBox(QPoint at, unsigned align, QSize extent);

struct Line {
    QSize extent;        // measured; a histogram takes its box's size
    int rank = 0;
    bool atLeft = false; // drawn at the left edge whatever the corner (a histogram)
    std::uint32_t tag = 0; // the attribute shown: shown once in the cell

    bool operator==(const Line &) const = default;
};

struct Corner {
    int code = 0;       // position code 0..5 (left top, left bottom, right top, right bottom,
                        // top centre, bottom centre)
    std::vector<Line> lines;
    int markHeight = 0; // what the key-image marks take above the lines (codes 2 and 4)
    int space = 0;      // the width of a blank, between the lines of a group written on one line

    bool operator==(const Corner &) const = default;
};

// A line shown. The lines of a group written on one line are each shown, side by side at one
// height, each anchored at its own left edge.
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
// may cross, which the lines of a corner continue past; `side`: mammography side (1 right,
// 2 left); `closeWidth`: the close button's width, which the first line of codes 2 and 4 ends
// left of. `bar`: the ways the scale bar can be drawn, the one to prefer first, each as the
// boxes it takes (its strokes and its text): the first of them that lies in the area clear of
// the fixed boxes and of the lines that read first is taken, and the other lines keep off it.
Layout LayoutCorners(const platform::Rect &area, const std::array<Corner, 4> &corners, const std::vector<QRect> &fixed,
                     int side, int closeWidth, const std::vector<std::vector<QRect>> &bar = {});

// Whether `a` shows more of what reads first than `b`: more lines of the best rank, or as many
// and more of the next, and so on.
bool ShowsMore(const std::array<Corner, 4> &corners, const std::array<std::vector<Shown>, 4> &a,
               const std::array<std::vector<Shown>, 4> &b);

} // namespace celltext
