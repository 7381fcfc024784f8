#pragma once

// std
#include <functional>
#include <memory>
#include <optional>
#include <vector>
// Qt
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
// Local
#include "anno/core/anno_command.h"
#include "anno/core/anno_text_editor.h"
#include "anno/core/anno_type_registry.h"
#include "anno/core/anno_view_data.h"
#include "app/user_item_lists.h"
#include "model/anno_container_interface.h"
#include "view/cell/anno_property_data.h"
#include "view/cell/cell_owners.h"

class AnnoCursorPlacer;
class CAnno;
class CUIInstanceBase;
class QObject;

// The annotations of one image: the annotation list, the shutter list, the faded copies of
// unfinished multi-step measurements, the annotation in progress and the text editor. Each
// instance of the study model owns one (installed with InstallAsModelContainer); frames and
// dialogs may own more.
//
// Ownership. The container owns every entry of its three lists, the text editor and its two
// records; each listed annotation points to the view record. The annotation in progress is
// owned by the container while it is being created (it is in no list then) and freed when it
// is dropped; in the pointer states it refers to a listed annotation instead.
//
// Texts it cannot read. A record whose type has no registered class for its list, or which
// its class cannot read or refuses, is not shown but kept as written and saved back where it
// stood among the records of its list, so a save never loses or moves what a load could not
// read; an empty record keeps its place the same way. Kept records cannot follow turns or flips
// (logged); DeleteAll drops them with everything else. The cell tells the user of them once
// (TakeUnshownRecordCount), of the empty ones never.
//
// Drawing order. The list order is the drawing order: shutters first, then the annotations
// (the last one on top), the faded copies, and the annotation being created over everything.
// Annotations are numbered 0 .. n - 1 in list order (CAnno::GetListIndex) and shutters go on
// from n.
//
// Coordinates: points in the bottom-up image frame; the view record's DisplayRect is the
// owner cell's client area showing ImageRect. Notifications name annotations by CAnno::Id();
// FindById resolves them. User-interface thread only; the model may restore an instance's
// annotations on the loading worker before the instance joins the tree.
class CAnnoContainer : public AnnoContainerInterface, public CellAnnotationHost {
public:
    using TextEditorFactory
        = std::function<std::unique_ptr<AnnoTextEditor>(QWidget *parent, CAnnoContainer &, CAnno *)>;

    CAnnoContainer();
    ~CAnnoContainer() override;
    CAnnoContainer(const CAnnoContainer &) = delete;
    CAnnoContainer &operator=(const CAnnoContainer &) = delete;

    // Makes the study model create a CAnnoContainer for every image. Call before any instance
    // exists (main, the annotation test main).
    static void InstallAsModelContainer();
    // The editor BeginTextEdit opens; none installed: no editor opens.
    static void SetTextEditorFactory(TextEditorFactory factory);

    // Fields to their defaults, creator and clock faces emptied, then DeleteAll. The two
    // records keep their values.
    void Reset();

    _ANNO_PROPERTY_DATA_ &GetPropertyData() { return PropertyData; }
    _ANNO_VIEW_DATA_ &GetViewData() { return ViewData; }
    const _ANNO_VIEW_DATA_ &GetViewData() const { return ViewData; }

    // --- lists ---
    const std::vector<std::unique_ptr<CAnno>> &GetAnnotations() const { return Annotations; }
    const std::vector<std::unique_ptr<CAnno>> &GetShutters() const { return Shutters; }
    const std::vector<std::unique_ptr<CAnno>> &GetFadedCopies() const { return FadedCopies; }
    const QStringList &GetKeptAnnotationRecords() const { return KeptAnnotations; }
    const QStringList &GetKeptShutterRecords() const { return KeptShutters; }
    int GetAnnotationCount() const { return int(Annotations.size()); }
    int GetShutterCount() const { return int(Shutters.size()); }
    // Entry i; null outside the list.
    CAnno *GetAnnotation(int i) const;
    CAnno *GetShutter(int i) const;
    // The Add operations and BeginCurrent bind the annotation to this container's view record.
    // Appends at the end (on top): ListIndex = the count before it; returns the annotation.
    CAnno *AddAnnotation(std::unique_ptr<CAnno> annotation);
    // ListIndex = shutters + annotations before it.
    CAnno *AddShutter(std::unique_ptr<CAnno> shutter);
    // Annotation i gets index i, shutter j index annotations + j.
    void RenumberAll();
    // Any listed, faded or in-progress annotation with the id; null when gone.
    CAnno *FindById(int id) const;

