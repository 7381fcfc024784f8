// Self
#include "anno/general/anno_fragment.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QPainter>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/core/anno_paint_key.h"
#include "anno/core/anno_record.h"
#include "platform/color_ref.h"
#include "platform/line_coverage.h"

namespace geo = annogeometry;

// Shows a piece of the image, cut out along an outline, as a copy that can be moved and turned
// over its darkened source. SourceOutline says where the picture is taken, BaseOutline where the
// unturned copy lies, and ShownOutline is the base turned by Angle about the shown centre. A paint
// cuts the picture, darkens the source, derives ShownOutline and Bounds and then draws the copy
// through them. Hit tests and handle drags use the ShownOutline and RotateHandle of the last
// paint, so a paint has to come before them. Points, BaseOutline and SourceOutline run parallel in
// the outlined fragments, and edits have to keep them so.
QPoint wholePoint(QPointF p)
{
    return QPoint(geo::truncToInt(p.x()), geo::truncToInt(p.y()));
}

namespace {

// Records hold at most this many outline points.
constexpr int kMaxOutlinePoints = 100000;

// Kept as read: a point saved again must write what it was read from.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// An angle field: a number, or "nan" / "inf" as some writers left them, read as 0.
bool readAngle(annorecord::Reader &reader, double *angle)
{
    QString text;
    if (!reader.readText(&text))
        return false;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return false;
    // A turn is the same every 360 degrees; kept below a full turn it stays a float.
    *angle = std::fmod(finiteOrZero(v), 360.0);
    return true;
}

} // namespace

// --- the family ---

CAnnoFragment::CAnnoFragment(int type)
    : CAnnoEx(type)
{ }

CAnnoFragment::~CAnnoFragment() = default;

void CAnnoFragment::ClearCutActive()
{
    CutActive = false;
    DeleteCutBitmap();
}

void CAnnoFragment::SetAngle(float angle)
{
    // The copy turns about the centre it shows: from now on the record keeps that centre.
    if (angle != Angle)
        CommitLayout();
    Angle = angle;
}

// Turns the centre found while painting into the recorded one. A centre that is already recorded
// wins, and without a found one nothing changes.
void CAnnoFragment::TakeLayout()
{
    if (!HasRecordedCentre() && FoundCentre)
        Centre = *FoundCentre;
}

void CAnnoFragment::CopySourceOutline(const std::vector<QPointF> &outline)
{
    SourceOutline = outline;
}

// Null for an index outside the source outline, so callers must test the result before use.
const QPointF *CAnnoFragment::GetSourcePoint(int i) const
{
    return i >= 0 && i < int(SourceOutline.size()) ? &SourceOutline[size_t(i)] : nullptr;
}

int CAnnoFragment::OffsetSourceOutline(int d)
{
    // Screen and image y grow downwards, so (d, -d) shifts the outline right and up for a positive
    // d.
    for (QPointF &p : SourceOutline)
        p += QPointF(d, -d);
    return int(SourceOutline.size());
}

// Puts the copy back over its source, unturned. The loop stops at the shorter outline, so lists of
// unequal length are not overrun.
void CAnnoFragment::ResetPosition()
{
    Angle = 0;
    AngleOffset = 0;
    for (size_t i = 0; i < SourceOutline.size() && i < BaseOutline.size(); ++i)
        BaseOutline[i] = SourceOutline[i];
    // Both centres are dropped, the recorded one by its marker (-1, -1). Otherwise the restored
    // copy would go on turning about the place it was moved to.
    Centre = QPointF(-1, -1);
    FoundCentre.reset();
}

// The reverse of ResetPosition: the source takes the place of the unturned copy, so the next cut
// is made there. Angle and the centre stay as they are.
void CAnnoFragment::MovePosition()
{
    for (size_t i = 0; i < BaseOutline.size() && i < SourceOutline.size(); ++i)
        SourceOutline[i] = BaseOutline[i];
    // The point list runs parallel to the source.
    for (size_t i = 0; i < SourceOutline.size() && i < Points.size(); ++i)
        Points[i] = wholePoint(SourceOutline[i]);
}

