#pragma once

#include "platform/dicom/dicom_data_set.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// What a listing of every element of a file needs beyond DicomDataSet: a walk that takes the
// file meta header (group 0002) along, values read only up to a size, and the character set
// that governs each text. DCMTK keeps values above its read threshold in the file until they
// are asked for; nothing here asks for a value longer than the caller's limit, so listing a
// file never pulls its pixel data into memory.
//
// All functions take handles of `dataSet` and are as thread-safe as the data set itself.
namespace platform::dicom {

// First node of the file: the first meta-header element, or the data set's first node when
// the file has no meta header. nullptr for an empty data set.
Element *firstHeaderElement(const DicomDataSet &dataSet);
// Pre-order successor, going on from the meta header's last element to the data set's first.
Element *nextHeaderElement(const DicomDataSet &dataSet, const Element *element);
// True for an element of the file meta header.
bool isMetaHeaderElement(const Element *element);

// Whether the element's value is in memory (an empty value counts as loaded). Sequences and
// items: true.
bool isValueLoaded(const Element *element);

// The value bytes (as DicomDataSet::rawValue gives them) when the value length is at most
// maxLength; nullopt for a longer or undefined length, sequences and items, without reading
// the value.
std::optional<QByteArray> rawValueUpTo(const DicomDataSet &dataSet, const Element *element, std::uint32_t maxLength);

// The element's VR as the file has it: DicomDataSet::vr, except that pixel data and overlay
// data give OB, OW or UN (OW when an implicit-VR file left it open) instead of no VR.
VrCode listedVr(const Element *element);

// Number of values as a listing shows it: OB and UN count bytes and OW counts 16-bit words
// (DCMTK counts each as one value), other VRs as DCMTK counts them. A string value that is not
// in memory is not read to count it: single-valued VRs (LT, ST, UT, UR) give 1, others 0.
// Sequences give 1, items 1.
std::uint32_t valueMultiplicity(const Element *element);

// The Specific Character Set (0008,0005) value that governs the texts of `element`: that of
// the nearest enclosing item declaring one, else the data set's top-level one; raw bytes up to
// the first NUL. nullopt when none declares a character set.
std::optional<QByteArray> characterSetOf(const DicomDataSet &dataSet, const Element *element);

} // namespace platform::dicom
