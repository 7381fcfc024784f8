// Self
#include "anno/spine/anno_spine_analysis.h"

// std
#include <algorithm>
#include <cmath>
#include <utility>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_paint_key.h"
#include "anno/core/image_box.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "view/cell/anno_property_data.h"

namespace geo = annogeometry;

namespace {

// Each vertebra owns kPer consecutive points: offsets 0 to 3 are its corners in click order, 4 is
// the centre and 5 the start of its label. With six per vertebra, point 9 is corner 3 of vertebra
// 1. The index arithmetic in all the methods below rests on this layout.
constexpr int kPer = CAnnoSpineAnalysis::kPointsPerVertebra;
// Colour references keep blue in the high byte and red in the low one, the reverse of the ARGB
// order.
constexpr platform::ColorRef kVertebraFill = 0x00B64176; // RGB(118, 65, 182)
constexpr platform::ColorRef kHighlight = 0x0000FFFF;    // yellow
const QChar kDegree(0x00B0);

QPointF f(QPoint p)
{
    return QPointF(p);
}

// The mean is left unrounded; callers truncate it to a whole image pixel. Corner heights 10, 21,
// 10 and 20 give 15.25, stored as 15.
QPointF meanOf(const std::array<QPointF, 4> &c)
{
    return (c[0] + c[1] + c[2] + c[3]) / 4;
}

// The number has at least four characters and two decimals, so 7.5 reads 7.50, and asprintf writes
// a decimal point whatever the locale.
QString angleRow(const QString &from, const QString &to, double degrees)
{
    return QStringLiteral("%1-%2 Angle : ").arg(from, to) + QString::asprintf("%4.2f", degrees) + kDegree;
}

// The widest horizontal offset of the first corner of the vertebra at b from its others: how
// far right of its centre the vertebra's label starts.
int widestRun(const std::vector<QPoint> &points, int b)
{
    // Only distances from the first corner count, not the full width: x values 100, 90, 140 and
    // 130 give 40 although the corners span 50. DrawLabels computes this again to recognise a
    // label that was never moved, so it must match what AddImagePoint used.
    int maxdx = 0;
    for (int i = 1; i < 4; ++i)
        maxdx = std::max(maxdx, std::abs(points[size_t(b)].x() - points[size_t(b + i)].x()));
    return maxdx;
}

} // namespace

CAnnoSpineAnalysis::CAnnoSpineAnalysis()
    : CAnnoSpineLabel(AnnoSpineAnalysis)
{
    // FromString expects the flip, line and rotate fields at mode 2, which is the full set
    // FormatExtra writes.
    Mode = 2;
    RequiredPoints = kPer;
    m_crRegion = kVertebraFill;
    ShutterTransparency = 90;
    ExtraColor = 0xFFFFFF;
    Tension = 0.6f;
    DiscLabels = 0;
}

CAnnoSpineAnalysis::~CAnnoSpineAnalysis() = default;

double CAnnoSpineAnalysis::CalcCobbAngle(int x1a, int y1a, int x1b, int y1b, int x2a, int y2a, int x2b, int y2b,
                                         double *dir1, double *dir2)
{
    return geo::CalcCobbAngle(QPointF(x1a, y1a), QPointF(x1b, y1b), QPointF(x2a, y2a), QPointF(x2b, y2b), dir1, dir2);
}

// Until a first vertebra is chosen, here or by a record, OnDraw leaves out labels, rows and panel.
// The level is stored as given; DrawLabels and BuildRows stop counting on when it is negative or
// reaches kLastVertebraLevel.
void CAnnoSpineAnalysis::SetFirstSpine(int vertebra)
{
    FirstVertebra = vertebra;
    FirstVertebraChosen = true;
    // The names and the rows the choice brings are laid out by the next paint.
    MarkLayoutDue();
}

void CAnnoSpineAnalysis::CopyFrom(const CAnnoSpineAnalysis &other)
{
    CAnno::CopyFrom(other);
    // The vertebra count has to go along with the points, since corner lookups test both. The rows
    // are not copied here, as OnDraw builds them from these values.
    SegmentCount = other.SegmentCount;
    MovingSegment = other.MovingSegment;
    MovingLabel = other.MovingLabel;
    TentativeCentre = other.TentativeCentre;
    FirstVertebraChosen = other.FirstVertebraChosen;
    FirstVertebra = other.FirstVertebra;
    ShowExtendedLine = other.ShowExtendedLine;
    ShowCenterLine = other.ShowCenterLine;
    CenterLineThickness = other.CenterLineThickness;
    TextAnchor = other.TextAnchor;
    TextPlaced = other.TextPlaced;
    PanelRect = other.PanelRect;
    LabelBoxes = other.LabelBoxes;
}

