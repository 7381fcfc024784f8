/*
 * Exercises CInstance through a recording annotation container and fake image cells: a test sets
 * attributes or loads a small generated image, calls the instance, then compares return codes,
 * pixel info and the logged strings. The logs keep call order, so several expectations check the
 * sequence of notifications as well as their content. Tests that read annotations declare a
 * RecordingAnnoScope before the instance exists, and those that watch views attach cells before
 * the call of interest. Image sizes and row and column spacings are often unequal, so that a
 * mix-up of the two axes changes the expected numbers.
 */
#include <gtest/gtest.h>

#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/series.h"
#include "pixel_fixture.h"
#include "platform/dicom/frame_decoder.h"
#include "recording_anno_container.h"
#include "recording_cell_host.h"

namespace {

// An instance holding a decoded width x height 16-bit image with distinct pixel values.
std::unique_ptr<CInstance> loadedInstance(int width, int height)
{
    ImageSpec spec;
    spec.columns = width;
    spec.rows = height;
    std::vector<int> values;
    for (int i = 0; i < width * height; ++i)
        values.push_back(100 + i);
    // Pixel values start at 100 and rise by one, so a 4 x 8 image holds 100 to 131.
    spec.pixels = samples16(values);
    auto file = makeImage(spec);
    platform::dicom::FrameDecoder decoder(file->getDataset());
    auto instance = std::make_unique<CInstance>(0, nullptr);
    // EXPECT is used because a gtest ASSERT cannot return from a function with a result; after a
    // failed load the caller still gets the instance. The file and decoder end with this function,
    // so tests see only what loading left in the instance.
    EXPECT_EQ(instance->GetPixelData()->LoadPixelData(&decoder), 1) << qPrintable(instance->GetPixelData()->LastError);
    return instance;
}

// The cast is unchecked: it holds only if the instance got its container while a
// RecordingAnnoScope was in force, so declare the scope before creating the instance.
RecordingAnnoContainer *annotationsOf(CInstance &instance)
{
    return static_cast<RecordingAnnoContainer *>(instance.GetAnnoContainer());
}

} // namespace