    // --- the annotation in progress ---
    CAnno *GetCurrent() const { return Current; }
    // A new annotation becomes the one in progress, owned here; a previous one is dropped.
    CAnno *BeginCurrent(std::unique_ptr<CAnno> annotation);
    // A listed annotation becomes the one in progress (pointer states).
    void SetCurrentListed(CAnno *listed);
    // Hands the annotation in progress over (to a list); null when none is owned here.
    std::unique_ptr<CAnno> TakeCurrent();
    // The annotation in progress is dropped; one that no list owns is freed.
    void ForgetCurrent();

    // --- tools ---
    // Ends the text edit and the selection (unless kept), drops the annotation in progress (a
    // figure under construction ends with the gesture that began it), then takes back a faded
    // copy for the new tool, where another container handed one over, and passes the view
    // geometry on.
    void SetTool(int tool) override;
    // The figure under construction goes, as when the user turns to another cell or image: no
    // later click completes it. The tool stays, and so does an annotation the tool made before
    // any click (the one-point tools). A lasso released in steps is finished first.
    void DropFigureUnderWay() override;
    int GetCurrentTool() const override { return Tool; }
    // The type a creating tool makes; -1 for pointer states and tools that make none.
    static int ToolTypeId(int tool);
    static bool IsMultiStepTypeId(int type);
    bool IsMultiStepType() const;
    bool IsDrawingTool() const { return Tool < 0 || Tool > 3; }
    void SetKeepTextEdit(bool keep) { KeepTextEdit = keep; }
    void SetKeepSelection(bool keep) { KeepSelection = keep; }
    // The first faded copy of the type, out of the list; null when none.
    std::unique_ptr<CAnno> TakeFadedCopy(int type);
    // Takes back the faded copy of the tool's type as the annotation in progress (state 4) and
    // glides the cursor onto its last point; null, nothing changed, when there is none.
    CAnno *ResumeFadedCopy(int tool);
    // Hands the view record's rectangles and image size to the types that keep them (404, 706,
    // 800-805, 902): the annotation in progress, the annotations, the faded copies.
    void UpdateViewDependentAnnotations();
    // For the grid line (22) and the four upper-cervical tools (40 to 43) the annotation comes
    // at the choice of the tool: the grid complete and listed at once (replacing the image's
    // grid, no completed notice), the others in progress for their one point. Nothing for the
    // other tools, or while an annotation is in progress.
    void CreateImmediateAnnotation();
    // The type a creating tool makes (shutter and fragment tools included); -1 for none.
    static int CreatedTypeId(int tool);

