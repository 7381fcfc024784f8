#pragma once

// Qt
#include <QImage>
#include <QList>
#include <QRgb>
// std
#include <cstdint>
#include <vector>
// Local
#include "platform/rect.h"

// Copies a rectangle of an 8-bit display buffer (one sample through a 256-entry colour table,
// or three samples R, G, B) onto a 32-bit target, stretched to the destination by the nearest
// source pixel, without smoothing. The source rectangle counts its rows from the bottom of the
// buffer (the cell's image-rect convention) and may reach past the buffer: destination pixels
// that fall outside the buffer, or outside the target, are left as they are.
struct DisplayBufferView {
    const uint8_t *bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per row
    int samples = 1;
    const QList<QRgb> *colorTable = nullptr; // one-sample buffers; null: grey
};

// target: Format_RGB32 or Format_ARGB32(_Premultiplied). Drawing stays inside clip when one
// is given. False when nothing could be drawn.
bool stretchDisplayBuffer(QImage &target, const platform::Rect &destination, const DisplayBufferView &source,
                          const platform::Rect &sourceRect, const platform::Rect *clip = nullptr);

// The rows of the source (counted from its top) that stretchDisplayBuffer reads for the same
// arguments, ascending, each once: the rows a stretch of the buffer shows.
std::vector<int> stretchedRows(const QImage &target, const platform::Rect &destination, int sourceHeight,
                               const platform::Rect &sourceRect, const platform::Rect *clip = nullptr);
