// The drawing of CAnnoPelvisAnalysis, apart from its points, values, editing and record
// (anno_pelvis_analysis.cpp) because the complete analysis and the figure that follows the
// pointer while its 17 landmarks are placed are a dozen routines of their own.
// Self
#include "anno/limb/anno_pelvis_analysis.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

namespace {

// How far a text looks for room off every line before it settles for room off the solid ones
// (display pixels).
constexpr double kNear = 60;

// How far a reference line is continued beyond its foot: the larger of the runs across and
// along the display, so that a quarter turn gives the same figure turned.
int continuation(QPointF f, QPointF d)
{
    // With f at (100,200) and d at (130,160) the runs are 30 and 40, so the result is 40. The
    // larger run is never longer than the distance itself and at least about 0.7 of it, so the
    // continuation stays in proportion to the line it extends.
    return geo::truncToInt(std::max(std::fabs(f.x() - d.x()), std::fabs(f.y() - d.y())));
}

// The point e beyond f on the line d-f, away from d; f for coincident points.
QPointF beyond(QPointF f, QPointF d, int e)
{
    // With f (100,200), d (130,160) and e 40, u is (-30,40), its length 50 and the result
    // (76,232). Coincident points have no direction, and the test on the length keeps them from a
    // division by zero.
    const QPointF u = f - d;
    const double length = std::hypot(u.x(), u.y());
    return length == 0 ? f : f + u * (e / length);
}

} // namespace

// Besides drawing, the line is noted in guides, which PlaceAndDrawTexts reads later. A dotted line
// drawn without that entry would not keep any text away. Texts may still end up over guides when
// there is no room nearby.
void CAnnoPelvisAnalysis::DrawGuide(platform::Graphics &g, QPointF a, QPointF b)
{
    DrawLineARGB(g, a, b, ExtraColor, guideLineWidth, 2);
    guides.emplace_back(a, b);
}

// Half as wide as the annotation's thickness, but noted among the strokes like a full line, so
// texts keep off it in the first and the second try.
void CAnnoPelvisAnalysis::DrawReference(platform::Graphics &g, QPointF a, QPointF b)
{
    DrawLineARGB(g, a, b, LineColor, halfLineWidth, 0);
    strokes.emplace_back(a, b);
}

void CAnnoPelvisAnalysis::DrawSolid(platform::Graphics &g, QPointF a, QPointF b)
{
    DrawStyledLineF(g, a, b, 0);
    strokes.emplace_back(a, b);
}

// Only notes the text, since lines drawn later must count as obstacles too. The rect pointer is
// written during PlaceAndDrawTexts, so it has to stay valid until then; the callers here pass
// members.
void CAnnoPelvisAnalysis::QueueText(const QString &text, QPointF at, QPointF labels, platform::Rect *rect,
                                    int recordPoint)
{
    pendingTexts.push_back({{{text, at}}, labels, rect, recordPoint, false});
}