    // --- the mouse (anno_container_mouse.cpp) ---
    // What the owner cell hands over: flags are MouseFlag values (MkShift 4 and MkControl 8 are
    // read, other bits ignored), the point and rectangles as the cell has them. Each event
    // stores the cell as owner window and the rectangles in the view record (the right button
    // and the double click do not); a locked container does nothing else.
    //
    // Pointer states (the tool 0 to 3, kept by the hover hit test while the button is up):
    // 0 nothing under the pointer (a press starts a rubber band), 1 a body (a move of the
    // selection), 2 a handle (a handle drag), 3 a text box (in-place editing). Tools 4 to 95
    // create the class of their type (CreatedTypeId) through CAnnoTypeRegistry, so a tool
    // creates nothing until its class is registered; 62, 74 and above 95 never create.
    //
    // Tracking state: the last mouse point is always in the cell's pixels (the classes' tracking
    // draws take screen points); the move offset and reference are image pixels. Every object
    // selected when a move starts (only the dragged one for a handle drag) has its working copy
    // filled (CAnno::ResetTrackPoint); the release brings the copies up to the release point
    // with one drawing pass that shows nothing, then commits only the filled ones.
    //
    // Ending an annotation: finished (stamped, NotifyCompleted, appended and selected) or
    // discarded (freed); one the user ended and that is discarded is said to the user in a
    // notice over the owner cell, after the event that ended it, so that a figure never
    // vanishes unexplained: too small (CAnno::IsRefusedForSize, or every point within a stray
    // click of the others on the screen, or every point the user clicked for it, which is refused
    // whatever the class checks) or
    // measuring nothing (its construction fails). A calibration
    // that completes removes the image's earlier calibrations, a shutter the image's shutter of
    // its kind; one that is discarded leaves them. A handle drag that changed a calibration's
    // points sends NotifyResized. A shutter that a handle drag leaves incomplete gets its earlier
    // points back.
    void OnLButtonDown(const Mouse &mouse) override;
    void OnMouseMove(const Mouse &mouse) override;
    // With the button up: nothing is hovered any more (a handle's disc goes). A drag, a text
    // edit or an annotation being made is left as it is.
    void OnMouseLeave() override;
    // Returns handled: the release ended what the tool was doing (the cell clears its flags).
    bool OnLButtonUp(const Mouse &mouse) override;
    // The right button ends a curve line (12) and moves a conjunctive line (21) on; the double
    // click ends the click-by-click tools (12, 21, 33, 44, 45, 46, 54, 87, 92). The spine
    // analysis (44) and George's line with labels (46) take their first vertebra from the
    // property record's preset, or, at -1, from the first-vertebra chooser.
    void OnRButtonDown(const Mouse &mouse) override;
    bool OnRButtonUp(const Mouse &mouse) override;
    void OnLButtonDblClk(const Mouse &mouse) override;
    // The hover hit test: shutters, then annotations, in list order; the first that answers
    // 1 (body), 2 (handle) or 3 (text box) becomes the annotation in progress and its answer is
    // returned; 0 and no annotation in progress when none does. The one hovered before, when
    // another answers first, no longer shows as hovered.
    int DispatchMouse(unsigned flags, QPoint point, const platform::Rect &display, const platform::Rect &image);
    // The Shift constraints of the drawing tools, screen points from the snap origin (x0, y0):
    // the nearest multiple of 45 degrees at the length max(|dx|, |dy|); the diagonal of the
    // mouse's quadrant at the full distance along both axes.
    static QPoint SnapTo45Degrees(int x0, int y0, int x, int y);
    static QPoint SnapToDiagonal(int x0, int y0, int x, int y);
    // (-1, -1) when unset; screen.
    QPoint GetSnapOrigin() const { return MarkerPoints[0]; }
    // To the owner cell, which relays them to its frame, while the view record's notify flag
    // is set: every finished annotation, and a calibration changed by a handle drag.
    void NotifyCompleted(const CAnno &annotation);
    void NotifyResized(const CAnno &annotation);

    // The first vertebra of a spine analysis (without discs) or a George's line with labels
    // (with discs, and whether C8 and L6 are offered): the index chosen, or none when the
    // user cancels. Installed by the folder that holds the dialog; none installed: cancelled.
    struct FirstVertebraRequest {
        bool withDiscs = false;
        int preset = -1; // the index shown first; -1 none
        bool includeC8 = false;
        bool includeL6 = false;
    };
    using FirstVertebraChooser = std::function<std::optional<int>(QWidget *parent, const FirstVertebraRequest &)>;
    static void SetFirstVertebraChooser(FirstVertebraChooser chooser);

    // --- commands on the selected annotation (anno_container_commands.cpp) ---
    // Each checks that exactly one annotation of the family is selected (the sagittal
    // commands: that the first selected one has type 604) and asks it (CAnno::RunCommand). A
    // query answers the family's value, or 0 when the check fails; an action does nothing then.
    void AddCurvePoint();
    void DeleteCurvePoint();
    int IsTPLOLockedToCenter() const;
    void LockTPLOToCenter();
    void UnlockTPLOFromCenter();
    int IsTPLOSawSizeLocked() const;
    void LockTPLOSawSize();
    void UnlockTPLOSawSize();
    int IsTPLOSawBladeShown() const;
    void ShowTPLOSawBlade();
    void HideTPLOSawBlade();
    int IsTPLORotating() const;
    void StartTPLORotation();
    void StopTPLORotation();
    int IsTPLORotationHandleActive() const;
    int IsTTAFragmentMoving() const;
    void StartTTAFragmentMove();
    void StopTTAFragmentMove();
    int IsLineFragmentMoving() const;
    int IsLineFragmentMovingRight() const;
    int IsLineFragmentMovingLeft() const;
    void MoveLineFragmentLeft();
    void MoveLineFragmentRight();
    void StopLineFragmentMove();
    void ResetEllipseFragmentPosition();
    void ResetPolygonFragmentPosition();
    void ResetFreeDrawFragmentPosition();
    void ResetLassoFragmentPosition();
    void MoveEllipseFragmentPosition();
    void MovePolygonFragmentPosition();
    void MoveFreeDrawFragmentPosition();
    void MoveLassoFragmentPosition();
    int IsLassoFixingPoints() const;
    void BeginLassoFixPoints();
    void EndLassoFixPoints();
    int IsLassoSofteningPoints() const;
    void BeginLassoSoftenPoints();
    void EndLassoSoftenPoints();
    int IsFragmentImageDragged() const;
    // The first-vertebra chooser for the single selected spine analysis or George's line with
    // labels, preset with its current vertebra; OK sets the chosen one.
    void ShowSpineDialog();
    int IsSpineShapeShown() const;
    void ShowSpineShape();
    void HideSpineShape();
    int IsSpineShapeKept() const;
    void ToggleKeepSpineShape();

