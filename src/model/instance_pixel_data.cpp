/*
 * Turns one decoded frame into the grey or RGB buffer that the viewer renders. LoadPixelData
 * checks the header, decodes, and hands the frame to storeSamples, which applies the modality
 * table or rescale, picks the sample width and sign, and sets the first window; palette conversion
 * or overlays follow. Info describes Pixels as they are now, while LoadedInfo keeps the state
 * right after loading for a later reset. Rendering maps Pixels, or a slot's copy of them, through
 * a window kernel chosen by sample size and sign. Mirrors and quarter turns change Pixels and the
 * filled slots together, so Info has to be updated after them. The histogram is only marked as
 * pending on load and built when first asked for.
 */
#include "model/instance_pixel_data.h"

// std
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
// Local
#include "model/my_dicom_ds.h"
#include "model/pixel_kernels.h"
#include "platform/dicom/frame_decoder.h"

using platform::dicom::DecodedFrame;
using platform::dicom::FrameDecoder;
using platform::dicom::LookupTable;

namespace {

// Bits of a buffer's samples: stored bits up to 16, else whole 32-bit words.
int bufferBits(int bits)
{
    // Twelve stored bits stay 12, so windows and table kernels see the real depth, while 20 bits
    // become 32 to match the 4-byte container that holds them.
    return bits <= 16 ? bits : 32;
}

// Bytes that hold one sample: 8 bits take 1, 12 bits take 2, and anything above 16 takes 4, never
// 3, because each container must match one of the integer types of withSampleType.
int containerBytes(int bits)
{
    return bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
}

// Turns a run-time sample format into a compile-time type: the visitor gets a zero of that type
// and reads the type with decltype. The value of the argument means nothing.
template <typename Visitor>
void withSampleType(int bytes, bool isSigned, Visitor &&visit)
{
    // The key is twice the byte count plus 1 for signed, so signed 2-byte samples give 5 and
    // int16_t. Signed 4-byte samples give 9 and take the default, as does any width without a case
    // of its own.
    switch (bytes * 2 + (isSigned ? 1 : 0)) {
    case 2: visit(uint8_t()); break;
    case 3: visit(int8_t()); break;
    case 4: visit(uint16_t()); break;
    case 5: visit(int16_t()); break;
    case 8: visit(uint32_t()); break;
    default: visit(int32_t()); break;
    }
}

// Converts n samples from one sample type to another through f, saturating to the target.
template <typename F>
std::vector<uint8_t> convertSamples(const std::vector<uint8_t> &in, int inBytes, bool inSigned, int outBytes,
                                    bool outSigned, size_t n, F f)
{
    std::vector<uint8_t> out(n * size_t(outBytes));
    withSampleType(inBytes, inSigned, [&](auto inType) {
        using S = decltype(inType);
        const S *src = reinterpret_cast<const S *>(in.data());
        withSampleType(outBytes, outSigned, [&](auto outType) {
            using D = decltype(outType);
            D *dst = reinterpret_cast<D *>(out.data());
            // The result is clamped as a double before the cast, since converting an out-of-range
            // double to an integer type is undefined. For an int8_t target, 300 becomes 127 and
            // -200 becomes -128. A double holds the limits of all these types exactly.
            const double lo = double(std::numeric_limits<D>::lowest());
            const double hi = double(std::numeric_limits<D>::max());
            for (size_t i = 0; i < n; ++i)
                dst[i] = D(std::clamp(f(double(src[i])), lo, hi));
        });
    });
    return out;
}

// Converts n samples. When the samples keep their width, in place: the decoded frame becomes the
// image's buffer, and no second full-size buffer is made.
template <typename F>
std::vector<uint8_t> convertSamples(std::vector<uint8_t> &&in, int inBytes, bool inSigned, int outBytes,
                                    bool outSigned, size_t n, F f)
{
    // Equal widths alone are not enough: the buffer must also hold all n samples. Otherwise the
    // copying overload at the end does the work.
    if (inBytes == outBytes && in.size() >= n * size_t(outBytes)) {
        withSampleType(inBytes, inSigned, [&](auto inType) {
            using S = decltype(inType);
            withSampleType(outBytes, outSigned, [&](auto outType) {
                using D = decltype(outType);
                const double lo = double(std::numeric_limits<D>::lowest());
                const double hi = double(std::numeric_limits<D>::max());
                uint8_t *bytes = in.data();
                for (size_t i = 0; i < n; ++i) {
                    // Each sample is copied out before its own place is overwritten. Source and
                    // target have the same size, so index i covers the same bytes in both and no
                    // unread sample is touched.
                    S v;
                    std::memcpy(&v, bytes + i * sizeof(S), sizeof(S));
                    const D d = D(std::clamp(f(double(v)), lo, hi));
                    std::memcpy(bytes + i * sizeof(D), &d, sizeof(D));
                }
            });
        });
        // Drops bytes beyond the n samples, so that the buffer has the exact size storeSamples
        // checks against Info.
        in.resize(n * size_t(outBytes));
        return std::move(in);
    }
    return convertSamples(static_cast<const std::vector<uint8_t> &>(in), inBytes, inSigned, outBytes, outSigned, n, f);
}

// One run of offsetSamples. Typed pointers, the two ends of one buffer when in place: a sample
// is read before its place is written, and signed and unsigned types of a width may alias.
template <typename S, typename D, typename Sum>
void offsetRun(const S *from, D *to, size_t n, Sum add, Sum lo, Sum hi)
{
#pragma omp simd
    // The sum is formed in the wider type Sum and limited before it is narrowed to D. A sample of
    // 24 with an offset of -1024 gives -1000, which fits int16_t; for an int8_t target it would
    // stop at -128.
    for (size_t i = 0; i < n; ++i) {
        const Sum v = Sum(from[i]) + add;
        to[i] = D(v < lo ? lo : v > hi ? hi : v);
    }
}

// Adds a whole offset to n samples, saturating to the target: the common rescale (a slope of 1,
// CT's intercept of -1024) gives the very values of convertSamples without a floating-point pass
// per sample. In place when the samples keep their width.
std::vector<uint8_t> offsetSamples(std::vector<uint8_t> &&in, int inBytes, bool inSigned, int outBytes,
                                   bool outSigned, size_t n, int64_t offset)
{
    std::vector<uint8_t> out;
    const bool inPlace = inBytes == outBytes && in.size() >= n * size_t(outBytes);
    // The second buffer exists only when the width changes; until the return the samples are still
    // read from the input, so that one must stay untouched in this case.
    if (!inPlace)
        out.resize(n * size_t(outBytes));
    uint8_t *to = inPlace ? in.data() : out.data();
    withSampleType(inBytes, inSigned, [&](auto inType) {
        using S = decltype(inType);
        withSampleType(outBytes, outSigned, [&](auto outType) {
            using D = decltype(outType);
            // Sums of samples of up to 16 bits and offsets under 2^30 stay within 32 bits.
            using Sum = std::conditional_t<sizeof(S) <= 2, int32_t, int64_t>;
            // The limits are those that both D and Sum can hold. For 16-bit input and a uint32_t
            // target, Sum is int32_t, so the upper limit is 2147483647 instead of 4294967295,
            // which would not fit into Sum.
            const Sum lo = Sum(std::max<int64_t>(std::numeric_limits<D>::lowest(), std::numeric_limits<Sum>::lowest()));
            const Sum hi = Sum(std::min<int64_t>(std::numeric_limits<D>::max(), std::numeric_limits<Sum>::max()));
            offsetRun(reinterpret_cast<const S *>(in.data()), reinterpret_cast<D *>(to), n, Sum(offset), lo, hi);
        });
    });
    if (!inPlace)
        return out;
    in.resize(n * size_t(outBytes));
    return std::move(in);
}

// The first Window Center / Window Width pair of a data set. A width below 1 is no window
// (PS3.3 requires at least 1; real MR volumes carry "0\0"), nor is a centre without a width
// or a value that does not parse: the first display then falls back as when none is stored.
// A width without a centre keeps the centre 0.
struct StoredWindow {
    bool usable = false;
    double center = 0.0;
    double width = 0.0;
};

StoredWindow readStoredWindow(const FrameDecoder *dataset)
{
    enum class Value { Absent, Unreadable, Read };
    // Tells an empty element from one that has text but no readable number, because a missing
    // centre and an unreadable centre are treated differently below.
    auto first = [dataset](uint16_t element, double &value) {
        if (dataset->stringValue(0x0028, element).isEmpty())
            return Value::Absent;
        return dataset->doubleValue(0x0028, element, value) ? Value::Read : Value::Unreadable;
    };
    StoredWindow window;
    const Value center = first(0x1050, window.center);
    const Value width = first(0x1051, window.width);
    // A width of 400 without a centre is usable, with the centre 0. The same width with an
    // unreadable centre is not, and neither is a width of 0, whatever the centre is.
    window.usable = width == Value::Read && window.width >= 1.0 && center != Value::Unreadable;
    // Whatever a failed read may have left in the centre is discarded here.
    if (center != Value::Read)
        window.center = 0.0;
    return window;
}

// Table entry for a value, with values outside the table held at its ends. With a first value of
// -1024 and 4096 entries, 0 reads entry 1024, -2000 reads entry 0 and 5000 reads entry 4095. The
// table must not be empty, as there would be no last entry to stop at; the callers check this
// first.
double lookUp(const LookupTable &lut, double v)
{
    const double index = std::clamp(v - lut.firstValue, 0.0, double(lut.entries.size() - 1));
    return lut.entries[size_t(index)];
}

} // namespace