// Works in two passes over the queue: the first settles every place, the second draws. Places are
// given in queue order, so a text queued early gets first choice and later ones yield to it. Each
// text must therefore be queued, and each line drawn, before this is called.
void CAnnoPelvisAnalysis::PlaceAndDrawTexts(platform::Graphics &g, const platform::Rect &display,
                                            const platform::Rect &image)
{
    // Every text keeps off the handles, the lines, dotted guides too, and the texts placed
    // before it; a box the user placed is where the others must not go.
    geo::LabelScene scene;
    for (int i = 0; i < GetPointCount(); ++i)
        if (!IsIndexListed(i))
            scene.handles.push_back(ScreenOf(i, display, image));
    // The pointer's position is not yet among the points, but the next landmark goes there, so no
    // text should cover it.
    if (State == StateCollecting)
        scene.handles.push_back(AnchorPointF);
    // What a text takes with the bar behind it; a listing, what its four take together.
    const auto boxOf = [&](const PendingText &t) {
        // Starts as a null rectangle, which united() ignores, so the result spans just the texts'
        // boxes.
        QRectF box;
        for (const auto &[text, at] : t.parts)
            box = box.united(geo::LabelBoxAbout(TextBoundsAt(g, at, text)));
        return box;
    };
    // Done ahead of the placing loop because the MD box is queued after most other texts: they
    // would otherwise be placed without regard to it. A box that is due for a new place is left
    // out here and takes its turn in the queue.
    for (const PendingText &t : pendingTexts)
        if (t.mdBox && !mdBoxDue)
            scene.placed.push_back(boxOf(t));
    // Without view data both sizes are 0, so the first try gets the same bounds as the later ones.
    const int imageWidth = ViewData ? ViewData->ImageWidth : 0, imageHeight = ViewData ? ViewData->ImageHeight : 0;
    scene.strokes = strokes;
    // The first try works on a joined copy; the member strokes stays without the guides because
    // the second try needs the solid lines alone.
    scene.strokes.insert(scene.strokes.end(), guides.begin(), guides.end());
    // The second try keeps off the solid lines only, the last off the handles and texts alone.
    geo::LabelScene solid {scene.handles, strokes, {}, {}};
    geo::LabelScene bare {scene.handles, {}, {}, {}};
    for (PendingText &t : pendingTexts) {
        if (t.mdBox && !mdBoxDue)
            continue;
        const QRectF box = boxOf(t);
        const QSizeF size = box.size();
        const QPointF from = box.center();
        // Points from the labelled point to the text's centre, so the search favours the side the
        // text was meant for. A label centred at (200,280) for a point at (200,300) gives (0,-20),
        // that is upward.
        const QPointF prefer = from - t.labels;
        // Near its own place off every line, dotted guides too; else off the solid lines
        // wherever there is room; else off the handles and the other texts at least.
        scene.within = geo::LabelBounds(imageWidth, imageHeight, display, image, size);
        QPointF at = from;
        if (const auto near
            = geo::LabelRoomAround(from, size, scene, {.prefer = prefer, .spread = 90, .reach = kNear})) {
            at = *near;
        } else {
            // Passing 0 for the image size leaves the image's extent out of the bounds, so the
            // later tries are not held to it as the first one is.
            const QRectF shown = geo::LabelBounds(0, 0, display, image, size);
            for (geo::LabelScene *fewer : {&solid, &bare}) {
                // Taken over anew for each text, since scene.placed has grown by every text placed
                // before.
                fewer->placed = scene.placed;
                fewer->within = shown;
                const QPointF place = geo::PanelPlaceAround(from, size, *fewer, imageWidth, imageHeight, display, image,
                                                            {.prefer = prefer, .spread = 90});
                // PanelPlaceAround returns a point in any case, so the place has to be tested:
                // without this the try against the solid lines would always win and the last one
                // never run. If neither place fits, at is still from and the text stays where it
                // was queued.
                if (geo::LabelFits(place, size, *fewer)) {
                    at = place;
                    break;
                }
            }
        }
        // All parts move by the same amount, so the four texts of a listing keep their spacing.
        // The amount is the shift of the common box's centre, not a position for any one part.
        for (auto &part : t.parts)
            part.second += at - from;
        if (t.mdBox) {
            // The box's new place is the user's from now on: kept in P24 and drawn from there.
            LayOut(24, t.parts.front().second, display, image);
            // P24 holds whole image pixels, so it is mapped back to the screen and the box drawn
            // from there. Drawn from the unrounded place, it would jump by up to an image pixel's
            // width at the next paint. The entry read here is the one LayOut has just added.
            const QPoint p24 = laidOut.back().second;
            t.parts.front().second = geo::ImageToScreenPointF(p24.x(), p24.y(), display, image);
        }
        scene.placed.push_back(box.translated(at - from));
    }
    // Drawing begins only after the last place is settled, and by then each part carries its final
    // position.
    for (const PendingText &t : pendingTexts) {
        if (t.mdBox) {
            *t.rect = DrawLabelBoxF(g, t.labels, t.parts.front().second, t.parts.front().first);
            continue;
        }
        if (t.recordPoint >= 0)
            LayOut(t.recordPoint, t.parts.front().second, display, image);
        // Only the first part reports its drawn box: for a listing that is the "PI" or "AS" word,
        // for a single value the value itself.
        for (size_t i = 0; i < t.parts.size(); ++i) {
            const platform::Rect drawn = DrawTextF(g, t.parts[i].second, t.parts[i].first);
            if (i == 0 && t.rect)
                *t.rect = drawn;
        }
    }
    pendingTexts.clear();
}

