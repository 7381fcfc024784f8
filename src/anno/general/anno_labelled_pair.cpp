// Self
#include "anno/general/anno_labelled_pair.h"

// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

// Runs the placing, drawing, dragging and hit testing of a figure made of two clicked points and a
// label, leaving the shape to the virtual methods. The first click stores a point, DrawPlacing
// then lays out the figure towards the pointer, and the second click turns the previewed LabelRect
// into the third point. From then on OnDraw refreshes LabelRect from the stored points, and
// HitTest reads it, so hits on the label depend on the last draw.
CAnnoLabelledPair::CAnnoLabelledPair(int type)
    : CAnnoEx(type)
{
    RequiredPoints = 3;
}

CAnnoLabelledPair::~CAnnoLabelledPair() = default;

bool CAnnoLabelledPair::IsComplete() const
{
    // The count is tested first, so that both clicked points exist when their distance is taken.
    return GetPointCount() == 3 && IsBeyondStrayClick(GetPoint(0), GetPoint(1));
}

void CAnnoLabelledPair::CopyFrom(const CAnnoLabelledPair &other)
{
    CAnno::CopyFrom(other);
    LabelRect = other.LabelRect;
    RotationFlag = other.RotationFlag;
}

void CAnnoLabelledPair::DrawPlacing(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image, QPoint mouse)
{
    const QPoint p0 = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint mi = geo::ScreenToImagePoint(mouse.x(), mouse.y(), display, image);
    const Figure figure = DrawFigure(graphics, p0, mouse, mi, true);
    const int w = MeasureText(graphics, figure.text).width();
    const QPoint at = figure.labelAt;
    // The leader runs level for one text width: from x = 300 with a text 80 wide it ends at 380,
    // or at 220 when the label goes left.
    const int dx = PreviewLabelLeftwards(p0, mouse) ? -w : w;
    LabelRect = DrawLabelBox(graphics, at.x(), at.y(), at.x() + dx, at.y(), figure.text);
    // Together with PreviewPointer this tells AddPoint that LabelRect already fits a click at this
    // very position.
    PreviewDrawn = true;
    PreviewPointer = mouse;
}

bool CAnnoLabelledPair::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() >= 3)
        return false;
    // A click may come without a preview at its position. The same layout then runs unseen,
    // because the label point below is taken from LabelRect.
    if (GetPointCount() == 1 && !(PreviewDrawn && PreviewPointer == screen))
        generalanno::DrawUnseen([&](platform::Graphics &g) { DrawPlacing(g, display, image, screen); });
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    // True just after the second click. The label point brings the count to three, and further
    // clicks are refused.
    if (GetPointCount() == 2)
        Points.push_back(generalanno::LabelPointOf(LabelRect, display, image));
    PreviewDrawn = false;
    return true;
}

bool CAnnoLabelledPair::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // While points are collected the figure is drawn only as a preview towards AnchorPoint;
        // the stored label point is used once collecting has ended.
        if (State == StateCollecting) {
            if (GetPointCount() == 1)
                DrawPlacing(graphics, display, image, AnchorPoint);
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (GetPointCount() == 3) {
            const auto screen = [&](int i) {
                return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
            };
            const QPoint l = screen(2);
            const Figure figure = DrawFigure(graphics, screen(0), screen(1), Points[1], false);
            LabelRect = DrawLabelBox(graphics, figure.labelAt.x(), figure.labelAt.y(), l.x(), l.y(), figure.text);
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoLabelledPair::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                          const platform::Rect &image)
{
    if (State == StateHandle && GetPointCount() == 3 && (SelectedPoint == 0 || SelectedPoint == 1)) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        // The step is taken from the handle's old position, so the label has to move before the
        // handle is overwritten; the other way round the step would be zero.
        Points[2] += LabelStep(SelectedPoint, m - Points[size_t(SelectedPoint)]);
        Points[size_t(SelectedPoint)] = m;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoLabelledPair::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                         const platform::Rect &image)
{
    return TrackFigureMove(graphics, x, y, display, image, -1, GetPoint(2), -2);
}

int CAnnoLabelledPair::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // A result of zero or more is final; only a negative one lets the figure and the label be
    // tested.
    if (const int decided = HitFigureStart(screen, display, image, 3, 2); decided >= 0)
        return decided;
    const QPoint p0 = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint p1 = geo::ImageToScreenPoint(Points[1].x(), Points[1].y(), display, image);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // The body goes before the label: where the two overlap, the press takes the whole figure.
    if (NearFigure(screen, p0, p1, tolerance)) {
        SelectedPoint = -1;
        State = StateWhole;
    } else if (!HitLabel(LabelRect, screen, -2)) {
        State = StateIdle;
    }
    return State;
}

bool CAnnoLabelledPair::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {2});
}

bool CAnnoLabelledPair::RotatePoints(bool direction, int width, int height)
{
    const double angle = direction ? -90.0 : 90.0;
    // A quarter turn either way swaps the axes, so the direction does not matter here, and two
    // turns bring the flag back: 0, 1, 0.
    RotationFlag ^= 1;
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, angle, width, height);
    return true;
}
