// CUIStudyBaseManager: the window, its layout over the monitors, the pages, and what it hands
// to every study window. The study list kept in step with the model (add, remove, activate,
// defaults, order) is in ui_study_base_manager_studies.cpp.
#include "view/layout/ui_study_base_manager.h"

// std
#include <algorithm>
// Qt
#include <QDockWidget>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
// Local
#include "anno/core/anno_container.h"
#include "app/frame_params.h"
#include "model/instance.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/cursor_service.h"
#include "platform/qpainter_graphics.h"
#include "platform/widget_ancestors.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/study_manager_geometry.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base.h"

Q_DECLARE_LOGGING_CATEGORY(lcLayout)

CUIStudyBaseManager::CUIStudyBaseManager(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UIStudyBaseManager"));
    // Qt then does not erase the widget before a paint event, which saves a fill beneath the one
    // in DrawBackground.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CUIStudyBaseManager::~CUIStudyBaseManager()
{
    DestroyWindow();
}

// Takes effect once. The destructor calls it again after an explicit call, and m_closing stops
// that second pass. The same flag makes UpdateScrollBars return at once, so nothing is placed
// while the windows are going away.
void CUIStudyBaseManager::DestroyWindow()
{
    if (m_closing)
        return;
    m_closing = true;
    if (m_pStudyManager)
        m_pStudyManager->DetachWindow(this);
    // The list is emptied before the first study window is destroyed, so a call back into this
    // window meanwhile finds no studies instead of one that is half gone.
    const std::vector<CUIStudyBase *> studies = std::move(m_studies);
    m_studies.clear();
    for (CUIStudyBase *study : studies)
        study->DestroyWindow();
    m_cellRects.clear();
    hide();
}

bool CUIStudyBaseManager::Create(QWidget *parent)
{
    // A null parent leaves the present one in place. setParent hides a widget, so the show() at
    // the end is needed even if the window was visible before.
    if (parent && parentWidget() != parent)
        setParent(parent);
    CreateToolbar(m_status.m_bUseLargeToolbar != 0);
    AfterCreate();
    UpdateToolbar();
    show();
    return true;
}

bool CUIStudyBaseManager::CreateToolbar(bool large)
{
    // Only the size choice is recorded and no toolbar is made, which is why the code here tests
    // m_pToolbar before using it.
    m_status.m_bUseLargeToolbar = large ? 1 : 0;
    return true;
}

void CUIStudyBaseManager::EnableToolbar(bool enable)
{
    if (m_pToolbar)
        m_pToolbar->setEnabled(enable);
}

// The new window is a Qt child of this one but is not yet in m_studies, so layout and requests
// pass it by until it is added there. The kind is copied now because UpdateScrollBars later reads
// it from the study.
CUIStudyBase *CUIStudyBaseManager::CreateStudyWindow()
{
    auto *study = new CUIStudyBase(this);
    study->GetDisplayStatus().kindCode = m_status.kindCode;
    return study;
}

LayoutFrameSink *CUIStudyBaseManager::GetFrameSink() const
{
    return platform::nearestAncestor<LayoutFrameSink>(this);
}

// Gives an address, not a value: ResetFirstActivation hands it to the study windows, which then
// share one flag. It lies in m_shared when that is set, otherwise in this window's own state.
int *CUIStudyBaseManager::anyFirstActivatedFlag()
{
    return &(m_shared ? m_shared : &m_ownShared)->anyFirstImageActivated;
}

// --- painting and size ---

void CUIStudyBaseManager::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    DrawBackground(g);
}

bool CUIStudyBaseManager::DrawBackground(platform::Graphics &g)
{
    platform::Rect area = m_status.m_rcClient;
    area.deflate(m_status.m_nMargin, m_status.m_nMargin);
    g.gdiFillRect(area.toQRect(), platform::colorFromRef(m_status.m_crBackground));
    return true;
}

bool CUIStudyBaseManager::Redraw(bool noUpdate)
{
    // True only schedules a paint, which Qt may merge with others; false paints before returning.
    if (noUpdate)
        update();
    else
        repaint();
    return true;
}

