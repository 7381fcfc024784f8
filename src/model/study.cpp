/*
 * Holds the series of one open study and keeps the study's two cells, viewer and thumbnail, in
 * step with them. A record comes in through AddInstance, which finds or creates its series, gives
 * a new one its cells and then lets the series load the instance; a failure undoes the new series.
 * RemoveSeries goes the other way, up to asking the manager to remove the study. Scouts are split
 * off into series of their own and rejoined through the link kept in each instance. The forwarding
 * operations skip a cell that is null or not live, so a study also works without them.
 */
#include "model/study.h"

// std
#include <algorithm>

#include "model/cell_host.h"
#include "model/image_cell_window.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/model_abort.h"
#include "model/series.h"
#include "model/series_info.h"
#include "model/study_manager.h"
#include "model/user_interface_thread.h"

namespace {

// Takes null as not live, so one test covers both a detached pointer and a cell that is no longer
// usable.
bool live(const CellHost *window)
{
    return window && window->IsLive();
}

bool live(const ImageCellWindow *cell)
{
    return cell && cell->IsLive();
}

// Moves an image cell from its present series cell to the end of another's list. The index is only
// a hint: it is used when the cell really stands at that place, otherwise the list is searched by
// pointer. With three cells and index -1 or 7, for example, the search runs.
void moveCell(ImageCellWindow *cell, int index, SeriesCellWindow *to)
{
    if (!cell)
        return;
    if (SeriesCellWindow *from = cell->GetSeriesCell()) {
        std::vector<ImageCellWindow *> &cells = from->GetImageCells();
        if (index >= 0 && index < static_cast<int>(cells.size()) && cells[static_cast<size_t>(index)] == cell)
            cells.erase(cells.begin() + index);
        else
            cells.erase(std::remove(cells.begin(), cells.end(), cell), cells.end());
    }
    // The list entry and the cell's back pointer change together; the removal above depends on
    // that pointer to find the right list.
    if (to) {
        to->GetImageCells().push_back(cell);
        cell->SetSeriesCell(to);
    }
}

} // namespace

// The study's own record exists even when the argument is null, so GetAttributeInfo gives a usable
// pointer after construction.
CStudy::CStudy(int screenIndex, CStudyManager *manager, const _INSTANCE_ATTRIBUTE_INFO_ *record)
    : m_screenIndex(screenIndex), m_record(std::make_unique<_INSTANCE_ATTRIBUTE_INFO_>(0)), m_manager(manager)
{
    if (record)
        m_record->CopyFrom(*record);
}

// Deletes the series without telling the cells; removeSeriesCells does that on the paths that
// delete a single series.
CStudy::~CStudy()
{
    for (CSeries *series : m_series)
        delete series;
    m_series.clear();
}

// Each call needs a matching UnlockCells, as in SetViewMode and in the scout operations.
void CStudy::LockCells()
{
    if (live(m_viewer))
        m_viewer->LockUpdates();
    if (live(m_thumb))
        m_thumb->LockUpdates();
}

void CStudy::UnlockCells()
{
    if (live(m_viewer))
        m_viewer->UnlockUpdates();
    if (live(m_thumb))
        m_thumb->UnlockUpdates();
}

void CStudy::SetCellsRedraw(bool on)
{
    if (live(m_viewer))
        m_viewer->SetRedraw(on);
    if (live(m_thumb))
        m_thumb->SetRedraw(on);
}

// The two setters accept opposite kinds of cell, so at most one of them stores the pointer. The
// result is 0 for a null cell or one that is not live.
int CStudy::AttachCell(StudyCellWindow *cell)
{
    return SetStudyViewerThumb(cell) || SetStudyViewer(cell) ? 1 : 0;
}

int CStudy::SetStudyViewer(StudyCellWindow *cell)
{
    if (!live(cell) || cell->IsThumbnail())
        return 0;
    m_viewer = cell;
    return 1;
}

int CStudy::SetStudyViewerThumb(StudyCellWindow *cell)
{
    if (!live(cell) || !cell->IsThumbnail())
        return 0;
    m_thumb = cell;
    return 1;
}

