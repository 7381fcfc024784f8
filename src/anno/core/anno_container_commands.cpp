// CAnnoContainer: the commands of the annotation context menu that belong to one family of
// annotations. Each checks the selection and asks the family's class through
// CAnno::RunCommand, so the container needs none of those classes.
#include "anno/core/anno_container.h"

// Local
#include "anno/core/anno.h"
#include "view/cell/cell_cursors.h"

// Turns menu entries into commands on the selected annotation: the state queries hand back the int
// that RunCommand returns, the actions drop it. Most go through askSingle, which relies on
// singleSelected to yield an object of the wanted type or null, so an entry that does not fit the
// selection does nothing and a query answers 0. Commands that need arguments, or two steps on one
// object, call singleSelected themselves. The fragment drag query and the spine commands start
// from GetFirstSelected with type tests of their own. AddCurvePoint also reads the pointer
// position and the rectangles that painting leaves in the container.
CAnno *CAnnoContainer::singleSelected(int type) const
{
    if (!IsSingleSelectionOfType(type))
        return nullptr;
    CAnno *first = GetFirstSelected();
    return first && first->GetType() == type ? first : nullptr;
}

// A result of 0 has two meanings: the annotation answered 0, or no single annotation of this type
// is selected. A caller that must tell them apart has to use singleSelected.
int CAnnoContainer::askSingle(int type, AnnoCommand command, int value) const
{
    CAnno *a = singleSelected(type);
    return a ? a->RunCommand(command, AnnoValueArgs(value)) : 0;
}

// --- curve line ---

void CAnnoContainer::AddCurvePoint()
{
    if (CAnno *curve = singleSelected(CAnno::AnnoCurveLine)) {
        AnnoCommandArgs args;
        // TrackPoints[0] is the last pointer position, as SetTrackingState stores it. Draw stores
        // the two rectangles below on each pass that is not Locked, so the point goes with the
        // geometry as last painted.
        args.point = TrackPoints[0];
        args.display = ViewData.DisplayRect;
        args.image = ViewData.ImageRect;
        curve->RunCommand(AnnoCommand::InsertCurvePoint, args);
    }
}

void CAnnoContainer::DeleteCurvePoint()
{
    askSingle(CAnno::AnnoCurveLine, AnnoCommand::DeleteCurvePoint);
}

// --- tibial plateau levelling osteotomy ---

int CAnnoContainer::IsTPLOLockedToCenter() const
{
    // Type 200 is repeated in each command of this group; a query and the actions that change its
    // state must keep naming the same type, or the menu would show the state of one object and act
    // on another.
    return askSingle(200, AnnoCommand::IsTploLockedToCenter);
}
void CAnnoContainer::LockTPLOToCenter()
{
    askSingle(200, AnnoCommand::LockTploToCenter);
}
void CAnnoContainer::UnlockTPLOFromCenter()
{
    askSingle(200, AnnoCommand::UnlockTploFromCenter);
}
int CAnnoContainer::IsTPLOSawSizeLocked() const
{
    return askSingle(200, AnnoCommand::IsTploSawSizeLocked);
}
void CAnnoContainer::LockTPLOSawSize()
{
    askSingle(200, AnnoCommand::LockTploSawSize);
}
void CAnnoContainer::UnlockTPLOSawSize()
{
    askSingle(200, AnnoCommand::UnlockTploSawSize);
}
int CAnnoContainer::IsTPLOSawBladeShown() const
{
    return askSingle(200, AnnoCommand::IsTploSawBladeShown);
}
void CAnnoContainer::ShowTPLOSawBlade()
{
    askSingle(200, AnnoCommand::ShowTploSawBlade);
}
void CAnnoContainer::HideTPLOSawBlade()
{
    askSingle(200, AnnoCommand::HideTploSawBlade);
}
int CAnnoContainer::IsTPLORotating() const
{
    return askSingle(200, AnnoCommand::IsTploRotating);
}
void CAnnoContainer::StartTPLORotation()
{
    askSingle(200, AnnoCommand::StartTploRotation);
}
void CAnnoContainer::StopTPLORotation()
{
    askSingle(200, AnnoCommand::StopTploRotation);
}
int CAnnoContainer::IsTPLORotationHandleActive() const
{
    return askSingle(200, AnnoCommand::IsTploRotationHandleActive);
}

