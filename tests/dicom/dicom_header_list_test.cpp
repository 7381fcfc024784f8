// The tag list as a widget, on hand-made rows: what it draws (through the recording surface),
// selection by simulated clicks, and sorting by header clicks.
#include "dicom/my_dicom_info_list_ctrl.h"

#include "dicom/dicom_header_snapshot.h"
#include "platform/recording_graphics.h"
#include "ui/my_header_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

// Parent is the index of the parent row in the same vector, or -1 at the top level; the caller
// must keep depth and leaf in step with it. Every row gets the VR "LO", which the stable-sort
// check at the end of the sorting test relies on.
CMyDicomHeaderInfoItem row(const char *tag, const char *name, const char *value, const char *length = "",
                           int parent = -1, int depth = 0, bool leaf = true)
{
    CMyDicomHeaderInfoItem r;
    r.Tag = QString::fromLatin1(tag);
    r.AttributeName = QString::fromLatin1(name);
    r.VR = QStringLiteral("LO");
    r.Length = QString::fromLatin1(length);
    r.Value = QString::fromLatin1(value);
    r.Parent = parent;
    r.Depth = depth;
    r.Leaf = leaf ? 1 : 0;
    return r;
}

// sendEvent delivers the event before it returns, so a test can look at the result on the next
// line. A release reports no held buttons, because Qt's buttons() leaves out the button that was
// just let go.
void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers keys = {})
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, keys);
    QApplication::sendEvent(w, &e);
}

// Shows a real list in an 800 x 400 host window. Row numbers taken and returned here are indexes
// into the snapshot, not positions on the screen, so they still name the same row after a sort.
struct ListFixture {
    QWidget host;
    CMyDicomInfoListCtrl *list = nullptr;
    std::shared_ptr<const DicomHeaderSnapshot> snapshot;

    explicit ListFixture(std::vector<CMyDicomHeaderInfoItem> rows)
    {
        host.resize(800, 400);
        list = new CMyDicomInfoListCtrl(&host);
        EXPECT_TRUE(list->Create(&host, 1000));
        list->setGeometry(host.rect());
        snapshot = std::make_shared<const DicomHeaderSnapshot>(std::move(rows));
        list->SetSnapshot(snapshot);
        // An empty filter text lets every row through, so a test starts with the whole snapshot
        // shown.
        list->ShowRows(*FilterHeaderRows(*snapshot, QString()));
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    CMyTreeCtrl *tree() const { return list->GetTreeCtrl(); }
    CMyHeaderCtrl *header() const { return list->GetHeaderCtrl(); }
    // The click goes to the middle of the row's label, away from the expand glyph. IndexOfRow
    // finds the row wherever sorting has put it.
    void click(int r, Qt::KeyboardModifiers keys = {})
    {
        const QPoint at = tree()->RowGeometry(list->IndexOfRow(r)).labelRect.center();
        mouse(tree()->viewport(), QEvent::MouseButtonPress, at, keys);
        mouse(tree()->viewport(), QEvent::MouseButtonRelease, at, keys);
    }
    void clickHeader(int item)
    {
        const QPoint at = header()->ItemRect(item).center();
        mouse(header()->viewport(), QEvent::MouseButtonPress, at);
        mouse(header()->viewport(), QEvent::MouseButtonRelease, at);
    }
    // Walks the rows in display order, so the result also tells the order in which the selected
    // rows stand.
    std::vector<int> selected() const
    {
        std::vector<int> out;
        for (int r : list->DisplayedRows())
            if (list->IsRowSelected(r))
                out.push_back(r);
        return out;
    }
    // Paints straight into the recorder without waiting for a paint event. Each call uses a new
    // recorder, so the result holds one pass.
    std::vector<platform::Primitive> paint() const
    {
        platform::RecordingGraphics g;
        tree()->PaintRows(g, tree()->viewport()->rect());
        return g.primitives();
    }
};

// Lines of the expand glyphs: the minus of every glyph, the bar of a plus.
int glyphStrokes(const std::vector<platform::Primitive> &primitives)
{
    // The pen colour tells glyph strokes from other lines. An expanded row adds one stroke and a
    // collapsed row two: one minus and one plus make 3.
    int n = 0;
    for (const platform::Primitive &p : primitives)
        if (p.kind == platform::Primitive::Kind::Line && p.pen && p.pen->color == QColor(40, 40, 100))
            ++n;
    return n;
}

} // namespace

