/*
 * Holds one image with its attributes, pixel data, annotations and further frames, and keeps up to
 * two cells, a full view and a thumbnail, in step with it. A change generally goes to the pixel
 * data or attributes first, then to the annotations, and then to whichever cells are live. Pixel
 * data may be shared through the series or private, and SharedPixels decides whether it must be
 * released there. When a saved state is restored, RestoreImageState has to run before
 * RestoreAnnotations, which uses the orientation and spacing it sets.
 */
#include "model/instance.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QStringList>

#include "model/anno_container_interface.h"
#include "model/image_cell_window.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/series.h"

namespace {

QString &creatorName()
{
    // One name for all instances, built on first use, so it does not depend on the initialisation
    // order of other static objects.
    static QString name;
    return name;
}

// The operations that bring an image from orientation state 1 into a state.
QList<unsigned int> opsFromFirstState(unsigned int state)
{
    // Order matters once a turn is involved: state 6 is a right turn to 5, then a top-bottom
    // mirror to 6. Mirroring first would pass through 3 and end in 7. State 1 and unknown states
    // need no steps.
    switch (state) {
    case 2: return {kOpMirrorLeftRight};
    case 3: return {kOpMirrorTopBottom};
    case 4: return {kOpMirrorLeftRight, kOpMirrorTopBottom};
    case 5: return {kOpTurnRight};
    case 6: return {kOpTurnRight, kOpMirrorTopBottom};
    case 7: return {kOpTurnRight, kOpMirrorLeftRight};
    case 8: return {kOpTurnLeft};
    default: return {};
    }
}

// The annotation operations that bring annotations of a state back to state 1.
QList<unsigned int> opsBackToFirstState(unsigned int state)
{
    // The inverse steps in reverse order. From state 6 the top-bottom mirror leads to 5 and the
    // left turn to 1.
    switch (state) {
    case 2: return {kOpMirrorLeftRight};
    case 3: return {kOpMirrorTopBottom};
    case 4: return {kOpMirrorTopBottom, kOpMirrorLeftRight};
    case 5: return {kOpTurnLeft};
    case 6: return {kOpMirrorTopBottom, kOpTurnLeft};
    case 7: return {kOpMirrorLeftRight, kOpTurnLeft};
    case 8: return {kOpTurnRight};
    default: return {};
    }
}

} // namespace

CInstance::CInstance(int screenIndex, CSeries *series)
    : ScreenIndex(screenIndex),
      Annotations(AnnoContainerInterface::Create()),
      Series(series),
      Attributes(std::make_unique<_INSTANCE_ATTRIBUTE_INFO_>(0)),
      PixelData(std::make_shared<_INSTANCE_PIXEL_DATA_>())
{
    // With Deferred at 0, CountLoadedFrames and AreFramesLoaded pass this object over.
    PixelData->Deferred = 0;
}

// Asks the series for a pixel object that belongs to the record and falls back to an empty private
// one when there is no series or it hands out none.
CInstance::CInstance(int screenIndex, CSeries *series, const _INSTANCE_ATTRIBUTE_INFO_ &record)
    : ScreenIndex(screenIndex),
      Annotations(AnnoContainerInterface::Create()),
      Series(series),
      Attributes(std::make_unique<_INSTANCE_ATTRIBUTE_INFO_>(0))
{
    Attributes->CopyFrom(record);
    if (series)
        PixelData = series->AcquirePixelData(record);
    if (PixelData) {
        // Remembers that the object came from the series, so that the destructor gives it back
        // through ReleasePixelData.
        SharedPixels = 1;
        PixelData->Deferred = 1;
        PixelData->StudyInstanceUid = record.studyInstanceUid;
        PixelData->SeriesInstanceUid = record.seriesInstanceUid;
        PixelData->SopInstanceUid = record.sopInstanceUid;
    } else {
        PixelData = std::make_shared<_INSTANCE_PIXEL_DATA_>();
        PixelData->Deferred = 0;
    }
}

