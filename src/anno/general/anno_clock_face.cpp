// Self
#include "anno/general/anno_clock_face.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"
#include "app/user_item_lists.h"

namespace geo = annogeometry;

namespace {

// Lays a dial over the image on a diameter held as two image points, and keeps a movable label for
// its hour sectors. OnDraw runs DrawDial, BuildTicks, DrawTicks and DrawSectors in that order,
// because the later steps read the DialRect, Ticks and HasTicks left by the earlier ones.
// DrawSectors also records where the labels landed, and HitTest works from those display
// rectangles, so it answers for the view last painted. Label places made up by a paint stay apart
// from the recorded ones until TakeLayout appends them. The hour check here also guards the index
// into the twelve tick angles.
bool drawable(const CClockFaceData &sector)
{
    return sector.StartHour >= 1 && sector.StartHour <= 12;
}

} // namespace

CAnnoClockFace::CAnnoClockFace()
    : CAnnoEx(AnnoClockFace)
{
    RequiredPoints = 2;
    // DrawTicks uses the same number as the smallest dial size, in display pixels, at which ticks
    // and numbers are drawn.
    Tolerance = 50;
}

CAnnoClockFace::~CAnnoClockFace() = default;

void CAnnoClockFace::ApplyToolSettings(const AnnoToolSettings &settings)
{
    SetSectors(settings.clockFaceSectors);
}

void CAnnoClockFace::SetSectors(const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> *sectors)
{
    // Cleared before the null test, so a null list leaves a dial without sectors instead of the
    // previous ones.
    Sectors.clear();
    if (!sectors)
        return;
    for (const _USER_CLOCK_FACE_ATTRIBUTE_ &s : *sectors)
        Sectors.push_back({s.StartHour, s.HourSpan, s.ArcWidthOffset, s.Description});
}

void CAnnoClockFace::SetDragging(bool dragging)
{
    Dragging = dragging ? 1 : 0;
    // (-1, -1) means that no drag start is noted yet. DrawTrackingPoint replaces it with the end's
    // old place at the first move while Dragging is set.
    DragStart = QPoint(-1, -1);
}

int CAnnoClockFace::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    if (command == AnnoCommand::SetDragging) {
        SetDragging(args.value != 0);
        return 1;
    }
    return CAnnoEx::RunCommand(command, args);
}

platform::Rect CAnnoClockFace::GetLabelRect(int sector) const
{
    // The index is the sector's own number: DrawSectors adds an empty rectangle for a sector it
    // skips, so later sectors keep their index.
    return sector >= 0 && sector < int(LabelRects.size()) ? LabelRects[size_t(sector)] : platform::Rect();
}

bool CAnnoClockFace::IsComplete() const
{
    return GetPointCount() == 2 && IsBeyondStrayClick(GetPoint(0), GetPoint(1));
}

void CAnnoClockFace::DrawDial(platform::Graphics &graphics, QPoint p0, QPoint p1)
{
    // Worked out in floating point so that an odd distance keeps its half pixel: ends at x 10 and
    // 13 give a centre at 11.5.
    const QPointF c = QPointF(p0) + (QPointF(p1) - QPointF(p0)) * 0.5;
    const double d = GetPixelDistance(p0.x(), p0.y(), p1.x(), p1.y());
    const QRectF square(c.x() - d / 2, c.y() - d / 2, d, d);
    graphics.drawEllipse(platform::Pen::of(FadedColor(LineColor), float(Thickness)), square);
    graphics.drawLine(platform::Pen::of(FadedColor(LineColor), float(Thickness) / 2, platform::DashStyle::Dot),
                      QPointF(p0), QPointF(p1));
    // The later steps use this whole-pixel box, not the exact square. The right edge is counted
    // from the truncated left: x 10.7 with d 100.5 gives left 10 and right 110.
    const int left = geo::truncToInt(square.x()), top = geo::truncToInt(square.y());
    DialRect = platform::Rect(left, top, geo::truncToInt(left + d), geo::truncToInt(top + d));
}

void CAnnoClockFace::BuildTicks(QPoint p0, QPoint p1)
{
    // Dropped before the early return, so an empty dial does not leave the ticks of an earlier
    // paint for DrawTicks and DrawSectors to use.
    HasTicks = false;
    if (DialRect.isEmpty())
        return;
    const QPoint c = DialRect.center();
    // The direction from p0 to p1 turns the whole dial, and the mirror flag decides which way
    // round the hours are laid out.
    const generalgeo::ClockTicks t
        = generalgeo::BuildClockTicks(DialRect.width(), QPointF(c), GetLineAngle(p0.x(), p0.y(), p1.x(), p1.y()),
                                      MirrorFlag != 0);
    std::copy(std::begin(t.inner), std::end(t.inner), std::begin(Ticks.inner));
    std::copy(std::begin(t.outer), std::end(t.outer), std::begin(Ticks.outer));
    std::copy(std::begin(t.angle), std::end(t.angle), std::begin(Ticks.angle));
    HasTicks = true;
}

