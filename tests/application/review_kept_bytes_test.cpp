// An image whose annotation list holds records the viewer cannot read (bytes that are not UTF-8,
// an empty record) and one it reads: opened, hovered and closed with nothing edited, its line in
// the review file stays as it was, byte for byte.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "app/user_param.h"
#include "frames/viewer/main_frame_viewer.h"
#include "medium_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"

namespace {

void registerAnnotations()
{
    static const bool once = [] {
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
        return true;
    }();
    (void)once;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPoint screenOf(CUIInstanceBase *cell, QPoint image)
{
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    return annogeometry::ImageToScreenPoint(image.x(), image.y(), s.imageArea, s.imageRect);
}

// A review file whose CT_small line, as the viewer writes it with a distance placed, has its
// annotation list replaced by the damaged one: the file's text, and where the list lies in it.
struct DamagedLine {
    QByteArray text;
    qsizetype lineAt = -1;
    qsizetype listAt = -1;
    QByteArray list;
};

void writeDamagedLine(const QString &reviewFile, const QString &ct, DamagedLine *out)
{
    qint32 imageKey = -1;
    // CT_small's line as the viewer writes it: a distance placed and saved.
    {
        _USER_PARAM_ config;
        testdata::MediumViewer host(&config);
        host.setReviewSaver([&] { saveReviewStudyFile(reviewFile, config.Config.ReviewStudyTable); });
        ASSERT_TRUE(host.open({ct}));
        CUIInstanceBase *cell = host.cellOf(ct);
        QTest::keyClick(host.window(), Qt::Key_D);
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screenOf(cell, QPoint(14, 60)));
        QTest::mouseMove(cell->Surface(), screenOf(cell, QPoint(60, 60)));
        QTest::mouseMove(cell->Surface(), screenOf(cell, QPoint(114, 60)));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screenOf(cell, QPoint(114, 60)));
        imageKey = host.instanceOf(ct)->GetAttributeInfo()->instanceKey;
        ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(reviewFile).contains("|;@%#$"); }, testdata::kPatienceMs));
    }
    // Its annotation list, between the line's last two separators, replaced by the damaged one.
    QByteArray text = readAll(reviewFile);
    const QByteArray head = '\n' + QByteArray::number(imageKey) + '=';
    const qsizetype lineAt = text.indexOf(head);
    ASSERT_GE(lineAt, 0) << text.constData();
    const qsizetype lineEnd = text.indexOf('\n', lineAt + 1);
    const qsizetype last = lineEnd - 4;
    ASSERT_EQ(text.mid(last, 4), QByteArray("@%#$"));
    const qsizetype before = text.lastIndexOf("@%#$", last - 1) + 4;
    QFile damaged(testdata::fixture(QStringLiteral("review/annotation_list_not_utf8.rec")));
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    out->list = damaged.readAll();
    text.replace(before, last - before, out->list);
    {
        QFile file(reviewFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    out->text = text;
    out->lineAt = lineAt + 1;
    out->listAt = before;
}

// The annotation list of the line that begins at `lineAt`: between its last two separators.
QByteArray listOfLine(const QByteArray &text, qsizetype lineAt)
{
    const qsizetype lineEnd = text.indexOf('\n', lineAt);
    const qsizetype last = text.lastIndexOf("@%#$", lineEnd - 1);
    const qsizetype before = text.lastIndexOf("@%#$", last - 1) + 4;
    return text.mid(before, last - before);
}

TEST(ReviewKeptBytes, APlainOpenHoverAndCloseLeaveTheImagesLineAsItWas)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope processObjects;
    registerAnnotations();
    QTemporaryDir folder;
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    const QString ct = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    DamagedLine damaged;
    ASSERT_NO_FATAL_FAILURE(writeDamagedLine(reviewFile, ct, &damaged));
    const QByteArray &text = damaged.text;
    const qsizetype lineAt = damaged.lineAt;

    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    // The records not shown are told of once; the answer is scripted.
    platform::ScriptedMessageBoxService messages;
    {
        testdata::MediumViewer host(&config);
        host.setReviewSaver([&] { saveReviewStudyFile(reviewFile, config.Config.ReviewStudyTable); });
        ASSERT_TRUE(host.open({ct}));
        CUIInstanceBase *cell = host.cellOf(ct);
        for (const QPoint p : {QPoint(10, 10), QPoint(60, 60), QPoint(100, 60), QPoint(120, 120)}) {
            QTest::mouseMove(cell->Surface(), screenOf(cell, p));
            QTest::qWait(20);
        }
        // Closing collects what every image shows and saves.
    }
    EXPECT_TRUE(readAll(reviewFile) == text) << "the line was written again:\n"
                                             << readAll(reviewFile).mid(lineAt, 600).toHex(' ').constData();
}

// The same image with a distance placed: the line changes, and each record of the damaged list
// (those no class reads, with bytes that are not UTF-8, and the empty ones) stays in it byte for
// byte, in its place before the new record. Before, after one distance, the records read as
// Latin-1 were written in UTF-8 and the empty records were dropped.
TEST(ReviewKeptBytes, ADistancePlacedLeavesEveryOldRecordAsItWasRead)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope processObjects;
    registerAnnotations();
    QTemporaryDir folder;
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    const QString ct = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    DamagedLine damaged;
    ASSERT_NO_FATAL_FAILURE(writeDamagedLine(reviewFile, ct, &damaged));

    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    platform::ScriptedMessageBoxService messages;
    {
        testdata::MediumViewer host(&config);
        host.setReviewSaver([&] { saveReviewStudyFile(reviewFile, config.Config.ReviewStudyTable); });
        ASSERT_TRUE(host.open({ct}));
        CUIInstanceBase *cell = host.cellOf(ct);
        QTest::keyClick(host.window(), Qt::Key_D);
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screenOf(cell, QPoint(20, 100)));
        QTest::mouseMove(cell->Surface(), screenOf(cell, QPoint(60, 100)));
        QTest::mouseMove(cell->Surface(), screenOf(cell, QPoint(100, 100)));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screenOf(cell, QPoint(100, 100)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(reviewFile) != damaged.text; }, testdata::kPatienceMs));
    }
    const QByteArray saved = readAll(reviewFile);
    ASSERT_EQ(saved.left(damaged.lineAt), damaged.text.left(damaged.lineAt)) << "the lines before stay";
    const QByteArray list = listOfLine(saved, damaged.lineAt);
    // The old list whole, then one record more: the distance.
    ASSERT_TRUE(list.startsWith(damaged.list)) << list.toHex(' ').constData();
    const QByteArray added = list.mid(damaged.list.size());
    EXPECT_TRUE(added.endsWith(';') && added.count(';') == 1) << added.constData();
    CAnnoContainer back;
    back.LoadAnnotations(QString::fromUtf8(added));
    EXPECT_EQ(back.GetAnnotationCount(), 1) << added.constData();
    EXPECT_TRUE(back.GetKeptAnnotationRecords().isEmpty()) << added.constData();
}

} // namespace