bool CAnnoSpineAnalysis::GetVertebraCorners(int k, spinegeo::Corners *corners) const
{
    // On false the output is left untouched. Both the count and the points are tested because the
    // two can differ until OnDraw brings the count down to the points.
    if (k < 0 || k >= SegmentCount || kPer * k + 3 >= GetPointCount())
        return false;
    std::array<QPointF, 4> c;
    for (int i = 0; i < 4; ++i)
        c[size_t(i)] = f(Points[size_t(kPer * k + i)]);
    *corners = spinegeo::ClassifyCorners(c, false);
    return true;
}

void CAnnoSpineAnalysis::ApplyToolSettings(const AnnoToolSettings &settings)
{
    // Without a property the current settings stay. The option words are read by position: centre
    // line, its thickness, extended lines; for the two switches a non-zero word means on.
    if (!settings.property)
        return;
    SetShowCenterLine(settings.property->OptionWords[0] != 0);
    SetCenterLineThickness(settings.property->OptionWords[1]);
    SetShowExtendedLine(settings.property->OptionWords[2] != 0);
}

int CAnnoSpineAnalysis::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    switch (command) {
    case AnnoCommand::GetFirstSpine:
        // Gives the stored level whether or not a first vertebra has been chosen yet.
        return FirstVertebra;
    case AnnoCommand::SetFirstSpine:
        SetFirstSpine(args.value);
        return 1;
    default:
        return CAnnoSpineLabel::RunCommand(command, args);
    }
}

bool CAnnoSpineAnalysis::IsIndexListed(int i) const
{
    // True for the two derived points of a vertebra, such as 4, 5, 10 and 11, and false for the
    // corners. The index is not compared with the point count.
    return !Points.empty() && (i % kPer == 4 || i % kPer == 5);
}

QPoint CAnnoSpineAnalysis::RemoveLastPoint()
{
    const int n = GetPointCount();
    // A whole number of vertebrae means the last points are a derived pair, which the user never
    // clicked. From 12 points the pair goes first, then the final call takes the fourth corner,
    // leaving 9 points and one vertebra. With a vertebra still open only one corner goes.
    if (n > 0 && n % kPer == 0) {
        // The last vertebra goes back to three corners: its derived points and label go.
        CAnno::RemoveLastPoint();
        CAnno::RemoveLastPoint();
        if (!LabelBoxes.empty())
            LabelBoxes.pop_back();
        SegmentCount = std::max(0, SegmentCount - 1);
    }
    return CAnno::RemoveLastPoint();
}

bool CAnnoSpineAnalysis::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    return AddImagePoint(p.x(), p.y());
}

bool CAnnoSpineAnalysis::AddImagePoint(int x, int y)
{
    // The limit is a whole number of vertebrae, so it is met only between two of them and never
    // cuts one off halfway.
    if (GetPointCount() >= kPer * kMaxVertebrae)
        return false;
    Points.emplace_back(x, y);
    // The count after the click is 1, 2 or 3 past a multiple of six while the vertebra is open.
    // The fourth corner brings both derived points with it at once, so the next click again starts
    // a new vertebra.
    if (GetPointCount() % kPer != 4)
        return true;
    // The fourth corner: the centre is the mean of the corners (what the preview showed with
    // the mouse on this corner), the label sits right of it by the vertebra's widest run.
    const int b = GetPointCount() - 4;
    std::array<QPointF, 4> c;
    for (int i = 0; i < 4; ++i)
        c[size_t(i)] = f(Points[size_t(b + i)]);
    const QPointF mean = meanOf(c);
    TentativeCentre = QPoint(geo::truncToInt(mean.x()), geo::truncToInt(mean.y()));
    const int maxdx = widestRun(Points, b);
    // The centre must be stored before the label, since they are found by their offsets 4 and 5.
    Points.push_back(TentativeCentre);
    const QPoint label = TentativeCentre + QPoint(maxdx, 0);
    Points.push_back(label);
    // An empty box keeps LabelBoxes in step with the vertebrae until DrawLabels fills it in.
    LabelBoxes.emplace_back();
    // Only the first vertebra sets the panel's anchor, two runs from its centre: with the centre
    // at x 200 and a run of 60 the label starts at 260 and the anchor is at 320. DrawTextBlock
    // takes from it the side and the starting distance.
    if (SegmentCount == 0)
        TextAnchor = label + QPoint(maxdx, 0);
    ++SegmentCount;
    MarkLayoutDue();
    return true;
}

bool CAnnoSpineAnalysis::IsComplete() const
{
    const int n = GetPointCount();
    // Passing this test means at least six points, so the two read below exist.
    if (IsIncomplete() || n == 0 || n % kPer != 0)
        return false;
    return IsBeyondStrayClick(&Points[0], &Points[1]);
}

void CAnnoSpineAnalysis::TakeLayout()
{
    // Painting does not write to the points or the anchor; it only notes where it moved a label or
    // the panel to, and this makes those places permanent. The index is checked because points may
    // have gone since that paint. Once TextPlaced is set, DrawTextBlock stops looking for a place
    // of its own.
    for (const auto &[point, at] : LaidLabels)
        if (point < GetPointCount())
            Points[size_t(point)] = at;
    if (!TextPlaced && LaidTextAnchor) {
        TextAnchor = *LaidTextAnchor;
        TextPlaced = true;
    }
}

