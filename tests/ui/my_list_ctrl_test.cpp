// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QFontMetrics>
#include <QMimeData>
#include <QScrollBar>
#include <QStandardItemModel>
// Local
#include "platform/recording_graphics.h"
#include "ui/my_header_ctrl.h"
#include "ui/my_list_ctrl.h"
#include "ui/my_ole_drop_target.h"
#include "ui_test_support.h"

namespace {

// A list over a flat model of three columns, counting its sorts.
class TestList : public CMyListCtrl {
public:
    QStandardItemModel model {0, 3};
    // Raised by the SortItems override, so a test can tell how often the list asked for a sort.
    int sorts = 0;

    TestList()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        SetModel(&model);
    }
    // A row may have fewer cells than there are columns; the rest then have no item. The model
    // takes ownership of the items created here.
    void addRow(const QStringList &cells)
    {
        QList<QStandardItem *> row;
        for (const QString &cell : cells)
            row.append(new QStandardItem(cell));
        model.appendRow(row);
    }
    // Counts and moves nothing, so rows keep their places during the click tests.
    void SortItems() override { ++sorts; }
    // Makes ColumnBand reachable for the tests. The fixed rectangle has its left at 0, so the
    // band's left edge is the column start less the scroll position.
    QRect band(int position) const { return ColumnBand(position, QRect(0, 0, 10, 10)); }
};

// Shows a list with two rows and three equal columns. The second row has one cell, which covers
// rows that are not filled. The two arguments decide whether the columns fit: three times
// columnWidth against width.
struct ListFixture {
    TestList list;
    ListFixture(int width, int columnWidth)
    {
        list.addRow({"one", "two", "three"});
        list.addRow({"four"});
        for (int i = 0; i < 3; ++i)
            list.GetHeaderCtrl()->resizeSection(i, columnWidth);
        list.resize(width, 200);
        list.show();
        // EXPECT and not ASSERT, because a GoogleTest ASSERT returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    QScrollBar *hbar() { return list.GetTreeCtrl()->horizontalScrollBar(); }
    // The middle of a header item in viewport coordinates, which is where mouse events have to be
    // sent; the scroll offset is already taken into account.
    QPoint headerCentre(int item)
    {
        CMyHeaderCtrl *h = list.GetHeaderCtrl();
        return QPoint(h->sectionViewportPosition(item) + h->sectionSize(item) / 2, h->height() / 2);
    }
};

} // namespace

// Header and rows must share one horizontal position. The content is 3 x 300 = 900 wide in a
// client of 600, so the range ends at 900 - 600 = 300.
TEST(ListCtrl, WideColumnsScrollHeaderAndRowsTogether)
{
    ListFixture f(600, 300);
    EXPECT_EQ(f.list.GetContentWidth(), 900);
    EXPECT_EQ(f.hbar()->minimum(), 0);
    EXPECT_EQ(f.hbar()->maximum(), 300);
    EXPECT_EQ(f.hbar()->pageStep(), 600);
    EXPECT_EQ(f.hbar()->singleStep(), 15);

    // Triggers the same action as a click on the scroll bar arrow, one step of 15.
    f.hbar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.list.GetScrollPosition(), 15);
    EXPECT_EQ(f.list.GetHeaderCtrl()->offset(), 15);
    EXPECT_EQ(f.list.band(1).left(), 300 - 15);

    f.hbar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // 15 + 600 = 615 is past the end and is held to 300.
    EXPECT_EQ(f.list.GetScrollPosition(), 300) << "a page is the client width, held at the end";
    EXPECT_EQ(f.list.GetHeaderCtrl()->offset(), 300);
    // The first label moves left by the same 300 as the header, so columns and titles stay
    // aligned.
    EXPECT_EQ(f.list.GetTreeCtrl()->RowGeometry(f.list.model.index(0, 0)).labelRect.left(), -300);

    // Narrower columns fit: the position comes back to 0.
    for (int i = 0; i < 3; ++i)
        f.list.GetHeaderCtrl()->resizeSection(i, 150);
    EXPECT_EQ(f.list.GetContentWidth(), 450);
    EXPECT_EQ(f.hbar()->maximum(), 0);
    // With 450 in a client of 600 there is nothing to scroll, so the old position of 300 must not
    // remain.
    EXPECT_EQ(f.list.GetScrollPosition(), 0);
}

