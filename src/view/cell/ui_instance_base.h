#pragma once

// Qt
#include <QCursor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QWidget>
// std
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
// Local
#include "model/image_cell_window.h"
#include "model/image_pixel_info.h"
#include "platform/graphics.h"
#include "view/cell/cell_owners.h"
#include "view/cell/ui_instance_display_status.h"

namespace cellgeometry {
struct FitResult;
}
namespace celltext {
struct Line;
}
namespace overlay {
struct ScaleBarInput;
}

class CInstance;
class CellSurface;
class QGestureEvent;
class OverlayItemList;
struct _ANNO_DEFAULT_DATA_;
struct _IMAGE_TEXT_MENU_;
struct _USER_CLOCK_FACE_DATA_;
class CellAnnotationHost;
class CellMessageBox;
class CellNotifySink;
class CellSeriesOwner;
class CellStudyOwner;
struct _IMAGE_INTERPOLATION_SET_;
struct _STYLE_INFO_;
struct _DEFAULT_VIEW_OPTIONS_;
struct IMAGE_TEXT;

namespace platform {
class Graphics;
} // namespace platform

// The window that shows one image: one instance, a single image or one frame.
//
// The cell keeps a display buffer, the image as shown: 8 bits per sample, one sample through
// a 256-entry colour table or three samples R, G, B, rows 4-byte aligned, rendered from the
// pixel data through the window. Painting stretches the visible part of it (the image rect)
// onto the image area of a back buffer the size of the cell, draws the overlay layers on top
// through platform::Graphics, and shows the back buffer. Tools that read painted pixels read
// the back buffer (GetFrameImage).
//
// The view state lives in the display status (GetDisplayStatus). Operations return 1 for
// success and 0 for a refusal, as their callers in the model and the layout windows expect.
// User-interface thread only; the display-buffer lock guards the buffer and its geometry
// against the paint path.
//
// A cell is a window on the screen only while it is on its page: a series of thousands of
// images keeps a cell per image but a window (CellSurface) only for the cells it shows. The
// window calls its owners make (geometry, visibility, repaint, mapping, cursor) answer alike
// with or without one; the cell takes a window when it is shown with a size and lets it go
// when it is hidden or emptied. Painting, sizes, the mouse and gestures reach the cell from
// its window; a mouse event sent to the cell itself is handled as if it came through one.
//
// The operations are split over several source files by concern: window and painting
// (ui_instance_base.cpp), the window on the screen (..._window.cpp), view state (..._view_state.cpp), owner links and requests
// (..._notify.cpp), image operations (..._operations.cpp), mouse (..._mouse.cpp), tools,
// corner values and regions (..._tools.cpp) and touch gestures (..._gestures.cpp).
class CUIInstanceBase : public QObject, public ImageCellWindow
{
    Q_OBJECT
public:
    explicit CUIInstanceBase(QWidget *parent = nullptr);
    ~CUIInstanceBase() override;

    // --- window ---
    // studyWindow becomes the parent; it and the series window are used when they implement
    // CellStudyOwner and CellSeriesOwner. True when the cell is ready.
    virtual bool Create(QWidget *studyWindow, SeriesCellWindow *seriesWindow);
    // The nearest ancestor that implements CellNotifySink (the viewer frame), else null.
    CellNotifySink *GetNotifyWnd() const;
    QString GetCellText(const QString &text) const { return FormatCellText(text); }
    virtual QString FormatCellText(const QString &text) const;
    virtual bool SetFrameToolBar(int flag);
    virtual bool DestroyFrameToolBar() { return true; }
    // Places the frame toolbar's strip at the bottom of the cell and takes it from the content
    // rectangle; this cell has none, so the strip stays empty.
    virtual void LayoutFrameToolBar() { m_status.toolbarStripRect.setEmpty(); }
    virtual bool OnCellCreated() { return true; }
    // Run by the series window once a multi-frame instance is attached; nothing here.
    virtual void AfterCreate() {}
    void LockDisplayBuffer() { m_lock.lock(); }
    void UnlockDisplayBuffer() { m_lock.unlock(); }

