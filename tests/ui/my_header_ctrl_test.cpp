// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStandardItemModel>
// Local
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "ui/my_header_ctrl.h"
#include "ui_test_support.h"

namespace {

// A header over four columns "A" ... "D" of 100 pixels.
struct HeaderFixture {
    // No rows are needed, as a header shows columns alone. Declared before the header, so it is
    // destroyed after it and the header does not outlive its model.
    QStandardItemModel model {0, 4};
    CMyHeaderCtrl header;

    // The model is attached before the widths are set, because the sections come from its columns.
    // A width of 500 leaves a strip of 100 pixels right of the four columns, which the paint test
    // needs.
    HeaderFixture()
    {
        model.setHorizontalHeaderLabels(
            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        header.setModel(&model);
        for (int i = 0; i < 4; ++i)
            header.resizeSection(i, 100);
        header.resize(500, header.sizeHint().height());
    }
    // Reads what is on screen: the logical index of the item at each visual position, from left to
    // right.
    std::vector<int> visualOrder() const
    {
        std::vector<int> order;
        for (int k = 0; k < header.count(); ++k)
            order.push_back(header.logicalIndex(k));
        return order;
    }
    // Reads the order kept for a mode and view pair, which can differ from the visual one. With
    // the default -1 it asks for the pair in use.
    std::vector<int> storedOrder(int mode = -1, int view = -1) const
    {
        // GetColumnOrder is given no length, so the array has the full kMaxItems entries; just the
        // first count() of them are returned.
        int order[CMyHeaderCtrl::kMaxItems];
        header.GetColumnOrder(order, mode, view);
        return std::vector<int>(order, order + header.count());
    }
};

} // namespace

// Gives one pair its own order and another its own sort state, then switches between them to show
// that neither leaks into the other.
TEST(HeaderCtrl, EachPairKeepsItsOrderAndSortState)
{
    HeaderFixture f;
    int mode = -1;
    int view = -1;
    f.header.GetLayout(&mode, &view);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(view, 1);

    const int seriesOrder[CMyHeaderCtrl::kMaxItems] = {2, 0, 3, 1};
    // Stored for pair (0, 1) while (1, 1) is in use, so it shows up when that pair is selected
    // further down.
    f.header.SetColumnOrder(seriesOrder, 0, 1);
    f.header.SetLayout(0, 0);
    // The low part is the display position and 0x10000 marks descending.
    f.header.SetSortState(0x10002); // descending on position 2
    f.header.UpdateSortMark();
    EXPECT_EQ(f.visualOrder(), std::vector<int>({0, 1, 2, 3}));
    EXPECT_EQ(f.header.ItemFormat(2), HDF_SORTDOWN) << "the item at position 2 is C";

    f.header.SetLayout(0, 1);
    EXPECT_EQ(f.visualOrder(), std::vector<int>({2, 0, 3, 1}));
    EXPECT_EQ(f.header.GetSortState(), 0);
    // State 0 means ascending at position 0. The order {2, 0, 3, 1} puts item 2 there, so the
    // sorted column is 2 and the mark sits on that item.
    EXPECT_EQ(f.header.GetSortedColumn(), 2);
    EXPECT_EQ(f.header.ItemFormat(2), HDF_SORTUP);
    EXPECT_EQ(f.header.ItemFormat(0), 0);

    f.header.SetLayout(0, 0);
    EXPECT_EQ(f.visualOrder(), std::vector<int>({0, 1, 2, 3}));
    // The state of the first pair survived the switch to the other one and back.
    EXPECT_EQ(f.header.GetSortState(0, 0), 0x10002);
}

TEST(HeaderCtrl, SortColumnTakesTheDisplayPosition)
{
    HeaderFixture f;
    // Reversed, so item and position differ: item 3 is at position 0 and item 1 at position 2.
    const int order[CMyHeaderCtrl::kMaxItems] = {3, 2, 1, 0};
    f.header.SetColumnOrder(order);
    f.header.SetLayout(1, 1);
    // The steps build on each other and must keep their order. Without toggle the direction bit
    // stays: 0x10000 becomes 0x10002 when item 1 is chosen. Toggling then clears the bit and
    // leaves 0x00002. Item 7 does not exist, so its position is the count, 4.
    struct Step {
        const char *name;
        int item;
        bool toggle;
        int state;
    } steps[] = {
        {"D shows first", 3, false, 0x00000},
        {"toggled", 3, true, 0x10000},
        {"B keeps the direction", 1, false, 0x10002},
        {"toggled back", 1, true, 0x00002},
        {"an item not shown goes past the end", 7, false, 0x00004},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        f.header.SetSortColumn(s.item, s.toggle);
        EXPECT_EQ(f.header.GetSortState(), s.state);
    }
}

TEST(HeaderCtrl, DamagedStoredOrderFallsBackToTheNaturalOne)
{
    HeaderFixture f;
    // Three kinds of damage: a duplicate, an index past the last column and a negative index.
    for (const std::vector<int> &bad :
         {std::vector<int> {0, 0, 1, 2}, std::vector<int> {4, 1, 2, 3}, std::vector<int> {-1, 1, 2, 3}}) {
        int order[CMyHeaderCtrl::kMaxItems] = {};
        std::copy(bad.begin(), bad.end(), order);
        f.header.SetColumnOrder(order, 2, 3);
        f.header.SetLayout(2, 3);
        EXPECT_EQ(f.visualOrder(), std::vector<int>({0, 1, 2, 3}));
        // The stored order is replaced too, so the damaged one is not read again.
        EXPECT_EQ(f.storedOrder(), std::vector<int>({0, 1, 2, 3}));
    }
}

TEST(HeaderCtrl, DragKeepsTheOldOrderUntilTheListReadsIt)
{
    HeaderFixture f;
    f.header.SetLayout(0, 2);
    f.header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.header));
    // Attached before the drag, so a signal sent at any point of it is counted.
    QSignalSpy moved(&f.header, &CMyHeaderCtrl::columnOrderChanged);
    // Drag "C" onto the left half of "A".
    uitest::pressMoveRelease(f.header.viewport(), QPoint(250, 5), QPoint(20, 5));
    EXPECT_EQ(f.visualOrder(), std::vector<int>({2, 0, 1, 3}));
    EXPECT_EQ(f.storedOrder(), std::vector<int>({0, 1, 2, 3})) << "the pair still holds the order before the move";
    // The signal is awaited through the event loop, while the stored order was compared right
    // after the drag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return moved.count() == 1; }, 1000));
    // The signal carries the pair the order belongs to: mode 0, view 2.
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 2);
    // Takes the visual order into the pair; until this call the move exists on screen alone.
    f.header.ReadColumnOrder();
    EXPECT_EQ(f.storedOrder(), std::vector<int>({2, 0, 1, 3}));
}

