// The review file kept in step with the screens (idle time, closing, long annotation texts, the
// study's UID guarding its key) and the study and annotation notices of the main viewer window.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QSet>
#include <QTemporaryDir>
// std
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <QTest>
// Local
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"
#include "app/annotation_text_style.h"
#include "app/review_study_file.h"
#include "app/process_objects.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/study_view_state_collector.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_review_records.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "model/view_state_info.h"
#include "platform/clock.h"
#include "platform/dicom/dicom_data_set.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// Gives the first instance of the first series of the screen's first study, or null when the
// screen has no study manager, no study, or a first study without series. The pointer belongs to
// the model: once the studies are closed it must be fetched again, as the test of the shared study
// key does after reopening.
CInstance *firstImage(const CMyViewerManager &viewerManager, int screen)
{
    const CStudyManager *studies = viewerManager.GetStudyManager(screen);
    if (!studies || studies->GetStudyCount() == 0)
        return nullptr;
    const CStudy *study = studies->GetStudyAt(0);
    return study->GetSeriesCount() ? study->GetSeriesAt(0)->GetInstanceAt(0) : nullptr;
}

// Puts an annotation with two fixed points into the image's container and returns a borrowed
// pointer, since ownership moves into the container with the unique_ptr. The text is used for
// AnnoText and ignored for other types. The cast is not checked, so the image must have a
// CAnnoContainer. Nothing is stored or saved here: a test has to collect, store or save
// afterwards.
CAnno *addAnnotation(CInstance *instance, int type, const QString &text = QString())
{
    auto *container = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
    std::unique_ptr<annotest::TestAnno> anno;
    if (type == CAnno::AnnoText) {
        auto textAnno = std::make_unique<annotest::TestText>();
        textAnno->text = text;
        anno = std::move(textAnno);
    } else {
        anno = std::make_unique<annotest::TestAnno>(type);
    }
    anno->CopyPoints({QPoint(10, 10), QPoint(40, 20)});
    return container->AddAnnotation(std::move(anno));
}

// Looks the image up by the keys it carries at the moment, first the study's and then its own, so
// a key moved on after a clash is followed too. Null means that either the study or the image has
// no record. The pointer belongs to the table's entry and ends with it.
const _REVIEW_IMAGE_INFO_ *recordOf(_USER_PARAM_ &config, const CInstance *instance)
{
    const _INSTANCE_ATTRIBUTE_INFO_ &r = *instance->GetAttributeInfo();
    _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&config.Config.ReviewStudyTable, r.studyKey);
    if (!study)
        return nullptr;
    const auto found = study->Images.find(r.instanceKey);
    return found == study->Images.end() ? nullptr : found->second.get();
}

} // namespace

TEST(ReviewCollector, CollectsOnlyAfterMoreThanTwoSecondsWithoutInput)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // Declared before the fixture, as in the other tests here that open a viewer, so that the
    // process objects are destroyed after the window that was built while they existed.
    const ProcessObjectsScope objects;
    platform::ManualClock clock; // outlives the window's timer
    ViewerFixture f;
    f.main->SetClock(&clock);
    int saves = 0;
    // Counts the saves instead of writing a file. A save is only asked for by the window, so the
    // count is read after WaitForSaves; read earlier it could still lag behind.
    f.main->ReviewRecords().SetSaver([&] { ++saves; });
    ASSERT_TRUE(f.main->OpenPathList({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}, 0));
    CInstance *image = firstImage(f.viewerManager, 0);
    ASSERT_NE(image, nullptr);
    // The study, new to the table, is written as soon as it shows.
    f.main->ReviewRecords().WaitForSaves();
    EXPECT_EQ(saves, 1);
    addAnnotation(image, CAnno::AnnoDist);
    f.main->NoteUserInput();
    // At 1999 ms the pause is one short of two seconds, so the tick must answer false and leave
    // the table without a record of the image, although the distance is already in its container.
    clock.advance(1999);
    EXPECT_FALSE(f.main->OnIdleTick());
    EXPECT_EQ(recordOf(f.config, image), nullptr);
    // A key press starts the pause again.
    clock.advance(1000);
    QTest::keyClick(f.frame(0), Qt::Key_Shift);
    clock.advance(1500);
    EXPECT_FALSE(f.main->OnIdleTick());
    // 1500 + 501 makes 2001 ms since the key press, just over the limit. Had the key not restarted
    // the pause, the tick before this one would have seen 1000 + 1500 ms on top of the first 1999
    // and collected already.
    clock.advance(501);
    EXPECT_TRUE(f.main->OnIdleTick());
    f.main->ReviewRecords().WaitForSaves();
    const _REVIEW_IMAGE_INFO_ *record = recordOf(f.config, image);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Annotation, dynamic_cast<CAnnoContainer *>(image->GetAnnoContainer())->SaveAnnotations());
    EXPECT_EQ(saves, 2);
    // Nothing changed since: the next pause writes nothing.
    clock.advance(3000);
    // True tells that the pause was long enough, not that anything was written: the count of saves
    // stays at 2.
    EXPECT_TRUE(f.main->OnIdleTick());
    f.main->ReviewRecords().WaitForSaves();
    EXPECT_EQ(saves, 2);
}

