#pragma once

// Qt
#include <QString>
// Local
#include "anno/spine/sagittal_geometry.h"

namespace annorecord {
class Reader;
}

// The vertebra outlines the user edited, as the sagittal analysis's record carries them after
// its 15 points: "n|" and then, for each of the n boxes that exist, "k|" and its four corners
// "x|y|" (image frame), each number in the shortest form that reads back to the same double, so
// that the values measured on them come back to the last digit. A record that ends with its
// points has no edited outline; a reader that stops after the points never sees them.
namespace sagittal {

// Empty when no box exists.
QString FormatOutline(const Boxes &boxes);
// The outline from the reader's remaining fields, which it must use up: at least one box,
// indices rising within 0..kBoxCount - 1, every corner a finite number within the reach of an
// image. False, `boxes` untouched, for anything else.
bool ReadOutline(annorecord::Reader &reader, Boxes *boxes);

} // namespace sagittal
