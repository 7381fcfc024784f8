// Two viewers on one review file, each with its own table read from the file, as two users of a
// shared program folder run them: what one saves never takes back what the other saved.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
// std
#include <functional>
#include <memory>
// Local
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/study_view_state_collector.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "model/view_state_info.h"
#include "test_data.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

const QString kCt = QStringLiteral("CT_small.dcm");
const QString kMr = QStringLiteral("MR_small.dcm");

// A viewer whose saves go to `file`, which it read before it opened anything. Its window shows
// the screen `screen`, which no other viewer alive at the same time may show.
class Viewer {
public:
    Viewer(const QString &file, int screen) : screen(screen), f(1, screen)
    {
        EXPECT_TRUE(readReviewStudyFile(file, table()));
        f.main->ReviewRecords().SetSaver([this, file] {
            QString error;
            EXPECT_TRUE(saveReviewStudyFile(file, table(), &error)) << error.toStdString();
        });
    }
    ~Viewer() { f.main->ReviewRecords().WaitForSaves(); }

    _REVIEW_STUDY_TABLE_ &table() { return f.config.Config.ReviewStudyTable; }
    void open(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths << testdata::pydicomFile(name);
        ASSERT_TRUE(f.main->OpenPathList(paths, screen));
        f.main->ReviewRecords().WaitForSaves();
    }
    CInstance *image(const QString &name) const
    {
        const CStudyManager *studies = f.viewerManager.GetStudyManager(screen);
        for (int i = 0; studies && i < studies->GetStudyCount(); ++i)
            for (int j = 0; j < studies->GetStudyAt(i)->GetSeriesCount(); ++j)
                for (int k = 0; k < studies->GetStudyAt(i)->GetSeriesAt(j)->GetInstanceCount(); ++k) {
                    CInstance *instance = studies->GetStudyAt(i)->GetSeriesAt(j)->GetInstanceAt(k);
                    if (instance->GetAttributeInfo()->filePath.endsWith(name))
                        return instance;
                }
        return nullptr;
    }
    CAnnoContainer *annotations(const QString &name) const
    {
        CInstance *instance = image(name);
        return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
    }
    // As a command that changed the image's annotations does: the image is stored and saved.
    void saved(const QString &name)
    {
        f.main->ReviewRecords().Save({image(name)});
        f.main->ReviewRecords().WaitForSaves();
    }
    // A distance drawn on the image; its creation time tells it from every other one.
    void draw(const QString &name, QPoint a, QPoint b)
    {
        static double made = 45000.0;
        auto distance = std::make_unique<annotest::TestAnno>(CAnno::AnnoDist);
        distance->CopyPoints({a, b});
        made += 0.001;
        distance->SetCreationTime(made);
        annotations(name)->AddAnnotation(std::move(distance));
    }
    void place(const QString &name, QPoint a, QPoint b)
    {
        draw(name, a, b);
        saved(name);
    }
    // The second point of the image's first distance (or of the one at `index`) moved.
    void move(const QString &name, QPoint to, int index = 0)
    {
        *annotations(name)->GetAnnotation(index)->GetPoint(1) = to;
        saved(name);
    }
    // The image's annotation at `index` selected and deleted, as the Delete key does.
    void remove(const QString &name, int index)
    {
        annotations(name)->GetAnnotation(index)->SetSelected(true);
        annotations(name)->DeleteSelected();
        saved(name);
    }
    // What the idle-time collector does after a pause in the user's input.
    void idle() { f.main->CollectReviewStates(false); }
    // What every window collects on its way out.
    void end() { f.main->CollectReviewStates(false, true); }

    const int screen;
    ViewerFixture f;
};

// The annotation records the file holds for the image `instance` stands for (keys of the
// viewer that opened it).
QStringList recordsInFile(const QString &file, const CInstance *instance)
{
    _REVIEW_STUDY_TABLE_ table;
    EXPECT_TRUE(readReviewStudyFile(file, table));
    const _INSTANCE_ATTRIBUTE_INFO_ &r = *instance->GetAttributeInfo();
    const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, r.studyKey);
    const auto found = study ? study->Images.find(r.instanceKey) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
    if (!study || found == study->Images.end())
        return {};
    QStringList records = found->second->Annotation.split(u';');
    records.removeAll(QString());
    return records;
}

QString statusInFile(const QString &file, const CInstance *instance)
{
    _REVIEW_STUDY_TABLE_ table;
    EXPECT_TRUE(readReviewStudyFile(file, table));
    const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, instance->GetAttributeInfo()->studyKey);
    return study ? study->StudyStatus : QString();
}

// Field 7 of a study status: whether the study was the active one where it was last written.
QString activeField(const QString &status)
{
    return status.split(u'|').value(6);
}

