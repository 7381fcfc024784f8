/*
 * Chooses the mouse pointer for an interaction mode and paints its picture. cursorFor turns a
 * Query into a cursor id, asking rotationCursor in mode 12, and makeCursor turns an id into a
 * QCursor from picture and hotSpot. The two halves meet only in the id numbers: an id that the
 * painting half does not know ends as a plain arrow pointing with its tip. The one state kept is
 * makeCursor's pixmap cache, so choosing an id has no side effects.
 */
#include "view/cell/cell_cursors.h"

// Qt
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace cellcursors {

// Eight sectors of 45 degrees, each centred on a multiple of 45: 60 lies between 22.5 and 67.5 and
// gives 455. An angle exactly on a limit, such as 67.5, matches no sector and keeps the present
// cursor.
int rotationCursor(float a, int current)
{
    // The sector around 0 wraps past 360, so it cannot be one from/to row of the table: 350 and 10
    // both end here.
    if (a > 337.5f || a < 22.5f)
        return 454;
    struct Sector {
        float from, to;
        int id;
    };
    static const Sector sectors[] = {{22.5f, 67.5f, 455},   {67.5f, 112.5f, 456},  {112.5f, 157.5f, 452},
                                     {157.5f, 202.5f, 451}, {202.5f, 247.5f, 450}, {247.5f, 292.5f, 457},
                                     {292.5f, 337.5f, 453}};
    for (const Sector &s : sectors) {
        if (a > s.from && a < s.to)
            return s.id;
    }
    return current;
}

// The mode decides first; the other fields of q count only in modes 0, 9 and 12.
int cursorFor(const Query &q)
{
    const int m = q.mode;
    // Must come before the switch, whose default would answer kRegion for these numbers.
    if (m > 104 || m < 0)
        return kArrow;
    switch (m) {
    case 0:
        if (!q.annotations)
            return kArrow;
        switch (q.containerTool) {
        case 1:
            return kMove;
        case 2:
            // 0 means no wish, and kArrow is 0 too, so a selection cannot ask for the arrow here.
            return q.selectionCursor ? q.selectionCursor : kCrossSquare;
        case 3:
            return kEdit;
        default:
            return kArrow;
        }
    case 1:
        return kWindowLevel;
    case 2:
    case 3:
    case 11:
        return kArrow;
    case 4:
    case 5:
    case 6:
    case 7:
        return kRegion;
    case 8:
        return kZoom;
    case 9:
        return q.leftDown ? kClosedHand : kOpenHand;
    case 10:
        return kMagnifier;
    case 12:
        return rotationCursor(q.rotationAngle, q.current);
    case 13:
        return 330;
    case 14:
    case 24:
        return 331;
    case 15:
        return 337;
    case 16:
        return 333;
    case 17:
        return 329;
    case 18:
        return 348;
    case 19:
        return 338;
    case 20:
        return 376;
    case 21:
        return 459;
    case 22:
        return 460;
    default:
        // Unlisted modes such as 23, 98 or 103 get the region cross.
        return (m >= 99 && m <= 102) ? kCrop : kRegion;
    }
}

// The values must follow the drawings in picture: kMove's bars cross at (16, 14), kCrop's lines at
// (3, 5). Move a drawing and its entry here has to move along.
QPoint hotSpot(int id)
{
    switch (id) {
    case kWindowLevel:
    case 459:
    case 460:
        return QPoint(14, 15);
    case kOpenHand:
    case kClosedHand:
        return QPoint(16, 9);
    case kCrossSquare:
        return QPoint(15, 15);
    case kMove:
        return QPoint(16, 14);
    case kEdit:
        return QPoint(1, 1);
    case kCrop:
        return QPoint(3, 5);
    case kRegion:
        return QPoint(15, 16);
    default:
        if (id >= 450 && id <= 457)
            return QPoint(16, 16);
        if (id == kCircularArrow)
            return QPoint(16, 16);
        // Tool cursors point with the tip of drawArrow's arrow, which lies at the origin.
        return QPoint(0, 0);
    }
}

namespace {

// A small arrow in the top-left corner, as the tool cursors start with.
void drawArrow(QPainter &p)
{
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 15);
    arrow.lineTo(4, 11);
    arrow.lineTo(7, 17);
    arrow.lineTo(9, 16);
    arrow.lineTo(6, 10);
    arrow.lineTo(11, 10);
    arrow.closeSubpath();
    // Filled before the outline is stroked, or the white would cover the inner half of the black
    // line.
    p.fillPath(arrow, Qt::white);
    p.strokePath(arrow, QPen(Qt::black, 1));
}

// Strokes the path twice, black and 2 wider first, then white on top. That leaves a black rim of 1
// pixel on each side, so the shape shows on dark and bright images alike; in the other order the
// black would hide the white.
void outlined(QPainter &p, const QPainterPath &path, qreal width = 2)
{
    p.strokePath(path, QPen(Qt::black, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(path, QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Shapes with a drawing of their own return from the first switch, the rotation arrows from the
// range test after it; whatever is left gets the arrow and perhaps a sign.
QPixmap picture(int id)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    switch (id) {
    case kWindowLevel: { // half-filled circle with a stroke
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(14, 15), 9, 9);
        QPainterPath half;
        half.moveTo(14, 6);
        // Qt counts arc angles counter-clockwise from the right, so 90 with a sweep of 180 runs
        // from the top over the left side to the bottom: the left half turns black.
        half.arcTo(QRectF(5, 6, 18, 18), 90, 180);
        half.closeSubpath();
        p.fillPath(half, Qt::black);
        path.moveTo(4, 26);
        path.lineTo(26, 4);
        outlined(p, path, 1);
        return pixmap;
    }
    case kZoom:
    case kMagnifier:
        p.setPen(QPen(Qt::black, 3));
        p.drawEllipse(QPointF(13, 13), 8, 8);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawEllipse(QPointF(13, 13), 8, 8);
        path.moveTo(19, 19);
        path.lineTo(28, 28);
        outlined(p, path, 3);
        // The two lens cursors differ only in this plus sign.
        if (id == kZoom) {
            QPainterPath signs;
            signs.moveTo(9, 13);
            signs.lineTo(17, 13);
            signs.moveTo(13, 9);
            signs.lineTo(13, 17);
            outlined(p, signs, 1.5);
        }
        return pixmap;
    case kOpenHand:
    case kClosedHand: {
        const int reach = id == kOpenHand ? 8 : 3;
        // The middle fingers reach 2 pixels higher: the tips lie at y 8, 6, 6, 8 for the open hand
        // and 13, 11, 11, 13 for the closed one.
        for (int f = 0; f < 4; ++f) {
            QPainterPath finger;
            finger.moveTo(10 + f * 4, 16);
            finger.lineTo(10 + f * 4, 16 - reach - (f == 1 || f == 2 ? 2 : 0));
            outlined(p, finger, 2.5);
        }
        // The palm is painted last to cover the finger roots at y 16.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(8, 15, 16, 11), 4, 4);
        return pixmap;
    }
    case kMove:
        path.moveTo(16, 3);
        path.lineTo(16, 27);
        path.moveTo(4, 14);
        path.lineTo(28, 14);
        for (const auto &tip : {QLineF(16, 3, 12, 7), QLineF(16, 3, 20, 7), QLineF(16, 27, 12, 23),
                                QLineF(16, 27, 20, 23), QLineF(4, 14, 8, 10), QLineF(4, 14, 8, 18),
                                QLineF(28, 14, 24, 10), QLineF(28, 14, 24, 18)}) {
            path.moveTo(tip.p1());
            path.lineTo(tip.p2());
        }
        outlined(p, path, 1.5);
        return pixmap;
    case kCrossSquare:
    case kRegion:
    case 459:
    case 460: {
        // Drawn around hotSpot, so picture and hot spot cannot drift apart. The arms run from 3 to
        // 12 pixels out and leave the target itself visible.
        const QPoint c = hotSpot(id);
        path.moveTo(c.x(), c.y() - 12);
        path.lineTo(c.x(), c.y() - 3);
        path.moveTo(c.x(), c.y() + 3);
        path.lineTo(c.x(), c.y() + 12);
        path.moveTo(c.x() - 12, c.y());
        path.lineTo(c.x() - 3, c.y());
        path.moveTo(c.x() + 3, c.y());
        path.lineTo(c.x() + 12, c.y());
        if (id == kCrossSquare)
            path.addRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
        outlined(p, path, id == 460 ? 2 : 1);
        return pixmap;
    }
    case kCircularArrow:
        path.arcMoveTo(QRectF(6, 6, 20, 20), 30);
        path.arcTo(QRectF(6, 6, 20, 20), 30, 300);
        outlined(p, path, 2);
        return pixmap;
    case kCrop:
        path.moveTo(3, 0);
        path.lineTo(3, 24);
        path.lineTo(28, 24);
        path.moveTo(0, 5);
        path.lineTo(24, 5);
        path.lineTo(24, 30);
        outlined(p, path, 2);
        return pixmap;
    default:
        break;
    }
    if (id >= 450 && id <= 457) {
        // A curved arrow turned to the drag's direction, one per 45 degrees.
        static const int order[] = {454, 455, 456, 452, 451, 450, 457, 453};
        // The index in order is the direction in steps of 45 degrees and must agree with
        // rotationCursor: 452 has index 3, so 135 degrees, the middle of its sector 112.5 to
        // 157.5. Its picture is turned by 3 * 45 + 90 = 225.
        int sector = 0;
        for (int i = 0; i < 8; ++i)
            if (order[i] == id)
                sector = i;
        // Moving the origin before rotating turns the arrow about (16, 16), its hot spot; the
        // coordinates below are relative to that point.
        p.translate(16, 16);
        p.rotate(sector * 45.0 + 90.0);
        path.arcMoveTo(QRectF(-10, -10, 20, 20), 200);
        path.arcTo(QRectF(-10, -10, 20, 20), 200, 140);
        path.moveTo(path.currentPosition());
        const QPointF end = path.currentPosition();
        path.lineTo(end + QPointF(-5, -1));
        path.moveTo(end);
        path.lineTo(end + QPointF(1, -5));
        outlined(p, path, 2);
        return pixmap;
    }
    // Tool cursors: an arrow with a small sign of the tool.
    drawArrow(p);
    QPainterPath sign;
    switch (id) {
    case 329: // angle
        sign.moveTo(26, 16);
        sign.lineTo(16, 28);
        sign.lineTo(29, 28);
        break;
    case 330: // arrow
        sign.moveTo(16, 28);
        sign.lineTo(28, 16);
        sign.lineTo(22, 17);
        sign.moveTo(28, 16);
        sign.lineTo(27, 22);
        break;
    case 331: // ruler
        sign.addRect(QRectF(14, 20, 15, 6));
        // Ticks at x 17, 20, 23 and 26, all inside the ruler's box.
        for (int x = 17; x < 29; x += 3) {
            sign.moveTo(x, 20);
            sign.lineTo(x, 23);
        }
        break;
    case 333: // circle
        sign.addEllipse(QRectF(15, 16, 12, 12));
        break;
    case 337: // rectangle
        sign.addRect(QRectF(15, 17, 13, 10));
        break;
    case 338: // T
        sign.moveTo(15, 17);
        sign.lineTo(27, 17);
        sign.moveTo(21, 17);
        sign.lineTo(21, 29);
        break;
    case 348: // brackets
        sign.moveTo(18, 16);
        sign.quadTo(13, 22, 18, 28);
        sign.moveTo(24, 16);
        sign.quadTo(29, 22, 24, 28);
        break;
    case 376: // M
        sign.moveTo(15, 28);
        sign.lineTo(15, 17);
        sign.lineTo(21, 23);
        sign.lineTo(27, 17);
        sign.lineTo(27, 28);
        break;
    case kEdit: // E
        sign.moveTo(27, 16);
        sign.lineTo(19, 16);
        sign.lineTo(19, 28);
        sign.lineTo(27, 28);
        sign.moveTo(19, 22);
        sign.lineTo(25, 22);
        break;
    default:
        break;
    }
    // An id without a sign keeps the plain arrow.
    if (!sign.isEmpty())
        outlined(p, sign, 1.5);
    return pixmap;
}

} // namespace

QCursor makeCursor(int id)
{
    if (id == kArrow)
        return QCursor(Qt::ArrowCursor);
    if (id == kHand)
        return QCursor(Qt::PointingHandCursor);
    // Each picture is painted once, on first use, and kept for the rest of the run; only the
    // QCursor is built anew on each call.
    static QHash<int, QPixmap> cache;
    auto it = cache.find(id);
    if (it == cache.end())
        it = cache.insert(id, picture(id));
    const QPoint hot = hotSpot(id);
    return QCursor(*it, hot.x(), hot.y());
}

} // namespace cellcursors