CInstance::~CInstance()
{
    // Frames point back to this instance, so they are destroyed while it is still whole.
    DeleteFrames();
    if (SharedPixels && Series)
        Series->ReleasePixelData(*Attributes);
    // A private object still held by a cell lives on in the cell's reference.
    PixelData.reset();
}

// Copies the image and its settings but not the frames, cells or series. When the source has pixel
// data, this instance ends up with a private copy of it.
void CInstance::CopyFrom(const CInstance &other)
{
    ScreenIndex = other.ScreenIndex;
    Attributes->CopyFrom(*other.Attributes);
    if (other.PixelData) {
        if (!PixelData || SharedPixels) {
            // Never write into an object that other screens share.
            if (SharedPixels && Series)
                Series->ReleasePixelData(*Attributes);
            PixelData = std::make_shared<_INSTANCE_PIXEL_DATA_>();
            SharedPixels = 0;
        }
        PixelData->CopyFrom(*other.PixelData);
        // The copy holds the samples themselves: it needs no load of its own.
        PixelData->Loaded = other.PixelData->Loaded;
        PixelData->Deferred = 0;
    }
    Annotations->CopyFrom(*other.Annotations);
    // A source without a colour map leaves the present map in place.
    if (other.HasColorMap())
        ColorMap = other.ColorMap;
    Filters = other.Filters;
    FilterApplied = other.FilterApplied;
}

// A missing, closed or wrong-kind cell counts as absent. The model's calls into the full view are
// made behind this test, which keeps to the cell's rule about IsLive().
bool CInstance::imageViewLive() const
{
    return ImageView && ImageView->IsLive() && !ImageView->IsThumbnail();
}

bool CInstance::thumbViewLive() const
{
    return ThumbView && ThumbView->IsLive() && ThumbView->IsThumbnail();
}

int CInstance::AttachView(ImageCellWindow *cell)
{
    // SetThumbView refuses a full view, so such a cell falls through to SetImageView; a cell ends
    // up in one role.
    return SetThumbView(cell) || SetImageView(cell) ? 1 : 0;
}

// Tries both cells independently: one can be taken over although the result is 0, and a refused
// one leaves the present pointer as it was. The other instance keeps its pointers too.
int CInstance::AdoptViews(CInstance *other)
{
    if (!other || other == this)
        return 0;
    const int image = SetImageView(other->ImageView);
    const int thumb = SetThumbView(other->ThumbView);
    return image && thumb ? 1 : 0;
}

int CInstance::SetImageView(ImageCellWindow *cell)
{
    if (!cell || !cell->IsLive() || cell->IsThumbnail())
        return 0;
    ImageView = cell;
    return 1;
}

int CInstance::SetThumbView(ImageCellWindow *cell)
{
    if (!cell || !cell->IsLive() || !cell->IsThumbnail())
        return 0;
    ThumbView = cell;
    return 1;
}

// Takes ownership of the frame: the caller must not delete it or add it a second time.
int CInstance::AddFrame(CInstance *frame)
{
    if (!frame)
        return 0;
    frame->ParentInstance = this;
    Frames.emplace_back(frame);
    return 1;
}

// Destroys the frames, so pointers obtained from GetFrameList or GetFrame dangle afterwards.
int CInstance::DeleteFrames()
{
    Frames.clear();
    return 1;
}

std::vector<CInstance *> CInstance::GetFrameList() const
{
    std::vector<CInstance *> list;
    list.reserve(Frames.size());
    for (const auto &frame : Frames)
        list.push_back(frame.get());
    return list;
}

CInstance *CInstance::GetFrame(int index) const
{
    if (index < 0 || index >= static_cast<int>(Frames.size()))
        return nullptr;
    return Frames[static_cast<size_t>(index)].get();
}

// Counts just frames whose pixels are deferred and have arrived. Frames with private pixels are
// left out, so the count can stay below the number of frames even when AreFramesLoaded returns 1.
int CInstance::CountLoadedFrames() const
{
    return static_cast<int>(std::count_if(Frames.begin(), Frames.end(), [](const auto &frame) {
        const _INSTANCE_PIXEL_DATA_ *data = frame->GetPixelData();
        return data && data->Deferred && data->Loaded;
    }));
}