QString CAnnoFragment::FormatAngleLabel(float angle)
{
    // The label shows the size of the turn from 0 to 180, whichever way it goes. An angle of -30
    // becomes 330 and then 30; 270 becomes 90. An angle beyond a full turn, such as 400, becomes
    // -40 at the second step and loses its sign at the third.
    double v = std::isfinite(angle) ? angle : 0.0;
    if (v < 0)
        v = 360 - std::fabs(v);
    if (v > 180)
        v = 360 - v;
    if (v < 0)
        v = -v;
    return QString::asprintf("%4.1f", v) + QChar(0x00B0);
}

// Queries answer 1 or 0 and actions answer 1. A command not handled here also gives 0, so a caller
// cannot tell it from a query answered with no.
int CAnnoFragment::RunCommand(AnnoCommand command, const AnnoCommandArgs &)
{
    switch (command) {
    case AnnoCommand::IsFragmentMoving:
        return IsCutActive() ? 1 : 0;
    case AnnoCommand::StopFragmentMove:
        ClearCutActive();
        return 1;
    case AnnoCommand::ResetFragmentPosition:
        ResetPosition();
        return 1;
    case AnnoCommand::StoreFragmentPosition:
        MovePosition();
        return 1;
    case AnnoCommand::IsFragmentImageDragged:
        return IsRotating() ? 1 : 0;
    default:
        return 0;
    }
}

int CAnnoFragment::OffsetPoints(int d)
{
    // Both outlines shift along with the point list; moving one list alone would separate the copy
    // or the cut from the points they belong to.
    const int count = CAnnoEx::OffsetPoints(d);
    OffsetSourceOutline(d);
    OffsetBaseOutline(d);
    return count;
}

QString CAnnoFragment::CheckRecord() const
{
    const QString refusal = CAnnoEx::CheckRecord();
    if (!refusal.isEmpty())
        return refusal;
    // The outlines hold decimals of their own beside the point list, so they and the centre are
    // checked separately from what the base class checks.
    const auto far = [](const QPointF &p) { return !IsSaneCoordinate(p.x()) || !IsSaneCoordinate(p.y()); };
    if (std::any_of(SourceOutline.begin(), SourceOutline.end(), far)
        || std::any_of(BaseOutline.begin(), BaseOutline.end(), far) || far(Centre))
        return QStringLiteral("an outline point beyond %1 image pixels").arg(MaxCoordinate);
    return QString();
}

bool CAnnoFragment::AppendPaintKey(QByteArray &key) const
{
    AppendDrawingPaintKey(key);
    annokey::appendAll(key, SourceOutline, BaseOutline, Centre, Angle, AngleOffset, CutActive);
    return true;
}

// --- drawing ---

QPointF CAnnoFragment::ToScreen(QPointF image, const platform::Rect &display, const platform::Rect &rect) const
{
    return geo::MapImageToScreenF(image, display, rect);
}

QPointF CAnnoFragment::ToImage(QPointF screen, const platform::Rect &display, const platform::Rect &rect) const
{
    return geo::MapScreenToImageF(screen, display, rect);
}

QPolygonF CAnnoFragment::ToScreen(const std::vector<QPointF> &image, const platform::Rect &display,
                                  const platform::Rect &rect) const
{
    QPolygonF out;
    out.reserve(qsizetype(image.size()));
    for (const QPointF &p : image)
        out << ToScreen(p, display, rect);
    return out;
}

QPoint CAnnoFragment::Whole(QPointF p)
{
    return wholePoint(p);
}

QPolygon CAnnoFragment::Truncated(const QPolygonF &points)
{
    QPolygon out;
    out.reserve(points.size());
    for (const QPointF &p : points)
        out << wholePoint(p);
    return out;
}

platform::Pen CAnnoFragment::OutlinePen() const
{
    return platform::Pen::of(FadedColor(LineColor), float(Thickness));
}