_INSTANCE_PIXEL_DATA_::_INSTANCE_PIXEL_DATA_() = default;

_INSTANCE_PIXEL_DATA_::~_INSTANCE_PIXEL_DATA_()
{
    FreePixels();
    for (int i = 0; i < 4; ++i)
        FreeSlot(i);
    FreeHistogram();
}

// Keeps the reason for the caller and returns 0, so that a method can record a failure and leave
// in one statement. In storeSamples the 0 becomes false.
int _INSTANCE_PIXEL_DATA_::fail(const QString &reason)
{
    LastError = reason;
    return 0;
}

// Describes an image before its pixels exist and opens the window over its full range. In deferred
// mode the first successful call also makes the placeholder; once that is ready, further calls
// return 1 and change nothing. Invalid sizes leave Info untouched, but a format that SetFormat
// refuses leaves it already reset.
int _INSTANCE_PIXEL_DATA_::SetImageFormat(int width, int height, int bits, int samples)
{
    if (Deferred && PlaceholderReady)
        return 1;
    if (width <= 0 || height <= 0 || bits <= 0)
        return 0;
    Info.Reset();
    if (samples <= 0)
        samples = bits == 24 ? 3 : 1;
    // The whole image is kept: only display rows need padding, and MakeDisplayInfo8 adds it.
    Info.Width = width;
    Info.Height = height;
    if (!Info.SetFormat(unsigned(bits), samples))
        return 0;
    // The largest unsigned value of the depth: 12 bits give 4095. At 32 bits it is 4294967295,
    // more than an int can hold, hence the limit on the stored width below.
    const double full = std::ldexp(1.0, bits) - 1.0;
    Info.WindowLow = 0.0f;
    Info.WindowHigh = float(full);
    Info.StoredWindowCenter = 0;
    Info.StoredWindowWidth = int(std::min(full, double(INT_MAX)));
    Info.Invert = 0;
    if (Deferred && !PlaceholderReady) {
        AllocPlaceholder();
        PlaceholderReady = 1;
    }
    return 1;
}

