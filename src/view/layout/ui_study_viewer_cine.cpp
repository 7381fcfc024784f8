/*
 * Lays out and steps the series view and the cine view, and runs the clock that plays the cine. In
 * both views an assign step gathers the cells and sizes the per-series arrays, a page text step
 * clamps the page, and a place step puts cells on the grid from those values. Stepping an image
 * changes a series' position and asks for a relayout. Playback is a chain of single ticks:
 * PlayCine arms the first, and each tick arms its successor after the relayout, until StopCine
 * clears the playing flag.
 */
#include "view/layout/ui_study_viewer.h"

// std
#include <algorithm>
// Qt
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
// Local
#include "model/instance.h"
#include "model/series.h"
#include "model/study.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "view/cell/cell_surface.h"
#include "view/cell/cell_text_style.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/ui_instance_viewer.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_viewer_manager.h"

using namespace studyviewer;

namespace {

// An index outside the array reads as 0, which PlayCine takes as a last position of 0, that is, a
// series with a single image.
int32_t at(const std::vector<int32_t> &values, int index)
{
    return index >= 0 && index < int(values.size()) ? values[size_t(index)] : 0;
}

// One selected cell is enough to mark its series, and the marks decide which series the cine clock
// and the cine image buttons move.
bool seriesHasSelection(const CUISeriesBase *window)
{
    for (int j = 0; j < window->GetCellCount(); ++j) {
        const CUIInstanceBase *cell = window->GetCellAt(j);
        if (cell && cell->GetDisplayStatus().selected)
            return true;
    }
    return false;
}

bool seriesHasMultiFrame(const CUISeriesBase *window)
{
    for (int j = 0; j < window->GetCellCount(); ++j) {
        const CUIInstanceBase *cell = window->GetCellAt(j);
        if (cell && cell->GetInstance() && cell->GetInstance()->IsMultiFrame())
            return true;
    }
    return false;
}

// The link button of a series strip: a square of the band's thickness at the band, level
// with the strip, 2 pixels in from every side.
platform::Rect seriesButtonRect(const platform::Rect &band, const platform::Rect &strip, bool verticalScroll)
{
    const int t = verticalScroll ? band.height() : band.width();
    platform::Rect r;
    // With vertical scrolling the button sits in the band just above its strip, centred across it.
    // For a band 32 high and a strip from 0 to 200 with top 32, left is 84, the square is (84, 0)
    // to (116, 32), and after the deflation (86, 2) to (114, 30).
    if (verticalScroll) {
        const int left = strip.left + (strip.width() - t) / 2;
        r = platform::Rect(left, strip.top - t, left + t, strip.top);
    } else {
        const int top = strip.top + (strip.height() - t) / 2;
        r = platform::Rect(band.left, top, band.left + t, top + t);
    }
    r.deflate(2, 2);
    return r;
}

bool inButton(const platform::Rect &button, QPoint point)
{
    // The edges below count as inside, so an empty rectangle would still hold its own corner
    // point; it has to be turned away first.
    if (button.isEmpty())
        return false;
    return point.x() >= button.left && point.x() <= button.right && point.y() >= button.top
        && point.y() <= button.bottom;
}

} // namespace

CUIStudyViewer::~CUIStudyViewer()
{
    // The timer's callback uses this object, so playback ends here, before the members it reads
    // are destroyed.
    m_status.m_cineLayout.m_bPlaying = 0;
    m_cineTimer.reset();
}

platform::Clock &CUIStudyViewer::clock() const
{
    return m_pClock ? *m_pClock : platform::Clock::system();
}

// --- series view ---

