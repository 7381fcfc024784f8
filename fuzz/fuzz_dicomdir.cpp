// A DICOMDIR as the study list reads it, before any image: the record scanner over the input,
// the first records parsed on their own, and the reader's walk of the next and lower-level chains into
// study, series and image entries (file IDs resolved against an empty private folder, so that no
// input reaches the real file system). The scan is made twice, with the reader's read-ahead and
// with a window of 64 bytes: what the window cuts must never change the records found.

// std
#include <cstdlib>
#include <memory>
// Qt
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
// Local
#include "frames/studylist/dicom_dir_reader.h"
#include "fuzz_input.h"
#include "model/my_dicom_ds.h"
#include "platform/dicom/directory_record_file.h"

using platform::dicom::DirectoryRecordFile;

namespace {

bool sameRecords(const std::vector<DirectoryRecordFile::Record> &a, const std::vector<DirectoryRecordFile::Record> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].offset != b[i].offset || a[i].length != b[i].length || a[i].next != b[i].next
            || a[i].lower != b[i].lower || a[i].type != b[i].type || a[i].undefinedLength != b[i].undefinedLength)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every damaged file is logged: millions of lines slow the run down.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir media; // stays empty: the folder the file IDs are resolved in
    if (!media.isValid())
        std::abort();
    static const QString dicomDirPath = QDir(media.path()).filePath(QStringLiteral("DICOMDIR"));
    const QString input = fuzz::inputFile(data, size);

    DirectoryRecordFile file;
    const bool opened = file.open(input);
    DirectoryRecordFile small(7);
    if (small.open(input) != opened || !sameRecords(small.records(), file.records())
        || small.hasSequence() != file.hasSequence() || small.firstRoot() != file.firstRoot()
        || small.damaged() != file.damaged())
        std::abort();
    if (!opened)
        return 0;

    CMyDicomDS record;
    const std::size_t count = std::min<std::size_t>(file.records().size(), 64);
    for (std::size_t i = 0; i < count; ++i)
        (void)file.load(i, record);

    DirectoryRecordFile again;
    if (!again.open(input))
        std::abort();
    DicomItemList entries;
    DicomDirReader reader;
    reader.SetResultList(&entries);
    reader.ReadRecords(again, dicomDirPath);
    (void)reader.GetCounts();
    (void)reader.GetReadErrors();
    return 0;
}
