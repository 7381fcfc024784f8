// A click is not a drag. Every creating tool's record (tool_records.h), shown whole in a cell
// of one image and in a cell of a 3 x 3 layout (a third of the size), is clicked with the
// selector at its points and the middles of its first lines, and 1 to 12 screen pixels around
// them, as a hand presses a handle, its disc, a crossing, a label or a line: the pointer comes
// there, the button goes down and up in place or within the stray-click span, and the cell
// paints. Every record saves byte for byte. A press that goes past the span does move the
// handle it took.

// std
#include <array>
#include <memory>
#include <sstream>
// Qt
#include <QImage>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "application/annotation_families.h"
#include "tool_records.h"

namespace {

struct CellView {
    const char *name;
    platform::Rect display;
    platform::Rect image;
};

// The board's 600 x 400 image shown whole at 1:1, and in a 3 x 3 layout's cell, a third of the
// size and off the cell's corner.
const std::array<CellView, 2> kViews = {{
    {"one cell", platform::Rect(0, 0, 600, 400), platform::Rect(0, 0, 600, 400)},
    {"3x3 cell", platform::Rect(12, 8, 212, 141), platform::Rect(0, 0, 600, 400)},
}};

QImage backdrop()
{
    QImage image(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// One image's container holding one record, shown in one view, painted as the cell paints.
struct Cell {
    toolrecords::Board b;
    bool shutter;
    QImage picture = backdrop();
    Cell(const QString &record, bool shutter, const CellView &view)
        : shutter(shutter)
    {
        b.D = view.display;
        b.I = view.image;
        b.c.SetDisplayRect(view.display);
        b.c.SetImageRect(view.image);
        shutter ? b.c.LoadShutters(record + u';') : b.c.LoadAnnotations(record + u';');
        paint();
    }
    void paint()
    {
        platform::RecordingGraphics g;
        g.setBackdrop(picture);
        b.c.Draw(g, b.D, b.I);
    }
    QString saved() const { return shutter ? b.c.SaveShutters() : b.c.SaveAnnotations(); }
    const CAnno *figure() const
    {
        const auto &list = shutter ? b.c.GetShutters() : b.c.GetAnnotations();
        return list.empty() ? nullptr : list.front().get();
    }
    // The selector's click: the pointer comes to `press`, the button goes down there and up at
    // `release`, and the cell paints. (The release runs a paint of its own with the button
    // still down, as the paints while it is held would.)
    void click(QPoint press, QPoint release)
    {
        b.c.SetTool(0);
        b.hover(press);
        b.c.OnLButtonDown(b.at(press));
        if (release != press)
            b.c.OnMouseMove(b.at(release));
        b.c.OnLButtonUp(b.at(release));
        paint();
    }
};

// Where a hand clicks a figure, on the screen: its points (ten of them spread along a long
// outline), where its handles, labels and crossings are, and the middles of its first lines.
std::vector<QPoint> clickSpots(const CAnno &figure, const toolrecords::Board &b)
{
    const std::vector<QPoint> &points = figure.GetPoints();
    const size_t step = (points.size() + 9) / 10;
    std::vector<QPoint> spots;
    for (size_t i = 0; i < points.size(); i += step)
        spots.push_back(b.screen(points[i]));
    for (size_t i = 0; i + 1 < points.size() && i < 2; ++i)
        spots.push_back(b.screen((points[i] + points[i + 1]) / 2));
    return spots;
}

// d screen pixels from a spot, in the direction that turns with d and the spot, so that every
// spot is pressed all round.
QPoint around(int d, size_t spot)
{
    static constexpr std::array<QPoint, 8> kDirections
        = {{{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
    return kDirections[(size_t(d) + spot) % kDirections.size()] * d;
}

class ClickMovesNothing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }
};

TEST_F(ClickMovesNothing, EveryToolsFigureKeepsItsRecordThroughClicksAtAndAroundEveryPart)
{
    const std::vector<toolrecords::Placed> placed = toolrecords::placeEveryTool();
    ASSERT_GT(placed.size(), 70u);
    // The release in place, and within the span on both axes (a hand that shakes).
    const QPoint shake(CAnno::StrayClickPixels, -CAnno::StrayClickPixels);
    std::vector<std::string> faults;
    int clicks = 0;
    for (const toolrecords::Placed &p : placed) {
        if (p.record.isEmpty())
            continue; // the vertex square writes none
        for (const CellView &view : kViews) {
            auto cell = std::make_unique<Cell>(p.record, p.shutter, view);
            ASSERT_TRUE(cell->figure()) << p.record.toStdString();
            const QString before = cell->saved();
            const std::vector<QPoint> spots = clickSpots(*cell->figure(), cell->b);
            bool moved = false;
            for (size_t s = 0; s < spots.size() && !moved; ++s) {
                for (int d = 0; d <= 12 && !moved; ++d) {
                    const QPoint press = spots[s] + around(d, s);
                    // The hand shakes at a few of the distances.
                    for (const QPoint release : {press, press + shake}) {
                        if (release != press && d % 6 != 0)
                            continue;
                        cell->click(press, release);
                        ++clicks;
                        if (cell->saved() == before)
                            continue;
                        std::ostringstream fault;
                        fault << "tool " << p.tool << " type " << p.type << " in the " << view.name << ": press ("
                              << press.x() << ", " << press.y() << "), " << d << " px from spot " << s
                              << ", release (" << release.x() << ", " << release.y() << ")\n  was " << before.toStdString()
                              << "\n  now " << cell->saved().toStdString();
                        faults.push_back(fault.str());
                        moved = true; // one fault a figure and view says enough
                        break;
                    }
                }
            }
        }
    }
    EXPECT_GT(clicks, 10000);
    std::string all;
    for (const std::string &fault : faults)
        all += fault + '\n';
    EXPECT_TRUE(faults.empty()) << faults.size() << " figures moved by a click:\n" << all;
}

// A distance's end in both views: pressed 10 px beside it (inside its handle's disc), the
// pointer moved within the span and back, released: nothing moves. Pressed there and moved
// past the span: the end follows the pointer and stays where it is released.
TEST_F(ClickMovesNothing, APressMovesTheHandleOnlyOnceThePointerLeavesTheSpan)
{
    QString distance;
    for (const toolrecords::Placed &p : toolrecords::placeEveryTool())
        if (p.type == CAnno::AnnoDist)
            distance = p.record;
    ASSERT_FALSE(distance.isEmpty());
    for (const CellView &view : kViews) {
        SCOPED_TRACE(view.name);
        Cell cell(distance, false, view);
        toolrecords::Board &b = cell.b;
        const QString before = cell.saved();
        const QPoint start = cell.figure()->GetPoints().front();
        const QPoint other = cell.figure()->GetPoints()[1];
        const QPoint press = b.screen(start) + QPoint(10, 0);

        b.c.SetTool(0);
        b.hover(press);
        b.c.OnLButtonDown(b.at(press));
        for (const QPoint to : {press + QPoint(4, -3), press + QPoint(-6, 6), press}) {
            b.c.OnMouseMove(b.at(to));
            cell.paint();
        }
        b.c.OnLButtonUp(b.at(press + QPoint(2, 2)));
        cell.paint();
        EXPECT_EQ(cell.saved().toStdString(), before.toStdString());

        const QPoint to = press + QPoint(0, 30);
        b.hover(press);
        b.c.OnLButtonDown(b.at(press));
        for (const QPoint through : {press + QPoint(0, 7), to}) {
            b.c.OnMouseMove(b.at(through));
            cell.paint();
        }
        b.c.OnLButtonUp(b.at(to));
        cell.paint();
        EXPECT_EQ(cell.figure()->GetPoints().front(), b.image(to));
        EXPECT_EQ(cell.figure()->GetPoints()[1], other);
    }
}

} // namespace
