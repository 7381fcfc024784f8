// The real-size window of a viewer screen: its caption and refusals, its layout and placement
// by the double-click option, stepping through the study view, its keys, and the changes made in
// it reaching the source image (and the review file) when it lets the image go.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
// DCMTK
#include <dcmtk/dcmdata/dctk.h>
// Local
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"
#include "app/config_readers.h"
#include "app/date_time_format.h"
#include "app/desktop_geometry.h"
#include "app/ini.h"
#include "app/process_objects.h"
#include "app/review_record_merge.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "app/user_param.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "grey_image.h"
#include "frames/viewer/ui_expansive_window_manager.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "ui/toolbar/my_tool_bar.h"
#include "view/layout/ui_expansive_viewer.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// The screen made larger than the window's smallest size (640 x 480), so that it can cover it.
void enlarge(ViewerFixture &f)
{
    f.main->resize(1400, 1000);
    f.frame(0)->setGeometry(0, 0, 1400, 1000);
    QCoreApplication::processEvents();
}

CUIExpansiveWindowManager *windowOf(ViewerFixture &f, int screen = 0)
{
    QCoreApplication::processEvents(); // the screen's layout settles after an opening
    return dynamic_cast<CUIExpansiveWindowManager *>(f.manager(screen)->GetExpansiveWindowManager());
}

QRect globalRectOf(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

CAnnoContainer *containerOf(CInstance *instance)
{
    return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
}

// A distance of the stand-in classes from (10, 10) to (40, 20), complete.
CAnno *addDistance(CInstance *instance)
{
    auto anno = std::make_unique<annotest::TestAnno>(CAnno::AnnoDist);
    anno->CopyPoints({QPoint(10, 10), QPoint(40, 20)});
    return containerOf(instance)->AddAnnotation(std::move(anno));
}

QStringList pointsOf(CInstance *instance)
{
    QStringList out;
    CAnnoContainer *container = containerOf(instance);
    for (int i = 0; container && i < container->GetAnnotationCount(); ++i)
        for (const QPoint &p : container->GetAnnotation(i)->GetPoints())
            out << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    return out;
}

// Three 8 x 8 images of one series, DCMTK-made.
QStringList writeThreeImages(const QTemporaryDir &dir)
{
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        DcmFileFormat file;
        DcmDataset *ds = file.getDataset();
        ds->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.7");
        ds->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.999.67.1");
        ds->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.10.999.67.1.1");
        ds->putAndInsertString(DCM_SOPInstanceUID, ("1.2.826.0.1.3680043.10.999.67.1.1." + std::to_string(i + 1)).c_str());
        ds->putAndInsertString(DCM_InstanceNumber, std::to_string(i + 1).c_str());
        ds->putAndInsertString(DCM_Modality, "OT");
        ds->putAndInsertString(DCM_PatientName, "Three^Images");
        testdata::putGreyPixels(*ds, 8, 8, std::vector<uint8_t>(64, uint8_t(40 * (i + 1))));
        const QString path = dir.filePath(QStringLiteral("image%1.dcm").arg(i + 1));
        file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit);
        paths << path;
    }
    return paths;
}

std::vector<CUIInstanceViewer *> cellsOfFirstStudy(ViewerFixture &f)
{
    std::vector<CUIInstanceViewer *> cells;
    CUIStudyBase *study = f.manager(0)->GetStudyAt(0);
    for (CUIInstanceBase *cell : study ? study->GetLayoutCells() : std::vector<CUIInstanceBase *>())
        if (auto *viewer = qobject_cast<CUIInstanceViewer *>(cell))
            cells.push_back(viewer);
    return cells;
}

// Where the window put the cursor; the monitor under it is the one the test says.
class PlacedCursor : public CursorService {
public:
    PlacedCursor() { CursorService::install(this); }
    ~PlacedCursor() override { CursorService::install(nullptr); }
    QPoint at;
    QPoint position() const override { return at; }
    void moveTo(QPoint global) override { at = global; }
    void setVisible(bool) override { }
    void confine(const QRect &) override { }
    QRect confinement() const override { return QRect(); }
    QRect monitorAt(QPoint) const override { return QRect(); }
};

