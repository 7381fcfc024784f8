// The sagittal analysis on the recording surface, through the orientations, in its record, in
// the image menu and across a restart, on the fixture of sagittal_test_support.h.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
// std
#include <cmath>
#include <functional>
// Local
#include "anno/core/anno_command.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_type_registry.h"
#include "anno/spine/anno_sagittal_spine_alignment_analysis.h"
#include "anno/spine/sagittal_geometry.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "frames/viewer/image_context_menu.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "platform/recording_graphics.h"
#include "sagittal_test_support.h"
#include "spine_test_support.h"
#include "spine_viewer_host.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "viewer_fixture.h"

namespace geo = annogeometry;

namespace {

const platform::Rect kDisplay(0, 0, 640, 800), kImage(0, 0, 640, 800);

std::vector<platform::Primitive> fills(const platform::RecordingGraphics &g)
{
    std::vector<platform::Primitive> out;
    for (const auto &p : g.primitives()) {
        if (p.brush && p.kind == platform::Primitive::Kind::Ellipse && p.brush->color.rgb() == QColor(118, 65, 182).rgb())
            out.push_back(p);
    }
    return out;
}

bool hasPolylineOf(const platform::RecordingGraphics &g, QRgb argb)
{
    for (const auto &p : g.ofKind(platform::Primitive::Kind::Lines)) {
        if (p.pen && p.pen->color.rgba() == argb)
            return true;
    }
    return false;
}

} // namespace

TEST(SagittalAnalysis, DrawnHeadsCurvesAndOutlines)
{
    const auto a = sagittaltest::MakeFixture();
    platform::RecordingGraphics g;
    a->Draw(g, kDisplay, kImage);
    // Head fills at alpha 25 of RGB(118, 65, 182) (the two big discs; the small ones are the
    // centre dots).
    const auto heads = fills(g);
    ASSERT_GE(heads.size(), 2u);
    EXPECT_EQ(heads[0].brush->color.alpha(), 25);
    for (const QRgb colour : {0xFF9ACD32u, 0xFF8B008Bu, 0xFF00BFFFu})
        EXPECT_TRUE(hasPolylineOf(g, colour)) << std::hex << colour;
    // No labels while the shape is hidden: the result panel is the only text.
    EXPECT_EQ(g.texts(), a->GetStrings());
    EXPECT_EQ(g.texts().size(), 22);
    a->SetFaded(true);
    platform::RecordingGraphics faded;
    a->DrawHeadCircle(faded, QPointF(0, 0), QPointF(100, 0), QPointF(50, 50));
    ASSERT_FALSE(fills(faded).empty());
    EXPECT_EQ(fills(faded)[0].brush->color.alpha(), 12);
    a->SetFaded(false);

    // The shape shown: 22 outlines with their labels instead of the curves; the labels at 80
    // percent of the font, times the zoom.
    a->SetShowSpineShape(1);
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        platform::RecordingGraphics shown;
        a->Draw(shown, platform::Rect(0, 0, int(640 * zoom), int(800 * zoom)), kImage);
        EXPECT_EQ(shown.ofKind(platform::Primitive::Kind::Polygon).size(), 22u);
        EXPECT_FALSE(hasPolylineOf(shown, 0xFF8B008Bu));
        QStringList labels;
        for (int k = 0; k < sagittal::kBoxCount; ++k)
            labels << QString::fromLatin1(sagittal::VertebraLabel(k));
        EXPECT_EQ(shown.texts().mid(0, sagittal::kBoxCount), labels);
        EXPECT_EQ(shown.texts().mid(sagittal::kBoxCount), a->GetStrings()); // and the panel
        EXPECT_EQ(CAnnoSagittalSpineAlignmentAnalysis::VertebraLabelFontSize(60, zoom), zoom == 1 ? 48 : 96);
    }
}

