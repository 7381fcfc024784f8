// The limb tools kept across a restart: one process opens a made image in the main viewer
// window, places every tool by its ribbon command and clicks (no moves between them), and
// quits; a fresh process opening the same file reads the same records and draws the same
// labels. The first process is this binary run again with a filter and the paths in the
// environment.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_result_panel_utils.h"
#include "anno/limb/anno_limb_registration.h"
#include "app/desktop_geometry.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "app/user_param.h"
#include "application/viewer_windows.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "limb_test_image.h"
#include "medium_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "panel_contrast.h"
#include "platform/command_target.h"
#include "platform/recording_graphics.h"
#include "queued_calls.h"
#include "restart_child.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace geo = annogeometry;

namespace {

constexpr char kReviewVariable[] = "ZAVRIX_LIMB_REVIEW_FILE";
constexpr char kImageVariable[] = "ZAVRIX_LIMB_IMAGE_FILE";

void registerMeasurements()
{
    static const bool once = [] {
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
        RegisterLimbAnnotations();
        return true;
    }();
    (void)once;
}

// The viewer's windows on a monitor tall enough for the panels below the image.
constexpr DesktopRect kMonitor {0, 0, 1200, 800};

struct Tool {
    int command;
    std::vector<QPoint> clicks; // image points
};

// Every tool of the family, each on its own part of a 512 x 512 image.
std::vector<Tool> tools()
{
    const auto shifted = [](std::vector<QPoint> points, QPoint by) {
        for (QPoint &p : points)
            p += by;
        return points;
    };
    // Two axes meeting at 45 degrees, a third one at 71.6 from the second, two more of a fan.
    const std::vector<QPoint> axes2 = {{180, 400}, {220, 400}, {180, 250}, {220, 250},
                                       {380, 420}, {420, 380}, {280, 320}, {320, 280}};
    const std::vector<QPoint> axis3 = {{450, 30}, {450, 70}, {350, 80}, {350, 120}};
    std::vector<QPoint> axes3 = axes2;
    axes3.insert(axes3.end(), axis3.begin(), axis3.end());
    std::vector<QPoint> axes5 = axes3;
    axes5.insert(axes5.end(), {{40, 480}, {40, 460}, {100, 470}, {100, 450}});
    axes5.insert(axes5.end(), {{480, 480}, {490, 460}, {400, 490}, {410, 470}});
    const std::vector<QPoint> headShaft = {{180, 300}, {220, 300}, {180, 100}, {220, 100}, {50, 250}, {150, 350}};
    const std::vector<QPoint> articular = {{180, 300}, {220, 300}, {180, 100}, {220, 100}, {100, 120}, {300, 20}};
    const auto half = [](std::vector<QPoint> points) {
        for (QPoint &p : points)
            p /= 2;
        return points;
    };
    const auto axis = [](QPoint m1, QPoint m2) {
        return std::vector<QPoint> {m1 - QPoint(20, 0), m1 + QPoint(20, 0), m2 - QPoint(20, 0), m2 + QPoint(20, 0)};
    };
    std::vector<QPoint> foot;
    for (const auto &part : {axis({300, 800}, {295, 720}), axis({290, 680}, {265, 580}),
                             std::vector<QPoint> {{240, 525}, {255, 560}, {290, 545}}, axis({265, 500}, {300, 300}),
                             std::vector<QPoint> {{280, 280}, {325, 290}}, axis({320, 250}, {310, 150}),
                             std::vector<QPoint> {{330, 200}}, axis({400, 520}, {400, 300}),
                             std::vector<QPoint> {{430, 560}, {480, 300}, {470, 180}, {300, 120}}})
        foot.insert(foot.end(), part.begin(), part.end());
    const std::vector<QPoint> metaphyseal
        = {{90, 120}, {110, 80}, {290, 220}, {310, 180}, {250, 100}, {300, 100}, {300, 120}};
    return {
        {14460, axes2},
        {14463, axes3},
        {14465, axes5},
        {14555, shifted(headShaft, {200, 100})},
        {14570, shifted(axes2, {40, 20})},
        {14572, shifted(axes2, {-40, 20})},
        {14573, shifted(axes2, {40, -20})},
        {14574, shifted(articular, {200, 180})},
        {14575, shifted(articular, {-80, 180})},
        {14584, shifted(metaphyseal, {150, 250})},
        // The hip chain.
        {14540, {{100, 200}, {400, 200}, {480, 240}, {20, 250}}},
        {14557, {{100, 200}, {400, 200}, {250, 100}, {150, 300}, {330, 140}, {400, 240}}},
        {14549, {{100, 300}, {500, 300}, {200, 240}, {400, 250}}},
        {14553, {{100, 200}, {500, 200}, {150, 300}, {200, 350}, {250, 300}, {200, 250}, {400, 230}}},
        {14547,
         {{10, 400}, {250, 400}, {30, 440}, {60, 470}, {90, 440}, {100, 480}, {130, 440}, {160, 470}, {190, 440},
          {180, 480}}},
        // The pelvis analysis and the templates.
        {14545,
         {{100, 300}, {500, 300}, {150, 420}, {220, 360}, {450, 410}, {380, 365}, {300, 250}, {330, 262}, {80, 150},
          {500, 150}, {200, 180}, {420, 175}, {130, 200}, {190, 215}, {480, 210}, {420, 222}, {260, 100}}},
        {14561, {{100, 60}, {190, 60}}},
        {14559, {{300, 60}, {400, 60}}},
        // The foot and lower-limb analyses and the osteotomy plan, at half the size of their
        // examples.
        {14560, half(foot)},
        {14590, half({{275, 900}, {300, 925}, {325, 900}, {372, 905}, {262, 503}, {342, 497}, {264, 487}, {344, 491},
                      {290, 102}, {340, 98}})},
        {14582, half({{275, 900}, {300, 925}, {325, 900}, {250, 500}, {350, 500}, {280, 100}, {330, 100}, {340, 450},
                      {240, 450}})},
    };
}

} // namespace

