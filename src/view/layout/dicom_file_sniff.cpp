/*
 * Hands the check of a dropped file to the platform layer.
 */
#include "view/layout/dicom_file_sniff.h"

// Local
#include "platform/dicom_file_sniff.h"

bool IsDicomFileForDrop(const QString &path)
{
    return platform::LooksLikeDicomFile(path);
}
