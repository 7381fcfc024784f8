// Self
#include "anno/core/anno_container.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QLoggingCategory>
#include <QWidget>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_kept_pictures.h"
#include "anno/core/anno_cursor_glide.h"
#include "anno/core/anno_cursor_placer.h"
#include "anno/core/anno_ex.h"
#include "anno/core/anno_geometry.h"
#include "view/cell/ui_instance_base.h"

// Keeps an image's annotations and shutters in two owning lists, with a third list of faded
// copies, and carries tool changes, selection, deletion, text editing and geometry changes through
// them. The annotation being worked on is reached by Current: OwnedCurrent owns it while it is
// under construction, and is empty when Current only points into a list. Points are held in image
// pixels and reach the screen through the display and image rectangles of ViewData, whose address
// annotations receive as they enter, so those fields are written before anything is recomputed.
// SetTool ties the parts together: it closes the text editor, drops the figure under way, then
// resumes a faded copy of the new tool's type. Deleting a calibration may call back into the owner
// cell, so code that notifies looks its annotation up again afterwards.
Q_LOGGING_CATEGORY(lcAnnoContainer, "zavrix.anno.core")

namespace {

// One factory serves all containers. It is a function static, so it exists by its first use
// whatever the order of static initialisation, and it stays empty until SetTextEditorFactory fills
// it, which BeginTextEdit tests for.
CAnnoContainer::TextEditorFactory &textEditorFactory()
{
    static CAnnoContainer::TextEditorFactory factory;
    return factory;
}

bool isCalibration(int type)
{
    return type == CAnno::AnnoCalibrationLine || type == CAnno::AnnoCalibrationCircle;
}

} // namespace

// The cursor placer gets a lambda rather than a window, so it finds the owner cell of the moment
// it asks, also after SetOwnerWindow has changed it, and null when there is none.
CAnnoContainer::CAnnoContainer()
    : CursorPlacer(std::make_unique<CellCursorPlacer>(
        [this]() -> QWidget * { return OwnerWindow ? OwnerWindow->Surface() : nullptr; }, ViewData))
{
    ViewData.CursorPlacer = CursorPlacer.get();
    Reset();
}

CAnnoContainer::~CAnnoContainer()
{
    // The holder is a plain pointer shared by all containers; left set, the next press on another
    // image would call DropFigureUnderWay on a destroyed object.
    if (gestureHolder() == this)
        gestureHolder() = nullptr;
    // Cleared before DeleteAll so that NotifyDeleted finds no owner and sends no deletion notices
    // from a container being destroyed.
    OwnerWindow = nullptr;
    DeleteAll();
    AnnoKeptPictures::forget(this);
}

void CAnnoContainer::InstallAsModelContainer()
{
    AnnoContainerInterface::SetFactory([] { return std::make_unique<CAnnoContainer>(); });
}

void CAnnoContainer::SetTextEditorFactory(TextEditorFactory factory)
{
    textEditorFactory() = std::move(factory);
}

// Puts the fields back to their starting values and empties the lists through DeleteAll. With an
// owner cell set and ViewData.Notify on, calibrations removed this way are still reported. The
// faded copies are not touched here; DeleteFadedCopies drops those.
void CAnnoContainer::Reset()
{
    EditMode = 0;
    ButtonDown = false;
    RightPress = 0;
    Locked = false;
    HandleDragLatch = false;
    KeepTextEdit = false;
    KeepSelection = false;
    Tool = 0;
    std::fill(std::begin(TrackPoints), std::end(TrackPoints), QPoint(0, 0));
    std::fill(std::begin(MarkerPoints), std::end(MarkerPoints), QPoint(-1, -1));
    Scale = 1.0f;
    SpacingX = SpacingY = 0;
    CreatorName.clear();
    TextEditResult = 0;
    ClockFaces.clear();
    UseMarkBackground = 0;
    LassoBuffer = nullptr;
    LassoTrail.clear();
    LassoReleasing = false;
    std::fill(std::begin(SpineLabelWords), std::end(SpineLabelWords), 0);
    PlateauColor = AxisColor = 0xFFFFFF;
    UseCircleShape = 0;
    DeleteAll();
}

// --- lists ---