    // --- the window on the screen (ui_instance_base_window.cpp) ---
    // The cell's window while it is shown with a size; null otherwise.
    QWidget *Surface() const;
    // The study window the cell is placed in (its parent until Create names one).
    QWidget *parentWidget() const;
    // What dialogs and menus of the cell open over: its window, else its study window.
    QWidget *DialogParent() const;
    QWidget *window() const;
    // Geometry in the parent's coordinates; a new cell is 100 x 30 at (0, 0), as a new child
    // window is.
    QRect geometry() const { return m_rect; }
    QRect rect() const { return QRect(QPoint(0, 0), m_rect.size()); }
    QSize size() const { return m_rect.size(); }
    int width() const { return m_rect.width(); }
    int height() const { return m_rect.height(); }
    QPoint pos() const { return m_rect.topLeft(); }
    void setGeometry(const QRect &rect);
    void setGeometry(int x, int y, int w, int h) { setGeometry(QRect(x, y, w, h)); }
    void move(QPoint to) { setGeometry(QRect(to, m_rect.size())); }
    void resize(QSize size) { setGeometry(QRect(m_rect.topLeft(), size)); }
    void resize(int w, int h) { resize(QSize(w, h)); }
    // Shown by its owner (the study window places it); visible when its parent is as well.
    bool isHidden() const { return !m_shown; }
    bool isVisible() const;
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    // Repaints go to the window; a cell without one has nothing on the screen to repaint.
    void update();
    void update(const QRect &rect);
    void repaint();
    void setUpdatesEnabled(bool enable);
    bool updatesEnabled() const { return m_updatesEnabled; }
    QPoint mapToGlobal(QPoint point) const;
    QPointF mapToGlobal(QPointF point) const;
    QPoint mapFromGlobal(QPoint point) const;
    QPointF mapFromGlobal(QPointF point) const;
    // From this cell to ancestor (a window the cell's parent lives in), and back.
    QPoint mapTo(const QWidget *ancestor, QPoint point) const;
    QPoint mapFrom(const QWidget *ancestor, QPoint point) const;
    void setCursor(const QCursor &cursor);
    void unsetCursor();
    QCursor cursor() const { return m_cursor; }
    bool underMouse() const;
    void setFocus();
    // The window takes the keyboard focus this way (none unless set).
    void setFocusPolicy(Qt::FocusPolicy policy);
    // The cell as its window shows it (painted here when it has none).
    QPixmap grab();
    // Handles a mouse, leave or gesture event as its window would deliver it.
    bool DeliverEvent(QEvent *event);
    // Called by CellSurface.
    void OnSurfaceEvent(QEvent *event);

    // --- layout ---
    virtual int RecalcLayout();
    // -10 for an invalid geometry (nothing changes), else CalcImageRect's result.
    virtual int LayoutCell(_IMAGE_PIXEL_INFO_ geometry);
    virtual int CalcImageRect(_IMAGE_PIXEL_INFO_ geometry);
    // The pan of a drag or gesture that moved by delta client pixels: the image follows it.
    void PanBy(QPoint delta);
    virtual void CalcZoomPercent(_IMAGE_PIXEL_INFO_ geometry);
    virtual void CalcTextScale();
    // Caption-button size of the close button.
    static QSize CloseButtonSize() { return QSize(16, 14); }
    platform::Rect CloseButtonRect() const { return m_closeButtonRect; }
    bool IsCloseButtonHidden() const { return m_closeButtonHidden; }

    // --- display buffer and painting ---
    // Refreshes the palette ramp and repaints: 0 at once, otherwise later.
    void Redraw(int flag) override;
    // Paints the whole cell into target (the size of the cell): 0 without an instance.
    virtual int Paint(QImage &target);
    // The layers Paint draws over the image, in its order, on any surface (a test records them).
    void PaintLayers(platform::Graphics &layers);
    virtual int AllocDisplayBuffer();
    virtual void FreeDisplayBuffer();
    // Renders the buffer again; 0 when the render failed (the last good buffer stays).
    virtual int RefreshDisplayBuffer(int reallocate);
    // Draws the image into dest (client pixels) from imageRect (image space), only inside area
    // when one is given (dest may reach past the shown area by part of an image pixel): 0
    // without a buffer.
    virtual int RenderImage(QImage &target, const platform::Rect &dest, const platform::Rect &imageRect,
                            int interpolate, const platform::Rect *area = nullptr);
    // The image as the status shows it: imageRect on imageScreenRect, inside the image area.
    int RenderShownImage(QImage &target, int interpolate);
    int UpdateWindowPalette();
    // Last painted cell, overlays included.
    const QImage &GetFrameImage() const { return m_frame; }
    // Each handler is called once, from the first paint of any cell that showed image pixels on
    // the screen after it was added (the start-up measurement ends the program there; the
    // program lets the covered windows paint from there).
    static void AddFirstImagePaintedHandler(std::function<void()> handler);
    // True when the last render of the display buffer failed (the buffer kept its last image).
    bool LastRenderFailed() const { return m_renderFailed; }