// The series forgets its cell before the study cell removes it, so nothing that runs during the
// removal can reach the cell through the series.
void CStudy::removeSeriesCells(CSeries *series)
{
    if (live(m_thumb)) {
        SeriesCellWindow *cell = series->GetSeriesViewerThumb();
        series->DetachSeriesViewerThumb();
        if (live(cell))
            m_thumb->RemoveSeriesCell(cell);
    }
    if (live(m_viewer)) {
        SeriesCellWindow *cell = series->GetSeriesViewer();
        series->DetachSeriesViewer();
        if (live(cell))
            m_viewer->RemoveSeriesCell(cell);
    }
}

// Null means that the failed call made no series, so there is nothing to undo. The work goes to
// the user-interface thread because AddInstance may fail on the loading worker, while the cells
// and the series list belong to the other thread.
void CStudy::undoNewSeries(CSeries *series)
{
    if (!series)
        return;
    RunOnUiThread([&] {
        removeSeriesCells(series);
        const auto found = std::find(m_series.begin(), m_series.end(), series);
        if (found != m_series.end())
            m_series.erase(found);
        delete series;
    });
}

// Works in two steps: the series is found or made on the user-interface thread, then the series
// itself loads the record. Both kinds of failure pass through undoNewSeries; ModelAbort ends as 0,
// anything else is thrown on.
int CStudy::AddInstance(_INSTANCE_ATTRIBUTE_INFO_ *record)
{
    if (!record)
        return 0;
    // Stays null when the series was already open, so a failed instance never takes an existing
    // series down with it.
    CSeries *created = nullptr;
    try {
        // FindSeries tells series apart by this UID alone, so a record without one cannot be
        // placed.
        if (record->seriesInstanceUid.isEmpty())
            throw ModelAbort();
        CSeries *series = nullptr;
        RunOnUiThread([&] {
            series = FindSeries(*record);
            if (series)
                return;
            series = new CSeries(m_screenIndex, this, record);
            m_series.push_back(series);
            // Set before the cells are asked, so that the undo knows the series when one of them
            // refuses. A cell that is not live is skipped and does not count as a refusal.
            created = series;
            if (live(m_viewer) && !m_viewer->AddSeriesCell(series))
                throw ModelAbort();
            if (live(m_thumb) && !m_thumb->AddSeriesCell(series))
                throw ModelAbort();
        });
        // Called outside RunOnUiThread on purpose: reading and decoding the file stay on the
        // calling thread, and the series hands over the steps that need the other one.
        if (!series->AddInstance(record))
            throw ModelAbort();
        return 1;
    } catch (const ModelAbort &) {
        undoNewSeries(created);
        return 0;
    } catch (...) {
        undoNewSeries(created);
        throw;
    }
}

// With remove other than 1 a given series stays as it is, and only the manager is asked.
int CStudy::RemoveSeries(CSeries *series, int remove)
{
    if (!series) {
        if (!m_manager)
            return 1;
        return m_manager->RemoveStudy(this, 1) ? 1 : 0;
    }
    if (remove == 1) {
        removeSeriesCells(series);
        const auto found = std::find(m_series.begin(), m_series.end(), series);
        // Only a series found in the list is owned by this study, so only that one is deleted.
        if (found != m_series.end()) {
            m_series.erase(found);
            delete series;
        }
    }
    // The second argument tells the manager whether the study is empty. With two series, removing
    // the first passes 0 and removing the second passes 1.
    if (m_manager) {
        // An empty study is deleted here: nothing of it may be touched afterwards.
        if (!m_manager->RemoveStudy(this, m_series.empty() ? 1 : 0))
            return 0;
    }
    return 1;
}

// Viewer and thumbnail are handled independently, each only when its study cell, series cell and
// image cell are all live. The result is 1 even when nothing was registered.
int CStudy::RegisterInstanceCells(CSeries *series, CInstance *instance)
{
    if (!series || !instance)
        return 1;
    if (live(m_viewer) && live(series->GetSeriesViewer()) && live(instance->GetImageView())) {
        m_viewer->RegisterImageCell(series->GetSeriesViewer(), instance->GetImageView());
        m_viewer->Relayout();
    }
    if (live(m_thumb) && live(series->GetSeriesViewerThumb()) && live(instance->GetThumbView())) {
        // A wheel step marks another thumbnail of the strip's page: laying the strip out again
        // would repaint every thumbnail on it at each step.
        if (m_thumb->RegisterImageCell(series->GetSeriesViewerThumb(), instance->GetThumbView()))
            m_thumb->Relayout();
    }
    return 1;
}

