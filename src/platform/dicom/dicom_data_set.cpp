/*
 * Loads a DICOM file into a DCMTK file object, walks and searches its elements, reads their values
 * by type, edits them and writes them back. Callers hold opaque Element handles that are DCMTK
 * object pointers in disguise, so a handle dies when reset() or the next load() replaces the file
 * object. Loading runs cheap checks on the file before DCMTK parses it, and a refusal leaves an
 * empty data set with its reason in m_failure and m_errorText. The typed getters share one
 * pattern: check the VR, clip the requested range, then return every value asked for or nothing. A
 * first frame decoded ahead may travel with the file, and the editing methods drop it.
 */
#include "platform/dicom/dicom_data_set.h"

// Local
#include "platform/dicom/dcmtk_guard.h"
#include "platform/dicom/dicom_log.h"
#include "platform/dicom/frame_decoder.h"
#include "platform/dicom/prefetched_file.h"
#include "platform/dicom/sequence_nesting.h"
#include "platform/regular_file.h"

// Qt
#include <QFile>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrda.h>
#include <dcmtk/dcmdata/dcvrtm.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcbytstr.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/ofstd/ofdate.h>
#include <dcmtk/ofstd/oftime.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::dicom {

Q_LOGGING_CATEGORY(lcDicomAdapter, "zavrix.platform.dicom")

namespace {

// Element is used only as a handle and is never dereferenced as such. The const is cast away
// because DCMTK's accessors are largely non-const, so const methods of the class can still reach
// calls that modify the object.
DcmObject *obj(const Element *e)
{
    return reinterpret_cast<DcmObject *>(const_cast<Element *>(e));
}
// Takes a DcmObject pointer on purpose: a DcmItem or DcmElement is converted to that base before
// the cast, and obj() casts back to the same base. Casting a derived pointer straight to Element
// would break that symmetry.
Element *handle(DcmObject *o)
{
    return reinterpret_cast<Element *>(o);
}

// Directory records of a DICOMDIR derive from DcmItem, so they count as items here, and the casts
// to DcmItem made after this test hold for both.
bool isItemIdent(DcmEVR evr)
{
    return evr == EVR_item || evr == EVR_dirRecord;
}

// Sequences in the sense of the walk: pixel sequences of encapsulated pixel data are leaves,
// their fragments are never nodes.
bool isSequenceIdent(DcmEVR evr)
{
    return evr == EVR_SQ;
}

// Gives the leaf element behind a handle, or null for a null handle or a container. The explicit
// VR test is needed because DCMTK's sequence classes derive from DcmElement too, so the
// dynamic_cast alone would let them through to the value getters.
DcmElement *asElement(const Element *e)
{
    DcmObject *o = obj(e);
    if (!o)
        return nullptr;
    const DcmEVR evr = o->ident();
    if (isSequenceIdent(evr) || isItemIdent(evr) || evr == EVR_pixelSQ)
        return nullptr;
    return dynamic_cast<DcmElement *>(o);
}

// Values [index, index+count) of an element with `total` values; false when out of range.
bool valueRange(unsigned long total, int index, int count, unsigned long &first, unsigned long &n)
{
    // The negative test must come first, since the cast would turn -1 into a huge unsigned index.
    if (index < 0 || total == 0 || unsigned(index) >= total)
        return false;
    first = unsigned(index);
    const unsigned long left = total - first;
    // A negative count means all values up to the end, and a count that is too large is clipped
    // rather than refused. With total 5, index 3 and count 4, first is 3 and n is 2. A count of 0
    // gives n = 0 and so false.
    n = count < 0 ? left : std::min<unsigned long>(left, unsigned(count));
    return n > 0;
}

// The VRs that stringValues() accepts and setBinaryValue() writes as text. UN is not among them,
// so an element of unknown VR has no string values and is reached through the raw or byte getters.
bool isStringVr(DcmEVR evr)
{
    switch (evr) {
    case EVR_AE: case EVR_AS: case EVR_CS: case EVR_DA: case EVR_DS: case EVR_DT:
    case EVR_IS: case EVR_LO: case EVR_LT: case EVR_PN: case EVR_SH: case EVR_ST:
    case EVR_TM: case EVR_UC: case EVR_UI: case EVR_UR: case EVR_UT:
        return true;
    default:
        return false;
    }
}

// Trailing spaces and NULs are padding in every string VR; leading spaces only where the
// standard says they carry no meaning.
QByteArray trimPadding(QByteArray value, DcmEVR evr)
{
    // Works from the end inwards, so a mix of both paddings goes as well: "AB", a space and a NUL
    // become "AB".
    while (!value.isEmpty() && (value.back() == ' ' || value.back() == '\0'))
        value.chop(1);
    // Leading spaces stay in the text VRs and in UR; elsewhere "  12" becomes "12".
    if (evr != EVR_LT && evr != EVR_ST && evr != EVR_UT && evr != EVR_UR) {
        qsizetype start = 0;
        while (start < value.size() && value.at(start) == ' ')
            ++start;
        value.remove(0, start);
    }
    return value;
}

std::vector<QByteArray> splitValues(const QByteArray &raw, DcmEVR evr)
{
    std::vector<QByteArray> out;
    // These VRs never hold more than one value, so a backslash is text.
    if (evr == EVR_LT || evr == EVR_ST || evr == EVR_UT || evr == EVR_UR) {
        out.push_back(trimPadding(raw, evr));
        return out;
    }
    for (const QByteArray &part : raw.split('\\'))
        out.push_back(trimPadding(part, evr));
    return out;
}

// The first kilobytes of a file DCMTK is to read hold a plausible first element: after a
// preamble and "DICM", the meta group (0002); without them, an even group of a data set with
// either an explicit VR or a length that fits in a file. A file of zeros (a failed burn) has
// neither and would be read as millions of empty elements, one warning each.
constexpr qint64 kPlausibilityBytes = 4096;

bool plausibleStart(const QByteArray &bytes)
{
    // Reads two bytes in the given order. It checks no bounds, so the size tests below have to run
    // before each use.
    const auto u16 = [&bytes](qsizetype at, bool little) {
        const auto lo = quint8(bytes[at + (little ? 0 : 1)]);
        const auto hi = quint8(bytes[at + (little ? 1 : 0)]);
        return quint16(lo | (hi << 8));
    };
    // The preamble takes 128 bytes and "DICM" four more, so the first group number sits at 132.
    // The meta group is little endian whatever the transfer syntax of the data set, hence the
    // fixed order.
    if (bytes.size() >= 136 && bytes.mid(128, 4) == "DICM")
        return u16(132, true) == 0x0002;
    // A bare element header needs eight bytes: group, element, and either VR plus length or a
    // four-byte length.
    if (bytes.size() < 8)
        return false;
    // Without a meta header the byte order is unknown, so both are tried and one plausible reading
    // is enough. The bytes 08 00 05 00 "CS" pass in little endian: group 0x0008 and two capitals
    // where an explicit VR stands.
    for (const bool little : {true, false}) {
        const quint16 group = u16(0, little);
        // A zero group is what rejects a file of zeros; it reads as zero in both byte orders.
        if (group == 0 || group % 2 != 0 || group > 0x7FE0)
            continue;
        const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
        if (isUpper(bytes[4]) && isUpper(bytes[5]))
            return true; // explicit VR
        // With no VR letters, the four bytes after the tag are taken as an implicit VR length. 0A
        // 00 00 00 is 10 in little endian and passes; in big endian it is 0x0A000000, still under
        // the limit of 1 GiB.
        quint32 length = 0;
        for (int i = 0; i < 4; ++i)
            length |= quint32(quint8(bytes[4 + (little ? i : 3 - i)])) << (8 * i);
        // 0xFFFFFFFF is the undefined length, legal for a sequence, so it passes although it is
        // above the limit.
        if (length < (quint32(1) << 30) || length == 0xFFFFFFFFu)
            return true; // implicit VR
    }
    return false;
}

} // namespace