TEST(DicomHeaderList, FilterMatchIsPaintedInItsOwnLetterCaseOnly)
{
    // The highlight text is lower case. The first match, "AB", is coloured although its case
    // differs, while the later "ab" stays plain although it equals the text exactly.
    ListFixture f({row("(0010,0010)", "Patient's Name", "AB ab")});
    f.list->SetHighlightText(QStringLiteral("ab"));
    std::vector<std::pair<QString, QColor>> texts;
    std::vector<qreal> lefts;
    for (const platform::Primitive &p : f.paint()) {
        // Five texts are expected: the empty Length cell draws none, and the value is drawn in two
        // pieces.
        if (p.kind == platform::Primitive::Kind::Text) {
            texts.emplace_back(p.text, p.brush->color);
            lefts.push_back(p.rect.left());
        }
    }
    const QColor plain = f.list->RowTextColor();
    const QColor match(100, 200, 255);
    const std::vector<std::pair<QString, QColor>> expected = {
        {QStringLiteral("(0010,0010)"), plain}, {QStringLiteral("Patient's Name"), plain},
        {QStringLiteral("LO"), plain},          {QStringLiteral("AB"), match},
        {QStringLiteral(" ab"), plain},
    };
    EXPECT_EQ(texts, expected);
    // " ab" starts where "AB" ends, its blank kept.
    const platform::RecordingGraphics g;
    // Must stop the test on a mismatch, since the next line reads elements 3 and 4.
    ASSERT_EQ(lefts.size(), 5u);
    EXPECT_EQ(lefts[4] - lefts[3], g.gdiTextExtent(QStringLiteral("AB"), f.list->ListRegularFont().toFont()).width());
}

TEST(DicomHeaderList, GlyphShowsPlusOnlyWhenCollapsedAndNeverPastTheFirstColumn)
{
    // Rows 0, 1 and 2 are nested in one another and row 3 stands alone, so two rows have a glyph.
    ListFixture f({
        row("(0008,1115)", "Referenced Series Sequence", "", "", -1, 0, false),
        row("(FFFE,E000)", "Item", "", "", 0, 1, false),
        row("(0008,1155)", "Referenced SOP Instance UID", "1.2.3", "6", 1, 2),
        row("(0010,0020)", "Patient ID", "X"),
    });
    EXPECT_TRUE(f.tree()->isExpanded(f.list->IndexOfRow(0)));
    EXPECT_TRUE(f.tree()->isExpanded(f.list->IndexOfRow(1)));
    EXPECT_EQ(glyphStrokes(f.paint()), 2) << "two minus signs, none for the leaves";
    f.tree()->collapse(f.list->IndexOfRow(1));
    EXPECT_EQ(glyphStrokes(f.paint()), 3) << "the item's plus";

    // The item's box lies right of 20 pixels: its area is filled, its box not drawn.
    f.header()->resizeSection(0, 20);
    const std::vector<platform::Primitive> primitives = f.paint();
    // The one stroke left is the minus of row 0. Had the collapsed item's plus been drawn too,
    // there would be 3.
    EXPECT_EQ(glyphStrokes(primitives), 1);
    const TreeRowPaint item = f.tree()->RowGeometry(f.list->IndexOfRow(1));
    bool areaFilled = false;
    // Looks for a fill that starts at the top of the item's row and ends left of its label. The
    // width check rules out the background fill of the whole row.
    for (const platform::Primitive &p : primitives)
        if (p.kind == platform::Primitive::Kind::GdiFill && p.rect.top() == item.rowRect.top()
            && p.rect.right() < item.labelRect.left() && p.rect.width() < item.rowRect.width())
            areaFilled = true;
    EXPECT_TRUE(areaFilled);
}

