/*
 * Turns one frame of a data set's Pixel Data into plain samples: pixel by pixel, in local byte
 * order, stored bits at bit 0, three-sample colour as RGB. decode() reads the attributes, has the
 * sizes checked before a buffer is made, fetches the bytes directly or through a codec, and then
 * reorders, normalises and converts them, each step relying on the layout left by the one before.
 * FrameDecoder::checkFrame() stops after the size checks. Lookup tables, overlays and single
 * values are read from the same data set apart from this path.
 */
#include "platform/dicom/frame_decoder.h"

// std
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
// DCMTK
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcxfer.h>
// Qt
// Local
#include "platform/dicom/codec_registration.h"
#include "platform/dicom/dcmtk_guard.h"
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/j2k_decoder.h"
#include "platform/dicom/sequence_nesting.h"
#include "platform/regular_file.h"

namespace platform::dicom {

namespace {

// Shared by all decoders of the process. It counts attempts, failed ones too, but not first frames
// taken ready-made. Relaxed order is enough, as no other data depends on the number.
std::atomic<std::uint64_t> g_decodedFrames {0};

// What readAttributes() leaves after filling gaps and mending contradictions: bitsStored is 1 to
// bitsAllocated, highBit lies inside the container and leaves room for bitsStored, frames is at
// least 1. The later steps rely on this without testing again.
struct PixelAttributes
{
    Uint16 rows = 0;
    Uint16 columns = 0;
    Uint16 samplesPerPixel = 1;
    Uint16 bitsAllocated = 0;
    Uint16 bitsStored = 0;
    Uint16 highBit = 0;
    Uint16 pixelRepresentation = 0;
    Uint16 planarConfiguration = 0;
    Sint32 frames = 1;
    OFString photometric;
};

QString trimmed(const OFString &s)
{
    return QString::fromLatin1(s.c_str()).trimmed();
}

// Sample s of pixel i lies at s * pixels + i and goes to i * samples + s. With 4 pixels, the green
// of pixel 1 moves from index 5 to index 4. T is the container of one sample, so its bytes stay
// together.
template <typename T>
void deinterleavePlanes(std::vector<uint8_t> &bytes, size_t pixels, int samples)
{
    // Colour-by-plane (R...R G...G B...B) to colour-by-pixel.
    std::vector<uint8_t> out(bytes.size());
    const T *src = reinterpret_cast<const T *>(bytes.data());
    T *dst = reinterpret_cast<T *>(out.data());
    for (int s = 0; s < samples; ++s)
        for (size_t i = 0; i < pixels; ++i)
            dst[i * samples + s] = src[size_t(s) * pixels + i];
    bytes.swap(out);
}

// YBR_FULL_422 and YBR_PARTIAL_422 in native encoding: Y1 Y2 Cb Cr for every pair of pixels.
template <typename T>
void upsample422(std::vector<uint8_t> &bytes, size_t rows, size_t columns)
{
    std::vector<uint8_t> out(rows * columns * 3 * sizeof(T));
    const T *src = reinterpret_cast<const T *>(bytes.data());
    T *dst = reinterpret_cast<T *>(out.data());
    for (size_t r = 0; r < rows; ++r) {
        // Four samples in, six out: 100 110 128 120 becomes 100 128 120 and 110 128 120. Each step
        // writes the pixel after c as well, so columns must be even; checkFrame() refuses odd
        // widths before this is reached.
        for (size_t c = 0; c < columns; c += 2) {
            const T y1 = src[0], y2 = src[1], cb = src[2], cr = src[3];
            src += 4;
            T *p = dst + (r * columns + c) * 3;
            p[0] = y1; p[1] = cb; p[2] = cr;
            p[3] = y2; p[4] = cb; p[5] = cr;
        }
    }
    bytes.swap(out);
}

// Converts in place and expects samples already normalised, with the stored bits at bit 0;
// otherwise the scale worked out from bits would not fit the values.
template <typename T>
void ybrToRgb(std::vector<uint8_t> &bytes, size_t pixels, int bits, bool partial)
{
    T *p = reinterpret_cast<T *>(bytes.data());
    // For 8 bits these are 255, 128 and 1; for 12 bits 4095, 2048 and 16.
    const double maxValue = std::ldexp(1.0, bits) - 1.0;
    const double half = std::ldexp(1.0, bits - 1);
    const double unit = std::ldexp(1.0, bits - 8); // 1 on an 8-bit scale
    for (size_t i = 0; i < pixels; ++i, p += 3) {
        double y = p[0], cb = p[1] - half, cr = p[2] - half;
        double r, g, b;
        if (partial) {
            // Stretches the luma range 16..235 of the 8-bit scale to 0..255: 16 gives 0, and 235
            // gives 219 * 255 / 219 = 255.
            y = (y - 16.0 * unit) * 255.0 / 219.0;
            // Coefficients of ITU-R BT.601 for studio-range components.
            r = y + 1.402 * cr * 255.0 / 224.0;
            g = y - (0.344136 * cb + 0.714136 * cr) * 255.0 / 224.0;
            b = y + 1.772 * cb * 255.0 / 224.0;
        } else {
            r = y + 1.402 * cr;
            g = y - 0.344136 * cb - 0.714136 * cr;
            b = y + 1.772 * cb;
        }
        // Rounds to the nearest value and then clamps, because many YBR triples lie outside RGB.
        // Full-range y 255 with cr 127 gives a red of about 433, which the cast to T could not
        // hold.
        p[0] = T(std::clamp(std::floor(r + 0.5), 0.0, maxValue));
        p[1] = T(std::clamp(std::floor(g + 0.5), 0.0, maxValue));
        p[2] = T(std::clamp(std::floor(b + 0.5), 0.0, maxValue));
    }
}

// One pass of normaliseSamples over n samples, keeping their smallest and largest value.
// Blocks of a fixed length, each sample with a running range of its own lane: loops of a
// known length without branches are what the compiler turns into vector code (three to
// four times faster on a large frame).
template <typename U, bool Signed>
[[gnu::noinline]] void normaliseRun(U *__restrict p, size_t n, int shift, U mask, U signBit, double &minValue, double &maxValue)
{
    using V = std::conditional_t<Signed, std::make_signed_t<U>, U>;
    // Moves the sample down, drops the bits above it and extends the sign. For 12 bits with high
    // bit 15, 0xFFF0 becomes 0x0FFF after shift and mask; (0x0FFF ^ 0x0800) - 0x0800 is then
    // 0xFFFF, the value -1. The mask also clears foreign bits stored above the high bit.
    const auto normal = [=](U stored) {
        U v = U(stored >> shift) & mask;
        if constexpr (Signed)
            v = U((v ^ signBit) - signBit); // sign extension
        return v;
    };
    constexpr size_t kBlock = 64;
    V lo[kBlock], hi[kBlock];
    // Start values that any sample replaces: the largest possible for the minimum, the lowest
    // possible for the maximum.
    std::fill(lo, lo + kBlock, std::numeric_limits<V>::max());
    std::fill(hi, hi + kBlock, std::numeric_limits<V>::lowest());
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        U *block = p + i;
        for (size_t k = 0; k < kBlock; ++k) {
            const U v = normal(block[k]);
            block[k] = v;
            lo[k] = V(v) < lo[k] ? V(v) : lo[k];
            hi[k] = V(v) > hi[k] ? V(v) : hi[k];
        }
    }
    // With fewer than 64 samples the lanes still hold their start values here, and the loop over
    // the rest brings in the real range.
    V low = *std::min_element(lo, lo + kBlock);
    V high = *std::max_element(hi, hi + kBlock);
    for (; i < n; ++i) {
        const U v = normal(p[i]);
        p[i] = v;
        low = V(v) < low ? V(v) : low;
        high = V(v) > high ? V(v) : high;
    }
    // Without samples the start values would come out as a reversed range, so both ends are set to
    // 0.
    minValue = n ? double(low) : 0.0;
    maxValue = n ? double(high) : 0.0;
}

// Moves the stored bits down to bit 0 and sign-extends them to the whole container. A grey
// frame's range comes out of the same pass (frame.rangeKnown); when the samples already stand
// as stored there is no pass and no range.
template <typename U>
void normaliseSamples(DecodedFrame &frame, int highBit)
{
    std::vector<uint8_t> &bytes = frame.samples;
    const int bitsStored = frame.bitsStored;
    U *p = reinterpret_cast<U *>(bytes.data());
    const size_t n = bytes.size() / sizeof(U);
    // High bit 15 with 12 stored bits gives a shift of 4, high bit 11 gives 0. It cannot be
    // negative after readAttributes().
    const int shift = highBit + 1 - bitsStored;
    const int width = int(sizeof(U) * 8);
    // The samples fill their container, so there is nothing to move, mask or extend. With 12 of 16
    // bits the pass is needed even without a shift, for the sign and the bits above.
    if (shift == 0 && bitsStored == width)
        return;
    // 12 stored bits give 0x0FFF. The full width has a case of its own, since shifting a 32-bit
    // value by 32 is undefined.
    const U mask = bitsStored >= width ? U(~U(0)) : U((U(1) << bitsStored) - 1);
    const U signBit = U(U(1) << (bitsStored - 1));
    double lo = 0.0, hi = 0.0;
    if (frame.isSigned)
        normaliseRun<U, true>(p, n, shift, mask, signBit, lo, hi);
    else
        normaliseRun<U, false>(p, n, shift, mask, signBit, lo, hi);
    // Three-sample frames keep no range: it would mix the components, and ybrToRgb() may still
    // change the values.
    if (frame.samplesPerPixel == 1) {
        frame.rangeKnown = true;
        frame.minSample = lo;
        frame.maxSample = hi;
    }
}

// Blocks of a fixed length for the vector units, as in normaliseRun.
template <typename T>
[[gnu::noinline]] void rangeOf(const std::vector<uint8_t> &bytes, double &minValue, double &maxValue)
{
    const T *__restrict p = reinterpret_cast<const T *>(bytes.data());
    const size_t n = bytes.size() / sizeof(T);
    constexpr size_t kBlock = 64;
    T lo[kBlock], hi[kBlock];
    std::fill(lo, lo + kBlock, std::numeric_limits<T>::max());
    std::fill(hi, hi + kBlock, std::numeric_limits<T>::lowest());
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const T *block = p + i;
        for (size_t k = 0; k < kBlock; ++k) {
            lo[k] = block[k] < lo[k] ? block[k] : lo[k];
            hi[k] = block[k] > hi[k] ? block[k] : hi[k];
        }
    }
    T low = *std::min_element(lo, lo + kBlock);
    T high = *std::max_element(hi, hi + kBlock);
    for (; i < n; ++i) {
        low = p[i] < low ? p[i] : low;
        high = p[i] > high ? p[i] : high;
    }
    minValue = n ? double(low) : 0.0;
    maxValue = n ? double(high) : 0.0;
}

