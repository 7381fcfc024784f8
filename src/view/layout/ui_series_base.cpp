/*
 * Keeps the ordered list of image cells that one series has in a study window, and carries
 * requests between those cells, the model and the study window. A cell enters through
 * AddImageCell, which gets it from the study window, ties it to a model instance, files it by the
 * sort order in m_status and has the study laid out where needed. It leaves through
 * RemoveImageCell or DestroyWindow, which both end in disposeCell. Tools, operations and switches
 * go down to the cells by a walk of the list that skips closing ones. Selection and propagation go
 * up through m_pParentStudy, a weak pointer that reads null once the study window is gone.
 */
#include "view/layout/ui_series_base.h"

// std
#include <algorithm>
#include <cmath>
#include <cstdlib>
// Qt
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
// Local
#include "app/style_info.h"
#include "model/anno_container_interface.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/view_state_info.h"
#include "platform/qpainter_graphics.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/layout_progress.h"
#include "view/layout/ui_study_base.h"

namespace {

// A step of the cell creation that refuses the image: the cell is undone and the answer is 0.
struct Refused { };

// The zoom and pan the image's review record left it at. Read from a file: a zoom the cell cannot
// show is not taken, nor a pan that would put the image far off every screen.
void takeSavedZoomAndPan(CUIInstanceDisplayStatus &s, const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    KIMAGESTATEInfoEx state = record.imageViewState;
    if (!state.HasStateString() || !state.ParseStateString())
        return;
    // The finite test has to stand on its own: both range comparisons are false for a NaN, so it
    // would pass them.
    if (!std::isfinite(state.Scale) || state.Scale < cellgeometry::kMinZoom || state.Scale > cellgeometry::kMaxZoom)
        return;
    s.zoomFactor = state.Scale;
    constexpr qint64 kFarthestPan = 1 << 20;
    // The two offsets are taken together or not at all, while the zoom stored above stays either
    // way. With the limit at 1048576, a saved offset of 2000000 by 0 gives the saved zoom and
    // leaves the pan as it was.
    if (std::abs(qint64(state.OffsetX)) <= kFarthestPan && std::abs(qint64(state.OffsetY)) <= kFarthestPan)
        s.pan = QPointF(state.OffsetX, state.OffsetY);
}

// The sort key of a cell: its own instance's record, or null when it has none.
const _INSTANCE_ATTRIBUTE_INFO_ *recordOf(const ImageCellWindow *window)
{
    // A null window, or one that is not an image cell, also ends as a null record, so callers need
    // just one test.
    const auto *cell = dynamic_cast<const CUIInstanceBase *>(window);
    const CInstance *instance = cell ? cell->GetInstance() : nullptr;
    return instance ? instance->GetAttributeInfo() : nullptr;
}

// -1 when a sorts before b, 1 after, 0 equal or not comparable (dates that are not valid).
int compareKeys(const _INSTANCE_ATTRIBUTE_INFO_ &a, const _INSTANCE_ATTRIBUTE_INFO_ &b, int order)
{
    // Orders 0 and 1 compare instance numbers, 2 and 3 acquisition times; the odd one of each pair
    // flips the sign. Numbers 4 and 7 give -1 under order 0 and 1 under order 1. Any other order,
    // -1 included, makes all keys equal.
    switch (order) {
    case 0:
    case 1: {
        const int c = a.instanceNumber < b.instanceNumber ? -1 : a.instanceNumber > b.instanceNumber ? 1 : 0;
        return order == 0 ? c : -c;
    }
    case 2:
    case 3: {
        if (!a.acquisitionDateTime.isValid() || !b.acquisitionDateTime.isValid())
            return 0;
        const int c = a.acquisitionDateTime < b.acquisitionDateTime ? -1
            : a.acquisitionDateTime > b.acquisitionDateTime         ? 1
                                                                    : 0;
        return order == 2 ? c : -c;
    }
    default:
        return 0;
    }
}

// Frees the cell's instance and frames of it, so that the model never calls it again.
void detachFromInstance(CUIInstanceBase *cell, CInstance *instance)
{
    if (!instance)
        return;
    // A frame's view is cleared only while it still points at this cell, so a frame that another
    // cell has taken over keeps its new view.
    for (CInstance *frame : instance->GetFrameList()) {
        if (frame->GetImageView() == cell)
            frame->DetachImageView();
        if (frame->GetThumbView() == cell)
            frame->DetachThumbView();
    }
    cell->DetachInstance();
}

} // namespace

