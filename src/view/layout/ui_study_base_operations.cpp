// CUIStudyBase: tools, operations over many cells, texts, state, mouse and drags.
#include "view/layout/ui_study_base.h"

// std
#include <algorithm>
// Qt
#include <QApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QWheelEvent>
// Local
#include "anno/core/anno_graphic_utils.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/series.h"
#include "model/study.h"
#include "platform/cursor_service.h"
#include "view/cell/cell_surface.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/layout_progress.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/study_window_owner.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base_drop_target.h"

Q_DECLARE_LOGGING_CATEGORY(lcLayout)

namespace {

// One hover cell is shared by all study windows. The QPointer turns null when the cell is
// destroyed, so no stale pointer is left; the reference lets callers assign through the call.
QPointer<CUIInstanceBase> &hoverCell()
{
    static QPointer<CUIInstanceBase> cell;
    return cell;
}

// Compares against the whole mask, so flags that carry just part of kCellToolbarClick's bits do
// not count as a forwarded click.
bool isForwardedClick(unsigned flags)
{
    return (flags & kCellToolbarClick) == kCellToolbarClick;
}

} // namespace

// --- manager queries ---

int CUIStudyBase::GetMonitorCount() const
{
    const StudyWindowOwner *owner = GetWindowOwner();
    return owner ? std::max(1, owner->GetMonitorCount()) : 1;
}

int CUIStudyBase::GetManagerSideFlag(int which) const
{
    // The flags are numbered from 1 to 4 for callers and stored from 0, so 4 reads entry 3. The
    // range check must come before the subtraction, because 0 would become a huge index.
    const StudyWindowOwner *owner = GetWindowOwner();
    if (!owner || which < 1 || which > 4)
        return 0;
    return owner->GetSideFlags()[size_t(which - 1)];
}

bool CUIStudyBase::AnyManagerSideFlag() const
{
    for (int which = 1; which <= 4; ++which) {
        if (GetManagerSideFlag(which))
            return true;
    }
    return false;
}

QString CUIStudyBase::FormatCellText(const QString &text) const
{
    const StudyWindowOwner *owner = GetWindowOwner();
    return owner ? owner->TranslateText(text) : text;
}

// --- texts ---

void CUIStudyBase::UpdateStatusText()
{
    const int series = int(m_seriesCells.size());
    const int images = m_pStudy ? m_pStudy->GetInstanceCount() : 0;
    m_status.m_strStatusText
        = studylayout::FillNumbers(FormatCellText(QStringLiteral("Srs:%d Img:%d")), {series, images});
    const int rects = int(m_cellRects.size());
    const int mode = m_status.m_nViewMode;
    // These three modes share the common layout record. Mode 0 pages through image cells by a step
    // that depends on the grid and on m_bPageByScreen; modes 20 and 30 page through series windows
    // by a full grid, so a 2 by 3 grid steps by 6.
    if (mode == 0 || mode == 20 || mode == 30) {
        _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = GetLayoutStatus();
        const studylayout::Grid grid {layout->m_nRows, layout->m_nColumns};
        // Pages count the cells the layout shows (hidden and filtered images take no page).
        layout->m_nLastPage = mode == 0
            ? studylayout::LastPage(countLayoutCells(), rects,
                                    studylayout::PageStep(grid, m_status.m_imageLayout.m_bPageByScreen != 0))
            : studylayout::LastPage(series, rects, grid.rows * grid.columns);
        // Page numbers are stored from zero and shown from one: page 0 with last page 4 reads "1
        // of 5" before translation. A negative page leaves the former text in place.
        if (layout->m_nPage >= 0)
            m_status.m_strPageText = studylayout::FillNumbers(FormatCellText(QStringLiteral("%d of %d")),
                                                              {layout->m_nPage + 1, layout->m_nLastPage + 1});
    } else if (mode == 10) {
        UpdateSeriesPageText();
    } else if (mode == 50) {
        m_status.m_strPageText.clear();
    } else if (mode == 60) {
        UpdateMammoPageText();
    }
    if (m_pStudyToolbar) {
        UpdateToolbarTexts();
        m_pStudyToolbar->update();
    }
}