    // --- queries ---
    bool HasSelection() const;
    bool IsShutterSelected() const;
    bool IsCalibrationSelected() const;
    // The annotation in progress still needs input, or the text editor is open.
    bool IsCreationPending() const;
    bool IsSingleSelectionOfType(int type) const;
    bool IsSingleSelectionCurveLine() const { return IsSingleSelectionOfType(9); }
    bool IsSingleSelectionTPLO() const { return IsSingleSelectionOfType(200); }
    bool IsSingleSelectionTTA() const { return IsSingleSelectionOfType(201); }
    bool IsSingleSelectionLineFragment() const { return IsSingleSelectionOfType(250); }
    bool IsSingleSelectionEllipseFragment() const { return IsSingleSelectionOfType(251); }
    bool IsSingleSelectionPolygonFragment() const { return IsSingleSelectionOfType(252); }
    bool IsSingleSelectionFreeDrawFragment() const { return IsSingleSelectionOfType(253); }
    bool IsSingleSelectionLassoFragment() const { return IsSingleSelectionOfType(254); }
    bool IsSingleSelectionSpineAnalysis() const { return IsSingleSelectionOfType(607); }
    bool IsSingleSelectionGeorgesLineWithLabel() const { return IsSingleSelectionOfType(609); }
    bool IsSingleSelectionSagittalAlignment() const { return IsSingleSelectionOfType(604); }
    bool IsEmpty() const { return Annotations.empty() && Shutters.empty(); }
    bool HasNoFadedCopies() const { return FadedCopies.empty(); }
    bool HasFadedCopies() const override { return !FadedCopies.empty(); }
    int CountSelected() const;
    CAnno *GetFirstSelected() const;
    // Appends the selected annotations of the annotation list, never shutters.
    void GetSelectedAnnotations(std::vector<CAnno *> &selected) const;

    // Finish checks of the multi-point tools: false when the annotation in progress is missing
    // or of another type; the Trim checks may remove points first.
    bool CanEndCurveLine() const;
    bool CanCompleteCurveLine() const;
    bool CanEndPolygon() const;
    bool CanCompletePolygon() const;
    bool TrimSpineAnalysis();
    bool TrimGeorgesLine();
    bool HasSpineLabelPoint() const;
    bool TrimConjunctiveLine();
    bool CanEndFreeCrossAngle() const;

    // --- selection and drawing order ---
    // Every shutter, then every annotation; the owner cell repaints. True.
    bool SelectAll();
    bool DeselectAll();
    // Exchanges the places of two listed annotations; false, nothing changed, when either is
    // null or not listed, or both are one.
    bool SwapAnnotations(CAnno *a, CAnno *b);
    // The nearest unselected annotation after (before) a's place (place 0 when a is not
    // listed); null when none.
    CAnno *FindNextUnselected(CAnno *a) const;
    CAnno *FindPrevUnselected(CAnno *a) const;
    // a itself when it is first (last); else the first (last) unselected annotation, or null.
    CAnno *FindFirstUnselected(CAnno *a) const;
    CAnno *FindLastUnselected(CAnno *a) const;
    // Each selected annotation changes places with its partner above (BringForward: the next
    // unselected, BringToFront: the last unselected) in list order, or below (SendBackward:
    // the previous unselected, SendToBack: the first unselected) in reverse list order; the
    // annotations between stay. Then RenumberAll. Nothing selected: nothing changes.
    void BringForward();
    void BringToFront();
    void SendBackward();
    void SendToBack();
    // The bounds of the display positions of every point of the selected annotations (not
    // shutters), in the owner cell's client pixels; empty without a selection.
    platform::Rect GetSelectionBounds() const;