struct IsoDates {
    IsoDates()
    {
        InitDateTimeFormats();
        SetDateFormatOption(1);
        SetTimeFormatOption(1);
    }
};

} // namespace

TEST(RealSizeWindow, CaptionNamesTheModeThePatientAndTheImageDate)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const IsoDates iso;
    {
        ViewerFixture f;
        CUIExpansiveWindowManager *window = windowOf(f);
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->isVisible());
        f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 2;
        CUIInstanceBase *ct = f.open(QStringLiteral("CT_small.dcm"));
        ASSERT_TRUE(ct);
        ASSERT_TRUE(f.manager(0)->ShowExpansiveWindow(ct));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(f.manager(0)->IsExpansiveWindowVisible());
        EXPECT_EQ(window->windowTitle().toStdString(), "Real Size - CompressedSamples CT1 - 1CT1 - 1997-04-30 11:30:08");
        f.manager(0)->CloseExpansiveWindow();
        EXPECT_FALSE(window->isVisible());
    }
    // Neither a content nor an acquisition date: the last part is empty.
    ViewerFixture g;
    g.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 3;
    CUIInstanceBase *mr = g.open(QStringLiteral("MR_small.dcm"));
    ASSERT_TRUE(mr);
    ASSERT_TRUE(g.manager(0)->ShowExpansiveWindow(mr));
    EXPECT_EQ(windowOf(g)->windowTitle().toStdString(), "Screen Size - CompressedSamples MR1 - 4MR1 - ");
}

TEST(RealSizeWindow, AMultiFrameImageIsRefusedInEveryModeAndModeZeroOpensNothing)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture f;
    CUIInstanceBase *dose = f.open(QStringLiteral("rtdose.dcm"));
    ASSERT_TRUE(dose);
    CUIExpansiveWindowManager *window = windowOf(f);
    for (int mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        platform::ScriptedMessageBoxService boxes;
        f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = mode;
        EXPECT_FALSE(f.manager(0)->ShowExpansiveWindow(dose));
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, QStringLiteral("This multiframe image cannot be displayed to real size."));
        EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->GetSourceCell());
    }
    f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 0;
    CUIInstanceBase *ct = f.open(QStringLiteral("CT_small.dcm"));
    EXPECT_FALSE(f.manager(0)->ShowExpansiveWindow(ct));
    EXPECT_FALSE(window->isVisible());
    // Nor is a cell without an image shown.
    f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 1;
    EXPECT_FALSE(f.manager(0)->ShowExpansiveWindow(nullptr));
}

TEST(RealSizeWindow, ToolbarAndCellFillTheWindowBelowTheCaption)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture f;
    f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 1;
    CUIInstanceBase *ct = f.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(f.manager(0)->ShowExpansiveWindow(ct));
    CUIExpansiveWindowManager *window = windowOf(f);
    const int H = window->GetCaptionHeight();
    const int T = window->GetToolBar()->sizeHint().height();
    const int W = window->width(), Hc = window->height();
    ASSERT_GT(T, 0);
    EXPECT_EQ(window->GetToolBar()->geometry(), QRect(1, H, W - 2, T));
    EXPECT_EQ(window->GetHostedViewer()->geometry(), QRect(1, H + T, W - 2, Hc - T - 2 - window->CaptionRect().height()));
    EXPECT_EQ(window->minimumSize(), QSize(640, 480));
    // The fixed buttons, in order.
    std::vector<int> ids;
    for (int i = 0; i < window->GetToolBar()->GetCount(); ++i)
        ids.push_back(window->GetToolBar()->GetButton(i)->GetID());
    const std::vector<int> start(ids.begin(), ids.begin() + std::min<size_t>(ids.size(), 9));
    EXPECT_EQ(start, std::vector<int>({19603, 19606, 0, 19604, 19605, 0, 14700, 14810, 0}));
    // Their pictures: the ribbon set's at the indices the buttons are defined with, each drawn.
    CMyToolBar *bar = window->GetToolBar();
    std::vector<int> images;
    for (int i : {0, 1, 3, 4, 6, 7}) {
        const int image = bar->GetButton(i)->GetImage();
        images.push_back(image);
        const QImage *picture = bar->Images().at(image);
        ASSERT_TRUE(picture) << i;
        int inked = 0;
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x)
                inked += qAlpha(picture->pixel(x, y)) > 40 ? 1 : 0;
        EXPECT_GT(inked, picture->width() * picture->height() / 20) << i;
    }
    EXPECT_EQ(images, std::vector<int>({43, 44, 41, 42, 2, 14}));
    // Real size: CT_small's 128 pixels on 128 screen pixels.
    EXPECT_DOUBLE_EQ(window->GetHostedViewer()->GetDisplayStatus().displayScale, 1.0);
}