// --- tools ---

bool CUIStudyBase::SetTool(int toolId, const QString &parameter)
{
    bool refused = false;
    // The first refusal ends the loop, but windows before it have already taken the tool.
    // ResetTool below therefore clears every live window, so that the study does not end up with
    // different tools in different windows.
    for (CUISeriesBase *window : m_seriesCells) {
        if (window->IsLive() && !window->SetTool(toolId, parameter)) {
            refused = true;
            break;
        }
    }
    // Comes before the refusal is handled, so in mode 20 a refused tool stops the cine as well.
    // Tool 0 leaves it running.
    if (m_status.m_nViewMode == 20 && toolId != 0)
        StopCine();
    if (refused) {
        ResetTool();
        return false;
    }
    m_status.m_nToolMode = toolId;
    m_status.m_strToolParam = parameter;
    return true;
}

bool CUIStudyBase::ResetTool()
{
    for (CUISeriesBase *window : m_seriesCells) {
        if (window->IsLive())
            window->ResetTool();
    }
    m_status.m_nToolMode = 0;
    m_status.m_strToolParam.clear();
    return true;
}

// --- mammography grouping ---

bool CUIStudyBase::IsMammoGrouping() const
{
    return m_status.m_nViewMode == 60 && m_status.m_mammoLayout.m_bApplyToAllViewTypes
        && m_status.m_mammoLayout.m_nViewCount > 0;
}

int CUIStudyBase::GetSelectedViewGroup() const
{
    // The loop has no break, so the last selected cell with an instance decides the group:
    // selections in groups 2 and then 1 give 1. With nothing selected the answer is 0, the same as
    // for the first group.
    int group = 0;
    for (const CUIInstanceBase *cell : m_layoutCells) {
        if (cell && cell->GetDisplayStatus().selected && cell->GetInstance())
            group = m_status.m_mammoLayout.IndexOfViewType(GetMammoViewIndex(cell->GetInstance()));
    }
    return group;
}

int CUIStudyBase::GetSelectedViewOrdinal() const
{
    const int group = GetSelectedViewGroup();
    // Counts members of the group up to and including the first selected cell, starting at -1 to
    // give a zero-based position. For cells of groups 1, 0, 1 with the last one selected, the
    // counter goes 0, 0, 1 and the result is 1. The final max turns a walk that met no member into
    // 0.
    int counter = -1;
    for (const CUIInstanceBase *cell : m_layoutCells) {
        if (!cell || !cell->GetInstance())
            continue;
        if (m_status.m_mammoLayout.IndexOfViewType(GetMammoViewIndex(cell->GetInstance())) == group)
            ++counter;
        if (cell->GetDisplayStatus().selected)
            break;
    }
    return std::max(0, counter);
}

namespace {

// The cells of the selected mammography view group, in layout order.
std::vector<CUIInstanceBase *> groupCells(const CUIStudyBase &study)
{
    std::vector<CUIInstanceBase *> cells;
    const _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = study.GetDisplayStatus().m_mammoLayout;
    const int group = study.GetSelectedViewGroup();
    // The group is used as an index into m_viewTypes, so one outside the list gives no cells and
    // the callers' loops do nothing.
    if (group < 0 || group >= int(layout.m_viewTypes.size()))
        return cells;
    const int view = layout.m_viewTypes[size_t(group)];
    for (CUIInstanceBase *cell : study.GetLayoutCells()) {
        if (cell && cell->IsLive() && cell->GetInstance() && study.GetMammoViewIndex(cell->GetInstance()) == view)
            cells.push_back(cell);
    }
    return cells;
}

} // namespace

// --- operations over cells ---