DicomDataSet::DicomDataSet()
    : m_file(std::make_unique<DcmFileFormat>())
{
}

DicomDataSet::~DicomDataSet() = default;

// The data set belongs to m_file, so the pointer is good only until reset() or load() replaces
// that object.
DcmDataset *DicomDataSet::dataset() const
{
    return m_file->getDataset();
}

// Clears the old content and the old failure first, so even a refused load leaves nothing of the
// previous file. A result read ahead for the same path is used if there is one; otherwise
// readFile() does the work in the calling thread.
int DicomDataSet::load(const QString &path)
{
    reset();
    m_errorText.clear();
    m_failure = Failure::None;
    if (std::unique_ptr<DicomDataSet> ahead = PrefetchedFile::take(path)) {
        if (ahead->m_failure != Failure::None) {
            // Refused when it was read ahead, and logged then: the file is not read again.
            m_failure = ahead->m_failure;
            m_errorText = ahead->m_errorText;
            // Rebuilds the status that goes with the stored failure, since only the failure is
            // kept. It must agree with the pairs readFile() passes to refuse(): Missing and
            // OutOfMemory have their own status, the others, such as Damaged, become ReadError.
            return m_failure == Failure::Missing    ? FileNotFound
                : m_failure == Failure::OutOfMemory ? OutOfMemory
                                                    : ReadError;
        }
        // File object and decoded frame move together, because the frame was decoded from exactly
        // this content.
        m_file = std::move(ahead->m_file);
        m_firstFrame = std::move(ahead->m_firstFrame);
        return Ok;
    }
    return readFile(path);
}