// Looks for a deferred frame that is still waiting; with no frames at all the answer is 1.
int CInstance::AreFramesLoaded() const
{
    for (const auto &frame : Frames) {
        const _INSTANCE_PIXEL_DATA_ *data = frame->GetPixelData();
        if (data && data->Deferred && !data->Loaded)
            return 0;
    }
    return 1;
}

void CInstance::SyncFrameCount()
{
    // This instance is itself one of the images: nine entries in Frames make a count of 10, which
    // is written to all ten.
    const int count = 1 + static_cast<int>(Frames.size());
    Attributes->numberOfFrames = count;
    for (const auto &frame : Frames)
        frame->Attributes->numberOfFrames = count;
}

// Has no effect once the pixels are loaded. For a multi-frame image the given value is replaced by
// 1.
void CInstance::SetLoadRequest(int value)
{
    if (!PixelData || PixelData->Loaded)
        return;
    PixelData->LoadRequest = IsMultiFrame() ? 1 : value;
}

// An instance without a series counts as already removed.
int CInstance::RemoveFromSeries()
{
    if (!Series)
        return 1;
    return Series->RemoveInstance(this) ? 1 : 0;
}

void CInstance::followOrientation(unsigned int op, int width, int height)
{
    // width, height: the image before the operation.
    switch (op) {
    case kOpMirrorLeftRight:
    case kOpMirrorTopBottom:
        // FlipAll receives the operation code itself, 0 or 1, whereas RotateAll below has its own
        // direction flag: 1 for right, 0 for left.
        Annotations->FlipAll(static_cast<int>(op), width, height);
        break;
    case kOpTurnRight:
        Annotations->RotateAll(1, width, height);
        break;
    case kOpTurnLeft:
        Annotations->RotateAll(0, width, height);
        break;
    default:
        break;
    }
}

// Turns the pixels first and moves the annotations only if that succeeded, so the two cannot drift
// apart when an operation is refused.
int CInstance::RotateOrFlip(unsigned int op)
{
    if (!PixelData || op > kOpTurnLeft)
        return 0;
    if (!PixelData->ApplyOrientation(op))
        return 0;
    TransformAnnotations(op);
    return 1;
}

// Expects the pixel data to have been transformed already, as RotateOrFlip does; called on its own
// it would move the annotations away from the image.
void CInstance::TransformAnnotations(unsigned int op)
{
    if (!PixelData || op > kOpTurnLeft)
        return;
    const _IMAGE_PIXEL_INFO_ &info = PixelData->Info;
    const bool turn = op == kOpTurnRight || op == kOpTurnLeft;
    // After a turn the descriptor already holds the swapped size.
    followOrientation(op, turn ? info.Height : info.Width, turn ? info.Width : info.Height);
    if (imageViewLive()) {
        ImageView->SetOrientation(info);
        ImageView->RemapPanForOrientation(op);
        ImageView->RemapReferencePointsForOrientation(op);
        ImageView->OnImageChanged();
    }
    if (thumbViewLive())
        ThumbView->SetOrientation(info);
    // Comes after the mapping, which worked with the old size.
    Annotations->SetImageSizeInt(info.Width, info.Height);
}

QList<unsigned int> CInstance::OrientationOpsFromFirstState(unsigned int state)
{
    return opsFromFirstState(state);
}

// The steps count from state 1, so the image must still be in it. Cells are not told; this only
// prepares pixels and annotations.
void CInstance::ApplySavedOrientation(unsigned int state)
{
    if (!PixelData)
        return;
    for (unsigned int op : opsFromFirstState(state)) {
        // Read anew for each step, because a turn swaps them. For state 6, a 512 x 256 image is
        // turned with that size, then mirrored as 256 x 512.
        const int width = PixelData->Info.Width;
        const int height = PixelData->Info.Height;
        if (!PixelData->ApplyOrientation(op))
            return;
        followOrientation(op, width, height);
    }
}

