// The image-information layout page shown with a parent of its own: the attribute catalogue and
// its search, layouts added, copied and deleted, the corners edited and saved, Display/Print.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
// Local
#include "app/process_objects.h"
#include "platform/message_box_service.h"
#include "view/cell/my_image_info_layout_dlg.h"
#include "view/cell/my_preset_image_info_layout_page.h"

namespace {

// Puts the page in a visible parent and drives it with real clicks and keys, so each test goes
// through the page's own signal handling and not through direct calls.
struct ShownLayoutPage {
    ShownLayoutPage()
    {
        parent.resize(1000, 600);
        page.resize(1000, 600);
        parent.show();
        // The column width checks read viewport widths, which are final only once the window is on
        // screen and laid out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // The runner left by the last add() captures that call's locals by reference, so it must not
    // stay installed for a later test.
    ~ShownLayoutPage() { CMyPresetImageInfoLayoutPage::SetDialogRunner(nullptr); }

    // Adds a layout through the dialog, answered as typed; the dialog's own answer comes back.
    int add(const QString &modality, int copyFrom = 0)
    {
        // Keeps -1 if the click never opened the dialog, which differs from 1 for an accepted
        // layout and 0 for a refused one.
        int answer = -1;
        // The runner takes the place of a modal loop: it shows the dialog, fills it and clicks OK
        // within the click on button 1040. The answer is therefore known when that click returns.
        CMyPresetImageInfoLayoutPage::SetDialogRunner([&](CMyImageInfoLayoutDlg &dialog) {
            dialog.show();
            dialog.ModalityEdit()->setText(modality);
            // Entry 1 is the first existing layout, so the default 0 names no layout to copy from.
            dialog.CopyCombo()->setCurrentIndex(copyFrom);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            answer = dialog.result();
            return answer;
        });
        QTest::mouseClick(button(1040), Qt::LeftButton);
        return answer;
    }
    // Controls are found by object name, "id1040" for 1040. The result is null if there is no push
    // button of that name, which is why 1079 and 1080 are looked up as plain widgets further down.
    QPushButton *button(int id) const { return page.findChild<QPushButton *>(QStringLiteral("id%1").arg(id)); }
    QStringList column(QTreeWidget *list, int col) const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(col);
        return out;
    }
    void find(const QString &text)
    {
        page.FindEdit()->setText(text);
        QTest::keyClick(page.FindEdit(), Qt::Key_Return);
    }
    // Replaces the earlier selection. Rows count in the list as shown at that moment, so after a
    // search the same number can mean another attribute.
    void selectAttributes(std::initializer_list<int> rows)
    {
        page.AttributeList()->clearSelection();
        for (int r : rows)
            page.AttributeList()->topLevelItem(r)->setSelected(true);
    }

    // Members are built in this order and destroyed in reverse: the process objects and the
    // scripted message boxes exist before the page and outlive it, and the parent outlives its
    // child page.
    ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    QWidget parent;
    CMyPresetImageInfoLayoutPage page {&parent};
};

} // namespace

