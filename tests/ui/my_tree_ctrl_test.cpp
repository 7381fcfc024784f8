// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QSignalSpy>
#include <QStandardItemModel>
// Local
#include "platform/mouse_flags.h"
#include "platform/recording_graphics.h"
#include "ui/my_tree_ctrl.h"
#include "ui_test_support.h"

namespace {

// A tree of "Study" (two series, the first with an image) and a top-level "Loose" leaf,
// shown with buttons and lines.
struct TreeFixture {
    // The model is declared before the tree, so it is destroyed after it and the view never
    // outlives the data it shows.
    QStandardItemModel model;
    CMyTreeCtrl tree;
    std::vector<TreeNotification> notes;

    TreeFixture()
    {
        auto *study = new QStandardItem(QStringLiteral("Study"));
        auto *series = new QStandardItem(QStringLiteral("Series 1"));
        series->appendRow(new QStandardItem(QStringLiteral("Image 1")));
        study->appendRow(series);
        study->appendRow(new QStandardItem(QStringLiteral("Series 2")));
        model.appendRow(study);
        model.appendRow(new QStandardItem(QStringLiteral("Loose")));
        tree.setModel(&model);
        tree.SetTreeStyle(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
        tree.resize(300, 200);
        tree.show();
        // Row geometry and hit tests need a laid-out, visible tree. EXPECT is used because the
        // ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
        // Connected last, so that notes holds nothing from the set-up. The lambda keeps a pointer
        // to this fixture, which therefore has to stay where it was built.
        QObject::connect(&tree, &CMyTreeCtrl::notify, &tree, [this](const TreeNotification &n) { notes.push_back(n); });
    }
    QModelIndex study() const { return model.index(0, 0); }
    QModelIndex loose() const { return model.index(1, 0); }
    QWidget *viewport() { return tree.viewport(); }
    // The point is in viewport coordinates, as HitTest and the mouse events sent to the viewport
    // expect. The row must be visible, so expand its parents first.
    QPoint label(const QModelIndex &index) { return tree.RowGeometry(index).labelRect.center(); }
    QPoint button(const QModelIndex &index) { return tree.RowGeometry(index).buttonRect.center(); }
    // Reduces the notifications to their codes in order of arrival, so one comparison checks both
    // which came and in what sequence.
    std::vector<int> codes() const
    {
        std::vector<int> c;
        for (const TreeNotification &n : notes)
            c.push_back(n.code);
        return c;
    }
};

// The event is delivered before sendEvent returns, so a test can check the tree right after the
// call. The button is passed twice: as the one that caused the event and as the one now held.
void press(QWidget *w, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys = {})
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(w->mapToGlobal(at)), button, button, keys);
    QApplication::sendEvent(w, &e);
}

void release(QWidget *w, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys = {})
{
    // Qt reports the buttons still held after the event, hence NoButton for a release. The flags
    // in a button-up notification depend on this.
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(at), QPointF(w->mapToGlobal(at)), button, Qt::NoButton, keys);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(TreeCtrl, HitTestAreasOfARow)
{
    TreeFixture f;
    // The series has a row, and so a geometry, only while its parent is open.
    f.tree.expand(f.study());
    const QModelIndex series = f.model.index(0, 0, f.study());
    const TreeRowPaint row = f.tree.RowGeometry(series);
    // One indentation per level and one more for the buttons at the root.
    EXPECT_EQ(row.depth, 1);
    // At depth 1 the label starts after 1 + 1 = 2 indentations, and the button takes the cell just
    // before it.
    EXPECT_EQ(row.labelRect.left(), 2 * f.tree.indentation());
    EXPECT_EQ(row.buttonRect.left(), f.tree.indentation());
    QModelIndex item;
    // x = 3 lies in the first indentation cell, left of the series' own button. The item is still
    // filled in, since the row is known even where no part of it is hit.
    EXPECT_EQ(f.tree.HitTest(QPoint(3, row.rowRect.center().y()), &item), TreeHit::Indent);
    EXPECT_EQ(item, series);
    EXPECT_EQ(f.tree.HitTest(row.buttonRect.center(), &item), TreeHit::Button);
    // The item argument may be left out when only the area matters.
    EXPECT_EQ(f.tree.HitTest(row.labelRect.center()), TreeHit::Item);
    // Right of the label and of every column still counts as the item.
    EXPECT_EQ(f.tree.HitTest(QPoint(290, row.rowRect.center().y())), TreeHit::Item);
    // Four rows are visible here, and y = 190 in a 200-pixel tree lies below the last of them.
    EXPECT_EQ(f.tree.HitTest(QPoint(50, 190)), TreeHit::Nowhere);
}

