#pragma once

// Qt
#include <QImage>
#include <QPointF>
#include <QRectF>

namespace platform {
class Graphics;
} // namespace platform

// Ids of the symbol pictures, as callers and the artwork name them.
inline constexpr int kSymbolDocumentMotion = 539; // black document with motion lines at its left
inline constexpr int kSymbolDocumentHand = 540;   // black document with a pointing hand
inline constexpr int kSymbolDocument = 541;       // black document
inline constexpr int kSymbolLink = 546;           // white chain link
inline constexpr int kSymbolBrokenLink = 547;     // white broken chain link
inline constexpr int kSymbolChevron = 548;        // white chevron pointing right
inline constexpr int kSymbolDocumentLabel = 564;  // light document with a band: an object that is no image
inline constexpr int kSymbolLayerStack = 572;     // three stacked red layers

// The centre of a rectangle.
QPointF GetRectCenter(const QRectF &rect);

// Draws the small pictures that cells and thumbnails show over images. Each picture is drawn
// scaled by the larger of the two ratios of the rectangle to the picture's own size, times the
// symbol's factor, centred in the rectangle (so it may overflow the rectangle's shorter side),
// with high-quality interpolation; below 100 % opacity the whole rectangle is then veiled with
// black. The pictures are loaded once into a process-wide cache. User-interface thread only.
class CSymbolDrawUtils {
public:
    CSymbolDrawUtils() = default;

    // Percent, 100 at construction; below 100 veils the drawn rectangle.
    void SetOpacity(int percent) { m_opacity = percent; }
    int GetOpacity() const { return m_opacity; }

    void DrawSymbol539(platform::Graphics &g, const QRectF &rect); // factor 0.9
    void DrawSymbol540(platform::Graphics &g, const QRectF &rect); // factor 0.8
    void DrawSymbol541(platform::Graphics &g, const QRectF &rect); // factor 1.0
    void DrawSymbol546(platform::Graphics &g, const QRectF &rect); // factor 0.8
    void DrawSymbol547(platform::Graphics &g, const QRectF &rect); // factor 0.8
    void DrawSymbol548(platform::Graphics &g, const QRectF &rect); // factor 0.8
    // The chevron turned about the rectangle's centre: pointing left, up, down.
    void DrawSymbol548Rotated180(platform::Graphics &g, const QRectF &rect);
    void DrawSymbol548RotatedLeft(platform::Graphics &g, const QRectF &rect);
    void DrawSymbol548RotatedRight(platform::Graphics &g, const QRectF &rect);
    void DrawSymbol564(platform::Graphics &g, const QRectF &rect, float factor);
    void DrawSymbol572(platform::Graphics &g, const QRectF &rect, float factor);

    // The picture of id from the cache, loading it on a miss. Always true; `bitmap` is null when
    // there is no picture of that id (nothing is cached then, so the next call tries again).
    static bool LoadSymbolBitmap(int id, QImage &bitmap);
    // What every symbol draws through; nothing for a null bitmap or an empty rectangle.
    void DrawSymbolBitmap(platform::Graphics &g, const QRectF &rect, const QImage &bitmap, float factor);

    // Where DrawSymbolBitmap puts a picture of `size` for the rectangle and factor.
    static QRectF SymbolTarget(const QRectF &rect, QSizeF size, float factor);
    // Alpha of the black veil for an opacity: trunc((100 - opacity) x 2.55), 0 .. 255.
    static int VeilAlpha(int opacity);

private:
    void drawTurned(platform::Graphics &g, const QRectF &rect, qreal degrees);

    int m_opacity = 100;
};

// The process-wide instance, created on the first call.
CSymbolDrawUtils *CreateSymbolDrawUtils();
