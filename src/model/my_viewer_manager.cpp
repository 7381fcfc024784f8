/*
 * Opens DICOM files onto viewer screens and keeps the windows, models and work folders those
 * screens need. A file passes through ReadFileForScreen, which fills a record, and then
 * addReadFile, which offers that record to the study manager of one or more screens. Windows are
 * made by a registered factory, so SetScreenWindowFactory has to run before createWindow can
 * succeed. ConnectScreens links only the managers and windows that exist when it is called, so it
 * comes after both were created. The screens share one configuration record and one shared state,
 * both handed to the windows as pointers.
 */
#include "model/my_viewer_manager.h"

// std
#include <algorithm>
#include <map>
#include <mutex>
#include <new>
// Qt
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QObject>
#include <QWidget>
// Local
#include "app/disk_object.h"
#include "app/user_param.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/model_abort.h"
#include "model/my_dicom_ds.h"
#include "model/pixel_cache.h"
#include "model/record_preparer.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "model/user_interface_thread.h"
#include "platform/private_folder.h"

namespace {
Q_LOGGING_CATEGORY(lcWorkFolders, "zavrix.model.workfolders")
} // namespace

namespace {

// The factory lives in a function-local static, which is built on first use, so registering one
// during static initialisation works in whatever order the source files are initialised.
CMyViewerManager::ScreenWindowFactory &screenWindowFactory()
{
    static CMyViewerManager::ScreenWindowFactory factory;
    return factory;
}

bool validScreen(int screen)
{
    // The screen number also indexes the configuration's ViewerFrames array, so this check has to
    // come before such an access.
    return screen >= 0 && screen < CStudyManager::kScreenCount;
}

// The preparers by manager address. The lock guards only the map; the shared pointer keeps a
// preparer alive while a thread still runs it, even if it is replaced or removed meanwhile.
struct Preparers {
    std::mutex lock;
    std::map<const CMyViewerManager *, std::shared_ptr<RecordPreparer>> byManager;
};

Preparers &preparers()
{
    static Preparers all;
    return all;
}

} // namespace

void SetRecordPreparer(const CMyViewerManager *manager, RecordPreparer preparer)
{
    Preparers &all = preparers();
    std::lock_guard<std::mutex> guard(all.lock);
    // An empty function removes the entry. A new one gets its own shared object instead of
    // overwriting the old, so a call already under way finishes with the preparer it started with.
    if (preparer)
        all.byManager[manager] = std::make_shared<RecordPreparer>(std::move(preparer));
    else
        all.byManager.erase(manager);
}

void PrepareRecord(const CMyViewerManager *manager, _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    std::shared_ptr<RecordPreparer> preparer;
    {
        // The lock is held just long enough to copy the pointer. The preparer runs after it is
        // released, so a slow one does not block other threads, and one that calls
        // SetRecordPreparer does not deadlock.
        Preparers &all = preparers();
        std::lock_guard<std::mutex> guard(all.lock);
        const auto found = all.byManager.find(manager);
        if (found != all.byManager.end())
            preparer = found->second;
    }
    if (preparer)
        (*preparer)(record);
}

void CMyViewerManager::SetScreenWindowFactory(ScreenWindowFactory factory)
{
    screenWindowFactory() = std::move(factory);
}

CMyViewerManager::CMyViewerManager(_USER_PARAM_ *configuration)
    : m_config(configuration)
{
    // From here on m_config is never null, which the other methods rely on: they dereference it
    // without a check.
    if (!m_config) {
        m_ownConfig = std::make_unique<_USER_PARAM_>();
        m_config = m_ownConfig.get();
    }
}

CMyViewerManager::~CMyViewerManager()
{
    // The window lists hold plain pointers, so destroying the vectors would not delete the
    // windows. Doing it here also means that m_shared and the configuration still exist while the
    // windows go.
    DestroyScreens();
}

// --- work folders ---

