// Bone fragments in a real cell over DCMTK-made 8-bit images at zoom 1: the copy shows the
// cell's own picture, moved and turned, and its source shaded; the lasso starts on an edge of
// the image as displayed. Pixels are read from the painted cell.

// std
#include <algorithm>
#include <cmath>
#include <limits>
// Qt
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
// Local
#include "anno/general/anno_fragment_free.h"
#include "anno/general/anno_fragment_shapes.h"
#include "general_cell_support.h"
#include "test_data.h"

using namespace generalcell;

namespace {

QImage painted(Viewer &v)
{
    v.window.cell()->repaint();
    return v.window.cell()->GetFrameImage().copy();
}

int grey(const QImage &image, QPoint p)
{
    return qGray(image.pixel(p));
}

// Screen points inside the ellipse of the image rectangle (x0, y0) - (x1, y1), at least
// `margin` screen pixels inside its rim, every 7 pixels.
std::vector<QPoint> probesIn(const Viewer &v, QPoint a, QPoint b, int margin)
{
    const QPointF sa = v.screenOf(a), sb = v.screenOf(b);
    const QPointF c = (sa + sb) / 2;
    const double rx = std::fabs(sb.x() - sa.x()) / 2 - margin, ry = std::fabs(sb.y() - sa.y()) / 2 - margin;
    std::vector<QPoint> out;
    for (int y = int(c.y() - ry); y <= int(c.y() + ry); y += 7)
        for (int x = int(c.x() - rx); x <= int(c.x() + rx); x += 7) {
            const double dx = (x - c.x()) / rx, dy = (y - c.y()) / ry;
            if (dx * dx + dy * dy <= 1)
                out.emplace_back(x, y);
        }
    return out;
}

} // namespace

