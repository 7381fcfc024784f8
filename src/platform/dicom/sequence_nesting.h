#pragma once

// Qt
#include <QString>
// std
#include <cstddef>
#include <cstdint>

namespace platform::dicom {

// No real data set nests its sequences deeper than this (a structured report nests some tens).
// DCMTK's reader recurses once per level, and a few thousand levels take the whole stack of the
// thread that reads: a file nested deeper is refused before DCMTK is given it.
inline constexpr int kMaxSequenceDepth = 256;

// A deflated data set is inflated whole into memory: a compressed stream cannot be read lazily,
// as the long values of other files are. Real data deflate a few times over; only near-constant
// bytes come near zlib's ceiling of about 1,000 to 1, and a data set of such bytes past some tens
// of megabytes holds nothing a reader needs. So past kInflateFloorBytes a data set may inflate to
// at most kMaxInflateRatio times its deflated size, and never past kMaxInflatedBytes (what one
// file may take of a workstation's memory beside the frames the viewer keeps decoded). A blank
// multi-frame image of some megabytes still opens; a file built to fill the memory does not.
inline constexpr std::uint64_t kInflateFloorBytes = std::uint64_t(64) << 20;
inline constexpr std::uint64_t kMaxInflateRatio = 100;
inline constexpr std::uint64_t kMaxInflatedBytes = std::uint64_t(1) << 30;

// The most a data set of `deflatedBytes` may inflate to.
std::uint64_t inflateBound(std::uint64_t deflatedBytes);

// How deep the sequences of encoded DICOM data nest, found by walking the bytes with a stack of
// its own: element and item headers are read and values skipped, nothing is built.
//
// The walk takes each element as DCMTK's reader takes it (the VR as the file gives it, a value of
// undefined length read as a sequence unless it is encapsulated pixel data, the content of an
// undefined-length UN in implicit VR little endian), and where DCMTK may read a defined-length
// value as a sequence (implicit VR, a private or unknown tag) the walk looks into it when it
// starts with an item, going on after it where it turns out not to be one. Where the encoding
// breaks off otherwise the walk ends, as DCMTK's reading does. It stops at the first level past
// kMaxSequenceDepth. Time is linear in the number of headers, memory bounded by the limit.
struct SequenceNesting {
    int depth = 0;            // deepest nesting met; kMaxSequenceDepth + 1 when the limit was passed
    std::uint64_t offset = 0; // where the first sequence past the limit begins (in the inflated data
                              // set when deflated, else in the file or buffer)
    // When the data set is deflated and inflates past inflateBound(): that bound, else 0. The
    // walk stops there, having held no more than its buffer.
    std::uint64_t inflatedPast = 0;
    bool tooDeep() const { return depth > kMaxSequenceDepth; }
    bool inflatesTooFar() const { return inflatedPast != 0; }
};

// A file as DicomDataSet::load and FrameDecoder::open read it: preamble and meta header, then the
// data set in the transfer syntax the meta header names (inflated when deflated), or, when it
// names none DCMTK knows, in each encoding DCMTK may take the data set for. A file that cannot be
// opened gives depth 0: the load that follows says why. A deflated data set is inflated as it is
// walked, and the walk ends where it passes inflateBound() of the file's deflated bytes.
SequenceNesting scanFileNesting(const QString &path);

// The content of one item (a DICOMDIR record after its item header), `size` bytes in the given
// encoding; an item of undefined length ends with its delimiter.
SequenceNesting scanItemNesting(const char *bytes, std::size_t size, bool explicitVr, bool bigEndian,
                                bool undefinedLength);

} // namespace platform::dicom
