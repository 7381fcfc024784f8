// std
#include <limits>
#include <optional>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_type_registry.h"
#include "anno_test_classes.h"
#include "app/german_locale_scope.h"
#include "platform/numbers.h"
// GoogleTest
#include <gtest/gtest.h>

using annotest::TestAnno;
using annotest::TestText;

namespace {

// A creation time with a fraction, written with six decimals.
constexpr double kTime = 45123.456789;
const QString kTimeText = QStringLiteral("45123.456789");

QString lineRecord(const QString &creator, const QString &points)
{
    return QStringLiteral("350|0|") + kTimeText + u'|' + creator + QStringLiteral("|2|60|Segoe UI|16777215|1|16777215|")
        + points;
}

const TestAnno *annotationAt(const CAnnoContainer &c, size_t i)
{
    return i < c.GetAnnotations().size() ? dynamic_cast<const TestAnno *>(c.GetAnnotations()[i].get()) : nullptr;
}

} // namespace

TEST(AnnoRecord, BaseRecordOfALine)
{
    TestAnno line(CAnno::AnnoLine);
    line.SetCreator("admin");
    line.SetCreationTime(kTime);
    line.SetFont("Segoe UI", 60, 0xFFFFFF);
    line.SetLine(0xFFFFFF, 1);
    line.AddImagePoint(120, 340);
    line.AddImagePoint(180, 95);
    EXPECT_EQ(line.ToString(), lineRecord("admin", "120|340|180|95|"));
    {
        GermanLocaleScope german;
        EXPECT_EQ(line.ToString(), lineRecord("admin", "120|340|180|95|"));
    }

    CAnnoContainer container;
    container.SetPixelSpacing(0.5f, 0.25f);
    container.GetPropertyData().LengthUnit = 1;
    container.LoadAnnotations(line.ToString() + u';');
    const TestAnno *loaded = annotationAt(container, 0);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetPoints(), (std::vector<QPoint> {QPoint(120, 340), QPoint(180, 95)}));
    EXPECT_EQ(loaded->GetCreator(), "admin");
    EXPECT_EQ(loaded->GetFontSize(), 60);
    EXPECT_DOUBLE_EQ(loaded->GetCreationTime(), kTime);
    EXPECT_FLOAT_EQ(loaded->GetSpacingX(), 0.5f);
    EXPECT_FLOAT_EQ(loaded->GetSpacingY(), 0.25f);
    EXPECT_EQ(loaded->GetViewData(), &container.GetViewData());
    EXPECT_EQ(loaded->GetLengthUnit(), 1);
    EXPECT_EQ(container.SaveAnnotations(), line.ToString() + u';');
}

TEST(AnnoRecord, EmptyListsAndAnEmptyCreator)
{
    CAnnoContainer container;
    EXPECT_EQ(container.SaveAnnotations(), "");
    EXPECT_EQ(container.SaveShutters(), "");
    container.LoadAnnotations("");
    container.LoadShutters(";;");
    EXPECT_TRUE(container.IsEmpty());
    // Nothing to show, and the empty records keep their places: the lists go back as they came.
    EXPECT_EQ(container.SaveAnnotations(), "");
    EXPECT_EQ(container.SaveShutters(), ";;");

    container.LoadAnnotations(lineRecord("", "1|2|3|4|") + u';');
    ASSERT_TRUE(annotationAt(container, 0));
    EXPECT_EQ(annotationAt(container, 0)->GetCreator(), "");
    EXPECT_EQ(annotationAt(container, 0)->GetPoints(), (std::vector<QPoint> {QPoint(1, 2), QPoint(3, 4)}));
}

// Creators and texts hold whatever the user typed; records written before escaping still load.
TEST(AnnoRecord, AnyTextRoundTripsAlsoUnderACommaLocale)
{
    const QString creator = QStringLiteral("Dr. A|B; 50% @%#$ line\r\nbreak \u0391\u03b2\u03b3 %7C");
    for (bool german : {false, true}) {
        SCOPED_TRACE(german ? "German locale" : "C locale");
        std::optional<GermanLocaleScope> scope;
        if (german)
            scope.emplace();
        CAnnoContainer source;
        auto text = std::make_unique<TestText>();
        text->SetCreator(creator);
        text->text = creator + QStringLiteral(" (note)");
        text->AddImagePoint(5, 6);
        source.AddAnnotation(std::move(text));
        auto line = std::make_unique<TestAnno>(CAnno::AnnoLine);
        line->SetCreator(creator);
        line->SetCreationTime(kTime);
        line->AddImagePoint(1, 1);
        source.AddAnnotation(std::move(line));
        const QString list = source.SaveAnnotations();
        EXPECT_EQ(list.count(u';'), 2); // one per record: none from the texts

        CAnnoContainer target;
        target.LoadAnnotations(list);
        ASSERT_EQ(target.GetAnnotations().size(), 2u);
        const auto *readText = dynamic_cast<const TestText *>(target.GetAnnotations()[0].get());
        ASSERT_TRUE(readText);
        EXPECT_EQ(readText->GetCreator(), creator);
        EXPECT_EQ(readText->text, creator + QStringLiteral(" (note)"));
        EXPECT_EQ(annotationAt(target, 1)->GetCreator(), creator);
        EXPECT_DOUBLE_EQ(annotationAt(target, 1)->GetCreationTime(), kTime);
        EXPECT_EQ(target.SaveAnnotations(), list);
    }

    // Written before escaping: a literal "%" that starts no escape stays as it is.
    CAnnoContainer old;
    old.LoadAnnotations(lineRecord("50% of admin", "1|2|3|4|") + u';');
    ASSERT_TRUE(annotationAt(old, 0));
    EXPECT_EQ(annotationAt(old, 0)->GetCreator(), "50% of admin");
}