int CMyViewerManager::CreateWorkFolders(const QString &base)
{
    // Each level only this user can reach, none a link: another user cannot plant a link
    // that the clean-up at the end would follow.
    const QFileInfo where(QDir::cleanPath(base));
    QString why;
    // cleanPath has dropped a trailing slash, so the path splits into parent and last name:
    // "/data/work/" gives "/data" and "work". With the slash left on, fileName() would be empty.
    const QString root = platform::makePrivateFolder(where.absolutePath(), where.fileName(), &why);
    const QString cache = root.isEmpty() ? QString() : platform::makePrivateFolder(root, QStringLiteral("Cache"), &why);
    if (cache.isEmpty()) {
        qCWarning(lcWorkFolders) << "work folder refused:" << why;
        return 0;
    }
    // Both paths are stored only once both folders exist. They are stored before the sub-folders
    // are made, so RemoveWorkFolders can still clear up when one of those fails.
    m_workRoot = root;
    m_cacheFolder = cache;
    CDiskObject disk;
    // The table order is the order of creation. If Rtow is refused, Viewer and Temp are already
    // made and emptied, m_rtowFolder is empty, and the export and query paths keep their earlier
    // values.
    const struct {
        QString *folder;
        const char *name;
        bool wholeTree;
    } folders[] = {{&m_viewerFolder, "Viewer", false},
                   {&m_tempFolder, "Temp", false},
                   {&m_rtowFolder, "Rtow", false},
                   {&m_exportFolder, "Export", false},
                   {&m_queryFolder, "DcmQR", true}};
    for (const auto &f : folders) {
        *f.folder = platform::makePrivateFolder(m_cacheFolder, QLatin1String(f.name), &why);
        if (f.folder->isEmpty()) {
            qCWarning(lcWorkFolders) << "work folder refused:" << why;
            return 0;
        }
        // What a previous run left behind goes; a file that stays is no reason to fail.
        if (f.wholeTree)
            disk.DeleteFolderTreeFiles(*f.folder);
        else
            disk.DeleteFolderFiles(*f.folder);
    }
    return 1;
}

void CMyViewerManager::RemoveWorkFolders()
{
    if (m_cacheFolder.isEmpty())
        return;
    // A folder that has become a link, or is now reached through one, is left alone: the
    // clean-up never leaves the work folder.
    if (!platform::isFolderInside(m_workRoot, m_cacheFolder)) {
        qCWarning(lcWorkFolders) << "work folder" << m_cacheFolder << "is no longer the one made; not removed";
        return;
    }
    CDiskObject disk;
    disk.RemoveFolderTree(m_cacheFolder);
}

// --- screens ---

int CMyViewerManager::CreateStudyManager(int screen)
{
    if (!validScreen(screen) || GetStudyManager(screen))
        return 0;
    std::unique_ptr<CStudyManager> manager = CStudyManager::Create(screen);
    if (!manager)
        return 0;
    m_studyManagers.push_back(std::move(manager));
    return 1;
}

int CMyViewerManager::createWindow(int screen, QWidget *parent, bool thumbnail)
{
    // Only a live window counts as existing already. After a parent has deleted a screen's window,
    // a new one can be made for that screen.
    std::vector<Window> &list = thumbnail ? m_thumbManagers : m_viewerManagers;
    if (!validScreen(screen) || !parent || !screenWindowFactory() || liveWindow(list, screen))
        return 0;
    std::unique_ptr<ScreenWindow> window = screenWindowFactory()(thumbnail);
    if (!window)
        return 0;
    // The pending texts replace shared texts with the same key and are then cleared, so they move
    // once. This happens before the window is built; if building it fails, the texts stay in the
    // shared state.
    if (!thumbnail && screen == 0) {
        for (auto it = m_pendingSettings.cbegin(); it != m_pendingSettings.cend(); ++it)
            m_shared.textMap.insert(it.key(), it.value());
        m_pendingSettings.clear();
    }
    _USER_CONFIG_DATA_ &config = m_config->Config;
    // The window receives addresses inside m_shared and the configuration, not values of its own,
    // so both must stay in place as long as the window uses them. All of this is set before
    // CreateWindow runs.
    window->SetSharedState(&m_shared);
    window->SetGridPresets(&config.CommonImageLayouts);
    window->SetViewOptions(&config.DefaultViewOptions);
    window->SetAnnotationDefaults(&config.AnnoDefaultData);
    window->SetStyleInfo(&config.StyleInfo);
    window->SetInterpolation(&config.ImageInterpolation);
    window->SetDefaultViewModes(&config.DefaultStudyViewModes);
    window->SetDefaultLayouts(config.DefaultModalityLayouts);
    window->SetClockFaceData(&config.Misc.UserClockFaces);
    // CloseScreen writes the screen's settings back into this same record, so both places must use
    // the same indexes.
    if (!thumbnail)
        window->SetScreenSettings(&config.ViewerFrames[screen].StudyBaseManagers[screen]);
    // Until this succeeds the unique_ptr owns the window, so a failure deletes it and leaves the
    // list untouched.
    if (!window->CreateWindow(parent))
        return 0;
    window->SetScreenIndex(screen);
    window->SetTool(thumbnail ? 106 : 0, QString());
    Window entry;
    entry.screen = screen;
    // The guarded pointer becomes null when Qt deletes the object, while the plain window pointer
    // beside it does not change. Later code must test the object before it uses the window. After
    // release() the list entry is the owner, and destroyWindow does the deleting.
    entry.object = window->GetWindowObject();
    entry.window = window.release();
    list.push_back(entry);
    return 1;
}

