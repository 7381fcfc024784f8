// The cross-reference lines and the 3-D cursor of CUIInstanceBase: points and lines kept in
// the display frame of the image, turned with it, taken from the mouse and handed to the
// study, which propagates the cursor to the other series.
#include "view/cell/ui_instance_base.h"

// Local
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "view/cell/cell_geometry.h"
#include "platform/cursor_service.h"
#include "view/cell/geometry_math.h"
#include "view/cell/overlay_geometry.h"

namespace {

// Keeps the cross-reference points and lines of a cell in m_status and moves them between three
// frames: global screen, image as shown, and image before its orientation was applied. A point
// from the mouse is stored in shown-image coordinates by SetCrossPointFromScreen, which also gives
// the study the screen position and asks it to propagate. The ToDisplayFrame methods replay the
// forward ops of the current orientation state, and the ToImageFrame methods undo them with the
// reverse ops. A null QPoint means that no point is set, and most steps here do nothing for it.
QPoint rounded(QPointF p)
{
    return {int(std::lround(p.x())), int(std::lround(p.y()))};
}

} // namespace

unsigned CUIInstanceBase::displayedOrientation() const
{
    const CInstance *shown = GetDisplayedInstance();
    // State 1 is the fallback for a cell without an instance, for an instance without pixel data
    // and for any stored value outside 1 to 8, so the op tables of the overlay helpers are asked
    // only for states in that range.
    const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
    const unsigned state = pixels ? pixels->Info.OrientationState : 1;
    return state >= 1 && state <= 8 ? state : 1;
}

// Only the corner is mapped to global coordinates and the size is kept. The result can therefore
// be compared directly with the study's cross screen point, which is global too.
platform::Rect CUIInstanceBase::screenImageArea() const
{
    const QPoint topLeft = mapToGlobal(m_status.imageArea.topLeft());
    return platform::Rect(topLeft, m_status.imageArea.size());
}

void CUIInstanceBase::SetCrossPoint(int x, int y)
{
    m_status.firstCrossPoint = CGeometryMath::ScreenToImage({x, y}, m_status.imageScreenRect, m_status.imageRect);
}

void CUIInstanceBase::SetSecondCrossPoint(int x, int y)
{
    m_status.secondCrossPoint = CGeometryMath::ScreenToImage({x, y}, m_status.imageScreenRect, m_status.imageRect);
}

namespace {

QRectF markerAround(QPoint point, const platform::Rect &area, const platform::Rect &imageRect)
{
    // A null QPoint is (0, 0) and counts as not set. The null rectangle returned for it is what
    // SyncCrossPointWithStudy and the drawing code test to learn whether there is a mark.
    if (point.isNull())
        return QRectF();
    const QPoint c = CGeometryMath::ImageToScreen(point, area, imageRect);
    // The square is 16 pixels wide at any zoom, because the point is mapped to the screen first. A
    // centre of (100, 50) gives a rectangle from (92, 42) to (108, 58).
    return QRectF(c.x() - 16 / 2, c.y() - 16 / 2, 16, 16);
}

} // namespace

QRectF CUIInstanceBase::GetCrossPointRect() const
{
    return markerAround(m_status.firstCrossPoint, m_status.imageScreenRect, m_status.imageRect);
}

QRectF CUIInstanceBase::GetSecondCrossPointRect() const
{
    return markerAround(m_status.secondCrossPoint, m_status.imageScreenRect, m_status.imageRect);
}

QRectF CUIInstanceBase::GetCrossMarkerRect() const
{
    if (m_status.firstCrossPoint.isNull())
        return QRectF();
    // Unlike GetCrossPointRect, this undoes the displayed orientation before it maps to the
    // screen. The stored point itself is left unchanged.
    return markerAround(GetCrossPointInImageFrame(), m_status.imageScreenRect, m_status.imageRect);
}

void CUIInstanceBase::ReapplyZoomScale()
{
    CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
    // A fixedZoomScale of 0 means that the record fixes no scale, so the instance keeps the one it
    // has.
    if (record && record->fixedZoomScale != 0)
        shown->SetZoomScale(record->fixedZoomScale);
}

CUIInstanceBase *CUIInstanceBase::ResetCrossLine()
{
    // Both ends at (-1, -1) mark the line as absent; DrawCrossReferenceLine tests the first end
    // for exactly this value.
    m_status.crossLine.first = m_status.crossLine.second = QPointF(-1, -1);
    return this;
}

