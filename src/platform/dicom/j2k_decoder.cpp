/*
 * Decodes JPEG 2000 pixel data for DCMTK by way of OpenJPEG, either a whole image into a new pixel
 * buffer or one frame into the caller's buffer; encoding is refused. Both ways read the image
 * attributes, join the fragments of a frame into one code stream and decode that into interleaved
 * samples. The size a stream declares is compared with the data set twice: from the raw header
 * bytes before OpenJPEG is set up, and from OpenJPEG's own reading before it decodes samples.
 * Errors travel as OFCondition, and the decoding entry points turn exceptions into conditions.
 * Calls share no state.
 */
#include "platform/dicom/j2k_decoder.h"

// std
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>
// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrpobw.h>
// OpenJPEG
#include <openjpeg.h>
// Local
#include "platform/dicom/dcmtk_guard.h"

namespace platform::dicom {

namespace {


OFCondition failure(const std::string &text)
{
    return makeOFCondition(OFM_dcmdata, 0x7f01, OF_error, text.c_str());
}

// Has a code of its own, so a caller can tell a refused size from a damaged stream.
OFCondition sizeRefused(const std::string &text)
{
    return makeOFCondition(OFM_dcmdata, kJ2kSizeRefused, OF_error, text.c_str());
}

// The exception being handled as a condition; call only inside a catch block.
OFCondition currentFailure()
{
    try {
        // Throws the current exception again so that the handlers below can sort it by type.
        // Outside a catch block this would end the program.
        throw;
    } catch (const std::bad_alloc &) {
        // Kept apart so that lack of memory is not reported as a fault of the stream, and no text
        // has to be allocated for it.
        return EC_MemoryExhausted;
    } catch (...) {
        return failure("JPEG 2000: " + currentExceptionText().toStdString());
    }
}

// The frame as the data set describes it, against which each code stream is measured.
struct ImageAttributes
{
    Uint16 rows = 0;
    Uint16 columns = 0;
    Uint16 samplesPerPixel = 0;
    Uint16 bitsAllocated = 0;
    Sint32 frames = 1;
    OFString photometric;