    // --- deletion, text editing ---
    // Deletes the selected (all) shutters and annotations; each calibration is announced to
    // the owner cell before it goes. Faded copies stay.
    void DeleteSelected() override;
    void DeleteAll() override;
    void DeleteFadedCopies() override;
    // Sends the deleted notice for the two calibration types when the view record allows it.
    void NotifyDeleted(const CAnno &annotation);
    // Deletes the first annotation of the type (announced by NotifyDeleted) and the first
    // shutter of the type; no renumbering, no repaint.
    void DeleteByType(int type);
    void DiscardCurrent() override;
    bool BeginTextEdit(QWidget *parent);
    void EndTextEdit() override;
    // The text-edited flag: the editor's answer when an in-place edit last ended.
    int GetTextEditResult() const { return TextEditResult; }
    void ClearTextEdited() { TextEditResult = 0; }
    QWidget *GetTextEditor() const override;
    // Removes the last point of the annotation in progress and glides the cursor onto it.
    bool MoveCursorToLastPoint();

    // --- passing down ---
    void SetLocked(bool locked) override;
    bool IsLocked() const override { return Locked; }
    // Spacing in the image's current frame (x along a row); to annotations and faded copies.
    void SetPixelSpacing(float x, float y) override;
    float GetSpacingX() const { return SpacingX; }
    float GetSpacingY() const { return SpacingY; }
    void SetScale(float scale) override;
    void SetCreator(const QString &name) override { CreatorName = name; }
    QString GetCreator() const { return CreatorName; }
    void SetOwnerWindow(CUIInstanceBase *cell);
    CUIInstanceBase *GetOwnerWindow() const;

    // --- the image changes under the annotations (sizes before the operation) ---
    // Scales every listed point from the view record's image size to the new one.
    void RescalePoints(int width, int height);
    // axis 0 mirrors left-right, 1 top-bottom.
    void FlipAll(int axis, int width, int height) override;
    // direction 1 turns clockwise, 0 counter-clockwise; the x and y spacings swap.
    void RotateAll(int direction, int width, int height) override;
    void SetImageSize(double width, double height) override;
    void SetImageSizeInt(int width, int height) override;

    // --- records (anno_container_lists.cpp) ---
    QString SaveAnnotations() const override;
    QString SaveShutters() const override;
    void LoadAnnotations(const QString &list) override;
    void LoadShutters(const QString &list) override;
    // A copy of the annotation through its type's registered clone, bound to this
    // container's view record; null for a type without one.
    std::unique_ptr<CAnno> CloneAnnotation(const CAnno &annotation);
    void CopyFrom(const AnnoContainerInterface &other) override;
    // Replace this container's list by clones of the other's (types without a clone keep
    // their records as text); the annotation form also replaces the faded copies. A replaced
    // calibration is announced (NotifyDeleted) unless the other brings one of its type.
    // Return the size of the other's faded-copy (shutter) list.
    int CloneAnnotationsFrom(const CAnnoContainer &other);
    int CloneShuttersFrom(const CAnnoContainer &other);
    // The same with the other's selected entries only; calibrations are never taken and the
    // faded copies stay. Return the size of the other's annotation (shutter) list.
    int CloneSelectedAnnotationsFrom(const CAnnoContainer &other);
    int CloneSelectedShuttersFrom(const CAnnoContainer &other);
    // Appends a clone; a pasted calibration first deletes the image's two calibrations. Returns
    // the clone, null (nothing changed) for a type without a clone.
    CAnno *PasteAnnotation(const CAnno &annotation);
    // Appends a clone in place of the image's shutter of the same type.
    void PasteShutter(const CAnno &shutter);
    // An annotation, or else a shutter, of the same type with points equal to its own within 2
    // pixels (CAnno::IsEqual); the annotation itself does not count.
    bool ContainsEqual(const CAnno &annotation) const;
    // Moves the annotation by (+step, -step) image pixels (CAnno::OffsetPoints, which classes
    // with more point lists override) until ContainsEqual fails. Nothing for step 0 or an
    // annotation without points.
    void OffsetUntilUnique(CAnno &annotation, int step) const;
    // Anchor size, colour, transparency, shape and length unit; values out of range become the
    // defaults (logged).
    void SetDefaultProperties(const AnnoPropertyDefaults &defaults) override;

