#pragma once

// Qt
#include <QRectF>
// std
#include <cstdint>
#include <utility>
#include <vector>
// Local
#include "platform/rect.h"

// Cuts the visible part of a cell's display buffer out and resamples it to exactly the screen
// pixels it covers, so that it can be copied one to one into the image area.
//
// Rectangles: the placement and the output rect are screen pixels relative to the top-left
// corner of the image area; the source rect is display-buffer pixels with rows counted from
// the top; the blit source rect is in pixels of the output with rows counted from its bottom
// (the image-rect convention of the cell), sized like the image area.
class RegionExtractor
{
public:
    // What the extractor reads of a cell. The buffer is not owned and must stay unchanged
    // (hold the cell's display-buffer lock) while Extract runs.
    struct Source {
        const uint8_t *buffer = nullptr;
        int width = 0;  // W
        int height = 0; // H
        int samples = 1;
        int areaWidth = 0; // image area
        int areaHeight = 0;
        // The part of the image the area shows, in whole image pixels with rows counted from
        // the bottom: the cell's image rect. The plain stretch and the annotations map through
        // it, so the smoothed picture must too, or a click lands up to a pixel away from the
        // pixel seen under it.
        platform::Rect imageRect;
        // The screen rectangle imageRect lies on, relative to the area's top-left corner, where
        // it is not the area itself (a pan that leaves part of an image pixel at the area's
        // edges); empty: the area.
        platform::Rect imageScreenRect;
        int mode = 1; // 1 bilinear, 2 bicubic
    };

    explicit RegionExtractor(const Source &source);

    // 1 when the output, the output rect and the blit source rect are ready; 0 otherwise (an
    // image outside the area, an empty region, a mode that resamples nothing, no memory):
    // draw from the whole buffer then.
    int Extract();

    platform::Rect GetOutputRect() const { return m_outputRect; }
    platform::Rect GetBlitSourceRect() const { return m_blitSourceRect; }
    platform::Rect GetSourceRect() const { return m_sourceRect; }
    QRectF GetPlacement() const { return m_placement; }
    const uint8_t *GetOutputBits() const { return m_output.empty() ? nullptr : m_output.data(); }
    // The output itself, for a caller that keeps it; the extractor holds none afterwards.
    std::vector<uint8_t> TakeOutput() { return std::move(m_output); }
    int GetOutputBytes() const { return m_outputRect.width() * m_source.samples * m_outputRect.height(); }

    // Where the whole zoomed image lies, relative to the image area (32-bit floats, as the
    // one-to-one copy expects). False for a negative image size or an empty image rect.
    static bool PlaceImage(const Source &source, QRectF &placement);
    static platform::Rect ComputeSourceRect(const Source &source, const QRectF &placement);
    static platform::Rect ComputeOutputRect(const Source &source, const QRectF &placement);
    static platform::Rect ComputeBlitSourceRect(const Source &source, const QRectF &placement,
                                                const platform::Rect &outputRect);

private:
    Source m_source;
    std::vector<uint8_t> m_output;
    QRectF m_placement;
    platform::Rect m_blitSourceRect;
    platform::Rect m_sourceRect;
    platform::Rect m_outputRect;
};

// Both resamplers write every byte of the destination (dw x dh x samples, rows packed) from a
// packed source of sw x sh pixels. Pixel 0 samples source pixel 0; the last destination
// pixels repeat the last source pixel. 0 for empty sizes or null buffers, else 1.
int ResampleBilinear(const uint8_t *source, uint8_t *destination, int sw, int sh, int dw, int dh, int samples);
int ResampleBicubic(const uint8_t *source, uint8_t *destination, int sw, int sh, int dw, int dh, int samples,
                    int bspline, double a);

// The cubic kernels over four samples at fraction t, clamped to 0..255 and truncated.
int KeysCubic(const double p[4], double t, double a);
int CubicBSpline(const double p[4], double t);