// Runs the checks from cheapest to dearest, each one protecting the next step, and stops at the
// first that fails. It does not clear m_failure or m_errorText on success, so it relies on the
// caller starting from a clean object, as load() does.
int DicomDataSet::readFile(const QString &path)
{
    // Common way out for a refusal. The reset() drops whatever DCMTK had parsed before it failed,
    // while the reason survives because reset() touches only the file object and the frame.
    auto refuse = [&](int status, Failure failure, const QString &why) {
        m_errorText = why;
        m_failure = failure;
        qCDebug(lcDicomAdapter) << "load:" << m_errorText;
        reset();
        return status;
    };
    // Checked before DCMTK opens the file: a link to a FIFO would block the open for good,
    // one to a device would be read without end.
    QString unreachable;
    // For Unreachable the message names the location reported through the second argument instead
    // of the path asked for.
    switch (platform::fileKind(path, &unreachable)) {
    case platform::FileKind::Missing:
        return refuse(FileNotFound, Failure::Missing, QStringLiteral("file not found: %1").arg(path));
    case platform::FileKind::Regular:
        break;
    case platform::FileKind::Unreachable:
        return refuse(ReadError, Failure::Unreadable, QStringLiteral("cannot reach %1").arg(unreachable));
    default:
        return refuse(ReadError, Failure::NotAFile, QStringLiteral("not a regular file: %1").arg(path));
    }
    QByteArray start;
    // Reads only the prefix, so a large file that is not DICOM is turned away without being
    // parsed.
    if (!platform::readFilePrefix(path, kPlausibilityBytes, &start))
        return refuse(ReadError, Failure::Unreadable, QStringLiteral("cannot read %1").arg(path));
    if (!plausibleStart(start))
        return refuse(ReadError, Failure::NotDicom, QStringLiteral("no DICOM data at the start of %1").arg(path));
    // DCMTK's reader recurses once per nesting level: a file nested deep enough would end the
    // program with the stack of the thread that reads it.
    const SequenceNesting nesting = scanFileNesting(path);
    if (nesting.tooDeep())
        return refuse(ReadError, Failure::NestedTooDeep,
                      QStringLiteral("%1 nests its sequences more than %2 levels deep (from byte %3): not read")
                          .arg(path)
                          .arg(kMaxSequenceDepth)
                          .arg(nesting.offset));
    // The size of a deflated data set on disk says little about the memory it takes, so the
    // inflated size has its own limit. The shift turns bytes into the megabytes of the message:
    // 536870912 >> 20 is 512.
    if (nesting.inflatesTooFar())
        return refuse(ReadError, Failure::InflatesTooFar,
                      QStringLiteral("%1 holds more than the %2 MB the viewer opens of one file once inflated: not read")
                          .arg(path)
                          .arg(nesting.inflatedPast >> 20));
    OFCondition cond;
    // DCMTK reports most errors through the condition, but allocations can still throw. Running
    // out of memory is caught apart from the rest so that the caller gets OutOfMemory and not a
    // claim that the file is damaged.
    try {
        cond = readDicomFile(*m_file, path);
    } catch (const std::bad_alloc &) {
        return refuse(OutOfMemory, Failure::OutOfMemory, QStringLiteral("out of memory reading %1").arg(path));
    } catch (...) {
        return refuse(ReadError, Failure::Damaged,
                      QStringLiteral("cannot read %1: %2").arg(path, currentExceptionText()));
    }
    if (cond.bad()) {
        // Memory is tested before the other causes because it decides both the status and the
        // failure; a file cut short or damaged gives ReadError either way and differs only in
        // m_failure.
        const bool memory = cond == EC_MemoryExhausted;
        // DCMTK says a value or sequence ran past the end of the file in these words.
        const bool cut = cond == EC_StreamNotifyClient || cond == EC_InvalidStream || cond == EC_EndOfStream;
        return refuse(memory ? OutOfMemory : ReadError,
                      memory ? Failure::OutOfMemory : cut ? Failure::EndsEarly : Failure::Damaged,
                      QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(cond.text())));
    }
    // DCMTK can read a file without error and still find no element in its data set, for instance
    // when there is only a meta header.
    if (isEmpty())
        return refuse(ReadError, Failure::NotDicom, QStringLiteral("no data set in %1").arg(path));
    return Ok;
}

// Writes the current content and returns a status, with the reason in m_errorText. m_failure is
// left alone, since it describes the load.
int DicomDataSet::save(const QString &path)
{
    m_errorText.clear();
    E_TransferSyntax xfer = dataset()->getOriginalXfer();
    const DcmXfer original(xfer);
    // Encapsulated pixel data keeps its transfer syntax, so the compressed frames are written
    // without recoding. Everything else, including a data set built in memory whose syntax is
    // unknown, goes out as explicit little endian; a file read as implicit VR or big endian
    // therefore changes its syntax on saving.
    if (xfer == EXS_Unknown || !original.isEncapsulated())
        xfer = EXS_LittleEndianExplicit;
    OFCondition cond;
    try {
        cond = m_file->saveFile(OFFilename(QFile::encodeName(path).constData()), xfer);
    } catch (const std::bad_alloc &) {
        m_errorText = QStringLiteral("out of memory writing %1").arg(path);
        return OutOfMemory;
    } catch (...) {
        m_errorText = QStringLiteral("cannot write %1: %2").arg(path, currentExceptionText());
        qCDebug(lcDicomAdapter) << "save:" << m_errorText;
        return WriteError;
    }
    if (cond.bad()) {
        m_errorText = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(cond.text()));
        qCDebug(lcDicomAdapter) << "save:" << m_errorText;
        return WriteError;
    }
    return Ok;
}

// Replaces the file object instead of clearing it, so m_file is never null after this. Element
// handles taken before the call point into the destroyed object and must not be used again.
void DicomDataSet::reset()
{
    m_firstFrame.reset();
    m_file = std::make_unique<DcmFileFormat>();
}

// Hands the frame over once: ownership passes to the caller and a second call returns null. That
// is also what callers get when no frame was decoded ahead or a write has dropped it, so they need
// another way to decode.
std::unique_ptr<DecodedFrame> DicomDataSet::takeFirstFrame() const
{
    return std::move(m_firstFrame);
}

// Counts only the top-level elements of the data set, so a file with just a meta header is empty.
bool DicomDataSet::isEmpty() const
{
    return guardDcmtk<bool>(true, [&]() -> bool { return dataset()->card() == 0; });
}

// Names the syntax the data set was read in, which save() may not keep. The result is empty when
// the data set was not read from a file and has no known syntax.
QString DicomDataSet::transferSyntaxUid() const
{
    return guardDcmtk([&]() -> QString {
        const E_TransferSyntax xfer = dataset()->getOriginalXfer();
        if (xfer == EXS_Unknown)
            return {};
        return QString::fromLatin1(DcmXfer(xfer).getXferID());
    });
}

// ---- walk ------------------------------------------------------------------------------

Element *DicomDataSet::firstElement() const
{
    // In DCMTK, asking for the object after null gives the first one in the container. An empty
    // data set gives null.
    return guardDcmtk([&]() -> Element * { return handle(dataset()->nextInContainer(nullptr)); });
}

// Only sequences and items have children: items under a sequence, elements under an item. Other
// elements give null, encapsulated pixel data among them, which makes them leaves of the walk.
Element *DicomDataSet::firstChild(const Element *element) const
{
    return guardDcmtk([&]() -> Element * {
        DcmObject *o = obj(element);
        if (!o)
            return nullptr;
        const DcmEVR evr = o->ident();
        if (isSequenceIdent(evr) || isItemIdent(evr))
            return handle(o->nextInContainer(nullptr));
        return nullptr;
    });
}

