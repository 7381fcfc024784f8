// One process saves an image's annotations in the review file; a fresh process reads them
// back. The saving side runs this binary again with a filter and the file's path in the
// environment; its test exists only there.

// Qt
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "test_data.h"

using annotest::TestAnno;
using annotest::TestText;

namespace {

constexpr char kChildVariable[] = "ZAVRIX_ANNO_REVIEW_CHILD";
constexpr float kSpacingX = 0.25f, kSpacingY = 0.5f;

// The annotations and shutters of one image, the same in both processes; each set up as a
// load sets up what it reads (shutters first, as an image is restored), so that the two sides
// compare field by field.
void fillImage(CAnnoContainer &c)
{
    c.SetPixelSpacing(kSpacingX, kSpacingY);
    c.GetPropertyData().LengthUnit = 1;
    const auto bind = [&c](TestAnno &a) {
        a.SetPixelSpacing(kSpacingX, kSpacingY);
        a.SetViewData(&c.GetViewData());
        a.SetLengthUnit(1);
    };
    auto shutter = std::make_unique<TestAnno>(CAnno::AnnoShutterRect);
    shutter->SetCreationTime(44001.25);
    shutter->AddImagePoint(0, 0);
    shutter->AddImagePoint(511, 511);
    bind(*shutter);
    c.AddShutter(std::move(shutter));

    auto line = std::make_unique<TestAnno>(CAnno::AnnoLine);
    line->SetCreator(QStringLiteral("Dr. Ω|Ø; 100%"));
    line->SetCreationTime(45123.5);
    line->SetFont("DejaVu Sans", 120, 0x00FFFF);
    line->SetLine(0x123456, 3);
    line->AddImagePoint(120, 340);
    line->AddImagePoint(-5, 95);
    bind(*line);
    c.AddAnnotation(std::move(line));

    auto text = std::make_unique<TestText>();
    text->text = QStringLiteral("two\r\nlines; a|b @%#$ \u03b1\u03b2");
    text->SetCreationTime(44000.000001);
    text->AddImagePoint(7, 8);
    bind(*text);
    c.AddAnnotation(std::move(text));
}

_REVIEW_IMAGE_INFO_ imageRecord(const CAnnoContainer &c)
{
    _REVIEW_IMAGE_INFO_ image;
    image.InstanceKey = 3;
    image.SeriesKey = 2;
    image.StudyKey = 1;
    image.UserID = QStringLiteral("PortableViewer");
    image.ImageState = QStringLiteral("0|0|");
    image.Shutter = c.SaveShutters();
    image.Annotation = c.SaveAnnotations();
    return image;
}

QStringList fieldsOf(const CAnno &a, const CAnnoContainer &owner)
{
    QStringList fields = dynamic_cast<const TestAnno &>(a).fields();
    fields << QStringLiteral("BoundToItsContainer=%1").arg(a.GetViewData() == &owner.GetViewData());
    return fields;
}

class SavingChild : public ::testing::Test {
public:
    void TestBody() override
    {
        CAnnoContainer c;
        fillImage(c);
        _REVIEW_STUDY_INFO_ study;
        study.StudyKey = 1;
        study.StudyStatus = QStringLiteral("x|");
        const _REVIEW_IMAGE_INFO_ image = imageRecord(c);
        ASSERT_TRUE(AddReviewImageInfo(&study, &image));
        _REVIEW_STUDY_TABLE_ table;
        ASSERT_TRUE(AddReviewStudyInfo(&table, &study));
        QString error;
        ASSERT_TRUE(saveReviewStudyFile(qEnvironmentVariable(kChildVariable), table, &error)) << qPrintable(error);
    }
};

// Registered only in the child, so that the parent's run and the test list never show it.
[[maybe_unused]] const bool g_childRegistered = [] {
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        return false;
    ::testing::RegisterTest("AnnoReviewFileChild", "SavesTheImage", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test * { return new SavingChild; });
    return true;
}();

} // namespace

TEST(AnnoReviewFile, WhatOneProcessSavesAnotherLoadsUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AnnoReviewFileChild.SavesTheImage")});
    ASSERT_TRUE(child.waitForFinished(testdata::kPatienceMs));
    const QByteArray output = child.readAllStandardOutput();
    ASSERT_EQ(child.exitCode(), 0) << output.constData();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();

    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(path, table));
    _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 1);
    ASSERT_TRUE(study);
    ASSERT_EQ(study->Images.count(3), 1u);
    const _REVIEW_IMAGE_INFO_ &image = *study->Images.at(3);

    // The restore order of an image.
    CAnnoContainer loaded;
    loaded.GetPropertyData().LengthUnit = 1;
    loaded.DeleteAll();
    loaded.SetPixelSpacing(kSpacingX, kSpacingY);
    loaded.SetCreator(QStringLiteral("PortableViewer"));
    loaded.LoadShutters(image.Shutter);
    loaded.LoadAnnotations(image.Annotation);
    loaded.SetImageSizeInt(512, 512);

    CAnnoContainer expected;
    fillImage(expected);
    ASSERT_EQ(loaded.GetAnnotations().size(), expected.GetAnnotations().size());
    ASSERT_EQ(loaded.GetShutters().size(), expected.GetShutters().size());
    for (size_t i = 0; i < expected.GetAnnotations().size(); ++i)
        EXPECT_EQ(fieldsOf(*loaded.GetAnnotations()[i], loaded), fieldsOf(*expected.GetAnnotations()[i], expected))
            << i;
    for (size_t i = 0; i < expected.GetShutters().size(); ++i)
        EXPECT_EQ(fieldsOf(*loaded.GetShutters()[i], loaded), fieldsOf(*expected.GetShutters()[i], expected)) << i;
    EXPECT_EQ(loaded.SaveAnnotations(), expected.SaveAnnotations());
    EXPECT_EQ(loaded.SaveShutters(), expected.SaveShutters());
}