TEST(FragmentCell, EllipseCopyMovedTurnedAndCutAnew)
{
    QTemporaryDir dir;
    Viewer v;
    ASSERT_TRUE(v.open(writeImage(dir.filePath("ramp.dcm"), 600, 400, nullptr), QSize(608, 520)));
    ASSERT_EQ(v.status().imageArea.width(), v.status().imageRect.width());
    CUIInstanceBase *cell = v.window.cell();
    const QImage plain = painted(v);

    // An ellipse fragment over the image square (100, 150) - (250, 300), moved 100 px right by
    // its rim with the pointer tool.
    v.place(95, {{100, 150}, {250, 300}});
    ASSERT_EQ(v.container->GetAnnotationCount(), 1);
    auto *e = dynamic_cast<CAnnoFragmentEllipse *>(v.last());
    ASSERT_TRUE(e);
    painted(v);
    cell->SelectTool(0, QString());
    const QPoint rim = v.screenOf({100, 225});
    QTest::mouseMove(cell->Surface(), rim);
    QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, rim);
    QTest::mouseMove(cell->Surface(), rim + QPoint(50, 0));
    QTest::mouseMove(cell->Surface(), rim + QPoint(100, 0));
    QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, rim + QPoint(100, 0));
    EXPECT_EQ(e->GetBaseOutline()[0], QPointF(200, 150));
    EXPECT_EQ(e->GetSourceOutline()[0], QPointF(100, 150));
    v.container->DeselectAll();

    // The copy shows the plain picture 100 px to its left; the source outside the copy is the
    // plain picture darkened by black at alpha 128 (x 0.498).
    QImage shown = painted(v);
    int probes = 0;
    for (const QPoint p : probesIn(v, {200, 150}, {350, 300}, 6)) {
        ++probes;
        EXPECT_NEAR(grey(shown, p), grey(plain, p - QPoint(100, 0)), 1) << p.x() << "," << p.y();
    }
    for (const QPoint p : probesIn(v, {100, 150}, {250, 300}, 6)) {
        if (p.x() >= v.screenOf({200, 150}).x() - 6)
            continue; // under the copy
        ++probes;
        EXPECT_NEAR(grey(shown, p), 0.498 * grey(plain, p), 1) << p.x() << "," << p.y();
    }
    EXPECT_GT(probes, 300);
    // In the corners of the copy's box, outside its ellipse, the picture stays as it was.
    for (const QPoint at : {QPoint(345, 155), QPoint(340, 160), QPoint(345, 295), QPoint(340, 290)}) {
        const QPoint p = v.screenOf(at);
        EXPECT_NEAR(grey(shown, p), grey(plain, p), 1) << at.x() << "," << at.y();
    }

    // Zoomed by 1.5 the copy is cut anew from the zoomed picture: 150 screen px to the right
    // of its source, undarkened.
    const QSize box = e->GetCutPicture().size();
    ASSERT_EQ(cell->ApplyImageOperation(24), 1);
    shown = painted(v);
    EXPECT_NEAR(e->GetCutPicture().width(), box.width() * 1.5, 2);
    int smooth = 0;
    for (const QPoint p : probesIn(v, {200, 150}, {350, 300}, 8)) {
        // Where the source beside the copy is shaded, away from the ramp's wrap, where a pixel
        // more or less is a jump.
        const QPoint s = p - QPoint(150, 0);
        if (s.x() >= v.screenOf({200, 150}).x() - 8)
            continue;
        if (std::abs(grey(shown, s + QPoint(3, 3)) - grey(shown, s - QPoint(3, 3))) > 20)
            continue;
        ++smooth;
        EXPECT_NEAR(grey(shown, p), grey(shown, s) / 0.498, 4) << p.x() << "," << p.y();
    }
    EXPECT_GT(smooth, 50);
    ASSERT_EQ(cell->ApplyImageOperation(15), 1);

    // Back over its source and turned a quarter clockwise: 10 px below the centre shows what
    // lay 10 px right of it.
    e->SetSelected(true);
    v.container->ResetEllipseFragmentPosition();
    e->SetAngle(90);
    v.container->DeselectAll();
    shown = painted(v);
    const QPoint centre = v.screenOf({175, 225});
    EXPECT_EQ(e->GetCentre(), QPointF(175, 225));
    // The centre lies on a pixel corner: the turned pixel centres fall half a pixel off the
    // plain ones, so the row above or below may be the one shown.
    for (const int d : {6, 10, 20, 40}) {
        int best = 255;
        for (const int row : {-1, 0, 1})
            best = std::min(best, std::abs(grey(shown, centre + QPoint(0, d)) - grey(plain, centre + QPoint(d, row))));
        EXPECT_LE(best, 1) << d;
    }
    shoot(v.window, "fragment-cell.png");
}

TEST(FragmentCell, LassoStartsOnTheEdgeBesideThePress)
{
    QTemporaryDir dir;
    Viewer v;
    // Columns 0 - 299 dark, 300 - 599 bright.
    ASSERT_TRUE(v.open(writeImageOf(dir.filePath("step.dcm"), 600, 400, nullptr,
                                    [](int x, int) { return uint8_t(x < 300 ? 50 : 200); }),
                       QSize(608, 520)));
    CUIInstanceBase *cell = v.window.cell();
    cell->SelectTool(98, QString());
    const QPoint press = v.screenOf({320, 200});
    QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, press);
    QTest::mouseMove(cell->Surface(), press + QPoint(0, 30));
    painted(v);
    CAnno *current = v.container->GetCurrent();
    ASSERT_TRUE(current);
    ASSERT_GE(current->GetPointCount(), 1);
    const QPoint first = current->GetPoints().front();
    EXPECT_TRUE(first.x() == 299 || first.x() == 300) << first.x();
    // Later paints walk along the edge towards the pointer.
    QTest::mouseMove(cell->Surface(), press + QPoint(0, 80));
    painted(v);
    QTest::mouseMove(cell->Surface(), press + QPoint(-20, 150));
    painted(v);
    for (const QPoint p : current->GetPoints())
        EXPECT_NEAR(p.x(), 299.5, 3) << p.y();
    QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, press + QPoint(-20, 150));
    painted(v);
}