TEST(TreeCtrl, ExpandButtonOpensWithoutNoticeAndLeafButtonOnlyNotifies)
{
    TreeFixture f;
    // A press on the button of an item with children opens it and moves the caret there, but sends
    // no notification.
    press(f.viewport(), f.button(f.study()), Qt::LeftButton);
    release(f.viewport(), f.button(f.study()), Qt::LeftButton);
    EXPECT_TRUE(f.tree.isExpanded(f.study()));
    EXPECT_EQ(f.tree.currentIndex(), f.study());
    EXPECT_TRUE(f.notes.empty());

    // The leaf has a button area although nothing is drawn in it. The notification comes on the
    // press, so no release is needed.
    press(f.viewport(), f.button(f.loose()), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(f.codes(), std::vector<int>({TreeNotifyLeafButton}));
    const TreeNotification &n = f.notes[0];
    EXPECT_EQ(n.item, f.loose());
    // The low bits carry the held button and modifier keys, here left button and Ctrl, combined
    // with the constant 0x10000.
    EXPECT_EQ(n.action, 0x10000u | MkLButton | MkControl);
    EXPECT_EQ(n.point, f.button(f.loose()));
    EXPECT_FALSE(f.tree.isExpanded(f.loose()));
    EXPECT_EQ(f.tree.currentIndex(), f.study()) << "the caret stays where it was";
}

TEST(TreeCtrl, DoubleClickNotifiesButNeverExpands)
{
    TreeFixture f;
    const QPoint at = f.label(f.study());
    press(f.viewport(), at, Qt::LeftButton);
    release(f.viewport(), at, Qt::LeftButton);
    // Qt replaces the second press of a double-click with this event, so the full sequence is
    // press, release, double-click, release. That is why one click and one double-click are
    // expected, not two clicks.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(f.viewport()->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.viewport(), &dbl);
    release(f.viewport(), at, Qt::LeftButton);
    EXPECT_EQ(f.codes(), std::vector<int>({TreeNotifyClick, TreeNotifyDoubleClick}));
    // The study has children, so Qt's default of expanding on a double-click would show here.
    EXPECT_FALSE(f.tree.isExpanded(f.study()));
    EXPECT_EQ(f.tree.currentIndex(), f.study());
    EXPECT_EQ(f.notes[0].point, at) << "a press carries its point";
    EXPECT_EQ(f.notes[1].point, QPoint()) << "a double-click does not";
    // Masked, because the state may hold other bits as well.
    EXPECT_EQ(f.notes[1].state & TVIS_SELECTED, unsigned(TVIS_SELECTED));
}

TEST(TreeCtrl, RightButtonAndPressedMoves)
{
    TreeFixture f;
    EXPECT_FALSE(f.tree.currentIndex().isValid()) << "no caret before a choice";
    const QPoint at = f.label(f.loose());
    press(f.viewport(), at, Qt::RightButton, Qt::ShiftModifier);
    release(f.viewport(), at, Qt::RightButton, Qt::ShiftModifier);
    ASSERT_EQ(f.codes(), std::vector<int>({TreeNotifyRightDown, TreeNotifyRightUp}));
    EXPECT_EQ(f.notes[0].action, 0x10000u | MkRButton | MkShift);
    // By the time of the release the right button is no longer held, so only Shift is left beside
    // the constant.
    EXPECT_EQ(f.notes[1].action, 0x10000u | MkShift);
    EXPECT_EQ(f.tree.currentIndex(), QModelIndex()) << "right clicks leave the caret alone";

    // A left press on an item, let go below every row: the pressed item stays, so moves go on
    // reporting until the button comes up over an item.
    f.notes.clear();
    const QPoint study = f.label(f.study());
    press(f.viewport(), study, Qt::LeftButton);
    release(f.viewport(), QPoint(50, 190), Qt::LeftButton);
    EXPECT_EQ(f.tree.GetPressedItem(), f.study());
    // The moves are sent with no button held, so what makes the tree report them is the remembered
    // item and not the state of the mouse.
    uitest::sendMouse(f.viewport(), QEvent::MouseMove, QPoint(60, 180), Qt::NoButton);
    uitest::sendMouse(f.viewport(), QEvent::MouseMove, QPoint(70, 170), Qt::NoButton);
    // This release is over the loose leaf, not over the pressed study: any item under the cursor
    // ends the pressed state. It sends no notification of its own.
    release(f.viewport(), at, Qt::LeftButton);
    // With the pressed item cleared, this third move must add nothing to the list.
    uitest::sendMouse(f.viewport(), QEvent::MouseMove, QPoint(80, 160), Qt::NoButton);
    EXPECT_EQ(f.codes(), std::vector<int>({TreeNotifyClick, TreeNotifyPressedMove, TreeNotifyPressedMove}));
    EXPECT_EQ(f.notes[1].item, f.study());
    EXPECT_EQ(f.notes[1].state, 0u);
    EXPECT_EQ(f.notes[2].point, QPoint(70, 170));
    EXPECT_FALSE(f.tree.GetPressedItem().isValid());
}

TEST(TreeCtrl, DrawsLinesAndButtonsOnBlack)
{
    TreeFixture f;
    // With the study open there are four rows: the study, its two series and the loose leaf. Only
    // the study and "Series 1" have children.
    f.tree.expand(f.study());
    EXPECT_EQ(f.tree.GetBkColor(), QColor(Qt::black));
    platform::RecordingGraphics g;
    f.tree.PaintRows(g, f.viewport()->rect());
    // The two top-level buttons: the study open (minus only), the loose leaf none; "Series 1"
    // closed (plus).
    const auto boxes = g.ofKind(platform::Primitive::Kind::GdiRectangle);
    ASSERT_EQ(boxes.size(), 2u);
    const auto signs = g.ofKind(platform::Primitive::Kind::GdiLines);
    // The minus of the open study is one stroke and the plus of the closed series two. The dotted
    // connecting lines are recorded under another kind, so they don't add to this count.
    EXPECT_EQ(signs.size(), 1u + 2u);
    // A dotted line joins the study to the loose leaf below it.
    const int x = f.tree.RowGeometry(f.study()).buttonRect.left() + f.tree.indentation() / 2;
    bool joined = false;
    // One match is enough: a dotted vertical line at x whose second point reaches at least the
    // bottom of the study's row. The study's children lie between the two items, so the line has
    // to pass them.
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Line))
        joined |= p.pen->dashStyle == platform::DashStyle::Dot && p.points[0].x() == x && p.points[1].x() == x
            && p.points[1].y() >= f.tree.RowGeometry(f.study()).rowRect.bottom();
    EXPECT_TRUE(joined);
}
