/*
 * Runs one image cell: it plays and steps through the instance's frames, answers the cine
 * commands, draws the cell frame and label, and routes double clicks. The position in
 * m_status.frameIndex is -1 for the instance itself and 0 to count - 1 for its frame list; timers,
 * commands and toolbar state all share it along with the playback flags. PlayFrames starts the
 * pacer and a timer, and OnCineTick picks the next position with CineStep, switches the picture
 * and arms the timer again. A second timer polls until the frames are loaded and may then start
 * playback.
 */
#include "view/layout/ui_instance_viewer.h"

// std
#include <algorithm>
// Qt
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QTimerEvent>
// Local
#include "app/option_records.h"
#include "app/process_objects.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "ui/menu_spec.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "view/cell/cell_text_style.h"
#include "view/cell/geometry_math.h"
#include "view/layout/frame_rate_request.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/ui_series_viewer.h"
#include "view/layout/ui_study_viewer.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

constexpr int kMaxFrameRate = 99;

// Both ends of a range belong to it, so {14, 14} matches one tool and {23, 24} matches two.
bool isTool(int tool, std::initializer_list<std::pair<int, int>> ranges)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [tool](const auto &r) { return tool >= r.first && tool <= r.second; });
}

} // namespace

// Gives the position after frame, where -1 is the image itself. With count 3, direction 0 runs -1,
// 0, 1, 2, -1 and direction 1 runs -1, 2, 1, 0, -1. Any other direction swings back and forth, and
// ascending carries the current heading from one call to the next.
int CineStep(int frame, int count, int direction, bool &ascending)
{
    switch (direction) {
    case 0:
        ++frame;
        return frame < -1 || frame >= count ? -1 : frame;
    case 1:
        --frame;
        return frame < -1 ? count - 1 : frame;
    default:
        if (ascending) {
            if (frame + 1 <= count)
                ++frame;
            // The top end is clamped back and so held for one extra step, while -1 is not: with
            // count 3 the swing gives 1, 2, 2, 1, 0, -1, 0.
            if (frame >= count) {
                frame = count - 1;
                ascending = false;
            }
        } else {
            if (frame - 1 >= -1)
                --frame;
            if (frame <= -1)
                ascending = true;
        }
        return frame;
    }
}

bool IsCalibrationNoteTool(int mode)
{
    // Annotation tool modes are 13..104; of them, those that measure.
    return isTool(mode,
                  {{14, 14},
                   {23, 24},
                   {32, 33},
                   {44, 56},
                   {61, 62},
                   {64, 65},
                   {68, 68},
                   {70, 70},
                   {76, 76},
                   {84, 84},
                   {86, 88},
                   {90, 92}});
}

// The offsets are subtracted, so the corners end up relative to the point (dx, dy, dz): a corner
// at x = 10 with dx = 4 moves to 6.
void TranslateQuad3D(CGeometryMathQuad3D &quad, double dx, double dy, double dz)
{
    for (CGeometryMathPoint3D &corner : quad.corners) {
        corner.x -= dx;
        corner.y -= dy;
        corner.z -= dz;
    }
}

CUIInstanceViewer::CUIInstanceViewer(QWidget *parent)
    : CUIInstanceBase(parent)
{
    setObjectName(QStringLiteral("UIInstanceViewer"));
}

// Ids that match neither of the cell's own timers go on to the base class, which would otherwise
// lose its timer events.
void CUIInstanceViewer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_cineTimer.timerId())
        OnCineTick();
    else if (event->timerId() == m_loadingWatch.timerId())
        OnLoadingWatch();
    else
        CUIInstanceBase::timerEvent(event);
}

CUIInstanceViewer::~CUIInstanceViewer()
{
    m_status.playback[2] = 0;
    m_cineTimer.stop();
    m_loadingWatch.stop();
}