void CUIStudyBaseManager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The client area has to be stored first, as CalcLayout reads it from the status. Exceptions
    // are caught here because they must not pass through Qt's event delivery.
    m_status.m_rcClient = platform::Rect(0, 0, width(), height());
    try {
        CalcLayout(m_status);
        UpdateScrollBars(true);
    } catch (const std::exception &e) {
        qCWarning(lcLayout) << "study manager layout failed:" << e.what();
    }
}

// --- layout ---

QRect CUIStudyBaseManager::GetSidePaneRect(int which) const
{
    const auto *pane = qobject_cast<const QDockWidget *>(m_pSidePane.data());
    // Only pane 0 can give a rectangle, and only while it is visible and docked at the left or
    // right. Everything else yields an empty one, which CalcLayout skips. The result is in screen
    // coordinates.
    if (which != 0 || !pane || !pane->isVisible() || pane->isFloating())
        return QRect();
    const auto *frame = qobject_cast<const QMainWindow *>(pane->parentWidget());
    const Qt::DockWidgetArea side
        = frame ? frame->dockWidgetArea(const_cast<QDockWidget *>(pane)) : Qt::NoDockWidgetArea;
    if (side != Qt::LeftDockWidgetArea && side != Qt::RightDockWidgetArea)
        return QRect();
    return QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size());
}

std::array<QRect, 3> CUIStudyBaseManager::GetSidePaneRects() const
{
    return {GetSidePaneRect(0), GetSidePaneRect(1), GetSidePaneRect(2)};
}

// Takes the grid, margin and client area from the given status but writes the result to m_status,
// so a new grid can be tried from a copy. It moves no window: UpdateScrollBars must follow to put
// the studies into the new cells.
bool CUIStudyBaseManager::CalcLayout(const CUIStudyManagerDisplayStatus &status)
{
    studymanager::LayoutInput input;
    input.client = status.m_rcClient;
    input.margin = status.m_nMargin;
    // The size hint is used because the toolbar gets its real geometry only later, in
    // UpdateScrollBars, from this very result. Without a toolbar the height is passed as -1.
    input.toolbarHeight = m_pToolbar ? m_pToolbar->sizeHint().height() : -1;
    input.monitors = m_status.m_nMonitors; // the live count, not the copy's
    input.rows = status.m_nStudyRows;
    input.columns = status.m_nStudyColumns;
    // The panes are compared with the monitors in this window's own coordinates.
    const QPoint origin = isVisible() ? mapToGlobal(QPoint(0, 0)) : QPoint();
    // With the window's origin at screen x 1200, a pane at screen x 1000 becomes x -200 here.
    for (int k = 0; k < 2; ++k) {
        const QRect pane = GetSidePaneRect(k);
        if (!pane.isEmpty())
            input.panes[size_t(k)] = platform::Rect::fromQRect(pane.translated(-origin));
    }
    const studymanager::Layout layout = studymanager::CalcLayout(input);
    // Nothing has been written to m_status yet, so a failed calculation keeps the earlier cells
    // and sizes.
    if (!layout.ok)
        return false;
    m_status.m_rcToolbar = layout.toolbar;
    m_status.m_rcScrollBar.setEmpty();
    m_status.m_szCell = layout.cellSize;
    m_cellRects = layout.cells;
    return true;
}

int CUIStudyBaseManager::pageStep() const
{
    return studylayout::PageStep({m_status.m_nStudyRows, m_status.m_nStudyColumns}, m_status.m_bPageByScreen != 0);
}