// Free rotation leaves the annotations and the orientation state untouched here; just the stored
// angle and the cells change.
int CInstance::SetRotationAngle(float degrees)
{
    if (!PixelData)
        return 0;
    PixelData->SetRotationAngle(degrees);
    if (imageViewLive())
        ImageView->SetOrientation(PixelData->Info);
    if (thumbViewLive())
        ThumbView->SetOrientation(PixelData->Info);
    return 1;
}

int CInstance::ClearFiltersInView()
{
    return imageViewLive() ? ImageView->ClearFilters() : 0;
}

int CInstance::ApplyFilterInView(_IMAGE_FILTER_TYPE_ filter)
{
    return imageViewLive() ? ImageView->AddFilter(filter) : 0;
}

// Brings pixels, annotations, calibration and view settings back to the loaded state. The
// annotations are walked back step by step, while the pixels are reset in one go.
int CInstance::ResetImage()
{
    if (!PixelData)
        return 0;
    // A copy, so that the steps can be traced without altering the real descriptor, which
    // ResetOrientation deals with further down.
    _IMAGE_PIXEL_INFO_ info = PixelData->Info;
    for (unsigned int op : opsBackToFirstState(info.OrientationState)) {
        followOrientation(op, info.Width, info.Height);
        // Advances the copy, including its swapped size, so the next step maps the annotations
        // with the right dimensions.
        info.ApplyTransform(op);
    }
    ClearColorMap();
    if (imageViewLive()) {
        // These calls have to precede ResetOrientation, while the pixels are still in their old
        // state.
        ImageView->OnImageResetStart();
        ImageView->OnImageResetLayers();
        ImageView->OnImageChanged();
        ImageView->ClearFilters();
    }
    PixelData->ResetOrientation();
    // Drops the stored zoom requests and the calibration, so the spacing of the image itself
    // applies again.
    Attributes->specifiedImageHeight = 0;
    Attributes->fixedZoomScale = 0;
    Attributes->userCalibration = 0;
    // Needs the reset pixels, so it follows ResetOrientation.
    if (imageViewLive())
        ImageView->ResetGeometry(PixelData->LoadedInfo);
    if (thumbViewLive())
        ThumbView->ResetGeometry(PixelData->LoadedInfo);
    Annotations->SetImageSizeInt(PixelData->Info.Width, PixelData->Info.Height);
    return 1;
}

int CInstance::ResetAll()
{
    for (const auto &frame : Frames) {
        frame->Annotations->DeleteAll();
        frame->ResetAll();
    }
    // Deleting first leaves ResetImage no annotations to turn back.
    Annotations->DeleteAll();
    return ResetImage();
}

// The result is that of the thumbnail alone: without a live one it is 0, even if the full view
// took the new state.
int CInstance::SetSelectionState(int selected, int focused)
{
    if (imageViewLive())
        ImageView->SetSelectionState(selected, focused);
    return thumbViewLive() ? ThumbView->SetSelectionState(selected, focused) : 0;
}

void CInstance::SetSelectedAndRefresh(int selected)
{
    SetSelectionState(selected, 0);
    NotifyViews(1);
}

// Takes over a window given for another bit depth by scaling it with the ratio of the largest
// sample values. A window of 51 to 204 at 8 bits becomes 819 to 3276 at 12 bits, a factor of 4095
// / 255.
int CInstance::RescaleWindowToBits(const _IMAGE_PIXEL_INFO_ &given)
{
    if (!PixelData)
        return 0;
    _IMAGE_PIXEL_INFO_ &info = PixelData->Info;
    const double own = std::ldexp(1.0, static_cast<int>(info.BitsPerSample)) - 1.0;
    const double theirs = std::ldexp(1.0, static_cast<int>(given.BitsPerSample)) - 1.0;
    // A depth of 0 bits would divide by zero; the window then stays as it is, and the cells are
    // still refreshed with it.
    if (theirs > 0) {
        info.WindowLow = static_cast<float>(given.WindowLow * own / theirs);
        info.WindowHigh = static_cast<float>(given.WindowHigh * own / theirs);
    }
    if (imageViewLive())
        ImageView->SetWindowLevel(info);
    if (thumbViewLive())
        ThumbView->SetWindowLevel(info);
    return 1;
}

