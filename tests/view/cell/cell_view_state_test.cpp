// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QImage>
// Local
#include "app/process_objects.h"
#include "app/user_item_lists.h"
#include "cell_test_support.h"
#include "fake_annotations.h"
#include "model/image_pixel_info.h"
#include "platform/message_box_service.h"

using namespace celltest;

namespace {

// Checks how a cell shows an image and answers commands on it. A test builds a small synthetic
// image, attaches it to the cell of a `CellSetup`, changes the view or sends an operation code,
// then reads back the return code, display status, image geometry, display buffer or the calls
// recorded by the frame. Flat images let one number stand for the expected pixel. The cell gets a
// raw pointer while the test keeps ownership, so an image that is to be shown is declared before
// its setup and destroyed after it.
std::unique_ptr<CInstance> plainImage(int value = 100, int width = 8, int height = 6)
{
    return makeInstance(width, height, 1, [value](int, int, int) { return value; });
}

// Takes a deep copy, because window changes render into the same memory and a kept reference would
// follow them. The count covers whole scan lines, so any row padding is compared too; 8-bit rows 8
// pixels wide have none.
std::vector<uint8_t> bufferBytes(const CUIInstanceBase &cell)
{
    const QImage &b = cell.GetDisplayImage();
    return std::vector<uint8_t>(b.constBits(), b.constBits() + b.sizeInBytes());
}

} // namespace

// An attach that answers 0 must leave instance, geometry, pixels, zoom and image rectangle alone.
// The cases run on one cell, so each also starts from what the refused attach before it left
// behind.
TEST(CellViewState, FailedAttachLeavesTheCellAsItWas)
{
    auto shown = plainImage(100);
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(shown.get()), 1);
    // A zoom other than the 1.0 of a new image, so that a reset during a failed attach would be
    // noticed.
    setup.cell->SetZoom(2.0);
    const std::vector<uint8_t> before = bufferBytes(*setup.cell);
    const platform::Rect rectBefore = setup.cell->GetDisplayStatus().imageRect;

    auto invalid = plainImage(50);
    invalid->GetPixelData()->Info.SamplesPerPixel = 2; // no such display format
    // 12 by 4 instead of 8 by 6: if the cell took over the geometry before rendering failed, the
    // width check below would see 12 instead of 8.
    auto unrenderable = plainImage(50, 12, 4);
    unrenderable->GetPixelData()->Pixels.clear(); // loaded, but nothing to render
    struct Case {
        const char *name;
        CInstance *instance;
    };
    for (const Case &c : {Case{"null", nullptr}, Case{"invalid descriptor", invalid.get()},
                          Case{"render fails", unrenderable.get()}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setup.cell->AttachInstance(c.instance), 0);
        EXPECT_EQ(setup.cell->GetInstance(), shown.get());
        EXPECT_EQ(setup.cell->GetImageGeometry()->Width, 8);
        EXPECT_EQ(bufferBytes(*setup.cell), before);
        EXPECT_EQ(setup.cell->GetDisplayStatus().zoomFactor, 2.0);
        EXPECT_EQ(setup.cell->GetDisplayStatus().imageRect, rectBefore);
    }
}

// Attaching the same instance again keeps zoom 3.0 and pan (4, 5); another instance starts at zoom
// 1.0 with no pan, even though it has the same size.
TEST(CellViewState, AttachKeepsZoomOnlyForTheSameInstance)
{
    auto first = plainImage(100);
    auto second = plainImage(30);
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(first.get()), 1);
    setup.cell->SetZoom(3.0);
    setup.cell->SetPan(4, 5);
    ASSERT_EQ(setup.cell->AttachInstance(first.get()), 1);
    EXPECT_EQ(setup.cell->GetDisplayStatus().zoomFactor, 3.0);
    EXPECT_EQ(setup.cell->GetDisplayStatus().pan, QPoint(4, 5));
    ASSERT_EQ(setup.cell->AttachInstance(second.get()), 1);
    EXPECT_EQ(setup.cell->GetDisplayStatus().zoomFactor, 1.0);
    EXPECT_EQ(setup.cell->GetDisplayStatus().pan, QPoint());
    EXPECT_EQ(setup.cell->GetDisplayImage().pixelIndex(3, 3), 30);
}

