#pragma once

#include <cstddef>
#include <cstdint>

// Tables generated from the DICOM standard's data and UID dictionaries
// (tools/generate_dicom_dictionary.py). Read through DicomDictionary, not directly.
namespace platform::dicom::tables {

struct StandardTagRow {
    std::uint32_t tag;  // with the repeating nibbles (60xx, 50xx ...) set to 0
    std::uint32_t mask; // bits of a tag that must match; 0xFFFFFFFF for one exact tag
    const char *vr;     // "US", "US or SS", "OB or OW", "" for items and delimiters
    const char *vm;     // "1", "1-n", "2-2n" ...
    const char *name;   // as the standard writes it (UTF-8)
    const char *keyword;
    bool retired;
};

struct UidRow {
    const char *uid;
    const char *name;
    const char *type; // "SOP Class", "Transfer Syntax" ...
    bool retired;
};

// Sorted by tag (exact rows), then the repeating-group rows sorted by tag.
extern const StandardTagRow kStandardTags[];
extern const std::size_t kStandardTagCount;
// Sorted by UID text.
extern const UidRow kUids[];
extern const std::size_t kUidCount;

} // namespace platform::dicom::tables