int CStudy::ReorderSeries(const std::vector<CSeries *> &order)
{
    // Refusing an empty order here also makes both front() calls below valid, since the two lists
    // then have the same non-zero size.
    if (order.size() != m_series.size() || order.empty())
        return 0;
    if (!order.front() || order.front()->GetAttributeInfo()->studyInstanceUid
                              != m_series.front()->GetAttributeInfo()->studyInstanceUid)
        return 0;
    // Only a permutation of our own series: anything else would lose or double-own one.
    if (!std::is_permutation(order.begin(), order.end(), m_series.begin()))
        return 0;
    // Reached only for a true permutation: with series A, B, C the order C, A, B is taken, while
    // A, A, B is refused because it would drop C and own A twice.
    m_series = order;
    if (live(m_viewer))
        m_viewer->RelayoutSeriesCells();
    if (live(m_thumb))
        m_thumb->RelayoutSeriesCells();
    return 1;
}

// Compares sizes only, not which instances the list holds. Further frames are not part of the
// study's count.
int CStudy::MatchesInstanceCount(const QList<CInstance *> *list) const
{
    if (!list)
        return 0;
    return GetInstanceCount() == list->size() ? 1 : 0;
}

void CStudy::RefreshViewerCell()
{
    if (live(m_viewer)) {
        m_viewer->Relayout();
        m_viewer->UpdateStatusText();
    }
}

void CStudy::RefreshThumbCell()
{
    if (live(m_thumb))
        m_thumb->Relayout();
}

int CStudy::SetLoadRequestMode(int flag)
{
    if (live(m_viewer))
        m_viewer->SetLoadRequestMode(flag);
    if (live(m_thumb))
        m_thumb->SetLoadRequestMode(flag);
    return 1;
}

// Redrawing is off and updates are locked while both cells change, then the two are released in
// reverse order. Keep the pairs nested when adding a step.
void CStudy::SetViewMode(int mode)
{
    SetCellsRedraw(false);
    LockCells();
    if (live(m_viewer))
        m_viewer->SetViewMode(mode);
    if (live(m_thumb))
        m_thumb->SetViewMode(mode);
    UnlockCells();
    SetCellsRedraw(true);
}

// The result comes from the thumbnail cell alone: without a live one it is 0, even if the viewer
// cell has entered the mode. EndMarkMode answers the same way.
int CStudy::BeginMarkMode(int mode)
{
    if (live(m_viewer))
        m_viewer->BeginMarkMode(mode);
    return live(m_thumb) ? m_thumb->BeginMarkMode(mode) : 0;
}

int CStudy::EndMarkMode()
{
    if (live(m_viewer))
        m_viewer->EndMarkMode();
    return live(m_thumb) ? m_thumb->EndMarkMode() : 0;
}

int CStudy::SetSeriesOption(int value)
{
    if (live(m_viewer))
        m_viewer->SetSeriesOption(value);
    if (live(m_thumb))
        m_thumb->SetSeriesOption(value);
    return 1;
}

int CStudy::SortSeriesCells(int order)
{
    if (live(m_viewer))
        m_viewer->SortSeriesCells(order);
    if (live(m_thumb))
        m_thumb->SortSeriesCells(order);
    return 1;
}

int CStudy::SetActiveAll(bool active)
{
    if (live(m_viewer))
        m_viewer->SetActive(active);
    if (live(m_thumb))
        m_thumb->SetActive(active);
    return 1;
}

void CStudy::SelectAllSeries(int selected)
{
    for (CSeries *series : m_series)
        series->SelectAll(selected);
}

void CStudy::ResetAllImages()
{
    for (CSeries *series : m_series)
        series->ResetAllImages();
}

// Compares with the record each series copied when it was made, not with the records of its
// instances.
CSeries *CStudy::FindSeriesByUidText(const KSERIESInfo &info) const
{
    for (CSeries *series : m_series) {
        if (series->GetAttributeInfo()->seriesInstanceUid == info.SeriesInstanceUID)
            return series;
    }
    return nullptr;
}

// Decides in AddInstance whether a record joins an open series or starts a new one.
CSeries *CStudy::FindSeries(const _INSTANCE_ATTRIBUTE_INFO_ &record) const
{
    for (CSeries *series : m_series) {
        if (series->GetAttributeInfo()->seriesInstanceUid == record.seriesInstanceUid)
            return series;
    }
    return nullptr;
}