CUISeriesBase::CUISeriesBase(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UISeriesBase"));
    // Qt does not erase the background of a widget with this attribute, so paintEvent must cover
    // the whole area itself, which DrawBackground does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CUISeriesBase::~CUISeriesBase()
{
    // The study window deletes its series windows before Qt deletes its other children, so
    // every cell listed here still exists; each one lets go of its instance as it goes.
    m_closing = true;
    // After DestroyWindow the list is already empty and this loop does nothing. Otherwise the
    // cells are deleted at once, not later as disposeCell leaves them.
    for (ImageCellWindow *entry : m_cells)
        delete dynamic_cast<CUIInstanceBase *>(entry);
    m_cells.clear();
}

// Accepts a null study: the window then keeps its parent, and calls meant for the study window do
// nothing or answer with a default.
bool CUISeriesBase::Create(CUIStudyBase *study)
{
    m_pParentStudy = study;
    if (study && parentWidget() != study)
        setParent(study);
    // The study window places series windows where a mode shows them; none in the image mode.
    setGeometry(QRect());
    // Needed after the change of parent, because QWidget::setParent hides the widget. With the
    // empty geometry set above it still takes no room.
    show();
    return true;
}

void CUISeriesBase::DestroyWindow()
{
    // Makes a second call harmless, so the cells and the series are released just once.
    if (m_closing)
        return;
    m_closing = true;
    // The list is emptied before the first cell is disposed of, so whatever looks at this window
    // meanwhile finds no cell that is half gone. The clear after the move makes the emptiness
    // certain, whatever state the move left.
    const std::vector<ImageCellWindow *> cells = std::move(m_cells);
    m_cells.clear();
    for (ImageCellWindow *entry : cells)
        disposeCell(dynamic_cast<CUIInstanceBase *>(entry));
    if (m_pSeries) {
        // Each link is cut only if it leads to this window: a series can have a viewer window and
        // a thumbnail window, and the other one must stay attached.
        if (m_pSeries->GetSeriesViewer() == this)
            m_pSeries->DetachSeriesViewer();
        if (m_pSeries->GetSeriesViewerThumb() == this)
            m_pSeries->DetachSeriesViewerThumb();
        m_pSeries = nullptr;
    }
    hide();
    // Deletion waits for the event loop, so code further up the call stack can still return
    // through this object.
    deleteLater();
}

void CUISeriesBase::disposeCell(CUIInstanceBase *cell)
{
    if (!cell)
        return;
    // The order matters: hover tracking and the model drop their pointers while the cell is still
    // whole, and only then is it destroyed. The caller must already have taken the cell off
    // m_cells.
    CUIStudyBase::ForgetHoverCell(cell);
    detachFromInstance(cell, cell->GetInstance());
    cell->DestroyCell();
}

// With noUpdate true the repaint is only queued, and Qt may merge it with others; with false the
// window is also painted before the call returns.
void CUISeriesBase::Redraw(bool noUpdate)
{
    update();
    if (!noUpdate)
        repaint();
}

bool CUISeriesBase::DrawBackground(platform::Graphics &g)
{
    g.gdiFillRect(m_status.m_rcClient.toQRect(), Qt::black);
    return true;
}

void CUISeriesBase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    DrawBackground(g);
}

void CUISeriesBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // DrawBackground fills exactly this rectangle, so it has to follow every change of size.
    m_status.m_rcClient = platform::Rect(0, 0, width(), height());
}

CUIInstanceBase *CUISeriesBase::cellOf(ImageCellWindow *entry)
{
    return static_cast<CUIInstanceBase *>(entry);
}

