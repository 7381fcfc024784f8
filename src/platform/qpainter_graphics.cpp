#include "platform/qpainter_graphics.h"

// std
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
// Qt
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStaticText>
// Local
#include "platform/line_coverage.h"
#include "platform/outline_clip.h"
#include "platform/text_measurer.h"

namespace platform {

namespace {

// How a primitive's coordinates meet the device.
enum class Space {
    Vector, // world transform, pixel centres on integers
    Image,  // world transform, pixel edges on integers
    Raster  // device pixels, no transform
};

Qt::PenCapStyle qtCap(LineCap cap)
{
    switch (cap) {
    case LineCap::Flat: return Qt::FlatCap;
    case LineCap::Square: return Qt::SquareCap;
    case LineCap::Round: return Qt::RoundCap;
    }
    return Qt::FlatCap;
}

QList<qreal> qtDashes(const std::vector<float> &pattern)
{
    QList<qreal> dashes;
    for (float v : pattern)
        dashes << std::max<qreal>(v, 0.01);
    if (dashes.size() % 2 == 1)
        dashes << dashes; // an odd pattern repeats with on and off swapped
    return dashes;
}

QBrush qtBrush(const Brush &brush, const QTransform &painterTransform)
{
    if (brush.style == Brush::Style::Solid)
        return QBrush(brush.color);
    QImage cell(8, 8, QImage::Format_ARGB32_Premultiplied);
    const QRgb fore = brush.color.rgba(), back = brush.background.rgba();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            cell.setPixel(x, y, qPremultiply(hatchBit(brush.hatch, x, y) ? fore : back));
    QBrush q(cell);
    // The hatch is tiled from the device origin, whatever the transform.
    q.setTransform(painterTransform.inverted());
    return q;
}

// The pixels a box covers, the box first cut to where ints hold its edges and size: the outline
// of a point far off the device (a handle at the edge of the int range) reaches past them.
QRect alignedWithin(const QRectF &box)
{
    constexpr qreal kFar = 1 << 24;
    return (box & QRectF(-kFar, -kFar, 2 * kFar, 2 * kFar)).toAlignedRect();
}

QPointF unit(const QPointF &v)
{
    const qreal len = std::hypot(v.x(), v.y());
    return len > 0 ? v / len : QPointF(1, 0);
}

// Direction from the inside of the line towards its end point, and the line with length cut
// off that end. Points are ordered from the end inwards.
QPointF cutEnd(QPolygonF &fromEnd, qreal length)
{
    QPointF direction(1, 0);
    for (qsizetype i = 1; i < fromEnd.size(); ++i) {
        if (fromEnd.at(i) != fromEnd.first()) {
            direction = unit(fromEnd.first() - fromEnd.at(i));
            break;
        }
    }
    if (length <= 0)
        return direction;
    qreal left = length;
    while (fromEnd.size() >= 2) {
        const QPointF a = fromEnd.at(0), b = fromEnd.at(1);
        const qreal seg = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (seg > left) {
            fromEnd[0] = a + (b - a) * (left / seg);
            return direction;
        }
        left -= seg;
        fromEnd.removeFirst();
    }
    fromEnd.clear(); // shorter than the cap: only the cap shows
    return direction;
}

// Arrows scale with the pen's width; round and square caps match the drawn line's width.
void addEndShape(QPainterPath &extra, const std::optional<ArrowCap> &arrow, LineCap cap, const QPointF &end,
                 const QPointF &direction, qreal width, qreal lineWidth)
{
    const QPointF normal(-direction.y(), direction.x());
    if (arrow) {
        const QPointF base = end - direction * (arrow->height * width);
        const QPointF half = normal * (arrow->width * width / 2);
        if (arrow->filled) {
            extra.addPolygon(QPolygonF{end, base + half, base - half, end});
            extra.closeSubpath();
        } else {
            QPainterPath v(base + half);
            v.lineTo(end);
            v.lineTo(base - half);
            QPainterPathStroker s;
            s.setWidth(lineWidth);
            s.setJoinStyle(Qt::MiterJoin);
            extra.addPath(s.createStroke(v));
        }
        return;
    }
    if (cap == LineCap::Round) {
        extra.addEllipse(end, lineWidth / 2, lineWidth / 2);
    } else if (cap == LineCap::Square) {
        const QPointF h = normal * (lineWidth / 2), out = direction * (lineWidth / 2);
        extra.addPolygon(QPolygonF{end + h, end + h + out, end - h + out, end - h, end + h});
        extra.closeSubpath();
    }
}

// Bresenham without the last pixel, as the raster line call draws.
void rasterLine(QPoint a, const QPoint &b, QList<QPoint> &out)
{
    const int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    while (a != b) {
        out << a;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            a.rx() += sx;
        }
        if (e2 <= dx) {
            err += dx;
            a.ry() += sy;
        }
    }
}

// The part of the segment a-b inside r, its ends rounded to pixels; false when none of it is.
// A line from a point far off the device would otherwise be walked pixel by pixel over
// millions of pixels that never show.
bool clipSegment(QPointF &a, QPointF &b, const QRectF &r)
{
    double t0 = 0, t1 = 1;
    if (!clipInterval(a, b, r, t0, t1))
        return false;
    const QPointF from = a, d = b - a;
    a = QPointF(std::round(from.x() + t0 * d.x()), std::round(from.y() + t0 * d.y()));
    b = t1 < 1 ? QPointF(std::round(from.x() + t1 * d.x()), std::round(from.y() + t1 * d.y())) : b;
    return true;
}

} // namespace

QPainterGraphics::QPainterGraphics(QPainter &painter, const TextMeasurer *measurer)
    : Graphics(measurer ? *measurer : QtTextMeasurer::instance()), m_painter(painter)
{
    m_painter.save();
    m_usesBefore = KeptPicture::useClock();
    m_baseTransform = painter.transform();
    if (painter.hasClipping())
        m_baseClip = painter.transform().map(painter.clipPath());
}

QPainterGraphics::~QPainterGraphics()
{
    // Groups not ended are not trusted to be there still: what waits is blended picture by picture.
    m_groups = nullptr;
    blendPending();
    m_painter.restore();
}

