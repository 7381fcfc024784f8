// Local
#include "anno/core/my_result_panel_ctrl.h"
#include "platform/recording_graphics.h"
#include "view/cell/cell_owners.h"
// Qt
#include <QApplication>
#include <QTest>
#include <QWheelEvent>
// GoogleTest
#include <gtest/gtest.h>

namespace {

// A shown panel of the given size with n rows "row 0" ...
struct Panel {
    CMyResultPanelCtrl ctrl;
    // Waits until the window is exposed, so the tests work on a panel that has its real size and
    // layout.
    Panel(QSize size, int rows)
    {
        for (int i = 0; i < rows; ++i)
            ctrl.AddElement()->SetText(QStringLiteral("row %1").arg(i));
        ctrl.resize(size);
        ctrl.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&ctrl));
    }
    // The heights of the cells, which follow from the panel's size and not from its elements: one
    // element in a panel 100 high still gives three.
    std::vector<int> heights() const
    {
        std::vector<int> out;
        for (const QRect &r : ctrl.GetCellRects())
            out.push_back(r.height());
        return out;
    }
    // The indices of the elements showing at the present offset, in element order.
    std::vector<int> onPage() const
    {
        std::vector<int> out;
        for (int i = 0; i < ctrl.GetElementCount(); ++i) {
            if (ctrl.GetElement(i)->IsOnPage())
                out.push_back(ctrl.GetElement(i)->GetIndex());
        }
        return out;
    }
    // Sends the event straight to the panel, so the offset can be checked on return. The delta is
    // the angle delta, 120 for a notch; a negative one scrolls towards the last row.
    void wheel(int delta)
    {
        const QPointF at(10, 10);
        QWheelEvent e(at, ctrl.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&ctrl, &e);
    }
};

} // namespace