    // Layers, in paint order (ui_instance_base_overlays.cpp, ..._lines.cpp, ..._texts.cpp).
    // They only draw: the state they read is set by the mouse, the view-state operations and
    // the study. Colours and fonts follow the cell's kind through the style record.
    virtual void DrawObjectNotice(platform::Graphics &g);
    virtual void DrawSelectionHatch(platform::Graphics &g);
    // 0 for a magnifier factor of 0, else 1 (also when the lens is not shown).
    virtual int DrawMagnifier(platform::Graphics &g);
    // Centre crosses of the active cell; Paint does not call them. 1.
    virtual int DrawCenterCross(platform::Graphics &g);
    virtual int DrawCenterCrossGdiPlus(platform::Graphics &g);
    virtual int DrawRotationIndicator(platform::Graphics &g);
    virtual void DrawSelectionBand(platform::Graphics &g);
    virtual void DrawRegionShape(platform::Graphics &g);
    // The outline of a selected cell and the close button.
    virtual void DrawCellFrame(platform::Graphics &g);
    virtual void DrawCalibrationNote(platform::Graphics &g);
    // "3 values hidden": how many values the annotations' last pass left out for want of room,
    // where that pass kept the room for it (HiddenNoteRoom).
    virtual void DrawHiddenValuesNote(platform::Graphics &g);
    virtual void DrawDropInsertMark(platform::Graphics &g);
    virtual void DrawHoverButtons(platform::Graphics &g);
    virtual void DrawFullMouthMark(platform::Graphics &g);
    // The label of a full-mouth position; the viewer cell draws it, this class does not.
    virtual void DrawPositionLabel(platform::Graphics &, const QString & /*label*/) { }
    virtual void DrawScaleBarLayer(platform::Graphics &g);
    // One pass of the scale bar; writes the scale-bar box.
    virtual void DrawScaleBar(platform::Graphics &g, int onImage, int shift, const QColor &colour);
    virtual void DrawCrossReferenceLine(platform::Graphics &g);
    virtual void DrawCrossReferenceLines(platform::Graphics &g);
    virtual void DrawOtherCrossReferenceLines(platform::Graphics &g);
    virtual void DrawControlCursorMarks(platform::Graphics &g);
    virtual void DrawMatchedCursorMarks(platform::Graphics &g);
    // The live values (window centre and width, zoom) and then the four corners.
    virtual void DrawValueTexts(platform::Graphics &g);
    // One corner's lines at position code 0..5 (left top, left bottom, right top, right
    // bottom, top centre, bottom centre), live values filled in.
    virtual void DrawImageTexts(platform::Graphics &g, int onScreen, const std::vector<IMAGE_TEXT> *texts, int code);
    // The key and copied image marks of codes 2 and 4; the bottom they reach (0 for others).
    virtual int DrawKeyImageMark(platform::Graphics &g, int onScreen, int code);
    virtual void DrawOrientationLabels(platform::Graphics &g, int onScreen);
    // Text at (x, y) in the overlay font and alignment with a dark outline two pixels wide; over the
    // rectangle of a hovered overlay item filled with the marker colour.
    virtual void DrawShadowText(platform::Graphics &g, int x, int y, const QColor &text, const QColor &outline,
                                const QString &s, const _IMAGE_TEXT_MENU_ *item = nullptr);
    // Lays out what the cell writes on itself for the paint at hand: the corner lines among the
    // fixed marks (orientation markers, scale bar and its text, key-image marks, close button),
    // each corner's lines left out by their reading order where they do not fit
    // (cell_text_layout.h). Paint calls it before the annotations draw, which keep their values
    // off every box it returns (client pixels); the text layers then draw what it placed.
    const std::vector<QRect> &LayoutCellTexts(platform::Graphics &g);
    // The boxes of the last layout.
    std::vector<QRect> WrittenBoxes() const;
    // The room where the cell says how many values it left out: a line as long as the longest
    // such note, in the image area clear of `written`, as near its bottom middle as there is
    // room; empty where none is.
    QRect HiddenNoteRoom(platform::Graphics &g, const std::vector<QRect> &written) const;
    // One corner's lines (DrawImageTexts) at slot 0..3, drawn from a picture kept of them while
    // they, their places and the pixels under them stay the same: a drag repaints the cell at
    // every mouse move, and the shaping of the corner texts was much of each repaint.
    void DrawCornerTexts(platform::Graphics &g, int slot, const std::vector<IMAGE_TEXT> *texts, int code);
    virtual void DrawHistogram(platform::Graphics &g, int left, int top, int right, int bottom);
    // The font and the text anchor (platform::TextAlignFlag) the text layers draw with;
    // Paint sets the overlay font of the kind.
    void SetOverlayFont(const platform::Font &font) { m_font = font; }
    const platform::Font &OverlayFont() const { return m_font; }
    void SetTextAlign(unsigned align) { m_textAlign = align; }
    // Mammography side of the image: 1 right, 2 left, 0 otherwise (the viewer cell answers).
    virtual int GetMammoSide() const { return 0; }