TEST(HeaderCtrl, HeightFollowsTheFont)
{
    HeaderFixture f;
    LogFont font = GetGlobalData().fontBold.withHeight(-20);
    f.header.SetHeaderFont(font);
    const QFontMetrics metrics(font.toQFont());
    // The height is that of the font plus a fixed 7 pixels.
    EXPECT_EQ(f.header.sizeHint().height(), metrics.height() + 7);
}

TEST(HeaderCtrl, PaintsFlatItemsWithSortTriangle)
{
    HeaderFixture f;
    f.header.SetLayout(0, 0);
    f.header.SetSortState(0x00001); // ascending on B
    f.header.UpdateSortMark();
    const int h = f.header.height();
    platform::RecordingGraphics g;
    // The highlighted item and the pressed state are passed in, so no real mouse input is needed.
    f.header.PaintHeader(g, /*highlighted*/ 2, /*pressed*/ true);

    std::vector<std::pair<QRect, QColor>> fills;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::GdiFill))
        fills.emplace_back(p.rect.toRect(), p.brush->color);
    // One background, four items and the empty strip.
    ASSERT_EQ(fills.size(), 1u + 4u + 1u);
    EXPECT_EQ(fills[0], std::make_pair(QRect(0, 0, 500, h), QColor(Qt::black)));
    // Each item one pixel short on the right and at the top; C pressed, the rest regular.
    EXPECT_EQ(fills[1], std::make_pair(QRect(0, 1, 99, h - 1), QColor(33, 33, 33)));
    EXPECT_EQ(fills[3], std::make_pair(QRect(200, 1, 99, h - 1), QColor(69, 69, 69)));
    // The empty strip right of the last item reaches one pixel past the edge.
    EXPECT_EQ(fills[5], std::make_pair(QRect(400, 1, 100, h - 1), QColor(33, 33, 33)));

    EXPECT_EQ(g.texts(), QStringList({"A", "B", "C", "D"}));
    const auto triangles = g.ofKind(platform::Primitive::Kind::Polygon);
    ASSERT_EQ(triangles.size(), 1u);
    // Points 0 and 1 are the base and point 2 is the apex. The y axis grows downwards, so a
    // smaller y is higher.
    const QPolygonF t = triangles[0].points;
    // Up: the apex above the middle of the base, inside B's right end.
    EXPECT_LT(t[2].y(), t[0].y());
    EXPECT_EQ(t[0].y(), t[1].y());
    EXPECT_DOUBLE_EQ(t[2].x(), (t[0].x() + t[1].x()) / 2);
    // B spans 100 to 200, so the triangle must begin right of its middle at 150.
    EXPECT_GT(t[0].x(), 100 + 50);
    EXPECT_LT(t[1].x(), 200);
    EXPECT_EQ(triangles[0].smoothing, platform::SmoothingMode::AntiAlias);
    EXPECT_EQ(triangles[0].brush->color, QColor(Qt::white));
}

// The width a header asks for its text is the least that shows it whole beside a sort mark:
// a pixel less and the text ends in an ellipsis.
TEST(HeaderCtrl, TextFitWidthIsTheLeastThatShowsTheTextWhole)
{
    HeaderFixture f;
    f.header.SetSortState(0x00000); // ascending on A: A carries the mark
    f.header.UpdateSortMark();
    ASSERT_EQ(f.header.height(), f.header.HeaderHeight());
    for (const QString text : {"VR", "Length", "Attribute Name", "Accession Number", "Study Instance UID"}) {
        SCOPED_TRACE(text.toStdString());
        f.model.setHeaderData(0, Qt::Horizontal, text);
        const int fit = f.header.TextFitWidth(text);
        // Testing both sides of the limit shows that the width is enough and also that it is not
        // larger than needed.
        for (const int width : {fit, fit - 1}) {
            f.header.resizeSection(0, width);
            // The recorder gets the Qt text measurer, so whether the text is shortened follows
            // from real font widths.
            platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
            f.header.PaintHeader(g, -1, false);
            ASSERT_FALSE(g.texts().isEmpty());
            // Column 0 is painted first, so the first text is its own. It must be whole at the
            // fitting width and differ one pixel below it.
            EXPECT_EQ(g.texts().first() == text, width == fit) << width << ": " << g.texts().first().toStdString();
        }
    }
}