TEST(RealSizeWindow, FixedModesCoverTheManagerAndMovableOnesOpenWhereTheyWereHidden)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture f;
    enlarge(f);
    CUIInstanceBase *ct = f.open(QStringLiteral("CT_small.dcm"));
    CUIStudyViewerManager *manager = f.manager(0);
    CUIExpansiveWindowManager *window = windowOf(f);
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = mode;
        ASSERT_TRUE(manager->ShowExpansiveWindow(ct));
        EXPECT_EQ(window->geometry(), globalRectOf(manager));
        EXPECT_FALSE(window->IsCaptionDrag());
        const QSize before = manager->size();
        manager->resize(before.width() - 100, before.height() - 50);
        EXPECT_EQ(window->geometry(), globalRectOf(manager));
        manager->resize(before);
        // It follows the screen when the main window or the frame moves.
        f.main->move(f.main->pos() + QPoint(30, 20));
        QCoreApplication::processEvents();
        EXPECT_EQ(window->geometry(), globalRectOf(manager));
        f.frame(0)->move(f.frame(0)->pos() + QPoint(-10, 5));
        QCoreApplication::processEvents();
        EXPECT_EQ(window->geometry(), globalRectOf(manager));
        manager->CloseExpansiveWindow();
    }
    for (int mode : {2, 4}) {
        SCOPED_TRACE(mode);
        manager->GetDisplayStatus().m_rcRealSize = platform::Rect();
        f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = mode;
        ASSERT_TRUE(manager->ShowExpansiveWindow(ct));
        EXPECT_EQ(window->geometry(), globalRectOf(manager));
        EXPECT_TRUE(window->IsCaptionDrag());
        const QRect moved(120, 80, 700, 520);
        window->setGeometry(moved);
        // Dragged where the user wants it, it stays there when the main window moves.
        f.main->move(f.main->pos() + QPoint(15, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(window->geometry(), moved);
        window->close(); // hides it; the manager keeps where it was
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(manager->GetDisplayStatus().m_rcRealSize.toQRect(), moved);
        ASSERT_TRUE(manager->ShowExpansiveWindow(ct));
        EXPECT_EQ(window->geometry(), moved);
        manager->CloseExpansiveWindow();
    }
}

TEST(RealSizeWindow, StepsThroughTheStudyViewAndWritesEachImageBack)
{
    QTemporaryDir dir;
    ViewerFixture f;
    f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 3;
    ASSERT_TRUE(f.main->OpenPathList(writeThreeImages(dir), 0));
    const std::vector<CUIInstanceViewer *> cells = cellsOfFirstStudy(f);
    ASSERT_EQ(cells.size(), 3u);
    CUIExpansiveWindowManager *window = windowOf(f);
    ASSERT_TRUE(f.manager(0)->ShowExpansiveWindow(cells[0]));
    CUIExpansiveViewer *viewer = window->GetHostedViewer();
    addDistance(viewer->GetInstance());
    EXPECT_TRUE(pointsOf(cells[0]->GetInstance()).isEmpty());

    EXPECT_FALSE(window->Step(0)); // Previous on the first
    EXPECT_EQ(window->GetSourceCell(), cells[0]);
    ASSERT_TRUE(window->onCommand(CUIExpansiveWindowManager::kCmdNextImage));
    EXPECT_EQ(window->GetSourceCell(), cells[1]);
    EXPECT_EQ(viewer->GetSourceInstance(), cells[1]->GetInstance());
    EXPECT_EQ(pointsOf(cells[0]->GetInstance()), QStringList({"10,10", "40,20"}));
    EXPECT_TRUE(pointsOf(cells[1]->GetInstance()).isEmpty());

    // A key pressed in the window, as the user types it there.
    ViewerInputFilter keys(f.main.get());
    QCoreApplication::instance()->installEventFilter(&keys);
    QTest::keyClick(viewer->Surface(), Qt::Key_End);
    QCoreApplication::instance()->removeEventFilter(&keys);
    EXPECT_EQ(window->GetSourceCell(), cells[2]);
    EXPECT_FALSE(window->Step(1)); // Next on the last
    EXPECT_EQ(window->GetSourceCell(), cells[2]);
    EXPECT_TRUE(window->OnViewerKey(Qt::Key_Home));
    EXPECT_EQ(window->GetSourceCell(), cells[0]);
    EXPECT_TRUE(window->OnViewerKey(Qt::Key_Right));
    EXPECT_EQ(window->GetSourceCell(), cells[1]);
    // The wheel turned away from the user: the previous image.
    QWheelEvent away(QPointF(10, 10), window->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &away);
    EXPECT_EQ(window->GetSourceCell(), cells[0]);
    // The first image's distance came back with it, once.
    EXPECT_EQ(pointsOf(viewer->GetInstance()), QStringList({"10,10", "40,20"}));
}

TEST(RealSizeWindow, KeysWindowTheCopyAndSwitchSelectorAndPan)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ProcessObjectsScope objects;
    ViewerFixture f;
    const CIni ini(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config/window_level_presets.ini"))));
    f.config.Config.WindowLevelPresets.Presets.clear();
    ASSERT_EQ(ReadWindowLevelPresets(&ini, &f.config.Config.WindowLevelPresets), 1);
    f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 1;
    CUIInstanceBase *ct = f.open(QStringLiteral("CT_small.dcm"));
    QCoreApplication::processEvents();
    ASSERT_EQ(f.config.Config.WindowLevelPresets.CurrentModality, QStringLiteral("CT"));
    ASSERT_TRUE(f.manager(0)->ShowExpansiveWindow(ct));
    CUIExpansiveWindowManager *window = windowOf(f);
    CUIExpansiveViewer *viewer = window->GetHostedViewer();
    const _IMAGE_PIXEL_INFO_ sourceBefore = *ct->GetImageGeometry();

    // Through the main window's keys, as the user presses them.
    EXPECT_TRUE(f.main->HandleKeyDown(Qt::Key_1, Qt::NoModifier));
    EXPECT_EQ(viewer->GetImageGeometry()->GetWindowCenter(), 40);
    EXPECT_EQ(viewer->GetImageGeometry()->GetWindowWidth(), 80);
    EXPECT_EQ(ct->GetImageGeometry()->WindowLow, sourceBefore.WindowLow);
    // "7": CT has six presets.
    const _IMAGE_PIXEL_INFO_ copyBefore = *viewer->GetImageGeometry();
    EXPECT_TRUE(f.main->HandleKeyDown(Qt::Key_7, Qt::NoModifier));
    EXPECT_EQ(viewer->GetImageGeometry()->WindowLow, copyBefore.WindowLow);
    EXPECT_EQ(viewer->GetImageGeometry()->WindowHigh, copyBefore.WindowHigh);

    // Escape from pan selects the selector, again pan.
    ASSERT_EQ(viewer->GetInteractionMode(), 9);
    EXPECT_TRUE(f.main->HandleKeyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(window->GetInteractionMode(), 0);
    EXPECT_TRUE(f.main->HandleKeyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(window->GetInteractionMode(), 9);

    // Delete while a distance is half drawn takes its last point.
    viewer->SelectTool(14, QString());
    CAnnoContainer *container = containerOf(viewer->GetInstance());
    auto distance = std::make_unique<annotest::TestAnno>(CAnno::AnnoDist, 2);
    distance->AddImagePoint(5, 5);
    container->BeginCurrent(std::move(distance));
    ASSERT_TRUE(container->IsCreationPending());
    EXPECT_TRUE(f.main->HandleKeyDown(Qt::Key_Delete, Qt::NoModifier));
    EXPECT_EQ(container->GetCurrent() ? container->GetCurrent()->GetPointCount() : 0, 0);
    container->DiscardCurrent();

    // The source takes the window when the window lets it go.
    f.manager(0)->CloseExpansiveWindow();
    EXPECT_EQ(ct->GetImageGeometry()->GetWindowCenter(), 40);
    EXPECT_EQ(ct->GetImageGeometry()->GetWindowWidth(), 80);
    // Hidden, Escape is the frame's again.
    EXPECT_TRUE(f.main->HandleKeyDown(Qt::Key_Escape, Qt::NoModifier));
    LastWindowLevelPreset() = _WINDOW_LEVEL_DATA_();
}

TEST(RealSizeWindow, ChangesMadeInTheWindowEqualTheSameOnTheSourceAndSurviveARestart)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ProcessObjectsScope objects;
    QTemporaryDir folder;
    const QString file = folder.filePath(QLatin1String(kReviewStudyFileName));
    QStringList expectedPoints;
    {
        ViewerFixture f;
        f.main->ReviewRecords().SetSaver([&] { saveReviewStudyFile(file, f.config.Config.ReviewStudyTable); });
        f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 4;
        CUIInstanceBase *ct = f.open(QStringLiteral("CT_small.dcm"));
        const unsigned stateBefore = ct->GetInstance()->GetPixelData()->Info.OrientationState;
        const int invertBefore = ct->GetInstance()->GetPixelData()->Info.Invert;
        ASSERT_TRUE(f.manager(0)->ShowExpansiveWindow(ct));
        CUIExpansiveViewer *viewer = windowOf(f)->GetHostedViewer();
        viewer->ApplyImageOperation(20);
        viewer->ApplyImageOperation(4);
        addDistance(viewer->GetInstance());
        // Double click in the window: it closes on the release that follows.
        QTest::mouseDClick(viewer->Surface(), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseRelease(viewer->Surface(), Qt::LeftButton, {}, QPoint(50, 50));
        QCoreApplication::processEvents();
        EXPECT_FALSE(windowOf(f)->isVisible());

        // What the same commands do on the source itself: a quarter turn right from its state,
        // the invert toggled, and the distance where it was drawn in the turned picture.
        const _IMAGE_PIXEL_INFO_ &got = ct->GetInstance()->GetPixelData()->Info;
        unsigned turned = stateBefore;
        _IMAGE_PIXEL_INFO_::ApplyOrientationOp(turned, kOpTurnRight);
        EXPECT_EQ(got.OrientationState, turned);
        EXPECT_EQ(got.Invert, invertBefore ? 0 : 1);
        expectedPoints = QStringList({"10,10", "40,20"});
        EXPECT_EQ(pointsOf(ct->GetInstance()), expectedPoints);
    }
    ViewerFixture again;
    ASSERT_TRUE(readReviewStudyFile(file, again.config.Config.ReviewStudyTable));
    CUIInstanceBase *ct = again.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(ct);
    EXPECT_EQ(pointsOf(ct->GetInstance()), expectedPoints);
}

TEST(RealSizeWindow, ClosingTheStudyWritesBackFirstAndAGoneSourceIsNeverWritten)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture f;
    int saves = 0;
    f.main->ReviewRecords().SetSaver([&] { ++saves; });
    f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 1;
    CUIInstanceBase *ct = f.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(f.manager(0)->ShowExpansiveWindow(ct));
    CUIExpansiveWindowManager *window = windowOf(f);
    addDistance(window->GetHostedViewer()->GetInstance());
    const int before = saves;
    f.manager(0)->CloseAllStudies(false);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->GetSourceCell());
    EXPECT_FALSE(window->GetHostedViewer()->GetWorkingCopy());
    f.main->ReviewRecords().WaitForSaves(); // saves run on the worker
    EXPECT_GT(saves, before); // written back and collected while the image lived

    // A key with nothing shown is only consumed.
    EXPECT_TRUE(window->OnViewerKey(Qt::Key_Delete));
    EXPECT_FALSE(window->Step(1));
}

TEST(RealSizeWindow, FitTakesTheWorkAreaUnderTheCursorAndRestoreGoesBackOverTheManager)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture f;
    PlacedCursor cursor;
    DesktopGeometry desktop;
    desktop.Monitors = {{0, 0, 1280, 1024}, {1280, 0, 3200, 1200}};
    desktop.WorkAreas = {{0, 0, 1280, 984}, {1280, 0, 3200, 1161}};
    desktop.PrimaryMonitor = 0;
    desktop.WorkArea = desktop.WorkAreas[0];
    SetDesktopGeometryOverride(desktop);
    enlarge(f);
    f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 2;
    CUIInstanceBase *ct = f.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(f.manager(0)->ShowExpansiveWindow(ct));
    CUIExpansiveWindowManager *window = windowOf(f);

    cursor.at = QPoint(2000, 600); // on the second monitor
    ASSERT_TRUE(window->onCommand(CUIExpansiveWindowManager::kCmdFitToScreen));
    EXPECT_EQ(window->geometry(), QRect(1280, 0, 1920, 1161));
    EXPECT_EQ(cursor.at, QPoint(1280 + 1920 / 2, 0 + 1161 / 2));

    ASSERT_TRUE(window->onCommand(CUIExpansiveWindowManager::kCmdRestoreWindow));
    const QRect over = globalRectOf(f.manager(0));
    EXPECT_EQ(window->geometry(), over);
    EXPECT_EQ(cursor.at, QPoint(over.left() + over.width() / 2, over.top() + over.height() / 2));

    // Off every monitor: the primary one's work area.
    cursor.at = QPoint(-500, -500);
    window->FitToScreen();
    EXPECT_EQ(window->geometry(), QRect(0, 0, 1280, 984));
    SetDesktopGeometryOverride(std::nullopt);
}