// The first viewer is destroyed at the end of the inner block, so whatever the second one shows
// can have come only from the file. The expected text is copied out of the block because the image
// it was made from goes with that viewer.
TEST(ReviewCollector, ALongAnnotationTextIsKeptAndComesBackOnTheNextLoad)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    QTemporaryDir folder;
    const QString file = folder.filePath(QLatin1String(kReviewStudyFileName));
    // 70000 characters are more than a 16-bit length can count (65535), so a length of that size
    // anywhere between the container, the table and the file would cut the text.
    const QString text(70000, QLatin1Char('x'));
    QString saved;
    {
        ViewerFixture f;
        f.main->ReviewRecords().SetSaver([&] { saveReviewStudyFile(file, f.config.Config.ReviewStudyTable); });
        ASSERT_TRUE(f.main->OpenPathList({testdata::pydicomFile(QStringLiteral("MR_small.dcm"))}, 0));
        CInstance *image = firstImage(f.viewerManager, 0);
        addAnnotation(image, CAnno::AnnoText, text);
        EXPECT_TRUE(f.main->CollectReviewStates(false));
        saved = dynamic_cast<CAnnoContainer *>(image->GetAnnoContainer())->SaveAnnotations();
        ASSERT_GT(saved.size(), 70000);
    }
    ViewerFixture again;
    // The table has to be filled before the image is opened: the stored annotations are put on it
    // during the opening, and no later call in this test would bring them in.
    ASSERT_TRUE(readReviewStudyFile(file, again.config.Config.ReviewStudyTable));
    ASSERT_TRUE(again.main->OpenPathList({testdata::pydicomFile(QStringLiteral("MR_small.dcm"))}, 0));
    CInstance *image = firstImage(again.viewerManager, 0);
    auto *container = dynamic_cast<CAnnoContainer *>(image->GetAnnoContainer());
    ASSERT_EQ(container->GetAnnotationCount(), 1);
    // The cast is unchecked and valid only if loading a text record builds the TestText of the
    // test classes. The count asserted above guards the index, not the type.
    EXPECT_EQ(static_cast<annotest::TestText *>(container->GetAnnotation(0))->text, text);
    EXPECT_EQ(container->SaveAnnotations(), saved);
}

