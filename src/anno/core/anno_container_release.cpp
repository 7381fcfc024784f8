// CAnnoContainer: the mouse, second half. The release, the right button and the double click
// finish, keep or discard what the press began (anno_container_mouse.cpp); here too the
// annotations made at the choice of a tool and the notifications to the owner cell.
#include "anno/core/anno_container.h"

// std
#include <algorithm>
#include <memory>
// Qt
#include <QTimer>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_ex.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_tool_table.h"
#include "app/process_objects.h"
#include "platform/message_box_service.h"
#include "platform/text_measurer.h"
#include "view/cell/ui_instance_base.h"

namespace geo = annogeometry;
using annotools::Release;
using annotools::toolRow;

namespace {

bool isCalibrationType(int type)
{
    return type == CAnno::AnnoCalibrationLine || type == CAnno::AnnoCalibrationCircle;
}

// Draws nothing: a drawing pass on it only runs the classes' tracking computations.
class DiscardingGraphics : public platform::Graphics {
public:
    DiscardingGraphics()
        : Graphics(platform::QtTextMeasurer::instance())
    { }

protected:
    void render(const platform::Primitive &) override { }
};

CAnnoContainer::FirstVertebraChooser &firstVertebraChooser()
{
    static CAnnoContainer::FirstVertebraChooser chooser;
    return chooser;
}

} // namespace

void CAnnoContainer::SetFirstVertebraChooser(FirstVertebraChooser chooser)
{
    firstVertebraChooser() = std::move(chooser);
}

// --- the release ---

void CAnnoContainer::trackTo(QPoint point)
{
    // The release is the drag's last position: what a move there would have set.
    const platform::Rect &D = ViewData.DisplayRect;
    const platform::Rect &I = ViewData.ImageRect;
    switch (Tool) {
    case 0:
        TrackPoints[4] = point;
        break;
    case 1:
        if (EditMode && TrackPoints[1] == QPoint(-1, -1))
            break;
        if (EditMode || dragFollows(point))
            TrackPoints[2] = geo::ScreenToImagePoint(point.x(), point.y(), D, I) - TrackPoints[1];
        break;
    case 2:
        if (dragFollows(point) && Current)
            TrackPoints[2] = geo::ScreenToImagePoint(point.x(), point.y(), D, I) - TrackPoints[1];
        break;
    default:
        break;
    }
    TrackPoints[0] = point;
}

void CAnnoContainer::syncTracking()
{
    // What the last paint of the drag would have computed, whether or not it came: the working
    // copies, label corners and measured lengths follow the release point.
    DiscardingGraphics nothing;
    Draw(nothing, ViewData.DisplayRect, ViewData.ImageRect);
}

bool CAnnoContainer::OnLButtonUp(const Mouse &mouse)
{
    takeMouse(mouse);
    if (Locked)
        return false;
    const QPoint point = constrained(mouse.flags, mouse.point, true);
    const bool wasDown = ButtonDown;
    trackTo(point);
    if (wasDown)
        syncTracking();
    ButtonDown = false;
    if (Tool >= 0 && Tool <= 3) {
        releasePointerState();
        return false;
    }
    return releaseCreatingTool(point);
}

