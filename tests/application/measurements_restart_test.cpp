// Measurements kept across a restart: one process opens CT_small and image_dfl.dcm in the
// main viewer window, measures with the tool keys and the mouse (a distance, an angle, a Cobb angle,
// and a calibration with its dialog answered), and quits; a fresh process opening the same
// files finds the same records and draws the same labels. The first process is this binary
// run again with a filter and the review file's path in the environment.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
// std
#include <atomic>
#include <cmath>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/basic/my_calibration_setting_dlg.h"
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/spine/anno_spine_registration.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "app/user_param.h"
#include "app/desktop_geometry.h"
#include "application/viewer_windows.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "medium_viewer.h"
#include "platform/recording_graphics.h"
#include "restart_child.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_viewer.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace geo = annogeometry;

namespace {

constexpr char kChildVariable[] = "ZAVRIX_MEASUREMENTS_REVIEW_FILE";

void registerMeasurements()
{
    static const bool once = [] {
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
        RegisterSpineAnnotations();
        return true;
    }();
    (void)once;
}

QStringList files()
{
    return {testdata::pydicomFile(QStringLiteral("CT_small.dcm")),
            testdata::pydicomFile(QStringLiteral("image_dfl.dcm"))};
}

// The viewer's windows on one monitor, the keys going through the program's input filter as
// they do in the running program.
struct Viewer : testdata::MediumViewer {
    explicit Viewer(_USER_PARAM_ *config)
        : MediumViewer(config)
    { }
    void key(int key) { QTest::keyClick(window(), Qt::Key(key)); }
};

// The viewer with both files open, side by side.
void open(Viewer &host)
{
    ASSERT_TRUE(host.open(files())) << "each file in a cell of its own";
}

// The image's annotations as its record in the review table holds them; "none" without one.
QString recordedAnnotations(_USER_PARAM_ &config, const CInstance *instance)
{
    const auto lock = config.Config.ReviewStudyTable.lock();
    const _REVIEW_STUDY_INFO_ *study
        = FindReviewStudyInfo(&config.Config.ReviewStudyTable, instance->GetAttributeInfo()->studyKey);
    const auto image = study ? study->Images.find(instance->GetAttributeInfo()->instanceKey)
                             : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
    return study && image != study->Images.end() ? image->second->Annotation : QStringLiteral("none");
}

// Until the notice of a completed annotation has run and the image's record holds what the
// image shows (the notice and the save it asks for are queued behind the mouse release).
bool waitUntilRecorded(_USER_PARAM_ &config, const CInstance *instance)
{
    const auto *annotations = dynamic_cast<const CAnnoContainer *>(instance->GetAnnoContainer());
    return QTest::qWaitFor([&] { return recordedAnnotations(config, instance) == annotations->SaveAnnotations(); },
                           10000);
}

// Each image's records, then the labels its annotations draw.
QString describe(Viewer &host)
{
    QString text;
    for (const QString &file : files()) {
        CInstance *instance = host.instanceOf(file);
        auto *cell = dynamic_cast<CUIInstanceBase *>(instance->GetImageView());
        auto *annotations = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
        platform::RecordingGraphics g;
        annotations->Draw(g, cell->GetDisplayStatus().imageArea, cell->GetDisplayStatus().imageRect);
        text += annotations->SaveAnnotations() + QLatin1Char('\n') + g.texts().join(QLatin1Char('|'))
            + QLatin1Char('\n');
        const _IMAGE_PIXEL_INFO_ &pixels = instance->GetPixelData()->Info;
        text += QStringLiteral("window %1 %2\n").arg(pixels.WindowLow).arg(pixels.WindowHigh);
    }
    return text;
}

// Presses OK with the length once the calibration dialog shows.
void answerCalibration(const QString &length)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, length] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<CMyCalibrationSettingDlg *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            dialog->findChild<QLineEdit *>(QStringLiteral("1157"))->setText(length);
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return;
        }
    });
    timer->start();
}

} // namespace

