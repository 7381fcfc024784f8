/*
 * Walks a DICOMDIR's bytes with a small element reader and lets DCMTK parse single records on
 * request. open() starts from fresh state, and scan() goes through preamble, meta header and data
 * set until scanSequence() meets the records and notes one entry for each item. Every file read
 * goes through ensure(), which keeps one window of the file in memory, while pos marks the
 * walker's place. load() needs an opened file: it brings a noted item's bytes into the same window
 * and builds a DcmItem from them.
 */
#include "platform/dicom/directory_record_file.h"

// Qt
#include <QFile>

// Local
#include "platform/dicom/dcmtk_guard.h"
#include "platform/dicom/dicom_dictionary.h"
#include "platform/dicom/dicom_log.h"
#include "platform/dicom/sequence_nesting.h"

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace platform::dicom {

namespace {

// Items and delimiters of this group carry no VR, not even in explicit encoding, so header()
// treats them apart.
constexpr std::uint16_t kItemGroup = 0xFFFE;
constexpr std::uint16_t kItem = 0xE000;
constexpr std::uint16_t kItemEnd = 0xE00D;
constexpr std::uint16_t kSequenceEnd = 0xE0DD;
constexpr Tag kCharacterSet = 0x00080005;
constexpr Tag kFirstRoot = 0x00041200;
constexpr Tag kRecordSequence = 0x00041220;
constexpr Tag kNext = 0x00041400;
constexpr Tag kLower = 0x00041420;
constexpr Tag kType = 0x00041430;
// Deeper nesting than this inside a record is taken for damage (no DICOMDIR nests so deep).
constexpr int kMaxDepth = 32;
// A record of more bytes than this is not parsed (a record holds a few hundred).
constexpr std::uint32_t kMaxRecordBytes = 64u << 20;
constexpr std::size_t kBufferBytes = 1u << 20;

// In explicit encoding these VRs have a 12-byte header: two reserved bytes follow the VR, then a
// 32-bit length. A long VR missing from the list would be read with a 16-bit length, and the walk
// would lose its place from there on.
bool isLongVr(const char vr[2])
{
    static const char *const longVrs[] = {"OB", "OW", "OF", "SQ", "UT", "UN", "UC", "UR", "OD", "OL", "OV", "SV", "UV"};
    for (const char *v : longVrs)
        if (vr[0] == v[0] && vr[1] == v[1])
            return true;
    return false;
}

// Any two capitals pass, known VR or not. It lets header() stop at bytes that cannot be an
// explicit header before a length is taken from them.
bool isVrText(const char vr[2])
{
    return vr[0] >= 'A' && vr[0] <= 'Z' && vr[1] >= 'A' && vr[1] <= 'Z';
}

// Strips the padding that makes DICOM values even in length: spaces and NULs at the end, spaces
// alone at the start. A UID stored with a closing NUL then equals its plain text; a value of
// padding alone becomes empty.
QByteArray trimmedValue(const QByteArray &raw)
{
    qsizetype end = raw.size();
    while (end > 0 && (raw.at(end - 1) == ' ' || raw.at(end - 1) == '\0'))
        --end;
    qsizetype start = 0;
    while (start < end && raw.at(start) == ' ')
        ++start;
    return raw.mid(start, end - start);
}

// The comparison is exact, so the value must be trimmed first. An empty or unlisted type gives
// Other.
DirectoryRecordFile::RecordType typeOf(const QByteArray &value)
{
    using T = DirectoryRecordFile::RecordType;
    if (value == "PATIENT")
        return T::Patient;
    if (value == "STUDY")
        return T::Study;
    if (value == "SERIES")
        return T::Series;
    if (value == "IMAGE")
        return T::Image;
    return T::Other;
}

// One element or item header. vr stays zero for items and in implicit encoding; length may be the
// undefined-length mark, so undefined() must be asked before length is added to a position.
struct Header {
    std::uint16_t group = 0, element = 0;
    char vr[2] = {0, 0};
    std::uint32_t length = 0;
    Tag tag() const { return makeTag(group, element); }
    bool undefined() const { return length == kUndefinedLength; }
};

// Why a scan stopped early.
struct Damage {
    QString text;
};

} // namespace

// State of one opened file. The window holds file bytes [bufferStart, bufferStart + bufferLength);
// buffer itself may be larger than that. explicitVr and bigEndian keep their defaults until scan()
// has read the transfer syntax.
struct DirectoryRecordFile::Private {
    QString path;
    // Owned: the destructor closes it, so replacing the Private in open() also closes the file
    // opened before.
    int fd = -1;
    qint64 size = 0;
    bool explicitVr = true;
    bool bigEndian = false; // of the data set; the meta header is always little endian
    // The read-ahead window of the file.
    std::size_t bufferBytes = kBufferBytes;
    std::vector<char> buffer;
    qint64 bufferStart = 0;
    qint64 bufferLength = 0;
    qint64 pos = 0;

    bool hasSequence = false;
    std::uint32_t firstRoot = 0;
    QByteArray characterSet;
    std::vector<Record> records;
    bool damaged = false;
    bool stopped = false;
    QString error;

    ~Private()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Bytes [at, at + n) into the window; false past the end or on a read error (error set).
    bool ensure(qint64 at, qint64 n)
    {
        if (at < 0 || n < 0 || at + n > size) {
            error = QStringLiteral("the file ends at byte %1").arg(size);
            return false;
        }
        if (at >= bufferStart && at + n <= bufferStart + bufferLength)
            return true;
        // A miss reads a whole window from at onwards, so many small forward steps share one read.
        // A request larger than the window makes the buffer grow. Both overwrite the buffer, so
        // pointers taken from at() before this call must not be used after it.
        const qint64 want = std::max<qint64>(n, qint64(bufferBytes));
        if (qint64(buffer.size()) < want)
            buffer.resize(std::size_t(want));
        qint64 got = 0;
        const qint64 wanted = std::min(want, size - at);
        while (got < wanted) {
            const ssize_t r = ::pread(fd, buffer.data() + got, std::size_t(wanted - got), off_t(at + got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                error = r < 0 ? QStringLiteral("read error at byte %1: %2").arg(at + got).arg(qt_error_string(errno))
                              : QStringLiteral("the file was cut or taken away before byte %1").arg(at + got);
                // Part of the buffer may already be overwritten, so the old window no longer
                // matches its bytes and is given up.
                bufferLength = 0;
                return false;
            }
            got += r;
        }
        bufferStart = at;
        bufferLength = got;
        return got >= n;
    }
    // Valid only for positions that the last successful ensure() covered.
    const char *at(qint64 position) const { return buffer.data() + (position - bufferStart); }
    bool read(void *out, qint64 n)
    {
        if (!ensure(pos, n))
            return false;
        std::memcpy(out, at(pos), std::size_t(n));
        pos += n;
        return true;
    }
    std::uint16_t u16(const char *p) const
    {
        return bigEndian ? std::uint16_t((std::uint8_t(p[0]) << 8) | std::uint8_t(p[1]))
                         : std::uint16_t(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8));
    }
    // u16() orders the bytes inside each half and this orders the halves. Little endian 10 00 00
    // 00 gives 16, and so does big endian 00 00 00 10.
    std::uint32_t u32(const char *p) const
    {
        return bigEndian ? (std::uint32_t(u16(p)) << 16) | std::uint32_t(u16(p + 2))
                         : std::uint32_t(u16(p)) | (std::uint32_t(u16(p + 2)) << 16);
    }

    // An element or item header at pos; explicit VR unless told otherwise.
    bool header(Header &h, bool explicitEncoding)
    {
        if (!ensure(pos, 8))
            return false;
        const char *p = at(pos);
        h.group = u16(p);
        h.element = u16(p + 2);
        // Tag and 32-bit length, 8 bytes in all: the form of items, delimiters and implicit VR
        // elements.
        if (h.group == kItemGroup || !explicitEncoding) {
            h.vr[0] = h.vr[1] = 0;
            h.length = u32(p + 4);
            pos += 8;
            return true;
        }
        h.vr[0] = p[4];
        h.vr[1] = p[5];
        if (!isVrText(h.vr)) {
            error = QStringLiteral("no value representation at byte %1").arg(pos);
            return false;
        }
        if (isLongVr(h.vr)) {
            // The length sits at byte 8, beyond the 8 bytes fetched so far. This ensure() may move
            // the window, so the next line asks at() again instead of using p.
            if (!ensure(pos, 12))
                return false;
            h.length = u32(at(pos) + 8);
            pos += 12;
        } else {
            h.length = u16(p + 6);
            pos += 8;
        }
        return true;
    }
    // Implicit headers name no VR, so an undefined length or the dictionary decides. In explicit
    // encoding a UN of undefined length counts too, as only a delimiter can tell where it ends.
    bool isSequence(const Header &h) const
    {
        if (explicitVr)
            return (h.vr[0] == 'S' && h.vr[1] == 'Q') || (h.undefined() && h.vr[0] == 'U' && h.vr[1] == 'N');
        return h.undefined() || DicomDictionary::vrOf(h.tag()) == makeVr('S', 'Q');
    }
    // Skips the value of an element whose header was just read; no further than limit.
    bool skipValue(const Header &h, qint64 limit, int depth)
    {
        if (!h.undefined()) {
            if (pos + qint64(h.length) > limit) {
                error = QStringLiteral("a value of %1 bytes at byte %2 runs past its place").arg(h.length).arg(pos);
                return false;
            }
            // Only pos moves, so a large value costs no read. A sequence of defined length is also
            // stepped over whole, without a look at its items.
            pos += h.length;
            return true;
        }
        if (!isSequence(h)) {
            error = QStringLiteral("a value of undefined length at byte %1").arg(pos);
            return false;
        }
        // Each sequence of undefined length adds one level. Elements of a record are at depth 0, a
        // sequence right inside it at 1; depth 32 is still walked and 33 is refused, which bounds
        // the recursion through skipItems() and skipElements().
        return skipItems(limit, depth + 1);
    }
    // The items of a sequence of undefined length, up to its delimiter.
    bool skipItems(qint64 limit, int depth)
    {
        if (depth > kMaxDepth) {
            error = QStringLiteral("sequences nested too deeply at byte %1").arg(pos);
            return false;
        }
        for (;;) {
            Header h;
            if (pos + 8 > limit || !header(h, false))
                return fail(QStringLiteral("a sequence without its end"));
            if (h.group == kItemGroup && h.element == kSequenceEnd)
                return true;
            if (h.group != kItemGroup || h.element != kItem)
                return fail(QStringLiteral("no item at byte %1").arg(pos - 8));
            if (!h.undefined()) {
                if (pos + qint64(h.length) > limit)
                    return fail(QStringLiteral("an item runs past its sequence at byte %1").arg(pos));
                pos += h.length;
                continue;
            }
            // No record is passed on: link or type elements inside a nested item must not
            // overwrite those of the directory record around it.
            if (!skipElements(limit, depth, nullptr))
                return false;
        }
    }
    // The elements of an item: up to limit (an item of explicit length: end is its end) or, with
    // a null end, up to its delimiter. The record's own elements go into record when given.
    bool skipElements(qint64 limit, int depth, Record *record, const qint64 *end = nullptr)
    {
        for (;;) {
            // The caller passes the same place as limit and end. An element that reaches across it
            // fails the limit checks below, so pos either meets the end exactly or the walk stops.
            if (end && pos == *end)
                return true;
            Header h;
            if (pos + 8 > limit || !header(h, explicitVr))
                return fail(end ? QStringLiteral("an item cut") : QStringLiteral("an item without its end"));
            if (h.group == kItemGroup) {
                // The item delimiter closes only an item of undefined length. Any other tag of
                // this group among elements means that the walk or the file is out of step.
                if (!end && h.element == kItemEnd)
                    return true;
                return fail(QStringLiteral("a misplaced delimiter at byte %1").arg(pos - 8));
            }
            // A link is taken only in its 4-byte form. With another length the element is skipped
            // like any other and the link stays 0, which means none.
            if (record && !h.undefined() && (h.tag() == kNext || h.tag() == kLower) && h.length == 4) {
                char value[4];
                if (pos + 4 > limit || !read(value, 4))
                    return fail(QStringLiteral("an item cut"));
                (h.tag() == kNext ? record->next : record->lower) = u32(value);
                continue;
            }
            // The bound keeps a damaged length from sizing the buffer; a longer value is skipped
            // and the type stays Other.
            if (record && !h.undefined() && h.tag() == kType && h.length <= 64) {
                QByteArray value(qsizetype(h.length), '\0');
                if (pos + h.length > limit || !read(value.data(), h.length))
                    return fail(QStringLiteral("an item cut"));
                record->type = typeOf(trimmedValue(value));
                continue;
            }
            if (!skipValue(h, limit, depth))
                return false;
        }
    }
    // Keeps the first reason. A read error noted by ensure() would otherwise be covered by the
    // more general message of each caller on the way out.
    bool fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }

    bool scan(const std::atomic<bool> *stop);
    bool scanSequence(const Header &sequence, const std::atomic<bool> *stop);
};