// Reads a table from its descriptor (number of entries, first value mapped, bits) and its data. On
// false, lut may already hold parts of the descriptor, so the caller has to discard it.
bool readLut(DcmItem *item, const DcmTagKey &descriptorKey, const DcmTagKey &dataKey, LookupTable &lut)
{
    DcmElement *descriptor = nullptr;
    if (item->findAndGetElement(descriptorKey, descriptor, OFFalse).bad() || !descriptor)
        return false;
    // The descriptor is US or SS (a signed first value for signed pixels).
    int values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        Uint16 u = 0;
        Sint16 s = 0;
        if (descriptor->getVR() == EVR_SS && descriptor->getSint16(s, i).good())
            values[i] = s;
        else if (descriptor->getUint16(u, i).good())
            values[i] = u;
        else
            return false;
    }
    // A 16-bit count cannot express 65536, so 0 stands for it. The cast undoes the sign of an SS
    // descriptor: 32768 entries are read as -32768 and come back as 32768.
    const size_t entries = values[0] == 0 ? 65536 : size_t(Uint16(values[0]));
    int bits = values[2];
    DcmElement *dataElement = nullptr;
    Uint16 *data = nullptr;
    if (item->findAndGetElement(dataKey, dataElement, OFFalse).bad() || !dataElement
        || dataElement->getUint16Array(data).bad() || !data)
        return false;
    const size_t words = dataElement->getLength() / 2;
    // An unusual width such as 12 is taken as 16, so the data must then hold one word for each
    // entry.
    if (bits != 8 && bits != 16)
        bits = 16;
    lut.firstValue = values[1];
    lut.bits = bits;
    lut.entries.assign(entries, 0);
    // 256 entries in 512 bytes stand one to a word. In 256 bytes, with 8 bits declared, they are
    // packed, and entry 5 is the high byte of word 2. Fewer words than either form needs make the
    // table unusable.
    if (words >= entries) {
        std::copy(data, data + entries, lut.entries.begin());
    } else if (bits == 8 && words * 2 >= entries) {
        // Two 8-bit entries packed in each 16-bit word, low byte first.
        for (size_t i = 0; i < entries; ++i)
            lut.entries[i] = (data[i / 2] >> ((i % 2) * 8)) & 0xFF;
    } else {
        lut.entries.clear();
        return false;
    }
    return true;
}