// Works out which studies the current scroll position shows, then places and shows those and hides
// the rest. It relies on m_cellRects from the last CalcLayout and writes the clamped position
// back. The flag only chooses between a scheduled and an immediate repaint, and lets an unchanged
// page be skipped.
bool CUIStudyBaseManager::UpdateScrollBars(bool noUpdate)
{
    if (m_closing)
        return false;
    if (m_pToolbar)
        m_pToolbar->setGeometry(m_status.m_rcToolbar.toQRect());
    if (m_studies.empty())
        return true;
    const studymanager::PagePlacement page
        = studymanager::PlaceStudies(int(m_studies.size()), int(m_cellRects.size()), pageStep(), m_status.m_nScrollPos);
    // Positions count from 0 and the text from 1: position 0 with last position 2 reads "1 of 3".
    // The pattern is translated before it is filled, so one entry in the text map serves all
    // pages.
    const QString pageText = studylayout::FillNumbers(TranslateText(QStringLiteral("%d of %d")),
                                                      {page.position + 1, page.lastPosition + 1});
    // A page that stays as it is (a study activated on its own page, as at every wheel step)
    // is not drawn again: turning updates back on repaints the pane and every window in it.
    if (noUpdate && page.position == m_status.m_nScrollPos && page.lastPosition == m_status.m_nMaxPos
        && pageText == m_status.m_strPageText && placedAsBefore(page)) {
        if (m_pToolbarElements)
            m_pToolbarElements->Word = 1;
        return true;
    }
    // Updates are held back until every window is in place, so no half-moved page is drawn.
    setUpdatesEnabled(false);
    m_status.m_nMaxPos = page.lastPosition;
    m_status.m_nScrollPos = page.position;
    m_status.m_strPageText = pageText;
    for (size_t i = 0; i < m_studies.size(); ++i) {
        CUIStudyBase *study = m_studies[i];
        CUIStudyDisplayStatus &s = study->GetDisplayStatus();
        const int cell = page.cellOf[i];
        s.m_szNominalCell = m_status.m_szCell;
        if (cell < 0) {
            s.m_bOnPage = 0;
            study->SetPagePosition(-1);
            study->setGeometry(QRect());
            // Out of sight as well: a window keeps its least size, and would lie over the page.
            study->hide();
            // Reached on every full pass for a study that is off the page, not just when it
            // leaves, so the model can get this call repeatedly.
            if (isCellKind(s.kindCode, kCellKindViewer) && study->GetStudy())
                study->GetStudy()->OnOffPage();
        } else {
            s.m_bOnPage = 1;
            // The position is the index in the study list, not the cell on the page: the fourth
            // study gets 3 in whichever cell it lies. GetPreviousStudy and GetNextStudy count from
            // it.
            study->SetPagePosition(int(i));
            study->setGeometry(m_cellRects[size_t(cell)].toQRect());
            study->show();
        }
    }
    if (m_pToolbarElements)
        m_pToolbarElements->Word = m_studies.empty() ? 0 : 1;
    setUpdatesEnabled(true);
    Redraw(noUpdate);
    return true;
}

// Compares the real state of the windows as well as the numbers. PreviousPage, NextPage and
// EnsureStudyVisible change m_nScrollPos before the pass, so the position alone can look unchanged
// while the windows still show the old page.
bool CUIStudyBaseManager::placedAsBefore(const studymanager::PagePlacement &page) const
{
    for (size_t i = 0; i < m_studies.size(); ++i) {
        const CUIStudyBase *study = m_studies[i];
        const CUIStudyDisplayStatus &s = study->GetDisplayStatus();
        const int cell = page.cellOf[i];
        if (s.m_szNominalCell != m_status.m_szCell || (s.m_bOnPage != 0) != (cell >= 0))
            return false;
        if (cell < 0) {
            // isHidden tells whether the study itself was hidden. isVisible would also be false
            // for a shown study while this window is not on screen.
            if (s.m_nPagePosition != -1 || !study->isHidden() || study->geometry() != QRect())
                return false;
        } else if (s.m_nPagePosition != int(i) || study->isHidden()
                   || study->geometry() != m_cellRects[size_t(cell)].toQRect()) {
            return false;
        }
    }
    return true;
}

bool CUIStudyBaseManager::SetStudyLayout(int rows, int columns)
{
    rows = studylayout::ClampGridValue(rows);
    columns = studylayout::ClampGridValue(columns);
    if (rows == m_status.m_nStudyRows && columns == m_status.m_nStudyColumns)
        return true;
    // The new grid is tried on a copy, so if it cannot be laid out the old rows and columns stay
    // in force together with their cells.
    CUIStudyManagerDisplayStatus status = m_status;
    status.m_nStudyRows = rows;
    status.m_nStudyColumns = columns;
    if (!CalcLayout(status))
        return false;
    m_status.m_nStudyRows = rows;
    m_status.m_nStudyColumns = columns;
    UpdateScrollBars(true);
    // Selected again only after the windows have been placed, so the selection works on the new
    // layout.
    if (CUIStudyBase *active = GetActiveStudy())
        active->SelectInstance(m_status.kindCode, nullptr, nullptr);
    return true;
}