TEST(AnnoLimbAcrossARestartChild, PlaceByRibbonAndQuit)
{
    RestartChild child(kReviewVariable);
    const QString imageFile = qEnvironmentVariable(kImageVariable);
    if (!child.running() || imageFile.isEmpty())
        GTEST_SKIP() << "run by AnnoLimbAcrossARestart";
    registerMeasurements();
    _USER_PARAM_ &config = child.config();
    QString described;
    {
        testdata::MediumViewer host(&config, kMonitor);
        host.setReviewSaver(child.reviewSaver());
        ASSERT_TRUE(host.open({imageFile}));
        CInstance *instance = host.instanceOf(imageFile);
        auto *cell = dynamic_cast<CUIInstanceBase *>(instance->GetImageView());
        auto *annotations = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
        CSubFrameViewer *frame = host.window()->GetSubFrame(0);
        ASSERT_NE(frame, nullptr);
        int placed = 0;
        for (const Tool &tool : tools()) {
            SCOPED_TRACE(tool.command);
            platform::CommandState state;
            frame->updateCommand(tool.command, state);
            EXPECT_TRUE(state.enabled);
            ASSERT_TRUE(frame->onCommand(tool.command));
            for (const QPoint p : tool.clicks) {
                const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
                const QPoint at = geo::ImageToScreenPoint(p.x(), p.y(), s.imageArea, s.imageRect);
                QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, at);
            }
            ASSERT_TRUE(testdata::runQueuedCalls());
            EXPECT_EQ(annotations->GetAnnotationCount(), ++placed);
        }
        described = host.describe({imageFile});
    }
    // One label per angle: 1 + 2 + 4 axis angles, one for each of the other seven tools, then
    // 2 + 2 + 3 + 3 + 2 for the hip chain, 16 texts of the pelvis analysis, none of the sesamoid
    // template and 5 of the protractor's 17 numbers (the others would meet), the podiatry panel's eight rows, the four labels and the
    // seven rows of the limb deformity analysis's panel and the osteotomy's label. (The clicks
    // land on whole display pixels of a view that is not at zoom 1, so the values are the
    // examples' to within a degree; the cell tests read them exactly.)
    EXPECT_EQ(described.section(QLatin1Char('\n'), 1).split(QLatin1Char('|')).size(), 67) << described.toStdString();
    ASSERT_TRUE(child.leave(described));
}

