/*
 * Checks the reference counting of PixelCache, first on local caches and then through the study
 * managers of two screens, which share the one returned by CStudyManager::Cache(). Acquire adds a
 * user under a key made from the record, and Release returns 1 when the last user leaves and the
 * entry goes. Pixels still to be generated are also on a pending list, which can be cleared by
 * study without ending the cache entry. Images read from files stay out of the cache. The last
 * test covers the registry of study managers by screen number.
 */
#include <gtest/gtest.h>

// std
#include <algorithm>
#include <array>

#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "model/pixel_cache.h"
#include "model/series.h"
#include "model/study.h"
#include "model_fixture.h"

namespace {

// Records from here differ just in the frame index, which is enough to give them separate cache
// keys when it is not 0.
_INSTANCE_ATTRIBUTE_INFO_ cachedRecord(int frame = 0)
{
    _INSTANCE_ATTRIBUTE_INFO_ record = generatedRecord("1.2.3", "1.2.3.4", "1.2.3.4.5");
    record.frameIndex = frame;
    return record;
}

} // namespace

TEST(PixelCache, TwoScreensAcquireAndReleaseInEveryOrder)
{
    // Events: screen 0 acquires (0), screen 1 acquires (1), screen 0 releases (2), screen 1
    // releases (3); a screen releases only after it acquired.
    std::array<int, 4> events = {0, 1, 2, 3};
    // Counts the orders that pass the filter, so that a filter that skips too much cannot let the
    // test pass unnoticed.
    int orders = 0;
    do {
        const auto at = [&](int e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
        // Here continue jumps to the loop condition, so next_permutation still runs and the loop
        // moves on to the next order.
        if (at(2) < at(0) || at(3) < at(1))
            continue;
        ++orders;
        SCOPED_TRACE(testing::Message() << "order " << events[0] << events[1] << events[2] << events[3]);
        PixelCache cache;
        const _INSTANCE_ATTRIBUTE_INFO_ record = cachedRecord();
        std::shared_ptr<_INSTANCE_PIXEL_DATA_> held[2];
        int users = 0;
        for (int e : events) {
            if (e < 2) {
                held[e] = cache.Acquire(record);
                ++users;
                EXPECT_EQ(cache.Release(cachedRecord(7)), 0); // another key: nothing happens
            } else {
                // Lowered before the check because Release reports 1 only when no user is left
                // afterwards.
                --users;
                EXPECT_EQ(cache.Release(record), users == 0 ? 1 : 0);
                // The screen that closed still holds its pointer until it lets go; the object
                // must be whole for it and for the other screen.
                held[e - 2]->Info.Width = 11;
                held[e - 2].reset();
            }
            EXPECT_EQ(cache.UserCount(PixelCache::CacheKey(record)), users);
            EXPECT_EQ(cache.Contains(PixelCache::CacheKey(record)), users > 0);
            // The pixels are not generated in this test, so the pending entry lasts exactly as
            // long as the cache entry.
            EXPECT_EQ(cache.PendingPixels().size(), users > 0 ? 1u : 0u);
        }
        if (held[0] && held[1]) {
            EXPECT_EQ(held[0], held[1]);
        }
        EXPECT_EQ(cache.Size(), 0);
    } while (std::next_permutation(events.begin(), events.end()));
    // Of the 24 permutations, half have screen 0 in the right order, and half of those have screen
    // 1 right too: 24 / 4 = 6.
    EXPECT_EQ(orders, 6);
}

TEST(PixelCache, CountsBeyondEightBitsAndKeysFramesApart)
{
    PixelCache cache;
    const _INSTANCE_ATTRIBUTE_INFO_ record = cachedRecord();
    // An 8-bit counter would wrap to 300 - 256 = 44 and give up the entry at the 44th release. The
    // returned pointers are dropped at once, so the cache must count its users itself and not rely
    // on the pointers held outside.
    for (int i = 0; i < 300; ++i)
        cache.Acquire(record);
    for (int i = 0; i < 299; ++i)
        ASSERT_EQ(cache.Release(record), 0) << "release " << i;
    EXPECT_EQ(cache.UserCount("1.2.3.4.5"), 1);
    EXPECT_EQ(cache.Release(record), 1);
    // A release too many must return 0 and must not push the count below zero.
    EXPECT_EQ(cache.Release(record), 0);

    // The key is the instance UID, with the frame index appended unless it is 0.
    EXPECT_EQ(PixelCache::CacheKey(cachedRecord(2)), "1.2.3.4.5.2");
    EXPECT_EQ(PixelCache::CacheKey(cachedRecord(0)), "1.2.3.4.5");
    auto frame0 = cache.Acquire(cachedRecord(0));
    auto frame2 = cache.Acquire(cachedRecord(2));
    EXPECT_NE(frame0, frame2);
    cache.Release(cachedRecord(0));
    cache.Release(cachedRecord(2));
}

TEST(PixelCache, PendingEntriesOfAStudyAreDroppedWithoutLeavingTheCache)
{
    PixelCache cache;
    _INSTANCE_ATTRIBUTE_INFO_ a = cachedRecord();
    _INSTANCE_ATTRIBUTE_INFO_ b = generatedRecord("9.9", "9.9.1", "9.9.1.1");
    // The test fills in the study UID on the pixel object itself, so that ClearPending has a study
    // to match.
    cache.Acquire(a)->StudyInstanceUid = a.studyInstanceUid;
    cache.Acquire(b)->StudyInstanceUid = b.studyInstanceUid;
    cache.ClearPending("1.2.3");
    ASSERT_EQ(cache.PendingPixels().size(), 1u);
    EXPECT_EQ(cache.PendingPixels().front()->StudyInstanceUid, "9.9");
    EXPECT_TRUE(cache.Contains(PixelCache::CacheKey(a)));
    // Still 1 after ClearPending, since dropping the pending entry leaves the user count alone.
    EXPECT_EQ(cache.Release(a), 1);
    EXPECT_EQ(cache.Release(b), 1);
    EXPECT_TRUE(cache.PendingPixels().empty());
}

TEST(PixelCache, GeneratedImageIsSharedBetweenScreensUntilTheLastCloses)
{
    const QString key = QStringLiteral("7.7.1.1");
    auto screen0 = std::make_unique<Screen>(0);
    auto screen1 = std::make_unique<Screen>(1);
    ASSERT_TRUE(screen0->manager && screen1->manager);
    _INSTANCE_ATTRIBUTE_INFO_ record = generatedRecord("7.7", "7.7.1", key);
    ASSERT_EQ(screen0->manager->AddStudy(&record), 1);
    EXPECT_EQ(CStudyManager::Cache().UserCount(key), 1);
    // Built afresh so that nothing the first AddStudy left in the record can influence screen 1;
    // the equal key is what makes both screens share.
    record = generatedRecord("7.7", "7.7.1", key);
    ASSERT_EQ(screen1->manager->AddStudy(&record), 1);
    EXPECT_EQ(CStudyManager::Cache().UserCount(key), 2);

    CInstance *on0 = screen0->manager->FindInstance(record);
    CInstance *on1 = screen1->manager->FindInstance(record);
    ASSERT_TRUE(on0 && on1);
    EXPECT_EQ(on0->GetPixelData(), on1->GetPixelData());
    EXPECT_EQ(on0->HasSharedPixels(), 1);
    // A pointer held outside the cache, as a drawing cell would have; it does not count as a user,
    // yet it keeps the object alive past the last release.
    std::shared_ptr<_INSTANCE_PIXEL_DATA_> drawnOn1 = on1->GetPixelDataShared();

    screen0.reset(); // closing screen 0 keeps the object for screen 1
    EXPECT_EQ(CStudyManager::Cache().UserCount(key), 1);
    EXPECT_EQ(on1->GetPixelData()->Info.Width, 8);
    // Removing the studies must release the cache entry as well, without the manager itself being
    // destroyed.
    screen1->manager->RemoveAllStudies();
    EXPECT_FALSE(CStudyManager::Cache().Contains(key));
    EXPECT_TRUE(CStudyManager::Cache().PendingPixels().empty());
    EXPECT_EQ(drawnOn1->Info.Width, 8); // a cell still drawing it holds it safely
}

TEST(PixelCache, ImagesReadFromFilesGetPrivatePixelsOnEachScreen)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Screen screen0(0);
    Screen screen1(1);
    _INSTANCE_ATTRIBUTE_INFO_ record = readRecord(testdata::pydicomFile("CT_small.dcm"));
    ASSERT_EQ(screen0.manager->AddStudy(&record), 1);
    ASSERT_EQ(screen1.manager->AddStudy(&record), 1);
    CInstance *on0 = screen0.manager->FindInstance(record);
    CInstance *on1 = screen1.manager->FindInstance(record);
    ASSERT_TRUE(on0 && on1);
    EXPECT_NE(on0->GetPixelData(), on1->GetPixelData());
    EXPECT_EQ(on0->HasSharedPixels(), 0);
    // Looks at the shared cache as a whole, so a generated image left there by an earlier test
    // would also fail this check.
    EXPECT_EQ(CStudyManager::Cache().Size(), 0);
}

TEST(StudyManager, ScreensAreFoundByNumberAndMinusOneIsRefused)
{
    EXPECT_EQ(CStudyManager::Create(-1), nullptr);
    EXPECT_EQ(CStudyManager::Create(4), nullptr);
    EXPECT_EQ(CStudyManager::FindByScreen(-1), nullptr);
    auto two = CStudyManager::Create(2);
    ASSERT_TRUE(two);
    EXPECT_EQ(CStudyManager::Create(2), nullptr); // one manager per screen
    EXPECT_EQ(CStudyManager::FindByScreen(2), two.get());
    EXPECT_EQ(two->GetScreenIndex(), 2);
    // Destroying the manager takes it out of the registry, so the lookup by number must not return
    // a stale pointer.
    two.reset();
    EXPECT_EQ(CStudyManager::FindByScreen(2), nullptr);
}