Element *DicomDataSet::parent(const Element *element) const
{
    return guardDcmtk([&]() -> Element * {
        DcmObject *o = obj(element);
        if (!o)
            return nullptr;
        DcmObject *p = o->getParent();
        // The data set and the file-level containers are hidden, so a top-level element has no
        // parent. nextElement() and level() climb until they meet this null and would otherwise
        // leave the data set.
        if (!p || p == dataset() || p->ident() == EVR_dataset || p->ident() == EVR_fileFormat
            || p->ident() == EVR_metainfo)
            return nullptr;
        return handle(p);
    });
}

Element *DicomDataSet::nextSibling(const Element *element) const
{
    return guardDcmtk([&]() -> Element * {
        DcmObject *o = obj(element);
        if (!o)
            return nullptr;
        // Asks DCMTK for the parent directly, not parent(), because that returns null at the top
        // level and the siblings there would be lost.
        DcmObject *p = o->getParent();
        if (!p)
            return nullptr;
        return handle(p->nextInContainer(o));
    });
}

// Visits in file order, depth first: the first child, else the next sibling, else the next sibling
// of the nearest ancestor that has one. It keeps no state between calls. After a sequence with one
// item of two elements come the item, both elements, then the element behind the sequence.
Element *DicomDataSet::nextElement(const Element *element) const
{
    if (!element)
        return nullptr;
    if (Element *child = firstChild(element))
        return child;
    const Element *e = element;
    while (e) {
        if (Element *sibling = nextSibling(e))
            return sibling;
        e = parent(e);
    }
    return nullptr;
}

// Counts the enclosing sequences and skips the items between them. An element in an item of a
// top-level sequence is at level 1, and so is that item; the sequence itself is at 0.
int DicomDataSet::level(const Element *element) const
{
    int depth = 0;
    for (const Element *p = parent(element); p; p = parent(p)) {
        if (isSequence(p))
            ++depth;
    }
    return depth;
}

// The two modes treat start differently. With levelOnly it only picks the level, which is searched
// from its beginning, so start itself or an element before it can be the match. Without it the
// search covers the nested content and begins just after start. A null start means the beginning
// of the data set in both.
Element *DicomDataSet::findFirst(const Element *start, Tag wanted, bool levelOnly) const
{
    if (levelOnly) {
        const Element *first = nullptr;
        if (!start) {
            first = firstElement();
        } else {
            const Element *p = parent(start);
            first = p ? firstChild(p) : firstElement();
        }
        for (const Element *e = first; e; e = nextSibling(e)) {
            if (tag(e) == wanted)
                return const_cast<Element *>(e);
        }
        return nullptr;
    }
    for (const Element *e = start ? nextElement(start) : firstElement(); e; e = nextElement(e)) {
        if (tag(e) == wanted)
            return const_cast<Element *>(e);
    }
    return nullptr;
}

// Looks for another element with the tag of current, strictly after it. The level search uses
// nextSibling() here because findFirst() with levelOnly would go back to the start of the level
// and could return current again.
Element *DicomDataSet::findNext(const Element *current, bool levelOnly) const
{
    if (!current)
        return nullptr;
    const Tag wanted = tag(current);
    if (levelOnly) {
        for (const Element *e = nextSibling(current); e; e = nextSibling(e)) {
            if (tag(e) == wanted)
                return const_cast<Element *>(e);
        }
        return nullptr;
    }
    return findFirst(current, wanted, false);
}

// Searches the top level only, so a tag inside a sequence is not found. frameCount() depends on
// this to ignore pixel data nested in an item.
Element *DicomDataSet::findLast(Tag wanted) const
{
    Element *last = nullptr;
    for (Element *e = firstElement(); e; e = nextSibling(e)) {
        if (tag(e) == wanted)
            last = e;
    }
    return last;
}

// Finds a value of an enhanced multi-frame object for a zero-based frame. The path is group
// sequence, item, macro sequence, first item, value. The frame's own group is asked first, and the
// group shared by all frames only when that gives nothing.
Element *DicomDataSet::findFunctionalGroupElement(int frameIndex, Tag macroTag, Tag valueTag) const
{
    if (frameIndex < 0)
        return nullptr;
    // The value of one macro inside one functional-group item.
    auto inGroupItem = [&](const Element *groupItem) -> Element * {
        if (!groupItem || !isItem(groupItem))
            return nullptr;
        for (const Element *macro = firstChild(groupItem); macro; macro = nextSibling(macro)) {
            // Only the first element with the macro's tag counts; if it is no sequence, is empty
            // or lacks the value, the search in this group ends with null.
            if (tag(macro) != macroTag)
                continue;
            if (!isSequence(macro))
                return nullptr;
            const Element *macroItem = firstChild(macro);
            if (!macroItem)
                return nullptr;
            for (const Element *e = firstChild(macroItem); e; e = nextSibling(e)) {
                if (tag(e) == valueTag)
                    return const_cast<Element *>(e);
            }
            return nullptr;
        }
        return nullptr;
    };
    constexpr Tag kPerFrame = 0x52009230;
    constexpr Tag kShared = 0x52009229;
    if (const Element *perFrame = findFirst(nullptr, kPerFrame, true); perFrame && isSequence(perFrame)) {
        const Element *item = firstChild(perFrame);
        // Items have no direct index here, so the walk is linear in frameIndex. For frame 2 it
        // steps twice; if there are fewer items it ends on null, which inGroupItem() accepts.
        for (int i = 0; item && i < frameIndex; ++i)
            item = nextSibling(item);
        // A macro that is present for the frame but lacks the value also falls through to the
        // shared group.
        if (Element *found = inGroupItem(item))
            return found;
    }
    if (const Element *shared = findFirst(nullptr, kShared, true); shared && isSequence(shared))
        return inGroupItem(firstChild(shared));
    return nullptr;
}