bool CAnnoSpineAnalysis::FlipPoints(bool vertical, int width, int height)
{
    // The panel's anchor is not among Points, so it has to be mirrored here to stay beside the
    // same part of the spine.
    TextAnchor = geo::FlipPoint(TextAnchor, vertical, width, height);
    return CAnnoSpineLabel::FlipPoints(vertical, width, height);
}

bool CAnnoSpineAnalysis::RotatePoints(bool direction, int width, int height)
{
    // As with flipping, the anchor is turned separately from the points, by -90 degrees when
    // direction is true and 90 otherwise.
    TextAnchor = geo::RotatePointInImage(TextAnchor, direction ? -90.0 : 90.0, width, height);
    return CAnnoSpineLabel::RotatePoints(direction, width, height);
}

// --- drawing ---

std::array<QPointF, 4> CAnnoSpineAnalysis::ScreenCorners(int k, const platform::Rect &display,
                                                         const platform::Rect &image) const
{
    // The index is not checked: callers must pass a vertebra whose corners are all there.
    std::array<QPointF, 4> s;
    for (int i = 0; i < 4; ++i) {
        const QPoint &p = Points[size_t(kPer * k + i)];
        s[size_t(i)] = f(geo::ImageToScreenPoint(p.x(), p.y(), display, image));
    }
    return s;
}

void CAnnoSpineAnalysis::DrawExtendedLine(platform::Graphics &graphics, QPointF p1, QPointF p2,
                                          const platform::Rect &display)
{
    // Two equal points give no direction to extend in.
    if (!ShowExtendedLine || p1 == p2)
        return;
    const QPointF e1 = geo::ClampPointOnLineYF(p1, p2, display);
    const QPointF e2 = geo::ClampPointOnLineYAltF(p1, p2, display);
    const double a = GetLineAngleF(p1, p2);
    const float width = float(Thickness) / 2;
    // Which border point belongs to which end depends on the direction of the line: from 90 to 270
    // degrees p1 goes with e2 and p2 with e1, otherwise each with its own. A wrong pairing would
    // draw the extensions across the vertebra itself.
    if (a >= 90 && a <= 270) {
        DrawLineARGB(graphics, p1, e2, LineColor, width, 2);
        DrawLineARGB(graphics, p2, e1, LineColor, width, 2);
    } else {
        DrawLineARGB(graphics, p1, e1, LineColor, width, 2);
        DrawLineARGB(graphics, p2, e2, LineColor, width, 2);
    }
}

void CAnnoSpineAnalysis::DrawVertebra(platform::Graphics &graphics, const std::array<QPointF, 4> &screen,
                                      bool tentative, const platform::Rect &display)
{
    // The corners come in click order, so they are sorted and uncrossed before they are used as an
    // outline.
    const spinegeo::Corners c = spinegeo::RepairCrossedCorners(spinegeo::ClassifyCorners(screen, true));
    int alpha = AlphaOfTransparency(ShutterTransparency);
    if (IsFaded())
        alpha /= 2;
    QColor fill = platform::colorFromRef(m_crRegion);
    fill.setAlpha(alpha);
    // This order walks round the outline; exchanging two neighbours would fill a bow tie instead
    // of the body.
    graphics.fillPolygon(platform::Brush::solid(fill), QPolygonF {c.lu, c.ll, c.rl, c.ru});
    const auto edge = [&](QPointF a, QPointF b, bool extended) {
        DrawStyledLineF(graphics, a, b, 0);
        if (extended)
            DrawExtendedLine(graphics, a, b, display);
    };
    // In flip states 2 and 3 the lines lu-ll and rl-ru are drawn in place of lu-ru and ll-rl.
    if (FlipState == 2 || FlipState == 3) {
        edge(c.lu, c.ll, true);
        edge(c.rl, c.ru, true);
    } else if (IsIncomplete()) {
        // While placing, the mouse may still stand on a corner already set, so an edge without
        // length is skipped. The vertebra that follows the mouse gets no extended lines.
        if (c.lu != c.ru)
            edge(c.lu, c.ru, !tentative);
        if (c.ll != c.rl)
            edge(c.ll, c.rl, !tentative);
    } else {
        edge(c.lu, c.ru, true);
        edge(c.ll, c.rl, true);
    }
}

QString CAnnoSpineAnalysis::DistanceText(QPointF a, QPointF b)
{
    const double d = GetDistanceF(a, b);
    // Without pixel spacing the distance is shown as a whole number, so 12.6 reads "13 pt".
    if (HasPixelSpacing())
        return FormatLength(d);
    return QString::asprintf("%.0f pt", d);
}

