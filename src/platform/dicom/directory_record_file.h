#pragma once

#include "platform/dicom/dicom_data_set.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::dicom {

// A DICOMDIR read record by record, for media whose DICOMDIR lists a million images: the
// toolkit's data set of the whole file is never made. Opening scans the file once and keeps,
// per directory record, only where its item lies, its type and its two links; load() then
// parses one record's item at a time into a small data set that the caller reuses, whose
// previous record goes when the next comes.
//
// The file must be explicit VR little endian, as a DICOMDIR is (implicit VR little endian and
// the retired explicit big endian are read too). A file that is cut, damaged or taken away part way keeps the records read up to
// there: damaged() and errorText() then tell where it stopped. Offsets count bytes from the
// start of the file, as the offset elements of a DICOMDIR do.
//
// Reading never writes. One thread at a time.
class DirectoryRecordFile
{
public:
    enum class RecordType : std::uint8_t { Other, Patient, Study, Series, Image };

    struct Record {
        std::uint32_t offset = 0; // where the item's tag lies in the file
        std::uint32_t length = 0; // bytes of the item after its 8-byte header (delimiter included)
        std::uint32_t next = 0;   // Offset of the Next Directory Record (0004,1400); 0: none
        std::uint32_t lower = 0;  // Offset of Referenced Lower-Level Directory Entity (0004,1420)
        RecordType type = RecordType::Other; // Directory Record Type (0004,1430)
        bool undefinedLength = false;
    };

    // Reads the file ahead in windows of this many bytes.
    explicit DirectoryRecordFile(std::size_t readAheadBytes = 1u << 20);
    ~DirectoryRecordFile();
    DirectoryRecordFile(const DirectoryRecordFile &) = delete;
    DirectoryRecordFile &operator=(const DirectoryRecordFile &) = delete;

    // Opens and scans the file. False when nothing of it can be read as a DICOMDIR: missing,
    // not a regular file, not DICOM, another encoding, or damaged before its first record.
    // A stop request ends the scan early (stopped(), not damaged()).
    bool open(const QString &path, const std::atomic<bool> *stop = nullptr);

    bool hasSequence() const;  // the file holds a Directory Record Sequence (0004,1220)
    std::uint32_t firstRoot() const; // Offset of the First Directory Record of the Root (0004,1200)
    const std::vector<Record> &records() const; // complete records, in file order
    bool damaged() const;
    bool stopped() const;
    QString errorText() const;

    // Parses record `index` into dataSet, whose content becomes the file's Specific Character
    // Set and a Directory Record Sequence holding this record's item alone. The item, or null
    // when the record cannot be read any more (damaged() is then set).
    Element *load(std::size_t index, DicomDataSet &dataSet);

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::size_t m_readAhead;
};

} // namespace platform::dicom