// ---- element record ---------------------------------------------------------------------

Tag DicomDataSet::tag(const Element *element)
{
    return guardDcmtk([&]() -> Tag {
        DcmObject *o = obj(element);
        if (!o)
            return 0;
        const DcmTag &t = o->getTag();
        return makeTag(t.getGroup(), t.getElement());
    });
}

VrCode DicomDataSet::vr(const Element *element)
{
    return guardDcmtk([&]() -> VrCode {
        DcmObject *o = obj(element);
        if (!o)
            return 0;
        const DcmEVR evr = o->ident();
        // Items have no VR in DICOM, so they give 0, the same as an unknown VR.
        if (isItemIdent(evr))
            return 0;
        // The fragments of encapsulated pixel data are stored under OB, while DCMTK's own name for
        // the container is not a standard VR.
        if (evr == EVR_pixelSQ)
            return makeVr('O', 'B');
        // getValidVRName() maps DCMTK's internal VRs, such as the one for "US or SS", to a
        // standard name. What still is not two characters starting with a capital gives 0.
        const char *name = DcmVR(evr).getValidVRName();
        if (!name || std::strlen(name) != 2 || name[0] < 'A' || name[0] > 'Z')
            return 0;
        return makeVr(name[0], name[1]);
    });
}

// Returns the stored length field and does not compute a length, so a sequence or item of
// undefined length gives 0xFFFFFFFF. Do not use the result as a size to allocate.
std::uint32_t DicomDataSet::valueLength(const Element *element)
{
    return guardDcmtk([&]() -> std::uint32_t {
        DcmObject *o = obj(element);
        return o ? o->getLengthField() : 0;
    });
}

bool DicomDataSet::isItem(const Element *element)
{
    DcmObject *o = obj(element);
    return o && isItemIdent(o->ident());
}

bool DicomDataSet::isSequence(const Element *element)
{
    DcmObject *o = obj(element);
    return o && isSequenceIdent(o->ident());
}

// The unit depends on the node: items for a sequence, elements for an item, values for anything
// else. For binary bulk VRs such as OW the multiplicity is 1 by definition, however many words
// they hold.
std::uint32_t DicomDataSet::valueCount(const Element *element) const
{
    return guardDcmtk([&]() -> std::uint32_t {
        DcmObject *o = obj(element);
        if (!o)
            return 0;
        const DcmEVR evr = o->ident();
        if (isSequenceIdent(evr))
            return static_cast<DcmSequenceOfItems *>(o)->card();
        if (isItemIdent(evr))
            return static_cast<DcmItem *>(o)->card();
        return std::uint32_t(o->getVM());
    });
}

// ---- typed getters -----------------------------------------------------------------------

std::optional<std::vector<QByteArray>> DicomDataSet::stringValues(const Element *element, int index, int count) const
{
    return guardDcmtk([&]() -> std::optional<std::vector<QByteArray>> {
        DcmElement *e = asElement(element);
        if (!e || !isStringVr(e->ident()))
            return std::nullopt;
        const std::optional<QByteArray> raw = rawValue(element);
        if (!raw)
            return std::nullopt;
        const std::vector<QByteArray> all = splitValues(*raw, e->ident());
        unsigned long first = 0, n = 0;
        // Empty text would count as one empty value after splitting, so it is refused here: an
        // element without a value gives nullopt, not an empty string. An empty part between two
        // backslashes is still returned.
        if (raw->isEmpty() || !valueRange(all.size(), index, count, first, n))
            return std::nullopt;
        return std::vector<QByteArray>(all.begin() + first, all.begin() + first + n);
    });
}

// Index and count are in bytes, whatever the VR. Text elements work as well, as their raw
// characters with padding and backslashes.
std::optional<std::vector<std::uint8_t>> DicomDataSet::byteValues(const Element *element, int index, int count) const
{
    return guardDcmtk([&]() -> std::optional<std::vector<std::uint8_t>> {
        DcmElement *e = asElement(element);
        if (!e)
            return std::nullopt;
        const std::optional<QByteArray> raw = rawValue(element);
        if (!raw)
            return std::nullopt;
        unsigned long first = 0, n = 0;
        if (!valueRange(raw->size(), index, count, first, n))
            return std::nullopt;
        return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t *>(raw->constData()) + first,
                                         reinterpret_cast<const std::uint8_t *>(raw->constData()) + first + n);
    });
}

// Reads 16-bit data in one block, which suits pixel data and lookup tables. DCMTK returns its own
// buffer, so the requested part is copied out before the element can change.
std::optional<std::vector<std::uint16_t>> DicomDataSet::shortValues(const Element *element, int index, int count) const
{
    return guardDcmtk([&]() -> std::optional<std::vector<std::uint16_t>> {
        DcmElement *e = asElement(element);
        if (!e)
            return std::nullopt;
        const DcmEVR evr = e->ident();
        std::vector<std::uint16_t> out;
        if (evr == EVR_US || evr == EVR_xs || evr == EVR_OW || evr == EVR_lt) {
            Uint16 *data = nullptr;
            if (e->getUint16Array(data).bad() || !data)
                return std::nullopt;
            // The count comes from the byte length because getVM() is 1 for OW; 8 bytes are 4
            // values.
            const unsigned long total = e->getLength() / sizeof(Uint16);
            unsigned long first = 0, n = 0;
            if (!valueRange(total, index, count, first, n))
                return std::nullopt;
            out.assign(data + first, data + first + n);
            return out;
        }
        if (evr == EVR_SS) {
            Sint16 *data = nullptr;
            if (e->getSint16Array(data).bad() || !data)
                return std::nullopt;
            const unsigned long total = e->getLength() / sizeof(Sint16);
            unsigned long first = 0, n = 0;
            if (!valueRange(total, index, count, first, n))
                return std::nullopt;
            // Signed values keep their bit pattern in the unsigned result, so -1 comes back as
            // 65535 and the caller has to look at the VR to undo it.
            for (unsigned long i = first; i < first + n; ++i)
                out.push_back(std::uint16_t(data[i]));
            return out;
        }
        return std::nullopt;
    });
}