CAnno *CAnnoContainer::AddAnnotation(std::unique_ptr<CAnno> annotation)
{
    if (!annotation)
        return nullptr;
    annotation->SetViewData(&ViewData);
    // The index is read before the push, so it equals the place the annotation is about to take. A
    // null annotation was turned away above and uses up no index.
    annotation->SetListIndex(int(Annotations.size()));
    Annotations.push_back(std::move(annotation));
    return Annotations.back().get();
}

CAnno *CAnnoContainer::AddShutter(std::unique_ptr<CAnno> shutter)
{
    if (!shutter)
        return nullptr;
    shutter->SetViewData(&ViewData);
    // Shutters are numbered after the annotations: with 3 annotations and 2 shutters listed, the
    // new shutter gets 5.
    shutter->SetListIndex(int(Shutters.size() + Annotations.size()));
    Shutters.push_back(std::move(shutter));
    return Shutters.back().get();
}

CAnno *CAnnoContainer::GetAnnotation(int i) const
{
    return i >= 0 && i < int(Annotations.size()) ? Annotations[size_t(i)].get() : nullptr;
}

CAnno *CAnnoContainer::GetShutter(int i) const
{
    return i >= 0 && i < int(Shutters.size()) ? Shutters[size_t(i)].get() : nullptr;
}

// Gives one running number through the annotations and then the shutters. Adding or erasing leaves
// the indexes of the other entries as they were, so this is what makes the numbers continuous
// again. An empty slot still uses up a number, which keeps an index equal to its place.
void CAnnoContainer::RenumberAll()
{
    int index = 0;
    for (const auto *list : {&Annotations, &Shutters}) {
        for (const auto &a : *list) {
            if (a)
                a->SetListIndex(index);
            ++index;
        }
    }
}

CAnno *CAnnoContainer::FindById(int id) const
{
    // Current is asked first because a figure under construction is in none of the lists. The
    // pointer returned is borrowed and lasts only as long as the annotation does.
    if (Current && Current->Id() == id)
        return Current;
    for (const auto *list : {&Annotations, &Shutters, &FadedCopies}) {
        for (const auto &a : *list) {
            if (a->Id() == id)
                return a.get();
        }
    }
    return nullptr;
}

// --- the annotation in progress ---

CAnno *CAnnoContainer::BeginCurrent(std::unique_ptr<CAnno> annotation)
{
    // Destroys an earlier figure under construction and clears its clicks, so that the new one
    // starts without them. A null annotation therefore just leaves no current one.
    ForgetCurrent();
    if (annotation)
        annotation->SetViewData(&ViewData);
    OwnedCurrent = std::move(annotation);
    Current = OwnedCurrent.get();
    return Current;
}

// The list keeps ownership and OwnedCurrent stays empty. That pairing is how currentOutsideLists
// and eraseListed tell a listed current annotation from one under construction.
void CAnnoContainer::SetCurrentListed(CAnno *listed)
{
    ForgetCurrent();
    Current = listed;
}

std::unique_ptr<CAnno> CAnnoContainer::TakeCurrent()
{
    // Current is cleared first, as the caller is about to own the object. When the current
    // annotation was a listed one the result is null, and the list still holds it.
    Current = nullptr;
    return std::move(OwnedCurrent);
}

void CAnnoContainer::ForgetCurrent()
{
    Current = nullptr;
    OwnedCurrent.reset();
    CurrentClicks.clear();
}

void CAnnoContainer::DropFigureUnderWay()
{
    FinishLassoRelease();
    // A figure without a point is the tool's readiness (the one-point tools make theirs as the
    // tool is chosen), not a gesture begun.
    if (!OwnedCurrent || Current != OwnedCurrent.get() || Current->GetPointCount() == 0)
        return;
    // Destroys the figure, so the cell is asked to repaint or the figure would stay on the screen.
    ForgetCurrent();
    if (OwnerWindow)
        OwnerWindow->update();
}

void CAnnoContainer::takeGesture(const CUIInstanceBase *cell)
{
    // One pointer draws one figure: a press here ends a figure another image had under way, and
    // one this image had under way in another cell.
    if (gestureHolder() && gestureHolder() != this)
        gestureHolder()->DropFigureUnderWay();
    gestureHolder() = this;
    // Reached with this container as holder. A null cell skips the test, and a press in the owner
    // cell itself leaves the figure alone, so its next click can continue it.
    if (cell && OwnerWindow && OwnerWindow != cell)
        DropFigureUnderWay();
}

