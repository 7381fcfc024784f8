// GoogleTest
#include <gtest/gtest.h>
// Local
#include "model/instance.h"
#include "model/study.h"
#include "platform/recording_graphics.h"
#include "view/cell/geometry_math.h"
#include "view/layout/ui_instance_viewer.h"
#include "view/layout/ui_series_base.h"
#include "viewer_test_support.h"

using namespace viewertest;

namespace {

// The viewer cell of the screen's only image.
CUIInstanceViewer *onlyCell(const ViewerScreens &s)
{
    // A missing study and a study without series windows give null, and the cast gives null for a
    // cell of another class, so callers assert the result before they use it.
    CUIStudyBase *study = s.manager()->GetStudyAt(0);
    if (!study || study->GetSeriesCells().empty())
        return nullptr;
    return qobject_cast<CUIInstanceViewer *>(study->GetSeriesCells()[0]->GetCellAt(0));
}

// Asks through a fresh state, so no text of an earlier query can show up. A query can change the
// cell: while frames load, each one moves the dots of the frame counter on, so the number of calls
// matters there.
QString commandText(CUIInstanceViewer *cell, int id)
{
    platform::CommandState state;
    cell->updateCommand(id, state);
    return state.text;
}

} // namespace

TEST(InstanceViewer, DefaultsOfTheCineWords)
{
    // The cell stands alone here, without a study or an image, so the values are those of the
    // constructor.
    CUIInstanceViewer cell;
    const CUIInstanceDisplayStatus &s = cell.GetDisplayStatus();
    EXPECT_EQ(s.kindCode, kCellKindViewer);
    EXPECT_EQ(s.frameIndex, -1);
    EXPECT_EQ(s.frameRate, 0);
    // playback[0] is the direction (0 forward, 1 backward, 2 yoyo) and playback[3] the looping, so
    // a new cell plays forward and loops. The arrays are copied into vectors to be compared and
    // printed whole.
    EXPECT_EQ(std::vector<int>(std::begin(s.playback), std::end(s.playback)), (std::vector<int> {0, 1, 0, 1}));
    EXPECT_EQ(std::vector<int>(std::begin(s.playbackMore), std::end(s.playbackMore)), (std::vector<int> {0, 0}));
    EXPECT_EQ(s.thumbnailFlag, 0); // cine not locked
    EXPECT_EQ(s.frameToolbarAllowed, 1);
    EXPECT_EQ(s.magnifierFactor, 4.0);
    EXPECT_EQ(s.crossLine, _CROSS_LINE_DATA_());
}