void CUIStudyViewer::AssignSeriesCells()
{
    _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ &sl = m_status.m_seriesLayout;
    sl.m_nFallbackSeries = -1;
    const int count = BeginCellLayout();
    // The arrays are indexed by series number, so they must have one entry per series before the
    // loops below write to them.
    if (sl.m_nCount != count)
        sl.Allocate(count);
    for (int i = 0; i < count; ++i) {
        CUISeriesBase *window = m_seriesCells[size_t(i)];
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            if (cell->GetDisplayStatus().excluded == 0)
                m_layoutCells.push_back(cell);
            else
                HideImageCell(cell);
        }
    }
    const int rows = std::max<int>(1, sl.m_nRows);
    const int columns = std::max<int>(1, sl.m_nColumns);
    // A strip is a column when scrolling vertically and a row otherwise. Columns repeat on each
    // monitor, so 2 columns on 2 monitors make 4 strips, while 3 rows stay 3 strips on however
    // many monitors.
    const int strips = sl.m_bVerticalScroll ? columns * std::max(1, GetMonitorCount()) : rows;
    int strip = 0;
    for (int j = 0; j < sl.m_nCount; ++j) {
        platform::Rect &rect = sl.m_pStripRect[size_t(j)];
        rect.setEmpty();
        // Hidden series and those before the first shown one use up no strip. With first series 1,
        // series 2 hidden and two rows, series 1 gets strip 0 and series 3 gets strip 1; the
        // others keep an empty rectangle, which stepping and drawing take as not shown.
        if (sl.IsHidden(j) || j < sl.m_nFirstSeries || strip >= strips)
            continue;
        std::vector<int> indexes;
        GetStripCellIndexes(strip++, indexes);
        bool first = true;
        for (int index : indexes) {
            if (index < 0 || index >= int(m_cellRects.size()))
                continue;
            const platform::Rect &cell = m_cellRects[size_t(index)];
            // The strip's rectangle is the union of its cells. The first cell is copied, not
            // united, because the emptied rectangle is no valid start for the minimum and maximum.
            if (first) {
                rect = cell;
                first = false;
            } else {
                rect = platform::Rect(std::min(rect.left, cell.left), std::min(rect.top, cell.top),
                                      std::max(rect.right, cell.right), std::max(rect.bottom, cell.bottom));
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        const CUISeriesBase *window = m_seriesCells[size_t(i)];
        sl.m_pImageCount[size_t(i)] = window->GetCellCount();
        sl.m_pMarked[size_t(i)] = seriesHasSelection(window) ? 1 : 0;
        m_status.m_nTotalImages += window->GetCellCount();
        // A series without a strip gets an empty button, so it is neither drawn nor hit by the
        // mouse.
        sl.m_pStripRect2[size_t(i)] = sl.m_pStripRect[size_t(i)].isEmpty()
            ? platform::Rect()
            : seriesButtonRect(m_status.m_rcSidePanel, sl.m_pStripRect[size_t(i)], sl.m_bVerticalScroll != 0);
    }
}

void CUIStudyViewer::UpdateSeriesPageText()
{
    _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ &sl = m_status.m_seriesLayout;
    int largest = 0;
    for (int i = 0; i < sl.m_nCount && i < int(m_seriesCells.size()); ++i) {
        const int cells = m_seriesCells[size_t(i)]->GetCellCount();
        // An empty series has last position -1 and position 0. The upper bound of the clamp is
        // held at 0 for it, since std::clamp needs a range that is not reversed.
        sl.m_pLastPosition[size_t(i)] = cells - 1;
        sl.m_pPosition[size_t(i)] = std::clamp(sl.m_pPosition[size_t(i)], 0, std::max(0, cells - 1));
        largest = std::max(largest, cells);
    }
    // The series with the most images sets the number of pages; shorter series do not reduce it.
    sl.m_nLastPage = SeriesLastPage(largest, sl.m_nRows, sl.m_nColumns, sl.m_bVerticalScroll != 0);
    sl.m_nPage = std::clamp(sl.m_nPage, 0, sl.m_nLastPage);
    m_status.m_strPageText
        = studylayout::FillNumbers(FormatCellText(QStringLiteral("%d of %d")), {sl.m_nPage + 1, sl.m_nLastPage + 1});
}

void CUIStudyViewer::PlaceSeriesCells()
{
    _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ &sl = m_status.m_seriesLayout;
    m_status.m_nSelectedCount = 0;
    m_status.m_nPlacedCount = 0;
    ResetAllImageCells();
    m_selectedCells.clear();
    const int rows = std::max<int>(1, sl.m_nRows);
    const int columns = std::max<int>(1, sl.m_nColumns);
    const int strips = sl.m_bVerticalScroll ? columns * std::max(1, GetMonitorCount()) : rows;
    int strip = 0;
    // This walk must give out strips by the same rule as AssignSeriesCells. Otherwise images would
    // land outside the strip rectangle by which the wheel and the link button find their series.
    for (int j = 0; j < sl.m_nCount && j < int(m_seriesCells.size()) && strip < strips; ++j) {
        if (sl.IsHidden(j) || j < sl.m_nFirstSeries)
            continue;
        std::vector<int> indexes;
        GetStripCellIndexes(strip++, indexes);
        const CUISeriesBase *window = m_seriesCells[size_t(j)];
        for (size_t k = 0; k < indexes.size(); ++k) {
            const int index = indexes[k];
            // Slot k of the strip shows the image k places after the series' position: at position
            // 3 a strip of four slots shows images 3 to 6. A slot with no live cell for it is left
            // without an image.
            CUIInstanceBase *cell = window->GetCellAt(sl.m_pPosition[size_t(j)] + int(k));
            if (!cell || !cell->IsLive() || index < 0 || index >= int(m_cellRects.size()))
                continue;
            placeCell(cell, m_cellRects[size_t(index)], true);
            if (cell->GetDisplayStatus().selected) {
                ++m_status.m_nSelectedCount;
                m_selectedCells.push_back(cell);
            }
            ++m_status.m_nPlacedCount;
        }
    }
}

void CUIStudyViewer::StepSeriesImage(bool next, QPoint point)
{
    _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ &sl = m_status.m_seriesLayout;
    // The point (-1, -1) stands for a key press and stays unmapped, as mapping it to client pixels
    // could put it inside some strip.
    const QPoint local = point == QPoint(-1, -1) ? point : mapFromGlobal(point);
    const bool allLinked = !sl.m_pLinked.empty()
        && std::all_of(sl.m_pLinked.begin(), sl.m_pLinked.end(), [](int32_t v) { return v != 0; });
    // A key names no point: with no series linked the keys would move nothing at all, so the
    // series of the focused image takes the step the wheel over it would.
    int focused = -1;
    const bool anyLinked
        = std::any_of(sl.m_pLinked.begin(), sl.m_pLinked.end(), [](int32_t v) { return v != 0; });
    if (point == QPoint(-1, -1) && !anyLinked) {
        // When the focused cell belongs to none of the series, focused stays -1 and matches no
        // index below, so the key moves nothing.
        const auto it = std::find(m_seriesCells.begin(), m_seriesCells.end(), GetFocusedSeriesCell());
        if (it != m_seriesCells.end())
            focused = int(it - m_seriesCells.begin());
    }
    bool stepped = false;
    for (int i = 0; i < sl.m_nCount; ++i) {
        const platform::Rect &strip = sl.m_pStripRect[size_t(i)];
        if (sl.IsHidden(i) || strip.isEmpty())
            continue;
        // The series under the pointer moves even when it is not linked, and the linked ones move
        // along with it wherever the pointer is.
        if (!(sl.m_pLinked[size_t(i)] || allLinked || strip.contains(local) || i == focused))
            continue;
        int32_t &position = sl.m_pPosition[size_t(i)];
        // Each series stops at its own end while the others go on, so linked series can shift
        // against each other. With last positions 4 and 9 and both at 4, a step forward leaves the
        // first at 4 and takes the second to 5; a step back then gives 3 and 4.
        if (next && position + 1 <= sl.m_pLastPosition[size_t(i)]) {
            ++position;
            stepped = true;
        } else if (!next && position - 1 >= 0) {
            --position;
            stepped = true;
        }
    }
    if (stepped)
        Relayout();
}

bool CUIStudyViewer::ToggleSeriesLink(QPoint point)
{
    _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ &sl = m_status.m_seriesLayout;
    // The button rectangles are filled by the series layout and may remain from it in another
    // view, where a click must not toggle a link.
    if (m_status.m_nViewMode != 10)
        return false;
    for (int i = 0; i < sl.m_nCount && i < int(sl.m_pStripRect2.size()); ++i) {
        if (inButton(sl.m_pStripRect2[size_t(i)], point)) {
            sl.m_pLinked[size_t(i)] = sl.m_pLinked[size_t(i)] ? 0 : 1;
            RefreshAllCells();
            update();
            RefreshToolbars();
            return true;
        }
    }
    return false;
}

void CUIStudyViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && ToggleSeriesLink(event->position().toPoint())) {
        // While this flag is set DrawSeriesButtons leaves out the hover frame; the release handler
        // clears it.
        m_status.m_bLButtonDown = 1;
        event->accept();
        return;
    }
    CUIStudyBase::mousePressEvent(event);
}

