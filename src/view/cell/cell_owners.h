#pragma once

// Qt
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
// std
#include <vector>
// Local
#include "platform/mouse_flags.h"
#include "platform/rect.h"
#include "view/cell/anno_property_data.h"

class CInstance;
class CUIInstanceBase;
class QImage;
class QWidget;
struct _INSTANCE_ATTRIBUTE_INFO_;
struct _USER_CLOCK_FACE_ATTRIBUTE_;

namespace platform {
class Graphics;
} // namespace platform

// The windows an image cell reports to, seen from the cell. The layout windows and the
// viewer frame implement them; a cell holds them without owning them and skips a call when
// the window it has does not implement the interface. All calls run on the user-interface
// thread.

// The study window that created the cell.
class CellStudyOwner
{
public:
    virtual ~CellStudyOwner() = default;
    // Layout type of the study: 20 cine, 50 full-mouth X-ray, 60 mammography matter here.
    virtual int GetViewMode() const = 0;
    // 1: a new cell starts fitted; 2: at pixel equivalence; other values: no rule.
    virtual int GetInitialFitRule() const = 0;
    virtual bool IsCinePlaying() const = 0;
    // The user's language for an English text; the text itself when there is no entry.
    virtual QString TranslateText(const QString &text) const = 0;
    // The cell is about to lose its instance: forget it as the hovered cell.
    virtual void ForgetHoveredCell(CUIInstanceBase *cell) = 0;
    // Size of the study's first cell position on screen; empty when it has none.
    virtual QSize GetFirstCellSize() const = 0;
    // The study asks selected cells to hatch their image.
    virtual bool IsSelectionHatchOn() const { return false; }
    // Hover buttons of the hovered cell: shown at all, and each of 1 (content drag),
    // 2 (backward) and 3 (forward) active.
    virtual bool AreHoverButtonsShown() const { return false; }
    virtual bool IsHoverButtonActive(int) const { return false; }
    // Starts a drag of the cell's content (hover button 1); true when it ran.
    virtual bool StartContentDrag(CUIInstanceBase *, unsigned /*flags*/) { return false; }
    virtual void ClearContentDrag() {}
    virtual void StopCinePlayback() {}
    // Gives every cell of the study the tool (a temporary mode ended).
    virtual void SelectToolForAll(const QString & /*text*/, int /*mode*/) {}

    // Kind code of the study's display (a print study carries kCellKindPrint).
    virtual unsigned GetStudyKindCode() const { return 0; }
    // Index of the cell under an OLE drag over a print study's cells; -1 none.
    virtual int GetDropTargetCellIndex() const { return -1; }

    // Cross-reference view (view mode 30). The switches: lines of every image, lines of the
    // other series' active images (also the 3-D cursor's), and the sub-mode of the view.
    virtual bool IsCrossReferenceLinesOn() const { return false; }
    virtual bool IsSecondCrossReferenceOn() const { return false; }
    virtual int GetCrossReferenceSubMode() const { return 0; }
    // The image group whose lines are shown; -1 none.
    virtual int GetCurrentSourceIndex() const { return -1; }
    // 1 while the 3-D cursor follows the mouse.
    virtual int Get3DCursorState() const { return 0; }
    // 0 idle, 1 while the user drags the 3-D cursor's handle.
    virtual int GetCrossPointDragState() const { return 0; }
    virtual void SetCrossPointDragState(int) { }
    // The 3-D cursor's point in global screen coordinates; (0,0) when unset.
    virtual QPoint GetCrossScreenPoint() const { return QPoint(); }
    virtual void SetCrossScreenPoint(QPoint) { }
    // Offset of the clicked point that a cross-point drag subtracts from the cursor.
    virtual QPoint GetClickOffset() const { return QPoint(); }
    // The series index of the cell's series window; -1 without one.
    virtual int GetSeriesIndexOfCell(const CUIInstanceBase *) const { return -1; }
    // Places the first cross point of the active cell of that series on the other series.
    virtual void PropagateCrossPoint(int /*seriesIndex*/) { }
    virtual void UpdateCrossReferenceLines(int /*seriesIndex*/) { }

