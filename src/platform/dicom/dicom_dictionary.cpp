/*
 * Answers tag and UID questions by layering three sources: rows inserted at run time, DCMTK's own
 * dictionary and the standard's tables. A lookup takes an inserted row whole; otherwise it merges
 * the other two, with the VR from DCMTK and the name and value multiplicity preferably from the
 * standard. Inserting writes to DCMTK's dictionary as well as to the local map, so parsing and
 * lookups agree on the VR. Where both locks are held together, the local one is taken before
 * DCMTK's; lookups hold them one after the other.
 */
#include "platform/dicom/dicom_dictionary.h"

// Qt

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcvr.h>

// Local
#include "platform/dicom/dicom_log.h"
#include "platform/dicom/dictionary_tables.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>


namespace platform::dicom {

namespace {

// Rows inserted at run time; they win over both built-in sources.
struct Inserted {
    // Guards both fields below; lookups share it, insert and reset take it exclusively.
    std::shared_mutex lock;
    std::map<Tag, TagEntry> rows;
    // DCMTK's dictionary holds an entry of ours: only then does a reset reload its files.
    bool toolkitChanged = false;
};

Inserted &inserted()
{
    static Inserted instance;
    return instance;
}

// End of the exact-tag rows. The partition search needs the table to hold all rows with a full
// mask before those with a partial one; the result is computed once.
const tables::StandardTagRow *exactEnd()
{
    static const tables::StandardTagRow *end = std::partition_point(
        tables::kStandardTags, tables::kStandardTags + tables::kStandardTagCount,
        [](const tables::StandardTagRow &row) { return row.mask == 0xFFFFFFFF; });
    return end;
}

// Binary search over the exact rows, which must be sorted by tag, then a linear scan of the masked
// rows, where the first match wins. With mask 0xFF00FFFF and row tag 0x60000010, tag 0x60020010 is
// masked to 0x60000010 and matches.
const tables::StandardTagRow *standardLookup(Tag tag)
{
    const tables::StandardTagRow *begin = tables::kStandardTags;
    const tables::StandardTagRow *end = exactEnd();
    const tables::StandardTagRow *it = std::lower_bound(
        begin, end, tag, [](const tables::StandardTagRow &row, Tag t) { return row.tag < t; });
    if (it != end && it->tag == tag)
        return it;
    for (const tables::StandardTagRow *r = end; r != tables::kStandardTags + tables::kStandardTagCount; ++r) {
        if ((tag & r->mask) == r->tag)
            return r;
    }
    return nullptr;
}

VrCode packVr(const char *name)
{
    // Only the first two characters count, so "US or SS" packs as US (0x5553). Anything not
    // starting with two capitals gives 0, the code for an unknown VR.
    if (!name || std::strlen(name) < 2 || name[0] < 'A' || name[0] > 'Z' || name[1] < 'A' || name[1] > 'Z')
        return 0;
    return makeVr(name[0], name[1]);
}

struct ToolkitRow {
    VrCode vr = 0;
    int vmMin = 1;
    int vmMax = 1;
    OFString keyword;
};

// Copies what is needed while the read lock is held, because the entry belongs to DCMTK's
// dictionary and an insert or reload may replace it once the lock is released.
std::optional<ToolkitRow> toolkitLookup(Tag tag)
{
    const DcmTagKey key(std::uint16_t(tag >> 16), std::uint16_t(tag & 0xFFFF));
    const DcmDataDictionary &dict = dcmDataDict.rdlock();
    const DcmDictEntry *entry = dict.findEntry(key, nullptr);
    std::optional<ToolkitRow> row;
    if (entry) {
        row = ToolkitRow{};
        row->vr = packVr(entry->getVR().getValidVRName());
        row->vmMin = entry->getVMMin();
        row->vmMax = entry->getVMMax();
        row->keyword = entry->getTagName() ? entry->getTagName() : "";
    }
    dcmDataDict.rdunlock();
    return row;
}

// DCMTK marks an open upper bound with a negative number (DcmVariableVM).
std::uint32_t toVm(int dcmtkVm)
{
    return dcmtkVm < 0 ? kVmUnbounded : std::uint32_t(dcmtkVm);
}

} // namespace

// The outputs are written only after the whole text has passed, so a caller's defaults survive a
// failure; find() relies on this.
bool DicomDictionary::parseVm(const QString &text, std::uint32_t &vmMin, std::uint32_t &vmMax, std::uint32_t &vmStep)
{
    const QString vm = text.trimmed();
    if (vm.isEmpty())
        return false;
    const qsizetype dash = vm.indexOf(QLatin1Char('-'));
    bool ok = false;
    if (dash < 0) {
        const uint k = vm.toUInt(&ok);
        if (!ok || k == 0)
            return false;
        vmMin = vmMax = vmStep = k;
        return true;
    }
    const uint low = vm.left(dash).toUInt(&ok);
    if (!ok || low == 0)
        return false;
    const QString high = vm.mid(dash + 1);
    // For "2-2n" the part after the dash is "2n": dropping the n leaves the factor 2 as the step.
    // A bare "n" leaves nothing, and the step stays 1.
    if (high.endsWith(QLatin1Char('n'))) {
        const QString factor = high.chopped(1);
        uint step = 1;
        if (!factor.isEmpty()) {
            step = factor.toUInt(&ok);
            if (!ok || step == 0)
                return false;
        }
        vmMin = low;
        vmMax = kVmUnbounded;
        vmStep = step;
        return true;
    }
    // A closed range such as "1-3" gives (1,3,1); "3-2" is refused.
    const uint upper = high.toUInt(&ok);
    if (!ok || upper < low)
        return false;
    vmMin = low;
    vmMax = upper;
    vmStep = 1;
    return true;
}

DicomDictionary::Preload::Preload()
    : m_worker([] { ensureLoaded(); })
{ }

DicomDictionary::Preload::~Preload()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    if (m_worker.joinable())
        m_worker.join();
}