void CAnnoContainer::releasePointerState()
{
    const auto tracked = [this](const CAnno &a) {
        return a.IsSelected() && std::find(TrackedIds.begin(), TrackedIds.end(), a.Id()) != TrackedIds.end();
    };
    switch (Tool) {
    case 0: {
        SetCurrentListed(nullptr);
        const platform::Rect &D = ViewData.DisplayRect;
        const platform::Rect &I = ViewData.ImageRect;
        const QPoint a = geo::ScreenToImagePoint(TrackPoints[3].x(), TrackPoints[3].y(), D, I);
        const QPoint b = geo::ScreenToImagePoint(TrackPoints[4].x(), TrackPoints[4].y(), D, I);
        const platform::Rect band(a.x(), a.y(), b.x(), b.y());
        for (const auto *list : {&Shutters, &Annotations}) {
            for (const auto &o : *list) {
                if (o && !o->IsSelected() && o->AllPointsInRect(band))
                    o->SetSelected(true);
            }
        }
        break;
    }
    case 1:
        if (EditMode) {
            EditMode = 0;
            for (const auto &a : Annotations) {
                if (a && a->IsSelected())
                    a->SetCreatingFlag(false);
            }
        }
        SetCurrentListed(nullptr);
        for (const auto *list : {&Shutters, &Annotations}) {
            for (const auto &a : *list) {
                if (a && tracked(*a))
                    a->CommitTrackedPoints();
            }
        }
        break;
    case 2: {
        CAnno *dragged = Current;
        if (dragged && dragged->GetType() == CAnno::AnnoClockFace)
            dragged->RunCommand(AnnoCommand::SetDragging, AnnoValueArgs(0));
        else if (dragged && dragged->GetType() == CAnno::AnnoCurveLine)
            dragged->RunCommand(AnnoCommand::SetButtonDown, AnnoValueArgs(0));
        for (const auto &s : Shutters) {
            if (!s || !tracked(*s))
                continue;
            const std::vector<QPoint> before = s->GetPoints();
            s->CommitTrackedPoints();
            // A shutter shrunk below its tolerance goes back to where the drag started.
            if (!s->IsComplete())
                s->CopyPoints(before);
        }
        for (const auto &a : Annotations) {
            if (a && tracked(*a))
                a->CommitTrackedPoints();
        }
        if (dragged && isCalibrationType(dragged->GetType()) && dragged->GetPoints() != DragStartPoints)
            NotifyResized(*dragged);
        SetCurrentListed(nullptr);
        break;
    }
    case 3:
        if (Current && Current->GetType() == CAnno::AnnoText) {
            if (!GetTextEditor()) // the press opened it unless another annotation was selected
                BeginTextEdit(OwnerWindow ? OwnerWindow->Surface() : nullptr);
            if (TextEditor)
                TextEditor->begin(ViewData.DisplayRect, ViewData.ImageRect);
            SetCurrentListed(nullptr);
        }
        break;
    default:
        break;
    }
    TrackedIds.clear();
    DragStartPoints.clear();
}

void CAnnoContainer::finishCurrent(unsigned steps, int replacedShutterType)
{
    std::unique_ptr<CAnno> a = TakeCurrent();
    if (!a)
        return;
    auto *ex = dynamic_cast<CAnnoEx *>(a.get());
    if (steps & StateIdleBeforeStamp)
        a->SetState(CAnno::StateIdle);
    if ((steps & MarkEndedBeforeStamp) && ex)
        ex->MarkEnded();
    if (!(steps & NoStamp))
        a->StampCreationTime();
    if (steps & StateIdleAfterStamp)
        a->SetState(CAnno::StateIdle);
    if ((steps & MarkEndedAfterStamp) && ex)
        ex->MarkEnded();
    // An image keeps one calibration and one shutter of each kind: the earlier one goes only
    // now that its successor is complete, so a stray click never costs the user the old one.
    if (isCalibrationType(a->GetType())) {
        for (int type : {int(CAnno::AnnoCalibrationLine), int(CAnno::AnnoCalibrationCircle)}) {
            const auto listed = std::count_if(Annotations.begin(), Annotations.end(),
                                              [type](const auto &o) { return o && o->GetType() == type; });
            for (qsizetype i = 0; i < listed; ++i)
                DeleteByType(type); // announced: the frame clears the image's calibration
        }
        RenumberAll();
    }
    if (replacedShutterType >= 0) {
        DeleteByType(replacedShutterType);
        RenumberAll();
    }
    NotifyCompleted(*a);
    if (steps & IntoShutterList)
        AddShutter(std::move(a));
    else
        AddAnnotation(std::move(a));
}