    // Cine view (view mode 20): the cell's position in the study and the number of cells of
    // its series, the measured frame rate, and whether the cell's series is playing.
    virtual int GetCellIndex(const CUIInstanceBase *) const { return -1; }
    virtual int GetSeriesCellCount(const CUIInstanceBase *) const { return 0; }
    virtual double GetMeasuredFrameRate() const { return 0; }
    virtual bool IsSeriesPlaying(const CUIInstanceBase *) const { return false; }

    // Full-mouth X-ray view (view mode 50).
    virtual bool IsFullMouthScaleBarOn() const { return true; }
    virtual bool FullMouthShowsImageInfo() const { return true; }
    // Index of a position code in the layout's code list; -1 when absent.
    virtual int FullMouthIndexOfCode(int /*code*/) const { return -1; }
    virtual int FullMouthImageCount(int /*index*/) const { return 0; }
    virtual bool FullMouthLabelsShown() const { return false; }
    virtual QString FullMouthLabel(int /*index*/) const { return QString(); }
};

// The series window the cell belongs to.
class CellSeriesOwner
{
public:
    virtual ~CellSeriesOwner() = default;
    // Mouse key flags ORed with the cell's kind code: the study selects the cell.
    virtual void OnCellEvent(unsigned value, CUIInstanceBase *cell) = 0;
    // A finished drag of the given interaction mode: the study applies it to linked cells
    // (ApplyViewChangeFrom). Returns the study's answer.
    virtual int OnViewChange(unsigned code, CUIInstanceBase *cell) = 0;
    // The series window is the selected one of its study (the 3-D cursor is placed there).
    virtual bool IsSeriesSelected() const { return false; }
};

// The viewer frame at the root of the cell's window tree: the requests and notifications
// of the cell. Annotations travel by id, never by pointer: the frame resolves the id through
// the cell's instance and finds nothing when the annotation is gone.
class CellNotifySink
{
public:
    virtual ~CellNotifySink() = default;
    // Builds and shows the cell's context menu.
    virtual int OnContextMenuRequest(CUIInstanceBase *cell, unsigned kindCode) = 0;
    // 0 backward, 1 forward.
    virtual int OnNavigate(CUIInstanceBase *cell, int direction) = 0;
    // An overlay item was pressed (see OverlayItemList); 1 when the frame acted on it.
    virtual int OnOverlayItemAction(CUIInstanceBase *cell, int itemKind, int message) = 0;
    // Before the instance leaves its series; the frame removes it from its other views.
    virtual void OnInstanceClosing(CInstance *instance) = 0;
    // After the removal, with a copy of the removed instance's record (valid during the call).
    virtual void OnInstanceClosed(const _INSTANCE_ATTRIBUTE_INFO_ *record) = 0;
    // Repaint the cell now unless its left button is still down.
    virtual void OnRepaintCell(CUIInstanceBase *cell) = 0;
    // Delivered after the cell's event handler returned.
    virtual void OnAnnotationCompleted(CUIInstanceBase *cell, int annotationId) = 0;
    virtual void OnAnnotationResized(CUIInstanceBase *cell, int annotationId) = 0;
    // Delivered while the annotation still exists.
    virtual int OnAnnotationDeleted(CUIInstanceBase *cell, int annotationId) = 0;
};

