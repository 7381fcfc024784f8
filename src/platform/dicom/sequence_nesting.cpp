#include "platform/dicom/sequence_nesting.h"

// std
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>
// Qt
#include <QFile>
// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcistrma.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dctag.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/dcmdata/dcxfer.h>
// Local
#include "platform/dicom/dcmtk_guard.h"
#include "platform/dicom/dicom_dictionary.h"

namespace platform::dicom {

namespace {

constexpr std::uint64_t kOpen = ~std::uint64_t(0); // a container that ends with its delimiter
constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
constexpr std::uint16_t kItemGroup = 0xFFFE;
constexpr std::uint16_t kItem = 0xE000;
constexpr std::uint16_t kItemEnd = 0xE00D;
constexpr std::uint16_t kSequenceEnd = 0xE0DD;
constexpr std::uint16_t kMetaGroup = 0x0002;

struct Encoding {
    bool explicitVr = true;
    bool bigEndian = false;
};

constexpr Encoding kImplicitLittle {false, false};

std::uint16_t u16(const std::uint8_t *p, bool big)
{
    return big ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t u32(const std::uint8_t *p, bool big)
{
    return big ? (std::uint32_t(u16(p, true)) << 16) | u16(p + 2, true)
               : std::uint32_t(u16(p, false)) | (std::uint32_t(u16(p + 2, false)) << 16);
}

// DCMTK's reading of a VR name and whether its length field is the long one, remembered per
// name: the table lookup behind it compares the name with each VR's in turn, and cost most of
// the walk when made for every element.
DcmEVR vrOfName(const char name[2], bool *extended)
{
    static std::array<std::atomic<std::uint16_t>, 65536> known {};
    std::atomic<std::uint16_t> &slot = known[(std::uint8_t(name[0]) << 8) | std::uint8_t(name[1])];
    std::uint16_t entry = slot.load(std::memory_order_relaxed);
    if (entry == 0) {
        const char text[3] = {name[0], name[1], 0};
        const DcmVR parsed(text);
        entry = std::uint16_t(0x8000 | (parsed.usesExtendedLengthEncoding() ? 0x4000 : 0)
                              | (std::uint16_t(parsed.getEVR()) & 0x3FFF));
        slot.store(entry, std::memory_order_relaxed);
    }
    *extended = (entry & 0x4000) != 0;
    return DcmEVR(entry & 0x3FFF);
}

enum class Kind : std::uint8_t {
    Meta,      // the meta header: elements while their group is 0002
    DataSet,   // the top level: elements to the end of the stream
    Item,      // elements to the item's end or its delimiter
    Sequence,  // items to the sequence's end or its delimiter
    Fragments, // encapsulated pixel data: items of bytes to the delimiter
};

struct Frame {
    Kind kind;
    Encoding encoding;
    std::uint64_t end; // position after the container, kOpen when it ends with a delimiter
    // A defined-length value DCMTK may read as bytes, walked in case it reads it as a sequence:
    // where it turns out not to be one, the walk goes on after it.
    bool speculative;
};

// The bytes a walk reads its stream into, a block at a time. Left as the allocator gives them:
// a walk reads before it looks, and a header of a few hundred bytes would otherwise pay for
// clearing the whole block, at every walk. One for the walks of one scan, one after another.
class ReadBuffer {
public:
    static constexpr std::size_t kSize = std::size_t(1) << 16;
    char *data() const { return m_bytes.get(); }
    std::size_t size() const { return kSize; }

private:
    std::unique_ptr<char[]> m_bytes = std::make_unique_for_overwrite<char[]>(kSize);
};

// One walk over one stream in one encoding.
class Walk {
public:
    // `bound`: the bytes of the stream the walk may take; past them it ends (see pastBound()).
    // `buffer` is the walk's until it ends.
    Walk(DcmInputStream &in, ReadBuffer &buffer, std::uint64_t base, std::uint64_t bound = kOpen)
        : m_in(in)
        , m_data(buffer.data())
        , m_size(buffer.size())
        , m_base(base)
        , m_bound(bound)
    { }

    void run(Kind top, Encoding encoding, std::uint64_t end)
    {
        open(top, encoding, end, false, 0);
        while (!m_stack.empty() && !m_result.tooDeep() && !m_pastBound) {
            const Frame &frame = m_stack.back();
            if (frame.end != kOpen && m_pos >= frame.end) {
                close();
                continue;
            }
            bool ok = false;
            switch (frame.kind) {
            case Kind::Meta:
            case Kind::DataSet:
            case Kind::Item:
                ok = element();
                break;
            case Kind::Sequence:
                ok = item();
                break;
            case Kind::Fragments:
                ok = fragment();
                break;
            }
            // The encoding breaks off here: DCMTK's reading ends with an error at the same
            // place, unless the value was only taken for a sequence on the chance.
            if (!ok && (m_pastBound || !recover())) {
                m_broken = true;
                break;
            }
        }
    }

    const SequenceNesting &result() const { return m_result; }
    // Bytes of the stream the walk took.
    std::uint64_t position() const { return m_pos; }
    bool broken() const { return m_broken; }
    // Whether the stream claims bytes past the walk's bound.
    bool pastBound() const { return m_pastBound; }

private:
    // The stream is read in blocks: a seek or a put-back per element header would cost a
    // system call each and drop the file's buffer, which made the walk half as dear as the load.
    // The first blocks are small, the later ones as large as the buffer: most headers end within
    // a few kilobytes, and a block reads what follows them too (the pixels).
    bool fill(std::size_t need)
    {
        if (m_buffered - m_taken >= need)
            return true;
        if (m_taken > 0) {
            std::memmove(m_data, m_data + m_taken, m_buffered - m_taken);
            m_buffered -= m_taken;
            m_taken = 0;
        }
        while (m_buffered < need) {
            const std::size_t block = std::min(m_size - m_buffered, std::max(need - m_buffered, m_block));
            const offile_off_t got = m_in.read(m_data + m_buffered, offile_off_t(block));
            if (got <= 0)
                return false;
            m_buffered += std::size_t(got);
            m_block = std::min(m_size, m_block * 2);
        }
        return true;
    }

    // Whether n more bytes would take the walk past its bound. A value is judged by its length,
    // without inflating it: one that claims more than the bound leaves is refused as it is met,
    // at the cost of its header. A stream that does not hold what its lengths claim is refused
    // too, where DCMTK would have found it cut short after reserving the claim.
    bool beyondBound(std::uint64_t n)
    {
        if (m_bound == kOpen || n <= m_bound - m_pos)
            return false;
        m_pastBound = true;
        return true;
    }

    bool read(void *out, std::size_t n)
    {
        if (beyondBound(n) || n > m_limit - m_pos)
            return false;
        auto *to = static_cast<char *>(out);
        while (n > 0) {
            if (m_taken == m_buffered && !fill(1))
                return false;
            const std::size_t step = std::min(n, m_buffered - m_taken);
            std::memcpy(to, m_data + m_taken, step);
            to += step;
            m_taken += step;
            m_pos += step;
            n -= step;
        }
        return true;
    }

    // Headers only: at most a few bytes.
    bool peek(void *out, std::size_t n)
    {
        if (beyondBound(n) || n > m_limit - m_pos || !fill(n))
            return false;
        std::memcpy(out, m_data + m_taken, n);
        return true;
    }

    bool skip(std::uint64_t n)
    {
        if (beyondBound(n) || n > m_limit - m_pos)
            return false;
        const std::size_t held = std::size_t(std::min<std::uint64_t>(n, m_buffered - m_taken));
        m_taken += held;
        m_pos += held;
        n -= held;
        if (n == 0)
            return true;
        // Past what is held: a short value is read past, a long one (pixel data) skipped.
        if (n < m_size) {
            if (!fill(std::size_t(n)))
                return false;
            m_taken += std::size_t(n);
            m_pos += n;
            return true;
        }
        while (n > 0) {
            const offile_off_t step = offile_off_t(std::min<std::uint64_t>(n, std::uint64_t(1) << 30));
            const offile_off_t got = m_in.skip(step);
            if (got <= 0)
                return false;
            m_pos += std::uint64_t(got);
            n -= std::uint64_t(got);
        }
        return true;
    }

    bool open(Kind kind, Encoding encoding, std::uint64_t end, bool speculative, std::uint64_t start)
    {
        if (end != kOpen && end > m_limit)
            return false;
        m_stack.push_back({kind, encoding, end, speculative});
        if (speculative)
            m_limit = end;
        if (kind == Kind::Sequence) {
            ++m_depth;
            if (m_depth > m_result.depth) {
                m_result.depth = m_depth;
                if (m_result.tooDeep())
                    m_result.offset = m_base + start;
            }
        }
        return true;
    }

    void close()
    {
        const Frame frame = m_stack.back();
        m_stack.pop_back();
        if (frame.kind == Kind::Sequence)
            --m_depth;
        if (frame.speculative) {
            m_limit = kOpen;
            for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
                if (it->speculative) {
                    m_limit = it->end;
                    break;
                }
            }
        }
    }

    // Back out of the innermost value taken for a sequence on the chance, and on after it.
    bool recover()
    {
        for (std::size_t i = m_stack.size(); i-- > 0;) {
            if (!m_stack[i].speculative)
                continue;
            const std::uint64_t end = m_stack[i].end;
            while (m_stack.size() > i)
                close();
            return end >= m_pos && skip(end - m_pos);
        }
        return false;
    }

    bool element()
    {
        const Frame frame = m_stack.back();
        const bool big = frame.encoding.bigEndian;
        const std::uint64_t start = m_pos;
        std::array<std::uint8_t, 12> h {};
        if (frame.kind != Kind::Item && frame.end == kOpen) {
            // The top level ends with the stream; the meta header where another group begins
            // (DCMTK takes group 0002 in either byte order for one), but not before the end its
            // group length gives: DCMTK reads every element up to there as the meta header's.
            if (!peek(h.data(), 4)
                || (frame.kind == Kind::Meta && m_pos >= m_groupLengthEnd && !(h[0] == 0x02 && h[1] == 0x00)
                    && !(h[0] == 0x00 && h[1] == 0x02))) {
                close();
                return true;
            }
        }
        // Tag and length, or tag, VR and the short length or the two bytes before the long one:
        // eight bytes in every encoding, item delimiters included.
        if (!read(h.data(), 8))
            return false;
        const std::uint16_t group = u16(h.data(), big);
        const std::uint16_t number = u16(h.data() + 2, big);
        if (group == kItemGroup && (number == kItem || number == kItemEnd || number == kSequenceEnd)) {
            if (frame.kind != Kind::Item || number == kItem)
                return false;
            close();
            // A sequence delimiter in an item ends the item and its sequence.
            if (number == kSequenceEnd && !m_stack.empty() && m_stack.back().kind == Kind::Sequence)
                close();
            return true;
        }

        DcmEVR vr = EVR_UNKNOWN;
        std::uint32_t length = 0;
        if (frame.encoding.explicitVr) {
            const char name[2] = {char(h[4]), char(h[5])};
            // DCMTK's own VR table decides the size of the length field, unknown VRs included.
            bool extended = false;
            vr = vrOfName(name, &extended);
            if (extended) {
                if (!read(h.data() + 8, 4))
                    return false;
                length = u32(h.data() + 8, big);
            } else {
                length = u16(h.data() + 6, big);
            }
        } else {
            length = u32(h.data() + 4, big);
            vr = DcmTag(group, number).getEVR();
        }

        if (length == kUndefined) {
            const bool pixelData = group == 0x7FE0 && number == 0x0010;
            const bool bytes = vr == EVR_OB || vr == EVR_OW || vr == EVR_ox;
            if (pixelData && bytes)
                return open(Kind::Fragments, frame.encoding, kOpen, false, start);
            // Bytes of undefined length are read as a sequence in the data set's encoding; an
            // unknown or UN value as a sequence in implicit VR little endian.
            const Encoding inner = vr == EVR_SQ || bytes ? frame.encoding : kImplicitLittle;
            return open(Kind::Sequence, inner, kOpen, false, start);
        }
        // DCMTK refuses a value that runs past the end of its item.
        if (frame.kind == Kind::Item && frame.end != kOpen && length > frame.end - m_pos)
            return false;
        if (vr == EVR_SQ)
            return open(Kind::Sequence, frame.encoding, m_pos + length, false, start);
        if (!frame.encoding.explicitVr && length >= 8) {
            // A private sequence takes its VR from a private dictionary: a value that starts
            // with an item may be one.
            std::array<std::uint8_t, 4> next {};
            if (peek(next.data(), next.size()) && u16(next.data(), big) == kItemGroup
                && u16(next.data() + 2, big) == kItem)
                return open(Kind::Sequence, frame.encoding, m_pos + length, true, start);
        }
        if (frame.kind == Kind::Meta && group == kMetaGroup && number == 0x0000 && length == 4) {
            std::array<std::uint8_t, 4> value {};
            if (!read(value.data(), value.size()))
                return false;
            m_groupLengthEnd = m_pos + u32(value.data(), big);
            return true;
        }
        return skip(length);
    }

    // The tag number and length of an item, item end or sequence end; false when the next
    // eight bytes are not one of the item group's.
    bool itemHeader(bool big, std::uint16_t &number, std::uint32_t &length)
    {
        std::array<std::uint8_t, 8> h {};
        if (!read(h.data(), h.size()) || u16(h.data(), big) != kItemGroup)
            return false;
        number = u16(h.data() + 2, big);
        length = u32(h.data() + 4, big);
        return true;
    }

    bool item()
    {
        const Frame frame = m_stack.back();
        std::uint16_t number = 0;
        std::uint32_t length = 0;
        if (!itemHeader(frame.encoding.bigEndian, number, length))
            return false;
        if (number == kSequenceEnd) {
            close();
            return true;
        }
        if (number != kItem)
            return false;
        if (length == kUndefined)
            return open(Kind::Item, frame.encoding, kOpen, false, m_pos);
        return length == 0 || open(Kind::Item, frame.encoding, m_pos + length, false, m_pos);
    }

    bool fragment()
    {
        std::uint16_t number = 0;
        std::uint32_t length = 0;
        if (!itemHeader(m_stack.back().encoding.bigEndian, number, length))
            return false;
        if (number == kSequenceEnd) {
            close();
            return true;
        }
        return number == kItem && length != kUndefined && skip(length);
    }

    DcmInputStream &m_in;
    char *const m_data; // the buffer's
    const std::size_t m_size;
    std::size_t m_block = std::size_t(1) << 12; // the next block read
    std::size_t m_buffered = 0;                 // bytes of the buffer read from the stream
    std::size_t m_taken = 0;    // of which the walk has taken
    const std::uint64_t m_base;
    std::uint64_t m_pos = 0;
    std::uint64_t m_limit = kOpen;
    std::uint64_t m_bound;
    bool m_pastBound = false;
    std::vector<Frame> m_stack;
    int m_depth = 0;
    bool m_broken = false;
    SequenceNesting m_result;
    // Where the meta header ends by its group length (0002,0000); 0 without one.
    std::uint64_t m_groupLengthEnd = 0;
};

void keepDeeper(SequenceNesting &kept, const SequenceNesting &found)
{
    if (found.depth > kept.depth)
        kept = found;
}

// The data set reader DCMTK is given when it reads a file, standing in for the one a loaded
// file holds: DCMTK reads the preamble and meta header, looks up the data set's transfer syntax
// there, and hands this reader its stream at the data set's first byte with that syntax, as it
// does at every load. The reader takes the syntax as DCMTK's own reader takes it (guessed from
// the first bytes where the meta header names none DCMTK knows) and walks the data set in that
// stream, inflated where DCMTK would inflate it, instead of building it.
class DataSetWalk : public DcmDataset
{
public:
    explicit DataSetWalk(ReadBuffer &buffer)
        : m_buffer(buffer)
    { }