    size_t frameBytes() const
    {
        // The cast comes first so that the whole product is worked out in size_t. 512 x 512 grey
        // pixels of 16 bits give 512 * 512 * 1 * 2 = 524288 bytes.
        return size_t(rows) * columns * samplesPerPixel * (bitsAllocated / 8);
    }
};

OFCondition readAttributes(DcmItem *dataset, ImageAttributes &a)
{
    if (!dataset)
        return failure("JPEG 2000: no data set");
    if (dataset->findAndGetUint16(DCM_Rows, a.rows).bad()
        || dataset->findAndGetUint16(DCM_Columns, a.columns).bad()
        || dataset->findAndGetUint16(DCM_SamplesPerPixel, a.samplesPerPixel).bad()
        || dataset->findAndGetUint16(DCM_BitsAllocated, a.bitsAllocated).bad())
        return failure("JPEG 2000: image size or sample format missing");
    // A missing, unreadable or non-positive Number of Frames counts as one frame.
    if (dataset->findAndGetSint32(DCM_NumberOfFrames, a.frames).bad() || a.frames < 1)
        a.frames = 1;
    // The result is not checked: a missing value leaves the text empty, and colourModelAfterDecode
    // passes that on unchanged.
    dataset->findAndGetOFString(DCM_PhotometricInterpretation, a.photometric);
    // frameBytes() and the copy loops in decodeStream rely on these limits: whole bytes per sample
    // and one of three sample widths.
    if (a.rows == 0 || a.columns == 0 || (a.samplesPerPixel != 1 && a.samplesPerPixel != 3)
        || (a.bitsAllocated != 8 && a.bitsAllocated != 16 && a.bitsAllocated != 32))
        return failure("JPEG 2000: unsupported image size or sample format");
    return EC_Normal;
}

// Borrows the bytes of a pixel item, so it must not outlive the pixel sequence. An empty fragment
// keeps a null pointer.
struct Fragment
{
    const Uint8 *data = nullptr;
    Uint32 length = 0;
};

bool startsCodeStream(const Fragment &f)
{
    return f.data && startsJ2kCodeStream(f.data, f.length);
}

// The fragments (after the offset table) that hold one frame; startFragment is the index of
// the first fragment of the next frame on return.
OFCondition collectFrame(DcmPixelSequence *seq, Uint32 frameNo, Sint32 frames, Uint32 &startFragment,
                         std::vector<Uint8> &stream)
{
    std::vector<Fragment> fragments;
    const unsigned long count = seq ? seq->card() : 0;
    // Starts at 1 because item 0 is the offset table. Its offsets are not used; the frame borders
    // are worked out below from the fragments.
    for (unsigned long i = 1; i < count; ++i) {
        DcmPixelItem *item = nullptr;
        Uint8 *data = nullptr;
        if (seq->getItem(item, i).bad() || !item)
            return failure("JPEG 2000: unreadable fragment");
        const Uint32 length = item->getLength();
        if (length > 0 && (item->getUint8Array(data).bad() || !data))
            return failure("JPEG 2000: unreadable fragment");
        fragments.push_back({data, length});
    }
    if (fragments.empty())
        return failure("JPEG 2000: no compressed fragments");

    // Half-open range of indices into the fragments vector, which are one lower than the item
    // numbers in the sequence.
    size_t first = 0;
    size_t last = 0; // exclusive
    // A single frame takes all fragments, however the stream was split.
    if (frames == 1) {
        last = fragments.size();
    } else if (size_t(frames) == fragments.size()) {
        // As many fragments as frames means one fragment for each frame, without looking at their
        // content.
        first = frameNo;
        last = first + 1;
    } else {
        // Several fragments per frame: a frame starts where a code stream starts.
        std::vector<size_t> starts;
        for (size_t i = 0; i < fragments.size(); ++i)
            if (startsCodeStream(fragments[i]))
                starts.push_back(i);
        if (frameNo >= starts.size())
            return failure("JPEG 2000: frame not found among the fragments");
        // With 2 frames in 5 fragments and code streams starting at 0 and 3, frame 0 takes
        // fragments 0 to 2 and frame 1 takes 3 and 4. The last start runs to the end of the list.
        first = starts[frameNo];
        last = frameNo + 1 < starts.size() ? starts[frameNo + 1] : fragments.size();
    }
    // Catches a frame number beyond the list in the case of one fragment per frame.
    if (first >= fragments.size())
        return failure("JPEG 2000: frame not found among the fragments");
    for (size_t i = first; i < last; ++i)
        stream.insert(stream.end(), fragments[i].data, fragments[i].data + fragments[i].length);
    // Adds one to get back to item numbers, where the offset table is item 0: after frame 0 in a
    // single fragment, last is 1 and the next frame starts at item 2.
    startFragment = Uint32(last + 1);
    return EC_Normal;
}

// Read position over borrowed bytes, handed to OpenJPEG as user data. The three callbacks below
// keep pos between 0 and size, so size - pos cannot wrap around.
struct MemoryStream
{
    const Uint8 *data;
    size_t size;
    size_t pos;
};

OPJ_SIZE_T streamRead(void *buffer, OPJ_SIZE_T bytes, void *user)
{
    auto *s = static_cast<MemoryStream *>(user);
    // OpenJPEG takes this value, not 0, as the end of the stream.
    if (s->pos >= s->size)
        return OPJ_SIZE_T(-1);
    const size_t n = std::min<size_t>(bytes, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T streamSkip(OPJ_OFF_T bytes, void *user)
{
    auto *s = static_cast<MemoryStream *>(user);
    if (bytes < 0) {
        // Going back beyond the start fails and leaves the position as it was.
        if (size_t(-bytes) > s->pos)
            return -1;
    } else if (size_t(bytes) > s->size - s->pos) {
        // A skip beyond the end stops at the end and reports the distance really moved: at
        // position 90 of 100, a skip of 20 returns 10.
        bytes = OPJ_OFF_T(s->size - s->pos);
    }
    s->pos = size_t(OPJ_OFF_T(s->pos) + bytes);
    return bytes;
}

OPJ_BOOL streamSeek(OPJ_OFF_T offset, void *user)
{
    auto *s = static_cast<MemoryStream *>(user);
    // Seeking to the end itself is allowed; the next read then reports the end of the stream.
    if (offset < 0 || size_t(offset) > s->size)
        return OPJ_FALSE;
    s->pos = size_t(offset);
    return OPJ_TRUE;
}

void collectMessage(const char *msg, void *user)
{
    auto *text = static_cast<std::string *>(user);
    // Keeps the first message and drops later ones. The line breaks at its end are cut because the
    // text goes into a condition.
    if (text->empty())
        text->assign(msg);
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r'))
        text->pop_back();
}

void ignoreMessage(const char *, void *) {}

// Why the image a code stream header declares is not the frame the data set declares;
// empty when they agree.
std::string headerMismatch(const opj_image_t &image, const ImageAttributes &a)
{
    // Up to 4 components are accepted even when the data set declares fewer samples; decodeStream
    // copies the first samplesPerPixel and leaves the rest.
    if (image.numcomps < a.samplesPerPixel || image.numcomps > 4 || !image.comps)
        return "the code stream holds " + std::to_string(image.numcomps) + " components, the data set declares "
            + std::to_string(a.samplesPerPixel) + " samples per pixel";
    // The image area may start away from the origin: x0 = 88 and x1 = 600 make 512 columns.
    // Reversed bounds would wrap around here, so they are tested on their own below.
    const std::uint64_t width = std::uint64_t(image.x1) - image.x0;
    const std::uint64_t height = std::uint64_t(image.y1) - image.y0;
    if (image.x1 < image.x0 || image.y1 < image.y0 || width != a.columns || height != a.rows)
        return "the code stream holds " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels, the data set declares " + std::to_string(a.columns) + " x " + std::to_string(a.rows);
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t &comp = image.comps[c];
        // The copy loops use one pixel index for all components, which needs a sample of each
        // component at each pixel.
        if (comp.dx != 1 || comp.dy != 1)
            return "subsampled components are not supported";
        // Deeper samples would lose their upper bits when narrowed: 12 bits fit in 16 allocated,
        // 16 bits do not fit in 8.
        if (comp.prec == 0 || comp.prec > a.bitsAllocated)
            return "samples deeper than Bits Allocated";
    }
    return std::string();
}

// Decodes one code stream into DICOM native layout (interleaved, local byte order).
OFCondition decodeStream(const std::vector<Uint8> &bytes, const ImageAttributes &a, void *buffer,
                         Uint32 bufSize)
{
    // The copy loops write a full frame without further checks, so the buffer has to be measured
    // here.
    if (bufSize < a.frameBytes())
        return failure("JPEG 2000: frame buffer too small");
    J2kHeader declared;
    // Reads the header from the bytes without allocating, so that an unfit size is refused before
    // opj_read_header sets up its tiles.
    if (!readJ2kHeader(bytes.data(), bytes.size(), declared))
        return failure("JPEG 2000: the code stream has no image header");
    if (const std::string problem = j2kHeaderProblem(declared, a.rows, a.columns, a.samplesPerPixel); !problem.empty())
        return sizeRefused("JPEG 2000: " + problem);

    // A JP2 file starts with a 12-byte box whose length field these four bytes are, while a bare
    // code stream starts with FF 4F. readJ2kHeader has accepted one of the two by now.
    const bool jp2 = bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0x0C;
    opj_codec_t *codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!codec)
        return failure("JPEG 2000: decoder not available");
    std::string error;
    // The codec keeps the address of error, so the string has to live until the codec is
    // destroyed.
    opj_set_error_handler(codec, collectMessage, &error);
    opj_set_warning_handler(codec, ignoreMessage, nullptr);
    opj_set_info_handler(codec, ignoreMessage, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    MemoryStream memory{bytes.data(), bytes.size(), 0};
    opj_stream_t *stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    // No free function is given, because memory lives on this function's stack; it must outlast
    // the stream.
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_user_data_length(stream, bytes.size());
    opj_stream_set_read_function(stream, streamRead);
    opj_stream_set_skip_function(stream, streamSkip);
    opj_stream_set_seek_function(stream, streamSeek);

    opj_image_t *image = nullptr;
    // Stops at the first step that fails. The header has to be read before image holds anything to
    // compare.
    bool ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) && image;
    // OpenJPEG sizes its buffers from the header: a small stream may declare a huge image.
    const std::string mismatch = ok ? headerMismatch(*image, a) : std::string();
    if (ok && mismatch.empty())
        ok = opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
    // The decoded image does not depend on the stream or codec, so both go here and the paths
    // below have only the image left to free.
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    if (!mismatch.empty()) {
        opj_image_destroy(image);
        return sizeRefused("JPEG 2000: " + mismatch);
    }
    if (!ok) {
        // A failure before or during the header may leave no image to free.
        if (image)
            opj_image_destroy(image);
        return failure("JPEG 2000: " + (error.empty() ? std::string("damaged code stream") : error));
    }

    OFCondition result = EC_Normal;
    if (image->numcomps < a.samplesPerPixel) {
        result = failure("JPEG 2000: fewer components than samples per pixel");
    } else {
        // Checked again after decoding, since the copy loops rely on each component's own width,
        // height and data pointer, and the header check looked at the image area only.
        for (int c = 0; c < a.samplesPerPixel && result.good(); ++c) {
            const opj_image_comp_t &comp = image->comps[c];
            if (comp.w != a.columns || comp.h != a.rows || !comp.data)
                result = failure("JPEG 2000: frame size differs from Rows and Columns");
            else if (comp.prec > a.bitsAllocated)
                result = failure("JPEG 2000: samples deeper than Bits Allocated");
        }
    }
    if (result.good()) {
        const size_t pixels = size_t(a.rows) * a.columns;
        const int spp = a.samplesPerPixel;
        for (int c = 0; c < spp; ++c) {
            // OpenJPEG gives one plane of 32-bit integers per component. Sample i of component c
            // goes to index i * spp + c, so with 3 samples the second component of pixel 2 lands
            // at 2 * 3 + 1 = 7.
            const OPJ_INT32 *src = image->comps[c].data;
            switch (a.bitsAllocated) {
            case 8: {
                auto *dst = static_cast<Uint8 *>(buffer) + c;
                for (size_t i = 0; i < pixels; ++i)
                    dst[i * spp] = Uint8(src[i]);
                break;
            }
            case 16: {
                auto *dst = static_cast<Uint16 *>(buffer) + c;
                // Narrowing keeps the low bits, so a signed -1 is stored as 0xFFFF, its two's
                // complement pattern. The other widths work the same way.
                for (size_t i = 0; i < pixels; ++i)
                    dst[i * spp] = Uint16(src[i]);
                break;
            }
            // Stands for 32 bits, the one width left after readAttributes.
            default: {
                auto *dst = static_cast<Uint32 *>(buffer) + c;
                for (size_t i = 0; i < pixels; ++i)
                    dst[i * spp] = Uint32(src[i]);
                break;
            }
            }
        }
    }
    opj_image_destroy(image);
    return result;
}

OFString colourModelAfterDecode(const OFString &photometric)
{
    // The inverse component transform runs inside OpenJPEG.
    if (photometric == "YBR_ICT" || photometric == "YBR_RCT")
        return "RGB";
    return photometric;
}

} // namespace

// Accepts a bare code stream or a JP2 file. The pointer must be valid for length bytes; the length
// is tested before bytes are looked at.
bool startsJ2kCodeStream(const std::uint8_t *bytes, std::size_t length)
{
    static const std::uint8_t jp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0x4F)
        return true;
    return length >= 8 && std::memcmp(bytes, jp2Signature, 8) == 0;
}

