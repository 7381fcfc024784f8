/*
 * Drives the study, series and image cell model through a manager with fake windows, checking
 * model lists, window cells and recorded calls together. The helpers feed generated records to the
 * manager and turn series and cells into UID lists, so one comparison covers both content and
 * order. The tests follow scouts being split off and returned, reordering, record collection,
 * removal and calls passed on to the two study cells. Several read the recorder, which gathers
 * calls until cleared, so a count covers everything since the last clear.
 */
#include <gtest/gtest.h>

#include "model/instance.h"
#include "model/series.h"
#include "model/study.h"
#include "model_fixture.h"

namespace {

// One study "4.1" with the given series; series s holds counts[s] images "4.1.<s>.<i>".
// The images listed in overlays (by UID) are scout images.
void loadStudy(Screen &screen, const std::vector<int> &counts, const QStringList &overlays = {})
{
    for (size_t s = 0; s < counts.size(); ++s) {
        for (int i = 1; i <= counts[s]; ++i) {
            const QString series = QStringLiteral("4.1.%1").arg(s + 1);
            _INSTANCE_ATTRIBUTE_INFO_ record = generatedRecord("4.1", series, series + QStringLiteral(".%1").arg(i));
            record.hasOverlays = overlays.contains(record.sopInstanceUid) ? 1 : 0;
            record.studyKey = 42;
            // ASSERT_EQ returns from the enclosing function, which therefore has to be void; it
            // ends this helper, not the test that called it.
            ASSERT_EQ(screen.manager->AddStudy(&record), 1);
        }
    }
}

QStringList uidsOf(const CSeries *series)
{
    // The list keeps the series' own order, so comparing it also checks positions.
    QStringList uids;
    for (const CInstance *instance : series->GetInstanceList())
        uids.append(instance->GetAttributeInfo()->sopInstanceUid);
    return uids;
}

QStringList cellUidsOf(SeriesCellWindow *cell)
{
    QStringList uids;
    // The downcast holds only while the cells are the fixture's FakeImageCell objects; only these
    // expose the instance they show.
    for (ImageCellWindow *image : cell->GetImageCells())
        uids.append(static_cast<FakeImageCell *>(image)->instance->GetAttributeInfo()->sopInstanceUid);
    return uids;
}

} // namespace

TEST(Study, ScoutImagesSeparateIntoTheirOwnSeriesAndRejoin)
{
    Screen screen(0);
    // Images 2 and 4 are the scouts, placed between ordinary images so that both the gap they
    // leave and their place on return can be seen.
    loadStudy(screen, {5}, {"4.1.1.2", "4.1.1.4"});
    CStudy *study = screen.manager->GetFirstStudy();
    CSeries *origin = study->GetSeriesAt(0);
    ASSERT_EQ(study->HasScoutToSeparate(), 1);
    EXPECT_EQ(study->HasSeparatedScout(), 0);

    // Each scout gets a series of its own: five images in one series become 1, 3 and 5 in the
    // origin plus two series of one image, three series in all.
    ASSERT_EQ(study->SeparateScoutImages(), 1);
    ASSERT_EQ(study->GetSeriesCount(), 3);
    EXPECT_EQ(uidsOf(origin), QStringList({"4.1.1.1", "4.1.1.3", "4.1.1.5"}));
    EXPECT_EQ(cellUidsOf(origin->GetSeriesViewer()), uidsOf(origin));
    EXPECT_EQ(cellUidsOf(origin->GetSeriesViewerThumb()), uidsOf(origin));
    // A separated scout belongs to its new series but keeps a link to the origin; that link is
    // what tells the rejoin where it goes.
    for (int s = 1; s <= 2; ++s) {
        CSeries *scout = study->GetSeriesAt(s);
        ASSERT_EQ(scout->GetInstanceCount(), 1);
        EXPECT_EQ(scout->GetInstanceAt(0)->GetLinkedSeries(), origin);
        EXPECT_EQ(scout->GetInstanceAt(0)->GetSeries(), scout);
        EXPECT_EQ(cellUidsOf(scout->GetSeriesViewer()), uidsOf(scout));
        EXPECT_EQ(scout->GetInstanceAt(0)->GetImageView()->GetSeriesCell(), scout->GetSeriesViewer());
    }
    EXPECT_EQ(study->HasScoutToSeparate(), 0);
    EXPECT_EQ(study->HasSeparatedScout(), 1);
    // With no scout left to separate, a second call reports 0.
    EXPECT_EQ(study->SeparateScoutImages(), 0);

    ASSERT_EQ(study->RejoinScoutImages(), 1);
    ASSERT_EQ(study->GetSeriesCount(), 1);
    EXPECT_EQ(uidsOf(origin), QStringList({"4.1.1.1", "4.1.1.3", "4.1.1.5", "4.1.1.2", "4.1.1.4"}));
    EXPECT_EQ(cellUidsOf(origin->GetSeriesViewer()), uidsOf(origin));
    EXPECT_EQ(cellUidsOf(origin->GetSeriesViewerThumb()), uidsOf(origin));
    EXPECT_EQ(origin->GetInstanceAt(3)->GetLinkedSeries(), nullptr);
    EXPECT_EQ(origin->GetInstanceAt(3)->GetSeries(), origin);
    // Two emptied series went and four drops were recorded, two for each series.
    EXPECT_EQ(screen.recorder.only({"dropSeries"}).size(), 4);
    EXPECT_EQ(study->RejoinScoutImages(), 0);
}