bool CUIStudyBase::PropagateCellProperty(int code, CUIInstanceBase *source)
{
    // For codes 1 to 7 the count sizes the progress and does not choose the cells; runProgress
    // passes the scope and the focused series on for that. The count comes from the selected view
    // group, the selection, all images or the source's series, and stays 0 when the source has no
    // series.
    if (code >= 1 && code <= 7) {
        int count = 0;
        if (m_status.m_nApplyScope) {
            if (m_status.m_nViewMode == 60 && m_status.m_mammoLayout.m_bApplyToAllViewTypes) {
                const _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = m_status.m_mammoLayout;
                const int group = GetSelectedViewGroup();
                count = layout.m_nViewCount > 0 && group >= 0 && size_t(group) < layout.m_pViewValue3.size()
                    ? layout.m_pViewValue3[size_t(group)]
                    : 0;
            } else {
                count = m_status.m_nSelectedCount;
            }
        } else if (m_status.m_nFocusedSeries == -1) {
            count = m_status.m_nTotalImages;
        } else if (source && source->GetInstance() && source->GetInstance()->GetSeries()) {
            count = source->GetInstance()->GetSeries()->GetInstanceCount();
        }
        // A single image needs no progress object: the change goes straight to the source cell.
        // The answer is true even with a null source.
        if (count == 1) {
            if (source)
                source->ApplyViewChangeFrom(code, source);
            return true;
        }
        return runProgress(0, code, source, count);
    }
    switch (code) {
    case 8:
    case 9:
    case 12:
        // Codes 8, 9 and 12 follow the apply scope, while 105 below passes false and so is not
        // limited to the selection. In mammography grouping this argument has no effect, since
        // ApplyFromCell then takes the selected view group.
        ApplyFromCell(code, source, m_status.m_nApplyScope != 0);
        return true;
    case 10:
        return true;
    case 105:
        ApplyFromCell(105, source, false);
        return true;
    default:
        // Codes 13 to 104 change nothing here; the result just tells whether a source was given.
        // What is left, such as 0, 11 or 106, is answered with false.
        return source && code >= 13 && code <= 104;
    }
}

bool CUIStudyBase::RunImageOperation(int operation)
{
    // Operation 3 is counted over the series or the whole study even when the scope is the
    // selection. With a focused series, the first live window marked active supplies the count,
    // and 0 is used when there is none.
    const auto progressCount = [&] {
        if (m_status.m_nApplyScope && operation != 3)
            return m_status.m_nSelectedCount;
        if (m_status.m_nFocusedSeries == -1)
            return m_status.m_nTotalImages;
        for (CUISeriesBase *window : m_seriesCells) {
            if (window->IsLive() && window->GetDisplayStatus().m_bActiveSeries)
                return window->GetSeries() ? window->GetSeries()->GetInstanceCount() : 0;
        }
        return 0;
    };
    switch (operation) {
    case 0:
        SelectAllCells();
        return true;
    case 1:
        ApplyImageOperation(30, false);
        ApplyImageOperation(1, m_status.m_nApplyScope != 0);
        return runProgress(1, 1, nullptr, progressCount());
    case 5:
    case 27:
    case 28:
    case 29:
        return ApplyImageOperation(operation, m_status.m_nApplyScope != 0);
    case 14:
    case 15:
        ApplyImageOperation(30, false);
        return ApplyImageOperation(operation, m_status.m_nApplyScope != 0);
    default:
        // Codes with a case of their own, such as 5, 14 and 15, never get here. The rest run
        // operation 30 first, without the selection limit, and then themselves with progress. 26
        // and 30 lie outside both ranges, so a caller asking for them gets false.
        if ((operation >= 2 && operation <= 13) || (operation >= 16 && operation <= 25)) {
            ApplyImageOperation(30, false);
            return runProgress(1, operation, nullptr, progressCount());
        }
        return false;
    }
}