// Makes a zero-filled buffer of the size Info gives, so that there is something to render before
// the real pixels arrive. LoadedInfo is set as well, because rendering with the loaded window and
// resetting the orientation both read it.
int _INSTANCE_PIXEL_DATA_::AllocPlaceholder()
{
    FreePixels();
    Pixels = AllocImageBuffer(Info);
    LoadedInfo = Info;
    return Pixels.empty() ? 0 : 1;
}

int _INSTANCE_PIXEL_DATA_::LoadPixelData(CMyDicomDS *dataset)
{
    if (!dataset || !dataset->IsLoaded())
        return fail(QStringLiteral("no data set"));
    FrameDecoder decoder(*dataset);
    return LoadPixelData(&decoder);
}

// Returns 1 when the pixels are in place, and also when a deferred load has only made its
// placeholder; Loaded is set only in the first case. Failures up to the decode and its size check
// keep the previous pixels, whereas a failure in storeSamples leaves none. Running out of memory
// in the decoder is thrown, not returned.
int _INSTANCE_PIXEL_DATA_::LoadPixelData(FrameDecoder *dataset)
{
    if (!dataset || !dataset->hasPixelData())
        return fail(QStringLiteral("the data set has no Pixel Data"));

    // Refused before any buffer is sized from the header, the placeholder's included: a small
    // file may declare gigabytes. The samples are widened to at most 4 bytes below.
    platform::dicom::ImageInfo declared;
    if (!dataset->readImageInfo(declared))
        return fail(dataset->errorText());
    // The factors are widened to 64 bits before they are multiplied, so the product is not cut to
    // 32 bits. At 20000 x 20000, one sample per pixel needs 1.6 billion bytes and passes; three
    // samples need 4.8 billion and are refused.
    if (uint64_t(declared.columns) * uint64_t(declared.rows) * uint64_t(std::max(declared.samplesPerPixel, 1)) * 4
        > uint64_t(INT_MAX))
        return fail(QStringLiteral("the image is too large (%1 x %2 pixels)").arg(declared.columns).arg(declared.rows));
    // Checked ahead of the placeholder, so a frame that cannot be read is reported at once instead
    // of showing up as an empty image.
    if (dataset->checkFrame(FrameIndex) != FrameDecoder::Status::Ok)
        return fail(dataset->errorText());

    // The first deferred call ends here with a blank image of the declared size. The next call
    // finds the placeholder ready and goes on to decode. A high bit of 11 stands for 12 bits per
    // sample.
    if (Deferred && !PlaceholderReady) {
        LastError.clear();
        return SetImageFormat(declared.columns, declared.rows, declared.highBit + 1, declared.samplesPerPixel);
    }

    const QString modality = dataset->stringValue(0x0008, 0x0060);
    const bool ct = modality.compare(QLatin1String("CT"), Qt::CaseInsensitive) == 0;
    const bool mr = modality.compare(QLatin1String("MR"), Qt::CaseInsensitive) == 0;
    // One vendor's CT must be shown as stored, over its whole range.
    const bool vendorRange = ct && dataset->stringValue(0x0028, 0x0002) == QLatin1String("1")
                             && dataset->stringValue(0x0018, 0x1020) == QLatin1String("ORVEK");

    DecodedFrame frame;
    FrameDecoder::Status status = dataset->decode(FrameIndex, frame);
    // Decoding is tried a second time when memory ran out, then given up with an exception, so
    // that callers can tell lack of memory from a bad image, which returns 0.
    if (status == FrameDecoder::Status::OutOfMemory)
        status = dataset->decode(FrameIndex, frame);
    if (status == FrameDecoder::Status::OutOfMemory)
        throw std::bad_alloc();
    if (status != FrameDecoder::Status::Ok)
        return fail(dataset->errorText());
    if (frame.width < 2 || frame.height < 2)
        return fail(QStringLiteral("the image is smaller than 2 x 2 pixels"));

    // The old buffer is released only once the new frame is decoded and accepted. From here on a
    // failure leaves the image without pixels.
    FreePixels();
    Info.Reset();
    if (!storeSamples(frame, dataset, vendorRange))
        return 0;

    // Both steps work on the buffer storeSamples has just filled, so they must come after it.
    // Overlays are burnt into CT and MR images only, and their result is not checked: an image
    // without overlays is a normal load.
    if (frame.photometric == QLatin1String("PALETTE COLOR"))
        ConvertPaletteColor(frame.red, frame.green, frame.blue);
    else if (ct || mr)
        BurnOverlays(dataset);

    Loaded = 1;
    LoadRequest = 0;
    // Taken last, because the palette conversion changes the format and the window, and a reset
    // must come back to the converted image.
    LoadedInfo = Info;
    LastError.clear();
    return 1;
}

