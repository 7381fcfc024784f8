#pragma once

// std
#include <array>
#include <optional>
#include <utility>
#include <vector>
// Qt
#include <QPointF>
#include <QString>

// The geometry and the level tables the segmental spine tools share (spine label, spine
// analysis, George's line with label), free of any annotation object. Points are in the image
// frame (bottom-up: a larger y lies higher on the display) unless "screen" is said.
namespace spinegeo {

// --- level tables ---------------------------------------------------------------------------
// Vertebra levels 0..30: 0-7 C1-C8, 8-19 T1-T12, 20-25 L1-L6, 26-30 S1-S5. Disc levels 0..31
// ("C1-C2" ... "C7-T1", "C7-C8", "C8-T1", "T1-T2" ... "L5-S1", "L5-L6", "L6-S1", "S1-S2" ...
// "S4-S5"). A level outside its table has an empty name.
inline constexpr int kLastVertebraLevel = 30;
inline constexpr int kLastDiscLevel = 31;
QString VertebraName(int level);
QString DiscName(int level);
// The level after `level`; -1 for a level outside the table. Without C8 the vertebra C7 is
// followed by T1 and the discs "C7-C8" and "C8-T1" are passed over; with C8 the disc "C7-T1"
// is (it cannot exist beside C8). L6 works the same way on "L5-S1", "L5-L6" and "L6-S1".
// After the last level comes one past it, which has no name.
int NextVertebraLevel(int level, bool includeC8, bool includeL6);
int NextDiscLevel(int level, bool includeC8, bool includeL6);
// The number of named levels from `first` to the end of the spine by these steps; 0 for a
// first level outside the table.
int LevelCount(int first, bool discs, bool includeC8, bool includeL6);

// --- one vertebra by its four corners --------------------------------------------------------
// Left-upper, left-lower, right-upper, right-lower. Upper means a larger y in the image frame
// and a smaller y on the screen.
struct Corners {
    QPointF lu, ll, ru, rl;
};
// A is the corner with the smallest x (the first on ties), B the smallest x of the other three
// (the last on ties); of A and B the upper is left-upper, of the rest the upper is right-upper.
// screen: upper is the smaller y; else the larger.
Corners ClassifyCorners(const std::array<QPointF, 4> &corners, bool screen);
// Screen corners: when the upper edge line crosses the lower edge line inside the figure (the
// corners were classified as a bow tie), the two left corners are exchanged. Parallel edges
// never cross.
Corners RepairCrossedCorners(Corners c);
// Edge selectors: 0 left side (lu, ll), 1 upper edge (lu, ru), 2 right side (ru, rl), 3 lower
// edge (ll, rl).
std::pair<QPointF, QPointF> Edge(const Corners &c, int selector);
// The edges whose Cobb angle a pair of vertebrae shows, by the flip state: upright the upper
// edge of the first and the lower edge of the second.
int AngleEdgeOfFirst(int flipState);
int AngleEdgeOfSecond(int flipState);
// The edges between which the gap of a pair is measured, by the rotate state: upright the
// lower edge of the first and the upper edge of the second.
int GapEdgeOfFirst(int rotateState);
int GapEdgeOfSecond(int rotateState);
// The Cobb angle (0..90) between the angle edges of two vertebrae, taken on the points scaled by
// the spacings when those differ.
double SegmentAngle(const Corners &first, const Corners &second, int flipState, float spacingX, float spacingY);
// The two measured joins of a gap: left (the edges' first points) and right (their second
// points), exchanged in the mirrored (odd) rotate states.
struct Gap {
    std::pair<QPointF, QPointF> left, right;
};
Gap GapJoins(const Corners &first, const Corners &second, int rotateState);
// Whether p lies inside the triangle (both orientations; the edges count as inside).
bool InTriangle(QPointF p, QPointF a, QPointF b, QPointF c);

// --- George's line with label -------------------------------------------------------------
// The level of each line (vertebra labels from a first level 0..30) or of each gap between
// consecutive lines (disc labels, first level above 30 as the first-vertebra choice numbers
// them: 31 + the position in its disc list, with C8 and L6 off). An entry without a value
// gets no label; a value past the table is drawn as an empty name.
std::vector<std::optional<int>> GeorgesVertebraLevels(int first, int lines, bool includeC8, bool includeL6);
std::vector<std::optional<int>> GeorgesDiscLevels(int first, int gaps, bool includeC8, bool includeL6);

} // namespace spinegeo