TEST(CellViewState, AWindowChangeRendersIntoTheOneDisplayBuffer)
{
    // No second buffer of the image's size is made for a window change, however many follow.
    auto image = plainImage(100);
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    // `constBits()` never detaches a `QImage`, so comparing these addresses is a true test for the
    // same buffer; `bits()` could make a copy of its own.
    const uchar *buffer = setup.cell->GetDisplayImage().constBits();
    const std::vector<uint8_t> before = bufferBytes(*setup.cell);
    // The flat value 100 lies inside both windows, a sixth of the way up 90 to 150 and a third of
    // the way up 90 to 120, so the grey shown has to move away from the first rendering.
    for (float high : {150.0f, 120.0f}) {
        // Starts from the cell's own geometry, so that size and format still fit the image and the
        // window edges alone differ.
        _IMAGE_PIXEL_INFO_ window = *setup.cell->GetImageGeometry();
        window.WindowLow = 90;
        window.WindowHigh = high;
        EXPECT_EQ(setup.cell->SetWindowLevel(window), 1);
        EXPECT_FALSE(setup.cell->LastRenderFailed());
        EXPECT_EQ(setup.cell->GetDisplayImage().constBits(), buffer);
    }
    EXPECT_NE(bufferBytes(*setup.cell), before);
}

// `SetWindowLevel` answers 1 even when the rendering behind it fails; the failure shows in
// `LastRenderFailed()`. `RefreshDisplayBuffer` does report it, with 0. Either way the earlier
// pixels stay on display.
TEST(CellViewState, FailedRenderKeepsTheLastGoodBuffer)
{
    auto image = plainImage(100);
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    const std::vector<uint8_t> before = bufferBytes(*setup.cell);
    EXPECT_FALSE(setup.cell->LastRenderFailed());

    // Emptied after the attach, so a good buffer already exists when the next rendering finds no
    // pixels to read.
    image->GetPixelData()->Pixels.clear();
    _IMAGE_PIXEL_INFO_ window = *setup.cell->GetImageGeometry();
    window.WindowLow = 50;
    window.WindowHigh = 60;
    EXPECT_EQ(setup.cell->SetWindowLevel(window), 1);
    EXPECT_TRUE(setup.cell->LastRenderFailed());
    EXPECT_EQ(bufferBytes(*setup.cell), before);
    EXPECT_EQ(setup.cell->RefreshDisplayBuffer(0), 0);
    EXPECT_EQ(bufferBytes(*setup.cell), before);
}

TEST(CellViewState, ZoomStepsStayWithinBounds)
{
    struct Case {
        const char *name;
        double start;
        bool in;
        int fine;
        double expected;
    };
    const Case cases[] = {
        {"fine step in", 1.0, true, 1, 1.01},      {"coarse step out", 1.0, false, 0, 0.9},
        {"fine step to the top", 19.995, true, 1, 20}, {"coarse step below the bottom", 0.15, false, 0, 0.1},
        {"at the top", 20, true, 0, 20},
    };
    auto image = plainImage();
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight into the status, so each case has its exact start whatever the step
        // before it left.
        setup.cell->GetDisplayStatus().zoomFactor = c.start;
        c.in ? setup.cell->ZoomIn(c.fine) : setup.cell->ZoomOut(c.fine);
        EXPECT_NEAR(setup.cell->GetDisplayStatus().zoomFactor, c.expected, 1e-9);
    }
}

// The edges are the centre minus and plus half the width: 40 - 200 = -160 and 40 + 200 = 240. A
// centre of 0 must not be taken for "not set", and a width of 0 puts both edges on the centre.
TEST(CellViewState, PresetWindowIsCentredOnItsCentre)
{
    ProcessObjectsScope objects;
    struct Case {
        const char *name;
        int width, center;
        float low, high;
    };
    const Case cases[] = {
        {"soft tissue", 400, 40, -160, 240},
        {"centre 0 is a centre", 400, 0, -200, 200},
        {"width 0 is a threshold", 0, 50, 50, 50},
    };
    auto image = plainImage();
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Operation 1 is given no width or centre; it takes them from this shared preset, which
        // must therefore be filled in before the call.
        LastWindowLevelPreset().WindowWidth = c.width;
        LastWindowLevelPreset().WindowCenter = c.center;
        EXPECT_EQ(setup.cell->ApplyImageOperation(1), 1);
        EXPECT_FLOAT_EQ(setup.cell->GetImageGeometry()->WindowLow, c.low);
        EXPECT_FLOAT_EQ(setup.cell->GetImageGeometry()->WindowHigh, c.high);
    }
}