bool CUIStudyBase::runProgress(int kind, int code, CUIInstanceBase *source, int count)
{
    // The progress object lives on the stack for the whole pass, so the functions below may use
    // the pointer during the call but must not keep it. Kind 0 applies a view change from the
    // source; any other kind runs an image operation and ignores the source.
    LayoutProgress progress(GetNotifyWnd(), count);
    if (kind == 0)
        return ApplyFromCellWithProgress(code, source, m_status.m_nFocusedSeries, m_status.m_nApplyScope != 0,
                                         &progress);
    return ApplyImageOperationWithProgress(code, m_status.m_nFocusedSeries, m_status.m_nApplyScope != 0, &progress);
}

bool CUIStudyBase::ApplyFromCell(int code, CUIInstanceBase *source, bool selectedOnly)
{
    // Grouping replaces the series walk altogether: the selected view group decides which cells
    // change, and selectedOnly is not looked at.
    if (IsMammoGrouping()) {
        for (CUIInstanceBase *cell : groupCells(*this))
            cell->ApplyViewChangeFrom(code, source);
        return true;
    }
    for (CUISeriesBase *window : m_seriesCells) {
        if (window->IsLive())
            window->ApplyFromCell(code, source, selectedOnly);
    }
    return true;
}

bool CUIStudyBase::ApplyFromCellWithProgress(int code, CUIInstanceBase *source, int series, bool selectedOnly,
                                             LayoutProgress *progress)
{
    const auto stopped = [progress] { return progress && progress->IsStopRequested(); };
    if (IsMammoGrouping()) {
        const std::vector<CUIInstanceBase *> group = groupCells(*this);
        // The loop runs over a copy made of QPointers, so it stays valid if the layout changes
        // while cells are being worked on. A cell destroyed in the meantime reads as null and is
        // skipped.
        for (const QPointer<CUIInstanceBase> &cell :
             std::vector<QPointer<CUIInstanceBase>>(group.begin(), group.end())) {
            if (stopped())
                break;
            if (!cell)
                continue;
            cell->ApplyViewChangeFrom(code, source);
            if (progress)
                progress->NotifyCompletion();
        }
        return true;
    }
    // Copied for the same reason as the cells above. The copy also keeps the positions fixed,
    // which matters because series is an index into this list; -1 stands for all windows.
    const std::vector<QPointer<CUISeriesBase>> windows(m_seriesCells.begin(), m_seriesCells.end());
    for (size_t i = 0; i < windows.size(); ++i) {
        if (stopped())
            break;
        if (series != -1 && int(i) != series)
            continue;
        if (windows[i] && windows[i]->IsLive())
            windows[i]->ApplyFromCellWithProgress(code, source, selectedOnly, progress);
    }
    return true;
}

namespace {

// A cell with no displayed instance or no pixel data counts as neither mirrored nor transposed, so
// it does not call for a redraw of the lines.
bool mirroredOrTransposed(const CUIInstanceBase *cell)
{
    const CInstance *shown = cell ? cell->GetDisplayedInstance() : nullptr;
    const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
    return pixels && (pixels->Info.IsMirrored() || pixels->Info.IsTransposed());
}

bool turnsImages(int operation)
{
    return operation == 2 || operation == 3 || (operation >= 19 && operation <= 22);
}

// The cross-reference lines follow turns and mirrors of the images they lie on: with images
// that change so, the window stays unpainted until the lines are computed again.
bool beginLineRedraw(CUIStudyBase &study, int operation)
{
    if (study.GetViewMode() != 30)
        return false;
    const std::vector<CUIInstanceBase *> &cells = study.GetLayoutCells();
    bool redraw = false;
    // Operations 2 and 3 matter to the lines just when a cell they concern is mirrored or
    // transposed now: 2 looks at the selected cells, 3 at all of them. This has to be tested
    // before the operation runs, as it may change that state. Operations 19 to 22 count without a
    // test.
    if (operation == 2)
        redraw = std::any_of(cells.begin(), cells.end(), [](const CUIInstanceBase *c) {
            return c && c->GetDisplayStatus().selected && mirroredOrTransposed(c);
        });
    else if (operation == 3)
        redraw = std::any_of(cells.begin(), cells.end(), mirroredOrTransposed);
    else
        redraw = operation >= 19 && operation <= 22;
    // The lock outlives this function. The returned flag must reach endLineRedraw, which unlocks
    // by it, so a return added between the two calls would leave the window locked.
    if (redraw)
        study.LockUpdates();
    return redraw;
}

void endLineRedraw(CUIStudyBase &study, int operation, bool redraw)
{
    // Mode 20 stops its cine after any image operation, while the line work below is for mode 30
    // and the turning operations alone.
    if (study.GetViewMode() == 20)
        study.StopCine();
    if (study.GetViewMode() != 30 || !turnsImages(operation))
        return;
    const int source = study.GetDisplayStatus().m_crossRefLayout.m_nLineSourceSeries;
    if (source != -1)
        study.UpdateCrossLinesFromSeries(source);
    // The order matters: the lines are computed while updates are still locked, then the lock is
    // lifted and the cells are refreshed, so the first paint already has the new lines.
    if (redraw) {
        study.ComputeAllCrossLines();
        study.UnlockUpdates();
        study.RefreshAllCells();
    }
}

} // namespace