// Remembers the grid before changing it. The early return protects that memory: without it a
// second call would overwrite a saved 2 by 3 with 1 by 1, and there would be nothing to go back
// to.
void CUIStudyBaseManager::ShowSingleStudy()
{
    if (IsSingleStudy())
        return;
    m_status.m_nOldStudyRows = m_status.m_nStudyRows;
    m_status.m_nOldStudyColumns = m_status.m_nStudyColumns;
    SetStudyLayout(1, 1);
    RestoreCursorPosition();
}

void CUIStudyBaseManager::RestoreStudyLayout()
{
    SetStudyLayout(m_status.m_nOldStudyRows, m_status.m_nOldStudyColumns);
    RestoreCursorPosition();
}

// From 2 by 3 the first call saves that grid and shows one study, and the next brings 2 by 3 back.
// If the saved grid is itself 1 by 1 there is nothing to restore, and ShowSingleStudy returns at
// once.
void CUIStudyBaseManager::ToggleSingleStudy()
{
    if (!IsSingleStudy() || (m_status.m_nOldStudyRows == 1 && m_status.m_nOldStudyColumns == 1))
        ShowSingleStudy();
    else
        RestoreStudyLayout();
}

bool CUIStudyBaseManager::PreviousPage()
{
    // A last position of 0 may just mean that the pages have not been counted since studies were
    // added, so they are placed afresh before the end is tested.
    if (m_status.m_nMaxPos == 0)
        UpdateScrollBars(false);
    if (m_status.m_nScrollPos == 0)
        return true;
    m_status.m_nScrollPos = std::max(0, m_status.m_nScrollPos - 1);
    UpdateScrollBars(true);
    // The first study of the new page is selected: with a step of 3, position 2 gives index 6. The
    // position is read after the pass because UpdateScrollBars may have clamped it.
    SelectStudyAt(m_status.m_nScrollPos * pageStep());
    return true;
}

bool CUIStudyBaseManager::NextPage()
{
    if (m_status.m_nMaxPos == 0)
        UpdateScrollBars(false);
    // At the last page this is a successful call that changes neither page nor selection.
    if (m_status.m_nScrollPos == m_status.m_nMaxPos)
        return true;
    m_status.m_nScrollPos = std::min(m_status.m_nMaxPos, m_status.m_nScrollPos + 1);
    UpdateScrollBars(true);
    SelectStudyAt(m_status.m_nScrollPos * pageStep());
    return true;
}

// Only sets the scroll position; the page changes when UpdateScrollBars next runs. The study is
// looked up by address first, so a pointer that is not in the list gives false without being read.
bool CUIStudyBaseManager::EnsureStudyVisible(CUIStudyBase *study)
{
    const int index = IndexOfStudy(study);
    if (index >= 0 && study->GetDisplayStatus().m_bOnPage)
        return true;
    if (index < 0)
        return false;
    // May come out at 0 or below: UpdateScrollBars clamps it.
    m_status.m_nScrollPos = studymanager::PositionShowing(index, int(m_cellRects.size()), pageStep());
    return true;
}

// --- study queries ---

CUIStudyBase *CUIStudyBaseManager::GetStudyAt(int index) const
{
    return index >= 0 && index < int(m_studies.size()) ? m_studies[size_t(index)] : nullptr;
}

int CUIStudyBaseManager::IndexOfStudy(const CUIStudyBase *study) const
{
    const auto found = std::find(m_studies.begin(), m_studies.end(), study);
    return found == m_studies.end() ? -1 : int(found - m_studies.begin());
}

CUIStudyBase *CUIStudyBaseManager::GetActiveStudy() const
{
    for (CUIStudyBase *study : m_studies) {
        if (study->GetDisplayStatus().m_bActive)
            return study;
    }
    return nullptr;
}

StudyCellWindow *CUIStudyBaseManager::GetActiveStudyCell() const
{
    return GetActiveStudy();
}

// Null at the start of the list as well as without an active study: the first study has position
// 0, and GetStudyAt refuses -1.
CUIStudyBase *CUIStudyBaseManager::GetPreviousStudy() const
{
    const CUIStudyBase *active = GetActiveStudy();
    return active ? GetStudyAt(active->GetDisplayStatus().m_nPagePosition - 1) : nullptr;
}