namespace {

// A bright disc of radius 90 away from the image's middle, on a dark ground.
constexpr int kDiscW = 480, kDiscH = 400, kDiscRadius = 90;
// The disc's centre as column and row (row 0 on top).
constexpr double kDiscCx = 200, kDiscCr = 175;

// A mouse event sent straight to the surface, as a burst of them arrives: no move is folded
// into the next and none waits for a paint.
void sendMouse(QWidget *surface, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(surface->mapToGlobal(at)), button, held, {});
    QApplication::sendEvent(surface, &event);
}

bool openDisc(Viewer &v, const QTemporaryDir &dir)
{
    const bool opened
        = v.open(writeImageOf(dir.filePath("disc.dcm"), kDiscW, kDiscH, nullptr,
                              [](int x, int y) {
                                  return uint8_t(std::hypot(x - kDiscCx, y - kDiscCr) <= kDiscRadius ? 200 : 30);
                              }),
                 QSize(kDiscW + 8, kDiscH + 120));
    // Zoom 1: an image pixel is a screen pixel.
    return opened && v.status().imageArea.width() == v.status().imageRect.width();
}

// The screen point `reach` image pixels from the disc's centre at `degrees`, anticlockwise on
// screen from the right. Image y runs up from the bottom edge of the last row: row r is y = H - r.
QPoint discScreenAt(const Viewer &v, double degrees, double reach)
{
    const double t = degrees * M_PI / 180;
    return v.screenOf(QPoint(int(std::lround(kDiscCx + reach * std::cos(t))),
                             kDiscH - int(std::lround(kDiscCr - reach * std::sin(t)))));
}

// Distance from the rim at a point of the image.
double offDiscRim(QPointF p)
{
    return std::hypot(p.x() - kDiscCx, (kDiscH - p.y()) - kDiscCr) - kDiscRadius;
}

// The degrees of the rim that the closed outline runs along, walked every half pixel.
int discRimCovered(const std::vector<QPoint> &points)
{
    const auto degreeOf = [](QPointF p) {
        return (int(std::floor(std::atan2(kDiscCr - (kDiscH - p.y()), p.x() - kDiscCx) * 180 / M_PI)) + 360) % 360;
    };
    std::vector<bool> covered(360);
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF a = points[i], b = points[(i + 1) % points.size()];
        const int samples = std::max(1, int(std::ceil(2 * std::hypot(b.x() - a.x(), b.y() - a.y()))));
        for (int k = 0; k <= samples; ++k) {
            const QPointF p = a + (b - a) * (double(k) / samples);
            if (std::fabs(offDiscRim(p)) <= 2.0)
                covered[size_t(degreeOf(p))] = true;
        }
    }
    return int(std::count(covered.begin(), covered.end(), true));
}

// The outline of the one lasso the drag left, after a paint; none when it left anything else.
std::vector<QPoint> lassoPlaced(Viewer &v)
{
    EXPECT_TRUE(lassoReleased(v.container));
    painted(v);
    auto *lasso = v.container->GetAnnotationCount() == 1 ? dynamic_cast<CAnnoFragmentLasso *>(v.last()) : nullptr;
    EXPECT_TRUE(lasso) << v.container->GetAnnotationCount() << " annotations";
    return lasso ? lasso->GetPoints() : std::vector<QPoint>();
}

// Every point of the outline on the rim, and the outline along 95 % of it.
void expectAlongTheRim(const std::vector<QPoint> &points)
{
    EXPECT_GE(points.size(), 3u);
    for (const QPoint p : points)
        EXPECT_LE(std::fabs(offDiscRim(p)), 2.0) << p.x() << "," << p.y();
    EXPECT_GE(discRimCovered(points), 342);
}

// The area the closed outline encloses, in image pixels.
double enclosedArea(const std::vector<QPoint> &points)
{
    double twice = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPoint a = points[i], b = points[(i + 1) % points.size()];
        twice += double(a.x()) * b.y() - double(b.x()) * a.y();
    }
    return std::fabs(twice) / 2;
}

} // namespace

