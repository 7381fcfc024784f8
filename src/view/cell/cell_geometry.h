#pragma once

// Qt
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
// std
#include <optional>
// Local
#include "platform/rect.h"

// The screen geometry of an image cell as free functions: every input is a parameter, so the
// numbers can be checked without a window.
//
// Two spaces meet here. Screen: client pixels of the cell, y growing downward. Image: pixels
// of the display buffer with x along the row and y counted upward from the last row (a
// larger y is drawn higher). An image rect is a rectangle in image space whose top edge is
// the lower row bound; it may reach past the image on any side (that part shows background).
namespace cellgeometry {

// Zoom factors outside these bounds are clamped.
inline constexpr double kMinZoom = 0.1;
inline constexpr double kMaxZoom = 20.0;

// Study view modes that change the cell's geometry.
inline constexpr int kViewModeCine = 20;
inline constexpr int kViewModeCrossReference = 30;
inline constexpr int kViewModeFullMouth = 50;
inline constexpr int kViewModeMammography = 60;

struct FitInput {
    int width = 0;  // display buffer
    int height = 0;
    platform::Rect imageArea; // screen
    double zoom = 1.0;        // 1.0 = fitted
    QPointF pan;              // image pixels at zoom 1.0, not rounded; +x right, +y down on screen
    int viewMode = 0;         // kViewModeMammography aligns the chest wall
    int side = 0;             // 0 none, 1 right ("R"), 2 left ("L")
    unsigned orientationState = 1;
};

struct FitResult {
    // The whole image pixels that cover the image area, and the client rectangle they lie on.
    // The two map image space to the screen and back (imageToScreen). Without a pan, or with
    // one of whole image pixels, the screen rectangle is the image area; a pan that leaves
    // part of an image pixel at an edge widens both by that pixel, so the screen rectangle
    // then reaches past the area by less than one image pixel (drawing clips to the area).
    platform::Rect imageRect; // image space, lower row bound in top
    platform::Rect screenRect;
    double displayScale = 1.0; // screen pixels per image pixel
    QPointF axisScale;         // the same along x and along y (they differ by rounding)
    double zoom = 1.0;         // the zoom after clamping
    int code = 1;              // 1; -1 zoom raised to kMinZoom; -2 lowered to kMaxZoom
};

// The part of the image that fills the image area: a region of the area's aspect ratio,
// centred on the image, shrunk about its centre by the zoom and moved by the pan. The pan
// moves the image by pan / zoom * axisScale screen pixels, rounded only where the screen
// rectangle's edges fall (within half a pixel).
FitResult calcImageRect(const FitInput &input);

// 2 for "L", 1 for "R", 0 for anything else (whole-text comparison).
int lateralitySide(const QString &laterality);

// Percentage of the image's own pixels shown per screen pixel; nothing for an empty area.
// width and height are the image as shown: a quarter turn has already swapped them in the
// pixel descriptor, so they are never swapped here.
std::optional<double> calcZoomPercent(const platform::Rect &imageArea, int width, int height, double zoom);

// Scale of overlay texts for an image area; 1 for an empty area.
float calcTextScale(const platform::Rect &imageArea);

struct CellRects {
    platform::Rect client;
    platform::Rect cell;    // client less the border
    platform::Rect content; // cell less the toolbar strip
    platform::Rect strip;   // empty without a toolbar
    platform::Rect imageArea; // content less the image margin
};
// stripHeight 0: no frame toolbar strip.
CellRects layoutRects(const platform::Rect &client, int border, int margin, int stripHeight);

// The close button sits one pixel inside the top-right corner of the content rect.
platform::Rect closeButtonRect(const platform::Rect &content, QSize buttonSize);
// Shown only when the button, less 4 pixels on each side, lies strictly inside the image area.
bool closeButtonFits(const platform::Rect &button, const platform::Rect &imageArea);

// An image rect (lower row bound in top) as a rectangle of top-down rows of an image of the
// given height, for painters whose source rows count from the top.
QRectF topDownRect(const platform::Rect &imageRect, int imageHeight);

// Image space to screen: x' = (x - I.left) * D.W / I.W + D.left, y' = D.bottom - (y - I.top) * D.H / I.H.
QPointF imageToScreen(QPointF point, const platform::Rect &imageArea, const platform::Rect &imageRect);
// The inverse, rounded down to the image pixel that holds the point.
QPoint screenToImage(QPointF point, const platform::Rect &imageArea, const platform::Rect &imageRect);
QPointF screenToImageF(QPointF point, const platform::Rect &imageArea, const platform::Rect &imageRect);

} // namespace cellgeometry
