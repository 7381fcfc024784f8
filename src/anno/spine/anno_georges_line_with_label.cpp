// Self
#include "anno/spine/anno_georges_line_with_label.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/spine/gap_chain.h"
#include "anno/spine/measuring_graphics.h"
#include "anno/spine/spine_geometry.h"

namespace geo = annogeometry;

namespace {

// Builds a chain of lines from pairs of clicks, kept in one flat vector with four points a line,
// and labels the gaps and, once a first level is set, the lines or gaps by name. The second click
// of a line appends the two label points and marks a layout as due. A paint then copies Points to
// Laid, moves the labels there and draws from that copy, while TakeLayout carries the label points
// back into Points. Hit tests read the painted copy and leave a part code and a line index, which
// the tracking methods use to change Points directly.
constexpr int kPer = CAnnoGeorgesLineWithLabel::kPointsPerLine;

QPointF f(QPoint p)
{
    return QPointF(p);
}

// Integer halves toward zero, as the labels beside a dragged point follow it.
QPoint half(QPoint p)
{
    // Divides each coordinate as an int because QPoint's own division rounds: (3, -3) gives (1,
    // -1) here, not (2, -2) or the like.
    return QPoint(p.x() / 2, p.y() / 2);
}

} // namespace

CAnnoGeorgesLineWithLabel::CAnnoGeorgesLineWithLabel()
    : CAnnoSpineLabel(AnnoGeorgesLineWithLabel)
{
    Mode = 0;
    RequiredPoints = kPer;
    DiscLabels = 0;
}

CAnnoGeorgesLineWithLabel::~CAnnoGeorgesLineWithLabel() = default;

platform::Rect CAnnoGeorgesLineWithLabel::GetGapBox(int k) const
{
    // An index outside the stored boxes gives an empty rectangle, so callers may ask for a line
    // that has not been painted yet.
    return k >= 0 && k < int(GapBoxes.size()) ? GapBoxes[size_t(k)] : platform::Rect();
}

QString CAnnoGeorgesLineWithLabel::GetGapText(QPointF from, QPointF to)
{
    return FormatDistanceF(from, to);
}

void CAnnoGeorgesLineWithLabel::CopyFrom(const CAnnoGeorgesLineWithLabel &other)
{
    CAnno::CopyFrom(other);
    LineCount = other.LineCount;
    ImageWidth = other.ImageWidth;
    LabelsOnLeft = other.LabelsOnLeft;
    FirstLevel = other.FirstLevel;
    FirstLevelChosen = other.FirstLevelChosen;
    LabelOffset = other.LabelOffset;
    DiscLabels = other.DiscLabels;
    IncludeC8 = other.IncludeC8;
    IncludeL6 = other.IncludeL6;
    GapBoxes = other.GapBoxes;
    // The flags go with the points they describe; without them the next due layout would move
    // labels the user had dragged in the source.
    UserPlaced = other.UserPlaced;
}

bool CAnnoGeorgesLineWithLabel::IsUserPlaced(int i) const
{
    // The flags may be shorter than the points, since adding a point does not extend them; an
    // index past their end counts as not placed.
    return i >= 0 && i < int(UserPlaced.size()) && UserPlaced[size_t(i)];
}

void CAnnoGeorgesLineWithLabel::SetUserPlaced(int i, bool placed)
{
    if (i < 0 || i >= GetPointCount())
        return;
    // The flags grow here, on first use, to one per point; the new ones are false, which is what a
    // missing flag already meant.
    if (UserPlaced.size() < Points.size())
        UserPlaced.resize(Points.size(), false);
    UserPlaced[size_t(i)] = placed;
}

const std::vector<QPoint> &CAnnoGeorgesLineWithLabel::ShownPoints() const
{
    // A click or a removal changes the size of Points but not of Laid, so until the next paint the
    // sizes differ and the record's own points are used.
    return Laid.size() == Points.size() ? Laid : Points;
}

void CAnnoGeorgesLineWithLabel::TakeLayout()
{
    // A layout of another size belongs to an earlier set of points, and its indexes would no
    // longer match.
    if (Laid.size() != Points.size())
        return;
    // The label points, 2 and 3 of each group, are taken over; the line ends stay as the record
    // has them, because a layout does not move them.
    for (size_t i = 0; i < Points.size(); ++i)
        if (i % kPer >= 2)
            Points[i] = Laid[i];
}