// Converts the decoded samples into Pixels and fills Info to match. The frame's sample buffer is
// moved from, so the caller cannot use it afterwards. Pixels is assigned only after the format and
// size checks, so a false return never leaves a buffer that disagrees with Info.
bool _INSTANCE_PIXEL_DATA_::storeSamples(DecodedFrame &frame, FrameDecoder *dataset, bool vendorRange)
{
    const size_t n = size_t(frame.width) * size_t(frame.height) * size_t(frame.samplesPerPixel);
    Info.Width = frame.width;
    Info.Height = frame.height;

    double slope = 0.0, intercept = 0.0;
    const bool hasSlope = dataset->doubleValue(0x0028, 0x1053, slope);
    const bool hasIntercept = dataset->doubleValue(0x0028, 0x1052, intercept);
    // Info keeps 0 for a missing slope, while the local slope becomes 1 below, so Info still shows
    // that none was stored.
    Info.RescaleSlope = hasSlope ? float(slope) : 0.0f;
    Info.RescaleIntercept = hasIntercept ? float(intercept) : 0.0f;

    const bool grey = frame.samplesPerPixel == 1 && frame.photometric != QLatin1String("PALETTE COLOR");
    LookupTable modalityLut;
    if (grey && !vendorRange)
        modalityLut = dataset->modalityLut();
    // A slope of 0 would turn every sample into the same value, so it counts as no slope. Colour,
    // palette indices and the vendor's range are not rescaled at all.
    if (!hasSlope || slope == 0.0 || !grey || vendorRange)
        slope = 1.0;
    if (!hasIntercept || !grey || vendorRange)
        intercept = 0.0;
    const bool rescale = grey && !vendorRange && modalityLut.isEmpty() && (slope != 1.0 || intercept != 0.0);

    int bits = 0;
    bool outSigned = false;
    std::vector<uint8_t> samples;
    // The samples are the decoded ones, values unchanged: a range known for the frame holds.
    bool asDecoded = false;
    // A modality table takes the place of slope and intercept, and its output is unsigned with the
    // table's own depth. The samples are looked up as decoded, with their sign.
    if (grey && !modalityLut.isEmpty()) {
        bits = modalityLut.bits;
        samples = convertSamples(std::move(frame.samples), frame.bytesPerSample, frame.isSigned, containerBytes(bits),
                                 false, n, [&](double v) { return lookUp(modalityLut, v); });
    } else if (rescale || (grey && frame.isSigned)) {
        // The sample width follows the values present after the rescale, not every value the
        // stored bits could hold: signed 16-bit CT with intercept -1024 stays 16-bit.
        double storedMin = frame.minSample, storedMax = frame.maxSample;
        if (!frame.rangeKnown)
            platform::dicom::sampleRange(frame.samples, frame.bytesPerSample, frame.isSigned, storedMin, storedMax);
        // Only the two ends of the stored range need converting; a negative slope swaps them,
        // hence the minimum and maximum. Stored values 0 to 4095 with intercept -1024 give -1024
        // to 3071 and 16 bits. Values 0 to 65535 with the same intercept reach 64511, above 32767,
        // and need 32 bits.
        const double a = std::trunc(storedMin * slope + intercept);
        const double b = std::trunc(storedMax * slope + intercept);
        const double lo = std::min(a, b), hi = std::max(a, b);
        bits = lo >= -128 && hi <= 127 ? 8 : lo >= -32768 && hi <= 32767 ? 16 : 32;
        outSigned = true;
        // Slope 1 with a whole intercept takes the integer path, which includes signed samples
        // without any rescale, where the offset is 0. A slope of 2 or an intercept of -1024.5
        // needs the floating-point path, which cuts fractions toward zero. The limit is 2^30,
        // which the 32-bit sums of offsetSamples rely on.
        const bool wholeOffset = slope == 1.0 && intercept == std::trunc(intercept) && std::abs(intercept) < 1073741824.0;
        samples = wholeOffset
            ? offsetSamples(std::move(frame.samples), frame.bytesPerSample, frame.isSigned, containerBytes(bits), true,
                            n, int64_t(intercept))
            : convertSamples(std::move(frame.samples), frame.bytesPerSample, frame.isSigned, containerBytes(bits), true,
                             n, [&](double v) { return std::trunc(v * slope + intercept); });
    } else {
        // Unsigned grey without a rescale, colour and palette indices keep their values. The
        // buffer is simply taken over when its width already fits; 8 stored bits decoded into 2
        // bytes, for example, are narrowed to 1 byte each.
        bits = bufferBits(frame.bitsStored);
        if (containerBytes(bits) == frame.bytesPerSample) {
            samples = std::move(frame.samples);
            asDecoded = true;
        } else {
            samples = convertSamples(std::move(frame.samples), frame.bytesPerSample, false, containerBytes(bits), false,
                                     n, [](double v) { return v; });
        }
    }
    // 1 means unsigned samples and 0 signed ones. MapWindow picks its kernels by this, and
    // BurnOverlays its white value, so it must change together with the buffer.
    ToolkitRange = outSigned ? 0 : 1;
    WindowOffset = grey && !outSigned && bits == 8 ? 1 : 0;
    if (!Info.SetFormat(unsigned(bits), frame.samplesPerPixel))
        return fail(QStringLiteral("unusable sample format"));
    Info.SetPhotometric(frame.photometric);
    // In MONOCHROME1 the lowest value is shown white. The samples stay as they are, and MapWindow
    // uses the inverted kernels instead.
    Info.Invert = frame.photometric == QLatin1String("MONOCHROME1") ? 1 : 0;

    // First window: stored window, else the VOI LUT's input range, else the values' range.
    const double full = std::ldexp(1.0, bits) - 1.0;
    const StoredWindow stored = grey ? readStoredWindow(dataset) : StoredWindow();
    Info.StoredWindowCenter = stored.usable ? int(std::clamp(stored.center, double(INT_MIN), double(INT_MAX))) : 0;
    Info.StoredWindowWidth = int(std::min(stored.usable ? stored.width : full, double(INT_MAX)));
    LookupTable voi;
    if (grey && !vendorRange && !stored.usable)
        voi = dataset->voiLut();
    if (!grey) {
        Info.WindowLow = 0.0f;
        Info.WindowHigh = float(full);
    } else if (vendorRange) {
        // The range follows the stored bits, not the values present: 16 signed bits give -32768 to
        // 32767, and 12 unsigned bits give 0 to 4095.
        const double stored = std::ldexp(1.0, frame.bitsStored);
        Info.WindowLow = frame.isSigned ? float(-stored / 2) : 0.0f;
        Info.WindowHigh = frame.isSigned ? float(stored / 2 - 1) : float(stored - 1);
    } else if (stored.usable) {
        Info.WindowLow = 0.0f;
        Info.WindowHigh = 0.0f;
        Info.SetWindowWidth(Info.StoredWindowWidth);
        Info.SetWindowCenter(Info.StoredWindowCenter);
    } else if (!voi.isEmpty()) {
        // The window spans the inputs the table covers: a first value of 100 with 256 entries
        // gives 100 to 355.
        Info.WindowLow = float(voi.firstValue);
        Info.WindowHigh = float(double(voi.firstValue) + double(voi.entries.size()) - 1.0);
    } else {
        // The decoder's range holds only for samples that were not converted; otherwise the
        // finished buffer is measured. An image with a single value gets a window one step wide,
        // since low must stay below high.
        double lo = frame.minSample, hi = frame.maxSample;
        if (!asDecoded || !frame.rangeKnown)
            platform::dicom::sampleRange(samples, containerBytes(bits), outSigned, lo, hi);
        Info.WindowLow = float(lo);
        Info.WindowHigh = float(hi > lo ? hi : lo + 1.0);
    }
    if (!(Info.WindowLow < Info.WindowHigh))
        Info.WindowHigh = Info.WindowLow + 1.0f;

    // Rendering walks the buffer by the height and row bytes of Info, so a buffer of another size
    // would be read past its end.
    if (samples.size() != size_t(Info.GetImageBytes()))
        return fail(QStringLiteral("decoded frame has an unexpected size"));
    Pixels = std::move(samples);
    // The order matters: FreeHistogram also clears the pending mark, so it has to be set
    // afterwards.
    FreeHistogram();
    HistogramPending = 1;
    return true;
}

