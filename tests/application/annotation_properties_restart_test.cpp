// A distance restyled in the annotation property dialog keeps its look across a restart: one
// process measures on CT_small, turns the line red and 4 pixels thick with OK, and quits; a
// fresh process opening the same file draws the distance that way from the review file. The
// first process is this binary run again with a filter and the review file's path in the
// environment.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "app/desktop_geometry.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "app/user_param.h"
#include "application/viewer_windows.h"
#include "dialogs/editors/annotation_dialogs.h"
#include "dialogs/editors/anno_style_properties.h"
#include "dialogs/editors/my_anno_property_dlg.h"
#include "frames/viewer/main_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "medium_viewer.h"
#include "platform/recording_graphics.h"
#include "restart_child.h"
#include "test_data.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

// The parent test sets this variable for the process it launches, and the child test hands the
// same name to RestartChild. In an ordinary run the child test skips itself.
constexpr char kChildVariable[] = "ZAVRIX_PROPERTIES_REVIEW_FILE";

void registerOnce()
{
    // The initialiser of a static local runs once per process, so a repeated call does not
    // register anything twice. Both tests call this before they create a Host.
    static const bool once = [] {
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
        RegisterAnnotationDialogs();
        return true;
    }();
    (void)once;
}

QString file()
{
    return testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
}

// A viewer tied to the one CT file, so the tests can ask for its cell and annotations without
// passing a path. It keeps using the configuration it was given, so that object has to outlive it.
struct Host : testdata::MediumViewer {
    explicit Host(_USER_PARAM_ *config)
        : MediumViewer(config)
    { }
    CUIInstanceBase *cell() { return cellOf(file()); }
    CAnnoContainer *annotations() { return annotationsOf(file()); }
    // Success also requires an annotation container, which is why the code after a successful open
    // uses annotations() without a null check.
    bool open() { return MediumViewer::open({file()}) && annotations(); }
    // The record, and the colour and width of the lines the distance draws.
    QString describe()
    {
        // Drawing into a recorder gives primitives that can be written as text, which one process
        // can hand to another for an exact comparison. A red pen of width 4 adds "#ff0000/4 ".
        platform::RecordingGraphics g;
        annotations()->Draw(g, cell()->GetDisplayStatus().imageArea, cell()->GetDisplayStatus().imageRect);
        QString pens;
        for (const platform::Primitive &p : g.primitives())
            if (p.pen && (p.kind == platform::Primitive::Kind::Line || p.kind == platform::Primitive::Kind::Lines))
                pens += QStringLiteral("%1/%2 ").arg(p.pen->color.name()).arg(p.pen->width);
        return annotations()->SaveAnnotations() + QLatin1Char('\n') + pens;
    }
};

} // namespace

TEST(AnnotationPropertiesAcrossARestartChild, RestyleAndQuit)
{
    RestartChild child(kChildVariable);
    if (!child.running())
        GTEST_SKIP() << "run by AnnotationPropertiesAcrossARestart";
    registerOnce();
    _USER_PARAM_ &config = child.config();
    QString described;
    {
        // The inner scope destroys the viewer before the child reports back, so the description is
        // kept in a string outside it.
        Host host(&config);
        host.setReviewSaver(child.reviewSaver());
        ASSERT_TRUE(host.open());
        CUIInstanceBase *cell = host.cell();
        const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        // Converts image pixels to positions on the cell, so the drag covers the same image points
        // whatever the zoom. It reads the display status by reference and thus follows later
        // changes.
        const auto screen = [&](int x, int y) { return annogeometry::ImageToScreenPoint(x, y, s.imageArea, s.imageRect); };
        QTest::keyClick(host.window(), Qt::Key_D);
        // Drags along image row 60 from x = 14 to x = 114, a distance of 100 pixels, with one stop
        // on the way.
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(14, 60));
        QTest::mouseMove(cell->Surface(), screen(60, 60));
        QTest::mouseMove(cell->Surface(), screen(114, 60));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(114, 60));
        QTest::qWait(30);
        ASSERT_EQ(host.annotations()->GetAnnotationCount(), 1);
        // The command run below names no annotation, so the new distance has to be the selected
        // one.
        ASSERT_EQ(host.annotations()->CountSelected(), 1);
        MenuSpec menu;
        ASSERT_EQ(host.window()->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
        // Has to be scheduled before the command runs: the modal dialog holds up the test there,
        // and only its own event loop can run this callback.
        QTimer::singleShot(50, qApp, [] {
            auto *d = qobject_cast<CMyAnnoPropertyDlg *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            // The second number picks the way of editing: 0 enters text for the colour, 1 presses
            // arrow keys for the thickness.
            for (const auto &[id, edit] : {std::pair(int(annoprops::LineColor), 0), std::pair(int(annoprops::LineThickness), 1)}) {
                CMyPropertyGridProperty *row = d->StyleRow(id);
                ASSERT_TRUE(row);
                d->StyleGrid()->SetCurSel(row);
                ASSERT_TRUE(d->StyleGrid()->EditItem(row));
                if (edit == 0) {
                    row->SetEditText(QStringLiteral("255,0,0"));
                } else {
                    // Each key press is expected to move the value by one: from 2 it takes two
                    // presses of Up, from 6 two of Down.
                    const int steps = 4 - row->GetValue().toInt();
                    for (int i = 0; i < std::abs(steps); ++i)
                        QTest::keyClick(row->GetInPlaceEdit(), steps > 0 ? Qt::Key_Up : Qt::Key_Down);
                }
                // Ends this edit before the next row is opened or OK is clicked.
                d->StyleGrid()->EndEditItem(true);
            }
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(host.window()->RunAnnotationCommand(15615));
        CAnno *distance = host.annotations()->GetAnnotation(0);
        // The stored colour keeps red in its lowest byte, so 255,0,0 reads as 0x0000FF here but as
        // "#ff0000" in the description.
        EXPECT_EQ(distance->GetLineColor(), 0x0000FFu);
        EXPECT_EQ(distance->GetThickness(), 4);
        described = host.describe();
    }
    // Without this check, two processes that both drew no line at all would still agree.
    EXPECT_TRUE(described.contains(QStringLiteral("#ff0000/"))) << described.toStdString();
    ASSERT_TRUE(child.leave(described));
}

TEST(AnnotationPropertiesAcrossARestart, AFreshProcessDrawsTheRestyledDistance)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir folder;
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    // The child has to finish first, because the review file it leaves behind is read below.
    const std::optional<QString> before = RestartChild::run(QStringLiteral("AnnotationPropertiesAcrossARestartChild.*"),
                                                            reviewFile, {{QLatin1String(kChildVariable), reviewFile}});
    ASSERT_TRUE(before);

    // Locals are destroyed in reverse order, so the viewer goes first, then the configuration,
    // then the process objects.
    const ProcessObjectsScope processObjects;
    registerOnce();
    _USER_PARAM_ config;
    // The records must be in the configuration before the image opens, since the distance is
    // expected right after opening.
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    Host host(&config);
    ASSERT_TRUE(host.open());
    ASSERT_EQ(host.annotations()->GetAnnotationCount(), 1);
    CAnno *distance = host.annotations()->GetAnnotation(0);
    EXPECT_EQ(distance->GetLineColor(), 0x0000FFu);
    EXPECT_EQ(distance->GetThickness(), 4);
    // Compares the saved record as well as the pens, so a change in position or text would also
    // show.
    EXPECT_EQ(host.describe(), *before);
}