// Takes global coordinates. Nothing changes unless the study is in cross-reference mode and this
// cell's series is the selected one, so a single series acts as the source of the cursor.
void CUIInstanceBase::SetCrossPointFromScreen(int x, int y)
{
    CellStudyOwner *study = GetStudyOwner();
    const CellSeriesOwner *series = GetSeriesOwner();
    if (!study || !series || !series->IsSeriesSelected()
        || study->GetViewMode() != cellgeometry::kViewModeCrossReference)
        return;
    study->SetCrossScreenPoint(QPoint(x, y));
    const QPoint client = mapFromGlobal(QPoint(x, y));
    // The second point is dropped as well: this cell now holds the controlling point and must not
    // go on showing a matched one from an earlier propagation.
    m_status.firstCrossPoint = m_status.secondCrossPoint = QPoint();
    SetCrossPoint(client.x(), client.y());
    // Comes last, when both the study's screen point and this cell's image point are up to date.
    study->PropagateCrossPoint(study->GetSeriesIndexOfCell(this));
}

void CUIInstanceBase::SetSecondCrossPointFromImage(float x, float y)
{
    const CellStudyOwner *study = GetStudyOwner();
    if (!study || !GetSeriesOwner() || study->GetViewMode() != cellgeometry::kViewModeCrossReference)
        return;
    const platform::Rect &area = m_status.imageScreenRect;
    const platform::Rect &rect = m_status.imageRect;
    // The image sides are divisors below, so zero is refused for them as well as negative values.
    if (area.width() < 0 || area.height() < 0 || rect.width() <= 0 || rect.height() <= 0)
        return;
    m_status.firstCrossPoint = m_status.secondCrossPoint = QPoint();
    // A pixel counted from the top row: onto the screen without turning the vertical axis,
    // so that SetSecondCrossPoint's mapping stores it in the bottom-up frame.
    const float fx = float(double(area.width()) / double(float(rect.width())));
    const float fy = float(double(area.height()) / double(float(rect.height())));
    // With an image rect 512 wide from 0, shown 1024 wide from screen x 100, fx is 2 and x = 50
    // gives 50 * 2 + 100 = 200.
    const int sx = int((x - float(rect.left)) * fx + float(area.left));
    const int sy = int((y - float(rect.top)) * fy + float(area.top));
    SetSecondCrossPoint(sx, sy);
}

QPoint CUIInstanceBase::GetCrossPointInImageFrame() const
{
    QPointF p = m_status.firstCrossPoint;
    if (!GetDisplayedInstance())
        return m_status.firstCrossPoint;
    // The ops run on floating-point coordinates and rounding happens once, after the last one, so
    // no error builds up between steps.
    for (int op : overlay::reverseOps(displayedOrientation()))
        p = overlay::applyOpR(p, op, m_geometry.Width, m_geometry.Height);
    return rounded(p);
}

void CUIInstanceBase::CrossLineToImageFrame()
{
    _CROSS_LINE_DATA_ &line = m_status.crossLine;
    if (!GetDisplayedInstance() || line.IsEmpty())
        return;
    // The exact inverse of the forward ops (form R), as for the points.
    for (int op : overlay::reverseOps(displayedOrientation())) {
        line.first = overlay::applyOpR(line.first, op, m_geometry.Width, m_geometry.Height);
        line.second = overlay::applyOpR(line.second, op, m_geometry.Width, m_geometry.Height);
    }
}

// Overwrites the stored point, where GetCrossPointInImageFrame only computes it. A second call
// would undo the orientation again, so it must be paired with CrossPointToDisplayFrame.
void CUIInstanceBase::CrossPointToImageFrame()
{
    if (m_status.firstCrossPoint.isNull() || !GetDisplayedInstance())
        return;
    // One exact inverse for every state: the same point always lands on the same pixel.
    m_status.firstCrossPoint = GetCrossPointInImageFrame();
    if (CellStudyOwner *study = GetStudyOwner())
        study->PropagateCrossPoint(study->GetSeriesIndexOfCell(this));
}

void CUIInstanceBase::SecondCrossPointToImageFrame()
{
    if (m_status.secondCrossPoint.isNull() || !GetDisplayedInstance())
        return;
    QPointF p = m_status.secondCrossPoint;
    for (int op : overlay::reverseOps(displayedOrientation()))
        p = overlay::applyOpR(p, op, m_geometry.Width, m_geometry.Height);
    m_status.secondCrossPoint = rounded(p);
}

QPoint CUIInstanceBase::TransformPoint(int x, int y, int op) const
{
    return rounded(overlay::applyOpF(QPointF(x, y), op, m_geometry.Width, m_geometry.Height));
}

QPointF CUIInstanceBase::TransformPointF(QPointF p, int op) const
{
    return overlay::applyOpF(p, op, m_geometry.Width, m_geometry.Height);
}

void CUIInstanceBase::TransformCrossLine(_CROSS_LINE_DATA_ *line, int op) const
{
    if (!line || line->IsEmpty())
        return;
    line->first = TransformPointF(line->first, op);
    line->second = TransformPointF(line->second, op);
}

