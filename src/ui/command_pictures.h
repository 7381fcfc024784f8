#pragma once

// Qt
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QStringList>

class QPainter;

// The pictures of the program's commands: one SVG file per picture in the resource folder
// ":/pictures" (src/ui/pictures), drawn for this program in a 32 x 32 box with round-capped
// strokes; a picture may have a second drawing in the subfolder "16", on a 16 x 16 grid with
// whole-pixel strokes, which is drawn instead wherever the picture takes fewer than 24 device
// pixels. Their main ink is "currentColor", which a rendering replaces by the ink asked for
// (light on the dark ribbon); their accents keep their own colours. Which picture an image index
// of a strip stands for is the business of picture_tables.h. User-interface thread only: the
// parsed pictures are kept in a process-wide cache without a lock.
namespace command_pictures {

// The ink of the dark ribbon and the toolbars on it.
inline constexpr QRgb kRibbonInk = 0xFFE6E6E6;

// Paints the picture `name` (its file name without ".svg") scaled into box. False, and nothing
// painted, when there is no such picture or it does not parse.
bool Paint(QPainter &painter, const QString &name, const QRectF &box, QRgb ink = kRibbonInk);

// The picture at size x size logical pixels for a screen of the given device-pixel ratio: an
// image of size * ratio pixels that carries the ratio, on transparency. Null when there is no
// such picture, it does not parse, or size is not positive.
QImage Render(const QString &name, int size, qreal ratio = 1.0, QRgb ink = kRibbonInk);

// The ratio pictures are drawn at: the highest device-pixel ratio of the screens, at least 1 (and
// 1 without a GUI application), so that they stay sharp on every screen the program shows on.
qreal ScreenPixelRatio();

// Every picture of the folder, names without ".svg", sorted.
QStringList Names();

} // namespace command_pictures