void CAnnoContainer::finishCurrentIfComplete(unsigned steps, int replacedShutterType)
{
    if (!Current)
        return;
    const bool tiny = figureWithinStrayClick();
    if (!tiny && Current->IsComplete()) {
        finishCurrent(steps, replacedShutterType);
        return;
    }
    if (GestureMoved)
        tellRefused(tiny || Current->IsRefusedForSize() ? AnnoClickRefusal::TooSmall
                                                        : AnnoClickRefusal::MeasuresNothing);
    ForgetCurrent();
}

bool CAnnoContainer::refuseClickedFigure()
{
    AnnoClickRefusal why = Current ? Current->TakeClickRefusal() : AnnoClickRefusal::None;
    if (why == AnnoClickRefusal::None)
        return false;
    // Clicked within a few screen pixels so far, it is too small, whatever its construction says;
    // clicked on one spot, it measures nothing at any size.
    const bool oneSpot = std::all_of(CurrentClicks.begin(), CurrentClicks.end(),
                                     [this](QPoint p) { return p == CurrentClicks.front(); });
    if (figureWithinStrayClick() && !oneSpot)
        why = AnnoClickRefusal::TooSmall;
    // A second click is a deliberate one, moved or not (two clicks on one spot).
    if (GestureMoved || CurrentClicks.size() >= 2)
        tellRefused(why);
    ForgetCurrent();
    return true;
}

bool CAnnoContainer::figureWithinStrayClick() const
{
    // A figure a few screen pixels wide measures the pixels' snapping, whatever its class
    // checks; a one-point figure (a point, a label) is its place alone.
    return Current && Current->GetRequiredPointCount() != 1
        && (Current->LiesWithinStrayClick() || clicksWithinStrayClick());
}

bool CAnnoContainer::clicksWithinStrayClick() const
{
    // A figure drawn by a drag takes its points as the pointer moves: its clicks are only where
    // the drag began and ended, which a closed outline brings together.
    switch (toolRow(Tool).release) {
    case Release::PointOrDiscard:
    case Release::FreeDraw:
    case Release::Lasso:
    case Release::Shutter:
        return false;
    default:
        break;
    }
    return Current && CurrentClicks.size() >= 2 && Current->ScreenPointsWithinStrayClick(CurrentClicks);
}

void CAnnoContainer::tellRefused(AnnoClickRefusal why)
{
    // Where a cell shows the figure, someone drew it there. The notice comes after the event
    // that ended the figure: a box without a notice would run its loop inside the release.
    const QPointer<CUIInstanceBase> cell = OwnerWindow;
    if (!cell || why == AnnoClickRefusal::None)
        return;
    const QString text = why == AnnoClickRefusal::TooSmall
        ? QStringLiteral("The figure was too small to keep. Draw it larger, or zoom in first.")
        : why == AnnoClickRefusal::MeasuresNothing
        ? QStringLiteral("The figure measures nothing: its points lie on one line or on one another. Place them apart.")
        : QStringLiteral("The figure cannot use that point: it lies beyond the ends of the line it is measured from. "
                         "Draw the figure again.");
    // The notice keeps off what the cell shows written on it and off where the user drew, so
    // that it hides no value the user reads and the next click there reaches the cell.
    std::vector<QRectF> keepOff = ShownBoxes;
    std::vector<QPoint> drawn = CurrentClicks;
    if (Current) {
        for (const QPoint &p : Current->GetPoints())
            drawn.push_back(geo::ImageToScreenPoint(p.x(), p.y(), ViewData.DisplayRect, ViewData.ImageRect));
    }
    if (!drawn.empty()) {
        const auto [left, right] = std::minmax_element(drawn.begin(), drawn.end(),
                                                       [](QPoint a, QPoint b) { return a.x() < b.x(); });
        const auto [top, bottom] = std::minmax_element(drawn.begin(), drawn.end(),
                                                       [](QPoint a, QPoint b) { return a.y() < b.y(); });
        const qreal margin = Current ? Current->GetAnchorSize() : 0;
        keepOff.emplace_back(QPointF(left->x() - margin, top->y() - margin),
                             QPointF(right->x() + margin, bottom->y() + margin));
    }
    QMetaObject::invokeMethod(
        cell,
        [cell, text, keepOff] {
            if (!cell)
                return;
            std::vector<QRect> onScreen;
            if (const QWidget *surface = cell->Surface()) {
                const QPoint origin = surface->mapToGlobal(QPoint(0, 0));
                for (const QRectF &box : keepOff)
                    onScreen.push_back(box.toAlignedRect().translated(origin));
            }
            platform::MessageBoxService::instance().notice(Translate(text), cell->DialogParent(), onScreen);
        },
        Qt::QueuedConnection);
}