void DicomDictionary::ensureLoaded()
{
    // DCMTK makes its dictionary under its write lock on the first read lock.
    dcmDataDict.rdlock();
    dcmDataDict.rdunlock();
}

void DicomDictionary::resetToDefault()
{
    Inserted &ins = inserted();
    std::unique_lock guard(ins.lock);
    ins.rows.clear();
    // The first lock loads DCMTK's dictionary files (Debian builds DCMTK without a built-in
    // dictionary); reading them again costs a fifth of the start-up, so that only happens
    // when an insert changed what they loaded.
    DcmDataDictionary &dict = dcmDataDict.wrlock();
    if (ins.toolkitChanged && !dict.reloadDictionaries(OFFalse, OFTrue))
        qCWarning(lcDicomAdapter) << "DCMTK data dictionary could not be reloaded";
    else if (!dict.isDictionaryLoaded())
        qCWarning(lcDicomAdapter) << "DCMTK data dictionary could not be loaded";
    ins.toolkitChanged = false;
    dcmDataDict.wrunlock();
}

bool DicomDictionary::insert(const TagEntry &entry)
{
    // Zero is refused for the VR and the minimum count, since a VR of 0 means unknown in the
    // lookups.
    if (entry.mask != 0xFFFFFFFF || entry.vr == 0 || entry.vmMin == 0)
        return false;
    // Unpacks the code into text for DCMTK: 0x4145 becomes "AE".
    const char letters[3] = {char(entry.vr >> 8), char(entry.vr & 0xFF), 0};
    const DcmVR vr(letters);
    if (!vr.isStandard())
        return false;
    const Tag tag = entry.tag;
    // Must run before the write lock below is taken, as it takes DCMTK's read lock itself.
    const std::optional<ToolkitRow> existing = toolkitLookup(tag);
    OFString keyword = existing ? existing->keyword : OFString();
    // DCMTK's entry needs a keyword, which TagEntry lacks: DCMTK's present one is kept, then the
    // standard's, then "Unknown". The name in entry is stored only in the local row.
    if (keyword.empty()) {
        const tables::StandardTagRow *row = standardLookup(tag);
        keyword = row && row->mask == 0xFFFFFFFF && *row->keyword ? row->keyword : "Unknown";
    }
    const int vmMax = entry.vmMax == kVmUnbounded ? DcmVariableVM : int(entry.vmMax);
    // The strings are copied (OFTrue), as keyword is a local. addEntry() takes ownership of the
    // object and replaces an existing entry for the same tag.
    auto *dictEntry = new DcmDictEntry(std::uint16_t(tag >> 16), std::uint16_t(tag & 0xFFFF), vr,
                                       keyword.c_str(), int(entry.vmMin), vmMax, "DICOM", OFTrue, nullptr);
    Inserted &ins = inserted();
    // Held across both writes, so a find() starting meanwhile waits and then gets the new row.
    std::unique_lock guard(ins.lock);
    DcmDataDictionary &dict = dcmDataDict.wrlock();
    dict.addEntry(dictEntry);
    dcmDataDict.wrunlock();
    ins.toolkitChanged = true;
    ins.rows[tag] = entry;
    return true;
}