// What no class reads comes back exactly as it was, where it was among the records.
TEST(AnnoRecord, UnreadableAndUnknownRecordsAreKeptAsWritten)
{
    const QString good = lineRecord("admin", "120|340|180|95|");
    struct Row {
        const char *name;
        QString record;
    } rows[] = {
        {"unknown type", QStringLiteral("999|0|45000.5|x|1|60|F|0|1|0|7|8|")},
        {"base class type", QStringLiteral("406|0|45000.5|x|0|60|F|0|1|0|")},
        {"shutter type in the annotation list", QStringLiteral("100|0|45000.5|x|0|60|F|0|1|0|")},
        {"missing fields", QStringLiteral("350|0|45000.5|x|2|60|")},
        {"fewer points than counted", lineRecord("a", "1|2|3|")},
        {"unparsable number", lineRecord("a", "1|2|3|four|")},
        {"negative count", QStringLiteral("350|0|45000.5|x|-1|60|F|0|1|0|")},
        {"absurd count", QStringLiteral("350|0|45000.5|x|2000000000|60|F|0|1|0|1|2|")},
        {"no type id", QStringLiteral("line|0|")},
        {"old Cobb angle with four points", QStringLiteral("4|0|45000.5|x|4|60|F|0|1|0|1|2|3|4|5|6|7|8|")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CAnnoContainer container;
        container.LoadAnnotations(r.record + u';' + good + u';');
        ASSERT_EQ(container.GetAnnotations().size(), 1u);
        EXPECT_EQ(annotationAt(container, 0)->GetListIndex(), 0);
        EXPECT_EQ(container.SaveAnnotations(), r.record + u';' + good + u';');
        EXPECT_EQ(container.GetKeptAnnotationRecords(), QStringList {r.record});
    }

    // An unescaped ";" inside an old text splits its record: both halves come back in order.
    CAnnoContainer split;
    const QString torn = lineRecord("a;b", "1|2|3|4|");
    split.LoadAnnotations(torn + u';');
    EXPECT_TRUE(split.GetAnnotations().empty());
    EXPECT_EQ(split.SaveAnnotations(), torn + u';');
    split.DeleteAll();
    EXPECT_EQ(split.SaveAnnotations(), "");
}

// An image's list of records of which some no class shows: a save of the unchanged image gives
// the list back as read, and the cell is told of the unshown ones once, also through a copy of
// the image's annotations (the real-size window's).
TEST(AnnoRecord, KeptRecordsKeepTheirPlaceAndAreToldOnce)
{
    // Kept records first, between and side by side.
    const QString unknown = QStringLiteral("999|0|45000.5|x|1|60|F|0|1|0|7|8|;");
    const QString list = unknown + lineRecord("a", "1|2|3|4|") + u';' + lineRecord("far", "1|2|3000000|4|") + u';'
        + unknown + lineRecord("b", "5|6|7|8|") + u';' + lineRecord("c", "9|10|11|12|") + u';';
    CAnnoContainer container;
    container.LoadAnnotations(list);
    ASSERT_EQ(container.GetAnnotations().size(), 3u);
    EXPECT_EQ(container.GetKeptAnnotationRecords().size(), 3);
    EXPECT_EQ(container.SaveAnnotations(), list);
    EXPECT_EQ(container.TakeUnshownRecordCount(), 3);
    EXPECT_EQ(container.TakeUnshownRecordCount(), 0);

    CAnnoContainer copy;
    copy.CopyFrom(container);
    EXPECT_EQ(copy.SaveAnnotations(), list);
    EXPECT_EQ(copy.TakeUnshownRecordCount(), 0);

    // A record more that cannot be shown is told with the others.
    container.LoadAnnotations(QStringLiteral("998|0|;"));
    EXPECT_EQ(container.TakeUnshownRecordCount(), 4);
    container.DeleteAll();
    EXPECT_EQ(container.TakeUnshownRecordCount(), 0);
}

// Copies made in memory are the program's own: an object stays an object where the check of
// records read from files would refuse its record (a figure dragged far off the image), also
// for a type that has no clone and is copied through its record.
TEST(AnnoRecord, CopiesInMemoryStayObjects)
{
    static constexpr int kType = 998;
    CAnnoTypeRegistry::Register(kType, AnnoListKind::Annotation, [] { return std::make_unique<TestAnno>(kType); });
    CAnnoContainer source;
    auto far = std::make_unique<TestAnno>(kType);
    far->AddImagePoint(10, 20);
    far->AddImagePoint(CAnno::MaxCoordinate + 500, 20);
    source.AddAnnotation(std::move(far));
    const QString list = source.SaveAnnotations();

    CAnnoContainer copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetAnnotationCount(), 1);
    EXPECT_TRUE(copy.GetKeptAnnotationRecords().isEmpty());
    EXPECT_EQ(copy.SaveAnnotations(), list);

    // Read from a file, the same record is refused and kept as written.
    CAnnoContainer read;
    read.LoadAnnotations(list);
    EXPECT_EQ(read.GetAnnotationCount(), 0);
    EXPECT_EQ(read.SaveAnnotations(), list);
    CAnnoTypeRegistry::Unregister(kType);
}