    // --- view state ---
    virtual void NotifyCellEvent(unsigned value);
    virtual int PropagateViewChange(unsigned code);
    // code: 1-7 window, 8 zoom, 9 pan, 12 free rotation, 105 tool reset. Always 1.
    virtual int ApplyViewChangeFrom(int code, CUIInstanceBase *source);
    int SetWindowLevel(const _IMAGE_PIXEL_INFO_ &geometry) override;
    int SetZoom(double zoom) override;
    int SetPan(int x, int y) override;
    int ResetGeometry(const _IMAGE_PIXEL_INFO_ &geometry) override;
    int SetInvert(const _IMAGE_PIXEL_INFO_ &geometry) override;
    int ResetZoomPan() override;
    int SetOrientation(const _IMAGE_PIXEL_INFO_ &geometry) override;
    virtual int SetRotationAngle(const _IMAGE_PIXEL_INFO_ &geometry);
    int ClearFilters() override;
    int AddFilter(int type) override;
    virtual int ZoomIn(int fine);
    virtual int ZoomOut(int fine);
    // Runs work with the owner windows on this thread; its result, and its exception, are the caller's.
    bool InvokeCellCallback(const std::function<bool(QWidget *study, SeriesCellWindow *series)> &callback);
    virtual int DestroyCell();
    // 1 when the instance is shown; 0 (the cell unchanged) for a null instance, an invalid
    // pixel descriptor, no memory or a failed first render.
    virtual int AttachInstance(CInstance *instance);
    CInstance *GetInstance() const { return m_instance; }
    // Forgets the instance (its series is removing it): the cell shows nothing afterwards.
    void DetachInstance();
    CInstance *GetDisplayedInstance() const;
    // The frame instance a viewer cell shows instead of its instance; null: the instance.
    void SetAlternateInstance(CInstance *instance) { m_alternate = instance; }
    CUIInstanceDisplayStatus &GetDisplayStatus() { return m_status; }
    const CUIInstanceDisplayStatus &GetDisplayStatus() const { return m_status; }
    _IMAGE_PIXEL_INFO_ *GetImageGeometry() { return &m_geometry; }
    // The display buffer, every row of it windowed.
    const uint8_t *GetDisplayBuffer() const;
    const QImage &GetDisplayImage() const;
    int SetImageGeometry(const _IMAGE_PIXEL_INFO_ *geometry);
    int ForwardSelectionFlags(int selected, int lastSelected);
    // The colour table of a one-sample display buffer.
    const QList<QRgb> &GetColorTable() const { return m_colorTable; }
    int GetStudyLayoutType() const;
    // 256 entries of R, G, B: becomes the instance's colour map and the buffer's colour table.
    virtual void ApplyColorPalette(const unsigned char *table);
    int SetStyleRecord(const _STYLE_INFO_ *style);
    const _STYLE_INFO_ *GetStyleRecord() const { return m_style; }
    int SetInterpolationSettings(const _IMAGE_INTERPOLATION_SET_ *settings);
    const _IMAGE_INTERPOLATION_SET_ *GetInterpolationSettings() const { return m_interpolation; }
    virtual void UpdateInterpolation();
    int SetMessageBox(CellMessageBox *box);

    // --- owner links and requests ---
    virtual int RequestContextMenu();
    virtual int RequestNavigation(int direction);
    virtual void CloseInstance();
    virtual void DestroySelf();
    virtual void RefreshView(int flag) { Redraw(flag); }
    // Paints the image, annotations and value layers into target with the cell's own rects.
    virtual bool PaintTo(QImage &target);
    QWidget *GetStudyCell() const { return m_studyWindow; }
    CellStudyOwner *GetStudyOwner() const;
    CellSeriesOwner *GetSeriesOwner() const;
    CellAnnotationHost *GetAnnotationHost() const;
    virtual void SetSelectionFlags(int selected, int lastSelected);
    // The annotation container reports by id; completed and resized reach the frame after
    // the current event, deleted at once. 0 without a notify window.
    int OnAnnotationCompleted(int annotationId);
    int OnAnnotationResized(int annotationId);
    int OnAnnotationDeleted(int annotationId);

