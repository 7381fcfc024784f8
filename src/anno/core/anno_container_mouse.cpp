// CAnnoContainer: the mouse, first half. The press creates the annotation of the tool or starts
// a rubber band, a move or a handle drag; the moves keep the hover state, the rubber band and
// the drag up to date. The release and what ends an annotation are in
// anno_container_release.cpp. Apart from anno_container.cpp because this is the state machine
// of the tools and nothing else.
#include "anno/core/anno_container.h"

// std
#include <algorithm>
#include <array>
#include <cmath>
// Qt
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_ex.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_tool_table.h"
#include "view/cell/ui_instance_base.h"

namespace geo = annogeometry;
using annotools::Creation;
using annotools::Release;
using annotools::toolRow;

namespace {

// Inclusive range test, so it relies on the shutter type ids being numbered without a gap from
// AnnoShutterRect to AnnoShutterFreeDraw. createForTool uses the answer to choose which list kind
// the registry is asked for.
bool isShutterType(int type)
{
    return type >= CAnno::AnnoShutterRect && type <= CAnno::AnnoShutterFreeDraw;
}

} // namespace

// Gives the type id a tool creates, or a negative value when it creates none; createForTool turns
// a negative id into a null pointer.
int CAnnoContainer::CreatedTypeId(int tool)
{
    // Indexed by tool minus 85, so the order of the entries matters: tool 85 gives 250, tool 89
    // gives 254, tool 90 gives 100 and tool 93 gives 103. A new entry needs the range test below
    // widened with it.
    static constexpr int kFragmentsAndShutters[] = {250, 251, 252, 253, 254, 100, 101, 102, 103};
    if (tool >= 85 && tool <= 93)
        return kFragmentsAndShutters[tool - 85];
    if (tool == 62 || tool == 74)
        return -1;
    return ToolTypeId(tool);
}

// --- Shift constraints ---

QPoint CAnnoContainer::SnapTo45Degrees(int x0, int y0, int x, int y)
{
    const double dx = double(x) - x0;
    const double dy = double(y) - y0;
    // The factor turns radians into degrees. Screen y grows downwards, so a positive angle points
    // below the origin.
    double a = std::atan2(dy, dx) * 57.29577951308232;
    // Brings the lower half of atan2's range to 180..360, so that one ascending chain of tests
    // covers the circle: -30 becomes 330 and snaps to 315.
    if (a < 0)
        a = 180 - std::fabs(a) + 180;
    // Stays 0 for the sector around the positive x axis, which lies on both sides of the wrap:
    // angles below 22.5 and above 337.5.
    int s = 0;
    if (a > 22.5 && a < 67.5)
        s = 45;
    else if (a > 67.5 && a < 112.5)
        s = 90;
    else if (a > 112.5 && a < 157.5)
        s = 135;
    else if (a > 157.5 && a < 202.5)
        s = 180;
    else if (a > 202.5 && a < 247.5)
        s = 225;
    else if (a > 247.5 && a < 292.5)
        s = 270;
    else if (a > 292.5 && a < 337.5)
        s = 315;
    const double r = s * 0.017453292519943295;
    // The longer of the two axis distances becomes the length along the snapped direction. From
    // (0,0) to (100,90) the angle is about 42, snaps to 45, and the length 100 gives (71,71), not
    // (100,100).
    const double len = std::max(std::fabs(dx), std::fabs(dy));
    return QPoint(geo::truncToInt(x0 + len * std::cos(r) + 0.5), geo::truncToInt(y0 + len * std::sin(r) + 0.5));
}

