#pragma once

// std
#include <cstdint>
#include <memory>
#include <vector>
// Qt
#include <QString>

class DcmItem;

namespace platform::dicom {

class DicomDataSet;

// Image size and sample layout as the data set states it, without decoding.
struct ImageInfo
{
    int columns = 0;
    int rows = 0;
    int highBit = 0;
    int samplesPerPixel = 0;
    int frames = 0;
};

// A lookup table of 16-bit entries: the first entry maps firstValue; inputs below it take
// the first entry and inputs beyond the last take the last one.
struct LookupTable
{
    int firstValue = 0;
    int bits = 0; // significant bits of each entry (8 or 16)
    std::vector<uint16_t> entries;

    bool isEmpty() const { return entries.empty(); }
};

// One frame's stored values, before any modality transformation.
struct DecodedFrame
{
    int width = 0;
    int height = 0;
    int samplesPerPixel = 0;  // 1 or 3
    int bitsStored = 0;       // significant bits of each sample
    bool isSigned = false;    // Pixel Representation 1 (grey images only)
    int bytesPerSample = 0;   // 1, 2 or 4
    // "MONOCHROME1", "MONOCHROME2", "PALETTE COLOR" or "RGB": YBR frames are converted to RGB.
    QString photometric;
    // width x height x samplesPerPixel samples, interleaved, rows without gaps, host byte order,
    // the significant bits moved down to bit 0 and sign-extended to the whole sample.
    std::vector<uint8_t> samples;
    // PALETTE COLOR only.
    LookupTable red, green, blue;
    // Smallest and largest sample when they were worked out ahead (rangeKnown): a frame
    // decoded on a worker before it was asked for carries them, so the caller need not scan
    // the samples again.
    bool rangeKnown = false;
    double minSample = 0.0;
    double maxSample = 0.0;
};

// Smallest and largest of the samples, read as integers of bytesPerSample bytes (1, 2 or 4),
// signed or not; both 0 when there are none.
void sampleRange(const std::vector<uint8_t> &samples, int bytesPerSample, bool isSigned, double &minValue,
                 double &maxValue);

// One overlay plane (60xx) laid over a frame: 1 bit per pixel, most significant bit first,
// rows of bytesPerLine bytes, already placed at the overlay origin in image coordinates.
struct OverlayPlane
{
    int group = 0;
    int bytesPerLine = 0;
    int rows = 0;
    std::vector<uint8_t> bits;
};

// Decodes frames of a DICOM image into plain sample buffers, in every transfer syntax the
// registered codecs read. A failure leaves the output untouched and gives a reason in
// errorText(); nothing is read beyond the pixel data the file holds, and no exception of
// DCMTK or OpenJPEG leaves a member.
// Not thread-safe: one decoder per thread, on a data set no other thread changes.
class FrameDecoder
{
public:
    enum class Status {
        Ok,
        Failed,
        OutOfMemory,
        // The header declares a frame the file cannot hold (native pixel data shorter than
        // the frame, a code stream that declares another size) or one beyond the size
        // limit; refused before any buffer was sized from the header.
        Refused,
    };

    // Largest frame the decoder sizes a buffer for: nearly 4 GiB, what one DICOM element
    // (with its 32-bit length) can hold.
    static constexpr std::uint64_t kMaxFrameBytes = 0xFFFFFFF0u;

    // Borrows a data set (DcmDataset or item) that outlives the decoder.
    explicit FrameDecoder(DcmItem *dataset);
    // Borrows the content of a loaded data set; it must outlive the decoder and not be
    // reloaded while the decoder is in use. Frame 0 is the one decoded when the file was read
    // ahead, if it was (see PrefetchedFile), handed over once.
    explicit FrameDecoder(const DicomDataSet &dataSet);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder &) = delete;
    FrameDecoder &operator=(const FrameDecoder &) = delete;

    // Loads a DICOM file (with or without meta header) and owns it. Null with a reason when
    // the file cannot be read.
    static std::unique_ptr<FrameDecoder> open(const QString &path, QString *errorText = nullptr);

    DcmItem *dataset() const;
    bool hasPixelData() const;
    bool readImageInfo(ImageInfo &info) const;
    Status decode(int frame, DecodedFrame &out);
    // How many frames this process has decoded from pixel data (a frame handed over from the
    // reading ahead is not counted): the start's promise of one decode of its first image is
    // checked by it.
    static std::uint64_t decodedFrames();
    // The size checks decode() makes before it sizes a buffer, alone: Ok when the file can
    // hold the frame, else Failed or Refused with a reason. Allocates nothing large.
    Status checkFrame(int frame);
    QString errorText() const;

    // First value of an element of the data set's top level, trimmed; empty or false when the
    // element is missing or empty.
    QString stringValue(uint16_t group, uint16_t element) const;
    bool doubleValue(uint16_t group, uint16_t element, double &value) const;

    // Modality LUT Sequence (0028,3000), first item; empty when absent or unusable.
    LookupTable modalityLut() const;
    // VOI LUT Sequence (0028,3010), first item; empty when absent or unusable.
    LookupTable voiLut() const;

    // Overlay planes (groups 6000..601E with Overlay Data) that apply to a frame, each as
    // large as the frame.
    std::vector<OverlayPlane> overlays(int frame) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::dicom