// The scan ends with the record sequence, so firstRoot and characterSet are taken from elements
// ahead of it. False means that the walk broke off; records found until then stay.
bool DirectoryRecordFile::Private::scan(const std::atomic<bool> *stop)
{
    char prefix[4];
    // The 128 bytes of preamble are passed over unread; "DICM" must follow them.
    pos = 128;
    if (!read(prefix, 4) || std::memcmp(prefix, "DICM", 4) != 0) {
        error = QStringLiteral("not a DICOM file");
        return false;
    }
    // File meta information: explicit VR little endian, group 0002.
    QByteArray syntax;
    for (;;) {
        if (!ensure(pos, 2))
            return fail(QStringLiteral("no data set after the meta header"));
        // The meta header ends at the first group other than 0002; its group length is not used.
        // bigEndian is still false here, so group 0004 of a big endian data set is seen as 0x0400,
        // which ends the loop just as well.
        if (u16(at(pos)) != 0x0002)
            break;
        Header h;
        if (!header(h, true) || h.undefined())
            return fail(QStringLiteral("a damaged meta header"));
        if (h.element == 0x0010 && h.length <= 64) {
            syntax = QByteArray(qsizetype(h.length), '\0');
            if (!read(syntax.data(), h.length))
                return false;
            syntax = trimmedValue(syntax);
        } else if (!skipValue(h, size, 0)) {
            return false;
        }
    }
    // A missing transfer syntax leaves the defaults, explicit little endian. A syntax other than
    // the three named here is refused, as header() could not follow its bytes.
    if (syntax == "1.2.840.10008.1.2")
        explicitVr = false;
    else if (syntax == "1.2.840.10008.1.2.2")
        bigEndian = true;
    else if (!syntax.isEmpty() && syntax != "1.2.840.10008.1.2.1")
        return fail(QStringLiteral("transfer syntax %1 is not read").arg(QString::fromLatin1(syntax)));

    while (pos < size) {
        Header h;
        if (!header(h, explicitVr))
            return false;
        if (h.group == kItemGroup)
            return fail(QStringLiteral("an item outside a sequence at byte %1").arg(pos - 8));
        const Tag tag = h.tag();
        if (tag == kRecordSequence)
            return scanSequence(h, stop);
        if (tag == kCharacterSet && !h.undefined() && h.length <= 1024) {
            characterSet = QByteArray(qsizetype(h.length), '\0');
            if (!read(characterSet.data(), h.length))
                return false;
            characterSet = trimmedValue(characterSet);
            continue;
        }
        if (tag == kFirstRoot && h.length == 4) {
            char value[4];
            if (!read(value, 4))
                return false;
            firstRoot = u32(value);
            continue;
        }
        if (!skipValue(h, size, 0))
            return false;
    }
    // Running out of elements without a record sequence is no damage: hasSequence stays false and
    // the list of records empty.
    return true;
}