void CAnnoSpineAnalysis::DrawLabels(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image)
{
    LabelBoxes.assign(size_t(SegmentCount), platform::Rect());
    // BuildRows names the lower end of the total angle by this level, so the labels must be drawn
    // before the rows are built.
    ReachedLevel = -1;
    int current = FirstVertebra;
    // What a label keeps off: every corner and centre, the vertebrae's outlines and the labels
    // before it.
    const auto screen = [&](QPoint p) { return geo::ImageToScreenPointF(p.x(), p.y(), display, image); };
    // The scene takes in all vertebrae before the first label is placed, so an early label also
    // keeps off vertebrae further along.
    geo::LabelScene scene;
    for (int l = 0; l < SegmentCount && kPer * l + 5 < int(Points.size()); ++l) {
        const std::array<QPointF, 4> c = ScreenCorners(l, display, image);
        scene.handles.insert(scene.handles.end(), c.begin(), c.end());
        // Below, all six joins between the four corners are added, not four sides. That includes
        // the outline whatever order the corners were clicked in, and the diagonals keep labels
        // off the inside.
        scene.handles.push_back(screen(Points[size_t(kPer * l + 4)]));
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                scene.strokes.emplace_back(c[size_t(i)], c[size_t(j)]);
    }
    for (int l = 0; l < SegmentCount; ++l) {
        const QString text = GetVertebraName(current);
        const int b = kPer * l;
        QPoint p = Points[size_t(b + 5)];
        QPointF s = screen(p);
        // The label counts as unmoved only while it lies exactly one widest run right of the
        // centre. Dragging the label breaks this, and so usually does dragging a corner, which
        // shifts the centre but not the label; the label then stays where it is.
        if (p == Points[size_t(b + 4)] + QPoint(widestRun(Points, b), 0)) {
            // Still where placing the vertebra put it: moved (and kept there) off what it would
            // cover, to the right first, as close vertebrae bring their labels together.
            const QSizeF size = MeasureTextF(graphics, text);
            // The position s is the top left of the text while the scene functions work with its
            // centre, so half the size is added for them and taken off the result.
            const QPointF half(size.width() / 2, size.height() / 2);
            scene.within = geo::LabelBounds(ViewData ? ViewData->ImageWidth : 0, ViewData ? ViewData->ImageHeight : 0,
                                            display, image, size);
            if (!geo::LabelFits(s + half, size, scene)) {
                s = geo::LabelPlaceAround(s + half, size, scene, {.prefer = QPointF(1, 0), .spread = 90}) - half;
                // The place found is rounded to an image pixel and mapped back before drawing, so
                // the label does not jump when TakeLayout later stores that same pixel.
                p = geo::ScreenToImagePoint(geo::truncToInt(s.x()), geo::truncToInt(s.y()), display, image);
                s = screen(p);
                LaidLabels.emplace_back(b + 5, p);
            }
        }
        LabelBoxes[size_t(l)] = DrawLabelBoxF(graphics, s, s, text);
        // Later labels must keep off this one too, so the boxes are added in drawing order.
        scene.placed.emplace_back(LabelBoxes[size_t(l)].toQRect());
        ReachedLevel = current;
        // Past the last level there is no further name, so the remaining vertebrae keep their
        // empty boxes and cannot be hit by a label.
        if (l == SegmentCount - 1 || current < 0 || current >= spinegeo::kLastVertebraLevel)
            break;
        current = GetNextVertebraLevel(current);
    }
}

void CAnnoSpineAnalysis::BuildRows()
{
    RowKinds.clear();
    RowLines.clear();
    spinegeo::Corners first, last;
    int line = 0;
    // With two vertebrae the total would repeat the only pair angle, so it needs three.
    if (SegmentCount >= 3 && GetVertebraCorners(0, &first) && GetVertebraCorners(SegmentCount - 1, &last)) {
        const double total = spinegeo::SegmentAngle(first, last, FlipState, SpacingX, SpacingY);
        Strings.append(angleRow(GetVertebraName(FirstVertebra), GetVertebraName(ReachedLevel), total));
        RowKinds.push_back(Row {Row::Total, 0});
        RowLines.push_back(line);
        line += 2; // and an empty line
    }
    // Walks the neighbouring pairs with their names, in the same level order and with the same
    // stop as DrawLabels, so rows and labels agree. It runs twice because all the angles are
    // listed before any gap.
    const auto pairs = [&](const auto &add) {
        int current = FirstVertebra;
        for (int k = 0; k + 1 < SegmentCount; ++k) {
            if (current < 0 || current >= spinegeo::kLastVertebraLevel)
                break;
            const int next = GetNextVertebraLevel(current);
            spinegeo::Corners a, b;
            if (GetVertebraCorners(k, &a) && GetVertebraCorners(k + 1, &b))
                add(k, GetVertebraName(current) + QLatin1Char('-') + GetVertebraName(next), a, b);
            current = next;
        }
    };
    pairs([&](int k, const QString &names, const spinegeo::Corners &a, const spinegeo::Corners &b) {
        const double angle = spinegeo::SegmentAngle(a, b, FlipState, SpacingX, SpacingY);
        Strings.append(names + QStringLiteral(" Angle : ") + QString::asprintf("%4.2f", angle) + kDegree);
        RowKinds.push_back(Row {Row::PairAngle, k});
        RowLines.push_back(line++);
    });
    ++line; // an empty line before the gaps
    pairs([&](int k, const QString &names, const spinegeo::Corners &a, const spinegeo::Corners &b) {
        const spinegeo::Gap gap = spinegeo::GapJoins(a, b, RotateState);
        Strings.append(names + QStringLiteral(" Left : ") + DistanceText(gap.left.first, gap.left.second));
        RowKinds.push_back(Row {Row::Left, k});
        RowLines.push_back(line++);
        Strings.append(names + QStringLiteral(" Right : ") + DistanceText(gap.right.first, gap.right.second));
        RowKinds.push_back(Row {Row::Right, k});
        RowLines.push_back(line++);
    });
}