void CAnnoGeorgesLineWithLabel::SetFirstSpine(int level)
{
    // The level's number alone decides what is named: up to the last vertebra level the lines,
    // above it the gaps between them.
    const bool discs = level > spinegeo::kLastVertebraLevel;
    DiscLabels = discs ? 1 : 0;
    for (int k = 0; k < LineCount; ++k) {
        const int b = kPer * k;
        if (!discs) {
            // A vertebra name starts off the middle of its own line, LabelOffset image pixels
            // away. A disc name starts the same distance sideways from its gap label: with labels
            // on the left, an offset of 40 and the gap label at (100, 200), it starts at (60,
            // 200). The last line has no gap after it, so its disc point is left alone.
            Points[size_t(b + 3)] = geo::GetPointOnMidPerpendicular(Points[size_t(b)], Points[size_t(b + 1)],
                                                                    LabelOffset, !LabelsOnLeft);
        } else if (k + 1 < LineCount) {
            // A disc label stands beside its gap's label, further out.
            Points[size_t(b + 3)] = Points[size_t(b + 2)] + QPoint(LabelsOnLeft ? -LabelOffset : LabelOffset, 0);
        }
        // The level labels start anew beside what they name; where they go is automatic again.
        SetUserPlaced(b + 3, false);
    }
    FirstLevel = level;
    FirstLevelChosen = true;
    // The points set above are just starting places; the next paint moves the names clear of the
    // figure from there.
    MarkLayoutDue();
}

void CAnnoGeorgesLineWithLabel::ApplyToolSettings(const AnnoToolSettings &settings)
{
    SetImageWidth(settings.imageWidth);
}

int CAnnoGeorgesLineWithLabel::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    switch (command) {
    case AnnoCommand::GetFirstSpine:
        return FirstLevel;
    case AnnoCommand::SetFirstSpine:
        SetFirstSpine(args.value);
        return 1;
    default:
        return CAnnoSpineLabel::RunCommand(command, args);
    }
}

bool CAnnoGeorgesLineWithLabel::IsIndexListed(int i) const
{
    // Remainders 2 and 3 are the label points of a group, 0 and 1 its clicked ends.
    return !Points.empty() && (i % kPer == 2 || i % kPer == 3);
}

QPoint CAnnoGeorgesLineWithLabel::RemoveLastPoint()
{
    const int n = GetPointCount();
    // A finished line holds two clicks and two derived label points. Both label points go first,
    // so that the point removed last and returned is the clicked end: 8 points become 5, with the
    // second line's start still there and LineCount back to 1. With 5 points just that start is
    // removed.
    if (n > 0 && n % kPer == 0) {
        CAnno::RemoveLastPoint();
        CAnno::RemoveLastPoint();
        LineCount = std::max(0, LineCount - 1);
        if (!GapBoxes.empty())
            GapBoxes.pop_back();
    }
    const QPoint removed = CAnno::RemoveLastPoint();
    // Dropping the flags of removed points keeps a label added later at the same index from being
    // taken as placed by the user.
    if (UserPlaced.size() > Points.size())
        UserPlaced.resize(Points.size());
    return removed;
}

bool CAnnoGeorgesLineWithLabel::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // The point must be stored first, because the placing below reads the new start as the last
    // point. With 5 points, index 4 is that start and the label placed is at index 2.
    if (!AddImagePoint(p.x(), p.y()))
        return false;
    // The gap label is placed as the placing draws it, even when no paint came since the
    // click: it depends only on the new start.
    if (GetPointCount() % kPer == 1 && LineCount >= 1 && geo::AreValidRects(display, image)) {
        // No paint is under way at a click, so a measuring graphics takes the place of the real
        // one. The label goes straight into Points, and the offset is kept for SetFirstSpine to
        // place the names with.
        MeasuringGraphics measuring;
        LabelOffset = PlaceGapLabel(measuring, display, image, false, Points).offset;
    }
    return true;
}