// Widens integer VRs to 64 bits so that signed and unsigned 32-bit values fit one type. IS is text
// and is parsed by DCMTK; one value that does not parse makes the whole call fail.
std::optional<std::vector<std::int64_t>> DicomDataSet::longValues(const Element *element, int index, int count) const
{
    return guardDcmtk([&]() -> std::optional<std::vector<std::int64_t>> {
        DcmElement *e = asElement(element);
        if (!e)
            return std::nullopt;
        const DcmEVR evr = e->ident();
        unsigned long first = 0, n = 0;
        if (!valueRange(e->getVM(), index, count, first, n))
            return std::nullopt;
        std::vector<std::int64_t> out;
        for (unsigned long i = first; i < first + n; ++i) {
            // Each case pushes its value before the condition is tested below. That does no harm,
            // since a bad condition discards the whole vector.
            OFCondition cond = EC_IllegalCall;
            switch (evr) {
            case EVR_IS:
            case EVR_SL: {
                Sint32 v = 0;
                cond = e->getSint32(v, i);
                out.push_back(v);
                break;
            }
            case EVR_UL:
            case EVR_up: {
                Uint32 v = 0;
                cond = e->getUint32(v, i);
                out.push_back(v);
                break;
            }
            case EVR_SS: {
                Sint16 v = 0;
                cond = e->getSint16(v, i);
                out.push_back(v);
                break;
            }
            case EVR_US:
            case EVR_xs: {
                Uint16 v = 0;
                cond = e->getUint16(v, i);
                out.push_back(v);
                break;
            }
            // A tag value is two 16-bit words, group then element, and is packed like Tag:
            // (0028,0009) becomes 0x00280009. Value i needs (2 * i + 2) * 2 bytes, so the second
            // one needs a length of at least 8, and a shorter buffer counts as an error.
            case EVR_AT: {
                Uint16 g = 0, el = 0;
                Uint16 *data = nullptr;
                cond = e->getUint16Array(data);
                if (cond.good() && data && (2 * i + 2) * sizeof(Uint16) <= e->getLength()) {
                    g = data[2 * i];
                    el = data[2 * i + 1];
                } else if (cond.good()) {
                    cond = EC_IllegalParameter;
                }
                out.push_back((std::int64_t(g) << 16) | el);
                break;
            }
            default:
                return std::nullopt;
            }
            if (cond.bad())
                return std::nullopt;
        }
        return out;
    });
}

// Accepts FL only; DS, FD and OF values are read through doubleValues().
std::optional<std::vector<float>> DicomDataSet::floatValues(const Element *element, int index, int count) const
{
    return guardDcmtk([&]() -> std::optional<std::vector<float>> {
        DcmElement *e = asElement(element);
        if (!e || e->ident() != EVR_FL)
            return std::nullopt;
        unsigned long first = 0, n = 0;
        if (!valueRange(e->getVM(), index, count, first, n))
            return std::nullopt;
        std::vector<float> out;
        for (unsigned long i = first; i < first + n; ++i) {
            Float32 v = 0;
            if (e->getFloat32(v, i).bad())
                return std::nullopt;
            out.push_back(v);
        }
        return out;
    });
}

std::optional<std::vector<double>> DicomDataSet::doubleValues(const Element *element, int index, int count) const
{
    return guardDcmtk([&]() -> std::optional<std::vector<double>> {
        DcmElement *e = asElement(element);
        if (!e)
            return std::nullopt;
        const DcmEVR evr = e->ident();
        // Integer VRs go through longValues(). The conversion is exact, because a double holds all
        // 32-bit integers.
        if (evr == EVR_SL || evr == EVR_UL || evr == EVR_SS || evr == EVR_US || evr == EVR_IS || evr == EVR_xs) {
            const auto ints = longValues(element, index, count);
            if (!ints)
                return std::nullopt;
            return std::vector<double>(ints->begin(), ints->end());
        }
        // The value count has two sources: OD and OF have a multiplicity of 1 whatever their size,
        // so their count is the length divided by the value size. An OF element of 12 bytes has 3
        // values.
        unsigned long total = 0;
        if (evr == EVR_DS || evr == EVR_FD || evr == EVR_FL)
            total = e->getVM();
        else if (evr == EVR_OD)
            total = e->getLength() / sizeof(Float64);
        else if (evr == EVR_OF)
            total = e->getLength() / sizeof(Float32);
        else
            return std::nullopt;
        unsigned long first = 0, n = 0;
        if (!valueRange(total, index, count, first, n))
            return std::nullopt;
        std::vector<double> out;
        for (unsigned long i = first; i < first + n; ++i) {
            // Single precision VRs are read as Float32 and widened; DS, FD and OD are read as
            // Float64, with DS parsed from its text.
            if (evr == EVR_FL || evr == EVR_OF) {
                Float32 v = 0;
                if (e->getFloat32(v, i).bad())
                    return std::nullopt;
                out.push_back(v);
            } else {
                Float64 v = 0;
                if (e->getFloat64(v, i).bad())
                    return std::nullopt;
                out.push_back(v);
            }
        }
        return out;
    });
}

