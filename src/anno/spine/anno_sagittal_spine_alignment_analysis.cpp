// Self
#include "anno/spine/anno_sagittal_spine_alignment_analysis.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

namespace {

constexpr platform::ColorRef kHeadFill = 0x00B64176; // RGB(118, 65, 182)

QPointF mid(QPointF a, QPointF b)
{
    return (a + b) / 2;
}

} // namespace

CAnnoSagittalSpineAlignmentAnalysis::CAnnoSagittalSpineAlignmentAnalysis()
{
    Type = AnnoSagittalSpineAlignmentAnalysis;
    RequiredPoints = kPointCount;
    Mode = 2;
    Tension = 0.6f;
    m_crRegion = kHeadFill;
    ShutterTransparency = 90;
    IndexList2 = {0, 1, 2, 3, 4, 5};
}

CAnnoSagittalSpineAlignmentAnalysis::~CAnnoSagittalSpineAlignmentAnalysis() = default;

void CAnnoSagittalSpineAlignmentAnalysis::CopyFrom(const CAnnoSagittalSpineAlignmentAnalysis &other)
{
    CAnno::CopyFrom(other);
    ShowSpineShape = other.ShowSpineShape;
    KeepSpineShape = other.KeepSpineShape;
}

void CAnnoSagittalSpineAlignmentAnalysis::SetShowSpineShape(int show)
{
    ShowSpineShape = show != 0 ? 1 : 0;
}

void CAnnoSagittalSpineAlignmentAnalysis::ToggleKeepSpineShape()
{
    KeepSpineShape = KeepSpineShape == 0 ? 1 : 0;
}

int CAnnoSagittalSpineAlignmentAnalysis::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    switch (command) {
    case AnnoCommand::IsSpineShapeShown:
        return ShowSpineShape;
    case AnnoCommand::SetSpineShapeShown:
        SetShowSpineShape(args.value);
        return 1;
    case AnnoCommand::IsSpineShapeKept:
        return KeepSpineShape;
    case AnnoCommand::ToggleKeepSpineShape:
        // The outlines are reset only where they show.
        if (!ShowSpineShape)
            return 0;
        ToggleKeepSpineShape();
        return 1;
    default:
        return CAnnoResultPanelUtils::RunCommand(command, args);
    }
}

std::vector<QPointF> CAnnoSagittalSpineAlignmentAnalysis::ImagePoints() const
{
    std::vector<QPointF> out;
    out.reserve(Points.size());
    for (const QPoint &p : Points)
        out.emplace_back(p);
    return out;
}

std::optional<QRectF> CAnnoSagittalSpineAlignmentAnalysis::GetFirstHeadRect() const
{
    return sagittal::GetFirstHeadRect(ImagePoints());
}