TEST(SagittalAnalysis, PreviewStepsAndStops)
{
    const std::vector<QPoint> &p = sagittaltest::FixturePoints();
    const auto preview = [&](int n, QPoint mouse) {
        auto a = std::make_unique<CAnnoSagittalSpineAlignmentAnalysis>();
        a->CopyPoints(std::vector<QPoint>(p.begin(), p.begin() + n));
        a->SetState(CAnno::StateCollecting);
        const QPoint s = geo::ImageToScreenPoint(mouse.x(), mouse.y(), kDisplay, kImage);
        auto g = std::make_unique<platform::RecordingGraphics>();
        a->DrawTrackingPoint(*g, s.x(), s.y(), kDisplay, kImage);
        return std::pair {std::move(a), std::move(g)};
    };
    // Five points, the mouse on the fifth: the first circle and the numbered handles only.
    {
        auto [a, g] = preview(5, p[4]);
        EXPECT_EQ(fills(*g).size(), 2u); // circle 1 and its centre dot
        EXPECT_TRUE(g->ofKind(platform::Primitive::Kind::Line).empty());
        EXPECT_EQ(g->texts(), (QStringList {"1", "2", "3", "4", "5"}));
    }
    // Seven points, the mouse on P6: the endplate stops the preview; no boxes.
    {
        auto [a, g] = preview(7, p[6]);
        EXPECT_EQ(fills(*g).size(), 4u);
        int dotted = 0;
        for (const auto &line : g->ofKind(platform::Primitive::Kind::Line))
            dotted += line.pen->dashStyle == platform::DashStyle::Dot;
        EXPECT_EQ(dotted, 1); // the heads' centres joined
        for (const auto &box : a->ComputedBoxes())
            EXPECT_FALSE(box);
    }
    // Ten points: the lumbar section drawn and its boxes built.
    {
        auto [a, g] = preview(10, p[9]);
        EXPECT_TRUE(hasPolylineOf(*g, 0xFF9ACD32u));
        EXPECT_TRUE(a->ComputedBoxes()[17]);
        EXPECT_FALSE(a->ComputedBoxes()[5]);
    }
}

TEST(SagittalAnalysis, BoxesAndEditsFollowEveryOrientation)
{
    const platform::Rect display(0, 0, 640, 800);
    struct Step {
        bool flip;
        bool vertical; // for a flip; direction for a turn
    };
    // The eight states of mirrors and turns, each reached from the fixture.
    const std::vector<std::vector<Step>> routes = {
        {}, {{true, false}}, {{true, true}}, {{true, true}, {true, false}}, {{false, true}},
        {{false, true}, {true, true}}, {{false, true}, {true, false}}, {{false, false}},
    };
    std::set<int> states;
    for (const auto &route : routes) {
        auto a = sagittaltest::MakeFixture();
        a->SetShowSpineShape(1);
        platform::RecordingGraphics g;
        a->Draw(g, display, kImage);
        std::vector<QPointF> centres;
        for (int k = 0; k < sagittal::kBoxCount; ++k)
            centres.push_back(*sagittal::GetVertebraCenter(a->ComputedBoxes(), k, 0));
        int w = 640, h = 800;
        std::function<QPointF(QPointF)> follow = [](QPointF q) { return q; };
        for (const Step &s : route) {
            const int ww = w, hh = h;
            if (s.flip) {
                a->FlipPoints(s.vertical, ww, hh);
                follow = [follow, s, ww, hh](QPointF q) { return geo::FlipPointF(follow(q), s.vertical, ww, hh); };
            } else {
                a->RotatePoints(s.vertical, ww, hh);
                follow = [follow, s, ww, hh](QPointF q) {
                    return geo::RotatePointInImageF(follow(q), s.vertical ? -90.0 : 90.0, ww, hh);
                };
                std::swap(w, h);
            }
        }
        states.insert(a->GetRotateState());
        SCOPED_TRACE(a->GetRotateState());
        const platform::Rect image(0, 0, w, h);
        platform::RecordingGraphics turned;
        a->Draw(turned, platform::Rect(0, 0, w, h), image);
        for (int k = 0; k < sagittal::kBoxCount; ++k) {
            const QPointF expected = follow(centres[size_t(k)]);
            const auto computed = sagittal::GetVertebraCenter(a->ComputedBoxes(), k, a->GetRotateState());
            const auto edited = sagittal::GetVertebraCenter(*a->EditedBoxes(), k, a->GetRotateState());
            ASSERT_TRUE(computed && edited);
            EXPECT_NEAR(computed->x(), expected.x(), 0.05) << k;
            EXPECT_NEAR(computed->y(), expected.y(), 0.05) << k;
            EXPECT_NEAR(edited->x(), expected.x(), 0.05) << k;
            EXPECT_NEAR(edited->y(), expected.y(), 0.05) << k;
        }
    }
    EXPECT_EQ(states.size(), 8u);
}