TEST(ReviewCollector, AKeyHeldByAnotherStudyIsNeitherAppliedNorOverwritten)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    // The table already holds another study under the key CT_small's UID gives.
    ASSERT_TRUE(f.main->OpenPathList({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}, 0));
    CInstance *image = firstImage(f.viewerManager, 0);
    const QString uid = image->GetAttributeInfo()->studyInstanceUid;
    const qint32 derived = ReviewKeyFromUid(uid);
    EXPECT_EQ(image->GetAttributeInfo()->studyKey, derived);
    // The first opening serves to learn the UID and the key derived from it. The table is emptied
    // after the close, so that no entry of this study is left under the key when the other study
    // is put there. The image pointer is stale from here until it is fetched again.
    f.manager(0)->CloseAllStudies(false);
    f.config.Config.ReviewStudyTable.RemoveAll();
    _REVIEW_STUDY_INFO_ other;
    other.StudyKey = derived;
    // The status text carries the UID of the study it belongs to, here 1.2.3.4. It differs from
    // the UID of CT_small, so the entry is another study's although the key is the same.
    other.StudyStatus = QStringLiteral("1|1|0|1|-1|1|0|0|1.2.3.4|");
    ASSERT_TRUE(AddReviewStudyInfo(&f.config.Config.ReviewStudyTable, &other));

    ASSERT_TRUE(f.main->OpenPathList({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}, 0));
    image = firstImage(f.viewerManager, 0);
    ASSERT_NE(image, nullptr);
    // The next free key.
    EXPECT_EQ(image->GetAttributeInfo()->studyKey, derived + 1);
    addAnnotation(image, CAnno::AnnoDist);
    EXPECT_TRUE(f.main->CollectReviewStates(false));
    const _REVIEW_STUDY_INFO_ *kept = FindReviewStudyInfo(&f.config.Config.ReviewStudyTable, derived + 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(CViewerReviewRecords::StudyUidOf(kept->StudyStatus), uid);
    EXPECT_EQ(kept->Images.size(), 1u);
    // The other study's entry must still be without images. Had the key been taken without
    // comparing the UIDs, the distance would have been stored here instead of under derived + 1.
    EXPECT_TRUE(FindReviewStudyInfo(&f.config.Config.ReviewStudyTable, derived)->Images.empty());
}