// Returns a reference to the one pointer all containers share, so takeGesture and the destructor
// can assign through it. Null means no container holds the gesture.
CAnnoContainer *&CAnnoContainer::gestureHolder()
{
    static CAnnoContainer *holder = nullptr;
    return holder;
}

// --- tools ---

int CAnnoContainer::ToolTypeId(int tool)
{
    // Indexed by tool minus 4: tool 4 gives entry 0, type 0, and tool 8 gives entry 4, type 5.
    // Several tools may share a type, as 26, 27 and 28 all give 403, so a type does not lead back
    // to one tool.
    static constexpr int kTypes[]
        = {// tools 4 .. 84
           0,   1,   2,   3,   5,   6,   7,   8,   9,   10,  11,  300, 301, 350, 351, 352, 353, 354, 355, 356, 401,
           402, 403, 403, 403, 404, 404, 404, 405, 409, 500, 501, 502, 503, 504, 505, 550, 551, 552, 553, 607, 600,
           609, 601, 400, 400, 400, 400, 602, 608, 603, 604, 605, 606, 700, 701, 702, 703, 704, 705, 706, 707, 708,
           800, 801, 802, 803, 804, 805, 806, 900, 901, 902, 950, 200, 201, 210, 211, 214, 212, 213};
    // Tools 4 to 84 are 81 entries. An entry added or dropped would shift the type of every tool
    // after it, and this stops the build when the count changes.
    static_assert(std::size(kTypes) == 81);
    if (tool >= 4 && tool <= 84)
        return kTypes[tool - 4];
    if (tool == 94)
        return CAnno::AnnoCalibrationLine;
    if (tool == 95)
        return CAnno::AnnoCalibrationCircle;
    // Tools 0 to 3 and other numbers outside the table create no type; ResumeFadedCopy stops on
    // the negative value.
    return -1;
}

bool CAnnoContainer::IsMultiStepTypeId(int type)
{
    switch (type) {
    case 9:
    case 10:
    case 11:
    case 200:
    case 201:
    case 210:
    case 211:
    case 212:
    case 214:
    case 400:
    case 503:
    case 504:
    case 505:
    case 600:
    case 601:
    case 604:
    case 605:
    case 606:
    case 607:
    case 609:
    case 900:
    case 901:
    case 902:
    case 950:
        return true;
    default:
        // The ranges take in whole families. 400 has its own case above and the first range starts
        // at 403, so 401 and 402 answer false.
        return (type >= 403 && type <= 409) || (type >= 700 && type <= 708) || (type >= 800 && type <= 806);
    }
}

bool CAnnoContainer::IsMultiStepType() const
{
    return Current && IsMultiStepTypeId(Current->GetType());
}

void CAnnoContainer::SetTool(int tool)
{
    FinishLassoRelease();
    // Must come before ForgetCurrent: the editor was handed Current when it opened, and
    // EndTextEdit still writes to that annotation.
    if (!KeepTextEdit)
        EndTextEdit();
    if (!KeepSelection)
        DeselectAll();
    // A listed annotation (tools 1 to 3) loses only the reference. A figure under construction
    // belongs to the gesture that began it, which another tool ends: it goes, and no later click
    // can complete it with points placed for another purpose.
    ForgetCurrent();
    Tool = tool;
    // Runs before the view update, so that a resumed copy, now Current and no longer in
    // FadedCopies, has its view geometry brought up to date as well.
    ResumeFadedCopy(tool);
    UpdateViewDependentAnnotations();
    if (tool != 0)
        CreateImmediateAnnotation();
}

// Hands over the first faded copy of the type, or null. The copy leaves the list, so the caller
// owns it and a second call finds the next one.
std::unique_ptr<CAnno> CAnnoContainer::TakeFadedCopy(int type)
{
    const auto it = std::find_if(FadedCopies.begin(), FadedCopies.end(),
                                 [type](const std::unique_ptr<CAnno> &a) { return a->GetType() == type; });
    if (it == FadedCopies.end())
        return nullptr;
    std::unique_ptr<CAnno> copy = std::move(*it);
    FadedCopies.erase(it);
    return copy;
}