    // --- frame playback (ui_instance_base_playback.cpp); the viewer cell overrides the hooks ---
    virtual bool ShowFrame(int /*frame*/) { return true; }
    virtual void StopPlayback() {}
    virtual void StartPlayback() { }
    virtual void ShowPreviousFrame() { }
    virtual void ShowNextFrame() { }
    virtual void SetFrameRate(int /*framesPerSecond*/) { }
    virtual void StartRateTimer() { }
    virtual void UpdateCrossReference() { }
    // Shows frame `frame` of the instance (-1: the instance itself) in this cell with the
    // cell's window, zoom and orientation; its corner texts come with it. 0, and nothing
    // changes, for a frame outside the list or one that cannot be rendered.
    int SwitchToFrame(int frame);
    // The playback rate of a frame rate read from the image: below 1 the viewer's default
    // (when there are options); always within 1..99.
    static int PlaybackRate(int framesPerSecond, const _DEFAULT_VIEW_OPTIONS_ *options);
    int SetViewerOptions(const _DEFAULT_VIEW_OPTIONS_ *options);
    const _DEFAULT_VIEW_OPTIONS_ *GetViewerOptions() const { return m_viewerOptions; }

    // --- image operations ---
    // Codes 1..30 of the frames' image commands; see the implementation for the table.
    virtual int ApplyImageOperation(int code);

    // --- mouse (flags: MouseFlag values, the point in client pixels) ---
    void OnLButtonDown(unsigned flags, QPoint point);
    void OnLButtonUp(unsigned flags, QPoint point);
    void OnLButtonDblClk(unsigned flags, QPoint point);
    void OnRButtonDown(unsigned flags, QPoint point);
    void OnRButtonUp(unsigned flags, QPoint point);
    void OnMouseMove(unsigned flags, QPoint point);
    void OnMouseLeave();
    // Chooses and sets the cursor for the point under the mouse (the cell's own coordinates; a
    // mouse handler passes its event's point, anything else lets the window system say) and the
    // mode.
    void OnSetCursor(std::optional<QPoint> point = std::nullopt);
    int CurrentCursorId() const { return m_cursorId; }
    virtual bool ForwardDoubleClick(unsigned flags, QPoint point);
    virtual bool FinishAnnotationOnDoubleClick(unsigned flags, QPoint point);
    // The spine chains (tools 44, 45, 46, 54) end through FinishAnnotationOnDoubleClick, so that
    // a started vertebra or line goes before the chain ends; false for other tools.
    bool FinishSpineChainOnDoubleClick(unsigned flags, QPoint point);
    // The tools whose annotation a double-click finishes by the rules of
    // FinishAnnotationOnDoubleClick (which forward it themselves or drop the annotation).
    static bool EndsByDoubleClick(int tool);
    // The key that turns a left drag into a temporary pan (the window manager may take Alt):
    // Alt unless set otherwise. Process-wide.
    static void SetTemporaryPanModifier(Qt::KeyboardModifiers modifier);
    // The same from the setting's text ("Alt", "Ctrl", "Shift", "Meta", any case); an unknown
    // text keeps Alt. False when the text was not understood.
    static bool SetTemporaryPanModifier(const QString &keyName);
    static Qt::KeyboardModifiers TemporaryPanModifier();
    // The cell the mouse last moved over, or null.
    static CUIInstanceBase *HoveredCell();
    // The three hover buttons (content drag, backward, forward), placed by their drawing.
    static void SetHoverButtonRect(int button, const platform::Rect &rect);

    // --- touch gestures (the framework's gesture events arrive here) ---
    // begin: the first call of a gesture, with the start distance as delta. Returns 1.
    int OnGestureZoom(QPoint centre, double distanceDelta, bool begin);
    int OnGesturePan(QPoint from, QPoint to, bool begin, bool end);
    // Turns the image a quarter at the end: clockwise for a negative angle.
    int OnGestureRotate(double angle, bool end);
    int OnGestureTwoFingerTap();
    int OnGesturePressAndTap(QPoint point, bool begin, bool end);

    // --- tools ---
    // The interaction mode of the lasso fragment.
    static constexpr int kLassoMode = 98;
    // code 0..104 becomes the interaction mode; annotation codes prepare the container.
    // 0 without an instance or for another code.
    virtual int SelectTool(int code, const QString &text);
    virtual int ResetToSelectMode();
    int SetAnnotationDefaults(const _ANNO_DEFAULT_DATA_ *defaults);
    int SetUserItems(const _USER_CLOCK_FACE_DATA_ *items);

    // --- clickable corner values ---
    // The tags of a corner's texts (0..3) of the instance: the pseudo tags among them make items.
    virtual std::vector<int> CornerTextTags(int corner) const;
    virtual void RebuildOverlayItems();
    void AddOverlayItems(const std::vector<int> &tags, int corner);
    _IMAGE_TEXT_MENU_ *FindOverlayItem(int tag, int corner, int index);
    OverlayItemList *GetOverlayItems() const { return m_items.get(); }
    virtual bool HitTestOverlayItems(int message, QPoint point);
    virtual bool WarpCursorToMonitor(int message, QPoint point);
    virtual bool SyncOverlayItemDrag(int message, QPoint point);
    virtual void EndOverlayItemDrag();
    virtual bool RequestOverlayItemAction(_IMAGE_TEXT_MENU_ *item);