// An image's key was a hash of its SOP Instance UID, never checked against it. These
// two UIDs share the key 1054257230, so one image's annotations overwrote the other's and both
// showed the same ones after reopening. Fixture: CT_small.dcm written twice with the two UIDs,
// one study, a distance on the first and a text on the second, saved, and opened again.
TEST(ReviewCollector, TwoImagesWhoseUidsShareAKeyKeepTheirOwnAnnotations)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    const QString uids[2] = {QStringLiteral("2.25.73604020730402991596357536402197989726"),
                             QStringLiteral("2.25.67534334890414897462576403448120723935")};
    // These two checks guard the fixture itself: if the derivation of keys changed, the UIDs might
    // no longer clash, and the rest could pass without testing a clash at all.
    ASSERT_EQ(ReviewKeyFromUid(uids[0]), 1054257230);
    ASSERT_EQ(ReviewKeyFromUid(uids[1]), 1054257230);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        platform::dicom::DicomDataSet data;
        ASSERT_EQ(data.load(testdata::pydicomFile(QStringLiteral("CT_small.dcm"))), 0);
        // Only the SOP Instance UID, tag (0008,0018), is changed. The study and series UIDs stay
        // as they are in the source file, which is why both copies open as images of one study.
        auto *sop = data.findFirst(nullptr, platform::dicom::makeTag(0x0008, 0x0018), true);
        ASSERT_TRUE(sop && data.setStringValue(sop, uids[i].toLatin1()));
        files << folder.filePath(QStringLiteral("IM%1.dcm").arg(i));
        ASSERT_EQ(data.save(files.last()), 0);
    }
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    // Finds the images by UID, so the test does not depend on the order in which they were loaded.
    // Two images with the same UID would share one entry, and a screen without a study manager
    // gives an empty map; the checks for a size of 2 catch both.
    const auto images = [](const CMyViewerManager &viewerManager) {
        std::map<QString, CInstance *> byUid;
        const CStudyManager *studies = viewerManager.GetStudyManager(0);
        for (int i = 0; studies && i < studies->GetStudyCount(); ++i)
            for (int j = 0; j < studies->GetStudyAt(i)->GetSeriesCount(); ++j)
                for (int k = 0; k < studies->GetStudyAt(i)->GetSeriesAt(j)->GetInstanceCount(); ++k) {
                    CInstance *instance = studies->GetStudyAt(i)->GetSeriesAt(j)->GetInstanceAt(k);
                    byUid[instance->GetAttributeInfo()->sopInstanceUid] = instance;
                }
        return byUid;
    };
    const auto annotations = [](CInstance *instance) {
        return dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer())->SaveAnnotations();
    };
    QString saved[2];
    {
        ViewerFixture f;
        f.main->ReviewRecords().SetSaver([&] { saveReviewStudyFile(reviewFile, f.config.Config.ReviewStudyTable); });
        ASSERT_TRUE(f.main->OpenPathList(files, 0));
        auto opened = images(f.viewerManager);
        ASSERT_EQ(opened.size(), 2u);
        addAnnotation(opened[uids[0]], CAnno::AnnoDist);
        addAnnotation(opened[uids[1]], CAnno::AnnoText, QStringLiteral("second image"));
        // One stored by a change of its own, the other by the collection at the end.
        ASSERT_TRUE(f.main->ReviewRecords().Store(opened[uids[0]]));
        EXPECT_TRUE(f.main->CollectReviewStates(false, true));
        for (int i = 0; i < 2; ++i)
            saved[i] = annotations(opened[uids[i]]);
        // If both texts were equal, one image showing the other's annotations after the reopening
        // would go unnoticed.
        ASSERT_NE(saved[0], saved[1]);
    }
    ViewerFixture again;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, again.config.Config.ReviewStudyTable));
    ASSERT_TRUE(again.main->OpenPathList(files, 0));
    auto reopened = images(again.viewerManager);
    ASSERT_EQ(reopened.size(), 2u);
    QSet<qint32> keys;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(uids[i].toStdString());
        EXPECT_EQ(annotations(reopened[uids[i]]).toStdString(), saved[i].toStdString());
        keys.insert(reopened[uids[i]]->GetAttributeInfo()->instanceKey);
    }
    // The first image to take the key gets 1054257230 and the other the next one, 1054257231. The
    // keys are compared as a set, so it does not matter which image got which.
    EXPECT_EQ(keys, QSet<qint32>({1054257230, 1054257231}));

    // A record written before images kept their UID still loads under the derived key.
    _REVIEW_STUDY_TABLE_ &table = again.config.Config.ReviewStudyTable;
    _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, reopened[uids[0]]->GetAttributeInfo()->studyKey);
    ASSERT_NE(study, nullptr);
    study->Images.erase(1054257231);
    // Puts text that is not a UID into UserID, so the one record left no longer says which image
    // it belongs to. Prepare must then accept it by the derived key alone.
    study->Images.at(1054257230)->UserID = QStringLiteral("PortableViewer");
    // Prepare writes the key and the view state into the attributes it is given. Working on a copy
    // leaves those of the open image as they were.
    _INSTANCE_ATTRIBUTE_INFO_ older = *reopened[uids[0]]->GetAttributeInfo();
    again.main->ReviewRecords().Prepare(older);
    EXPECT_EQ(older.instanceKey, 1054257230);
    EXPECT_EQ(older.imageViewState.Annotation, study->Images.at(1054257230)->Annotation);
}

TEST(ReviewCollector, ClosingAStudyKeepsItsRecord)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    int saves = 0;
    f.main->ReviewRecords().SetSaver([&] { ++saves; });
    ASSERT_TRUE(f.main->OpenPathList({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}, 0));
    // Saved when the study first showed: waited for, lest it be made together with the close's.
    f.main->ReviewRecords().WaitForSaves();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves == 1; }, 10000));
    CInstance *image = firstImage(f.viewerManager, 0);
    addAnnotation(image, CAnno::AnnoDist);
    // The annotations, the key and the UID are copied before the close, because the manager holds
    // no study afterwards and the image must not be read any more.
    const QString annotations = dynamic_cast<CAnnoContainer *>(image->GetAnnoContainer())->SaveAnnotations();
    const qint32 studyKey = image->GetAttributeInfo()->studyKey;
    const QString uid = image->GetAttributeInfo()->studyInstanceUid;
    EXPECT_EQ(f.manager(0)->CloseAllStudies(true), 1);
    EXPECT_EQ(f.manager(0)->GetStudyCount(), 0);
    // And again as it closed.
    f.main->ReviewRecords().WaitForSaves();
    EXPECT_EQ(saves, 2);
    const _REVIEW_STUDY_INFO_ *kept = FindReviewStudyInfo(&f.config.Config.ReviewStudyTable, studyKey);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->Images.size(), 1u);
    EXPECT_EQ(kept->Images.begin()->second->Annotation, annotations);
    EXPECT_EQ(CViewerReviewRecords::StudyUidOf(kept->StudyStatus), uid);
    // The view state part still reads as one.
    KSTUDYSTATEInfoEx state;
    state.StateText = CViewerReviewRecords::StudyStateOf(kept->StudyStatus);
    EXPECT_TRUE(state.ParseStateString());
}

