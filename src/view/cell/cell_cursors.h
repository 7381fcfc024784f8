#pragma once

// Qt
#include <QCursor>
#include <QPoint>

// The cursors of the image cell: which one a mode shows, and the pictures themselves (our own
// 32 x 32 drawings). Ids other than the two system cursors are the cursor numbers the tool
// table uses.
namespace cellcursors {

inline constexpr int kArrow = 0;
inline constexpr int kHand = 1;
inline constexpr int kWindowLevel = 326;
inline constexpr int kZoom = 327;
inline constexpr int kOpenHand = 328;
inline constexpr int kClosedHand = 375;
inline constexpr int kMove = 336;
inline constexpr int kCrossSquare = 332;
inline constexpr int kEdit = 339;
inline constexpr int kMagnifier = 340;
inline constexpr int kCrop = 341;
inline constexpr int kCircularArrow = 462;
inline constexpr int kRegion = 463;

// What the choice depends on besides the mode.
struct Query {
    int mode = 0;
    bool leftDown = false;
    bool annotations = false; // annotations shown and an instance attached
    int containerTool = 0;    // the annotation container's current tool
    int selectionCursor = 0;  // the selection's own cursor for tool 2; 0: the cross hair
    float rotationAngle = 0;  // degrees, 0..360
    int current = kArrow;     // kept where the rotation angle lies on a sector boundary
};

int cursorFor(const Query &query);
// The rotation cursor (450..457) for the direction of a rotation drag; current on a boundary.
int rotationCursor(float angle, int current);
// The cursor of an id: a system shape or one of our pictures with its hot spot.
QCursor makeCursor(int id);
QPoint hotSpot(int id);

} // namespace cellcursors