    // --- the image cell ---
    // Paints the shutters, the annotations, the faded copies (anchor colour RGB(3, 143, 214),
    // drawn as in pointer state 0) and the annotation being created, each through
    // DrawAnnotation, after storing the rectangles in the view record. The segments recorded
    // during the pass live in a list of the pass. A locked container paints and stores nothing.
    void Draw(platform::Graphics &graphics, const platform::Rect &imageArea, const platform::Rect &imageRect) override;
    // Chooses one object's drawing from the tracking state: in edit mode the selected objects
    // follow the move offset; with the button down a moved selection is drawn displaced, a
    // dragged handle moves once the pointer has left the handle's square (and from then on
    // until the release), other selected objects draw without handles; with the button up
    // every object draws with its handles (CAnno::DrawAnchors draws them only when selected).
    void DrawAnnotation(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                        CAnno *object);
    // The mouse-side state the drawing reads: button held, pointer state or tool, the last
    // mouse point (screen), the move offset (image pixels) and whether the pointer has gone past
    // the stray-click span since the press (till then a pressed figure or handle stays). The
    // mouse handlers write it; a popup's working copy carries it back to its source.
    struct TrackingState {
        bool buttonDown = false;
        int tool = 0;
        QPoint lastPoint;
        QPoint moveOffset;
        bool dragging = false;
    };
    TrackingState GetTrackingState() const
    {
        return {ButtonDown, Tool, TrackPoints[0], TrackPoints[2], HandleDragLatch};
    }
    void SetTrackingState(const TrackingState &state);
    // The view record's rectangles and size; each setter ends in UpdateViewDependentAnnotations.
    void SetDisplayRect(const platform::Rect &imageArea) override;
    void SetShownArea(const platform::Rect &area) override { ViewData.ShownArea = area; }
    void SetWrittenBoxes(const std::vector<QRect> &boxes) override;
    void SetHiddenNoteRoom(const QRect &room) override { HiddenNoteRoom = room; }
    int HiddenValues() const override { return int(HiddenValueCount); }
    bool HiddenNoteShown() const override { return HiddenNoteReserved && HiddenValueCount > 0; }
    void SetImageRect(const platform::Rect &imageRect) override;
    platform::Rect GetDisplayRect() const { return ViewData.DisplayRect; }
    platform::Rect GetImageRect() const { return ViewData.ImageRect; }
    QSize GetImageSize() const { return QSize(ViewData.ImageWidth, ViewData.ImageHeight); }
    _ANNO_PROPERTY_DATA_ &DefaultProperties() override { return PropertyData; }
    void SetUseMarkBackground(int use) override { UseMarkBackground = use; }
    void SetSpineLabelWords(const int (&words)[4]) override;
    void SetTploOptions(unsigned plateauColor, unsigned axisColor, int circleShape) override;
    void SetClockFaceSectors(const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> &sectors) override { ClockFaces = sectors; }
    void ClearClockFaceItems() { ClockFaces.clear(); }
    void AddClockFaceItem(const _USER_CLOCK_FACE_ATTRIBUTE_ &sector) { ClockFaces.push_back(sector); }
    // What creation hands to new marks, spine labels, TPLOs and clock faces.
    int GetUseMarkBackground() const { return UseMarkBackground; }
    // i 0..3: extra vertebra, C8 present, L6 present, first vertebra; 0 outside.
    int GetSpineLabelWord(int i) const { return i >= 0 && i < 4 ? SpineLabelWords[i] : 0; }
    platform::ColorRef GetPlateauColor() const { return PlateauColor; }
    platform::ColorRef GetAxisColor() const { return AxisColor; }
    int GetUseCircleShape() const { return UseCircleShape; }
    const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> &GetClockFaceSectors() const { return ClockFaces; }
    // Flag set: the selected annotations follow the mouse without a pressed button (pointer
    // state 1) from the screen point `reference`; their creating flag and state follow the flag.
    void SetEditMode(int flag, QPoint reference) override;
    bool IsEditMode() const { return EditMode != 0; }
    // The owner cell's 8-bit picture of the image, which a lasso fragment follows; not owned.
    void SetDisplayBuffer(const QImage *buffer) override { LassoBuffer = buffer; }
    // A lasso's release still going on in steps is finished at once: whatever the user does
    // next finds it complete.
    void FinishLassoRelease();
    bool IsLassoReleasing() const { return LassoReleasing; }
    const QImage *GetDisplayBuffer() const { return LassoBuffer; }
    int CurrentAnnotationType() const override;
    int CurrentPointCount() const override;
    int CurrentGroupSize() const override;
    bool IsCurrentSegmentOpen() const override;
    // The circular arrow while a selected bone fragment's copy is being turned, the hand while
    // an osteotomy's fragment is turned by its handle.
    int SelectionCursor() const override;
    void RemoveLastPoint() override;
    int TakeUnshownRecordCount() override;

private:
    // The mouse (anno_container_mouse.cpp).
    void takeMouse(const Mouse &mouse);
    // A press here, in `cell`: the container that took the last press drops its figure under way,
    // and so does this one where its figure was begun in another cell.
    void takeGesture(const CUIInstanceBase *cell);
    static CAnnoContainer *&gestureHolder();
    // Where the figure under way began, on the screen, and whether the pointer has left it since.
    QPoint GestureStart;
    bool GestureMoved = false;
    // The screen points the user clicked to build the figure under way, one a click: its other
    // points (where a figure puts its labels, points it constructs) may lie far from them.
    std::vector<QPoint> CurrentClicks;
    // Whether the figure under way was built click by click, and every click lies within a stray
    // click's span of the others on the screen (its drawn points say nothing there).
    bool clicksWithinStrayClick() const;
    // The figure under way spans a few screen pixels (its points, or the clicks that built it),
    // unless it is a figure of one point.
    bool figureWithinStrayClick() const;
    // The listed annotation or shutter the pointer hovers with the button up, else null.
    CAnno *hoveredListed() const;
    QPoint constrained(unsigned flags, QPoint point, bool release);
    bool pressPointerState(unsigned flags, QPoint point);
    bool pressCreatingTool(unsigned flags, QPoint point);
    void selectUnderPointer(unsigned flags, bool resetTrack);
    void beginTracking(bool onlyCurrent);
    void trackTo(QPoint point);
    // The drag of a pressed figure or handle at the pointer: whether it follows the pointer yet.
    bool dragFollows(QPoint point);
    void syncTracking();
    void releasePointerState();
    bool releaseCreatingTool(QPoint point);
    // The lasso in progress follows the pointer positions of its drag not yet followed, in
    // order (a few, or with `every` all of them), or the pointer itself when none is waiting.
    void followLassoTrail(QPoint pointer, const platform::Rect &display, const platform::Rect &image, bool every);
    // The lasso's release goes on in steps between events (CAnno::ReleaseStep), each bounded as a
    // pointer position's work, and ends as the release of any figure does.
    void scheduleLassoRelease();
    void continueLassoRelease();
    void endLassoRelease();
    std::unique_ptr<CAnno> createForTool(int tool);
    void applyStandardSettings(CAnno &annotation, int tool);
    // Finishing steps (bits), in the order they run around the stamp.
    enum FinishStep : unsigned {
        StateIdleBeforeStamp = 1,
        MarkEndedBeforeStamp = 2,
        NoStamp = 4,
        StateIdleAfterStamp = 8,
        MarkEndedAfterStamp = 16,
        IntoShutterList = 32,
    };
    void finishCurrent(unsigned steps, int replacedShutterType = -1);
    void finishCurrentIfComplete(unsigned steps, int replacedShutterType = -1);
    // The notice for a figure the user ended and the container refused: too small on the
    // screen, measuring nothing (its construction fails: points on one line, or coinciding), or
    // given a point it has no place for.
    void tellRefused(AnnoClickRefusal why);
    // After AddPoint refused the click: where the figure says its construction cannot take it,
    // the figure goes and the user is told why (a click that never left the figure's first
    // place is no figure to speak of). True when it went.
    bool refuseClickedFigure();
    void chooseFirstVertebra(bool withDiscs);
    std::optional<int> askFirstVertebra(const FirstVertebraRequest &request);
    // The single selected annotation of the type, else null (IsSingleSelectionOfType).
    CAnno *singleSelected(int type) const;
    int askSingle(int type, AnnoCommand command, int value = 0) const;