// A failed save was told in a box, and the end's loss named, for what the user measured only;
// a calibration was not among it when the rule of a change was kept beside the merge's. Of an
// image's changes stored, those of its annotations, shutters and calibration are measurements
// not saved, the study's named, until a save that took them succeeds; a zoom, a pan or a window
// is none. Fixture: CT_small, each change stored as its cell's image is saved.
TEST(ReviewCollector, AMeasurementOrACalibrationStoredIsUnsavedUntilSavedAndAViewChangeIsNone)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    // Each change gets both the image and its cell, since zoom and pan are set on the cell while
    // the window, the calibration and the annotations belong to the image. The flag says whether
    // the change must count as an unsaved measurement.
    const struct {
        const char *name;
        std::function<void(CInstance *, CUIInstanceBase *)> change;
        bool measured;
    } cases[] = {
        {"zoomed", [](CInstance *, CUIInstanceBase *cell) { cell->SetZoom(2.0); }, false},
        {"panned", [](CInstance *, CUIInstanceBase *cell) { cell->SetPan(7, -5); }, false},
        {"windowed",
         [](CInstance *image, CUIInstanceBase *) {
             image->GetPixelData()->Info.WindowLow += 40;
             image->GetPixelData()->Info.WindowHigh -= 40;
         },
         false},
        {"calibrated", [](CInstance *image, CUIInstanceBase *) { image->SetCalibration(0.25f); }, true},
        {"a distance placed", [](CInstance *image, CUIInstanceBase *) { addAnnotation(image, CAnno::AnnoDist); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ViewerFixture f;
        // The saver writes nothing; the test plays the part of a finished save itself by calling
        // Saved with a count of its choice.
        f.main->ReviewRecords().SetSaver([] {});
        CUIInstanceBase *cell = f.open(QStringLiteral("CT_small.dcm"));
        ASSERT_TRUE(cell);
        CInstance *image = cell->GetInstance();
        const std::shared_ptr<UnsavedMeasurements> unsaved = f.main->ReviewRecords().Unsaved();
        // Brings the record up to what the image shows once opened, so that the second Save finds
        // just the change under test. The count is taken after this one and stands for a save that
        // took the table before the change.
        f.main->ReviewRecords().Save({image});
        const quint64 before = unsaved->StoredCount();
        ASSERT_FALSE(unsaved->Any()) << "opened and shown";
        c.change(image, cell);
        f.main->ReviewRecords().Save({image});
        EXPECT_EQ(unsaved->Any(), c.measured);
        EXPECT_EQ(unsaved->Studies(), c.measured ? std::set<qint32>{image->GetAttributeInfo()->studyKey}
                                                 : std::set<qint32>());
        // A save that took the table before the change does not save it; one after it does.
        EXPECT_FALSE(unsaved->Saved(before));
        EXPECT_EQ(unsaved->Any(), c.measured);
        // Saved answers whether it cleared anything. With the current count that is true for the
        // calibration and the distance and false for zoom, pan and window, where nothing was
        // marked. Either way nothing may be left unsaved afterwards.
        EXPECT_EQ(unsaved->Saved(unsaved->StoredCount()), c.measured);
        EXPECT_FALSE(unsaved->Any());
    }
}

// A start's first save rewrote a review file of 50 MB on its worker while the first
// image was being made. Saves asked for while the first image is awaited wait, and are made
// once, however the hold ends: the image is on the screen, the program ends (no image ever
// came: a SIGTERM or a window closed), the records object goes, or the backstop strikes. Saves
// after the hold go to the worker again.
TEST(ReviewCollector, ASaveHeldForTheFirstImageIsMadeOnceHoweverTheHoldEnds)
{
    enum class End { Released, ProgramEnds, Destroyed, Backstop };
    const struct {
        const char *name;
        End end;
    } cases[] = {
        {"released", End::Released},
        {"the program ends without a release", End::ProgramEnds},
        {"destroyed while holding", End::Destroyed},
        {"the backstop", End::Backstop},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto saves = std::make_shared<std::atomic<int>>(0);
        auto records = std::make_unique<CViewerReviewRecords>(nullptr);
        // The saver holds its own share of the counter, so the count can still be read after the
        // records object is destroyed. It is atomic because saves are made on a worker while the
        // test reads it.
        records->SetSaver([saves] { ++*saves; });
        // Only the backstop case may run out: its hold lasts 100 ms, long enough for the 20 ms
        // wait below to fall inside it. The 60000 ms of the others keep the backstop from ending a
        // hold that the case means to end otherwise.
        records->HoldSaves(c.end == End::Backstop ? 100 : 60000);
        records->SaveInBackground();
        records->SaveInBackground();
        QTest::qWait(20);
        // Waiting must neither make the held saves nor block until the hold is over: it returns
        // with the count at 0 and the hold still on.
        records->WaitForSaves();
        EXPECT_EQ(*saves, 0) << "written while the first image was awaited";
        EXPECT_TRUE(records->IsHoldingSaves());
        switch (c.end) {
        case End::Released:
            records->ReleaseSaves();
            records->WaitForSaves();
            break;
        case End::ProgramEnds:
            // As the end runs it: what the windows collect on their way out asks for a save too.
            records->BeginEnd();
            records->SaveInBackground();
            // Three saves have been asked for by now, two during the hold and one after BeginEnd,
            // yet they must end in a single write.
            records->FinishSaves();
            break;
        case End::Destroyed:
            // The destructor has to make the held save before it returns, as the count is checked
            // right after it without any wait.
            records.reset();
            break;
        case End::Backstop:
            // qWaitFor keeps events running while it polls. The 5000 ms are an upper bound, far
            // above the 100 ms after which the hold should end by itself.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !records->IsHoldingSaves(); }, 5000));
            records->WaitForSaves();
            break;
        }
        EXPECT_EQ(*saves, 1);
        if (!records || c.end == End::ProgramEnds)
            continue;
        EXPECT_FALSE(records->IsHoldingSaves());
        records->SaveInBackground();
        records->WaitForSaves();
        EXPECT_EQ(*saves, 2) << "a save after the hold";
    }
    // A hold that ends with nothing asked writes nothing.
    std::atomic<int> saves {0};
    // Declared after the counter and therefore destroyed before it, which matters because this
    // saver holds a plain reference to the counter.
    CViewerReviewRecords records(nullptr);
    records.SetSaver([&saves] { ++saves; });
    records.HoldSaves(60000);
    records.ReleaseSaves();
    records.FinishSaves();
    EXPECT_EQ(saves, 0);
}

TEST(StudyNotices, TheKeepListKeepsOrEndsTheToolAndTheNewAnnotationIsSelected)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    for (const bool keep : {true, false}) {
        ViewerFixture f;
        CUIInstanceBase *cell = f.open(QStringLiteral("CT_small.dcm"));
        ASSERT_NE(cell, nullptr);
        // With 2u in the list, mode 14 must outlast the completed distance; with an empty list the
        // frame must fall back to mode 0. The new annotation is selected in both cases.
        f.config.Config.StyleInfo.KeepingAnnotationTools = keep ? std::vector<unsigned> {2u} : std::vector<unsigned> {};
        f.frame(0)->SetMainViewerWindow(f.main.get());
        ASSERT_TRUE(f.frame(0)->SetMouseMode(14));
        CAnno *distance = addAnnotation(cell->GetInstance(), CAnno::AnnoDist);
        f.frame(0)->OnAnnotationCompleted(cell, distance->Id());
        EXPECT_EQ(f.frame(0)->GetMouseMode(), keep ? 14 : 0) << keep;
        EXPECT_TRUE(distance->IsSelected()) << keep;
    }
}