void CAnnoSpineAnalysis::DrawTextBlock(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image)
{
    // Cleared before the early return, so a panel that is not drawn leaves nothing for HitTest to
    // find.
    RowRects.clear();
    PanelRect = platform::Rect();
    PanelShown = false;
    if (Strings.isEmpty() || (ViewData && !ViewData->ShowResultPanels))
        return;
    // The last row's line plus one, so that the empty lines count towards the height: three
    // vertebrae give 9 lines for 7 rows.
    const int lines = RowLines.empty() ? 0 : RowLines.back() + 1;
    std::vector<QSizeF> sizes;
    qreal W = 0, h = 0;
    for (const QString &row : std::as_const(Strings)) {
        sizes.push_back(MeasureTextF(graphics, row));
        // All lines share the tallest height and the panel takes the widest row, which keeps the
        // line positions a plain multiple of h.
        W = std::max(W, sizes.back().width());
        h = std::max(h, sizes.back().height());
    }
    const qreal H = h * lines;
    QPoint anchor = TextAnchor;
    if (!TextPlaced && SegmentCount >= 1) {
        // The first block goes beside the spine, on the side the anchor was put, as far out as
        // it takes to leave every corner, centre and vertebra label free.
        const QPoint &c = Points[4];
        const QPointF from = geo::ImageToScreenPointF(c.x(), c.y(), display, image);
        const QPointF to = geo::ImageToScreenPointF(TextAnchor.x(), TextAnchor.y(), display, image);
        geo::LabelScene scene;
        for (const QPoint &p : Points)
            scene.handles.push_back(geo::ImageToScreenPointF(p.x(), p.y(), display, image));
        for (const platform::Rect &box : LabelBoxes) {
            if (box.isEmpty())
                continue;
            // As far as the label's round-capped bar reaches past its letters.
            const QRectF t(box.toQRect());
            // A label box 16 high grows by 9 pixels at each side and by 2 above and below.
            const QRectF r = t.adjusted(-t.height() / 2 - 1, -2, t.height() / 2 + 1, 2);
            scene.handles.insert(scene.handles.end(),
                                 {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()});
            scene.strokes.insert(scene.strokes.end(),
                                 {QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                                  QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft())});
        }
        // The box is drawn 10 pixels out of the text.
        const QPointF at = geo::LabelPlaceBeside(from, to - from, QSizeF(W + 20, H + 20), scene,
                                                 std::hypot(to.x() - from.x(), to.y() - from.y()));
        anchor = geo::ScreenToImagePoint(geo::truncToInt(at.x()), geo::truncToInt(at.y()), display, image);
        // Only noted here for TakeLayout; TextAnchor itself stays, so until then each paint starts
        // its search from the same side.
        LaidTextAnchor = anchor;
    }
    const QPointF a = geo::ImageToScreenPointF(anchor.x(), anchor.y(), display, image);
    // The anchor is the middle of the panel, not its corner.
    const qreal left = a.x() - geo::truncToInt(W / 2), top = a.y() - geo::truncToInt(H / 2);
    DrawRoundedTextBox(graphics, PanelBoxAbout(graphics, Strings, QRectF(left, top, W, H)), FadedColor(LineColor));
    for (int i = 0; i < Strings.size(); ++i) {
        const qreal rowTop = top + h * RowLines[size_t(i)];
        DrawPanelText(graphics, QPointF(a.x(), rowTop + h / 2), Strings.at(i));
        const qreal w = sizes[size_t(i)].width();
        const int l = geo::truncToInt(left + (W - w) / 2), t = geo::truncToInt(rowTop);
        // Each rectangle spans just its own centred text. It shares its index with RowKinds, which
        // is how a row under the mouse leads DrawHighlight to its vertebrae.
        RowRects.emplace_back(l, t, l + geo::truncToInt(w), t + geo::truncToInt(h));
    }
    // The hit area is the text block without the margin of the drawn box.
    PanelRect = platform::Rect(geo::truncToInt(left), geo::truncToInt(top), geo::truncToInt(left + W),
                               geo::truncToInt(top + H));
    PanelShown = true;
}