void CUIStudyViewer::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // Closing takes a press and a release both on the close button. In every other case the base
    // class handles the release.
    if (event->button() != Qt::LeftButton || !m_status.m_bShowCloseButton || !m_closePressed
        || !m_closeRect.contains(point)) {
        m_status.m_bLButtonDown = 0;
        CUIStudyBase::mouseReleaseEvent(event);
        return;
    }
    m_closePressed = false;
    m_status.m_bLButtonDown = 0;
    event->accept();
    // Selecting can run code that destroys this window, so the guard is made beforehand and tested
    // before any member is used again.
    const QPointer<CUIStudyViewer> self(this);
    SelectInstance(m_status.kindCode, nullptr, nullptr);
    if (!self)
        return;
    // The queued call runs from the event loop after this handler has returned. Qt drops it if the
    // window, its context object, is gone by then.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->GetStudy())
                return;
            if (auto *manager = qobject_cast<CUIStudyViewerManager *>(self->parentWidget())) {
                // The manager closes its active study with the frame's notices.
                self->ActivateStudy();
                // CloseActiveStudy acts on whichever study is active, so it is called only once
                // the activation is seen to have taken effect; otherwise another study would be
                // closed.
                if (manager->GetActiveStudy() == self)
                    manager->CloseActiveStudy();
                return;
            }
            self->GetStudy()->RemoveSeries(nullptr, 1);
        },
        Qt::QueuedConnection);
}

