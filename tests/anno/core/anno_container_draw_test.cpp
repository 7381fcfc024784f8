// std
#include <algorithm>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_type_registry.h"
#include "anno_test_classes.h"
#include "platform/recording_graphics.h"
#include "view/cell/cell_test_support.h"
// GoogleTest
#include <gtest/gtest.h>

using annotest::TestAnno;

namespace {

std::vector<QString> g_log;

// Writes which of its drawing operations the container chose, with their arguments; the
// anchor colour in force is noted when it is the faded copies' one.
class Logged : public TestAnno {
public:
    Logged(QString name, int type = CAnno::AnnoLine)
        : TestAnno(type)
        , name(std::move(name))
    {
        CopyPoints({QPoint(100, 100), QPoint(150, 100)});
    }
    bool OnDraw(platform::Graphics &, const platform::Rect &, const platform::Rect &) override
    {
        g_log.push_back(name + (GetAnchorColor() == 0x00D68F03 ? " draw faded-colour" : " draw"));
        return true;
    }
    bool DrawAnchors(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i) const override
    {
        g_log.push_back(name + " anchors");
        return TestAnno::DrawAnchors(g, d, i);
    }
    bool DrawTrackingPoint(platform::Graphics &, int x, int y, const platform::Rect &, const platform::Rect &) override
    {
        g_log.push_back(QStringLiteral("%1 point %2,%3").arg(name).arg(x).arg(y));
        return true;
    }
    bool DrawTrackingMove(platform::Graphics &, int x, int y, const platform::Rect &, const platform::Rect &) override
    {
        g_log.push_back(QStringLiteral("%1 move %2,%3").arg(name).arg(x).arg(y));
        return true;
    }
    QString name;
};

// The middle angle (405, a multi-step type) stands for a measurement that leaves a faded
// copy; its clone keeps the name.
void registerLogged()
{
    const CAnnoTypeRegistry::Constructor create = [] { return std::make_unique<Logged>(QStringLiteral("?"), 405); };
    CAnnoTypeRegistry::Register(CAnno::AnnoMiddleAngle, AnnoListKind::Annotation, create,
                                [](const CAnno &from) -> std::unique_ptr<CAnno> {
                                    auto copy = std::make_unique<Logged>(static_cast<const Logged &>(from).name, 405);
                                    copy->CopyFrom(from);
                                    return copy;
                                });
}

const platform::Rect kDisplay(0, 0, 200, 200), kImage(0, 0, 200, 200);

std::vector<QString> drawn(CAnnoContainer &c)
{
    g_log.clear();
    platform::RecordingGraphics g;
    c.Draw(g, kDisplay, kImage);
    return g_log;
}

using Log = std::vector<QString>;

} // namespace

TEST(AnnoContainerDraw, ShuttersAnnotationsThenTheNewOneAndNothingOfAToolLeft)
{
    registerLogged();
    CAnnoContainer c;
    c.AddShutter(std::make_unique<Logged>("S", CAnno::AnnoShutterRect));
    c.AddAnnotation(std::make_unique<Logged>("A"));
    CAnno *b = c.AddAnnotation(std::make_unique<Logged>("B"));
    // An unfinished middle angle is left: it goes with its tool, and nothing of it is drawn.
    c.SetTool(32);
    auto unfinished = std::make_unique<Logged>("F", CAnno::AnnoMiddleAngle);
    unfinished->SetAnchorColor(0x123456);
    c.BeginCurrent(std::move(unfinished));
    c.SetTool(4);
    ASSERT_FALSE(c.HasFadedCopies());
    b->SetSelected(true);
    c.BeginCurrent(std::make_unique<Logged>("C", CAnno::AnnoRect))->SetState(CAnno::StateCollecting);
    c.SetTrackingState({false, 4, QPoint(7, 8), QPoint()});

    EXPECT_EQ(drawn(c),
              (Log {"S draw", "S anchors", "A draw", "A anchors", "B draw", "B anchors", "C point 7,8"}));
    EXPECT_EQ(c.GetCurrentTool(), 4);
    EXPECT_EQ(c.GetViewData().DisplayRect, kDisplay);

    // Button down with a pointer state: the object under the pointer is one of the lists,
    // which already drew it.
    c.ForgetCurrent();
    c.SetTrackingState({true, 0, QPoint(7, 8), QPoint()});
    EXPECT_EQ(drawn(c), (Log {"S draw", "S anchors", "A draw", "A anchors", "B draw"}));
}