void CAnnoClockFace::DrawTicks(platform::Graphics &graphics)
{
    // A small dial loses its ticks and numbers, but HasTicks stays set, so its sectors are still
    // drawn from the tick angles.
    if (!HasTicks || DialRect.width() < Tolerance || DialRect.height() < Tolerance)
        return;
    const platform::Pen pen = platform::Pen::of(FadedColor(LineColor), float(Thickness) / 2, platform::DashStyle::Dot);
    for (int h = 1; h <= 12; ++h)
        graphics.drawLine(pen, Ticks.inner[h - 1], Ticks.outer[h - 1]);
    const int size = FontSize;
    // The text helpers take no size argument, so the member itself is raised for the four numbers.
    // It has to be put back after the loop, or the sector labels drawn next would grow too, and
    // the size would climb by 3 with every paint.
    FontSize = size + 3;
    for (const int h : {3, 6, 9, 12}) {
        // Just past the tick's outer end, its letters clear of the tick.
        const QString text = QString::number(h);
        const QPointF out = Ticks.outer[h - 1] - Ticks.inner[h - 1];
        const double length = std::hypot(out.x(), out.y());
        const QRectF letters = TextBoundsAt(graphics, Ticks.outer[h - 1], text);
        // A tick of no length has no direction; the zero vector then avoids a division by zero and
        // leaves the number centred on the tick's end.
        const QPointF d = length > 0 ? out / length : QPointF();
        // Text is not placed by its centre, so this shift first brings the centre of the letters
        // onto the tick's end.
        const QPointF offset = Ticks.outer[h - 1] - letters.center();
        // Half the letter box as seen along the tick, plus a gap of 2 pixels. Letters 8 wide and
        // 12 high move by 4 + 2 = 6 beside a horizontal tick, and by 6 + 2 = 8 past a vertical
        // one.
        const double past = std::abs(d.x()) * letters.width() / 2 + std::abs(d.y()) * letters.height() / 2 + 2;
        const QPointF at = Ticks.outer[h - 1] + offset + d * past;
        DrawText(graphics, geo::truncToInt(at.x()), geo::truncToInt(at.y()), text);
    }
    FontSize = size;
}

void CAnnoClockFace::DrawSectors(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image, QPoint p0, QPoint p1)
{
    // Emptied before the early return, so that labels of an earlier paint cannot be hit when no
    // sectors are drawn. From here on both lists get one entry per sector, in the order of
    // Sectors.
    LabelRects.clear();
    ShownLabelPositions.clear();
    if (DialRect.isEmpty() || !HasTicks)
        return;
    const QPointF centre = QPointF(p0) + (QPointF(p1) - QPointF(p0)) * 0.5;
    const QRectF square(DialRect.left, DialRect.top, DialRect.width(), DialRect.height());
    for (size_t i = 0; i < Sectors.size(); ++i) {
        const CClockFaceData &sector = Sectors[i];
        if (!drawable(sector)) {
            // Kept and saved, never drawn; its label keeps a place so the others keep theirs.
            ShownLabelPositions.push_back(
                i < LabelPositions.size()
                    ? LabelPositions[i]
                    : geo::ScreenToImagePoint(geo::truncToInt(centre.x()), geo::truncToInt(centre.y()), display, image));
            LabelRects.emplace_back();
            continue;
        }
        // Hour 3 reads angle[2]; the check above keeps the index within 0 to 11.
        const double start = Ticks.angle[sector.StartHour - 1];
        // A span of 2 hours sweeps 60 degrees, or -60 on a mirrored dial, where the tick angles
        // run the other way as well.
        const double sweep = sector.HourSpan * 30.0 * (MirrorFlag ? -1 : 1);
        const platform::Pen pen = platform::Pen::of(FadedColor(LineColor), float(Thickness + sector.ArcWidthOffset));
        graphics.drawArc(pen, square, start, sweep);
        // Half the sweep added to the start gives the arc's middle on either kind of dial, since
        // the sweep carries its sign. The label's box is tied to this point.
        const QPointF m = platform::ellipsePoint(square, start + sweep / 2);
        QPoint label;
        if (i < LabelPositions.size()) {
            label = geo::ImageToScreenPoint(LabelPositions[i].x(), LabelPositions[i].y(), display, image);
        } else {
            // Inside the circle, 1.2 half text widths from the arc's middle towards the centre.
            const double dir = GetLineAngleF(centre, m) * 3.141592 / 180;
            // A description 50 pixels wide is set 50 / 2 x 1.2 = 30 pixels inwards. The distance
            // is in display pixels, so the place found in the image depends on the zoom.
            const double distance = MeasureText(graphics, sector.Description).width() / 2.0 * 1.2;
            label = QPoint(geo::truncToInt(m.x() - distance * std::cos(dir)),
                           geo::truncToInt(m.y() - distance * std::sin(dir)));
        }
        // A recorded place is passed on as it is. Mapping it to the screen and back could shift it
        // by a pixel.
        ShownLabelPositions.push_back(i < LabelPositions.size()
                                          ? LabelPositions[i]
                                          : geo::ScreenToImagePoint(label.x(), label.y(), display, image));
        LabelRects.push_back(DrawLabelBox(graphics, geo::truncToInt(m.x()), geo::truncToInt(m.y()), label.x(),
                                          label.y(), sector.Description));
    }
}