namespace {

// The device pixels a primitive may cover: its outline or text box, widened by what its pen,
// joins, caps, arrows and glyphs may add, through the painter's transform it is drawn under.
QRect deviceCover(const Primitive &p, const QTransform &base)
{
    using Kind = Primitive::Kind;
    const bool raster = p.kind == Kind::GdiFill || p.kind == Kind::GdiLines || p.kind == Kind::GdiRectangle
                     || p.kind == Kind::GdiEllipse;
    QRectF covered;
    qreal margin = 2;
    if (p.kind == Kind::Text) {
        if (p.layout.lines.empty())
            return QRect();
        covered = p.layout.bounds;
        margin += p.font.pixelSize();
    } else if (p.kind == Kind::Image) {
        covered = p.rect;
    } else {
        covered = raster ? QRectF(p.rect).united(p.points.boundingRect()) : p.outline.controlPointRect();
        if (p.pen) {
            const qreal width = std::max<qreal>(p.pen->width, 1);
            // Miter joins (limit 10) reach 5 widths past a corner; a single segment has none,
            // only its caps, half a width past its ends.
            qreal reach = p.outline.elementCount() > 2 ? 6 : 1;
            for (const auto &arrow : {p.pen->startArrow, p.pen->endArrow})
                if (arrow)
                    reach = std::max<qreal>(reach, std::max(arrow->width, arrow->height));
            margin += width * reach;
        }
    }
    const QTransform t = raster ? base : p.transform * base;
    return alignedWithin(t.mapRect(covered.adjusted(-margin, -margin, margin, margin)));
}

// A surface that draws nothing and finds the device pixels a drawing would cover.
class DeviceBounds : public Graphics
{
public:
    DeviceBounds(const TextMeasurer &measurer, const QTransform &base)
        : Graphics(measurer)
        , m_base(base)
    { }
    QRect box() const { return m_box; }

protected:
    void render(const Primitive &p) override { m_box |= deviceCover(p, m_base); }

private:
    QTransform m_base;
    QRect m_box;
};

// The smallest rectangle holding every pixel of a premultiplied image that is not transparent.
QRect paintedPart(const QImage &image)
{
    int top = -1, bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && row[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (row[last] == 0)
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A layer smaller than this is blended whole by Qt: its runs would save less than they cost.
constexpr qint64 kLeastRunsArea = 128 * 128;

// The rectangle a clip path is, with whole-pixel edges; none for any other shape.
std::optional<QRect> wholePixelRectangle(const QPainterPath &path)
{
    const QRectF box = path.controlPointRect();
    if (path.elementCount() < 4 || path.elementCount() > 5 || QRectF(box.toRect()) != box)
        return std::nullopt;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isCurveTo() || (e.x != box.left() && e.x != box.right()) || (e.y != box.top() && e.y != box.bottom()))
            return std::nullopt;
        const QPainterPath::Element next = path.elementAt((i + 1) % path.elementCount());
        if (e.x != next.x && e.y != next.y)
            return std::nullopt; // a diagonal: not a rectangle
    }
    return box.toRect();
}

bool wholePixelShift(const QTransform &t)
{
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

} // namespace

namespace {

quint64 g_keptDrawingsRun = 0; // painting is on the user-interface thread only

} // namespace

quint64 QPainterGraphics::keptDrawingsRun()
{
    return g_keptDrawingsRun;
}

bool QPainterGraphics::keepsOnDevice(const KeptPicture &kept, const QByteArray &key) const
{
    const auto *device = dynamic_cast<const QImage *>(m_painter.device());
    return device && !key.isEmpty() && transform().isIdentity() && wholePixelShift(m_baseTransform)
        && device->devicePixelRatio() == 1 && !kept.refused(key);
}

bool QPainterGraphics::blendsKept(const KeptPicture &kept, const QByteArray &key) const
{
    return keepsOnDevice(kept, key) && kept.holds(key) && kept.m_placement == m_baseTransform;
}

void QPainterGraphics::drawKept(KeptPicture &kept, const QByteArray &key,
                                const std::function<void(Graphics &)> &paintOnce)
{
    const auto paint = [&paintOnce](Graphics &into) {
        ++g_keptDrawingsRun;
        paintOnce(into);
    };
    const auto *device = dynamic_cast<const QImage *>(m_painter.device());
    if (!keepsOnDevice(kept, key)) {
        kept.clear();
        paint(*this);
        return;
    }
    // The layer's pixels on the device's, through the surface's clip as any drawing: by its
    // runs where it has them (its image then null), a small layer whole, faster than run by run.
    const auto blend = [this](const QImage &picture, QSize size, QPoint at, const LayerRuns &runs) {
        if (picture.isNull() && runs.runs.empty())
            return;
        const QRectF target = m_baseTransform.inverted().mapRect(QRectF(at, size));
        m_blendingRuns = runs.runs.empty() ? nullptr : &runs;
        drawImage(picture, target, QRectF(QPointF(), size));
        m_blendingRuns = nullptr;
    };
    if (kept.holds(key) && kept.m_placement == m_baseTransform) {
        kept.touch();
        m_blendingKept = &kept;
        blend(kept.m_image, kept.m_size, kept.m_at, kept.m_runs);
        m_blendingKept = nullptr;
        return;
    }
    DeviceBounds bounds(measurer(), m_baseTransform);
    bounds.setSmoothingMode(smoothingMode());
    bounds.setTextRenderingHint(textRenderingHint());
    paint(bounds);
    // Kept whatever its box: held and blended by its runs, a layer of lines across the image
    // costs what their pixels do, not its box's area, and drawn anew at every paint it would
    // cost its drawing each time.
    const QRect box = bounds.box().intersected(device->rect());
    QImage layer;
    QPoint at = box.topLeft();
    if (!box.isEmpty()) {
        layer = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        layer.setDotsPerMeterX(device->dotsPerMeterX());
        layer.setDotsPerMeterY(device->dotsPerMeterY());
        layer.fill(Qt::transparent);
        {
            QPainter painter(&layer);
            painter.setTransform(m_baseTransform * QTransform::fromTranslate(-box.left(), -box.top()));
            QPainterGraphics into(painter, &measurer());
            into.setSmoothingMode(smoothingMode());
            into.setTextRenderingHint(textRenderingHint());
            paint(into);
        }
        // Kept as large as what was drawn: the box of what a drawing may cover is wide (joins,
        // glyphs), and a kept layer costs its area in memory and at every blend.
        const QRect drawn = paintedPart(layer);
        if (drawn != layer.rect()) {
            layer = drawn.isEmpty() ? QImage() : layer.copy(drawn);
            at += drawn.topLeft();
        }
    }
    LayerRuns runs = qint64(layer.width()) * layer.height() >= kLeastRunsArea ? layerRuns(layer) : LayerRuns();
    if (!kept.keep(key, layer, at, m_baseTransform, m_usesBefore, std::move(runs))) {
        blend(layer, layer.size(), at, LayerRuns());
        return;
    }
    // From the picture, as at the paints after this one: a group it belongs to is one picture
    // from its first paint on.
    m_blendingKept = &kept;
    blend(kept.m_image, kept.m_size, kept.m_at, kept.m_runs);
    m_blendingKept = nullptr;
}

void QPainterGraphics::drawKeptOver(KeptPicture &kept, const QByteArray &key,
                                    const std::function<void(Graphics &)> &paintOnce,
                                    const std::optional<KeptPicture::Print> &underPrint)
{
    const auto paint = [&paintOnce](Graphics &into) {
        ++g_keptDrawingsRun;
        paintOnce(into);
    };
    blendPending(); // it reads the pixels under it
    const auto *device = dynamic_cast<const QImage *>(m_painter.device());
    // Pixels copied back as they were read: formats that keep every value as it is.
    if (!device || key.isEmpty() || m_pixelsChangeEveryPaint || !transform().isIdentity()
        || !wholePixelShift(m_baseTransform) || device->devicePixelRatio() != 1
        || (device->format() != QImage::Format_RGB32 && device->format() != QImage::Format_ARGB32_Premultiplied)) {
        kept.clear();
        paint(*this);
        return;
    }
    const auto sameView = [&](const QTransform &placement, const std::optional<QPainterPath> &clip) {
        return placement == m_baseTransform && clip == m_baseClip && device->rect().contains(kept.m_box);
    };
    // The caller's print of what lies under it, where it has one, else the pixels' own.
    const auto under = [&](const QRect &box) { return underPrint ? *underPrint : pixelPrint(*device, box); };
    if (kept.holds(key) && kept.m_over && sameView(kept.m_placement, kept.m_clip)
        && under(kept.m_box) == kept.m_under) {
        // The same drawing over the same pixels: the pixels it left, copied back. The raster
        // engine paints straight into the image's pixels, which are written here alike.
        kept.touch();
        auto *target = dynamic_cast<QImage *>(m_painter.device());
        const QImage &from = kept.m_image;
        if (target && target->isDetached() && from.format() == target->format()) {
            const size_t bytes = size_t(from.width()) * 4;
            for (int y = 0; y < from.height(); ++y)
                std::memcpy(target->scanLine(kept.m_box.top() + y) + size_t(kept.m_box.left()) * 4,
                            from.constScanLine(y), bytes);
            return;
        }
        m_painter.save();
        m_painter.resetTransform();
        m_painter.setClipping(false);
        m_painter.setCompositionMode(QPainter::CompositionMode_Source);
        m_painter.drawImage(kept.m_box.topLeft(), from);
        m_painter.restore();
        m_appliedState = -1;
        return;
    }
    // The box a drawing under this key covered is learnt at one paint; the next one under the
    // same key reads the pixels under that box before it draws, and keeps what it leaves.
    const bool boxKnown = kept.m_boxKey == key && sameView(kept.m_boxPlacement, kept.m_clip) && !kept.refused(key);
    const QRect box = boxKnown ? kept.m_box : QRect();
    const KeptPicture::Print printed = box.isEmpty() ? KeptPicture::Print() : under(box);
    const std::optional<QRect> outer = m_touched;
    m_touched = QRect();
    paint(*this);
    const QRect touched = m_touched->intersected(device->rect());
    m_touched = outer ? std::optional<QRect>(*outer | touched) : std::nullopt;
    if (!box.isEmpty() && box.contains(touched)) {
        kept.keepOver(key, device->copy(box), box, m_baseTransform, m_baseClip, printed, m_usesBefore);
        return;
    }
    kept.clear();
    kept.m_boxKey = key;
    kept.m_box = touched;
    kept.m_boxPlacement = m_baseTransform;
    kept.m_clip = m_baseClip;
}

QImage QPainterGraphics::readBack(const QRect &rect)
{
    blendPending();
    const auto *device = dynamic_cast<const QImage *>(m_painter.device());
    if (!device || rect.isEmpty())
        return Graphics::readBack(rect);
    // The raster engine writes straight into the image, so what was drawn is there already;
    // only const access, which leaves the painter's image undetached.
    const QRect from = m_baseTransform.mapRect(QRectF(rect)).toAlignedRect();
    const QRect inside = from.intersected(device->rect());
    // What a drawing reads decides what it leaves (a cut blends what lies under it): the pixels
    // it read belong to the print its kept picture is checked against.
    if (m_touched)
        *m_touched |= inside;
    const QImage::Format format = device->format();
    if (inside == from && from.size() == rect.size()
        && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
            || format == QImage::Format_ARGB32_Premultiplied)) {
        // One copy, no conversion: a cell cuts its fragments anew at every paint.
        QImage part = device->copy(inside);
        part.reinterpretAsFormat(QImage::Format_RGB32);
        return part;
    }
    QImage out = Graphics::readBack(rect);
    if (inside.isEmpty() || out.isNull())
        return out;
    QPainter paint(&out);
    paint.setCompositionMode(QPainter::CompositionMode_Source);
    paint.drawImage(inside.topLeft() - from.topLeft(), device->copy(inside).convertToFormat(QImage::Format_RGB32));
    return out;
}