TEST(Instance, PixelSpacingSourcesAndTheirOrder)
{
    // Each row fills all spacing sources at once, so the result shows which one wins. In the first
    // row the override of 999999 leaves the factor in effect: 0.1 / 1.25 = 0.08. The second row
    // has a real override, and 0.1 is divided by 1.1 instead. The last row has one valid value in
    // each pair, and the halves must not be combined into a spacing.
    struct Case
    {
        const char *name;
        double pixelSpacing[2]; // row, column
        double imager[2];       // row, column
        double magnification;
        double override;
        float calibration;
        int ok;
        double x, y;
    } cases[] = {
        {"CR imager spacing over magnification 1.25", {0, 0}, {0.1, 0.1}, 1.25, 999999, 0, 1, 0.08, 0.08},
        {"override 1.1 wins over the factor", {0, 0}, {0.1, 0.1}, 1.25, 1.1, 0, 1, 0.1 / 1.1, 0.1 / 1.1},
        {"imager spacing alone", {0, 0}, {0.1, 0.1}, 0, 999999, 0, 1, 0.1, 0.1},
        {"non-square pixels: x is the column spacing", {0.5, 0.25}, {0, 0}, 0, 999999, 0, 1, 0.25, 0.5},
        {"non-square imager pixels", {0, 0}, {0.3, 0.2}, 0, 999999, 0, 1, 0.2, 0.3},
        {"pixel spacing before imager spacing", {0.7, 0.7}, {0.1, 0.1}, 2, 999999, 0, 1, 0.7, 0.7},
        {"user calibration overrides everything", {0.7, 0.7}, {0.1, 0.1}, 2, 999999, 0.2f, 1, 0.2, 0.2},
        {"one value missing is no spacing", {0.7, 0}, {0, 0.1}, 0, 999999, 0, 0, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CInstance instance(0, nullptr);
        _INSTANCE_ATTRIBUTE_INFO_ *r = instance.GetAttributeInfo();
        std::copy(c.pixelSpacing, c.pixelSpacing + 2, r->pixelSpacing);
        std::copy(c.imager, c.imager + 2, r->imagerPixelSpacing);
        r->magnificationFactor = c.magnification;
        r->magnificationOverride = c.override;
        r->userCalibration = c.calibration;
        // Starting from -1 shows that a failed lookup leaves both outputs untouched, which is what
        // the last row expects.
        double x = -1, y = -1;
        EXPECT_EQ(instance.GetPixelSpacing(&x, &y), c.ok);
        // x is compared with the column value (index 1) and y with the row value (index 0). The
        // tolerance also absorbs the rounding of the float calibration 0.2f against the double
        // 0.2.
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
    }
}

TEST(Instance, UsableSpacingIsStrictlyBetweenLimits)
{
    // Calibration is the only spacing source set here, so it alone decides the answer; with 0
    // there is no spacing at all and the result is also 0.
    struct Case
    {
        const char *name;
        float calibration;
        int usable;
    } cases[] = {{"0.00005 too small", 0.00005f, 0}, {"12 too large", 12, 0}, {"0.2 fine", 0.2f, 1}, {"none", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CInstance instance(0, nullptr);
        instance.GetAttributeInfo()->userCalibration = c.calibration;
        EXPECT_EQ(instance.HasUsablePixelSpacing(), c.usable);
    }
}

TEST(Instance, CalibrationReachesFramesAndAnnotations)
{
    RecordingAnnoScope scope;
    CInstance first(0, nullptr);
    // The frames must be added before SetCalibration, since the loop below expects the value to
    // have been pushed into each of them.
    first.AddFrame(new CInstance(0, nullptr));
    first.AddFrame(new CInstance(0, nullptr));
    first.SetCalibration(0.25f);
    for (CInstance *frame : first.GetFrameList())
        EXPECT_FLOAT_EQ(frame->GetAttributeInfo()->userCalibration, 0.25f);
    // No pixel spacing is set, so there is no row to column ratio to keep and the one number
    // serves both axes.
    EXPECT_TRUE(annotationsOf(first)->log.contains("spacing 0.25 0.25"));
    EXPECT_EQ(first.GetFrame(1)->GetParentInstance(), &first);
    EXPECT_TRUE(first.GetFrame(0)->IsChildFrame());

    // The frame list holds only the two added children, yet the count is 3 because the parent is a
    // frame too. The same total is written to the child checked below.
    first.SyncFrameCount();
    EXPECT_EQ(first.GetAttributeInfo()->numberOfFrames, 3);
    EXPECT_EQ(first.GetFrame(1)->GetAttributeInfo()->numberOfFrames, 3);
}

TEST(Instance, ImageHeightZoomNeedsAPositiveHeightAndSpacing)
{
    auto instance = loadedInstance(4, 8);
    // A height of zero has its own code, -10, distinct from the 0 for a missing spacing. Neither
    // refusal may store the requested height.
    EXPECT_EQ(instance->SetImageHeightZoom(0), -10);
    EXPECT_EQ(instance->GetAttributeInfo()->specifiedImageHeight, 0);
    EXPECT_EQ(instance->SetImageHeightZoom(100), 0); // no spacing: nothing to measure with
    EXPECT_EQ(instance->GetAttributeInfo()->specifiedImageHeight, 0);

    CellRecorder recorder;
    auto *view = recorder.make<FakeImageCell>(&recorder, false, instance.get());
    view->area = QSize(200, 100);
    ASSERT_EQ(instance->AttachView(view), 1);
    // Spacing is set only now, because the call above needs an instance without it.
    instance->GetAttributeInfo()->pixelSpacing[0] = 2; // 8 rows of 2 mm: 16 mm tall
    instance->GetAttributeInfo()->pixelSpacing[1] = 2;
    EXPECT_EQ(instance->SetImageHeightZoom(8), 1);
    EXPECT_EQ(instance->GetAttributeInfo()->specifiedImageHeight, 8);
    // 16 mm of image over the 8 mm asked for gives zoom 2. The 4 columns span only 8 mm, so using
    // the width by mistake would give 1.
    EXPECT_EQ(view->ops.last(), "zoom 2");
}

TEST(Instance, InvertWindowAndZoomReachBothCells)
{
    auto instance = loadedInstance(4, 4);
    CellRecorder recorder;
    // The second argument marks the cell as main view (false) or thumbnail (true), and AttachView
    // files it accordingly, as GetThumbView confirms.
    auto *view = recorder.make<FakeImageCell>(&recorder, false, instance.get());
    auto *thumb = recorder.make<FakeImageCell>(&recorder, true, instance.get());
    ASSERT_EQ(instance->AttachView(view), 1);
    ASSERT_EQ(instance->AttachView(thumb), 1);
    EXPECT_EQ(instance->GetThumbView(), thumb);

    const int invert = instance->GetPixelData()->Info.Invert;
    instance->ToggleInvert();
    instance->ToggleInvert();
    EXPECT_EQ(instance->GetPixelData()->Info.Invert, invert);
    // Two toggles restore the start value, so the opposite value must reach the view exactly once,
    // from the first toggle.
    EXPECT_EQ(view->ops.count(QStringLiteral("invert %1").arg(1 - invert)), 1);

    // A window of an 8-bit descriptor scaled to this 16-bit image.
    _IMAGE_PIXEL_INFO_ eight;
    eight.BitsPerSample = 8;
    eight.WindowLow = 51;
    eight.WindowHigh = 255;
    instance->RescaleWindowToBits(eight);
    // The scale is 65535 / 255 = 257, so 51 becomes 13107 and 255 lands exactly on the 16-bit
    // maximum.
    EXPECT_FLOAT_EQ(instance->GetPixelData()->Info.WindowLow, 51.0f * 257.0f);
    EXPECT_FLOAT_EQ(instance->GetPixelData()->Info.WindowHigh, 65535.0f);

    // A distinct answer from the main view shows that SetZoom returns that cell's result, although
    // the thumbnail receives the zoom as well.
    view->zoomAnswer = 3;
    EXPECT_EQ(instance->SetZoom(1.5), 3);
    EXPECT_EQ(thumb->ops.last(), "zoom 1.5");
    EXPECT_EQ(instance->SetSelectionState(1, 1), 5); // the thumbnail's answer

    view->live = false; // a closed window is left alone
    // The count is taken after the view is marked closed, so any later entry would come from
    // NotifyViews; the thumbnail must still be redrawn.
    const qsizetype before = view->ops.size();
    instance->NotifyViews(4);
    EXPECT_EQ(view->ops.size(), before);
    EXPECT_EQ(thumb->ops.last(), "redraw 4");
}

TEST(Instance, AnnotationsFollowEveryOrientationOperationWithTheSizeBeforeIt)
{
    RecordingAnnoScope scope;
    auto instance = loadedInstance(4, 6);
    CellRecorder recorder;
    auto *view = recorder.make<FakeImageCell>(&recorder, false, instance.get());
    instance->AttachView(view);
    auto *annotations = annotationsOf(*instance);

    ASSERT_EQ(instance->RotateOrFlip(kOpTurnRight), 1);
    ASSERT_EQ(instance->RotateOrFlip(kOpMirrorLeftRight), 1);
    ASSERT_EQ(instance->RotateOrFlip(kOpTurnLeft), 1);
    // Annotations need the old size to map their points. The 4x6 image becomes 6x4 after the right
    // turn, stays so through the mirror, and the left turn is logged with 6x4 before the width
    // returns to 4.
    EXPECT_EQ(annotations->moves(), QStringList({"rotate 1 4x6", "flip 0 6x4", "rotate 0 6x4"}));
    EXPECT_EQ(instance->GetPixelData()->Info.Width, 4);
    // Stops the test before the indexed reads below if too few operations were logged.
    ASSERT_GE(view->ops.size(), 4);
    // Unlike the annotations, the view is told the size after the turn. Pan and points are
    // remapped next, and "changed" comes last.
    EXPECT_TRUE(view->ops[0].startsWith("orientation 6x4 state 5"));
    EXPECT_EQ(view->ops.mid(1, 3), QStringList({"remapPan 2", "remapPoints 2", "changed"}));
    EXPECT_TRUE(view->ops.contains("remapPan 2"));
    EXPECT_TRUE(view->ops.contains("remapPoints 0"));
    EXPECT_EQ(annotations->log.last(), "size 4x6");

    // ResetImage brings the annotations back to the stored orientation by the inverse steps.
    const unsigned int state = instance->GetPixelData()->Info.OrientationState;
    // Clearing the log leaves only the steps made by ResetImage. The state has to be read before
    // the reset, which sets it back to 1.
    annotations->log.clear();
    ASSERT_EQ(instance->ResetImage(), 1);
    EXPECT_EQ(instance->GetPixelData()->Info.OrientationState, 1u);
    // Right turn, left-right mirror and left turn add up to one top-bottom mirror, state 3. A
    // mirror is its own inverse, so a single flip undoes all three steps.
    if (state == 3)
        EXPECT_EQ(annotations->moves(), QStringList({"flip 1 4x6"}));
    else
        ADD_FAILURE() << "turn right, mirror, turn left should end mirrored top-bottom, got " << state;
    EXPECT_TRUE(view->ops.contains("resetStart"));
    EXPECT_EQ(annotations->log.last(), "size 4x6");
    // An operation code of 7 is refused with 0.
    EXPECT_EQ(instance->RotateOrFlip(7), 0);
}

TEST(Instance, ColorMapAndFilterTexts)
{
    CInstance instance(0, nullptr);
    EXPECT_EQ(instance.ColorMapToText(), "");
    // The remaining entries are zero. The first one is packed as 1 * 65536 + 2 * 256 + 3 = 66051,
    // and each entry ends with a comma, hence 256 commas.
    unsigned char map[CInstance::ColorMapSize * 3] = {1, 2, 3};
    instance.SetColorMap(map);
    EXPECT_TRUE(instance.ColorMapToText().startsWith("66051,0,0,"));
    EXPECT_EQ(instance.ColorMapToText().count(u','), 256);
    instance.AddFilter(3);
    // Filter 9, added with a second argument of 1, must not appear in the text, while the order of
    // the other two is kept.
    instance.AddFilter(9, 1);
    instance.AddFilter(12);
    EXPECT_EQ(instance.FiltersToText(), "3,12,");
    instance.ClearFilters();
    EXPECT_FALSE(instance.HasFilters());
}

TEST(Instance, RestoresTheSavedViewState)
{
    RecordingAnnoScope scope;
    CInstance::SetCreatorName("tester");
    auto instance = loadedInstance(4, 6);
    KIMAGESTATEInfoEx &state = instance->GetAttributeInfo()->imageViewState;
    state.InstanceKey = state.SeriesKey = state.StudyKey = 1;
    // Fields are positional and separated by bars. Those checked below are window low, window
    // high, orientation and invert (1 to 4), image height (8), calibration flag (9), colour map
    // (11) and filters (13).
    state.ImageState = "10|900|5|1|1.000000|0|0|120|1|999999.000000|66051,|-1|4,7,|0.000000|";
    state.Shutter = "S1|;";
    state.Annotation = "A1|;";
    instance->GetAttributeInfo()->pixelSpacing[0] = 0.5;
    instance->GetAttributeInfo()->pixelSpacing[1] = 0.25;

    EXPECT_EQ(instance->RestoreImageState(), 1);
    EXPECT_EQ(instance->RestoreColorMapAndFilters(), 1);
    EXPECT_EQ(instance->RestoreAnnotations(), 1);

    const _IMAGE_PIXEL_INFO_ &info = instance->GetPixelData()->Info;
    EXPECT_FLOAT_EQ(info.WindowLow, 10);
    EXPECT_FLOAT_EQ(info.WindowHigh, 900);
    EXPECT_EQ(info.Invert, 1);
    EXPECT_EQ(info.OrientationState, 5u);
    // State 5 is a quarter turn, so the 4 x 6 image is now 6 wide.
    EXPECT_EQ(info.Width, 6);
    EXPECT_EQ(instance->GetAttributeInfo()->specifiedImageHeight, 120);
    EXPECT_EQ(instance->GetAttributeInfo()->calibrationFlag, 1);
    ASSERT_TRUE(instance->HasColorMap());
    // Index 2 is the lowest byte of the packed 66051, which is 3.
    EXPECT_EQ(instance->GetColorMap()[2], 3);
    // The comma that ends "4,7," must not produce a third filter.
    EXPECT_EQ(instance->GetFilterArray(), QList<int>({4, 7}));
    auto *annotations = annotationsOf(*instance);
    EXPECT_EQ(annotations->moves(), QStringList({"rotate 1 4x6"}));
    EXPECT_EQ(annotations->shutters, "S1|;");
    EXPECT_EQ(annotations->annotations, "A1|;");
    // Saved turned by a quarter (state 5): x now runs down the original columns, 0.5 mm apart.
    EXPECT_TRUE(annotations->log.contains("spacing 0.5 0.25")) << qPrintable(annotations->log.join(" / "));
    EXPECT_TRUE(annotations->log.contains("creator tester"));
    // The creator name is static and shared by all instances, so it is emptied again for the tests
    // that follow.
    CInstance::SetCreatorName(QString());
}

TEST(Instance, AnnotationsGetTheSpacingOfTheCurrentOrientation)
{
    RecordingAnnoScope scope;
    auto instance = loadedInstance(4, 6);
    instance->GetAttributeInfo()->pixelSpacing[0] = 0.5; // rows
    instance->GetAttributeInfo()->pixelSpacing[1] = 0.25;
    auto *annotations = annotationsOf(*instance);
    // The steps build on each other: each operation applies to the orientation left by the one
    // before. A mirror keeps the axes in place, so only the quarter turns swap the two numbers.
    struct Step {
        const char *name;
        unsigned op;
        const char *spacing;
    } steps[] = {
        {"as stored", kOpNone, "spacing 0.25 0.5"},
        {"a quarter turn", kOpTurnRight, "spacing 0.5 0.25"},
        {"mirrored while turned", kOpMirrorTopBottom, "spacing 0.5 0.25"},
        {"turned back", kOpTurnLeft, "spacing 0.25 0.5"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.op != kOpNone) {
            ASSERT_EQ(instance->RotateOrFlip(step.op), 1);
        }
        // RotateOrFlip logs to the annotations too, so the log is cleared after it to leave just
        // the one spacing entry.
        annotations->log.clear();
        instance->ApplySpacingToAnnotations();
        EXPECT_EQ(annotations->log, QStringList {step.spacing});
    }
    ASSERT_EQ(instance->RotateOrFlip(kOpTurnLeft), 1);
    annotations->log.clear();
    // One number, the calibrated column spacing; the rows keep the image's ratio of 2, and the
    // turned frame swaps the two.
    instance->SetCalibration(0.125f);
    // The column spacing becomes 0.125 and the rows 0.125 * 0.5 / 0.25 = 0.25; in the turned frame
    // the row value comes first.
    EXPECT_EQ(annotations->log, QStringList {"spacing 0.25 0.125"});
}

TEST(Instance, PrivatePixelsOutliveTheInstanceWhileACellHoldsThem)
{
    auto instance = loadedInstance(4, 4);
    std::shared_ptr<_INSTANCE_PIXEL_DATA_> held = instance->GetPixelDataShared();
    instance.reset();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->Info.Width, 4);
    // A count of 1 shows that the destroyed instance gave up its share and that no other owner
    // remains.
    EXPECT_EQ(held.use_count(), 1);
}

TEST(Instance, SeriesAppliesAViewStateHandedOverLater)
{
    RecordingAnnoScope scope;
    auto instance = loadedInstance(4, 6);
    // The instance starts with a saved state of its own, differing from the given one in height,
    // calibration flag, shutter and annotation, so the checks below show that the given state
    // replaced it.
    KIMAGESTATEInfoEx &own = instance->GetAttributeInfo()->imageViewState;
    own.InstanceKey = own.SeriesKey = own.StudyKey = 2;
    own.ImageState = "5|50|2|0|1.000000|0|0|0|0|999999.000000|*|-1|*|0.000000|";
    own.Shutter = "old;";
    own.Annotation = "old;";
    _INSTANCE_ATTRIBUTE_INFO_ given;
    given.imageViewState.ImageState = "5|50|2|0|1.000000|0|0|80|1|999999.000000|*|-1|*|0.000000|";
    given.imageViewState.Shutter = "S|;";
    given.imageViewState.Annotation = "A|;";

    CSeries series(0, nullptr, nullptr);
    // Without an instance there is nothing to apply to, and the call answers 0.
    EXPECT_EQ(series.ApplyViewState(nullptr, &given), 0);
    EXPECT_EQ(series.ApplyViewState(instance.get(), &given), 1);
    EXPECT_EQ(instance->GetPixelData()->Info.OrientationState, 2u);
    EXPECT_FLOAT_EQ(instance->GetPixelData()->Info.WindowHigh, 50);
    EXPECT_EQ(annotationsOf(*instance)->shutters, "S|;");
    EXPECT_EQ(annotationsOf(*instance)->annotations, "A|;");
    EXPECT_EQ(instance->GetAttributeInfo()->specifiedImageHeight, 80);
    EXPECT_EQ(instance->GetAttributeInfo()->calibrationFlag, 1);
}
