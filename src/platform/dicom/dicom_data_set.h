#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class DcmDataset;
class DcmFileFormat;

namespace platform::dicom {

// 32-bit tag: group in the high half, element in the low half.
using Tag = std::uint32_t;
// Value representation as two ASCII letters, the first in the high byte (AE is 0x4145).
using VrCode = std::uint16_t;

constexpr Tag makeTag(std::uint16_t group, std::uint16_t element)
{
    return (Tag(group) << 16) | element;
}
constexpr VrCode makeVr(char a, char b)
{
    return VrCode((std::uint8_t(a) << 8) | std::uint8_t(b));
}

inline constexpr Tag kItemTag = 0xFFFEE000;
inline constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFF;

struct DecodedFrame;
class PrefetchedFile;

// Opaque handle of one node of a loaded data set: a data element, a sequence or a
// sequence item. It points into the data set that returned it and stays valid until that
// data set is reset, reloaded or destroyed (or the element is removed by a write).
class Element;

struct AgeValue {
    std::uint16_t number = 0;
    char unit = 'Y'; // D, W, M or Y
};

struct DateValue {
    int year = 0, month = 0, day = 0;
};

struct TimeValue {
    int hours = 0, minutes = 0, seconds = 0;
    int fraction = 0; // microseconds
};

struct DateTimeValue {
    DateValue date;
    TimeValue time; // 00:00:00 when the value has no time part; a UTC offset is ignored
};

// One parsed DICOM file. Reads files with or without preamble and meta header, in any
// transfer syntax DCMTK can parse; every getter is total: a missing element or a value that
// cannot be read as asked gives nullptr or std::nullopt, never an exception.
//
// A data set belongs to one thread at a time; the class keeps no shared state.
class DicomDataSet
{
public:
    DicomDataSet();
    virtual ~DicomDataSet();
    DicomDataSet(const DicomDataSet &) = delete;
    DicomDataSet &operator=(const DicomDataSet &) = delete;

    // Status codes of load() and save(); 0 is success.
    enum Status : int {
        Ok = 0,
        FileNotFound = 1,
        ReadError = 2,     // damaged, truncated or not DICOM at all
        OutOfMemory = 3,
        WriteError = 4,
    };

    // What kept the last load from succeeding, in the kinds a reader is told about; errorText()
    // has the details (the path, DCMTK's words, a byte offset).
    enum class Failure {
        None,
        Missing,       // nothing at the path
        NotAFile,      // a folder, a device or a pipe
        Unreadable,    // the system refused to read it
        NotDicom,      // no DICOM data at its start, or no data set at all
        EndsEarly,     // a value or sequence runs past the end of the file
        Damaged,       // the encoding breaks off: a bad length, tag, VR or item
        NestedTooDeep, // sequences nested deeper than kMaxSequenceDepth: refused unread
        InflatesTooFar, // a deflated data set holding more than kMaxInflatedBytes: refused unread
        OutOfMemory,
    };

    // Replaces the content with the file's. On failure the data set is empty and
    // errorText() and failure() tell why (also sent to the debug log). A file whose sequences
    // nest deeper than any real file's, or whose deflated data set holds more than the viewer
    // opens of one file, is refused before DCMTK parses it. A file read ahead at
    // start-up (PrefetchedFile) is taken instead of read again when it is still the same file,
    // its refusal too.
    int load(const QString &path);
    // Writes the content as a DICOM file with meta header (explicit VR little endian unless
    // the content is still encapsulated, which keeps its transfer syntax).
    int save(const QString &path);
    // Empties the data set; every Element handle becomes invalid.
    void reset();

    bool isEmpty() const;
    QString errorText() const { return m_errorText; }
    Failure failure() const { return m_failure; }
    // UID of the transfer syntax the file was read in (empty when unknown).
    QString transferSyntaxUid() const;

    // Tree walk. Items of a sequence are nodes with tag (FFFE,E000).
    // Pre-order over every node, nested ones included, each node before its children.
    Element *firstElement() const;
    Element *nextElement(const Element *element) const;
    // Next node on the same level (next element of the item, next item of the sequence).
    Element *nextSibling(const Element *element) const;
    // First item of a sequence, first element of an item; nullptr for anything else.
    Element *firstChild(const Element *element) const;
    // The sequence of an item, the item holding an element; nullptr at the top level.
    Element *parent(const Element *element) const;
    // Nesting depth: 0 for top-level elements, +1 for every sequence above the node.
    int level(const Element *element) const;