// Draws a short line through p at right angles to the direction p-q, centred on p. The image's
// width and height are divisors here; OnDraw has turned down invalid rectangles before.
void CAnnoPelvisAnalysis::DrawTickMark(platform::Graphics &g, const platform::Rect &display,
                                       const platform::Rect &image, QPointF p, QPointF q)
{
    const double sx = double(display.width()) / image.width();
    const double sy = double(display.height()) / image.height();
    // Scales with the smaller of the two zoom factors but never falls below tickHalfLength: at a
    // zoom of 2 the half length is 90, at 0.5 it would be 22.5 and is raised to 45.
    double L = sx > sy ? tickHalfLength * sy : tickHalfLength * sx;
    if (L < tickHalfLength)
        L = tickHalfLength;
    if (Thickness > 2)
        L += Thickness;
    // The tiny substitutes keep the quotient defined for upright and level directions. For p
    // (100,100) and q (100,40), dx becomes 1e-6 and the angle about -90, then 90, then -90 after
    // the 180 is taken off. The ends lie a quarter turn either side, at 0 and -180 degrees, so
    // with L 45 the tick runs level from (55,100) to (145,100).
    double dx = q.x() - p.x(), dy = q.y() - p.y();
    if (dx == 0)
        dx = 1e-6;
    if (dy == 0)
        dy = -1e-6;
    double a = std::atan(dy / dx) * 57.29577951308232;
    if (a <= 0)
        a += 180;
    // Taking off 180 or 360 only decides which end comes first; the line drawn is the same.
    a -= dy <= 0 ? 180 : 360;
    QPointF ends[2];
    for (int k = 0; k < 2; ++k) {
        const double b = (a + (k == 0 ? 90 : -90)) * 3.141592 / 180;
        // Adding 0.5 before truncating rounds positive coordinates to the nearest whole display
        // pixel.
        ends[k] = QPointF(geo::truncToInt(p.x() - std::cos(b) * L + 0.5), geo::truncToInt(p.y() - std::sin(b) * L + 0.5));
    }
    DrawReference(g, ends[0], ends[1]);
}

void CAnnoPelvisAnalysis::DrawBaseline(platform::Graphics &g, const platform::Rect &display,
                                       const platform::Rect &image)
{
    const QPoint a = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint b = geo::ImageToScreenPoint(Points[1].x(), Points[1].y(), display, image);
    DrawSolid(g, QPointF(a), QPointF(b));
}

// F is c carried at right angles to the baseline onto the level of d. With a level baseline, c
// (100,50) and d (160,90) it is (100,90): the dotted guide from c to F shows the height of 40, and
// the thin reference runs from d through F on to (40,90). The tick stands at c, parallel to the
// baseline.
void CAnnoPelvisAnalysis::DrawHeightMeasure(platform::Graphics &g, const platform::Rect &display,
                                            const platform::Rect &image, QPointF a, QPointF b, QPointF c, QPointF d)
{
    const QPointF F = ProjectOntoReference(a, b, c, d, QStringLiteral("Vertical"));
    DrawTickMark(g, display, image, c, F);
    DrawGuide(g, c, F);
    DrawReference(g, d, F);
    DrawReference(g, beyond(F, d, continuation(F, d)), F);
}

// The side only selects which rectangle takes the drawn box; any text but "Left" means the right
// one.
void CAnnoPelvisAnalysis::DrawHeightLabel(platform::Graphics &g, QPointF c, const QString &text, const QString &side)
{
    const int h = MeasureText(g, text).height();
    QueueText(text, QPointF(geo::truncToInt(c.x()), geo::truncToInt(c.y() - h)), c,
              side == QLatin1String("Left") ? &leftHeightLabelRect : &rightHeightLabelRect);
}