// The full view's answer is returned, or 1 when there is none; the thumbnail's answer is dropped.
int CInstance::SetZoom(double factor)
{
    int result = 1;
    if (imageViewLive())
        result = ImageView->SetZoom(factor);
    if (thumbViewLive())
        ThumbView->SetZoom(factor);
    return result;
}

int CInstance::SetPan(int x, int y)
{
    if (imageViewLive())
        ImageView->SetPan(x, y);
    if (thumbViewLive())
        ThumbView->SetPan(x, y);
    return 1;
}

int CInstance::ToggleInvert()
{
    if (!PixelData)
        return 0;
    // The flag lives in the pixel object, so other holders of a shared object see it change as
    // well.
    PixelData->Info.Invert = PixelData->Info.Invert == 0 ? 1 : 0;
    if (imageViewLive())
        ImageView->SetInvert(PixelData->Info);
    if (thumbViewLive())
        ThumbView->SetInvert(PixelData->Info);
    return 1;
}

int CInstance::ResetZoomPan()
{
    if (imageViewLive())
        ImageView->ResetZoomPan();
    if (thumbViewLive())
        ThumbView->ResetZoomPan();
    return 1;
}

void CInstance::SetRedraw(bool on)
{
    if (imageViewLive())
        ImageView->SetRedraw(on);
    if (thumbViewLive())
        ThumbView->SetRedraw(on);
}

void CInstance::NotifyViews(int code)
{
    if (imageViewLive())
        ImageView->Redraw(code);
    if (thumbViewLive())
        ThumbView->Redraw(code);
}

void CInstance::NotifyThumbnail(int code)
{
    if (thumbViewLive())
        ThumbView->Redraw(code);
}

// Gives column spacing in x and row spacing in y for the unturned image. On a result of 0 the
// outputs are not written, so callers set them beforehand.
int CInstance::GetPixelSpacing(double *x, double *y) const
{
    if (Attributes->userCalibration != 0) {
        // A calibration scales the image's own spacings by one factor and keeps their ratio:
        // the stored number is the calibrated column spacing.
        double bx = 1, by = 1;
        // With own spacings of 0.2 and 0.4, a calibration of 0.3 gives x = 0.3 and y = 0.3 x 2 =
        // 0.6.
        GetUncalibratedSpacing(&bx, &by);
        *x = Attributes->userCalibration;
        *y = Attributes->userCalibration * (by / bx);
        return 1;
    }
    return GetDetectorPixelSpacing(x, y);
}

// Both results are greater than zero, which lets GetPixelSpacing and CalibrationFor divide by them
// or by lengths made from them.
void CInstance::GetUncalibratedSpacing(double *x, double *y) const
{
    double dx = 0, dy = 0;
    if (GetDetectorPixelSpacing(&dx, &dy) && dx > 0 && dy > 0) {
        *x = dx;
        *y = dy;
        return;
    }
    // Without spacing a pixel counts as square.
    *x = *y = 1;
}

// Finds the column spacing at which the drawn line measures lengthMm. At 0.5 both ways a
// horizontal line of 100 pixels measures 50; a length of 40 gives 0.5 x 40 / 50 = 0.4. Starting
// from the uncalibrated spacing keeps repeated calibrations from building on each other.
double CInstance::CalibrationFor(double lengthMm, QPointF from, QPointF to) const
{
    double bx = 1, by = 1;
    GetUncalibratedSpacing(&bx, &by);
    // The line lies in the frame the pixels are turned to now.
    double cx = bx, cy = by;
    if (PixelData && PixelData->Info.IsTransposed())
        std::swap(cx, cy);
    const double measured = std::hypot((to.x() - from.x()) * cx, (to.y() - from.y()) * cy);
    // Written as negations so that NaN is refused too. The result 0 is what GetPixelSpacing reads
    // as no calibration.
    if (!(measured > 0) || !(lengthMm > 0) || !std::isfinite(lengthMm))
        return 0;
    const double calibrated = bx * (lengthMm / measured);
    return std::isfinite(calibrated) ? calibrated : 0;
}

