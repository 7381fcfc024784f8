#pragma once

#include "platform/dicom/dicom_data_set.h"

#include <QString>

#include <optional>
#include <thread>
#include <vector>

namespace platform::dicom {

inline constexpr std::uint32_t kVmUnbounded = 0xFFFFFFFF; // "n"

// One dictionary row: what a tag is called, its VR and how many values it takes.
struct TagEntry {
    Tag tag = 0;
    Tag mask = 0xFFFFFFFF;
    QString name;
    VrCode vr = 0;
    std::uint32_t vmMin = 1;
    std::uint32_t vmMax = 1;
    std::uint32_t vmStep = 1;
    bool retired = false;
};

// The process-wide tag dictionary: DCMTK's data dictionary (which decides the VR an element
// is read and written with) plus the names the standard gives the attributes, since DCMTK
// only holds keywords. Thread-safe: readers may run on worker threads while nothing inserts;
// inserts belong to start-up.
class DicomDictionary
{
public:
    // Reads DCMTK's dictionary files on a worker while the caller goes on (start-up builds its
    // windows meanwhile); the first use of the dictionary waits for the reading when it comes
    // first. The reading ends before the object goes.
    class Preload
    {
    public:
        Preload();
        ~Preload();
        Preload(const Preload &) = delete;
        Preload &operator=(const Preload &) = delete;

    private:
        std::thread m_worker;
    };

    // Returns once DCMTK's dictionary files are read, reading them now when nobody has; a
    // second caller meanwhile waits for the first's reading. Files are parsed only after it.
    static void ensureLoaded();

    // Back to the built-in contents: DCMTK's dictionary files and the standard's names.
    static void resetToDefault();
    // Adds or replaces the row of entry.tag (exact tags only; a mask other than all ones
    // is refused). Afterwards find(tag) gives this name, VR and VM.
    static bool insert(const TagEntry &entry);
    // Name, VR and VM of a tag; nullopt for a tag no dictionary knows.
    // Names of retired attributes that were not inserted carry " (Retired)".
    static std::optional<TagEntry> find(Tag tag);
    // VR the element of this tag is read and written with; 0 for an unknown tag.
    static VrCode vrOf(Tag tag);
    // Every exact-tag entry in tag order (the repeating groups are left out).
    static std::vector<TagEntry> entries();

    // The standard's row for a tag, before any insert: VR text as the standard gives it
    // ("US or SS"), VM text ("1-n"), name without a retired suffix.
    struct StandardRow {
        QString vr;
        QString vm;
        QString name;
        QString keyword;
        bool retired = false;
    };
    static std::optional<StandardRow> standardRow(Tag tag);
    // (vmMin, vmMax, vmStep) of a VM text: "1" is (1,1,1), "1-n" (1,n,1), "2-2n" (2,n,2),
    // "6-n" (6,n,1), "3" (3,3,3); false for text that is not a VM.
    static bool parseVm(const QString &vm, std::uint32_t &vmMin, std::uint32_t &vmMax, std::uint32_t &vmStep);

    // Name of a UID as the standard writes it ("Basic Text SR Storage"); nullopt when unknown.
    static std::optional<QString> uidName(const QString &uid);
};

} // namespace platform::dicom
