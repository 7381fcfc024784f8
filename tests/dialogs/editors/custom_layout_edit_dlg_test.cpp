// The custom print format dialog, shown offscreen and driven with the mouse at cell centres.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
// Local
#include "dialogs/editors/my_custom_layout_designer.h"
#include "dialogs/editors/my_custom_layout_edit_dlg.h"
#include "dialogs/editors/my_custom_layout_preview_panel.h"
#include "dialogs/editors/my_custom_layout_title_dlg.h"
#include "dialogs/editors/print_format_editors.h"
#include "editor_test_support.h"
#include "platform/message_box_service.h"
#include "platform/recording_graphics.h"
#include "ui/my_flat_color_button.h"

using editortest::whenModal;

namespace {

// Works from the edges the cell has at this moment, so call it after any change of grid or size. A
// cell with edges 50, 66, 100, 100 gives the point (75, 83).
QPoint centreOf(CMyCustomLayoutElement *element, int row, int column)
{
    const customlayout::Edges e = customlayout::edgesOf(customlayout::cellAt(*element, row, column));
    return QPoint((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

// Without modifiers this replaces the selection; with Ctrl it toggles one block.
void press(CMyCustomLayoutElement *element, int row, int column, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(element, Qt::LeftButton, modifiers, centreOf(element, row, column));
}

// A drag with the left button held from one cell to another.
void drag(CMyCustomLayoutElement *element, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mousePress(element, Qt::LeftButton, modifiers, from);
    // Built by hand so that the event says the left button is held: a move has no button of its
    // own, so the button is NoButton and the held buttons carry LeftButton. It is one jump, so
    // cells between the two points see no event.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), element->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     modifiers);
    QApplication::sendEvent(element, &move);
    QTest::mouseRelease(element, Qt::LeftButton, modifiers, to);
}

// One character per cell, row by row: in a 3 x 3 grid the fifth character is the cell in the
// middle.
QString selection(const CMyCustomLayoutElement *element)
{
    QString out;
    for (int r = 0; r < element->UsedRows(); ++r)
        for (int c = 0; c < element->UsedColumns(); ++c)
            out += customlayout::cellAt(*element, r, c).Selected ? u'#' : u'.';
    return out;
}

// Shows the print order row by row. Block numbers count from 0 and are shown from 1; a cell hidden
// under a merged block gives a dot. The grids in these tests stay below ten blocks, so each cell
// takes one character.
QString numbers(const CMyCustomLayoutElement *element)
{
    QString out;
    for (int r = 0; r < element->UsedRows(); ++r)
        for (int c = 0; c < element->UsedColumns(); ++c) {
            const auto &cell = customlayout::cellAt(*element, r, c);
            out += cell.IsVisible() ? QString::number(cell.BlockNumber + 1) : QStringLiteral(".");
        }
    return out;
}

// A merged 2 x 3 record: the right column of rows 0 and 1 one block.
_CUSTOM_IMAGE_LAYOUT_INFO_ mergedRecord(const QString &alias)
{
    // The grid is built and laid out before cells are selected and merged. An area of 90 x 60
    // makes each cell 30 x 30. The result has five blocks, because the cell at row 1, column 2 is
    // covered by the one above it.
    _CUSTOM_IMAGE_LAYOUT_INFO_ layout;
    layout.Alias = alias;
    layout.Rows = 2;
    layout.Columns = 3;
    customlayout::Rebuild(layout);
    customlayout::RecalcLayout(layout, {0, 0, 90, 60}, false);
    customlayout::cellAt(layout, 0, 2).Selected = 1;
    customlayout::cellAt(layout, 1, 2).Selected = 1;
    customlayout::Merge(layout);
    return layout;
}

// Opens the dialog on a given list of formats, or on none, and offers the steps the tests repeat.
// It does not close the dialog; a test does that through the buttons if it needs a result.
struct ShownCustomDialog {
    explicit ShownCustomDialog(const CMyCustomLayoutEditDlg::Layouts &sources = {})
    {
        d.SetSourceLayouts(sources);
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    CMyCustomLayoutDesigner *designer() const { return d.Designer(); }
    // Buttons go by control number: 1 is OK, 2 Cancel, 1126 merges, 1127 restores, 1129 adds the
    // format to the list, 1130 deletes the chosen one, 1131 copies it into the designer and 1132
    // sets the order.
    void click(int id) { QTest::mouseClick(d.Button(id), Qt::LeftButton); }
    // Merges the right column of a 2 x 2 format.
    void mergeRightColumn()
    {
        // The first press has no modifier, so it clears whatever was selected before; the second
        // adds to it with Ctrl.
        press(designer(), 0, 1);
        press(designer(), 1, 1, Qt::ControlModifier);
        click(1126);
    }
    void addAs(const QString &alias)
    {
        // The answer has to be set up before the click on Add, since that click does not return
        // while the title dialog is open.
        whenModal<CMyCustomLayoutTitleDlg>([alias](CMyCustomLayoutTitleDlg &t) {
            t.AliasEdit()->setText(alias);
            QTest::keyClick(t.AliasEdit(), Qt::Key_Return);
            // A refused alias leaves the title dialog open. It is closed here, or the click on Add
            // would wait for ever.
            if (t.isVisible())
                t.reject();
        });
        click(1129);
    }
    CMyCustomLayoutEditDlg d;
};

} // namespace

TEST(CustomLayoutEditDlg, SelectionByClickCtrlClickAndDrag)
{
    ShownCustomDialog s;
    CMyCustomLayoutDesigner *designer = s.designer();
    EXPECT_EQ(s.d.windowTitle(), QStringLiteral("Custom Image Display Format"));
    EXPECT_EQ(designer->GetRows(), 2);
    EXPECT_EQ(designer->GetColumns(), 2);
    // Both boxes start at 2, so index 1 means 3 and the grid becomes 3 x 3.
    s.d.RowsBox()->setCurrentIndex(1); // 3 rows
    s.d.ColumnsBox()->setCurrentIndex(1);
    ASSERT_EQ(designer->GetRows(), 3);
    press(designer, 0, 0);
    EXPECT_EQ(selection(designer), QStringLiteral("#........"));
    // A plain click drops the earlier selection; the Ctrl clicks below add a cell and then take it
    // out again.
    press(designer, 1, 1);
    EXPECT_EQ(selection(designer), QStringLiteral("....#...."));
    press(designer, 2, 2, Qt::ControlModifier);
    EXPECT_EQ(selection(designer), QStringLiteral("....#...#"));
    press(designer, 1, 1, Qt::ControlModifier);
    EXPECT_EQ(selection(designer), QStringLiteral("........#"));
    // A plain drag also starts afresh, so the cell left over at the bottom right is gone.
    drag(designer, centreOf(designer, 0, 0), centreOf(designer, 0, 2));
    EXPECT_EQ(selection(designer), QStringLiteral("#.#......")); // the cells pressed and reached
    drag(designer, centreOf(designer, 2, 0), centreOf(designer, 2, 2), Qt::ControlModifier);
    EXPECT_EQ(selection(designer), QStringLiteral("#.#...#..")); // Ctrl-drag toggles the press only
}

TEST(CustomLayoutEditDlg, RefusalsSayWhy)
{
    platform::ScriptedMessageBoxService boxes;
    ShownCustomDialog s;
    // Returns an empty string when there was no message, so a missing one shows up as a failed
    // comparison. The icon helper has no such guard and is called after a message is known to
    // exist.
    const auto last = [&] { return boxes.calls.empty() ? QString() : boxes.calls.back().text; };
    const auto icon = [&] { return boxes.calls.back().type & platform::MB_ICONMASK; };
    s.click(1126);
    EXPECT_EQ(last(), QStringLiteral("No selected block(s)."));
    EXPECT_EQ(icon(), platform::MB_ICONWARNING);
    s.click(1127);
    EXPECT_EQ(last(), QStringLiteral("No selected block(s)."));
    // Two cells that touch at a corner do not fill a rectangle, so they can't become one block.
    press(s.designer(), 0, 0);
    press(s.designer(), 1, 1, Qt::ControlModifier);
    s.click(1126);
    EXPECT_EQ(last(), QStringLiteral("Do not merge selected block(s)."));
    EXPECT_EQ(icon(), platform::MB_ICONERROR);
    // The selected cells were not merged before, so there is nothing to restore.
    s.click(1127);
    EXPECT_EQ(last(), QStringLiteral("Do not restore selected block(s)."));
    // A grid without a merged block counts as a standard layout. It can neither be added nor given
    // an order.
    s.click(1129);
    EXPECT_EQ(last(), QStringLiteral("Do not add standard layout."));
    s.click(1132);
    EXPECT_EQ(last(), QStringLiteral("Do not determine the order because it is not a custom layout."));
    // Copy and Delete work on the thumbnail chosen in the list, not on the cells selected in the
    // designer.
    s.click(1131);
    EXPECT_EQ(last(), QStringLiteral("No selected layout."));
    s.click(1130);
    EXPECT_EQ(last(), QStringLiteral("No selected layout."));

    // Thirty formats: no more.
    CMyCustomLayoutEditDlg::Layouts thirty;
    for (int i = 0; i < 30; ++i)
        thirty.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(mergedRecord(QStringLiteral("F%1").arg(i))));
    ShownCustomDialog full(thirty);
    // The merge is needed here: without it Add would refuse the grid as a standard layout, and the
    // limit of thirty would go untested.
    full.mergeRightColumn();
    // A plain click is enough, because the refusal comes before a title dialog is opened.
    full.click(1129);
    EXPECT_EQ(last(), QStringLiteral("Cannot add anymore."));
    EXPECT_EQ(full.d.Panel()->GetCount(), 30);
}

TEST(CustomLayoutEditDlg, AliasesCollideWithoutCaseAndBlanks)
{
    platform::ScriptedMessageBoxService boxes;
    ShownCustomDialog s;
    s.mergeRightColumn();
    // The top right cell and the one below it are now block 2, so the bottom left cell is block 3
    // and the last cell is hidden.
    EXPECT_EQ(numbers(s.designer()), QStringLiteral("123."));
    s.addAs(QStringLiteral(" Chest "));
    ASSERT_EQ(s.d.Panel()->GetCount(), 1);
    EXPECT_EQ(s.d.Panel()->GetElement(0)->GetAlias(), QStringLiteral("Chest"));
    // Adding clears the selection but leaves the merge in the designer, which is why the next Add
    // needs no new merge.
    EXPECT_EQ(s.designer()->CountSelectedBlocks(), 0);
    s.addAs(QStringLiteral("chest"));
    EXPECT_EQ(s.d.Panel()->GetCount(), 1);
    ASSERT_FALSE(boxes.calls.empty());
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Do not allow same alias."));
    EXPECT_EQ(boxes.calls.back().type & platform::MB_ICONMASK, platform::MB_ICONERROR);

    // A blank alias: the thumbnail shows its rows and columns.
    s.d.RowsBox()->setCurrentIndex(1); // 3 x 2
    // Changing the number of rows has removed the earlier merge, so another is made in the left
    // column.
    press(s.designer(), 0, 0);
    press(s.designer(), 1, 0, Qt::ControlModifier);
    s.click(1126);
    s.addAs(QStringLiteral("   "));
    ASSERT_EQ(s.d.Panel()->GetCount(), 2);
    CMyCustomLayoutElement *blank = s.d.Panel()->GetElement(1);
    // The blanks are trimmed away and the empty alias is accepted; the caption is made up when the
    // thumbnail is drawn.
    EXPECT_TRUE(blank->GetAlias().isEmpty());
    platform::RecordingGraphics g;
    blank->Draw(g);
    // The caption is the last text drawn, which is why the last recorded text is compared.
    EXPECT_EQ(g.texts().last(), QStringLiteral("3 x 2"));
    // A 10,000-character alias is kept and shown cut with an ellipsis.
    s.addAs(QString(10000, u'a'));
    ASSERT_EQ(s.d.Panel()->GetCount(), 3);
    g.clear();
    s.d.Panel()->GetElement(2)->Draw(g);
    EXPECT_TRUE(g.texts().last().endsWith(QStringLiteral("\u2026")));
    // A bound is tested and not an exact length, as the cut depends on how wide the font is.
    EXPECT_LT(g.texts().last().size(), 100);
}

TEST(CustomLayoutEditDlg, CopyOrderAndBoxes)
{
    platform::ScriptedMessageBoxService boxes;
    _CUSTOM_IMAGE_LAYOUT_INFO_ ordered = mergedRecord(QStringLiteral("Spine"));
    // Its order: bottom left, the merged block, then the rest.
    customlayout::cellAt(ordered, 1, 0).BlockNumber = 0;
    // Numbers are stored from 0, so this block prints second. Read row by row and counted from 1,
    // the order is 3, 4, 2, 1, 5 and a dot for the covered cell.
    customlayout::cellAt(ordered, 0, 2).BlockNumber = 1;
    customlayout::cellAt(ordered, 0, 0).BlockNumber = 2;
    customlayout::cellAt(ordered, 0, 1).BlockNumber = 3;
    customlayout::cellAt(ordered, 1, 1).BlockNumber = 4;
    CMyCustomLayoutEditDlg::Layouts sources;
    sources.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(ordered));
    ShownCustomDialog s(sources);
    CMyCustomLayoutElement *thumbnail = s.d.Panel()->GetElement(0);
    ASSERT_TRUE(thumbnail);
    EXPECT_TRUE(thumbnail->isVisible());
    QTest::mouseClick(thumbnail, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(s.d.ChosenThumbnail(), thumbnail);
    EXPECT_TRUE(thumbnail->IsCurrent());
    // Copy brings over the grid, the merge and the order. The boxes follow to 2 and 3, and this
    // must not discard the merge as a change made by the user does further down.
    s.click(1131);
    EXPECT_EQ(s.d.RowsBox()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(s.d.ColumnsBox()->currentText(), QStringLiteral("3"));
    EXPECT_EQ(numbers(s.designer()), QStringLiteral("34215."));
    EXPECT_TRUE(s.designer()->HasMergedBlock());

    // Order mode: only Order and the designer answer; three clicks of five blocks keep the old
    // numbers when Order ends it early.
    s.click(1132);
    EXPECT_TRUE(s.designer()->IsOrderMode());
    EXPECT_EQ(s.designer()->PenColor(), QColor(51, 153, 255));
    // These controls could change or replace the format while it is being numbered. Printing the
    // control number tells which button failed.
    for (int id : {1125, 1126, 1127, 1131, 1129, 1130, 1, 2})
        EXPECT_FALSE(s.d.Button(id)->isEnabled()) << id;
    EXPECT_FALSE(s.d.RowsBox()->isEnabled());
    EXPECT_FALSE(s.d.Panel()->isEnabled());
    EXPECT_TRUE(s.d.Button(1132)->isEnabled());
    press(s.designer(), 0, 0);
    press(s.designer(), 0, 2);
    // Two of the five blocks have been numbered, so the order is incomplete and is thrown away.
    s.click(1132);
    EXPECT_FALSE(s.designer()->IsOrderMode());
    EXPECT_TRUE(s.d.Button(1)->isEnabled());
    EXPECT_EQ(numbers(s.designer()), QStringLiteral("34215."));
    // The whole order: the fifth click ends the mode by itself.
    s.click(1132);
    // Six presses for five blocks: the second press on (1, 0) hits a block that has its number
    // already and does not count. The blocks get 1 to 5 in the order pressed, which read row by
    // row gives 54321 and a dot.
    for (const auto &[r, c] : {std::pair(1, 1), std::pair(1, 0), std::pair(1, 0), std::pair(0, 2), std::pair(0, 1),
                               std::pair(0, 0)})
        press(s.designer(), r, c);
    EXPECT_FALSE(s.designer()->IsOrderMode());
    EXPECT_TRUE(s.d.Button(1125)->isEnabled());
    EXPECT_EQ(numbers(s.designer()), QStringLiteral("54321."));

    // Changing the rows box discards the merge.
    s.d.RowsBox()->setCurrentIndex(2);
    // Index 2 stands for 4 rows. The copied merge belonged to the old grid and does not survive.
    EXPECT_EQ(s.designer()->GetRows(), 4);
    EXPECT_FALSE(s.designer()->HasMergedBlock());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(CustomLayoutEditDlg, DeleteOkAndCancel)
{
    platform::ScriptedMessageBoxService boxes;
    CMyCustomLayoutEditDlg::Layouts sources;
    for (const char *alias : {"A", "B"})
        sources.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(mergedRecord(QString::fromLatin1(alias))));
    ShownCustomDialog s(sources);
    // Any chosen format can be deleted, however few there are.
    QTest::mouseClick(s.d.Panel()->GetElement(0), Qt::LeftButton, {}, QPoint(5, 5));
    s.click(1130);
    ASSERT_EQ(s.d.Panel()->GetCount(), 1);
    EXPECT_EQ(s.d.Panel()->GetElement(0)->GetAlias(), QStringLiteral("B"));
    // Deleting also drops the choice, so no pointer to the removed thumbnail is left.
    EXPECT_EQ(s.d.ChosenThumbnail(), nullptr);
    s.mergeRightColumn();
    s.addAs(QStringLiteral("C"));
    // Index 3 makes the designer 5 rows high. The result is built from the list and not from the
    // designer, so C still has 2 rows below.
    s.d.RowsBox()->setCurrentIndex(3); // unsaved work in the designer
    s.click(1);
    EXPECT_EQ(s.d.result(), 1);
    ASSERT_EQ(s.d.GetResultLayouts().size(), 2u);
    EXPECT_EQ(s.d.GetResultLayouts()[0]->Alias, QStringLiteral("B"));
    EXPECT_EQ(s.d.GetResultLayouts()[1]->Alias, QStringLiteral("C"));
    EXPECT_EQ(s.d.GetResultLayouts()[1]->Rows, 2);
    EXPECT_TRUE(boxes.calls.empty());

    // The same sources serve again: the dialog takes the list by const reference, so deleting A in
    // the first dialog did not touch them.
    ShownCustomDialog c(sources);
    c.click(2);
    EXPECT_EQ(c.d.result(), platform::IDCANCEL);
    // Cancel leaves no result at all, not a copy of the formats it was opened with.
    EXPECT_TRUE(c.d.GetResultLayouts().empty());
}

TEST(CustomLayoutEditDlg, TheOpenerReplacesTheListAndTellsAChange)
{
    std::vector<std::unique_ptr<_CUSTOM_IMAGE_LAYOUT_INFO_>> formats;
    formats.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(mergedRecord(QStringLiteral("A"))));
    // Starts as true so that the false below proves the call has written it.
    bool changed = true;
    // The answer is set up first, because EditCustomDisplayFormats does not return until the
    // dialog is closed.
    whenModal<CMyCustomLayoutEditDlg>([](CMyCustomLayoutEditDlg &d) { d.OnOK(); });
    EXPECT_TRUE(EditCustomDisplayFormats(nullptr, formats, &changed));
    EXPECT_FALSE(changed);
    ASSERT_EQ(formats.size(), 1u);
    whenModal<CMyCustomLayoutEditDlg>([](CMyCustomLayoutEditDlg &d) {
        QTest::mouseClick(d.Panel()->GetElement(0), Qt::LeftButton, {}, QPoint(5, 5));
        d.OnDelete();
        d.OnOK();
    });
    EXPECT_TRUE(EditCustomDisplayFormats(nullptr, formats, &changed));
    EXPECT_TRUE(changed);
    // After OK the caller's list holds what the dialog was left with, here nothing.
    EXPECT_TRUE(formats.empty());
    formats.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(mergedRecord(QStringLiteral("A"))));
    whenModal<CMyCustomLayoutEditDlg>([](CMyCustomLayoutEditDlg &d) { d.reject(); });
    // A cancelled dialog returns false and leaves the caller's formats as they were.
    EXPECT_FALSE(EditCustomDisplayFormats(nullptr, formats, &changed));
    EXPECT_EQ(formats.size(), 1u);
}

TEST(CustomLayoutPreviewPanel, RowsScrollWithTheBarAndTheWheel)
{
    CMyCustomLayoutPreviewPanel panel;
    const int bar = panel.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The width of the scroll bar depends on the style, so it is added on top to leave 300 pixels
    // for the thumbnails under any style.
    panel.resize(300 + bar, 200);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.ThumbnailsWidth(), 300);
    for (int i = 0; i < 9; ++i) {
        auto *element = new CMyCustomLayoutElement;
        element->SetLayout(mergedRecord(QStringLiteral("F%1").arg(i)));
        panel.AddElement(element);
    }
    // Four columns fit: 4 x 65 pixels plus five gaps of 8 make 300.
    EXPECT_EQ(panel.GetElement(0)->size(), QSize(65, 84));
    // Element 5 is in row 1, column 1. A step is the size plus a gap of 8: 65 + 8 = 73 across and
    // 84 + 8 = 92 down.
    EXPECT_EQ(panel.GetElement(5)->pos(), QPoint(8 + 73, 8 + 92));
    EXPECT_EQ(panel.VisibleRows(), 2);
    // Nine thumbnails fill three rows. Two of them fit into 200 pixels, since 8 + 2 x 92 = 192,
    // which leaves one row to scroll.
    EXPECT_EQ(panel.MaximumPosition(), 1);
    EXPECT_TRUE(panel.ScrollBar()->isEnabled());
    EXPECT_FALSE(panel.GetElement(8)->isVisible());
    const auto wheel = [&](int delta) {
        // One notch of the wheel is 120, and a negative value scrolls down. The pixel distance
        // stays empty, as with a plain mouse wheel.
        QWheelEvent event(QPointF(50, 50), panel.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&panel, &event);
    };
    wheel(-120);
    EXPECT_EQ(panel.ScrollPosition(), 1);
    EXPECT_TRUE(panel.GetElement(8)->isVisible());
    EXPECT_FALSE(panel.GetElement(0)->isVisible());
    // A further notch at the end changes nothing: the position is held at the maximum.
    wheel(-120);
    EXPECT_EQ(panel.ScrollPosition(), 1);
    wheel(120);
    EXPECT_EQ(panel.ScrollPosition(), 0);
    panel.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(panel.ScrollPosition(), 1);

    for (int i = 9; i < 30; ++i)
        panel.AddElement(new CMyCustomLayoutElement);
    // Thirty thumbnails need eight rows at four to a row, and 8 - 2 = 6. At that position rows 6
    // and 7 are on view, which are elements 24 to 29.
    EXPECT_EQ(panel.MaximumPosition(), 6);
    panel.ScrollToEnd();
    EXPECT_EQ(panel.ScrollPosition(), 6);
    EXPECT_TRUE(panel.GetElement(24)->isVisible());
    EXPECT_TRUE(panel.GetElement(29)->isVisible());
    // A click chooses one thumbnail only.
    QTest::mouseClick(panel.GetElement(25), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(panel.GetElement(26), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(panel.GetElement(25)->IsCurrent());
    EXPECT_TRUE(panel.GetElement(26)->IsCurrent());
    panel.RemoveChosen();
    EXPECT_EQ(panel.GetCount(), 29);
    // The list goes back to the top after a removal, although 29 thumbnails still need eight rows
    // and position 6 would remain valid.
    EXPECT_EQ(panel.ScrollPosition(), 0);
    // Narrower than its margins: empty thumbnails, nothing breaks.
    panel.resize(20, 40);
    // The space left after the margins is negative here; the width is held at 0.
    EXPECT_EQ(panel.GetElement(0)->width(), 0);
}

TEST(CustomLayoutElement, GridSizesAreHeldAndTheCaptionNamesTheFormat)
{
    CMyCustomLayoutElement element;
    element.resize(100, 160);
    // The grid is held between 2 and 10 in each direction, so 1 becomes 2 and 12 becomes 10.
    element.SetGridSize(1, 12);
    EXPECT_EQ(element.GetRows(), 2);
    EXPECT_EQ(element.GetColumns(), 10);
    element.SetGridSize(3, 2);
    platform::RecordingGraphics g;
    element.Draw(g);
    EXPECT_EQ(g.texts().last(), QStringLiteral("3 x 2"));
    element.SetAlias(QStringLiteral("Hands"));
    g.clear();
    element.Draw(g);
    EXPECT_EQ(g.texts().last(), QStringLiteral("Hands"));
    // The grid in the top square, the frame of 1.5 pixels not hovered or current.
    EXPECT_EQ(customlayout::edgesOf(customlayout::cellAt(element, 2, 1)), (customlayout::Edges {50, 66, 100, 100}));
    EXPECT_EQ(element.PenWidth(), 1.5f);
    EXPECT_EQ(element.PenColor(), QColor(255, 255, 255));
    // A damaged record handed in holds together.
    _CUSTOM_IMAGE_LAYOUT_INFO_ damaged;
    damaged.Rows = 11;
    damaged.Columns = -3;
    customlayout::cellAt(damaged, 0, 0).Merged = 1;
    customlayout::cellAt(damaged, 0, 0).RowSpan = 20;
    // A record is held to 1 to 10, a lower minimum than SetGridSize has: 11 rows become 10 and -3
    // columns become 1. The merge that claims 20 rows does not fit the grid and is dropped.
    element.SetLayout(damaged);
    EXPECT_EQ(element.GetRows(), 10);
    EXPECT_EQ(element.GetColumns(), 1);
    EXPECT_FALSE(element.HasMergedBlock());
    g.clear();
    element.Draw(g);
    // Ten rows share 100 pixels, so each is 10 high. The point at 50 lies on the edge between two
    // rows and belongs to the lower one, row 5.
    EXPECT_EQ(element.HitTest(QPoint(50, 50))->Row, 5);
}
