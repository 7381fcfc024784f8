#pragma once

// Qt
#include <QString>

// Whether a file dropped from the desktop looks like a DICOM file, from its first bytes only
// (platform::LooksLikeDicomFile, which the open dialog's file type uses as well).
bool IsDicomFileForDrop(const QString &path);
