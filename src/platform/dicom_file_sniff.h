#pragma once

// Qt
#include <QString>

namespace platform {

// Whether a file looks like a DICOM file from its first 132 bytes, whatever its name: "DICM"
// after the 128-byte preamble or at the start, a group-length element (gggg,0000) of length 4
// in implicit little endian at the start (a data set without preamble), or a data set starting
// with group 0008 in little or big endian. A pre-filter: opening still refuses damaged files.
// False for anything but a regular file (read without blocking), folders and files too short
// for every test.
bool LooksLikeDicomFile(const QString &path);

} // namespace platform