TEST(MeasurementsAcrossARestartChild, MeasureAndQuit)
{
    RestartChild child(kChildVariable);
    if (!child.running())
        GTEST_SKIP() << "run by MeasurementsAcrossARestart";
    registerMeasurements();
    _USER_PARAM_ &config = child.config();
    QString described;
    {
        Viewer host(&config);
        host.setReviewSaver(child.reviewSaver());
        open(host);
        const auto cellOf = [&](int file) {
            return dynamic_cast<CUIInstanceBase *>(host.instanceOf(files().at(file))->GetImageView());
        };
        const auto screen = [&](CUIInstanceBase *cell, QPoint p) {
            const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            return geo::ImageToScreenPoint(p.x(), p.y(), s.imageArea, s.imageRect);
        };
        const auto clicks = [&](CUIInstanceBase *cell, const std::vector<QPoint> &points) {
            for (const QPoint p : points) {
                QTest::mouseMove(cell->Surface(), screen(cell, p));
                QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(cell, p));
                QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(cell, p));
            }
            ASSERT_TRUE(waitUntilRecorded(config, cell->GetInstance()));
        };
        CUIInstanceBase *ct = cellOf(0);
        host.key(Qt::Key_D);
        QTest::mousePress(ct->Surface(), Qt::LeftButton, {}, screen(ct, QPoint(14, 60)));
        QTest::mouseMove(ct->Surface(), screen(ct, QPoint(60, 60)));
        QTest::mouseMove(ct->Surface(), screen(ct, QPoint(114, 60)));
        QTest::mouseRelease(ct->Surface(), Qt::LeftButton, {}, screen(ct, QPoint(114, 60)));
        ASSERT_TRUE(waitUntilRecorded(config, ct->GetInstance()));
        host.key(Qt::Key_A);
        clicks(ct, {QPoint(40, 40), QPoint(90, 40), QPoint(90, 90)});
        host.key(Qt::Key_C);
        clicks(ct, {QPoint(20, 20), QPoint(60, 40), QPoint(30, 100), QPoint(70, 80)});

        CUIInstanceBase *dfl = cellOf(1);
        answerCalibration(QStringLiteral("30"));
        host.key(Qt::Key_L);
        clicks(dfl, {QPoint(20, 40), QPoint(320, 40)});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return host.instanceOf(files().at(1))->GetAttributeInfo()->userCalibration > 0; },
                            10000));
        host.key(Qt::Key_D);
        QTest::mousePress(dfl->Surface(), Qt::LeftButton, {}, screen(dfl, QPoint(20, 200)));
        QTest::mouseMove(dfl->Surface(), screen(dfl, QPoint(70, 200)));
        QTest::mouseMove(dfl->Surface(), screen(dfl, QPoint(120, 200)));
        QTest::mouseRelease(dfl->Surface(), Qt::LeftButton, {}, screen(dfl, QPoint(120, 200)));
        ASSERT_TRUE(waitUntilRecorded(config, dfl->GetInstance()));
        // A window of the user's own on CT_small: kept at the end with the measurements.
        CInstance *ctImage = host.instanceOf(files().at(0));
        _IMAGE_PIXEL_INFO_ info = ctImage->GetPixelData()->Info;
        info.WindowLow = -160;
        info.WindowHigh = 240;
        ctImage->GetPixelData()->SetInfo(info);
        described = describe(host);
    }
    // Three measurements on CT_small, the calibration and a distance in mm on image_dfl.dcm.
    EXPECT_EQ(described.count(QLatin1Char(';')), 5) << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("66.15 mm"))) << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("°|"))) << described.toStdString();
    EXPECT_TRUE(described.section(QLatin1Char('\n'), 4, 4).endsWith(QStringLiteral(" mm"))) << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("window -160 240\n"))) << described.toStdString();
    ASSERT_TRUE(child.leave(described));
}

TEST(MeasurementsAcrossARestart, AFreshProcessFindsThemAll)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir folder;
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    const std::optional<QString> before = RestartChild::run(QStringLiteral("MeasurementsAcrossARestartChild.*"),
                                                            reviewFile, {{QLatin1String(kChildVariable), reviewFile}});
    ASSERT_TRUE(before);

    const ProcessObjectsScope processObjects;
    registerMeasurements();
    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    Viewer host(&config);
    open(host);
    EXPECT_EQ(describe(host), *before);
    if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        host.window()->grab().save(
            QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(QStringLiteral("measurements-restart.png")));
    EXPECT_GT(host.instanceOf(files().at(1))->GetAttributeInfo()->userCalibration, 0);
}

