#pragma once

// Qt
#include <QRectF>
// std
#include <functional>
#include <memory>

namespace platform {
class Graphics;
} // namespace platform

// Symbol ids of the cell overlays.
inline constexpr int kSymbolDocumentPlain = 539;  // hover button 3
inline constexpr int kSymbolDocumentMotion = 540; // hover button 1
inline constexpr int kSymbolDocumentHand = 541;   // hover button 2
inline constexpr int kSymbolDocumentLabel = 564;  // object that is not an image
inline constexpr int kSymbolLayerStack = 572;     // full-mouth position holding several images

// Draws the program's symbol pictures (ids 539..572) into a box. The toolkit that owns the
// artwork registers the painter; the cell layer below it only draws through this interface.
class CSymbolDrawUtils {
public:
    virtual ~CSymbolDrawUtils() = default;
    // scale: share of the box the picture fills, centred (1 fills it).
    virtual void DrawSymbol(platform::Graphics &graphics, int id, const QRectF &box, float scale) = 0;
};

// Registers what builds the process-wide painter; user-interface thread, before the first
// paint that needs a symbol. An empty factory unregisters (tests).
void SetSymbolDrawUtilsFactory(std::function<std::unique_ptr<CSymbolDrawUtils>()> factory);
// The process-wide painter, built once by the registered factory; null without one.
CSymbolDrawUtils *CreateSymbolDrawUtils();

// Draws the symbol through the painter, or, without one, the outline of its box (scaled) so
// that the place still shows.
void DrawCellSymbol(platform::Graphics &graphics, int id, const QRectF &box, float scale);