void CUIStudyViewer::DrawSeriesButtons(platform::Graphics &g)
{
    const _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ &sl = m_status.m_seriesLayout;
    // The band is empty outside the series view, so nothing is drawn there.
    if (m_status.m_rcSidePanel.isEmpty())
        return;
    const QColor style = GetStyleSelectedColor(m_pStyleInfo, m_status.kindCode);
    const QColor linkedFill(style.red(), style.green(), style.blue(), 128);
    const QColor freeFill(32, 32, 32, 128);
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    for (int i = 0; i < sl.m_nCount && i < int(sl.m_pStripRect2.size()); ++i) {
        const platform::Rect &r = sl.m_pStripRect2[size_t(i)];
        if (sl.IsHidden(i) || r.isEmpty())
            continue;
        const bool linked = sl.m_pLinked[size_t(i)] != 0;
        const QRectF box = r.toQRect();
        g.fillRectangle(platform::Brush::solid(linked ? linkedFill : freeFill), box);
        // A chain link: two rings, joined when the series is linked.
        const QColor ink = linked ? QColor(255, 255, 255) : QColor(150, 150, 150);
        const qreal w = box.width() * 0.8;
        const QRectF glyph(box.center().x() - w / 2, box.center().y() - w / 4, w, w / 2);
        // Each ring is 0.55 of the glyph's width, so without a gap the two overlap by a tenth of
        // it. In a box 28 wide the glyph is 22.4 and the overlap 2.24; an unlinked series moves
        // each ring 2.69 outwards, which leaves about 3.1 between them.
        const qreal gap = linked ? 0 : w * 0.12;
        g.drawEllipse(platform::Pen::of(ink, 2), QRectF(glyph.left() - gap, glyph.top(), glyph.width() * 0.55, glyph.height()));
        g.drawEllipse(platform::Pen::of(ink, 2),
                      QRectF(glyph.left() + glyph.width() * 0.45 + gap, glyph.top(), glyph.width() * 0.55, glyph.height()));
        if (inButton(r, cursor) && !m_status.m_bLButtonDown)
            g.drawRectangle(platform::Pen::of(style, 3.0f), box);
    }
}

// --- cine view ---

void CUIStudyViewer::AssignCineCells()
{
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    const int count = BeginCellLayout();
    if (cl.m_nCount != count)
        cl.Allocate(count);
    for (int i = 0; i < count; ++i) {
        CUISeriesBase *window = m_seriesCells[size_t(i)];
        const int cells = window->GetCellCount();
        const bool hidden = cl.IsHidden(i) != 0;
        // For an empty series this is -1, which no forward step can satisfy, while the position
        // below is held at 0.
        cl.m_pLastPosition[size_t(i)] = cells - 1;
        cl.m_pPosition[size_t(i)] = std::clamp(cl.m_pPosition[size_t(i)], 0, std::max(0, cells - 1));
        if (!hidden) {
            m_status.m_nTotalImages += cells;
            cl.m_pMarked[size_t(i)] = seriesHasSelection(window) ? 1 : 0;
        }
        for (int j = 0; j < cells; ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            // Each visible series contributes just the cell at its current position, so the cine
            // grid shows one image per series and its pages run over series, not over images.
            if (!hidden && j == cl.m_pPosition[size_t(i)])
                m_layoutCells.push_back(cell);
            else
                HideImageCell(cell);
        }
    }
}