TEST(CellViewState, OperationsThatDoNothingAnswerOne)
{
    // Instances outlive the cells that show them.
    auto colour = makeInstance(4, 4, 3, [](int, int, int) { return 9; });
    auto image = plainImage();
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    const std::vector<uint8_t> before = bufferBytes(*setup.cell);
    // The answer 1 does not mean that something changed, so pixels and zoom are compared as well.
    for (int code : {16, 17, 18, 26, 0, 31, -1}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(setup.cell->ApplyImageOperation(code), 1);
        EXPECT_EQ(bufferBytes(*setup.cell), before);
        EXPECT_EQ(setup.cell->GetDisplayStatus().zoomFactor, 1.0);
    }
    // The grey query: a colour image answers 0.
    EXPECT_EQ(setup.cell->ApplyImageOperation(5), 1);
    ASSERT_EQ(setup.cell->AttachInstance(colour.get()), 1);
    EXPECT_EQ(setup.cell->ApplyImageOperation(5), 0);
    CellSetup empty(QSize(50, 50));
    // With no image attached the grey query still answers 1, so that answer alone does not prove
    // there is an image; operation 15 answers 0 here.
    EXPECT_EQ(empty.cell->ApplyImageOperation(5), 1);
    EXPECT_EQ(empty.cell->ApplyImageOperation(15), 0);
}

// The angle has to arrive in two places, the follower's instance and its cell's own geometry. Each
// cell has its own image, so 30 degrees can reach the second one only through
// `ApplyViewChangeFrom`.
TEST(CellViewState, LinkedRotationTakesTheSourceAngle)
{
    auto turned = plainImage();
    auto follower = plainImage();
    CellSetup a(QSize(108, 108));
    CellSetup b(QSize(108, 108));
    ASSERT_EQ(a.cell->AttachInstance(turned.get()), 1);
    ASSERT_EQ(b.cell->AttachInstance(follower.get()), 1);
    // Turned through the instance, not the cell: the attached cell has to pick up the new angle by
    // itself.
    ASSERT_EQ(turned->SetRotationAngle(30.0f), 1);
    EXPECT_FLOAT_EQ(a.cell->GetImageGeometry()->RotationAngle, 30.0f);
    EXPECT_EQ(b.cell->ApplyViewChangeFrom(12, a.cell), 1);
    EXPECT_FLOAT_EQ(follower->GetPixelData()->Info.RotationAngle, 30.0f);
    EXPECT_FLOAT_EQ(b.cell->GetImageGeometry()->RotationAngle, 30.0f);
}

// The cell's value is assigned to the frames, not toggled in them: the last frame already stands
// at 1, and a toggle would put it back to 0.
TEST(CellViewState, InvertReachesEveryFrameWithTheCellsValue)
{
    // A three-frame image whose last frame was inverted on its own before.
    auto first = plainImage(100);
    // `release()` hands the new frame over to the first image. The frame list holds the added
    // frames only, so `GetFrame(1)` is the last of the three images.
    first->AddFrame(plainImage(100).release());
    first->AddFrame(plainImage(100).release());
    first->GetFrame(1)->GetPixelData()->Info.Invert = 1;
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(first.get()), 1);
    ASSERT_EQ(setup.cell->GetDisplayImage().pixelIndex(1, 1), 100);

    // The instance and the cell each hold a copy of the descriptor, so the flag is set in both
    // before the cell is told.
    first->GetPixelData()->Info.Invert = 1;
    _IMAGE_PIXEL_INFO_ g = *setup.cell->GetImageGeometry();
    g.Invert = 1;
    EXPECT_EQ(setup.cell->SetInvert(g), 1);
    // Inverted 8-bit grey: 255 - 100 = 155.
    EXPECT_EQ(setup.cell->GetDisplayImage().pixelIndex(1, 1), 155);
    for (CInstance *frame : first->GetFrameList()) {
        SCOPED_TRACE(frame == first->GetFrame(0) ? "frame 1" : "frame 2");
        EXPECT_EQ(frame->GetPixelData()->Info.Invert, 1);
        EXPECT_EQ(frame->GetImageView(), setup.cell);
    }
}