// The pointer goes round the disc, 5 - 24 px outside its edge, in n moves with a paint after
// every k of them (0: none before the release, as when the moves come faster than the paints).
// The outline keeps to the edge all the way round, however few the moves and the paints; a drag
// let go short of its start closes along the edge.
TEST(FragmentCell, LassoFollowsTheEdgeTheDragGoesRound)
{
    struct Drag {
        int moves;
        double degrees; // the turn of the drag, anticlockwise on screen
        int paintEvery;
    };
    for (const Drag drag : {Drag {12, 360, 1}, Drag {36, 360, 6}, Drag {120, 360, 0}, Drag {36, -300, 3}}) {
        SCOPED_TRACE(testing::Message() << drag.moves << " moves over " << drag.degrees << " degrees, a paint every "
                                        << drag.paintEvery);
        QTemporaryDir dir;
        Viewer v;
        ASSERT_TRUE(openDisc(v, dir));
        CUIInstanceBase *cell = v.window.cell();
        cell->SelectTool(98, QString());
        const auto screenAt = [&](double degrees) {
            const double t = degrees * M_PI / 180;
            return discScreenAt(v, degrees, kDiscRadius + 5 + 19 * (0.5 + 0.5 * std::sin(3 * t)));
        };
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screenAt(0));
        for (int i = 1; i <= drag.moves; ++i) {
            QTest::mouseMove(cell->Surface(), screenAt(drag.degrees * i / drag.moves));
            if (drag.paintEvery && i % drag.paintEvery == 0)
                cell->repaint();
        }
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screenAt(drag.degrees));
        const std::vector<QPoint> points = lassoPlaced(v);
        expectAlongTheRim(points);
        if (drag.paintEvery == 6)
            shoot(v.window, "fragment-lasso-disc.png");
    }
}

// A quick drag on a busy machine comes as a burst of moves that the program is too busy to read
// one by one, and X11 folds the motion queued behind one another into the newest (the xcb
// platform compresses high-frequency events): the program gets the press, the newest move each
// time it looks (or every move, when it keeps up), and the release, one after another with
// nothing run between them. The trace goes round the disc 20 px inside the pointer's path all the same,
// rather than back along itself, and encloses the disc.
TEST(FragmentCell, LassoGoesRoundOnABurstOfMoves)
{
    const double disc = M_PI * kDiscRadius * kDiscRadius;
    struct Burst {
        int moves;
        std::vector<int> arrived; // the moves the program gets (1 ... moves); empty: every one
    };
    for (const Burst &burst :
         {Burst {12, {}}, Burst {12, {5, 12}}, Burst {12, {7, 12}}, Burst {36, {}}, Burst {36, {15, 36}},
          Burst {36, {21, 36}}, Burst {120, {}}, Burst {120, {40, 120}}, Burst {120, {30, 60, 120}}}) {
        SCOPED_TRACE(testing::Message() << burst.moves << " moves in one burst, " << burst.arrived.size()
                                        << " arrived");
        QTemporaryDir dir;
        Viewer v;
        ASSERT_TRUE(openDisc(v, dir));
        CUIInstanceBase *cell = v.window.cell();
        cell->SelectTool(98, QString());
        QWidget *surface = cell->Surface();
        const double reach = kDiscRadius + 20;
        sendMouse(surface, QEvent::MouseButtonPress, discScreenAt(v, 0, reach), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= burst.moves; ++i) {
            if (burst.arrived.empty() || std::count(burst.arrived.begin(), burst.arrived.end(), i))
                sendMouse(surface, QEvent::MouseMove, discScreenAt(v, 360.0 * i / burst.moves, reach), Qt::NoButton,
                          Qt::LeftButton);
        }
        sendMouse(surface, QEvent::MouseButtonRelease, discScreenAt(v, 360, reach), Qt::LeftButton, Qt::NoButton);
        const std::vector<QPoint> points = lassoPlaced(v);
        EXPECT_GE(enclosedArea(points), 0.95 * disc) << points.size() << " points";
        EXPECT_LE(enclosedArea(points), 1.05 * disc);
        expectAlongTheRim(points);
    }
}

