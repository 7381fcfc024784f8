#pragma once

// Qt
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
// Local
#include "platform/color_ref.h"
#include "platform/rect.h"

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

    // Tension of the closed curve that draws the rounded-square handle.
    float Tension = 0.2f;
};
