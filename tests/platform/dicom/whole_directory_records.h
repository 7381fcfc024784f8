#pragma once

#include "platform/dicom/dicom_data_set.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace platform::dicom {

// One item of a DICOMDIR's Directory Record Sequence (0004,1220), as the file holds it.
// Offsets count bytes from the start of the File Meta Information, as the offset
// elements of a DICOMDIR do; 0 means "none".
struct DirectoryRecord {
    std::uint32_t offset = 0; // where the item starts in the file; 0 when unknown
    QByteArray type;          // Directory Record Type (0004,1430), padding removed
    std::uint32_t next = 0;   // Offset of the Next Directory Record (0004,1400)
    std::uint32_t lower = 0;  // Offset of Referenced Lower-Level Directory Entity (0004,1420)
    // The record's item in the data set: DicomDataSet::firstChild gives its first element.
    // Valid as long as any other handle of that data set.
    Element *item = nullptr;
};

struct DirectoryRecords {
    bool hasSequence = false;             // the data set holds (0004,1220)
    std::uint32_t firstRoot = 0;          // Offset of the First Directory Record of the Root (0004,1200)
    std::vector<DirectoryRecord> records; // in file order, so by increasing offset
};

// The directory records of a DICOMDIR loaded whole by the toolkit, read without changing the
// data set (no DICOMDIR object of the toolkit is made: that one rewrites a file it has marked
// as modified when it is destroyed). The program reads DICOMDIRs record by record
// (DirectoryRecordFile); the tests hold that reader against this one.
DirectoryRecords readDirectoryRecords(const DicomDataSet &dataSet);

} // namespace platform::dicom
