// A list of annotation records goes back as it was loaded while nobody edits it: bytes that are not
// UTF-8 (the review file reads such a line as Latin-1), an empty record, a record its class would
// write otherwise. The review file then writes the line as it read it.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QFile>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "test_data.h"

namespace {

// A readable distance whose time its class writes with six decimals, between an empty record and
// one of a type no class reads.
const QString kMixed = QStringLiteral(";2|0|45123.5|admin|2|60|Segoe UI|16777215|1|16777215|20|30|100|90|;999|x|;");

QString damagedList()
{
    QFile file(testdata::fixture(QStringLiteral("review/annotation_list_not_utf8.rec")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

TEST(AnnoKeptAsLoaded, AListNobodyEditedIsSavedAsItWasLoaded)
{
    const QString damaged = damagedList();
    ASSERT_EQ(damaged.size(), 3206);
    for (const QString &list : {damaged, kMixed}) {
        CAnnoContainer annotations;
        annotations.LoadAnnotations(list);
        EXPECT_EQ(annotations.SaveAnnotations(), list);
        CAnnoContainer shutters;
        const QString shutterList = QStringLiteral(";100|0|1.5|a|2|60|F|0|1|0|1|2|3|4|;") + list;
        shutters.LoadShutters(shutterList);
        EXPECT_EQ(shutters.SaveShutters(), shutterList);
    }
}

TEST(AnnoKeptAsLoaded, AnEditIsSavedAsTheClassesWriteIt)
{
    CAnnoContainer c;
    c.LoadAnnotations(kMixed);
    ASSERT_EQ(c.GetAnnotations().size(), 1u);
    c.GetAnnotations().front()->GetPoint(0)->rx() += 5;
    const QString saved = c.SaveAnnotations();
    EXPECT_NE(saved, kMixed);
    EXPECT_TRUE(saved.contains(QStringLiteral("|25|30|100|90|"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("999|x|;"))) << "the record no class reads stays";

    // Moved back, nothing the user did shows: the list goes back as loaded.
    c.GetAnnotations().front()->GetPoint(0)->rx() -= 5;
    EXPECT_EQ(c.SaveAnnotations(), kMixed);

    // Records loaded into a list that has some are no longer the list as loaded.
    c.LoadAnnotations(QStringLiteral("999|y|;"));
    EXPECT_TRUE(c.SaveAnnotations().endsWith(QStringLiteral("999|x|;999|y|;"))) << c.SaveAnnotations().toStdString();
}

} // namespace

namespace {

// An edit that adds a record: every record of the list, its empty ones among them, in its place
// before the new one, and only the records that hold something told as not shown. Fixture: the
// damaged list (no class of this folder reads a record of it), and a list of empty records
// around a record no class reads and one a class reads and writes as it stands.
TEST(AnnoKeptAsLoaded, AnAddedRecordLeavesEveryRecordItDidNotTouchInItsPlace)
{
    CAnnoContainer source;
    source.LoadAnnotations(kMixed);
    ASSERT_EQ(source.GetAnnotationCount(), 1);
    const QString distance = source.GetAnnotations().front()->ToString();
    const struct {
        const char *name;
        QString list;
        int told;
    } cases[] = {
        {"empty records around and between", QStringLiteral(";;999|x|;;") + distance + QStringLiteral(";;"), 1},
        {"the damaged list", damagedList(), 18},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CAnnoContainer container;
        container.LoadAnnotations(c.list);
        EXPECT_EQ(container.TakeUnshownRecordCount(), c.told);
        std::unique_ptr<CAnno> added = container.CloneAnnotation(*source.GetAnnotations().front());
        added->OffsetPoints(7);
        const QString record = added->ToString();
        container.AddAnnotation(std::move(added));
        EXPECT_EQ(container.SaveAnnotations(), c.list + record + u';');
    }
}

} // namespace
