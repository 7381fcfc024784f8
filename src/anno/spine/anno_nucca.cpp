// Self
#include "anno/spine/anno_nucca.h"

// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_text_table.h"

namespace geo = annogeometry;

// --- the base ---

CAnnoNucca::CAnnoNucca(int type)
    : CAnnoEx(type)
{
    FlipState = 0;
    // IsComplete and ReferencePoint both compare the point count with this number, so one placed
    // point makes the tool complete.
    RequiredPoints = 1;
    Mode = 0;
}

CAnnoNucca::~CAnnoNucca() = default;

float CAnnoNucca::MillimetresToScreen(const platform::Rect &display, const platform::Rect &image, double mm) const
{
    return nucca::MillimetresToScreen(display, image, mm, SpacingX, SpacingY);
}

double CAnnoNucca::MillimetresToScreenY(const platform::Rect &display, const platform::Rect &image, double mm) const
{
    return nucca::MillimetresToScreenY(display, image, mm, SpacingX, SpacingY);
}

void CAnnoNucca::DrawScaleLabel(platform::Graphics &graphics, QPointF at, int number)
{
    const QString text = QString::number(number);
    const QSizeF size = MeasureTextF(graphics, text);
    // The y of the point is its middle, so half the measured height comes off: a text 12 high at y
    // 100 starts at 94. The x goes through unchanged.
    DrawTextF(graphics, QPointF(at.x(), at.y() - size.height() / 2), text);
}

std::optional<QPointF> CAnnoNucca::ReferencePoint(const platform::Rect &display, const platform::Rect &image) const
{
    // While the tool is being placed there may be no stored point yet, so the cursor's anchor
    // serves as the reference.
    if (State == StateCollecting)
        return AnchorPointF;
    // This test also guards the read of Points[0] below.
    if (GetPointCount() != RequiredPoints)
        return std::nullopt;
    return QPointF(geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image));
}

bool CAnnoNucca::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                   const platform::Rect &image)
{
    // The stored point is in image pixels, so the cursor goes through the inverse of the
    // conversion that ReferencePoint applies.
    if (State == StateHandle) {
        if (QPoint *p = GetPoint(SelectedPoint))
            *p = geo::ScreenToImagePoint(x, y, display, image);
    }
    SetAnchorPoint(x, y);
    if (UsesPlacementMarker && State == StateCollecting && PlacementMarker.x() == kMarker) {
        // The first frame after the tool is chosen: the cursor may not be over the image yet.
        SetAnchorPoint(geo::truncToInt(PlacementMarker.x()), geo::truncToInt(PlacementMarker.y()));
        // SetAnchorPoint was given whole pixels; assigning AnchorPointF directly keeps the
        // marker's own coordinates for ReferencePoint, which reads this member. Clearing the
        // marker afterwards makes this branch run once per tool, since it waits for kMarker in x.
        AnchorPointF = PlacementMarker;
        PlacementMarker = QPointF(0, 0);
    }
    return Draw(graphics, display, image);
}

bool CAnnoNucca::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -2;
    const QPoint offset(x, y);
    if (SelectedPoint == -2)
        MoveByDelta(offset);
    LastTrackPoint = offset;
    return Draw(graphics, display, image);
}

QString CAnnoNucca::FormatExtra() const
{
    // FromString reads this value directly after the common head, so the two must change together.
    return annorecord::field(FlipState);
}

bool CAnnoNucca::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int flip = 0;
    std::vector<QPoint> points;
    // The tests run left to right and stop at the first failure. The two values left after the
    // flip are the x and y of the single point, so a record with extra or missing fields is
    // refused before the point is read. A flip of 3 passes and 4 does not.
    if (!annobasic::readHead(reader, true, &head) || !reader.readInt(&flip) || head.pointCount != 1 || flip < 0
        || flip > 3 || reader.remaining() != 2 || !annobasic::readPoints(reader, 1, &points))
        return false;
    // The object is first touched here, after every test has passed, which is what leaves it
    // unchanged on a refused record.
    annobasic::applyHead(*this, head, points);
    FlipState = flip;
    State = StateIdle;
    return true;
}

// --- relatoscope ---

namespace {

// Lengths in millimetres. kColumns is the four 10 mm columns on each side, and kHalfHeight comes
// to 72.39 mm.
constexpr double kInch = 25.4, kCm = 10, kColumns = 40, kHalfHeight = 2.85 * kInch;

} // namespace

CAnnoRelatoscope::CAnnoRelatoscope()
    : CAnnoNucca(AnnoRelatoscope)
{ }

CAnnoRelatoscope::~CAnnoRelatoscope() = default;

QRectF CAnnoRelatoscope::FrameRect(const platform::Rect &display, const platform::Rect &image, QPointF at) const
{
    // Half the width is 76.2 + 40 + 50 = 166.2 mm. The outermost upright in DrawFace lies at 76.2
    // + 40 + 30 = 146.2 mm, which leaves 20 mm clear inside the frame.
    const double w = MillimetresToScreen(display, image, 3 * kInch + kColumns + 5 * kCm);
    const double h = MillimetresToScreen(display, image, kHalfHeight);
    return QRectF(at.x() - w, at.y() - h, 2 * w, 2 * h);
}

