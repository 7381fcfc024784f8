/*
 * Turns the records of a series into image instances and keeps the list that owns them. Adding a
 * record checks for duplicates on the user-interface thread, decodes all frames on the calling
 * thread, then goes back to the user-interface thread to list the instance and give it its cells.
 * A failure on the way undoes what was done, so a half-built instance does not stay in the list.
 * Pixel data is acquired and released through the study, and removing an instance ends with the
 * study deciding on the series itself. A stop query shared by all series can cut the reading of
 * frames short.
 */
#include "model/series.h"

// std
#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "model/cell_host.h"
#include "model/image_cell_window.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/model_abort.h"
#include "model/my_dicom_ds.h"
#include "model/study.h"
#include "model/user_interface_thread.h"
#include "platform/dicom/data_set_frame_decoder.h"
#include "platform/dicom/frame_decoder.h"
#include "platform/dicom/sop_class.h"

namespace {

// Guards the query returned by stopQuery(). Both are function-local statics, so they exist from
// their first use, whatever the order in which other globals are set up.
std::mutex &stopQueryLock()
{
    static std::mutex lock;
    return lock;
}

CSeries::StopQuery &stopQuery()
{
    static CSeries::StopQuery query;
    return query;
}

// Copies the query under the lock and calls it after the lock is released. A query that itself
// calls SetStopQuery would otherwise deadlock, as the mutex is not recursive. A query replaced in
// between may therefore still run once. Without a query nothing is stopped.
bool stopRequested(int screenIndex)
{
    CSeries::StopQuery query;
    {
        std::lock_guard<std::mutex> guard(stopQueryLock());
        query = stopQuery();
    }
    return query && query(screenIndex);
}

// Treats a missing window and a closed one alike, so callers need a single test before they use
// it.
bool live(const CellHost *window)
{
    return window && window->IsLive();
}

bool live(const ImageCellWindow *cell)
{
    return cell && cell->IsLive();
}

// The data set the pixels of one call come from: the caller's, or one this call opened and
// closes again, detached from the caller's record.
class CallDataSet
{
public:
    explicit CallDataSet(_INSTANCE_ATTRIBUTE_INFO_ *record) : m_record(record) {}
    ~CallDataSet() { close(); }
    CallDataSet(const CallDataSet &) = delete;
    CallDataSet &operator=(const CallDataSet &) = delete;

    CMyDicomDS *open(const QString &path)
    {
        // A data set the caller already put in the record is used as it is and stays open after
        // close(). Only one opened here goes into m_owned, and the record points to it until
        // close().
        if (!m_record->dataSet) {
            auto dataSet = std::make_unique<CMyDicomDS>();
            if (dataSet->LoadFile(path, 0) != 0)
                throw ModelAbort();
            m_owned = std::move(dataSet);
            m_record->dataSet = m_owned.get();
        }
        return m_record->dataSet;
    }

    platform::dicom::FrameDecoder *decoder(const QString &path)
    {
        // Opening comes first, so that record->dataSet is set whenever a decoder has been handed
        // out. The decoder is made once and serves every frame of the call.
        CMyDicomDS *dataSet = open(path);
        if (!m_decoder) {
            m_decoder = platform::dicom::makeFrameDecoder(*dataSet);
            if (!m_decoder)
                throw ModelAbort();
        }
        return m_decoder.get();
    }