void CAnnoPelvisAnalysis::DrawHeightMeasures(platform::Graphics &g, const platform::Rect &display,
                                             const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    DrawBaseline(g, display, image);
    DrawHeightMeasure(g, display, image, s(0), s(1), s(2), s(3));
    // The value is taken from the stored image points and the lines from display points, so
    // zooming changes the figure but not the number.
    DrawHeightLabel(g, s(2), FormatDistanceText(LeftHeight(), false), QStringLiteral("Left"));
    DrawHeightMeasure(g, display, image, s(0), s(1), s(5), s(6));
    DrawHeightLabel(g, s(5), FormatDistanceText(RightHeight(), false), QStringLiteral("Right"));
}

void CAnnoPelvisAnalysis::DrawOffsetMeasure(platform::Graphics &g, const platform::Rect &display,
                                            const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    // With a level baseline, P8 at (200,100) and P9 at (260,180), F is (200,180). The dotted guide
    // drops from P8 to F and the solid line from F to P9 is the measured run, 60 on the display.
    // The text starts out one text height below the middle of that run, at x 230.
    const QPointF F = ProjectOntoReference(s(0), s(1), s(8), s(9), QStringLiteral("Vertical"));
    const QString text = FormatDistanceText(Offset(), false);
    const int h = MeasureText(g, text).height();
    const double x = (s(8).x() + s(9).x()) / 2;
    QueueText(text, QPointF(x, s(9).y() + h), QPointF(x, s(9).y()), &offsetLabelRect);
    DrawGuide(g, s(8), F);
    DrawSolid(g, F, s(9));
}

void CAnnoPelvisAnalysis::DrawTransverseLine(platform::Graphics &g, const platform::Rect &display,
                                             const platform::Rect &image)
{
    const QPointF a = ScreenOf(11, display, image), b = ScreenOf(12, display, image);
    DrawSolid(g, a, b);
    // Coincident ends give no direction to extend in, so only the solid line is noted.
    if (a == b)
        return;
    // Two thirds of the larger run: ends at (100,100) and (400,160) give runs of 300 and 60, and
    // an extension of 200 at each end.
    const int e = geo::truncToInt(std::max(std::fabs(b.x() - a.x()), std::fabs(b.y() - a.y())) / 1.5);
    // Each dotted extension runs on from its own end of the line.
    const bool aFirst = a.x() < b.x() || (a.x() == b.x() && a.y() <= b.y());
    const QPointF low = aFirst ? a : b, high = aFirst ? b : a;
    DrawGuide(g, beyond(low, high, e), low);
    DrawGuide(g, high, beyond(high, low, e));
}

// Every crossing is found before anything is drawn, so a failed measure leaves no stray guide
// behind and the callers need only test for an empty text. The feet are found on display points,
// the length on the stored ones.
QString CAnnoPelvisAnalysis::MeasureAlongTransverseLine(platform::Graphics &g, const platform::Rect &display,
                                                        const platform::Rect &image, int point)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    double length = 0;
    QPointF central, crossing;
    // A transverse line at right angles to the baseline has no crossing to measure along.
    if (!TransverseDistance(point, &length)
        || !IntersectPerpendicularWithLine(s(8), s(0), s(1), s(11), s(12), &central)
        || !IntersectPerpendicularWithLine(s(point), s(0), s(1), s(11), s(12), &crossing))
        return QString();
    // Not DrawGuide, because this guide takes the annotation's line colour instead of the extra
    // colour; it is entered in guides by hand so that texts still keep off it. It is drawn anew
    // for each of the two measures.
    DrawLineARGB(g, s(8), central, LineColor, guideLineWidth, 2);
    guides.emplace_back(s(8), central);
    DrawGuide(g, s(point), crossing);
    return FormatDistanceText(length, false);
}

void CAnnoPelvisAnalysis::DrawTransverseMeasures(platform::Graphics &g, const platform::Rect &display,
                                                 const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto label = [&](const QString &text, QPointF labels, platform::Rect *rect) {
        if (!text.isEmpty())
            QueueText(text, QPointF(labels.x(), labels.y() - MeasureText(g, text).height()), labels, rect);
    };
    // The label starts midway between the two measured points across the display, but at the
    // height of a line end: P11 for the first measure, P12 for the second. No label point is
    // passed, so P14 and P16 are not changed by the complete drawing.
    label(MeasureAlongTransverseLine(g, display, image, 13), QPointF((s(13).x() + s(8).x()) / 2, s(11).y()),
          &firstTransverseLabelRect);
    label(MeasureAlongTransverseLine(g, display, image, 15), QPointF((s(8).x() + s(15).x()) / 2, s(12).y()),
          &secondTransverseLabelRect);
}

