#pragma once

// std
#include <functional>
#include <initializer_list>
#include <vector>
// Qt
#include <QLineF>
#include <QPoint>
// Local
#include "anno/basic/anno_basic_record.h"
#include "platform/graphics.h"
#include "platform/rect.h"

class CAnnoEx;

// What the general tools do alike with their points and labels, written once. Points of the
// annotation are image points; screen points and rectangles are the cell's client pixels.
namespace generalanno {

// The handle of the selected point, while one is dragged.
void DrawDraggedHandle(const CAnnoEx &annotation, platform::Graphics &graphics, const platform::Rect &display,
                       const platform::Rect &image);
// Nothing when not selected; false for rectangles without area; else a handle at every point
// but the skipped ones.
bool DrawHandlesExcept(const CAnnoEx &annotation, platform::Graphics &graphics, const platform::Rect &display,
                       const platform::Rect &image, std::initializer_list<int> skipped);
// The image point under the centre of a label box (screen).
QPoint LabelPointOf(const platform::Rect &box, const platform::Rect &display, const platform::Rect &image);
// The image rectangle the labels keep inside: the shown image rectangle cut to the image
// itself (the view record's image size), since the shown one may reach past the picture.
platform::Rect LabelBounds(const CAnnoEx &annotation, const platform::Rect &image);
// Where an automatic label of `text` starts beside what it labels (display pixels): at `from`
// when it stands clear there, else as near it as it does, first within `spread` degrees of
// `prefer`; off the points (by their handles' size) and lines given and the labels in `avoid`,
// and on the shown image where it fits there.
QPointF PlaceLabelAround(CAnnoEx &annotation, platform::Graphics &graphics, const platform::Rect &display,
                         const platform::Rect &image, QPointF from, QPointF prefer, double spread, const QString &text,
                         const std::vector<QPointF> &points, const std::vector<QLineF> &lines,
                         const std::vector<QRectF> &avoid = {});
// Runs a placing draw on a surface that keeps nothing, measuring with the installed fonts:
// what a label box would be had the preview been painted, for a click that came without one.
void DrawUnseen(const std::function<void(platform::Graphics &)> &draw);

// The end bar of the ratio lines: a line through p across the direction from p to q (display
// points), barSize display pixels to either side at zoom 1 or less and more with the zoom,
// grown by the thickness above 2, in the annotation's line style. The bar drawn; none for
// rectangles without area.
QLineF DrawEndBar(CAnnoEx &annotation, platform::Graphics &graphics, const platform::Rect &display,
                const platform::Rect &image, int barSize, QPoint p, QPoint q);

// Reads a record whose style part carries one number of the class before the point count:
// type, mode, stamp, that number, point count, font and line fields, points. False, outputs
// untouched, for a record that does not read.
bool ReadRecordWithLead(const QString &record, int *lead, annobasic::RecordHead *head, std::vector<QPoint> *points);

} // namespace generalanno