std::optional<QRectF> CAnnoSagittalSpineAlignmentAnalysis::GetSecondHeadRect() const
{
    return sagittal::GetSecondHeadRect(ImagePoints());
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::GetHipAxis() const
{
    return sagittal::GetHipAxis(ImagePoints());
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::GetC2Centre() const
{
    if (GetPointCount() < 14)
        return std::nullopt;
    return sagittal::GetC2Centre(QPointF(Points[12]), QPointF(Points[13]), Boxes(), RotateState);
}

QPointF CAnnoSagittalSpineAlignmentAnalysis::AutomaticPanelCentre(const platform::Rect &display,
                                                                  const platform::Rect &image) const
{
    const double y = display.top + display.height() / 2.0;
    if (GetPointCount() < 8)
        return QPointF(std::abs(image.left), y);
    const QPointF p6 = geo::ImageToScreenPointF(Points[6].x(), Points[6].y(), display, image);
    const QPointF p7 = geo::ImageToScreenPointF(Points[7].x(), Points[7].y(), display, image);
    return QPointF(p6.x() > p7.x() ? p6.x() + 100 : p6.x() - 100, y);
}

int CAnnoSagittalSpineAlignmentAnalysis::VertebraLabelFontSize(int fontSize, double zoom)
{
    return geo::truncToInt(geo::truncToInt(fontSize * 0.8) * zoom);
}

// --- placing and the shape ---

QPoint CAnnoSagittalSpineAlignmentAnalysis::RemoveLastPoint()
{
    const QPoint removed = CAnno::RemoveLastPoint();
    if (GetPointCount() > 4) {
        Curves = {};
        Computed = {};
        Edited.reset();
    }
    return removed;
}

bool CAnnoSagittalSpineAlignmentAnalysis::AddPoint(QPoint screen, const platform::Rect &display,
                                                   const platform::Rect &image)
{
    const int n = GetPointCount();
    if (n >= kPointCount - 1)
        return false;
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    if (n == 2 || n == 5) {
        platform::Rect circle;
        if (!geo::GetCircumcircleRect(Points[size_t(n - 2)], Points[size_t(n - 1)], p, &circle))
            return false;
    }
    Points.push_back(p);
    if (GetPointCount() == kPointCount - 1) {
        const QPointF centre = AutomaticPanelCentre(display, image);
        Points.push_back(geo::ScreenToImagePoint(geo::truncToInt(centre.x()), geo::truncToInt(centre.y()), display, image));
    }
    return true;
}

bool CAnnoSagittalSpineAlignmentAnalysis::IsComplete() const
{
    if (GetPointCount() != kPointCount)
        return false;
    platform::Rect first, second;
    if (!geo::GetCircumcircleRect(Points[0], Points[1], Points[2], &first)
        || !geo::GetCircumcircleRect(Points[3], Points[4], Points[5], &second))
        return false;
    return first.width() >= Tolerance && first.height() >= Tolerance && second.width() >= Tolerance
        && second.height() >= Tolerance;
}

bool CAnnoSagittalSpineAlignmentAnalysis::FlipPoints(bool vertical, int width, int height)
{
    if (Edited) {
        for (auto &box : *Edited) {
            if (box) {
                for (QPointF &corner : *box)
                    corner = geo::FlipPointF(corner, vertical, width, height);
            }
        }
    }
    return CAnnoResultPanelUtils::FlipPoints(vertical, width, height);
}

bool CAnnoSagittalSpineAlignmentAnalysis::RotatePoints(bool direction, int width, int height)
{
    if (Edited) {
        for (auto &box : *Edited) {
            if (box) {
                for (QPointF &corner : *box)
                    corner = geo::RotatePointInImageF(corner, direction ? -90.0 : 90.0, width, height);
            }
        }
    }
    return CAnnoResultPanelUtils::RotatePoints(direction, width, height);
}

// --- drawing ---

QRectF CAnnoSagittalSpineAlignmentAnalysis::DrawHeadCircle(platform::Graphics &graphics, QPointF p1, QPointF p2,
                                                           QPointF p3)
{
    return DrawCircleThroughPoints(graphics, p1, p2, p3);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawCurve(platform::Graphics &graphics, const std::vector<QPointF> &curve,
                                                    unsigned color, const platform::Rect &display,
                                                    const platform::Rect &image)
{
    if (curve.size() < 2)
        return;
    QPolygonF screen;
    for (const QPointF &p : curve)
        screen << geo::MapImageToScreenF(p, display, image);
    platform::Pen pen = platform::Pen::of(QColor::fromRgba(color), float(Thickness));
    DrawLinesWithPen(graphics, screen, pen);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawLumbarCurve(platform::Graphics &graphics, const platform::Rect &display,
                                                          const platform::Rect &image)
{
    DrawCurve(graphics, Curves.lumbar, kLumbarColor, display, image);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawThoracicCurve(platform::Graphics &graphics,
                                                            const platform::Rect &display, const platform::Rect &image)
{
    DrawCurve(graphics, Curves.thoracic, kThoracicColor, display, image);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawCervicalCurve(platform::Graphics &graphics,
                                                            const platform::Rect &display, const platform::Rect &image)
{
    DrawCurve(graphics, Curves.cervical, kCervicalColor, display, image);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawVertebraBoxes(platform::Graphics &graphics,
                                                            const platform::Rect &display, const platform::Rect &image)
{
    const double zoom = std::max(geo::GetRectWidthRatio(display, image), geo::GetRectHeightRatio(display, image));
    const int fontSize = FontSize;
    FontSize = VertebraLabelFontSize(fontSize, zoom);
    const sagittal::Boxes &boxes = Boxes();
    for (int i = 0; i < sagittal::kBoxCount; ++i) {
        if (!boxes[size_t(i)])
            continue;
        QPolygonF quad;
        for (const QPointF &corner : *boxes[size_t(i)])
            quad << geo::MapImageToScreenF(corner, display, image);
        unsigned color = kLumbarColor;
        if (i < sagittal::kFirstThoracicBox)
            color = kCervicalColor;
        else if (i < sagittal::kFirstLumbarBox)
            color = kThoracicColor;
        const platform::Pen pen = platform::Pen::of(QColor::fromRgba(color), float(Thickness));
        if (State == StateWhole && SelectedBoxIndex == i) {
            QColor fill = QColor::fromRgba(color);
            fill.setAlpha(50);
            graphics.fillPolygon(platform::Brush::solid(fill), quad, platform::FillMode::Winding);
        }
        DrawPolygonWithPen(graphics, quad, pen);
        const QPointF centre = geo::GetBoundsF(quad.constData(), 4).center();
        const double angle = GetLineAngleF(quad[0], quad[1]);
        graphics.save();
        graphics.rotateAt(angle, centre);
        DrawTextF(graphics, centre, QString::fromLatin1(sagittal::VertebraLabel(i)));
        graphics.restore();
    }
    FontSize = fontSize;
}

void CAnnoSagittalSpineAlignmentAnalysis::LayOutPanel(platform::Graphics &, const platform::Rect &,
                                                      const platform::Rect &)
{
}

bool CAnnoSagittalSpineAlignmentAnalysis::DrawPreview(platform::Graphics &graphics, const platform::Rect &display,
                                                      const platform::Rect &image)
{
    const int n = GetPointCount();
    const auto S = [&](int i) {
        return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
    };
    const QPointF mouse = AnchorPointF;
    const float w = float(Thickness) / 2;
    const auto moved = [this](QPointF a, QPointF b) { return IsPointMovedF(&a, &b); };
    // The points so far in the image frame, the pointer standing in for the next one.
    std::vector<QPointF> points = ImagePoints();
    points.push_back(geo::MapScreenToImageF(mouse, display, image));
    const auto stop = [&] {
        LayOutPanel(graphics, display, image);
        return DrawNumberedAnchors(graphics, display, image);
    };
    std::optional<QPointF> c1, c2;
    if (n == 2 && moved(mouse, S(1)))
        DrawHeadCircle(graphics, S(0), S(1), mouse);
    if (n >= 3) {
        const QRectF r = DrawHeadCircle(graphics, S(0), S(1), S(2));
        if (geo::IsValidRectF(r))
            c1 = r.center();
    }
    if (n == 5) {
        QRectF r;
        if (moved(mouse, S(4)))
            r = DrawHeadCircle(graphics, S(3), S(4), mouse);
        if (!geo::IsValidRectF(r))
            return DrawNumberedAnchors(graphics, display, image);
        c2 = r.center();
    } else if (n >= 6) {
        const QRectF r = DrawHeadCircle(graphics, S(3), S(4), S(5));
        if (geo::IsValidRectF(r))
            c2 = r.center();
    }
    if (c1 && c2)
        DrawLineARGB(graphics, *c1, *c2, LineColor, w, 2);
    // Each endplate from the point before the pointer, the pointer its end.
    const auto endplate = [&](int first, QPointF *a, QPointF *b) {
        *a = S(first);
        *b = n > first + 1 ? S(first + 1) : mouse;
        return moved(*b, *a);
    };
    QPointF a, b;
    if (n >= 7) {
        if (!endplate(6, &a, &b))
            return stop();
        if (c1 && c2)
            DrawLineARGB(graphics, mid(*c1, *c2), mid(a, b), LineColor, w, 2);
        DrawStyledLineF(graphics, a, b, 0);
    }
    std::vector<QPointF> stand(points.begin(), points.begin() + std::min<size_t>(points.size(), 14));
    Curves = sagittal::BuildCurves(stand, RotateState, false);
    if (n >= 9) {
        if (!endplate(8, &a, &b))
            return stop();
        DrawStyledLineF(graphics, a, b, 0);
        DrawLumbarCurve(graphics, display, image);
    }
    if (n >= 11) {
        if (!endplate(10, &a, &b))
            return stop();
        DrawStyledLineF(graphics, a, b, 0);
        DrawThoracicCurve(graphics, display, image);
    }
    if (n >= 13) {
        if (!endplate(12, &a, &b))
            return stop();
        DrawStyledLineF(graphics, a, b, 0);
        DrawCervicalCurve(graphics, display, image);
    }
    Computed = sagittal::BuildVertebraBoxes(Curves, stand);
    LayOutPanel(graphics, display, image);
    return DrawNumberedAnchors(graphics, display, image);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawComplete(platform::Graphics &graphics, const platform::Rect &display,
                                                       const platform::Rect &image)
{
    if (!KeepSpineShape)
        Edited.reset();
    const auto S = [&](int i) {
        return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
    };
    const float w = float(Thickness) / 2;
    const QRectF r1 = DrawHeadCircle(graphics, S(0), S(1), S(2));
    const QRectF r2 = DrawHeadCircle(graphics, S(3), S(4), S(5));
    if (geo::IsValidRectF(r1) && geo::IsValidRectF(r2)) {
        DrawLineARGB(graphics, r1.center(), r2.center(), LineColor, w, 2);
        DrawLineARGB(graphics, mid(r1.center(), r2.center()), mid(S(6), S(7)), LineColor, w, 2);
    }
    for (int i : {6, 8, 10, 12})
        DrawStyledLineF(graphics, S(i), S(i + 1), 0);
    Curves = sagittal::BuildCurves(ImagePoints(), RotateState, true);
    if (!ShowSpineShape) {
        DrawLumbarCurve(graphics, display, image);
        DrawThoracicCurve(graphics, display, image);
        DrawCervicalCurve(graphics, display, image);
    }
    Computed = sagittal::BuildVertebraBoxes(Curves, ImagePoints());
    if (ShowSpineShape) {
        if (!Edited)
            Edited = Computed;
        DrawVertebraBoxes(graphics, display, image);
    }
    LayOutPanel(graphics, display, image);
}

bool CAnnoSagittalSpineAlignmentAnalysis::Draw(platform::Graphics &graphics, const platform::Rect &display,
                                               const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        ClearStrings();
        bool drawn = true;
        if (IsIncomplete())
            drawn = DrawPreview(graphics, display, image);
        else if (GetPointCount() == kPointCount)
            DrawComplete(graphics, display, image);
        if (State == StateHandle && SelectedPoint >= 0) {
            if (const QPoint *p = GetPoint(SelectedPoint)) {
                const QPoint s = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
                DrawAnchor(graphics, s.x(), s.y());
            }
        }
        return drawn;
    });
}

bool CAnnoSagittalSpineAlignmentAnalysis::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                                      const platform::Rect &image) const
{
    if (!Selected || !geo::AreValidRects(display, image) || SelectedPoint == -9)
        return true;
    for (int i = 0; i < std::min(GetPointCount(), kPointCount - 1); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// --- the mouse ---

bool CAnnoSagittalSpineAlignmentAnalysis::IsOutsideSelectedHandle(QPoint screen, const platform::Rect &display,
                                                                  const platform::Rect &image) const
{
    if (SelectedCornerIndex >= 0 || SelectedBoxIndex >= 0)
        return true;
    return CAnnoResultPanelUtils::IsOutsideSelectedHandle(screen, display, image);
}

bool CAnnoSagittalSpineAlignmentAnalysis::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                            const platform::Rect &display, const platform::Rect &image)
{
    if (State == StateHandle) {
        if (SelectedCornerIndex >= 0 && Edited) {
            auto &box = (*Edited)[size_t(SelectedCornerIndex / 4)];
            if (box)
                (*box)[size_t(SelectedCornerIndex % 4)] = geo::ScreenToImagePointF(x, y, display, image);
        } else if (SelectedPoint >= 0 && SelectedPoint < GetPointCount()) {
            Points[size_t(SelectedPoint)] = geo::ScreenToImagePoint(x, y, display, image);
            // The outlines follow an endplate that moves.
            if (SelectedPoint >= 6 && SelectedPoint <= 13 && ShowSpineShape)
                Edited.reset();
        }
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoSagittalSpineAlignmentAnalysis::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                           const platform::Rect &display, const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -2;
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const auto move = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            if (QPoint *p = GetPoint(i))
                *p += d;
        }
    };
    const auto moveBox = [&](int k) {
        if (Edited && (*Edited)[size_t(k)]) {
            for (QPointF &corner : *(*Edited)[size_t(k)])
                corner += QPointF(d);
        }
    };
    switch (SelectedPoint) {
    case -2:
        move(0, GetPointCount() - 1);
        for (int k = 0; k < sagittal::kBoxCount; ++k)
            moveBox(k);
        SelectedCornerIndex = SelectedBoxIndex = -1;
        break;
    case -3:
        move(0, 2);
        break;
    case -4:
        move(3, 5);
        break;
    case -5:
        move(6, 7);
        break;
    case -6:
        move(8, 9);
        break;
    case -7:
        move(10, 11);
        break;
    case -8:
        move(12, 13);
        break;
    case -9:
        move(14, 14);
        break;
    default:
        break;
    }
    if (SelectedBoxIndex >= 0 && SelectedBoxIndex < sagittal::kBoxCount)
        moveBox(SelectedBoxIndex);
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoSagittalSpineAlignmentAnalysis::HitTest(QPoint screen, const platform::Rect &display,
                                                 const platform::Rect &image)
{
    if (GetPointCount() != kPointCount) {
        State = StateCollecting;
        return StateCollecting;
    }
    SelectedPoint = -1;
    SelectedCornerIndex = SelectedBoxIndex = -1;
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    const auto handle = [&](QPointF at) {
        const QPoint s(geo::truncToInt(at.x()), geo::truncToInt(at.y()));
        platform::Rect box(s.x() - h, s.y() - h, s.x() + h, s.y() + h);
        box.normalize();
        return HitTestHandle(box, screen);
    };
    for (int i = 0; i < kPointCount - 1; ++i) {
        if (handle(geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image))) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    if (ShowSpineShape && KeepSpineShape && Edited) {
        for (int k = 0; k < sagittal::kBoxCount; ++k) {
            const auto &box = (*Edited)[size_t(k)];
            for (int c = 0; box && c < 4; ++c) {
                if (handle(geo::MapImageToScreenF((*box)[size_t(c)], display, image))) {
                    SelectedCornerIndex = 4 * k + c;
                    State = StateHandle;
                    return StateHandle;
                }
            }
        }
        for (int k = 0; k < sagittal::kBoxCount; ++k) {
            const auto &box = (*Edited)[size_t(k)];
            if (!box)
                continue;
            QPolygonF quad;
            for (const QPointF &corner : *box)
                quad << geo::MapImageToScreenF(corner, display, image);
            if (quad.containsPoint(QPointF(screen), Qt::WindingFill)) {
                SelectedBoxIndex = k;
                State = StateWhole;
                return StateWhole;
            }
        }
    }
    const auto S = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    const auto inCircle = [&](int first) {
        const QPoint a = S(first), b = S(first + 1), c = S(first + 2);
        return PtInCircleThrough3Points(a.x(), a.y(), b.x(), b.y(), c.x(), c.y(), screen.x(), screen.y());
    };
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto nearSegment = [&](QPointF a, QPointF b) {
        return PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    int code = 0;
    if (inCircle(0))
        code = -3;
    else if (inCircle(3))
        code = -4;
    for (int e = 0; code == 0 && e < 4; ++e) {
        if (nearSegment(QPointF(S(6 + 2 * e)), QPointF(S(7 + 2 * e))))
            code = -5 - e;
    }
    if (code == 0 && !ShowSpineShape) {
        for (const auto *curve : {&Curves.lumbar, &Curves.thoracic, &Curves.cervical}) {
            for (size_t j = 0; code == 0 && j + 1 < curve->size(); ++j) {
                if (nearSegment(geo::MapImageToScreenF((*curve)[j], display, image),
                                geo::MapImageToScreenF((*curve)[j + 1], display, image)))
                    code = -2;
            }
        }
    }
    if (code == 0) {
        State = StateIdle;
        return StateIdle;
    }
    SelectedPoint = code;
    State = StateWhole;
    return StateWhole;
}

// --- the record ---

QString CAnnoSagittalSpineAlignmentAnalysis::FormatExtra() const
{
    return annorecord::field(FlipState) + annorecord::field(ShowSpineShape) + annorecord::field(KeepSpineShape)
        + annorecord::field(RotateState);
}

bool CAnnoSagittalSpineAlignmentAnalysis::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int flip = 0, show = 0, keep = 1, rotate = 0;
    if (!annobasic::readHead(reader, true, &head) || head.mode < 0 || head.mode > 2 || !reader.readInt(&flip)
        || !reader.readInt(&show) || (head.mode >= 1 && !reader.readInt(&keep))
        || (head.mode >= 2 && !reader.readInt(&rotate)))
        return false;
    std::vector<QPoint> points;
    if (head.pointCount != kPointCount || flip < 0 || flip > 3 || rotate < 0 || rotate > 7
        || reader.remaining() != 2 * kPointCount || !annobasic::readPoints(reader, kPointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    FlipState = flip;
    RotateState = rotate;
    ShowSpineShape = show != 0 ? 1 : 0;
    KeepSpineShape = keep != 0 ? 1 : 0;
    Curves = {};
    Computed = {};
    Edited.reset();
    State = StateIdle;
    return true;
}