    OFCondition read(DcmInputStream &in, const E_TransferSyntax xfer, const E_GrpLenEncoding glenc,
                     const Uint32 maxReadLength) override
    {
        return readUntilTag(in, xfer, glenc, maxReadLength, DCM_UndefinedTagKey);
    }

    OFCondition readUntilTag(DcmInputStream &in, const E_TransferSyntax xfer, const E_GrpLenEncoding,
                             const Uint32, const DcmTagKey &) override
    {
        setTransferState(ERW_ready);
        if (in.status().bad() || in.eos())
            return in.status();
        E_TransferSyntax syntax = xfer;
        const bool plain = xfer == EXS_Unknown || xfer == EXS_LittleEndianImplicit || xfer == EXS_LittleEndianExplicit
            || xfer == EXS_BigEndianExplicit || xfer == EXS_BigEndianImplicit;
        if (xfer == EXS_Unknown || (dcmAutoDetectDatasetXfer.get() && plain))
            syntax = checkTransferSyntax(in);
        const DcmXfer encoding(syntax);
        const E_StreamCompression compression = encoding.getStreamCompression();
        if (compression == ESC_unsupported)
            return EC_UnsupportedEncoding;
        const std::uint64_t start = std::uint64_t(in.tell());
        if (compression != ESC_none) {
            const OFCondition installed = in.installCompressionFilter(compression);
            if (installed.bad())
                return installed;
        }
        const bool inflating = compression != ESC_none;
        Walk walk(in, m_buffer, inflating ? 0 : start, inflating ? kMaxInflatedBytes : kOpen);
        walk.run(Kind::DataSet, Encoding {bool(encoding.isExplicitVR()), encoding.getByteOrder() == EBO_BigEndian},
                 kOpen);
        m_found = walk.result();
        if (walk.pastBound())
            m_found.inflatedPast = kMaxInflatedBytes;
        return EC_Normal;
    }