CUIInstanceBase *CUISeriesBase::liveCellAt(size_t index) const
{
    // The loops in this class read the cell count once before they start. If a call into a cell
    // shortens the list meanwhile, the leftover indices land here and give null instead of reading
    // past the end.
    if (index >= m_cells.size())
        return nullptr;
    CUIInstanceBase *cell = cellOf(m_cells[index]);
    return cell && cell->IsLive() ? cell : nullptr;
}

// Copies the list for walks that may be interrupted by changes to it. A QPointer turns null when
// its cell is deleted, so the walker tests each entry for null and for IsLive just before using
// it. Cells already closing are entered as null.
std::vector<QPointer<CUIInstanceBase>> CUISeriesBase::snapshot() const
{
    std::vector<QPointer<CUIInstanceBase>> cells;
    cells.reserve(m_cells.size());
    for (size_t i = 0; i < m_cells.size(); ++i)
        cells.emplace_back(liveCellAt(i));
    return cells;
}

// --- tools ---

bool CUISeriesBase::SetTool(int toolId, const QString &parameter)
{
    for (size_t i = 0, n = m_cells.size(); i < n; ++i) {
        CUIInstanceBase *cell = liveCellAt(i);
        if (cell && !cell->SelectTool(toolId, parameter)) {
            // Cells before this one have already taken the tool, so all of them are put back and
            // no mixed state remains; m_nToolId becomes 0 as well. A series without cells accepts
            // any tool and stores it.
            ResetTool();
            return false;
        }
    }
    m_status.m_nToolId = toolId;
    return true;
}

bool CUISeriesBase::ResetTool()
{
    for (size_t i = 0, n = m_cells.size(); i < n; ++i) {
        if (CUIInstanceBase *cell = liveCellAt(i))
            cell->ResetToSelectMode();
    }
    m_status.m_nToolId = 0;
    return true;
}

// --- selection and propagation ---

bool CUISeriesBase::SelectCell(unsigned flags, CUIInstanceBase *cell)
{
    // The answer is true even when no study window is left to do the selecting.
    if (CUIStudyBase *study = m_pParentStudy.data())
        study->SelectInstance(flags, this, cell);
    return true;
}

int CUISeriesBase::PropagateFromCell(int code, CUIInstanceBase *cell)
{
    CUIStudyBase *study = m_pParentStudy.data();
    return study ? study->PropagateFromCell(code, cell) : 0;
}

bool CUISeriesBase::ApplyFromCell(int code, CUIInstanceBase *source, bool selectedOnly)
{
    // The source gets no special treatment: if it belongs to this series and qualifies, it is
    // called with itself as the source.
    for (size_t i = 0, n = m_cells.size(); i < n; ++i) {
        CUIInstanceBase *cell = liveCellAt(i);
        if (cell && (!selectedOnly || cell->GetDisplayStatus().selected))
            cell->ApplyViewChangeFrom(code, source);
    }
    return true;
}

bool CUISeriesBase::ApplyFromCellWithProgress(int code, CUIInstanceBase *source, bool selectedOnly,
                                              LayoutProgress *progress)
{
    for (const QPointer<CUIInstanceBase> &cell : snapshot()) {
        // Asked before each cell, so a stop leaves the cells already done changed and the rest
        // untouched; the answer is true all the same.
        if (progress && progress->IsStopRequested())
            break;
        if (!cell || !cell->IsLive() || (selectedOnly && !cell->GetDisplayStatus().selected))
            continue;
        cell->ApplyViewChangeFrom(code, source);
        if (progress)
            progress->NotifyCompletion();
    }
    return true;
}

bool CUISeriesBase::ApplyImageOperation(int operation, bool selectedOnly)
{
    bool result = true;
    for (size_t i = 0, n = m_cells.size(); i < n; ++i) {
        CUIInstanceBase *cell = liveCellAt(i);
        // The call stands left of the && so that it runs even after an earlier cell has failed.
        // Written the other way round, the first failure would keep the operation from all later
        // cells.
        if (cell && (!selectedOnly || cell->GetDisplayStatus().selected))
            result = cell->ApplyImageOperation(operation) != 0 && result;
    }
    return result;
}