void QPainterGraphics::beginKeptGroups(KeptPictureGroups &groups)
{
    blendPending();
    m_groups = &groups;
    m_groupsUsed = 0;
}

void QPainterGraphics::endKeptGroups()
{
    blendPending();
    if (m_groups && m_groups->m_groups.size() > m_groupsUsed)
        m_groups->m_groups.resize(m_groupsUsed); // the groups this paint had no more
    m_groups = nullptr;
}

void QPainterGraphics::render(const Primitive &p)
{
    if (m_groups && m_blendingKept && p.kind == Primitive::Kind::Image) {
        m_pending.push_back({p, m_blendingKept});
        return;
    }
    blendPending();
    renderNow(p);
}

void QPainterGraphics::blendPending()
{
    if (m_pending.empty())
        return;
    const std::vector<PendingBlend> pending = std::move(m_pending);
    m_pending.clear();
    const auto blendOne = [this](const Primitive &p, const LayerRuns &runs) {
        m_blendingRuns = runs.runs.empty() ? nullptr : &runs;
        renderNow(p);
        m_blendingRuns = nullptr;
    };
    const auto blendEach = [&] {
        for (const PendingBlend &b : pending)
            blendOne(b.primitive, b.picture->m_runs);
    };
    if (!m_groups || pending.size() < 2) {
        blendEach();
        return;
    }
    // The members in their order, each by its key and place: the group holds while they do.
    QByteArray key;
    QRect box;
    qint64 area = 0;
    for (const PendingBlend &b : pending) {
        const KeptPicture &member = *b.picture;
        const QRect placed(member.m_at, member.m_size);
        const qint32 head[] = {qint32(member.m_key.size()), placed.x(), placed.y(), placed.width(), placed.height()};
        key.append(reinterpret_cast<const char *>(head), sizeof head);
        key.append(member.m_key);
        box |= placed;
        area += qint64(placed.width()) * placed.height();
        // Each member is blended through the clip it was given; one picture takes one clip.
        if (b.primitive.stateId != pending.front().primitive.stateId) {
            blendEach();
            return;
        }
    }
    // Pictures apart from each other would make a picture mostly empty, held for nothing.
    if (area < qint64(box.width()) * box.height()) {
        blendEach();
        return;
    }
    if (m_groupsUsed == m_groups->m_groups.size())
        m_groups->m_groups.push_back(std::make_unique<KeptPicture>());
    KeptPicture &whole = *m_groups->m_groups[m_groupsUsed++];
    // Its members are pictures of what was drawn twice alike: a member that changes at every
    // paint is drawn, not blended, and the groups on either side of it stay as they are.
    if (!whole.holds(key) || whole.m_placement != m_baseTransform) {
        whole.clear();
        // Made only where the budget has room for it (its runs' pixels may take as much again):
        // a group's picture pushes no other out.
        if (!KeptPicture::hasRoomFor(2 * qint64(box.width()) * box.height() * 4)) {
            blendEach();
            return;
        }
        QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
        if (const auto *device = dynamic_cast<const QImage *>(m_painter.device())) {
            image.setDotsPerMeterX(device->dotsPerMeterX());
            image.setDotsPerMeterY(device->dotsPerMeterY());
        }
        image.fill(Qt::transparent);
        for (const PendingBlend &b : pending) {
            const KeptPicture &member = *b.picture;
            const QPoint at = member.m_at - box.topLeft();
            if (member.m_runs.runs.empty())
                blendRuns(image, layerRuns(member.m_image), at, image.rect());
            else
                blendRuns(image, member.m_runs, at, image.rect());
        }
        LayerRuns runs = qint64(box.width()) * box.height() >= kLeastRunsArea ? layerRuns(image) : LayerRuns();
        if (!whole.keepGroup(key, std::move(image), box.topLeft(), m_baseTransform, std::move(runs))) {
            blendEach();
            return;
        }
    }
    whole.touch();
    Primitive p = pending.front().primitive;
    p.image = whole.m_image;
    p.rect = m_baseTransform.inverted().mapRect(QRectF(whole.m_at, whole.m_size));
    p.sourceRect = QRectF(QPointF(), whole.m_size);
    blendOne(p, whole.m_runs);
    ++m_groups->m_blendedWhole;
}

