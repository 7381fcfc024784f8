#pragma once

// Qt
#include <QString>
#include <QStringList>
// Local
#include "frames/studylist/my_dicom_item_ex.h"

// The image files of study-list entries, as opening and copying take them.

// The files of one entry, in list order: a study gives the images of its series, a
// series its images, an image itself; other entries give none.
QStringList FilesOfEntry(const DicomItemList &entries, const CMyDicomItemEx &entry);

// The path a file is known by when paths are compared: with every link and "." or ".."
// resolved when the file exists, else made absolute and cleaned.
QString ResolvedFilePath(const QString &path);

// The paths in order, each file once: a later path that resolves to the same file as an
// earlier one (exactly, letter case counts) is left out. The paths stay as given.
QStringList UniqueFilePaths(const QStringList &paths);

// The files of the selected entries, in list order, each file once (a study selected
// with one of its series gives each image once).
QStringList SelectedImageFiles(const DicomItemList &entries);