void CUIStudyViewer::UpdateCinePageText()
{
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    cl.m_nLastPage = CineLastPage(int(m_layoutCells.size()), int(m_cellRects.size()), cl.m_nRows, cl.m_nColumns);
    cl.m_nPage = std::clamp(cl.m_nPage, 0, cl.m_nLastPage);
    // The index in m_layoutCells of the page's first cell: a grid of 2 rows and 3 columns starts
    // page 1 at index 6. The lower bounds of 1 keep a zero row or column count from sending every
    // page back to index 0.
    cl.m_nFirstIndex = std::max<int>(1, cl.m_nColumns) * cl.m_nPage * std::max<int>(1, cl.m_nRows);
    m_status.m_strPageText
        = studylayout::FillNumbers(FormatCellText(QStringLiteral("%d of %d")), {cl.m_nPage + 1, cl.m_nLastPage + 1});
}

void CUIStudyViewer::PlaceCineCells()
{
    const _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    m_status.m_nSelectedCount = 0;
    m_status.m_nPlacedCount = 0;
    m_selectedCells.clear();
    ResetAllImageCells();
    size_t rect = 0;
    for (size_t j = 0; j < m_layoutCells.size(); ++j) {
        CUIInstanceBase *cell = m_layoutCells[j];
        if (!cell || !cell->IsLive())
            continue;
        CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        s.cellIndex = int(j);
        s.storedSize = m_status.m_szCell;
        bool placed = false;
        // Cells before the page's first index, and those left when the rectangles run out, get an
        // empty rectangle. With first index 6, ten cells and six rectangles, cells 6 to 9 are
        // placed.
        if (int(j) >= cl.m_nFirstIndex && rect < m_cellRects.size()) {
            placeCell(cell, m_cellRects[rect++], true);
            placed = true;
        } else {
            placeCell(cell, platform::Rect(), false);
        }
        // Selected cells on other pages are counted too, unlike in the series view, where only
        // placed cells are.
        if (s.selected) {
            ++m_status.m_nSelectedCount;
            m_selectedCells.push_back(cell);
        }
        if (placed)
            ++m_status.m_nPlacedCount;
        // A multi-frame image of a playing series plays its own frames.
        if (cl.m_bPlaying && cell->GetInstance() && cell->GetInstance()->IsMultiFrame()
            && cl.GetMarked(GetSeriesIndexOfCell(cell)))
            cell->StartPlayback();
    }
}

void CUIStudyViewer::StepCineImage(bool next, QPoint point)
{
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    // During playback the clock moves the positions, so a step by hand is ignored.
    if (cl.m_bPlaying)
        return;
    int series = -1;
    if (point == QPoint(-1, -1)) {
        series = GetSeriesIndexOfCell(GetFocusedCell());
    } else {
        CUIInstanceBase *cell = nullptr;
        // The widget under the pointer may be a child of a cell's surface, so the search climbs
        // through the parents until one of them belongs to a cell.
        for (QWidget *w = QApplication::widgetAt(point); w && !cell; w = w->parentWidget())
            cell = CellSurface::CellOf(w);
        series = cell ? GetSeriesIndexOfCell(cell) : -1;
    }
    if (series < 0 || series >= cl.m_nCount)
        return;
    int32_t &position = cl.m_pPosition[size_t(series)];
    if (next && position + 1 <= cl.m_pLastPosition[size_t(series)])
        ++position;
    else if (!next && position - 1 >= 0)
        --position;
    else
        return;
    // Reached only when the position changed; a series already at its end returns above without a
    // relayout.
    Relayout();
}

// --- cine clock ---

void CUIStudyViewer::StartCellCines(bool start)
{
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            // The cast gives null for a missing cell and for one that is not a viewer cell, and
            // both are passed over.
            if (auto *cell = qobject_cast<CUIInstanceViewer *>(window->GetCellAt(j))) {
                if (start)
                    cell->PlayFrames();
                else
                    cell->StopFrames();
            }
        }
    }
}