TEST(InstanceViewer, CineStepsThroughThreeFrames)
{
    QTemporaryDir dir;
    ViewerScreens s;
    ASSERT_EQ(s.open(writeFrames(dir, 3)), 1);
    CUIInstanceViewer *cell = onlyCell(s);
    ASSERT_TRUE(cell);
    // Three frames give a list of two: the image itself is the first frame and has index -1, and
    // the list holds the second and third as 0 and 1.
    ASSERT_EQ(cell->GetInstance()->GetFrameListCount(), 2);
    CUIInstanceDisplayStatus &st = cell->GetDisplayStatus();

    struct Row {
        const char *name;
        int direction;
        std::vector<int> frames; // shown at the start, then after each tick
    };
    // The yoyo climbs from -1 to 1, shows 1 a second time and comes down again, while -1 at the
    // bottom is shown once before it turns. Forward goes from 1 to -1, backward from -1 to 1.
    const Row rows[] = {
        {"yoyo shows each end twice at the top", 2, {-1, 0, 1, 1, 0, -1, 0, 1, 1}},
        {"forward wraps to the image", 0, {-1, 0, 1, -1}},
        {"backward wraps to the last frame", 1, {-1, 1, 0, -1, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one cell, so each one first stops the cine of the row before and goes
        // back to the image.
        cell->StopFrames();
        ASSERT_TRUE(cell->ShowFrame(-1));
        st.playback[0] = row.direction;
        // Back to its default, so that a row does not depend on what the row before left there.
        st.playback[1] = 1;
        cell->PlayFrames();
        ASSERT_TRUE(cell->IsCineArmed());
        std::vector<int> shown {st.frameIndex};
        // The ticks are called by hand instead of waiting for the clock. The first entry is the
        // frame before any tick, so the nine entries of the yoyo row mean eight ticks.
        for (size_t i = 1; i < row.frames.size(); ++i) {
            cell->OnCineTick();
            shown.push_back(st.frameIndex);
            // The clock is armed again after each drawn frame, and the cell shows that frame.
            EXPECT_TRUE(cell->IsCineArmed());
            // Index -1 has no entry in the frame list; the instance itself is what the cell must
            // show then.
            CInstance *expected
                = st.frameIndex < 0 ? cell->GetInstance() : cell->GetInstance()->GetFrame(st.frameIndex);
            EXPECT_EQ(cell->GetDisplayedInstance(), expected);
        }
        EXPECT_EQ(shown, row.frames);
    }

    // One pass without looping starts at the image and stops when it comes back to it.
    cell->StopFrames();
    // Starting from frame 1 shows that PlayFrames itself goes back to the image when looping is
    // off; from -1 the check after it would prove nothing.
    ASSERT_TRUE(cell->ShowFrame(1));
    st.playback[0] = 0;
    st.playback[3] = 0;
    cell->PlayFrames();
    EXPECT_EQ(st.frameIndex, -1);
    // The third tick brings the image back and ends the pass: it is still drawn, but the clock is
    // not armed again.
    for (int expected : {0, 1, -1}) {
        cell->OnCineTick();
        EXPECT_EQ(st.frameIndex, expected);
    }
    EXPECT_FALSE(st.isPlaying());
    EXPECT_FALSE(cell->IsCineArmed());

    // Rates are 1..99 frames a second; the period is 1000 / rate, truncated.
    struct Rate {
        int asked, rate, period;
    };
    // The limits apply before the division: 0 becomes 1 and gives 1000 ms, 150 becomes 99 and
    // gives 10 (1000 / 99 = 10.1). A rate of 3 gives 333.
    for (const Rate r : {Rate {0, 1, 1000}, Rate {150, 99, 10}, Rate {3, 3, 333}, Rate {10, 10, 100}}) {
        cell->SetFrameRate(r.asked);
        EXPECT_EQ(st.frameRate, r.rate) << r.asked;
        EXPECT_EQ(cell->CinePeriod(), r.period) << r.asked;
    }
}

TEST(InstanceViewer, FrameCounterLoadingWatchAndCommands)
{
    QTemporaryDir dir;
    ViewerScreens s;
    ASSERT_EQ(s.open(writeFrames(dir, 10)), 1);
    CUIInstanceViewer *cell = onlyCell(s);
    ASSERT_TRUE(cell);
    CUIInstanceDisplayStatus &st = cell->GetDisplayStatus();
    // The screen's view options ("DefaultFPS" 10, "AutomaticPlay" on) reached the cell.
    EXPECT_EQ(st.frameRate, 10);
    EXPECT_EQ(commandText(cell, kCineRate), QStringLiteral("10 fps"));

    // A multi-frame image starts the loading watch; once every frame is there it ends and,
    // with "AutomaticPlay", the cine starts.
    ASSERT_TRUE(cell->IsLoadingWatchRunning());
    // Called directly in place of the timer. The frames are already there, so a single call is
    // enough to end the watch.
    cell->OnLoadingWatch();
    EXPECT_FALSE(cell->IsLoadingWatchRunning());
    EXPECT_TRUE(st.isPlaying());
    // The cine has to stand still for the counter checks below, which rely on a fixed frame.
    EXPECT_TRUE(cell->onCommand(kCineStop));
    EXPECT_FALSE(st.isPlaying());

    ASSERT_TRUE(cell->ShowFrame(3));
    // The counter starts at 1 with the image, which has index -1, so index 3 reads as 3 + 2 = 5.
    EXPECT_EQ(commandText(cell, kCineFrameCounter), QStringLiteral("5/10 frame"));
    // Only the completeness mark changes. The cell still shows index 3, and the star in front is
    // the whole difference.
    cell->GetInstance()->SetFramesComplete(0);
    EXPECT_EQ(commandText(cell, kCineFrameCounter), QStringLiteral("*5/10 frame"));
    // While frames load: loaded count + 1 of all, and 0 to 4 dots in turn.
    st.playbackMore[0] = 1;
    // The image is not part of the frame list, hence the 1 added to the loaded count. The number
    // is asked from the instance, so the test does not fix how many frames are loaded.
    const QString loading = QStringLiteral("%1 of 10 loading").arg(cell->GetInstance()->CountLoadedFrames() + 1);
    // Six queries for five states: the last one checks that the dots start over at none after
    // four.
    for (const QString dots : {"", " .", " . .", " . . .", " . . . .", ""})
        EXPECT_EQ(commandText(cell, kCineFrameCounter), loading + dots);
    st.playbackMore[0] = 0;

    platform::CommandState play;
    cell->updateCommand(kCinePlay, play);
    EXPECT_FALSE(play.checked);
    EXPECT_TRUE(cell->onCommand(kCinePlay));
    cell->updateCommand(kCinePlay, play);
    EXPECT_TRUE(play.checked);
    // No tick has run since ShowFrame(3), and with looping on, playing does not go back to the
    // image, so the step leads from 3 to 4.
    EXPECT_TRUE(cell->onCommand(kCineNext)); // a step stops the cine
    EXPECT_FALSE(st.isPlaying());
    EXPECT_EQ(st.frameIndex, 4);
    EXPECT_TRUE(cell->onCommand(kCineYoyo));
    platform::CommandState yoyo;
    cell->updateCommand(kCineYoyo, yoyo);
    EXPECT_TRUE(yoyo.checked);
    EXPECT_EQ(commandText(cell, kCineDirection), QStringLiteral("Yoyo"));
    // An id the cell does not know is reported as not handled.
    EXPECT_FALSE(cell->onCommand(12345));
}

TEST(InstanceViewer, DoubleClickTogglesTheGridOrOpensTheObject)
{
    {
        ViewerScreens s;
        for (int i = 0; i < 2; ++i) {
            _INSTANCE_ATTRIBUTE_INFO_ record
                = generatedStudy(QStringLiteral("1.2.826.0.1.3680043.10.999.24.6"), "CT",
                                 QStringLiteral("1.2.826.0.1.3680043.10.999.24.6.1.%1").arg(i));
            ASSERT_EQ(s.add(record), 1);
        }
        CUIStudyBase *study = s.manager()->GetStudyAt(0);
        ASSERT_TRUE(study->SetSeriesLayout(1, 2));
        auto *cell = qobject_cast<CUIInstanceViewer *>(study->GetSeriesCells()[0]->GetCellAt(0));
        ASSERT_TRUE(cell);
        // A reference into the study's status, so each check below reads the grid as the last
        // double click left it.
        const _STUDY_VIEW_MODE_COMMON_LAYOUT_ &grid = study->GetDisplayStatus().m_imageLayout;

        // Option 0: the study shows the one cell, and a second double click the grid again.
        cell->OnViewerDoubleClick(0, QPoint(5, 5));
        EXPECT_EQ(std::make_pair(int(grid.m_nRows), int(grid.m_nColumns)), std::make_pair(1, 1));
        cell->OnViewerDoubleClick(0, QPoint(5, 5));
        EXPECT_EQ(std::make_pair(int(grid.m_nRows), int(grid.m_nColumns)), std::make_pair(1, 2));
        // Options 1..4 belong to the manager's enlarged view: the grid stays.
        s.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 2;
        // The option counts at the moment of the click, as it was changed after the cell was made.
        // Under option 0 this third double click would have turned the grid to 1 x 1 again.
        cell->OnViewerDoubleClick(0, QPoint(5, 5));
        EXPECT_EQ(std::make_pair(int(grid.m_nRows), int(grid.m_nColumns)), std::make_pair(1, 2));
        EXPECT_TRUE(s.frame().events.isEmpty());
    }

    // A structured report opens through the frame, whatever the option.
    if (!testdata::pydicomDir().isEmpty()) {
        // Needs a sample file, so this half is left out without the sample folder; the grid checks
        // above run on generated images.
        ViewerScreens report;
        ASSERT_EQ(report.open(testdata::pydicomFile("reportsi.dcm")), 1);
        CUIInstanceViewer *object = onlyCell(report);
        ASSERT_TRUE(object);
        object->OnViewerDoubleClick(0, QPoint(5, 5));
        EXPECT_EQ(report.frame().events, QStringList({"open object"}));
    }
}

TEST(InstanceViewer, LabelTextIsBoldCentredAndScaledToTheImageArea)
{
    CUIInstanceViewer cell;
    CUIInstanceDisplayStatus &st = cell.GetDisplayStatus();
    st.imageArea = platform::Rect(10, 10, 210, 110); // 200 x 100, 196 x 96 inside
    platform::RecordingGraphics g;
    cell.DrawLabelText(g, QStringLiteral("RU Incisor"));
    const std::vector<platform::Primitive> texts = g.ofKind(platform::Primitive::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("RU Incisor"));
    EXPECT_TRUE(texts[0].font.bold);
    // The inner height sets the size: 0.15 x 96 = 14.4 pixels, where the width of 196 would give
    // 29.4.
    EXPECT_FLOAT_EQ(texts[0].font.pixelSize(), 0.15f * 96);
    EXPECT_EQ(texts[0].format.alignment, platform::StringAlignment::Center);
    // The text stays inside the 2 pixel margin of the image area: 10 + 2 = 12 at the top and 210 -
    // 2 = 208 at the right.
    EXPECT_GE(texts[0].rect.top(), 12);
    EXPECT_LE(texts[0].rect.right(), 208);

    st.kindCode = kCellKindThumbnail; // only viewer cells draw it
    // The recorder keeps what was drawn before, so without this the first label would still be
    // counted.
    g.clear();
    cell.DrawLabelText(g, QStringLiteral("RU Incisor"));
    EXPECT_TRUE(g.primitives().empty());
}

TEST(InstanceViewer, CalibrationNoteToolsAndQuadTranslation)
{
    const int measuring[] = {14, 23, 24, 32, 33, 44, 50, 56, 61, 62, 64, 65, 68, 70, 76, 84, 86, 88, 90, 92};
    // Many of these are direct neighbours of measuring modes, such as 13 and 15 around 14 or 85
    // between 84 and 86, so a test by range instead of by single values would fail here.
    const int others[] = {0, 1, 9, 13, 15, 22, 25, 34, 43, 57, 60, 63, 66, 69, 71, 85, 89, 93, 104, 105};
    for (int mode : measuring)
        EXPECT_TRUE(IsCalibrationNoteTool(mode)) << mode;
    for (int mode : others)
        EXPECT_FALSE(IsCalibrationNoteTool(mode)) << mode;

    CGeometryMathQuad3D quad;
    quad.corners[2] = CGeometryMathPoint3D(1, 2, 3);
    // The offset is subtracted from each corner: (1, 2, 3) less (1, 1, -1) is (0, 1, 4). Corner 0
    // was not set and starts at the origin, which gives (-1, -1, 1).
    TranslateQuad3D(quad, 1, 1, -1);
    EXPECT_TRUE(quad.corners[2].Equals(CGeometryMathPoint3D(0, 1, 4)));
    EXPECT_TRUE(quad.corners[0].Equals(CGeometryMathPoint3D(-1, -1, 1)));
}

TEST(InstanceViewer, CellsOfALinkedSeriesGetAFrameInTheSeriesView)
{
    ViewerScreens s;
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.826.0.1.3680043.10.999.24.5"))), 1);
    CUIStudyBase *study = s.manager()->GetStudyAt(0);
    auto *cell = qobject_cast<CUIInstanceViewer *>(study->GetSeriesCells()[0]->GetCellAt(0));
    ASSERT_TRUE(cell);
    CUIStudyDisplayStatus &st = study->GetDisplayStatus();
    CUIInstanceDisplayStatus &cs = cell->GetDisplayStatus();
    cs.contentRect = platform::Rect(0, 0, 100, 80);
    // Draws into a fresh recorder and returns the pen colours of the lines in drawing order. The
    // outline of a selected cell is drawn with such lines too, which is why the selected row
    // expects black after the bright frame.
    const auto linkedFrames = [&] {
        platform::RecordingGraphics g;
        cell->DrawCellFrame(g);
        std::vector<QColor> colours;
        for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::GdiLines))
            colours.push_back(p.pen->color);
        return colours;
    };
    struct Row {
        const char *name;
        int mode, linked, tool, selected;
        std::vector<QColor> frames;
    };
    const QColor dim(64, 64, 0), bright(255, 255, 0);
    // The first row is the base case, and each later row changes one of its four values, so a
    // failing row points to the condition that broke.
    const Row rows[] = {
        {"a linked series in the series view", 10, 1, 0, 0, {dim}},
        {"its selected cell is bright (then outlined as selected)", 10, 1, 0, 1, {bright, Qt::black}},
        {"a series that is not linked", 10, 0, 0, 0, {}},
        {"a tool is selected", 10, 1, 8, 0, {}},
        {"the image view", 0, 1, 0, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        st.m_nViewMode = row.mode;
        // One flag for each series window; this study has a single series.
        st.m_seriesLayout.m_pLinked = {row.linked};
        cs.interactionMode = row.tool;
        cs.selected = row.selected;
        // Held at 0 in every row, so the differences come from the columns of the table alone.
        cs.active = 0;
        EXPECT_EQ(linkedFrames(), row.frames);
    }
}