QPoint CAnnoContainer::SnapToDiagonal(int x0, int y0, int x, int y)
{
    // The full distance to the pointer is applied to both axes, so the result is the corner of a
    // square whose side is that distance: from (0,0) to (30,40) it is 50 and the point becomes
    // (50,50).
    const float d = float(std::sqrt(double(x0 - x) * (x0 - x) + double(y0 - y) * (y0 - y)));
    const float fx = float(x0), fy = float(y0);
    // The quadrant tests overlap on the axes and the first match wins: a pointer straight to the
    // right of the origin goes to the lower right, one straight above it to the upper right.
    if (x0 <= x && y0 <= y)
        return QPoint(geo::truncToInt(fx + d), geo::truncToInt(fy + d));
    if (x0 <= x && y0 >= y)
        return QPoint(geo::truncToInt(fx + d), geo::truncToInt(fy - d));
    if (x0 >= x && y0 >= y)
        return QPoint(geo::truncToInt(fx - d), geo::truncToInt(fy - d));
    return QPoint(geo::truncToInt(fx - d), geo::truncToInt(fy + d));
}

// Returns the point as Shift constrains it for the current tool, and also maintains the origin it
// measures from. The origin is a reference to MarkerPoints[0], so a call can change the
// container's state; (-1,-1) means that no origin is set.
QPoint CAnnoContainer::constrained(unsigned flags, QPoint point, bool release)
{
    const bool shift = (flags & MkShift) != 0;
    QPoint &origin = MarkerPoints[0];
    const bool originSet = origin != QPoint(-1, -1);
    switch (Tool) {
    case 6:
    case 9:
        if (shift && originSet)
            point = SnapTo45Degrees(origin.x(), origin.y(), point.x(), point.y());
        // Cleared after the snap above has used it, so the release point is still constrained
        // while later moves find no origin until the next press sets one.
        if (release)
            origin = QPoint(-1, -1);
        break;
    case 7:
        if (shift && originSet)
            point = SnapTo45Degrees(origin.x(), origin.y(), point.x(), point.y());
        break;
    case 21:
        // The release point itself is not snapped here; it becomes the origin from which the
        // following moves are constrained.
        if (release)
            origin = point;
        else if (shift && originSet)
            point = SnapTo45Degrees(origin.x(), origin.y(), point.x(), point.y());
        break;
    case 86:
        if (!shift)
            break;
        if (originSet) {
            point = SnapToDiagonal(origin.x(), origin.y(), point.x(), point.y());
        } else if (!release && Current && Current->GetPointCount() > 0) {
            const QPoint *first = Current->GetPoint(0);
            origin = geo::ImageToScreenPoint(first->x(), first->y(), ViewData.DisplayRect, ViewData.ImageRect);
        }
        break;
    default:
        break;
    }
    return point;
}

// --- entry ---

void CAnnoContainer::takeMouse(const Mouse &mouse)
{
    // Runs before the Locked test in both the press and the move handler, so a locked container
    // still learns the current cell and rectangles that the coordinate conversions use.
    OwnerWindow = mouse.cell;
    ViewData.DisplayRect = mouse.imageArea;
    ViewData.ImageRect = mouse.imageRect;
    // Whether the pointer has left the spot where the figure under way began: a click that never
    // moved made no figure whose refusal is worth a word (a click that only activates the cell).
    if (!Current) {
        GestureStart = mouse.point;
        GestureMoved = false;
    } else if (mouse.point != GestureStart) {
        // Stays set when the pointer comes back to the start; an event that arrives with no
        // Current clears it.
        GestureMoved = true;
    }
}

// --- the press ---

void CAnnoContainer::OnLButtonDown(const Mouse &mouse)
{
    FinishLassoRelease();
    takeGesture(mouse.cell);
    takeMouse(mouse);
    if (Locked)
        return;
    QPoint point = mouse.point;
    QPoint &origin = MarkerPoints[0];
    // Tools 6 and 9 measure from the latest press. Tool 7 keeps the origin of the press that found
    // no Current, so later clicks of the same figure are constrained from its start.
    if (Tool == 6 || Tool == 9) {
        origin = point;
    } else if (Tool == 7) {
        if (!Current)
            origin = point;
    } else if (Tool == 86 && (mouse.flags & MkShift)) {
        if (!Current)
            origin = point;
        else if (origin != QPoint(-1, -1))
            point = SnapToDiagonal(origin.x(), origin.y(), point.x(), point.y());
    }
    // Set after the Locked return, so a press on a locked container does not start a drag.
    ButtonDown = true;
    // Both press functions return false when the press changed nothing that needs the
    // view-dependent annotations brought up to date: tool 1 in EditMode, or a click on a polygon
    // that is still open.
    const bool commonEnd
        = Tool >= 0 && Tool <= 3 ? pressPointerState(mouse.flags, point) : pressCreatingTool(mouse.flags, point);
    if (commonEnd)
        UpdateViewDependentAnnotations();
}

