/*
 * Keeps the studies open on one screen: it creates them from incoming records, finds and reorders
 * them, and deletes them together with their cells. A locked table shared by the process maps a
 * screen index to its manager without owning it. AddStudy finds or makes the study in one step on
 * the user-interface thread, offers a new one to the viewer and thumbnail windows, then passes the
 * record to the study on the calling thread; a failure takes a newly made study back out. The
 * windows are borrowed pointers whose liveness is tested again before use, so a manager also works
 * with one window or none.
 */
#include "model/study_manager.h"

// std
#include <algorithm>
#include <array>
#include <mutex>

#include "model/cell_host.h"
#include "model/instance_attribute_info.h"
#include "model/model_abort.h"
#include "model/pixel_cache.h"
#include "model/series.h"
#include "model/study.h"
#include "model/user_interface_thread.h"
#include "model/view_state_info.h"

namespace {

// Guards registry(): Create, FindByScreen and the destructor hold it around their access to the
// table.
std::mutex &registryLock()
{
    static std::mutex lock;
    return lock;
}

std::array<CStudyManager *, CStudyManager::kScreenCount> &registry()
{
    static std::array<CStudyManager *, CStudyManager::kScreenCount> managers{};
    return managers;
}

// Null is allowed, but any other pointer is dereferenced, so a stored window must be dropped
// through DetachWindow before it is destroyed.
bool live(const CellHost *window)
{
    return window && window->IsLive();
}

} // namespace

std::unique_ptr<CStudyManager> CStudyManager::Create(int screenIndex)
{
    // Must come before the cast to size_t, which would turn -1 into a huge index.
    if (screenIndex < 0 || screenIndex >= kScreenCount)
        return nullptr;
    // One lock spans the check and the registration, so two threads asking for the same screen
    // cannot both find the slot empty.
    std::lock_guard<std::mutex> guard(registryLock());
    if (registry()[static_cast<size_t>(screenIndex)])
        return nullptr;
    std::unique_ptr<CStudyManager> manager(new CStudyManager(screenIndex));
    registry()[static_cast<size_t>(screenIndex)] = manager.get();
    return manager;
}

// The lock covers only the lookup. The pointer is borrowed and lasts no longer than the unique_ptr
// that Create handed out.
CStudyManager *CStudyManager::FindByScreen(int screenIndex)
{
    if (screenIndex < 0 || screenIndex >= kScreenCount)
        return nullptr;
    std::lock_guard<std::mutex> guard(registryLock());
    return registry()[static_cast<size_t>(screenIndex)];
}

CStudyManager::CStudyManager(int screenIndex) : m_screenIndex(screenIndex) {}

CStudyManager::~CStudyManager()
{
    for (CStudy *study : m_studies)
        delete study;
    m_studies.clear();
    std::lock_guard<std::mutex> guard(registryLock());
    if (registry()[static_cast<size_t>(m_screenIndex)] == this)
        registry()[static_cast<size_t>(m_screenIndex)] = nullptr;
}

PixelCache &CStudyManager::Cache()
{
    return PixelCache::Global();
}

// A refused window leaves the one stored earlier in place. The IsThumbnail test here and its
// opposite in the other setter keep the two sides from being swapped.
int CStudyManager::SetStudyViewerManager(StudyManagerWindow *window)
{
    if (!live(window) || window->IsThumbnail())
        return 0;
    m_viewerManager = window;
    return 1;
}

int CStudyManager::SetStudyViewerThumbManager(StudyManagerWindow *window)
{
    if (!live(window) || !window->IsThumbnail())
        return 0;
    m_thumbManager = window;
    return 1;
}

StudyManagerWindow *CStudyManager::GetStudyViewerManager() const
{
    return live(m_viewerManager) ? m_viewerManager : nullptr;
}

StudyManagerWindow *CStudyManager::GetStudyViewerThumbManager() const
{
    return live(m_thumbManager) ? m_thumbManager : nullptr;
}

// Compares addresses only and never calls the window, so it can run while the window is being torn
// down.
void CStudyManager::DetachWindow(const StudyManagerWindow *window)
{
    if (!window)
        return;
    if (m_viewerManager == window)
        m_viewerManager = nullptr;
    if (m_thumbManager == window)
        m_thumbManager = nullptr;
}