TEST(DicomHeaderList, ControlAndShiftClicksSelectAndCopyInDisplayOrder)
{
    // Tag and name are the same in all six rows; the values v0 to v5 tell the copied lines apart.
    std::vector<CMyDicomHeaderInfoItem> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back(row("(0010,0010)", "Name", QStringLiteral("v%1").arg(i).toLatin1().constData()));
    ListFixture f(rows);
    f.click(1);
    EXPECT_EQ(f.selected(), (std::vector<int> {1}));
    f.click(3, Qt::ControlModifier);
    EXPECT_EQ(f.selected(), (std::vector<int> {1, 3}));
    f.click(1, Qt::ControlModifier);
    EXPECT_EQ(f.selected(), (std::vector<int> {3})) << "a Control-click deselects and keeps the others";
    // The plain click drops the old selection {3} and sets the anchor to 4, so the Shift-click on
    // 2 takes 2 to 4.
    f.click(4);
    f.click(2, Qt::ShiftModifier);
    EXPECT_EQ(f.selected(), (std::vector<int> {2, 3, 4})) << "the run from the anchor, upwards";
    f.click(0, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.selected(), (std::vector<int> {0, 1, 2, 3, 4})) << "Control+Shift adds the run";
    // The expected text comes from CopyLines as well, so this checks which rows are copied and in
    // what order, not how a line is laid out.
    EXPECT_EQ(f.list->CopySelectedLines(), CopyLines(f.snapshot->Rows(), {0, 1, 2, 3, 4}));

    // Selected rows fill with the accent colour.
    int accentRows = 0;
    // A fill as wide as the viewport is a row background; narrower fills are not counted.
    for (const platform::Primitive &p : f.paint())
        if (p.kind == platform::Primitive::Kind::GdiFill && p.rect.width() == f.tree()->viewport()->width()
            && p.brush->color == f.list->AccentColor())
            ++accentRows;
    EXPECT_EQ(accentRows, 5);
}

TEST(DicomHeaderList, HeaderClicksSortTheCaretRowsSiblingsNumericallyByLength)
{
    // Rows 0, 1, 2 and 6 are top level; 3, 4 and 5 are children of row 2. Descending by Length,
    // the top level reads 100, 10, 9 and then the empty one: rows 1, 6, 0, 2, with the children
    // moving along behind row 2.
    ListFixture f({
        row("(0010,0001)", "A", "", "9"),
        row("(0010,0002)", "B", "", "100"),
        row("(0008,1115)", "S", "", "", -1, 0, false),
        row("(0008,0001)", "s1", "", "30", 2, 1),
        row("(0008,0002)", "s2", "", "5", 2, 1),
        row("(0008,0003)", "s3", "", "200", 2, 1),
        row("(0010,0003)", "C", "", "10"),
    });
    EXPECT_EQ(f.list->DisplayedRows(), (std::vector<int> {0, 1, 2, 3, 4, 5, 6}));
    // Every click flips the direction: the first makes Length descending. As text, "9" would
    // come first.
    f.clickHeader(4);
    // The low part holds the column, here 4, and 0x10000 is added while the order is descending.
    EXPECT_EQ(f.header()->GetSortState(), 0x10004);
    EXPECT_EQ(f.list->DisplayedRows(), (std::vector<int> {1, 6, 0, 2, 3, 4, 5})) << "children keep their order";

    // With the caret on s1, the second click sorts s1, s2 and s3 ascending: 5, 30, 200 gives rows
    // 4, 3, 5. As text, 200 would come first. The top level keeps its descending order.
    f.tree()->setCurrentIndex(f.list->IndexOfRow(3));
    f.clickHeader(4);
    EXPECT_EQ(f.header()->GetSortState(), 4);
    EXPECT_EQ(f.list->DisplayedRows(), (std::vector<int> {1, 6, 0, 2, 4, 3, 5})) << "only the caret's siblings";

    // Equal keys keep their order (a strict weak order, sorted stably).
    f.tree()->selectionModel()->clearCurrentIndex();
    f.clickHeader(2); // VR, all "LO", descending
    EXPECT_EQ(f.list->DisplayedRows(), (std::vector<int> {1, 6, 0, 2, 4, 3, 5}));
}