void QPainterGraphics::renderNow(const Primitive &p)
{
    if (m_touched)
        *m_touched |= deviceCover(p, m_baseTransform);
    using Kind = Primitive::Kind;
    const Space space = p.kind == Kind::Image ? Space::Image
                      : (p.kind == Kind::GdiFill || p.kind == Kind::GdiLines || p.kind == Kind::GdiRectangle
                         || p.kind == Kind::GdiEllipse)
                          ? Space::Raster
                          : Space::Vector;
    if (p.stateId != m_appliedState || int(space) != m_appliedSpace) {
        m_painter.setTransform(QTransform());
        if (m_baseClip)
            m_painter.setClipPath(*m_baseClip);
        else if (!p.clip)
            m_painter.setClipping(false);
        if (p.clip) {
            m_painter.setTransform(m_baseTransform);
            m_painter.setClipPath(*p.clip, m_baseClip ? Qt::IntersectClip : Qt::ReplaceClip);
        }
        const bool smooth = p.smoothing == SmoothingMode::AntiAlias || p.smoothing == SmoothingMode::HighQuality;
        // Qt's aliased rasteriser already puts integer coordinates on pixels; when smoothing,
        // its pixel centres lie half a pixel off the integers, where ours must lie.
        const QTransform centres = QTransform::fromTranslate(smooth ? 0.5 : 0, smooth ? 0.5 : 0);
        m_painter.setTransform(space == Space::Vector  ? p.transform * m_baseTransform * centres
                               : space == Space::Image ? p.transform * m_baseTransform
                                                       : m_baseTransform);
        m_painter.setRenderHint(QPainter::Antialiasing, smooth && space != Space::Raster);
        const bool smoothText = p.textHint != TextRenderingHint::SingleBitPerPixel
                             && p.textHint != TextRenderingHint::SingleBitPerPixelGridFit;
        m_painter.setRenderHint(QPainter::TextAntialiasing, smoothText);
        m_shownArea.reset();
        const QPaintDevice *device = m_painter.device();
        m_shown = device ? QRectF(0, 0, device->width(), device->height()) : QRectF();
        m_shownIsClip = true;
        if (m_baseClip) {
            m_shown &= m_baseClip->controlPointRect();
            m_shownIsClip = wholePixelRectangle(*m_baseClip).has_value();
        }
        if (p.clip) {
            const QPainterPath onDevice = m_baseTransform.map(*p.clip);
            m_shown &= onDevice.controlPointRect();
            m_shownIsClip = m_shownIsClip && wholePixelRectangle(onDevice);
        }
        m_appliedState = p.stateId;
        m_appliedSpace = int(space);
    }

    switch (p.kind) {
    case Kind::Text:
        renderText(p);
        return;
    case Kind::Image:
        if (m_blendingRuns && blendRunsOf(p))
            return;
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, p.smoothImage);
        // A kept layer held by its runs alone, where the device or the clip want Qt's blend.
        if (p.image.isNull() && m_blendingRuns)
            m_painter.drawImage(p.rect, layerImage(*m_blendingRuns, p.sourceRect.size().toSize()), p.sourceRect);
        else
            m_painter.drawImage(p.rect, p.image, p.sourceRect);
        return;
    case Kind::GdiFill:
    case Kind::GdiLines:
    case Kind::GdiRectangle:
    case Kind::GdiEllipse:
        renderRaster(p);
        return;
    default:
        break;
    }
    if (p.brush)
        fill(p);
    if (p.pen)
        stroke(p);
}