bool CAnnoClockFace::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        const auto screen = [&](int i) {
            return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        if (State == StateCollecting) {
            if (GetPointCount() == 1) {
                // The labels follow the preview.
                const QPoint p0 = screen(0), p1 = AnchorPoint;
                DrawDial(graphics, p0, p1);
                BuildTicks(p0, p1);
                DrawTicks(graphics);
                DrawSectors(graphics, display, image, p0, p1);
            }
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (GetPointCount() == 2) {
            const QPoint p0 = screen(0), p1 = screen(1);
            DrawDial(graphics, p0, p1);
            BuildTicks(p0, p1);
            DrawTicks(graphics);
            DrawSectors(graphics, display, image, p0, p1);
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoClockFace::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                       const platform::Rect &image)
{
    if (State == StateHandle) {
        // Negative values name parts other than the two ends, so there is no point to move and
        // nothing is drawn.
        if (SelectedPoint < 0)
            return true;
        if (QPoint *point = GetPoint(SelectedPoint)) {
            const QPoint old = *point;
            if (Dragging && DragStart == QPoint(-1, -1))
                DragStart = old;
            *point = geo::ScreenToImagePoint(x, y, display, image);
            // The labels shift by the step the end really made in the image: from (100, 100) to
            // (110, 95) they move by (10, -5). Labels without a recorded place are not touched
            // here; the next paint places them afresh.
            for (QPoint &label : LabelPositions)
                label += *point - old;
            // A handle that was pressed but not moved is no edit, and so does not bring made-up
            // label places into the record.
            if (*point != old)
                MarkLayoutDue();
        }
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoClockFace::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                      const platform::Rect &image)
{
    // The pointer has to move before a drag counts as an edit. CommitLayout comes before the
    // label's address is taken below, because entries added to LabelPositions may move its
    // storage.
    if (QPoint(x, y) != LastTrackPoint) {
        // A label the record holds no place for is dragged from where this view shows it.
        if (SelectedPoint == -3 && SelectedLabel >= int(LabelPositions.size()))
            CommitLayout();
        MarkLayoutDue();
    }
    // A label part that names no label moves nothing.
    QPoint none;
    QPoint *label = SelectedLabel >= 0 && SelectedLabel < int(LabelPositions.size())
        ? &LabelPositions[size_t(SelectedLabel)]
        : &none;
    // -2 and -3 are the part numbers that HitTest puts into SelectedPoint; the two methods must
    // agree on them.
    return TrackFigureMove(graphics, x, y, display, image, -2, label, -3, LabelPositions);
}

int CAnnoClockFace::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // A result of 0 or more settles the test. The code below reads Points[0] and Points[1]
    // directly, so it depends on this call to deal with a dial that lacks them.
    if (const int decided = HitFigureStart(screen, display, image, 2, 2); decided >= 0)
        return decided;
    const QPoint a = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint b = geo::ImageToScreenPoint(Points[1].x(), Points[1].y(), display, image);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // The diameter is tested before the labels, so where a label lies across it the click takes
    // the whole dial.
    if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance) {
        SelectedPoint = -2;
        State = StateWhole;
        return State;
    }
    for (int j = 0; j < int(LabelRects.size()); ++j) {
        if (HitLabel(LabelRects[size_t(j)], screen, -3)) {
            SelectedLabel = j;
            return State;
        }
    }
    SelectedLabel = -1;
    // The disc comes last: the labels sit inside it and would otherwise be out of reach.
    if (PtInEllipse(DialRect, screen.x(), screen.y())) {
        SelectedPoint = -2;
        State = StateWhole;
    } else {
        SelectedPoint = -1;
        State = StateIdle;
    }
    return State;
}

bool CAnnoClockFace::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {});
}