bool CAnnoContainer::releaseCreatingTool(QPoint point)
{
    const platform::Rect &D = ViewData.DisplayRect;
    const platform::Rect &I = ViewData.ImageRect;
    // Adds the point; a click the construction cannot take ends the figure (refuseClickedFigure).
    const auto add = [&]() {
        if (!Current)
            return false;
        CurrentClicks.push_back(point);
        if (Current->AddPoint(point, D, I))
            return true;
        refuseClickedFigure();
        return false;
    };
    // Adds the point; a count still below the required one keeps the annotation in progress.
    const auto untilRequired = [&](unsigned steps, bool handledWhenEnds, bool exactCount) {
        if (!Current)
            return false;
        if (!add() && !Current)
            return handledWhenEnds;
        const int n = Current->GetPointCount();
        const int required = Current->GetRequiredPointCount();
        if (exactCount ? n != required : n < required)
            return false;
        Current->SetSelected(true);
        finishCurrentIfComplete(steps);
        return handledWhenEnds;
    };

    switch (toolRow(Tool).release) {
    case Release::PointOrDiscard:
        if (!Current)
            return true;
        if (!add()) {
            ForgetCurrent();
            return true;
        }
        Current->SetSelected(true);
        finishCurrentIfComplete(0);
        return true;
    case Release::Angle:
        if (!Current)
            return false;
        if (!add() && !Current)
            return true;
        if (Current->GetPointCount() < 3)
            return false;
        Current->SetSelected(true);
        finishCurrentIfComplete(0);
        return true;
    case Release::UntilRequired:
        return untilRequired(StateIdleAfterStamp, true, false);
    case Release::UntilRequiredQuiet:
        untilRequired(StateIdleAfterStamp, false, false);
        return false;
    case Release::PointTool:
        return untilRequired(StateIdleAfterStamp | MarkEndedAfterStamp, true, false);
    case Release::SpineLabel:
        untilRequired(StateIdleAfterStamp | MarkEndedAfterStamp, false, false);
        return false;
    case Release::ExactCount:
        return untilRequired(StateIdleAfterStamp, true, true);
    case Release::AlwaysHandled:
        untilRequired(StateIdleAfterStamp, true, false);
        return true;
    case Release::OfOwnType:
        if (!Current || Current->GetType() != (Tool == 80 ? CAnno::AnnoNorbergAngle : CAnno::AnnoVertebralHeartScore))
            return false;
        return untilRequired(StateIdleAfterStamp, true, false);
    case Release::DiagonalEllipse: {
        const bool wasCurrent = Current != nullptr;
        const bool handled = untilRequired(StateIdleAfterStamp, true, false);
        if (wasCurrent && !Current)
            MarkerPoints[0] = QPoint(-1, -1);
        return handled;
    }
    case Release::WholeLine:
        if (Current)
            finishCurrent(NoStamp);
        return false;
    case Release::AddOnly:
        add();
        return true;
    case Release::AddAndSelect:
        if (add())
            Current->SetSelected(true);
        return true;
    case Release::Text:
        if (!Current)
            return true;
        if (!add()) {
            DiscardCurrent();
            return true;
        }
        if (Current->RunCommand(AnnoCommand::PrepareTextBox, AnnoCommandArgs {0, false, point, D, I})) {
            // The editor the press opened takes the box; it finishes the text, and the
            // completed notice comes from there. Opened here while the text is in no list, so
            // that closing an earlier editor cannot take it away.
            if (!GetTextEditor())
                BeginTextEdit(OwnerWindow ? OwnerWindow->Surface() : nullptr);
            if (TextEditor)
                TextEditor->begin(D, I);
            Current->SetSelected(true);
            Current->StampCreationTime();
            AddAnnotation(TakeCurrent());
        } else {
            EndTextEdit();
            DiscardCurrent();
        }
        return true;
    case Release::FreeDraw:
        if (!Current)
            return true;
        if (!add()) {
            ForgetCurrent();
            return true;
        }
        Current->SetSelected(true);
        finishCurrentIfComplete(StateIdleBeforeStamp);
        return true;
    case Release::Lasso:
        if (Current) {
            if (LassoTrail.empty() || LassoTrail.back() != point)
                LassoTrail.push_back(point);
            // The positions a burst left and the close along the edge can take many times a
            // move's work: the first step now, the rest between events, the outline shown as it
            // stands. A container without a cell does it all now.
            const bool more = Current->GetType() == CAnno::AnnoFragmentLasso
                && Current->BeginRelease(LassoTrail, LassoBuffer, ViewData.ImageWidth, ViewData.ImageHeight, D, I)
                && Current->ReleaseStep();
            LassoTrail.clear();
            LassoReleasing = true;
            if (more && OwnerWindow)
                scheduleLassoRelease();
            else
                FinishLassoRelease();
        }
        return true;
    case Release::Shutter: {
        if (!Current)
            return true;
        if (!add()) {
            ForgetCurrent();
            return true;
        }
        const int type = CreatedTypeId(Tool);
        Current->SetSelected(true);
        finishCurrentIfComplete(IntoShutterList | (Tool == 93 ? MarkEndedBeforeStamp : 0u), type);
        return true;
    }
    case Release::Nothing:
        break;
    }
    return false;
}