// Goes through stringValues(), so the range rules and trimming are the same as for text. One date
// that does not parse or does not exist refuses them all.
std::optional<std::vector<DateValue>> DicomDataSet::dateValues(const Element *element, int index, int count) const
{
    return guardDcmtk([&]() -> std::optional<std::vector<DateValue>> {
        DcmElement *e = asElement(element);
        if (!e || (e->ident() != EVR_DA && e->ident() != EVR_DT))
            return std::nullopt;
        const auto texts = stringValues(element, index, count);
        if (!texts)
            return std::nullopt;
        std::vector<DateValue> out;
        for (const QByteArray &t : *texts) {
            OFDate date;
            // DT values start with the date; old "YYYY.MM.DD" dates are still accepted.
            const OFString text(t.left(e->ident() == EVR_DT ? 8 : t.size()).constData());
            if (DcmDate::getOFDateFromString(text, date, OFTrue).bad() || !date.isValid())
                return std::nullopt;
            out.push_back({int(date.getYear()), int(date.getMonth()), int(date.getDay())});
        }
        return out;
    });
}

// Accepts TM only; the time part of a DT value is read by dateTimeValues().
std::optional<std::vector<TimeValue>> DicomDataSet::timeValues(const Element *element, int index, int count) const
{
    return guardDcmtk([&]() -> std::optional<std::vector<TimeValue>> {
        DcmElement *e = asElement(element);
        if (!e || e->ident() != EVR_TM)
            return std::nullopt;
        const auto texts = stringValues(element, index, count);
        if (!texts)
            return std::nullopt;
        std::vector<TimeValue> out;
        for (const QByteArray &t : *texts) {
            OFTime time;
            if (DcmTime::getOFTimeFromString(OFString(t.constData()), time, OFTrue).bad() || !time.isValid())
                return std::nullopt;
            // DCMTK gives the seconds with their fraction, split here into whole seconds and
            // microseconds: 15.25 becomes 15 and 250000. The added 0.5 rounds, because a binary
            // fraction can lie just below the intended microsecond and would be cut to one less.
            const double seconds = time.getSecond();
            const int whole = int(seconds);
            out.push_back({int(time.getHour()), int(time.getMinute()), whole, int((seconds - whole) * 1e6 + 0.5)});
        }
        return out;
    });
}

// Cuts each text into date, time and zone. "20240131093015.5+0100" gives the date 2024-01-31 and
// the time 09:30:15 with 500000 microseconds. The zone offset is dropped without shifting the
// time, so the result is local to wherever the value was written.
std::optional<std::vector<DateTimeValue>> DicomDataSet::dateTimeValues(const Element *element, int index, int count) const
{
    return guardDcmtk([&]() -> std::optional<std::vector<DateTimeValue>> {
        DcmElement *e = asElement(element);
        if (!e || e->ident() != EVR_DT)
            return std::nullopt;
        const auto texts = stringValues(element, index, count);
        if (!texts)
            return std::nullopt;
        std::vector<DateTimeValue> out;
        for (const QByteArray &t : *texts) {
            OFDate date;
            // DT allows a year or a year and month alone, but a DateValue needs all three parts,
            // so text under eight characters refuses the whole call.
            if (t.size() < 8 || DcmDate::getOFDateFromString(OFString(t.left(8).constData()), date, OFFalse).bad()
                || !date.isValid())
                return std::nullopt;
            DateTimeValue value;
            value.date = {int(date.getYear()), int(date.getMonth()), int(date.getDay())};
            QByteArray rest = t.mid(8);
            // Searched only behind the date. indexOf() gives -1 for a sign that is absent, so the
            // larger of the two results is the sign that is there, or -1 when there is no zone.
            const qsizetype zone = std::max(rest.indexOf('+'), rest.indexOf('-'));
            if (zone >= 0)
                rest.truncate(zone);
            // A value with a date alone is accepted, and value.time then stays as DateTimeValue
            // initialises it.
            if (!rest.isEmpty()) {
                OFTime time;
                if (DcmTime::getOFTimeFromString(OFString(rest.constData()), time, OFFalse).bad() || !time.isValid())
                    return std::nullopt;
                const double seconds = time.getSecond();
                const int whole = int(seconds);
                value.time = {int(time.getHour()), int(time.getMinute()), whole, int((seconds - whole) * 1e6 + 0.5)};
            }
            out.push_back(value);
        }
        return out;
    });
}

// Reads ages such as "045Y", which becomes 45 and 'Y'. The unit is passed on without converting
// it.
std::optional<std::vector<AgeValue>> DicomDataSet::ageValues(const Element *element, int index, int count) const
{
    DcmElement *e = asElement(element);
    if (!e || e->ident() != EVR_AS)
        return std::nullopt;
    const auto texts = stringValues(element, index, count);
    if (!texts)
        return std::nullopt;
    std::vector<AgeValue> out;
    for (const QByteArray &t : *texts) {
        // "nnnX": three digits and a unit letter.
        if (t.size() < 2)
            return std::nullopt;
        const char unit = t.back();
        if (unit != 'D' && unit != 'W' && unit != 'M' && unit != 'Y')
            return std::nullopt;
        bool ok = false;
        // The number is read as decimal, so leading zeros do no harm, and the digit count is not
        // enforced: "5Y" passes. The upper bound keeps the narrowing to 16 bits below from losing
        // digits.
        const uint number = t.left(t.size() - 1).toUInt(&ok);
        if (!ok || number > 0xFFFF)
            return std::nullopt;
        out.push_back({std::uint16_t(number), unit});
    }
    return out;
}

