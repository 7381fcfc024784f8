#pragma once

// Qt
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
// Local
#include "platform/color_ref.h"
#include "platform/rect.h"

class QColor;
namespace platform {
class Graphics;
} // namespace platform

// Small drawing helpers shared by every annotation (the second base of CAnnoEx) and by the
// symbol drawer. Two rectangle forms meet here: platform::Rect by its edges (right and bottom
// outside), and the (x, y, width, height) forms QRect and QRectF, which these helpers build
// and read only through x(), y(), width() and height(). Integer halves truncate toward zero,
// as do float-to-int conversions.
class CAnnoGraphicUtils {
public:
    // (cx - r, cy - r, cx + r, cy + r), each float end truncated, normalised.
    static platform::Rect RectFromCentreF(float cx, float cy, float r);
    static platform::Rect RectFromCentre(int cx, int cy, int r);
    static QRect EmptyRect() { return QRect(0, 0, 0, 0); }
    static QRectF EmptyRectF() { return QRectF(0, 0, 0, 0); }
    // ((int)x, (int)y, (int)x + (int)w, (int)y + (int)h).
    static platform::Rect RectFromXYWHF(float x, float y, float w, float h);
    static QRectF ToRectF(const platform::Rect &r) { return QRectF(r.left, r.top, r.width(), r.height()); }
    static platform::Rect RectFromXYWH(int x, int y, int w, int h) { return platform::Rect(x, y, x + w, y + h); }
    static QRect ToRect(const platform::Rect &r) { return QRect(r.left, r.top, r.width(), r.height()); }
    static QRect RectFToRect(float x, float y, float w, float h);
    static QRectF MakeRectF(int x, int y, int w, int h) { return QRectF(x, y, w, h); }
    // Pen-width allowance: half the pen on each side, so a rectangle stroked with that pen
    // stays inside (deflate) or outside (inflate) the given one.
    static QRect DeflateRect(const QRect &r, int pen);
    static QRectF DeflateRectF(const QRectF &r, float pen);
    static QRect InflateRect(const QRect &r, int pen);
    static QRectF InflateRectF(const QRectF &r, float pen);
    static QPointF MakeZeroPointF() { return QPointF(0, 0); }
    static QPoint MakeZeroPoint() { return QPoint(0, 0); }
    static QPoint ToPoint(float x, float y);
    static QPointF ToPointF(int x, int y) { return QPointF(x, y); }
    static QPoint MakePoint(int x, int y) { return QPoint(x, y); }
    static QPointF MakePointF(float x, float y) { return QPointF(x, y); }
    static QPointF GetRectCentreF(const QRectF &r);

    // 0..30: the annotation palette; 31..171: the 141 named colours in alphabetical order
    // (Transparent between Tomato and Turquoise), alpha dropped; anything else 0.
    static platform::ColorRef GetColorByIndex(int index);
    // The alpha of a transparency in percent, (100 - percent) x 2.55 truncated, computed in
    // single (F) or double precision. The percent is clamped to 0 ... 100 first, so a stored
    // value out of range never wraps into another alpha.
    static int AlphaOfTransparencyF(int percent);
    static int AlphaOfTransparency(int percent);

    // The box behind a text: rect grown by 5 on each side, filled
    // with the colour at alpha 196 (whatever its own alpha) and outlined with the colour as
    // given, pen 2; its corners are arcs of radius 10. Display pixels.
    void DrawRoundedTextBox(platform::Graphics &graphics, const QRectF &rect, const QColor &color) const;
    // Handle glyphs in a square of display pixels, pen 2.5. The outline forms of the square and
    // the circle shrink the caller's rectangle in place by the pen (x, y + 1.25; w, h - 2.5) so
    // that the stroke stays inside it; the filled forms leave it as it was.
    void DrawSquareHandle(platform::Graphics &graphics, QRectF &rect, const QColor &color, bool filled) const;
    void DrawRoundedSquareHandle(platform::Graphics &graphics, const QRectF &rect, const QColor &color,
                                 bool filled) const;
    void DrawCircleHandle(platform::Graphics &graphics, QRectF &rect, const QColor &color, bool filled) const;
    void DrawSquareHandleOutline(platform::Graphics &g, QRectF &rect, const QColor &c) const
    {
        DrawSquareHandle(g, rect, c, false);
    }
    void DrawSquareHandleFilled(platform::Graphics &g, QRectF &rect, const QColor &c) const
    {
        DrawSquareHandle(g, rect, c, true);
    }
    void DrawRoundedHandleOutline(platform::Graphics &g, const QRectF &rect, const QColor &c) const
    {
        DrawRoundedSquareHandle(g, rect, c, false);
    }
    void DrawRoundedHandleFilled(platform::Graphics &g, const QRectF &rect, const QColor &c) const
    {
        DrawRoundedSquareHandle(g, rect, c, true);
    }
    void DrawCircleHandleOutline(platform::Graphics &g, QRectF &rect, const QColor &c) const
    {
        DrawCircleHandle(g, rect, c, false);
    }
    void DrawCircleHandleFilled(platform::Graphics &g, QRectF &rect, const QColor &c) const
    {
        DrawCircleHandle(g, rect, c, true);
    }

    // Pen width of the handle glyphs.
    static constexpr float kHandlePen = 2.5f;
    // Tension of the closed curve that draws the rounded-square handle.
    float Tension = 0.2f;
};
