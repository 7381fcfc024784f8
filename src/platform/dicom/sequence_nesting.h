#pragma once

// Qt
#include <QString>
// std
#include <cstddef>
#include <cstdint>

class DcmFileFormat;
class OFCondition;

namespace platform::dicom {

// No real data set nests its sequences deeper than this (a structured report nests some tens).
// DCMTK's reader recurses once per level, and a few thousand levels take the whole stack of the
// thread that reads: a file nested deeper is refused before DCMTK is given it.
inline constexpr int kMaxSequenceDepth = 256;

// A deflated data set is inflated whole into memory: a compressed stream cannot be read
// lazily, as the long values of other files are. What one file may hold in memory is bounded
// here, whatever it deflates from: 1 GiB, about an eighth of the 8 GiB of a modest
// workstation, leaving the rest to the frames the viewer keeps decoded, to the program and to
// the system. The bound is what an image of that size meets, blank or not: near-constant data
// deflate about 1,000 to 1, so how far a file inflates says nothing of whether it is honest;
// only what it takes of the memory does.
inline constexpr std::uint64_t kMaxInflatedBytes = std::uint64_t(1) << 30;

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
    // When the data set is deflated and holds more than kMaxInflatedBytes: that bound, else 0.
    // The walk stops there, having held no more than its buffer.
    std::uint64_t inflatedPast = 0;
    bool tooDeep() const { return depth > kMaxSequenceDepth; }
    bool inflatesTooFar() const { return inflatedPast != 0; }
};

// A file as DicomDataSet::load and FrameDecoder::open read it (readDicomFile()). DCMTK itself
// reads the preamble and meta header and decides the data set's transfer syntax, as it does
// for every load: a meta header of any shape (a doubled Transfer Syntax UID, one padded or
// unknown) leads the walk to the stream DCMTK's data set reader would be given, inflated where
// DCMTK would inflate it, in the encoding DCMTK would read it in. The meta header is walked
// first in every encoding it may be read in, since DCMTK's reading of it recurses too. A file
// that cannot be opened gives depth 0: the load that follows says why. A deflated data set is
// inflated as it is walked, and the walk ends where it passes kMaxInflatedBytes.
SequenceNesting scanFileNesting(const QString &path);

// How every reader of a DICOM file hands it to DCMTK: the bounds scanFileNesting() finds hold
// for this reading and no other.
OFCondition readDicomFile(DcmFileFormat &file, const QString &path);

// The content of one item (a DICOMDIR record after its item header), `size` bytes in the given
// encoding; an item of undefined length ends with its delimiter.
SequenceNesting scanItemNesting(const char *bytes, std::size_t size, bool explicitVr, bool bigEndian,
                                bool undefinedLength);

} // namespace platform::dicom