    // --- cross-reference lines and the 3-D cursor (ui_instance_base_cross.cpp) ---
    // Points are in the display frame (image-rect coordinates, bottom-up) unless said.
    void SetCrossPoint(int x, int y);       // client pixels
    void SetSecondCrossPoint(int x, int y); // client pixels
    // 16 x 16 around the point on screen; empty while the point is (0,0).
    QRectF GetCrossMarkerRect() const;
    QRectF GetCrossPointRect() const;
    QRectF GetSecondCrossPointRect() const;
    // Fits again at the fixed zoom scale of the displayed image, when it has one.
    void ReapplyZoomScale();
    CUIInstanceBase *ResetCrossLine();
    void ClearCrossLines() { m_status.crossLines.clear(); }
    void ClearSecondCrossLines() { m_status.otherCrossLines.clear(); }
    void ResetCrossPoint() { m_status.firstCrossPoint = QPoint(); }
    void ResetSecondCrossPoint() { m_status.secondCrossPoint = QPoint(); }
    // Takes a global screen point as the first cross point and has the study propagate it;
    // only in the cross-reference view with the cell's series selected.
    virtual void SetCrossPointFromScreen(int x, int y);
    // A point of the image rect becomes the second cross point.
    virtual void SetSecondCrossPointFromImage(float x, float y);
    // The first cross point in the image frame as stored; unchanged without a displayed image.
    virtual QPoint GetCrossPointInImageFrame() const;
    virtual void CrossLineToImageFrame();
    virtual void CrossPointToImageFrame();
    virtual void SecondCrossPointToImageFrame();
    // One orientation op (0 mirror, 1 flip, 2 turn right, 3 turn left) in the display frame.
    virtual QPoint TransformPoint(int x, int y, int op) const;
    virtual QPointF TransformPointF(QPointF p, int op) const;
    virtual void TransformCrossLine(_CROSS_LINE_DATA_ *line, int op) const;
    virtual void TransformCrossPoint(int op);
    virtual void TransformSecondCrossPoint(int op);
    virtual void SecondCrossLinesToDisplayFrame();
    virtual void CrossLineToDisplayFrame();
    virtual void CrossLinesToDisplayFrame();
    virtual void CrossPointToDisplayFrame();
    virtual void SecondCrossPointToDisplayFrame();
    // Moves the 3-D cursor by a mouse delta; false outside the cross-reference view.
    virtual bool MoveCrossPoint(int dx, int dy);
    virtual bool RemoveLastPolygonPoint();
    // The study's cursor point changed: a cell without a marker whose image area holds the
    // point takes it over; a cell with one whose area lost it forgets it. Paint only draws.
    void SyncCrossPointWithStudy();

    // --- region window ---
    virtual bool AddPolygonPoint(QPoint point);
    virtual bool ClosePolygon(unsigned flags, QPoint point);
    // Sets the window to the lowest and highest stored value inside the region points.
    virtual bool ApplyRegionWindow();

    // --- ImageCellWindow ---
    bool IsLive() const override { return !m_closing; }
    bool IsThumbnail() const override { return isCellKind(m_status.kindCode, kCellKindThumbnail); }
    int SetSelectionState(int selected, int focused) override;
    void SelectInstance(int selected, int focused) override { ForwardSelectionFlags(selected, focused); }
    bool IsSelected() const override { return m_status.selected != 0; }
    QSize ImageAreaSize() const override { return m_status.imageArea.size(); }
    void OnImageResetStart() override;
    void OnImageResetLayers() override {}
    void RemapPanForOrientation(unsigned int op) override;
    void RemapReferencePointsForOrientation(unsigned int op) override;
    void OnImageChanged() override { Redraw(1); }
    void SetRedraw(bool on) override { setUpdatesEnabled(on); }
    SeriesCellWindow *GetSeriesCell() const override { return m_seriesWindow; }
    void SetSeriesCell(SeriesCellWindow *cell) override;

protected:
    // Writes a fit into the status (the zoom; the image rect, its screen rectangle and the
    // scales only for a geometry with pixels and an image area) and returns its code.
    int applyFit(const cellgeometry::FitResult &fit, const _IMAGE_PIXEL_INFO_ &geometry);
    // The window's events, as a window's own handlers would have them.
    virtual void paintEvent(QPaintEvent *event);
    virtual void resizeEvent(QResizeEvent *event);
    virtual void mousePressEvent(QMouseEvent *event);
    virtual void mouseReleaseEvent(QMouseEvent *event);
    virtual void mouseDoubleClickEvent(QMouseEvent *event);
    virtual void mouseMoveEvent(QMouseEvent *event);
    virtual void leaveEvent(QEvent *event);
    virtual void gestureEvent(QGestureEvent *event);
    bool event(QEvent *event) override;
    // The cell has just taken a window (shown, at the cell's geometry), or is about to let go of
    // it (still shown): children the cell puts into its window (a toolbar) come and go here.
    virtual void OnSurfaceTaken() { }
    virtual void OnSurfaceReleased() { }