void CAnnoContainer::scheduleLassoRelease()
{
    QTimer::singleShot(0, OwnerWindow.data(), [this, alive = std::weak_ptr<int>(Alive)] {
        if (alive.lock())
            continueLassoRelease();
    });
    OwnerWindow->update();
}

void CAnnoContainer::continueLassoRelease()
{
    if (!LassoReleasing)
        return;
    if (!Current || Current->GetType() != CAnno::AnnoFragmentLasso) {
        LassoReleasing = false;
        return;
    }
    if (Current->ReleaseStep() && OwnerWindow) {
        scheduleLassoRelease();
        return;
    }
    FinishLassoRelease();
    if (OwnerWindow)
        OwnerWindow->update();
}

void CAnnoContainer::FinishLassoRelease()
{
    if (!LassoReleasing)
        return;
    if (Current && Current->GetType() == CAnno::AnnoFragmentLasso)
        while (Current->ReleaseStep()) { }
    endLassoRelease();
}

void CAnnoContainer::endLassoRelease()
{
    LassoReleasing = false;
    if (!Current)
        return;
    Current->SetSelected(true);
    finishCurrentIfComplete(StateIdleBeforeStamp);
}

// --- the right button and the double click ---

void CAnnoContainer::OnRButtonDown(const Mouse &mouse)
{
    FinishLassoRelease();
    takeGesture(mouse.cell);
    if (Locked)
        return;
    if (Tool == 12 || Tool == 21 || Tool == 33)
        RightPress = 1;
}