bool QPainterGraphics::blendRunsOf(const Primitive &p)
{
    // Where the device takes a kept layer's pixels one for one, through a clip that is a
    // rectangle of whole pixels, the runs of the layer that hold anything are blended and its
    // transparent stretches are not read: a figure's layer is mostly transparent (lines across
    // a large box), and Qt reads every pixel of it at every paint.
    auto *target = dynamic_cast<QImage *>(m_painter.device());
    const QTransform transform = m_painter.transform();
    // A layer held by its runs alone has no image: its size is the source's.
    const QSizeF size = p.image.isNull() ? p.sourceRect.size() : QSizeF(p.image.size());
    if (!target || !m_shownIsClip || !target->isDetached()
        || (target->format() != QImage::Format_RGB32 && target->format() != QImage::Format_ARGB32_Premultiplied)
        || (!p.image.isNull() && p.image.format() != QImage::Format_ARGB32_Premultiplied)
        || transform.type() > QTransform::TxTranslate
        || m_painter.compositionMode() != QPainter::CompositionMode_SourceOver || m_painter.opacity() != 1.0
        || p.rect.size() != size || p.sourceRect != QRectF(QPointF(), size))
        return false;
    const QPointF at = transform.map(p.rect.topLeft());
    if (at != QPointF(at.toPoint()))
        return false;
    blendRuns(*target, *m_blendingRuns, at.toPoint(), m_shown.toRect());
    return true;
}

namespace {

// Outlines of more segments than this are filled by their accumulated coverage
// (platform/line_coverage.h) where Qt would smooth them, and are never painted in bands.
constexpr qsizetype kLongOutline = 64;

bool isLongLineOutline(const QPainterPath &outline)
{
    return outline.elementCount() > kLongOutline && isLineOutline(outline);
}

// The colour laid over `coverage`: what a fill of that colour leaves on a transparent picture.
QImage coveredWith(const QImage &coverage, const QColor &colour)
{
    QImage out(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = qPremultiply(colour.rgba());
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar *cover = coverage.constScanLine(y);
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < coverage.width(); ++x) {
            const uint a = cover[x];
            if (a == 0) {
                to[x] = 0;
                continue;
            }
            // Each channel of the premultiplied colour times a / 255, rounded.
            const auto times = [a](uint c) { return (c * a + 127) / 255; };
            to[x] = qRgba(int(times(uint(qRed(premultiplied)))), int(times(uint(qGreen(premultiplied)))),
                          int(times(uint(qBlue(premultiplied)))), int(times(uint(qAlpha(premultiplied)))));
        }
    }
    return out;
}

} // namespace

bool QPainterGraphics::fillByCoverage(const QPainterPath &outline, const QColor &colour)
{
    const QTransform transform = m_painter.transform();
    if (!m_painter.testRenderHint(QPainter::Antialiasing) || !transform.isAffine() || m_shown.isEmpty()
        || m_painter.compositionMode() != QPainter::CompositionMode_SourceOver || !isLongLineOutline(outline))
        return false;
    const QPainterPath onDevice = transform.map(outline);
    const QRect box = alignedWithin(onDevice.controlPointRect()).intersected(m_shown.toAlignedRect());
    if (box.isEmpty())
        return true;
    const QImage picture = coveredWith(lineCoverage(onDevice, box), colour);
    m_painter.setTransform(QTransform());
    m_painter.drawImage(box.topLeft(), picture);
    m_painter.setTransform(transform);
    return true;
}

void QPainterGraphics::paintInBands(const QColor &colour, const QPainterPath &outline, const QRectF &bounds,
                                    const std::function<void()> &paint)
{
    // Qt's raster engine (6.4) hands every batch of more than about 96 spans of a translucent
    // colour to its global thread pool and waits for it: a label's halo, a few dozen rows high,
    // costs two thread wake-ups or more, which doubled the repaint of an analysis with many
    // labels on a busy machine. Clipped to bands of 16 device rows, a batch stays below that and
    // is blended on this thread; each row is rasterised on its own, so the pixels are the same.
    // Every band walks the whole outline again, so long outlines and large areas keep Qt's
    // threads, where they pay.
    // Nor is an outline of many segments: where it crosses itself (a traced fragment of a few
    // hundred points), Qt's smoothed rasteriser runs out of its cell pool and walks the outline
    // again for every few rows, and seven bands of it cost six times the fill drawn whole.
    constexpr int kBandRows = 16;
    constexpr qsizetype kMostWork = 4096; // bands times outline elements
    constexpr qint64 kMostArea = 512 * 512;
    const QTransform transform = m_painter.transform();
    const QRect device = colour.alpha() < 255 && transform.isAffine()
        ? alignedWithin(transform.mapRect(bounds).adjusted(-1, -1, 1, 1))
        : QRect();
    const int bands = (device.height() + kBandRows - 1) / kBandRows;
    if (bands < 2 || outline.elementCount() > kLongOutline
        || bands * std::max<qsizetype>(outline.elementCount(), 8) > kMostWork
        || qint64(device.width()) * device.height() > kMostArea) {
        paint();
        return;
    }
    for (int top = device.top(); top <= device.bottom(); top += kBandRows) {
        m_painter.save();
        m_painter.setTransform(QTransform());
        m_painter.setClipRect(QRect(device.left(), top, device.width(), kBandRows), Qt::IntersectClip);
        m_painter.setTransform(transform);
        paint();
        m_painter.restore();
    }
}