void CAnnoFragment::CutOutPolygon(platform::Graphics &graphics, const platform::Rect &display,
                                  const QPolygon &screen)
{
    if (screen.isEmpty())
        return;
    // A polygon whose corners all lie on one line has no area: no picture until a later paint.
    const QPoint a = screen.first();
    const auto other = std::find_if(screen.begin(), screen.end(), [a](const QPoint &p) { return p != a; });
    // Each corner p is tested with the cross product of b - a and p - a, which is zero on the line
    // through a and b. For a = (0, 0), b = (2, 1) and p = (4, 2) it compares 2 * 2 with 1 * 4, so
    // p lies on the line. The differences are taken in 64 bits, as their products could overflow
    // an int. If no corner differs from the first, the whole outline is one point and counts as
    // flat too.
    const bool flat = other == screen.end() || std::all_of(screen.begin(), screen.end(), [a, b = *other](const QPoint &p) {
        return (qint64(b.x()) - a.x()) * (qint64(p.y()) - a.y()) == (qint64(b.y()) - a.y()) * (qint64(p.x()) - a.x());
    });
    if (flat) {
        DeleteCutBitmap();
        return;
    }
    CutOutBox(graphics, display, screen.boundingRect());
}

void CAnnoFragment::CutOutBox(platform::Graphics &graphics, const platform::Rect &display, const QRect &box)
{
    // The former picture is dropped as well, since it would otherwise be drawn for an outline it
    // was not taken from.
    if (box.width() <= 0 || box.height() <= 0) {
        DeleteCutBitmap();
        return;
    }
    CutBox = platform::Rect::fromQRect(box);
    // The whole box as far as it is shown: the copy is drawn clipped to its outline, so what
    // lies around the polygon never shows, and a turned copy's edge takes the true neighbours,
    // not black.
    Cut.take(graphics, box, display.toQRect());
}

void CAnnoFragment::DarkenSource(platform::Graphics &graphics, const QPolygon &screen)
{
    if (screen.size() < 2)
        return;
    // Black at alpha 128 of 255 leaves about half of the brightness: a grey of 200 becomes about
    // 100. The winding fill covers the overlaps of an outline that crosses itself.
    graphics.fillPolygon(platform::Brush::solid(QColor(0, 0, 0, 128)), QPolygonF(screen), platform::FillMode::Winding);
}

void CAnnoFragment::UpdateOutlines(const platform::Rect &display, const platform::Rect &image,
                                   const QPolygonF &baseScreen)
{
    // Without a centre the middle of the outline's box on the screen stands in, measured in whole
    // pixels. It goes to FoundCentre and not to Centre, so that painting alone does not change
    // what ToString writes.
    if (!HasCentre()) {
        const QRectF box = QPolygonF(Truncated(baseScreen)).boundingRect();
        FoundCentre = ToImage(box.center(), display, image);
    }
    ShownOutline.clear();
    // The turn is made in image coordinates with -Angle. DrawTrackingPoint undoes it with +Angle
    // when the centre is dragged, so the two signs have to stay opposite.
    for (const QPointF &p : baseScreen)
        ShownOutline.push_back(RotatePointAboutF(ShownCentre(), ToImage(p, display, image), -Angle));
    // Bounds encloses the unturned base in screen coordinates. The picture and the rotation frame
    // are drawn into it under a turned transform, so bounds of the turned outline would apply the
    // angle twice.
    const QPolygonF base = ToScreen(BaseOutline, display, image);
    Bounds = base.isEmpty() ? QRectF() : GetBoundsF(base.constData(), int(base.size()));
}

void CAnnoFragment::DrawCutFragment(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image, const QPolygonF &baseScreen)
{
    if (Cut.isNull())
        return;
    // This has to come first: the clip below is made from ShownOutline, and DrawCutPictureWithin
    // places the picture by Bounds.
    UpdateOutlines(display, image, baseScreen);
    const QPolygonF shown(Truncated(ToScreen(ShownOutline, display, image)));
    platform::Path clip(platform::FillMode::Winding);
    clip.addPolygon(shown);
    graphics.save();
    // The outline is taken before the turn, so it falls on the screen as the outline shows.
    const QPainterPath outline = graphics.transform().map(clip.toQt());
    if (Angle != 0)
        graphics.rotateAt(Angle, ToScreen(ShownCentre(), display, image));
    DrawCutPictureWithin(graphics, outline);
    graphics.restore();
}

namespace {

// p (opaque) times a / 255 in every channel, alpha included: p premultiplied by coverage a.
QRgb coveredBy(QRgb p, uint a)
{
    // Two channels are worked on at once, each with eight spare bits above it. Adding the
    // product's high byte and 128 before the shift divides by 255 with rounding: for 200 and a =
    // 128, 25600 + 100 + 128 = 25828, and the shift gives 100. The largest sum, 65025 + 254 + 128
    // = 65407, still fits in 16 bits, so nothing carries into the neighbouring channel.
    uint rb = (p & 0x00FF00FFu) * a;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    uint ag = ((p >> 8) & 0x00FF00FFu) * a;
    // Alpha and green were shifted down for the product, so their results already lie in the high
    // bytes where they belong and need no final shift.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
    return ag | rb;
}

} // namespace

