#include "view/cell/cell_geometry.h"

// std
#include <algorithm>
#include <cmath>

namespace cellgeometry {

FitResult calcImageRect(const FitInput &in)
{
    FitResult out;
    out.screenRect = in.imageArea;
    const double W = in.width;
    const double H = in.height;
    const double aw = in.imageArea.width();
    const double ah = in.imageArea.height();
    if (in.width <= 0 || in.height <= 0 || aw <= 0 || ah <= 0) {
        out.zoom = std::clamp(in.zoom, kMinZoom, kMaxZoom);
        out.code = in.zoom < kMinZoom ? -1 : in.zoom > kMaxZoom ? -2 : 1;
        return out;
    }

    // The side that fits is the image's own; the other takes the area's aspect ratio and is
    // centred on the image. Each term truncates on its own, as the stored states expect.
    platform::Rect r;
    bool heightFits; // the display scale then comes from the heights
    const bool tallArea = aw < ah;
    if (!tallArea)
        heightFits = H * (aw / ah) >= W;
    else
        heightFits = !(W * (ah / aw) >= H);
    if (heightFits) {
        const double hs = H * aw / ah;
        r.left = int(W / 2.0) - int(hs / 2.0);
        r.top = 0;
        r.right = r.left + int(hs + 0.5);
        r.bottom = int(H);
    } else {
        const double ws = W * ah / aw;
        r.left = 0;
        r.top = int(H / 2.0) - int(ws / 2.0);
        r.right = int(W);
        r.bottom = r.top + int(ws + 0.5);
    }

    double zoom = in.zoom;
    if (zoom < kMinZoom) {
        zoom = kMinZoom;
        out.code = -1;
    } else if (zoom > kMaxZoom) {
        zoom = kMaxZoom;
        out.code = -2;
    }
    out.zoom = zoom;

    const int cx = int(float(r.left + r.right) * 0.5f);
    const int cy = int(float(r.top + r.bottom) * 0.5f);
    const int w = r.width();
    const int h = r.height();
    // A small image zoomed far shows less than one of its pixels: one stays, or the scale
    // below divides by zero.
    r.left = cx - int(double(float(w) * 0.5f) / zoom);
    r.right = r.left + std::max(1, int(w / zoom));
    r.top = cy - int(double(float(h) * 0.5f) / zoom);
    r.bottom = r.top + std::max(1, int(h / zoom));

    out.displayScale = heightFits ? ah / r.height() : aw / r.width();
    out.axisScale = QPointF(aw / r.width(), ah / r.height());

    // Screen right is image left; image rows count upward, so screen down is a larger row.
    double dx = in.pan.x() * -1.0 / zoom;
    const double dy = in.pan.y() / zoom;

    if (in.viewMode == kViewModeMammography && in.side != 0) {
        const unsigned state = in.orientationState;
        const bool mirrored = state == 2 || state == 4;
        const bool transposed = state >= 5 && state <= 8;
        if (!transposed) {
            // The chest wall, which the laterality names, goes to its side of the cell.
            const bool toLeftEdge = (in.side == 2) != mirrored;
            dx += toLeftEdge ? r.left * -1.0 : (r.right - W) * -1.0;
        }
    }

    // The shown region moved by the exact offset: a region of whole pixels would move the
    // image in steps of a whole image pixel, many screen pixels on a zoomed small image, and
    // leave the pointer behind. The whole pixels around it are shown instead, on a screen
    // rectangle that reaches past the area by the parts of them the area does not show.
    const platform::Rect &area = in.imageArea;
    out.screenRect = area;
    const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
    const auto grow = [](double part, double scale) { return int(std::lround(part * scale)); };
    if (whole(dx)) {
        r.offset(int(std::lround(dx)), 0);
    } else {
        const double left = r.left + dx, right = r.right + dx;
        r.left = int(std::floor(left));
        r.right = int(std::ceil(right));
        out.screenRect.left = area.left - grow(left - r.left, out.axisScale.x());
        out.screenRect.right = area.right + grow(r.right - right, out.axisScale.x());
    }
    if (whole(dy)) {
        r.offset(0, int(std::lround(dy)));
    } else {
        // Rows count upward: the rows below the shown region widen the rectangle downward.
        const double low = r.top + dy, high = r.bottom + dy;
        r.top = int(std::floor(low));
        r.bottom = int(std::ceil(high));
        out.screenRect.bottom = area.bottom + grow(low - r.top, out.axisScale.y());
        out.screenRect.top = area.top - grow(r.bottom - high, out.axisScale.y());
    }
    out.imageRect = r;
    return out;
}

int lateralitySide(const QString &laterality)
{
    if (laterality == QLatin1String("L"))
        return 2;
    if (laterality == QLatin1String("R"))
        return 1;
    return 0;
}

std::optional<double> calcZoomPercent(const platform::Rect &area, int width, int height, double zoom)
{
    if (area.isEmpty() || width <= 0 || height <= 0)
        return std::nullopt;
    return std::min(double(area.width()) / width, double(area.height()) / height) * 100.0 * zoom;
}

float calcTextScale(const platform::Rect &area)
{
    float s = float(std::min(area.width(), area.height())) / 512.0f;
    if (s > 2)
        s *= 0.7f;
    if (s < 1)
        s *= 1.3f;
    // An empty area would give 0, which shrinks every overlay font to nothing.
    if (s <= 0)
        s = 1;
    return s;
}

CellRects layoutRects(const platform::Rect &client, int border, int margin, int stripHeight)
{
    CellRects r;
    r.client = client;
    r.cell = client;
    r.cell.deflate(border, border);
    r.content = r.cell;
    if (stripHeight > 0) {
        r.strip = r.content;
        r.strip.inflate(1, 0);
        r.strip.top = r.strip.bottom - stripHeight;
        r.strip.offset(0, 1);
        r.content.bottom -= stripHeight;
    }
    r.imageArea = r.content;
    r.imageArea.deflate(margin, margin);
    return r;
}

platform::Rect closeButtonRect(const platform::Rect &content, QSize size)
{
    return platform::Rect(QPoint(content.right - size.width() - 1, content.top + 1), size);
}

bool closeButtonFits(const platform::Rect &button, const platform::Rect &area)
{
    platform::Rect r = button;
    r.deflate(4, 4);
    return r.left > area.left && r.top > area.top && r.right < area.right && r.bottom < area.bottom;
}

QRectF topDownRect(const platform::Rect &imageRect, int imageHeight)
{
    return QRectF(imageRect.left, imageHeight - imageRect.bottom, imageRect.width(), imageRect.height());
}

QPointF imageToScreen(QPointF p, const platform::Rect &area, const platform::Rect &image)
{
    if (image.width() == 0 || image.height() == 0)
        return QPointF(area.left, area.top);
    const double x = (p.x() - image.left) * area.width() / image.width() + area.left;
    const double y = area.top + area.height() - (p.y() - image.top) * area.height() / image.height();
    return QPointF(x, y);
}

QPointF screenToImageF(QPointF p, const platform::Rect &area, const platform::Rect &image)
{
    if (area.width() == 0 || area.height() == 0)
        return QPointF(image.left, image.top);
    const double x = (p.x() - area.left) * image.width() / area.width() + image.left;
    const double y = (area.top + area.height() - p.y()) * image.height() / area.height() + image.top;
    return QPointF(x, y);
}

QPoint screenToImage(QPointF p, const platform::Rect &area, const platform::Rect &image)
{
    const QPointF f = screenToImageF(p, area, image);
    return QPoint(int(std::floor(f.x())), int(std::floor(f.y())));
}

} // namespace cellgeometry