// Makes a faded copy of the tool's type the figure under construction again, with the points it
// already has, and glides the cursor to its last point so that drawing goes on from there. Null
// means there was nothing to resume.
CAnno *CAnnoContainer::ResumeFadedCopy(int tool)
{
    const int type = ToolTypeId(tool);
    if (type < 0)
        return nullptr;
    std::unique_ptr<CAnno> copy = TakeFadedCopy(type);
    if (!copy)
        return nullptr;
    copy->SetFaded(false);
    copy->SetState(CAnno::StateCollecting);
    const QPoint *last = copy->GetPoint(copy->GetPointCount() - 1);
    // A last point with -1 in either coordinate gives no place to glide to. The copy is resumed
    // all the same, as it is without an owner cell.
    if (last && last->x() != -1 && last->y() != -1 && OwnerWindow) {
        const QPoint target
            = annogeometry::ImageToScreenPoint(last->x(), last->y(), ViewData.DisplayRect, ViewData.ImageRect);
        startCursorGlide(OwnerWindow, OwnerWindow->mapToGlobal(target), 10);
    }
    return BeginCurrent(std::move(copy));
}

// Recomputes the types whose shape depends on the view. The values are read from ViewData, so its
// rectangles and image size must be stored before the call.
void CAnnoContainer::UpdateViewDependentAnnotations()
{
    const auto update = [this](CAnno *a) {
        const int t = a ? a->GetType() : -1;
        if (t == 404 || t == 706 || (t >= 800 && t <= 805) || t == 902)
            a->UpdateViewGeometry(ViewData.DisplayRect, ViewData.ImageRect, ViewData.ImageWidth, ViewData.ImageHeight);
    };
    update(Current);
    for (const auto &a : Annotations) {
        // Current may also be a listed annotation, already updated above; skipping it avoids doing
        // the work twice.
        if (a.get() != Current)
            update(a.get());
    }
    for (const auto &a : FadedCopies)
        update(a.get());
}

// --- queries ---

bool CAnnoContainer::HasSelection() const
{
    const auto selected = [](const std::unique_ptr<CAnno> &a) { return a->IsSelected(); };
    return std::any_of(Annotations.begin(), Annotations.end(), selected)
        || std::any_of(Shutters.begin(), Shutters.end(), selected);
}

bool CAnnoContainer::IsShutterSelected() const
{
    return std::any_of(Shutters.begin(), Shutters.end(), [](const auto &a) { return a->IsSelected(); });
}

bool CAnnoContainer::IsCalibrationSelected() const
{
    return std::any_of(Annotations.begin(), Annotations.end(),
                       [](const auto &a) { return a->IsSelected() && isCalibration(a->GetType()); });
}

// A creation counts as pending while the current annotation is incomplete and still expects input,
// or while a text editor window is open, even with no current annotation.
bool CAnnoContainer::IsCreationPending() const
{
    if (Current && !Current->IsComplete()) {
        if (ButtonDown)
            return true;
        const int type = Current->GetType();
        // These two take as many points as the user gives, so the count cannot tell when they are
        // done; the ended flag decides. An object that is not a CAnnoEx has no such flag and
        // counts as pending.
        if (type == 9 || type == 252) {
            const auto *ex = dynamic_cast<const CAnnoEx *>(Current);
            if (!ex || !ex->IsEnded())
                return true;
        } else if (type == 253 || type == 254 || type == 600 || type == 607 || type == 609) {
            // Pending until IsComplete says otherwise, however many points are placed.
            return true;
        } else if (Current->GetPointCount() < Current->GetRequiredPointCount()) {
            return true;
        }
    }
    return TextEditor && TextEditor->window();
}

bool CAnnoContainer::IsSingleSelectionOfType(int type) const
{
    const CAnno *only = nullptr;
    for (const auto &a : Annotations) {
        if (!a->IsSelected())
            continue;
        // A second selected annotation settles the answer as false, even when both have the type
        // asked for. Shutters are not looked at.
        if (only)
            return false;
        only = a.get();
    }
    return only && only->GetType() == type;
}

int CAnnoContainer::CountSelected() const
{
    const auto selected = [](const auto &a) { return a->IsSelected(); };
    return int(std::count_if(Annotations.begin(), Annotations.end(), selected)
               + std::count_if(Shutters.begin(), Shutters.end(), selected));
}

