#pragma once

// Qt
#include <QString>
#include <QStringList>
// std
#include <functional>
#include <memory>
#include <vector>
// Local
#include "frames/studylist/my_dicom_item_ex.h"

class ImageCopyJob;
class QWidget;
struct ImageCopyItem;

// Makes the job that copies the items; tests hand in one whose writes they control.
using ImageCopyJobFactory = std::function<std::unique_ptr<ImageCopyJob>(std::vector<ImageCopyItem>)>;

// Copies image files of a medium into a folder under their paths relative to the medium's
// root, asking and telling through the message-box service:
// - "Do not select the running path." for the root itself, a folder inside it or above it;
// - one question when differing files of the same names are there already (Yes replaces,
//   No keeps them, Cancel stops); identical files are left as they are, unasked;
// - "Not enough free space in the destination folder." before anything is written;
// - the copy runs behind a modal progress dialog (parent's child) that can cancel it;
// - one closing message: "%d image(s) copied to %s.", or "%d of %d image(s) copied." with
//   the first failure on a second line.
// Returns 1 only when every image was copied or was there already. User-interface thread.
int CopyImagesToFolder(const QStringList &files, const QString &mediaRoot, const QString &folder,
                       QWidget *parent = nullptr, const ImageCopyJobFactory &makeJob = {});

// The folder dialog of the copy ("Choose or create new folder where you want to copy.");
// empty when cancelled.
QString ChooseCopyFolder(QWidget *parent);

// The copy command of the study list: nothing without a selected entry; else the folder
// chosen (chooseFolder, the folder dialog when not given; empty: cancelled) receives the
// files of the selected entries (CopyImagesToFolder).
int CopySelectedImages(const DicomItemList &entries, const QString &mediaRoot, QWidget *parent = nullptr,
                       const std::function<QString()> &chooseFolder = {}, const ImageCopyJobFactory &makeJob = {});