TEST(MeasurementsInTheViewer, EscapeEndsTheToolAndDeleteRemovesTheSelection)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope processObjects;
    registerMeasurements();
    _USER_PARAM_ config;
    std::atomic<int> saves = 0; // the idle-time saves run on a worker
    Viewer host(&config);
    host.setReviewSaver([&] { ++saves; });
    open(host);
    // The study, new to the review table, is saved as it first shows; the counts below follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves > 0; }, 30000));
    const int base = saves;
    CInstance *instance = host.instanceOf(files().at(0));
    auto *cell = dynamic_cast<CUIInstanceBase *>(instance->GetImageView());
    auto *annotations = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    const auto screen = [&](int x, int y) { return geo::ImageToScreenPoint(x, y, s.imageArea, s.imageRect); };

    host.key(Qt::Key_D);
    EXPECT_EQ(annotations->GetCurrentTool(), 6);
    host.key(Qt::Key_Escape);
    EXPECT_EQ(annotations->GetCurrentTool(), 0);

    host.key(Qt::Key_D);
    QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(20, 60));
    QTest::mouseMove(cell->Surface(), screen(60, 60));
    QTest::mouseMove(cell->Surface(), screen(100, 60));
    QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(100, 60));
    // The completed distance ended the tool, was selected and went into the review table. A
    // save of the study's first show may still come in between on a busy machine, so the counts
    // below start from the distance's own save.
    const auto recorded = [&] { return recordedAnnotations(config, instance); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return annotations->GetCurrentTool() == 0 && recorded().startsWith(QStringLiteral("2|")); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves > base; }, 10000));
    const int drawn = saves;
    ASSERT_EQ(annotations->GetAnnotationCount(), 1);
    EXPECT_TRUE(annotations->GetAnnotation(0)->IsSelected());
    EXPECT_EQ(recorded(), annotations->SaveAnnotations());

    // Cut and paste change the record as drawing and deleting do.
    QTest::keyClick(host.window(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(annotations->GetAnnotationCount(), 0);
    // Saved on the review worker: the count follows when the file is written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves == drawn + 1; }, 10000));
    EXPECT_EQ(recorded(), QString());
    QTest::keyClick(host.window(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(annotations->GetAnnotationCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves == drawn + 2; }, 10000));
    EXPECT_EQ(recorded(), annotations->SaveAnnotations());

    host.key(Qt::Key_Delete);
    EXPECT_EQ(annotations->GetAnnotationCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves == drawn + 3; }, 10000));
    EXPECT_EQ(recorded(), QString());
}

// A colleague's report: in a CT shown in the cross-reference view, a press with the Distance tool
// left three crossing lines (a distance held at its first point) instead of a distance. The press
// selects its cell, the study lays its cells out again, and the pressed cell was hidden and shown
// on the way, which took the mouse from it: the moves and the release never came. Fixture: the
// medium's CT study (five axial slices of 16 x 16 pixels at 0.488281 mm and two localisers) in the
// cross-reference view, a slice measured with the D key and the mouse through the window: 12
// pixels across, 5.86 mm. The ribbon's Distance button, which stayed pressed in this view after
// the distance had ended the tool (until the next click), lets go.
TEST(MeasurementsInTheViewer, ADistanceOnACtInTheCrossReferenceView)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope processObjects;
    registerMeasurements();
    _USER_PARAM_ config;
    Viewer host(&config);
    ASSERT_TRUE(host.show());
    ASSERT_TRUE(host.load({testdata::pydicomFile(QStringLiteral("dicomdirtests/98892001"))}));
    auto *study = dynamic_cast<CUIStudyViewer *>(host.manager()->GetStudyAt(0));
    ASSERT_NE(study, nullptr);
    study->SetViewMode(30);
    ASSERT_TRUE(study->SetSeriesLayout(1, 2));
    study->Relayout();
    QApplication::processEvents();
    ASSERT_EQ(study->GetViewMode(), 30);
    CUIInstanceBase *cell = nullptr;
    for (CUISeriesBase *series : study->GetSeriesCells()) {
        for (int i = 0; i < series->GetCellCount() && !cell; ++i) {
            CUIInstanceBase *c = series->GetCellAt(i);
            if (c && c->isVisible() && c->GetInstance()
                && std::abs(c->GetInstance()->GetAttributeInfo()->pixelSpacing[1] - 0.488281) < 1e-6)
                cell = c;
        }
    }
    ASSERT_NE(cell, nullptr);
    CInstance *instance = cell->GetInstance();
    auto *annotations = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
    ASSERT_NE(annotations, nullptr);
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    const auto at = [&](int x, int y) {
        return cell->mapTo(host.window(), geo::ImageToScreenPoint(x, y, s.imageArea, s.imageRect));
    };

    // The ribbon's Distance button shows the tool while it is on, and lets go when it ends.
    CMyRibbonBar *bar = host.window()->GetSubFrame(0)->GetRibbonBar();
    ASSERT_TRUE(bar->ActivateCategoryByKey(10851));
    CMyRibbonBaseElement *distance = nullptr;
    for (int i = 0; i < bar->GetCategoryCount() && !distance; ++i)
        if (bar->GetCategory(i)->GetKey() == 10851)
            distance = bar->GetCategory(i)->FindByID(15310, true);
    ASSERT_NE(distance, nullptr);
    host.key(Qt::Key_D);
    EXPECT_EQ(s.interactionMode, 14);
    EXPECT_TRUE(QTest::qWaitFor([&] { return distance->IsChecked(); }, 5000));
    QWindow *window = host.window()->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, at(2, 8));
    QTest::mouseMove(window, at(8, 8));
    QTest::mouseMove(window, at(14, 8));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(14, 8));
    ASSERT_EQ(annotations->GetAnnotationCount(), 1);
    EXPECT_EQ(annotations->GetCurrentTool(), 0);
    platform::RecordingGraphics g;
    annotations->Draw(g, s.imageArea, s.imageRect);
    EXPECT_EQ(g.texts(), QStringList({QStringLiteral("5.86 mm")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !distance->IsChecked(); }, 5000)) << "the button stays pressed";
}