// Here F lies on the line through d at right angles to the baseline. With a level baseline, c
// (100,50) and d (160,90) it is (160,50): the guide from c to F shows the width of 60, and the
// reference runs from d through F on to (160,10). The length is passed in because d may be the
// pointer, which is no stored point yet.
void CAnnoPelvisAnalysis::DrawWidthMeasure(platform::Graphics &g, const platform::Rect &display,
                                           const platform::Rect &image, QPointF a, QPointF b, QPointF c, QPointF d,
                                           const QString &side, double length, QPointF labelAt, QPointF labels)
{
    const QPointF F = ProjectOntoReference(a, b, c, d, QStringLiteral("Parallel"));
    DrawGuide(g, c, F);
    DrawReference(g, F, d);
    DrawReference(g, beyond(F, d, continuation(F, d)), F);
    QueueText(FormatDistanceText(length, false), QPointF(geo::truncToInt(labelAt.x()), geo::truncToInt(labelAt.y())),
              labels, side == QLatin1String("Left") ? &leftWidthLabelRect : &rightWidthLabelRect);
}

void CAnnoPelvisAnalysis::DrawWidthMeasures(platform::Graphics &g, const platform::Rect &display,
                                            const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto below = [&](QPointF c, double length) {
        return QPointF(c.x(), c.y() + MeasureText(g, FormatDistanceText(length, false)).height());
    };
    DrawWidthMeasure(g, display, image, s(0), s(1), s(17), s(18), QStringLiteral("Left"), LeftWidth(),
                     below(s(17), LeftWidth()), s(17));
    DrawWidthMeasure(g, display, image, s(0), s(1), s(20), s(21), QStringLiteral("Right"), RightWidth(),
                     below(s(20), RightWidth()), s(20));
}

void CAnnoPelvisAnalysis::DrawMdMeasure(platform::Graphics &g, const platform::Rect &display,
                                        const platform::Rect &image)
{
    int b = 0, a = 0;
    MdEnds(&b, &a);
    const QPointF md = ScreenOf(23, display, image);
    DrawGuide(g, ScreenOf(b, display, image), md);
    // Queued with the mdBox mark, which makes it draw as a box and lets it stay at P24. The label
    // point is -1 since a new place is recorded in P24 by the box's own branch in
    // PlaceAndDrawTexts.
    pendingTexts.push_back(
        {{{FormatMdText(MdTilt(), MdDistance()), ScreenOf(24, display, image)}}, md, &mdBoxRect, -1, true});
}

