#include "whole_directory_records.h"

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdirrec.h>

namespace platform::dicom {

namespace {

constexpr Tag kDirectoryRecordSequence = 0x00041220;
constexpr Tag kFirstRootRecord = 0x00041200;
constexpr Tag kNextRecord = 0x00041400;
constexpr Tag kLowerLevelEntity = 0x00041420;
constexpr Tag kRecordType = 0x00041430;

// Element handles are the toolkit's objects (see dicom_data_set.cpp).
DcmObject *object(const Element *e)
{
    return reinterpret_cast<DcmObject *>(const_cast<Element *>(e));
}

std::uint32_t offsetValue(const DicomDataSet &dataSet, const Element *element)
{
    const auto values = dataSet.longValues(element, 0, 1);
    if (!values || values->front() < 0 || values->front() > 0xFFFFFFFF)
        return 0;
    return std::uint32_t(values->front());
}

} // namespace

DirectoryRecords readDirectoryRecords(const DicomDataSet &dataSet)
{
    DirectoryRecords result;
    const Element *sequence = dataSet.findFirst(nullptr, kDirectoryRecordSequence, true);
    if (!sequence || !DicomDataSet::isSequence(sequence))
        return result;
    result.hasSequence = true;
    if (const Element *root = dataSet.findFirst(nullptr, kFirstRootRecord, true))
        result.firstRoot = offsetValue(dataSet, root);

    // nextSibling steps the sequence's own list from where the last call left it, so
    // walking the items in order costs one step each (an indexed item access would
    // search from the start every time).
    for (Element *item = dataSet.firstChild(sequence); item; item = dataSet.nextSibling(item)) {
        if (!DicomDataSet::isItem(item))
            continue;
        DirectoryRecord record;
        record.item = item;
        // Items of (0004,1220) are read as directory records, which remember where
        // the reader found them.
        if (object(item)->ident() == EVR_dirRecord)
            record.offset = static_cast<DcmDirectoryRecord *>(object(item))->getFileOffset();
        for (const Element *e = dataSet.firstChild(item); e; e = dataSet.nextSibling(e)) {
            switch (DicomDataSet::tag(e)) {
            case kNextRecord:
                record.next = offsetValue(dataSet, e);
                break;
            case kLowerLevelEntity:
                record.lower = offsetValue(dataSet, e);
                break;
            case kRecordType:
                if (const auto values = dataSet.stringValues(e, 0, 1))
                    record.type = values->front();
                break;
            default:
                break;
            }
        }
        result.records.push_back(std::move(record));
    }
    return result;
}

} // namespace platform::dicom