CAnno *CAnnoContainer::GetFirstSelected() const
{
    for (const auto *list : {&Annotations, &Shutters}) {
        for (const auto &a : *list) {
            if (a->IsSelected())
                return a.get();
        }
    }
    return nullptr;
}

// Appends to the caller's vector without clearing it, and leaves selected shutters out.
void CAnnoContainer::GetSelectedAnnotations(std::vector<CAnno *> &selected) const
{
    for (const auto &a : Annotations) {
        if (a->IsSelected())
            selected.push_back(a.get());
    }
}

// --- finish checks ---

namespace {

// Answers -1 both for no annotation and for another type, so that the checks below, which ask for
// more than some count, fail without a test of their own. 0 means the right type without points.
int countIf(const CAnno *a, std::initializer_list<int> types)
{
    if (!a)
        return -1;
    for (int t : types) {
        if (a->GetType() == t)
            return a->GetPointCount();
    }
    return -1;
}

void removeLast(CAnno *a, int count)
{
    for (int i = 0; i < count; ++i)
        a->RemoveLastPoint();
}

} // namespace

bool CAnnoContainer::CanEndCurveLine() const
{
    return countIf(Current, {9}) > 1;
}

bool CAnnoContainer::CanCompleteCurveLine() const
{
    return countIf(Current, {9}) > 2;
}

bool CAnnoContainer::CanEndPolygon() const
{
    return countIf(Current, {102, 252}) > 1;
}

bool CAnnoContainer::CanCompletePolygon() const
{
    return countIf(Current, {102, 252}) > 2;
}

// Cuts the points back to whole groups: with groups of 4, 10 points lose 2 and keep 8. With 4
// points or fewer it answers false and removes nothing.
bool CAnnoContainer::TrimSpineAnalysis()
{
    const int n = countIf(Current, {607});
    if (n <= 4)
        return false;
    const int r = Current->GetRequiredPointCount();
    // Guards the modulo against a group size of zero; the points then stay as they are and the
    // answer is still true.
    if (r > 0)
        removeLast(Current, n % r);
    return true;
}

// Forgives one point beyond the whole groups but no more. With groups of 3, 7 points lose one and
// pass with 6, while 8 leave a remainder of 2 and are refused unchanged.
bool CAnnoContainer::TrimGeorgesLine()
{
    if (!Current)
        return false;
    const int type = Current->GetType(), n = Current->GetPointCount(), r = Current->GetRequiredPointCount();
    if (!((type == 600 && n >= 5) || (type == 609 && n >= 6)) || r <= 0)
        return false;
    if (n % r == 0)
        return true;
    if (n % r == 1) {
        removeLast(Current, 1);
        return true;
    }
    return false;
}

bool CAnnoContainer::HasSpineLabelPoint() const
{
    return countIf(Current, {603}) > 0;
}

// Pieces are pairs of points, so an odd last point goes: 5 become 4. A single point is kept and
// the answer is still true; only another type, or no current annotation, gives false.
bool CAnnoContainer::TrimConjunctiveLine()
{
    const int n = countIf(Current, {354});
    if (n < 0)
        return false;
    if (n > 2 && n % 2 == 1)
        removeLast(Current, 1);
    return true;
}

bool CAnnoContainer::CanEndFreeCrossAngle() const
{
    return countIf(Current, {409}) > 3;
}

// --- selection, deletion, text editing ---

void CAnnoContainer::NotifyDeleted(const CAnno &annotation)
{
    if (isCalibration(annotation.GetType()) && ViewData.Notify && OwnerWindow)
        OwnerWindow->OnAnnotationDeleted(annotation.Id());
}

// Erases the entries that pass the test as the list stands on entry; one that a receiver adds
// meanwhile is not considered. Current is not adjusted here, so callers run ForgetCurrent first or
// it could point at an erased annotation.
template<class Test> void CAnnoContainer::deleteFrom(std::vector<std::unique_ptr<CAnno>> &list, bool notify, Test test)
{
    // The notice goes out while the annotation is still listed, so that the receiver can
    // resolve its id; the receiver may change the container, so each one is looked up again.
    std::vector<int> ids;
    for (const auto &a : list) {
        if (test(*a))
            ids.push_back(a->Id());
    }
    for (int id : ids) {
        auto it = std::find_if(list.begin(), list.end(), [id](const auto &a) { return a->Id() == id; });
        if (it == list.end())
            continue;
        if (notify)
            NotifyDeleted(**it);
        // The notice may have erased this entry or moved the list's storage, so the iterator from
        // before it must not be used.
        it = std::find_if(list.begin(), list.end(), [id](const auto &a) { return a->Id() == id; });
        if (it != list.end())
            list.erase(it);
    }
}