void CAnnoContainer::selectUnderPointer(unsigned flags, bool resetTrack)
{
    // With Ctrl or Shift held the earlier selection stays and the object under the pointer joins
    // it. A selected object is not toggled off.
    if (!(flags & (MkControl | MkShift)))
        DeselectAll();
    if (Current && !Current->IsSelected()) {
        if (resetTrack)
            Current->ResetTrackPoint();
        Current->SetSelected(true);
    }
}

// Collects what the coming drag works on, so it has to run after the selection is settled. Ids are
// kept instead of pointers, and an object is listed only if its ResetTrackPoint succeeded.
void CAnnoContainer::beginTracking(bool onlyCurrent)
{
    TrackedIds.clear();
    DragStartPoints.clear();
    if (onlyCurrent) {
        if (Current && Current->IsSelected() && Current->ResetTrackPoint())
            TrackedIds.push_back(Current->Id());
        // The points as they were at the press, kept for the one object whose handle is dragged;
        // the branch for all selected objects leaves this empty.
        if (Current)
            DragStartPoints = Current->GetPoints();
        return;
    }
    // Objects selected by select-all, the rubber band or a paste never had their copy filled:
    // each gets it here, so that the release never writes back a copy that holds nothing.
    for (const auto *list : {&Shutters, &Annotations}) {
        for (const auto &a : *list) {
            if (a && a->IsSelected() && a->ResetTrackPoint())
                TrackedIds.push_back(a->Id());
        }
    }
}