    // Window/level drag: start, one move, end.
    void beginWindowDrag();
    void stepWindowDrag(unsigned flags, QPoint delta);
    void endWindowDrag();
    bool closeButtonUsable() const;
    bool inCloseButton(QPoint point) const;
    bool annotating() const;
    CellAnnotationHost::Mouse mouseFor(unsigned flags, QPoint point);
    // After the image moved under the pointer (LayoutCell changed the mapping).
    void hoverAfterViewChange(CellAnnotationHost &host);

    // Renders the displayed instance into the display buffer through the display window.
    // On failure the buffer keeps its last image and LastRenderFailed() answers true.
    int renderDisplayed();
    // The image's filters over a buffer just rendered from it (viewer and print cells only).
    void applyFilters(const CInstance *shown, QImage &buffer) const;
    // Hands a change to the instance and every frame instance of a viewer cell, with this
    // cell as their image view (rule of the view-state operations).
    void propagate(const std::function<void(CInstance *)> &change);
    bool isViewerKind() const { return isCellKind(m_status.kindCode, kCellKindViewer); }
    bool isPrintKind() const { return isCellKind(m_status.kindCode, kCellKindPrint); }
    // A buffer about to be rendered whole is left as it comes: blanking megabytes first only
    // to write them again is the costliest step of showing a large image.
    bool allocBuffer(QImage &buffer, const _IMAGE_PIXEL_INFO_ &geometry, bool blank = true) const;
    void layoutClient();
    // Orientation state and display size the cross points and lines are turned with.
    unsigned displayedOrientation() const;
    bool crossPointDragActive() const;
    platform::Rect screenImageArea() const; // the image area in global coordinates
    // The three live texts of the corners.
    void formatValueTexts();
    // Says in a notice, after the paint, how many records of the image painted no annotation
    // shows; once per image (CellAnnotationHost::TakeUnshownRecordCount).
    void tellUnshownRecords(CellAnnotationHost &host);

    // A large image is windowed as it is shown: at its attachment only its first row, then the
    // rows a paint shows, the rest when something reads the whole buffer. The rows not windowed
    // yet, with the render that leaves them (its window, whatever a drag shows through the palette
    // meanwhile) and the pixels it reads; none while every row is windowed.
    struct UnwindowedRows {
        std::vector<bool> rows;
        size_t count = 0;
        const CInstance *instance = nullptr;
        int slot = 0;
        float low = 0, high = 0;
        _IMAGE_PIXEL_INFO_ destination;
        _IMAGE_PIXEL_INFO_ source;
        const uint8_t *samples = nullptr;
    };
    // Windows the rows of `rows` (ascending) not windowed yet; windowAllRows, all of them.
    void windowRows(const std::vector<int> &rows) const;
    void windowAllRows() const;