bool CAnnoGeorgesLineWithLabel::AddImagePoint(int x, int y)
{
    // The limit of 4000 points is tested before adding. The last line's second click comes at 3997
    // points and still passes, and its two label points fill the vector to exactly 4000.
    if (GetPointCount() >= kPer * kMaxLines)
        return false;
    // The side is fixed by the first click and holds for the whole chain: with a width of 512, x =
    // 255 puts the labels left and x = 256 right. Without a width the side stays as it was.
    if (Points.empty() && ImageWidth > 0)
        LabelsOnLeft = x < ImageWidth / 2;
    Points.emplace_back(x, y);
    // The second click completes the group at once, so the count runs 1, 4, 5, 8 and does not rest
    // at a remainder of 2 or 3. RemoveLastPoint and the tests for a started line rely on this.
    if (GetPointCount() % kPer == 2) {
        const QPoint end = Points.back();
        Points.push_back(end);
        GapBoxes.emplace_back();
        Points.push_back(end);
        ++LineCount;
        // Both label points still lie on the line's end; the layout due at the next paint moves
        // them off it.
        MarkLayoutDue();
    }
    return true;
}

bool CAnnoGeorgesLineWithLabel::IsComplete() const
{
    const int n = GetPointCount();
    // The test for no points must come before the return below, which takes the addresses of the
    // first two. A started line also counts as not complete.
    if (IsIncomplete() || n == 0 || n % kPer != 0)
        return false;
    // The first line stands for the whole chain here; the lengths of later lines are not looked
    // at.
    return IsBeyondStrayClick(&Points[0], &Points[1]);
}

// --- drawing ---

CAnnoGeorgesLineWithLabel::PlacedGap CAnnoGeorgesLineWithLabel::PlaceGapLabel(platform::Graphics &graphics,
                                                                              const platform::Rect &display,
                                                                              const platform::Rect &image, bool draw,
                                                                              std::vector<QPoint> &points)
{
    // Needs at least one complete line and valid rectangles, which both callers check. The label
    // is placed first without drawing, then moved clear, and drawn last, so that the drawn box is
    // at its final place.
    const gapchain::GapLabel placed
        = gapchain::PlaceLastGapLabel(*this, graphics, points, kPer, LineCount, LabelsOnLeft, display, image, false);
    PlacedGap out;
    // Turns a screen distance into image pixels and adds a tenth: 50 screen pixels, with 500 image
    // pixels shown across 1000, give 25, then 27.5, kept as 27. The conversion to double keeps the
    // division from being done in integers.
    out.offset = geo::truncToInt(placed.offset * double(image.width()) / display.width() * 1.1);
    // With all set to false this moves just the label of the gap being placed; the others act as
    // obstacles.
    LayOutLabels(graphics, display, image, false, points);
    if (draw)
        out.box = gapchain::DrawGapLabel(*this, graphics, points, kPer, LineCount - 1, display, image);
    return out;
}

std::vector<std::optional<QString>> CAnnoGeorgesLineWithLabel::LevelTexts()
{
    std::vector<std::optional<QString>> texts;
    // An empty list means no names at all, so the layout and the drawing both skip the level
    // labels until a level is chosen.
    if (!FirstLevelChosen)
        return texts;
    const bool discs = FirstLevel > spinegeo::kLastVertebraLevel;
    // Discs lie between lines, so a chain of 5 lines asks for 4 disc levels but 5 vertebra levels.
    const std::vector<std::optional<int>> levels
        = discs ? spinegeo::GeorgesDiscLevels(FirstLevel, LineCount - 1, IncludeC8, IncludeL6)
                : spinegeo::GeorgesVertebraLevels(FirstLevel, LineCount, IncludeC8, IncludeL6);
    // A missing level keeps its place in the list as an empty entry, so that index k still belongs
    // to line k.
    for (const std::optional<int> &level : levels)
        texts.push_back(level ? std::optional<QString>(discs ? GetDiscName(*level) : GetVertebraName(*level))
                              : std::nullopt);
    return texts;
}