    const SequenceNesting &found() const { return m_found; }

private:
    ReadBuffer &m_buffer;
    SequenceNesting m_found;
};

} // namespace

OFCondition readDicomFile(DcmFileFormat &file, const QString &path)
{
    // Files without preamble and meta header are read too: the transfer syntax is then guessed
    // from the first bytes of the data set.
    return file.loadFile(OFFilename(QFile::encodeName(path).constData()), EXS_Unknown, EGL_noChange,
                         DCM_MaxReadLength, ERM_autoDetect);
}

SequenceNesting scanFileNesting(const QString &path)
{
    // Implicit VR takes each element's VR from DCMTK's dictionary.
    DicomDictionary::ensureLoaded();
    return guardDcmtk([&]() -> SequenceNesting {
        const OFFilename name(QFile::encodeName(path).constData());
        // Where DCMTK may find a meta header: after a preamble and "DICM", after "DICM" alone,
        // or at the start.
        std::vector<std::uint64_t> metaStarts;
        {
            DcmInputFileStream in(name);
            if (!in.good())
                return {};
            std::array<std::uint8_t, 132> head {};
            const offile_off_t got = in.read(head.data(), offile_off_t(head.size()));
            if (got == offile_off_t(head.size()) && std::memcmp(head.data() + 128, "DICM", 4) == 0)
                metaStarts.push_back(132);
            if (got >= 4 && std::memcmp(head.data(), "DICM", 4) == 0)
                metaStarts.push_back(4);
            if (got >= 2 && ((head[0] == 0x02 && head[1] == 0x00) || (head[0] == 0x00 && head[1] == 0x02)))
                metaStarts.push_back(0);
        }

        // DCMTK's reading of the meta header recurses as its reading of a data set does, and it
        // takes the header's encoding from its first bytes: each place and encoding it may read
        // one in is walked before DCMTK reads it.
        ReadBuffer buffer;
        SequenceNesting deepest;
        for (const std::uint64_t start : metaStarts) {
            for (const Encoding encoding : {Encoding {true, false}, Encoding {false, false}, Encoding {true, true},
                                            Encoding {false, true}}) {
                DcmInputFileStream in(name, offile_off_t(start));
                Walk walk(in, buffer, start);
                walk.run(Kind::Meta, encoding, kOpen);
                keepDeeper(deepest, walk.result());
                if (deepest.tooDeep())
                    return deepest;
            }
        }

        // The data set, in the stream and the transfer syntax DCMTK's reading gives it.
        auto *walk = new DataSetWalk(buffer);
        DcmFileFormat file(walk, OFFalse);
        (void)readDicomFile(file, path);
        keepDeeper(deepest, walk->found());
        deepest.inflatedPast = walk->found().inflatedPast;
        return deepest;
    });
}

SequenceNesting scanItemNesting(const char *bytes, std::size_t size, bool explicitVr, bool bigEndian,
                                bool undefinedLength)
{
    if (!bytes)
        return {};
    DicomDictionary::ensureLoaded();
    return guardDcmtk([&]() -> SequenceNesting {
        DcmInputBufferStream in;
        in.setBuffer(bytes, offile_off_t(size));
        in.setEos();
        ReadBuffer buffer;
        Walk walk(in, buffer, 0);
        walk.run(Kind::Item, Encoding {explicitVr, bigEndian}, undefinedLength ? kOpen : std::uint64_t(size));
        return walk.result();
    });
}

} // namespace platform::dicom