    std::unique_ptr<CAnno> copyForList(const CAnno &annotation, AnnoListKind kind);
    void cloneList(const std::vector<const CAnno *> &from, const CAnnoContainer *keptOf, AnnoListKind kind);
    // Keeps a record as written, at the end of its list's records as read so far.
    void keepRecord(AnnoListKind kind, const QString &record);
    void bindLoaded(CAnno &annotation);
    // The record `added` was read from, so that it is written back as read while it is unchanged.
    static void remember(CAnno *added, const QString &record);
    void loadOldCobbAngle(const QString &record);
    void loadAnnotationRecords(const QString &list);
    void loadShutterRecords(const QString &list);
    void warnKeptCannotFollow(const char *operation) const;
    // The kept records that hold something: an empty one, kept for its place, shows nothing.
    int keptRecordsWithContent() const;
    // The annotation being drawn while no list holds it yet, else null.
    CAnno *currentOutsideLists() const;
    template<class Test> void deleteFrom(std::vector<std::unique_ptr<CAnno>> &list, bool notify, Test test);
    bool selectEverything(bool selected);
    // Removes the listed entry with the id; the annotation in progress lets go of it.
    void eraseListed(std::vector<std::unique_ptr<CAnno>> &list, int id);
    // Deletes every annotation, announcing the calibrations whose type `incoming` lacks.
    void dropAnnotationsFor(const std::vector<const CAnno *> &incoming);
    void drawFadedCopy(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                       CAnno *copy);