    // The decoder goes before the data set it was made from, and the record's pointer is cleared
    // before the owned data set is destroyed. Calling it again does nothing, so the destructor may
    // follow an explicit close.
    void close()
    {
        m_decoder.reset();
        if (m_owned) {
            m_record->dataSet = nullptr;
            m_owned.reset();
        }
    }

private:
    _INSTANCE_ATTRIBUTE_INFO_ *m_record;
    std::unique_ptr<CMyDicomDS> m_owned;
    std::unique_ptr<platform::dicom::FrameDecoder> m_decoder;
};

// A record of source kind 2, whose pixels are generated, goes to the constructor itself; for other
// kinds the record is copied in after construction.
std::unique_ptr<CInstance> makeInstance(int screenIndex, CSeries *series, const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    if (record.sourceKind == 2)
        return std::make_unique<CInstance>(screenIndex, series, record);
    auto instance = std::make_unique<CInstance>(screenIndex, series);
    instance->GetAttributeInfo()->CopyFrom(record);
    return instance;
}

// Throws ModelAbort when the format is refused, which AddInstance turns into a result of 0.
void setGeneratedFormat(_INSTANCE_PIXEL_DATA_ *data, const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    // Another screen may already show the shared object with its pixels: leave them be.
    if (data->Loaded)
        return;
    if (!data->SetImageFormat(record.generatedWidth, record.generatedHeight, record.generatedBitsPerSample,
                              record.generatedSamplesPerPixel))
        throw ModelAbort();
}

// The saved window, invert flag, orientation, calibration, colour map and filters of a first
// frame given to a further frame whose pixels are generated.
void carryViewState(CInstance *frame, const CInstance *first)
{
    const _INSTANCE_ATTRIBUTE_INFO_ &firstRecord = *first->GetAttributeInfo();
    // This is a copy, so parsing the state string leaves the first frame's record as it was.
    KIMAGESTATEInfoEx state = firstRecord.imageViewState;
    _INSTANCE_PIXEL_DATA_ *data = frame->GetPixelData();
    if (state.HasStateString())
        state.ParseStateString();
    // Starts from the first frame's whole pixel information and replaces only the window limits
    // and the invert flag. The saved orientation is applied under the same condition.
    if (state.HasKeys() && state.HasStateString() && data) {
        _IMAGE_PIXEL_INFO_ info = first->GetPixelData()->Info;
        info.WindowLow = static_cast<float>(state.WindowLow);
        info.WindowHigh = static_cast<float>(state.WindowHigh);
        info.Invert = state.Invert;
        data->SetInfo(info);
        frame->ApplySavedOrientation(state.Orientation);
    }
    // The calibration fields are taken over even when the first frame has no saved state string.
    _INSTANCE_ATTRIBUTE_INFO_ &record = *frame->GetAttributeInfo();
    record.specifiedImageHeight = firstRecord.specifiedImageHeight;
    record.calibrationFlag = firstRecord.calibrationFlag;
    record.hasPrivateMarker = firstRecord.hasPrivateMarker;
    record.magnificationOverride = firstRecord.magnificationOverride;
    record.userCalibration = firstRecord.userCalibration;
    if (state.HasColorTable()) {
        // Three bytes for each entry of the colour map. When parsing fails the frame keeps the map
        // it has.
        unsigned char table[CInstance::ColorMapSize * 3] = {};
        if (state.ParseColorTable(table))
            frame->SetColorMap(table);
    }
    // The filters come from the frame's own record, not from the first frame's state, and are
    // appended to those the frame already has.
    KIMAGESTATEInfoEx own = record.imageViewState;
    if (own.HasStateString())
        own.ParseStateString();
    if (own.HasFilterList()) {
        QList<int> filters;
        if (own.ParseFilterList(&filters))
            frame->AppendFilters(filters);
    }
}

void restoreState(CInstance *instance)
{
    instance->RestoreImageState();
    instance->RestoreColorMapAndFilters();
    instance->RestoreAnnotations();
}

} // namespace

// Replaces the query for all series at once; an empty one switches stopping off.
void CSeries::SetStopQuery(StopQuery query)
{
    std::lock_guard<std::mutex> guard(stopQueryLock());
    stopQuery() = std::move(query);
}