void CAnnoGeorgesLineWithLabel::DrawLevelLabels(platform::Graphics &graphics, const platform::Rect &display,
                                                const platform::Rect &image)
{
    // Clearing the boxes first leaves an empty one for a line without a name, so the hit test
    // cannot match a box from an earlier paint.
    LabelBoxes.assign(size_t(LineCount), platform::Rect());
    const std::vector<std::optional<QString>> texts = LevelTexts();
    for (size_t k = 0; k < texts.size() && k < LabelBoxes.size(); ++k) {
        if (!texts[k])
            continue;
        // Reads the painted layout, so OnDraw must have filled Laid before this is called; its
        // check of LineCount against the points keeps the index in range.
        const QPoint &p = Laid[size_t(kPer * int(k) + 3)];
        const QPointF s = geo::ImageToScreenPointF(p.x(), p.y(), display, image);
        LabelBoxes[k] = DrawLabelBoxF(graphics, s, s, *texts[k]);
    }
}

void CAnnoGeorgesLineWithLabel::LayOutLabels(platform::Graphics &graphics, const platform::Rect &display,
                                             const platform::Rect &image, bool all, std::vector<QPoint> &points)
{
    // Holds `points` by reference, so a call after a label has moved gives its new place.
    const auto screen
        = [&](int i) { return geo::ImageToScreenPointF(points[size_t(i)].x(), points[size_t(i)].y(), display, image); };
    const int n = GetPointCount();
    const int lines = std::min(LineCount, n / kPer);
    // The gap after the last line has a label while the next line's start is placed.
    const bool placing = IsIncomplete() && n % kPer == 1 && lines >= 1;
    // Collects what the labels must keep off: first the line ends and lines, then the box of each
    // label as the loop below finishes with it.
    geo::LabelScene scene;
    for (int k = 0; k < lines; ++k) {
        scene.handles.push_back(screen(kPer * k));
        scene.handles.push_back(screen(kPer * k + 1));
        scene.strokes.emplace_back(screen(kPer * k), screen(kPer * k + 1));
    }
    // The started line has just its first click, so it adds a handle but no stroke.
    if (placing)
        scene.handles.push_back(screen(n - 1));

    // The side the labels stand on, off the segment a-b.
    const auto side = [&](QPointF a, QPointF b) {
        // A segment of no length has no perpendicular, so plain left or right is used. Otherwise
        // subtracting the middle turns the point found on the perpendicular into a direction.
        if (a == b)
            return QPointF(LabelsOnLeft ? -1 : 1, 0);
        return GetPointOnMidPerpendicularF(a, b, 100, LabelsOnLeft) - GetMidPointF(a, b);
    };
    struct Label {
        int point;
        QString text;
        QPointF anchor; // what it names: its gap's or its line's middle
        QPointF prefer;
        bool move;
        int gap = -1; // a disc label: the gap whose label it stands beside
    };
    std::vector<Label> labels;
    // Three complete lines have two gaps; a started fourth line, 13 points in all, makes it three.
    const int gaps = std::max(0, lines - 1) + (placing ? 1 : 0);
    for (int k = 0; k < gaps; ++k) {
        // For gap 0 these are points 1 and 4, and its label is point 2. The label of the gap being
        // placed moves even when `all` is false, as it has to follow the pointer.
        const int end = kPer * k + 1, start = kPer * (k + 1);
        const bool placingThis = placing && k == gaps - 1;
        labels.push_back({end + 1, FormatDistanceF(QPointF(points[size_t(end)]), QPointF(points[size_t(start)])),
                          GetMidPointF(screen(end), screen(start)), side(screen(end), screen(start)),
                          placingThis || (all && !IsUserPlaced(end + 1))});
    }
    const bool discs = FirstLevel > spinegeo::kLastVertebraLevel;
    const std::vector<std::optional<QString>> levels = LevelTexts();
    for (int k = 0; k < int(levels.size()) && k < lines; ++k) {
        // Lines without a name take no room in the scene, so other labels may stand where theirs
        // would have been.
        if (!levels[size_t(k)] || levels[size_t(k)]->isEmpty())
            continue;
        // A disc name is anchored at the middle of its gap, between points 4k + 1 and 4k + 4, and
        // carries the gap's index so that it can line up with the value there. A vertebra name is
        // anchored at the middle of its line.
        if (discs && k + 1 < lines)
            labels.push_back({kPer * k + 3, *levels[size_t(k)],
                              GetMidPointF(screen(kPer * k + 1), screen(kPer * k + 4)),
                              QPointF(LabelsOnLeft ? -1 : 1, 0), all && !IsUserPlaced(kPer * k + 3), k});
        else if (!discs)
            labels.push_back({kPer * k + 3, *levels[size_t(k)], GetMidPointF(screen(kPer * k), screen(kPer * k + 1)),
                              side(screen(kPer * k), screen(kPer * k + 1)), all && !IsUserPlaced(kPer * k + 3)});
    }
    // The labels that stay are what the moved ones keep off.
    std::stable_partition(labels.begin(), labels.end(), [](const Label &l) { return !l.move; });

    // The view's image size comes first, then the width stored with the annotation; a height of 0
    // means it is not known.
    const int imageWidth = ViewData && ViewData->ImageWidth > 0 ? ViewData->ImageWidth : ImageWidth;
    const int imageHeight = ViewData && ViewData->ImageHeight > 0 ? ViewData->ImageHeight : 0;
    // A stored point moves by whole image pixels: the margin takes one more.
    const double pixel = std::max(double(display.width()) / std::max(1, image.width()),
                                  double(display.height()) / std::max(1, image.height()));
    // With an anchor size of 8 and 2 screen pixels to an image pixel, this is max(4, 5) + 2 = 7
    // screen pixels.
    const double margin = std::max(4.0, GetAnchorSize() / 2.0 + 1) + pixel;
    // The box of each gap's value, filled as the loop reaches it. Gap labels were listed before
    // the names, and the stable partition keeps that order among the moved ones, so a disc name
    // that moves finds its gap's box already here.
    std::vector<std::optional<QRectF>> valueBoxes(static_cast<size_t>(gaps));
    for (const Label &label : labels) {
        QRectF letters = TextBoundsAt(graphics, screen(label.point), label.text);
        if (label.move) {
            const QSizeF size = geo::LabelBoxSize(letters.size());
            const QRectF bounds = geo::LabelBounds(imageWidth, imageHeight, display, image, size);
            const QPointF stored = letters.center();
            // The second place to try is the label's centre mirrored through what it names: a
            // centre at (70, 100) with the anchor at (100, 100) gives (130, 100).
            QPointF from = stored, across = 2 * label.anchor - stored;
            if (label.gap >= 0 && label.gap < gaps && valueBoxes[size_t(label.gap)]) {
                // A disc name stands on the row of its gap's value: beside it further out, else
                // mirrored across the lines.
                const QRectF &value = *valueBoxes[size_t(label.gap)];
                // The direction of the chain at this gap runs from the start of the line before
                // it, 4k, to the end of the line after it, 4k + 5. If the two coincide, straight
                // down is used, which avoids dividing by zero.
                const QPointF a = screen(kPer * label.gap), b = screen(kPer * label.gap + 5);
                const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
                const QPointF along = length > 0 ? (b - a) / length : QPointF(0, 1);
                const QPointF out = value.center() - label.anchor;
                // One of the two perpendiculars is picked by the sign of the dot product, so that
                // it points from the gap towards the side its value is on.
                QPointF sideways(-along.y(), along.x());
                if (QPointF::dotProduct(out, sideways) < 0)
                    sideways = -sideways;
                // The centres are half of both widths plus 2 apart, so the boxes stand side by
                // side: widths of 60 and 40 give 52 screen pixels.
                from = value.center() + sideways * ((value.width() + size.width()) / 2 + 2);
                // Keeps the part of `out` along the chain and reverses the part across it: with
                // the chain straight down, an `out` of (-50, 5) becomes (50, 5), the same height
                // on the other side.
                across = label.anchor + 2 * QPointF::dotProduct(out, along) * along - out;
            }
            const auto clearFrom = [&](QPointF start, QPointF prefer, double reach, const QRectF &within) {
                scene.within = within;
                return geo::LabelRoomAround(start, size, scene,
                                            {.prefer = prefer, .spread = 90, .reach = reach, .margin = margin});
            };
            // Where it stands or a step aside, else on the other side of what it names, level with
            // it, else the nearest room on the image, else off the figure at least: a name far
            // above or below its gap is read as another gap's.
            const double near = size.height() / 2;
            // The tries run from nearest to farthest, and each later one starts just if those
            // before found no room. If all fail, the label keeps its point.
            std::optional<QPointF> to = clearFrom(from, label.prefer, near, bounds);
            if (!to)
                to = clearFrom(across, -label.prefer, near, bounds);
            if (!to)
                to = clearFrom(from, label.prefer, 400, bounds);
            if (!to)
                to = clearFrom(from, label.prefer, 400, QRectF());
            if (to && *to != stored) {
                // The search works on the centre of the text, but what is stored is the label's
                // point, so the point is moved by the same shift as the centre.
                const QPointF origin = screen(label.point) + (*to - stored);
                points[size_t(label.point)]
                    = geo::ScreenToImagePoint(geo::truncToInt(origin.x()), geo::truncToInt(origin.y()), display, image);
                // Going back to whole image pixels can shift the label slightly, so the text is
                // measured again where it really stands before its box becomes an obstacle.
                letters = TextBoundsAt(graphics, screen(label.point), label.text);
            }
        }
        scene.placed.push_back(geo::LabelBoxAbout(letters));
        // Point 4k + 2 gives gap k. A name's point, 4k + 3, gives k as well, so the remainder is
        // tested before the box is stored as a value's.
        const int gap = (label.point - 2) / kPer;
        if (label.point % kPer == 2 && gap < gaps)
            valueBoxes[size_t(gap)] = scene.placed.back();
    }
}