namespace {

// Large translucent fills kept as premultiplied layers of their device boxes: a shaded region
// (a bone fragment's source, a highlighted area) is filled again at every paint, and Qt's
// raster engine spreads each such fill over its thread pool, whose wake-ups cost more than the
// blending on a busy machine; a kept layer is one unthreaded blend of its box. A layer blended
// over the picture gives what the fill gives, but for rounding. The outline is in device
// coordinates relative to the box, so an outline moved by whole pixels finds its layer.
// User-interface thread only, as painting is.
struct FillLayer {
    QPainterPath outline;
    QRgb colour = 0;
    bool smooth = false;
    QImage layer;
};

constexpr qint64 kLeastLayerArea = 128 * 128;
constexpr qint64 kMostLayerArea = 1024 * 1024;
constexpr qint64 kMostLayerBytes = 16 * 1024 * 1024;

const QImage &fillLayer(const QPainterPath &outline, const QColor &colour, bool smooth, const QSize &size)
{
    static std::vector<FillLayer> layers; // the latest used first
    const QRgb rgba = colour.rgba();
    for (auto it = layers.begin(); it != layers.end(); ++it) {
        if (it->colour == rgba && it->smooth == smooth && it->layer.size() == size && it->outline == outline) {
            std::rotate(layers.begin(), it, it + 1);
            return layers.front().layer;
        }
    }
    FillLayer made {outline, rgba, smooth, QImage(size, QImage::Format_ARGB32_Premultiplied)};
    if (smooth && isLongLineOutline(outline)) {
        made.layer = coveredWith(lineCoverage(outline, QRect(QPoint(), size)), colour);
    } else {
        made.layer.fill(Qt::transparent);
        QPainter paint(&made.layer);
        paint.setRenderHint(QPainter::Antialiasing, smooth);
        paint.fillPath(outline, colour);
    }
    qint64 bytes = made.layer.sizeInBytes();
    layers.insert(layers.begin(), std::move(made));
    for (auto it = layers.begin() + 1; it != layers.end(); ++it) {
        bytes += it->layer.sizeInBytes();
        if (bytes > kMostLayerBytes) {
            layers.erase(it, layers.end());
            break;
        }
    }
    return layers.front().layer;
}

} // namespace