CUIStudyBase *CUIStudyBaseManager::GetNextStudy() const
{
    const CUIStudyBase *active = GetActiveStudy();
    return active ? GetStudyAt(active->GetDisplayStatus().m_nPagePosition + 1) : nullptr;
}

CUIInstanceBase *CUIStudyBaseManager::GetFirstSelectedCell() const
{
    const CUIStudyBase *active = GetActiveStudy();
    return active ? active->GetFirstSelectedCell() : nullptr;
}

CUIInstanceBase *CUIStudyBaseManager::GetFocusedCell() const
{
    const CUIStudyBase *active = GetActiveStudy();
    return active ? active->GetFocusedCell() : nullptr;
}

CUIInstanceBase *CUIStudyBaseManager::GetFirstCell() const
{
    const CUIStudyBase *active = GetActiveStudy();
    return active ? active->GetFirstCell() : nullptr;
}

CUIInstanceBase *CUIStudyBaseManager::GetLastCell() const
{
    const CUIStudyBase *active = GetActiveStudy();
    return active ? active->GetLastCell() : nullptr;
}

bool CUIStudyBaseManager::SelectStudyAt(int index)
{
    CUIStudyBase *study = GetStudyAt(index);
    return study && study->SelectInstance(m_status.kindCode, nullptr, nullptr);
}

bool CUIStudyBaseManager::SelectPreviousStudy()
{
    CUIStudyBase *study = GetPreviousStudy();
    return study && study->SelectInstance(m_status.kindCode, nullptr, nullptr);
}

bool CUIStudyBaseManager::SelectNextStudy()
{
    CUIStudyBase *study = GetNextStudy();
    return study && study->SelectInstance(m_status.kindCode, nullptr, nullptr);
}

// --- requests over the study windows ---

bool CUIStudyBaseManager::SetTool(int toolId, const QString &parameter)
{
    // All or nothing: if one study refuses the tool, it is reset in all of them, including those
    // that had already taken it, and the stored tool becomes 0.
    for (CUIStudyBase *study : m_studies) {
        if (!study->SetTool(toolId, parameter)) {
            ResetTool();
            return false;
        }
    }
    m_status.m_nToolId = toolId;
    return true;
}

bool CUIStudyBaseManager::ResetTool()
{
    for (CUIStudyBase *study : m_studies)
        study->ResetTool();
    m_status.m_nToolId = 0;
    return true;
}

bool CUIStudyBaseManager::RunImageOperation(int operation)
{
    CUIStudyBase *active = GetActiveStudy();
    // Having no active study counts as success here, whereas CollectInstances reports false in
    // that case.
    return active ? active->RunImageOperation(operation) : true;
}

bool CUIStudyBaseManager::CollectInstances(std::vector<CInstance *> &instances, bool selectedOnly)
{
    CUIStudyBase *active = GetActiveStudy();
    return active && active->CollectInstances(instances, selectedOnly);
}

int CUIStudyBaseManager::GetSelectedInstanceCount()
{
    std::vector<CInstance *> instances;
    return CollectInstances(instances, true) ? int(instances.size()) : 0;
}

bool CUIStudyBaseManager::FocusActiveStudy()
{
    if (CUIStudyBase *active = GetActiveStudy())
        active->setFocus();
    return true;
}

bool CUIStudyBaseManager::CancelAnnotationsInProgress()
{
    std::vector<CInstance *> instances;
    if (!CollectInstances(instances, true))
        return false;
    bool any = false;
    // The loop goes on after the first hit, so every selected image drops its unfinished
    // annotation. The result tells whether there was one at all.
    for (CInstance *instance : instances) {
        auto *container = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
        if (container && container->GetCurrent()) {
            container->ForgetCurrent();
            any = true;
        }
    }
    return any;
}

QString CUIStudyBaseManager::GetActiveToolParam() const
{
    const CUIStudyBase *active = GetActiveStudy();
    return active ? active->GetToolParam() : QString();
}