bool CUIStudyBase::ApplyImageOperationWithProgress(int operation, int series, bool selectedOnly,
                                                   LayoutProgress *progress)
{
    const bool redraw = beginLineRedraw(*this, operation);
    const auto stopped = [progress] { return progress && progress->IsStopRequested(); };
    bool result = true;
    if (IsMammoGrouping()) {
        const std::vector<CUIInstanceBase *> group = groupCells(*this);
        for (const QPointer<CUIInstanceBase> &cell :
             std::vector<QPointer<CUIInstanceBase>>(group.begin(), group.end())) {
            if (!result || stopped())
                break;
            if (!cell)
                continue;
            // The first failure ends the loop at its next check, yet the failed cell is still
            // reported as completed to the progress.
            result = cell->ApplyImageOperation(operation) != 0 && result;
            if (progress)
                progress->NotifyCompletion();
        }
    } else {
        const std::vector<QPointer<CUISeriesBase>> windows(m_seriesCells.begin(), m_seriesCells.end());
        for (size_t i = 0; i < windows.size(); ++i) {
            if (!result || stopped())
                break;
            CUISeriesBase *window = windows[i];
            if (!window || !window->IsLive())
                continue;
            // A series chosen by index must also be the active one; otherwise its window is
            // skipped and the result stays true.
            if (series != -1 && (int(i) != series || !window->GetDisplayStatus().m_bActiveSeries))
                continue;
            result = window->ApplyImageOperationWithProgress(operation, selectedOnly, progress) && result;
        }
    }
    endLineRedraw(*this, operation, redraw);
    return result;
}

bool CUIStudyBase::ApplyImageOperation(int operation, bool selectedOnly)
{
    const bool redraw = beginLineRedraw(*this, operation);
    bool result = true;
    if (IsMammoGrouping()) {
        for (CUIInstanceBase *cell : groupCells(*this))
            cell->ApplyImageOperation(operation);
    } else {
        for (CUISeriesBase *window : m_seriesCells) {
            // The call stands to the left of &&, so windows after a failed one are still worked on
            // and the failure is kept in the result. With the operands swapped, the first failure
            // would skip the rest.
            if (window->IsLive())
                result = window->ApplyImageOperation(operation, selectedOnly) && result;
        }
    }
    endLineRedraw(*this, operation, redraw);
    return result;
}

void CUIStudyBase::ReapplyInterpolation()
{
    if (!m_pInterpolation)
        return;
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->IsLive())
                continue;
            // This is a reference to the cell's own status, so flag and mode are copied before
            // UpdateInterpolation; the comparison below then sets old values against new. Cells
            // whose values stay the same keep their buffer and are not redrawn.
            const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            const int flag = s.interpolationFlag;
            const int mode = s.interpolationMode;
            cell->UpdateInterpolation();
            if (s.interpolationFlag != flag || s.interpolationMode != mode) {
                cell->RefreshDisplayBuffer(0);
                cell->Redraw(1);
            }
        }
    }
}