// The manager, found as the parent of the study window, hears of the cell's end before the base
// teardown runs, while the pointer it receives still names a whole cell.
int CUIInstanceViewer::DestroyCell()
{
    if (CUIStudyViewer *study = GetStudyViewer()) {
        if (auto *manager = qobject_cast<CUIStudyViewerManager *>(study->parentWidget()))
            manager->OnExpansiveCellGone(this);
    }
    return CUIInstanceBase::DestroyCell();
}

bool CUIInstanceViewer::Create(QWidget *studyWindow, SeriesCellWindow *seriesWindow)
{
    return CUIInstanceBase::Create(studyWindow, seriesWindow);
}

CUIStudyViewer *CUIInstanceViewer::GetStudyViewer() const
{
    return qobject_cast<CUIStudyViewer *>(GetStudyCell());
}

CUISeriesViewer *CUIInstanceViewer::GetSeriesViewer() const
{
    return dynamic_cast<CUISeriesViewer *>(GetSeriesCell());
}

// The translated text passes through the virtual FormatCellText, so a derived cell's own
// formatting reaches the menus, counters and messages built here.
QString CUIInstanceViewer::translated(const char *text) const
{
    return FormatCellText(Translate(QString::fromLatin1(text)));
}

// Counts the frame list without the image itself, so a cell has one more picture to show than this
// number. Without an instance it is 0, which makes the play and step methods return early.
int CUIInstanceViewer::frameCount() const
{
    return GetInstance() ? GetInstance()->GetFrameListCount() : 0;
}

// Whole milliseconds, with the fraction cut off: a rate of 30 gives 33. The clamp keeps the
// divisor at 1 or more, so a stored rate of 0 cannot divide by zero.
int CUIInstanceViewer::CinePeriod() const
{
    const int rate = std::clamp(int(m_status.frameRate), 1, kMaxFrameRate);
    return int(1000.0f / float(rate));
}

// Keeps the fraction that CinePeriod drops, 33.33 ms at a rate of 30. The pacer takes this value,
// since rounding each frame down would make a long run drift ahead of the chosen rate.
double CUIInstanceViewer::cinePeriodExact() const
{
    return 1000.0 / double(std::clamp(int(m_status.frameRate), 1, kMaxFrameRate));
}

// --- cine ---

bool CUIInstanceViewer::ShowFrame(int frame)
{
    CInstance *instance = GetInstance();
    if (!instance)
        return false;
    // The position is clamped, not wrapped: with 5 frames, a request for 5 shows 4 again and a
    // request for -2 shows -1. It is stored before the pixels are checked, so a caller that gets
    // false has to put the old index back, as PreviousFrame and NextFrame do.
    const int index = std::clamp(frame, -1, frameCount() - 1);
    m_status.frameIndex = index;
    CInstance *shown = index < 0 ? instance : instance->GetFrame(index);
    const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
    if (!pixels || !pixels->Loaded || !SwitchToFrame(index)) {
        RefreshCineToolBar();
        return false;
    }
    // A frame is an instance of its own, so it takes over the views of the main instance; at -1
    // both are the same object and there is nothing to hand over.
    if (shown != instance)
        shown->AdoptViews(instance);
    instance->NotifyThumbnail(1);
    RefreshCineToolBar();
    return true;
}

void CUIInstanceViewer::PlayFrames()
{
    if (locked() || playing() || frameCount() == 0)
        return;
    if (!m_status.playback[3])
        m_status.frameIndex = -1; // a single pass starts at the first frame
    // playback[2] is the running flag, set here and cleared by StopFrames. The timer gets its
    // first delay from the pacer, and later delays are worked out anew at the end of each tick.
    m_status.playback[2] = 1;
    m_cineTimer.start(m_cinePacer.start(platform::Clock::system().nowMs(), cinePeriodExact()), Qt::PreciseTimer, this);
    RefreshCineToolBar();
}

void CUIInstanceViewer::StopFrames()
{
    if (locked() || !playing())
        return;
    m_status.playback[2] = 0;
    m_cineTimer.stop();
    RefreshCineToolBar();
    AfterFrameChange();
}