bool QPainterGraphics::fillFromLayer(const QPainterPath &outline, const QColor &colour)
{
    const QTransform transform = m_painter.transform();
    const auto *device = dynamic_cast<const QImage *>(m_painter.device());
    if (!device || colour.alpha() == 0 || colour.alpha() == 255 || !transform.isAffine()
        || m_painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QPainterPath onDevice = transform.map(outline);
    const QRect box = alignedWithin(onDevice.controlPointRect().adjusted(-1, -1, 1, 1)).intersected(device->rect());
    const qint64 area = qint64(box.width()) * box.height();
    if (area < kLeastLayerArea || area > kMostLayerArea)
        return false;
    onDevice.translate(-box.left(), -box.top());
    const QImage &layer
        = fillLayer(onDevice, colour, m_painter.testRenderHint(QPainter::Antialiasing), box.size());
    m_painter.setTransform(QTransform());
    m_painter.drawImage(box.topLeft(), layer);
    m_painter.setTransform(transform);
    return true;
}

std::optional<QPainterGraphics::CutAreas> QPainterGraphics::cutAreas(qreal reach)
{
    // Room past what shows in which figures are left whole, as they always were drawn: Qt
    // walks every row an edge spans there, in every band it rasterises, so the room is a
    // fraction of a cell's size.
    constexpr qreal kRoom = 256;
    if (!m_shownArea) {
        const QTransform transform = m_painter.transform();
        bool invertible = false;
        const QTransform back = transform.inverted(&invertible);
        if (!invertible || !transform.isAffine() || m_shown.isEmpty())
            m_shownArea = CutAreas {};
        else
            m_shownArea
                = CutAreas {back.mapRect(m_shown), back.mapRect(m_shown.adjusted(-kRoom, -kRoom, kRoom, kRoom))};
    }
    if (m_shownArea->within.isEmpty())
        return std::nullopt;
    return CutAreas {m_shownArea->within.adjusted(-reach, -reach, reach, reach),
                     m_shownArea->near.adjusted(-reach, -reach, reach, reach)};
}

void QPainterGraphics::fill(const Primitive &p)
{
    QPainterPath outline = p.outline;
    // Two pixels past what shows hold the smoothed edge's pixels.
    if (const std::optional<CutAreas> areas = cutAreas(2); areas && !outlineWithin(outline, areas->near))
        outline = fillWithin(outline, areas->within, areas->near);
    if (p.brush->style == Brush::Style::Solid
        && (fillFromLayer(outline, p.brush->color) || fillByCoverage(outline, p.brush->color)))
        return;
    const QBrush brush = qtBrush(*p.brush, m_painter.transform());
    const QColor colour = p.brush->style == Brush::Style::Solid ? p.brush->color : QColor(Qt::black);
    paintInBands(colour, outline, outline.controlPointRect(), [&] { m_painter.fillPath(outline, brush); });
}

namespace {

// A dash offset in [0, period).
qreal phaseIn(qreal length, qreal period)
{
    if (period <= 0)
        return 0;
    const qreal phase = std::fmod(length, period);
    return phase < 0 ? phase + period : phase;
}

} // namespace

void QPainterGraphics::stroke(const Primitive &p)
{
    const Pen &pen = *p.pen;
    const std::vector<float> pattern = pen.pattern();
    const bool arrows = p.open && (pen.startArrow || pen.endArrow);
    const bool mixedCaps = p.open && pen.startCap != pen.endCap;
    const bool dashedCaps = p.open && !pattern.empty() && (pen.startCap != LineCap::Flat || pen.endCap != LineCap::Flat);
    const qreal width = pen.width > 0 ? pen.width : 1;
    // Past its line a pen reaches by a miter (limit 10: five widths), a cap or an arrow.
    qreal reach = 6 * std::max<qreal>(width, 1) + 2;
    for (const auto &arrow : {pen.startArrow, pen.endArrow})
        if (arrow)
            reach = std::max<qreal>(reach,
                                    std::max(arrow->width, arrow->height) * width + 2 * std::max<qreal>(width, 1) + 2);
    std::optional<CutAreas> areas = cutAreas(reach);
    bool cut = areas && !outlineWithin(p.outline, areas->near);
    if (!arrows && !mixedCaps && !dashedCaps) {
        QPen q(pen.color, std::max<qreal>(pen.width, 0), Qt::SolidLine, p.open ? qtCap(pen.startCap) : Qt::FlatCap,
               Qt::MiterJoin);
        q.setMiterLimit(10);
        // Qt draws a line no wider than a device pixel with its own pixel walker, which counts
        // dashes in pixel steps along the line's longer axis and starts them afresh where it
        // enters the device. Cut where it enters what shows, a line starts there with its own
        // dashes, as it would have them whole.
        const QTransform transform = pattern.empty() ? QTransform() : m_painter.transform();
        const bool hairline = !pattern.empty() && pen.width * std::sqrt(std::abs(transform.determinant())) <= 1;
        OutlineMeasure measure;
        if (!pattern.empty()) {
            q.setDashPattern(qtDashes(pattern));
            if (!hairline) {
                measure = [](const QPointF &a, const QPointF &b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); };
            } else {
                measure = [transform](const QPointF &a, const QPointF &b) {
                    const QPointF d = transform.map(b) - transform.map(a);
                    return std::max(std::abs(d.x()), std::abs(d.y()));
                };
                areas = cutAreas(0.5);
                if (areas)
                    areas->near = areas->within;
                cut = areas && !outlineWithin(p.outline, areas->near);
            }
        }
        QPainterPath outline = p.outline;
        std::vector<OutlinePiece> shifted; // dashed from past their figure's start
        if (cut) {
            outline.clear();
            for (OutlinePiece &piece : strokePieces(p.outline, areas->within, areas->near, pattern.empty(), measure)) {
                if (pattern.empty() || piece.before == 0)
                    outline.addPath(piece.path);
                else
                    shifted.push_back(std::move(piece));
            }
        }
        // Half the width past the points, or a miter's length where lines join.
        const qreal bandReach = std::max<qreal>(pen.width, 1) * (outline.elementCount() > 2 ? 5 : 0.5);
        paintInBands(pen.color, outline,
                     outline.controlPointRect().adjusted(-bandReach, -bandReach, bandReach, bandReach),
                     [&] { m_painter.strokePath(outline, q); });
        // A dash offset counts in the pattern's unit: the pen's width, never below a pixel, and
        // a pixel step for a hairline.
        const qreal unit = hairline ? 1 : std::max<qreal>(pen.width, 1);
        qreal period = 0;
        if (!shifted.empty())
            for (const qreal d : q.dashPattern())
                period += d;
        for (const OutlinePiece &piece : shifted) {
            QPen from = q;
            from.setDashOffset(phaseIn(piece.before / unit, period));
            m_painter.strokePath(piece.path, from);
        }
        return;
    }

    // Caps that differ per end, caps on dashed lines (each dash stays flat) and arrow caps:
    // build the whole outline and fill it once, so that translucent colours do not overlap.
    // Aliased, a filled outline thinner than a pixel would cover no pixel centre; QPen draws
    // such lines one pixel wide, and so does this.
    const bool aliased = !m_painter.testRenderHint(QPainter::Antialiasing);
    const qreal lineWidth = aliased ? std::max<qreal>(width, 1) : width;
    QPainterPathStroker stroker;
    stroker.setWidth(lineWidth);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    if (!pattern.empty()) {
        // Same unit as QPen's: never below one pixel.
        QList<qreal> dashes = qtDashes(pattern);
        for (qreal &d : dashes)
            d /= std::min<qreal>(lineWidth, 1);
        stroker.setDashPattern(dashes);
    }
    const qreal patternLength = [&] {
        qreal sum = 0;
        for (const qreal d : stroker.dashPattern())
            sum += d;
        return sum;
    }();
    const qreal startCut = pen.startArrow && pen.startArrow->filled ? pen.startArrow->height * width : 0;
    const qreal endCut = pen.endArrow && pen.endArrow->filled ? pen.endArrow->height * width : 0;
    QPainterPath body, extra, stretches;
    const auto add = [&](QPolygonF poly, const OutlinePiece &piece) {
        if (poly.size() < 2)
            return;
        if (!piece.open && poly.isClosed() && poly.size() > 2 && piece.before == 0) {
            body.addPolygon(poly);
            body.closeSubpath();
            return;
        }
        // Caps and arrows go on a figure's own ends; a cut end lies where nothing shows.
        const QPointF start = poly.first(), end = poly.last();
        if (piece.fromStart) {
            const QPointF startDir = cutEnd(poly, startCut);
            addEndShape(extra, pen.startArrow, pen.startCap, start, startDir, width, lineWidth);
        }
        if (piece.toEnd) {
            std::reverse(poly.begin(), poly.end());
            const QPointF endDir = cutEnd(poly, endCut);
            std::reverse(poly.begin(), poly.end());
            addEndShape(extra, pen.endArrow, pen.endCap, end, endDir, width, lineWidth);
        }
        if (poly.size() < 2)
            return;
        // The dashes of an open figure start where its start arrow ends.
        const qreal before = piece.fromStart ? 0 : piece.before - (piece.open ? startCut : 0);
        if (patternLength <= 0 || before == 0) {
            body.addPolygon(poly);
            return;
        }
        // The stroker counts the offset in line widths.
        stroker.setDashOffset(phaseIn(before / lineWidth, patternLength));
        QPainterPath line;
        line.addPolygon(poly);
        stretches.addPath(stroker.createStroke(line));
    };
    if (cut) {
        const auto length = [](const QPointF &a, const QPointF &b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); };
        for (const OutlinePiece &piece : strokePieces(p.outline, areas->within, areas->near, false, length))
            for (const QPolygonF &poly : piece.path.toSubpathPolygons())
                add(poly, piece);
    } else {
        for (const QPolygonF &poly : p.outline.toSubpathPolygons()) {
            OutlinePiece whole;
            whole.open = whole.fromStart = whole.toEnd = !(poly.isClosed() && poly.size() > 2);
            add(poly, whole);
        }
    }
    stroker.setDashOffset(0);
    QPainterPath shape = stroker.createStroke(body);
    if (!stretches.isEmpty())
        shape.addPath(stretches);
    // Only a translucent colour needs the union (a dotted curve's is costly); an opaque one
    // looks the same filled piece by piece.
    const bool opaque = pen.color.alpha() == 255;
    if (!extra.isEmpty() && !opaque)
        shape = shape.united(extra);
    paintInBands(pen.color, shape, shape.controlPointRect(), [&] { m_painter.fillPath(shape, pen.color); });
    if (!extra.isEmpty() && opaque)
        m_painter.fillPath(extra, pen.color);
}