// Takes the first item of the sequence. An empty table is returned when the sequence is missing or
// its table cannot be read, so callers test the entries.
LookupTable sequenceLut(DcmItem *dataset, const DcmTagKey &sequenceKey)
{
    LookupTable lut;
    DcmItem *item = nullptr;
    if (!dataset || dataset->findAndGetSequenceItem(sequenceKey, item, 0).bad() || !item)
        return lut;
    if (!readLut(item, DCM_LUTDescriptor, DCM_LUTData, lut))
        lut = LookupTable();
    return lut;
}

// The fragment (index into the pixel sequence, after the offset table) that starts a frame:
// one fragment per frame when the counts agree, else the frame-th fragment that starts a
// code stream. 0 when there is none.
unsigned long firstFragmentOfFrame(DcmPixelSequence *sequence, int frame, int frames,
                                   bool (*startsCodeStream)(const Uint8 *, Uint32))
{
    // Item 0 of a pixel sequence is the offset table, so the fragments are numbered from 1 and
    // there is one fewer than card() says. This also leaves 0 free to mean none.
    const unsigned long fragments = sequence->card() > 0 ? sequence->card() - 1 : 0;
    if (fragments == 0)
        return 0;
    // A single frame may be spread over several fragments, but it begins in the first.
    if (frames == 1)
        return 1;
    if (fragments == static_cast<unsigned long>(frames))
        return static_cast<unsigned long>(frame) + 1;
    // Counts the fragments that start a code stream. If fragments 1 and 4 of five do so, frame 0
    // starts at 1 and frame 1 at 4; those between continue the frame before them.
    int seen = -1;
    for (unsigned long i = 1; i <= fragments; ++i) {
        DcmPixelItem *item = nullptr;
        Uint8 *bytes = nullptr;
        if (sequence->getItem(item, i).bad() || !item || item->getLength() == 0 || item->getUint8Array(bytes).bad()
            || !bytes)
            continue;
        if (startsCodeStream(bytes, item->getLength()) && ++seen == frame)
            return i;
    }
    return 0;
}

