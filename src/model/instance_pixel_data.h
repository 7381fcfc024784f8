#pragma once

// std
#include <array>
#include <cstdint>
#include <vector>
// Qt
#include <QString>
// Local
#include "model/image_pixel_info.h"

class CMyDicomDS;

namespace platform::dicom {
class FrameDecoder;
struct DecodedFrame;
struct LookupTable;
} // namespace platform::dicom

// The decoded samples of one frame of one image, with the descriptors that describe them.
//
// Samples hold the stored values after the modality transformation (rescale or modality LUT)
// at full precision: unsigned samples when no transformation applies (ToolkitRange 1), signed
// 8-, 16- or 32-bit samples otherwise (ToolkitRange 0). Colour images hold RGB at their own
// depth; palette images are expanded to 8-bit RGB. MONOCHROME1 loads with Invert set, so it
// shows as a reader expects. The first window is the stored one (Window Center/Width, else the
// VOI LUT's input range), else the full range of the frame's values.
//
// Buffers: rows without gaps (RowBytes = Width x BytesPerPixel), full image size. No locking:
// loading runs on the loading worker while the model is kept away from the user interface.
class _INSTANCE_PIXEL_DATA_
{
public:
    _INSTANCE_PIXEL_DATA_();
    ~_INSTANCE_PIXEL_DATA_();
    _INSTANCE_PIXEL_DATA_(const _INSTANCE_PIXEL_DATA_ &) = delete;
    _INSTANCE_PIXEL_DATA_ &operator=(const _INSTANCE_PIXEL_DATA_ &) = delete;

    QString FilePath;
    QString StudyInstanceUid;
    QString SeriesInstanceUid;
    QString SopInstanceUid;
    int MultiFrame = 0;
    int FrameIndex = 0;
    _IMAGE_PIXEL_INFO_ Info;
    _IMAGE_PIXEL_INFO_ LoadedInfo;
    int Loaded = 0;
    int Deferred = 1;
    int PlaceholderReady = 0;
    int LoadRequest = 0;
    std::vector<uint8_t> Pixels; // empty: no buffer
    int RowAccess = 0;
    uint8_t UseCount = 0;
    int ToolkitRange = 1;
    // Unsigned 8-bit grey samples: the display buffer can hold them at full range, so a
    // window drag only rewrites the display colour table instead of rendering each step.
    int WindowOffset = 0;
    std::array<std::vector<uint8_t>, 4> SlotPixels;
    // Built from Pixels when first asked for (EnsureHistogram): most images never show it, and
    // a 16-bit image's takes 256 KiB.
    std::vector<uint32_t> Histogram;
    int HistogramSize = 0;
    int HistogramPending = 0;
    // Why the last LoadPixelData failed; empty after a success.
    QString LastError;

    int SetImageFormat(int width, int height, int bits, int samples);
    // Decodes frame FrameIndex of the decoder's data set. 1 on success, 0 on failure (see
    // LastError). Out of memory throws std::bad_alloc.
    int LoadPixelData(platform::dicom::FrameDecoder *dataset);
    // The same on the data-set wrapper of a loaded file.
    int LoadPixelData(CMyDicomDS *dataset);
    void CopyFrom(const _INSTANCE_PIXEL_DATA_ &other);

    int IsInUseWithPixels() const { return !Pixels.empty() && UseCount != 0; }
    int IsUnused() const { return UseCount == 0; }
    void AddUse() { ++UseCount; }
    void ReleaseUse() { --UseCount; }

    // Fills an 8- or 16-bit destination of the same size through the window [low, high]. Every
    // check comes before the first write: on failure the destination is untouched.
    int RenderFrame(int slot, void *destination, const _IMAGE_PIXEL_INFO_ &destinationInfo, float low, float high);
    // The same for `count` rows from row `first` (rows of the destination counted as its own),
    // the other rows left as they are: each row the very bytes RenderFrame gives it.
    int RenderFrameRows(int slot, void *destination, const _IMAGE_PIXEL_INFO_ &destinationInfo, float low, float high,
                        int first, int count);
    int RenderFrameWithWindow(int slot, void *destination, const _IMAGE_PIXEL_INFO_ &destinationInfo,
                              int useLoadedWindow);
    int MapWindow(const void *source, const _IMAGE_PIXEL_INFO_ &sourceInfo, void *destination,
                  const _IMAGE_PIXEL_INFO_ &destinationInfo, float low, float high) const;

    void SetInfo(const _IMAGE_PIXEL_INFO_ &info) { Info = info; }
    int SetRotationAngle(float angle);
    int ApplyOrientation(unsigned int op);
    int ResetOrientation();
    int FlipHorizontal(uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info);
    int FlipVertical(uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info);
    int RotateLeft(uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info);
    int RotateRight(uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info);

    int HasSlot(int i) const;
    uint8_t *GetSlot(int i);
    int AllocSlot(int i);
    int FreeSlot(int i);
    std::vector<uint8_t> AllocImageBuffer(const _IMAGE_PIXEL_INFO_ &info) const;
    int FreePixels();
    int BuildHistogram(const uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info);
    void FreeHistogram();
    // The histogram of the samples as loaded, built now when it is still pending; empty for
    // colour images.
    const std::vector<uint32_t> &EnsureHistogram();

    int CopyRowsIn(const uint8_t *source, const uint32_t *table, unsigned int sourceStride);
    int ApplyLut(uint8_t *buffer, const uint32_t *table);
    int ConvertPaletteColor(const platform::dicom::LookupTable &red, const platform::dicom::LookupTable &green,
                            const platform::dicom::LookupTable &blue);
    int BurnOverlays(platform::dicom::FrameDecoder *dataset);
    int AllocPlaceholder();

private:
    enum class Kernel { Mirror, Turn };
    int forEachBuffer(uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info, Kernel kernel, int flag);
    bool storeSamples(platform::dicom::DecodedFrame &frame, platform::dicom::FrameDecoder *dataset,
                      bool vendorRange);
    int fail(const QString &reason);
};
