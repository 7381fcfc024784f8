#pragma once

// Qt
#include <QImage>
#include <QPoint>
#include <QRect>
// std
#include <vector>

// A kept layer (premultiplied ARGB32) blended over an image by the runs of its rows that hold
// anything. A figure's layer is mostly transparent (lines across a large box) or one colour over
// large parts (a result panel's box), and Qt's blend reads every pixel of the layer it is given:
// blended by runs, transparent stretches cost nothing, one-colour stretches read no layer
// pixels, and the pixels of the rest lie one after another, read as one stream. The pixels are
// those Qt's SourceOver blend of the whole layer leaves.
namespace platform {

struct LayerRun {
    int y = 0;            // row of the layer
    int x = 0;            // first pixel
    int length = 0;       // pixels
    QRgb colour = 0;      // uniform: every pixel's; else where its pixels start in LayerRuns::pixels
    bool uniform = false; // all one colour
};

struct LayerRuns {
    std::vector<LayerRun> runs; // row by row, left to right
    std::vector<QRgb> pixels;   // those of the runs that are not uniform, in their order
    qint64 bytes() const { return qint64(runs.capacity() * sizeof(LayerRun) + pixels.capacity() * sizeof(QRgb)); }
};

// The runs of a premultiplied ARGB32 layer.
LayerRuns layerRuns(const QImage &layer);

// The layer of `size` its runs were taken from: the same pixels.
QImage layerImage(const LayerRuns &layer, QSize size);

// Blends the layer (its runs) with its top-left pixel at `at` over target (Format_RGB32 or
// Format_ARGB32_Premultiplied, detached), inside `within` only (target pixels).
void blendRuns(QImage &target, const LayerRuns &layer, QPoint at, const QRect &within);

// The code blendRuns runs on this processor: "avx2", "sse2" or "plain" (the path every
// processor runs, the only one where the compiler offers no vector units or ZAVRIX_PLAIN_CPP is set).
const char *blendRunsPath();

} // namespace platform