// Base of the string and byte getters. An empty QByteArray means the element is there without a
// value; nullopt means a container, a null handle or a value that could not be read.
std::optional<QByteArray> DicomDataSet::rawValue(const Element *element) const
{
    return guardDcmtk([&]() -> std::optional<QByteArray> {
        DcmElement *e = asElement(element);
        if (!e)
            return std::nullopt;
        if (isStringVr(e->ident()) || e->isaString()) {
            char *text = nullptr;
            Uint32 length = 0;
            // getString() hands out a pointer into the element, so the text is copied, with its
            // explicit length so that a NUL inside does not end it early. A null pointer here is
            // an empty value and not an error.
            if (DcmByteString *bs = dynamic_cast<DcmByteString *>(e)) {
                if (bs->getString(text, length).bad())
                    return std::nullopt;
                return text ? QByteArray(text, qsizetype(length)) : QByteArray();
            }
        }
        const Uint32 length = e->getLength();
        if (length == 0)
            return QByteArray();
        if (length == DCM_UndefinedLength)
            return std::nullopt;
        // Binary values in the local byte order, which is what callers of raw binary values
        // expect on this (little endian) platform.
        QByteArray bytes;
        // The length comes from the element and may be very large, so a failed allocation is
        // answered here as a missing value.
        try {
            bytes.resize(qsizetype(length));
        } catch (const std::bad_alloc &) {
            return std::nullopt;
        }
        // Copies into the buffer prepared above, so a large value need not be kept in memory by
        // the element as well.
        if (e->getPartialValue(bytes.data(), 0, length).bad())
            return std::nullopt;
        return bytes;
    });
}

// ---- writes -------------------------------------------------------------------------------

Element *DicomDataSet::insertElement(Element *parentNode, Tag newTag, VrCode newVr)
{
    // A frame decoded before a write may no longer be what the content gives.
    m_firstFrame.reset();
    return guardDcmtk([&]() -> Element * {
        DcmObject *p = parentNode ? obj(parentNode) : dataset();
        const DcmTagKey key(std::uint16_t(newTag >> 16), std::uint16_t(newTag & 0xFFFF));
        try {
            if (newTag == kItemTag) {
                if (!isSequenceIdent(p->ident()))
                    return nullptr;
                auto *item = new DcmItem();
                // The sequence takes ownership only when the insert succeeds, so on failure the
                // item is deleted here. The same holds for the element further down.
                if (static_cast<DcmSequenceOfItems *>(p)->insert(item).bad()) {
                    delete item;
                    return nullptr;
                }
                return handle(item);
            }
            // The data set has an ident of its own that isItemIdent() does not know, so it is
            // compared separately. It derives from DcmItem, which makes the cast below valid for
            // both.
            if (!isItemIdent(p->ident()) && p != dataset())
                return nullptr;
            auto *item = static_cast<DcmItem *>(p);
            // A VrCode holds the first letter in the high byte and the second in the low one:
            // 0x5553 gives "US".
            const char letters[3] = {char(newVr >> 8), char(newVr & 0xFF), 0};
            DcmTag dcmTag(key, DcmVR(letters));
            DcmElement *created = nullptr;
            if (DcmItem::newDicomElement(created, dcmTag).bad() || !created)
                return nullptr;
            // OFFalse means no replacing: if the tag already exists in this item, the insert fails
            // and the existing element stays as it was.
            if (item->insert(created, OFFalse).bad()) {
                delete created;
                return nullptr;
            }
            return handle(created);
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    });
}

// Stores the text as given, backslashes separating the values. Containers and null handles give
// false, but the decoded frame is dropped even then.
bool DicomDataSet::setStringValue(Element *element, const QByteArray &value)
{
    m_firstFrame.reset();
    return guardDcmtk([&]() -> bool {
        DcmElement *e = asElement(element);
        if (!e)
            return false;
        return e->putString(value.constData(), Uint32(value.size())).good();
    });
}

bool DicomDataSet::setBinaryValue(Element *element, const QByteArray &bytes)
{
    m_firstFrame.reset();
    return guardDcmtk([&]() -> bool {
        DcmElement *e = asElement(element);
        if (!e)
            return false;
        // DCMTK's text classes take their value through putString() and not as a byte array. For
        // the other VRs the result is DCMTK's answer, false when the element's class does not
        // accept bytes.
        if (isStringVr(e->ident()))
            return e->putString(bytes.constData(), Uint32(bytes.size())).good();
        return e->putUint8Array(reinterpret_cast<const Uint8 *>(bytes.constData()), Uint32(bytes.size())).good();
    });
}

// ---- image facts ---------------------------------------------------------------------------

int DicomDataSet::frameCount() const
{
    return guardDcmtk([&]() -> int {
        // Without pixel data at the top level there are no frames, whatever NumberOfFrames says.
        // With it, a missing, zero, negative or unreadable number counts as one frame, as in
        // single-frame images that do not carry the attribute.
        if (!findLast(makeTag(0x7FE0, 0x0010)))
            return 0;
        Sint32 frames = 0;
        if (dataset()->findAndGetSint32(DCM_NumberOfFrames, frames).good() && frames > 0)
            return frames;
        return 1;
    });
}

int DicomDataSet::overlayCount() const
{
    return guardDcmtk([&]() -> int {
        int count = 0;
        // Overlays use the even groups 0x6000 to 0x601E, 16 at most. One is counted when its Rows
        // element (60xx,0010) stands at the top level, without checking that it has overlay data.
        for (std::uint16_t group = 0x6000; group <= 0x601E; group += 2) {
            if (findFirst(nullptr, makeTag(group, 0x0010), true))
                ++count;
        }
        return count;
    });
}

} // namespace platform::dicom