TEST(AnnoContainerDraw, MovedSelectionIsDisplacedAndHasNoHandles)
{
    CAnnoContainer c;
    c.AddAnnotation(std::make_unique<Logged>("A"));
    c.AddAnnotation(std::make_unique<Logged>("B"))->SetSelected(true);
    c.SetTrackingState({true, 1, QPoint(40, 50), QPoint(5, -3), true});
    EXPECT_EQ(drawn(c), (Log {"A draw", "A anchors", "B move 5,-3"}));
    // A rubber band (pointer state 0) draws the selection without handles too.
    c.SetTrackingState({true, 0, QPoint(40, 50), QPoint()});
    EXPECT_EQ(drawn(c), (Log {"A draw", "A anchors", "B draw"}));

    // Edit mode: the selection follows the mouse with the button up.
    c.SetTrackingState({false, 0, QPoint(), QPoint()});
    c.SetEditMode(1, QPoint(3, 4));
    EXPECT_EQ(c.GetCurrentTool(), 1);
    EXPECT_EQ(c.GetAnnotation(1)->GetState(), int(CAnno::StateWhole));
    EXPECT_EQ(c.GetAnnotation(0)->GetState(), int(CAnno::StateIdle));
    EXPECT_EQ(drawn(c), (Log {"A draw", "A anchors", "B move 0,0"}));
    c.SetEditMode(0, QPoint());
    EXPECT_EQ(c.GetAnnotation(1)->GetState(), int(CAnno::StateIdle));
    EXPECT_EQ(drawn(c), (Log {"A draw", "A anchors", "B draw", "B anchors"}));
}

namespace {

// A Logged line whose hit test takes the handles as the families' do (their discs).
class Handled : public Logged {
public:
    using Logged::Logged;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override
    {
        const int i = HitHandleIndex(screen, display, image, GetPointCount());
        return i >= 0 ? SetHitResult(i, StateHandle) : SetHitResult(-1, StateIdle);
    }
};

CellAnnotationHost::Mouse mouseAt(QPoint p)
{
    CellAnnotationHost::Mouse m;
    m.point = p;
    m.imageArea = kDisplay;
    m.imageRect = kImage;
    return m;
}

} // namespace

// The handle at (100, 100) has a disc of radius 12. Pressed near its rim, it stays while the
// pointer keeps within the stray-click span of the press (6 px on both axes), even where that
// leaves the disc; past the span it follows the pointer, also back over the disc, until the
// release. A press released in place draws no handle moved, in the paints or at the release.
TEST(AnnoContainerDraw, PressedHandleMovesOnceThePointerLeavesTheClickSpan)
{
    CAnnoContainer c;
    c.AddAnnotation(std::make_unique<Handled>("A"));
    const QPoint press(111, 100);
    c.OnMouseMove(mouseAt(press));
    ASSERT_EQ(c.GetCurrentTool(), 2); // the handle is under the pointer
    c.OnLButtonDown(mouseAt(press));
    struct Step {
        const char *name;
        QPoint pointer;
        Log expected;
    } steps[] = {
        {"pressed", press, {"A draw"}},
        {"out of the disc, within the span", {117, 106}, {"A draw"}},
        {"past the span", {118, 100}, {"A point 118,100"}},
        {"back within: still dragged", {112, 100}, {"A point 112,100"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        c.OnMouseMove(mouseAt(step.pointer));
        EXPECT_EQ(drawn(c), step.expected);
    }
    c.OnLButtonUp(mouseAt({112, 100}));
    EXPECT_EQ(drawn(c), (Log {"A draw", "A anchors"}));

    // A new press: a click, released where it went down and within the span of it.
    for (const QPoint release : {QPoint(110, 100), QPoint(116, 94)}) {
        c.OnMouseMove(mouseAt({110, 100}));
        c.OnLButtonDown(mouseAt({110, 100}));
        EXPECT_EQ(drawn(c), (Log {"A draw"}));
        g_log.clear();
        c.OnLButtonUp(mouseAt(release));
        EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(), [](const QString &e) { return e.contains("point"); }), 0)
            << g_log.back().toStdString();
        EXPECT_EQ(drawn(c), (Log {"A draw", "A anchors"}));
    }
}