// Copies the image with its slots and histogram; Loaded, LoadRequest and the deferred-load marks
// keep their own values here. Info must be copied before CopyRowsIn, which sizes the buffer from
// it, and the histogram after it, because CopyRowsIn drops the histogram and marks it pending.
void _INSTANCE_PIXEL_DATA_::CopyFrom(const _INSTANCE_PIXEL_DATA_ &other)
{
    if (&other == this)
        return;
    FilePath = other.FilePath;
    StudyInstanceUid = other.StudyInstanceUid;
    SeriesInstanceUid = other.SeriesInstanceUid;
    SopInstanceUid = other.SopInstanceUid;
    FrameIndex = other.FrameIndex;
    MultiFrame = other.MultiFrame;
    FreePixels();
    for (int i = 0; i < 4; ++i)
        FreeSlot(i);
    Info = other.Info;
    LoadedInfo = other.LoadedInfo;
    if (!other.Pixels.empty())
        CopyRowsIn(other.Pixels.data(), nullptr, other.Info.RowBytes);
    for (int i = 0; i < 4; ++i)
        if (!other.SlotPixels[size_t(i)].empty())
            SlotPixels[size_t(i)] = other.SlotPixels[size_t(i)];
    Histogram = other.Histogram;
    HistogramSize = other.HistogramSize;
    HistogramPending = other.HistogramPending;
    UseCount = 0;
    ToolkitRange = other.ToolkitRange;
    WindowOffset = other.WindowOffset;
}

int _INSTANCE_PIXEL_DATA_::RenderFrame(int slot, void *destination, const _IMAGE_PIXEL_INFO_ &destinationInfo,
                                       float low, float high)
{
    return RenderFrameRows(slot, destination, destinationInfo, low, high, 0, Info.Height);
}

// Renders the rows from first up to first + count, so an image can be mapped in separate strips.
// The destination always points to the start of the whole image, not to the strip.
int _INSTANCE_PIXEL_DATA_::RenderFrameRows(int slot, void *destination, const _IMAGE_PIXEL_INFO_ &destinationInfo,
                                           float low, float high, int first, int count)
{
    if (Pixels.empty() || !Info.IsValid() || !destination || !destinationInfo.IsValid())
        return 0;
    // Subtracting instead of adding first and count avoids an integer overflow. With 512 rows,
    // first 500 and count 12 are accepted, and count 13 is refused because 500 is above 499.
    if (first < 0 || count <= 0 || first > Info.Height - count || Info.Height != destinationInfo.Height)
        return 0;
    const uint8_t *source = Pixels.data();
    // A filled slot replaces the image as the source. A slot number out of range, such as -1, or
    // an empty slot falls back to Pixels.
    if (slot >= 0 && slot < 4 && !SlotPixels[size_t(slot)].empty())
        source = SlotPixels[size_t(slot)].data();
    const float lo = std::trunc(low + 0.5f);
    const float hi = std::trunc(high + 0.5f);
    if (first == 0 && count == Info.Height)
        return MapWindow(source, Info, destination, destinationInfo, lo, hi) ? 1 : 0;
    // The rows as an image of their own: each row is mapped alone, by its own samples.
    _IMAGE_PIXEL_INFO_ from = Info;
    _IMAGE_PIXEL_INFO_ to = destinationInfo;
    from.Height = to.Height = count;
    return MapWindow(source + size_t(first) * size_t(Info.RowBytes), from,
                     static_cast<uint8_t *>(destination) + size_t(first) * size_t(destinationInfo.RowBytes), to, lo, hi)
        ? 1
        : 0;
}