QString CUIStudyBaseManager::TranslateText(const QString &text) const
{
    const ScreenSharedState *shared = m_shared ? m_shared : &m_ownShared;
    // A missing key gives an empty string, so an entry with an empty translation is treated the
    // same way and the original text is shown.
    const QString mapped = shared->textMap.value(text);
    return mapped.isEmpty() ? text : mapped;
}

std::array<int, 4> CUIStudyBaseManager::GetSideFlags() const
{
    return {m_status.m_bSideFlag1, m_status.m_bSideFlag2, m_status.m_bSideFlag3, m_status.m_bSideFlag4};
}

// --- settings ---

bool CUIStudyBaseManager::SetStudyManager(CStudyManager *manager)
{
    // Null is stored too, which detaches the model; the false result then means that no manager is
    // set, not that the call was ignored.
    m_pStudyManager = manager;
    return manager != nullptr;
}

// Null is refused and the earlier options stay. The pointer is kept and the data is not copied, so
// the caller must keep it alive while this window uses it. The setters below for defaults, style,
// interpolation, view modes and clock faces follow the same rule.
bool CUIStudyBaseManager::SetViewOptions(const _DEFAULT_VIEW_OPTIONS_ *options)
{
    if (!options)
        return false;
    m_pViewOptions = options;
    return true;
}

bool CUIStudyBaseManager::SetAnnotationDefaults(const _ANNO_DEFAULT_DATA_ *defaults)
{
    if (!defaults)
        return false;
    m_pAnnotationDefaults = defaults;
    return true;
}

bool CUIStudyBaseManager::SetStyleInfo(const _STYLE_INFO_ *style)
{
    if (!style)
        return false;
    m_pStyleInfo = style;
    return true;
}

bool CUIStudyBaseManager::SetInterpolation(const _IMAGE_INTERPOLATION_SET_ *interpolation)
{
    if (!interpolation)
        return false;
    m_pInterpolation = interpolation;
    return true;
}

bool CUIStudyBaseManager::SetDefaultViewModes(const _DEFAULT_STUDY_VIEW_MODE_SET_ *modes)
{
    if (!modes)
        return false;
    m_pDefaultViewModes = modes;
    return true;
}

bool CUIStudyBaseManager::SetClockFaceData(const _USER_CLOCK_FACE_DATA_ *clockFaces)
{
    if (!clockFaces)
        return false;
    m_pClockFaceData = clockFaces;
    return true;
}

void CUIStudyBaseManager::SetToolbarElements(_TOOLBAR_PARAM_ *elements)
{
    if (elements)
        m_pToolbarElements = elements;
}

// Only stores the values. A new grid takes effect once CalcLayout and UpdateScrollBars run, and
// the display switches reach the studies through ApplyDisplaySwitches. SetStudyLayout with the
// same numbers is no substitute, as it returns early when the grid equals the stored one.
bool CUIStudyBaseManager::SetScreenSettings(const _STUDY_BASE_MANAGER_PARAM_ *s)
{
    if (!s)
        return false;
    m_status.m_nStudyRows = s->StudyRow;
    m_status.m_nStudyColumns = s->StudyCol;
    m_status.m_nOldStudyRows = s->OldStudyRow;
    m_status.m_nOldStudyColumns = s->OldStudyCol;
    m_status.m_bShowImageInfo = s->ShowImageInfo;
    m_status.m_bShowAnnotations = s->ShowAnnotation;
    m_status.m_bShowScaleBar = s->ShowScaleBar;
    m_status.m_bShowGuide = s->ShowGuide;
    m_status.m_rcRealSize = platform::Rect(s->RealSizeLeft, s->RealSizeTop, s->RealSizeRight, s->RealSizeBottom);
    return true;
}

// The counterpart of SetScreenSettings, field by field; a setting added to one has to be added to
// the other or it is lost between saving and loading.
bool CUIStudyBaseManager::GetScreenSettings(_STUDY_BASE_MANAGER_PARAM_ *s) const
{
    if (!s)
        return false;
    s->StudyRow = m_status.m_nStudyRows;
    s->StudyCol = m_status.m_nStudyColumns;
    s->OldStudyRow = m_status.m_nOldStudyRows;
    s->OldStudyCol = m_status.m_nOldStudyColumns;
    s->ShowImageInfo = m_status.m_bShowImageInfo;
    s->ShowAnnotation = m_status.m_bShowAnnotations;
    s->ShowScaleBar = m_status.m_bShowScaleBar;
    s->ShowGuide = m_status.m_bShowGuide;
    s->RealSizeLeft = m_status.m_rcRealSize.left;
    s->RealSizeTop = m_status.m_rcRealSize.top;
    s->RealSizeRight = m_status.m_rcRealSize.right;
    s->RealSizeBottom = m_status.m_rcRealSize.bottom;
    return true;
}