// A record is appended only after its item was walked to the end, so the list holds complete items
// even when a later one breaks the walk.
bool DirectoryRecordFile::Private::scanSequence(const Header &sequence, const std::atomic<bool> *stop)
{
    hasSequence = true;
    const qint64 declaredEnd = sequence.undefined() ? size : pos + qint64(sequence.length);
    // A cut file: the records up to the cut are read, and the scan ends there as damaged.
    const bool cut = declaredEnd > size;
    const qint64 end = std::min(declaredEnd, size);
    for (std::size_t n = 0;; ++n) {
        // A sequence of defined length has no delimiter and ends by position. When the file was
        // cut exactly between two records, pos also meets end, yet the scan must still report the
        // cut.
        if (!sequence.undefined() && pos == end)
            return cut ? fail(QStringLiteral("the file ends at byte %1, inside its records").arg(size)) : true;
        // Looks at the stop flag before the first record and then once in 4096. Stopping returns
        // true, so open() does not take the short list for damage.
        if ((n & 4095) == 0 && stop && stop->load(std::memory_order_relaxed)) {
            stopped = true;
            return true;
        }
        const qint64 start = pos;
        Header h;
        if (!header(h, false))
            return fail(QStringLiteral("the record sequence is cut"));
        if (h.group == kItemGroup && h.element == kSequenceEnd && sequence.undefined())
            return true;
        if (h.group != kItemGroup || h.element != kItem)
            return fail(QStringLiteral("no record at byte %1").arg(start));
        if (start > qint64(0xFFFFFFFF))
            return fail(QStringLiteral("records beyond 4 GiB cannot be linked"));
        Record record;
        record.offset = std::uint32_t(start);
        record.undefinedLength = h.undefined();
        const qint64 content = pos;
        if (h.undefined()) {
            if (!skipElements(end, 0, &record))
                return false;
        } else {
            qint64 itemEnd = content + qint64(h.length);
            // Writers that dropped elements from the last record without mending its length
            // leave it running past the sequence; its elements still end with the sequence.
            if (itemEnd > end && !sequence.undefined() && !cut) {
                qCDebug(lcDicomAdapter) << "record at" << start << "runs" << itemEnd - end
                                        << "bytes past its sequence; read to the sequence's end";
                itemEnd = end;
            }
            if (itemEnd > size)
                return fail(QStringLiteral("the file ends at byte %1, inside the record at byte %2").arg(size).arg(start));
            if (itemEnd > end)
                return fail(QStringLiteral("the record at byte %1 runs past the sequence").arg(start));
            if (!skipElements(itemEnd, 0, &record, &itemEnd))
                return false;
        }
        // load() brings a record into the window whole, so this limit also bounds that buffer, and
        // it makes the cast to 32 bits below exact.
        if (pos - content > qint64(kMaxRecordBytes))
            return fail(QStringLiteral("the record at byte %1 is too long").arg(start));
        // The length walked, not the one declared. Content at 1900 with a declared 120 bytes in a
        // sequence ending at 2000 was cut back to 2000 above, so 100 is kept and later given to
        // DCMTK.
        record.length = std::uint32_t(pos - content);
        records.push_back(record);
    }
}