TEST(ListCtrl, HiddenColumnOfTheLayoutCannotBeResized)
{
    ListFixture f(600, 100);
    CMyHeaderCtrl *h = f.list.GetHeaderCtrl();
    h->ToggleColumnVisibility(1);
    ASSERT_FALSE(h->IsColumnShown(1));
    const int y = h->height() / 2;
    // x = 200 is the right border of column 1, which spans 100 to 200. Dragging it by 60 must
    // change nothing while the column is hidden.
    uitest::pressMoveRelease(h->viewport(), QPoint(200, y), QPoint(260, y));
    EXPECT_EQ(h->sectionSize(1), 100);
    // The same gesture at the right border of column 0, dragged by 40: 100 + 40 = 140.
    uitest::pressMoveRelease(h->viewport(), QPoint(100, y), QPoint(140, y));
    EXPECT_EQ(h->sectionSize(0), 140) << "a shown column still resizes";
    EXPECT_EQ(f.list.GetColumnWidth(0), 140);
    // 140 + 100 + 100: the hidden column keeps its width in the total.
    EXPECT_EQ(f.list.GetContentWidth(), 340);
}

TEST(ListCtrl, HeaderClicksSortAndToggleTheMark)
{
    ListFixture f(600, 100);
    CMyHeaderCtrl *h = f.list.GetHeaderCtrl();
    // The clicks build on each other, starting from ascending on the first column. A click on the
    // sorted column flips 0x10000; a click on another moves the position and keeps the direction.
    struct Click {
        const char *name;
        int item;
        int state;
        int mark; // of the clicked item
    } clicks[] = {
        {"the sorted column turns", 0, 0x10000, HDF_SORTDOWN},
        {"and back", 0, 0x00000, HDF_SORTUP},
        {"another column keeps the direction", 2, 0x00002, HDF_SORTUP},
        {"then turns", 2, 0x10002, HDF_SORTDOWN},
    };
    int sorts = 0;
    for (const Click &c : clicks) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, f.headerCentre(c.item));
        EXPECT_EQ(f.list.GetSortState(), c.state);
        EXPECT_EQ(h->ItemFormat(c.item) & (HDF_SORTUP | HDF_SORTDOWN), c.mark);
        // Exactly one sort per click: the expected count rises with each pass.
        EXPECT_EQ(f.list.sorts, ++sorts);
    }
    EXPECT_EQ(h->ItemFormat(0) & (HDF_SORTUP | HDF_SORTDOWN), 0) << "the mark moved";
}

// Two calls with false are undone by one with true, and a further true does no harm. A caller must
// not rely on nested pairs.
TEST(ListCtrl, RedrawSwitchIsNotCounted)
{
    ListFixture f(300, 100);
    f.list.SetRedraw(false);
    f.list.SetRedraw(false);
    EXPECT_FALSE(f.list.GetTreeCtrl()->updatesEnabled());
    f.list.SetRedraw(true);
    EXPECT_TRUE(f.list.GetTreeCtrl()->updatesEnabled());
    EXPECT_FALSE(f.list.IsRedrawLocked());
    f.list.SetRedraw(true);
    EXPECT_TRUE(f.list.updatesEnabled());
}

TEST(ListCtrl, RemovingTheCaretRowDoesNotSelectANeighbour)
{
    ListFixture f(300, 100);
    f.list.addRow({"five"});
    CMyTreeCtrl *tree = f.list.GetTreeCtrl();
    tree->setCurrentIndex(f.list.model.index(1, 0));
    // Set before the removal, because a Qt view moves the current index to a neighbour when the
    // current row goes away. The guard refuses that move, so no row is current afterwards.
    f.list.SetRemovalGuard();
    f.list.model.removeRow(1);
    EXPECT_FALSE(tree->currentIndex().isValid());
    // With no current row the item data is 0.
    EXPECT_EQ(f.list.GetSelectedItemData(), 0u);

    // Only that one change is refused: the next click takes the caret.
    const QPoint label = tree->RowGeometry(f.list.model.index(1, 0)).labelRect.center();
    // A real click on "five", now in row 1, shows that the guard was used up by the removal.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label);
    EXPECT_EQ(tree->currentIndex().siblingAtColumn(0), f.list.model.index(1, 0));

    // A removal away from the caret leaves it alone, and no guard lingers.
    f.list.model.removeRow(0);
    // Removing row 0 shifts "five" from row 1 to row 0, and the caret goes with it.
    EXPECT_EQ(tree->currentIndex().siblingAtColumn(0), f.list.model.index(0, 0));
    f.list.addRow({"six"});
    // Setting the caret from code works as well, so the earlier guard has no effect left.
    tree->setCurrentIndex(f.list.model.index(1, 0));
    EXPECT_EQ(tree->currentIndex().siblingAtColumn(0), f.list.model.index(1, 0));
}

