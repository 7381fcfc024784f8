// One process makes a text, a mark, an arrow and the four shutters of an image and saves the
// review file while the text is still being typed; a fresh process reads them back with every
// field equal. The saving side runs this binary again with a filter and the file's path in the
// environment; its test exists only there.

// Qt
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/basic/anno_arrow.h"
#include "anno/basic/anno_edit.h"
#include "anno/basic/anno_mark.h"
#include "anno/basic/anno_shutter_box.h"
#include "anno/basic/anno_shutter_poly.h"
#include "anno/basic/anno_text.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_container.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "test_data.h"

namespace {

// Does two jobs: a non-empty value makes this binary register the saving test, and the value
// itself is the path that test saves to.
constexpr char kChildVariable[] = "ZAVRIX_ANNO_NOTES_REVIEW_CHILD";
const QString kTyped = QStringLiteral("CT small\nseries 1");

// Gives the annotation the fields both processes must agree on, then hands it to the container.
// The raw pointer is taken before the move, since the unique_ptr is empty afterwards; it is usable
// only while the container keeps the object.
template<class T> T *styled(CAnnoContainer &c, std::unique_ptr<T> a, bool shutter)
{
    T *raw = a.get();
    a->SetCreator(QStringLiteral("admin"));
    // A half is exact in binary, so the creation times can be compared with EXPECT_EQ and no
    // tolerance.
    a->SetCreationTime(45123.5);
    a->SetFont(QStringLiteral("DejaVu Sans"), 120, 0x00FFFF);
    a->SetLine(0x3366FF, 2);
    a->SetViewData(&c.GetViewData());
    if (shutter)
        c.AddShutter(std::move(a));
    else
        c.AddAnnotation(std::move(a));
    return raw;
}

// Everything but the text; the text comes last.
void fillImage(CAnnoContainer &c)
{
    // The order of the calls fixes the indices the test reads later: shutters 0 to 3 are the
    // rectangle, ellipse, polygon and free stroke; annotations 0 and 1 are the mark and the arrow,
    // which leaves 2 for the text.
    auto rect = std::make_unique<CAnnoShutterRect>();
    rect->CopyPoints(basicgeo::ShutterRectPoints({5, 5}, {120, 110}));
    styled(c, std::move(rect), true);
    auto ellipse = std::make_unique<CAnnoShutterEllipse>();
    ellipse->CopyPoints(basicgeo::BoxFromCorners({10, 10}, {118, 120}));
    styled(c, std::move(ellipse), true);
    auto polygon = std::make_unique<CAnnoShutterPolygon>();
    polygon->CopyPoints({{2, 2}, {126, 4}, {120, 126}, {4, 120}});
    polygon->MarkEnded();
    styled(c, std::move(polygon), true);
    auto stroke = std::make_unique<CAnnoShutterFreeDraw>();
    stroke->CopyPoints({{1, 1}, {127, 2}, {126, 127}, {3, 125}, {2, 60}});
    styled(c, std::move(stroke), true);
    auto mark = std::make_unique<CAnnoMark>(QStringLiteral("L"));
    mark->SetUseBackground(true);
    // The two corners give the points (90, 120), (115, 120), (90, 95) and (115, 95), in that
    // order.
    mark->CopyPoints(basicgeo::BoxFromCorners({90, 120}, {115, 95}));
    styled(c, std::move(mark), false);
    auto arrow = std::make_unique<CAnnoArrow>();
    arrow->CopyPoints({{100, 60}, {60, 90}});
    styled(c, std::move(arrow), false);
}

// The text is still empty here: the child types kTyped into it, while the parent's expected copy
// gets the same string through SetText.
std::unique_ptr<CAnnoText> newText()
{
    auto text = std::make_unique<CAnnoText>();
    text->CopyPoints(basicgeo::BoxFromCorners({20, 120}, {70, 95}));
    return text;
}

// Registered through RegisterTest and not the TEST macro, so it has to supply TestBody itself.
class SavingChild : public ::testing::Test {
public:
    void TestBody() override
    {
        // Locals are destroyed in reverse order, so the widget handed to BeginTextEdit outlives
        // the container declared below it.
        QWidget cell;
        cell.resize(256, 256);
        CAnnoContainer c;
        // The image is shown at twice its size here, while the parent's containers never get these
        // rectangles. Points that compare equal there therefore do not depend on the view they
        // were saved from.
        c.GetViewData().DisplayRect = platform::Rect(0, 0, 256, 256);
        c.GetViewData().ImageRect = platform::Rect(0, 0, 128, 128);
        fillImage(c);
        // The text is being typed when the image is saved.
        CAnnoText *text = styled(c, newText(), false);
        // BeginTextEdit is given a widget but no annotation, so the text must be made the current
        // one first.
        c.SetCurrentListed(text);
        ASSERT_TRUE(c.BeginTextEdit(&cell));
        auto *edit = dynamic_cast<CAnnoEdit *>(c.GetTextEditor());
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->BeginEdit(c.GetViewData().DisplayRect, c.GetViewData().ImageRect));
        // Nothing ends the edit between here and SaveAnnotations, so the parent finds kTyped only
        // if the text of an open editor reaches the record.
        edit->insertPlainText(kTyped);
        _REVIEW_STUDY_INFO_ study;
        study.StudyKey = 1;
        study.StudyStatus = QStringLiteral("x|");
        _REVIEW_IMAGE_INFO_ image;
        // The parent looks the image up by study key 1 and then by instance key 3, so these keys
        // and the ones it asks for must change together.
        image.InstanceKey = 3;
        image.SeriesKey = 2;
        image.StudyKey = 1;
        image.UserID = QStringLiteral("PortableViewer");
        image.ImageState = QStringLiteral("0|0|");
        image.Shutter = c.SaveShutters();
        image.Annotation = c.SaveAnnotations();
        ASSERT_TRUE(AddReviewImageInfo(&study, &image));
        _REVIEW_STUDY_TABLE_ table;
        ASSERT_TRUE(AddReviewStudyInfo(&table, &study));
        QString error;
        ASSERT_TRUE(saveReviewStudyFile(qEnvironmentVariable(kChildVariable), table, &error)) << qPrintable(error);
    }
};