void CAnnoContainer::eraseListed(std::vector<std::unique_ptr<CAnno>> &list, int id)
{
    const auto it = std::find_if(list.begin(), list.end(), [id](const auto &a) { return a && a->Id() == id; });
    if (it == list.end())
        return;
    // A listed annotation that is also Current is about to be destroyed, so the reference goes
    // first. With OwnedCurrent set, Current belongs to the figure under construction and stays.
    if (Current == it->get() && !OwnedCurrent)
        Current = nullptr;
    list.erase(it);
}

// Removes at most one annotation and one shutter, the first of the type in each list. Shutters go
// without a notice.
void CAnnoContainer::DeleteByType(int type)
{
    const auto ofType = [type](const std::unique_ptr<CAnno> &a) { return a && a->GetType() == type; };
    const auto annotation = std::find_if(Annotations.begin(), Annotations.end(), ofType);
    if (annotation != Annotations.end()) {
        // Taken before the notice, after which the iterator may no longer be valid.
        const int id = (*annotation)->Id();
        NotifyDeleted(**annotation);
        eraseListed(Annotations, id); // looked up again: the receiver may have changed the list
    }
    const auto shutter = std::find_if(Shutters.begin(), Shutters.end(), ofType);
    if (shutter != Shutters.end())
        eraseListed(Shutters, (*shutter)->Id());
}

void CAnnoContainer::DeleteSelected()
{
    // The editor is closed first because an empty text is erased from the list here, and the
    // editor may still refer to Current, which the next call can destroy.
    EndTextEdit();
    ForgetCurrent();
    const auto selected = [](const CAnno &a) { return a.IsSelected(); };
    deleteFrom(Shutters, false, selected);
    deleteFrom(Annotations, true, selected);
}

void CAnnoContainer::DeleteAll()
{
    EndTextEdit();
    ForgetCurrent();
    const auto all = [](const CAnno &) { return true; };
    deleteFrom(Shutters, false, all);
    deleteFrom(Annotations, true, all);
    // The lists were walked by id above; clearing them also removes what a receiver of the notices
    // may have added meanwhile.
    Shutters.clear();
    Annotations.clear();
    KeptAnnotations.clear();
    KeptShutters.clear();
    KeptAnnotationPlaces.clear();
    KeptShutterPlaces.clear();
    UnshownTold = 0;
}

void CAnnoContainer::DeleteFadedCopies()
{
    FadedCopies.clear();
}

void CAnnoContainer::DiscardCurrent()
{
    if (Current && Current->GetType() == CAnno::AnnoText)
        EndTextEdit();
    ForgetCurrent();
}

// Closes an open editor before making another. The answer is true even when no factory is set or
// there is no current annotation; GetTextEditor tells whether a window is there.
bool CAnnoContainer::BeginTextEdit(QWidget *parent)
{
    EndTextEdit();
    if (textEditorFactory() && Current)
        TextEditor = textEditorFactory()(parent, *this, Current);
    return true;
}

void CAnnoContainer::EndTextEdit()
{
    // Holds the result of the last editor only until the next call: with no editor open, a further
    // call leaves 0, so it has to be read before then.
    TextEditResult = 0;
    if (TextEditor && TextEditor->window()) {
        TextEditResult = TextEditor->result();
        TextEditor->commitText();
        if (CAnno *text = TextEditor->annotation()) {
            text->SetSelected(false);
            const auto listed = std::find_if(Annotations.begin(), Annotations.end(),
                                             [text](const auto &a) { return a.get() == text; });
            // A listed text left empty is removed, without a deletion notice. One still under
            // construction is not in the list and stays with OwnedCurrent. The test follows
            // commitText and the search compares addresses, so the text is known to be listed
            // before it is erased.
            if (TextEditor->isTextEmpty() && listed != Annotations.end()) {
                if (Current == text)
                    Current = nullptr;
                Annotations.erase(listed);
            }
        }
        TextEditor->closeWindow();
    }
    TextEditor.reset();
}