TEST(Study, MovingBackWithoutBothSeriesCellsChangesNothing)
{
    Screen screen(0);
    loadStudy(screen, {3}, {"4.1.1.2"});
    CStudy *study = screen.manager->GetFirstStudy();
    ASSERT_EQ(study->SeparateScoutImages(), 1);
    CSeries *scout = study->GetSeriesAt(1);
    // Fetched before the detach, so that the cell's content can still be checked once the series
    // has let go of it.
    SeriesCellWindow *thumbCell = scout->GetSeriesViewerThumb();
    scout->DetachSeriesViewerThumb();
    // Both cells must be there before anything moves; a refusal halfway would leave the model and
    // the windows disagreeing.
    EXPECT_EQ(study->MoveInstanceBackToLinkedSeries(scout), 0);
    ASSERT_EQ(scout->GetInstanceCount(), 1); // still held: nothing was emptied first
    EXPECT_EQ(scout->GetInstanceAt(0)->GetSeries(), scout);
    EXPECT_EQ(thumbCell->GetImageCells().size(), 1u);
    EXPECT_EQ(study->GetSeriesCount(), 2);
}

TEST(Study, ReorderTakesOnlyAPermutationOfItsOwnSeries)
{
    Screen screen(0);
    loadStudy(screen, {1, 1, 1});
    CStudy *study = screen.manager->GetFirstStudy();
    // A copy, since a successful reorder changes the study's own list.
    const std::vector<CSeries *> original = study->GetSeriesList();
    std::vector<CSeries *> reversed(original.rbegin(), original.rend());

    // The refused orders come first, so the list is still the original when each is checked. The
    // duplicate case has the right length of three, which a check of the size alone would let
    // through.
    struct Case
    {
        const char *name;
        std::vector<CSeries *> order;
        int result;
    } cases[] = {
        {"one fewer", {original[0], original[1]}, 0},
        {"a series twice", {original[0], original[0], original[1]}, 0},
        {"reversed", reversed, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screen.recorder.calls.clear();
        EXPECT_EQ(study->ReorderSeries(c.order), c.result);
        EXPECT_EQ(study->GetSeriesList(), c.result ? c.order : original);
        // A refused order must not touch the layout at all; the accepted one relayouts twice.
        EXPECT_EQ(screen.recorder.only({"relayoutSeries"}).size(), c.result ? 2 : 0);
    }
}

TEST(Study, CollectsRecordsByStudyNumberAndTheStudysOwnTwice)
{
    Screen screen(0);
    loadStudy(screen, {2, 1});
    _INSTANCE_ATTRIBUTE_INFO_ other = generatedRecord("4.2", "4.2.1", "4.2.1.1");
    // A second study under another number, whose records must stay out of the collection for 42.
    other.studyKey = 7;
    ASSERT_EQ(screen.manager->AddStudy(&other), 1);
    std::vector<_INSTANCE_ATTRIBUTE_INFO_ *> records;
    EXPECT_EQ(screen.manager->CollectRecordsByStudyNumber(42, &records), 1);
    // Three instances, two series records, the study's record from the study and the manager.
    EXPECT_EQ(records.size(), 7u);
    CStudy *study = screen.manager->FindStudyByNumber(42);
    ASSERT_TRUE(study);
    // The study's own record closes the list twice, after those of its instances and series.
    EXPECT_EQ(records.back(), study->GetAttributeInfo());
    EXPECT_EQ(records[records.size() - 2], study->GetAttributeInfo());
    EXPECT_EQ(screen.manager->CollectRecordsByStudyNumber(99, &records), 0);
    EXPECT_EQ(screen.manager->CollectRecordsByStudyNumber(42, nullptr), 0);
}

TEST(Study, RemovalRequestsOfTheManagerAndTheStudy)
{
    Screen screen(0);
    loadStudy(screen, {1, 1});
    CStudy *study = screen.manager->GetFirstStudy();
    Screen elsewhere(1);
    _INSTANCE_ATTRIBUTE_INFO_ foreign = generatedRecord("4.9", "4.9.1", "4.9.1.1");
    ASSERT_EQ(elsewhere.manager->AddStudy(&foreign), 1);

    // The result 1 does not mean that a study was removed: a flag of 0 leaves it in place, and so
    // does passing a study that belongs to another manager.
    EXPECT_EQ(screen.manager->RemoveStudy(study, 0), 1);
    EXPECT_EQ(screen.manager->RemoveStudy(elsewhere.manager->GetFirstStudy(), 1), 1);
    EXPECT_EQ(screen.manager->GetStudyCount(), 1);
    EXPECT_EQ(elsewhere.manager->GetStudyCount(), 1);
    // With one study held, 0 is the only valid index; both neighbours give null.
    EXPECT_EQ(screen.manager->GetStudyAt(-1), nullptr);
    EXPECT_EQ(screen.manager->GetStudyAt(1), nullptr);

    EXPECT_EQ(study->RemoveSeries(study->GetSeriesAt(0), 1), 1);
    ASSERT_EQ(screen.manager->GetStudyCount(), 1);
    EXPECT_EQ(study->GetSeriesCount(), 1);
    EXPECT_EQ(study->RemoveSeries(nullptr, 0), 1); // not a series: the study goes
    EXPECT_EQ(screen.manager->GetStudyCount(), 0);
    EXPECT_TRUE(screen.recorder.calls.contains("viewer.removeStudy 4.1"));
}

TEST(Study, ForwardersReachBothStudyCells)
{
    Screen screen(0);
    loadStudy(screen, {1});
    CStudy *study = screen.manager->GetFirstStudy();
    // Loading has already recorded calls, and the comparison below is for the whole list.
    screen.recorder.calls.clear();
    EXPECT_EQ(study->BeginMarkMode(2), 7); // the thumbnail's answer
    study->SetViewMode(20);
    // The viewer comes before the thumbnail at every step. The mode change happens with redrawing
    // off and both cells locked, and these are undone in reverse: unlock first, then redraw on.
    EXPECT_EQ(screen.recorder.calls,
              QStringList({"viewer.beginMark 2", "thumb.beginMark 2", "viewer.redrawOff", "thumb.redrawOff",
                           "viewer.lock", "thumb.lock", "viewer.viewMode 20", "thumb.viewMode 20",
                           "viewer.unlock", "thumb.unlock", "viewer.redrawOn", "thumb.redrawOn"}));
    EXPECT_EQ(study->CellCountsMatch(), 1);
    screen.recorder.calls.clear();
    // One update request reaches the two cells in different forms: a frame update for the viewer,
    // a full one for the thumbnail.
    screen.manager->UpdateStudyCells(study, 0xFF000002u);
    EXPECT_EQ(screen.recorder.calls, QStringList({"viewer.updateStudy frame", "thumb.updateStudy full"}));
    // The active study is found through the viewer window marked active, so setting that window is
    // enough.
    static_cast<FakeManagerWindow *>(screen.recorder.viewerManager())->active = study->GetStudyViewer();
    EXPECT_EQ(screen.manager->GetActiveStudy(), study);
}