TEST(RealSizeWindow, ADoubleClickOpensItAndADistanceDrawnThereLandsOnTheImage)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture f;
    f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 3;
    CUIInstanceBase *ct = f.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(ct);
    QCoreApplication::processEvents();
    QTest::mouseDClick(ct->Surface(), Qt::LeftButton, {}, ct->rect().center());
    QTest::mouseRelease(ct->Surface(), Qt::LeftButton, {}, ct->rect().center());
    QCoreApplication::processEvents();
    CUIExpansiveWindowManager *window = windowOf(f);
    ASSERT_TRUE(window->isVisible());
    CUIExpansiveViewer *viewer = window->GetHostedViewer();
    window->onCommand(15310);
    ASSERT_EQ(viewer->GetInteractionMode(), 14);
    const QPoint a = viewer->GetDisplayStatus().imageArea.toQRect().center() - QPoint(40, 20);
    const QPoint b = a + QPoint(80, 40);
    QTest::mousePress(viewer->Surface(), Qt::LeftButton, {}, a);
    QTest::mouseMove(viewer->Surface(), a + QPoint(10, 5));
    QTest::mouseMove(viewer->Surface(), b);
    QTest::mouseRelease(viewer->Surface(), Qt::LeftButton, {}, b);
    QCoreApplication::processEvents();
    CAnnoContainer *container = containerOf(viewer->GetInstance());
    ASSERT_TRUE(container);
    // Dragged over the fitted 128 x 128 image: both ends on it.
    ASSERT_EQ(container->GetAnnotationCount(), 1);
    for (const QPoint &p : container->GetAnnotation(0)->GetPoints())
        EXPECT_TRUE(QRect(0, 0, 128, 128).contains(p)) << p.x() << "," << p.y();
    // Drawn there, it is the image's at once, as one drawn in a cell (and saved with it).
    QCoreApplication::processEvents();
    EXPECT_EQ(pointsOf(ct->GetInstance()), pointsOf(viewer->GetInstance()));
}