int CInstance::GetDetectorPixelSpacing(double *x, double *y) const
{
    const _INSTANCE_ATTRIBUTE_INFO_ &r = *Attributes;
    // Pixel Spacing and Imager Pixel Spacing list the row spacing first: y, then x.
    if (r.pixelSpacing[0] != 0 && r.pixelSpacing[1] != 0) {
        *x = r.pixelSpacing[1];
        *y = r.pixelSpacing[0];
        return 1;
    }
    // Spacing at the detector is larger than in the object by the magnification, so it is divided:
    // 0.2 with a factor of 1.25 gives 0.16.
    if (r.imagerPixelSpacing[0] != 0 && r.imagerPixelSpacing[1] != 0) {
        double divisor = 1;
        // An override of 0 or 999999 is passed over in favour of the recorded factor; if that is 0
        // too, the divisor stays 1.
        if (r.magnificationOverride != 0 && r.magnificationOverride != 999999)
            divisor = r.magnificationOverride;
        else if (r.magnificationFactor != 0)
            divisor = r.magnificationFactor;
        *x = r.imagerPixelSpacing[1] / divisor;
        *y = r.imagerPixelSpacing[0] / divisor;
        return 1;
    }
    return 0;
}

int CInstance::HasAnyPixelSpacing() const
{
    return Attributes->HasPixelSpacing() || Attributes->HasImagerPixelSpacing() ? 1 : 0;
}

int CInstance::HasMagnificationOverride() const
{
    return Attributes->magnificationOverride != 999999 ? 1 : 0;
}

int CInstance::HasUsablePixelSpacing() const
{
    double x = 0, y = 0;
    if (!GetPixelSpacing(&x, &y))
        return 0;
    // Both spacings must lie strictly between 0.0001 and 10.
    return x > 0.0001 && x < 10 && y > 0.0001 && y < 10 ? 1 : 0;
}

// Frames get the same value so that the whole image measures alike. A value of 0 switches the
// calibration off.
void CInstance::SetCalibration(float millimetresPerPixel)
{
    Attributes->userCalibration = millimetresPerPixel;
    for (const auto &frame : Frames)
        frame->Attributes->userCalibration = millimetresPerPixel;
    ApplySpacingToAnnotations();
}

void CInstance::ApplySpacingToAnnotations()
{
    // Without spacing both stay 0 and are passed on as such, replacing an earlier spacing, whereas
    // RestoreAnnotations then sets none.
    double x = 0, y = 0;
    GetPixelSpacingInCurrentFrame(&x, &y);
    Annotations->SetPixelSpacing(static_cast<float>(x), static_cast<float>(y));
    UpdatePlaneCorners();
}

int CInstance::GetPixelSpacingInCurrentFrame(double *x, double *y) const
{
    if (!GetPixelSpacing(x, y))
        return 0;
    // After an odd number of quarter turns the image's x runs along what were its columns.
    if (PixelData && PixelData->Info.IsTransposed())
        std::swap(*x, *y);
    return 1;
}

int CInstance::ZoomToRect(int width, int height)
{
    if (!PixelData || width <= 0 || height <= 0)
        return 0;
    const _IMAGE_PIXEL_INFO_ &info = PixelData->Info;
    // The larger ratio decides: a 1000 x 800 image and a 250 x 400 rectangle give max(4, 2) = 4.
    return SetZoom(std::max(double(info.Width) / width, double(info.Height) / height));
}