// --- tibial tuberosity advancement ---

int CAnnoContainer::IsTTAFragmentMoving() const
{
    return askSingle(201, AnnoCommand::IsTtaFragmentMoving);
}
void CAnnoContainer::StartTTAFragmentMove()
{
    askSingle(201, AnnoCommand::StartTtaFragmentMove);
}
void CAnnoContainer::StopTTAFragmentMove()
{
    askSingle(201, AnnoCommand::StopTtaFragmentMove);
}

// --- bone fragments ---

int CAnnoContainer::IsLineFragmentMoving() const
{
    // Asks with the general IsFragmentMoving, while the two direction queries below have commands
    // of their own for the line.
    return askSingle(250, AnnoCommand::IsFragmentMoving);
}
int CAnnoContainer::IsLineFragmentMovingRight() const
{
    return askSingle(250, AnnoCommand::IsLineFragmentMovingRight);
}
int CAnnoContainer::IsLineFragmentMovingLeft() const
{
    return askSingle(250, AnnoCommand::IsLineFragmentMovingLeft);
}
void CAnnoContainer::MoveLineFragmentLeft()
{
    askSingle(250, AnnoCommand::MoveLineFragmentLeft);
}
void CAnnoContainer::MoveLineFragmentRight()
{
    askSingle(250, AnnoCommand::MoveLineFragmentRight);
}
void CAnnoContainer::StopLineFragmentMove()
{
    askSingle(250, AnnoCommand::StopFragmentMove);
}
void CAnnoContainer::ResetEllipseFragmentPosition()
{
    // One command serves types 251 to 254, and the type given here decides which menu entry
    // reaches the object. With a single 252 selected, this call sends nothing and
    // ResetPolygonFragmentPosition does the work.
    askSingle(251, AnnoCommand::ResetFragmentPosition);
}
void CAnnoContainer::ResetPolygonFragmentPosition()
{
    askSingle(252, AnnoCommand::ResetFragmentPosition);
}
void CAnnoContainer::ResetFreeDrawFragmentPosition()
{
    askSingle(253, AnnoCommand::ResetFragmentPosition);
}
void CAnnoContainer::ResetLassoFragmentPosition()
{
    askSingle(254, AnnoCommand::ResetFragmentPosition);
}
void CAnnoContainer::MoveEllipseFragmentPosition()
{
    // What is sent is StoreFragmentPosition, for this type and for the three that follow.
    askSingle(251, AnnoCommand::StoreFragmentPosition);
}
void CAnnoContainer::MovePolygonFragmentPosition()
{
    askSingle(252, AnnoCommand::StoreFragmentPosition);
}
void CAnnoContainer::MoveFreeDrawFragmentPosition()
{
    askSingle(253, AnnoCommand::StoreFragmentPosition);
}
void CAnnoContainer::MoveLassoFragmentPosition()
{
    askSingle(254, AnnoCommand::StoreFragmentPosition);
}
int CAnnoContainer::IsLassoFixingPoints() const
{
    return askSingle(254, AnnoCommand::IsLassoFixingPoints);
}
void CAnnoContainer::BeginLassoFixPoints()
{
    // Back to the base position first: the fixed points are those of the stored outline.
    if (CAnno *lasso = singleSelected(254)) {
        lasso->RunCommand(AnnoCommand::ResetFragmentPosition, {});
        lasso->RunCommand(AnnoCommand::BeginLassoFixPoints, {});
    }
}
void CAnnoContainer::EndLassoFixPoints()
{
    askSingle(254, AnnoCommand::EndLassoFixPoints);
}
int CAnnoContainer::IsLassoSofteningPoints() const
{
    return askSingle(254, AnnoCommand::IsLassoSofteningPoints);
}
void CAnnoContainer::BeginLassoSoftenPoints()
{
    // The object is looked up once so that both commands reach the same one; the reset comes
    // first, as in BeginLassoFixPoints.
    if (CAnno *lasso = singleSelected(254)) {
        lasso->RunCommand(AnnoCommand::ResetFragmentPosition, {});
        lasso->RunCommand(AnnoCommand::BeginLassoSoftenPoints, {});
    }
}
void CAnnoContainer::EndLassoSoftenPoints()
{
    askSingle(254, AnnoCommand::EndLassoSoftenPoints);
}
int CAnnoContainer::IsFragmentImageDragged() const
{
    CAnno *first = GetFirstSelected();
    // Both ends of the range count: 250 and 254 pass, 249 and 255 give 0. There is no
    // single-selection test, so with several annotations selected the first one decides.
    if (!first || first->GetType() < 250 || first->GetType() > 254)
        return 0;
    return first->RunCommand(AnnoCommand::IsFragmentImageDragged, {});
}
int CAnnoContainer::SelectionCursor() const
{
    // The two cases cannot hold together: this one needs a first selected annotation of type 250
    // to 254, the hand one of type 200. With neither, the result is 0.
    if (IsFragmentImageDragged())
        return cellcursors::kCircularArrow;
    return IsTPLORotationHandleActive() ? cellcursors::kHand : 0;
}