void CUIInstanceViewer::OnCineTick()
{
    // Stopping first makes each timer run a single shot: no further tick can arrive during the
    // work below, and the timer is armed again only if the cine is still playing afterwards.
    m_cineTimer.stop();
    CInstance *instance = GetInstance();
    if (playing() && instance) {
        const int steps = m_cinePacer.tick(platform::Clock::system().nowMs(), cinePeriodExact());
        bool ascending = m_status.playback[1] != 0;
        // A late tick skips the frames whose time has passed; a single pass still ends on the image.
        int index = m_status.frameIndex;
        for (int step = 0; step < steps; ++step) {
            index = CineStep(index, frameCount(), m_status.playback[0], ascending);
            // A single pass must not step over its end. With 3 frames, forward from 1 and 4 steps
            // due, the loop goes to 2, then -1, and stops there; without the break it would go on
            // to 1 and start another round.
            if (!m_status.playback[3] && index == -1)
                break;
        }
        m_status.playback[1] = ascending ? 1 : 0;
        m_status.frameIndex = index;
        CInstance *shown = index < 0 ? instance : instance->GetFrame(index);
        const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
        // A picture that cannot be shown ends the cine. Index, running flag and study cine are all
        // reset before the message box opens, so nothing is still marked as playing while the user
        // reads it.
        if (!pixels || (pixels->Deferred && !pixels->Loaded)) {
            m_status.frameIndex = -1;
            m_status.playback[2] = 0;
            RefreshCineToolBar();
            if (CUIStudyViewer *study = GetStudyViewer())
                study->StopCine();
            platform::messageBox(translated("This image is not loaded yet."),
                                 platform::MB_OK | platform::MB_ICONINFORMATION, DialogParent());
            return;
        }
        // AfterFrameChange runs code of the study window, after which this cell may no longer
        // exist; the guarded pointer tells, and no member may be touched once it is null.
        const QPointer<CUIInstanceViewer> self(this);
        if (SwitchToFrame(index) && shown != instance)
            shown->AdoptViews(instance);
        AfterFrameChange();
        if (!self)
            return;
        instance->NotifyViews(1);
        RefreshCineToolBar();
        // The running state is asked again because the calls above may have stopped the cine.
        if (playing())
            m_cineTimer.start(m_cinePacer.nextDelayMs(platform::Clock::system().nowMs()), Qt::PreciseTimer, this);
    }
    // By now the image at -1 has been switched to, so a single pass comes to rest on it.
    // StopFrames also cancels the timer armed just above.
    if (!m_status.playback[3] && m_status.frameIndex == -1)
        StopFrames();
}

// Stops a running cine first, so the step counts from the picture last reached. Without a change
// of picture the old index is restored, which keeps the counter in step with what is on screen.
void CUIInstanceViewer::PreviousFrame()
{
    if (locked() || frameCount() == 0)
        return;
    StopFrames();
    const int old = m_status.frameIndex;
    if (!ShowFrame(old - 1))
        m_status.frameIndex = old;
    AfterFrameChange();
    Redraw(1);
}

void CUIInstanceViewer::NextFrame()
{
    if (locked() || frameCount() == 0)
        return;
    StopFrames();
    const int old = m_status.frameIndex;
    if (!ShowFrame(old + 1))
        m_status.frameIndex = old;
    AfterFrameChange();
    Redraw(1);
}

void CUIInstanceViewer::SetFrameRate(int framesPerSecond)
{
    if (framesPerSecond < 1)
        framesPerSecond = 1;
    if (locked() || frameCount() == 0)
        return;
    // A running cine needs no restart: each tick reads the rate again through cinePeriodExact, so
    // the new value applies from the next tick.
    m_status.frameRate = std::min(framesPerSecond, kMaxFrameRate);
    RefreshCineToolBar();
}

void CUIInstanceViewer::StartLoadingWatch()
{
    m_loadingWatch.start(1000, this);
}