bool CAnnoContainer::pressPointerState(unsigned flags, QPoint point)
{
    switch (Tool) {
    case 0: {
        // Ending the edit and discarding Current come before the count below, because both can
        // change which objects exist and are selected.
        EndTextEdit();
        DiscardCurrent();
        const CAnno *only = CountSelected() == 1 ? GetFirstSelected() : nullptr;
        const bool lassoEditing = only && only->GetType() == CAnno::AnnoFragmentLasso
            && (IsLassoFixingPoints() || IsLassoSofteningPoints());
        // While the points of a single selected lasso are being fixed or softened, the press must
        // keep it selected and must not start a rubber band. Otherwise both corners of the band
        // start here, and the moves carry TrackPoints[4] along.
        if (!lassoEditing) {
            DeselectAll();
            TrackPoints[3] = TrackPoints[4] = point;
        }
        TrackPoints[0] = point;
        break;
    }
    case 1:
        if (EditMode)
            return false;
        // The drag is kept in image coordinates: TrackPoints[1] is where it began and
        // TrackPoints[2] the offset from there, zero until the pointer has left the click span
        // around PressPoint.
        TrackPoints[1] = geo::ScreenToImagePoint(point.x(), point.y(), ViewData.DisplayRect, ViewData.ImageRect);
        TrackPoints[2] = QPoint(0, 0);
        TrackPoints[0] = point;
        PressPoint = point;
        HandleDragLatch = false;
        selectUnderPointer(flags, true);
        if (Current)
            Current->SetRefPoint(TrackPoints[1].x(), TrackPoints[1].y());
        EndTextEdit();
        beginTracking(false);
        break;
    case 2:
        TrackPoints[0] = point;
        TrackPoints[2] = QPoint(0, 0);
        PressPoint = point;
        HandleDragLatch = false;
        selectUnderPointer(flags, true);
        if (Current) {
            if (Current->GetType() == CAnno::AnnoCurveLine)
                Current->RunCommand(AnnoCommand::SetButtonDown, AnnoValueArgs(1));
            else if (Current->GetType() == CAnno::AnnoClockFace)
                Current->RunCommand(AnnoCommand::SetDragging, AnnoValueArgs(1));
        }
        EndTextEdit();
        beginTracking(true);
        break;
    case 3: {
        selectUnderPointer(flags, false);
        // A selected annotation that is not a text keeps the press from opening an editor, so with
        // a mixed selection a running edit is left alone too.
        const bool otherSelected = std::any_of(Annotations.begin(), Annotations.end(), [](const auto &a) {
            return a && a->GetType() != CAnno::AnnoText && a->IsSelected();
        });
        if (!otherSelected) {
            EndTextEdit();
            BeginTextEdit(OwnerWindow ? OwnerWindow->Surface() : nullptr);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

std::unique_ptr<CAnno> CAnnoContainer::createForTool(int tool)
{
    const int type = CreatedTypeId(tool);
    if (type < 0)
        return nullptr;
    const AnnoListKind kind = isShutterType(type) ? AnnoListKind::Shutter : AnnoListKind::Annotation;
    return CAnnoTypeRegistry::CreateForTool(type, kind, toolRow(tool).argument);
}

// Prepares a new annotation with the container's settings. The common properties go first, so a
// tool setting that touches the same value has the last word. The settings object is local, but it
// points at PropertyData and ClockFaces, which are the container's own members.
void CAnnoContainer::applyStandardSettings(CAnno &annotation, int tool)
{
    annotation.ApplyProperty(PropertyData);
    annotation.SetViewData(&ViewData);
    AnnoToolSettings settings;
    settings.tool = tool;
    settings.property = &PropertyData;
    settings.useMarkBackground = UseMarkBackground;
    settings.spineLabelWords = SpineLabelWords;
    settings.plateauColor = PlateauColor;
    settings.axisColor = AxisColor;
    settings.useCircleShape = UseCircleShape;
    settings.clockFaceSectors = &ClockFaces;
    settings.imageWidth = ViewData.ImageWidth;
    annotation.ApplyToolSettings(settings);
    annotation.SetScale(Scale);
    annotation.SetPixelSpacing(SpacingX, SpacingY);
    annotation.SetCreator(CreatorName);
}

bool CAnnoContainer::pressCreatingTool(unsigned flags, QPoint point)
{
    // The tool table decides what a press does; the tool numbers tested further down are
    // exceptions within one kind of creation.
    const Creation creation = toolRow(Tool).creation;
    // The click that ends a note only ends it: it opens no other.
    const bool endsNote = GetTextEditor() != nullptr;
    EndTextEdit();
    // Lets go of a Current that already has its full number of points. The callers then leave the
    // switch, so this press opens no new figure.
    const auto overfull = [this](int limit) {
        if (Current && Current->GetPointCount() >= limit) {
            ForgetCurrent();
            return true;
        }
        return false;
    };
    // The new object belongs to this function until its first point is accepted; BeginCurrent then
    // takes it over. The old selection is already gone when a point is refused.
    const auto startPoint = [&]() {
        DeselectAll();
        std::unique_ptr<CAnno> a = createForTool(Tool);
        if (!a)
            return;
        applyStandardSettings(*a, Tool);
        if (!a->AddPoint(point, ViewData.DisplayRect, ViewData.ImageRect))
            return; // refused: the object goes
        CAnno *current = BeginCurrent(std::move(a));
        CurrentClicks.push_back(point);
        current->SetSelected(true);
        if (Tool == 88)
            current->SetState(CAnno::StateCollecting);
    };
    // Makes the figure Current without giving it the pressed point.
    const auto startEmpty = [&](bool collecting) {
        DeselectAll();
        std::unique_ptr<CAnno> a = createForTool(Tool);
        if (!a)
            return;
        applyStandardSettings(*a, Tool);
        CAnno *current = BeginCurrent(std::move(a));
        current->SetSelected(true);
        if (collecting)
            current->SetState(CAnno::StateCollecting);
    };

    switch (creation) {
    case Creation::Point:
        startPoint();
        break;
    case Creation::PointWhenIdle:
        if (!Current)
            startPoint();
        break;
    case Creation::EmptyNoCollect:
        if (overfull(4))
            break;
        if (!Current)
            startEmpty(false);
        break;
    case Creation::Empty:
        if ((Tool == 32 || Tool == 66) && overfull(4))
            break;
        // The limit comes from the figure itself. The minimum of 1 matters: a limit of 0 would be
        // met by a figure that has no points yet, and it would be dropped on the next press.
        if (Tool == 47 && Current && overfull(std::max(1, Current->GetRequiredPointCount())))
            break;
        if (!Current)
            startEmpty(true);
        break;
    case Creation::EmptyAlways:
        startEmpty(Tool == 89);
        // Assigning drops the trail of an earlier lasso and starts the new one with the press
        // point, to which the moves append.
        if (Tool == 89)
            LassoTrail.assign(1, point);
        break;
    case Creation::Text: {
        if (endsNote) {
            DeselectAll();
            break;
        }
        DeselectAll();
        std::unique_ptr<CAnno> a = createForTool(Tool);
        if (!a || !a->AddPoint(point, ViewData.DisplayRect, ViewData.ImageRect))
            break;
        applyStandardSettings(*a, Tool);
        // Selected before the editor opens, since BeginTextEdit is not told which annotation to
        // edit.
        BeginCurrent(std::move(a))->SetSelected(true);
        BeginTextEdit(OwnerWindow ? OwnerWindow->Surface() : nullptr);
        break;
    }
    case Creation::PolygonFragment:
    case Creation::PolygonShutter: {
        const int type = creation == Creation::PolygonFragment ? CAnno::AnnoFragmentPolygon : CAnno::AnnoShutterPolygon;
        if (Current && Current->GetType() == type) {
            const auto *ex = dynamic_cast<const CAnnoEx *>(Current);
            if (!ex || !ex->IsEnded())
                return false; // the open polygon takes its next vertex at the release
        }
        if (creation == Creation::PolygonFragment)
            ForgetCurrent();
        startEmpty(creation == Creation::PolygonFragment);
        break;
    }
    case Creation::Immediate:
    case Creation::None:
        break;
    }
    return true;
}

// --- the moves ---

void CAnnoContainer::OnMouseMove(const Mouse &mouse)
{
    takeMouse(mouse);
    if (Locked)
        return;
    // Everything below, hit tests included, works with the constrained point, not with the raw
    // pointer position.
    const QPoint point = constrained(mouse.flags, mouse.point, false);
    const platform::Rect &D = ViewData.DisplayRect;
    const platform::Rect &I = ViewData.ImageRect;
    // Hovering chooses the pointer state: DispatchMouse returns 0 to 3 and that becomes Tool,
    // which decides what the next press does.
    const auto dispatch = [&] { Tool = DispatchMouse(mouse.flags, point, D, I); };
    switch (Tool) {
    case 0:
        if (ButtonDown)
            TrackPoints[4] = point;
        else
            dispatch();
        break;
    case 1:
        if (EditMode) {
            // (-1,-1) marks a start that is still to be worked out from the screen anchor. The y
            // axis is turned over: with an image of 1000 by 500 from (0,0) shown in an area of 500
            // by 250 at (0,0), the anchor (100,50) becomes (200, 500 - 100) = (200,400).
            if (TrackPoints[1] == QPoint(-1, -1)) {
                const double sx = double(I.width()) / D.width();
                const double sy = double(I.height()) / D.height();
                const QPoint anchor = MarkerPoints[1];
                TrackPoints[1] = QPoint(int((anchor.x() - D.left) * sx) + I.left,
                                        I.height() - int((anchor.y() - D.top) * sy) + I.top);
            }
            TrackPoints[2] = geo::ScreenToImagePoint(point.x(), point.y(), D, I) - TrackPoints[1];
        } else if (ButtonDown) {
            if (dragFollows(point))
                TrackPoints[2] = geo::ScreenToImagePoint(point.x(), point.y(), D, I) - TrackPoints[1];
        } else {
            dispatch();
        }
        break;
    case 2:
        if (ButtonDown) {
            // dragFollows stands first so that the latch is updated even when there is no Current.
            if (dragFollows(point) && Current)
                TrackPoints[2] = geo::ScreenToImagePoint(point.x(), point.y(), D, I) - TrackPoints[1];
        } else {
            dispatch();
        }
        break;
    case 3:
        if (!ButtonDown)
            dispatch();
        break;
    default:
        break;
    }
    TrackPoints[0] = point;
    if (Tool >= 0 && Tool <= 3)
        return;

    // Current may be of another type than the tool draws, or null; such a figure must not receive
    // the point.
    const auto addIfType = [&](int type) {
        if (Current && Current->GetType() == type)
            Current->AddPoint(point, D, I);
    };
    switch (Tool) {
    case 11:
        addIfType(CAnno::AnnoFreeLine);
        break;
    case 88:
        addIfType(CAnno::AnnoFragmentFreeDraw);
        break;
    case 89:
        // A point equal to the last one is skipped, so a pointer that reports the same spot again
        // adds nothing. The trail is in screen coordinates.
        if (ButtonDown && Current && Current->GetType() == CAnno::AnnoFragmentLasso
            && (LassoTrail.empty() || LassoTrail.back() != point))
            LassoTrail.push_back(point);
        break;
    case 93:
        addIfType(CAnno::AnnoShutterFreeDraw);
        break;
    case 21:
        if (Current)
            Current->HitTest(point, D, I);
        break;
    default:
        break;
    }
}

// Keeps a shaky click from moving anything: moves within the click span of PressPoint are ignored.
// Once the pointer has left it the latch holds until the next press, so the drag can also be
// brought back to its start.
bool CAnnoContainer::dragFollows(QPoint point)
{
    if (!HandleDragLatch && !CAnno::WithinClickSpan(PressPoint, point))
        HandleDragLatch = true;
    return HandleDragLatch;
}

// Gives the object the pointer hovers over, or null outside the hover states. Current is compared
// by address and not dereferenced, because it may be stale; a figure still being drawn is not in
// the lists and gives null.
CAnno *CAnnoContainer::hoveredListed() const
{
    if (Tool < 1 || Tool > 3 || ButtonDown || !Current)
        return nullptr;
    // Some removals leave the pointer behind: only a listed one is touched.
    for (const auto *list : {&Shutters, &Annotations})
        for (const auto &a : *list)
            if (a.get() == Current)
                return Current;
    return nullptr;
}

void CAnnoContainer::OnMouseLeave()
{
    // A drag, EditMode or an open text editor goes on while the pointer is outside, so the hover
    // is then left as it is.
    if (Locked || ButtonDown || EditMode || Tool < 1 || Tool > 3 || GetTextEditor())
        return;
    // Looked up before the next call clears Current, from which hoveredListed gets its answer.
    if (CAnno *hovered = hoveredListed())
        hovered->SetState(CAnno::StateIdle);
    SetCurrentListed(nullptr);
    Tool = 0;
}

// Finds the object under the pointer and makes it Current. Shutters are asked before annotations,
// each in list order, and the first hit wins. The hit code, 1 to 3, is returned as the new Tool.
int CAnnoContainer::DispatchMouse(unsigned, QPoint point, const platform::Rect &display, const platform::Rect &image)
{
    // The hovered one keeps its hit state (a handle's disc) until a hit test of its own says
    // otherwise, and one listed before it may answer first.
    CAnno *const hovered = hoveredListed();
    const auto take = [&](CAnno *a, int r) {
        // The object left behind goes idle; if the same one is hit again, it keeps the state its
        // own HitTest has just set.
        if (hovered && hovered != a)
            hovered->SetState(CAnno::StateIdle);
        SetCurrentListed(a);
        return r;
    };
    for (const auto *list : {&Shutters, &Annotations}) {
        for (const auto &a : *list) {
            if (!a)
                continue;
            const int r = a->HitTest(point, display, image);
            if (r >= 1 && r <= 3)
                return take(a.get(), r);
        }
    }
    // Nothing was hit: Current is cleared, the object hovered before goes idle, and tool 0 makes
    // the next press start a rubber band.
    return take(nullptr, 0);
}
