/*
 * Works out how an image lies in patient space: the letters at each displayed edge, whether two
 * planes or positions agree, and where the corners lie. A label takes two steps: the orientation
 * state maps the displayed edge to an edge of the stored image, whose letters are then read from
 * the row or column direction. The functions keep no changing state between calls.
 */
#include "model/plane_geometry.h"

// std
#include <cmath>

namespace {

// Letters for a positive and a negative component along x, y and z, as the edge that the
// direction points away from sees them.
struct EdgeAlphabet
{
    const char *positive[3];
    const char *negative[3];
};

constexpr EdgeAlphabet kTowardStart = {{"R", "A", "F"}, {"L", "P", "H"}};
constexpr EdgeAlphabet kTowardEnd = {{"L", "P", "H"}, {"R", "A", "F"}};

} // namespace

QString EdgeLetters(ImageEdge edge, const double rowDirection[3], const double columnDirection[3])
{
    // The directions run from the left edge to the right and from the upper edge to the lower, so
    // the two ends get opposite letters. A row direction of (1, 0, 0) gives R at the left edge and
    // L at the right.
    const bool upperOrLower = edge == ImageEdge::Upper || edge == ImageEdge::Lower;
    const double *direction = upperOrLower ? columnDirection : rowDirection;
    const EdgeAlphabet &alphabet = edge == ImageEdge::Upper || edge == ImageEdge::Left ? kTowardStart : kTowardEnd;
    QString letters;
    for (int axis = 0; axis < 3; ++axis) {
        if (direction[axis] > kPlaneTolerance)
            letters += QLatin1String(alphabet.positive[axis]);
        else if (direction[axis] < -kPlaneTolerance)
            letters += QLatin1String(alphabet.negative[axis]);
    }
    return letters;
}

// The table rows follow the declaration order of ImageEdge, so reordering the enum breaks the
// lookup. With state 6 the displayed upper edge reads row 0, column 5: the stored right edge.
bool StoredEdgeFor(ImageEdge displayed, unsigned int orientationState, ImageEdge *stored)
{
    using E = ImageEdge;
    // Rows: top, bottom, left, right; columns: orientation states 1..8.
    static constexpr E table[4][8] = {
        {E::Upper, E::Upper, E::Lower, E::Lower, E::Left, E::Right, E::Left, E::Right},
        {E::Lower, E::Lower, E::Upper, E::Upper, E::Right, E::Left, E::Right, E::Left},
        {E::Left, E::Right, E::Left, E::Right, E::Lower, E::Lower, E::Upper, E::Upper},
        {E::Right, E::Left, E::Right, E::Left, E::Upper, E::Upper, E::Lower, E::Lower},
    };
    if (orientationState < 1 || orientationState > 8 || !stored)
        return false;
    *stored = table[static_cast<int>(displayed)][orientationState - 1];
    return true;
}

QString DisplayedEdgeLabel(ImageEdge displayed, unsigned int orientationState, const double orientation[6])
{
    ImageEdge stored;
    if (!HasOrientation(orientation) || !StoredEdgeFor(displayed, orientationState, &stored))
        return QString();
    const QString letters = EdgeLetters(stored, orientation, orientation + 3);
    return letters.isEmpty() ? QString() : QStringLiteral("[%1]").arg(letters);
}

// Compares with zero exactly, without the tolerance; only six zeros mean no orientation.
bool HasOrientation(const double orientation[6])
{
    for (int i = 0; i < 6; ++i) {
        if (orientation[i] != 0)
            return true;
    }
    return false;
}

bool IsSamePlane(const double a[6], const double b[6])
{
    for (int i = 0; i < 6; ++i) {
        if (std::fabs(a[i] - b[i]) > kPlaneTolerance)
            return false;
    }
    return true;
}

bool IsSamePosition(const double a[3], const double b[3])
{
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(a[i] - b[i]) > kPlaneTolerance)
            return false;
    }
    return true;
}

// From the origin, with row (1, 0, 0), column (0, 1, 0), width 200 and height 100, the corners are
// (0, 0, 0), (200, 0, 0), (200, 100, 0) and (0, 100, 0).
void PlaneCorners(const double position[3], const double orientation[6], double widthMm, double heightMm,
                  double cornerX[4], double cornerY[4], double cornerZ[4])
{
    double *corners[3] = {cornerX, cornerY, cornerZ};
    for (int axis = 0; axis < 3; ++axis) {
        const double alongRow = orientation[axis] * widthMm;
        const double alongColumn = orientation[3 + axis] * heightMm;
        corners[axis][0] = position[axis];
        corners[axis][1] = position[axis] + alongRow;
        corners[axis][2] = position[axis] + alongRow + alongColumn;
        corners[axis][3] = position[axis] + alongColumn;
    }
}