    _ANNO_PROPERTY_DATA_ PropertyData;
    _ANNO_VIEW_DATA_ ViewData;
    int EditMode = 0;
    bool ButtonDown = false;
    int RightPress = 0;
    bool Locked = false;
    // A press on a listed figure (its body, label or handle) moves it only once the pointer has
    // gone past the stray-click span from where the button went down: a click selects and moves
    // nothing, wherever on the figure it lands. From then on it follows until the release.
    QPoint PressPoint;            // screen
    bool HandleDragLatch = false; // the pointer went past the span since the press
    bool KeepTextEdit = false;
    bool KeepSelection = false;
    int Tool = 0;
    // Mouse positions of the tool handling: last mouse point, move reference, move offset,
    // rubber-band start and end; then the snap origin and the edit-mode anchor.
    QPoint TrackPoints[5];
    QPoint MarkerPoints[2] = {QPoint(-1, -1), QPoint(-1, -1)};
    std::vector<std::unique_ptr<CAnno>> Annotations;
    std::vector<std::unique_ptr<CAnno>> FadedCopies;
    std::vector<std::unique_ptr<CAnno>> Shutters;
    CAnno *Current = nullptr;
    std::unique_ptr<CAnno> OwnedCurrent; // holds Current while no list does
    std::unique_ptr<AnnoTextEditor> TextEditor;
    float Scale = 1.0f;
    QPointer<CUIInstanceBase> OwnerWindow;
    float SpacingX = 0;
    float SpacingY = 0;
    QString CreatorName;
    int TextEditResult = 0;
    std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> ClockFaces;
    int UseMarkBackground = 0;
    const QImage *LassoBuffer = nullptr; // the owner cell's picture, not owned
    // Screen positions of the lasso drag not yet followed: the moves come faster than the
    // paints, and a trace aimed only at the latest would cut across what the pointer went round.
    std::vector<QPoint> LassoTrail;
    // A lasso released whose steps are still under way; the token tells its steps that the
    // container still lives.
    bool LassoReleasing = false;
    std::shared_ptr<int> Alive = std::make_shared<int>(0);
    int SpineLabelWords[4] = {};
    platform::ColorRef PlateauColor = 0xFFFFFF;
    platform::ColorRef AxisColor = 0xFFFFFF;
    int UseCircleShape = 0;
    std::vector<int> TrackedIds;         // objects whose working copy the press filled
    std::vector<QPoint> DragStartPoints; // the dragged object's points at the press
    QStringList KeptAnnotations;         // records no class could read (or empty), as written
    QStringList KeptShutters;
    // Where each kept record stood: how many records of its list came before it as read.
    std::vector<int> KeptAnnotationPlaces;
    std::vector<int> KeptShutterPlaces;
    int UnshownTold = 0;                            // the kept records the cell has told the user of
    // A list as it was loaded into an empty container, and as the container wrote it right
    // after: while it writes the same, nothing the user did shows in it, and the list goes back
    // as it came, byte for byte (an empty record, a record its class would write otherwise).
    QString LoadedAnnotations, LoadedAnnotationsWritten;
    QString LoadedShutters, LoadedShuttersWritten;
    std::unique_ptr<AnnoCursorPlacer> CursorPlacer; // ViewData.CursorPlacer points here
    // What the last pass showed written on the cell (corner lines, marks, every value), in the
    // drawing's pixels: a notice about the cell keeps off it.
    std::vector<QRectF> ShownBoxes;
    // The count of values left out for want of room in the cell: the room the cell offers for
    // saying it, whether the last pass kept it free of values, and the shown area and room of the
    // last pass that had to leave values out while it was not kept free (it is kept free from the
    // next pass on, as long as the cell shows the same).
    QRect HiddenNoteRoom;
    size_t HiddenValueCount = 0;
    bool HiddenNoteReserved = false;
    QRect HiddenNoteArea, HiddenNoteAt;
};
