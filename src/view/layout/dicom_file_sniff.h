#pragma once

// Qt
#include <QString>

// Whether a file dropped from the desktop looks like a DICOM file, from its first bytes only:
// a group-length element (gggg,0000) of length 4 in implicit little endian at offset 0 (a data
// set without preamble), "DICM" at offset 128 or at 0, or a data set starting with group 0008
// in little or big endian. A pre-filter: the opener still refuses damaged files. False for
// paths that cannot be opened, folders and files too short for every test.
bool IsDicomFileForDrop(const QString &path);
