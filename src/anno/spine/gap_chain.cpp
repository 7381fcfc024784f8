// Self
#include "anno/spine/gap_chain.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

namespace gapchain {

namespace {

// Draws, places and hit-tests a chain of lines kept as one flat list of image points, `per` points
// to a line. Each routine finds its points by index arithmetic and converts them to the screen as
// it goes, so nothing is cached between calls. PlaceLastGapLabel writes a gap's label point into
// the list; DrawGapLabel only reads it, so placing has to come before drawing. The label boxes
// that DrawLines stores are the ones HitTest later searches, and they hold screen positions of
// that drawing.
QPointF screenOf(const QPoint &p, const platform::Rect &display, const platform::Rect &image)
{
    return geo::ImageToScreenPointF(p.x(), p.y(), display, image);
}

} // namespace

void DrawLines(CAnnoEx &anno, platform::Graphics &graphics, const std::vector<QPoint> &points, int per, int lines,
               const platform::Rect &display, const platform::Rect &image, std::vector<platform::Rect> &boxes)
{
    const auto screen = [&](int i) { return screenOf(points[size_t(i)], display, image); };
    for (int k = 0; k < lines; ++k) {
        anno.DrawStyledLineF(graphics, screen(per * k), screen(per * k + 1), 0);
        // A gap needs the start of the following line, so it is labelled one step late. With per
        // 3, k = 1 labels the gap from point 1 to point 3 at label point 2 and fills boxes[0].
        if (k > 0)
            boxes[size_t(k - 1)] = DrawGapLabel(anno, graphics, points, per, k - 1, display, image);
    }
}

platform::Rect DrawGapLabel(CAnnoEx &anno, platform::Graphics &graphics, const std::vector<QPoint> &points, int per,
                            int k, const platform::Rect &display, const platform::Rect &image)
{
    const auto screen = [&](int i) { return screenOf(points[size_t(i)], display, image); };
    const int end = per * k + 1, start = per * (k + 1);
    // The length comes from the image points, while the position below comes from screen points,
    // so zooming moves the label without changing its value.
    const QString text = anno.FormatDistanceF(QPointF(points[size_t(end)]), QPointF(points[size_t(start)]));
    return anno.DrawLeaderLabelF(graphics, anno.GetMidPointF(screen(end), screen(start)), screen(end + 1), text);
}

GapLabel PlaceLastGapLabel(CAnnoEx &anno, platform::Graphics &graphics, std::vector<QPoint> &points, int per,
                           int lines, bool labelsOnLeft, const platform::Rect &display, const platform::Rect &image,
                           bool draw)
{
    const int k = lines - 1;
    const QPoint &end = points[size_t(per * k + 1)];
    const QPoint &start = points[size_t(per * lines)];
    const QString text = anno.FormatDistanceF(QPointF(end), QPointF(start));
    const QSizeF size = anno.MeasureTextF(graphics, text);
    GapLabel placed;
    // The diagonal keeps the text clear of the gap's middle whatever the gap's direction: a text
    // of 30 by 40 gives an offset of 50.
    placed.offset = geo::truncToInt(std::sqrt(size.width() * size.width() + size.height() * size.height()));
    const QPointF a = screenOf(end, display, image);
    const QPointF b = screenOf(start, display, image);
    // A gap without length has no perpendicular: its label goes straight out on the labels' side
    // rather than onto the ends' handles.
    const QPointF label = a == b ? a + QPointF(labelsOnLeft ? -placed.offset : placed.offset, 0)
                                 : anno.GetPointOnMidPerpendicularF(a, b, placed.offset, labelsOnLeft);
    // The list must already hold this slot and the next line's start, since nothing is appended
    // here; the references taken above stay valid for the same reason.
    QPoint &at = points[size_t(per * k + 2)];
    at = geo::ScreenToImagePoint(geo::truncToInt(label.x()), geo::truncToInt(label.y()), display, image);
    // The label point has to be stored first, because DrawGapLabel reads it back from the list.
    if (draw)
        placed.box = DrawGapLabel(anno, graphics, points, per, k, display, image);
    return placed;
}

Hit HitTest(CAnnoEx &anno, QPoint screen, const std::vector<QPoint> &points, int per, int lines,
            const std::vector<platform::Rect> &boxes, int tolerance, const platform::Rect &display,
            const platform::Rect &image)
{
    const int n = int(points.size());
    const auto at = [&](int i) {
        return geo::ImageToScreenPoint(points[size_t(i)].x(), points[size_t(i)].y(), display, image);
    };
    const int h = geo::truncToInt(anno.GetAnchorSize() / 2);
    for (int i = 0; i < n; ++i) {
        // Remainders of 2 and above are label points: with per 3, points 2, 5 and 8 are passed
        // over.
        if (i % per > 1)
            continue;
        const QPoint s = at(i);
        platform::Rect box(s.x() - h, s.y() - h, s.x() + h, s.y() + h);
        box.normalize();
        if (anno.HitTestHandle(box, screen))
            return {CAnno::StateHandle, i};
    }
    // Only complete groups of points count as lines here, which keeps both ends in range: seven
    // points with per 3 allow at most two lines.
    lines = std::min(lines, n / per);
    for (int k = 0; k < lines; ++k) {
        const QPoint a = at(per * k), b = at(per * k + 1);
        if (anno.PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance)
            return {-1, k};
    }
    // There may be fewer boxes than lines, so both limits apply.
    for (int k = 0; k < std::min(lines, int(boxes.size())); ++k) {
        if (boxes[size_t(k)].contains(screen))
            return {-2, k};
    }
    return {};
}

void DrawEnds(const CAnnoEx &anno, platform::Graphics &graphics, const std::vector<QPoint> &points, int per,
              const platform::Rect &display, const platform::Rect &image)
{
    // Going by points rather than lines also gives a handle to the start of a line whose end is
    // not there yet.
    for (int i = 0; i < int(points.size()); ++i) {
        if (i % per > 1)
            continue;
        const QPoint s = geo::ImageToScreenPoint(points[size_t(i)].x(), points[size_t(i)].y(), display, image);
        anno.DrawAnchor(graphics, s.x(), s.y());
    }
}

} // namespace gapchain
