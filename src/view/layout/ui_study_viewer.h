#pragma once

// std
#include <functional>
#include <memory>
#include <vector>
// Qt
#include <QPointF>
#include <QPointer>
// Local
#include "platform/clock.h"
#include "platform/command_target.h"
#include "platform/message.h"
#include "view/cell/cross_line_data.h"
#include "view/layout/study_viewer_commands.h"
#include "view/layout/ui_study_base.h"

class CMyMammoViewTypeListDlg;
class CMySeriesListDlg;
class CMyToolBar;
struct _USER_PARAM_;

// The study window of a viewer screen: one per opened study, made by the screen's study viewer
// manager. It shows its title and pages a whole screen at a time, makes viewer cells
// (CUIInstanceViewer) in viewer series windows (CUISeriesViewer), and in the series view
// keeps a band of its area for the series buttons and places a series per strip of the grid.
// User-interface thread only.
class CUIStudyViewer : public CUIStudyBase, public platform::CommandTarget, public platform::MessageReceiver {
    Q_OBJECT
public:
    static constexpr int kControlId = 19800;
    static constexpr int kCineTimerId = 2000;

    explicit CUIStudyViewer(QWidget *parent = nullptr);
    ~CUIStudyViewer() override;

    // The manager becomes the parent; the window's text is "UIStudyViewer".
    bool Create(QWidget *manager) override;
    CUIInstanceBase *CreateImageCell() override;
    CUISeriesBase *CreateSeriesWindow() override;
    // In the series view, a 32-pixel band at the top (vertical scrolling) or at the left of the
    // area; m_rcSidePanel holds it, empty in other views.
    void ReserveSidePanel(platform::Rect &area) override;
    // Appends the page-grid indexes of series strip `strip` (see studylayout::StripCellIndexes).
    virtual void GetStripCellIndexes(int strip, std::vector<int> &out) const;

    // --- cross-reference view (30): one cell per series, scout lines and the 3-D cursor ---
    // (ui_study_viewer_cross.cpp)
    void AssignCrossRefCells() override;
    void UpdateCrossRefPageText() override;
    void PlaceCrossRefCells() override;
    // The series under the screen point steps one image; the others follow its slice
    // position (when synchronised), then the lines and the reference point are recomputed.
    void StepCrossRefImage(bool next, QPoint point) override;
    // Every other series shows its image at the slice position of series s's current image;
    // a series without an image there keeps its own.
    void SyncSlicePosition(int series) override;
    void ClearSingleLines() override;
    void ClearAllLines() override;
    void ClearCurrentImageLines() override;
    void ResetReferencePoints() override;
    // Where the plane of source cuts the image of target, in target's stored pixel frame
    // (bottom-up); the reset line (series index -1) for images in one plane, an image without
    // orientation, or planes that do not cut both images. The series index is clamped to the
    // last series.
    virtual _CROSS_LINE_DATA_ ComputeCrossLine(int series, CInstance *source, CInstance *target);
    // The line of series s's current image on every shown cell of the other series.
    void UpdateCrossLinesFromSeries(int series) override;
    // The lines of every image (and frame) on every image of the other series.
    void ComputeAllCrossLines() override;
    // The lines of the other series' current images on the instance's cell (3-D cursor with
    // all lines on).
    virtual void AddCrossLinesToInstance(CInstance *instance);
    // The reference point of the source's cell projected into target: the pixel (stored frame,
    // top-down) where the point's nearest position in target's plane lies. (0, 0) when there
    // is none, the point falls outside the target image, or its distance is not below
    // bestDistance; otherwise bestDistance becomes the distance (millimetres).
    virtual QPointF ProjectReferencePoint(CInstance *source, CInstance *target, int series, double &bestDistance);
    // Every other series moves to its image nearest the reference point of series s's current
    // cell and shows the point there.
    virtual void SyncSeriesToReferencePoint(int series);
    // The reference point at the centre of the active series' first shown image.
    void InitReferencePoint() override;
    // Recomputes the lines of the remembered source series (cross-reference view only).
    void RefreshCrossReference();
    bool SelectInstance(unsigned flags, CUISeriesBase *series, CUIInstanceBase *cell) override;

