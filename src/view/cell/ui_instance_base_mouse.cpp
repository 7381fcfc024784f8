// The mouse of CUIInstanceBase: what each button and move does in each interaction mode, the
// close button, the hover buttons, the clickable corner values and the hand-over to the
// annotation container.
#include "view/cell/ui_instance_base.h"

// std
#include <algorithm>
#include <array>
// Qt
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
// Local
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "view/cell/cell_cursors.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/cell_interaction.h"
#include "platform/cursor_service.h"
#include "view/cell/overlay_item_list.h"

namespace {

// Shared by every cell: only one holds the mouse at a time.
QPointer<CUIInstanceBase> g_hovered;
// Rectangles of hover buttons 1 to 3 at index 0 to 2, in the coordinates of the cell under the
// mouse. SetHoverButtonRect fills them and OnMouseLeave empties them; an empty one cannot be hit.
std::array<platform::Rect, 3> g_hoverButtons;
// Progress of a drag on an overlay item. OnLButtonDown sets pressed from the hit test, OnMouseMove
// latches warped and then synchronised, and EndOverlayItemDrag puts the whole struct back to its
// defaults.
struct ItemDrag {
    bool pressed = false;
    bool warped = false;
    bool synchronised = false;
} g_itemDrag;
// Held during a left press, this turns the press into a temporary pan. Qt::NoModifier switches
// that off.
Qt::KeyboardModifiers g_panModifier = Qt::AltModifier;

// Modes 13 to 104, both ends included, send their mouse events on to the annotation container.
// Mode 0 lies outside the range but has its own forwarding in the handlers.
bool isAnnotationMode(int mode)
{
    return mode >= 13 && mode <= 104;
}

// Right and bottom edges belong to the button.
bool inHoverButton(int index, QPoint p)
{
    // The index is zero-based and not checked here: button 1 is index 0, and callers must stay
    // within 0 to 2.
    const platform::Rect &r = g_hoverButtons[size_t(index)];
    // With left 10 and right 30, both x = 10 and x = 30 hit.
    return !r.isEmpty() && p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom;
}

unsigned flagsOf(const QMouseEvent *event)
{
    unsigned flags = MouseKeyFlags(event->buttons(), event->modifiers());
    // The test for NoModifier is needed because a mask of 0 would match whatever keys are held. A
    // modifier made of several keys counts when they are held together.
    if (g_panModifier != Qt::NoModifier && (event->modifiers() & g_panModifier) == g_panModifier)
        flags |= MkPanModifier;
    return flags;
}

} // namespace

// The tool code's half of the overlay-item drag state.
extern bool g_cellItemCursorWarped;

// Called near the end of both button releases. The shared drag flags are reset even when no item
// is current; the mode and the pointer change only when one is.
void CUIInstanceBase::EndOverlayItemDrag()
{
    if (!m_items)
        return;
    g_itemDrag = ItemDrag();
    g_cellItemCursorWarped = false;
    if (m_items->GetCurrent()) {
        m_items->ClearCurrent();
        m_status.interactionMode = 0;
        CursorService &cursor = CursorService::instance();
        // The pointer goes back to where the item was pressed before it is shown again, so it does
        // not appear at the place the drag left it.
        cursor.moveTo(mapToGlobal(m_items->GetPressPoint()));
        cursor.setVisible(true);
    }
}

void CUIInstanceBase::SetTemporaryPanModifier(Qt::KeyboardModifiers modifier)
{
    g_panModifier = modifier;
}

// Takes the key by name, ignoring case and surrounding blanks, so " ctrl " selects Control. An
// unknown or empty name sets Alt and returns false, so the earlier choice is lost in that case
// too.
bool CUIInstanceBase::SetTemporaryPanModifier(const QString &keyName)
{
    static const struct {
        const char *name;
        Qt::KeyboardModifier modifier;
    } keys[] = {{"Alt", Qt::AltModifier}, {"Ctrl", Qt::ControlModifier}, {"Control", Qt::ControlModifier},
                {"Shift", Qt::ShiftModifier}, {"Meta", Qt::MetaModifier}};
    for (const auto &key : keys) {
        if (keyName.trimmed().compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0) {
            g_panModifier = key.modifier;
            return true;
        }
    }
    g_panModifier = Qt::AltModifier;
    return false;
}

Qt::KeyboardModifiers CUIInstanceBase::TemporaryPanModifier()
{
    return g_panModifier;
}

// Null when no cell is hovered, and also after the hovered cell was deleted, because the QPointer
// clears itself.
CUIInstanceBase *CUIInstanceBase::HoveredCell()
{
    return g_hovered;
}

// Buttons count from 1 here and from 0 in the array. A number outside 1 to 3 is ignored.
void CUIInstanceBase::SetHoverButtonRect(int button, const platform::Rect &rect)
{
    if (button >= 1 && button <= 3)
        g_hoverButtons[size_t(button - 1)] = rect;
}

// --- Qt events ---

void CUIInstanceBase::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(flagsOf(event), p);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(flagsOf(event), p);
}

void CUIInstanceBase::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // A release may close the instance, and the layout may then delete this cell.
    QPointer<CUIInstanceBase> self(this);
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(flagsOf(event), p);
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(flagsOf(event), p);
    // The platform asks for the cursor again once the button is up.
    if (self)
        OnSetCursor(p);
}

void CUIInstanceBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a double click here in place of mousePressEvent.
    // OnLButtonDown does not run for it, so leftDrag stays 0 and the release that follows leaves
    // OnLButtonUp early.
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(flagsOf(event), event->position().toPoint());
    else
        mousePressEvent(event); // what a window does with a double click it does not handle
}

void CUIInstanceBase::mouseMoveEvent(QMouseEvent *event)
{
    // Runs before the move is handled. The confinement is set by the 3-D cursor's handle, which is
    // dragged in mode 0, so other modes need no clamping.
    if (m_status.interactionMode == 0)
        clampToConfinement(CursorService::instance(), event->globalPosition().toPoint());
    const QPoint p = event->position().toPoint();
    OnMouseMove(flagsOf(event), p);
    // The platform asks for the cursor on every move: hot items and buttons show the hand.
    OnSetCursor(p);
}

void CUIInstanceBase::leaveEvent(QEvent *)
{
    OnMouseLeave();
}

// --- helpers ---

bool CUIInstanceBase::closeButtonUsable() const
{
    return m_status.closeButtonEnable && m_status.closeButtonFlag && !m_closeButtonHidden;
}

bool CUIInstanceBase::inCloseButton(QPoint p) const
{
    // Works on a deflated copy, so a click on the outer rim of m_closeButtonRect does not count
    // and the stored rectangle stays as it is.
    platform::Rect r = m_closeButtonRect;
    r.deflate(4, 4);
    return r.contains(p);
}

// A true result also guarantees that GetAnnotationHost() is not null; callers dereference it
// straight after this test.
bool CUIInstanceBase::annotating() const
{
    return m_status.showAnnotations && m_instance && GetAnnotationHost();
}

// Packs the event with the cell's current image rectangles, so it has to be built afresh for each
// event: a zoom, a pan or a new layout changes them.
CellAnnotationHost::Mouse CUIInstanceBase::mouseFor(unsigned flags, QPoint point)
{
    CellAnnotationHost::Mouse m;
    m.flags = flags;
    m.point = point;
    m.imageArea = m_status.imageScreenRect;
    m.imageRect = m_status.imageRect;
    m.cell = this;
    return m;
}

// --- window/level drag ---

void CUIInstanceBase::beginWindowDrag()
{
    // Cleared first, so that each early return and each failed attempt leaves the drag on the path
    // that renders at every step.
    m_status.paletteWindowDrag = 0;
    CInstance *shown = GetDisplayedInstance();
    if (!shown)
        return;
    // Unsigned 8-bit grey data fits the display buffer at full range: render it once as
    // stored, and let every step of the drag only rewrite the colour table (the palette
    // ramp). Inverted or turned-free images render each step, as every other image does.
    const _INSTANCE_PIXEL_DATA_ *pixels = shown->GetPixelData();
    if (pixels && pixels->WindowOffset && m_geometry.SamplesPerPixel == 1 && m_geometry.BitsPerSample == 8
        && !m_geometry.Invert && !m_buffer.isNull()) {
        // The window is swapped for 0 to 255 just for this one render and put back before the
        // result is looked at, so a failed render cannot leave the user's window changed.
        const float low = m_geometry.WindowLow, high = m_geometry.WindowHigh;
        m_geometry.WindowLow = 0;
        m_geometry.WindowHigh = 255;
        const bool identity = renderDisplayed();
        m_geometry.WindowLow = low;
        m_geometry.WindowHigh = high;
        // If the full-range render fails, control falls through to an ordinary render with the
        // user's window.
        if (identity) {
            m_status.paletteWindowDrag = 1;
            shown->NotifyViews(0);
            return;
        }
    }
    if (renderDisplayed())
        shown->NotifyViews(1);
}