    CUIInstanceDisplayStatus m_status;
    _IMAGE_PIXEL_INFO_ m_geometry;
    mutable QImage m_buffer; // the display buffer, its rows windowed as they are shown
    mutable UnwindowedRows m_unwindowed;
    QList<QRgb> m_colorTable;
    QImage m_frame;  // the painted cell
    CInstance *m_instance = nullptr;
    CInstance *m_alternate = nullptr;
    QPointer<QWidget> m_studyWindow;
    SeriesCellWindow *m_seriesWindow = nullptr;
    const _STYLE_INFO_ *m_style = nullptr;
    const _IMAGE_INTERPOLATION_SET_ *m_interpolation = nullptr;
    CellMessageBox *m_messageBox = nullptr;
    std::recursive_mutex m_lock;
    platform::Rect m_closeButtonRect;
    bool m_closeButtonHidden = true;
    bool m_renderFailed = false;
    bool m_closing = false;
    std::unique_ptr<OverlayItemList> m_items;
    const _ANNO_DEFAULT_DATA_ *m_annoDefaults = nullptr;
    const _USER_CLOCK_FACE_DATA_ *m_userItems = nullptr;
    int m_cursorId = 0;
    const _DEFAULT_VIEW_OPTIONS_ *m_viewerOptions = nullptr;
    platform::Font m_font;
    unsigned m_textAlign = 0;
    // A shadow text as DrawShadowText draws it, and its drawing.
    struct ShadowText;
    void paintShadowText(platform::Graphics &g, const ShadowText &text);
    // While set, DrawShadowText takes its texts down here instead of drawing them.
    std::vector<ShadowText> *m_takenTexts = nullptr;
    struct TextPlacement;
    std::unique_ptr<TextPlacement> m_textPlacement; // made at the first layout
    // The values the annotations' pass of the paint at hand left out, and where it kept the
    // room for saying so (none: the note is not drawn).
    int m_hiddenValues = 0;
    QRect m_hiddenNoteRoom;
    // The room made among the corner lines for that note where they left none (lines of the
    // lower ranks give way to it, as to a marker), the image area it was made for, and how many
    // of the lines that go last the cell showed without it. An area with no room made is one
    // where none could be.
    QRect m_noteRoomMade;
    QRect m_noteRoomArea;
    int m_noteRoomFirmLines = 0;
    // Whether the room made holds for the paint at hand.
    bool noteRoomMadeHolds() const;
    // After an annotations' pass that left `hidden` values out with `noteRoom` to say so: makes
    // the room among the lines where there was none, gives it up where the values need it no
    // more.
    void settleNoteRoom(platform::Graphics &g, int hidden, const QRect &noteRoom);
    struct ImageMark;
    // The key and copied image marks of a position code with the bottom they reach (0 for codes
    // without marks).
    std::vector<ImageMark> keyImageMarks(platform::Graphics &g, int onScreen, int code, int *bottom);
    // A corner line with its live value filled in; empty where the value is missing. `histogram`
    // is set for the histogram's entry, which has no text.
    QString cornerLine(const IMAGE_TEXT &item, bool *histogram = nullptr) const;
    // A corner line as the layout of the cell's texts weighs it: its size, rank and attribute.
    celltext::Line cornerLayoutLine(platform::Graphics &g, const IMAGE_TEXT &item) const;
    // The size of a text in the overlay font, measured once while the font stays.
    QSize cornerTextExtent(const platform::Graphics &g, const QString &text) const;
    // What the key-image marks reaching down to markBottom take above a top corner's lines.
    static int markHeightOf(int markBottom, const platform::Rect &textArea);
    // The orientation labels as DrawOrientationLabels draws them: text, top-left and size; the
    // right one beside the scale bar's box when that is not empty.
    struct Marker {
        QString text;
        QPoint at;
        QSize extent;
    };
    std::array<Marker, 4> orientationMarkers(platform::Graphics &g, int onScreen, const platform::Rect &barBox) const;
    // The input of the scale bar for a pass, or none when the shown image has no spacing.
    std::optional<overlay::ScaleBarInput> scaleBarInput(int onImage, int shift);
    // The smoothed visible part of the display buffer from the last paint, drawn again while the
    // buffer and the view are the same: a drag repaints the cell at every mouse move over an
    // image that does not change. Let go with the window and the buffer.
    struct Smoothed {
        qint64 bufferKey = 0; // QImage::cacheKey: changes with every write to the buffer
        QSize area;
        platform::Rect imageRect;
        platform::Rect imageScreenRect; // relative to the area
        int mode = 0;
        platform::Rect output;
        platform::Rect blit;
        std::vector<uint8_t> bits;
    };
    Smoothed m_smoothed;
    // Value range of the pixel data a window drag last ran on (see stepWindowDrag).
    const void *m_dragRangeOf = nullptr;
    bool m_hasDragRange = false;
    double m_dragRange[2] = {0, 0};
    bool m_pressAndTap = false; // a press-and-tap gesture holds the right button
    double m_pinchTotal = 1.0;

private:
    friend class CellSurface;
    // Takes or lets go of the window as the cell's visibility and size say.
    void syncSurface();
    // Makes the series window the cell's owner when it lives in the cell's study window, else
    // the study window: Qt walks a window's children on every paint and hit test, and a study
    // window holding thousands of cells would have them all walked.
    void adoptOwner();
    void releaseSurface();
    // Lets go of the back buffer, for the next cell shown in the same window (CellSurface::KeepFrame).
    void letGoOfFrame();

    CellSurface *m_surface = nullptr;
    // No size until a layout places the cell: a cell is shown as it is made, and with a new
    // window's 100 x 30 it took a window at its study window's corner and painted a small
    // picture over the first cell there until a layout came.
    QRect m_rect;
    QSize m_sizeSeen {-1, -1}; // the size the last resize event gave the cell
    QCursor m_cursor;
    bool m_shown = false;
    bool m_updatesEnabled = true;
    bool m_hasCursor = false;
    Qt::FocusPolicy m_focusPolicy = Qt::NoFocus;
};