TEST(SagittalAnalysis, RecordsOfEveryVersionAndWhatIsNotSaved)
{
    const auto a = sagittaltest::MakeFixture();
    a->SetShowSpineShape(1);
    platform::RecordingGraphics g;
    a->Draw(g, kDisplay, kImage);
    const QString record = a->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("604|2|45000.500000|admin|15|60|Segoe UI|16777215|1|16777215|0|1|1|0|"
                                                 "370|70|330|110|")))
        << record.toStdString();
    // Outlines as computed are built again from the points: neither saved nor cloned.
    ASSERT_TRUE(a->EditedBoxes());
    EXPECT_FALSE(a->IsOutlineEdited());
    {
        const std::unique_ptr<CAnno> clone = CAnnoTypeRegistry::CloneOf(*a);
        auto *copy = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(clone.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->EditedBoxes());
        EXPECT_EQ(copy->GetShowSpineShape(), 1);
        CAnnoSagittalSpineAlignmentAnalysis read;
        ASSERT_TRUE(read.FromString(record));
        EXPECT_EQ(read.ToString(), record);
        EXPECT_FALSE(read.EditedBoxes());
    }
    // A box the user moved goes with the record and the clone, every corner to the last digit,
    // after the points where a reader that stops there does not see it.
    platform::RecordingGraphics h;
    a->HitTest(geo::MapImageToScreenF(QPointF(367.2, 380.4), kDisplay, kImage).toPoint(), kDisplay, kImage);
    ASSERT_GE(a->SelectedBox(), 0);
    a->ResetTrackPoint();
    a->DrawTrackingMove(h, 10, 0, kDisplay, kImage);
    const sagittal::Boxes edited = *a->EditedBoxes();
    ASSERT_NE(edited, a->ComputedBoxes());
    const QString withOutline = a->ToString();
    ASSERT_TRUE(withOutline.startsWith(record)) << withOutline.toStdString();
    EXPECT_TRUE(withOutline.mid(record.size()).startsWith(QStringLiteral("22|0|"))) << withOutline.toStdString();
    const std::unique_ptr<CAnno> clone = CAnnoTypeRegistry::CloneOf(*a);
    auto *copy = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(clone.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->EditedBoxes());
    EXPECT_EQ(*copy->EditedBoxes(), edited);
    CAnnoSagittalSpineAlignmentAnalysis read;
    read.SetPixelSpacing(0.5f, 0.5f);
    ASSERT_TRUE(read.FromString(withOutline));
    ASSERT_TRUE(read.EditedBoxes());
    EXPECT_EQ(*read.EditedBoxes(), edited);
    EXPECT_EQ(read.ToString(), withOutline);
    platform::RecordingGraphics again;
    read.Draw(again, kDisplay, kImage);
    EXPECT_EQ(read.GetStrings(), a->GetStrings());
    // Reset, the outlines are computed ones again and the record drops them.
    a->ToggleKeepSpineShape();
    EXPECT_EQ(a->ToString(), QString(record).replace(QStringLiteral("|0|1|1|0|370|"), QStringLiteral("|0|1|0|0|370|")));

    // Version 0: flip and show only; version 1 adds keep.
    QString tail;
    for (const QPoint &p : sagittaltest::FixturePoints())
        tail += QStringLiteral("%1|%2|").arg(p.x()).arg(p.y());
    CAnnoSagittalSpineAlignmentAnalysis v0, v1;
    ASSERT_TRUE(v0.FromString(QStringLiteral("604|0|1.0|a|15|60|S|0|1|0|1|1|") + tail));
    EXPECT_EQ(v0.GetFlipState(), 1);
    EXPECT_EQ(v0.GetShowSpineShape(), 1);
    EXPECT_EQ(v0.GetKeepSpineShape(), 1);
    EXPECT_EQ(v0.GetRotateState(), 0);
    ASSERT_TRUE(v1.FromString(QStringLiteral("604|1|1.0|a|15|60|S|0|1|0|0|0|0|") + tail));
    EXPECT_EQ(v1.GetKeepSpineShape(), 0);
    const QString fourteen = tail.section(QLatin1Char('|'), 0, 27) + QLatin1Char('|');
    for (const QString &bad :
         {"604|2|1.0|a|14|60|S|0|1|0|0|0|1|0|" + fourteen, "604|2|1.0|a|16|60|S|0|1|0|0|0|1|0|" + tail + "1|1|",
          "604|9|1.0|a|15|60|S|0|1|0|0|0|1|0|" + tail, "604|2|1.0|a|15|60|S|0|1|0|12|0|1|0|" + tail,
          "604|2|1.0|a|15|60|S|0|1|0|0|0|1|-1|" + tail,
          // Damaged outlines after the points: a short box, a box index twice or
          // out of range, a corner not a finite number, a stray field.
          "604|2|1.0|a|15|60|S|0|1|0|0|1|1|0|" + tail + "1|4|1|2|3|4|5|6|7|",
          "604|2|1.0|a|15|60|S|0|1|0|0|1|1|0|" + tail + "2|4|1|2|3|4|5|6|7|8|4|1|2|3|4|5|6|7|8|",
          "604|2|1.0|a|15|60|S|0|1|0|0|1|1|0|" + tail + "1|22|1|2|3|4|5|6|7|8|",
          "604|2|1.0|a|15|60|S|0|1|0|0|1|1|0|" + tail + "1|4|1|2|3|nan|5|6|7|8|",
          "604|2|1.0|a|15|60|S|0|1|0|0|1|1|0|" + tail + "1|4|1|2|3|1e9|5|6|7|8|",
          "604|2|1.0|a|15|60|S|0|1|0|0|1|1|0|" + tail + "x|"}) {
        SCOPED_TRACE(bad.left(30).toStdString());
        CAnnoSagittalSpineAlignmentAnalysis x;
        EXPECT_FALSE(x.FromString(bad));
    }
    // All points equal, or collinear heads: drawn as far as sound, no NaN, no crash.
    CAnnoSagittalSpineAlignmentAnalysis same;
    same.CopyPoints(std::vector<QPoint>(15, QPoint(100, 100)));
    same.SetState(CAnno::StateIdle);
    platform::RecordingGraphics s;
    same.Draw(s, kDisplay, kImage);
    EXPECT_FALSE(same.GetHipAxis());
    EXPECT_FALSE(same.GetC2Centre());
    for (const auto &p : s.primitives()) {
        for (const QPointF &q : p.points)
            EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()));
    }
}