TEST(ListCtrl, FontsFromTheGlobalLookAndFromAFace)
{
    ListFixture f(300, 100);
    const CMyGlobalData &global = GetGlobalData();
    // List fonts are one pixel larger than the fonts of the global look.
    EXPECT_EQ(f.list.ListRegularFont().pixelSize(), global.fontRegular.pixelSize() + 1);
    EXPECT_TRUE(f.list.ListItalicFont().italic);
    EXPECT_EQ(f.list.ListBoldFont().pixelSize(), global.fontBold.pixelSize() + 1);
    EXPECT_EQ(f.list.GetTreeCtrl()->font().pixelSize(), global.fontRegular.pixelSize() + 1);

    f.list.SetListFont(QStringLiteral("DejaVu Sans"), 12);
    // Converts points to pixels; the 36 is half of 72 and rounds to the nearest. At 96 dpi, (12 x
    // 96 + 36) / 72 gives 16.
    const int pixels = (12 * f.list.logicalDpiY() + 36) / 72;
    EXPECT_EQ(f.list.ListRegularFont().pixelSize(), pixels);
    EXPECT_EQ(f.list.ListRegularFont().face, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(f.list.GetTreeCtrl()->font().bold(), true) << "the tree ends with the bold font";
    // The header takes its height from its own new font, again plus 7 pixels.
    const QFontMetrics metrics(f.list.GetHeaderCtrl()->HeaderFont().toQFont());
    EXPECT_EQ(f.list.GetHeaderCtrl()->sizeHint().height(), metrics.height() + 7);
}

TEST(ListCtrl, RowsDrawEveryFieldInItsBandAndAllGridLines)
{
    ListFixture f(600, 100);
    f.list.GetTreeCtrl()->setCurrentIndex(f.list.model.index(0, 0));
    platform::RecordingGraphics g;
    f.list.GetTreeCtrl()->PaintRows(g, f.list.GetTreeCtrl()->viewport()->rect());
    // The empty cells of the second row draw no text, so four texts come from two rows of three
    // columns.
    EXPECT_EQ(g.texts(), QStringList({"one", "two", "three", "four"}));
    // Per row: three column edges and the bottom line, whatever the row holds.
    EXPECT_EQ(g.ofKind(platform::Primitive::Kind::GdiLines).size(), 2u * 4u);
    const auto texts = g.ofKind(platform::Primitive::Kind::Text);
    ASSERT_EQ(texts.size(), 4u);
    // The second text is "two", in the column that starts at 100; the text begins one margin
    // further in.
    EXPECT_EQ(texts[1].rect.left(), 100 + f.list.GetColumnTextMargin());
    EXPECT_EQ(texts[2].rect.left(), 200 + f.list.GetColumnTextMargin());
    // The caret's label is filled with the first highlight colour.
    bool highlighted = false;
    // One matching fill is enough, and its place among the other fills does not matter.
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::GdiFill))
        highlighted |= p.brush->color == f.list.HighlightColor(1);
    EXPECT_TRUE(highlighted);
}

TEST(OleDropTarget, BaseServesItsWindowAndRefusesDrops)
{
    QWidget study;
    QWidget window;
    // A fresh record has no object and all four values at -1, so 0 can be told apart from a value
    // not set.
    _DROP_NOTIFY_INFO_ record;
    EXPECT_EQ(record.object, nullptr);
    EXPECT_EQ(std::vector<int>({record.value1, record.value2, record.value3, record.value4}),
              std::vector<int>({-1, -1, -1, -1}));
    {
        // The inner block ends the target's life before the window's, so the effect of its
        // destructor can be checked below.
        CMyOleDropTarget target(&study);
        EXPECT_EQ(target.GetStudyWindow(), &study);
        // A null window is refused with false and does not prevent the registration that follows.
        EXPECT_FALSE(target.Register(nullptr));
        EXPECT_TRUE(target.Register(&window));
        EXPECT_TRUE(window.acceptDrops());
        QMimeData data;
        data.setText(QStringLiteral("x"));
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the event's accepted state can be read on the next line.
        QApplication::sendEvent(&window, &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
    EXPECT_FALSE(window.acceptDrops()) << "a target gone leaves its window";
}