    // --- CellStudyOwner: the cross-reference switches as the cells read them ---
    bool IsCrossReferenceLinesOn() const override;
    bool IsSecondCrossReferenceOn() const override;
    int GetCrossReferenceSubMode() const override;
    int GetCurrentSourceIndex() const override;
    int Get3DCursorState() const override;
    int GetCrossPointDragState() const override { return m_crossPointDrag; }
    void SetCrossPointDragState(int state) override { m_crossPointDrag = state; }
    QPoint GetCrossScreenPoint() const override;
    void SetCrossScreenPoint(QPoint point) override;
    void PropagateCrossPoint(int series) override { SyncSeriesToReferencePoint(series); }
    void UpdateCrossReferenceLines(int series) override;

    // --- mammography (60): a grid row per view type (ui_study_viewer_mammo.cpp) ---
    void AssignMammoCells() override;
    void UpdateMammoPageText() override;
    void PlaceMammoCells() override;
    // The wheel over a group's row pages the group; at its end the neighbouring group's first
    // (forward) or last (backward) image becomes the selection.
    void PageMammoGroupAt(bool next, QPoint point) override;
    void ShowPreviousMammoGroup(bool firstImage);
    void ShowNextMammoGroup(bool firstImage);
    int GetMammoViewIndex(const CInstance *instance) const override;
    // The view-type list pop-up of the mammography view, made on first use.
    CMyMammoViewTypeListDlg *GetMammoViewTypeList(bool create);

    // --- full-mouth X-ray (50), filters, scouts (ui_study_viewer_layout_modes.cpp) ---
    bool CalcFullMouthLayout() override;
    void AssignFullMouthCells() override;
    void UpdateFullMouthPageText() override;
    void PlaceFullMouthCells() override;
    void StepFullMouthImage(bool next, QPoint point) override;
    bool SetSeriesLayout(int rows, int columns) override;
    // The study's scout images apart from (split) or back in (merge) their series; true when
    // something changed.
    void SplitStudyImages() override { SplitStudyImagesChanged(); }
    void MergeStudyImages() override { MergeStudyImagesChanged(); }
    bool SplitStudyImagesChanged();
    bool MergeStudyImagesChanged();
    // Display filters: true when the filter is on afterwards.
    bool ToggleSelectedImagesOnly();
    bool ShowKeyImagesOnly();
    bool IsSelectedImagesOnly() const { return m_status.m_nFilterMode == 1; }
    bool IsKeyImagesOnly() const { return m_status.m_nFilterMode == 2; }
    // Full-mouth label queries of the cells.
    int FullMouthIndexOfCode(int code) const override;
    int FullMouthImageCount(int index) const override;

private:
    CInstance *currentInstanceOf(int series) const;
    CUIInstanceBase *currentCellOf(int series) const;
    CUIInstanceBase *cellAtScreenPoint(QPoint global) const;
    // The cell a paging key steps: the focused one where the page shows it, else the page's first.
    CUIInstanceBase *keyStepCell() const;
    // The next or previous page of series; with `select`, the cell it brings first in the
    // stepping direction becomes the current image. False when there is no such page.
    bool pageCrossRefSeries(bool next, bool select);
    int m_crossPointDrag = 0;
    // The reference point's sync relays out, and a relayout may move a cursor point again.
    bool m_syncingReference = false;
    QPointer<CMyMammoViewTypeListDlg> m_pViewTypeList;

public:
    // --- commands (ui_study_viewer_commands.cpp) ---
    // Toolbars and menus route here: a click or a menu pick is onCommand, a box or layout
    // pick and a right-click on a button arrive as WM_COMMAND messages (onMessage) with their
    // notification code and lParam. Commands this window does not handle itself make the study
    // the active one and go on to the frame (the nearest CommandTarget above the manager).
    bool onCommand(int id) override;
    bool updateCommand(int id, platform::CommandState &state) override;
    qintptr onMessage(const platform::Message &message) override;
    // The dispatch: id, notification code (9 a pick, 10 activation) and lParam.
    bool OnCommand(int id, int code, qintptr lParam);
    // The state the update rules read, for the command id.
    studyviewer::CommandSnapshot CommandSnapshotFor(int id) const;
    // Null hint: the top-level window; a CUIStudyViewerManager hint: the frame above it (the
    // nearest ancestor that takes commands); any other hint: none.
    virtual QWidget *GetCommandTarget(QWidget *hint) const;
    // Activates the study in its manager and sends the id to the frame; false without a frame.
    bool ForwardCommand(int id);
    // The menu of a study-toolbar element the user added (empty when the element has none).
    MenuSpec ElementMenu(int id) const;
    int GetContextButtonId() const { return m_nContextButtonId; }
    // The user's configuration the marks, lines, clock faces and presets come from (the
    // process's own when none is set).
    void SetUserConfiguration(const _USER_PARAM_ *config) { m_pUserConfig = config; }
    const _USER_PARAM_ *GetUserConfiguration() const;
    // "Show Series" and "Show View Type" open the series list and the view-type list; an opener
    // set here (a test's, say) is used instead.
    using PopupOpener = std::function<bool(CUIStudyViewer *study, QPoint globalPos)>;
    static void SetSeriesListOpener(PopupOpener opener);
    static void SetViewTypeListOpener(PopupOpener opener);