bool readJ2kHeader(const std::uint8_t *bytes, std::size_t length, J2kHeader &header)
{
    if (!bytes || !startsJ2kCodeStream(bytes, length))
        return false;
    // SOC followed at once by SIZ opens every code stream; a JP2 file holds one in its
    // contiguous code stream box, after the header boxes.
    static const std::uint8_t start[] = {0xFF, 0x4F, 0xFF, 0x51};
    const std::uint8_t *found = std::search(bytes, bytes + length, start, start + 4);
    if (found == bytes + length)
        return false;
    // Offsets below count from the SIZ marker: two bytes each for the marker, the segment length
    // and the capabilities put the image width at 6.
    const std::uint8_t *siz = found + 2;
    const std::size_t left = std::size_t(bytes + length - siz);
    constexpr std::size_t kFixed = 40; // marker to Csiz
    // Covers the reads up to siz[39], so none of them runs past the buffer.
    if (left < kFixed)
        return false;
    // Code stream numbers are big-endian: bytes 00 00 02 00 give 512.
    auto u32 = [siz](std::size_t at) {
        return (std::uint32_t(siz[at]) << 24) | (std::uint32_t(siz[at + 1]) << 16) | (std::uint32_t(siz[at + 2]) << 8)
            | siz[at + 3];
    };
    const std::uint32_t xsiz = u32(6), ysiz = u32(10), xosiz = u32(14), yosiz = u32(18);
    const std::uint32_t xtsiz = u32(22), ytsiz = u32(26), xtosiz = u32(30), ytosiz = u32(34);
    const unsigned csiz = (unsigned(siz[38]) << 8) | siz[39];
    // Also protects the arithmetic below: the differences cannot wrap around and the tile sizes
    // are not zero when they divide.
    if (xsiz <= xosiz || ysiz <= yosiz || xtsiz == 0 || ytsiz == 0 || xtosiz > xosiz || ytosiz > yosiz)
        return false;
    header.width = xsiz - xosiz;
    header.height = ysiz - yosiz;
    header.components = csiz;
    // Rounds up in each direction, as a partly covered tile counts in full. A 1000 x 600 image in
    // 256 x 256 tiles from origin 0 gives 1255 / 256 = 4 across and 855 / 256 = 3 down, 12 tiles.
    header.tiles
        = ((std::uint64_t(xsiz) - xtosiz + xtsiz - 1) / xtsiz) * ((std::uint64_t(ysiz) - ytosiz + ytsiz - 1) / ytsiz);
    return true;
}