namespace {

// CT_small's vertebral body, traced by hand along the outer edge of its cortex as (column,
// row) of the picture, row 0 on top: anticlockwise on screen from the top, down the left side
// to the foot of the left pedicle, along the back of the body over the spinal canal, up the
// right side.
constexpr QPoint kVertebralBody[] = {
    {59, 6},  {56, 6},  {53, 7},  {51, 8},  {49, 10}, {47, 12}, {46, 14}, {44, 17}, {43, 19}, {42, 23},
    {41, 26}, {41, 30}, {41, 40}, {42, 46}, {43, 48}, {47, 48}, {49, 46}, {51, 44}, {53, 42}, {57, 42},
    {62, 42}, {65, 43}, {67, 45}, {70, 47}, {73, 48}, {76, 48}, {77, 46}, {78, 42}, {79, 39}, {79, 34},
    {78, 30}, {77, 27}, {76, 24}, {74, 20}, {72, 16}, {71, 14}, {69, 11}, {67, 9},  {65, 7},  {63, 6},
};
constexpr int kCtRows = 128;
// Where the rays of the drag start, inside the body.
constexpr QPointF kBodyMiddle(60, 28);

QPolygonF bodyOutline()
{
    QPolygonF outline;
    for (const QPoint p : kVertebralBody)
        outline << QPointF(p.x(), kCtRows - p.y());
    return outline;
}

double perimeterOf(const QPolygonF &ring)
{
    double sum = 0;
    for (qsizetype i = 0; i < ring.size(); ++i)
        sum += QLineF(ring[i], ring[(i + 1) % ring.size()]).length();
    return sum;
}

// The share of the reference that the fragment covers and the fragment's area over the
// reference's, sampled every half image pixel.
std::pair<double, double> coverOf(const QPolygonF &fragment, const QPolygonF &reference)
{
    const QRectF box = fragment.boundingRect() | reference.boundingRect();
    double inReference = 0, inFragment = 0, inBoth = 0;
    for (double y = std::floor(box.top()) + 0.25; y < box.bottom(); y += 0.5) {
        for (double x = std::floor(box.left()) + 0.25; x < box.right(); x += 0.5) {
            const bool r = reference.containsPoint(QPointF(x, y), Qt::OddEvenFill);
            const bool f = fragment.containsPoint(QPointF(x, y), Qt::OddEvenFill);
            inReference += r;
            inFragment += f;
            inBoth += r && f;
        }
    }
    return {inBoth / inReference, inFragment / inReference};
}

// Whether two segments of the closed ring cross.
bool crossesItself(const QPolygonF &ring)
{
    const qsizetype n = ring.size();
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            QPointF at;
            const QLineF a(ring[i], ring[(i + 1) % n]), b(ring[j], ring[(j + 1) % n]);
            if (a.intersects(b, &at) == QLineF::BoundedIntersection && at != a.p1() && at != a.p2())
                return true;
        }
    }
    return false;
}

} // namespace