    // --- toolbars (ui_study_viewer_toolbars.cpp) ---
    bool SetLargeToolbarIcons(bool large) override;
    bool BuildViewModeToolbar(bool large) override;
    void UpdateToolbarBoxes() override;
    void UpdateToolbarTexts() override;
    void EnableToolbars(bool enable) override;
    CMyToolBar *GetStudyToolBar() const;
    CMyToolBar *GetViewModeToolBar() const;
    // Asks every button of both toolbars for its state and text now.
    void RefreshToolbars();
    void Relayout() override;
    void UpdateStatusText() override;

    // --- series and cine views, cine clock (ui_study_viewer_cine.cpp) ---
    void AssignSeriesCells() override;
    void UpdateSeriesPageText() override;
    void PlaceSeriesCells() override;
    void StepSeriesImage(bool next, QPoint point) override;
    void AssignCineCells() override;
    void UpdateCinePageText() override;
    void PlaceCineCells() override;
    void StepCineImage(bool next, QPoint point) override;
    void DrawSeriesButtons(platform::Graphics &g) override;
    // Toggles the link of the series whose button holds the point (client pixels).
    bool ToggleSeriesLink(QPoint point);
    void StartCellCines(bool start) override;
    void SetCellResumeFlags(bool value);
    void StopCinePlayback() override { StopCine(); }
    void PlayCine();
    void StopCine() override;
    void CinePreviousImage();
    void CineNextImage();
    void CineFirstImage();
    void CineLastImage();
    // 0 becomes 1, above 99 becomes 99; a running clock takes it at its next tick.
    void SetCineRate(long long rate);
    unsigned GetCineRate() const { return m_status.m_cineLayout.m_nFramesPerSecond; }
    void SetCineDirection(int direction);
    // One tick of the cine clock.
    void OnCineTick();
    bool IsCineArmed() const { return m_cineTimer != nullptr; }
    int CinePeriod() const;
    double GetMeasuredFrameRate() const override { return m_status.m_cineLayout.m_dMeasuredRate; }
    // The clock of the cine (the system's unless a test sets one; not owned).
    void SetClock(platform::Clock *clock) { m_pClock = clock; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // The title's close button closes the study once the release has been handled: closing
    // deletes this window.
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    platform::Clock &clock() const;
    double cinePeriodExact() const; // milliseconds, 1000 / rate
    void armCine();
    QString uiText(const char *text) const;
    void showMenu(const MenuSpec &menu);
    bool openPopup(const PopupOpener &opener);
    bool handleOwnCommand(int id, int code, qintptr lParam);
    bool handleRange(int id);
    bool isListedElement(int id) const;

    int m_nContextButtonId = 0;
    QPointer<CMySeriesListDlg> m_pSeriesListPopup;
    const _USER_PARAM_ *m_pUserConfig = nullptr;
    platform::Clock *m_pClock = nullptr;
    std::unique_ptr<platform::ClockTimer> m_cineTimer;
    platform::FramePacer m_cinePacer; // the due times of the ticks since Play
};