bool CUIStudyBaseManager::ApplyDisplaySwitches()
{
    for (CUIStudyBase *study : m_studies) {
        CUIStudyDisplayStatus &s = study->GetDisplayStatus();
        // The switches are copied into each study's own status first, since the study's
        // ApplyDisplaySwitches is called without arguments.
        s.m_bShowImageInfo = m_status.m_bShowImageInfo;
        s.m_bShowAnnotations = m_status.m_bShowAnnotations;
        s.m_bShowScaleBar = m_status.m_bShowScaleBar;
        s.m_bShowGuide = m_status.m_bShowGuide;
        study->ApplyDisplaySwitches();
    }
    return true;
}

void CUIStudyBaseManager::ApplyInterpolation()
{
    if (!m_pInterpolation)
        return;
    for (CUIStudyBase *study : m_studies) {
        // The new set must be handed over before it is reapplied, otherwise the study would work
        // with the one it had.
        study->SetInterpolation(m_pInterpolation);
        study->ReapplyInterpolation();
    }
}

void CUIStudyBaseManager::EnableAll(bool enable)
{
    // Each study is switched itself as well as through its parent. In Qt a child disabled
    // explicitly stays disabled when its parent is enabled, so enabling has to visit them too.
    for (CUIStudyBase *study : m_studies)
        study->setEnabled(enable);
    setEnabled(enable);
}

void CUIStudyBaseManager::ShowCloseButtons(bool show)
{
    for (CUIStudyBase *study : m_studies) {
        // The layout is renewed first, so the flag goes to the cells that the series hold
        // afterwards. No repaint is requested here for the flag.
        study->Relayout();
        study->GetDisplayStatus().m_bShowCloseButton = show ? 1 : 0;
        for (CUISeriesBase *series : study->GetSeriesCells()) {
            for (int j = 0; j < series->GetCellCount(); ++j) {
                if (CUIInstanceBase *cell = series->GetCellAt(j))
                    cell->GetDisplayStatus().closeButtonFlag = show ? 1 : 0;
            }
        }
    }
}

void CUIStudyBaseManager::ShowPinButtons(bool show)
{
    for (CUIStudyBase *study : m_studies)
        study->GetDisplayStatus().m_bShowPinButton = show ? 1 : 0;
}

int CUIStudyBaseManager::EnableStudyToolbars(bool enable)
{
    // The choice is kept in this window's status as well as passed to the present studies. The
    // result is the number of studies, so 0 means that there were none to change.
    m_status.m_bStudyToolbarsEnabled = enable ? 1 : 0;
    for (CUIStudyBase *study : m_studies) {
        study->GetDisplayStatus().m_bToolbarsEnabled = m_status.m_bStudyToolbarsEnabled;
        study->EnableToolbars(enable);
    }
    return int(m_studies.size());
}

int CUIStudyBaseManager::SetStudyOption(bool option)
{
    m_status.m_bStudyOption = option ? 1 : 0;
    for (CUIStudyBase *study : m_studies)
        study->GetDisplayStatus().m_bManagerOption = m_status.m_bStudyOption;
    return int(m_studies.size());
}

// Clears two flags, one for this window and one that may be shared beyond it, and gives every
// study the addresses of both. A study added later does not get them from this call. The first
// address points into m_status, so it is valid only as long as this window exists.
void CUIStudyBaseManager::ResetFirstActivation()
{
    m_status.m_bFirstImageActivated = 0;
    *anyFirstActivatedFlag() = 0;
    for (CUIStudyBase *study : m_studies) {
        study->GetDisplayStatus().m_pFirstImageActivated = &m_status.m_bFirstImageActivated;
        study->GetDisplayStatus().m_pAnyFirstImageActivated = anyFirstActivatedFlag();
    }
}