void CAnnoSpineAnalysis::DrawHighlight(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image)
{
    // The hovered row comes from the last HitTest, while the rows were rebuilt by this paint and
    // may be fewer now.
    if (!PanelShown || HoveredRow < 0 || HoveredRow >= int(RowKinds.size()) || HoveredRow >= int(RowRects.size()))
        return;
    const Row row = RowKinds[size_t(HoveredRow)];
    // The total spans the first and last vertebra, any other row the vertebra of its pair and the
    // next one.
    const int k1 = row.kind == Row::Total ? 0 : row.pair;
    const int k2 = row.kind == Row::Total ? SegmentCount - 1 : row.pair + 1;
    spinegeo::Corners a, b;
    if (!GetVertebraCorners(k1, &a) || !GetVertebraCorners(k2, &b))
        return;
    const auto screen = [&](QPointF p) { return geo::MapImageToScreenF(p, display, image); };
    // The leader starts on the side of the rows that faces the spine.
    const QPointF corner = screen(f(Points[0]));
    const platform::Rect &r = RowRects[size_t(HoveredRow)];
    const double toRow = GetLineAngleF(corner, QPointF(r.left + r.width() / 2.0, r.top + r.height() / 2.0));
    LeaderToRight = !(toRow <= 90 || toRow >= 270);
    QPointF target;
    // Angle rows light up the two edges chosen by the flip state, with the leader ending midway
    // between the two centres. A gap row lights up its join, with the leader ending at the middle
    // of it.
    if (row.kind == Row::Total || row.kind == Row::PairAngle) {
        for (const auto &edge :
             {spinegeo::Edge(a, spinegeo::AngleEdgeOfFirst(FlipState)), spinegeo::Edge(b, spinegeo::AngleEdgeOfSecond(FlipState))})
            DrawLineARGB(graphics, screen(edge.first), screen(edge.second), kHighlight, float(Thickness), 0);
        const QPoint &c1 = Points[size_t(kPer * k1 + 4)], &c2 = Points[size_t(kPer * k2 + 4)];
        target = GetMidPointF(screen(f(c1)), screen(f(c2)));
    } else {
        const spinegeo::Gap gap = spinegeo::GapJoins(a, b, RotateState);
        const auto &join = row.kind == Row::Left ? gap.left : gap.right;
        DrawLineARGB(graphics, screen(join.first), screen(join.second), kHighlight, 1, 0);
        target = GetMidPointF(screen(join.first), screen(join.second));
    }
    DrawResultLeader(graphics, target, HoveredRow);
}

