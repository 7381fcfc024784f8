#pragma once

#include <QString>

#include <cstdint>

namespace platform::dicom {

// Kind of object a SOP class stores: 1 an image, every other value a non-image object.
enum ObjectKind : std::int32_t {
    ObjectKindUnknown = 0, // a SOP class the dictionary does not know
    ObjectKindImage = 1,
    ObjectKindStructuredReport = 2,
    ObjectKindMpegVideo = 4,
    ObjectKindPdf = 8,
    ObjectKindKeyObject = 16,
    ObjectKindPresentationState = 32,
    ObjectKindEcg = 64,
    // A file that carries no pixel data though its SOP class is not one of the kinds above (an
    // RT Plan, an RT Structure Set, an image object stripped of its pixels): it has nothing to
    // show but its tags. The model sets it; objectKindFromSopClass never returns it.
    ObjectKindNoImage = 128,
};

// Classifies a SOP Class UID by its name in the standard's UID dictionary (searched
// case-sensitively, the blanks included): " SR " marks a structured report, " PDF " an encapsulated PDF, " MPEG " a video, Key Object Selection
// its own kind, " Presentation State " and " ECG " theirs, any other known UID an image.
// Stateless; safe on any thread.
std::int32_t objectKindFromSopClass(const QString &sopClassUid);

} // namespace platform::dicom
