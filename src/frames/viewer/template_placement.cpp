/*
 * Brings an annotation template into the visible part of an image. PlaceTemplateWithin gathers the
 * points of annotations and shutters, PlaceFigureWithin chooses one shift and scale for their
 * common bounds, and the mapped points are written back in place, so the figures keep their
 * arrangement.
 */
#include "frames/viewer/template_placement.h"

// std
#include <algorithm>
#include <cmath>
#include <vector>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"

FigurePlacement PlaceFigureWithin(const QRectF &box, const QRectF &area, double fill)
{
    FigurePlacement placement;
    placement.from = placement.to = box.center();
    const bool inside = box.left() >= area.left() && box.right() <= area.right() && box.top() >= area.top()
        && box.bottom() <= area.bottom();
    // An empty area gives no usable target, so the placement stays neutral and moves() is false.
    if (inside || area.width() <= 0 || area.height() <= 0)
        return placement;
    placement.to = area.center();
    // A box of 400 x 100 in an area of 200 x 200 with fill 0.5 gives 0.25 and 1.0, hence scale
    // 0.25. A flat side yields 1.0, avoiding a division by zero.
    const double fitX = box.width() > 0 ? fill * area.width() / box.width() : 1.0;
    const double fitY = box.height() > 0 ? fill * area.height() / box.height() : 1.0;
    placement.scale = std::min({1.0, fitX, fitY});
    return placement;
}

bool PlaceTemplateWithin(CAnnoContainer &plan, const QRectF &area, double fill)
{
    std::vector<CAnno *> figures;
    for (const auto &annotation : plan.GetAnnotations())
        figures.push_back(annotation.get());
    for (const auto &shutter : plan.GetShutters())
        figures.push_back(shutter.get());
    std::vector<QPointF> points;
    for (CAnno *figure : figures)
        for (int i = 0; i < figure->GetPointCount(); ++i)
            points.emplace_back(*figure->GetPoint(i));
    if (points.empty())
        return false;
    const FigurePlacement placement
        = PlaceFigureWithin(annogeometry::GetBoundsF(points.data(), int(points.size())), area, fill);
    if (!placement.moves())
        return false;
    for (CAnno *figure : figures) {
        for (int i = 0; i < figure->GetPointCount(); ++i) {
            QPoint *p = figure->GetPoint(i);
            const QPointF moved = placement.map(QPointF(*p));
            *p = QPoint(annogeometry::truncToInt(std::round(moved.x())), annogeometry::truncToInt(std::round(moved.y())));
        }
    }
    return true;
}