int CMyViewerManager::CreateStudyViewerManager(int screen, QWidget *parent)
{
    return createWindow(screen, parent, false);
}

int CMyViewerManager::CreateStudyViewerThumbManager(int screen, QWidget *parent)
{
    return createWindow(screen, parent, true);
}

CStudyManager *CMyViewerManager::GetStudyManager(int screen) const
{
    for (const auto &manager : m_studyManagers) {
        if (manager->GetScreenIndex() == screen)
            return manager.get();
    }
    return nullptr;
}

ScreenWindow *CMyViewerManager::liveWindow(const std::vector<Window> &windows, int screen) const
{
    for (const Window &entry : windows) {
        // The order of the tests matters: once a parent has deleted the window, entry.window
        // dangles, and the null object stops the condition before IsLive() is called on it.
        if (entry.screen == screen && entry.object && entry.window->IsLive())
            return entry.window;
    }
    return nullptr;
}

ScreenWindow *CMyViewerManager::GetStudyViewerManager(int screen) const
{
    return liveWindow(m_viewerManagers, screen);
}

ScreenWindow *CMyViewerManager::GetStudyViewerThumbManager(int screen) const
{
    return liveWindow(m_thumbManagers, screen);
}

StudyCellWindow *CMyViewerManager::GetActiveStudyViewer(int screen) const
{
    ScreenWindow *window = GetStudyViewerManager(screen);
    StudyCellWindow *cell = window ? window->GetActiveStudyCell() : nullptr;
    return cell && !cell->IsThumbnail() ? cell : nullptr;
}

CStudy *CMyViewerManager::GetActiveStudy(int screen) const
{
    StudyCellWindow *cell = GetActiveStudyViewer(screen);
    return cell ? cell->GetStudy() : nullptr;
}

// Takes down one window but leaves its entry in the list; the caller removes that. The study
// manager is detached while the window still exists, so this has to run before the screen's study
// manager is erased.
void CMyViewerManager::destroyWindow(Window &entry)
{
    if (!entry.object)
        return; // a parent deleted it, and with it everything it showed
    if (CStudyManager *model = GetStudyManager(entry.screen))
        model->DetachWindow(entry.window);
    entry.window->DestroyWindow();
    delete entry.window;
    entry.window = nullptr;
}

// Returns 1 for a screen with nothing open as well, since each step then simply finds no match.
int CMyViewerManager::CloseScreen(int screen)
{
    const auto close = [&](std::vector<Window> &list, bool keepSettings) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->screen != screen)
                continue;
            // The settings are read while the window still exists. The number is checked because
            // it indexes the configuration, and the object because a window deleted by its parent
            // can no longer be asked.
            if (keepSettings && it->object && validScreen(screen))
                it->window->GetScreenSettings(&m_config->Config.ViewerFrames[screen].StudyBaseManagers[screen]);
            destroyWindow(*it);
            // erase() invalidates the iterator, so the lambda returns at once and does not go on
            // with the loop.
            list.erase(it);
            return;
        }
    };
    close(m_thumbManagers, false);
    close(m_viewerManagers, true);
    for (auto it = m_studyManagers.begin(); it != m_studyManagers.end(); ++it) {
        if ((*it)->GetScreenIndex() == screen) {
            m_studyManagers.erase(it);
            break;
        }
    }
    return 1;
}