bool CUISeriesBase::ApplyImageOperationWithProgress(int operation, bool selectedOnly, LayoutProgress *progress)
{
    bool result = true;
    for (const QPointer<CUIInstanceBase> &cell : snapshot()) {
        // A stop request is not a failure: the answer then covers only the cells reached so far,
        // and is true if none of them failed.
        if (progress && progress->IsStopRequested())
            break;
        if (!cell || !cell->IsLive())
            continue;
        // A reset reaches every image, selected or not.
        if (selectedOnly && operation != 3 && !cell->GetDisplayStatus().selected)
            continue;
        result = cell->ApplyImageOperation(operation) != 0 && result;
        // The failing cell is reported too, as the loop ends only after this. Cells that were
        // skipped are not reported, so a total worked out beforehand has to count only the cells
        // that qualify.
        if (progress)
            progress->NotifyCompletion();
        if (!result)
            break;
    }
    return result;
}

// Appends to out without clearing it, so one list can be filled from several series in turn. It is
// more than a query, because the annotations of a displayed frame may be overwritten on the way.
bool CUISeriesBase::CollectCells(std::vector<CUIInstanceBase *> &out, bool selectedOnly)
{
    for (size_t i = 0, n = m_cells.size(); i < n; ++i) {
        CUIInstanceBase *cell = liveCellAt(i);
        if (!cell)
            continue;
        const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        const bool qualifies
            = selectedOnly ? (s.active && s.selected) : (m_status.m_bActiveSeries && s.active && s.lastSelected);
        if (!qualifies)
            continue;
        CInstance *shown = cell->GetDisplayedInstance();
        if (!shown)
            continue;
        // The shown instance differs from the cell's own when the cell displays another frame. The
        // copy needs both containers; if one is absent the cell is still collected, with no
        // annotations copied.
        CInstance *own = cell->GetInstance();
        if (own && shown != own && shown->GetAnnoContainer() && own->GetAnnoContainer())
            shown->GetAnnoContainer()->CopyFrom(*own->GetAnnoContainer());
        out.push_back(cell);
    }
    return true;
}

bool CUISeriesBase::CollectInstances(std::vector<CInstance *> &out, bool selectedOnly)
{
    // A separate list keeps this call's cells apart from what out already holds. CollectCells
    // leaves out cells without a displayed instance, so no null is added here.
    std::vector<CUIInstanceBase *> cells;
    CollectCells(cells, selectedOnly);
    for (CUIInstanceBase *cell : cells)
        out.push_back(cell->GetDisplayedInstance());
    return true;
}

// --- queries ---

CUIInstanceBase *CUISeriesBase::GetFirstCell() const
{
    // Unlike the searches for a selected or focused cell, this may return a cell that is closing,
    // so callers who need a working one must test IsLive.
    return m_cells.empty() ? nullptr : cellOf(m_cells.front());
}

CUIInstanceBase *CUISeriesBase::GetLastCell() const
{
    return m_cells.empty() ? nullptr : cellOf(m_cells.back());
}

CUIInstanceBase *CUISeriesBase::GetFirstSelectedCell() const
{
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CUIInstanceBase *cell = liveCellAt(i);
        if (cell && cell->GetDisplayStatus().active && cell->GetDisplayStatus().selected)
            return cell;
    }
    return nullptr;
}

CUIInstanceBase *CUISeriesBase::GetFocusedCell() const
{
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CUIInstanceBase *cell = liveCellAt(i);
        if (!cell)
            continue;
        const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        if (s.active && s.selected && s.lastSelected)
            return cell;
    }
    return nullptr;
}

CUIInstanceBase *CUISeriesBase::GetCellAt(int index) const
{
    // Negative values are clamped before the conversion to size_t, which would turn them into huge
    // indices. Index -3 reads entry 0, and an empty list gives null. The cell returned may be
    // closing.
    const size_t i = size_t(std::max(0, index));
    return i < m_cells.size() ? cellOf(m_cells[i]) : nullptr;
}