QWidget *CAnnoContainer::GetTextEditor() const
{
    return TextEditor ? TextEditor->window() : nullptr;
}

// Takes back the last point and glides the cursor to where it was. True means a point was removed,
// also when no owner cell is there to move the cursor in; a removed point of (-1, -1) counts as
// none.
bool CAnnoContainer::MoveCursorToLastPoint()
{
    if (!Current || Current->GetPointCount() == 0)
        return false;
    const QPoint removed = Current->RemoveLastPoint();
    if (removed == QPoint(-1, -1))
        return false;
    if (!OwnerWindow)
        return true;
    const QPoint target
        = annogeometry::ImageToScreenPoint(removed.x(), removed.y(), ViewData.DisplayRect, ViewData.ImageRect);
    startCursorGlide(OwnerWindow, OwnerWindow->mapToGlobal(target), 4);
    return true;
}

// --- passing down ---

void CAnnoContainer::SetLocked(bool locked)
{
    Locked = locked;
    // Must precede SetTool, which resumes faded copies. Unlocking keeps the copies, but it too
    // puts the tool back to 0.
    if (locked)
        DeleteFadedCopies();
    SetTool(0);
}

void CAnnoContainer::SetPixelSpacing(float x, float y)
{
    SpacingX = x;
    SpacingY = y;
    for (const auto *list : {&Annotations, &FadedCopies}) {
        for (const auto &a : *list)
            a->SetPixelSpacing(x, y);
    }
}

void CAnnoContainer::SetScale(float scale)
{
    Scale = scale;
    for (const auto *list : {&Shutters, &Annotations, &FadedCopies}) {
        for (const auto &a : *list)
            a->SetScale(scale);
    }
    // A figure under construction is in no list and would miss the new scale. A listed one just
    // receives the same value twice.
    if (Current)
        Current->SetScale(scale);
}

void CAnnoContainer::SetOwnerWindow(CUIInstanceBase *cell)
{
    OwnerWindow = cell;
}

CUIInstanceBase *CAnnoContainer::GetOwnerWindow() const
{
    return OwnerWindow.data();
}

// --- the image changes under the annotations ---

void CAnnoContainer::RescalePoints(int width, int height)
{
    // Also keeps the divisions below from a zero size; without a known old size there is no factor
    // to apply.
    if (ViewData.ImageWidth == 0 || ViewData.ImageHeight == 0)
        return;
    // The old size comes from ViewData, so this must run before SetImageSize stores the new one,
    // or the factors would be 1. From 1000 to 500 pixels wide the factor is 0.5, and x = 300
    // becomes 150.
    const float fx = float(width) / float(ViewData.ImageWidth);
    const float fy = float(height) / float(ViewData.ImageHeight);
    for (const auto *list : {&Annotations, &Shutters}) {
        for (const auto &a : *list) {
            for (int i = 0; i < a->GetPointCount(); ++i) {
                QPoint *p = a->GetPoint(i);
                *p = QPoint(annogeometry::truncToInt(float(p->x()) * fx), annogeometry::truncToInt(float(p->y()) * fy));
            }
        }
    }
    if (!KeptAnnotations.isEmpty() || !KeptShutters.isEmpty())
        warnKeptCannotFollow("a rescale");
}

void CAnnoContainer::FlipAll(int axis, int width, int height)
{
    // Commits and closes the editor before any point moves, so that no edit is left open over a
    // text whose place has changed.
    EndTextEdit();
    const bool vertical = axis != 0;
    for (const auto *list : {&Shutters, &Annotations, &FadedCopies}) {
        for (const auto &a : *list)
            a->FlipPoints(vertical, width, height);
    }
    // The annotation being drawn turns with the rest, or its next point would land on the
    // image as it was. Every point as it stands: the classes' own rules keep finished shapes
    // and leave a figure of too few points alone.
    if (CAnno *drawn = currentOutsideLists())
        drawn->CAnno::FlipPoints(vertical, width, height);
    warnKeptCannotFollow("a flip");
}

