#pragma once

#include "platform/dicom/dicom_data_set.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// One row of the tag list: one element, sequence or sequence item of a file.
struct CMyDicomHeaderInfoItem {
    // The six column texts, by column identity: 0 Tag "(GGGG,EEEE)", 1 Attribute Name, 2 VR,
    // 3 VM (empty for none), 4 Length (empty for none or undefined), 5 Value.
    QString Tag;
    QString AttributeName;
    QString VR;
    QString VM;
    QString Length;
    QString Value;
    std::uint32_t TagCode = 0;
    int Leaf = 1;    // 0 for a sequence or item that holds nodes
    int Parent = -1; // index of the enclosing sequence's or item's row; -1 at the top level
    int Depth = 0;   // number of ancestor rows

    static constexpr int ColumnCount = 6;
    // Column text by identity 0-5; empty for any other number.
    QString Field(int column) const;
};

// The rows of one file in file order: the meta header's elements, then the data set's in
// pre-order (every sequence before its items, every item before its elements), so a row's
// ancestors always come before it. Fills on the calling thread; the rows are plain values that
// may be handed to another thread once filled.
class DicomHeaderRows {
public:
    DicomHeaderRows();
    ~DicomHeaderRows();
    DicomHeaderRows(const DicomHeaderRows &) = delete;
    DicomHeaderRows &operator=(const DicomHeaderRows &) = delete;

    // Clears, loads the file and lists every node. False when the file does not load: no rows,
    // empty size text and Study Instance UID. Values above kMaxShownValueLength are not read.
    bool FillFromFile(const QString &path);
    // Appends a row for `first` and for every node after it (platform::dicom::nextHeaderElement).
    // Rows whose parent node has a row get it as their parent.
    void WalkDataSet(const platform::dicom::DicomDataSet &dataSet, const platform::dicom::Element *first);
    // Appends the row of one node under parentRow (-1: top level) and returns its index. Texts
    // decode under the character set that governs the node (its item's own, else the data
    // set's, else the configured default).
    int AddElementRow(const platform::dicom::DicomDataSet &dataSet, const platform::dicom::Element *element,
                      int parentRow, bool leaf);
    void Clear();

    // The tags whose UI values are instance UIDs, shown without the UID's name.
    static bool IsInstanceUidTag(platform::dicom::Tag tag);

    const std::vector<CMyDicomHeaderInfoItem> &Rows() const { return m_rows; }
    std::vector<CMyDicomHeaderInfoItem> TakeRows();
    QString GetFilePath() const { return m_filePath; }
    // "%d Widths x %d Heights x %d Bits" (Columns, Rows, Bits Stored) when Rows, Columns, Bits
    // Stored and Samples per Pixel are all non-zero at the top level, else empty.
    QString GetSizeText() const { return m_sizeText; }
    // The first Study Instance UID (0020,000D) anywhere in the file; empty when none.
    QString GetStudyInstanceUid() const { return m_studyInstanceUid; }
    // Why the last FillFromFile found no file to list (None after a load).
    platform::dicom::DicomDataSet::Failure GetLoadFailure() const { return m_failure; }

private:
    struct Decoders;
    std::vector<CMyDicomHeaderInfoItem> m_rows;
    std::unique_ptr<Decoders> m_decoders;
    QString m_filePath;
    QString m_sizeText;
    QString m_studyInstanceUid;
    platform::dicom::DicomDataSet::Failure m_failure = platform::dicom::DicomDataSet::Failure::None;
};
