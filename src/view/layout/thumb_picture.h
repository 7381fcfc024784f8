#pragma once

// Qt
#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>

namespace thumbpicture {

// The most samples taken across (and down) the part of the picture one pixel of a reduction
// covers: four a pixel, as many as a smooth scale reads, but spread over all the pixel covers
// instead of around its centre.
constexpr int kSamplesPerAxis = 2;

// An image cell's display picture (Format_Indexed8 shown through `colorTable`, Format_Grayscale8,
// or Format_RGB888) made `size` pixels large, Format_RGB32. A picture at least twice the size
// in both directions is reduced by the mean colour of a grid of up to kSamplesPerAxis squared
// points spread evenly over each pixel's part of it: a thumbnail of a radiograph is 40 times
// smaller, and reading a few points per pixel costs a tiny part of converting and smoothing
// the whole picture as the painter would, while fine detail shows as its mean grey rather
// than as stripes. A smaller picture is scaled with smoothing. A null image for an empty size
// or picture, or a format not listed.
QImage reduce(const QImage &picture, const QList<QRgb> &colorTable, QSize size);

} // namespace thumbpicture