bool CAnnoClockFace::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const bool added = CAnnoEx::AddPoint(screen, display, image);
    if (added && GetPointCount() == 2)
        MarkLayoutDue();
    return added;
}

void CAnnoClockFace::TakeLayout()
{
    // Starts after the places already held, so recorded or dragged labels are not overwritten.
    // With 1 held and 3 shown, entries 1 and 2 are appended; a second call adds nothing.
    for (size_t i = LabelPositions.size(); i < ShownLabelPositions.size(); ++i)
        LabelPositions.push_back(ShownLabelPositions[i]);
}

bool CAnnoClockFace::FlipPoints(bool vertical, int width, int height)
{
    for (QPoint &p : Points)
        p = geo::FlipPoint(p, vertical, width, height);
    for (QPoint &p : LabelPositions)
        p = geo::FlipPoint(p, vertical, width, height);
    // A flip in either direction reverses the sense of the hours, and a second one restores it.
    // The points alone cannot show this, hence the flag.
    MirrorFlag ^= 1;
    return true;
}

bool CAnnoClockFace::RotatePoints(bool direction, int width, int height)
{
    // A rotation keeps the sense of the hours, so MirrorFlag stays as it is. Points and labels use
    // the same angle and image size to remain in place relative to one another.
    const double angle = direction ? -90.0 : 90.0;
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, angle, width, height);
    for (QPoint &p : LabelPositions)
        p = geo::RotatePointInImage(p, angle, width, height);
    return true;
}

QString CAnnoClockFace::ToString() const
{
    QString tail = annorecord::field(int(Sectors.size()));
    for (const CClockFaceData &s : Sectors)
        tail += annorecord::field(int(s.StartHour)) + annorecord::field(int(s.HourSpan))
            + annorecord::field(int(s.ArcWidthOffset)) + annorecord::field(s.Description);
    // These are the recorded places, not the shown ones, so saving a dial that was merely viewed
    // does not fix its labels to that view.
    tail += annorecord::field(int(LabelPositions.size()));
    for (const QPoint &p : LabelPositions)
        tail += annorecord::field(p.x()) + annorecord::field(p.y());
    // The mode field tells a mirrored dial; records of unmirrored dials stay as they were.
    return annorecord::field(Type) + annorecord::field(MirrorFlag ? 1 : 0) + FormatStamp() + FormatStyle()
        + FormatPoints() + tail;
}

bool CAnnoClockFace::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    std::vector<QPoint> points;
    int count = 0;
    // A sector takes four reads, which bounds the count before the loop starts: with remaining()
    // at 10, a count of 3 is refused because 10 / 4 is 2.
    if (!annobasic::readHead(reader, true, &head) || !annobasic::readPoints(reader, head.pointCount, &points)
        || !reader.readInt(&count) || count < 0 || count > reader.remaining() / 4)
        return false;
    std::vector<CClockFaceData> sectors;
    for (int i = 0; i < count; ++i) {
        int start = 0, span = 0, offset = 0;
        QString description;
        if (!reader.readInt(&start) || !reader.readInt(&span) || !reader.readInt(&offset)
            || !reader.readText(&description))
            return false;
        // The fields are 16 bits wide: a value beyond would not be written back as read.
        for (const int v : {start, span, offset}) {
            if (v < -32768 || v > 32767)
                return false;
        }
        sectors.push_back({short(start), short(span), short(offset), description});
    }
    int labels = 0;
    std::vector<QPoint> positions;
    if (!reader.readInt(&labels) || !annobasic::readPoints(reader, labels, &positions))
        return false;
    // Members are written from here on, after the last read that can fail. Earlier returns
    // therefore leave the dial as it was.
    annobasic::applyHead(*this, head, points);
    Sectors = std::move(sectors);
    // More positions than sectors are not used; fewer are made up at the next draw.
    LabelPositions = std::move(positions);
    MirrorFlag = head.mode == 1 ? 1 : 0;
    return true;
}

void CAnnoClockFace::CopyFrom(const CAnnoClockFace &other)
{
    // What the last paint left (DialRect, ticks, label rectangles, shown places) is not copied.
    // The copy has to be drawn before hit tests can find its labels or disc.
    CAnno::CopyFrom(other);
    Sectors = other.Sectors;
    LabelPositions = other.LabelPositions;
    MirrorFlag = other.MirrorFlag;
    Dragging = other.Dragging;
}