int CUISeriesBase::IndexOfCell(const CUIInstanceBase *cell) const
{
    if (!cell)
        return -1;
    // The cast makes the pointer the same type as the list entries, so that the addresses compared
    // are those of the same base part.
    const auto found = std::find(m_cells.begin(), m_cells.end(), static_cast<const ImageCellWindow *>(cell));
    return found == m_cells.end() ? -1 : int(found - m_cells.begin());
}

// --- order ---

namespace {

// Repeats passes over neighbouring pairs until one pass swaps nothing. Numbers 3, 1, 2 under order
// 0 become 1, 2, 3 in the first pass, and the second pass ends the loop. Because dates that are
// not valid compare equal to everything, the keys do not form the strict weak ordering that
// std::sort requires.
void bubbleSort(std::vector<ImageCellWindow *> &cells, int order)
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // Writing i + 1 on the left keeps an empty list out of the loop; size() - 1 would wrap
        // round to a huge number.
        for (size_t i = 0; i + 1 < cells.size(); ++i) {
            const _INSTANCE_ATTRIBUTE_INFO_ *a = recordOf(cells[i]);
            const _INSTANCE_ATTRIBUTE_INFO_ *b = recordOf(cells[i + 1]);
            // Only a strictly smaller right neighbour is swapped. This keeps equal keys in their
            // order and lets the outer loop end, as equal entries would otherwise change places
            // for ever. An entry without a record is never moved.
            if (a && b && compareKeys(*b, *a, order) < 0) {
                std::swap(cells[i], cells[i + 1]);
                swapped = true;
            }
        }
    }
}

} // namespace

void CUISeriesBase::SortByInstanceNumber(bool ascending)
{
    bubbleSort(m_cells, ascending ? 0 : 1);
}

void CUISeriesBase::SortByAcquisitionTime(bool ascending)
{
    bubbleSort(m_cells, ascending ? 2 : 3);
}

void CUISeriesBase::SetImageSortOrder(int order)
{
    if (order == 0 || order == 1)
        SortByInstanceNumber(order == 0);
    else if (order == 2 || order == 3)
        SortByAcquisitionTime(order == 2);
    // Stored for the cells still to come. With -1 AddImageCell appends them; an unknown value such
    // as 5 leaves the list alone, and new cells with a record go to the end, since their keys all
    // compare equal.
    m_status.m_nImageSortOrder = order;
}

void CUISeriesBase::AddCell(CUIInstanceBase *cell)
{
    m_cells.push_back(cell);
}

void CUISeriesBase::InsertCellSorted(CUIInstanceBase *cell)
{
    const _INSTANCE_ATTRIBUTE_INFO_ *key = recordOf(cell);
    if (!key)
        return;
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        const _INSTANCE_ATTRIBUTE_INFO_ *other = recordOf(*it);
        // Relies on the list already being in this order. Into numbers 1, 3, 5 a second 3 goes
        // before the 5, hence after the 3 that was there first.
        if (other && compareKeys(*other, *key, m_status.m_nImageSortOrder) > 0) {
            m_cells.insert(it, cell);
            return;
        }
    }
    m_cells.push_back(cell);
}

// --- state ---

void CUISeriesBase::SetSeriesActive(bool active)
{
    if (!m_pSeries)
        return;
    // Goes through the series to reach both windows, so it does not matter which of them is
    // called. A window that does not exist yields null from the cast and is skipped.
    for (SeriesCellWindow *window : {m_pSeries->GetSeriesViewer(), m_pSeries->GetSeriesViewerThumb()}) {
        if (auto *series = dynamic_cast<CUISeriesBase *>(window))
            series->m_status.m_bActiveSeries = active ? 1 : 0;
    }
}