// Works on its own copy of the record, so the caller may change or free the original afterwards. A
// null record leaves the series with a blank one.
CSeries::CSeries(int screenIndex, CStudy *study, const _INSTANCE_ATTRIBUTE_INFO_ *record)
    : m_screenIndex(screenIndex), m_record(std::make_unique<_INSTANCE_ATTRIBUTE_INFO_>(0)), m_study(study)
{
    if (record)
        m_record->CopyFrom(*record);
}

// Deletes every instance still listed. Those handed out by TakeInstance or TakeAllInstances have
// left the list and belong to whoever took them.
CSeries::~CSeries()
{
    for (CInstance *instance : m_instances)
        delete instance;
    m_instances.clear();
}

// The cell's own IsThumbnail answer decides which place it takes: each setter refuses the other
// kind. The result is 0 when neither accepts it, as with a null or closed cell.
int CSeries::AttachCell(SeriesCellWindow *cell)
{
    return SetSeriesViewerThumb(cell) || SetSeriesViewer(cell) ? 1 : 0;
}

int CSeries::SetSeriesViewer(SeriesCellWindow *cell)
{
    if (!live(cell) || cell->IsThumbnail())
        return 0;
    m_viewer = cell;
    return 1;
}

int CSeries::SetSeriesViewerThumb(SeriesCellWindow *cell)
{
    if (!live(cell) || !cell->IsThumbnail())
        return 0;
    m_thumb = cell;
    return 1;
}

// Compares addresses, not contents.
CInstance *CSeries::FindInstanceByPixelData(const _INSTANCE_PIXEL_DATA_ *pixelData) const
{
    for (CInstance *instance : m_instances) {
        if (instance->GetPixelData() == pixelData)
            return instance;
    }
    return nullptr;
}

// Looks only at the listed instances. AddInstance lists the first frame alone, so further frames
// are not found here.
CInstance *CSeries::FindInstance(const _INSTANCE_ATTRIBUTE_INFO_ &record) const
{
    for (CInstance *instance : m_instances) {
        if (instance->GetAttributeInfo()->sopInstanceUid == record.sopInstanceUid)
            return instance;
    }
    return nullptr;
}

// All three coordinates must differ by less than 0.0001, and the first match in list order wins. A
// z of 10.00005 matches 10, a z of 10.001 does not.
CInstance *CSeries::FindInstanceByPosition(const _INSTANCE_ATTRIBUTE_INFO_ &record) const
{
    for (CInstance *instance : m_instances) {
        const double *p = instance->GetAttributeInfo()->imagePosition;
        if (std::fabs(p[0] - record.imagePosition[0]) < 0.0001 && std::fabs(p[1] - record.imagePosition[1]) < 0.0001
            && std::fabs(p[2] - record.imagePosition[2]) < 0.0001)
            return instance;
    }
    return nullptr;
}

CInstance *CSeries::FindFrameByPosition(const _INSTANCE_ATTRIBUTE_INFO_ &record) const
{
    for (CInstance *instance : m_instances) {
        if (CInstance *frame = instance->FindFrameByPosition(record))
            return frame;
    }
    return nullptr;
}