void CAnnoRelatoscope::DrawFace(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image, float x, float y)
{
    // Each unit is converted to screen pixels once, and all positions below are multiples of those
    // lengths, so graduations and bars that should coincide are built from the same numbers.
    const auto mm = [&](double v) { return double(MillimetresToScreen(display, image, v)); };
    const double I = mm(kInch), C = mm(kCm), F = mm(kColumns), H = mm(kHalfHeight);
    const float fine = float(Thickness) / 2;
    const auto at = [&](double dx, double dy) { return QPointF(x + dx, y + dy); };
    const auto full = [&](QPointF a, QPointF b) { DrawStyledLineF(graphics, a, b, 0); };
    const auto thin = [&](QPointF a, QPointF b) { DrawLineARGB(graphics, a, b, LineColor, fine, 0); };
    // Screen y grows downwards, so -H is the top edge. Graduations start 0.64 in below it and end
    // 0.12 in lower; a labelled one is therefore 0.18 in long.
    const double g = -H + 0.33 * I + 0.31 * I;
    // A graduation at x; a long one, labelled, starts 0.06 in higher.
    const auto graduation = [&](double gx, std::optional<int> label) {
        double top = g;
        if (label) {
            top -= 0.06 * I;
            DrawScaleLabel(graphics, at(gx, top), *label);
        }
        thin(at(gx, top), at(gx, g + 0.12 * I));
    };
    // Every fifth graduation is long and labelled.
    const auto labelOf = [](int k) { return k % 5 == 0 ? std::optional<int>(k) : std::nullopt; };

    full(at(0, -H), at(0, H));
    // Both halves come from the same code; s mirrors every x offset about the centre line.
    for (const double s : {1.0, -1.0}) {
        const bool right = s > 0;
        // The two inches beyond the columns: 19ths to the right, 15ths to the left.
        const int parts = right ? 19 : 15, marks = parts - 1;
        full(at(0, -H + 0.33 * I), at(s * I, -H + 0.33 * I));
        // Labels fall on 5, 10, 15 and 20. The 24th graduation lies on the inch bar drawn next.
        for (int k = 1; k <= 24; ++k)
            graduation(s * k * I / 24, labelOf(k));
        full(at(s * I, -H), at(s * I, H));
        // Four centimetres equal kColumns, so the fourth line closes the block and is drawn full.
        // The short ticks at the bottom edge, 5 mm high, mark the middle of each column.
        for (int j = 1; j <= 4; ++j) {
            const double cx = s * (I + j * C);
            if (j < 4)
                thin(at(cx, -H), at(cx, H));
            else
                full(at(cx, -H), at(cx, H));
            thin(at(cx - s * C / 2, H - C / 2), at(cx - s * C / 2, H));
        }
        for (int k = 1; k <= 6; ++k)
            thin(at(s * I, -H + k * C), at(s * (I + F), -H + k * C));
        full(at(s * (I + F), -H + 0.33 * I), at(s * (3 * I + F), -H + 0.33 * I));
        // This scale counts from the bar at 2 in + 40 mm back towards the centre, and the loop
        // after it counts outwards from the same bar. Both stop one division short, at 18 on the
        // right and 14 on the left, because the last division would fall on a full bar.
        for (int k = 1; k <= marks; ++k)
            graduation(s * (2 * I + F - k * I / parts), labelOf(k));
        full(at(s * (2 * I + F), -H), at(s * (2 * I + F), H));
        full(at(s * (3 * I + F), -H), at(s * (3 * I + F), H));
        for (int k = 1; k <= marks; ++k)
            graduation(s * (2 * I + F + k * I / parts), labelOf(k));
        for (int j = 1; j <= 3; ++j) {
            const double cx = s * (3 * I + F + j * C);
            if (j < 3)
                thin(at(cx, -H), at(cx, H));
            else
                full(at(cx, -H), at(cx, H));
        }
        // These continue the centimetre lines of the inner columns at the same heights, down to 60
        // mm below the top edge.
        for (int k = 1; k <= 6; ++k)
            thin(at(s * (3 * I + F), -H + k * C), at(s * (3 * I + F + 3 * C), -H + k * C));
    }
    // The frame comes from the rectangle that HitTest uses, so what is seen is what can be
    // grabbed.
    graphics.drawRectangle(platform::Pen::of(FadedColor(LineColor), float(Thickness)),
                           FrameRect(display, image, QPointF(x, y)));
}

bool CAnnoRelatoscope::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // Without a reference point nothing is drawn, but the call still succeeds.
        if (const std::optional<QPointF> r = ReferencePoint(display, image))
            DrawFace(graphics, display, image, float(r->x()), float(r->y()));
        return true;
    });
}

int CAnnoRelatoscope::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // An unplaced tool reports collecting rather than a hit, so that placing goes on.
    if (!IsComplete()) {
        State = StateCollecting;
        return StateCollecting;
    }
    // From the point as it stands, in every flip state: a tool loaded turned is grabbed too.
    const std::optional<QPointF> r = ReferencePoint(display, image);
    const platform::Rect frame = r ? geo::toRect(FrameRect(display, image, *r)) : platform::Rect();
    if (geo::AreValidRects(display, image) && geo::PtInRect(frame, screen.x(), screen.y())) {
        // -2 is the index for which DrawTrackingMove moves the whole tool. The single point is
        // never offered as a handle.
        SelectedPoint = -2;
        State = StateWhole;
        return StateWhole;
    }
    State = StateIdle;
    return StateIdle;
}

// --- vertex square ---

CAnnoVertexSquare::CAnnoVertexSquare()
    : CAnnoNucca(AnnoVertexSquare)
{ }

CAnnoVertexSquare::~CAnnoVertexSquare() = default;

bool CAnnoVertexSquare::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        DrawTextF(graphics, QPointF(AnchorPoint), TranslateAnnoText(QStringLiteral("Vertex Square")));
        return true;
    });
}

bool CAnnoVertexSquare::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                         const platform::Rect &image)
{
    // Only the track point is noted; unlike the base, no stored point is moved.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoVertexSquare::HitTest(QPoint, const platform::Rect &, const platform::Rect &)
{
    // Idle for every position, so the text cannot be grabbed.
    State = StateIdle;
    return StateIdle;
}