QString statusShown(const Viewer &viewer, const QString &name)
{
    _REVIEW_STUDY_INFO_ shown;
    EXPECT_TRUE(CollectStudyViewState(viewer.image(name)->GetSeries()->GetStudy(), &shown));
    return shown.StudyStatus;
}

// The file's text with `from` written as `to` once: a record as another version wrote it.
void rewriteInFile(const QString &file, const QByteArray &from, const QByteArray &to)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    const qsizetype at = text.indexOf(from);
    ASSERT_GE(at, 0) << from.toStdString() << " is not in the file";
    text.replace(at, from.size(), to);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text), text.size());
}

QStringList recordsOf(const CAnnoContainer *container)
{
    QStringList records = container->SaveAnnotations().split(u';');
    records.removeAll(QString());
    return records;
}

} // namespace

// One review file saved by two viewers lost what the other saved: each save took the records of
// every image the viewer had open back into its table (so an image merely shown went back over
// the other's newer record), an image's record was written whole (so two edits of one image left
// the last one), a study first opened while a save ran was taken for one deleted and made again
// (dropping the other's records of it), and each viewer's status of a study went over the other's.
// Fixture: CT_small and MR_small, viewers A and B reading one file, each step as the user makes
// it (a distance placed, moved, or every annotation deleted, each stored and saved at once), then
// a pause that lets the idle-time collector run, then the end; the file must then hold both
// viewers' changes.
TEST(ReviewTwoViewers, EachSaveWritesOnlyWhatItsViewerChanged)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    struct Case {
        const char *name;
        // Records the file holds before the viewers start, placed by an earlier viewer.
        std::function<void(Viewer &)> before;
        std::function<void(Viewer &a, Viewer &b, const QString &file)> steps;
    };
    const Case cases[] = {
        {"B places on the MR, then A, with the MR open too, places on the CT",
         {},
         [](Viewer &a, Viewer &b, const QString &file) {
             a.open({kCt, kMr});
             b.open({kMr});
             b.place(kMr, {10, 10}, {40, 40});
             const QStringList bs = recordsOf(b.annotations(kMr));
             a.place(kCt, {20, 20}, {50, 30});
             a.idle();
             b.idle();
             a.end();
             b.end();
             EXPECT_EQ(recordsInFile(file, b.image(kMr)), bs);
             EXPECT_EQ(recordsInFile(file, a.image(kCt)), recordsOf(a.annotations(kCt)));
         }},
        {"A deletes all of the CT's annotations, then B, with the CT open, places on the MR",
         [](Viewer &earlier) {
             earlier.open({kCt});
             earlier.place(kCt, {10, 10}, {40, 40});
         },
         [](Viewer &a, Viewer &b, const QString &file) {
             a.open({kCt, kMr});
             b.open({kCt, kMr});
             ASSERT_EQ(b.annotations(kCt)->GetAnnotationCount(), 1);
             a.annotations(kCt)->DeleteAll();
             a.saved(kCt);
             b.place(kMr, {10, 10}, {40, 40});
             b.idle();
             a.idle();
             b.end();
             a.end();
             EXPECT_EQ(recordsInFile(file, a.image(kCt)), QStringList()) << "the deletion stays";
             EXPECT_EQ(recordsInFile(file, b.image(kMr)), recordsOf(b.annotations(kMr)));
         }},
        {"A and B each place a distance on the CT",
         {},
         [](Viewer &a, Viewer &b, const QString &file) {
             a.open({kCt});
             b.open({kCt});
             a.place(kCt, {10, 10}, {40, 40});
             b.place(kCt, {60, 10}, {90, 40});
             a.idle();
             b.idle();
             a.end();
             b.end();
             EXPECT_EQ(recordsInFile(file, a.image(kCt)),
                       recordsOf(a.annotations(kCt)) + recordsOf(b.annotations(kCt)));
         }},
        {"A and B move the same end of the same distance",
         [](Viewer &earlier) {
             earlier.open({kCt});
             earlier.place(kCt, {10, 10}, {40, 40});
             earlier.place(kCt, {60, 10}, {90, 40});
         },
         [](Viewer &a, Viewer &b, const QString &file) {
             a.open({kCt});
             b.open({kCt});
             const QStringList read = recordsOf(b.annotations(kCt));
             ASSERT_EQ(read.size(), 2);
             a.move(kCt, {45, 45});
             b.move(kCt, {35, 50});
             a.idle();
             b.idle();
             a.end();
             b.end();
             // The later save's version of the distance, and the other distance as it was.
             EXPECT_EQ(recordsInFile(file, a.image(kCt)), recordsOf(b.annotations(kCt)));
             EXPECT_EQ(recordsInFile(file, a.image(kCt)).value(1), read.value(1));
         }},
        // A record another version wrote (here a coordinate written "010"), which this version
        // reads as 10 and writes as "10": a save of a change to another record of the image
        // took it for an edit, bringing back what B deleted and going back over B's move.
        {"X written as another version writes it; B deletes X, then A moves Y",
         [](Viewer &earlier) {
             earlier.open({kCt});
             earlier.place(kCt, {10, 10}, {40, 40});
             earlier.place(kCt, {60, 10}, {90, 40});
         },
         [](Viewer &a, Viewer &b, const QString &file) {
             a.open({kCt});
             b.open({kCt});
             ASSERT_EQ(b.annotations(kCt)->GetAnnotationCount(), 2);
             b.remove(kCt, 0);
             a.move(kCt, {95, 45}, 1);
             a.idle();
             b.idle();
             a.end();
             b.end();
             const QStringList records = recordsInFile(file, a.image(kCt));
             ASSERT_EQ(records.size(), 1) << records.join(u'\n').toStdString();
             EXPECT_EQ(records.value(0), recordsOf(a.annotations(kCt)).value(1));
         }},
        {"X written as another version writes it; B moves X, then A moves Y",
         [](Viewer &earlier) {
             earlier.open({kCt});
             earlier.place(kCt, {10, 10}, {40, 40});
             earlier.place(kCt, {60, 10}, {90, 40});
         },
         [](Viewer &a, Viewer &b, const QString &file) {
             a.open({kCt});
             b.open({kCt});
             b.move(kCt, {45, 45}, 0);
             const QString bX = recordsOf(b.annotations(kCt)).value(0);
             a.move(kCt, {95, 45}, 1);
             const QString aY = recordsOf(a.annotations(kCt)).value(1);
             a.idle();
             b.idle();
             a.end();
             b.end();
             EXPECT_EQ(recordsInFile(file, a.image(kCt)).join(u'\n').toStdString(),
                       QStringList({bX, aY}).join(u'\n').toStdString());
         }},
        {"A opens the MR while one of its saves runs, which B had annotated",
         {},
         [](Viewer &a, Viewer &b, const QString &file) {
             a.open({kCt});
             b.open({kMr});
             b.place(kMr, {10, 10}, {40, 40});
             b.place(kMr, {60, 10}, {90, 40});
             const QStringList bs = recordsOf(b.annotations(kMr));
             // A's save of a distance on the CT: the MR opens between its take of the table and
             // its write.
             a.draw(kCt, {20, 20}, {50, 30});
             ASSERT_TRUE(a.f.main->ReviewRecords().Store(a.image(kCt)));
             // (Not waited for there: the saves it asks for wait for this one.)
             setReviewSaveStepForTesting(
                 [&a] { EXPECT_TRUE(a.f.main->OpenPathList({testdata::pydicomFile(kMr)}, a.screen)); });
             EXPECT_TRUE(saveReviewStudyFile(file, a.table()));
             setReviewSaveStepForTesting({});
             a.f.main->ReviewRecords().WaitForSaves();
             ASSERT_NE(a.image(kMr), nullptr);
             a.idle();
             b.idle();
             a.end();
             b.end();
             EXPECT_EQ(recordsInFile(file, b.image(kMr)), bs);
             EXPECT_EQ(recordsInFile(file, a.image(kCt)), recordsOf(a.annotations(kCt)));
         }},
        {"B makes the MR its active study; A places on the CT",
         {},
         [](Viewer &a, Viewer &b, const QString &file) {
             a.open({kCt, kMr});
             b.open({kCt, kMr});
             CUIStudyViewerManager *manager = b.f.manager(b.screen);
             CUIStudyBase *active = manager->GetActiveStudy();
             ASSERT_NE(active, nullptr);
             for (int i = 0; i < manager->GetStudyCount(); ++i)
                 if (manager->GetStudyAt(i) != active)
                     manager->GetStudyAt(i)->ActivateStudy();
             ASSERT_NE(manager->GetActiveStudy(), active);
             b.idle();
             b.end();
             const QString bCt = statusShown(b, kCt), bMr = statusShown(b, kMr);
             // The two viewers show the studies otherwise, or the case shows nothing.
             ASSERT_TRUE(activeField(bCt) != activeField(statusShown(a, kCt))
                         || activeField(bMr) != activeField(statusShown(a, kMr)));
             a.place(kCt, {10, 10}, {40, 40});
             a.idle();
             a.end();
             EXPECT_EQ(activeField(statusInFile(file, a.image(kCt))), activeField(bCt));
             EXPECT_EQ(activeField(statusInFile(file, a.image(kMr))), activeField(bMr));
             EXPECT_EQ(recordsInFile(file, a.image(kCt)), recordsOf(a.annotations(kCt)));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath(QLatin1String(kReviewStudyFileName));
        if (c.before) {
            Viewer earlier(file, 0);
            c.before(earlier);
            earlier.end();
        }
        if (QByteArray(c.name).startsWith("X written"))
            rewriteInFile(file, "|10|10|40|40|", "|010|10|40|40|");
        Viewer a(file, 0);
        Viewer b(file, 1);
        c.steps(a, b, file);
    }
}