void CAnnoFragment::DrawCutPictureWithin(platform::Graphics &graphics, const QPainterPath &clip)
{
    if (Cut.isNull() || Bounds.width() <= 0 || Bounds.height() <= 0)
        return;
    // One transformed image with the outline in its alpha, not the picture under a clip of
    // the outline: a clip is rasterised and blended span by span at every paint, and five
    // large copies under clips took several milliseconds.
    const QImage &cut = Cut.image();
    const QSize size = cut.size();
    const QRectF target = Cut.placedIn(Bounds);
    // Maps picture pixels into the target box and from there through the current turn to the
    // surface. With a picture 100 wide and a target 200 wide at x = 50, pixel 10 lands at 70
    // before the turn.
    const QTransform toSurface
        = QTransform(target.width() / size.width(), 0, 0, target.height() / size.height(), target.x(), target.y())
        * graphics.transform();
    bool invertible = false;
    // The inverse brings the outline from the surface back to picture pixels, where the coverage
    // is computed. A transform that flattens the picture has no inverse, and then nothing is
    // drawn.
    const QTransform toPicture = toSurface.inverted(&invertible);
    if (!invertible)
        return;
    const QPainterPath outline = toPicture.map(clip);
    // The coverage depends on the outline in picture pixels and on the picture's size, so it is
    // kept until one of them differs.
    const bool newOutline = OutlineCoverage.size() != size || outline != CoverageOutline;
    if (newOutline) {
        if (platform::isLineOutline(outline)) {
            // Qt's smoothed fill of an outline that crosses itself often costs many times this.
            OutlineCoverage = platform::lineCoverage(outline, QRect(QPoint(), size));
        } else {
            OutlineCoverage = QImage(size, QImage::Format_Alpha8);
            // A new QImage starts with undefined contents, and the fill below touches the inside
            // of the outline alone; without this the outside would show leftovers.
            OutlineCoverage.fill(0);
            QPainter paint(&OutlineCoverage);
            paint.setRenderHint(QPainter::Antialiasing);
            paint.fillPath(outline, Qt::black);
        }
        CoverageOutline = outline;
    }
    // Built again only when the picture under the cut or the outline on it changed: a still
    // image at any zoom repaints from the kept copy.
    if (newOutline || Cut.changed() || ShownPicture.size() != size) {
        // The loop below reads one 32-bit value per pixel, so another format has to be converted
        // first.
        const QImage picture = cut.format() == QImage::Format_RGB32 ? cut : cut.convertToFormat(QImage::Format_RGB32);
        if (ShownPicture.size() != size || ShownPicture.format() != QImage::Format_ARGB32_Premultiplied)
            ShownPicture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            const uchar *cover = OutlineCoverage.constScanLine(y);
            auto *to = reinterpret_cast<QRgb *>(ShownPicture.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const uint a = cover[x];
                // Full and zero coverage, the bulk of a large outline, skip the multiplication.
                // Alpha is set to 255 beforehand, so coveredBy turns it into exactly a, as a
                // premultiplied pixel needs.
                to[x] = a == 255 ? from[x] | 0xFF000000u : a == 0 ? 0u : coveredBy(from[x] | 0xFF000000u, a);
            }
        }
    }
    // The alpha holds the outline's smooth edge; smoothing the picture's own edges as well would
    // send every span through Qt's slower path for no visible change.
    const platform::SmoothingMode smoothing = graphics.smoothingMode();
    graphics.setSmoothingMode(platform::SmoothingMode::None);
    graphics.drawImage(ShownPicture, target, QRectF(ShownPicture.rect()));
    graphics.setSmoothingMode(smoothing);
}

void CAnnoFragment::DrawOutline(platform::Graphics &graphics, const QPolygonF &screen)
{
    if (screen.size() < 2)
        return;
    platform::Pen pen = OutlinePen();
    DrawLinesWithPen(graphics, screen, pen);
    // While points are still being collected the outline stays open; the line back to the first
    // point is added afterwards.
    if (State != StateCollecting)
        DrawLineWithPen(graphics, screen.first(), screen.last(), pen);
}