std::string j2kHeaderProblem(const J2kHeader &header, int rows, int columns, int samplesPerPixel)
{
    // OpenJPEG keeps several kilobytes per tile from the header on, and a 32-bit value per
    // sample and component while it decodes.
    constexpr std::uint64_t kMaxTiles = 4096;
    constexpr std::uint64_t kMaxDecoderBytes = std::uint64_t(4) << 30;
    if (header.width != std::uint64_t(columns) || header.height != std::uint64_t(rows))
        return "the code stream holds " + std::to_string(header.width) + " x " + std::to_string(header.height)
            + " pixels, the data set declares " + std::to_string(columns) + " x " + std::to_string(rows);
    if (header.components < unsigned(samplesPerPixel) || header.components > 4)
        return "the code stream holds " + std::to_string(header.components) + " components, the data set declares "
            + std::to_string(samplesPerPixel) + " samples per pixel";
    // A 512 x 512 image cut into tiles of one pixel would have 262144 of them and is refused,
    // although its size matches.
    if (header.tiles > kMaxTiles)
        return "the code stream is cut into " + std::to_string(header.tiles) + " tiles";
    // Worked out after the size checks, on numbers known to match the data set. 20000 x 20000
    // pixels take 1.6 billion bytes with one component and pass; with three they take 4.8 billion,
    // above the 4 GiB limit.
    const std::uint64_t decoderBytes = header.width * header.height * header.components * 4;
    if (decoderBytes > kMaxDecoderBytes)
        return "decoding would take " + std::to_string(decoderBytes) + " bytes";
    return std::string();
}