namespace {

// Counts the paints a widget gets: a command that repaints its cell by itself is seen without
// any further input.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A drag of the mouse over the cell as the window system sends it, from one screen point to
// another in a few moves with the queued paints run between them.
void dragOn(CUIInstanceBase *cell, QPoint from, QPoint to)
{
    QWidget *surface = cell->Surface();
    QTest::mouseMove(surface, from);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QApplication::processEvents();
    for (int i = 1; i <= 4; ++i) {
        const QPointF at = QPointF(from) + QPointF(to - from) * i / 4;
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(surface, &move);
        QApplication::processEvents();
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

// The outline corners that differ between two sets of boxes.
std::vector<QPointF> movedCorners(const sagittal::Boxes &before, const sagittal::Boxes &after)
{
    std::vector<QPointF> moved;
    for (size_t k = 0; k < before.size(); ++k) {
        if (!before[k] || !after[k])
            continue;
        for (size_t c = 0; c < 4; ++c) {
            if ((*before[k])[c] != (*after[k])[c])
                moved.push_back((*after[k])[c]);
        }
    }
    return moved;
}

// The item of the image menu of the cell, as the frame's states leave it; empty when missing.
MenuSpec::Item imageMenuItem(CMainFrameViewer &main, CUIInstanceBase *cell, int id)
{
    MenuSpec menu;
    EXPECT_EQ(main.BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
    const MenuSpec::Item *found = menu.FindItem(id);
    return found ? *found : MenuSpec::Item {};
}

// A corner of T9 dragged 14 pixels right and 9 down through the cell; true when the outlines
// followed: one corner moved, and it lies where the mouse let go (an image pixel is about two on
// these cells).
bool dragsT9Corner(CUIInstanceBase *cell, const CAnnoSagittalSpineAlignmentAnalysis &a, int corner = 0)
{
    const platform::Rect &D = cell->GetDisplayStatus().imageArea, &I = cell->GetDisplayStatus().imageRect;
    const sagittal::Boxes before = a.Boxes();
    if (!before[13])
        return false;
    const QPoint from = geo::MapImageToScreenF((*before[13])[size_t(corner)], D, I).toPoint(),
                 to = from + QPoint(14, 9);
    dragOn(cell, from, to);
    const std::vector<QPointF> moved = movedCorners(before, a.Boxes());
    const QPointF released = geo::ScreenToImagePointF(to.x(), to.y(), D, I);
    return moved.size() == 1 && std::abs(moved[0].x() - released.x()) < 3 && std::abs(moved[0].y() - released.y()) < 3;
}

} // namespace

// "Reset Spine Shape" switches the kept outlines off and on again while they show, its check
// mark following the keep flag and the boxes dragging again once kept; both spine commands show
// their change at once.
TEST(SagittalAnalysis, ShowAndResetSpineShapeInTheImageMenu)
{
    QTemporaryDir folder;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.openPath(spinetest::makeImage(folder.path(), 640, 800, QStringLiteral("0.5\\0.5")));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    ASSERT_TRUE(container);
    container->AddAnnotation(sagittaltest::MakeFixture())->SetSelected(true);
    auto *a = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(container->GetAnnotation(0));
    ASSERT_TRUE(a);
    const auto item = [&](int id) { return imageMenuItem(*viewer.main, cell, id); };
    // Each command is seen in the cell's pixels once the cell has painted, with no other input.
    cell->repaint();
    ASSERT_TRUE(cell->Surface());
    PaintCounter paints(cell->Surface());
    const auto run = [&](int id) {
        const QImage before = cell->grab().toImage();
        paints.count = 0;
        EXPECT_TRUE(viewer.frame(0)->onCommand(id));
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, testdata::kPatienceMs))
            << id << " did not repaint the cell";
        return cell->grab().toImage() != before;
    };
    const platform::Rect &D = cell->GetDisplayStatus().imageArea, &I = cell->GetDisplayStatus().imageRect;
    const auto dragT9 = [&] { return dragsT9Corner(cell, *a); };

    EXPECT_EQ(item(15663).text, QStringLiteral("Show Spine Shape"));
    EXPECT_FALSE(item(15663).checked);
    // Without the outlines there is nothing to reset.
    EXPECT_EQ(item(15664).text, QStringLiteral("Reset Spine Shape"));
    EXPECT_FALSE(item(15664).enabled);
    EXPECT_FALSE(item(15664).checked);
    EXPECT_FALSE(run(15664));
    EXPECT_EQ(a->GetKeepSpineShape(), 1);

    EXPECT_TRUE(run(15663));
    EXPECT_EQ(a->GetShowSpineShape(), 1);
    EXPECT_TRUE(item(15663).checked);
    EXPECT_TRUE(dragT9());

    struct Step {
        int keep;          // the flag after the reset
        bool pixelsChange; // the dragged corner goes back to the computed shape
        bool drags;
    };
    // Twice: off (the edit goes, the boxes stay as computed) and on again (they drag).
    for (const Step &step : {Step {0, true, false}, Step {1, false, true}}) {
        SCOPED_TRACE(step.keep);
        EXPECT_EQ(run(15664), step.pixelsChange);
        EXPECT_EQ(a->GetKeepSpineShape(), step.keep);
        const MenuSpec::Item reset = item(15664);
        EXPECT_TRUE(reset.enabled);
        EXPECT_EQ(reset.checked, step.keep == 0);
        EXPECT_TRUE(movedCorners(a->ComputedBoxes(), a->Boxes()).empty());
        EXPECT_EQ(dragT9(), step.drags);
        // A press beside every handle and box leaves the analysis unselected; a click on the
        // handle of a femoral head selects it again.
        EXPECT_EQ(a->IsSelected(), step.drags);
        const QPoint head = geo::ImageToScreenPoint(a->GetPoints()[0].x(), a->GetPoints()[0].y(), D, I);
        dragOn(cell, head, head);
        EXPECT_TRUE(a->IsSelected());
    }
    // Off and on again before any paint: the edit is gone all the same, and the boxes drag at once.
    ASSERT_FALSE(movedCorners(a->ComputedBoxes(), a->Boxes()).empty());
    EXPECT_TRUE(viewer.frame(0)->onCommand(15664));
    EXPECT_TRUE(viewer.frame(0)->onCommand(15664));
    EXPECT_EQ(a->GetKeepSpineShape(), 1);
    EXPECT_TRUE(movedCorners(a->ComputedBoxes(), a->Boxes()).empty());
    EXPECT_TRUE(dragT9());

    EXPECT_TRUE(run(15663));
    EXPECT_EQ(a->GetShowSpineShape(), 0);
    EXPECT_FALSE(item(15663).checked);
    EXPECT_FALSE(item(15664).enabled);
}

namespace {

constexpr char kSagittalChild[] = "ZAVRIX_SAGITTAL_FOLDER";

QString sagittalImage(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("sagittal.dcm"));
}

// Makes the sagittal image in the folder and runs the child test `filter` on it with the folder
// in `variable`: what the child wrote as "described", empty when either failed.
QString describedByChild(const QTemporaryDir &folder, const QString &filter, const char *variable)
{
    spinetest::makeImage(folder.path(), 640, 800, QStringLiteral("0.5\\0.5"), QStringLiteral("sagittal.dcm"));
    QFile described(folder.filePath(QStringLiteral("described")));
    if (!spinetest::runChild(filter, variable, folder.path()) || !described.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(described.readAll());
}

// The records and texts, and the outlines' corners to two decimals.
QString describeWithOutlines(spinetest::ViewerHost &host, const QString &file)
{
    QString text = host.describe({file});
    auto *a = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(host.annotationsOf(file)->GetAnnotation(0));
    if (!a)
        return text + QStringLiteral("no analysis");
    for (const auto &box : a->Boxes()) {
        if (!box)
            continue;
        for (const QPointF &c : *box)
            text += QString::asprintf("%.2f,%.2f ", c.x(), c.y());
    }
    return text;
}

// The analysis placed on the file's cell by its ribbon command and 14 clicks, and selected; null
// when the cell does not hold exactly it.
CAnnoSagittalSpineAlignmentAnalysis *placeSelected(spinetest::ViewerHost &host, const QString &file)
{
    EXPECT_TRUE(host.frame()->onCommand(14525));
    const std::vector<QPoint> &p = sagittaltest::FixturePoints();
    host.clicks(file, std::vector<QPoint>(p.begin(), p.begin() + 14));
    CAnnoContainer *annotations = host.annotationsOf(file);
    if (!annotations || annotations->GetAnnotationCount() != 1)
        return nullptr;
    auto *a = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(annotations->GetAnnotation(0));
    if (a)
        a->SetSelected(true);
    return a;
}

// placeSelected with its outlines shown by the image menu's command, as the user shows them;
// null when either fails.
CAnnoSagittalSpineAlignmentAnalysis *placeShown(spinetest::ViewerHost &host, const QString &file)
{
    CAnnoSagittalSpineAlignmentAnalysis *a = placeSelected(host, file);
    // The commands act on the cell under the menu.
    if (!a || !imageMenuItem(*host.window(), host.cellOf(file), 15663).enabled || !host.frame()->onCommand(15663))
        return nullptr;
    return a->GetShowSpineShape() == 1 ? a : nullptr;
}

// A child run's viewer on the sagittal image of its folder, each save written to the folder's
// review file.
struct ChildViewer {
    explicit ChildViewer(const QString &folder)
        : file(sagittalImage(folder))
        , reviewFile(QDir(folder).filePath(QLatin1String(kReviewStudyFileName)))
        , host(&config)
    {
        host.setReviewSaver([this] { saveReviewStudyFile(reviewFile, config.Config.ReviewStudyTable); });
    }
    const ProcessObjectsScope processObjects;
    const QString file, reviewFile;
    _USER_PARAM_ config;
    spinetest::ViewerHost host;
};

} // namespace

TEST(SagittalAnalysisAcrossARestartChild, PlaceShowAndQuit)
{
    const QString folder = qEnvironmentVariable(kSagittalChild);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SagittalAnalysisAcrossARestart";
    const ProcessObjectsScope processObjects;
    const QString file = sagittalImage(folder);
    const QString reviewFile = QDir(folder).filePath(QLatin1String(kReviewStudyFileName));
    _USER_PARAM_ config;
    QString described;
    {
        spinetest::ViewerHost host(&config);
        host.setReviewSaver([&] { saveReviewStudyFile(reviewFile, config.Config.ReviewStudyTable); });
        ASSERT_TRUE(host.open({file}));
        ASSERT_TRUE(placeSelected(host, file));
        host.annotationsOf(file)->ShowSpineShape();
        described = describeWithOutlines(host, file);
    }
    EXPECT_TRUE(described.startsWith(QStringLiteral("604|2|"))) << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("|T9|"))) << described.toStdString();
    // The result rows are part of what must come back.
    EXPECT_TRUE(described.contains(QStringLiteral("|Pelvic Tilt : "))) << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("|Total Length : "))) << described.toStdString();
    QFile out(QDir(folder).filePath(QStringLiteral("described")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(described.toUtf8());
}

TEST(SagittalAnalysisAcrossARestart, PointsFlagsAndOutlinesComeBack)
{
    QTemporaryDir folder;
    const QString before
        = describedByChild(folder, QStringLiteral("SagittalAnalysisAcrossARestartChild.*"), kSagittalChild);
    ASSERT_FALSE(before.isEmpty());
    const QString file = sagittalImage(folder.path());
    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(folder.filePath(QLatin1String(kReviewStudyFileName)), config.Config.ReviewStudyTable));
    spinetest::ViewerHost host(&config);
    ASSERT_TRUE(host.open({file}));
    EXPECT_EQ(describeWithOutlines(host, file), before);
}

