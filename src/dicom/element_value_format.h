#pragma once

#include "platform/dicom/dicom_data_set.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform::dicom {
class TextDecoder;
}

// Longest value the tag list reads and shows; longer values (pixel data, large look-up
// tables) show no value and are never read.
inline constexpr std::uint32_t kMaxShownValueLength = 1024;

// Everything FormatElementValue needs of one element, taken from the data set beforehand.
struct ElementValue {
    platform::dicom::Tag tag = 0;
    platform::dicom::VrCode vr = 0;
    std::uint32_t length = 0; // value length field; platform::dicom::kUndefinedLength when undefined
    std::uint32_t count = 0;  // number of values (platform::dicom::valueMultiplicity)
    QByteArray raw;           // the value bytes; binary VRs in little-endian order
};

// The Value column of the tag list for one element. Empty for an undefined length, a length
// above kMaxShownValueLength, no values, and VRs the list shows no value for (SQ, OF, OD, OL,
// OV, SV, UV, UC, UR and unknown codes).
//
// Values are joined by "\". Texts (AE, CS, LO, LT, PN, SH, ST, UT, UI) are decoded as a whole
// with `decoder` (nullptr: ISO 8859-1) and lose their padding; a UI value that the standard
// names, outside DicomHeaderRows::IsInstanceUidTag, is followed by its name in parentheses. AS shows the
// number and "Days", "Weeks", "Months" or "Years" (another unit letter adds nothing); DA
// "YYYY-MM-DD" when year, month and day are all given, else nothing; TM "HH:MM:SS" and DT
// "YYYY-MM-DD HH:MM:SS", both with the fraction of a second (six digits without trailing zeros)
// when it is not zero; DS and FD the shortest text that reads back as the same double; FL
// "%f"; OB and UN two hexadecimal digits per byte; AT "GGGG:EEEE". An AS, DA, DT, TM, DS or IS
// value that does not parse makes the whole text "Invalid Data". Tabs, line feeds (with a
// carriage return before them), vertical tabs and form feeds are removed, so a row's
// columns stay apart.
//
// Pure: safe on any thread given a decoder of its own.
QString FormatElementValue(const ElementValue &value, const platform::dicom::TextDecoder *decoder);

// VRs whose values are text under the Specific Character Set: FormatElementValue decodes them.
bool IsDecodedTextVr(platform::dicom::VrCode vr);

// The shortest text that reads back as the same double; integral values within 32 bits
// without a decimal point.
QString FormatDecimalValue(double value);