// Unlike CloseScreen, this does not write window settings back to the configuration. The lists end
// up empty, so a second call, such as the destructor's, does nothing.
void CMyViewerManager::DestroyScreens()
{
    for (Window &entry : m_thumbManagers)
        destroyWindow(entry);
    m_thumbManagers.clear();
    for (Window &entry : m_viewerManagers)
        destroyWindow(entry);
    m_viewerManagers.clear();
    m_studyManagers.clear();
}

int CMyViewerManager::ConnectScreens()
{
    for (const Window &entry : m_viewerManagers) {
        if (entry.object && validScreen(entry.screen))
            entry.window->SetToolbarElements(&m_config->Config.ViewerFrames[entry.screen].StudyViewerToolbar);
    }
    int connected = 0;
    for (const auto &manager : m_studyManagers) {
        const int screen = manager->GetScreenIndex();
        // The thumbnail side is optional: a screen works with its study viewer manager alone.
        if (ScreenWindow *viewer = GetStudyViewerManager(screen)) {
            // Each side is told about the other. A refusal ends the method at once, and links made
            // before it stay in place.
            if (!viewer->SetStudyManager(manager.get()) || !manager->SetStudyViewerManager(viewer))
                return 0;
            ++connected;
        }
        if (ScreenWindow *thumbs = GetStudyViewerThumbManager(screen)) {
            if (!thumbs->SetStudyManager(manager.get()) || !manager->SetStudyViewerThumbManager(thumbs))
                return 0;
            ++connected;
        }
        if (connected == 0)
            return 0;
    }
    return 1;
}

int CMyViewerManager::IsStudyLoaded(const QString &studyInstanceUid) const
{
    // FindStudy takes a record, so a probe with only the Study Instance UID filled in stands for
    // the study.
    _INSTANCE_ATTRIBUTE_INFO_ probe;
    probe.studyInstanceUid = studyInstanceUid;
    for (const auto &manager : m_studyManagers) {
        if (manager->FindStudy(probe))
            return 1;
    }
    return 0;
}

// --- file readers ---

int CMyViewerManager::addToScreen(int screen, _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    // The list of study managers changes on the user-interface thread, so the look-up runs there
    // too. The lambda writes to a local variable that is read straight afterwards, so
    // RunOnUiThread has to finish the call before it returns.
    CStudyManager *manager = nullptr;
    RunOnUiThread([&] { manager = GetStudyManager(screen); });
    if (!manager)
        return -1; // no study manager on that screen
    // Rewritten on every call, so one record can be offered to several screens in turn.
    record.targetScreen = screen;
    return manager->AddStudy(&record) ? 1 : 0;
}

// These are defined here because the header only forward-declares the data set and record types,
// and a unique_ptr needs the complete type to delete its object.
CMyViewerManager::ReadDicomFile::ReadDicomFile() = default;
CMyViewerManager::ReadDicomFile::ReadDicomFile(ReadDicomFile &&) noexcept = default;
CMyViewerManager::ReadDicomFile &CMyViewerManager::ReadDicomFile::operator=(ReadDicomFile &&) noexcept = default;
CMyViewerManager::ReadDicomFile::~ReadDicomFile() = default;

// The result stays 0 until the last step, and the data set and record are moved in together just
// before it becomes 1. A failed read therefore carries neither, and exceptions become a result
// instead of reaching the calling thread.
CMyViewerManager::ReadDicomFile CMyViewerManager::ReadFileForScreen(const QString &path, int sourceKind,
                                                                    const KIMAGESTATEInfoEx *state) const
{
    ReadDicomFile file;
    try {
        auto read = std::make_unique<_INSTANCE_ATTRIBUTE_INFO_>(sourceKind);
        read->filePath = path;
        if (state) {
            read->instanceKey = state->InstanceKey;
            read->seriesKey = state->SeriesKey;
            read->studyKey = state->StudyKey;
            read->imageViewState.CopyFrom(*state);
        }
        auto dataSet = std::make_unique<CMyDicomDS>();
        if (dataSet->LoadFile(read->filePath, 0) != 0) {
            file.failure = dataSet->failure();
            return file;
        }
        // The corner texts are built by the reader itself (the installed text builder).
        if (!read->ReadFromDataSet(dataSet.get()))
            return file;
        // Runs after the record has been filled from the data set, so the preparer sees the file's
        // attributes.
        PrepareRecord(this, *read);
        file.dataSet = std::move(dataSet);
        file.record = std::move(read);
        file.result = 1;
    } catch (const std::bad_alloc &) {
        file = ReadDicomFile();
        file.result = -1;
    } catch (...) {
        file = ReadDicomFile();
    }
    return file;
}