// --- state ---

void CUIStudyBase::SetActive(bool active)
{
    // Only what changes is drawn again: a study is activated anew at every wheel step on its
    // image, and repainting each of its cells then drew the whole thumbnail strip at each step.
    const int32_t value = active ? 1 : 0;
    // The cells are checked even when the study's own flag already matches, so a cell added since
    // the last call still gets the right value.
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (cell && cell->GetDisplayStatus().active != value) {
                cell->GetDisplayStatus().active = value;
                cell->update();
            }
        }
    }
    if (m_status.m_bActive != value) {
        m_status.m_bActive = value;
        update();
    }
}

void CUIStudyBase::SetPagePosition(int index)
{
    m_status.m_nPagePosition = index;
    if (m_pDropTarget)
        m_pDropTarget->SetTarget(m_status.baseWord, index);
}

bool CUIStudyBase::ApplyDisplaySwitches()
{
    for (CUISeriesBase *window : m_seriesCells) {
        if (!window->IsLive())
            continue;
        // The study's switches are written into the window's status before its
        // ApplyDisplaySwitches is called, since that call takes no arguments and could not receive
        // them otherwise.
        CUISeriesDisplayStatus &s = window->GetDisplayStatus();
        s.m_bShowImageInfo = m_status.m_bShowImageInfo;
        s.m_bShowAnnotations = m_status.m_bShowAnnotations;
        s.m_bShowScaleBar = m_status.m_bShowScaleBar;
        s.m_bShowGuide = m_status.m_bShowGuide;
        window->ApplyDisplaySwitches();
    }
    return true;
}

namespace {

// The key of the study an image came from: the key its reader gave it when it differs from
// the open study's, else the study's own UID.
QString sourceStudyKey(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    return record.alternateStudyKey.isEmpty() ? record.studyInstanceUid : record.alternateStudyKey;
}

} // namespace

void CUIStudyBase::ColorCodeSourceStudies()
{
    if (!m_pStudy)
        return;
    // The study is asked just while the flag is 0. Once set, the flag is not cleared here, so
    // later calls go straight on to the coloring.
    if (!m_status.m_bMixedStudies)
        m_status.m_bMixedStudies = m_pStudy->HasForeignStudyKey() ? 1 : 0;
    if (!m_status.m_bMixedStudies)
        return;
    m_status.m_bEnableFileCommands = 0;
    m_status.m_bEnableCommand14650 = 0;
    m_status.m_bEnableCommand14120 = 0;
    m_status.m_bEnableCommand14600 = 0;
    m_status.m_bEnableCommands14130 = 1;
    update();
    // Keys are gathered in the order the cells first show them, and a key's position is its color
    // index: cells with keys A, B, A get indices 0, 1, 0. Both passes walk the same cells, so the
    // lookup in the second finds every key.
    QStringList keys;
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            const CUIInstanceBase *cell = window->GetCellAt(j);
            if (cell && cell->GetInstance()) {
                const QString key = sourceStudyKey(*cell->GetInstance()->GetAttributeInfo());
                if (!keys.contains(key))
                    keys.append(key);
            }
        }
    }
    for (CUISeriesBase *window : m_seriesCells) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            CUIInstanceBase *cell = window->GetCellAt(j);
            if (!cell || !cell->GetInstance())
                continue;
            CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            s.studyColor = CAnnoGraphicUtils::GetColorByIndex(
                int(keys.indexOf(sourceStudyKey(*cell->GetInstance()->GetAttributeInfo()))));
            s.secondColor = 0x0C0C0C;
            // The colors are stored for every cell with an instance, but a repaint is asked for
            // just where windowFlag is set.
            if (s.windowFlag)
                cell->update();
        }
    }
}

bool CUIStudyBase::SetActiveAll(bool active)
{
    if (m_pStudy)
        m_pStudy->SetActiveAll(active);
    return true;
}