void CUIStudyViewer::SetCellResumeFlags(bool value)
{
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            if (auto *cell = qobject_cast<CUIInstanceViewer *>(window->GetCellAt(j)))
                cell->GetDisplayStatus().playback[3] = value ? 1 : 0;
        }
    }
}

int CUIStudyViewer::CinePeriod() const
{
    return CinePeriodMs(m_status.m_cineLayout.m_nFramesPerSecond);
}

double CUIStudyViewer::cinePeriodExact() const
{
    // Kept as a fraction because whole milliseconds would drift: at 30 images a second the period
    // is 33.33 ms, and 33 ms would play about 1 percent too fast. The lower bound of 1 avoids a
    // division by zero.
    return 1000.0 / double(std::max(1u, m_status.m_cineLayout.m_nFramesPerSecond));
}

void CUIStudyViewer::armCine()
{
    // The wait comes from the pacer's due times and the present time, not from the period alone,
    // so time already spent on a relayout comes off it. Assigning the new timer also discards the
    // old one, so at most one tick is pending.
    m_cineTimer = clock().start(m_cinePacer.nextDelayMs(clock().nowMs()), false, [this] { OnCineTick(); }, this);
}

void CUIStudyViewer::PlayCine()
{
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    if (cl.m_bPlaying || !m_pStudy)
        return;
    // Cells playing their own frames are stopped first and their resume flags cleared, so that the
    // study's playback starts from a known state. StopCine sets the flags again.
    StartCellCines(false);
    SetCellResumeFlags(false);
    for (int i = 0; i < cl.m_nCount && i < int(cl.m_pPlayable.size()); ++i) {
        // A last position of 1 means two images, the fewest that can be stepped through. A series
        // with a single image still counts as playable when that image has several frames.
        cl.m_pPlayable[size_t(i)] = at(cl.m_pLastPosition, i) >= 1 ? 1 : 0;
        if (!cl.m_pPlayable[size_t(i)] && i < int(m_seriesCells.size()) && seriesHasMultiFrame(m_seriesCells[size_t(i)]))
            cl.m_pPlayable[size_t(i)] = 1;
    }
    // The first tick has no tick before it to measure against.
    cl.m_llLastTick = 0;
    cl.m_dMeasuredRate = 0;
    cl.m_bPlaying = 1;
    // The pacer must be started before armCine asks it for the first delay, and the playing flag
    // set before a tick arrives, because OnCineTick gives up without it.
    m_cinePacer.start(clock().nowMs(), cinePeriodExact());
    armCine();
    RefreshToolbars();
}

void CUIStudyViewer::StopCine()
{
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    // The image buttons call this first whether or not the cine plays, so an idle call must change
    // nothing, resume flags included.
    if (!cl.m_bPlaying)
        return;
    StartCellCines(false);
    SetCellResumeFlags(true);
    cl.m_llLastTick = 0;
    std::fill(cl.m_pPlayable.begin(), cl.m_pPlayable.end(), 0);
    cl.m_bPlaying = 0;
    // Dropping the timer discards the tick still pending.
    m_cineTimer.reset();
    RefreshToolbars();
}