namespace {

// The texts drawn lately, shaped once: overlays draw the same few texts at every paint (a
// shadowed text nine times). A changed value, font or resolution is a new entry; past a few
// thousand the texts are forgotten all together. User-interface thread only, as painting is.
struct ShapedText {
    QStaticText text;
    qreal ascent = 0;
};

struct TextFace {
    QFont font;
    qreal ascent = 0;
};

const TextFace &textFace(const QString &key, const Font &font, int dpi, bool aliased, const QPaintDevice *device)
{
    static QHash<QString, TextFace> faces;
    auto it = faces.find(key);
    if (it == faces.end()) {
        TextFace face;
        face.font = QtTextMeasurer::toQFont(font, dpi);
        if (aliased)
            face.font.setStyleStrategy(QFont::NoAntialias);
        face.ascent = QFontMetricsF(face.font, const_cast<QPaintDevice *>(device)).ascent();
        if (faces.size() > 256)
            faces.clear();
        it = faces.insert(key, face);
    }
    return *it;
}

const QStaticText &shapedText(const QString &faceKey, const QFont &font, const QString &text)
{
    static QHash<QString, QStaticText> texts;
    QString key = faceKey;
    key += QLatin1Char('\x1E');
    key += text;
    auto it = texts.find(key);
    if (it == texts.end()) {
        QStaticText shaped(text);
        shaped.setTextFormat(Qt::PlainText);
        shaped.setPerformanceHint(QStaticText::AggressiveCaching);
        shaped.prepare(QTransform(), font);
        if (texts.size() > 4096)
            texts.clear();
        it = texts.insert(key, shaped);
    }
    return *it;
}

} // namespace

void QPainterGraphics::renderText(const Primitive &p)
{
    const int dpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 96;
    const bool aliased
        = p.textHint == TextRenderingHint::SingleBitPerPixel || p.textHint == TextRenderingHint::SingleBitPerPixelGridFit;
    const bool clip = !p.format.noClip && p.rect.width() > 0 && p.rect.height() > 0;
    m_painter.save();
    if (clip)
        m_painter.setClipRect(p.rect, Qt::IntersectClip);
    m_painter.setPen(p.brush ? p.brush->color : QColor(Qt::black));
    // Shaped once and kept where the painter only moves (cells, widgets); under a scale or a
    // turn, as the text was always drawn.
    if (m_painter.device() && m_painter.transform().type() <= QTransform::TxTranslate) {
        QString faceKey = QtTextMeasurer::fontKey(p.font);
        faceKey += QChar(char16_t(dpi));
        faceKey += QChar(aliased ? u'n' : u'a');
        const TextFace &face = textFace(faceKey, p.font, dpi, aliased, m_painter.device());
        m_painter.setFont(face.font);
        for (const TextLine &line : p.layout.lines)
            m_painter.drawStaticText(QPointF(line.box.left(), line.baseline - face.ascent),
                                     shapedText(faceKey, face.font, line.text));
    } else {
        QFont font = QtTextMeasurer::toQFont(p.font, dpi);
        if (aliased)
            font.setStyleStrategy(QFont::NoAntialias);
        m_painter.setFont(font);
        for (const TextLine &line : p.layout.lines)
            m_painter.drawText(QPointF(line.box.left(), line.baseline), line.text);
    }
    m_painter.restore();
}

void QPainterGraphics::renderRaster(const Primitive &p)
{
    const QRect rect = p.rect.toRect();
    const QColor penColor = p.pen ? p.pen->color : QColor();
    const int width = p.pen ? std::max(1, int(p.pen->width)) : 1;
    switch (p.kind) {
    case Primitive::Kind::GdiFill:
        m_painter.fillRect(rect, p.brush->color);
        return;
    case Primitive::Kind::GdiLines: {
        if (width == 1) {
            // Segments wholly on the device are walked from end to end, pixel for pixel as
            // always; the rest only over their part on it (with a pixel to spare).
            QRectF device(0, 0, m_painter.device()->width(), m_painter.device()->height());
            bool invertible = false;
            const QTransform toSurface = m_baseTransform.inverted(&invertible);
            device = invertible ? toSurface.mapRect(device).adjusted(-2, -2, 2, 2) : QRectF();
            QList<QPoint> pixels;
            for (qsizetype i = 1; i < p.points.size(); ++i) {
                QPointF a = p.points.at(i - 1), b = p.points.at(i);
                if (clipSegment(a, b, device))
                    rasterLine(a.toPoint(), b.toPoint(), pixels);
            }
            for (const QPoint &px : pixels)
                m_painter.fillRect(QRect(px, QSize(1, 1)), penColor);
        } else {
            const QPen pen(penColor, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            const QPolygonF line = p.points.translated(0.5, 0.5);
            const std::optional<CutAreas> areas = cutAreas(width + 2);
            if (!areas || boxWithin(line.boundingRect(), areas->near)) {
                m_painter.setPen(pen);
                m_painter.drawPolyline(line);
                return;
            }
            QPainterPath whole, shown;
            whole.addPolygon(line);
            for (const OutlinePiece &piece : strokePieces(whole, areas->within, areas->near, true))
                shown.addPath(piece.path);
            m_painter.strokePath(shown, pen);
        }
        return;
    }
    case Primitive::Kind::GdiRectangle: {
        if (p.brush)
            m_painter.fillRect(rect, p.brush->color);
        // The outline lies inside the rectangle, which excludes its right and bottom edges.
        const int w = std::min({width, rect.width(), rect.height()});
        m_painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), w), penColor);
        m_painter.fillRect(QRect(rect.left(), rect.bottom() + 1 - w, rect.width(), w), penColor);
        m_painter.fillRect(QRect(rect.left(), rect.top(), w, rect.height()), penColor);
        m_painter.fillRect(QRect(rect.right() + 1 - w, rect.top(), w, rect.height()), penColor);
        return;
    }
    case Primitive::Kind::GdiEllipse: {
        const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const std::optional<CutAreas> areas = cutAreas(width + 2);
        if (!areas || boxWithin(box, areas->near)) {
            m_painter.setPen(QPen(penColor, width));
            m_painter.setBrush(p.brush ? QBrush(p.brush->color) : QBrush(Qt::NoBrush));
            m_painter.drawEllipse(box);
            return;
        }
        QPainterPath ellipse;
        ellipse.addEllipse(box);
        if (p.brush)
            m_painter.fillPath(fillWithin(ellipse, areas->within, areas->near), p.brush->color);
        QPainterPath shown;
        for (const OutlinePiece &piece : strokePieces(ellipse, areas->within, areas->near, true))
            shown.addPath(piece.path);
        m_painter.strokePath(shown, QPen(penColor, width));
        return;
    }
    default:
        return;
    }
}

} // namespace platform