// --- spine ---

void CAnnoContainer::ShowSpineDialog()
{
    CAnno *first = GetFirstSelected();
    if (!first)
        return;
    // The type of the first selected annotation and the matching selection query must both agree.
    // At most one of the two flags can be true, so past the check below, not georges means
    // analysis.
    const bool analysis = first->GetType() == CAnno::AnnoSpineAnalysis && IsSingleSelectionSpineAnalysis();
    const bool georges = first->GetType() == CAnno::AnnoGeorgesLineWithLabel && IsSingleSelectionGeorgesLineWithLabel();
    if (!analysis && !georges)
        return;
    FirstVertebraRequest request;
    request.withDiscs = georges;
    request.preset = first->RunCommand(AnnoCommand::GetFirstSpine, {});
    // For a spine analysis these two fields keep the defaults of the request.
    if (georges) {
        request.includeC8 = first->RunCommand(AnnoCommand::GetIncludeC8, {}) != 0;
        request.includeL6 = first->RunCommand(AnnoCommand::GetIncludeL6, {}) != 0;
    }
    // Taken before the chooser opens, because the pointer may no longer be valid when it returns,
    // while the number can still be looked up.
    const int id = first->Id();
    // An empty result skips the lookup and leaves the annotation as it was; so the value is read
    // below only when there is one.
    const std::optional<int> chosen = askFirstVertebra(request);
    // The chooser's modal loop may have taken the annotation away.
    if (CAnno *still = chosen ? FindById(id) : nullptr)
        still->RunCommand(AnnoCommand::SetFirstSpine, AnnoValueArgs(*chosen));
}

int CAnnoContainer::IsSpineShapeShown() const
{
    CAnno *first = GetFirstSelected();
    // Only the first selected annotation is tested, here and in the four commands that follow, so
    // other annotations may be selected along with it.
    return first && first->GetType() == 604 ? first->RunCommand(AnnoCommand::IsSpineShapeShown, {}) : 0;
}
void CAnnoContainer::ShowSpineShape()
{
    // Showing and hiding share one command and differ only in the value, 1 here and 0 in
    // HideSpineShape.
    if (CAnno *first = GetFirstSelected(); first && first->GetType() == 604)
        first->RunCommand(AnnoCommand::SetSpineShapeShown, AnnoValueArgs(1));
}
void CAnnoContainer::HideSpineShape()
{
    if (CAnno *first = GetFirstSelected(); first && first->GetType() == 604)
        first->RunCommand(AnnoCommand::SetSpineShapeShown, AnnoValueArgs(0));
}
int CAnnoContainer::IsSpineShapeKept() const
{
    CAnno *first = GetFirstSelected();
    return first && first->GetType() == 604 ? first->RunCommand(AnnoCommand::IsSpineShapeKept, {}) : 0;
}
void CAnnoContainer::ToggleKeepSpineShape()
{
    // No value is passed, so the result depends on the state the annotation holds; calling this
    // twice is not the same as calling it once.
    if (CAnno *first = GetFirstSelected(); first && first->GetType() == 604)
        first->RunCommand(AnnoCommand::ToggleKeepSpineShape, {});
}