namespace {

// The value range of grey samples that went through a modality transformation (signed, or
// wider than 16 bits): the drag speed and limits follow the values, not the container.
bool transformedRange(const _INSTANCE_PIXEL_DATA_ &pixels, double &lowest, double &highest)
{
    const _IMAGE_PIXEL_INFO_ &info = pixels.Info;
    // Returns false without touching the two outputs. A ToolkitRange of 0 marks signed samples and
    // is scanned at whatever depth; other samples are scanned only above 16 bits, so 12-bit
    // unsigned data keeps the range its bit depth gives.
    if (info.SamplesPerPixel != 1 || pixels.Pixels.empty() || (pixels.ToolkitRange != 0 && info.BitsPerSample <= 16))
        return false;
    // Both factors are widened before the multiplication, so a large image does not overflow int.
    const size_t n = size_t(info.Width) * size_t(info.Height);
    const bool isSigned = pixels.ToolkitRange == 0;
    const auto scan = [&](auto *samples) {
        // Starting from the first sample instead of 0 keeps the range right when the values all
        // lie on one side of zero: samples 50 to 90 give 50 and 90, not 0 and 90.
        lowest = highest = double(samples[0]);
        for (size_t i = 1; i < n; ++i) {
            const double v = double(samples[i]);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    };
    const uint8_t *data = pixels.Pixels.data();
    // The sample width picks the pointer type and isSigned the reading of the top bit: the byte
    // 0xFF counts as -1 when signed and as 255 when not.
    switch (info.BytesPerSample) {
    case 1:
        isSigned ? scan(reinterpret_cast<const int8_t *>(data)) : scan(data);
        break;
    case 2:
        isSigned ? scan(reinterpret_cast<const int16_t *>(data)) : scan(reinterpret_cast<const uint16_t *>(data));
        break;
    default:
        isSigned ? scan(reinterpret_cast<const int32_t *>(data)) : scan(reinterpret_cast<const uint32_t *>(data));
        break;
    }
    return true;
}

} // namespace

// Applies one move to the window. The delta runs from the last handled move, so the window builds
// up step by step and m_geometry holds the running result.
void CUIInstanceBase::stepWindowDrag(unsigned flags, QPoint delta)
{
    unsigned bits = m_geometry.BitsPerSample;
    double offset = 0;
    const CInstance *shown = GetDisplayedInstance();
    if (const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr) {
        // Finding the range reads the whole image, so it is done once and kept for as long as the
        // displayed pixel data is the same object. Moving to another instance brings a new pointer
        // and a new scan.
        if (m_dragRangeOf != pixels) {
            m_dragRangeOf = pixels;
            m_hasDragRange = transformedRange(*pixels, m_dragRange[0], m_dragRange[1]);
        }
        if (m_hasDragRange) {
            bits = cellinteraction::valueBits(m_dragRange[0], m_dragRange[1]);
            // Shifts the scale for negative values alone: a lowest value of -1024 gives an offset
            // of -1024, a lowest value of 50 gives 0.
            offset = std::min(0.0, m_dragRange[0]);
        }
    }
    cellinteraction::DragKeys keys;
    keys.shift = flags & MkShift;
    keys.control = flags & MkControl;
    keys.alt = flags & MkAlt;
    const cellinteraction::Window w = cellinteraction::dragWindow(
        {m_geometry.WindowLow, m_geometry.WindowHigh}, bits, delta, m_status.interactionMode, keys, offset);
    m_geometry.WindowLow = w.low;
    m_geometry.WindowHigh = w.high;
    if (CInstance *shown = GetDisplayedInstance()) {
        // During a palette drag renderDisplayed() is skipped by the short circuit: the views are
        // told, and the stored image stays as beginWindowDrag rendered it.
        if (m_status.paletteWindowDrag || renderDisplayed())
            shown->NotifyViews(0);
    }
}

void CUIInstanceBase::endWindowDrag()
{
    // The ramp ends before the redraw, so that the redraw puts the colour table back once.
    m_status.paletteWindowDrag = 0;
    if (CInstance *shown = GetDisplayedInstance()) {
        renderDisplayed();
        shown->NotifyViews(1);
    }
}

// True only with a study owner present, so callers may use the study pointer after it without a
// test of their own.
bool CUIInstanceBase::crossPointDragActive() const
{
    const CellStudyOwner *study = GetStudyOwner();
    return study && study->GetViewMode() == cellgeometry::kViewModeCrossReference && study->Get3DCursorState() == 1;
}

// --- buttons ---

void CUIInstanceBase::OnLButtonDown(unsigned flags, QPoint p)
{
    // A press while the right button is down is ignored, and OnRButtonDown ignores the opposite
    // case, so a second button does not start another drag on top of the first.
    if ((flags & kCellToolbarClick) == kCellToolbarClick || (flags & MkRButton))
        return;
    g_itemDrag.pressed = false;
    bool inContentButton = false;
    CellStudyOwner *study = GetStudyOwner();
    if (m_status.interactionMode == 0 && (isViewerKind() || isPrintKind())) {
        if (m_status.selected && study && study->IsHoverButtonActive(1)) {
            // A hit on button 1 is only remembered here and starts the content drag below. Buttons
            // 2 and 3 act at once and return before leftDrag is set, so the press does not begin a
            // drag in the cell.
            inContentButton = inHoverButton(0, p);
            if (study->IsHoverButtonActive(2) && inHoverButton(1, p)) {
                RequestNavigation(0);
                return;
            }
            if (study->IsHoverButtonActive(3) && inHoverButton(2, p)) {
                RequestNavigation(1);
                return;
            }
        }
        // The result is kept because OnMouseMove needs it: an item drag is synchronised only if
        // the press landed on an item.
        if (!g_itemDrag.pressed)
            g_itemDrag.pressed = HitTestOverlayItems(kItemLeftPress, p);
    }
    if (inContentButton && m_status.selected && study) {
        if (study->StartContentDrag(this, flags))
            study->ClearContentDrag();
        return;
    }

    // Marks the press as accepted. OnLButtonUp ignores a release without it, which covers the
    // presses that returned above.
    m_status.leftDrag = 1;
    m_status.rightDrag = 0;
    m_status.paletteWindowDrag = 0;
    m_status.lensVisible = 0;
    m_status.lastMousePoint = m_status.pressPoint = p;
    // Sent before the close button and the thumbnail test, so the presses that end there are
    // reported as well.
    NotifyCellEvent(flags | m_status.kindCode);

    if (closeButtonUsable()) {
        if (inCloseButton(p)) {
            // The press only arms the button. The instance is closed by OnLButtonUp if the pointer
            // is still inside, and OnMouseMove disarms it as soon as the pointer leaves.
            m_status.closeButtonPressed = 1;
            Redraw(1);
            return;
        }
    } else if (m_status.closeButtonPressed) {
        // The button became unusable while it was armed, so the leftover state is dropped.
        m_status.closeButtonPressed = 0;
        Redraw(1);
    }
    if (IsThumbnail())
        return;

    // The current mode is saved and replaced by the pan mode for this one drag: with mode 22
    // active, 22 is saved and mode 9 runs until OnLButtonUp restores it. The temporaryMode test
    // keeps a second press from saving 9 over the real mode.
    if ((flags & MkPanModifier) && !m_status.temporaryMode && m_status.interactionMode != 1) {
        m_status.temporaryMode = 1;
        m_status.savedInteractionMode = m_status.interactionMode;
        m_status.interactionMode = 9;
        if (study)
            study->StopCinePlayback();
    }

    const int mode = m_status.interactionMode;
    switch (mode) {
    case 0:
        // The handle of the 3-D cursor: dragged with the cursor hidden and kept in the cell.
        if (crossPointDragActive() && study->GetCrossPointDragState() == 0) {
            QRectF handle = GetCrossPointRect();
            if (!handle.isNull()) {
                // The handle is widened by the image margin on each side, so a press just beside
                // it still takes hold.
                handle.adjust(-m_status.imageMargin, -m_status.imageMargin, m_status.imageMargin, m_status.imageMargin);
                if (handle.contains(QPointF(p))) {
                    study->SetCrossPointDragState(1);
                    CursorService &cursor = CursorService::instance();
                    cursor.setVisible(false);
                    // The confinement works in screen coordinates, hence the mapping of the cell's
                    // corner. OnLButtonUp lifts it and shows the cursor again.
                    cursor.confine(QRect(mapToGlobal(QPoint(0, 0)), size()));
                    return;
                }
            }
        }
        if (annotating()) {
            GetAnnotationHost()->OnLButtonDown(mouseFor(flags, p));
            Redraw(1);
        }
        break;
    case 1:
    case 2:
    case 3:
        if (GetDisplayedInstance()) {
            StopPlayback();
            beginWindowDrag();
        }
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        StopPlayback();
        if (AddPolygonPoint(p))
            Redraw(1);
        break;
    case 9:
        // Without a point the real pointer position is used. The call is needed here because the
        // temporary pan may just have changed the mode.
        OnSetCursor();
        break;
    case 10:
        m_status.lensVisible = 1;
        m_status.lensCentre = p;
        Redraw(1);
        break;
    case kLassoMode:
        if (m_instance && GetAnnotationHost()) {
            // The host receives a pointer to m_buffer itself and not a copy, so windowAllRows has
            // to run before the hand-over.
            windowAllRows();
            GetAnnotationHost()->SetDisplayBuffer(&m_buffer); // the image as displayed, not the painted cell
        }
        break;
    default:
        break;
    }
    // Reads the mode again, since a temporary pan has turned an annotation mode into 9 by now and
    // the container must not see that press.
    if (isAnnotationMode(m_status.interactionMode) && annotating()) {
        CellAnnotationHost *host = GetAnnotationHost();
        host->SetScale(m_status.textScale);
        host->OnLButtonDown(mouseFor(flags, p));
        Redraw(0);
    }
}

void CUIInstanceBase::OnMouseMove(unsigned flags, QPoint p)
{
    CellStudyOwner *study = GetStudyOwner();
    // The cell that was hovered before is repainted when the pointer moves into this one. A cell
    // without a study owner does not take part.
    if (study && g_hovered != this) {
        if (g_hovered)
            g_hovered->update();
        g_hovered = this;
    }

    if (closeButtonUsable()) {
        const bool inside = inCloseButton(p);
        if (inside && !m_status.closeButtonHot) {
            m_status.closeButtonHot = 1;
            Redraw(1);
        } else if (!inside && (m_status.closeButtonPressed || m_status.closeButtonHot)) {
            // Leaving clears the armed state together with the highlight, so dragging out and back
            // in again does not close the instance on release.
            m_status.closeButtonPressed = m_status.closeButtonHot = 0;
            Redraw(1);
        }
    } else if (m_status.closeButtonPressed || m_status.closeButtonHot) {
        m_status.closeButtonPressed = m_status.closeButtonHot = 0;
        Redraw(1);
    }

    // A latch: once the warp was seen it stays set for this drag, even if the tool code's flag
    // drops, until EndOverlayItemDrag.
    g_itemDrag.warped = g_itemDrag.warped || g_cellItemCursorWarped;
    // Moves are handed to the synchronisation until it reports success. They return here, so they
    // reach neither the mode handling nor lastMousePoint.
    if (g_itemDrag.pressed && g_itemDrag.warped && !g_itemDrag.synchronised) {
        g_itemDrag.synchronised = SyncOverlayItemDrag(0x200, p);
        return;
    }
    // Records that the pointer is over the cell. hoverAfterViewChange relies on it, and
    // OnMouseLeave clears it.
    m_status.mouseLeaveTracking = 1;

    const QPoint delta = p - m_status.lastMousePoint;
    if ((flags & MkRButton) && m_status.rightDrag) {
        StopPlayback();
        if (study)
            study->StopCinePlayback();
        if (!m_status.rightDragWindow) {
            // A right press counts as a click until it has moved far enough. This return leaves
            // lastMousePoint at the press, so the distance adds up: five moves of one pixel to the
            // right are tested as 1, 2, 3, 4 and 5.
            if (!cellinteraction::beyondClickSlop(delta))
                return;
            const CInstance *shown = GetDisplayedInstance();
            const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
            // Pixels that are still to be loaded cannot be windowed yet. The next move tries
            // again.
            if (pixels && pixels->Deferred && !pixels->Loaded)
                return;
            // From here the right drag borrows mode 1. The old mode is saved for OnRButtonUp, and
            // the same move goes on into the switch, where the whole distance since the press
            // becomes the first window step.
            m_status.rightDragWindow = 1;
            m_status.savedInteractionMode = m_status.interactionMode;
            m_status.interactionMode = 1;
            OnSetCursor(p);
            if (!isAnnotationMode(m_status.savedInteractionMode))
                PropagateViewChange(105);
            if (GetDisplayedInstance())
                beginWindowDrag();
        }
    }

    const bool left = m_status.leftDrag != 0;
    switch (m_status.interactionMode) {
    case 0:
        if (crossPointDragActive() && study->GetCrossPointDragState() == 1) {
            CursorService &cursor = CursorService::instance();
            // Where the confined pointer stands for this move, as the system would report it.
            const QPoint target = confinedPosition(cursor, mapToGlobal(p)) - study->GetClickOffset();
            if (flags & MkLButton) {
                // Measured from the point's stored screen position and not from the last mouse
                // point: with the point at (500, 300) and a target of (510, 297) it moves by (10,
                // -3).
                const QPoint delta = target - study->GetCrossScreenPoint();
                // A QPoint is null when both coordinates are 0, so a move without any distance is
                // skipped.
                if (!m_status.firstCrossPoint.isNull() && !target.isNull() && !delta.isNull())
                    MoveCrossPoint(delta.x(), delta.y());
            } else {
                // A move without the left button means that the release was not seen here. The
                // drag ends and the hidden cursor comes back.
                cursor.setVisible(true);
                study->SetCrossPointDragState(0);
            }
            OnSetCursor(p);
            Redraw(1);
            break;
        }
        if (annotating())
            GetAnnotationHost()->OnMouseMove(mouseFor(flags, p));
        Redraw(1);
        break;
    case 1:
    case 2:
    case 3:
        // The right button counts too, because a right drag runs in mode 1 without leftDrag.
        if (left || m_status.rightDrag)
            stepWindowDrag(flags, delta);
        break;
    case 4:
    case 5:
        // These regions take their points at the press and at the release; a move in between just
        // repaints.
        if (left)
            Redraw(1);
        break;
    case 6:
        // Repaints without a button as well: the polygon's points come from separate clicks, and
        // the pointer moves freely between them.
        Redraw(1);
        break;
    case 7:
        if (left) {
            // In this mode the outline is gathered from the moves themselves, so the release adds
            // no further point.
            if (AddPolygonPoint(p))
                Redraw(1);
            Redraw(1);
        }
        break;
    case 8:
        if (left) {
            const CInstance *shown = GetDisplayedInstance();
            const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
            // An image with a specified height is not zoomed by dragging. A missing record allows
            // the zoom. The releases of both buttons make the same test, so a refused zoom is not
            // propagated either.
            if (!record || record->specifiedImageHeight == 0) {
                m_status.zoomFactor = cellinteraction::dragZoom(m_status.zoomFactor, delta.y(), flags & MkShift);
                // The layout has to be worked out from the new zoom factor before the cell is
                // painted.
                LayoutCell(m_geometry);
                Redraw(1);
            }
        }
        break;
    case 9:
        if (left) {
            PanBy(delta);
            Redraw(1);
        }
        break;
    case 10:
        if (left) {
            m_status.lensCentre = p;
            Redraw(1);
        }
        break;
    case 12: {
        const QPoint centre = m_status.imageArea.center();
        // Updated without a button too, since OnSetCursor passes this angle on when it picks the
        // cursor.
        m_status.rotationDragAngle = cellinteraction::dragDirection(p, centre);
        if (left && GetDisplayedInstance()) {
            m_geometry.RotationAngle = cellinteraction::dragRotation(
                m_geometry.RotationAngle, delta, m_status.lastMousePoint, m_status.clientRect, flags & MkShift);
            OnSetCursor(p);
            Redraw(1);
        }
        break;
    }
    default:
        break;
    }
    if (isAnnotationMode(m_status.interactionMode) && annotating()) {
        GetAnnotationHost()->OnMouseMove(mouseFor(flags, p));
        // The lasso's moves all come (none folded) and one paint follows those queued since
        // the last: a paint each would hold the interface through a quick drag.
        Redraw(m_status.interactionMode == kLassoMode ? 1 : 0);
    }
    // Has to come last: the delta above and the rotation both need the previous point.
    m_status.lastMousePoint = p;
}

void CUIInstanceBase::OnLButtonUp(unsigned flags, QPoint p)
{
    if ((flags & kCellToolbarClick) == kCellToolbarClick) {
        NotifyCellEvent(flags | m_status.kindCode);
        return;
    }
    // Done before the early returns below, so a release that is otherwise ignored still frees the
    // pointer. The empty rectangle lifts the confinement.
    if (m_status.interactionMode == 0)
        CursorService::instance().confine(QRect());
    if (m_status.rightDrag || !m_status.leftDrag)
        return;
    // The drag state is cleared before the mode is handled, so the OnSetCursor calls below already
    // choose the cursor for a released button.
    m_status.leftDrag = m_status.rightDrag = 0;
    m_status.paletteWindowDrag = 0;
    m_status.lensVisible = 0;
    m_status.lastMousePoint = m_status.pressPoint = QPoint();

    if (closeButtonUsable()) {
        if (inCloseButton(p) && m_status.closeButtonPressed) {
            if (m_instance) {
                // The cell may be gone after this call, so no member may be touched between it and
                // the return.
                CloseInstance();
                return;
            }
            m_status.closeButtonPressed = 0;
            Redraw(1);
        }
    } else if (m_status.closeButtonPressed) {
        m_status.closeButtonPressed = 0;
        Redraw(1);
    }
    if (IsThumbnail())
        return;

    const int mode = m_status.interactionMode;
    switch (mode) {
    case 0:
        if (CellStudyOwner *study = GetStudyOwner();
            study && crossPointDragActive() && study->GetCrossPointDragState() == 1) {
            // The drag is over before the reference lines are updated; the state also has to be 0
            // for OnSetCursor to set a cursor again.
            study->SetCrossPointDragState(0);
            CursorService::instance().setVisible(true);
            study->UpdateCrossReferenceLines(study->GetSeriesIndexOfCell(this));
            Redraw(1);
            break;
        }
        if (annotating()) {
            GetAnnotationHost()->OnLButtonUp(mouseFor(flags, p));
            Redraw(1);
        }
        break;
    case 1:
    case 2:
    case 3:
        endWindowDrag();
        // The mode number serves as the code of the change, here and in the cases below.
        PropagateViewChange(unsigned(mode));
        break;
    case 4:
    case 5:
        if (AddPolygonPoint(p))
            Redraw(1);
        // If the region gives no window, its points are dropped, so the next press starts a new
        // region.
        if (ApplyRegionWindow())
            PropagateViewChange(unsigned(mode));
        else
            m_status.polygonPoints.clear();
        break;
    case 7:
        if (ApplyRegionWindow())
            PropagateViewChange(7);
        else
            m_status.polygonPoints.clear();
        break;
    case 8: {
        const CInstance *shown = GetDisplayedInstance();
        const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
        if (!record || record->specifiedImageHeight == 0)
            PropagateViewChange(8);
        break;
    }
    case 9:
    case 11:
    case 12:
        // A temporary pan comes through here as well and is propagated as mode 9, because the
        // saved mode is restored only further down.
        PropagateViewChange(unsigned(mode));
        break;
    case 10:
        m_status.lensVisible = 0;
        m_status.lensCentre = QPoint();
        OnSetCursor(p); // the paint hid it while the lens was shown
        Redraw(1);
        break;
    default:
        break;
    }
    if (m_status.temporaryMode) {
        m_status.temporaryMode = 0;
        m_status.interactionMode = m_status.savedInteractionMode;
        OnSetCursor(p);
        // The annotation container never saw the press of this drag.
        if (isAnnotationMode(m_status.interactionMode))
            return;
    }
    // This may set the mode back to 0, which is why the test below reads the mode from m_status
    // again.
    EndOverlayItemDrag();
    if (isAnnotationMode(m_status.interactionMode) && annotating()) {
        GetAnnotationHost()->OnLButtonUp(mouseFor(flags, p));
        Redraw(1);
    }
    if (isViewerKind() && m_status.notifyOnRelease) {
        if (CellNotifySink *sink = GetNotifyWnd())
            sink->OnRepaintCell(this);
    }
}

void CUIInstanceBase::OnRButtonDown(unsigned flags, QPoint p)
{
    if (flags & MkLButton)
        return;
    // An overlay item that takes the press ends it here: rightDrag is not set by this press, and
    // no window drag starts from it.
    if (HitTestOverlayItems(kItemRightPress, p))
        return;
    m_status.leftDrag = 0;
    m_status.rightDrag = 1;
    // Still a plain click. OnMouseMove sets this once the pointer has moved beyond the click
    // distance.
    m_status.rightDragWindow = 0;
    m_status.paletteWindowDrag = 0;
    m_status.lensVisible = 0;
    m_status.lastMousePoint = p;
    // A right press reports the cell only when it is not selected yet, while a left press reports
    // it in either case.
    if (!m_status.selected)
        NotifyCellEvent(flags | m_status.kindCode);
    if (isAnnotationMode(m_status.interactionMode) && annotating()) {
        CellAnnotationHost *host = GetAnnotationHost();
        host->SetScale(m_status.textScale);
        host->OnRButtonDown(mouseFor(flags, p));
        Redraw(0);
    }
}

void CUIInstanceBase::OnRButtonUp(unsigned flags, QPoint p)
{
    // On a release Qt no longer lists the released button, so this flag means that the left button
    // is still held.
    if (flags & MkLButton)
        return;
    if (m_pressAndTap)
        return;
    if (!m_status.rightDrag)
        return;
    // Read before the line below clears it; the mode 1 case needs it to tell a window drag from a
    // plain right click.
    const bool windowDrag = m_status.rightDragWindow != 0;
    m_status.leftDrag = m_status.rightDrag = m_status.rightDragWindow = 0;
    m_status.paletteWindowDrag = 0;
    m_status.lensVisible = 0;
    m_status.lastMousePoint = QPoint();

    CellStudyOwner *study = GetStudyOwner();
    // Gives back the mode the drag had replaced. The tool is selected for all cells only when that
    // mode is no annotation mode; the cursor then follows the restored mode, and the change is
    // propagated last.
    const auto restoreMode = [&](unsigned change) {
        m_status.interactionMode = m_status.savedInteractionMode;
        if (study && !isAnnotationMode(m_status.interactionMode))
            study->SelectToolForAll(QString(), m_status.interactionMode);
        OnSetCursor(p);
        PropagateViewChange(change);
    };
    switch (m_status.interactionMode) {
    case 1:
        endWindowDrag();
        // A right drag ends here without a context menu. A right click made while mode 1 was
        // already the chosen mode goes on to the menu.
        if (windowDrag) {
            restoreMode(1);
            return;
        }
        break;
    case 6:
        // A click that closes the polygon is used up and opens no menu.
        if (ClosePolygon(flags, p))
            return;
        break;
    case 8: {
        const CInstance *shown = GetDisplayedInstance();
        const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
        if (!record || record->specifiedImageHeight == 0) {
            restoreMode(8);
            return;
        }
        break;
    }
    case 9:
        restoreMode(9);
        return;
    // In these two modes the right click belongs to the annotation container alone, so no context
    // menu follows.
    case 31:
    case 39:
        if (annotating())
            GetAnnotationHost()->OnRButtonUp(mouseFor(flags, p));
        return;
    default:
        break;
    }
    EndOverlayItemDrag();
    if (isAnnotationMode(m_status.interactionMode) && annotating()) {
        GetAnnotationHost()->OnRButtonUp(mouseFor(flags, p));
        Redraw(1);
    }
    RequestContextMenu();
}

// The first handler that accepts the double click ends the chain; closing the polygon comes last.
void CUIInstanceBase::OnLButtonDblClk(unsigned flags, QPoint p)
{
    if (!FinishSpineChainOnDoubleClick(flags, p) && !ForwardDoubleClick(flags, p))
        ClosePolygon(flags, p);
}

bool CUIInstanceBase::FinishSpineChainOnDoubleClick(unsigned flags, QPoint p)
{
    CellAnnotationHost *host = annotating() ? GetAnnotationHost() : nullptr;
    // The value -1 stands for no active container and matches none of the tools below.
    const int tool = host ? host->GetCurrentTool() : -1;
    if (tool != 44 && tool != 45 && tool != 46 && tool != 54)
        return false;
    // The result is left aside on purpose: even when the annotation was discarded, the double
    // click is used up and must not reach the other handlers.
    FinishAnnotationOnDoubleClick(flags, p);
    return true;
}

bool CUIInstanceBase::ForwardDoubleClick(unsigned flags, QPoint p)
{
    // These are interaction modes of the cell and not tool numbers of the container; the lists
    // overlap but differ.
    static const int modes[] = {22, 31, 39, 54, 55, 56, 63, 96, 101};
    if (!annotating() || std::find(std::begin(modes), std::end(modes), m_status.interactionMode) == std::end(modes))
        return false;
    GetAnnotationHost()->OnLButtonDblClk(mouseFor(flags, p));
    Redraw(1);
    return true;
}

bool CUIInstanceBase::EndsByDoubleClick(int tool)
{
    // The same tools as the cases in FinishAnnotationOnDoubleClick. A tool added to one has to be
    // added to the other.
    static constexpr int kTools[] = {12, 21, 33, 44, 45, 46, 54, 87, 92};
    return std::find(std::begin(kTools), std::end(kTools), tool) != std::end(kTools);
}

// Decides by tool, annotation type and point count whether the current annotation is finished,
// keeps taking points or is discarded. False covers a discard, a missing host, a tool not listed,
// and a mode that ForwardDoubleClick does not accept.
bool CUIInstanceBase::FinishAnnotationOnDoubleClick(unsigned flags, QPoint p)
{
    CellAnnotationHost *host = GetAnnotationHost();
    if (!host)
        return false;
    const int tool = host->GetCurrentTool();
    const int type = host->CurrentAnnotationType();
    const int n = host->CurrentPointCount();
    const auto discard = [&] {
        host->DiscardCurrent();
        return false;
    };
    switch (tool) {
    case 12:
    case 87:
    case 92: {
        // Tool 12 goes with one annotation type, the other two tools with either of two. A
        // different type means that the current annotation is not this tool's, and it is
        // discarded.
        const bool typed = tool == 12 ? type == 9 : (type == 102 || type == 252);
        // Three points or more finish the annotation. Exactly two leave it open and count as
        // handled; fewer discard it.
        if (typed && n > 2) {
            ForwardDoubleClick(flags, p);
            return true;
        }
        if (typed && n == 2)
            return true;
        return discard();
    }
    case 21:
        if (type != 354)
            return discard();
        // The first click of the double-click opened a piece: it goes. An angle mark's five
        // points make a count's parity no sign of an open piece.
        if (host->IsCurrentSegmentOpen())
            host->RemoveLastPoint();
        return ForwardDoubleClick(flags, p);
    case 33:
        return type == 409 && n > 3 ? ForwardDoubleClick(flags, p) : discard();
    case 44: {
        if (type != 607 || n <= 4)
            return discard();
        // The lower limit of 1 keeps the modulo below from dividing by zero when the host reports
        // no group.
        const int group = std::max(1, host->CurrentGroupSize());
        // Removes the points of an unfinished group: 14 points in groups of 4 leave 2 over, so 12
        // remain.
        for (int extra = n % group; extra > 0; --extra)
            host->RemoveLastPoint();
        return ForwardDoubleClick(flags, p);
    }
    case 45: {
        // Below two segments the chain neither ends nor goes: it keeps taking points.
        const int group = std::max(1, host->CurrentGroupSize());
        if (type != 600)
            return discard();
        if (n < 5)
            return true;
        // One point too many is the double click's own first click and is removed; more means a
        // half-finished group. In groups of 4, 9 points become 8 and are finished, while 10 points
        // are discarded.
        const int over = n % group;
        if (over > 1)
            return discard();
        if (over == 1)
            host->RemoveLastPoint();
        return ForwardDoubleClick(flags, p);
    }
    case 46: {
        // A started line goes; the complete lines stay.
        const int group = std::max(1, host->CurrentGroupSize());
        // The points in complete lines must make up at least one line. With 2 points a line, 7
        // points count as 6 and one is removed; a single point counts as 0 and is discarded.
        if (type != 609 || n - n % group < group)
            return discard();
        for (int extra = n % group; extra > 0; --extra)
            host->RemoveLastPoint();
        return ForwardDoubleClick(flags, p);
    }
    case 54:
        return type == 603 && n > 0 ? ForwardDoubleClick(flags, p) : discard();
    default:
        return false;
    }
}

void CUIInstanceBase::hoverAfterViewChange(CellAnnotationHost &host)
{
    // A zoom, a pan or a new size moves the annotations under a pointer that stayed: what it
    // hovered (a handle's disc) is found again where the pointer is, or dropped when the
    // pointer is not over the cell. Drags follow the pointer themselves.
    const int tool = host.GetCurrentTool();
    // Limited to tools 0 to 3 and to a cell without a drag.
    if (tool < 0 || tool > 3 || m_status.leftDrag || m_status.rightDrag || !annotating())
        return;
    // The modes in which OnMouseMove forwards moves to the host; in the others there is no hover
    // to find again.
    const bool forwarded = m_status.interactionMode == 0 || isAnnotationMode(m_status.interactionMode);
    const QWidget *surface = Surface();
    if (forwarded && m_status.mouseLeaveTracking && surface && surface->isVisible()) {
        const QPoint p = mapFromGlobal(CursorService::instance().position());
        if (m_status.clientRect.contains(p)) {
            // Flags of 0 make this a move without buttons or keys, so the host treats it as
            // hovering.
            host.OnMouseMove(mouseFor(0, p));
            OnSetCursor(p);
            return;
        }
    }
    host.OnMouseLeave();
}

void CUIInstanceBase::OnMouseLeave()
{
    if (GetStudyOwner()) {
        // Another cell may have taken over the hover before this leave arrives, and its entry must
        // stay.
        if (g_hovered == this)
            g_hovered = nullptr;
        if (GetStudyOwner()->AreHoverButtonsShown())
            g_hoverButtons.fill(platform::Rect());
    }
    if (m_items)
        m_items->ClearHover();
    // A left drag may go on outside the cell, so the host is not told that the pointer has left
    // until a leave without one.
    if (annotating() && !m_status.leftDrag)
        GetAnnotationHost()->OnMouseLeave();
    m_status.mouseLeaveTracking = 0;
    // A button armed before the pointer left must not close the instance on a later release.
    m_status.closeButtonPressed = 0;
    m_status.closeButtonHot = 0;
    Redraw(1);
}

// Picks the cursor in a fixed order: hover buttons, overlay items, then the mode and the
// annotation container. Without a point the real pointer position is used.
void CUIInstanceBase::OnSetCursor(std::optional<QPoint> point)
{
    // The 3-D cursor's drag hides the cursor: leave it alone.
    if (const CellStudyOwner *study = GetStudyOwner();
        study && study->GetViewMode() == cellgeometry::kViewModeCrossReference && study->GetCrossPointDragState() == 1)
        return;
    // The magnifier's lens stands in for the cursor while the button is down.
    if (m_status.interactionMode == 10 && m_status.leftDrag) {
        // m_cursorId keeps its value here, so the next query still starts from the cursor that was
        // shown before the lens.
        setCursor(Qt::BlankCursor);
        return;
    }
    const QPoint p = point ? *point : mapFromGlobal(CursorService::instance().position());
    // A negative id means that nothing has claimed the cursor yet.
    int id = -1;
    if (isViewerKind() || isPrintKind()) {
        if (m_status.selected) {
            const CellStudyOwner *study = GetStudyOwner();
            if (study && study->AreHoverButtonsShown()) {
                for (int b = 1; b <= 3 && id < 0; ++b)
                    if (study->IsHoverButtonActive(b) && inHoverButton(b - 1, p))
                        id = cellcursors::kHand;
            }
            if (id < 0 && m_items) {
                bool hovered = false;
                // The loop does not stop at the first hit, because it also refreshes the hover
                // mark of each item: the one the pointer has just left must lose its mark.
                for (int i = 0; i < m_items->GetSize(); ++i) {
                    _IMAGE_TEXT_MENU_ *item = m_items->GetAt(i);
                    item->hover = item->rect.contains(p) ? 1 : 0;
                    hovered = hovered || item->hover;
                }
                if (hovered)
                    id = cellcursors::kHand;
            }
        }
    }
    if (id < 0) {
        cellcursors::Query q;
        q.mode = m_status.interactionMode;
        q.leftDown = m_status.leftDrag != 0;
        CellAnnotationHost *host = GetAnnotationHost();
        q.annotations = m_status.showAnnotations && m_instance && host;
        q.containerTool = host ? host->GetCurrentTool() : 0;
        q.selectionCursor = host ? host->SelectionCursor() : 0;
        q.rotationAngle = m_status.rotationDragAngle;
        // Passes on the cursor chosen last time, so m_cursorId must not be overwritten before the
        // query is made.
        q.current = m_cursorId;
        id = cellcursors::cursorFor(q);
    }
    m_cursorId = id;
    setCursor(cellcursors::makeCursor(id));
}