OFCondition J2kDecoder::decode(const DcmRepresentationParameter *, DcmPixelSequence *pixSeq,
                               DcmPolymorphOBOW &uncompressedPixelData, const DcmCodecParameter *,
                               const DcmStack &objStack, OFBool &removeOldRep) const
{
    // Works on a copy because the stack is const. The pixel data element is on top, and the item
    // that holds it comes next.
    DcmStack localStack(objStack);
    (void)localStack.pop(); // the pixel data element
    DcmObject *parent = localStack.pop();
    if (!parent || (parent->ident() != EVR_dataset && parent->ident() != EVR_item))
        return EC_InvalidTag;
    auto *dataset = static_cast<DcmItem *>(parent);
    // Vectors and strings may throw on the way, while DCMTK expects a condition back.
    try {
        return decodeAll(dataset, pixSeq, uncompressedPixelData, removeOldRep);
    } catch (...) {
        return currentFailure();
    }
}

OFCondition J2kDecoder::decodeAll(DcmItem *dataset, DcmPixelSequence *pixSeq, DcmPolymorphOBOW &uncompressedPixelData,
                                  OFBool &removeOldRep) const
{
    ImageAttributes a;
    OFCondition result = readAttributes(dataset, a);
    if (result.bad())
        return result;
    const size_t frameBytes = a.frameBytes();
    const size_t total = frameBytes * size_t(a.frames);
    // Keeps the total within a 32-bit element length, so the casts to Uint32 below lose nothing.
    if (total > 0xFFFFFFF0u)
        return EC_MemoryExhausted;
    Uint16 *words = nullptr;
    // Rounds up to whole words: 9 bytes need 5 words, and the tenth byte is set to 0 below. The
    // buffer belongs to uncompressedPixelData, and the frames are decoded straight into it.
    result = uncompressedPixelData.createUint16Array(Uint32((total + 1) / 2), words);
    if (result.bad())
        return result;
    Uint8 *out = reinterpret_cast<Uint8 *>(words);
    if (total % 2)
        out[total] = 0;
    Uint32 startFragment = 0;
    // Ends at the first frame that fails. Each frame is found by its number; startFragment is only
    // written along the way.
    for (Sint32 frame = 0; frame < a.frames && result.good(); ++frame) {
        std::vector<Uint8> stream;
        result = collectFrame(pixSeq, Uint32(frame), a.frames, startFragment, stream);
        if (result.good())
            result = decodeStream(stream, a, out + frameBytes * size_t(frame), Uint32(frameBytes));
    }
    // The data set is changed only after every frame has been decoded, so a failed decode leaves
    // its attributes alone.
    if (result.good()) {
        const OFString model = colourModelAfterDecode(a.photometric);
        if (model != a.photometric) {
            dataset->putAndInsertString(DCM_PhotometricInterpretation, model.c_str());
            // The compressed data no longer fits the changed Photometric Interpretation, so DCMTK
            // is told to drop it.
            removeOldRep = OFTrue;
        }
        // 0 means interleaved samples, which is how decodeStream writes them.
        if (a.samplesPerPixel == 3)
            dataset->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    }
    return result;
}