// Returns 1 when the instance was added or was already present, and 0 for a null record, an empty
// instance UID, a missing viewer or a ModelAbort. Other exceptions are passed on after the same
// clean-up. The record is changed on the way: its frame index, object kind and possibly its class
// UID are written.
int CSeries::AddInstance(_INSTANCE_ATTRIBUTE_INFO_ *record)
{
    if (!record)
        return 0;
    record->frameIndex = 0;
    if (record->sopInstanceUid.isEmpty())
        return 0;

    bool present = false;
    bool hasViewer = false;
    AnnoPropertyDefaults defaults;
    // The list and the windows are touched only on the user-interface thread. The annotation
    // defaults are copied into a local here, so that decoding needs no window.
    RunOnUiThread([&] {
        if (FindInstance(*record)) {
            present = true;
            StudyCellWindow *cell = m_study ? m_study->GetStudyViewer() : nullptr;
            if (live(cell) && cell->GetDisplayStatus().LoadRequest() == 0)
                cell->SelectCurrentImage();
            return;
        }
        if (live(m_viewer)) {
            hasViewer = true;
            defaults = m_viewer->GetAnnotationStyle();
        }
    });
    if (present)
        return 1;
    if (!hasViewer)
        return 0;

    // Decoding runs on the calling thread; the instance joins the tree only when complete.
    CallDataSet dataSet(record);
    std::unique_ptr<CInstance> first;
    // Destroys the unfinished instance, with the frames it was given, on the user-interface
    // thread, and only then closes the data set.
    const auto discard = [&] {
        if (first)
            RunOnUiThread([&] { first.reset(); });
        dataSet.close();
    };
    try {
        // Fills a missing class UID from the data set, if the caller supplied one, because the
        // object kind on the next line is derived from it.
        if (record->sopClassUid.isEmpty() && record->dataSet)
            record->sopClassUid = record->dataSet->GetValueText(0x00080016);
        record->objectKind = platform::dicom::objectKindFromSopClass(record->sopClassUid);
        // A file without pixel data whose class the dictionary takes for an image holds nothing
        // to decode: it is listed as an object without an image, not failed as a damaged image.
        // Generated pixels need no file.
        if (record->objectKind == platform::dicom::ObjectKindImage && record->sourceKind != 2
            && dataSet.open(record->filePath)->frameCount() == 0)
            record->objectKind = platform::dicom::ObjectKindNoImage;

        first = makeInstance(m_screenIndex, this, *record);
        first->GetAnnoContainer()->SetDefaultProperties(defaults);
        _INSTANCE_PIXEL_DATA_ *pixels = first->GetPixelData();
        const QString path = first->GetAttributeInfo()->filePath;
        // An object without an image gets a fixed 1280 by 1024 format with 8 bits and one sample,
        // and is marked as loaded. No decoder is made for it, and the frame loop below is skipped.
        if (record->objectKind != platform::dicom::ObjectKindImage) {
            pixels->Deferred = 1;
            if (!pixels->SetImageFormat(1280, 1024, 8, 1))
                throw ModelAbort();
            pixels->FrameIndex = 0;
            pixels->FilePath = path;
            pixels->Loaded = 1;
            pixels->Deferred = 0;
            pixels->PlaceholderReady = 0;
            pixels->ToolkitRange = 0;
        } else if (record->sourceKind == 2) {
            pixels->MultiFrame = record->numberOfFrames > 1 ? 1 : 0;
            setGeneratedFormat(pixels, *record);
            pixels->FrameIndex = 0;
            pixels->FilePath = path;
        } else {
            platform::dicom::FrameDecoder *decoder = dataSet.decoder(path);
            pixels->MultiFrame = record->numberOfFrames > 1 ? 1 : 0;
            pixels->FrameIndex = 0;
            pixels->FilePath = path;
            if (!pixels->LoadPixelData(decoder))
                throw ModelAbort();
            // The saved state is restored once the pixels are loaded; generated pixels do not take
            // this path.
            restoreState(first.get());
        }

        const bool image = record->objectKind == platform::dicom::ObjectKindImage;
        // Frame 0 is the first instance itself, so a record with 3 frames makes two more here,
        // with indexes 1 and 2.
        for (unsigned int i = 1; image && i < static_cast<unsigned int>(record->numberOfFrames); ++i) {
            // A stop is not a failure: the frames read so far are kept, the instance is marked
            // incomplete and its frame count is brought in line, and it still joins the series.
            if (stopRequested(m_screenIndex)) {
                first->SetFramesComplete(0);
                first->SyncFrameCount();
                break;
            }
            // Set before the frame's instance is made, because that instance takes its record from
            // this one.
            record->frameIndex = static_cast<int>(i);
            std::unique_ptr<CInstance> frame = makeInstance(m_screenIndex, this, *record);
            frame->GetAnnoContainer()->SetDefaultProperties(defaults);
            _INSTANCE_PIXEL_DATA_ *framePixels = frame->GetPixelData();
            if (record->sourceKind == 2) {
                framePixels->MultiFrame = 1;
                setGeneratedFormat(framePixels, *record);
                framePixels->FrameIndex = static_cast<int>(i);
                framePixels->FilePath = path;
                carryViewState(frame.get(), first.get());
            } else {
                platform::dicom::FrameDecoder *decoder = dataSet.decoder(path);
                framePixels->FrameIndex = static_cast<int>(i);
                framePixels->FilePath = path;
                _INSTANCE_ATTRIBUTE_INFO_ *frameRecord = frame->GetAttributeInfo();
                // For CT and MR each further frame reads its record from the data set again. The
                // decoder call above has made sure that record->dataSet is set.
                if (frameRecord->modality == QLatin1String("CT") || frameRecord->modality == QLatin1String("MR")) {
                    if (!frameRecord->ReadFromDataSet(record->dataSet))
                        throw ModelAbort();
                }
                if (!framePixels->LoadPixelData(decoder))
                    throw ModelAbort();
                // The frame's record holds the same saved state as the first frame's: restoring
                // it is all the carrying over it needs, so nothing is turned or filtered twice.
                restoreState(frame.get());
            }
            // Ownership passes to the first instance, so that discarding the first instance later
            // covers this frame too.
            first->AddFrame(frame.release());
        }
    } catch (const ModelAbort &) {
        discard();
        return 0;
    } catch (...) {
        discard();
        throw;
    }

    // The plain pointer stays usable after the unique_ptr has given the instance up to the list.
    CInstance *instance = first.get();
    bool listed = false;
    // Takes back a failed joining. The flag tells who owns the instance: once listed, its cells
    // and list entry go before it is deleted; until then the unique_ptr still holds it.
    const auto undo = [&] {
        RunOnUiThread([&] {
            if (listed) {
                removeCells(instance);
                m_instances.erase(std::find(m_instances.begin(), m_instances.end(), instance));
                delete instance;
            } else {
                first.reset();
            }
        });
        dataSet.close();
    };
    try {
        RunOnUiThread([&] {
            // The pointer is released only after push_back has succeeded. If the list cannot grow,
            // the unique_ptr still owns the instance and nothing leaks.
            m_instances.push_back(first.get());
            first.release();
            listed = true;
            // The viewer is tested again because it may have closed while the frames were decoded.
            // The thumbnail panel is optional: a missing one is passed over, but a live one that
            // refuses the cell undoes the whole addition.
            if (!live(m_viewer) || !m_viewer->AddImageCell(instance))
                throw ModelAbort();
            if (live(m_thumb) && !m_thumb->AddImageCell(instance))
                throw ModelAbort();
            firstDisplay(instance);
        });
    } catch (const ModelAbort &) {
        undo();
        return 0;
    } catch (...) {
        undo();
        throw;
    }
    dataSet.close();
    return 1;
}