int _INSTANCE_PIXEL_DATA_::RenderFrameWithWindow(int slot, void *destination,
                                                 const _IMAGE_PIXEL_INFO_ &destinationInfo, int useLoadedWindow)
{
    const _IMAGE_PIXEL_INFO_ &window = useLoadedWindow ? LoadedInfo : Info;
    return RenderFrame(slot, destination, destinationInfo, window.WindowLow, window.WindowHigh);
}

// Picks the one kernel that fits the sample sizes, sign and inversion, and returns 0 when there is
// none. Source and destination must have the same size, as nothing is scaled here.
int _INSTANCE_PIXEL_DATA_::MapWindow(const void *source, const _IMAGE_PIXEL_INFO_ &s, void *destination,
                                     const _IMAGE_PIXEL_INFO_ &d, float low, float high) const
{
    if (!s.IsValid() || !d.IsValid() || s.Width != d.Width || s.Height != d.Height)
        return 0;
    if (!(low < high))
        low = high - 1.0f;
    using Kernel = int (*)(const void *, void *, int, int, int, int, int, int, float, float);
    Kernel kernel = nullptr;
    const bool inverted = s.Invert != 0;
    const bool isSigned = ToolkitRange == 0;
    // Source bytes are the tens and destination bytes the units: 16-bit samples shown on an 8-bit
    // display give 21.
    const int key = s.BytesPerSample * 10 + d.BytesPerSample;
    // Three-sample colour is mapped only when it is unsigned and goes to 1-byte samples. The
    // kernels know nothing of pixels: a row of 512 RGB pixels is passed as 1536 samples.
    if (s.SamplesPerPixel == 1 || (s.SamplesPerPixel == 3 && !isSigned && d.BytesPerSample == 1)) {
        switch (key) {
        case 11:
            kernel = isSigned ? (inverted ? WindowS8ToU8Inverted : WindowS8ToU8)
                              : (inverted ? WindowU8ToU8Inverted : WindowU8ToU8);
            break;
        case 21:
            kernel = isSigned ? (inverted ? WindowS16ToU8Inverted : WindowS16ToU8)
                              : (inverted ? WindowU16ToU8Inverted : WindowU16ToU8);
            break;
        case 22:
            kernel = isSigned ? (inverted ? WindowS16ToU16Inverted : WindowS16ToU16)
                              : (inverted ? WindowU16ToU16Inverted : WindowU16ToU16);
            break;
        case 41:
            kernel = isSigned ? (inverted ? WindowS32ToU8Inverted : WindowS32ToU8)
                              : (inverted ? WindowU32ToU8Inverted : WindowU32ToU8);
            break;
        default:
            break;
        }
    }
    if (!kernel)
        return 0;
    return kernel(source, destination, int(s.BitsPerSample), int(d.BitsPerSample), int(s.RowBytes), int(d.RowBytes),
                  s.Width * s.SamplesPerPixel, s.Height, low, high);
}

int _INSTANCE_PIXEL_DATA_::SetRotationAngle(float angle)
{
    Info.RotationAngle = angle;
    return 1;
}

// Runs one kernel on the given buffer and then on each filled slot, so the copies keep the same
// orientation as the image. Flag 0 mirrors left-right or turns left, and 1 mirrors top-bottom or
// turns right. If the first buffer fails, no slot is touched; a failing slot makes the result 0,
// but the others are still done. Info is left to the caller.
int _INSTANCE_PIXEL_DATA_::forEachBuffer(uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info, Kernel kernel, int flag)
{
    if (!buffer)
        return 0;
    const int pixelBytes = int(info.BytesPerPixel);
    auto run = [&](uint8_t *b) {
        return kernel == Kernel::Mirror ? MirrorRowsAny(b, info.Width, info.Height, pixelBytes, flag)
                                        : TurnQuarterAny(b, info.Width, info.Height, pixelBytes, flag);
    };
    if (!run(buffer))
        return 0;
    int ok = 1;
    for (auto &slot : SlotPixels)
        if (!slot.empty() && slot.data() != buffer && !run(slot.data()))
            ok = 0;
    return ok;
}

int _INSTANCE_PIXEL_DATA_::FlipHorizontal(uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info)
{
    return forEachBuffer(buffer, info, Kernel::Mirror, 0);
}

int _INSTANCE_PIXEL_DATA_::FlipVertical(uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info)
{
    return forEachBuffer(buffer, info, Kernel::Mirror, 1);
}

int _INSTANCE_PIXEL_DATA_::RotateLeft(uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info)
{
    return forEachBuffer(buffer, info, Kernel::Turn, 0);
}

int _INSTANCE_PIXEL_DATA_::RotateRight(uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info)
{
    return forEachBuffer(buffer, info, Kernel::Turn, 1);
}

int _INSTANCE_PIXEL_DATA_::ApplyOrientation(unsigned int op)
{
    if (Pixels.empty())
        return 0;
    // The kernels need the size from before the operation, so they work from a copy, and Info
    // changes only after they succeeded.
    const _IMAGE_PIXEL_INFO_ info = Info;
    int ok = 0;
    switch (op) {
    case kOpMirrorLeftRight: ok = FlipHorizontal(Pixels.data(), info); break;
    case kOpMirrorTopBottom: ok = FlipVertical(Pixels.data(), info); break;
    case kOpTurnRight: ok = RotateRight(Pixels.data(), info); break;
    case kOpTurnLeft: ok = RotateLeft(Pixels.data(), info); break;
    default: return 0;
    }
    if (!ok)
        return 0;
    Info.ApplyTransform(op);
    return 1;
}