void CAnnoFragment::DrawRotationFrame(platform::Graphics &graphics, const platform::Rect &display,
                                      const platform::Rect &image)
{
    if (Bounds.width() == 0 && Bounds.height() == 0)
        return;
    const QPointF centre = ToScreen(ShownCentre(), display, image);
    QRectF view = QRectF(display.toQRect());
    // The display is narrowed to the shown area when there is a valid one, so the knob is not
    // placed on a part the view hides.
    if (ViewData && geo::IsValidRect(ViewData->ShownArea))
        view &= QRectF(ViewData->ShownArea.toQRect());
    // Taken with the transform as it is before the turn. The knob positions are mapped with the
    // turned transform further down, and both must be surface coordinates to be compared.
    view = graphics.transform().mapRect(view);
    graphics.save();
    graphics.rotateAt(Angle, centre);
    QColor yellow(255, 255, 0);
    ApplyFadeAlpha(yellow);
    graphics.drawRectangle(platform::Pen::of(yellow, float(Thickness) / 2, platform::DashStyle::Dash), Bounds);

    // The knob above the bounds, or below them where above it (with the angle beside it) would
    // leave what the view shows, as for a copy moved to the cell's top edge. The side stays
    // while the knob is dragged, so that the turn follows the pointer without a jump.
    const auto knobAt = [this](bool below) {
        return QPointF(Bounds.x() + Bounds.width() / 2,
                       below ? Bounds.y() + Bounds.height() + kHandleRise : Bounds.y() - kHandleRise);
    };
    if (!(State == StateHandle && SelectedPoint == kRotationHandle)) {
        const QTransform turned = graphics.transform();
        const qreal room = 1.5 * GetAnchorSize();
        const QRectF inside = view.adjusted(room, room, -room, -room);
        // The knob goes below if it fits there and does not fit above. Where neither side has room
        // it stays above. The margin is one and a half anchor sizes on each side.
        HandleBelow = !inside.contains(turned.map(knobAt(false))) && inside.contains(turned.map(knobAt(true)));
    }
    const QPointF h = knobAt(HandleBelow);
    const float s = 1.5f * GetAnchorSize();
    const QRectF q(h.x() - s / 2, h.y() - s / 2, s, s);
    const QTransform turn = graphics.transform();
    // The knob is drawn in the turned system but hit in screen pixels, so its corners are mapped
    // and the hit box is set back by s from the largest x and y. Unturned, with s = 12 and a far
    // corner at (112, 62), the box runs from (100, 50) to (112, 62).
    double mx = -1e300, my = -1e300;
    for (const QPointF &corner : {q.topLeft(), q.topRight(), q.bottomLeft(), q.bottomRight()}) {
        const QPointF t = turn.map(corner);
        mx = std::max(mx, t.x());
        my = std::max(my, t.y());
    }
    const int left = geo::truncToInt(mx - s), top = geo::truncToInt(my - s);
    RotateHandle = platform::Rect(left, top, geo::truncToInt(left + s), geo::truncToInt(top + s));

    DrawLineF(graphics, QPointF(Bounds.x() + Bounds.width() / 2, HandleBelow ? Bounds.y() + Bounds.height() : Bounds.y()),
              h, 0x00FFFF, 255, float(Thickness) / 2, 2);
    QColor knob = QColor::fromRgba(0xFFADFF2F);
    ApplyFadeAlpha(knob);
    graphics.fillEllipse(platform::Brush::solid(knob), q);
    DrawLabelBoxF(graphics, QPointF(h.x(), h.y() + 15), QPointF(h.x() + 75, h.y()), FormatAngleLabel(Angle));
    graphics.restore();
}

int CAnnoFragment::HitCentreHandle(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Here 0 means a miss, while as a SelectedPoint it would be the first outline point. The
    // result must therefore be tested before it is stored, as HitTest does.
    if (!HasCentre())
        return 0;
    const int h = int(GetAnchorSize() / 2);
    const QPoint c = wholePoint(ToScreen(ShownCentre(), display, image));
    return PtInEllipse(platform::Rect(c.x() - h, c.y() - h, c.x() + h, c.y() + h), screen.x(), screen.y())
        ? kCentreHandle
        : 0;
}