// Leaves the data set unchanged and hands the new colour model back through
// decompressedColorModel. startFragment is an output here; its value on entry is not used.
OFCondition J2kDecoder::decodeFrame(const DcmRepresentationParameter *, DcmPixelSequence *fromPixSeq,
                                    const DcmCodecParameter *, DcmItem *dataset, Uint32 frameNo,
                                    Uint32 &startFragment, void *buffer, Uint32 bufSize,
                                    OFString &decompressedColorModel) const
{
    OFCondition result = EC_Normal;
    ImageAttributes a;
    try {
        result = readAttributes(dataset, a);
        if (result.bad())
            return result;
        // Frames count from 0, and a.frames is at least 1 after readAttributes, so the cast is
        // exact.
        if (frameNo >= Uint32(a.frames))
            return failure("JPEG 2000: frame number beyond Number of Frames");
        std::vector<Uint8> stream;
        result = collectFrame(fromPixSeq, frameNo, a.frames, startFragment, stream);
        if (result.good())
            result = decodeStream(stream, a, buffer, bufSize);
    } catch (...) {
        return currentFailure();
    }
    if (result.good())
        decompressedColorModel = colourModelAfterDecode(a.photometric);
    return result;
}

OFCondition J2kDecoder::encode(const Uint16 *, const Uint32, const DcmRepresentationParameter *,
                               DcmPixelSequence *&, const DcmCodecParameter *, DcmStack &, OFBool &) const
{
    return EC_IllegalCall;
}

OFCondition J2kDecoder::encode(const E_TransferSyntax, const DcmRepresentationParameter *, DcmPixelSequence *,
                               const DcmRepresentationParameter *, DcmPixelSequence *&,
                               const DcmCodecParameter *, DcmStack &, OFBool &) const
{
    return EC_IllegalCall;
}

// Accepts both JPEG 2000 syntaxes as the source and the three uncompressed ones listed as the
// target; a change to another compressed syntax gives false.
OFBool J2kDecoder::canChangeCoding(const E_TransferSyntax oldRepType, const E_TransferSyntax newRepType) const
{
    const bool fromJ2k = oldRepType == EXS_JPEG2000LosslessOnly || oldRepType == EXS_JPEG2000;
    const bool toNative = newRepType == EXS_LittleEndianExplicit || newRepType == EXS_LittleEndianImplicit
                          || newRepType == EXS_BigEndianExplicit;
    return fromJ2k && toNative;
}

// Answers from Photometric Interpretation alone, without decoding. When the attribute cannot be
// read, the output keeps its value and the condition says why.
OFCondition J2kDecoder::determineDecompressedColorModel(const DcmRepresentationParameter *, DcmPixelSequence *,
                                                        const DcmCodecParameter *, DcmItem *dataset,
                                                        OFString &decompressedColorModel) const
{
    if (!dataset)
        return EC_IllegalParameter;
    try {
        OFString photometric;
        OFCondition result = dataset->findAndGetOFString(DCM_PhotometricInterpretation, photometric);
        if (result.good())
            decompressedColorModel = colourModelAfterDecode(photometric);
        return result;
    } catch (...) {
        return currentFailure();
    }
}

} // namespace platform::dicom