TEST(ImageInfoLayoutPage, TheCatalogueStartsWithTheLiveValuesAndLeavesTheWindowTagsOut)
{
    ShownLayoutPage s;
    CMyPresetImageInfoLayoutPage &p = s.page;
    EXPECT_EQ(p.ModalityCombo()->count(), 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(p.CornerList(c)->topLevelItemCount(), 0);
    const auto &catalogue = p.Catalogue();
    // Stops the test here if the catalogue is short, because the loop below indexes its first
    // seven entries.
    ASSERT_GT(catalogue.size(), 1000u);
    // The order is fixed and not numeric: 0x11110006 stands third, ahead of 0x11110003.
    const std::uint32_t first[] = {0x11110001, 0x11110002, 0x11110006, 0x11110003, 0x11110004, 0x11110005, 0x11110019};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(catalogue[i].code, first[i]);
        EXPECT_EQ(catalogue[i].tagText, QStringLiteral("Predefined"));
    }
    bool patientName = false;
    for (const auto &a : catalogue) {
        // (0028,1050) and (0028,1051) are the stored window centre and width. The predefined live
        // values at the head of the list take their place.
        EXPECT_NE(a.code, 0x00281050u);
        EXPECT_NE(a.code, 0x00281051u);
        EXPECT_NE(a.code, 0x7FE00010u);
        EXPECT_NE(a.code, 0x00080001u);
        EXPECT_NE(a.code, 0x00081115u) << "a sequence (Referenced Series Sequence)";
        if (a.code == 0x00100010) {
            patientName = true;
            EXPECT_EQ(a.tagText, QStringLiteral("(0010,0010)"));
            EXPECT_EQ(a.name, QStringLiteral("Patient's Name"));
        }
    }
    // Without this the two checks on the patient name would pass unnoticed if the entry were
    // absent.
    EXPECT_TRUE(patientName);
    EXPECT_EQ(p.AttributeList()->topLevelItemCount(), int(catalogue.size()));
    EXPECT_EQ(p.AttributeList()->topLevelItem(0)->text(1), QStringLiteral("Window Center"));
    EXPECT_EQ(p.PrefixCombo()->currentText(), QStringLiteral("None"));
    // The tag takes two fifths of the client width, the name the rest.
    const int client = p.AttributeList()->viewport()->width();
    // The expected width repeats the float product and the cut to int: a client width of 503 gives
    // 201, not 201.2. Computing it in double could differ by one pixel.
    EXPECT_EQ(p.AttributeList()->columnWidth(0), int(float(client) * 0.4f));
    EXPECT_EQ(p.CornerList(3)->columnWidth(1), int(float(p.CornerList(3)->viewport()->width()) * 0.6f));
    // A move into a corner marks the page changed, also without a layout to save it into.
    EXPECT_FALSE(p.IsModified());
    // Row 2 is the third predefined entry, "Window Level", and button 1037 sends it to corner list
    // 3.
    s.selectAttributes({2});
    QTest::mouseClick(s.button(1037), Qt::LeftButton);
    EXPECT_TRUE(p.IsModified());
    EXPECT_EQ(s.column(p.CornerList(3), 1), QStringList({"Window Level"}));
}

