#pragma once

// Qt
#include <QString>

// Placement of an image in patient space (millimetres, patient coordinates: x toward the
// patient's left, y toward the back, z toward the head), from Image Position (Patient) and
// Image Orientation (Patient). All comparisons use kPlaneTolerance.

inline constexpr double kPlaneTolerance = 0.0001;

enum class ImageEdge { Upper, Lower, Left, Right };

// Letters of one edge of the image as stored: the upper and lower edges read the column
// direction, the left and right edges the row direction; one letter per component whose
// magnitude exceeds the tolerance, in the order x, y, z ("RA", "LPH" ...).
QString EdgeLetters(ImageEdge edge, const double rowDirection[3], const double columnDirection[3]);

// Which stored edge appears at the displayed edge for orientation state 1..8; false for any
// other state.
bool StoredEdgeFor(ImageEdge displayed, unsigned int orientationState, ImageEdge *stored);

// "[letters]" of the displayed edge, or empty (no orientation, no letters, unknown state).
// orientation: row direction then column direction.
QString DisplayedEdgeLabel(ImageEdge displayed, unsigned int orientationState, const double orientation[6]);

bool HasOrientation(const double orientation[6]);
bool IsSamePlane(const double a[6], const double b[6]);
bool IsSamePosition(const double a[3], const double b[3]);

// The four corners of the image plane: first transmitted pixel, end of the first row, end
// of the last row, start of the last row. widthMm/heightMm: extent along the row and the
// column direction.
void PlaneCorners(const double position[3], const double orientation[6], double widthMm, double heightMm,
                  double cornerX[4], double cornerY[4], double cornerZ[4]);