int CMyViewerManager::addReadFile(const std::vector<int> &screens, ReadDicomFile &file,
                                  _INSTANCE_ATTRIBUTE_INFO_ *record)
{
    // A read that failed passes its own 0 or -1 on. A result of 1 without a record or data set, as
    // in an object whose contents were moved away, counts as 0.
    if (file.result != 1 || !file.record || !file.dataSet)
        return file.result == 1 ? 0 : file.result;
    try {
        _INSTANCE_ATTRIBUTE_INFO_ &read = *file.record;
        // The caller's record is filled before any screen is asked, so it has the attributes even
        // when a screen then refuses the file.
        record->CopyFrom(read);
        // The record only borrows the data set; `file` goes on owning it and must outlive the
        // calls below.
        read.dataSet = file.dataSet.get();
        for (size_t i = 0; i < screens.size(); ++i) {
            // With screens {2, 0, 1}, a -1 from screen 2 is passed over and the loop goes on to 0
            // and 1. A -1 from either of those, or a 0 from any screen, throws, and the handler
            // below turns that into 0. Screens served before the throw are not undone.
            const int added = addToScreen(screens[i], read);
            // The first screen may lack a study manager (the file is read all the same); every
            // further one was found as a study manager.
            if (added == 0 || (added < 0 && i > 0))
                throw ModelAbort();
        }
        return 1;
    } catch (const std::bad_alloc &) {
        return -1;
    } catch (...) {
        return 0;
    }
}

int CMyViewerManager::readFile(const std::vector<int> &screens, _INSTANCE_ATTRIBUTE_INFO_ *record, int sourceKind,
                               const KIMAGESTATEInfoEx *state)
{
    // Checking the first number is enough: further ones come from screensFrom, which takes them
    // from existing study managers.
    if (!record || screens.empty() || !validScreen(screens.front()))
        return 0;
    ReadDicomFile file = ReadFileForScreen(record->filePath, sourceKind, state);
    return addReadFile(screens, file, record);
}

int CMyViewerManager::AddReadFileToScreen(int screen, ReadDicomFile &file, _INSTANCE_ATTRIBUTE_INFO_ *record)
{
    if (!record || !validScreen(screen))
        return 0;
    return addReadFile({screen}, file, record);
}

int CMyViewerManager::OpenFileOnScreen(int screen, _INSTANCE_ATTRIBUTE_INFO_ *record, int sourceKind)
{
    return readFile({screen}, record, sourceKind, nullptr);
}

std::vector<int> CMyViewerManager::screensFrom(int screen) const
{
    std::vector<int> screens {screen};
    RunOnUiThread([&] {
        for (const auto &manager : m_studyManagers) {
            if (manager->GetScreenIndex() != screen)
                screens.push_back(manager->GetScreenIndex());
        }
    });
    // Sorting starts at the second entry so that the requested screen stays first. For screen 2
    // with managers listed as 3, 0, 2, the list goes from {2, 3, 0} to {2, 0, 3}.
    std::sort(screens.begin() + 1, screens.end());
    return screens;
}

int CMyViewerManager::OpenFileWithViewState(int screen, _INSTANCE_ATTRIBUTE_INFO_ *record,
                                            const KIMAGESTATEInfoEx &state, int sourceKind)
{
    return readFile(screensFrom(screen), record, sourceKind, &state);
}

int CMyViewerManager::ReloadFileOnAllScreens(int screen, _INSTANCE_ATTRIBUTE_INFO_ *record, int sourceKind)
{
    return readFile(screensFrom(screen), record, sourceKind, nullptr);
}

