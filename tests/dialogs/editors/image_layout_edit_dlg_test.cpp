// The standard print format dialog, shown offscreen and driven with the mouse.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QTest>
// Local
#include "dialogs/editors/editor_list_view.h"
#include "dialogs/editors/my_image_layout_edit_dlg.h"
#include "dialogs/editors/print_format_editors.h"
#include "editor_test_support.h"
#include "platform/message_box_service.h"
#include "ui/my_flat_color_button.h"

namespace {

// Each pair gives the column count first and the row count second, so {2, 3} is shown as "2 x 3".
// The order of the pairs is the order of the rows.
CMyImageLayoutEditDlg::Formats formats(std::initializer_list<std::pair<short, short>> pairs)
{
    CMyImageLayoutEditDlg::Formats out;
    for (const auto &[first, second] : pairs)
        out.push_back({first, second});
    return out;
}

// Reads the dialog from two sides, the visible rows and the working list behind them, so a test
// can catch one changing without the other.
struct ShownStandardDialog {
    explicit ShownStandardDialog(const CMyImageLayoutEditDlg::Formats &list)
    {
        d.SetTitle(QStringLiteral("Image Display Format"));
        d.SetLayouts(list);
        d.SetMinCount(3);
        d.SetMaxCount(30);
        d.show();
        // Clicks need a window that is really up. The check is an EXPECT because a fatal ASSERT
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    QStringList rows() const
    {
        QStringList out;
        for (int row = 0; row < d.List()->RowCount(); ++row)
            out << d.List()->Text(row);
        return out;
    }
    // Formats the working entries with the dialog's own RowText, which makes them directly
    // comparable with rows().
    QStringList working() const
    {
        QStringList out;
        for (const _COMMON_IMAGE_LAYOUT_DATA_ &f : d.GetLayouts())
            out << CMyImageLayoutEditDlg::RowText(f);
        return out;
    }
    void click(int id) { QTest::mouseClick(d.Button(id), Qt::LeftButton); }
    CMyImageLayoutEditDlg d;
};

} // namespace

TEST(ImageLayoutEditDlg, AddsDeletesAndKeepsTheLimits)
{
    // Stands in before the first click, so that the refusals are recorded in calls and can be read
    // back.
    platform::ScriptedMessageBoxService boxes;
    // Three entries are exactly the minimum set above, so the first delete must be refused.
    ShownStandardDialog s(formats({{1, 1}, {2, 3}, {2, 2}}));
    EXPECT_EQ(s.d.windowTitle(), QStringLiteral("Image Display Format"));
    EXPECT_EQ(s.rows(), QStringList({"1 x 1", "2 x 3", "2 x 2"}));
    EXPECT_EQ(s.d.FirstBox()->count(), 10);
    EXPECT_EQ(s.d.FirstBox()->itemText(9), QStringLiteral("10"));
    s.d.List()->SelectRow(0);
    s.click(5);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Cannot delete anymore."));
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
    // 2 x 3 again is the same item; 3 x 2 is another.
    s.d.FirstBox()->setCurrentIndex(1);
    // Box indexes start at zero: 1 and 2 choose 2 x 3, which is already the second row.
    s.d.SecondBox()->setCurrentIndex(2);
    s.click(3);
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Do not allow same item."));
    s.d.FirstBox()->setCurrentIndex(2);
    s.d.SecondBox()->setCurrentIndex(1);
    s.click(3);
    // The fifth and the second item: 5 x 2, first count 5, shown as STANDARD\5,2.
    s.d.FirstBox()->setCurrentIndex(4);
    s.d.SecondBox()->setCurrentIndex(1);
    s.click(3);
    EXPECT_EQ(s.rows(), QStringList({"1 x 1", "2 x 3", "2 x 2", "3 x 2", "5 x 2"}));
    // A successful add selects the new last row, here index 4 of five.
    EXPECT_EQ(s.d.List()->SelectedRow(), 4);
    EXPECT_EQ(s.d.GetLayouts().back().Columns, 5);
    EXPECT_EQ(s.d.GetLayouts().back().Rows, 2);
    EXPECT_EQ(s.d.GetLayouts().back().ToDisplayFormat(), QStringLiteral("STANDARD\\5,2"));
    EXPECT_EQ(s.working(), s.rows());
    // Delete takes the selected row and its entry.
    s.d.List()->SelectRow(1);
    // With five entries the list is above its minimum of three, so this delete goes through.
    s.click(5);
    EXPECT_EQ(s.rows(), QStringList({"1 x 1", "2 x 2", "3 x 2", "5 x 2"}));
    EXPECT_EQ(s.working(), s.rows());
    // Nothing stays selected after a delete.
    EXPECT_EQ(s.d.List()->SelectedRow(), -1);

    CMyImageLayoutEditDlg::Formats thirty;
    // Gives thirty different pairs: i = 1 is 1 x 1, 10 is 10 x 1, 11 is 1 x 2 and 30 is 10 x 3.
    // The 10 x 10 tried below is not among them, so only the count can refuse it.
    for (short i = 1; i <= 30; ++i)
        thirty.push_back({short((i - 1) % 10 + 1), short((i - 1) / 10 + 1)});
    ShownStandardDialog full(thirty);
    // The same service also holds the first dialog's messages; clearing it makes calls[0] the full
    // list's refusal.
    boxes.calls.clear();
    full.d.FirstBox()->setCurrentIndex(9);
    full.d.SecondBox()->setCurrentIndex(9);
    full.click(3);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Cannot add anymore."));
    EXPECT_EQ(full.rows().size(), 30);
}

TEST(ImageLayoutEditDlg, MovesKeepTheWorkingListEqualToTheRows)
{
    ShownStandardDialog s(formats({{1, 1}, {2, 1}, {1, 2}, {10, 10}}));
    s.d.List()->SelectRow(0);
    EXPECT_FALSE(s.d.Button(7)->isEnabled());
    EXPECT_TRUE(s.d.Button(6)->isEnabled());
    // Move Up is disabled on the first row, so the click must change nothing.
    s.click(7);
    EXPECT_EQ(s.rows(), QStringList({"1 x 1", "2 x 1", "1 x 2", "10 x 10"}));
    s.click(6);
    EXPECT_EQ(s.rows(), QStringList({"2 x 1", "1 x 1", "1 x 2", "10 x 10"}));
    EXPECT_EQ(s.working(), s.rows());
    s.d.List()->SelectRow(3);
    EXPECT_FALSE(s.d.Button(6)->isEnabled());
    s.click(6);
    EXPECT_EQ(s.rows(), QStringList({"2 x 1", "1 x 1", "1 x 2", "10 x 10"}));
    // Row 3 is still selected after the refused move down, so 10 x 10 rises above 1 x 2.
    s.click(7);
    EXPECT_EQ(s.rows(), QStringList({"2 x 1", "1 x 1", "10 x 10", "1 x 2"}));
    EXPECT_EQ(s.working(), s.rows());
    EXPECT_EQ(s.d.GetLayouts().begin()->Columns, 2);
    s.click(1);
    EXPECT_EQ(s.d.result(), 1);
    // The row text is parsed back to numbers, including those of two digits.
    EXPECT_EQ(CMyImageLayoutEditDlg::FormatOfRow(QStringLiteral("10 x 10")).Rows, 10);
}

TEST(ImageLayoutEditDlg, TheOpenerKeepsTheListOnCancel)
{
    std::list<_COMMON_IMAGE_LAYOUT_DATA_> list = formats({{1, 1}, {2, 1}, {1, 2}});
    // The handler is set before the opener is called, because the modal call returns only once the
    // dialog has been closed from inside it.
    editortest::whenModal<CMyImageLayoutEditDlg>([](CMyImageLayoutEditDlg &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Image Display Format"));
        // Index 3 is a first count of 4; the second box is left at its initial 1, so the add makes
        // 4 x 1.
        d.FirstBox()->setCurrentIndex(3);
        QTest::mouseClick(d.Button(3), Qt::LeftButton);
        QTest::mouseClick(d.Button(2), Qt::LeftButton);
    });
    // The entry added before Cancel lived only in the dialog, so the caller's list still has
    // three.
    EXPECT_FALSE(EditStandardDisplayFormats(nullptr, list));
    EXPECT_EQ(list.size(), 3u);
    editortest::whenModal<CMyImageLayoutEditDlg>([](CMyImageLayoutEditDlg &d) {
        d.FirstBox()->setCurrentIndex(3);
        QTest::mouseClick(d.Button(3), Qt::LeftButton);
        QTest::mouseClick(d.Button(1), Qt::LeftButton);
    });
    // OK returns true and writes the working list back, with the new entry last.
    EXPECT_TRUE(EditStandardDisplayFormats(nullptr, list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back().ToDisplayFormat(), QStringLiteral("STANDARD\\4,1"));
}