bool CAnnoContainer::OnRButtonUp(const Mouse &)
{
    if (Locked)
        return false;
    if (Tool == 12) {
        RightPress = 0;
        if (Current) {
            Current->SetSelected(true);
            if (auto *ex = dynamic_cast<CAnnoEx *>(Current))
                ex->MarkEnded();
            Current->SetState(CAnno::StateIdle);
            finishCurrentIfComplete(0);
        }
    } else if (Tool == 21) {
        RightPress = 0;
        if (Current) {
            Current->SetSelected(true);
            Current->RunCommand(AnnoCommand::AdvanceSegmentMode, AnnoValueArgs(0));
        }
    }
    return false;
}

void CAnnoContainer::chooseFirstVertebra(bool withDiscs)
{
    const int preset = PropertyData.FirstVertebra;
    if (preset != -1) {
        Current->RunCommand(AnnoCommand::SetFirstSpine, AnnoValueArgs(preset));
        return;
    }
    FirstVertebraRequest request;
    request.withDiscs = withDiscs;
    if (withDiscs) {
        request.includeC8 = Current->RunCommand(AnnoCommand::GetIncludeC8, {}) != 0;
        request.includeL6 = Current->RunCommand(AnnoCommand::GetIncludeL6, {}) != 0;
    }
    const std::optional<int> chosen = askFirstVertebra(request);
    // The chooser may run a modal loop: the annotation may be gone when it returns.
    if (chosen && Current)
        Current->RunCommand(AnnoCommand::SetFirstSpine, AnnoValueArgs(*chosen));
}

std::optional<int> CAnnoContainer::askFirstVertebra(const FirstVertebraRequest &request)
{
    const FirstVertebraChooser &chooser = firstVertebraChooser();
    return chooser ? chooser(OwnerWindow ? OwnerWindow->DialogParent() : nullptr, request) : std::nullopt;
}

void CAnnoContainer::OnLButtonDblClk(const Mouse &)
{
    FinishLassoRelease();
    if (Locked || !Current)
        return;
    const auto end = [this] {
        Current->SetSelected(true);
        if (auto *ex = dynamic_cast<CAnnoEx *>(Current))
            ex->MarkEnded();
    };
    switch (Tool) {
    case 12:
    case 21:
    case 33:
    case 45:
    case 54:
    case 87:
        end();
        Current->SetState(CAnno::StateIdle);
        finishCurrentIfComplete(0);
        break;
    case 44:
    case 46:
        end();
        Current->SetState(CAnno::StateIdle);
        chooseFirstVertebra(Tool == 46);
        finishCurrentIfComplete(0);
        break;
    case 92:
        end();
        finishCurrentIfComplete(IntoShutterList, CAnno::AnnoShutterPolygon);
        break;
    default:
        break;
    }
}

// --- immediate annotations and notifications ---

void CAnnoContainer::CreateImmediateAnnotation()
{
    if (Current || !(Tool == 22 || (Tool >= 40 && Tool <= 43)))
        return;
    std::unique_ptr<CAnno> a = createForTool(Tool);
    if (!a)
        return;
    DeselectAll();
    if (Tool == 22)
        DeleteByType(CAnno::AnnoGridLine); // one grid per image
    applyStandardSettings(*a, Tool);
    CAnno *current = BeginCurrent(std::move(a));
    current->SetSelected(true);
    current->SetState(CAnno::StateCollecting);
    if (Tool != 22)
        return;
    // (-1, -1) asks the grid to cover the whole display rectangle.
    current->AddPoint(QPoint(-1, -1), ViewData.DisplayRect, ViewData.ImageRect);
    current->StampCreationTime();
    current->SetState(CAnno::StateIdle);
    AddAnnotation(TakeCurrent());
}

void CAnnoContainer::NotifyCompleted(const CAnno &annotation)
{
    if (ViewData.Notify && OwnerWindow)
        OwnerWindow->OnAnnotationCompleted(annotation.Id());
}

void CAnnoContainer::NotifyResized(const CAnno &annotation)
{
    if (ViewData.Notify && OwnerWindow)
        OwnerWindow->OnAnnotationResized(annotation.Id());
}