bool CAnnoFragment::HitRotationHandle(QPoint screen)
{
    // Tests the box left by the last rotation frame that was drawn; an empty box cannot be hit.
    return !RotateHandle.isEmpty() && PtInEllipse(RotateHandle, screen.x(), screen.y());
}

// ShownOutline and the cut picture are not copied, as painting derives them again from the
// outlines, the angle and the centre.
void CAnnoFragment::CopyFragmentFrom(const CAnnoFragment &other)
{
    CAnno::CopyFrom(other);
    BaseOutline = other.BaseOutline;
    SourceOutline = other.SourceOutline;
    Angle = other.Angle;
    Centre = other.Centre;
    FoundCentre = other.FoundCentre;
}

// --- the outlined fragments ---

CAnnoOutlinedFragment::CAnnoOutlinedFragment(int type)
    : CAnnoFragment(type)
{ }

int CAnnoOutlinedFragment::OffsetBaseOutline(int d)
{
    for (QPointF &p : BaseOutline)
        p += QPointF(d, -d);
    // The centre goes along with the outline, or the copy would swing about the old place once it
    // is turned. A found centre is shifted as well, since it may be the one in use.
    if (HasRecordedCentre())
        Centre += QPointF(d, -d);
    if (FoundCentre)
        *FoundCentre += QPointF(d, -d);
    return int(BaseOutline.size());
}

bool CAnnoOutlinedFragment::FlipPoints(bool vertical, int width, int height)
{
    CAnno::FlipPoints(vertical, width, height);
    for (auto *list : {&BaseOutline, &SourceOutline})
        for (QPointF &p : *list)
            FlipPointF(&p, vertical, width, height);
    // A centre that is not recorded has to be left alone: flipping its marker (-1, -1) would turn
    // it into a real position. The same holds for RotatePoints.
    if (HasRecordedCentre())
        FlipPointF(&Centre, vertical, width, height);
    if (FoundCentre)
        FlipPointF(&*FoundCentre, vertical, width, height);
    return true;
}

bool CAnnoOutlinedFragment::RotatePoints(bool direction, int width, int height)
{
    CAnno::RotatePoints(direction, width, height);
    const double angle = direction ? -90.0 : 90.0;
    for (auto *list : {&BaseOutline, &SourceOutline})
        for (QPointF &p : *list)
            RotatePointInImageF(&p, angle, width, height);
    if (HasRecordedCentre())
        RotatePointInImageF(&Centre, angle, width, height);
    if (FoundCentre)
        RotatePointInImageF(&*FoundCentre, angle, width, height);
    return true;
}