// FF D8 is the start-of-image marker that opens a JPEG or JPEG-LS stream.
bool startsJpeg(const Uint8 *bytes, Uint32 length)
{
    return length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

bool startsJ2k(const Uint8 *bytes, Uint32 length)
{
    return startsJ2kCodeStream(bytes, length);
}

struct CodeStreamHeader {
    int rows = 0;
    int columns = 0;
    int components = 0;
};

// The frame header (SOF0..SOF15, or SOF55 of JPEG-LS) of a JPEG code stream; false when the
// bytes hold none before the first scan.
bool readJpegFrameHeader(const Uint8 *data, size_t length, CodeStreamHeader &header)
{
    if (!startsJpeg(data, Uint32(std::min<size_t>(length, 0xFFFFFFFFu))))
        return false;
    // Goes from marker to marker behind the start-of-image marker. Each turn of the loop needs 4
    // bytes, a marker and a segment length.
    size_t pos = 2;
    while (pos + 4 <= length) {
        if (data[pos] != 0xFF)
            return false;
        const Uint8 marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a segment
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // a scan or the end before any frame header
            return false;
        // The length counts its own two bytes, so less than 2 is damage. A segment of 16 with its
        // marker at 2 puts the next marker at 2 + 2 + 16 = 20.
        const size_t segment = (size_t(data[pos + 2]) << 8) | data[pos + 3];
        if (segment < 2)
            return false;
        // C4, C8 and CC lie within the range of frame headers but are other segments: Huffman
        // tables, a reserved code and arithmetic coding conditions. F7 is the frame header of
        // JPEG-LS.
        const bool frameHeader
            = (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            || marker == 0xF7;
        if (frameHeader) {
            // The fields read below end 8 bytes after the marker: length 2, precision 1, rows 2,
            // columns 2, components 1.
            if (segment < 8 || pos + 2 + segment > length)
                return false;
            const Uint8 *p = data + pos + 4;
            header.rows = (int(p[1]) << 8) | p[2];
            header.columns = (int(p[3]) << 8) | p[4];
            header.components = p[5];
            return true;
        }
        pos += 2 + segment;
    }
    return false;
}

QString syntaxName(E_TransferSyntax xfer)
{
    const char *name = DcmXfer(xfer).getXferName();
    return QString::fromLatin1(name && *name ? name : "unknown transfer syntax");
}

// The syntaxes whose code streams readJpegFrameHeader() can inspect. One that is neither listed
// here nor RLE nor JPEG 2000 passes checkCompressedFrame() without a look at its fragments.
bool isJpegFamily(E_TransferSyntax xfer)
{
    switch (xfer) {
    case EXS_JPEGProcess1:
    case EXS_JPEGProcess2_4:
    case EXS_JPEGProcess14:
    case EXS_JPEGProcess14SV1:
    case EXS_JPEGLSLossless:
    case EXS_JPEGLSLossy:
        return true;
    default:
        return false;
    }
}

// What a compressed frame says about itself, checked before any buffer is sized from the
// data set: DCMTK's decoders trust their headers (the RLE decoder reads past a fragment
// whose segment offsets lie beyond it), so damage is caught here.
FrameDecoder::Status checkCompressedFrame(DcmPixelData *pixels, E_TransferSyntax xfer, const PixelAttributes &a,
                                          int frame, QString &reason)
{
    const bool rle = xfer == EXS_RLELossless;
    const bool j2k = xfer == EXS_JPEG2000LosslessOnly || xfer == EXS_JPEG2000;
    if (!rle && !j2k && !isJpegFamily(xfer))
        return FrameDecoder::Status::Ok;
    const DcmRepresentationParameter *param = nullptr;
    DcmPixelSequence *sequence = nullptr;
    if (pixels->getEncapsulatedRepresentation(xfer, param, sequence).bad() || !sequence) {
        reason = QStringLiteral("no compressed fragments");
        return FrameDecoder::Status::Failed;
    }
    // RLE has no start marker to search for, so one fragment per frame is assumed, as DICOM
    // demands for it.
    const unsigned long index = rle ? static_cast<unsigned long>(frame) + 1
                                    : firstFragmentOfFrame(sequence, frame, a.frames, j2k ? startsJ2k : startsJpeg);
    DcmPixelItem *fragment = nullptr;
    Uint8 *bytes = nullptr;
    if (index == 0 || sequence->getItem(fragment, index).bad() || !fragment || fragment->getLength() == 0
        || fragment->getUint8Array(bytes).bad() || !bytes) {
        reason = QStringLiteral("the fragment of the frame is missing");
        return FrameDecoder::Status::Failed;
    }
    const Uint32 length = fragment->getLength();
    if (j2k) {
        J2kHeader header;
        if (!readJ2kHeader(bytes, length, header)) {
            reason = QStringLiteral("the code stream has no image header");
            return FrameDecoder::Status::Failed;
        }
        // A header that can be read but contradicts the data set is Refused; one that cannot be
        // found at all is Failed. The JPEG branch below draws the same line.
        const std::string problem = j2kHeaderProblem(header, a.rows, a.columns, a.samplesPerPixel);
        if (!problem.empty()) {
            reason = QString::fromStdString(problem);
            return FrameDecoder::Status::Refused;
        }
        return FrameDecoder::Status::Ok;
    }
    if (!rle) {
        CodeStreamHeader header;
        if (!readJpegFrameHeader(bytes, length, header)) {
            reason = QStringLiteral("the code stream has no frame header");
            return FrameDecoder::Status::Failed;
        }
        // A frame header without a height defines it later (DNL); the width and the number
        // of components are always there.
        if (header.columns != a.columns || header.components != a.samplesPerPixel
            || (header.rows != 0 && header.rows != a.rows)) {
            reason = QStringLiteral("the code stream holds %1 x %2 pixels of %3 samples, the data set declares "
                                    "%4 x %5 of %6")
                         .arg(header.columns)
                         .arg(header.rows)
                         .arg(header.components)
                         .arg(a.columns)
                         .arg(a.rows)
                         .arg(a.samplesPerPixel);
            return FrameDecoder::Status::Refused;
        }
        return FrameDecoder::Status::Ok;
    }
    // The RLE header is sixteen little endian 32-bit words, the segment count and then the
    // offsets. Putting the bytes together by hand works on any host and for any alignment.
    auto word = [bytes](int i) {
        return Uint32(bytes[4 * i]) | (Uint32(bytes[4 * i + 1]) << 8) | (Uint32(bytes[4 * i + 2]) << 16)
               | (Uint32(bytes[4 * i + 3]) << 24);
    };
    if (length < 64) {
        reason = QStringLiteral("the fragment is shorter than its header");
        return FrameDecoder::Status::Failed;
    }
    const Uint32 segments = word(0);
    // One segment holds one byte of each sample: 16-bit grey needs 2, 8-bit RGB needs 3. The limit
    // of 15 keeps word(i) inside the 64-byte header.
    if (segments != Uint32(a.samplesPerPixel) * (a.bitsAllocated / 8u) || segments > 15) {
        reason = QStringLiteral("the header announces %1 segments").arg(segments);
        return FrameDecoder::Status::Failed;
    }
    // Starting at 63 makes the first segment begin behind the 64-byte header. Each further offset
    // must be larger than the last and lie inside the fragment.
    Uint32 previous = 63;
    for (Uint32 i = 1; i <= segments; ++i) {
        const Uint32 offset = word(int(i));
        if (offset <= previous || offset >= length) {
            reason = QStringLiteral("segment %1 lies outside the fragment (truncated data)").arg(i);
            return FrameDecoder::Status::Failed;
        }
        previous = offset;
    }
    // A run of 128 equal bytes takes 2 bytes, so no segment expands more than 64 times.
    const std::uint64_t output = std::uint64_t(a.rows) * a.columns * segments;
    // A 512 x 512 frame of 16 bits takes 524288 bytes, so at least 8192 bytes must follow the
    // header. The product is 64 bits wide, as rows times columns alone may pass 32.
    if (output > std::uint64_t(length - 64) * 64) {
        reason = QStringLiteral("%1 bytes of RLE data cannot hold a frame of %2 bytes").arg(length).arg(output);
        return FrameDecoder::Status::Refused;
    }
    return FrameDecoder::Status::Ok;
}

// Draws each overlay that applies to the frame into a bitmap of the image's size, leaving out
// unusable groups one by one. Frames count from 0 here, while the overlay's own frame and pixel
// origins count from 1.
std::vector<OverlayPlane> overlayPlanes(DcmItem *dataset, int frame)
{
    std::vector<OverlayPlane> planes;
    Uint16 imageRows = 0, imageColumns = 0;
    if (!dataset || dataset->findAndGetUint16(DCM_Rows, imageRows).bad()
        || dataset->findAndGetUint16(DCM_Columns, imageColumns).bad())
        return planes;
    // Goes through the sixteen even groups 6000 to 601E, each of which may hold one overlay.
    for (Uint16 group = 0x6000; group <= 0x601E; group += 2) {
        DcmElement *data = nullptr;
        if (dataset->findAndGetElement(DcmTagKey(group, 0x3000), data, OFFalse).bad() || !data)
            continue;
        Uint16 rows = 0, columns = 0, bitsAllocated = 1, bitPosition = 0;
        if (dataset->findAndGetUint16(DcmTagKey(group, 0x0010), rows).bad()
            || dataset->findAndGetUint16(DcmTagKey(group, 0x0011), columns).bad() || rows == 0 || columns == 0)
            continue;
        dataset->findAndGetUint16(DcmTagKey(group, 0x0100), bitsAllocated);
        dataset->findAndGetUint16(DcmTagKey(group, 0x0102), bitPosition);
        // Only planes with one bit per pixel in an Overlay Data element of their own are drawn.
        if (bitsAllocated != 1 || bitPosition != 0)
            continue;
        Sint16 originRow = 1, originColumn = 1;
        dataset->findAndGetSint16(DcmTagKey(group, 0x0050), originRow, 0);
        dataset->findAndGetSint16(DcmTagKey(group, 0x0050), originColumn, 1);
        Sint32 overlayFrames = 1;
        Uint16 frameOrigin = 1;
        if (dataset->findAndGetSint32(DcmTagKey(group, 0x0015), overlayFrames).bad() || overlayFrames < 1)
            overlayFrames = 1;
        if (dataset->findAndGetUint16(DcmTagKey(group, 0x0051), frameOrigin).bad() || frameOrigin < 1)
            frameOrigin = 1;
        // An overlay of 2 frames with origin 3 belongs to frames 2 and 3: 2 + 1 - 3 = 0 is its
        // first, 3 + 1 - 3 = 1 its second. Other frames fall outside and are passed over.
        const long overlayFrame = long(frame) + 1 - long(frameOrigin);
        if (overlayFrame < 0 || overlayFrame >= overlayFrames)
            continue;
        Uint8 *raw = nullptr;
        if (data->getUint8Array(raw).bad() || !raw)
            continue;
        // Overlay frames follow each other bit by bit without padding. Positions are therefore
        // kept in bits, and data that ends early leaves the rest of the plane clear.
        const size_t planeBits = size_t(rows) * columns;
        const size_t firstBit = planeBits * size_t(overlayFrame);
        const size_t available = size_t(data->getLength()) * 8;

        OverlayPlane plane;
        plane.group = group;
        plane.rows = imageRows;
        // Rounds up to whole bytes: 10 columns take 2 bytes a line.
        plane.bytesPerLine = (imageColumns + 7) / 8;
        plane.bits.assign(size_t(plane.bytesPerLine) * imageRows, 0);
        bool any = false;
        for (size_t r = 0; r < rows; ++r) {
            // The origin may put the overlay partly outside the image, even before its first row
            // or column. Signed arithmetic and the range tests cut those parts off.
            const long y = long(r) + originRow - 1;
            if (y < 0 || y >= imageRows)
                continue;
            for (size_t c = 0; c < columns; ++c) {
                const size_t bit = firstBit + r * columns + c;
                if (bit >= available)
                    break;
                if (!((raw[bit / 8] >> (bit % 8)) & 1))
                    continue;
                const long x = long(c) + originColumn - 1;
                if (x < 0 || x >= imageColumns)
                    continue;
                // Overlay Data has its first pixel in the lowest bit, the result in the highest.
                // Bit 10 is read as bit 2 of byte 1, while x = 10 is written as 0x20 in byte 1.
                plane.bits[size_t(y) * plane.bytesPerLine + size_t(x) / 8] |= Uint8(0x80 >> (x % 8));
                any = true;
            }
        }
        // A plane without a set pixel inside the image is left out.
        if (any)
            planes.push_back(std::move(plane));
    }
    return planes;
}

} // namespace

// The switch key joins size and sign: 2 bytes signed give 2 * 2 + 1 = 5. Signed 4-byte samples,
// key 9, take the default. The samples must be normalised for the range to be that of the stored
// values.
void sampleRange(const std::vector<uint8_t> &samples, int bytesPerSample, bool isSigned, double &minValue,
                 double &maxValue)
{
    switch (bytesPerSample * 2 + (isSigned ? 1 : 0)) {
    case 2: rangeOf<Uint8>(samples, minValue, maxValue); break;
    case 3: rangeOf<Sint8>(samples, minValue, maxValue); break;
    case 4: rangeOf<Uint16>(samples, minValue, maxValue); break;
    case 5: rangeOf<Sint16>(samples, minValue, maxValue); break;
    case 8: rangeOf<Uint32>(samples, minValue, maxValue); break;
    default: rangeOf<Sint32>(samples, minValue, maxValue); break;
    }
}

// What a decoder keeps between calls. file owns the data set only when open() made the decoder;
// otherwise dataset belongs to the caller and must outlive it.
struct FrameDecoder::Private
{
    std::unique_ptr<DcmFileFormat> file;
    DcmItem *dataset = nullptr;
    // The loaded file the content belongs to, which may hold its first frame decoded.
    const DicomDataSet *loaded = nullptr;
    QString error;

    // Null when there is no data set, no Pixel Data, or an element of another class under that
    // tag.
    DcmPixelData *pixelData() const
    {
        DcmElement *element = nullptr;
        if (!dataset || dataset->findAndGetElement(DCM_PixelData, element, OFFalse).bad() || !element)
            return nullptr;
        return dynamic_cast<DcmPixelData *>(element);
    }

    bool readAttributes(PixelAttributes &a);
    Status fail(const QString &reason)
    {
        error = reason;
        return Status::Failed;
    }
    // Like fail(), it notes the reason and gives the status, so a check can end in one return.
    // Refused marks sizes that are over the limit or do not agree with the data.
    Status refuse(const QString &reason)
    {
        error = reason;
        return Status::Refused;
    }
    // What checkFrame() found out, passed on so that readFrameBytes() need not work it out again.
    // frameBytes is the size of the fetched frame: one byte per pixel for 1-bit data, two samples
    // per pixel for 4:2:2.
    struct FrameLayout {
        E_TransferSyntax xfer = EXS_Unknown;
        bool native = true;
        bool subsampled = false;
        size_t frameBytes = 0;
    };
    Status checkFrame(DcmPixelData *pixels, const PixelAttributes &a, int frame, FrameLayout &layout);
    Status readFrameBytes(DcmPixelData *pixels, const PixelAttributes &a, int frame, std::vector<uint8_t> &bytes,
                          QString &colourModel, bool &native);
};

// Only Rows, Columns and Bits Allocated are indispensable; gaps in the rest are filled. The
// supported formats are tested here once for everything that follows.
bool FrameDecoder::Private::readAttributes(PixelAttributes &a)
{
    if (dataset->findAndGetUint16(DCM_Rows, a.rows).bad() || dataset->findAndGetUint16(DCM_Columns, a.columns).bad()
        || dataset->findAndGetUint16(DCM_BitsAllocated, a.bitsAllocated).bad()) {
        error = QStringLiteral("Rows, Columns or Bits Allocated is missing");
        return false;
    }
    if (dataset->findAndGetUint16(DCM_SamplesPerPixel, a.samplesPerPixel).bad())
        a.samplesPerPixel = 1;
    if (dataset->findAndGetUint16(DCM_BitsStored, a.bitsStored).bad() || a.bitsStored == 0)
        a.bitsStored = a.bitsAllocated;
    if (dataset->findAndGetUint16(DCM_HighBit, a.highBit).bad())
        a.highBit = Uint16(a.bitsStored - 1);
    dataset->findAndGetUint16(DCM_PixelRepresentation, a.pixelRepresentation);
    dataset->findAndGetUint16(DCM_PlanarConfiguration, a.planarConfiguration);
    if (dataset->findAndGetSint32(DCM_NumberOfFrames, a.frames).bad() || a.frames < 1)
        a.frames = 1;
    dataset->findAndGetOFString(DCM_PhotometricInterpretation, a.photometric);
    // DICOM pads the value to even length, and the comparisons later on are exact, so the padding
    // goes first.
    a.photometric = OFString(trimmed(a.photometric).toLatin1().constData());
    if (a.photometric.empty())
        a.photometric = a.samplesPerPixel == 3 ? "RGB" : "MONOCHROME2";

    if (a.rows == 0 || a.columns == 0) {
        error = QStringLiteral("the image has no rows or columns");
        return false;
    }
    if (a.samplesPerPixel != 1 && a.samplesPerPixel != 3) {
        error = QStringLiteral("%1 samples per pixel are not supported").arg(a.samplesPerPixel);
        return false;
    }
    const bool bitsOk = a.bitsAllocated == 8 || a.bitsAllocated == 16 || a.bitsAllocated == 32
                        || (a.bitsAllocated == 1 && a.samplesPerPixel == 1);
    if (!bitsOk) {
        error = QStringLiteral("%1 bits allocated are not supported").arg(a.bitsAllocated);
        return false;
    }
    // bitsStored is settled before highBit is measured against it. With 16 bits allocated, 12
    // stored and high bit 8, 9 bits cannot hold 12, so the high bit becomes 11.
    if (a.bitsStored > a.bitsAllocated)
        a.bitsStored = a.bitsAllocated;
    if (a.highBit >= a.bitsAllocated || a.highBit + 1 < a.bitsStored)
        a.highBit = Uint16(a.bitsStored - 1);
    return true;
}

// Tests by arithmetic and by the headers whether the frame can be there at all, without making
// room for it. Serves both the public check and the decoding itself.
FrameDecoder::Status FrameDecoder::Private::checkFrame(DcmPixelData *pixels, const PixelAttributes &a, int frame,
                                                       FrameLayout &layout)
{
    const DcmRepresentationParameter *param = nullptr;
    pixels->getOriginalRepresentationKey(layout.xfer, param);
    layout.native = !DcmXfer(layout.xfer).isEncapsulated();
    const std::uint64_t pixelCount = std::uint64_t(a.rows) * a.columns;

    if (a.bitsAllocated == 1) {
        if (!layout.native)
            return fail(QStringLiteral("1-bit pixels are only read uncompressed"));
        // Frames of 1-bit data follow each other bit by bit, without padding.
        layout.frameBytes = size_t(pixelCount);
        // Rounds up to the byte that holds the frame's last bit: frame 1 of 100-pixel frames ends
        // at bit 200, so (100 + 100 + 7) / 8 = 25 bytes are needed.
        const std::uint64_t lastByte = (pixelCount * std::uint64_t(frame) + pixelCount + 7) / 8;
        if (pixels->getLength() < lastByte)
            return refuse(QStringLiteral("the pixel data is shorter than frame %1 needs").arg(frame + 1));
        return Status::Ok;
    }

    // Only uncompressed data is laid out as 4:2:2 here; a compressed frame gets room for all three
    // samples of each pixel, whatever its photometric interpretation.
    layout.subsampled = layout.native && (a.photometric == "YBR_FULL_422" || a.photometric == "YBR_PARTIAL_422");
    if (layout.subsampled && a.columns % 2)
        return fail(QStringLiteral("YBR 4:2:2 data needs an even number of columns"));
    const std::uint64_t bytesPerSample = a.bitsAllocated / 8;
    // In 4:2:2 two pixels share their chroma, which makes two samples per pixel: 4 x 2 pixels of 8
    // bits take 16 bytes instead of 24.
    const std::uint64_t frameBytes
        = layout.subsampled ? pixelCount * 2 * bytesPerSample : pixelCount * a.samplesPerPixel * bytesPerSample;
    if (frameBytes > kMaxFrameBytes)
        return refuse(
            QStringLiteral("a frame of %1 bytes is beyond the limit of %2 bytes").arg(frameBytes).arg(kMaxFrameBytes));
    layout.frameBytes = size_t(frameBytes);
    if (layout.native) {
        // Having passed this, offset and size also fit the 32-bit arguments of the read in
        // readFrameBytes(), because the length they are compared with is itself 32 bits wide.
        if (frameBytes * std::uint64_t(frame) + frameBytes > pixels->getLength())
            return refuse(QStringLiteral("the pixel data is shorter than frame %1 needs").arg(frame + 1));
        return Status::Ok;
    }
    QString damage;
    const Status header = checkCompressedFrame(pixels, layout.xfer, a, frame, damage);
    if (header != Status::Ok)
        error = QStringLiteral("frame %1 could not be decoded (%2): %3")
                    .arg(frame + 1)
                    .arg(syntaxName(layout.xfer), damage);
    return header;
}

// Fills bytes with the frame in local byte order and without padding. colourModel tells the colour
// space these bytes are in, which after a codec need not be the one the data set names.
FrameDecoder::Status FrameDecoder::Private::readFrameBytes(DcmPixelData *pixels, const PixelAttributes &a, int frame,
                                                           std::vector<uint8_t> &bytes, QString &colourModel,
                                                           bool &native)
{
    // Every size check comes before the buffer: a small file may declare a frame of gigabytes.
    FrameLayout layout;
    const Status checked = checkFrame(pixels, a, frame, layout);
    if (checked != Status::Ok)
        return checked;
    native = layout.native;
    const E_TransferSyntax xfer = layout.xfer;
    const size_t frameBytes = layout.frameBytes;

    if (a.bitsAllocated == 1) {
        Uint8 *raw = nullptr;
        if (pixels->getUint8Array(raw).bad() || !raw)
            return fail(QStringLiteral("the pixel data cannot be read"));
        // For 1-bit data frameBytes counts pixels and so also bits. Frame 1 of 100-pixel frames
        // starts at bit 100, which is bit 4 of byte 12, counted from the lowest.
        const size_t firstBit = frameBytes * size_t(frame);
        bytes.resize(frameBytes);
        for (size_t i = 0; i < frameBytes; ++i) {
            const size_t bit = firstBit + i;
            bytes[i] = (raw[bit / 8] >> (bit % 8)) & 1;
        }
        colourModel = QString::fromLatin1(a.photometric.c_str());
        return Status::Ok;
    }

    if (native) {
        const std::uint64_t offset = std::uint64_t(frameBytes) * std::uint64_t(frame);
        // Room for an even number of bytes: a 3 x 3 frame of 8 bits gets 10, and the resize at the
        // end cuts it back to 9.
        bytes.assign(frameBytes + (frameBytes % 2), 0);
        OFCondition result = pixels->getPartialValue(bytes.data(), Uint32(offset), Uint32(frameBytes));
        if (result.bad())
            return fail(QStringLiteral("the pixel data cannot be read: %1").arg(QString::fromLatin1(result.text())));
        // DCMTK hands OW in 16-bit units of local order and OB as the file has it: bring the
        // samples of a big-endian file into local order by what is left to swap.
        auto *original = dynamic_cast<DcmDataset *>(dataset);
        const E_TransferSyntax fileXfer = original ? original->getOriginalXfer() : xfer;
        if (DcmXfer(fileXfer).isBigEndian()) {
            const bool ow = pixels->getVR() == EVR_OW;
            // 8-bit samples in OW had their pairs swapped by DCMTK and are swapped back; 16-bit
            // samples in OB still have the file's order. The other two pairings of these sizes are
            // right already.
            if ((ow && a.bitsAllocated == 8) || (!ow && a.bitsAllocated == 16)) {
                for (size_t i = 0; i + 1 < frameBytes; i += 2)
                    std::swap(bytes[i], bytes[i + 1]);
            } else if (a.bitsAllocated == 32) {
                for (size_t i = 0; i + 3 < frameBytes; i += 4) {
                    if (ow) {
                        // The bytes inside each 16-bit half are in local order, but the halves are
                        // not: AA BB CC DD arrived as BB AA DD CC and becomes DD CC BB AA.
                        std::swap(bytes[i], bytes[i + 2]);
                        std::swap(bytes[i + 1], bytes[i + 3]);
                    } else {
                        std::reverse(bytes.begin() + ptrdiff_t(i), bytes.begin() + ptrdiff_t(i) + 4);
                    }
                }
            }
        }
        colourModel = QString::fromLatin1(a.photometric.c_str());
    } else {
        // DCMTK looks for a decoder among the registered codecs, so this has to come before the
        // frame is asked for.
        registerCodecs();
        bytes.assign(frameBytes + (frameBytes % 2), 0);
        // Zero means that the fragment is not known, which leaves it to DCMTK to find where the
        // frame starts.
        Uint32 startFragment = 0;
        OFString model;
        OFCondition result = pixels->getUncompressedFrame(dataset, Uint32(frame), startFragment, bytes.data(),
                                                          Uint32(bytes.size()), model);
        if (result == EC_MemoryExhausted)
            return Status::OutOfMemory;
        if (result.bad()) {
            // One code is singled out so that a size refused inside the JPEG 2000 codec reaches
            // the caller as Refused, like those refused by checkFrame().
            const Status status = result.code() == kJ2kSizeRefused ? Status::Refused : Status::Failed;
            error = QStringLiteral("frame %1 could not be decoded (%2): %3")
                        .arg(frame + 1)
                        .arg(syntaxName(xfer), QString::fromLatin1(result.text()));
            return status;
        }
        // A decoder may convert colours while it decodes and then reports the new model. decode()
        // goes by this one, or it would convert a second time.
        colourModel = model.empty() ? QString::fromLatin1(a.photometric.c_str()) : trimmed(model);
    }
    bytes.resize(frameBytes);
    return Status::Ok;
}

FrameDecoder::FrameDecoder(DcmItem *dataset) : d(std::make_unique<Private>())
{
    d->dataset = dataset;
}

// Remembers the DicomDataSet too, so that decode() can ask it for a first frame decoded ahead. It
// is not owned and must outlive the decoder.
FrameDecoder::FrameDecoder(const DicomDataSet &dataSet) : d(std::make_unique<Private>())
{
    d->dataset = dataSet.dataset();
    d->loaded = &dataSet;
}

FrameDecoder::~FrameDecoder() = default;

std::unique_ptr<FrameDecoder> FrameDecoder::open(const QString &path, QString *errorText)
{
    auto fail = [&](const QString &why) -> std::unique_ptr<FrameDecoder> {
        if (errorText)
            *errorText = QStringLiteral("%1 cannot be read: %2").arg(path, why);
        return nullptr;
    };
    // Checked before DCMTK opens it: a FIFO would block the open, a device never end.
    if (platform::fileKind(path) != platform::FileKind::Regular)
        return fail(QStringLiteral("not a regular file"));
    // DCMTK's reader recurses once per nesting level (see DicomDataSet::load).
    const SequenceNesting nesting = scanFileNesting(path);
    if (nesting.tooDeep())
        return fail(QStringLiteral("sequences nested more than %1 levels deep").arg(kMaxSequenceDepth));
    if (nesting.inflatesTooFar())
        return fail(QStringLiteral("it holds more than the %1 MB the viewer opens of one file once inflated")
                        .arg(nesting.inflatedPast >> 20));
    try {
        auto file = std::make_unique<DcmFileFormat>();
        const OFCondition result = readDicomFile(*file, path);
        if (result.bad())
            return fail(QString::fromLatin1(result.text()));
        // The decoder is built on a data set inside file and then takes file over. Moving the
        // unique_ptr leaves the object where it is, so the dataset pointer stays valid.
        auto decoder = std::make_unique<FrameDecoder>(file->getDataset());
        decoder->d->file = std::move(file);
        return decoder;
    } catch (...) {
        return fail(currentExceptionText());
    }
}

DcmItem *FrameDecoder::dataset() const
{
    return d->dataset;
}

bool FrameDecoder::hasPixelData() const
{
    return guardDcmtk(false, [&] { return d->pixelData() != nullptr; });
}

// Gives the values after the same mending and tests that decode() applies, so a missing High Bit
// or Number of Frames shows its replacement. info is left alone on false.
bool FrameDecoder::readImageInfo(ImageInfo &info) const
{
    PixelAttributes a;
    if (!d->dataset || !guardDcmtk(false, [&] { return d->readAttributes(a); }))
        return false;
    info.columns = a.columns;
    info.rows = a.rows;
    info.highBit = a.highBit;
    info.samplesPerPixel = a.samplesPerPixel;
    info.frames = a.frames;
    return true;
}

QString FrameDecoder::errorText() const
{
    return d->error;
}

std::uint64_t FrameDecoder::decodedFrames()
{
    return g_decodedFrames.load(std::memory_order_relaxed);
}

// out is written only with Ok; with another status it keeps what it held. Errors and exceptions
// inside end as a status.
FrameDecoder::Status FrameDecoder::decode(int frame, DecodedFrame &out)
{
    d->error.clear();
    if (!d->dataset)
        return d->fail(QStringLiteral("no data set"));
    try {
        // The frame decoded ahead is moved out of the loaded data set. This way out comes before
        // the counter, so such a frame does not count as decoded here.
        if (frame == 0 && d->loaded) {
            if (std::unique_ptr<DecodedFrame> ahead = d->loaded->takeFirstFrame()) {
                out = std::move(*ahead);
                return Status::Ok;
            }
        }
        g_decodedFrames.fetch_add(1, std::memory_order_relaxed);
        DcmPixelData *pixels = d->pixelData();
        if (!pixels)
            return d->fail(QStringLiteral("the data set has no Pixel Data"));
        PixelAttributes a;
        if (!d->readAttributes(a))
            return Status::Failed;
        if (frame < 0 || frame >= a.frames)
            return d->fail(QStringLiteral("frame %1 does not exist (%2 frames)").arg(frame + 1).arg(a.frames));

        DecodedFrame result;
        QString model;
        bool native = true;
        const Status status = d->readFrameBytes(pixels, a, frame, result.samples, model, native);
        if (status != Status::Ok)
            return status;
        const size_t pixelCount = size_t(a.rows) * a.columns;
        result.width = a.columns;
        result.height = a.rows;
        result.samplesPerPixel = a.samplesPerPixel;
        // The bits were already spread to one byte each, with values 0 and 1, so there is nothing
        // left to normalise or convert.
        if (a.bitsAllocated == 1) {
            result.bitsStored = 1;
            result.bytesPerSample = 1;
            result.photometric = model == QLatin1String("MONOCHROME1") ? model : QStringLiteral("MONOCHROME2");
            out = std::move(result);
            return Status::Ok;
        }
        const int bits = a.bitsStored;
        // Pixel Representation counts only for single-sample images; colour samples are treated as
        // unsigned.
        const bool isSigned = a.samplesPerPixel == 1 && a.pixelRepresentation == 1;
        result.bytesPerSample = a.bitsAllocated / 8;
        result.bitsStored = bits;
        result.isSigned = isSigned;

        if (a.samplesPerPixel == 3) {
            const bool subsampled = native && (model == QLatin1String("YBR_FULL_422")
                                               || model == QLatin1String("YBR_PARTIAL_422"));
            // 4:2:2 data has an order of its own, Y Y Cb Cr, so Planar Configuration is not
            // applied to it. Either way the samples stand pixel by pixel after the next two steps.
            if (!subsampled && a.planarConfiguration == 1) {
                switch (result.bytesPerSample) {
                case 1: deinterleavePlanes<Uint8>(result.samples, pixelCount, 3); break;
                case 2: deinterleavePlanes<Uint16>(result.samples, pixelCount, 3); break;
                default: deinterleavePlanes<Uint32>(result.samples, pixelCount, 3); break;
                }
            }
            if (subsampled) {
                switch (result.bytesPerSample) {
                case 1: upsample422<Uint8>(result.samples, a.rows, a.columns); break;
                case 2: upsample422<Uint16>(result.samples, a.rows, a.columns); break;
                default: upsample422<Uint32>(result.samples, a.rows, a.columns); break;
                }
            }
        }
        // Has to run before the colour conversion, which takes the stored bits to be at bit 0 and
        // scales by their number.
        switch (result.bytesPerSample) {
        case 1: normaliseSamples<Uint8>(result, a.highBit); break;
        case 2: normaliseSamples<Uint16>(result, a.highBit); break;
        default: normaliseSamples<Uint32>(result, a.highBit); break;
        }

        if (a.samplesPerPixel == 3) {
            const bool full = model.startsWith(QLatin1String("YBR_FULL"));
            const bool partial = model.startsWith(QLatin1String("YBR_PARTIAL"));
            if (full || partial) {
                switch (result.bytesPerSample) {
                case 1: ybrToRgb<Uint8>(result.samples, pixelCount, bits, partial); break;
                case 2: ybrToRgb<Uint16>(result.samples, pixelCount, bits, partial); break;
                default: ybrToRgb<Uint32>(result.samples, pixelCount, bits, partial); break;
                }
            } else if (model != QLatin1String("RGB")) {
                // Another three-sample model ends here rather than being shown with wrong colours.
                return d->fail(QStringLiteral("photometric interpretation %1 is not supported").arg(model));
            }
            result.photometric = QStringLiteral("RGB");
        } else if (model == QLatin1String("PALETTE COLOR")) {
            // The samples stay indices into the tables; the caller does the mapping. One missing
            // or short table spoils the colours, so all three are required.
            if (!readLut(d->dataset, DCM_RedPaletteColorLookupTableDescriptor, DCM_RedPaletteColorLookupTableData,
                         result.red)
                || !readLut(d->dataset, DCM_GreenPaletteColorLookupTableDescriptor,
                            DCM_GreenPaletteColorLookupTableData, result.green)
                || !readLut(d->dataset, DCM_BluePaletteColorLookupTableDescriptor,
                            DCM_BluePaletteColorLookupTableData, result.blue))
                return d->fail(QStringLiteral("the palette colour lookup tables are missing or unusable"));
            result.photometric = model;
            result.isSigned = false;
        } else {
            // Any other single-sample model is shown as MONOCHROME2, where low values are dark.
            result.photometric = model == QLatin1String("MONOCHROME1") ? model : QStringLiteral("MONOCHROME2");
        }
        out = std::move(result);
        return Status::Ok;
    } catch (const std::bad_alloc &) {
        // Kept apart from other failures, so a caller can tell a lack of memory from a damaged
        // file.
        d->error = QStringLiteral("out of memory decoding frame %1").arg(frame + 1);
        return Status::OutOfMemory;
    } catch (...) {
        return d->fail(QStringLiteral("frame %1 could not be decoded: %2").arg(frame + 1).arg(currentExceptionText()));
    }
}

// Runs the tests decode() makes before it fetches samples. Nothing is decoded or counted, and a
// frame decoded ahead stays in place. Ok does not promise a decoded frame: the codec or the colour
// conversion may still fail.
FrameDecoder::Status FrameDecoder::checkFrame(int frame)
{
    d->error.clear();
    try {
        DcmPixelData *pixels = d->pixelData();
        if (!pixels)
            return d->fail(QStringLiteral("the data set has no Pixel Data"));
        PixelAttributes a;
        if (!d->readAttributes(a))
            return Status::Failed;
        if (frame < 0 || frame >= a.frames)
            return d->fail(QStringLiteral("frame %1 does not exist (%2 frames)").arg(frame + 1).arg(a.frames));
        Private::FrameLayout layout;
        return d->checkFrame(pixels, a, frame, layout);
    } catch (...) {
        return d->fail(QStringLiteral("frame %1 cannot be read: %2").arg(frame + 1).arg(currentExceptionText()));
    }
}

// Returns the first value of a top-level element, as sequences are not searched. A missing element
// and an empty one both give an empty string.
QString FrameDecoder::stringValue(uint16_t group, uint16_t element) const
{
    return guardDcmtk(QString(), [&] {
        OFString value;
        if (!d->dataset || d->dataset->findAndGetOFString(DcmTagKey(group, element), value, 0, OFFalse).bad())
            return QString();
        return trimmed(value);
    });
}

bool FrameDecoder::doubleValue(uint16_t group, uint16_t element, double &value) const
{
    Float64 v = 0;
    const bool found = guardDcmtk(false, [&] {
        return d->dataset && d->dataset->findAndGetFloat64(DcmTagKey(group, element), v, 0, OFFalse).good();
    });
    // Infinite and NaN values count as not found, and value keeps its former content whenever
    // false is returned.
    if (!found || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// An empty table means that the data set has no usable one; voiLut() answers in the same way.
LookupTable FrameDecoder::modalityLut() const
{
    return guardDcmtk(LookupTable(), [&] { return sequenceLut(d->dataset, DCM_ModalityLUTSequence); });
}

LookupTable FrameDecoder::voiLut() const
{
    return guardDcmtk(LookupTable(), [&] { return sequenceLut(d->dataset, DCM_VOILUTSequence); });
}

std::vector<OverlayPlane> FrameDecoder::overlays(int frame) const
{
    return guardDcmtk(std::vector<OverlayPlane>(), [&] { return overlayPlanes(d->dataset, frame); });
}

} // namespace platform::dicom