// d exists from the start, so the accessors can be called before open().
DirectoryRecordFile::DirectoryRecordFile(std::size_t readAheadBytes)
    : d(std::make_unique<Private>())
    , m_readAhead(readAheadBytes)
{
}

DirectoryRecordFile::~DirectoryRecordFile() = default;

bool DirectoryRecordFile::open(const QString &path, const std::atomic<bool> *stop)
{
    // Drops everything of a file opened before, including the vector that records() gave out by
    // reference.
    d = std::make_unique<Private>();
    d->bufferBytes = std::max<std::size_t>(m_readAhead, 64);
    d->path = path;
    const QByteArray name = QFile::encodeName(path);
    // Never blocks: a FIFO or a device behind the name is refused, not waited for.
    d->fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    // fstat() asks the open descriptor, not the path, so the file tested is the very file that is
    // read.
    if (d->fd < 0 || ::fstat(d->fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        d->error = d->fd < 0 ? QStringLiteral("cannot open %1: %2").arg(path, qt_error_string(errno))
                             : QStringLiteral("not a regular file: %1").arg(path);
        return false;
    }
    d->size = qint64(info.st_size);
    const bool whole = d->scan(stop);
    // A broken scan counts as failure only without any record. With at least one, open() succeeds,
    // and the caller must ask damaged() to learn that the list is short.
    if (!whole && d->records.empty()) {
        qCDebug(lcDicomAdapter) << "DICOMDIR" << path << "not read:" << d->error;
        return false;
    }
    if (!whole) {
        d->damaged = true;
        qCWarning(lcDicomAdapter) << "DICOMDIR" << path << "read up to its record" << d->records.size()
                                  << "only:" << d->error;
    }
    return true;
}

bool DirectoryRecordFile::hasSequence() const
{
    return d->hasSequence;
}

std::uint32_t DirectoryRecordFile::firstRoot() const
{
    return d->firstRoot;
}

const std::vector<DirectoryRecordFile::Record> &DirectoryRecordFile::records() const
{
    return d->records;
}

bool DirectoryRecordFile::damaged() const
{
    return d->damaged;
}

bool DirectoryRecordFile::stopped() const
{
    return d->stopped;
}

QString DirectoryRecordFile::errorText() const
{
    return d->error;
}

Element *DirectoryRecordFile::load(std::size_t index, DicomDataSet &dataSet)
{
    if (index >= d->records.size() || d->fd < 0)
        return nullptr;
    const Record &record = d->records[index];
    // The item's own tag and length are passed over: a record at offset 1000 with length 300 has
    // its content in bytes 1008 to 1307.
    const qint64 content = qint64(record.offset) + 8;
    if (!d->ensure(content, record.length)) {
        // The medium went, or the file shrank, since the scan.
        d->damaged = true;
        qCWarning(lcDicomAdapter) << "DICOMDIR" << d->path << "record at" << record.offset << ":" << d->error;
        return nullptr;
    }
    DcmDataset *target = dataSet.dataset();
    // Points into the window and is read by DCMTK below, so no ensure() may come between here and
    // the end of the parse.
    const char *bytes = d->at(content);
    // The scan above walks a record's defined-length items whole; DCMTK's reader recurses
    // into them once per nesting level.
    const SequenceNesting nesting
        = scanItemNesting(bytes, record.length, d->explicitVr, d->bigEndian, record.undefinedLength);
    if (nesting.tooDeep()) {
        d->damaged = true;
        d->fail(QStringLiteral("the record at byte %1 nests its sequences more than %2 levels deep")
                    .arg(record.offset)
                    .arg(kMaxSequenceDepth));
        qCWarning(lcDicomAdapter) << "DICOMDIR" << d->path << ":" << d->error;
        return nullptr;
    }
    const E_TransferSyntax syntax
        = d->bigEndian ? EXS_BigEndianExplicit : (d->explicitVr ? EXS_LittleEndianExplicit : EXS_LittleEndianImplicit);
    DcmObject *made = guardDcmtk<DcmObject *>(nullptr, [&]() -> DcmObject * {
        DcmSequenceOfItems *sequence = nullptr;
        DcmElement *found = nullptr;
        // The first load builds the frame of the data set, character set and sequence; later loads
        // find the sequence and change only its item.
        if (target->findAndGetElement(DCM_DirectoryRecordSequence, found).good() && found
            && found->ident() == EVR_SQ) {
            sequence = static_cast<DcmSequenceOfItems *>(found);
        } else {
            target->clear();
            if (!d->characterSet.isEmpty())
                target->putAndInsertString(DCM_SpecificCharacterSet, d->characterSet.constData());
            sequence = new DcmSequenceOfItems(DCM_DirectoryRecordSequence);
            target->insert(sequence, true);
        }
        // Deletes the item of the previous load, so an Element pointer from it is dead from here
        // on, also when the parse below fails.
        sequence->clear();
        auto item = std::make_unique<DcmItem>(DcmTag(DCM_Item), record.undefinedLength ? DCM_UndefinedLength
                                                                                      : Uint32(record.length));
        DcmInputBufferStream stream;
        stream.setBuffer(bytes, offile_off_t(record.length));
        // Tells DCMTK that no more bytes will come; without it the reader would wait for further
        // input at the end of the buffer.
        stream.setEos();
        item->transferInit();
        const OFCondition status = item->read(stream, syntax, EGL_noChange, DCM_MaxReadLength);
        item->transferEnd();
        if (status.bad())
            return nullptr;
        // insert() takes ownership only when it succeeds, hence the delete on failure.
        DcmItem *kept = item.release();
        if (sequence->insert(kept).bad()) {
            delete kept;
            return nullptr;
        }
        return kept;
    });
    if (!made) {
        d->damaged = true;
        d->fail(QStringLiteral("the record at byte %1 cannot be parsed").arg(record.offset));
        qCWarning(lcDicomAdapter) << "DICOMDIR" << d->path << ":" << d->error;
    }
    // The item still belongs to the sequence in dataSet; the caller gets a view of it and must not
    // delete it.
    return reinterpret_cast<Element *>(made);
}

} // namespace platform::dicom