// Detaches the study from its cells and has the windows drop them; the study itself stays alive. A
// side without a live window is skipped whole, including the detach.
void CStudyManager::removeStudyCells(CStudy *study)
{
    if (StudyManagerWindow *thumbs = GetStudyViewerThumbManager()) {
        // Taken before the detach, because the window still needs the cell afterwards.
        StudyCellWindow *cell = study->GetStudyViewerThumb();
        study->DetachStudyViewerThumb();
        if (live(cell))
            thumbs->RemoveStudyCell(cell);
    }
    if (StudyManagerWindow *viewer = GetStudyViewerManager()) {
        StudyCellWindow *cell = study->GetStudyViewer();
        study->DetachStudyViewer();
        if (live(cell))
            viewer->RemoveStudyCell(cell);
    }
}

int CStudyManager::AddStudy(_INSTANCE_ATTRIBUTE_INFO_ *record)
{
    if (!record)
        return 0;
    CStudy *created = nullptr;
    // Acts only on a study made by this call; one that was already open stays as it is, even when
    // it refuses the record.
    const auto undo = [&] {
        if (!created)
            return;
        RunOnUiThread([&] {
            // Cells first, then the list entry, then the study, so that neither is left pointing
            // at a deleted study.
            removeStudyCells(created);
            const auto found = std::find(m_studies.begin(), m_studies.end(), created);
            if (found != m_studies.end())
                m_studies.erase(found);
            delete created;
        });
    };
    try {
        // Studies are matched by this UID, so records without one would all fall into the same
        // study.
        if (record->studyInstanceUid.isEmpty())
            throw ModelAbort();
        CStudy *study = nullptr;
        // Lookup and insertion share one step on the user-interface thread, so no other tree
        // change handed to that thread can slip in between and add the same study twice.
        RunOnUiThread([&] {
            study = FindStudy(*record);
            if (study)
                return;
            study = new CStudy(m_screenIndex, this, record);
            m_studies.push_back(study);
            // Set before the windows are asked, so that a cell refused by either of them is undone
            // too.
            created = study;
            if (StudyManagerWindow *viewer = GetStudyViewerManager()) {
                if (!viewer->AddStudyCell(study))
                    throw ModelAbort();
                viewer->UpdateWindow();
            }
            if (StudyManagerWindow *thumbs = GetStudyViewerThumbManager()) {
                if (!thumbs->AddStudyCell(study))
                    throw ModelAbort();
                thumbs->UpdateWindow();
            }
        });
        // Runs on the calling thread, outside the step above, for new and existing studies alike.
        if (!study->AddInstance(record))
            throw ModelAbort();
        return 1;
    } catch (const ModelAbort &) {
        undo();
        return 0;
    } catch (...) {
        undo();
        throw;
    }
}

int CStudyManager::RemoveStudy(CStudy *study, int remove)
{
    if (!study || remove == 0)
        return 1;
    // The pointer is looked up before it is dereferenced, so a study of another manager is left
    // alone.
    const auto found = std::find(m_studies.begin(), m_studies.end(), study);
    if (found == m_studies.end())
        return 1;
    // Leaves the list before its cells go: a nested call for the same study then finds nothing and
    // cannot delete it twice.
    m_studies.erase(found);
    removeStudyCells(study);
    delete study;
    return 1;
}

void CStudyManager::RemoveAllStudies()
{
    // Takes the front anew on each turn instead of iterating, since RemoveStudy erases from the
    // vector and would invalidate an iterator.
    while (!m_studies.empty())
        RemoveStudy(m_studies.front(), 1);
}

int CStudyManager::UpdateStudyCells(CStudy *study, unsigned int hint)
{
    if (!study)
        return 1;
    StudyManagerWindow *viewer = GetStudyViewerManager();
    if (viewer && live(study->GetStudyViewer())) {
        // Each mask must match in full, the high byte included: 0xFF000011 is a full update, while
        // a bare 0x00000001 is not. Without a match the cell is still updated, with false.
        const bool full = (hint & 0xFF000001u) == 0xFF000001u || (hint & 0xFF000010u) == 0xFF000010u;
        viewer->UpdateStudyCell(study->GetStudyViewer(), full);
    }
    StudyManagerWindow *thumbs = GetStudyViewerThumbManager();
    if (thumbs && live(study->GetStudyViewerThumb()))
        thumbs->UpdateStudyCell(study->GetStudyViewerThumb(), (hint & 0xFF000002u) == 0xFF000002u);
    return 1;
}