// Undoes the current orientation step by step on the pixels and then takes back LoadedInfo as a
// whole, so changes to the window and the rotation angle are lost too. A failed step returns 0 and
// keeps Info at the steps done so far.
int _INSTANCE_PIXEL_DATA_::ResetOrientation()
{
    if (Pixels.empty())
        return 0;
    auto step = [this](unsigned int op) {
        // Read again for each step, because the step before may have been a quarter turn.
        const _IMAGE_PIXEL_INFO_ info = Info;
        int ok = 0;
        switch (op) {
        case kOpMirrorLeftRight: ok = FlipHorizontal(Pixels.data(), info); break;
        case kOpMirrorTopBottom: ok = FlipVertical(Pixels.data(), info); break;
        case kOpTurnRight: ok = RotateRight(Pixels.data(), info); break;
        default: ok = RotateLeft(Pixels.data(), info); break;
        }
        if (ok)
            Info.ApplyTransform(op);
        return ok;
    };
    // Indexed by OrientationState, each entry listing the operations that lead back to the loaded
    // image, in order. States 0 and 1 need none; state 5 is undone by a left turn and state 8 by a
    // right turn. The order counts in the mixed entries, since a mirror and a turn do not commute.
    static const std::vector<unsigned int> kUndo[9] = {
        {}, {}, {kOpMirrorLeftRight}, {kOpMirrorTopBottom}, {kOpMirrorTopBottom, kOpMirrorLeftRight},
        {kOpTurnLeft}, {kOpMirrorTopBottom, kOpTurnLeft}, {kOpMirrorLeftRight, kOpTurnLeft}, {kOpTurnRight},
    };
    if (Info.OrientationState >= 1 && Info.OrientationState <= 8)
        for (unsigned int op : kUndo[Info.OrientationState])
            if (!step(op))
                return 0;
    Info = LoadedInfo;
    return 1;
}

int _INSTANCE_PIXEL_DATA_::HasSlot(int i) const
{
    return i >= 0 && i < 4 && !SlotPixels[size_t(i)].empty();
}

uint8_t *_INSTANCE_PIXEL_DATA_::GetSlot(int i)
{
    return HasSlot(i) ? SlotPixels[size_t(i)].data() : nullptr;
}

// Stores a copy of the current pixels in a free slot. A slot in use is refused rather than
// overwritten, so it has to be released with FreeSlot first.
int _INSTANCE_PIXEL_DATA_::AllocSlot(int i)
{
    if (i < 0 || i >= 4 || HasSlot(i) || Pixels.empty())
        return 0;
    SlotPixels[size_t(i)] = Pixels;
    return 1;
}

int _INSTANCE_PIXEL_DATA_::FreeSlot(int i)
{
    // Swapping with an empty vector gives the memory back at once; clear would keep it reserved.
    if (i >= 0 && i < 4)
        std::vector<uint8_t>().swap(SlotPixels[size_t(i)]);
    return i;
}

std::vector<uint8_t> _INSTANCE_PIXEL_DATA_::AllocImageBuffer(const _IMAGE_PIXEL_INFO_ &info) const
{
    if (!info.IsValid())
        return {};
    // Rows are packed without padding, and the bits are rounded up to whole bytes: 512 x 512 grey
    // pixels of 12 bits take 524288 bytes. Invalid info gives an empty vector, which callers test
    // for.
    const size_t bytes = size_t((info.BitsPerSample + 7) / 8) * size_t(info.SamplesPerPixel) * size_t(info.Width)
                         * size_t(info.Height);
    return std::vector<uint8_t>(bytes, 0);
}

int _INSTANCE_PIXEL_DATA_::FreePixels()
{
    std::vector<uint8_t>().swap(Pixels);
    return 1;
}

int _INSTANCE_PIXEL_DATA_::BuildHistogram(const uint8_t *buffer, const _IMAGE_PIXEL_INFO_ &info)
{
    if (!buffer || !info.IsValid() || !info.IsGrayscale() || Pixels.empty())
        return 0;
    FreeHistogram();
    HistogramSize = 1 << info.BitsPerSample;
    Histogram.assign(size_t(HistogramSize), 0);
    // The mask keeps signed samples inside the table: at 16 bits, -1 is counted in bin 65535, so
    // negative values fill the upper half.
    const unsigned mask = unsigned(HistogramSize - 1);
    const size_t n = size_t(info.Width) * size_t(info.Height);
    if (info.BytesPerSample == 1) {
        for (size_t i = 0; i < n; ++i)
            ++Histogram[buffer[i] & mask];
    } else {
        const auto *p = reinterpret_cast<const uint16_t *>(buffer);
        for (size_t i = 0; i < n; ++i)
            ++Histogram[p[i] & mask];
    }
    const uint32_t m = *std::max_element(Histogram.begin(), Histogram.end());
    // Without any count there is no peak to divide by.
    if (m == 0)
        return 1;
    // Counts are put on a square-root scale that leaves the peak as it is, so small bins stay
    // visible: with a peak of 10000, a count of 100 becomes about 1000. The limit to the peak
    // guards against float rounding above it.
    for (auto &c : Histogram)
        c = std::min(m, uint32_t(float(m) * PowF(float(c) / float(m), 0.5f)));
    return 1;
}

void _INSTANCE_PIXEL_DATA_::FreeHistogram()
{
    std::vector<uint32_t>().swap(Histogram);
    HistogramSize = 0;
    HistogramPending = 0;
}

// Builds a pending histogram on first use. The mark is cleared even when building was refused, as
// for a colour image, so the attempt is not repeated on each call; the result is then empty. The
// reference is to the member and changes with it.
const std::vector<uint32_t> &_INSTANCE_PIXEL_DATA_::EnsureHistogram()
{
    if (HistogramPending && !Pixels.empty())
        BuildHistogram(Pixels.data(), Info);
    HistogramPending = 0;
    return Histogram;
}