float CInstance::ZoomForImageHeight(float heightMm) const
{
    double x = 0, y = 0;
    if (!PixelData || heightMm <= 0 || !GetPixelSpacing(&x, &y))
        return 0;
    // The row spacing is the distance between rows: the one a height in millimetres needs.
    const float rowSpacing = static_cast<float>(y);
    const _IMAGE_PIXEL_INFO_ &info = PixelData->Info;
    // Without a live view the size is the invalid default QSize; clamped to 0 below, it switches
    // off the corrections for the area's shape.
    const QSize area = imageViewLive() ? ImageView->ImageAreaSize() : QSize();
    const float areaWidth = static_cast<float>(std::max(0, area.width()));
    const float areaHeight = static_cast<float>(std::max(0, area.height()));
    float zoom = static_cast<float>(info.Height) * rowSpacing / heightMm;
    if (info.Width == info.Height) {
        // In an upright area a square image is limited by the width, so the zoom has to make up
        // for the unused height: an 800 x 1000 area adds a factor of 1.25.
        if (areaHeight > areaWidth && areaWidth > 0)
            zoom = zoom * areaHeight / areaWidth;
    } else if (areaWidth > 0 && info.Width > 0) {
        const float q = areaHeight / areaWidth;
        const float p = static_cast<float>(info.Height) / static_cast<float>(info.Width);
        // An area relatively taller than the image also means the width limits the fit. For 1000 x
        // 500 pixels at 0.2, an 800 x 800 area and 100 mm, the zoom is 200 / 100 x 1 = 2.
        if (q > p)
            zoom = static_cast<float>(info.Width) * rowSpacing / heightMm * q;
    }
    return zoom;
}

// Returns -10 for a height that is not positive, 0 when no zoom can be worked out, and otherwise
// the result of SetZoom.
int CInstance::SetImageHeightZoom(int heightMm)
{
    if (heightMm <= 0)
        return -10;
    const float zoom = ZoomForImageHeight(static_cast<float>(heightMm));
    // Without spacing a height in millimetres means nothing: leave the zoom as it is.
    if (zoom <= 0)
        return 0;
    const int result = SetZoom(zoom);
    // Stored only once a zoom was found, so a failed request does not replace the previous height.
    Attributes->specifiedImageHeight = heightMm;
    return result;
}

// Needs a live full view that is laid out. With spacing 0.2 and a 1000 x 1000 image in a 500 x 500
// area, fit is 0.5 and a centimetre takes 50 x 0.5 = 25 screen pixels; asking for 50 gives 50 x
// 0.2 / (10 x 0.5) = 2.
float CInstance::ZoomForScale(int pixelsPerCm) const
{
    double x = 0, y = 0;
    if (!PixelData || pixelsPerCm <= 0 || !GetPixelSpacing(&x, &y))
        return 0;
    const _IMAGE_PIXEL_INFO_ &info = PixelData->Info;
    const QSize area = imageViewLive() ? ImageView->ImageAreaSize() : QSize();
    if (area.isEmpty() || info.Width <= 0 || info.Height <= 0)
        return 0;
    // The scale bar runs along the displayed height: the row spacing, or the column spacing
    // once the image is turned a quarter. Width and height are those of the displayed image.
    const double spacing = info.IsTransposed() ? x : y;
    const double fit = std::min(double(area.width()) / info.Width, double(area.height()) / info.Height);
    if (spacing <= 0 || fit <= 0)
        return 0;
    // One centimetre spans 10 / spacing image pixels, fit x zoom screen pixels each.
    return static_cast<float>(pixelsPerCm * spacing / (10.0 * fit));
}

int CInstance::SetZoomScale(int pixelsPerCm)
{
    if (pixelsPerCm <= 0)
        return -10;
    // Stored before the zoom is worked out, so the request is kept even when there is no view yet
    // to apply it to.
    Attributes->fixedZoomScale = pixelsPerCm;
    const float zoom = ZoomForScale(pixelsPerCm);
    if (zoom <= 0)
        return 0;
    return SetZoom(zoom);
}

int CInstance::RestoreImageState()
{
    if (!PixelData)
        return 0;
    _INSTANCE_ATTRIBUTE_INFO_ &r = *Attributes;
    // A copy, because parsing fills in its fields and the stored state should stay as it arrived.
    KIMAGESTATEInfoEx state = r.imageViewState;
    if (r.sourceKind == 2 && !state.HasKeys())
        return 0;
    if (state.HasStateString()) {
        state.ParseStateString();
        _IMAGE_PIXEL_INFO_ info = PixelData->Info;
        info.WindowLow = static_cast<float>(state.WindowLow);
        info.WindowHigh = static_cast<float>(state.WindowHigh);
        info.Invert = state.Invert;
        // Has to precede ApplySavedOrientation: written back afterwards, this copy would overwrite
        // the turned size and the new orientation state.
        PixelData->SetInfo(info);
        ApplySavedOrientation(state.Orientation);
    }
    // Other source kinds keep the magnification and calibration they already have.
    if (r.sourceKind == 2) {
        r.magnificationOverride = state.Magnification;
        r.userCalibration = state.UserCalibration;
    }
    r.specifiedImageHeight = state.SpecifiedHeight;
    r.calibrationFlag = state.Calibrated;
    return 1;
}