std::optional<DicomDictionary::StandardRow> DicomDictionary::standardRow(Tag tag)
{
    const tables::StandardTagRow *row = standardLookup(tag);
    if (!row)
        return std::nullopt;
    return StandardRow{QString::fromLatin1(row->vr), QString::fromLatin1(row->vm),
                       QString::fromUtf8(row->name), QString::fromLatin1(row->keyword), row->retired};
}

std::optional<TagEntry> DicomDictionary::find(Tag tag)
{
    {
        Inserted &ins = inserted();
        std::shared_lock guard(ins.lock);
        const auto it = ins.rows.find(tag);
        if (it != ins.rows.end())
            return it->second;
    }
    const std::optional<ToolkitRow> toolkit = toolkitLookup(tag);
    const tables::StandardTagRow *standard = standardLookup(tag);
    if (!toolkit && !standard)
        return std::nullopt;
    TagEntry entry;
    entry.tag = tag;
    if (standard) {
        entry.name = QString::fromUtf8(standard->name);
        entry.retired = standard->retired;
        if (entry.retired)
            entry.name += QStringLiteral(" (Retired)");
    } else {
        entry.name = QString::fromLatin1(toolkit->keyword.c_str());
    }
    // DCMTK's VR comes first because it governs reading and writing; the standard's text serves
    // only tags DCMTK lacks.
    entry.vr = toolkit ? toolkit->vr : packVr(standard->vr);
    // The standard's text is preferred because it carries the step, which DCMTK's minimum and
    // maximum cannot express. If neither source gives a usable range, the defaults of one value
    // stay.
    if (!standard || !parseVm(QString::fromLatin1(standard->vm), entry.vmMin, entry.vmMax, entry.vmStep)) {
        if (toolkit) {
            entry.vmMin = toVm(toolkit->vmMin);
            entry.vmMax = toVm(toolkit->vmMax);
            entry.vmStep = 1;
        }
    }
    return entry;
}

VrCode DicomDictionary::vrOf(Tag tag)
{
    const std::optional<TagEntry> entry = find(tag);
    return entry ? entry->vr : 0;
}

std::vector<TagEntry> DicomDictionary::entries()
{
    // The set removes tags known to several sources and yields them in ascending order.
    std::set<Tag> tags;
    for (const tables::StandardTagRow *r = tables::kStandardTags; r != exactEnd(); ++r)
        tags.insert(r->tag);
    {
        DcmDataDictionary &dict = const_cast<DcmDataDictionary &>(dcmDataDict.rdlock());
        for (auto it = dict.normalBegin(); it != dict.normalEnd(); ++it) {
            const DcmDictEntry *e = *it;
            // Private entries are skipped here, by creator or odd group; an inserted odd-group tag
            // still gets in through the local rows.
            if (e && !e->getPrivateCreator() && e->getGroup() % 2 == 0)
                tags.insert(makeTag(e->getGroup(), e->getElement()));
        }
        dcmDataDict.rdunlock();
    }
    {
        Inserted &ins = inserted();
        std::shared_lock guard(ins.lock);
        for (const auto &[tag, row] : ins.rows)
            tags.insert(tag);
    }
    std::vector<TagEntry> out;
    out.reserve(tags.size());
    // Both locks are released by now, since find() takes them itself; a tag that has vanished in
    // between is left out.
    for (Tag tag : tags) {
        if (std::optional<TagEntry> e = find(tag))
            out.push_back(std::move(*e));
    }
    return out;
}

std::optional<QString> DicomDictionary::uidName(const QString &uid)
{
    const QByteArray key = uid.trimmed().toLatin1();
    const tables::UidRow *begin = tables::kUids;
    const tables::UidRow *end = tables::kUids + tables::kUidCount;
    // The table must be in strcmp order, which is by character and not by number: "1.2.10" comes
    // before "1.2.2".
    const tables::UidRow *it = std::lower_bound(begin, end, key, [](const tables::UidRow &row, const QByteArray &k) {
        return std::strcmp(row.uid, k.constData()) < 0;
    });
    // The search stops at the first UID not less than the key, so equality still has to be
    // checked.
    if (it == end || key != it->uid)
        return std::nullopt;
    return QString::fromUtf8(it->name);
}

} // namespace platform::dicom
