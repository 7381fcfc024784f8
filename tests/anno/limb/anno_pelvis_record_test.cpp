// The pelvis analysis's record in a real cell: showing it at another zoom or in another cell
// size leaves the record as it was read, while the user's moves of a landmark or of the MD box
// still change it.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTemporaryDir>
#include <QTest>
// std
#include <functional>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/limb/anno_pelvis_analysis.h"
#include "limb_test_image.h"
#include "model/instance.h"
#include "view/cell/cell_user.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

namespace {

constexpr int kPelvisTool = 68;

// The seventeen landmarks of the pelvis example, image points.
const std::vector<QPoint> kLandmarks = {{100, 300}, {500, 300}, {150, 420}, {220, 360}, {450, 410}, {380, 365},
                                        {300, 250}, {330, 262}, {80, 150},  {500, 150}, {200, 180}, {420, 175},
                                        {130, 200}, {190, 215}, {480, 210}, {420, 222}, {260, 100}};

using celluser::annotationsOf;
using celluser::drag;
using celluser::paint;
using celluser::screen;

// A plain 512 x 512 image at zoom 1 in a 520 x 520 window (the cell's margin is 4 pixels).
struct Shown {
    QTemporaryDir folder;
    PlaceholderWindow window;
    bool ok = false;
    Shown()
    {
        const QString path = limbtest::MarkerImage(folder.path(), QStringLiteral("plain.dcm"), 512, 512, {}, {}, {});
        window.resize(520, 520);
        ok = !path.isEmpty() && window.open(path);
        if (ok) {
            window.show();
            ok = QTest::qWaitForWindowExposed(&window);
        }
        if (ok) {
            window.cell()->SetZoom(1.0);
            paint(window);
        }
    }
    // The analysis placed with clicks at the landmarks and painted; the record as saved then.
    QString place()
    {
        window.cell()->SelectTool(kPelvisTool, QString());
        for (const QPoint p : kLandmarks) {
            QTest::mousePress(window.cell()->Surface(), Qt::LeftButton, {}, screen(window, p));
            QTest::mouseRelease(window.cell()->Surface(), Qt::LeftButton, {}, screen(window, p));
        }
        window.cell()->SelectTool(0, QString());
        paint(window);
        return annotationsOf(window)->SaveAnnotations();
    }
};

} // namespace

TEST(PelvisRecord, ShowingAtAnotherZoomLeavesTheRecord)
{
    QString saved;
    {
        Shown placing;
        ASSERT_TRUE(placing.ok);
        saved = placing.place();
        ASSERT_EQ(annotationsOf(placing.window)->GetAnnotationCount(), 1);
        ASSERT_EQ(annotationsOf(placing.window)->GetAnnotation(0)->GetPointCount(), 27);
    }
    Shown shown;
    ASSERT_TRUE(shown.ok);
    annotationsOf(shown.window)->LoadAnnotations(saved);
    ASSERT_EQ(annotationsOf(shown.window)->GetAnnotationCount(), 1);
    const struct {
        const char *name;
        std::function<void()> show;
    } views[] = {
        {"zoom 2", [&] { shown.window.cell()->SetZoom(2.0); }},
        {"zoom 0.5", [&] { shown.window.cell()->SetZoom(0.5); }},
        {"a tall narrow cell", [&] { shown.window.resize(300, 700); }},
    };
    for (const auto &view : views) {
        SCOPED_TRACE(view.name);
        view.show();
        paint(shown.window);
        annotationsOf(shown.window)->GetAnnotation(0)->SetSelected(true);
        paint(shown.window);
        EXPECT_EQ(annotationsOf(shown.window)->SaveAnnotations().toStdString(), saved.toStdString());
    }
}

// A landmark dragged at zoom 2 and the MD box dragged at zoom 1 change the record; read again
// and shown at zoom 0.5, the edited record stays as saved.
TEST(PelvisRecord, MovingALandmarkOrTheMdBoxChangesTheRecord)
{
    struct Case {
        const char *name;
        double zoom;
        std::function<std::pair<QPoint, QPoint>(PlaceholderWindow &, CAnnoPelvisAnalysis &)> where;
        std::vector<int> moved; // points that must differ from the record placed
    };
    const Case cases[] = {
        {"the left height's reference point", 2.0,
         [](PlaceholderWindow &w, CAnnoPelvisAnalysis &) {
             return std::pair(screen(w, {220, 360}), screen(w, {226, 350}));
         },
         {3}},
        {"the MD box", 1.0,
         [](PlaceholderWindow &, CAnnoPelvisAnalysis &a) {
             const QPoint c = a.GetMdBoxRect().toQRect().center();
             return std::pair(c, c + QPoint(30, 40));
         },
         {24}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString edited;
        {
            Shown shown;
            ASSERT_TRUE(shown.ok);
            const QString placed = shown.place();
            shown.window.cell()->SetZoom(c.zoom);
            paint(shown.window);
            ASSERT_EQ(annotationsOf(shown.window)->SaveAnnotations(), placed);
            auto *a = dynamic_cast<CAnnoPelvisAnalysis *>(annotationsOf(shown.window)->GetAnnotation(0));
            ASSERT_NE(a, nullptr);
            const std::vector<QPoint> before = a->GetPoints();
            const auto [from, to] = c.where(shown.window, *a);
            ASSERT_TRUE(shown.window.cell()->GetDisplayStatus().imageArea.contains(from));
            drag(shown.window.cell()->Surface(), from, to);
            paint(shown.window);
            edited = annotationsOf(shown.window)->SaveAnnotations();
            EXPECT_NE(edited.toStdString(), placed.toStdString());
            a = dynamic_cast<CAnnoPelvisAnalysis *>(annotationsOf(shown.window)->GetAnnotation(0));
            ASSERT_NE(a, nullptr);
            for (const int i : c.moved)
                EXPECT_NE(a->GetPoints()[size_t(i)], before[size_t(i)]) << "point " << i;
        }
        Shown again;
        ASSERT_TRUE(again.ok);
        annotationsOf(again.window)->LoadAnnotations(edited);
        again.window.cell()->SetZoom(0.5);
        paint(again.window);
        EXPECT_EQ(annotationsOf(again.window)->SaveAnnotations().toStdString(), edited.toStdString());
    }
}