bool CAnnoGeorgesLineWithLabel::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    // Stops a paint whose line count asks for more points than there are, since the drawing below
    // indexes four points for each line.
    if (LineCount > GetPointCount() / kPer)
        return false;
    return WithOwnRendering(graphics, [&] {
        GapBoxes.resize(size_t(LineCount));
        // The labels as this view shows them: where the record has them, or, on the first paint
        // after an edit, laid out clear of the figure, every label the user did not place.
        Laid = Points;
        // The layout changes Laid alone; the record's points keep the old label places until
        // TakeLayout.
        if (IsLayoutDue())
            LayOutLabels(graphics, display, image, true, Laid);
        gapchain::DrawLines(*this, graphics, Laid, kPer, LineCount, display, image, GapBoxes);
        if (FirstLevelChosen)
            DrawLevelLabels(graphics, display, image);
        if (IsIncomplete()) {
            // A started line is drawn from its click to the pointer's last position. From the
            // second line on, the label of the gap before it is placed anew at each paint, in
            // Laid, so that Points does not change while the pointer moves.
            if (GetPointCount() % kPer == 1) {
                const QPoint &last = Points.back();
                DrawStyledLineF(graphics, geo::ImageToScreenPointF(last.x(), last.y(), display, image),
                                f(AnchorPoint), 0);
                if (LineCount >= 1)
                    GapBoxes[size_t(LineCount - 1)] = PlaceGapLabel(graphics, display, image, true, Laid).box;
            }
            DrawNumberedAnchors(graphics, display, image);
        }
        if (State == StateHandle) {
            if (const QPoint *p = GetPoint(SelectedPoint)) {
                const QPoint s = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
                DrawAnchor(graphics, s.x(), s.y());
            }
        }
        return true;
    });
}