void CAnnoPelvisAnalysis::DrawListings(platform::Graphics &g, const platform::Rect &display,
                                       const platform::Rect &image)
{
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const double hL = LeftHeight(), hR = RightHeight(), wL = LeftWidth(), wR = RightWidth();
    const QString offset = FormatDistanceText(Offset(), true);
    // The space in the format puts a blank before the number, so a difference of 3 reads " 3" and
    // stands apart from the word before it. The absolute value rules out a minus sign there.
    const QString diff = QString::asprintf("% .0f", std::fabs(hL - hR));
    // The right side gets the opposite words of the left. Heights of 12 left and 9 right with
    // widths of 30 and 34 give "PI" and " EX" on the left, "AS" and " IN" on the right. Equal
    // heights count as "PI" on the left, equal widths as " EX"; both listings show the same
    // difference and offset.
    const bool leftPosterior = hL >= hR;
    const bool leftInternal = wL > wR;
    const QPointF FL = ProjectOntoReference(s(0), s(1), s(17), s(18), QStringLiteral("Parallel"));
    const QPointF FR = ProjectOntoReference(s(0), s(1), s(20), s(21), QStringLiteral("Parallel"));
    const auto block = [&](QPointF anchor, const QString &listing, const QString &rotation, int point,
                           platform::Rect &listingRect) {
        // Each text right of the one before, whatever the text alignment, and clear of it by
        // the reach of its own bar, which rounds off a quarter of its height + 2 past its box
        // and is painted over what is drawn before; the numbers 6 pixels lower than the words.
        PendingText t {{{listing, anchor}}, anchor, &listingRect, point, false};
        double right = TextBoundsAt(g, anchor, listing).right();
        for (const auto &[text, lower] : {std::pair(diff, true), std::pair(rotation, false), std::pair(offset, true)}) {
            QPointF at(right, anchor.y() + (lower ? 6 : 0));
            const QRectF box = TextBoundsAt(g, at, text);
            // The text was measured at a trial position, and this shifts it by however far its box
            // missed the wanted left edge. With right 140, a box 18 high and its left edge at 130,
            // the gap is 5 + 1 and x goes from 140 to 156, which puts the edge at 146.
            at.rx() += right + (box.height() + 2) / 4 + 1 - box.left();
            right = TextBoundsAt(g, at, text).right();
            t.parts.emplace_back(text, at);
        }
        // Queued as one entry, so the listing is moved as a block and its anchor goes to the label
        // point as a whole.
        pendingTexts.push_back(std::move(t));
    };
    // Midway between the height point and the foot of the width measure, 3 pixels to the left:
    // (100,200) and (160,240) give (127,220).
    block(QPointF((s(2).x() + FL.x() - 6) / 2, (s(2).y() + FL.y()) / 2),
          leftPosterior ? QStringLiteral("PI") : QStringLiteral("AS"),
          leftInternal ? QStringLiteral(" IN") : QStringLiteral(" EX"), 25, leftListingRect);
    block(QPointF((s(5).x() + FR.x() - 6) / 2, (s(5).y() + FR.y()) / 2),
          leftPosterior ? QStringLiteral("AS") : QStringLiteral("PI"),
          leftInternal ? QStringLiteral(" EX") : QStringLiteral(" IN"), 26, rightListingRect);
}

// The order also ranks the texts: the heights choose their places first and the listings, the
// largest blocks, last. PlaceAndDrawTexts has to close the sequence, as it relies on all lines
// being noted.
void CAnnoPelvisAnalysis::DrawAnalysis(platform::Graphics &g, const platform::Rect &display,
                                       const platform::Rect &image)
{
    DrawHeightMeasures(g, display, image);
    DrawOffsetMeasure(g, display, image);
    DrawTransverseLine(g, display, image);
    DrawTransverseMeasures(g, display, image);
    DrawWidthMeasures(g, display, image);
    DrawMdMeasure(g, display, image);
    DrawListings(g, display, image);
    PlaceAndDrawTexts(g, display, image);
}

