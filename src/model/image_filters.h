#pragma once

// std
#include <cstdint>

// The image filters of the viewer's Filter menu, by the instance's filter codes. They work on
// the displayed image as it is shown: the 8-bit samples after window/level, so the filter's
// strength follows what the user sees.
//
//   0  Embossed               3 x 3 relief [-1 -1 0; -1 0 1; 0 1 1] around mid-grey 128
//   10 Sharpened              3 x 3 [0 -1 0; -1 5 -1; 0 -1 0]
//   11 Sharpened (Edge)       3 x 3 [-1 -1 -1; -1 9 -1; -1 -1 -1]
//   20 Softened               3 x 3 [1 2 1; 2 4 2; 1 2 1] / 16, rounded
//   30 Noise Removed (M)      5 x 5 median (medium)
//   31 Noise Removed (W)      3 x 3 median (weak)
//   32 Noise Removed (S)      5 x 5 median, then softened (strong)
//
// Results are clamped to 0..255. Pixels at the edges take their nearest neighbours for the
// samples outside the image. Colour pixels are filtered per channel; a fourth byte stays.
namespace imagefilter {

// The codes above.
bool IsKnown(int code);

// Filters the buffer in place: width x height pixels of `channels` bytes (1, 3 or 4), rows
// rowBytes apart. Rows are shared out over the kernel threads; the result does not depend on
// how. Returns 1, or 0 (buffer untouched) for an unknown code or bad arguments.
int Apply(int code, uint8_t *buffer, int width, int height, int rowBytes, int channels);

} // namespace imagefilter