// CT_small at fit, as the viewer shows it at first: the pointer goes once round the vertebral
// body, 10 - 20 screen px outside its cortex, in a slow drag (a paint after every move) or in
// one burst of moves of which the program reads every one or only a few (as X11 folds motion
// it is too busy to read), begun on any side of the body. A few pixels beside the body run the
// lungs' edges, stronger than the bone's, and below it lies the spinal canal. The fragment is
// the body: it covers 90 - 110 % of the outline traced by hand, has no straight cut longer than
// a tenth of its perimeter, and never crosses itself.
TEST(FragmentCell, LassoGoesRoundTheVertebralBodyOfACt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QPolygonF reference = bodyOutline();
    const double longestCut = perimeterOf(reference) / 10;
    struct Drag {
        int moves;
        bool slow;                // a paint after every move; else one burst
        std::vector<int> arrived; // the moves of a burst the program gets (1 ... moves); empty: every one
        double from = 0;          // degrees from the body's right, anticlockwise on screen
        double turn = 360;        // negative: clockwise
    };
    for (const Drag &drag :
         {Drag {60, true, {}}, Drag {60, true, {}, 90, -360}, Drag {12, false, {}}, Drag {12, false, {5, 12}},
          Drag {12, false, {7, 12}}, Drag {36, false, {}}, Drag {36, false, {15, 36}}, Drag {36, false, {21, 36}},
          Drag {120, false, {}}, Drag {120, false, {40, 120}}, Drag {120, false, {30, 60, 120}},
          // Begun on the body's other three sides: where the drag began matters not.
          Drag {12, false, {}, 90}, Drag {36, false, {}, 90}, Drag {120, false, {}, 90}, Drag {12, false, {}, 180},
          Drag {36, false, {}, 180}, Drag {120, false, {}, 180}, Drag {36, false, {15, 36}, 180},
          Drag {12, false, {}, 270}, Drag {36, false, {}, 270}, Drag {120, false, {}, 270},
          Drag {120, false, {}, 180, -360}}) {
        SCOPED_TRACE(testing::Message() << drag.moves << (drag.slow ? " slow moves, " : " moves in one burst, ")
                                        << drag.arrived.size() << " arrived, from " << drag.from << " degrees over "
                                        << drag.turn);
        Viewer v;
        ASSERT_TRUE(v.open(testdata::pydicomFile(QStringLiteral("CT_small.dcm")), QSize(700, 560)));
        // At fit: 552 screen px for the 128 rows, as in the viewer's frame on a 1600 x 1000 screen.
        ASSERT_NEAR(double(v.status().imageArea.height()) / kCtRows, 4.3, 0.1);
        CUIInstanceBase *cell = v.window.cell();
        cell->SelectTool(98, QString());
        QWidget *surface = cell->Surface();
        const auto screenOf = [&v](QPointF p) {
            return annogeometry::MapImageToScreenF(p, v.status().imageArea, v.status().imageRect);
        };
        // The screen point `degrees` round, where the ray from the body's middle leaves the
        // outline, and 10 - 20 px further out.
        const QPointF middle = screenOf(QPointF(kBodyMiddle.x(), kCtRows - kBodyMiddle.y()));
        QPolygonF onScreen;
        for (const QPointF p : reference)
            onScreen << screenOf(p);
        const auto screenAt = [&](double degrees) {
            const double t = degrees * M_PI / 180;
            const QPointF ahead(std::cos(t), -std::sin(t));
            const QLineF ray(middle, middle + 1000 * ahead);
            double reach = 0;
            for (qsizetype i = 0; i < onScreen.size(); ++i) {
                QPointF at;
                if (ray.intersects(QLineF(onScreen[i], onScreen[(i + 1) % onScreen.size()]), &at)
                    == QLineF::BoundedIntersection)
                    reach = std::max(reach, QLineF(middle, at).length());
            }
            return (middle + (reach + 15 + 5 * std::sin(3 * t)) * ahead).toPoint();
        };
        sendMouse(surface, QEvent::MouseButtonPress, screenAt(drag.from), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= drag.moves; ++i) {
            if (!drag.arrived.empty() && !std::count(drag.arrived.begin(), drag.arrived.end(), i))
                continue;
            sendMouse(surface, QEvent::MouseMove, screenAt(drag.from + drag.turn * i / drag.moves), Qt::NoButton,
                      Qt::LeftButton);
            if (drag.slow)
                cell->repaint();
        }
        sendMouse(surface, QEvent::MouseButtonRelease, screenAt(drag.from + drag.turn), Qt::LeftButton, Qt::NoButton);
        ASSERT_TRUE(lassoReleased(v.container));
        painted(v);
        ASSERT_EQ(v.container->GetAnnotationCount(), 1);
        auto *lasso = dynamic_cast<CAnnoFragmentLasso *>(v.last());
        ASSERT_TRUE(lasso);
        const QPolygonF fragment(lasso->GetSourceOutline().begin(), lasso->GetSourceOutline().end());
        ASSERT_GE(fragment.size(), 3);
        const auto [covered, area] = coverOf(fragment, reference);
        EXPECT_GE(covered, 0.9) << fragment.size() << " points";
        EXPECT_LE(area, 1.1) << fragment.size() << " points";
        double longest = 0;
        for (qsizetype i = 0; i < fragment.size(); ++i)
            longest = std::max(longest, QLineF(fragment[i], fragment[(i + 1) % fragment.size()]).length());
        EXPECT_LE(longest, longestCut);
        EXPECT_FALSE(crossesItself(fragment));
        if (drag.slow && drag.from == 0)
            shoot(v.window, "fragment-lasso-vertebral-body.png");
    }
}