void CUIStudyBase::SetViewModeAll(int mode)
{
    if (m_pStudy)
        m_pStudy->SetViewMode(mode);
}

void CUIStudyBase::SetFilterModeAll(int filter)
{
    if (m_pStudy)
        m_pStudy->BeginMarkMode(filter);
}

void CUIStudyBase::ClearFilterModeAll()
{
    if (m_pStudy)
        m_pStudy->EndMarkMode();
}

// --- drags ---

CUIInstanceBase *CUIStudyBase::ForgetHoverCell(CUIInstanceBase *cell)
{
    // Read before the reset, because the result is the hover cell as it was. It is returned even
    // when it is another cell and therefore stays; a result equal to the argument tells the caller
    // that it was cleared.
    CUIInstanceBase *previous = hoverCell();
    if (previous == cell)
        hoverCell() = nullptr;
    return previous;
}

void CUIStudyBase::SetHoverCell(CUIInstanceBase *cell)
{
    hoverCell() = cell;
}

bool CUIStudyBase::StartDrag(unsigned flags)
{
    if (!m_status.m_bActive || !HasDragSource())
        return false;
    // The cursor's current position decides what is dragged, not the point of the mouse event. The
    // widget found there may be a study window or the surface of a cell; for anything else no drag
    // begins.
    QWidget *under = QApplication::widgetAt(CursorService::instance().position());
    if (auto *study = qobject_cast<CUIStudyBase *>(under)) {
        // A study is only dragged with Shift held.
        if (!(flags & MkShift))
            return false;
        BeforeDrag();
        study->m_status.m_bDragStudy = 1;
        study->update();
        ExecuteDrag(study);
    } else if (auto *cell = CellSurface::CellOf(under); cell && cell->IsLive()) {
        if (isViewerKind()) {
            if (LayoutFrameSink *sink = GetNotifyWnd())
                sink->OnImageDragStart(cell);
        }
        BeforeDrag();
        m_status.m_bDragInstances = 1;
        update();
        ExecuteDrag(cell);
    }
    // The flags are still read after ExecuteDrag has returned. A caller that gets true has to call
    // EndDrag, as OnLButtonDown does, or the drag flags stay set.
    return m_status.m_bDragStudy || m_status.m_bDragInstances;
}

void CUIStudyBase::EndDrag()
{
    m_status.m_bDragStudy = 0;
    m_status.m_bDragInstances = 0;
    m_status.m_nDragSeries = -1;
    m_status.m_nDragInstance = -1;
    update();
}

// --- mouse ---

void CUIStudyBase::mousePressEvent(QMouseEvent *event)
{
    // Qt does not support exceptions passing through its event delivery, so they are caught and
    // logged here.
    try {
        if (event->button() == Qt::LeftButton)
            OnLButtonDown(MouseKeyFlags(event->buttons(), event->modifiers()), event->position().toPoint());
    } catch (const std::exception &e) {
        qCWarning(lcLayout) << "mouse press failed:" << e.what();
    }
}

void CUIStudyBase::mouseReleaseEvent(QMouseEvent *event)
{
    try {
        // On a release, button() names the button let go, while buttons() no longer contains it.
        // The flags handed to OnLButtonUp thus come without the left button.
        if (event->button() == Qt::LeftButton)
            OnLButtonUp(MouseKeyFlags(event->buttons(), event->modifiers()), event->position().toPoint());
    } catch (const std::exception &e) {
        qCWarning(lcLayout) << "mouse release failed:" << e.what();
    }
}

void CUIStudyBase::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMove(MouseKeyFlags(event->buttons(), event->modifiers()), event->position().toPoint());
}

void CUIStudyBase::leaveEvent(QEvent *event)
{
    OnMouseLeave();
    QWidget::leaveEvent(event);
}

