/*
 * Checks the DICOM tag table from two sides. The first test walks the raw rows and compares their
 * order, names, value representations and multiplicities with fixed totals, so a lost, added or
 * altered row shifts a count. The second registers the table and looks up chosen tags through the
 * toolkit's dictionary, which shows that the fields survive registration. Registration has to come
 * before the lookups, and repeating it must change nothing.
 */
#include "dicom/data_dictionary.h"

#include "platform/dicom/dicom_dictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using platform::dicom::DicomDictionary;
using platform::dicom::kVmUnbounded;
using platform::dicom::makeVr;

namespace {

// The two letters are packed with the first in the high byte: 0x4353 splits into 0x43 and 0x53 and
// gives "CS".
std::string vrText(std::uint16_t vr)
{
    return {char(vr >> 8), char(vr & 0xFF)};
}

} // namespace

TEST(DataDictionary, RowsHaveTheFixedCountsAndRules)
{
    const std::vector<_DICOM_TAG_ENTRY_> rows = DicomDictionaryRows();
    ASSERT_EQ(rows.size(), 1040u);
    std::map<std::string, int> perVr;
    int retired = 0;
    int trialRetired = 0;
    int single = 0;
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, int> perVm;
    for (size_t i = 0; i < rows.size(); ++i) {
        const _DICOM_TAG_ENTRY_ &row = rows[i];
        SCOPED_TRACE(row.tag);
        if (i > 0) {
            // Strictly less, so this proves both the sort order and that no tag occurs twice.
            EXPECT_LT(rows[i - 1].tag, row.tag);
        }
        EXPECT_EQ(row.mask, 0xFFFFFFFFu);
        // The group is the upper 16 bits, 0x7FE0 for tag 0x7FE00008. Odd groups are private in
        // DICOM and have no place in this table.
        EXPECT_EQ((row.tag >> 16) % 2, 0u);
        EXPECT_FALSE(row.name.isEmpty());
        ++perVr[vrText(row.vr)];
        // Trial rows are counted inside the retired ones, so 55 of the 63 carry both marks and 8
        // are only retired.
        if (row.name.endsWith(QLatin1String(" (Retired)"))) {
            ++retired;
            if (row.name.endsWith(QLatin1String("(Trial) (Retired)")))
                ++trialRetired;
        }
        // Plain single-valued rows are counted apart to keep the map short. The 932 here and the
        // 108 in the map add up to the 1040 rows.
        if (row.vmMin == 1 && row.vmMax == 1 && row.vmStep == 1)
            ++single;
        else
            ++perVm[{row.vmMin, row.vmMax, row.vmStep}];
    }
    EXPECT_EQ(retired, 63);
    EXPECT_EQ(trialRetired, 55);
    EXPECT_EQ(single, 932);
    const std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, int> vms = {
        {{1, kVmUnbounded, 1}, 42}, {{2, kVmUnbounded, 2}, 6}, {{3, kVmUnbounded, 3}, 3},
        {{6, kVmUnbounded, 1}, 1},  {{2, 2, 2}, 18},          {{3, 3, 3}, 26},
        {{4, 4, 4}, 5},             {{6, 6, 6}, 4},           {{9, 9, 9}, 3},
    };
    // Comparing whole maps also fails on a multiplicity that is not listed, not only on a wrong
    // count.
    EXPECT_EQ(perVm, vms);
    // The editions the names come from differ on one row between SQ and CS; every other VR
    // count is fixed.
    const std::map<std::string, int> expected = {
        {"FL", 137}, {"DS", 87}, {"FD", 74}, {"US", 64}, {"LO", 62}, {"ST", 29}, {"SH", 24},
        {"IS", 15},  {"UI", 15}, {"UL", 15}, {"LT", 13}, {"DT", 11}, {"OB", 10}, {"DA", 9},
        {"PN", 5},   {"TM", 5},  {"OF", 4},  {"SL", 4},  {"SS", 4},  {"AE", 2},  {"UR", 2},
        {"OD", 1},   {"UC", 1},
    };
    // A VR missing from the table reads as 0 and fails. The counts here total 593, and with the
    // 447 SQ and CS rows they reach 1040, leaving no room for an unlisted VR.
    for (const auto &[vr, count] : expected) {
        SCOPED_TRACE(vr);
        EXPECT_EQ(perVr[vr], count);
    }
    EXPECT_EQ(perVr["SQ"] + perVr["CS"], 283 + 164);
}

TEST(DataDictionary, RegisteredRowsAreFoundThroughTheToolkit)
{
    BuildDicomDictionary();
    struct Case {
        std::uint32_t tag;
        const char *name;
        const char *vr;
        std::uint32_t vmMin, vmMax, vmStep;
    };
    const Case cases[] = {
        {0x7FE00008, "Float Pixel Data", "OF", 1, 1, 1},
        {0x4010101D, "Bounding Polygon", "FL", 6, kVmUnbounded, 1},
        {0x00081162, "Calculated Frame List", "UL", 3, kVmUnbounded, 3},
        {0x00080119, "Long Code Value", "UC", 1, 1, 1},
        {0x00221527, "Wide Field Ophthalmic Photography  Threshold Quality Rating", "FL", 1, 1, 1},
        {0x0040A007, "Findings Flag (Trial) (Retired)", "CS", 1, 1, 1},
        {0x00221094, "Lens Constant Description (Retired)", "LO", 1, 1, 1},
        {0x00143071, "KV Used in Gain Calibration", "DS", 1, 1, 1},
        {0x00143072, "MA Used in Gain Calibration", "DS", 1, 1, 1},
        {0x002000AA, "Report Number (Retired)", "IS", 1, 1, 1},
        {0x00189810, "Zero Velocity Pixel Value", "US", 1, 1, 1},
        {0x00221452, "Mapped Pixel Value", "US", 1, 1, 1},
        {0x00143050, "Dark Current Counts", "OB", 1, 1, 1},
        {0x00660040, "Long Primitive Point Index List", "UL", 1, kVmUnbounded, 1},
        {0x006862F0, "View Orientation Modifier", "FD", 9, 9, 9},
        // Outside the table: the built-in entry.
        {0x00100010, "Patient's Name", "PN", 1, 1, 1},
    };
    // The second round repeats every lookup after the table has been registered again, so
    // duplicated or damaged entries would show there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const auto entry = DicomDictionary::find(c.tag);
            // Stops the test when a tag is not found, since the lines below dereference the entry.
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->name.toStdString(), c.name);
            EXPECT_EQ(vrText(entry->vr), c.vr);
            EXPECT_EQ(entry->vmMin, c.vmMin);
            EXPECT_EQ(entry->vmMax, c.vmMax);
            EXPECT_EQ(entry->vmStep, c.vmStep);
        }
        // Registering again gives the same dictionary.
        BuildDicomDictionary();
    }
}