// Called once a second. Until the frames are in, playbackMore[0] stays 1 and the frame counter
// shows its loading text; once they are, the cross lines are computed, the watch ends and the
// AutomaticPlay option may start the cine. Without an instance the watch simply keeps running.
void CUIInstanceViewer::OnLoadingWatch()
{
    CInstance *instance = GetInstance();
    if (!instance)
        return;
    const bool loaded = instance->AreFramesLoaded() != 0;
    m_status.playbackMore[0] = loaded ? 0 : 1;
    RefreshCineToolBar();
    if (!loaded)
        return;
    if (CUIStudyViewer *study = GetStudyViewer())
        study->ComputeAllCrossLines();
    m_loadingWatch.stop();
    const _DEFAULT_VIEW_OPTIONS_ *options = GetViewerOptions();
    if (options && options->AutomaticPlay)
        PlayFrames();
}

// Brings the study's cross lines, and on request the slice position of other series, up to date.
// Only the focused cell in view mode 30 does so; elsewhere a frame change has no effect on the
// study.
void CUIInstanceViewer::AfterFrameChange()
{
    CUIStudyViewer *study = GetStudyViewer();
    const CUISeriesViewer *series = GetSeriesViewer();
    if (!study || !series || study->GetViewMode() != 30 || study->GetFocusedCell() != this)
        return;
    const int position = series->GetDisplayStatus().m_nSeriesPosition;
    study->UpdateCrossLinesFromSeries(position);
    if (study->GetDisplayStatus().m_crossRefLayout.m_bSyncSlicePosition)
        study->SyncSlicePosition(position);
}

// --- commands ---

bool CUIInstanceViewer::onCommand(int id)
{
    switch (id) {
    case kCineStop:
        StopFrames();
        return true;
    case kCineStopAll:
    case kCinePlayAll:
        if (CUIStudyViewer *study = GetStudyViewer())
            study->StartCellCines(id == kCinePlayAll);
        return true;
    case kCinePlay:
        PlayFrames();
        return true;
    case kCinePrevious:
        PreviousFrame();
        return true;
    case kCineNext:
        NextFrame();
        return true;
    case kCineDirection: {
        MenuSpec menu;
        const char *names[] = {"Forward", "Backward", "Yoyo"};
        for (int d = 0; d < 3; ++d) {
            const bool current = m_status.playback[0] == d;
            menu.AppendItem(kCineForward + d, translated(names[d]), current, !current);
        }
        const QPoint at = CursorService::instance().position();
        GetMyContextMenuManager().ShowPopupMenu(menu, at.x(), at.y(), Surface(), true, true, true);
        return true;
    }
    // The three ids must stay consecutive and in this order, because their offset from
    // kCineForward is stored as the direction CineStep reads: 0 forward, 1 backward, 2 yoyo.
    case kCineForward:
    case kCineBackward:
    case kCineYoyo:
        m_status.playback[0] = id - kCineForward;
        RefreshCineToolBar();
        return true;
    case kCineRate:
        if (OpenFrameRatePopup(this, m_cineBar.data()))
            return true;
        // The study's notify window is asked only when the popup could not be opened on the
        // toolbar.
        if (LayoutFrameSink *sink = GetStudyViewer() ? GetStudyViewer()->GetNotifyWnd() : nullptr)
            sink->OnFrameRateRequest(this);
        return true;
    default:
        return false;
    }
}