void CUISeriesBase::ApplyDisplaySwitches()
{
    for (size_t i = 0, n = m_cells.size(); i < n; ++i) {
        CUIInstanceBase *cell = liveCellAt(i);
        if (!cell)
            continue;
        CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        s.showTexts = m_status.m_bShowImageInfo;
        // The annotation host is called only when the switch really changes, whereas the other
        // switches are simply written each time.
        if (s.showAnnotations != m_status.m_bShowAnnotations) {
            s.showAnnotations = m_status.m_bShowAnnotations;
            // Hidden annotations must not be edited unseen.
            if (CellAnnotationHost *host = cell->GetAnnotationHost())
                host->SetLocked(m_status.m_bShowAnnotations == 0);
        }
        s.showScaleBar = m_status.m_bShowScaleBar;
        // Clears the rectangle left from when the bar was shown, so nothing goes on using a place
        // where no bar is drawn.
        if (!s.showScaleBar)
            s.scaleBarBox.setEmpty();
        s.notifyOnRelease = m_status.m_bShowGuide;
        cell->Redraw(1);
    }
}

// Like the four setters below, it keeps the pointer and copies nothing, so the record must outlive
// its use here. A null is turned down and the earlier record stays in force.
bool CUISeriesBase::SetViewOptions(const _DEFAULT_VIEW_OPTIONS_ *options)
{
    if (!options)
        return false;
    m_pViewOptions = options;
    return true;
}

// Cells that already exist are not told of the new record here; AddImageCell hands it to those
// created afterwards.
bool CUISeriesBase::SetAnnotationDefaults(const _ANNO_DEFAULT_DATA_ *defaults)
{
    if (!defaults)
        return false;
    m_pAnnotationDefaults = defaults;
    return true;
}

bool CUISeriesBase::SetStyleInfo(const _STYLE_INFO_ *style)
{
    if (!style)
        return false;
    m_pStyleInfo = style;
    return true;
}

bool CUISeriesBase::SetInterpolation(const _IMAGE_INTERPOLATION_SET_ *interpolation)
{
    if (!interpolation)
        return false;
    m_pInterpolation = interpolation;
    return true;
}

bool CUISeriesBase::SetClockFaceData(const _USER_CLOCK_FACE_DATA_ *clockFaces)
{
    if (!clockFaces)
        return false;
    m_pClockFaceData = clockFaces;
    return true;
}

AnnoPropertyDefaults CUISeriesBase::GetAnnotationStyle() const
{
    AnnoPropertyDefaults defaults;
    // Until a record has been set, the caller gets the values AnnoPropertyDefaults starts with.
    if (const _ANNO_DEFAULT_DATA_ *d = m_pAnnotationDefaults) {
        defaults.AnchorSize = d->AnchorSize;
        defaults.Color = int(d->AnchorColor);
        defaults.Transparency = d->AnchorTransparency;
        defaults.Shape = d->AnchorShape;
        defaults.Unit = d->LengthUnit;
    }
    return defaults;
}

// --- the model's messages ---

void CUISeriesBase::relayoutStudy()
{
    if (CUIStudyBase *study = m_pParentStudy.data())
        study->Relayout();
}