// Appends to the list without clearing it. The pointers still belong to the study's objects and
// are valid only as long as those are. If one series holds one instance with two further frames
// and all match, five records are added in this order: two frames, the instance, the series, the
// study.
int CStudy::CollectRecordsByStudyNumber(int number, std::vector<_INSTANCE_ATTRIBUTE_INFO_ *> *records) const
{
    if (!records)
        return 0;
    int found = 0;
    const auto take = [&](_INSTANCE_ATTRIBUTE_INFO_ *record) {
        if (record->studyKey == number) {
            records->push_back(record);
            found = 1;
        }
    };
    for (CSeries *series : m_series) {
        for (CInstance *instance : series->GetInstanceList()) {
            for (CInstance *frame : instance->GetFrameList())
                take(frame->GetAttributeInfo());
            take(instance->GetAttributeInfo());
        }
        take(series->GetAttributeInfo());
    }
    take(m_record.get());
    return found;
}

// Unlike AddInstance, this needs both study cells live, because the instance's existing image
// cells are moved into the new series cells instead of being made again.
int CStudy::MoveInstanceToNewSeries(CInstance *instance)
{
    if (!instance)
        return 0;
    CSeries *created = nullptr;
    try {
        created = new CSeries(m_screenIndex, this, instance->GetAttributeInfo());
        m_series.push_back(created);
        if (!live(m_viewer) || !m_viewer->AddSeriesCell(created))
            throw ModelAbort();
        if (!live(m_thumb) || !m_thumb->AddSeriesCell(created))
            throw ModelAbort();
        // From here the new series owns the instance, which the caller had already taken out of
        // its former one.
        created->AppendInstance(instance);
        instance->SetSeries(created);
        const bool hadImageCell = instance->GetImageView() != nullptr;
        if (ImageCellWindow *cell = instance->GetImageView())
            moveCell(cell, m_viewer->GetCellIndex(cell), created->GetSeriesViewer());
        if (ImageCellWindow *cell = instance->GetThumbView())
            moveCell(cell, m_thumb->GetCellIndex(cell), created->GetSeriesViewerThumb());
        if (hadImageCell)
            created->SetCellsSelected(0);
        return 1;
    } catch (const ModelAbort &) {
        // The instance must leave the series before the undo deletes it, or it would be deleted
        // too. After a 0 the caller holds it again and has to find it a place.
        if (created)
            created->TakeInstance(instance);
        undoNewSeries(created);
        return 0;
    } catch (...) {
        if (created)
            created->TakeInstance(instance);
        undoNewSeries(created);
        throw;
    }
}

int CStudy::MoveInstanceBackToLinkedSeries(CSeries *series)
{
    if (!series || series->GetInstanceCount() != 1)
        return 0;
    // Everything is checked before anything changes, so a refusal leaves no instance
    // without a series.
    SeriesCellWindow *viewerCell = series->GetSeriesViewer();
    SeriesCellWindow *thumbCell = series->GetSeriesViewerThumb();
    if (!viewerCell || !thumbCell)
        return 0;
    CInstance *instance = series->GetInstanceAt(0);
    CSeries *linked = instance->GetLinkedSeries();
    // The search compares pointers without reading the linked series, so one that is no longer
    // listed is refused without being touched.
    if (!linked || linked == series || std::find(m_series.begin(), m_series.end(), linked) == m_series.end())
        return 0;

    // Empties the series and its two cells first: the series is deleted below and would take the
    // instance with it.
    series->TakeAllInstances();
    viewerCell->GetImageCells().clear();
    thumbCell->GetImageCells().clear();
    linked->AppendInstance(instance);
    instance->SetSeries(linked);
    if (ImageCellWindow *cell = instance->GetImageView()) {
        cell->SetSeriesCell(linked->GetSeriesViewer());
        if (linked->GetSeriesViewer())
            linked->GetSeriesViewer()->GetImageCells().push_back(cell);
    }
    if (ImageCellWindow *cell = instance->GetThumbView()) {
        cell->SetSeriesCell(linked->GetSeriesViewerThumb());
        if (linked->GetSeriesViewerThumb())
            linked->GetSeriesViewerThumb()->GetImageCells().push_back(cell);
    }
    // Marks the instance as no longer separated; HasSeparatedScout and RejoinScoutImages test this
    // link.
    instance->SetLinkedSeries(nullptr);
    if (m_thumb) {
        series->DetachSeriesViewerThumb();
        m_thumb->DropSeriesCell(thumbCell);
    }
    if (m_viewer) {
        series->DetachSeriesViewer();
        m_viewer->DropSeriesCell(viewerCell);
    }
    // The manager is not asked here, since the linked series stays in the list and the study
    // cannot become empty.
    const auto found = std::find(m_series.begin(), m_series.end(), series);
    if (found != m_series.end()) {
        m_series.erase(found);
        delete series;
    }
    return 1;
}

