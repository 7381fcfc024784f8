#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>

namespace platform::dicom {
class DicomDataSet;
class Element;
} // namespace platform::dicom

// SOP Class UID -> modality abbreviation ("CR", "CT" ...; some rows map to an empty text).
// Filled by LoadSopClassModalityMap at program load and read-only afterwards.
const QHash<QString, QString> &SopClassModalityMap();
// Fills the map when it is empty; a second call adds nothing.
void LoadSopClassModalityMap();

// The two letters of a VR code (AE is 0x4145) for the VRs the tag list names, else "Unknown".
QString GetVrName(std::uint16_t vr);

// Object kind of a SOP class (see platform::dicom::ObjectKind): 1 an image, 0 a UID the
// dictionary does not know, other values non-image objects. Safe on any thread.
std::int32_t GetObjectKindFromSopClass(const QString &sopClassUid);
QString GetObjectKindShortName(std::int32_t kind);
QString GetObjectKindLongName(std::int32_t kind);
// The kind of object a SOP class stores, as the standard names the class without its "Storage"
// ("RT Plan", "Basic Text SR"); "Unknown Object" for a UID the dictionary does not know.
QString GetSopClassKindName(const QString &sopClassUid);

// Image Position (Patient) (0020,0032) and Image Orientation (Patient) (0020,0037) of one
// frame (0-based) of an enhanced multi-frame object: from the frame's item of the Per-frame
// Functional Groups Sequence, else from the Shared Functional Groups Sequence. nullptr
// when neither has it. The element belongs to dataSet. Safe on the loading worker.
platform::dicom::Element *FindPerFrameImagePosition(const platform::dicom::DicomDataSet *dataSet, int frameIndex);
platform::dicom::Element *FindPerFrameImageOrientation(const platform::dicom::DicomDataSet *dataSet, int frameIndex);

// Texts of DICOM network events (codes 1001 to 1039), in English.
const std::map<int, QString> &DicomNetworkLogTexts();
// Fills the table unless it already holds code 1001.
void LoadDicomNetworkLogTexts();