bool CUIInstanceViewer::updateCommand(int id, platform::CommandState &state)
{
    if (id < kCineStop || id > kCineRate)
        return false;
    switch (id) {
    case kCineStop:
        state.checked = !playing();
        break;
    case kCinePlay:
        state.checked = playing();
        break;
    case kCineFrameCounter: {
        const CInstance *instance = GetInstance();
        if (!GetStudyViewer() || !instance)
            break;
        const int count = frameCount();
        if (m_status.playbackMore[0]) {
            QString text = studylayout::FillNumbers(translated("%d of %d loading"),
                                                    {instance->CountLoadedFrames() + 1, count + 1});
            // The dots grow by one with each update of the toolbar, from none to four, and then
            // start again at none.
            int &dots = m_status.playbackMore[1];
            if (dots > 4)
                dots = 0;
            for (int i = 0; i < dots; ++i)
                text += QStringLiteral(" .");
            ++dots;
            state.setText(text);
        } else {
            // The index is shifted by 2 because -1 is the first picture: with 9 frames the image
            // itself reads 1/10 and the last frame, index 8, reads 10/10. A leading asterisk marks
            // an instance whose frames are not complete.
            QString text
                = QStringLiteral("%1/%2 %3").arg(m_status.frameIndex + 2).arg(count + 1).arg(translated("frame"));
            if (!instance->AreFramesComplete())
                text.prepend(QLatin1Char('*'));
            state.setText(text);
        }
        break;
    }
    case kCineDirection: {
        const char *names[] = {"Forward", "Backward", "Yoyo"};
        state.setText(translated(names[std::clamp(int(m_status.playback[0]), 0, 2)]));
        break;
    }
    case kCineForward:
    case kCineBackward:
    case kCineYoyo:
        state.checked = m_status.playback[0] == id - kCineForward;
        break;
    case kCineRate:
        state.enabled = true;
        state.setText(QStringLiteral("%1 fps").arg(m_status.frameRate));
        break;
    default:
        break;
    }
    if (id == kCineStop || id == kCinePlay || id == kCinePrevious || id == kCineNext) {
        const CUIStudyViewer *study = GetStudyViewer();
        // While the study's own cine runs, the cell's controls rest.
        if (study && study->GetViewMode() == 20 && study->IsCinePlaying()) {
            state.checked = false;
            state.enabled = false;
        } else {
            state.enabled = true;
        }
    }
    return true;
}

// --- drawing ---

void CUIInstanceViewer::DrawCellFrame(platform::Graphics &g)
{
    CUIStudyViewer *study = GetStudyViewer();
    if (!study)
        return;
    const CUIStudyDisplayStatus &st = study->GetDisplayStatus();
    const int mode = st.m_nViewMode;
    const int series = study->GetSeriesIndexOfCell(this);
    const int tool = m_status.interactionMode;
    if (mode == 20 && st.m_cineLayout.m_bPlaying && st.m_cineLayout.GetMarked(series)) {
        // A cell of a playing series shows no tool while the study's cine runs.
        m_status.interactionMode = 0;
        // The tool is set to 0 just for this call, since the base reads it from m_status, and must
        // be put back before returning or the user's tool would be lost.
        CUIInstanceBase::DrawCellFrame(g);
        m_status.interactionMode = tool;
        return;
    }
    // Marks a cell of a linked series while no tool is active, bright yellow when selected and
    // dark yellow otherwise. The series index is checked against both ends, because a cell outside
    // any series gives a negative one and the list may be shorter than the series count.
    if (mode == 10 && series >= 0 && tool == 0 && st.m_seriesLayout.m_pLinked.size() > size_t(series)
        && st.m_seriesLayout.m_pLinked[size_t(series)]) {
        platform::Pen pen;
        pen.color = m_status.selected ? QColor(255, 255, 0) : QColor(64, 64, 0);
        pen.width = float(m_status.outlineWidth);
        const platform::Rect &r = m_status.contentRect;
        const QPolygon frame({QPoint(r.left + 1, r.top + 1), QPoint(r.width(), r.top), QPoint(r.width(), r.height()),
                              QPoint(r.left + 1, r.height()), QPoint(r.left + 1, r.top)});
        g.gdiPolyline(pen.color, int(pen.width), frame);
    }
    CUIInstanceBase::DrawCellFrame(g);
}