TEST(ImageInfoLayoutPage, FindsByWordsInLowerCaseAndClearsBack)
{
    ShownLayoutPage s;
    CMyPresetImageInfoLayoutPage &p = s.page;
    s.find(QStringLiteral("window"));
    const QStringList names = s.column(p.AttributeList(), 1);
    EXPECT_EQ(names.mid(0, 3), QStringList({"Window Center", "Window Width", "Window Level"}));
    EXPECT_TRUE(names.contains(QStringLiteral("Window Center & Width Explanation")));
    // (0028,1055) is the explanation attribute found above. Its neighbours 1050 and 1051 are
    // missing here because the catalogue never held them, not because the search passed them over.
    const QStringList tags = s.column(p.AttributeList(), 0);
    EXPECT_TRUE(tags.contains(QStringLiteral("(0028,1055)")));
    EXPECT_FALSE(tags.contains(QStringLiteral("(0028,1050)")));
    EXPECT_FALSE(tags.contains(QStringLiteral("(0028,1051)")));
    EXPECT_TRUE(p.IsFiltered());
    // The digits match the tag text instead of the name. "Patient's Name" does not contain
    // "window", so finding it also shows that a search starts from the whole catalogue and not
    // from the previous hits.
    s.find(QStringLiteral("0010"));
    const int row = int(s.column(p.AttributeList(), 0).indexOf(QStringLiteral("(0010,0010)")));
    ASSERT_GE(row, 0);
    EXPECT_EQ(p.AttributeList()->topLevelItem(row)->text(1), QStringLiteral("Patient's Name"));
    const int shown = p.AttributeList()->topLevelItemCount();
    s.find(QStringLiteral("zzzz"));
    // Exactly one box after three searches, so the two successful ones stayed silent.
    ASSERT_EQ(s.boxes.calls.size(), 1u);
    EXPECT_EQ(s.boxes.calls[0].text, QStringLiteral("Item not found."));
    EXPECT_EQ(s.boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
    EXPECT_EQ(p.AttributeList()->topLevelItemCount(), shown) << "a search without result changes nothing";
    // Odd input: a bracket, a thousand words.
    s.find(QStringLiteral("("));
    // Builds "w0 w1 ... w999 " as one search text. Nothing is asserted about its result; the test
    // needs the page to survive it and still clear back to the full list.
    QString many;
    for (int i = 0; i < 1000; ++i)
        many += QStringLiteral("w%1 ").arg(i);
    s.find(many);
    // Button 1047 drops the filter and empties the search field together.
    QTest::mouseClick(s.button(1047), Qt::LeftButton);
    EXPECT_FALSE(p.IsFiltered());
    EXPECT_TRUE(p.FindEdit()->text().isEmpty());
    EXPECT_EQ(p.AttributeList()->topLevelItemCount(), int(p.Catalogue().size()));
}

TEST(ImageInfoLayoutPage, LayoutsAreAddedCopiedEditedSavedAndDeleted)
{
    ShownLayoutPage s;
    CMyPresetImageInfoLayoutPage &p = s.page;
    EXPECT_EQ(s.add(QStringLiteral("CT")), 1);
    EXPECT_TRUE(p.IsModified());
    EXPECT_TRUE(p.IsSaveRed());
    // Two attributes at once to left bottom: at the top, in reverse order.
    s.selectAttributes({0, 1});
    // Button 1035 puts each attribute at the top of the list. Centre goes in first and width then
    // lands above it, hence the reversed order.
    QTest::mouseClick(s.button(1035), Qt::LeftButton);
    EXPECT_EQ(s.column(p.CornerList(1), 1), QStringList({"Window Width", "Window Center"}));
    s.selectAttributes({0, 1});
    // Button 1029 adds to the left top corner at the end of the list, so the same selection keeps
    // its order.
    QTest::mouseClick(s.button(1029), Qt::LeftButton);
    EXPECT_EQ(s.column(p.CornerList(0), 1), QStringList({"Window Center", "Window Width"}));
    // Save writes the corner lists into the selected layout. The codes checked below follow the
    // order shown on screen.
    QTest::mouseClick(s.button(1045), Qt::LeftButton);
    EXPECT_FALSE(p.IsSaveRed());
    const _IMAGE_INFO_LAYOUT_ &ct = p.DisplayLayouts().Layouts().front();
    EXPECT_EQ(ct.LeftBottom, std::vector<std::uint32_t>({0x11110002, 0x11110001}));
    EXPECT_EQ(ct.LeftTop, std::vector<std::uint32_t>({0x11110001, 0x11110002}));
    // A prefix change is stored at once and still turns Save red.
    p.PrefixCombo()->setCurrentIndex(1);
    EXPECT_TRUE(p.IsSaveRed());
    EXPECT_EQ(p.DisplayLayouts().Layouts().front().PrefixType, 1);

    // "MR" copied from "CT" has its corners.
    EXPECT_EQ(s.add(QStringLiteral("MR"), 1), 1);
    ASSERT_EQ(p.ModalityCombo()->count(), 2);
    EXPECT_EQ(p.ModalityCombo()->currentIndex(), 1);
    EXPECT_EQ(s.column(p.CornerList(1), 1), QStringList({"Window Width", "Window Center"}));
    EXPECT_EQ(p.DisplayLayouts().Layouts().back().Modality, QStringLiteral("MR"));
    EXPECT_EQ(p.DisplayLayouts().Layouts().back().LeftTop, ct.LeftTop);

    // Refused names: no ninth character, "none" in any case, an existing one.
    s.boxes.calls.clear();
    // "none" is refused with the same message as a duplicate, and "ct" counts as a duplicate of
    // "CT"; together that makes three identical boxes.
    EXPECT_EQ(s.add(QStringLiteral("none")), 0);
    EXPECT_EQ(s.add(QStringLiteral("NONE")), 0);
    EXPECT_EQ(s.add(QStringLiteral("ct")), 0);
    ASSERT_EQ(s.boxes.calls.size(), 3u);
    EXPECT_EQ(s.boxes.calls[0].text, QStringLiteral("Do not allow same modality."));
    // Blanks alone count as no input and get a message of their own.
    EXPECT_EQ(s.add(QStringLiteral("   ")), 0);
    EXPECT_EQ(s.boxes.calls.back().text, QStringLiteral("Input modality"));
    {
        CMyImageInfoLayoutDlg dialog;
        dialog.show();
        // Ten letters are typed and the field keeps the first eight.
        QTest::keyClicks(dialog.ModalityEdit(), QStringLiteral("ABCDEFGHIJ"));
        EXPECT_EQ(dialog.ModalityEdit()->text(), QStringLiteral("ABCDEFGH"));
    }
    EXPECT_EQ(p.ModalityCombo()->count(), 2);

    // The first layout cannot be deleted; the others after Yes, then the first is selected.
    s.boxes.calls.clear();
    p.ModalityCombo()->setCurrentIndex(0);
    // The single box is the refusal itself, so the first layout is turned down before any question
    // is asked.
    QTest::mouseClick(s.button(1042), Qt::LeftButton);
    ASSERT_EQ(s.boxes.calls.size(), 1u);
    EXPECT_EQ(s.boxes.calls[0].text, QStringLiteral("The default item cannot be deleted."));
    p.ModalityCombo()->setCurrentIndex(1);
    // The scripted answer decides the outcome: with No both layouts stay, with Yes the selected
    // one goes.
    s.boxes.answers = {platform::IDNO};
    QTest::mouseClick(s.button(1042), Qt::LeftButton);
    EXPECT_EQ(p.ModalityCombo()->count(), 2);
    s.boxes.answers = {platform::IDYES};
    QTest::mouseClick(s.button(1042), Qt::LeftButton);
    EXPECT_EQ(s.boxes.calls.back().text, QStringLiteral("Are you sure you want to delete?"));
    EXPECT_EQ(p.ModalityCombo()->count(), 1);
    EXPECT_EQ(p.ModalityCombo()->currentIndex(), 0);
    // A removal marks the page changed and Save red, also with nothing selected.
    QTest::mouseClick(s.button(1045), Qt::LeftButton);
    QTest::mouseClick(s.button(1038), Qt::LeftButton);
    EXPECT_TRUE(p.IsSaveRed());
    {
        // Writes a picture of the page only when the variable names a folder; an ordinary run
        // skips this.
        const QString folder = qEnvironmentVariable("ZAVRIX_SETTINGS_SCREENSHOTS");
        if (!folder.isEmpty())
            p.grab().save(QDir(folder).filePath(QStringLiteral("65-image-info-layout-page.png")));
    }
}

TEST(ImageInfoLayoutPage, DisplayAndPrintKeepTheIndexOrShowNothing)
{
    ShownLayoutPage s;
    CMyPresetImageInfoLayoutPage &p = s.page;
    for (const char *m : {"CT", "MR", "MG"})
        s.add(QString::fromLatin1(m));
    p.ModalityCombo()->setCurrentIndex(1);
    // Control 1080 switches to the print layouts and 1079 back to the display ones. Each add goes
    // to the list shown at the time, so the two lists grow separately.
    QTest::mouseClick(p.findChild<QWidget *>(QStringLiteral("id1080")), Qt::LeftButton);
    EXPECT_EQ(p.ModalityCombo()->count(), 0) << "the print list is empty";
    for (const char *m : {"XA", "US"})
        s.add(QString::fromLatin1(m));
    EXPECT_EQ(p.PrintLayouts().Layouts().size(), 2u);
    EXPECT_EQ(p.DisplayLayouts().Layouts().size(), 3u);
    // Print index 1 → Display index 1.
    p.ModalityCombo()->setCurrentIndex(1);
    QTest::mouseClick(p.findChild<QWidget *>(QStringLiteral("id1079")), Qt::LeftButton);
    EXPECT_EQ(p.ModalityCombo()->currentText(), QStringLiteral("MR"));
    // Display index 2 → Print has two: nothing selected, the corners emptied.
    p.ModalityCombo()->setCurrentIndex(2);
    // "MG" was added without attributes. Putting one in its corner first makes the later check for
    // empty corners mean something.
    s.selectAttributes({3});
    QTest::mouseClick(s.button(1029), Qt::LeftButton);
    QTest::mouseClick(p.findChild<QWidget *>(QStringLiteral("id1080")), Qt::LeftButton);
    // Display index 2 has no match among two print layouts, whose indices end at 1, so the
    // selection becomes -1 instead of moving to the nearest entry.
    EXPECT_EQ(p.ModalityCombo()->currentIndex(), -1);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(p.CornerList(c)->topLevelItemCount(), 0) << c;
    // Two hundred layouts: no crash, all listed.
    for (int i = 0; i < 200; ++i)
        s.add(QStringLiteral("M%1").arg(i));
    // The print list is still shown, so the 200 new layouts join "XA" and "US".
    EXPECT_EQ(p.ModalityCombo()->count(), 202);
}