void CAnnoPelvisAnalysis::DrawPlacing(platform::Graphics &g, const platform::Rect &display,
                                      const platform::Rect &image)
{
    // Counts the label points too, so it skips values: the click that sets P3 also adds P4, and n
    // goes from 3 to 5. Tests for one exact count show a measure still following the pointer;
    // tests with >= show those already finished.
    const int n = GetPointCount();
    const QPointF T = AnchorPointF;
    // The lines follow the pointer on the display, but the values need it in image space, where
    // the stored points are.
    const QPointF pointer = geo::MapScreenToImageF(T, display, image);
    const auto s = [&](int i) { return ScreenOf(i, display, image); };
    const auto above = [&](QPointF at, const QString &text) {
        return QPointF(at.x(), at.y() - MeasureText(g, text).height());
    };
    if (n == 1)
        DrawSolid(g, s(0), T);
    if (n == 2)
        DrawBaseline(g, display, image);
    if (n == 3) {
        DrawBaseline(g, display, image);
        DrawHeightMeasure(g, display, image, s(0), s(1), s(2), T);
        const QString text = FormatDistanceText(HeightBetween(ImageOf(2), pointer), false);
        QueueText(text, above(s(2), text), s(2), &leftHeightLabelRect);
    }
    if (n >= 5) {
        DrawBaseline(g, display, image);
        DrawHeightMeasure(g, display, image, s(0), s(1), s(2), s(3));
        DrawHeightLabel(g, s(2), FormatDistanceText(LeftHeight(), false), QStringLiteral("Left"));
    }
    if (n == 6) {
        DrawHeightMeasure(g, display, image, s(0), s(1), s(5), T);
        const QString text = FormatDistanceText(HeightBetween(ImageOf(5), pointer), false);
        QueueText(text, above(s(5), text), s(5), &rightHeightLabelRect);
    }
    if (n >= 8) {
        DrawHeightMeasure(g, display, image, s(0), s(1), s(5), s(6));
        DrawHeightLabel(g, s(5), FormatDistanceText(RightHeight(), false), QStringLiteral("Right"));
    }
    if (n == 9)
        DrawGuide(g, s(8), ProjectOntoReference(s(0), s(1), s(8), T, QStringLiteral("Vertical")));
    if (n >= 11)
        DrawOffsetMeasure(g, display, image);
    if (n == 12)
        DrawSolid(g, s(11), T);
    if (n >= 13)
        DrawTransverseLine(g, display, image);
    // Unlike the complete drawing this passes a label point, so the place found for the text is
    // laid out for P14 or P16.
    const auto transverse = [&](int point, int label, QPointF at, platform::Rect &rect) {
        const QString text = MeasureAlongTransverseLine(g, display, image, point);
        if (text.isEmpty())
            return;
        // The label point follows the label while the landmarks are placed.
        QueueText(text, above(at, text), at, &rect, label);
    };
    if (n >= 15)
        transverse(13, 14, QPointF((s(13).x() + s(8).x()) / 2, s(11).y()), firstTransverseLabelRect);
    if (n >= 17)
        transverse(15, 16, QPointF((s(8).x() + s(15).x()) / 2, s(12).y()), secondTransverseLabelRect);
    // While its reference follows the pointer, the width's text stands above the pointer; once P18
    // is set it moves below P17, where the complete drawing has it as well.
    if (n == 18) {
        const double length = WidthBetween(ImageOf(17), pointer);
        DrawWidthMeasure(g, display, image, s(0), s(1), s(17), T, QStringLiteral("Left"), length,
                         above(T, FormatDistanceText(length, false)), T);
    }
    if (n >= 20) {
        const QPointF at(s(17).x(), s(17).y() + MeasureText(g, FormatDistanceText(LeftWidth(), false)).height());
        DrawWidthMeasure(g, display, image, s(0), s(1), s(17), s(18), QStringLiteral("Left"), LeftWidth(), at, s(17));
    }
    if (n == 21) {
        const double length = WidthBetween(ImageOf(20), pointer);
        DrawWidthMeasure(g, display, image, s(0), s(1), s(20), T, QStringLiteral("Right"), length,
                         above(T, FormatDistanceText(length, false)), T);
    }
    if (n >= 23) {
        const QPointF at(s(20).x(), s(20).y() + MeasureText(g, FormatDistanceText(RightWidth(), false)).height());
        DrawWidthMeasure(g, display, image, s(0), s(1), s(20), s(21), QStringLiteral("Right"), RightWidth(), at, s(20));
    }
    PlaceAndDrawTexts(g, display, image);
}

// The lists are rebuilt at each paint and live on only until the next one. What is drawn depends
// on the state: the growing figure while collecting, the complete analysis once the point count is
// exact, and otherwise no figure.
bool CAnnoPelvisAnalysis::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    // Taken from the thickness at each paint, so DrawReference follows a changed thickness without
    // further calls.
    halfLineWidth = float(Thickness) * 0.5f;
    // Lines left from an earlier paint would push the texts away from places that are now free,
    // and old laid-out points would stand for a layout no longer shown.
    strokes.clear();
    guides.clear();
    pendingTexts.clear();
    laidOut.clear();
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        if (State == StateCollecting) {
            if (GetPointCount() > 0)
                DrawPlacing(graphics, display, image);
            // Drawn after the figure, so the numbered anchors lie on top of its lines and texts.
            DrawNumberedAnchors(graphics, display, image);
        } else if (GetPointCount() == GetRequiredPointCount()) {
            DrawAnalysis(graphics, display, image);
        }
        // The index is checked against the present points before it is used, and the handle is
        // drawn last, over the analysis.
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount()) {
            const QPoint p = geo::ImageToScreenPoint(Points[size_t(SelectedPoint)].x(),
                                                     Points[size_t(SelectedPoint)].y(), display, image);
            DrawAnchor(graphics, p.x(), p.y());
        }
        return true;
    });
}