// With several studies of the same number, the first in list order wins.
CStudy *CStudyManager::FindStudyByNumber(int number) const
{
    for (CStudy *study : m_studies) {
        if (study->GetAttributeInfo()->studyKey == number)
            return study;
    }
    return nullptr;
}

CStudy *CStudyManager::FindStudyByUidText(const KSTUDYSTATEInfo &state) const
{
    for (CStudy *study : m_studies) {
        if (study->GetAttributeInfo()->studyInstanceUid == state.Text)
            return study;
    }
    return nullptr;
}

CStudy *CStudyManager::FindStudy(const _INSTANCE_ATTRIBUTE_INFO_ &record) const
{
    for (CStudy *study : m_studies) {
        if (study->GetAttributeInfo()->studyInstanceUid == record.studyInstanceUid)
            return study;
    }
    return nullptr;
}

// Appends to the caller's vector without clearing it. The entries are pointers, not copies, and
// what a study collects comes before that study's own record.
int CStudyManager::CollectRecordsByStudyNumber(int number, std::vector<_INSTANCE_ATTRIBUTE_INFO_ *> *records) const
{
    if (!records)
        return 0;
    int found = 0;
    for (CStudy *study : m_studies) {
        if (study->CollectRecordsByStudyNumber(number, records))
            found = 1;
        if (study->GetAttributeInfo()->studyKey == number) {
            records->push_back(study->GetAttributeInfo());
            found = 1;
        }
    }
    return found;
}

CStudy *CStudyManager::GetStudyAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_studies.size()))
        return nullptr;
    return m_studies[static_cast<size_t>(index)];
}

// The active study is not stored here; it is whatever the viewer window's active cell shows, so
// without a live viewer there is none.
CStudy *CStudyManager::GetActiveStudy() const
{
    StudyManagerWindow *viewer = GetStudyViewerManager();
    if (!viewer)
        return nullptr;
    StudyCellWindow *cell = viewer->GetActiveStudyCell();
    return cell ? cell->GetStudy() : nullptr;
}

int CStudyManager::SetActiveStudy(CStudy *study, unsigned int kindCode)
{
    if (!study || std::find(m_studies.begin(), m_studies.end(), study) == m_studies.end())
        return 0;
    // A code can name both kinds: 0xFF000003 contains 0xFF000001 as well as 0xFF000002, whereas
    // 0xFF000001 alone gives true for the viewer and false for the thumbnails.
    const auto ofKind = [kindCode](unsigned int kind) { return (kindCode & kind) == kind; };
    int result = 0;
    if (StudyManagerWindow *viewer = GetStudyViewerManager(); viewer && live(study->GetStudyViewer()))
        result = viewer->ActivateStudyCell(study->GetStudyViewer(), ofKind(0xFF000001u));
    // The answer of this side is dropped, so the result stays 0 when only the thumbnail cell is
    // live.
    if (StudyManagerWindow *thumbs = GetStudyViewerThumbManager(); thumbs && live(study->GetStudyViewerThumb()))
        thumbs->ActivateStudyCell(study->GetStudyViewerThumb(), ofKind(0xFF000002u));
    return result;
}

// The sizes are compared first because this form of std::is_permutation takes the second range to
// be as long as the first. For studies A and B, the order {A, A} is refused. Only pointers move;
// no study is created or deleted.
int CStudyManager::ReorderStudies(const std::vector<CStudy *> &order)
{
    // Only a permutation of our own studies: anything else would lose or double-own one.
    if (order.size() != m_studies.size() || !std::is_permutation(order.begin(), order.end(), m_studies.begin()))
        return 0;
    m_studies = order;
    return 1;
}

// Descends study, series, instance and stops with null at the first level that has no match.
CInstance *CStudyManager::FindInstance(const _INSTANCE_ATTRIBUTE_INFO_ &record) const
{
    CStudy *study = FindStudy(record);
    CSeries *series = study ? study->FindSeries(record) : nullptr;
    return series ? series->FindInstance(record) : nullptr;
}

// Goes straight to the cache without consulting m_studies, so the study need not be open on this
// screen.
std::shared_ptr<_INSTANCE_PIXEL_DATA_> CStudyManager::AcquirePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    return Cache().Acquire(record);
}

int CStudyManager::ReleasePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    return Cache().Release(record);
}