// Deletion reaches the frame inside the call, while completion and resizing wait for the event
// loop. Hence 9, sent last, is recorded first, and 7 and 8 follow in the order they were sent.
TEST(CellNotifications, AnnotationsTravelByIdAndDeletionIsAtOnce)
{
    auto image = plainImage();
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    EXPECT_EQ(setup.cell->OnAnnotationCompleted(7), 1);
    EXPECT_EQ(setup.cell->OnAnnotationResized(8), 1);
    EXPECT_EQ(setup.cell->OnAnnotationDeleted(9), 1);
    EXPECT_EQ(setup.frame.calls, std::vector<QString>{"deleted 9"});
    QCoreApplication::processEvents();
    EXPECT_EQ(setup.frame.calls, (std::vector<QString>{"deleted 9", "completed 7", "resized 8"}));

    // A cell destroyed before the queue runs takes its notifications with it.
    setup.frame.calls.clear();
    setup.cell->OnAnnotationCompleted(10);
    delete setup.cell;
    QCoreApplication::processEvents();
    EXPECT_TRUE(setup.frame.calls.empty());

    // A cell without a frame above it has nobody to tell.
    CUIInstanceBase lonely;
    EXPECT_EQ(lonely.OnAnnotationCompleted(1), 0);
    EXPECT_EQ(lonely.OnAnnotationDeleted(1), 0);
    EXPECT_EQ(lonely.RequestContextMenu(), 0);
}

TEST(CellNotifications, NoContextMenuWhileTheImageIsStillLoading)
{
    auto image = plainImage();
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    EXPECT_EQ(setup.cell->RequestContextMenu(), 1);
    EXPECT_EQ(setup.cell->RequestNavigation(1), 1);
    // Deferred and not loaded together mark an image still on its way. The refused request must
    // not reach the frame either, so the record below holds a single menu entry.
    image->GetPixelData()->Deferred = 1;
    image->GetPixelData()->Loaded = 0;
    EXPECT_EQ(setup.cell->RequestContextMenu(), 0);
    EXPECT_EQ(setup.frame.calls, (std::vector<QString>{"menu ff000001", "navigate 1"}));
}

TEST(CellLayout, EmptyAreaAndInitialFit)
{
    auto image = plainImage();
    CellSetup setup(QSize(8, 8)); // border and margin leave nothing
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    EXPECT_TRUE(setup.cell->GetDisplayStatus().imageArea.isEmpty());
    EXPECT_FLOAT_EQ(setup.cell->GetDisplayStatus().textScale, 1.0f);

    CellSetup invalid(QSize(100, 100));
    const platform::Rect before = invalid.cell->GetDisplayStatus().imageArea;
    // A default descriptor is refused with -10 before the layout is touched, so the image area
    // stays as it was.
    EXPECT_EQ(invalid.cell->LayoutCell(_IMAGE_PIXEL_INFO_()), -10);
    EXPECT_EQ(invalid.cell->GetDisplayStatus().imageArea, before);

    // Fit rule 1 brings a zoomed cell back to fitted once; later zooms stay.
    CellSetup fitted(QSize(108, 108));
    // The rule is set on the frame, and before the attach. The attach does not use up the one fit:
    // the first `RecalcLayout` after it still brings 3.0 back to 1.0, the second leaves 3.0 alone.
    fitted.frame.fitRule = 1;
    ASSERT_EQ(fitted.cell->AttachInstance(image.get()), 1);
    fitted.cell->GetDisplayStatus().zoomFactor = 3.0;
    fitted.cell->RecalcLayout();
    EXPECT_EQ(fitted.cell->GetDisplayStatus().zoomFactor, 1.0);
    fitted.cell->GetDisplayStatus().zoomFactor = 3.0;
    fitted.cell->RecalcLayout();
    EXPECT_EQ(fitted.cell->GetDisplayStatus().zoomFactor, 3.0);
}