// Runs while globals are initialised, because RegisterTest has to be called before RUN_ALL_TESTS.
// Only the call matters; the bool just gives it a place to run.
[[maybe_unused]] const bool g_childRegistered = [] {
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        return false;
    ::testing::RegisterTest("AnnoNotesReviewChild", "SavesTheImage", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test * { return new SavingChild; });
    return true;
}();

} // namespace

TEST(AnnoNotesReviewFile, WhatOneProcessSavesWhileTypingAnotherLoadsUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));
    QProcess child;
    // setProcessEnvironment replaces the child's whole environment, so the variable is added to a
    // copy of the current one to keep the settings the binary needs to start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AnnoNotesReviewChild.SavesTheImage")});
    // This is false on a timeout and also when the process could not be started.
    ASSERT_TRUE(child.waitForFinished(testdata::kPatienceMs));
    const QByteArray output = child.readAllStandardOutput();
    ASSERT_EQ(child.exitCode(), 0) << output.constData();
    // By default a filter that matches no test still exits with 0, so the exit code alone would
    // not show that the child test was registered and ran.
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();

    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(path, table));
    _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 1);
    ASSERT_TRUE(study);
    ASSERT_EQ(study->Images.count(3), 1u);
    const _REVIEW_IMAGE_INFO_ &image = *study->Images.at(3);
    CAnnoContainer loaded;
    loaded.LoadShutters(image.Shutter);
    loaded.LoadAnnotations(image.Annotation);

    // Built in this process by the same helpers and never saved to the file, so a difference below
    // comes from the editing, saving or loading.
    CAnnoContainer expected;
    fillImage(expected);
    styled(expected, newText(), false)->SetText(kTyped);
    ASSERT_EQ(loaded.GetShutterCount(), 4);
    ASSERT_EQ(loaded.GetAnnotationCount(), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.GetShutter(i)->GetType(), expected.GetShutter(i)->GetType());
        EXPECT_EQ(loaded.GetShutter(i)->GetPoints(), expected.GetShutter(i)->GetPoints()) << i;
        EXPECT_EQ(loaded.GetShutter(i)->GetLineColor(), 0x3366FFu);
        EXPECT_EQ(loaded.GetShutter(i)->GetCreator(), QStringLiteral("admin"));
    }
    EXPECT_EQ(loaded.GetShutter(3)->GetThickness(), 2); // the free hand keeps its style
    // styled() set 2 on all four, so 1 is what a shutter has after loading a record without a
    // thickness.
    EXPECT_EQ(loaded.GetShutter(0)->GetThickness(), 1); // the others are not stored with one
    const auto *text = dynamic_cast<const CAnnoText *>(loaded.GetAnnotation(2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), kTyped);
    const auto *mark = dynamic_cast<const CAnnoMark *>(loaded.GetAnnotation(0));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->GetUseBackground());
    EXPECT_EQ(mark->GetText(), QStringLiteral("L"));
    for (int i = 0; i < 3; ++i) {
        const CAnno &a = *loaded.GetAnnotation(i), &e = *expected.GetAnnotation(i);
        EXPECT_EQ(a.GetType(), e.GetType());
        EXPECT_EQ(a.GetPoints(), e.GetPoints()) << i;
        EXPECT_EQ(a.GetFontName(), e.GetFontName());
        EXPECT_EQ(a.GetFontSize(), e.GetFontSize());
        EXPECT_EQ(a.GetFontColor(), e.GetFontColor());
        EXPECT_EQ(a.GetThickness(), e.GetThickness());
        EXPECT_EQ(a.GetLineColor(), e.GetLineColor());
        EXPECT_EQ(a.GetCreationTime(), e.GetCreationTime());
    }
    // Saving both again also covers fields not compared one by one, such as the creator of the
    // annotations. The shutter records match although three thicknesses differ, as those are not
    // written.
    EXPECT_EQ(loaded.SaveAnnotations(), expected.SaveAnnotations());
    EXPECT_EQ(loaded.SaveShutters(), expected.SaveShutters());
}