TEST(StudyNotices, ADeletedCalibrationLineClearsEveryFramesCalibration)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    CUIInstanceBase *cell = f.open(QStringLiteral("SC_rgb_rle_2frame.dcm"));
    ASSERT_NE(cell, nullptr);
    CInstance *image = cell->GetInstance();
    // The cell may show a single frame, whose instance is a child. The frame list is then taken
    // from the first image on the screen, which also receives the calibration.
    CInstance *first = image->IsChildFrame() ? firstImage(f.viewerManager, 0) : image;
    ASSERT_GE(first->GetFrameListCount(), 1);
    first->SetCalibration(0.25f);
    // Makes sure that the calibration reached each frame in the list; otherwise the zeros expected
    // after the deletion would prove nothing.
    for (CInstance *frame : first->GetFrameList())
        ASSERT_EQ(frame->GetAttributeInfo()->userCalibration, 0.25f);
    CAnno *line = addAnnotation(image, CAnno::AnnoCalibrationLine);
    // The notice gets just the id and comes while the line is still in the container, where its
    // type can be looked up.
    EXPECT_EQ(f.frame(0)->OnAnnotationDeleted(cell, line->Id()), 1);
    EXPECT_EQ(first->GetAttributeInfo()->userCalibration, 0.0f);
    for (CInstance *frame : first->GetFrameList())
        EXPECT_EQ(frame->GetAttributeInfo()->userCalibration, 0.0f);
    // One that is not a calibration changes nothing.
    first->SetCalibration(0.5f);
    CAnno *distance = addAnnotation(image, CAnno::AnnoDist);
    // The answer is 1 here as well, so it does not tell whether a calibration was cleared; the 0.5
    // that must remain does.
    EXPECT_EQ(f.frame(0)->OnAnnotationDeleted(cell, distance->Id()), 1);
    EXPECT_EQ(first->GetAttributeInfo()->userCalibration, 0.5f);
}

