// The cross angles, the conjunctive line and the clock face in a real cell on a 600 x 400
// image whose rows lie 0.5 mm and columns 0.25 mm apart, each tool chosen through the cell's
// style item and placed by clicks without a move between them, double-clicks and right-clicks
// as a user gives them.

// std
#include <cmath>
// Qt
#include <QTemporaryDir>
// Local
#include "anno/general/anno_clock_face.h"
#include "anno/general/anno_conjunctive_line.h"
#include "anno/general/anno_cross_angle.h"
#include "anno/general/anno_free_cross_angle.h"
#include "app/user_item_lists.h"
#include "general_cell_support.h"
#include "label_clearance.h"
#include "platform/recording_graphics.h"

using namespace generalcell;

namespace {

// The angle between the rays from the crossing of lines a-b and c-d to b and to d, taken on the
// image points scaled by the spacings (computed apart from the class: slopes and atan2).
double crossAngleInMillimetres(QPointF a, QPointF b, QPointF c, QPointF d, double sx, double sy)
{
    const auto mm = [&](QPointF p) { return QPointF(p.x() * sx, p.y() * sy); };
    a = mm(a), b = mm(b), c = mm(c), d = mm(d);
    const double k1 = (b.y() - a.y()) / (b.x() - a.x()), k2 = (d.y() - c.y()) / (d.x() - c.x());
    const double x = (c.y() - a.y() + k1 * a.x() - k2 * c.x()) / (k1 - k2);
    const QPointF v(x, a.y() + k1 * (x - a.x()));
    const QPointF r1 = b - v, r2 = d - v;
    return std::fabs(std::atan2(r1.x() * r2.y() - r1.y() * r2.x(), r1.x() * r2.x() + r1.y() * r2.y())) * 180 / M_PI;
}

QString angleText(double degrees)
{
    return QString::asprintf("%4.1f", degrees) + QChar(0x00B0);
}

} // namespace

TEST(CrossChainCell, AllFourThroughTheCell)
{
    QTemporaryDir dir;
    Viewer v;
    ASSERT_TRUE(v.open(writeImage(dir.filePath("cross.dcm"), 600, 400, "0.5\\0.25"), QSize(608, 520)));
    CUIInstanceBase *cell = v.window.cell();

    // A three-line cross angle (style item 37) by six clicks.
    const QPoint line[6] = {{100, 100}, {300, 100}, {150, 50}, {250, 250}, {350, 300}, {500, 200}};
    v.place(37, {line[0], line[1], line[2], line[3], line[4], line[5]});
    ASSERT_EQ(v.container->GetAnnotationCount(), 1);
    auto *cross = dynamic_cast<CAnnoCrossAngle *>(v.last());
    ASSERT_TRUE(cross);
    ASSERT_EQ(cross->GetPointCount(), 8);
    platform::RecordingGraphics g;
    v.container->Draw(g, v.status().imageArea, v.status().imageRect);
    const QStringList texts = g.texts();
    EXPECT_TRUE(texts.contains(angleText(crossAngleInMillimetres(line[0], line[1], line[2], line[3], 0.25, 0.5))))
        << texts.join(" / ").toStdString();
    EXPECT_TRUE(texts.contains(angleText(crossAngleInMillimetres(line[2], line[3], line[4], line[5], 0.25, 0.5))))
        << texts.join(" / ").toStdString();
    for (const int i : {4, 7}) {
        const QPoint p = cross->GetPoints()[size_t(i)];
        EXPECT_TRUE(QRect(0, 0, 600, 400).contains(p)) << i << ": " << p.x() << "," << p.y();
    }

    // A free cross angle (39): two lines and an angle near their crossing (425, 100), ended by
    // the double-click event (this bare cell has no rule for the click before it; the viewer's
    // cells drop that click's point, see CrossChainRestart).
    v.place(39, {{350, 100}, {550, 100}, {400, 50}, {500, 250}, {440, 90}});
    QTest::mouseDClick(cell->Surface(), Qt::LeftButton, {}, v.screenOf({440, 90}));
    QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, v.screenOf({440, 90}));
    ASSERT_EQ(v.container->GetAnnotationCount(), 2);
    auto *free = dynamic_cast<CAnnoFreeCrossAngle *>(v.last());
    ASSERT_TRUE(free);
    EXPECT_EQ(free->GetKinds(), (std::vector<int> {1, 1, 0}));

    // A conjunctive line (31): a segment, then a full line by a right-click after its first
    // click, ended by a double-click.
    v.place(31, {{50, 250}, {150, 300}, {200, 200}});
    QTest::mouseClick(cell->Surface(), Qt::RightButton, {}, v.screenOf({200, 200}));
    QTest::mouseClick(cell->Surface(), Qt::LeftButton, {}, v.screenOf({260, 180}));
    QTest::mouseDClick(cell->Surface(), Qt::LeftButton, {}, v.screenOf({260, 180}));
    QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, v.screenOf({260, 180}));
    ASSERT_EQ(v.container->GetAnnotationCount(), 3);
    auto *chain = dynamic_cast<CAnnoConjunctiveLine *>(v.last());
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetPieceKinds(), (std::vector<int> {1, 2}));
    EXPECT_EQ(chain->GetPointCount(), 4);

    // A dial (93) from the user's face 0 with its two sectors.
    _USER_CLOCK_FACE_DATA_ faces;
    faces.AddFace(QStringLiteral("Hip"), 0x00FFFF, 2,
                  {{12, 3, 5, QStringLiteral("Cranial")}, {3, 3, 1, QStringLiteral("Lateral")}});
    faces.SelectedIndex = 0;
    cell->SetUserItems(&faces);
    v.place(93, {{300, 350}, {300, 150}});
    ASSERT_EQ(v.container->GetAnnotationCount(), 4);
    auto *dial = dynamic_cast<CAnnoClockFace *>(v.last());
    ASSERT_TRUE(dial);
    ASSERT_EQ(dial->GetSectors().size(), 2u);
    platform::RecordingGraphics dialDrawing;
    v.container->Draw(dialDrawing, v.status().imageArea, v.status().imageRect);
    EXPECT_TRUE(dialDrawing.texts().contains(QStringLiteral("Cranial")));
    EXPECT_TRUE(dialDrawing.texts().contains(QStringLiteral("Lateral")));
    cell->SetUserItems(nullptr);
    EXPECT_EQ(labelclearance::faultsOfAllOffTheirStrokes(*v.container, v.status().imageArea, v.status().imageRect), "");
    v.window.update();
    shoot(v.window, "cross-chain-cell.png");
}