TEST(AnnoRecord, ShuttersLoadOnlyFromTheShutterList)
{
    for (int type = 100; type <= 103; ++type) {
        SCOPED_TRACE(type);
        const QString shutter = QString::number(type) + QStringLiteral("|0|45000.500000|x|2|60|F|0|1|0|10|10|90|90|");
        CAnnoContainer container;
        container.LoadAnnotations(lineRecord("a", "1|2|3|4|") + u';' + shutter + u';');
        container.LoadShutters(shutter + u';' + lineRecord("a", "5|6|7|8|") + u';');
        ASSERT_EQ(container.GetAnnotations().size(), 1u);
        ASSERT_EQ(container.GetShutters().size(), 1u);
        EXPECT_EQ(container.GetShutters()[0]->GetListIndex(), 1); // after the one annotation
        EXPECT_EQ(container.GetShutters()[0]->GetViewData(), &container.GetViewData());
        EXPECT_EQ(container.SaveAnnotations(), lineRecord("a", "1|2|3|4|") + u';' + shutter + u';');
        EXPECT_EQ(container.SaveShutters(), shutter + u';' + lineRecord("a", "5|6|7|8|") + u';');
    }
}

TEST(AnnoRecord, OldCobbAngleBecomesTheNewOne)
{
    CAnnoContainer container;
    container.SetPixelSpacing(0.3f, 0.3f);
    container.LoadAnnotations(QStringLiteral("4|0|45000.5|x|5|60|F|0|1|0|0|0|10|0|0|20|10|20|50|5|;"));
    ASSERT_EQ(container.GetAnnotations().size(), 1u);
    const CAnno &cobb = *container.GetAnnotations()[0];
    EXPECT_EQ(cobb.GetType(), CAnno::AnnoCobbAngleEx);
    EXPECT_EQ(cobb.GetState(), CAnno::StateIdle);
    EXPECT_EQ(cobb.GetCreator(), "x");
    EXPECT_FLOAT_EQ(cobb.GetSpacingX(), 0.3f);
    // Points 1, 2, the stored fifth in the derived third place, then points 3 and 4.
    EXPECT_EQ(cobb.GetPoints(),
              (std::vector<QPoint> {QPoint(0, 0), QPoint(10, 0), QPoint(50, 5), QPoint(0, 20), QPoint(10, 20)}));
    EXPECT_TRUE(container.GetKeptAnnotationRecords().isEmpty());
}

TEST(AnnoRecord, ReaderRefusesWhatItCannotRead)
{
    annorecord::Reader r(QStringLiteral(" 12 |-3|4294967295|x|1.5|tail"));
    int i = 0;
    platform::ColorRef c = 0;
    double d = 0;
    QString t;
    EXPECT_EQ(r.size(), 5); // the text after the last separator is no field
    EXPECT_TRUE(r.readInt(&i));
    EXPECT_EQ(i, 12);
    EXPECT_TRUE(r.readColor(&c));
    EXPECT_EQ(c, 0xFFFFFFFDu);
    EXPECT_TRUE(r.readColor(&c));
    EXPECT_EQ(c, 0xFFFFFFFFu);
    EXPECT_FALSE(r.readInt(&i)); // "x"
    EXPECT_EQ(i, 12);
    EXPECT_TRUE(r.readText(&t));
    EXPECT_TRUE(r.readDouble(&d));
    EXPECT_EQ(d, 1.5);
    EXPECT_FALSE(r.readText(&t));
    EXPECT_EQ(annorecord::colorField(0xFFFFFFFFu), "-1|");
    EXPECT_EQ(annorecord::field(std::numeric_limits<double>::infinity()), "0.000000|");
    EXPECT_EQ(annorecord::splitList(u"a;;b;c"), (QStringList {"a", "b", "c"}));
}