TEST(StudyNotices, AStudyDroppedOnItsOwnPlaceOrAnotherScreenChangesNothing)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    ASSERT_TRUE(f.main->OpenPathList({testdata::pydicomFile(QStringLiteral("CT_small.dcm")),
                                      testdata::pydicomFile(QStringLiteral("MR_small.dcm"))},
                                     0));
    CUIStudyViewerManager *manager = f.manager(0);
    ASSERT_EQ(manager->GetStudyCount(), 2);
    CUIStudyBase *a = manager->GetStudyAt(0);
    CUIStudyBase *b = manager->GetStudyAt(1);
    EXPECT_EQ(f.main->OnStudyDropped(nullptr), 0);
    // The first pair of numbers is where the study comes from and the second where it is dropped,
    // screen before place. So 0, 0 to 0, 0 is its own place, 0, 0 to 1, 1 another screen, and 0, 0
    // to 0, 1 a swap with its neighbour. A drop that moves nothing also answers 1, which is why
    // the places are compared.
    CMainFrameViewer::StudyDrop own {a, 0, 0, 0, 0};
    EXPECT_EQ(f.main->OnStudyDropped(&own), 1);
    CMainFrameViewer::StudyDrop elsewhere {a, 0, 0, 1, 1};
    EXPECT_EQ(f.main->OnStudyDropped(&elsewhere), 1);
    EXPECT_EQ(manager->GetStudyAt(0), a);
    EXPECT_EQ(manager->GetStudyAt(1), b);
    CMainFrameViewer::StudyDrop swap {a, 0, 0, 0, 1};
    EXPECT_EQ(f.main->OnStudyDropped(&swap), 1);
    // Both sides are read after the drop, so this holds when the windows themselves trade places.
    // If the windows stayed and merely exchanged their studies, both checks would fail.
    EXPECT_EQ(manager->GetStudyAt(0)->GetStudy(), b->GetStudy());
    EXPECT_EQ(manager->GetStudyAt(1)->GetStudy(), a->GetStudy());
    EXPECT_EQ(CMainFrameViewer::IsStudyWindow(a), 1);
    EXPECT_EQ(CMainFrameViewer::IsStudyWindow(f.frame(0)), 0);
    EXPECT_EQ(CMainFrameViewer::CanStartStudyDrag(0xFF000001), 1);
    EXPECT_EQ(CMainFrameViewer::CanStartStudyDrag(0xFF000002), 0);
}