int CInstance::RestoreColorMapAndFilters()
{
    if (!PixelData)
        return 0;
    KIMAGESTATEInfoEx state = Attributes->imageViewState;
    // The fields may arrive as the state text only (a review record, a hand-over).
    if (state.HasStateString())
        state.ParseStateString();
    if (state.HasColorTable()) {
        unsigned char table[ColorMapSize * 3] = {};
        // The table is taken over only if parsing succeeded, so a failed parse leaves the present
        // map alone.
        if (state.ParseColorTable(table))
            SetColorMap(table);
    }
    if (state.HasFilterList())
        state.ParseFilterList(&Filters);
    return 1;
}

// Spacing and image size are those of the present orientation, so a saved orientation must have
// been applied already.
int CInstance::RestoreAnnotations()
{
    if (!PixelData)
        return 0;
    const KIMAGESTATEInfoEx &state = Attributes->imageViewState;
    // Clears whatever was there, including annotations of an earlier restore.
    Annotations->DeleteAll();
    double x = 0, y = 0;
    if (GetPixelSpacingInCurrentFrame(&x, &y))
        Annotations->SetPixelSpacing(static_cast<float>(x), static_cast<float>(y));
    UpdatePlaneCorners();
    Annotations->SetCreator(CreatorName());
    if (state.HasShutterText())
        Annotations->LoadShutters(state.Shutter);
    if (state.HasAnnotationText())
        Annotations->LoadAnnotations(state.Annotation);
    Annotations->SetImageSize(PixelData->Info.Width, PixelData->Info.Height);
    return 1;
}

// The caller must supply ColorMapSize x 3 bytes; they are copied. A null pointer keeps the present
// map.
void CInstance::SetColorMap(const unsigned char *map)
{
    if (!map)
        return;
    ColorMap.assign(map, map + ColorMapSize * 3);
}

QString CInstance::ColorMapToText() const
{
    QString text;
    for (size_t i = 0; i + 2 < ColorMap.size(); i += 3) {
        // Packs three bytes into one number, the first one highest: 255, 128, 0 becomes 16711680 +
        // 32768 = 16744448. A comma follows each number, the last one too, and an empty map gives
        // empty text.
        const long value = ColorMap[i] * 65536L + ColorMap[i + 1] * 256L + ColorMap[i + 2];
        text += QString::number(value) + QLatin1Char(',');
    }
    return text;
}

// The codes in the order they were added, so 10 and 30 give "10,30,".
QString CInstance::FiltersToText() const
{
    QString text;
    for (int filter : Filters)
        text += QString::number(filter) + QLatin1Char(',');
    return text;
}

// A non-zero skip leaves the list unchanged, yet the result is still 1.
int CInstance::AddFilter(_IMAGE_FILTER_TYPE_ filter, int skip)
{
    if (!skip)
        Filters.append(filter);
    return 1;
}

void CInstance::AppendFilters(const QList<_IMAGE_FILTER_TYPE_> &filters)
{
    Filters.append(filters);
}

void CInstance::ClearFilters()
{
    // Slots are freed only for screen indexes 0 to 3; for others just the list and the flag are
    // cleared.
    if (PixelData && ScreenIndex >= 0 && ScreenIndex < 4)
        PixelData->FreeSlot(ScreenIndex);
    FilterApplied = 0;
    Filters.clear();
}

void CInstance::SetCreatorName(const QString &name)
{
    creatorName() = name;
}

QString CInstance::CreatorName()
{
    return creatorName();
}