TEST(ResultPanel, RowsShareTheHeightAndTheLastTakesTheRest)
{
    // The figures fit a margin of 2 at each edge and 2 between rows. For 100 high and rows of 26:
    // 100 - 4 - 4 = 92, less 3 * 26 leaves 14, which is 4 for each row and 2 more for the last.
    struct Row {
        const char *name;
        int height, size;
        std::vector<int> rows;
    } rows[] = {
        {"100 high, rows of 26: 14 left over, 4 a row, 2 to the last", 100, 26, {30, 30, 32}},
        {"50 high: one row takes everything", 50, 26, {46}},
        {"too small for a row", 27, 26, {}},
        {"rows of 47 fill 100 exactly", 100, 47, {47, 47}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Panel p(QSize(200, row.height), 1);
        p.ctrl.SetElementSize(row.size);
        EXPECT_EQ(p.heights(), row.rows);
        if (!row.rows.empty()) {
            EXPECT_EQ(p.ctrl.GetCellRects().front(), QRect(2, 2, 196, row.rows.front()));
            EXPECT_EQ(p.onPage(), std::vector<int> {0});
        } else {
            EXPECT_TRUE(p.onPage().empty());
        }
    }

    Panel p(QSize(200, 100), 0);
    // A size of zero or less is ignored and the one in force stays.
    for (int refused : {0, -5}) {
        p.ctrl.SetElementSize(refused);
        EXPECT_EQ(p.ctrl.GetElementSize(), 26);
    }
    EXPECT_EQ(CMyResultPanelCtrl::ElementSizeForRatio(1.5f), 39);
    EXPECT_EQ(CMyResultPanelCtrl::ElementSizeForRatio(1.0f), CMyResultPanelCtrl::GetDefaultElementSize());
}

TEST(ResultPanel, WheelScrollsRowByRowAndStopsAtTheEnds)
{
    Panel p(QSize(200, 100), 5);
    EXPECT_EQ(p.ctrl.GetMaxOffset(), 2);
    EXPECT_TRUE(p.ctrl.NeedsScroll());
    // Each pair is a wheel delta and the offset after it. The repeated step at either end must
    // leave the offset at 2 or at 0. Three of the five rows fit, hence the 2.
    const std::pair<int, int> steps[] = {{-120, 1}, {-120, 2}, {-120, 2}, {120, 1}, {120, 0}, {120, 0}};
    for (const auto &[delta, offset] : steps) {
        p.wheel(delta);
        EXPECT_EQ(p.ctrl.GetOffset(), offset);
        EXPECT_EQ(p.ctrl.GetScroll().GetPosition(), offset);
    }
    p.ctrl.OnVScroll(CMyResultPanelCtrl::SbBottom);
    EXPECT_EQ(p.onPage(), (std::vector<int> {2, 3, 4}));

    // The indicator: a bar along the right edge whose length shows 3 of the 5 rows.
    platform::RecordingGraphics g;
    p.ctrl.Paint(g);
    const auto lines = g.ofKind(platform::Primitive::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    const QRectF indicator = p.ctrl.GetScroll().GetRect();
    // From x = 193 to 198 and y = 4 to 96: 5 wide, like the pen, and 92 high.
    EXPECT_EQ(indicator, QRectF(QPointF(200 - 2 - 1 - 4, 4), QPointF(198, 96)));
    EXPECT_EQ(lines[0].pen->width, 5.0f);
    // The bar is 92 * 3 / 5 = 55.2 long and starts at 4 + 92 * 2 / 5 = 40.8, so at the last offset
    // it ends exactly at the bottom, 96.
    EXPECT_NEAR(lines[0].points[1].y() - lines[0].points[0].y(), indicator.height() * 3 / 5, 1e-9);
    EXPECT_NEAR(lines[0].points[0].y(), indicator.top() + indicator.height() * 2 / 5, 1e-9);
    EXPECT_EQ(g.texts(), (QStringList {"row 2", "row 3", "row 4"}));

    // Too small for a row: nothing to scroll through, the indicator at the top.
    p.ctrl.resize(200, 20);
    // The cells may be laid out only once the resize event is handled, so this waits for it. Of 20
    // pixels 16 remain inside the margins, less than a row of 26.
    ASSERT_TRUE(QTest::qWaitFor([&p] { return p.ctrl.GetCellRects().empty(); }, 2000));
    EXPECT_EQ(p.ctrl.GetOffset(), 0);
    EXPECT_EQ(p.ctrl.GetScroll().GetPosition(), 0);
    EXPECT_TRUE(p.onPage().empty());

    std::vector<QString> deleted;
    // Takes the text during the signal, so that no element pointer is kept past the removal.
    QObject::connect(&p.ctrl, &CMyResultPanelCtrl::elementAboutToBeDeleted, &p.ctrl,
                     [&deleted](CMyResultElement *e) { deleted.push_back(e->GetText()); });
    p.ctrl.RemoveAllElements();
    EXPECT_EQ(deleted.size(), 5u);
    EXPECT_EQ(p.ctrl.GetElementCount(), 0);
}

TEST(ResultPanel, ClicksSwitchRowsOnAndEveryClickIsReported)
{
    Panel p(QSize(200, 100), 3);
    std::vector<std::pair<int, unsigned>> clicks;
    QObject::connect(&p.ctrl, &CMyResultPanelCtrl::elementClicked, &p.ctrl,
                     [&clicks](CMyResultElement *e, unsigned flags) { clicks.emplace_back(e->GetIndex(), flags); });
    CMyResultElement *first = p.ctrl.GetElement(0);
    const QPoint onFirst = p.ctrl.GetCellRects()[0].center();
    struct Step {
        const char *name;
        Qt::KeyboardModifiers keys;
        bool on;
    } steps[] = {
        {"a plain click sets it on", {}, true},
        {"and again leaves it on", {}, true},
        {"Ctrl+click toggles it off", Qt::ControlModifier, false},
        {"and on", Qt::ControlModifier, true},
    };
    // The steps build on each other: each starts from the state the one before left.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        QTest::mouseClick(&p.ctrl, Qt::LeftButton, step.keys, onFirst);
        EXPECT_EQ(first->IsOn(), step.on);
    }
    // The second click changed nothing and is reported all the same. The flags carry the Ctrl key
    // but nothing for the left button.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, unsigned>> {{0, 0}, {0, 0}, {0, MkControl}, {0, MkControl}}));

    // In toggle mode a plain click acts as Ctrl+click did: the row, on after the last step, goes
    // off.
    first->SetToggleMode(true);
    QTest::mouseClick(&p.ctrl, Qt::LeftButton, {}, onFirst);
    EXPECT_FALSE(first->IsOn());

    // A disabled row neither changes nor reports.
    CMyResultElement *second = p.ctrl.GetElement(1);
    second->SetEnabled(false);
    // Drops the earlier reports, so that an empty list speaks for the disabled row alone.
    clicks.clear();
    QTest::mouseClick(&p.ctrl, Qt::LeftButton, {}, p.ctrl.GetCellRects()[1].center());
    EXPECT_FALSE(second->IsOn());
    EXPECT_TRUE(clicks.empty());

    // Switching all rows at once reaches the disabled row too, which a click does not.
    p.ctrl.ShowAllElements();
    EXPECT_TRUE(first->IsOn() && second->IsOn());
    p.ctrl.HideAllElements();
    EXPECT_FALSE(first->IsOn() || second->IsOn());
}