void CUIStudyBase::wheelEvent(QWheelEvent *event)
{
    try {
        const QPoint angle = event->angleDelta();
        // Falls back to the horizontal angle because a modifier key can turn a wheel step sideways
        // on some platforms: (0, 120) gives 120 and (-120, 0) gives -120.
        const int delta = angle.y() != 0 ? angle.y() : angle.x();
        OnMouseWheel(MouseKeyFlags(event->buttons(), event->modifiers()), delta, event->globalPosition().toPoint());
    } catch (const std::exception &e) {
        qCWarning(lcLayout) << "wheel failed:" << e.what();
    }
    // Accepted even after a failure, so the same step does not go on to the parent widget.
    event->accept();
}

void CUIStudyBase::OnLButtonDown(unsigned flags, QPoint point)
{
    if (isForwardedClick(flags))
        return;
    // The drag is tried before the buttons are looked at. When one took place, the press is used
    // up and neither the pin nor the close button reacts to it.
    if (StartDrag(flags)) {
        EndDrag();
        return;
    }
    if (m_status.m_bShowPinButton && m_pinRect.contains(point)) {
        m_pinPressed = true;
        // The pin switches at the press itself, whereas the close button below is just armed and
        // acts on release.
        m_status.m_bPinned = m_status.m_bPinned ? 0 : 1;
        Redraw();
    }
    if (m_status.m_bShowCloseButton && m_closeRect.contains(point)) {
        m_closePressed = true;
        Redraw();
    }
}

void CUIStudyBase::OnLButtonUp(unsigned flags, QPoint point)
{
    // SelectInstance may lead to this window being destroyed. The guarded pointer shows that
    // afterwards, before any member is read. The selection is made for forwarded clicks too; the
    // buttons are not.
    QPointer<CUIStudyBase> self(this);
    SelectInstance(m_status.kindCode, nullptr, nullptr);
    if (!self || isForwardedClick(flags))
        return;
    if (m_status.m_bShowPinButton && m_pinRect.contains(point) && m_pinPressed)
        m_pinPressed = false;
    // Closing needs both press and release on the button. The pressed flag is cleared before
    // RemoveSeries because the window may be gone after that call.
    if (m_status.m_bShowCloseButton && m_closeRect.contains(point) && m_closePressed) {
        m_closePressed = false;
        // The model closes the study and with it this window: nothing of it is touched after.
        if (m_pStudy)
            m_pStudy->RemoveSeries(nullptr, 1);
    }
}

void CUIStudyBase::OnMouseMove(unsigned flags, QPoint point)
{
    // Follows one button and redraws just when its state changes. Moving off the button drops the
    // pressed flag along with the hover, so a press dragged away and back no longer closes the
    // study on release.
    const auto track = [&](bool shown, const platform::Rect &rect, bool &hover, bool &pressed) {
        if (!shown)
            return;
        if (!rect.contains(point)) {
            if (hover || pressed) {
                hover = pressed = false;
                Redraw();
            }
        } else if (!hover) {
            hover = true;
            Redraw();
        }
    };
    track(m_status.m_bShowPinButton != 0, m_pinRect, m_pinHover, m_pinPressed);
    track(m_status.m_bShowCloseButton != 0, m_closeRect, m_closeHover, m_closePressed);
    m_status.m_bTrackingMouseLeave = 1;
    if (m_status.m_nViewMode == 10)
        update();
}

void CUIStudyBase::OnMouseLeave()
{
    m_status.m_bTrackingMouseLeave = 0;
    hoverCell() = nullptr;
    m_pinHover = m_pinPressed = m_closeHover = m_closePressed = false;
    Redraw();
}

void CUIStudyBase::OnMouseWheel(unsigned flags, int delta, QPoint global)
{
    const bool shift = flags & MkShift;
    const bool control = flags & MkControl;
    // Shift alone changes the grid. Control zooms with or without Shift, after stopping the cine,
    // and a wheel step with neither key turns the page.
    if (shift && !control) {
        WheelGrid(delta);
    } else if (control) {
        StopCine();
        WheelZoom(flags, delta, global);
    } else {
        WheelPage(delta, global);
    }
}