// Each cell pointer is fetched before the instance lets go of it and tested again afterwards, so
// the panel is only asked to remove a cell that is still live. A panel that is gone is skipped.
void CSeries::removeCells(CInstance *instance)
{
    if (live(m_thumb)) {
        ImageCellWindow *cell = instance->GetThumbView();
        instance->DetachThumbView();
        if (live(cell))
            m_thumb->RemoveImageCell(cell);
    }
    if (live(m_viewer)) {
        ImageCellWindow *cell = instance->GetImageView();
        instance->DetachImageView();
        if (live(cell))
            m_viewer->RemoveImageCell(cell);
    }
}

// Decides what the arrival of an image changes on the screen: activating or selecting it, scroll
// bars and layout. It uses m_viewer without a test, so it must follow a successful AddImageCell,
// as in AddInstance.
void CSeries::firstDisplay(CInstance *instance)
{
    ImageCellWindow *view = instance->GetImageView();
    if (!live(view) || !m_study)
        return;
    StudyCellWindow *cell = m_study->GetStudyViewer();
    if (live(cell)) {
        StudyManagerWindow *manager = cell->GetManager();
        const bool single = manager && manager->IsSingleStudyLayout();
        StudyCellStatus &status = cell->GetDisplayStatus();
        // These point into the status of the study's cell, so writing through them is remembered
        // for the images that follow. Either may be null.
        int *first = status.FirstSelection();
        int *second = status.SecondSelection();
        // While the first flag is 0, a study not yet shown has its image activated. With origin
        // code 3 this happens only if the second flag is 0 too; otherwise the image is merely
        // marked as selected. The first flag is set even when the study was already shown.
        if (first && *first == 0) {
            if (!m_study->IsShown()) {
                m_study->SetShown(1);
                if (m_study->GetAttributeInfo()->originCode == 3) {
                    if (second && *second == 0) {
                        m_viewer->ActivateCell(view);
                        *second = 1;
                    } else {
                        view->SetSelectionState(1, 1);
                    }
                } else {
                    m_viewer->ActivateCell(view);
                }
            }
            *first = 1;
        } else {
            // Reached when the first flag is already set or absent. A study shown for the first
            // time then gets its image selected, without activating the cell.
            if (!m_study->IsShown()) {
                m_study->SetShown(1);
                view->SelectInstance(1, 1);
                SetCellsSelected(1);
            }
            if (manager && !single)
                manager->RefreshScrollBars();
        }
        // The top byte must be all ones and the lowest bit set: 0xFF000003 passes, 0xFE000001 does
        // not. The study's first image is then announced, and later ones cause a new layout only
        // in view mode 50.
        if ((status.KindCode() & 0xFF000001u) == 0xFF000001u) {
            if (m_study->GetInstanceCount() == 1)
                cell->PostFirstImageShown(cell->GetIndexInManager());
            else if (status.ViewMode() == 50)
                cell->Relayout();
        }
    }
    // For source kind 5 the cell is activated whatever was decided above, after the new layout.
    if (instance->GetAttributeInfo()->sourceKind == 5) {
        if (live(cell))
            cell->Relayout();
        m_viewer->ActivateCell(view);
    }
}