// Replaces Pixels with rows from outside; Info must already describe them. Only the row bytes of
// Info are taken from each source row, so a stride of 516 for 513-byte rows skips 3 padding bytes.
// The stride must not be smaller than a row.
int _INSTANCE_PIXEL_DATA_::CopyRowsIn(const uint8_t *source, const uint32_t *table, unsigned int sourceStride)
{
    if (!source)
        return 0;
    FreePixels();
    Pixels = AllocImageBuffer(Info);
    if (Pixels.empty())
        return 0;
    const size_t rowBytes = Info.RowBytes;
    for (int r = 0; r < Info.Height; ++r)
        std::memcpy(Pixels.data() + size_t(r) * rowBytes, source + size_t(r) * sourceStride, rowBytes);
    // The histogram is of the samples before the table: made now only when a table follows.
    FreeHistogram();
    if (table)
        BuildHistogram(Pixels.data(), Info);
    else
        HistogramPending = 1;
    // If the table cannot be applied, the pixels are dropped, so no unmapped image is mistaken for
    // a mapped one.
    if (table && !ApplyLut(Pixels.data(), table)) {
        FreePixels();
        return 0;
    }
    return 1;
}

// Changes the buffer in place, with the kernel chosen by the bytes per pixel of Info, so the
// buffer must have that format. Slots and histogram are not touched.
int _INSTANCE_PIXEL_DATA_::ApplyLut(uint8_t *buffer, const uint32_t *table)
{
    if (!buffer || !table)
        return 0;
    const int bits = int(Info.BitsPerSample);
    if (Info.SamplesPerPixel == 1) {
        switch (Info.BytesPerPixel) {
        case 1: return ApplyPaletteToGray8(buffer, table, Info.Width, Info.Height, bits);
        case 2: return ApplyPaletteToGray16(buffer, table, Info.Width, Info.Height, bits);
        case 4: return ApplyPaletteToGray32(buffer, table, Info.Width, Info.Height, bits);
        default: return 0;
        }
    }
    if (Info.SamplesPerPixel == 3 && Info.BytesPerPixel == 3)
        return ApplyPaletteChannels24(buffer, table, Info.Width, Info.Height, bits);
    return 0;
}

// Replaces palette indices by 8-bit RGB. The new buffer is filled completely before it takes the
// place of Pixels, because the indices are read from there. Info, window and sign then change with
// it, and the histogram is dropped without a pending mark, since colour images get none.
int _INSTANCE_PIXEL_DATA_::ConvertPaletteColor(const LookupTable &red, const LookupTable &green,
                                               const LookupTable &blue)
{
    if (Pixels.empty() || Info.SamplesPerPixel != 1 || red.isEmpty() || green.isEmpty() || blue.isEmpty())
        return 0;
    _IMAGE_PIXEL_INFO_ rgb = Info;
    rgb.SetFormat(8, 3);
    std::vector<uint8_t> out = AllocImageBuffer(rgb);
    if (out.empty())
        return 0;
    const size_t n = size_t(Info.Width) * size_t(Info.Height);
    auto component = [](const LookupTable &lut, double index) {
        const unsigned v = unsigned(lookUp(lut, index));
        // Entries of more than 8 bits keep their top 8: in a 16-bit table, 65280 becomes 255.
        return uint8_t(lut.bits > 8 ? v >> (lut.bits - 8) : v);
    };
    withSampleType(Info.BytesPerSample, false, [&](auto type) {
        using T = decltype(type);
        const T *p = reinterpret_cast<const T *>(Pixels.data());
        for (size_t i = 0; i < n; ++i) {
            out[i * 3 + 0] = component(red, p[i]);
            out[i * 3 + 1] = component(green, p[i]);
            out[i * 3 + 2] = component(blue, p[i]);
        }
    });
    Pixels = std::move(out);
    Info = rgb;
    Info.WindowLow = 0.0f;
    Info.WindowHigh = 255.0f;
    Info.StoredWindowCenter = 0;
    Info.StoredWindowWidth = 255;
    FreeHistogram();
    ToolkitRange = 1;
    return 1;
}

// Writes the overlay planes of this frame into the samples themselves. Returns 0 when there is
// nothing to burn as well as on failure, and planes burnt before a failing one stay in the image.
int _INSTANCE_PIXEL_DATA_::BurnOverlays(FrameDecoder *dataset)
{
    if (!dataset || Pixels.empty() || Info.SamplesPerPixel != 1 || Info.BytesPerSample > 2)
        return 0;
    const std::vector<platform::dicom::OverlayPlane> planes = dataset->overlays(FrameIndex);
    if (planes.empty())
        return 0;
    // The histogram is of the image's own samples, without the overlays.
    EnsureHistogram();
    // The top of the sample range, so that overlays show white through any window.
    const int bits = int(Info.BitsPerSample);
    // Signed 16-bit samples give 32767 and unsigned 12-bit samples 4095. Samples wider than 2
    // bytes were turned away above, so the shifts stay well inside 32 bits.
    const unsigned value = ToolkitRange == 0 ? (1u << (bits - 1)) - 1u : (1u << bits) - 1u;
    for (const auto &plane : planes) {
        // A plane taller than the image is cut at its last row, so that nothing is written past
        // the buffer.
        const int rows = std::min(plane.rows, Info.Height);
        int ok = 0;
        if (Info.BytesPerSample == 1)
            ok = BurnOverlay8(plane.bits.data(), Pixels.data(), 1, plane.bytesPerLine, rows, Info.Width, value);
        else if (Info.BytesPerSample == 2)
            ok = BurnOverlay16(plane.bits.data(), Pixels.data(), 1, plane.bytesPerLine, rows, Info.Width, value);
        if (!ok)
            return 0;
    }
    return 1;
}