void CAnnoContainer::RotateAll(int direction, int width, int height)
{
    EndTextEdit();
    // After a quarter turn a step along x crosses what were rows: the spacings change places.
    std::swap(SpacingX, SpacingY);
    for (const auto *list : {&Shutters, &Annotations, &FadedCopies}) {
        for (const auto &a : *list) {
            a->RotatePoints(direction != 0, width, height);
            // Each annotation holds its own spacing and needs the same exchange as the container:
            // 0.2 by 0.1 becomes 0.1 by 0.2. Both getters are read before the setter runs.
            a->SetPixelSpacing(a->GetSpacingY(), a->GetSpacingX());
        }
    }
    if (CAnno *drawn = currentOutsideLists()) {
        drawn->CAnno::RotatePoints(direction != 0, width, height);
        drawn->SetPixelSpacing(drawn->GetSpacingY(), drawn->GetSpacingX());
    }
    warnKeptCannotFollow("a turn");
}

// Null for a listed current annotation, which the loops of FlipAll and RotateAll have already
// turned; handling it again would turn it twice.
CAnno *CAnnoContainer::currentOutsideLists() const
{
    return OwnedCurrent && OwnedCurrent.get() == Current ? Current : nullptr;
}

void CAnnoContainer::warnKeptCannotFollow(const char *operation) const
{
    const int kept = keptRecordsWithContent();
    if (kept > 0)
        qCWarning(lcAnnoContainer, "%d unreadable annotation record(s) kept as written cannot follow %s", kept,
                  operation);
}

void CAnnoContainer::SetImageSize(double width, double height)
{
    SetImageSizeInt(annogeometry::truncToInt(width), annogeometry::truncToInt(height));
}

void CAnnoContainer::SetImageSizeInt(int width, int height)
{
    ViewData.ImageWidth = width;
    ViewData.ImageHeight = height;
    // Comes after both fields are stored, as the update reads them from ViewData.
    UpdateViewDependentAnnotations();
}

// --- the image cell ---

void CAnnoContainer::SetDisplayRect(const platform::Rect &imageArea)
{
    ViewData.DisplayRect = imageArea;
    UpdateViewDependentAnnotations();
}

void CAnnoContainer::SetImageRect(const platform::Rect &imageRect)
{
    ViewData.ImageRect = imageRect;
    UpdateViewDependentAnnotations();
}

// The reference to an array of exactly 4 makes the compiler refuse any other length, so the copy
// cannot run past SpineLabelWords.
void CAnnoContainer::SetSpineLabelWords(const int (&words)[4])
{
    std::copy(std::begin(words), std::end(words), std::begin(SpineLabelWords));
}

void CAnnoContainer::SetTploOptions(unsigned plateauColor, unsigned axisColor, int circleShape)
{
    PlateauColor = plateauColor;
    AxisColor = axisColor;
    UseCircleShape = circleShape;
}

// Switches the selected annotations between whole-figure editing and idle. Turning the mode off
// leaves the tool and the stored points as they are.
void CAnnoContainer::SetEditMode(int flag, QPoint reference)
{
    EditMode = flag;
    for (const auto &a : Annotations) {
        if (a && a->IsSelected()) {
            a->SetCreatingFlag(flag != 0);
            a->SetState(flag ? CAnno::StateWhole : CAnno::StateIdle);
        }
    }
    if (!flag)
        return;
    // Assigned directly because SetTool could deselect the very annotations that are to be edited,
    // and would drop the current one.
    Tool = 1;
    MarkerPoints[1] = reference; // the edit-mode anchor, screen
    TrackPoints[2] = QPoint(0, 0);
    TrackPoints[1] = QPoint(-1, -1); // the move's image reference, taken by the first mouse move
}

int CAnnoContainer::CurrentAnnotationType() const
{
    // 0 is also the type that tool 4 creates, so this value alone does not tell that there is no
    // current annotation.
    return Current ? Current->GetType() : 0;
}

int CAnnoContainer::CurrentPointCount() const
{
    return Current ? Current->GetPointCount() : 0;
}

int CAnnoContainer::CurrentGroupSize() const
{
    // Never below 1, also for a class that reports 0 required points, so callers can divide by it.
    return Current ? std::max(1, Current->GetRequiredPointCount()) : 1;
}

bool CAnnoContainer::IsCurrentSegmentOpen() const
{
    // An annotation whose class does not answer this command gives 0, which reads as no open
    // piece.
    return Current && Current->RunCommand(AnnoCommand::IsSegmentOpen, {}) != 0;
}

void CAnnoContainer::RemoveLastPoint()
{
    if (Current)
        Current->RemoveLastPoint();
}