// Builds the cell step by step; a step that refuses throws Refused, so all of them share one
// clean-up. The display switches and the study's state are copied in only once the cell is
// attached and filed, and the layout comes last because it needs the cell in the list.
int CUISeriesBase::AddImageCell(CInstance *instance)
{
    CUIStudyBase *study = m_pParentStudy.data();
    CUIInstanceBase *cell = nullptr;
    // Works from any stage: before a cell exists it does nothing, and taking a cell off the list
    // that was never entered has no effect. The instance is passed in rather than read from the
    // cell, because the refusal may come before the cell holds it.
    const auto undo = [&] {
        if (!cell)
            return;
        m_cells.erase(std::remove(m_cells.begin(), m_cells.end(), static_cast<ImageCellWindow *>(cell)), m_cells.end());
        CUIStudyBase::ForgetHoverCell(cell);
        detachFromInstance(cell, instance);
        // Deleted directly, not by disposeCell: the list, the hover tracking and the instance's
        // frames have let go of the cell by now.
        delete cell;
        cell = nullptr;
        relayoutStudy();
    };
    try {
        if (!study || !instance)
            throw Refused();
        cell = study->CreateImageCell();
        if (!cell)
            throw Refused();
        CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        s.baseWord = m_status.baseWord;
        const bool viewer = isCellKind(s.kindCode, kCellKindViewer);
        if (viewer)
            s.frameToolbarFlag = m_status.m_nViewerCellOption;
        if (!cell->Create(study, this))
            throw Refused();
        // The cell stays without area until the study window's layout gives it a place.
        cell->setGeometry(QRect());
        if (m_pAnnotationDefaults)
            cell->SetAnnotationDefaults(m_pAnnotationDefaults);
        if (m_pStyleInfo)
            cell->SetStyleRecord(m_pStyleInfo);
        if (m_pInterpolation)
            cell->SetInterpolationSettings(m_pInterpolation);
        if (m_pClockFaceData)
            cell->SetUserItems(m_pClockFaceData);
        if (!cell->AttachInstance(instance))
            throw Refused();
        if (viewer)
            takeSavedZoomAndPan(s, *instance->GetAttributeInfo());
        // Frames of the image reach the cell that shows them.
        if (s.thumbnailFlag == 0) {
            for (CInstance *frame : instance->GetFrameList())
                frame->AttachView(cell);
        }
        if (!instance->AttachView(cell))
            throw Refused();
        if (m_status.m_nImageSortOrder != -1)
            InsertCellSorted(cell);
        else
            AddCell(cell);
        s.showTexts = m_status.m_bShowImageInfo;
        s.showAnnotations = m_status.m_bShowAnnotations;
        s.showScaleBar = m_status.m_bShowScaleBar;
        s.notifyOnRelease = m_status.m_bShowGuide;
        s.thumbnailFlag = m_status.m_nCellOption;

        const CUIStudyDisplayStatus &st = study->GetDisplayStatus();
        // An image the cell refused a close button for (a generated one) keeps it refused.
        s.closeButtonFlag = st.m_bShowCloseButton && s.closeButtonFlag ? 1 : 0;
        s.active = st.m_bActive;
        // Without a current layout the page size comes out as 0. No count of images lies below
        // that, so in the two tests that use it only a total of 0 still leads to a layout.
        const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = st.CurrentLayout();
        const int rows = layout ? layout->m_nRows : 0;
        const int columns = layout ? layout->m_nColumns : 0;
        const int page = layout ? layout->m_nPage : 0;
        const int screens = study->GetMonitorCount();
        // Page numbers start at 0, so the page on show ends at (page + 1) * perPage. With 2 rows,
        // 3 columns and 2 screens perPage is 12; on page 1 the limit is 24, and a total of 23
        // leads to a new layout while 24 does not.
        const int perPage = rows * columns * screens;
        const uint32_t kind = st.kindCode;
        // The branches spare the study a layout, which walks every cell, when the new cell falls
        // beyond the page on show. The viewer style kind is laid out regardless, and the print
        // kind is not laid out from here.
        if (isCellKind(kind, kCellKindViewerStyle)) {
            study->Relayout();
        } else if (kind == kCellKindThumbnail) {
            if (st.m_nSelectedCount < (page + 1) * perPage || st.m_nTotalImages == 0)
                study->Relayout();
        } else if (kind == kCellKindViewer) {
            const int mode = st.m_nViewMode;
            // In these three modes the count is of placed cells and is held against a single page.
            // In the others the count covers all images from the first page on, so the limit grows
            // with the page number.
            const bool byStrips = mode == 10 || mode == 20 || mode == 30;
            const int shown = byStrips ? st.m_nPlacedCount : st.m_nTotalImages;
            const int limit = byStrips ? perPage : (page + 1) * perPage;
            if (shown < limit || st.m_nTotalImages == 0)
                study->Relayout();
            if (instance->IsMultiFrame())
                cell->AfterCreate();
        } else if (!isCellKind(kind, kCellKindPrint)) {
            study->Relayout();
        }
        study->UpdateStatusText();
        return 1;
    } catch (const Refused &) {
        undo();
        return 0;
    } catch (...) {
        undo();
        // Passes on the original exception after the clean-up, so only a refusal is reported as 0.
        throw;
    }
}

