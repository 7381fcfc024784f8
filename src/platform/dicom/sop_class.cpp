/*
 * Maps a SOP Class UID to an object kind by searching its dictionary name for marker words; the
 * first match wins, and a known UID without one counts as an image.
 */
#include "platform/dicom/sop_class.h"

#include "platform/dicom/dicom_dictionary.h"

namespace platform::dicom {

std::int32_t objectKindFromSopClass(const QString &sopClassUid)
{
    const std::optional<QString> name = DicomDictionary::uidName(sopClassUid);
    if (!name)
        return ObjectKindUnknown;
    const QString &text = *name;
    if (text.contains(QLatin1String(" SR ")))
        return ObjectKindStructuredReport;
    if (text.contains(QLatin1String(" PDF ")))
        return ObjectKindPdf;
    if (text.contains(QLatin1String(" MPEG ")))
        return ObjectKindMpegVideo;
    // Compared by UID because the standard's name for it holds none of the markers.
    if (sopClassUid.trimmed() == QLatin1String("1.2.840.10008.5.1.4.1.1.88.59"))
        return ObjectKindKeyObject;
    if (text.contains(QLatin1String(" Presentation State ")))
        return ObjectKindPresentationState;
    if (text.contains(QLatin1String(" ECG ")))
        return ObjectKindEcg;
    return ObjectKindImage;
}

} // namespace platform::dicom