int CMyViewerManager::AddInstanceToScreen(int screen, const CInstance *instance)
{
    if (!validScreen(screen) || !instance || !instance->GetAttributeInfo())
        return 0;
    try {
        // A separate record is needed because addToScreen writes the target screen into it, and
        // the instance is const.
        _INSTANCE_ATTRIBUTE_INFO_ record(instance->GetAttributeInfo()->sourceKind);
        record.CopyFrom(*instance->GetAttributeInfo());
        // A screen without a study manager gives 0 here, unlike the file readers, which keeps -1
        // for running out of memory.
        return addToScreen(screen, record) > 0 ? 1 : 0;
    } catch (const std::bad_alloc &) {
        return -1;
    } catch (...) {
        return 0;
    }
}

// --- hand-over lists ---

int CMyViewerManager::SetStudyList(const std::vector<KSTUDYInfoEx *> &studies)
{
    if (studies.empty())
        return 0;
    m_studies.clear();
    // Null entries are skipped, so a list of nothing but nulls empties the stored list and still
    // returns 1.
    for (KSTUDYInfoEx *study : studies) {
        if (!study)
            continue;
        KSTUDYInfoEx copy;
        copy.CopyFrom(*study);
        m_studies.push_back(copy);
        study->ResetIndexes();
    }
    return 1;
}

int CMyViewerManager::SetFileList(const QStringList &files)
{
    if (files.isEmpty())
        return 0;
    m_files = files;
    return 1;
}

int CMyViewerManager::SetDcmDirImageStates(const std::list<KDcmDirImageStateInfo> *states)
{
    if (!states || states->empty())
        return 0;
    m_imageStates = *states;
    return 1;
}

// --- pixel cache ---

int CMyViewerManager::IsNotPending(const QString &studyInstanceUid) const
{
    return PixelCache::Global().IsNotPending(studyInstanceUid) ? 1 : 0;
}

void CMyViewerManager::CancelPending(const QString &studyInstanceUid)
{
    PixelCache::Global().ClearPending(studyInstanceUid);
}

// --- forwarders ---

int CMyViewerManager::ForwardScreenQuery105(int screen)
{
    ScreenWindow *window = GetStudyViewerManager(screen);
    return window && window->FocusActiveStudy() ? 1 : 0;
}

void CMyViewerManager::RefreshScreenStudies(int screen)
{
    // The study manager is reached through the window, so a screen that has not been wired by
    // ConnectScreens is not refreshed.
    ScreenWindow *window = GetStudyViewerManager(screen);
    CStudyManager *manager = window ? window->GetStudyManager() : nullptr;
    if (!manager)
        return;
    for (CStudy *study : manager->GetStudyList()) {
        study->RefreshViewerCell();
        study->RefreshThumbCell();
    }
}

int CMyViewerManager::CollectScreenItems(int screen, std::vector<CInstance *> *instances, int selectedOnly)
{
    ScreenWindow *window = GetStudyViewerManager(screen);
    if (!window || !instances)
        return 0;
    // Cleared only once a window was found; on the early return the caller's list keeps its old
    // contents.
    instances->clear();
    return window->CollectInstances(*instances, selectedOnly != 0) ? 1 : 0;
}

int CMyViewerManager::SetScreenStatus(int screen, int toolId, const QString &parameter)
{
    ScreenWindow *window = GetStudyViewerManager(screen);
    return window && window->SetTool(toolId, parameter) ? 1 : 0;
}

int CMyViewerManager::GetScreenDisplayValue(int screen) const
{
    const ScreenWindow *window = GetStudyViewerManager(screen);
    // 106 is also the tool id that createWindow gives thumbnail windows.
    return window ? window->GetToolId() : 106;
}

int CMyViewerManager::ForEachScreenStudy(int screen)
{
    ScreenWindow *window = GetStudyViewerManager(screen);
    // One call to the window; there is no loop over studies here.
    return window && window->ResetTool() ? 1 : 0;
}

int CMyViewerManager::ForwardScreenQuery102(int screen, int operation)
{
    ScreenWindow *window = GetStudyViewerManager(screen);
    // The operation number is passed on unchecked, and the window's answer decides the result.
    return window && window->RunImageOperation(operation) ? 1 : 0;
}
