#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One row of the program's own addition to the toolkit's tag dictionary.
struct _DICOM_TAG_ENTRY_ {
    std::uint32_t tag = 0;
    std::uint32_t mask = 0xFFFFFFFF;
    QString name;
    std::uint16_t vr = 0; // two ASCII letters, the first in the high byte
    std::uint32_t vmMin = 0;
    std::uint32_t vmMax = 0; // 0xFFFFFFFF: no upper limit
    std::uint32_t vmStep = 0;
};

// The rows, in ascending tag order: attributes that newer editions of the standard
// brought, with the names, VRs and value multiplicities this program reads them with.
std::vector<_DICOM_TAG_ENTRY_> DicomDictionaryRows();

// Resets the toolkit's dictionary to its built-in contents and adds the rows. Call once at
// start-up, before any DICOM file is read and before worker threads exist; calling it again
// gives the same dictionary. Always true.
bool BuildDicomDictionary();