void CUIInstanceBase::TransformCrossPoint(int op)
{
    if (m_status.firstCrossPoint.isNull())
        return;
    // Image point first, then screen point, then propagation: the screen position is derived from
    // the turned point, and the study must hold it before it passes the cursor on.
    m_status.firstCrossPoint = TransformPoint(m_status.firstCrossPoint.x(), m_status.firstCrossPoint.y(), op);
    CellStudyOwner *study = GetStudyOwner();
    if (!study)
        return;
    const QPoint client
        = CGeometryMath::ImageToScreen(m_status.firstCrossPoint, m_status.imageScreenRect, m_status.imageRect);
    study->SetCrossScreenPoint(mapToGlobal(client));
    study->PropagateCrossPoint(study->GetSeriesIndexOfCell(this));
}

void CUIInstanceBase::TransformSecondCrossPoint(int op)
{
    if (m_status.secondCrossPoint.isNull())
        return;
    m_status.secondCrossPoint = TransformPoint(m_status.secondCrossPoint.x(), m_status.secondCrossPoint.y(), op);
}

void CUIInstanceBase::SecondCrossLinesToDisplayFrame()
{
    // The op loop is the outer one, but each line still receives the ops in their listed order,
    // which matters because turns and flips do not commute in general.
    for (int op : overlay::forwardOps(displayedOrientation()))
        for (_CROSS_LINE_DATA_ &line : m_status.otherCrossLines)
            TransformCrossLine(&line, op);
}

void CUIInstanceBase::CrossLineToDisplayFrame()
{
    for (int op : overlay::forwardOps(displayedOrientation()))
        TransformCrossLine(&m_status.crossLine, op);
}

void CUIInstanceBase::CrossLinesToDisplayFrame()
{
    for (int op : overlay::forwardOps(displayedOrientation()))
        for (_CROSS_LINE_DATA_ &line : m_status.crossLines)
            TransformCrossLine(&line, op);
}

// Goes through TransformCrossPoint, so while a point is set the study is updated after each op and
// not just once at the end.
void CUIInstanceBase::CrossPointToDisplayFrame()
{
    for (int op : overlay::forwardOps(displayedOrientation()))
        TransformCrossPoint(op);
}

void CUIInstanceBase::SecondCrossPointToDisplayFrame()
{
    for (int op : overlay::forwardOps(displayedOrientation()))
        TransformSecondCrossPoint(op);
}

// The result tells whether the mode applies, not whether the point moved: a step that would leave
// the image area is ignored but still returns true.
bool CUIInstanceBase::MoveCrossPoint(int dx, int dy)
{
    const CellStudyOwner *study = GetStudyOwner();
    if (!study || study->GetViewMode() != cellgeometry::kViewModeCrossReference)
        return false;
    const QPoint p = study->GetCrossScreenPoint() + QPoint(dx, dy);
    if (screenImageArea().contains(p))
        SetCrossPointFromScreen(p.x(), p.y());
    return true;
}

bool CUIInstanceBase::RemoveLastPolygonPoint()
{
    if (m_status.polygonPoints.empty())
        return false;
    // Copied before pop_back, since the mouse cursor is then sent back to where the removed point
    // was.
    const QPoint last = m_status.polygonPoints.back();
    m_status.polygonPoints.pop_back();
    CursorService::instance().moveTo(mapToGlobal(last));
    return true;
}

void CUIInstanceBase::SyncCrossPointWithStudy()
{
    const CellStudyOwner *study = GetStudyOwner();
    if (!study || study->GetViewMode() != cellgeometry::kViewModeCrossReference || !study->IsSecondCrossReferenceOn())
        return;
    const QPoint p = study->GetCrossScreenPoint();
    const bool inside = !p.isNull() && screenImageArea().contains(p);
    // No mark here and the study's point inside the image: take it over. A mark here and the point
    // outside or unset: drop it. A mark here and the point still inside: leave everything alone.
    if (GetCrossPointRect().isNull()) {
        if (inside)
            SetCrossPointFromScreen(p.x(), p.y());
    } else if (!inside) {
        ResetCrossPoint();
    }
}

// Here op is a single step applied on top of what is already in the display frame, so it is used
// directly and not expanded from the orientation state.
void CUIInstanceBase::RemapReferencePointsForOrientation(unsigned int op)
{
    // The display frame turned with the image: points and lines follow, so nothing drawn is
    // stale until the study computes the lines again.
    TransformCrossPoint(int(op));
    TransformSecondCrossPoint(int(op));
    TransformCrossLine(&m_status.crossLine, int(op));
    for (_CROSS_LINE_DATA_ &line : m_status.crossLines)
        TransformCrossLine(&line, int(op));
    for (_CROSS_LINE_DATA_ &line : m_status.otherCrossLines)
        TransformCrossLine(&line, int(op));
}