void CUIInstanceViewer::DrawLabelText(platform::Graphics &g, const QString &text)
{
    if (!isViewerKind() || text.isEmpty())
        return;
    QRectF area = m_status.imageArea.toQRect();
    area.adjust(2, 2, -2, -2);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    QString family = GetTextFontNameForKind(GetStyleRecord(), m_status.kindCode);
    if (family.isEmpty())
        family = QStringLiteral("Sans Serif");
    // The size follows the shorter side of the inset area: 400 by 300 becomes 396 by 296, so the
    // font size is 0.15 * 296 = 44.4.
    const platform::Font font = platform::Font::of(family, float(0.15 * std::min(area.width(), area.height())), true);
    platform::StringFormat format = platform::StringFormat::typographic();
    format.trimming = platform::StringTrimming::EllipsisCharacter;
    format.measureTrailingSpaces = true;
    format.alignment = platform::StringAlignment::Center;
    format.lineAlignment = platform::StringAlignment::Near;
    const QRectF box = g.measureString(text, font, area, format).bounds;
    g.setTextRenderingHint(platform::TextRenderingHint::AntiAlias);
    g.drawString(text, font, platform::Brush::solid(GetStyleTextColor(GetStyleRecord(), m_status.kindCode)), box,
                 format);
}

// Gives 2 for left, 1 for right and 0 when the side is unknown or the study is not in view mode
// 60.
int CUIInstanceViewer::GetMammoSide() const
{
    const CUIStudyViewer *study = GetStudyViewer();
    const CInstance *instance = GetInstance();
    if (!study || !instance || study->GetViewMode() != 60)
        return 0;
    const QString &side = instance->GetAttributeInfo()->imageLaterality;
    return side == QLatin1String("L") ? 2 : side == QLatin1String("R") ? 1 : 0;
}

// --- mouse ---

void CUIInstanceViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event); // what a window does with a double click it does not handle
        return;
    }
    OnViewerDoubleClick(MouseKeyFlags(event->buttons(), event->modifiers()), event->position().toPoint());
}

void CUIInstanceViewer::OnViewerDoubleClick(unsigned flags, QPoint point)
{
    // An annotation, a polygon or a measurement finishing takes the double click first. The
    // other tools that end by it apply their rules before the annotation sees it (an open
    // piece's point goes, too few points drop the annotation and leave the double click to the
    // cell).
    const CellAnnotationHost *host = GetAnnotationHost();
    // The tool decides which of the two handlers below runs, never both. The chain stops at the
    // first one that takes the click, and the cell then does nothing more with it.
    const bool finishing = host && EndsByDoubleClick(host->GetCurrentTool());
    if (FinishSpineChainOnDoubleClick(flags, point)
        || (finishing ? FinishAnnotationOnDoubleClick(flags, point) : ForwardDoubleClick(flags, point))
        || ClosePolygon(flags, point))
        return;
    CInstance *instance = GetInstance();
    CUIStudyViewer *study = GetStudyViewer();
    if (instance && instance->GetAttributeInfo()->IsNonImageObject()) {
        if (LayoutFrameSink *sink = study ? study->GetNotifyWnd() : nullptr)
            sink->OnOpenNonImageObject(this);
        return;
    }
    SaveCursorPosition(Surface());
    const QPointer<CUIInstanceViewer> self(this);
    if (study) {
        const _DEFAULT_VIEW_OPTIONS_ *options = study->GetViewOptions();
        // Option 0, also assumed when there are no options, toggles the single-cell layout; any
        // other value opens the expansive window through the manager, if there is one.
        const int option = options ? options->MouseEventLeftButtonDoubleClick : 0;
        if (option != 0) {
            if (auto *manager = qobject_cast<CUIStudyViewerManager *>(study->parentWidget()))
                manager->ShowExpansiveWindow(this);
        } else {
            study->OnToggleSingleCell();
        }
    }
    // Either branch above can rebuild the layout and destroy this cell, so its annotation host may
    // be asked for only while the cell still lives.
    if (!self)
        return;
    if (CellAnnotationHost *host = GetAnnotationHost()) {
        // With one of these tools, the annotation in progress is dropped once the double click has
        // acted on the window.
        if (isTool(host->GetCurrentTool(),
                   {{7, 7}, {15, 20}, {22, 29}, {34, 39}, {47, 52}, {54, 54}, {58, 59}, {67, 73}, {78, 87}}))
            host->DiscardCurrent();
    }
}