bool CAnnoGeorgesLineWithLabel::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                            const platform::Rect &image) const
{
    if (!geo::AreValidRects(display, image))
        return false;
    // The record's points serve here because a layout moves labels, not line ends.
    if (Selected)
        gapchain::DrawEnds(*this, graphics, Points, kPer, display, image);
    return true;
}

void CAnnoGeorgesLineWithLabel::MovePoint(int i, QPoint by)
{
    // An index without a point is skipped, so the tracking methods need not test each label index
    // themselves.
    if (QPoint *p = GetPoint(i))
        *p += by;
}

bool CAnnoGeorgesLineWithLabel::ResetTrackPoint()
{
    // The next drag must take its own origin. With the old one kept, its first step would move the
    // labels by half the distance from where the earlier drag began.
    DragOrigin.reset();
    DragHalfApplied = QPoint();
    return CAnnoSpineLabel::ResetTrackPoint();
}

bool CAnnoGeorgesLineWithLabel::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                  const platform::Rect &display, const platform::Rect &image)
{
    const int s = SelectedPoint;
    if (State == StateHandle && s >= 0 && s < GetPointCount() && s % kPer <= 1) {
        const QPoint to = geo::ScreenToImagePoint(x, y, display, image);
        // The origin has to be taken before the dragged point is overwritten at the end of this
        // block, as the whole drag is measured from it.
        if (!DragOrigin)
            DragOrigin = Points[size_t(s)];
        // The labels follow half of the whole drag, so that small steps add up.
        const QPoint halfStep = half(to - *DragOrigin) - DragHalfApplied;
        // Three steps of 1 pixel make totals of 1, 2 and 3 with halves 0, 1 and 1, so the labels
        // move by 0, 1 and 0. Halving each step alone would leave them standing.
        DragHalfApplied += halfStep;
        // Taking 1 off first gives both ends of a gap the same group: points 1 and 4 both lead to
        // label 2. Point 0 has no gap before it.
        if (s != 0)
            MovePoint(kPer * ((s - 1) / kPer) + 2, halfStep);
        // A vertebra name belongs to the dragged end's own line, so points 4 and 5 both move name
        // 7; a disc name goes with the gap label instead.
        if (!DiscLabels)
            MovePoint(kPer * (s / kPer) + 3, halfStep);
        else if (s > 0)
            MovePoint(kPer * ((s - 1) / kPer) + 3, halfStep);
        Points[size_t(s)] = to;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoGeorgesLineWithLabel::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                 const platform::Rect &display, const platform::Rect &image)
{
    const QPoint total(x, y);
    // The coordinates are the whole movement so far, so the step is what was added since the last
    // call. The halves are taken from the totals for the same reason as in DrawTrackingPoint: from
    // 2 to 3 the labels move 1 - 1 = 0.
    const QPoint d = total - LastTrackPoint;
    const QPoint halfStep = half(total) - half(LastTrackPoint);
    const int k = PickedLine;
    if (Creating) {
        for (QPoint &p : Points)
            p += d;
    } else if (SelectedPoint == -3) {
        // A label the user drags stands where the user leaves it: no automatic placement moves
        // it again.
        MovePoint(kPer * k + 3, d);
        SetUserPlaced(kPer * k + 3, true);
    } else if (SelectedPoint == -2) {
        MovePoint(kPer * k + 2, d);
        SetUserPlaced(kPer * k + 2, true);
    } else if (SelectedPoint == -1) {
        MovePoint(kPer * k, d);
        MovePoint(kPer * k + 1, d);
        // Just one side of each neighbouring gap moves with the line, so the gap labels, and the
        // disc names beside them, follow by half. A vertebra name keeps its place by its line and
        // moves the full step.
        MovePoint(kPer * k + 2, halfStep);
        if (k > 0)
            MovePoint(kPer * (k - 1) + 2, halfStep);
        if (DiscLabels) {
            MovePoint(kPer * k + 3, halfStep);
            if (k > 0)
                MovePoint(kPer * (k - 1) + 3, halfStep);
        } else {
            MovePoint(kPer * k + 3, d);
        }
    }
    // Updated after both steps were worked out from the old value; the next call measures from
    // here.
    LastTrackPoint = total;
    return Draw(graphics, display, image);
}

int CAnnoGeorgesLineWithLabel::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int n = GetPointCount();
    if (n % kPer != 0) {
        State = StateCollecting;
        return StateCollecting;
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // Tested against the points as painted, so that a click matches what is on the screen. Level
    // names come after this and are tried just when nothing here was hit.
    gapchain::Hit hit
        = gapchain::HitTest(*this, screen, ShownPoints(), kPer, LineCount, GapBoxes, tolerance, display, image);
    // The name boxes date from the last paint and may not match the present line count, so the
    // loop stops at the smallest of the three sizes.
    for (int k = 0; hit.part == 0 && k < std::min({LineCount, n / kPer, int(LabelBoxes.size())}); ++k) {
        if (LabelBoxes[size_t(k)].contains(screen))
            hit = {-3, k};
    }
    if (hit.part == StateHandle) {
        SelectedPoint = hit.index;
        State = StateHandle;
    } else if (hit.part != 0) {
        // For anything but a handle, SelectedPoint holds the negative part code and PickedLine the
        // line it belongs to; DrawTrackingMove chooses what to move from these two.
        SelectedPoint = hit.part;
        PickedLine = hit.index;
        State = StateWhole;
    } else {
        State = StateIdle;
    }
    return State;
}

// --- the record ---

QString CAnnoGeorgesLineWithLabel::FormatExtra() const
{
    // FromString reads these eight fields in this order, between the line colour and the points; a
    // change here needs the same change there.
    return annorecord::field(ImageWidth) + annorecord::field(LabelsOnLeft ? 1 : 0) + annorecord::field(FirstLevel)
        + annorecord::field(FirstLevelChosen ? 1 : 0) + annorecord::field(LabelOffset) + annorecord::field(DiscLabels)
        + annorecord::field(IncludeC8 ? 1 : 0) + annorecord::field(IncludeL6 ? 1 : 0);
}

QString CAnnoGeorgesLineWithLabel::ToString() const
{
    return FormatHeader() + FormatStamp() + annorecord::field(LineCount) + FormatStyle() + FormatExtra()
        + FormatPoints();
}

bool CAnnoGeorgesLineWithLabel::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    int type = 0, mode = 0, lines = 0, count = 0, fontSize = 0, thickness = 0;
    double time = 0;
    QString creator, fontName;
    platform::ColorRef fontColor = 0, lineColor = 0;
    int width = 0, left = 0, first = 0, chosen = 0, offset = 0, kind = 0, c8 = 0, l6 = 0;
    // Everything is read into locals first, so a record that fails at any field leaves the
    // annotation as it was.
    if (!reader.readInt(&type) || !reader.readInt(&mode) || !reader.readDouble(&time) || !reader.readText(&creator)
        || !reader.readInt(&lines) || !reader.readInt(&count) || !reader.readInt(&fontSize)
        || !reader.readText(&fontName) || !reader.readColor(&fontColor) || !reader.readInt(&thickness)
        || !reader.readColor(&lineColor) || !reader.readInt(&width) || !reader.readInt(&left)
        || !reader.readInt(&first) || !reader.readInt(&chosen) || !reader.readInt(&offset) || !reader.readInt(&kind)
        || !reader.readInt(&c8) || !reader.readInt(&l6))
        return false;
    // Two lines need a count of 8 and exactly 16 values left, an x and a y for each point; the
    // line limit is tested before the count is used to read points.
    if (lines < 1 || lines > kMaxLines || count != kPer * lines || reader.remaining() != 2 * count)
        return false;
    std::vector<QPoint> points;
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        if (!reader.readInt(&x) || !reader.readInt(&y))
            return false;
        points.emplace_back(x, y);
    }
    // Nothing from here on returns false, so the members change together.
    SetCreationTime(time);
    SetCreator(creator);
    SetFont(fontName, fontSize, fontColor);
    SetLine(lineColor, thickness);
    CopyPoints(points);
    LineCount = lines;
    ImageWidth = width;
    LabelsOnLeft = left != 0;
    FirstLevel = first;
    FirstLevelChosen = chosen != 0;
    LabelOffset = offset;
    DiscLabels = kind;
    IncludeC8 = c8 != 0;
    IncludeL6 = l6 != 0;
    GapBoxes.assign(size_t(lines), platform::Rect());
    LabelBoxes.assign(size_t(lines), platform::Rect());
    // A record's labels stand where they were saved, whoever placed them: automatic placement
    // moves them no more.
    UserPlaced.assign(Points.size(), false);
    // Marks the two label points of each line and leaves the ends unmarked. SetFirstSpine clears
    // the mark on the names again, so choosing a new level does move those.
    for (size_t i = 0; i < Points.size(); ++i)
        UserPlaced[i] = i % kPer >= 2;
    // An old layout of the same size would pass the size test in ShownPoints and be used for the
    // new record's hit tests.
    Laid.clear();
    State = StateIdle;
    return true;
}