TEST(AnnoContainerDraw, LockedContainerPaintsAndStoresNothing)
{
    CAnnoContainer c;
    c.AddAnnotation(std::make_unique<Logged>("A"));
    c.SetLocked(true);
    EXPECT_TRUE(drawn(c).empty());
    EXPECT_EQ(c.GetViewData().DisplayRect, platform::Rect());
    c.SetLocked(false);
    EXPECT_EQ(drawn(c), (Log {"A draw", "A anchors"}));
    platform::RecordingGraphics g;
    c.DrawAnnotation(g, kDisplay, kImage, nullptr); // a null entry is passed over
}

namespace {

// Draws a line while collecting points, and asks, when it draws, whether (50, 0) lies on a
// segment recorded so far.
class Recorder : public TestAnno {
public:
    Recorder()
        : TestAnno(CAnno::AnnoLine)
    {
        SetState(StateCollecting);
    }
    bool OnDraw(platform::Graphics &g, const platform::Rect &, const platform::Rect &) override
    {
        g_log.push_back(HitTestRecordedSegments(50, 0) ? QStringLiteral("sees") : QStringLiteral("blind"));
        DrawLineF(g, QPointF(0, 0), QPointF(100, 0), 0xFFFFFF, 255, 1, 0);
        return true;
    }
};

} // namespace

TEST(AnnoContainerDraw, RecordedSegmentsBelongToOneDrawingPass)
{
    CAnnoContainer first, second;
    first.AddAnnotation(std::make_unique<Recorder>());
    first.AddAnnotation(std::make_unique<Recorder>());
    second.AddAnnotation(std::make_unique<Recorder>());
    // In one pass the second annotation sees what the first recorded; the next pass, and the
    // other cell's pass, start empty.
    EXPECT_EQ(drawn(first), (Log {"blind", "sees"}));
    EXPECT_EQ(drawn(second), (Log {"blind"}));
    EXPECT_EQ(drawn(first), (Log {"blind", "sees"}));
    EXPECT_EQ(first.GetViewData().RecordedPoints, nullptr);
    EXPECT_TRUE(static_cast<Recorder *>(first.GetAnnotation(0))->RecordedPointList().empty());
}

TEST(AnnoContainerDraw, TheCellPaintsItsImagesAnnotations)
{
    std::unique_ptr<CInstance> image = celltest::makeInstance(64, 64, 1, [](int x, int y, int) { return x + y; });
    celltest::CellSetup setup(QSize(300, 200));
    auto *container = dynamic_cast<CAnnoContainer *>(image->GetAnnoContainer());
    ASSERT_NE(container, nullptr);
    container->AddAnnotation(std::make_unique<Logged>("A"));
    setup.cell->AttachInstance(image.get());
    g_log.clear();
    setup.paint();
    EXPECT_EQ(g_log, (Log {"A draw", "A anchors"}));
    EXPECT_EQ(container->GetViewData().DisplayRect, setup.cell->GetDisplayStatus().imageArea);
    EXPECT_EQ(container->GetViewData().ImageRect, setup.cell->GetDisplayStatus().imageRect);
    EXPECT_FALSE(container->GetViewData().DisplayRect.isEmpty());
}