bool CAnnoOutlinedFragment::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                             const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = kBody;
    if (SelectedPoint == kBody) {
        const QPointF d(x - LastTrackPoint.x(), y - LastTrackPoint.y());
        // The copy moves with the centre it shows, which the record keeps from now on.
        if (!d.isNull())
            CommitLayout();
        for (QPointF &p : BaseOutline)
            p += d;
        if (HasRecordedCentre())
            Centre += d;
    }
    // Stored at each call, so that the next one adds the step since this one: positions 100, 103
    // and 107 give steps of 3 and 4. Measuring from the start of the drag would count the first
    // step twice.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoOutlinedFragment::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                              const platform::Rect &image)
{
    if (State == StateHandle) {
        const QPointF m(geo::ScreenToImagePoint(x, y, display, image));
        if (SelectedPoint == kRotationHandle && HasCentre()) {
            // The turn is the direction from the centre to the pointer, less the knob's own
            // direction and less the offset left by an earlier drag of the centre.
            float turned = float(GetLineAngleF(ToScreen(ShownCentre(), display, image), QPointF(x, y)) - AngleOffset
                                 - KnobDirection());
            if (turned > 360)
                turned -= 360;
            SetAngle(turned);
        } else if (SelectedPoint == kCentreHandle) {
            // The copy stays where it shows while the centre it turns about moves: its unturned
            // outline is found again about the new centre.
            Centre = m;
            // Before the first paint there is no shown outline to hold in place, so the base stays
            // as it is.
            if (!ShownOutline.empty()) {
                BaseOutline.clear();
                for (const QPointF &p : ShownOutline)
                    BaseOutline.push_back(RotatePointAboutF(Centre, p, Angle));
            }
            // The knob still lies where the last paint put it, which is the place the user sees at
            // this moment; the repaint at the end moves it.
            const QPoint handle = RotateHandle.center();
            const QPoint at = wholePoint(ToScreen(m, display, image));
            // Chosen so that the rotation formula above gives the present Angle for the knob's
            // present place, which avoids a jump at the next turn. With a line angle of 300, a
            // knob direction of 270 and an Angle of 20 the offset is 10, and 300 - 10 - 270 gives
            // 20 again.
            AngleOffset = float(GetLineAngle(at.x(), at.y(), handle.x(), handle.y()) - KnobDirection() - Angle);
        } else if (SelectedPoint >= 0) {
            // The outline's middle moves, the centre it shows does not.
            CommitLayout();
            DragOutlinePoint(SelectedPoint, m);
        }
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoOutlinedFragment::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return StateIdle;
    // The tests below need the outline of a paint; until there is one, nothing can be hit.
    if (ShownOutline.empty()) {
        SelectedPoint = -1;
        State = StateIdle;
        return State;
    }
    // The order settles overlaps: an outline point wins over the centre handle, and both win over
    // the body they lie on. The rotation knob comes last, so where it lies over the copy the body
    // is taken.
    const int handle = HitOutlineHandle(screen, display, image);
    if (handle >= 0) {
        SelectedPoint = handle;
        State = StateHandle;
    } else if (const int centre = HitCentreHandle(screen, display, image)) {
        SelectedPoint = centre;
        State = StateHandle;
    } else if (HitBody(screen, display, image)) {
        SelectedPoint = kBody;
        State = StateWhole;
    } else if (HitRotationHandle(screen)) {
        SelectedPoint = kRotationHandle;
        State = StateHandle;
    } else {
        SelectedPoint = -1;
        State = StateIdle;
    }
    return State;
}

bool CAnnoOutlinedFragment::HitBody(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPolygon shown = Truncated(ToScreen(ShownOutline, display, image));
    // The winding rule is the one the copy is clipped with, so the parts where an outline overlaps
    // itself can be grabbed as well as seen. Fewer than three corners enclose nothing.
    return shown.size() > 2 && shown.containsPoint(screen, Qt::WindingFill);
}

QPoint CAnnoOutlinedFragment::RemoveLastPoint()
{
    const QPoint removed = CAnnoFragment::RemoveLastPoint();
    // The three lists lose their last entry together. Each is tested for itself, because the
    // outlines may be empty while points remain.
    if (!BaseOutline.empty())
        BaseOutline.pop_back();
    if (!SourceOutline.empty())
        SourceOutline.pop_back();
    return removed;
}

bool CAnnoOutlinedFragment::AppendOutlinePoint(QPointF image)
{
    const QPoint whole = wholePoint(image);
    // A point on the same pixel as the last one adds nothing but still counts as success: after
    // 10.7, a value of 10.2 gives 10 again. False is kept for a full list.
    if (!Points.empty() && Points.back() == whole)
        return true;
    // FromString refuses records above the same limit, so a longer outline could be saved but not
    // read back.
    if (int(Points.size()) >= kMaxOutlinePoints)
        return false;
    Points.push_back(whole);
    BaseOutline.push_back(QPointF(whole));
    SourceOutline.push_back(QPointF(whole));
    return true;
}

bool CAnnoOutlinedFragment::DrawOutlined(platform::Graphics &graphics, const platform::Rect &display,
                                         const platform::Rect &image, bool polygonPen)
{
    const QPolygon source = Truncated(ToScreen(SourceOutline, display, image));
    // The cut has to be taken before the source is darkened, or the copy would carry the dark fill
    // with it.
    CutOutPolygon(graphics, display, source);
    DarkenSource(graphics, source);
    if (BaseOutline.empty())
        return true;
    const QPolygonF base = ToScreen(BaseOutline, display, image);
    if (Cut.isNull())
        UpdateOutlines(display, image, base); // the outline still follows the copy
    else
        DrawCutFragment(graphics, display, image, base);
    // Comes after the outlines are updated, as the frame is built from Bounds and the shown
    // centre.
    if (Selected)
        DrawRotationFrame(graphics, display, image);
    const QPolygonF shown = ToScreen(ShownOutline, display, image);
    if (polygonPen)
        DrawPolygonWithPen(graphics, shown, OutlinePen());
    else
        DrawOutline(graphics, shown);
    DrawDraggedHandle(graphics, display, image);
    return true;
}

void CAnnoOutlinedFragment::DrawDraggedHandle(platform::Graphics &graphics, const platform::Rect &display,
                                              const platform::Rect &image)
{
    if (State != StateHandle)
        return;
    // Before a paint has made a shown outline, the unturned one gives the handle's place.
    const std::vector<QPointF> &a = ShownOutline.empty() ? BaseOutline : ShownOutline;
    if (SelectedPoint == kRotationHandle || SelectedPoint == kCentreHandle) {
        if (HasCentre()) {
            const QPointF c = ToScreen(ShownCentre(), display, image);
            DrawHandleF(graphics, AnchorColor, float(c.x()), float(c.y()));
        }
    } else if (SelectedPoint >= 0 && SelectedPoint < int(a.size())) {
        const QPoint p = wholePoint(ToScreen(a[size_t(SelectedPoint)], display, image));
        DrawAnchor(graphics, p.x(), p.y());
    }
}

QString CAnnoOutlinedFragment::ToString() const
{
    // Every list as long as the point list, so that the record always reads back.
    const auto pairs = [this](const std::vector<QPointF> &list) {
        QString out;
        for (size_t i = 0; i < Points.size(); ++i) {
            const QPointF p = i < list.size() ? list[i] : QPointF(Points[i]);
            out += annorecord::field(p.x()) + annorecord::field(p.y());
        }
        return out;
    };
    // FromString reads the fields in this order, so both have to change together. Centre is
    // written as it stands and a found centre is left out, so an undecided centre is found again
    // after reading.
    return FormatHeader() + FormatStamp() + FormatStyle() + annorecord::field(double(Angle)) + FormatPoints()
        + pairs(BaseOutline) + annorecord::field(Centre.x()) + annorecord::field(Centre.y()) + pairs(SourceOutline);
}

bool CAnnoOutlinedFragment::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    double angle = 0;
    std::vector<QPoint> points;
    // The point count is checked before the points are read, so an oversized count is refused
    // without filling a list.
    if (!annobasic::readHead(reader, true, &head) || head.pointCount > kMaxOutlinePoints || !readAngle(reader, &angle)
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    const int n = head.pointCount;
    // The free-draw and lasso records always hold decimals and the centre; the ellipse and
    // polygon ones from mode 1 on.
    const bool full = head.mode > 0 || Type == AnnoFragmentFreeDraw || Type == AnnoFragmentLasso;
    const auto readPairs = [&reader](int count, std::vector<QPointF> *out) {
        // A pair takes two fields, so a count the rest of the record cannot hold is refused before
        // the loop: three pairs need six fields, and with five left 5 / 2 = 2 is too few.
        if (count > reader.remaining() / 2)
            return false;
        for (int i = 0; i < count; ++i) {
            double x = 0, y = 0;
            if (!reader.readDouble(&x) || !reader.readDouble(&y))
                return false;
            out->push_back(QPointF(finiteOrZero(x), finiteOrZero(y)));
        }
        return true;
    };
    std::vector<QPointF> base, centre, source;
    if (!readPairs(n, &base) || (full && (!readPairs(1, &centre) || !readPairs(n, &source))))
        return false;
    // The first change to the object; each read that can fail lies above, so a refused record
    // leaves the fragment untouched.
    annobasic::applyHead(*this, head, points);
    Angle = float(finiteOrZero(angle));
    BaseOutline = base;
    // A record of mode 0 holds no source: the point list, which runs parallel to it, stands in,
    // so that the cut is taken where it was drawn and the record saves whole again.
    if (!full)
        for (const QPoint &p : points)
            source.push_back(QPointF(p));
    SourceOutline = source;
    Centre = full ? centre.front() : QPointF(-1, -1);
    // The found centre, shown outline and picture belong to the former content. Left in place,
    // they would make the next paint or hit test work with the old shape.
    FoundCentre.reset();
    ShownOutline.clear();
    DeleteCutBitmap();
    return true;
}

void CAnnoOutlinedFragment::CopyFrom(const CAnnoOutlinedFragment &other)
{
    CopyFragmentFrom(other);
}