namespace {

constexpr char kResetChild[] = "ZAVRIX_SPINE_RESET_FOLDER";

} // namespace

TEST(SpineShapeResetAcrossARestartChild, ShowDragResetAndQuit)
{
    const QString folder = qEnvironmentVariable(kResetChild);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SpineShapeResetAcrossARestart";
    ChildViewer child(folder);
    ASSERT_TRUE(child.host.open({child.file}));
    CAnnoSagittalSpineAlignmentAnalysis *a = placeShown(child.host, child.file);
    ASSERT_TRUE(a);
    EXPECT_TRUE(dragsT9Corner(child.host.cellOf(child.file), *a));
    EXPECT_TRUE(child.host.frame()->onCommand(15664));
    EXPECT_EQ(a->GetShowSpineShape(), 1);
    EXPECT_EQ(a->GetKeepSpineShape(), 0);
}

// The outlines reset and saved so come back reset, the reset ticked and still to be undone: once
// undone, the boxes drag again and the record keeps them kept.
TEST(SpineShapeResetAcrossARestart, TheResetComesBackAndIsUndone)
{
    QTemporaryDir folder;
    const QString file = spinetest::makeImage(folder.path(), 640, 800, QStringLiteral("0.5\\0.5"), QStringLiteral("sagittal.dcm"));
    ASSERT_TRUE(spinetest::runChild(QStringLiteral("SpineShapeResetAcrossARestartChild.*"), kResetChild, folder.path()));
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    const ProcessObjectsScope processObjects;
    {
        _USER_PARAM_ config;
        ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
        spinetest::ViewerHost host(&config);
        host.setReviewSaver([&] { saveReviewStudyFile(reviewFile, config.Config.ReviewStudyTable); });
        ASSERT_TRUE(host.open({file}));
        ASSERT_EQ(host.annotationsOf(file)->GetAnnotationCount(), 1);
        auto *a = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(host.annotationsOf(file)->GetAnnotation(0));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->GetShowSpineShape(), 1);
        EXPECT_EQ(a->GetKeepSpineShape(), 0);
        a->SetSelected(true);
        CUIInstanceBase *cell = host.cellOf(file);
        const MenuSpec::Item reset = imageMenuItem(*host.window(), cell, 15664);
        EXPECT_TRUE(reset.enabled);
        EXPECT_TRUE(reset.checked);
        EXPECT_TRUE(host.frame()->onCommand(15664));
        EXPECT_FALSE(imageMenuItem(*host.window(), cell, 15664).checked);
        EXPECT_TRUE(dragsT9Corner(cell, *a));
    }
    // The undone reset as the next start reads it.
    _USER_PARAM_ saved;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, saved.Config.ReviewStudyTable));
    spinetest::ViewerHost again(&saved);
    ASSERT_TRUE(again.open({file}));
    auto *b = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(again.annotationsOf(file)->GetAnnotation(0));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetShowSpineShape(), 1);
    EXPECT_EQ(b->GetKeepSpineShape(), 1);
}