namespace {

// How far the screen point lies from the closed path.
double offPath(QPointF p, const QPolygonF &path)
{
    double nearest = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QPointF a = path[i], b = path[(i + 1) % path.size()];
        const QPointF ab = b - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, QLineF(p, a + t * ab).length());
    }
    return nearest;
}

double areaOf(const QPolygonF &ring)
{
    double twice = 0;
    for (qsizetype i = 0; i < ring.size(); ++i)
        twice += ring[i].x() * ring[(i + 1) % ring.size()].y() - ring[(i + 1) % ring.size()].x() * ring[i].y();
    return std::fabs(twice) / 2;
}

} // namespace

// Where the drag passes no edge the lasso can follow, the outline is the drag itself, in a slow
// drag and in bursts: on a flat picture at zoom 1 it runs along the pointer's path and encloses
// what the drag went round. The drag always leaves an outline.
TEST(FragmentCell, LassoFollowsTheDragWhereNoEdgeLeads)
{
    struct Drag {
        int moves;
        bool slow;
    };
    for (const Drag &drag : {Drag {12, false}, Drag {36, true}, Drag {120, false}}) {
        SCOPED_TRACE(testing::Message() << drag.moves << (drag.slow ? " slow moves" : " moves in one burst"));
        QTemporaryDir dir;
        Viewer v;
        ASSERT_TRUE(
            v.open(writeImageOf(dir.filePath("flat.dcm"), 480, 400, nullptr, [](int, int) { return uint8_t(100); }),
                   QSize(488, 520)));
        ASSERT_EQ(v.status().imageArea.width(), v.status().imageRect.width());
        const QPointF centre = v.screenOf({240, 200});
        CUIInstanceBase *cell = v.window.cell();
        cell->SelectTool(98, QString());
        QWidget *surface = cell->Surface();
        const auto screenAt = [&](int i) {
            const double t = 2 * M_PI * i / drag.moves;
            return (centre + QPointF(120 * std::cos(t), -80 * std::sin(t))).toPoint();
        };
        QPolygonF path;
        sendMouse(surface, QEvent::MouseButtonPress, screenAt(0), Qt::LeftButton, Qt::LeftButton);
        path << screenAt(0);
        for (int i = 1; i <= drag.moves; ++i) {
            sendMouse(surface, QEvent::MouseMove, screenAt(i), Qt::NoButton, Qt::LeftButton);
            path << screenAt(i);
            if (drag.slow)
                cell->repaint();
        }
        sendMouse(surface, QEvent::MouseButtonRelease, screenAt(drag.moves), Qt::LeftButton, Qt::NoButton);
        painted(v);
        ASSERT_EQ(v.container->GetAnnotationCount(), 1);
        auto *lasso = dynamic_cast<CAnnoFragmentLasso *>(v.last());
        ASSERT_TRUE(lasso);
        QPolygonF fragment;
        for (const QPointF p : lasso->GetSourceOutline())
            fragment << annogeometry::MapImageToScreenF(p, v.status().imageArea, v.status().imageRect);
        ASSERT_GE(fragment.size(), 3);
        for (const QPointF p : fragment)
            EXPECT_LE(offPath(p, path), 2) << p.x() << "," << p.y();
        EXPECT_NEAR(areaOf(fragment) / areaOf(path), 1.0, 0.05) << fragment.size() << " points";
    }
}