// What the cell asks of the annotation container of its instance. The annotation framework
// implements it on its container; the cell reaches it through the instance's container and
// does nothing when the container does not implement it.
class CellAnnotationHost
{
public:
    virtual ~CellAnnotationHost() = default;
    // Draws every annotation; imageArea is in screen pixels, imageRect in image space.
    virtual void Draw(platform::Graphics &graphics, const platform::Rect &imageArea,
                      const platform::Rect &imageRect) = 0;
    virtual void SetDisplayRect(const platform::Rect &imageArea) = 0;
    // The part of the cell that shows the image (screen pixels), which the rectangle given to
    // Draw may pass: value labels stay inside it.
    virtual void SetShownArea(const platform::Rect &) { }
    // The boxes of what the cell writes on itself for the paint at hand (its corner lines,
    // orientation markers, scale bar and its text, key-image marks; screen pixels): value labels
    // keep off them. Part of what a kept picture of an annotation depends on, where its labels
    // looked for room.
    virtual void SetWrittenBoxes(const std::vector<QRect> &) { }
    // Where the cell would say how many values it left out (screen pixels, clear of what it
    // writes; empty: nowhere). Values keep off it once a paint has had to leave some out.
    virtual void SetHiddenNoteRoom(const QRect &) { }
    // The values the last Draw left out, there being no room for them whole and clear.
    virtual int HiddenValues() const { return 0; }
    // Whether the last Draw kept the note's room free and left values out: the cell says so there.
    // Where it left values out without, the next Draw keeps the room free: the cell paints again.
    virtual bool HiddenNoteShown() const { return false; }
    virtual void SetImageRect(const platform::Rect &imageRect) = 0;
    virtual void SetScale(float textScale) = 0;
    // The in-place text editor while a text is edited, else null.
    virtual QWidget *GetTextEditor() const = 0;
    // Commits the text being edited (an empty text deletes its annotation) and closes the editor.
    virtual void EndTextEdit() = 0;
    virtual int GetCurrentTool() const = 0;
    virtual void SetTool(int tool) = 0;
    void ResetTool() { SetTool(0); }
    virtual bool IsLocked() const = 0;
    virtual void SetLocked(bool locked) = 0;
    virtual void DeleteSelected() = 0;
    virtual void DeleteAll() = 0;
    virtual void DeleteFadedCopies() = 0;
    virtual bool HasFadedCopies() const = 0;
    // An annotation or a shutter is selected.
    virtual bool HasSelection() const { return false; }

    // Tool selection: the record new annotations copy, and the options of some tools.
    virtual _ANNO_PROPERTY_DATA_ &DefaultProperties() = 0;
    virtual void SetUseMarkBackground(int) {}
    virtual void SetSpineLabelWords(const int (&)[4]) {}
    virtual void SetTploOptions(unsigned /*plateauColor*/, unsigned /*axisColor*/, int /*circleShape*/) {}
    virtual void SetClockFaceSectors(const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> &) {}
    virtual void SetEditMode(int /*flag*/, QPoint /*reference*/) {}

    // The mouse, handed over by the cell: flags are MouseFlag values, the point is in the
    // cell's client pixels; imageArea and imageRect map it to the image.
    struct Mouse {
        unsigned flags = 0;
        QPoint point;
        platform::Rect imageArea;
        platform::Rect imageRect;
        CUIInstanceBase *cell = nullptr;
    };
    virtual void OnLButtonDown(const Mouse &) {}
    // True when the release completed an annotation.
    virtual bool OnLButtonUp(const Mouse &) { return false; }
    virtual void OnLButtonDblClk(const Mouse &) {}
    virtual void OnRButtonDown(const Mouse &) {}
    virtual bool OnRButtonUp(const Mouse &) { return false; }
    virtual void OnMouseMove(const Mouse &) {}
    // The pointer is no longer over the cell: what it hovered (with the button up) shows as not
    // hovered any more.
    virtual void OnMouseLeave() {}
    // The display buffer (the image as displayed, one pixel per image pixel, top row first), for
    // the lasso's edge tracer.
    virtual void SetDisplayBuffer(const QImage *) {}
    // Ends a text edit and deletes the annotation in progress.
    virtual void DiscardCurrent() {}
    // The figure under construction goes: the cell no longer shows the image it was begun on.
    virtual void DropFigureUnderWay() {}
    // The annotation in progress: type id (0 none), point count, points per group.
    virtual int CurrentAnnotationType() const { return 0; }
    virtual int CurrentPointCount() const { return 0; }
    virtual int CurrentGroupSize() const { return 1; }
    // The annotation in progress has a piece begun and not finished (a conjunctive line).
    virtual bool IsCurrentSegmentOpen() const { return false; }
    virtual void RemoveLastPoint() {}
    // The cursor the selection asks for while tool 2 is current: 0 the default cross hair,
    // else a cursor id of CellCursors (hand, circular arrow).
    virtual int SelectionCursor() const { return 0; }
    // How many records of the image no annotation shows (refused on reading, or of a type no
    // class reads): kept and saved back, but the user sees nothing of them. Answered once: the
    // next call answers 0 until more such records come.
    virtual int TakeUnshownRecordCount() { return 0; }
};

// Yes/no questions the cell asks the user; scripted in tests.
class CellMessageBox
{
public:
    virtual ~CellMessageBox() = default;
    virtual bool AskYesNo(QWidget *parent, const QString &text) = 0;
};