// The cells go first, while the instance still exists. An instance that is not in the list is not
// deleted, and null counts as success. The study is told with 1 or 0 whether the series has become
// empty.
int CSeries::RemoveInstance(CInstance *instance)
{
    if (!instance)
        return 1;
    removeCells(instance);
    const auto found = std::find(m_instances.begin(), m_instances.end(), instance);
    if (found != m_instances.end()) {
        m_instances.erase(found);
        delete instance;
    }
    if (!m_study)
        return 1;
    // With remove 1 the study deletes this series: nothing of it may be touched afterwards.
    return m_study->RemoveSeries(this, m_instances.empty() ? 1 : 0) ? 1 : 0;
}

void CSeries::SetCellsSelected(int selected)
{
    if (live(m_viewer))
        m_viewer->SetSelected(selected);
    if (live(m_thumb))
        m_thumb->SetSelected(selected);
}

// Marks the series cells first, then every listed instance, including those without a live cell.
void CSeries::SelectAll(int selected)
{
    SetCellsSelected(selected);
    for (CInstance *instance : m_instances)
        instance->SetSelectedAndRefresh(selected);
}

void CSeries::ResetAllImages()
{
    for (CInstance *instance : m_instances)
        instance->ResetAll();
}

// Works in two passes: the instance's own saved window and orientation first, then the values of
// the given record. Returns 0 only when one of the arguments is null; missing pixel data just
// skips the steps that need it.
int CSeries::ApplyViewState(CInstance *instance, const _INSTANCE_ATTRIBUTE_INFO_ *given)
{
    if (!instance || !given)
        return 0;
    _INSTANCE_ATTRIBUTE_INFO_ &record = *instance->GetAttributeInfo();
    _INSTANCE_PIXEL_DATA_ *data = instance->GetPixelData();
    KIMAGESTATEInfoEx own = record.imageViewState;
    // Only the window limits and the invert flag are replaced in the current pixel information;
    // the rest is written back unchanged.
    if (own.HasKeys() && own.HasStateString() && data) {
        own.ParseStateString();
        _IMAGE_PIXEL_INFO_ info = data->Info;
        info.WindowLow = static_cast<float>(own.WindowLow);
        info.WindowHigh = static_cast<float>(own.WindowHigh);
        info.Invert = own.Invert;
        data->SetInfo(info);
        instance->ApplySavedOrientation(own.Orientation);
    }
    KIMAGESTATEInfoEx state = given->imageViewState;
    state.ParseStateString();
    // Magnification and user calibration are taken over only for generated pixels, while the image
    // height and calibration flag at the end are set for every kind.
    if (record.sourceKind == 2) {
        record.magnificationOverride = state.Magnification;
        record.userCalibration = state.UserCalibration;
    }
    AnnoContainerInterface *annotations = instance->GetAnnoContainer();
    double x = 0, y = 0;
    // Without a known pixel spacing the annotations keep the one they have.
    if (instance->GetPixelSpacing(&x, &y))
        annotations->SetPixelSpacing(static_cast<float>(x), static_cast<float>(y));
    annotations->SetCreator(CInstance::CreatorName());
    if (record.imageViewState.HasShutterText())
        annotations->LoadShutters(state.Shutter);
    if (record.imageViewState.HasAnnotationText())
        annotations->LoadAnnotations(state.Annotation);
    if (data)
        annotations->SetImageSize(data->Info.Width, data->Info.Height);
    record.specifiedImageHeight = state.SpecifiedHeight;
    record.calibrationFlag = state.Calibrated;
    return 1;
}

