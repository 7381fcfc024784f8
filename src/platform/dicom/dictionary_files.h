#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DcmDataDictionary;

namespace platform::dicom {

// One entry line of a DCMTK dictionary file, such as
// "(0010,0010)<tab>PN<tab>PatientName<tab>1<tab>DICOM", as DCMTK's own reader makes its entry of it.
struct DictionaryFileRow {
    enum class Range { Unspecified, Odd, Even };
    std::uint16_t group = 0, element = 0;
    std::uint16_t upperGroup = 0, upperElement = 0; // the same as group and element but in a range
    Range groupRange = Range::Unspecified, elementRange = Range::Unspecified;
    std::string privateCreator; // empty: a tag without one
    std::string vr, name;
    int vmMin = 1, vmMax = 1;   // vmMax -1: any number
    std::string version = "DICOM";
};

// DCMTK reads its dictionary files with a scanf per field, a fifth of the viewer's whole start.
// This reader gives the same rows for the files as they are shipped, and refuses (nullopt) any
// text it does not read exactly as DCMTK would: a line DCMTK would reject, a number written with
// a sign or a prefix, white space inside a tag, non-ASCII bytes, over-long lines. Comment and
// blank lines give no row.
std::optional<std::vector<DictionaryFileRow>> ParseDictionaryText(std::string_view text);

// Adds the entries of the dictionary file at path to dict, as dict.loadDictionary(path) does,
// from ParseDictionaryText when it takes the file, through DCMTK's reader otherwise (which then
// reports the file's faults as it always does). True when the file was read without a fault.
bool LoadDictionaryFile(DcmDataDictionary &dict, const char *path);

} // namespace platform::dicom