namespace {

// Gives the same answer to each question until `answer` is changed, and keeps the texts in the
// order asked, so a test can also prove that nothing was asked.
class ScriptedBox : public CellMessageBox
{
public:
    bool answer = false;
    std::vector<QString> asked;
    bool AskYesNo(QWidget *, const QString &text) override
    {
        asked.push_back(text);
        return answer;
    }
};

} // namespace

// With a suspended tool, operation 28 asks first: yes deletes that tool and leaves the selection,
// no deletes the selection. Operation 29 removes the suspended tool and then everything else,
// without asking.
TEST(CellOperations, ImageAndAnnotationCommands)
{
    FakeAnnotationsScope annotations;
    ScriptedBox box;
    struct Case {
        const char *name;
        int code;
        bool faded;
        // The answer given if the cell asks; it has no effect in the cases where `asked` is false.
        bool yes;
        std::vector<QString> calls;
        bool asked;
    };
    const Case cases[] = {
        {"delete selected", 28, false, false, {"delete selected"}, false},
        {"delete selected with a suspended tool, yes", 28, true, true, {"delete faded"}, true},
        {"delete selected with a suspended tool, no", 28, true, false, {"delete selected"}, true},
        {"delete all", 29, false, false, {"delete faded", "delete all"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto image = plainImage();
        CellSetup setup(QSize(108, 108));
        setup.cell->SetMessageBox(&box);
        ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
        FakeAnnotations *fake = fakeOf(image.get());
        fake->faded = c.faded;
        box.answer = c.yes;
        // The box is shared by the cases, unlike image and cell, so questions from the case before
        // have to go.
        box.asked.clear();
        EXPECT_EQ(setup.cell->ApplyImageOperation(c.code), 1);
        EXPECT_EQ(fake->calls, c.calls);
        EXPECT_EQ(box.asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(box.asked.front(), "Do you want to delete suspended tool?");
        }
    }

    // Without a box of its own the cell asks the program's message boxes.
    {
        platform::ScriptedMessageBoxService boxes;
        boxes.answers = {platform::IDYES};
        auto image = plainImage();
        CellSetup setup(QSize(108, 108));
        ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
        FakeAnnotations *fake = fakeOf(image.get());
        fake->faded = true;
        EXPECT_EQ(setup.cell->ApplyImageOperation(28), 1);
        EXPECT_EQ(fake->calls, std::vector<QString>{"delete faded"});
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls.front().type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    }

    // Lock toggles; turns and invert go through the instance and come back to the cell.
    auto image = makeInstance(8, 4, 1, [](int x, int, int) { return x * 10; });
    CellSetup setup(QSize(108, 108));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    FakeAnnotations *fake = fakeOf(image.get());
    setup.cell->ApplyImageOperation(27);
    EXPECT_TRUE(fake->locked);
    setup.cell->ApplyImageOperation(27);
    EXPECT_FALSE(fake->locked);
    setup.cell->ApplyImageOperation(20);
    EXPECT_EQ(setup.cell->GetImageGeometry()->Width, 4);
    EXPECT_EQ(setup.cell->GetImageGeometry()->Height, 8);
    // Undoes the turn made by 20; with the image upright again, the mirrored column 0 shows x = 7,
    // which is 70.
    setup.cell->ApplyImageOperation(19);
    setup.cell->ApplyImageOperation(21); // mirrored: column 0 shows the last column
    EXPECT_EQ(setup.cell->GetDisplayImage().pixelIndex(0, 0), 70);
    setup.cell->ApplyImageOperation(4);
    EXPECT_EQ(setup.cell->GetDisplayImage().pixelIndex(0, 0), 255 - 70);
    setup.cell->ApplyImageOperation(25);
    EXPECT_DOUBLE_EQ(setup.cell->GetDisplayStatus().zoomFactor, 2.0);
    setup.cell->ApplyImageOperation(14);
    EXPECT_DOUBLE_EQ(setup.cell->GetDisplayStatus().zoomFactor, 1.0);
    // Takes back both the mirroring and the inversion: the first column's own value is 0, whereas
    // 70 would mean still mirrored and 255 still inverted.
    setup.cell->ApplyImageOperation(2);
    EXPECT_EQ(setup.cell->GetDisplayImage().pixelIndex(0, 0), 0);
}