CSeries *CStudy::GetSeriesAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_series.size()))
        return nullptr;
    return m_series[static_cast<size_t>(index)];
}

// Counts first-frame instances only: series with 3 and 5 instances give 8, however many further
// frames they have.
int CStudy::GetInstanceCount() const
{
    int count = 0;
    for (const CSeries *series : m_series)
        count += series->GetInstanceCount();
    return count;
}

// Appends each instance followed by its further frames. The result is the number of series, also
// for a null list: two series of three single-frame instances append six pointers and return 2.
int CStudy::CollectAllInstances(std::vector<CInstance *> *instances) const
{
    if (instances) {
        for (const CSeries *series : m_series) {
            for (CInstance *instance : series->GetInstanceList()) {
                instances->push_back(instance);
                for (CInstance *frame : instance->GetFrameList())
                    instances->push_back(frame);
            }
        }
    }
    return static_cast<int>(m_series.size());
}

int CStudy::CountSelectedImages() const
{
    int count = 0;
    for (const CSeries *series : m_series)
        count += series->CountSelectedImages();
    return count;
}

// Withdraws the request only where the pixels are not loaded yet, and looks at first-frame
// instances only.
void CStudy::ClearLoadRequests()
{
    for (const CSeries *series : m_series) {
        for (CInstance *instance : series->GetInstanceList()) {
            if (_INSTANCE_PIXEL_DATA_ *data = instance->GetPixelData(); data && !data->Loaded)
                data->LoadRequest = 0;
        }
    }
}

void CStudy::OnOffPage()
{
    // Goes by use, not by the Loaded flag that ClearLoadRequests tests: loaded pixel data also
    // loses its request unless IsInUseWithPixels holds. Frames are visited too, and instances
    // without pixel data are passed over.
    const auto release = [](CInstance *instance) {
        if (_INSTANCE_PIXEL_DATA_ *data = instance ? instance->GetPixelData() : nullptr;
            data && !data->IsInUseWithPixels())
            data->LoadRequest = 0;
    };
    for (const CSeries *series : m_series) {
        for (CInstance *instance : series->GetInstanceList()) {
            release(instance);
            for (CInstance *frame : instance->GetFrameList())
                release(frame);
        }
    }
}

void CStudy::SetLoadRequest(int flag)
{
    for (const CSeries *series : m_series) {
        for (CInstance *instance : series->GetInstanceList())
            instance->SetLoadRequest(flag);
    }
}

// Without both cells there is nothing to compare, which counts as no match.
int CStudy::CellCountsMatch() const
{
    if (!m_viewer || !m_thumb)
        return 0;
    return m_viewer->GetImageCellCount() == m_thumb->GetImageCellCount() ? 1 : 0;
}

// Only first-frame instances are looked at. A null argument excludes none, and a study whose
// single instance is the excepted one gives 1, while a study without series gives 0.
int CStudy::AllOthersGenerated(const CInstance *except) const
{
    if (m_series.empty())
        return 0;
    for (const CSeries *series : m_series) {
        for (const CInstance *instance : series->GetInstanceList()) {
            if (instance != except && instance->GetAttributeInfo()->sourceKind != 2)
                return 0;
        }
    }
    return 1;
}

// The first deciding record ends the walk, so order matters: an originCode other than 6 gives 0 at
// once, a differing key gives 1. Records with code 6 and equal keys are passed over.
int CStudy::HasForeignStudyKey() const
{
    for (const CSeries *series : m_series) {
        for (const CInstance *instance : series->GetInstanceList()) {
            const _INSTANCE_ATTRIBUTE_INFO_ *record = instance->GetAttributeInfo();
            if (record->originCode != 6)
                return 0;
            if (record->alternateStudyKey != record->studyInstanceUid)
                return 1;
        }
    }
    return 0;
}