bool CAnnoSpineAnalysis::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // A faded annotation shows only its numbered anchors and returns before anything is
        // cleared, so the rows and places of the last full paint stay.
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        // BuildRows appends, so without this the rows would pile up from paint to paint.
        ClearStrings();
        RowKinds.clear();
        RowLines.clear();
        // The places noted for TakeLayout must come from this paint alone, as the points may have
        // changed since the last.
        LaidLabels.clear();
        LaidTextAnchor.reset();
        // The count may not exceed the whole vertebrae in Points; the loops below index by it
        // without further checks.
        SegmentCount = std::min(SegmentCount, GetPointCount() / kPer);
        for (int k = 0; k < SegmentCount; ++k)
            DrawVertebra(graphics, ScreenCorners(k, display, image), false, display);
        const int b = kPer * SegmentCount;
        // Three corners are set and the mouse stands in for the fourth.
        const bool tentative = IsIncomplete() && GetPointCount() - b == 3;
        if (tentative) {
            std::array<QPointF, 4> s;
            std::array<QPointF, 4> c;
            for (int i = 0; i < 3; ++i) {
                const QPoint &p = Points[size_t(b + i)];
                c[size_t(i)] = f(p);
                s[size_t(i)] = f(geo::ImageToScreenPoint(p.x(), p.y(), display, image));
            }
            s[3] = f(AnchorPoint);
            // The centre is taken from image points and truncated just as AddImagePoint does, so a
            // click here stores the centre the preview showed.
            c[3] = f(geo::ScreenToImagePoint(AnchorPoint.x(), AnchorPoint.y(), display, image));
            const QPointF mean = meanOf(c);
            TentativeCentre = QPoint(geo::truncToInt(mean.x()), geo::truncToInt(mean.y()));
            DrawVertebra(graphics, s, true, display);
        }
        if (IsIncomplete())
            DrawNumberedAnchors(graphics, display, image);
        if (ShowCenterLine) {
            QPolygonF centres;
            for (int k = 0; k < SegmentCount; ++k) {
                const QPoint &p = Points[size_t(kPer * k + 4)];
                centres << geo::ImageToScreenPointF(p.x(), p.y(), display, image);
            }
            // The centre line runs on to the previewed vertebra once there is a finished one to
            // start from.
            if (tentative && SegmentCount >= 1)
                centres << geo::ImageToScreenPointF(TentativeCentre.x(), TentativeCentre.y(), display, image);
            if (centres.size() >= 2)
                DrawCurveWithPen(graphics, centres, platform::Pen::of(FadedColor(ExtraColor), float(CenterLineThickness)));
        }
        // The order matters: DrawLabels sets the boxes the panel must avoid and the level
        // BuildRows needs, the rows are what the panel lays out, and the highlight needs the
        // panel's row rectangles.
        if (FirstVertebraChosen) {
            DrawLabels(graphics, display, image);
            if (SegmentCount >= 2) {
                BuildRows();
                DrawTextBlock(graphics, display, image);
                DrawHighlight(graphics, display, image);
            } else {
                // A single vertebra has nothing to compare, and rectangles of an earlier panel
                // must not stay open to the mouse.
                RowRects.clear();
                PanelShown = false;
            }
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

bool CAnnoSpineAnalysis::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                     const platform::Rect &image) const
{
    if (!geo::AreValidRects(display, image))
        return false;
    // While the panel is the part picked, the corner handles stay hidden.
    if (!Selected || SelectedPoint == -3)
        return true;
    // Only corners of finished vertebrae get a handle; the derived centre and label points have
    // none, as in HitTest.
    for (int i = 0; i < std::min(GetPointCount(), kPer * SegmentCount); ++i) {
        if (i % kPer > 3)
            continue;
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

bool CAnnoSpineAnalysis::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                           const platform::Rect &image)
{
    // Only corners can be dragged this way; centres and labels are excluded by their offset.
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint % kPer <= 3 && SelectedPoint < GetPointCount()) {
        Points[size_t(SelectedPoint)] = geo::ScreenToImagePoint(x, y, display, image);
        const int b = SelectedPoint - SelectedPoint % kPer;
        // A finished vertebra has its centre computed anew from the moved corner. Its label point
        // is left alone.
        if (b + 4 < GetPointCount()) {
            std::array<QPointF, 4> c;
            for (int i = 0; i < 4; ++i)
                c[size_t(i)] = f(Points[size_t(b + i)]);
            const QPointF mean = meanOf(c);
            Points[size_t(b + 4)] = QPoint(geo::truncToInt(mean.x()), geo::truncToInt(mean.y()));
        }
    }
    // While placing, OnDraw reads this point as the fourth corner of the preview.
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoSpineAnalysis::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                          const platform::Rect &image)
{
    // The difference is added to the image points without conversion, so x and y must be in the
    // image frame here, unlike in DrawTrackingPoint, which converts from the screen.
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const auto move = [&](int i) {
        if (QPoint *p = GetPoint(i))
            *p += d;
    };
    if (Creating) {
        for (QPoint &p : Points)
            p += d;
        // The anchor keeps its distance to the spine while everything moves, and TextPlaced stays
        // as it is, so the panel may still find its own place.
        TextAnchor += d;
    } else if (SelectedPoint == -3) {
        TextAnchor += d;
        // Once dragged, the panel stays where the user put it.
        TextPlaced = true;
    } else if (SelectedPoint == -2) {
        move(kPer * MovingLabel + 5);
    } else if (SelectedPoint == -1) {
        // All six points move, so the centre and the label travel with the corners.
        for (int i = 0; i < kPer; ++i)
            move(kPer * MovingSegment + i);
    }
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoSpineAnalysis::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    HoveredRow = -1;
    const int n = GetPointCount();
    // An open vertebra means points are still being collected, so nothing can be picked.
    if (n % kPer != 0) {
        State = StateCollecting;
        return StateCollecting;
    }
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    // Its handles and bodies lie within the box of its points; its panel and labels apart.
    geo::ImageBox box;
    box.addAll(Points);
    const bool onPanel = IsPanelShown() && PanelRect.contains(screen);
    // A cheap way out for a mouse far from everything; the margin of half a handle plus one keeps
    // handles at the edge of the box reachable.
    if (!box.reaches(screen, display, image, h + 1) && !onPanel
        && std::none_of(LabelBoxes.begin(), LabelBoxes.end(),
                        [screen](const platform::Rect &r) { return r.contains(screen); })) {
        State = StateIdle;
        return StateIdle;
    }
    // The four corners of each vertebra have handles; its label points none.
    const int handle = HitHandleIndex(screen, display, image, n, [](int i) { return i % kPer <= 3; });
    // Parts are tried in a fixed order: corner handles, panel, labels, then bodies. A handle lying
    // under the panel or a label can therefore still be grabbed. SelectedPoint tells the later
    // parts apart as -3, -2 and -1, which DrawTrackingMove reads.
    if (handle >= 0)
        return SetHitResult(handle, StateHandle);
    if (IsPanelShown() && PanelRect.contains(screen)) {
        SelectedPoint = -3;
        for (int r = 0; r < int(RowRects.size()); ++r) {
            // Between the rows and on empty lines HoveredRow stays -1, and the panel can still be
            // dragged.
            if (RowRects[size_t(r)].contains(screen))
                HoveredRow = r;
        }
        State = StateWhole;
        return StateWhole;
    }
    for (int l = 0; l < std::min(SegmentCount, int(LabelBoxes.size())); ++l) {
        if (LabelBoxes[size_t(l)].contains(screen)) {
            SelectedPoint = -2;
            MovingLabel = l;
            State = StateWhole;
            return StateWhole;
        }
    }
    const QPointF p(screen);
    for (int k = 0; k < std::min(SegmentCount, n / kPer); ++k) {
        const std::array<QPointF, 4> c = ScreenCorners(k, display, image);
        // These three triangles cover a convex vertebra whatever the click order. Round the
        // outline as 0-1-2-3, the triangles 013 and 123 fill it; as 0-1-3-2, 012 and 123 do; as
        // 0-2-1-3, 012 and 013.
        if (spinegeo::InTriangle(p, c[0], c[1], c[2]) || spinegeo::InTriangle(p, c[1], c[2], c[3])
            || spinegeo::InTriangle(p, c[0], c[1], c[3])) {
            SelectedPoint = -1;
            MovingSegment = k;
            State = StateWhole;
            return StateWhole;
        }
    }
    State = StateIdle;
    return StateIdle;
}

