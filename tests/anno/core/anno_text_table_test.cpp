// Self
#include "anno/core/anno_text_table.h"
// GoogleTest
#include <gtest/gtest.h>

TEST(AnnoTextTable, TranslatesKnownLabelsAndKeepsTheRest)
{
    // The table is handed out by reference and shared by the whole process, so a copy is kept and
    // put back at the end for later tests.
    QHash<QString, QString> saved = GetAnnoTextTable();
    FillAnnoTextTable([](const QString &text) { return text == "Grade" ? QStringLiteral("Grad") : QString(); });
    // Labels given an empty translation still count.
    EXPECT_EQ(GetAnnoTextTable().size(), 42);
    EXPECT_EQ(TranslateAnnoText("Grade"), "Grad");
    EXPECT_EQ(TranslateAnnoText("grade"), "grade");               // exact and case-sensitive
    EXPECT_EQ(TranslateAnnoText("Sacral Slope"), "Sacral Slope"); // in the table, empty value
    EXPECT_EQ(TranslateAnnoText("Not a label"), "Not a label");
    GetAnnoTextTable() = saved;
}