TEST(StudyNotices, OpenStudiesAreListedOncePerUid)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f(2);
    const QString ct = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(f.main->OpenPathList({ct, testdata::pydicomFile(QStringLiteral("MR_small.dcm"))}, 0));
    // CT_small is now open on both screens and MR_small on one: three open studies, but two UIDs
    // and so two entries expected.
    ASSERT_TRUE(f.main->OpenPathList({ct}, 1));
    std::vector<CStudy *> studies;
    EXPECT_EQ(f.main->CollectOpenStudies(studies), 1);
    EXPECT_EQ(studies.size(), 2u);
    // The vector goes in again still filled. A size of 2 shows that a repeated call does not add
    // the same studies a second time.
    EXPECT_EQ(f.main->CollectOpenStudies(studies), 1);
    EXPECT_EQ(studies.size(), 2u);
    std::vector<CStudy *> none;
    ViewerFixture empty;
    EXPECT_EQ(empty.main->CollectOpenStudies(none), 0);
}

TEST(StudyNotices, AStudyShownOnAnotherScreenIsCopiedThere)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f(2);
    ASSERT_TRUE(f.main->OpenPathList({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}, 0));
    const QString uid = firstImage(f.viewerManager, 0)->GetAttributeInfo()->studyInstanceUid;
    // An empty UID names no study and is answered with 0. The next call passes the UID of the
    // study open on screen 0, which screen 1 must then show.
    EXPECT_EQ(f.main->OnShowStudyOnScreen(QString(), 1), 0);
    EXPECT_EQ(f.main->OnShowStudyOnScreen(uid, 1), 1);
    ASSERT_NE(firstImage(f.viewerManager, 1), nullptr);
    EXPECT_EQ(firstImage(f.viewerManager, 1)->GetAttributeInfo()->studyInstanceUid, uid);
}

TEST(StudyNotices, TheTextStyleComesFromAToolStyle)
{
    const AnnotationTextStyle defaults;
    EXPECT_EQ(defaults.FontName, QStringLiteral("Segoe UI"));
    EXPECT_EQ(defaults.FontSize, 6);
    EXPECT_EQ(defaults.Flag, 1);
    _FONT_LINE_STYLE_ tool;
    tool.FontName = QStringLiteral("DejaVu Sans");
    tool.FontSize = 9;
    tool.FontColor = 0x00FF00;
    tool.Thickness = 3;
    tool.LineColor = 0x0000FF;
    // The tool's values arrive under other names: FontColor as TextColor, LineColor as SecondColor
    // and Thickness as Flag, hence the 3 below where a default style has 1. LastWord has no source
    // in the tool and is expected to be 0.
    AnnotationTextStyle style(tool);
    EXPECT_EQ(style.FontName, tool.FontName);
    EXPECT_EQ(style.FontSize, 9);
    EXPECT_EQ(style.TextColor, COLORREF(0x00FF00));
    EXPECT_EQ(style.Flag, 3);
    EXPECT_EQ(style.SecondColor, COLORREF(0x0000FF));
    EXPECT_EQ(style.LastWord, 0);
    AnnotationTextStyle copy;
    // Assigned to an object that already exists, so the assignment operator is tested;
    // initialising the copy with the style would call the copy constructor instead.
    copy = style;
    EXPECT_EQ(copy, style);
}