TEST(AnnoLimbAcrossARestart, AFreshProcessShowsTheSameLabelsAndPoints)
{
    QTemporaryDir folder;
    const QString image = limbtest::MarkerImage(folder.path(), QStringLiteral("limb.dcm"), 512, 512,
                                                QStringLiteral("0.5\\0.5"), {}, {});
    ASSERT_FALSE(image.isEmpty());
    const QString reviewFile = QDir(folder.path()).filePath(QLatin1String(kReviewStudyFileName));
    const std::optional<QString> before
        = RestartChild::run(QStringLiteral("AnnoLimbAcrossARestartChild.*"), reviewFile,
                            {{QLatin1String(kReviewVariable), reviewFile}, {QLatin1String(kImageVariable), image}});
    ASSERT_TRUE(before);
    ASSERT_EQ(before->section(QLatin1Char('\n'), 0, 0).count(QLatin1Char(';')), int(tools().size()));

    const ProcessObjectsScope processObjects;
    registerMeasurements();
    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    testdata::MediumViewer host(&config, kMonitor);
    ASSERT_TRUE(host.open({image}));
    EXPECT_EQ(host.describe({image}), *before);
    if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        host.window()->grab().save(
            QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(QStringLiteral("limb-restart.png")));
}

// The podiatry and limb-deformity panels placed by their ribbon commands on the viewer's cell
// read in the default style (white font and line): every row of each stands out from its halo.
TEST(AnnoLimbPanels, EveryRowReadsOnItsHalo)
{
    QTemporaryDir folder;
    const QString image = limbtest::MarkerImage(folder.path(), QStringLiteral("panels.dcm"), 512, 512,
                                                QStringLiteral("0.5\\0.5"), {}, {});
    ASSERT_FALSE(image.isEmpty());
    const ProcessObjectsScope processObjects;
    registerMeasurements();
    _USER_PARAM_ config;
    testdata::MediumViewer host(&config, kMonitor);
    ASSERT_TRUE(host.open({image}));
    CInstance *instance = host.instanceOf(image);
    auto *cell = dynamic_cast<CUIInstanceBase *>(instance->GetImageView());
    auto *annotations = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
    CSubFrameViewer *frame = host.window()->GetSubFrame(0);
    int placed = 0;
    for (const Tool &tool : tools()) {
        if (tool.command != 14560 && tool.command != 14590)
            continue;
        SCOPED_TRACE(tool.command);
        ASSERT_TRUE(frame->onCommand(tool.command));
        for (const QPoint p : tool.clicks) {
            const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            const QPoint at = geo::ImageToScreenPoint(p.x(), p.y(), s.imageArea, s.imageRect);
            QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, at);
        }
        ASSERT_TRUE(testdata::runQueuedCalls());
        ASSERT_EQ(annotations->GetAnnotationCount(), ++placed);
        // Each panel as it was placed: the next analysis, placed on the same small image, may
        // draw its labels where this one found room.
        cell->Redraw(0);
        const QImage shot = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
            shot.save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR"))
                          .filePath(QStringLiteral("limb-panels-%1.png").arg(placed)));
        auto *panel = dynamic_cast<CAnnoResultPanelUtils *>(annotations->GetAnnotation(placed - 1));
        ASSERT_TRUE(panel);
        ASSERT_FALSE(panel->RowRects.empty());
        for (const platform::Rect &row : panel->RowRects)
            if (row.width() > 8) { // an empty row has only its widening
                EXPECT_GE(panelcontrast::rowTextContrast(shot, row.toQRect().adjusted(3, 0, -3, 0)), 4.5)
                    << row.left << "," << row.top;
            }
    }
    EXPECT_EQ(placed, 2);
}