void CUISeriesBase::RemoveImageCell(ImageCellWindow *window)
{
    auto *cell = dynamic_cast<CUIInstanceBase *>(window);
    size_t index = m_cells.size();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        // A cell already closing is not matched, so asking twice to remove the same cell does
        // nothing the second time.
        if (m_cells[i] == window && cell && cell->IsLive()) {
            index = i;
            break;
        }
    }
    if (index == m_cells.size())
        return;
    // Taken off the list before it is disposed of, so the layout that follows no longer finds it.
    m_cells.erase(m_cells.begin() + std::ptrdiff_t(index));
    disposeCell(cell);
    relayoutStudy();
    // Also keeps size() - 1 below from wrapping round. Removing index 1 of 4 cells notifies the
    // cell that moved up into index 1; removing index 3 notifies index 2, the new last one.
    if (m_cells.empty())
        return;
    // The cell that followed the removed one, or the new last cell.
    CUIInstanceBase *neighbour = liveCellAt(std::min(index, m_cells.size() - 1));
    if (neighbour)
        neighbour->NotifyCellEvent(m_status.kindCode);
}

void CUISeriesBase::ActivateCell(ImageCellWindow *window)
{
    auto *cell = dynamic_cast<CUIInstanceBase *>(window);
    // A cell must still be listed here, so one that has moved to another series window is not
    // activated through this one.
    if (!cell || !cell->IsLive() || IndexOfCell(cell) < 0)
        return;
    cell->NotifyCellEvent(m_status.kindCode);
}

// --- moving a cell (an image dropped before or after another of its series) ---

bool CUISeriesBase::moveCellOnly(CUIInstanceBase *cell, CUIInstanceBase *target, bool before)
{
    if (!cell || !target || cell == target)
        return false;
    const auto from = std::find(m_cells.begin(), m_cells.end(), static_cast<ImageCellWindow *>(cell));
    // Both cells are looked up before anything is erased, so a refusal leaves the list unchanged.
    if (from == m_cells.end()
        || std::find(m_cells.begin(), m_cells.end(), static_cast<ImageCellWindow *>(target)) == m_cells.end())
        return false;
    m_cells.erase(from);
    // The target is searched for again because the erase invalidates iterators from that point on
    // and may shift the target. Moving A after C in A, B, C, D first leaves B, C, D, then gives B,
    // C, A, D.
    auto at = std::find(m_cells.begin(), m_cells.end(), static_cast<ImageCellWindow *>(target));
    if (!before)
        ++at;
    m_cells.insert(at, cell);
    return true;
}

// The stored sort order is left as it is, so a later SetImageSortOrder with 0 to 3 sorts the cells
// by their keys again and can undo the move.
bool CUISeriesBase::MoveCell(CUIInstanceBase *cell, CUIInstanceBase *target, bool before)
{
    if (!moveCellOnly(cell, target, before))
        return false;
    CInstance *moved = cell->GetInstance();
    CInstance *anchor = target->GetInstance();
    if (moved && anchor) {
        // Finds the cell that shows the same image in the other kind of window: from a thumbnail
        // window the viewer's cell, from a viewer window the thumbnail.
        const auto twinOf = [this](CInstance *instance) {
            ImageCellWindow *twin = IsThumbnail() ? instance->GetImageView() : instance->GetThumbView();
            return dynamic_cast<CUIInstanceBase *>(twin);
        };
        CUIInstanceBase *twin = twinOf(moved);
        CUIInstanceBase *twinTarget = twinOf(anchor);
        auto *other = twin ? dynamic_cast<CUISeriesBase *>(twin->GetSeriesCell()) : nullptr;
        // Uses moveCellOnly and not MoveCell, which would look for the twin in turn and come back
        // here. If the other window lacks either twin it is left alone, and the move in this
        // window still counts.
        if (other && other != this && other->moveCellOnly(twin, twinTarget, before))
            other->relayoutStudy();
    }
    relayoutStudy();
    return true;
}