int CStudy::HasScoutToSeparate() const
{
    for (const CSeries *series : m_series) {
        // An instance alone in its series has nothing to be separated from.
        if (series->GetInstanceCount() <= 1)
            continue;
        for (const CInstance *instance : series->GetInstanceList()) {
            if (instance->GetAttributeInfo()->hasOverlays)
                return 1;
        }
    }
    return 0;
}

int CStudy::HasSeparatedScout() const
{
    for (const CSeries *series : m_series) {
        if (series->GetInstanceCount() != 1)
            continue;
        // The link tells a separated scout from a series that simply holds one image with
        // overlays.
        const CInstance *instance = series->GetInstanceAt(0);
        if (instance->GetAttributeInfo()->hasOverlays && instance->GetLinkedSeries())
            return 1;
    }
    return 0;
}

// First takes the scouts out of their series, then gives each a series of its own at the end of
// the list. A series of five with one scout becomes one of four and one of one. The result 1 means
// that scouts were found, even if a move was refused and the scout went back.
int CStudy::SeparateScoutImages()
{
    std::vector<CInstance *> scouts;
    const std::vector<CSeries *> seriesList = m_series;
    for (CSeries *series : seriesList) {
        if (series->GetInstanceCount() <= 1)
            continue;
        // A copy, because TakeInstance shortens the series' own list while this loop runs.
        const std::vector<CInstance *> instances = series->GetInstanceList();
        for (CInstance *instance : instances) {
            if (!instance->GetAttributeInfo()->hasOverlays)
                continue;
            // Recorded before the instance leaves, as this link is the way back, both for a
            // refused move below and for RejoinScoutImages.
            instance->SetLinkedSeries(series);
            series->TakeInstance(instance);
            scouts.push_back(instance);
        }
    }
    if (scouts.empty())
        return 0;
    SetCellsRedraw(false);
    LockCells();
    for (CInstance *instance : scouts) {
        if (!MoveInstanceToNewSeries(instance)) {
            // Back where it came from rather than held by no series.
            CSeries *origin = instance->GetLinkedSeries();
            origin->AppendInstance(instance);
            instance->SetSeries(origin);
            instance->SetLinkedSeries(nullptr);
        }
    }
    UnlockCells();
    SetCellsRedraw(true);
    RefreshViewerCell();
    RefreshThumbCell();
    return 1;
}

int CStudy::RejoinScoutImages()
{
    // Collected first because each move back erases a series from m_series, which would invalidate
    // a loop running over it.
    std::vector<CSeries *> separated;
    for (CSeries *series : m_series) {
        if (series->GetInstanceCount() != 1)
            continue;
        const CInstance *instance = series->GetInstanceAt(0);
        if (instance->GetAttributeInfo()->hasOverlays && instance->GetLinkedSeries())
            separated.push_back(series);
    }
    if (separated.empty())
        return 0;
    // The sort order is set to -1 while series disappear and is applied again once at the end.
    // Without a viewer cell, order is -1 and no sorting follows.
    const int order = m_viewer ? m_viewer->GetDisplayStatus().SeriesCellOrder() : -1;
    if (m_viewer)
        m_viewer->GetDisplayStatus().SetSeriesCellOrder(-1);
    if (m_thumb)
        m_thumb->GetDisplayStatus().SetSeriesCellOrder(-1);
    SetCellsRedraw(false);
    LockCells();
    // A refused move changes nothing, so that series stays separated and the loop goes on with the
    // next.
    for (CSeries *series : separated)
        MoveInstanceBackToLinkedSeries(series);
    if (order != -1)
        SortSeriesCells(order);
    UnlockCells();
    SetCellsRedraw(true);
    RefreshViewerCell();
    RefreshThumbCell();
    return 1;
}

// The study keeps no pixel data itself and passes the request to its manager; without one the
// answer is null, and 0 from ReleasePixelData.
std::shared_ptr<_INSTANCE_PIXEL_DATA_> CStudy::AcquirePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    return m_manager ? m_manager->AcquirePixelData(record) : nullptr;
}

int CStudy::ReleasePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    return m_manager ? m_manager->ReleasePixelData(record) : 0;
}