namespace {

constexpr char kEditChild[] = "ZAVRIX_SPINE_EDIT_FOLDER";

// The result row that starts with `name`, as the image's annotations last drew it.
QString rowOf(CAnnoSagittalSpineAlignmentAnalysis &a, const QString &name)
{
    for (const QString &row : a.GetStrings())
        if (row.startsWith(name))
            return row;
    return QString();
}

} // namespace

TEST(EditedOutlineAcrossARestartChild, ShowDragAndQuit)
{
    const QString folder = qEnvironmentVariable(kEditChild);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by EditedOutlineAcrossARestart";
    QString described;
    {
        ChildViewer child(folder);
        ASSERT_TRUE(child.host.open({child.file}));
        CAnnoSagittalSpineAlignmentAnalysis *a = placeShown(child.host, child.file);
        ASSERT_TRUE(a);
        const QString lengthBefore = rowOf(*a, QStringLiteral("T1-L1 Length : "));
        const QString totalBefore = rowOf(*a, QStringLiteral("Total Length : "));
        ASSERT_FALSE(lengthBefore.isEmpty());
        ASSERT_TRUE(dragsT9Corner(child.host.cellOf(child.file), *a));
        // The corrected outline measures otherwise.
        EXPECT_NE(rowOf(*a, QStringLiteral("T1-L1 Length : ")), lengthBefore);
        EXPECT_NE(rowOf(*a, QStringLiteral("Total Length : ")), totalBefore);
        described = describeWithOutlines(child.host, child.file);
    }
    QFile out(QDir(folder).filePath(QStringLiteral("described")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(described.toUtf8());
}

// A corner of the outlines dragged, the values it changed and the outlines come back as they
// were left, to the last digit, and the corner drags on from there.
TEST(EditedOutlineAcrossARestart, TheCorrectedValuesComeBack)
{
    QTemporaryDir folder;
    const QString before = describedByChild(folder, QStringLiteral("EditedOutlineAcrossARestartChild.*"), kEditChild);
    ASSERT_FALSE(before.isEmpty());
    const QString file = sagittalImage(folder.path());
    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    ASSERT_TRUE(
        readReviewStudyFile(folder.filePath(QLatin1String(kReviewStudyFileName)), config.Config.ReviewStudyTable));
    spinetest::ViewerHost host(&config);
    ASSERT_TRUE(host.open({file}));
    EXPECT_EQ(describeWithOutlines(host, file), before);
    auto *a = dynamic_cast<CAnnoSagittalSpineAlignmentAnalysis *>(host.annotationsOf(file)->GetAnnotation(0));
    ASSERT_TRUE(a);
    a->SetSelected(true);
    // Shown and kept: the menu ticks the shape and leaves the reset unticked, and the corner drags on.
    EXPECT_TRUE(imageMenuItem(*host.window(), host.cellOf(file), 15663).checked);
    EXPECT_FALSE(imageMenuItem(*host.window(), host.cellOf(file), 15664).checked);
    // Another corner than the tests before pressed, lest the press make a double click with theirs.
    EXPECT_TRUE(dragsT9Corner(host.cellOf(file), *a, 2));
}