// --- the record ---

QString CAnnoSpineAnalysis::FormatExtra() const
{
    // FromString reads these fields back by position, so their order must stay the same in both.
    return annorecord::field(SegmentCount) + annorecord::field(FirstVertebraChosen ? 1 : 0)
        + annorecord::field(FirstVertebra) + annorecord::field(FlipState) + annorecord::field(ShowExtendedLine ? 1 : 0)
        + annorecord::field(ShowCenterLine ? 1 : 0) + annorecord::field(CenterLineThickness)
        + annorecord::field(RotateState);
}

QString CAnnoSpineAnalysis::ToString() const
{
    // The anchor follows as the last two values, after the points.
    return FormatRecord() + annorecord::field(TextAnchor.x()) + annorecord::field(TextAnchor.y());
}

bool CAnnoSpineAnalysis::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    // These values stand for fields that older modes lack: a mode 0 record gets the centre line
    // shown with thickness 2, no extended lines and flip and rotate states of 0.
    int segments = 0, chosen = 0, first = 0, flip = 0, extended = 0, centre = 1, thickness = 2, rotate = 0;
    if (!annobasic::readHead(reader, true, &head) || head.mode < 0 || head.mode > 2 || !reader.readInt(&segments)
        || !reader.readInt(&chosen) || !reader.readInt(&first))
        return false;
    if (head.mode >= 1
        && (!reader.readInt(&flip) || !reader.readInt(&extended) || !reader.readInt(&centre)
            || !reader.readInt(&thickness)))
        return false;
    if (head.mode >= 2 && !reader.readInt(&rotate))
        return false;
    // The rest of the record must be exactly the coordinates and the anchor: two vertebrae have 12
    // points, so 26 values must remain. A longer or shorter record is refused.
    if (segments < 1 || segments > kMaxVertebrae || head.pointCount != kPer * segments || flip < 0 || flip > 3
        || rotate < 0 || rotate > 7 || reader.remaining() != 2 * head.pointCount + 2)
        return false;
    std::vector<QPoint> points;
    int ax = 0, ay = 0;
    if (!annobasic::readPoints(reader, head.pointCount, &points) || !reader.readInt(&ax) || !reader.readInt(&ay))
        return false;
    // Nothing in the annotation changes before this line, so a refused record leaves it as it was.
    annobasic::applyHead(*this, head, points);
    SegmentCount = segments;
    FirstVertebraChosen = chosen != 0;
    FirstVertebra = first;
    FlipState = flip;
    ShowExtendedLine = extended != 0;
    ShowCenterLine = centre != 0;
    CenterLineThickness = thickness;
    RotateState = rotate;
    TextAnchor = QPoint(ax, ay);
    // A record brings its own anchor, which the automatic placement must not replace.
    TextPlaced = true;
    LabelBoxes.assign(size_t(segments), platform::Rect());
    State = StateIdle;
    return true;
}

bool CAnnoSpineAnalysis::AppendPaintKey(QByteArray &key) const
{
    // The rows and their lines are built again from these at every paint.
    AppendPanelPaintKey(key);
    // HoveredRow is part of the key because pointing at another row changes the picture without
    // moving a point.
    annokey::appendAll(key, DiscLabels, IncludeC8, IncludeL6, FirstLevel, NextLevel, SegmentCount, MovingSegment,
                       MovingLabel, TentativeCentre, FirstVertebraChosen, FirstVertebra, ShowExtendedLine,
                       ShowCenterLine, CenterLineThickness, HoveredRow, TextAnchor, ReachedLevel);
    for (const _LABEL_INFO_ &label : Labels)
        annokey::appendAll(key, label.level, label.fontName, label.fontSize, label.fontColor);
    return true;
}
