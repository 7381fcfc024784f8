/*
 * Checks the character set table of the DICOM options and how the node list treats indexes outside
 * its range. The position of a name in CharSetNames is also the index stored in Default, and
 * GetDefaultCode turns that index into a code which the object then keeps.
 */
#include "app/dicom_nodes.h"

#include <gtest/gtest.h>

TEST(DicomOptions, CharacterSetNamesAndCodes)
{
    // The row number is the index under test, so the rows must stay in table order. The codes do
    // not follow it: row 5 has code 9 and row 6 has code 5.
    const struct {
        const char *name;
        unsigned code;
    } expected[] = {
        {"Default (ISO IR 6)", 0},        {"Latin 1 (ISO IR 100)", 1},     {"Latin 2 (ISO IR 101)", 2},
        {"Latin 3 (ISO IR 109)", 3},      {"Latin 4 (ISO IR 110)", 4},     {"Latin 5 (ISO IR 148)", 9},
        {"Cyrillic (ISO IR 144)", 5},     {"Arabic (ISO IR 127)", 6},      {"Greek (ISO IR 126)", 7},
        {"Hebrew (ISO IR 138)", 8},       {"Thai (ISO IR 166)", 11},       {"Japanese (ISO IR 13)", 10},
        {"Japanese (ISO IR 6, 87)", 3328}, {"Japanese (ISO IR 13, 87)", 3338}, {"Korean (ISO IR 6, 149)", 3840},
        {"Unicode (ISO IR 192)", 16},     {"Chinese (GB18030)", 17},       {"Chinese (ISO IR 58)", 18},
    };
    for (int i = 0; i < int(std::size(expected)); ++i) {
        SCOPED_TRACE(expected[i].name);
        // A resolved code stays in its object, so reusing one across rows would report a code from
        // an earlier row.
        _DICOM_OPTIONS_ options;
        EXPECT_EQ(options.CharSetNames.at(i), QLatin1String(expected[i].name));
        options.Default = i;
        EXPECT_EQ(options.GetDefaultCode(), int(expected[i].code));
    }
}

TEST(DicomOptions, TheResolvedCodeStaysAndABadIndexFallsBackToTheDefaultSet)
{
    _DICOM_OPTIONS_ options;
    options.Default = 5;
    EXPECT_EQ(options.GetDefaultCode(), 9);
    // Index 15 gives 16 on a fresh object; the 9 below is the result kept from index 5.
    options.Default = 15;
    EXPECT_EQ(options.GetDefaultCode(), 9);

    // Valid indexes run from 0 to 17, so -1 and 18 lie just outside at either end.
    for (int bad : {-1, 18, 99999}) {
        SCOPED_TRACE(bad);
        _DICOM_OPTIONS_ fresh;
        fresh.Default = bad;
        EXPECT_EQ(fresh.GetDefaultCode(), 0);
    }
}

TEST(DicomScpList, GetAtPastTheEndGivesADefaultNodeAndRemoveAtIgnoresIt)
{
    CDicomScpList list;
    _DICOM_SCP_ node;
    node.Alias = QStringLiteral("PACS");
    // Differs from the default of 1, so the check on the missing node can tell a default node from
    // a copy of this one.
    node.StudyRoot = 0;
    list.Add(node);

    EXPECT_EQ(list.GetAt(0).Alias, QStringLiteral("PACS"));
    const _DICOM_SCP_ missing = list.GetAt(1);
    EXPECT_EQ(missing, _DICOM_SCP_());
    EXPECT_EQ(missing.StudyRoot, 1);
    EXPECT_EQ(missing.ResponseTimeout, 30);

    list.RemoveAt(1);
    list.RemoveAt(-1);
    EXPECT_EQ(list.Nodes.size(), 1u);
    list.RemoveAt(0);
    EXPECT_TRUE(list.Nodes.empty());
}
