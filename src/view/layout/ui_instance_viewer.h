#pragma once

// Qt
#include <QPointer>
#include <QBasicTimer>
// Local
#include "platform/clock.h"
#include "platform/command_target.h"
#include "platform/message.h"
#include "ui/toolbar/my_tool_bar.h"
#include "view/cell/ui_instance_base.h"

class CUISeriesViewer;
class CUIStudyViewer;
struct CGeometryMathQuad3D;

// Commands of a viewer cell's cine toolbar (the toolbar itself routes to the cell).
enum CineCommand : int {
    kCineStop = 20120,
    kCineStopAll = 20121, // long press on Stop: every cell of the study stops
    kCinePlay = 20130,
    kCinePlayAll = 20131, // long press on Play: every cell of the study plays
    kCinePrevious = 20140,
    kCineNext = 20150,
    kCineFrameCounter = 20170,
    kCineDirection = 20190, // opens the direction menu
    kCineForward = 20191,
    kCineBackward = 20192,
    kCineYoyo = 20193,
    kCineRate = 20199,
};

// The cine step of a multi-frame image with count further frames (frame -1 is the image
// itself): direction 0 forward and 1 backward wrap around; 2 (yoyo) runs up and down, showing
// the last frame twice at its turn, and flips ascending at each end.
int CineStep(int frame, int count, int direction, bool &ascending);

// The annotation tools whose images show the calibration note (the measuring ones).
bool IsCalibrationNoteTool(int mode);
// Moves the four corners by (-dx, -dy, -dz).
void TranslateQuad3D(CGeometryMathQuad3D &quad, double dx, double dy, double dz);

// The image cell of a study viewer. On top of the base cell it plays a multi-frame image: its
// own cine clock (a single-shot timer armed after each frame is drawn for the next frame's due
// time, counted from Play: a slow frame neither queues ticks nor slows the film, the frames
// it made late are dropped), forward, backward and yoyo, once or in a
// loop; a one-second watch that reports when every frame has arrived (then, with "AutomaticPlay",
// it starts); the commands and texts of its cine toolbar; the frame of a linked series in the
// series view; the label of a full-mouth position; and the double click (annotation first, a
// non-image object opens, else the single-cell toggle or the manager's enlarged view).
//
// Frames are -1 (the image itself) to the frame list's count - 1. Rates are 1..99 frames a
// second. Cine words live in the display status: playback = {direction, ascending, playing,
// resume and loop}, playbackMore = {loading, loading dots}; thumbnailFlag locks the cine.
// User-interface thread only.
class CUIInstanceViewer : public CUIInstanceBase, public platform::CommandTarget, public platform::MessageReceiver {
    Q_OBJECT
public:
    static constexpr int kControlId = 20110;

    explicit CUIInstanceViewer(QWidget *parent = nullptr);
    ~CUIInstanceViewer() override;

    bool Create(QWidget *studyWindow, SeriesCellWindow *seriesWindow) override;
    CUIStudyViewer *GetStudyViewer() const;
    CUISeriesViewer *GetSeriesViewer() const;

    // --- cine ---
    // Shows a frame (clamped to the list): false, nothing drawn, when its pixels are not loaded.
    bool ShowFrame(int frame) override;
    void StopPlayback() override { StopFrames(); }
    void StartPlayback() override { PlayFrames(); }
    void ShowPreviousFrame() override { PreviousFrame(); }
    void ShowNextFrame() override { NextFrame(); }
    // 0 becomes 1, above 99 becomes 99.
    void SetFrameRate(int framesPerSecond) override;
    void UpdateCrossReference() override { AfterFrameChange(); }
    void AfterCreate() override { StartLoadingWatch(); }
    // The screen's real-size window lets the cell go first (its changes written back while the
    // image still lives).
    int DestroyCell() override;
    void PlayFrames();
    void StopFrames();
    void PreviousFrame();
    void NextFrame();
    void StartLoadingWatch();
    // One tick of the cine clock and of the loading watch (the timers call them).
    void OnCineTick();
    void OnLoadingWatch();
    bool IsCineArmed() const { return m_cineTimer.isActive(); }
    bool IsLoadingWatchRunning() const { return m_loadingWatch.isActive(); }
    int CinePeriod() const; // milliseconds, 1000 / rate truncated

    // --- commands of the cine toolbar ---
    bool onCommand(int id) override;
    bool updateCommand(int id, platform::CommandState &state) override;

    // --- the cine toolbar (ui_instance_viewer_toolbar.cpp) ---
    // Builds the toolbar of a multi-frame image in a study viewer (flag: large icons); false
    // when the cell may have none. An existing toolbar stays. The toolbar lives in the cell's
    // window: a cell off its page gets it, built again from the cell's state, when shown.
    bool SetFrameToolBar(int flag) override;
    bool DestroyFrameToolBar() override;
    CMyToolBar *GetCineToolBar() const { return m_cineBar.data(); }
    // Every button's state and text now.
    void RefreshCineToolBar();
    // A click on the toolbar selects the cell (WM_LBUTTONUP notice).
    qintptr onMessage(const platform::Message &message) override;

    // --- drawing and mouse ---
    void DrawCellFrame(platform::Graphics &g) override;
    void DrawPositionLabel(platform::Graphics &g, const QString &label) override { DrawLabelText(g, label); }
    // The text centred at the top of the image area in the style's bold font, 0.15 of the
    // area's smaller side high (viewer kind only).
    virtual void DrawLabelText(platform::Graphics &g, const QString &text);
    int GetMammoSide() const override;
    // The left double click (flags: MouseFlag bits).
    void OnViewerDoubleClick(unsigned flags, QPoint point);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void LayoutFrameToolBar() override;
    void OnSurfaceTaken() override;
    void OnSurfaceReleased() override;

private:
    bool locked() const { return m_status.thumbnailFlag != 0; }
    bool playing() const { return m_status.playback[2] != 0; }
    double cinePeriodExact() const; // milliseconds, 1000 / rate
    int frameCount() const; // further frames of the instance
    // The cross-reference hooks after a frame change (cross-reference view, focused cell only).
    void AfterFrameChange();
    QString translated(const char *text) const;
    void buildCineBar();

    // Plain timers with no object of their own: a series holds thousands of these cells.
    QBasicTimer m_cineTimer; // one shot: each tick stops it and arms it again
    platform::FramePacer m_cinePacer; // the due times of the frames since Play
    QBasicTimer m_loadingWatch; // every second
    QPointer<CMyToolBar> m_cineBar;
    bool m_cineBarWanted = false; // SetFrameToolBar took: the cell has a toolbar while on its page
};
