#pragma once

// std
#include <cstddef>
#include <string_view>

// Which picture (a file of ":/pictures", see command_pictures.h) each image index of the
// program's strips stands for. An index missing from its table holds no picture.
//
// The viewer's set of 197 serves its ribbon categories, its panel icons, the quick-access
// toolbar and the real-size toolbar alike (and the study toolbar but for its own four), so that a
// command the user puts on a toolbar keeps its ribbon picture. Some indices are fixed by the
// commands' definitions (0 Exit, 22 Distance, 96 Cobb Angle, 41 to 44 the real-size toolbar's, ...);
// the others are this program's choice and may be given to new commands, never taken from one
// (saved toolbars keep them).
namespace picture_tables {

struct Entry {
    int index;
    const char *file;
};

inline constexpr int kViewerSetSize = 197;

inline constexpr Entry kViewerSet[] = {
    {0, "exit"},
    {1, "study-list"},
    {2, "selector"},
    {3, "select-all"},
    {4, "reset"},
    {5, "reset-all"},
    {6, "window-level"},
    {7, "invert"},
    {8, "fit"},
    {9, "pixel-equivalent"},
    {10, "roi-window-level"},
    {11, "zoom-factor"},
    {12, "delete-all"},
    {13, "zoom"},
    {14, "pan"},
    {15, "magnifying-glass"},
    {16, "delete-selected"},
    {17, "rotate-ccw"},
    {18, "rotate-cw"},
    {19, "mirror"},
    {20, "flip"},
    {21, "arrow"},
    {22, "distance"},
    {23, "rectangle-roi"},
    {24, "ellipse-roi"},
    {25, "angle"},
    {26, "calibration-circle"},
    {27, "text"},
    {28, "mark"},
    {29, "hide-annotation"},
    {30, "delete"},
    {31, "filter-clear"},
    {32, "dicom-header"},
    {33, "dicom-file"},
    {34, "open"},
    {35, "layout"},
    {36, "magnifier"},
    {37, "free-rotate"},
    {38, "filter"},
    {39, "extended-distance"},
    {40, "calibration"},
    {41, "previous-image"},
    {42, "next-image"},
    {43, "fit-to-screen"},
    {44, "restore-window"},
    {47, "sharpen"},
    {48, "sharpen-edge"},
    {49, "soften"},
    {50, "emboss"},
    {51, "denoise-m"},
    {52, "denoise-w"},
    {53, "denoise-s"},
    {54, "roi-wl-rectangle"},
    {55, "roi-wl-ellipse"},
    {56, "roi-wl-polygon"},
    {57, "roi-wl-free"},
    {58, "clock-face"},
    {59, "angle-horizontal-orthogonal"},
    {60, "angle-vertical-orthogonal"},
    {61, "cobb-angle-3"},
    {62, "cobb-angle-5"},
    {63, "cobb-angle-8"},
    {64, "line-horizontal"},
    {65, "line-vertical"},
    {66, "line-extended"},
    {67, "line-conjunctive"},
    {68, "roi-grid-line"},
    {69, "cross-angle"},
    {70, "cross-angle-3"},
    {71, "cross-angle-5"},
    {72, "cross-angle-free"},
    {73, "axis-angle"},
    {74, "axis-angle-3"},
    {75, "circle-roi"},
    {76, "axis-angle-5"},
    {77, "middle-angle"},
    {78, "vertical-discrepancy"},
    {79, "horizontal-level"},
    {80, "vertical-level"},
    {81, "ratio-4-points"},
    {82, "ratio-3-points"},
    {83, "ct-ratio"},
    {84, "spine-analysis"},
    {85, "georges-line"},
    {86, "georges-line-label"},
    {87, "vertebral-line"},
    {88, "cervical-curve"},
    {89, "lumbar-curve"},
    {90, "sagittal-alignment"},
    {91, "pelvic-parameters"},
    {92, "spondylolisthesis"},
    {93, "circumscale"},
    {94, "cephalometer"},
    {95, "relatoscope"},
    {96, "cobb-angle"},
    {97, "vertex-square"},
    {98, "spine-label"},
    {99, "acetabular-angle"},
    {100, "pelvis-analysis"},
    {101, "center-edge-angle"},
    {102, "leg-length"},
    {103, "femoral-symmetry"},
    {104, "head-shaft-angle"},
    {105, "iliac-angle"},
    {106, "tangential-angle"},
    {107, "high-tibial-osteotomy"},
    {108, "metaphyseal-diaphyseal-angle"},
    {109, "limb-deformity"},
    {110, "podiatry"},
    {111, "tibial-sesamoid"},
    {112, "hallux-valgus"},
    {113, "hallux-valgus-interphalangeus"},
    {114, "intermetatarsal"},
    {115, "distal-metatarsal-articular"},
    {116, "proximal-metatarsal-articular"},
    {117, "tplo"},
    {118, "tta"},
    {119, "norberg-angle"},
    {120, "percent-coverage"},
    {121, "distraction-index"},
    {122, "vertebral-heart-score"},
    {123, "fragment-line"},
    {124, "fragment-ellipse"},
    {125, "fragment-polygon"},
    {126, "free-line"},
    {127, "curve-line"},
    {128, "shutter-rectangle"},
    {129, "shutter-ellipse"},
    {130, "shutter-polygon"},
    {131, "shutter-free"},
    {132, "fragment-free"},
    {133, "fragment-lasso"},
    {134, "save-template"},
    {135, "apply-template"},
    {136, "template-norberg"},
    {137, "template-percent-coverage"},
    {138, "template-heart-score"},
    {139, "template-tta"},
    {140, "template-tplo"},
    {141, "line"},
    {142, "grid"},
};

// The study toolbar's set: the viewer's set, so that a command the user adds keeps its picture,
// with its own four filter and apply buttons at 41, 42, 45 and 46 (the viewer's set leaves 45 and
// 46 free, and its 41 and 42 belong to the real-size toolbar's image steps).
inline constexpr Entry kStudyToolbarOwn[] = {
    {41, "selected-images-only"},
    {42, "key-images-only"},
    {45, "apply-to-series"},
    {46, "apply-to-selected"},
};

// The study window's small strips of 10: the cine toolbar's steps and the study manager's.
inline constexpr Entry kCineToolbarSet[] = {
    {0, "previous-frame"}, {1, "play"}, {2, "stop"}, {3, "next-frame"}, {4, "first-frame"}, {5, "last-frame"},
};
inline constexpr Entry kManagerToolbarSet[] = {
    {2, "previous-study"},
    {3, "next-study"},
    {4, "close-all-studies"},
};

// The viewer's tab-row strip (2 images) and status-bar group strip (10 images).
inline constexpr Entry kViewerTabSet[] = {{1, "presets"}};
inline constexpr Entry kViewerStatusSet[] = {{3, "thumbnail"}};

// The study list's strips of 12: C the category's own, A and B panel icons only.
inline constexpr Entry kStudyListSetC[] = {
    {0, "exit"},       {1, "viewer-window"}, {2, "presets"},       {3, "search"},
    {4, "open-study"}, {9, "calendar"},      {10, "clear-search"}, {11, "reset-search"},
};
inline constexpr Entry kStudyListSetA[] = {{0, "exit"}};
inline constexpr Entry kStudyListSetB[] = {{3, "search"}};
inline constexpr Entry kStudyListTabSet[] = {{1, "presets"}};

// The index of a picture of the viewer's set, at compile time: a name that the set lacks does
// not compile.
consteval int ViewerImage(std::string_view file)
{
    for (const Entry &entry : kViewerSet)
        if (file == entry.file)
            return entry.index;
    throw "no picture of that name in the viewer's set";
}

// The file of index in a table; nullptr when the table has none there.
template<std::size_t N> constexpr const char *FileAt(const Entry (&table)[N], int index)
{
    for (const Entry &entry : table)
        if (entry.index == index)
            return entry.file;
    return nullptr;
}

} // namespace picture_tables