    // First element with the tag. levelOnly: among the siblings of start (the top level
    // when start is nullptr); otherwise over the whole tree in pre-order, from the start
    // of the data set when start is nullptr, else after start.
    Element *findFirst(const Element *start, Tag tag, bool levelOnly) const;
    // Next element with the same tag as current, on its level or through the tree.
    Element *findNext(const Element *current, bool levelOnly) const;
    // Last top-level element with the tag.
    Element *findLast(Tag tag) const;

    // Per-frame functional group lookup of enhanced multi-frame objects: the element
    // valueTag inside macroTag (a sequence such as Plane Position (0020,9113)) of the
    // frame's item of the Per-frame Functional Groups Sequence (5200,9230); when the frame
    // has none, the same path in the Shared Functional Groups Sequence (5200,9229).
    // frameIndex is 0-based; nullptr when nothing is found.
    Element *findFunctionalGroupElement(int frameIndex, Tag macroTag, Tag valueTag) const;

    // Element record.
    static Tag tag(const Element *element);
    static VrCode vr(const Element *element);
    // Value length as stored in the file; kUndefinedLength for sequences and items read
    // with undefined length.
    static std::uint32_t valueLength(const Element *element);
    static bool isItem(const Element *element);
    static bool isSequence(const Element *element);
    // Number of values (items of a sequence).
    std::uint32_t valueCount(const Element *element) const;

    // Typed getters: `count` values from `index` (count -1 = to the end), or nullopt when
    // the element is null, has no such values or the VR cannot give that type.
    // Strings: the raw value bytes of each value (no character-set decoding, padding
    // removed as DICOM defines it for the VR).
    std::optional<std::vector<QByteArray>> stringValues(const Element *element, int index = 0, int count = -1) const;
    // OB, UN and any other byte-valued VR: the bytes.
    std::optional<std::vector<std::uint8_t>> byteValues(const Element *element, int index = 0, int count = -1) const;
    // US, SS, OW (16-bit; SS as its bit pattern).
    std::optional<std::vector<std::uint16_t>> shortValues(const Element *element, int index = 0, int count = -1) const;
    // IS, SL, SS, US, UL, AT (AT as group << 16 | element; UL as its bit pattern).
    std::optional<std::vector<std::int64_t>> longValues(const Element *element, int index = 0, int count = -1) const;
    // FL.
    std::optional<std::vector<float>> floatValues(const Element *element, int index = 0, int count = -1) const;
    // DS, FD, FL, OD, OF and the integer VRs, at full double precision.
    std::optional<std::vector<double>> doubleValues(const Element *element, int index = 0, int count = -1) const;
    std::optional<std::vector<DateValue>> dateValues(const Element *element, int index = 0, int count = -1) const;
    std::optional<std::vector<TimeValue>> timeValues(const Element *element, int index = 0, int count = -1) const;
    std::optional<std::vector<DateTimeValue>> dateTimeValues(const Element *element, int index = 0, int count = -1) const;
    std::optional<std::vector<AgeValue>> ageValues(const Element *element, int index = 0, int count = -1) const;
    // The value bytes as held in memory (little endian for binary VRs); nullopt for
    // sequences and items.
    std::optional<QByteArray> rawValue(const Element *element) const;

    // Writes. Insert a new empty element of the given VR as a child of `parent` (an item, or
    // the top level when nullptr); for VR SQ the element is a sequence, and an item tag
    // inserts a new item into the sequence `parent`. nullptr when the insert is refused.
    Element *insertElement(Element *parent, Tag tag, VrCode vr);
    // Stores values given as a backslash-joined string / raw bytes; false when refused.
    bool setStringValue(Element *element, const QByteArray &value);
    bool setBinaryValue(Element *element, const QByteArray &bytes);

    // Frames of the pixel data: Number of Frames (0028,0008), 1 when absent; 0 without
    // top-level pixel data (7FE0,0010).
    int frameCount() const;
    // Overlay planes: groups 6000-601E that carry Overlay Rows (60xx,0010).
    int overlayCount() const;

    // For the DICOM adapter's own code only (codecs, frame decoding): DCMTK headers are
    // not visible above platform/dicom.
    DcmFileFormat *fileFormat() const { return m_file.get(); }
    DcmDataset *dataset() const;
    // The first frame decoded when the file was read ahead, handed out once (null when
    // there is none); a write or a reload drops it.
    std::unique_ptr<DecodedFrame> takeFirstFrame() const;

private:
    friend class PrefetchedFile;
    // load() without looking at the file read ahead.
    int readFile(const QString &path);

    std::unique_ptr<DcmFileFormat> m_file;
    mutable std::unique_ptr<DecodedFrame> m_firstFrame;
    QString m_errorText;
    Failure m_failure = Failure::None;
};

} // namespace platform::dicom
