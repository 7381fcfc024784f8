// The review record of an image: what the collector takes from the image and its cell, with the
// whole of a long annotation text.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "app/process_objects.h"
#include "app/review_study_table.h"
#include "frames/viewer/image_view_state_collector.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/view_state_info.h"
#include "test_data.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

TEST(ImageViewStateCollector, RecordsTheImageWithItsWholeAnnotationText)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope processObjects;
    SetUserNameText(QStringLiteral("viewer-7"));
    PlaceholderWindow window;
    ASSERT_TRUE(window.open(testdata::pydicomFile("CT_small.dcm")));
    CInstance *instance = window.cell()->GetInstance();
    _INSTANCE_ATTRIBUTE_INFO_ &record = *instance->GetAttributeInfo();
    record.studyKey = 11;
    record.seriesKey = 22;
    record.instanceKey = 33;
    instance->SetCalibration(0.25f);
    auto *annotations = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());

    EXPECT_FALSE(CollectImageViewState(nullptr, nullptr));
    EXPECT_FALSE(CopyImageStateToReview(nullptr, nullptr));
    // A record no class reads is kept as written. An image's annotations are never cut or dropped
    // for their length: 65,535 characters used to be the most an image record carried.
    const auto listOf = [](qsizetype length) { return QStringLiteral("999|") + QString(length - 5, u'x') + u';'; };
    for (const qsizetype length : {qsizetype(65535), qsizetype(65536), qsizetype(70000)}) {
        SCOPED_TRACE(length);
        annotations->DeleteAll();
        annotations->LoadAnnotations(listOf(length));
        ASSERT_EQ(annotations->SaveAnnotations().size(), length);
        KIMAGESTATEInfoEx state;
        EXPECT_TRUE(CollectImageViewState(instance, &state));
        EXPECT_EQ(state.StudyKey, 11);
        EXPECT_EQ(state.SeriesKey, 22);
        EXPECT_EQ(state.InstanceKey, 33);
        EXPECT_EQ(state.UserID, QStringLiteral("viewer-7"));
        EXPECT_EQ(state.Annotation, listOf(length));
        KIMAGESTATEInfoEx parsed;
        parsed.ImageState = state.ImageState;
        ASSERT_TRUE(parsed.ParseStateString());
        EXPECT_FLOAT_EQ(parsed.UserCalibration, 0.25f);
        _REVIEW_IMAGE_INFO_ review;
        ASSERT_TRUE(CopyImageStateToReview(&state, &review));
        EXPECT_EQ(review, static_cast<const _REVIEW_IMAGE_INFO_ &>(state));
    }
}

TEST(ReviewKeys, StableAndNeverMinusOne)
{
    // Fixed values: a key must not change from one run or build to the next.
    EXPECT_EQ(ReviewKeyFromUid(QString()), qint32(2166136261u & 0x7FFFFFFF));
    EXPECT_EQ(ReviewKeyFromUid(QStringLiteral("1.2.3")), ReviewKeyFromUid(QStringLiteral("1.2.3")));
    EXPECT_NE(ReviewKeyFromUid(QStringLiteral("1.2.3")), ReviewKeyFromUid(QStringLiteral("1.2.4")));
    for (int i = 0; i < 1000; ++i)
        EXPECT_GE(ReviewKeyFromUid(QStringLiteral("1.2.840.10008.%1").arg(i)), 0);
}

// The window goes into the record as whole numbers rounded to the nearest (halves up), so the
// image comes back after a restart as wide as it was shown: the medium's angiogram opens 359
// wide around 149 (-30.5 to 328.5), which cutting towards zero brought back 358 wide; a whole
// window, negative ones too, is kept as it is.
TEST(ImageViewStateCollector, TheWindowIsKeptAsTheRendererRoundsIt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope processObjects;
    PlaceholderWindow window;
    ASSERT_TRUE(window.open(testdata::pydicomFile("dicomdirtests/98892003/MR700/4558")));
    CInstance *instance = window.cell()->GetInstance();
    _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    ASSERT_TRUE(pixels);
    ASSERT_FLOAT_EQ(pixels->Info.WindowLow, -30.5f);
    ASSERT_FLOAT_EQ(pixels->Info.WindowHigh, 328.5f);

    const struct {
        float low, high;
        qint32 keptLow, keptHigh;
    } cases[] = {{-30.5f, 328.5f, -30, 329}, {10.4f, 20.6f, 10, 21}, {-1200.5f, -0.5f, -1200, 0}, {-770.0f, 1730.0f, -770, 1730}, {-30.7f, -10.2f, -31, -10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.low);
        _IMAGE_PIXEL_INFO_ info = pixels->Info;
        info.WindowLow = c.low;
        info.WindowHigh = c.high;
        pixels->SetInfo(info);
        KIMAGESTATEInfoEx state;
        ASSERT_TRUE(CollectImageViewState(instance, &state));
        EXPECT_EQ(state.WindowLow, c.keptLow);
        EXPECT_EQ(state.WindowHigh, c.keptHigh);
    }

    // Read back as a start does: 359 wide again.
    pixels->Info.WindowLow = -30.5f;
    pixels->Info.WindowHigh = 328.5f;
    _INSTANCE_ATTRIBUTE_INFO_ &record = *instance->GetAttributeInfo();
    record.studyKey = 1;
    record.seriesKey = 2;
    record.instanceKey = 3;
    KIMAGESTATEInfoEx saved;
    ASSERT_TRUE(CollectImageViewState(instance, &saved));
    record.imageViewState = saved;
    ASSERT_TRUE(instance->RestoreImageState());
    EXPECT_FLOAT_EQ(pixels->Info.WindowHigh - pixels->Info.WindowLow, 359.0f);
}
