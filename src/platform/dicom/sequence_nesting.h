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
    bool tooDeep() const { return depth > kMaxSequenceDepth; }
};

// A file as DicomDataSet::load and FrameDecoder::open read it: preamble and meta header, then the
// data set in the transfer syntax the meta header names (inflated when deflated), or, when it
// names none DCMTK knows, in each encoding DCMTK may take the data set for. A file that cannot be
// opened gives depth 0: the load that follows says why.
SequenceNesting scanFileNesting(const QString &path);

// The content of one item (a DICOMDIR record after its item header), `size` bytes in the given
// encoding; an item of undefined length ends with its delimiter.
SequenceNesting scanItemNesting(const char *bytes, std::size_t size, bool explicitVr, bool bigEndian,
                                bool undefinedLength);

} // namespace platform::dicom