void CUIStudyViewer::OnCineTick()
{
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    // The timer that fired is spent. No tick is armed from here until armCine at the end, so every
    // early return ends the chain.
    m_cineTimer.reset();
    if (!cl.m_bPlaying)
        return;
    // A late tick steps over the images whose time has passed, so that the film keeps its rate.
    const int steps = m_cinePacer.tick(clock().nowMs(), cinePeriodExact());
    bool changed = false;
    for (int i = 0; i < cl.m_nCount && i < int(cl.m_pPosition.size()); ++i) {
        CUIInstanceBase *cell = GetCellAt(i, cl.m_pPosition[size_t(i)]);
        if (!cell || !cell->GetInstance())
            continue;
        // A series without a selected image holds its position, and its shown cell stops playing
        // frames of its own.
        if (!cl.m_pMarked[size_t(i)]) {
            cell->StopPlayback();
            continue;
        }
        // While a multi-frame image plays its own frames the series waits on it and moves on only
        // once that playback has ended.
        if (cell->GetInstance()->IsMultiFrame() && cell->GetDisplayStatus().isPlaying())
            continue;
        int current = cl.m_pPosition[size_t(i)];
        int forward = cl.m_pForward[size_t(i)];
        // The steps are taken one at a time so that each meets the ends of the series by the same
        // rule: three steps due from a late tick can turn round or wrap midway instead of
        // overshooting. Position and running direction are written back for the next tick.
        for (int step = 0; step < steps; ++step) {
            if (StepCinePosition(current, cl.m_pLastPosition[size_t(i)], cl.m_nDirection, forward))
                changed = true;
        }
        cl.m_pPosition[size_t(i)] = current;
        cl.m_pForward[size_t(i)] = forward;
    }
    const QPointer<CUIStudyViewer> self(this);
    if (changed)
        Relayout();
    // The relayout may have destroyed the window or stopped the cine. The guard is tested first
    // because cl refers into this object.
    if (!self || !cl.m_bPlaying)
        return;
    // The clock is read again after the relayout, so the measured rate includes the time that
    // took. Arming comes last, so a slow relayout delays the next tick instead of letting ticks
    // pile up.
    const qint64 now = clock().nowMs();
    cl.m_dMeasuredRate = MeasuredRate(cl.m_llLastTick, now);
    cl.m_llLastTick = now;
    armCine();
}

void CUIStudyViewer::CinePreviousImage()
{
    // The clock is stopped first, or its next tick would move the series away from the image
    // picked here. Only marked series, those holding a selected image, move.
    StopCine();
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    bool changed = false;
    for (int i = 0; i < cl.m_nCount; ++i) {
        if (cl.m_pMarked[size_t(i)] && cl.m_pPosition[size_t(i)] - 1 >= 0) {
            --cl.m_pPosition[size_t(i)];
            changed = true;
        }
    }
    if (changed)
        Relayout();
}

void CUIStudyViewer::CineNextImage()
{
    StopCine();
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    bool changed = false;
    for (int i = 0; i < cl.m_nCount; ++i) {
        // An empty series has last position -1 and so never passes this test.
        if (cl.m_pMarked[size_t(i)] && cl.m_pPosition[size_t(i)] + 1 <= cl.m_pLastPosition[size_t(i)]) {
            ++cl.m_pPosition[size_t(i)];
            changed = true;
        }
    }
    if (changed)
        Relayout();
}

void CUIStudyViewer::CineFirstImage()
{
    StopCine();
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    bool changed = false;
    for (int i = 0; i < cl.m_nCount; ++i) {
        if (cl.m_pMarked[size_t(i)] && cl.m_pPosition[size_t(i)] != 0) {
            cl.m_pPosition[size_t(i)] = 0;
            changed = true;
        }
    }
    if (changed)
        Relayout();
}

void CUIStudyViewer::CineLastImage()
{
    StopCine();
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = m_status.m_cineLayout;
    bool changed = false;
    for (int i = 0; i < cl.m_nCount; ++i) {
        // An empty series has last position -1, which must not become its position.
        const int last = std::max(0, cl.m_pLastPosition[size_t(i)]);
        if (cl.m_pMarked[size_t(i)] && cl.m_pPosition[size_t(i)] != last) {
            cl.m_pPosition[size_t(i)] = last;
            changed = true;
        }
    }
    if (changed)
        Relayout();
}

void CUIStudyViewer::SetCineRate(long long rate)
{
    // A pending tick keeps its delay; OnCineTick works out the period anew from this value.
    m_status.m_cineLayout.m_nFramesPerSecond = ClampCineRate(rate);
    RefreshToolbars();
}

void CUIStudyViewer::SetCineDirection(int direction)
{
    // Stored before the toolbar is looked up, so the direction counts even when there is no button
    // to show it.
    m_status.m_cineLayout.m_nDirection = direction;
    CMyToolBar *bar = GetViewModeToolBar();
    auto *text = bar ? dynamic_cast<CMyToolBarTextButton *>(bar->FindButtonById(kCmdCineDirectionText)) : nullptr;
    if (!text)
        return;
    const char *names[] = {"Forward", "Backward", "Yoyo"};
    // Directions 0 to 2 index the names; with any other value the button keeps its text.
    if (direction >= 0 && direction <= 2)
        text->SetButtonText(uiText(names[direction]));
    // The names differ in width, so the bar is laid out again before it is repainted.
    bar->AdjustLayout();
    bar->update();
}
