// Self
#include "anno/general/general_support.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_ex.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "platform/text_measurer.h"

namespace geo = annogeometry;

namespace generalanno {

namespace {

// Draws the handles and end bars, places the labels and reads the records that the general tools
// share. Points stay in image coordinates and are converted to screen pixels just before drawing;
// label positions are worked out on the screen and can be turned back into image points.
// LabelBounds limits where PlaceLabelAround looks for room, and DrawUnseen lets a caller run the
// same drawing code only to measure. Nothing is kept here between calls: the state lives in the
// annotation passed in.
bool isSkipped(std::initializer_list<int> skipped, int i)
{
    return std::find(skipped.begin(), skipped.end(), i) != skipped.end();
}

// Draws nothing: only the measurements and label boxes of a pass on it count.
class UnseenGraphics : public platform::Graphics {
public:
    // Uses the Qt text measurer, so text drawn on this surface still gets a real size although
    // nothing is painted.
    UnseenGraphics()
        : Graphics(platform::QtTextMeasurer::instance())
    { }

protected:
    void render(const platform::Primitive &) override { }
};

} // namespace

void DrawDraggedHandle(const CAnnoEx &annotation, platform::Graphics &graphics, const platform::Rect &display,
                       const platform::Rect &image)
{
    if (annotation.GetState() != CAnno::StateHandle)
        return;
    // A null point means the selected index has none; no handle is drawn then.
    if (const QPoint *p = annotation.GetPoint(annotation.GetSelectedPoint())) {
        const QPoint s = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
        annotation.DrawAnchor(graphics, s.x(), s.y());
    }
}

bool DrawHandlesExcept(const CAnnoEx &annotation, platform::Graphics &graphics, const platform::Rect &display,
                       const platform::Rect &image, std::initializer_list<int> skipped)
{
    // Tested before the selection, so rectangles without area give false even for an unselected
    // annotation, which otherwise gives true with nothing drawn.
    if (!geo::AreValidRects(display, image))
        return false;
    if (!annotation.IsSelected())
        return true;
    const std::vector<QPoint> &points = annotation.GetPoints();
    for (int i = 0; i < int(points.size()); ++i) {
        if (isSkipped(skipped, i))
            continue;
        const QPoint s = geo::ImageToScreenPoint(points[size_t(i)].x(), points[size_t(i)].y(), display, image);
        annotation.DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

QPoint LabelPointOf(const platform::Rect &box, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint c = box.center();
    return geo::ScreenToImagePoint(c.x(), c.y(), display, image);
}

platform::Rect LabelBounds(const CAnnoEx &annotation, const platform::Rect &image)
{
    const _ANNO_VIEW_DATA_ *view = annotation.GetViewData();
    if (!view || view->ImageWidth <= 0 || view->ImageHeight <= 0)
        return image;
    platform::Rect bounds = image;
    // The clamping below needs left <= right and top <= bottom. A shown rectangle from -200 to
    // 1200 across a picture 1000 wide becomes 0 to 1000; one wholly off the picture ends empty,
    // and the rectangle as passed is returned instead.
    bounds.normalize();
    bounds.left = std::max(bounds.left, 0);
    bounds.top = std::max(bounds.top, 0);
    bounds.right = std::min(bounds.right, view->ImageWidth);
    bounds.bottom = std::min(bounds.bottom, view->ImageHeight);
    return bounds.isEmpty() ? image : bounds;
}

// The surface lives only for this call, so draw must not keep the reference.
void DrawUnseen(const std::function<void(platform::Graphics &)> &draw)
{
    UnseenGraphics unseen;
    draw(unseen);
}

QLineF DrawEndBar(CAnnoEx &annotation, platform::Graphics &graphics, const platform::Rect &display,
                  const platform::Rect &image, int barSize, QPoint p, QPoint q)
{
    if (!geo::AreValidRects(display, image))
        return QLineF();
    const double sx = double(display.width()) / image.width(), sy = double(display.height()) / image.height();
    // The smaller zoom sets the length, and barSize is the least. Size 10 at zooms 2 and 3 gives
    // 20, at zoom 0.5 it gives 10; a thickness of 4 then adds 4.
    double half = sx > sy ? barSize * sy : barSize * sx;
    if (barSize > half)
        half = barSize;
    if (annotation.GetThickness() > 2)
        half += annotation.GetThickness();
    double dx = q.x() - p.x(), dy = q.y() - p.y();
    // Keeps the division for the slope below defined when p and q share an x.
    if (dx == 0)
        dx = 0.000001;
    // Negative, to agree with the test on q.y() - p.y() below, which puts a level line in its
    // upward case.
    if (dy == 0)
        dy = -0.000001;
    double a = std::atan(dy / dx) * 57.29577951308232;
    if (a <= 0)
        a += 180;
    // The screen angle from p to q, rebuilt from the half-turn range of atan. For p (100, 100) and
    // q (110, 110), a is 45 and the direction -315, the same as 45; with half 10 the bar runs from
    // (107, 93) to (93, 107).
    const double direction = q.y() - p.y() <= 0 ? -(180 - a) : -(360 - a);
    const auto end = [&](double degrees) {
        const double r = degrees * 3.141592 / 180;
        return QPoint(geo::truncToInt(p.x() - half * std::cos(r) + 0.5),
                      geo::truncToInt(p.y() - half * std::sin(r) + 0.5));
    };
    const QPoint e1 = end(direction + 90), e2 = end(direction - 90);
    annotation.DrawStyledLine(graphics, e1.x(), e1.y(), e2.x(), e2.y(), 0);
    return QLineF(QPointF(e1), QPointF(e2));
}

bool ReadRecordWithLead(const QString &record, int *lead, annobasic::RecordHead *head, std::vector<QPoint> *points)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead h;
    int value = 0;
    std::vector<QPoint> read;
    // The order of these reads is the record's field order, and the first failure stops the chain.
    // The point count has to be read before the points, and everything goes into locals so that a
    // failure leaves the outputs as they were.
    if (!reader.readInt(&h.type) || !reader.readInt(&h.mode) || !reader.readDouble(&h.creationTime)
        || !reader.readText(&h.creator) || !reader.readInt(&value) || !reader.readInt(&h.pointCount)
        || !reader.readInt(&h.fontSize) || !reader.readText(&h.fontName) || !reader.readColor(&h.fontColor)
        || !reader.readInt(&h.thickness) || !reader.readColor(&h.lineColor)
        || !annobasic::readPoints(reader, h.pointCount, &read))
        return false;
    *lead = value;
    *head = h;
    *points = std::move(read);
    return true;
}

QPointF PlaceLabelAround(CAnnoEx &annotation, platform::Graphics &graphics, const platform::Rect &display,
                         const platform::Rect &image, QPointF from, QPointF prefer, double spread, const QString &text,
                         const std::vector<QPointF> &points, const std::vector<QLineF> &lines,
                         const std::vector<QRectF> &avoid)
{
    // The image as shown, cut to the picture itself; a stored label point is kept 30 image
    // pixels in from the image's border, so the centre stays that far in too, lest keeping it
    // there push the box onto what it had left free.
    const platform::Rect picture = LabelBounds(annotation, image);
    // Normalized because the image frame runs bottom-up, so the converted corners can come out in
    // reversed order.
    QRectF shown = QRectF(geo::ImageToScreenPointF(picture.left, picture.top, display, image),
                          geo::ImageToScreenPointF(picture.right, picture.bottom, display, image))
                       .normalized();
    const QSizeF size = geo::LabelBoxSize(annotation.MeasureTextF(graphics, text));
    const double sx = double(display.width()) / std::max(1, image.width());
    const double sy = double(display.height()) / std::max(1, image.height());
    // Half the box already lies between its centre and the edge, so only the rest is taken off. At
    // zoom 2 a box 100 wide gives 62 - 50 = 12 pixels; one 200 wide needs nothing.
    const double inX = std::max(0.0, 31 * sx - size.width() / 2), inY = std::max(0.0, 31 * sy - size.height() / 2);
    shown.adjust(inX, inY, -inX, -inY);
    // Off the handles drawn at the points, not only their centres.
    const double margin = std::max(4.0, annotation.GetAnchorSize() / 2.0 + 1);
    geo::LabelScene scene {points, lines, avoid, shown};
    const geo::RoomSearch search {.prefer = prefer, .spread = spread, .reach = 400, .margin = margin};
    if (const auto at = geo::LabelRoomAround(from, size, scene, search))
        return *at;
    // No clear place on the image: off the figure at least.
    scene.within = QRectF();
    return geo::LabelPlaceAround(from, size, scene, search);
}

} // namespace generalanno