// Null for a negative index or one past the end, so callers may probe without checking the size.
CInstance *CSeries::GetInstanceAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_instances.size()))
        return nullptr;
    return m_instances[static_cast<size_t>(index)];
}

// An instance without a live image cell counts as not selected.
int CSeries::CountSelectedImages() const
{
    return static_cast<int>(std::count_if(m_instances.begin(), m_instances.end(), [](const CInstance *instance) {
        const ImageCellWindow *cell = instance->GetImageView();
        return live(cell) && cell->IsSelected();
    }));
}

int CSeries::CountMultiFrameInstances() const
{
    return static_cast<int>(std::count_if(m_instances.begin(), m_instances.end(),
                                          [](const CInstance *instance) { return instance->IsMultiFrame(); }));
}

// The study hands out the pixel data, so a series without a study gets null here and 0 on release.
std::shared_ptr<_INSTANCE_PIXEL_DATA_> CSeries::AcquirePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    return m_study ? m_study->AcquirePixelData(record) : nullptr;
}

int CSeries::ReleasePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    return m_study ? m_study->ReleasePixelData(record) : 0;
}

// Adds to the list without making cells. The series deletes what it lists, so the instance must
// not be listed here already or remain in another series. Null is ignored.
void CSeries::AppendInstance(CInstance *instance)
{
    if (instance)
        m_instances.push_back(instance);
}

// Hands the instance over without deleting it or removing its cells. Null means it was not listed.
CInstance *CSeries::TakeInstance(CInstance *instance)
{
    const auto found = std::find(m_instances.begin(), m_instances.end(), instance);
    if (found == m_instances.end())
        return nullptr;
    m_instances.erase(found);
    return instance;
}

// Swapping leaves the list empty, so the destructor no longer deletes these instances; the caller
// has to.
std::vector<CInstance *> CSeries::TakeAllInstances()
{
    std::vector<CInstance *> taken;
    taken.swap(m_instances);
    return taken;
}