namespace {

// The annotation records of every image in the review file at `path`.
QStringList annotationRecordsIn(const QString &path)
{
    _REVIEW_STUDY_TABLE_ table;
    QStringList records;
    if (!QFileInfo(path).isFile() || !readReviewStudyFile(path, table))
        return records;
    const auto lock = table.lock();
    for (const auto &[studyKey, study] : table.studies())
        for (const auto &[imageKey, image] : study->Images)
            for (const QString &record : image->Annotation.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                records << record;
    return records;
}

// A drag with the left button on the window's cell, as the user makes it: the pointer comes over
// the start first, so that the hover finds what lies there.
void drag(CUIExpansiveViewer *viewer, QPoint from, QPoint to)
{
    QTest::mouseMove(viewer->Surface(), from);
    QTest::mousePress(viewer->Surface(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewer->Surface(), from + (to - from) / 4);
    QTest::mouseMove(viewer->Surface(), to);
    QTest::mouseRelease(viewer->Surface(), Qt::LeftButton, {}, to);
}

} // namespace

// A distance drawn in the real-size window reached the review file only when the window let
// its image go: it was not in the file 10 s after it was drawn with the window open, and a
// kill lost it, where one drawn in a cell is saved within two seconds. Drawn, moved and
// deleted in the window, it is in the file (and gone from it) as soon as a cell's would be, while
// the window stays open; the picture turned in the window before is turned once on the image,
// however often its measurements went back to it. Fixture: CT_small, fitted in the window; a
// distance drawn with the window's tool and the mouse, moved through the window's container,
// deleted with the window's Delete key; the review file in a folder of the test.
TEST(RealSizeWindow, AMeasurementDrawnMovedOrDeletedThereIsInTheFileWhileItIsOpen)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ProcessObjectsScope objects;
    QTemporaryDir folder;
    const QString file = folder.filePath(QLatin1String(kReviewStudyFileName));
    ViewerFixture f;
    f.main->ReviewRecords().SetSaver([&] { saveReviewStudyFile(file, f.config.Config.ReviewStudyTable); });
    f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 3;
    CUIInstanceBase *ct = f.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(ct);
    unsigned turned = ct->GetInstance()->GetPixelData()->Info.OrientationState;
    _IMAGE_PIXEL_INFO_::ApplyOrientationOp(turned, kOpTurnRight);
    ASSERT_TRUE(f.manager(0)->ShowExpansiveWindow(ct));
    CUIExpansiveWindowManager *window = windowOf(f);
    CUIExpansiveViewer *viewer = window->GetHostedViewer();
    viewer->ApplyImageOperation(20);
    const auto saved = [&] {
        QCoreApplication::processEvents(); // the notice, then the save asked for after it
        QCoreApplication::processEvents();
        f.main->ReviewRecords().WaitForSaves();
        return annotationRecordsIn(file);
    };

    window->onCommand(15310);
    const QPoint a = viewer->GetDisplayStatus().imageArea.toQRect().center() - QPoint(40, 20);
    const QPoint b = a + QPoint(80, 40);
    drag(viewer, a, b);
    const QStringList drawn = saved();
    ASSERT_EQ(drawn.size(), 1) << "drawn";
    EXPECT_TRUE(drawn[0].startsWith(QStringLiteral("2|"))) << drawn[0].toStdString();
    EXPECT_TRUE(window->isVisible());

    // Moved as the container's mouse handling moves it (the stand-in classes take no hit), with
    // the notice it sends when the button goes up.
    CAnnoContainer *shown = containerOf(viewer->GetInstance());
    ASSERT_EQ(shown->GetAnnotationCount(), 1);
    CAnno *distance = shown->GetAnnotation(0);
    distance->SetSelected(true);
    distance->ResetTrackPoint();
    distance->MoveByDelta(QPoint(9, 7));
    shown->NotifyResized(*distance);
    const QStringList moved = saved();
    ASSERT_EQ(moved.size(), 1) << "moved";
    EXPECT_NE(moved[0], drawn[0]);
    EXPECT_EQ(reviewRecordIdentity(moved[0]), reviewRecordIdentity(drawn[0]));

    ASSERT_TRUE(shown->HasSelection());
    window->OnViewerKey(Qt::Key_Delete);
    EXPECT_TRUE(saved().isEmpty()) << "deleted";
    EXPECT_TRUE(window->isVisible());

    f.manager(0)->CloseExpansiveWindow();
    EXPECT_EQ(ct->GetInstance()->GetPixelData()->Info.OrientationState, turned);
    EXPECT_TRUE(pointsOf(ct->GetInstance()).isEmpty());
}
