// The DICOM configuration page shown with a parent of its own: the printers, the storage and
// query/retrieve nodes with their working records and Save signals, and the program's own
// application entity. The add-item dialog is answered from a timer, as a user would.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
// std
#include <memory>
// Local
#include "../editors/editor_test_support.h"
#include "dialogs/settings/my_preset_dicom_config_page.h"
#include "dialogs/settings/my_preset_prop_sheet.h"
#include "dialogs/settings/my_preset_tab_ctrl.h"
#include "settings_test_support.h"
#include "ui/k_color_group_box.h"

using settings_test::editRow;

namespace {

// Drives the page through its own widgets and compares three things: what the grids show, what the
// page's records hold, and which flags and Save signals are set. A control is found by the object
// name "id" plus its number, so kStorageGrid is "id1008", and a row by its number inside one grid.
// Row numbers repeat between grids (1300 is used in all four), so a row is named by grid and
// number together. A node or printer edit lands in a working record and reaches the list only
// through Save, while the local entity takes edits directly.
enum { kPrinterGrid = 1063, kStorageGrid = 1008, kQrGrid = 1011, kLocalGrid = 1013 };

// Shows the page and turns test steps into user actions. The constructor body runs once all
// members exist, and showing the parent shows the page with it. The wait is an EXPECT because the
// ASSERT macros return from the function and cannot be used in a constructor.
struct ShownDicomPage {
    ShownDicomPage()
    {
        parent.resize(1100, 650);
        page.resize(1100, 650);
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    // The three lookups return null when no child has that name and type, and the helpers below
    // use the result unchecked, so a wrong number ends in a crash rather than a failed
    // expectation.
    QPushButton *button(int id) const { return page.findChild<QPushButton *>(QStringLiteral("id%1").arg(id)); }
    QComboBox *combo(int id) const { return page.findChild<QComboBox *>(QStringLiteral("id%1").arg(id)); }
    CMyPropertyGridCtrl *grid(int id) const { return page.findChild<CMyPropertyGridCtrl *>(QStringLiteral("id%1").arg(id)); }
    CMyPropertyGridProperty *row(int gridId, int id) const { return grid(gridId)->FindItemByData(quintptr(id)); }
    // A missing row gives a visible placeholder instead of a null access. It is not empty either,
    // so a check for an empty value fails as well when the row is gone.
    QString value(int gridId, int id) const
    {
        const CMyPropertyGridProperty *r = row(gridId, id);
        return r ? r->FormatProperty() : QStringLiteral("<no row>");
    }
    // Picks an option or sets a text through the grid's in-place edit.
    bool edit(int gridId, int id, const QString &text) const { return editRow(grid(gridId), row(gridId, id), text); }
    // Types into the row's in-place edit key by key, then ends the edit; false when the grid
    // kept the edit open (a refused value).
    bool type(int gridId, int id, const QString &text) const
    {
        // The row must be in edit mode before its in-place edit exists, hence the order of the
        // three conditions. A false result has two meanings: the edit never opened, or the grid
        // would not end it. In the second case the edit is still open and the caller has to close
        // it.
        CMyPropertyGridCtrl *g = grid(gridId);
        CMyPropertyGridProperty *r = row(gridId, id);
        if (!r || !g->EditItem(r) || !r->GetInPlaceEdit())
            return false;
        // With the old text selected, the first key replaces it; otherwise the typed digits would
        // be mixed into the number already there.
        r->GetInPlaceEdit()->selectAll();
        QTest::keyClicks(r->GetInPlaceEdit(), text);
        return g->EndEditItem();
    }
    // Add through the "New" dialog: alias, copy source.
    void add(int addId, const QString &alias, const QString &source = QStringLiteral("None"))
    {
        // The answer has to be arranged before the click, because the click does not return while
        // the modal dialog is open.
        editortest::answerAddDialog(alias, source);
        QTest::mouseClick(button(addId), Qt::LeftButton);
    }
    void choose(int comboId, int index)
    {
        // Setting the index from code does not emit activated(), which Qt keeps for choices made
        // by the user, so the signal is sent by hand afterwards, when the combo already has the
        // new index.
        combo(comboId)->setCurrentIndex(index);
        emit combo(comboId)->activated(index);
    }
    QStringList items(int comboId) const
    {
        QStringList out;
        for (int i = 0; i < combo(comboId)->count(); ++i)
            out << combo(comboId)->itemText(i);
        return out;
    }
    // Clears only the two page flags, so that a later expectation shows what the following steps
    // set. The Save signals are not touched here and carry over from earlier steps.
    void clearFlags()
    {
        page.SetModified(false);
        page.SetRestartRequired(false);
    }

    // The order of these members matters. The environment is built first and destroyed last,
    // around both widgets. The page is destroyed before its parent and so leaves the parent's
    // child list; the other way round, the parent would delete a member object.
    settings_test::Environment env;
    QWidget parent;
    CMyPresetDICOMConfigPage page {&parent};
};

// In each section the list's combo has the number between Add and Delete: 1048 for printers, 1051
// for storage, 1054 for query/retrieve. IsSaveRed() counts the sections in that same order, 0 to
// 2.
constexpr int kStorageAdd = 1050, kStorageDelete = 1052, kStorageSave = 1010;
constexpr int kQrAdd = 1053, kQrDelete = 1055, kQrSave = 1012;
constexpr int kPrinterAdd = 1047, kPrinterDelete = 1049, kPrinterSave = 1009;

} // namespace

TEST(DicomConfigPage, FirstShowHasEmptyListsAndTheLocalEntity)
{
    ShownDicomPage s;
    // With no entries, the printer and query/retrieve combos are disabled, while the storage combo
    // stays enabled.
    EXPECT_EQ(s.combo(1048)->count(), 0);
    EXPECT_FALSE(s.combo(1048)->isEnabled());
    EXPECT_EQ(s.combo(1051)->count(), 0);
    EXPECT_TRUE(s.combo(1051)->isEnabled());
    EXPECT_EQ(s.combo(1054)->count(), 0);
    EXPECT_FALSE(s.combo(1054)->isEnabled());
    for (int id : {kPrinterGrid, kStorageGrid, kQrGrid})
        EXPECT_EQ(s.grid(id)->GetPropertyCount(), 0) << id;
    CMyPropertyGridCtrl *local = s.grid(kLocalGrid);
    ASSERT_EQ(local->GetPropertyCount(), 2);
    EXPECT_EQ(local->GetProperty(0)->GetName(), QStringLiteral("Local SCU"));
    EXPECT_EQ(local->GetProperty(1)->GetName(), QStringLiteral("Options"));
    EXPECT_EQ(s.value(kLocalGrid, 2100), QStringLiteral("Default (ISO IR 6)"));
    EXPECT_EQ(s.row(kLocalGrid, 2100)->GetOptionCount(), 18);
    EXPECT_EQ(s.value(kLocalGrid, 1300), QStringLiteral("0"));
    // The four sections and their buttons, titled.
    const std::pair<int, const char *> frames[] = {
        {1075, "Print SCP"}, {1076, "Storage SCP"}, {1077, "Query/Retrieve SCP"}, {1078, "Miscellaneous Options"}};
    // The titles are compared trimmed, so blanks around the caption do not matter.
    for (const auto &[id, title] : frames)
        EXPECT_EQ(s.page.findChild<KColorGroupBox *>(QStringLiteral("id%1").arg(id))->Title().trimmed(),
                  QLatin1String(title));
    for (int id : {1016, 1056, 1057})
        EXPECT_EQ(s.button(id)->text(), QStringLiteral("Echo"));
    EXPECT_FALSE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsRestartRequired());
    settings_test::keepScreenshot(&s.parent, "63-dicom-page-empty.png");
}

// Covers the one grid without a Save button: a change is in the page's record as soon as the grid
// reports it, and only the modified flag is set.
TEST(DicomConfigPage, TheLocalEntityTakesEditsAtOnce)
{
    ShownDicomPage s;
    // A character set matched ignoring case; the grid shows what was picked.
    ASSERT_TRUE(s.edit(kLocalGrid, 2100, QStringLiteral("Latin 1 (ISO IR 100)")));
    EXPECT_EQ(s.page.CharacterSets().Default, 1);
    EXPECT_EQ(s.page.CharacterSets().ResolvedCode, 1);
    EXPECT_TRUE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsRestartRequired());
    // Setting the value and reporting the change by hand bypasses the in-place edit, so a text
    // that is not spelled like any option can reach the page.
    s.row(kLocalGrid, 2100)->SetValue(QStringLiteral("latin 1 (iso ir 100)"));
    s.grid(kLocalGrid)->OnPropertyChanged(s.row(kLocalGrid, 2100));
    EXPECT_EQ(s.page.CharacterSets().Default, 1);
    s.row(kLocalGrid, 2100)->SetValue(QStringLiteral("Unicode (ISO IR 192)"));
    s.grid(kLocalGrid)->OnPropertyChanged(s.row(kLocalGrid, 2100));
    // Position and code are separate values: "Latin 1" has 1 for both, but "Unicode" is at
    // position 15 with code 16. Using one for the other would go unnoticed in the first case.
    EXPECT_EQ(s.page.CharacterSets().Default, 15);
    EXPECT_EQ(s.page.CharacterSets().ResolvedCode, 16) << "the code, not the position";
    s.row(kLocalGrid, 2100)->SetValue(QStringLiteral("Klingon"));
    s.grid(kLocalGrid)->OnPropertyChanged(s.row(kLocalGrid, 2100));
    EXPECT_EQ(s.page.CharacterSets().Default, 15) << "no match changes nothing";

    // An AE title takes sixteen typed characters; a host name of a thousand.
    ASSERT_TRUE(s.type(kLocalGrid, 1100, QStringLiteral("ABCDEFGHIJKLMNOPQRST")));
    // Twenty letters, A to T, are typed and the first sixteen, A to P, remain. The limit acts on
    // the keys as they arrive, which is why this goes through type().
    EXPECT_EQ(s.page.LocalEntity().AETitle, QStringLiteral("ABCDEFGHIJKLMNOP"));
    const QString host(1000, QLatin1Char('h'));
    ASSERT_TRUE(s.edit(kLocalGrid, 1200, host));
    EXPECT_EQ(s.page.LocalEntity().HostName, host);
    ASSERT_TRUE(s.type(kLocalGrid, 1300, QStringLiteral("11112")));
    EXPECT_EQ(s.page.LocalEntity().Port, 11112);
    // 99999 is outside the spin: the grid puts the old number back and the page keeps what the
    // grid delivered last.
    s.type(kLocalGrid, 1300, QStringLiteral("99999"));
    EXPECT_EQ(s.value(kLocalGrid, 1300), QStringLiteral("11112"));
    EXPECT_EQ(s.page.LocalEntity().Port, 11112);

    // A group row reported changes nothing and is not handled.
    s.clearFlags();
    EXPECT_FALSE(s.page.OnPropertyChanged(s.grid(kLocalGrid), s.grid(kLocalGrid)->GetProperty(0)));
    EXPECT_FALSE(s.page.OnPropertyChanged(s.grid(kLocalGrid), nullptr));
    EXPECT_FALSE(s.page.IsModified());
}

// Compares the whole state before and after the three Echo buttons are clicked, with one entry in
// each list so that every section has a selection.
TEST(DicomConfigPage, EchoChangesNothing)
{
    ShownDicomPage s;
    s.add(kStorageAdd, QStringLiteral("PACS"));
    s.add(kQrAdd, QStringLiteral("QR"));
    s.add(kPrinterAdd, QStringLiteral("Film"));
    // Adding a printer asks for a restart, so the flags are cleared before the clicks; otherwise
    // the last two expectations would fail because of the setup.
    s.clearFlags();
    const auto storage = s.page.StorageNodes();
    const auto qr = s.page.QrNodes();
    const auto printers = s.page.Printers();
    // The Save signals are recorded rather than assumed, since the adds above have already turned
    // them red.
    const bool red[3] = {s.page.IsSaveRed(0), s.page.IsSaveRed(1), s.page.IsSaveRed(2)};
    for (int id : {1016, 1056, 1057})
        QTest::mouseClick(s.button(id), Qt::LeftButton);
    EXPECT_TRUE(s.env.boxes.calls.empty());
    EXPECT_EQ(s.page.StorageNodes(), storage);
    EXPECT_EQ(s.page.QrNodes(), qr);
    EXPECT_EQ(s.page.Printers(), printers);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.page.IsSaveRed(i), red[i]);
    EXPECT_FALSE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsRestartRequired());
    settings_test::keepScreenshot(&s.parent, "63-dicom-page.png");
}

TEST(DicomNodeLists, ThirtyNodesAndNoMore)
{
    ShownDicomPage s;
    // The number at the front keeps the aliases distinct. "Node 0 " is 7 characters and gives 63
    // with the filler; from "Node 10 " on it is 8 and gives 64, the length checked on the last
    // node.
    for (int i = 0; i < 30; ++i)
        s.add(kStorageAdd, QStringLiteral("Node %1 ").arg(i) + QString(56, QLatin1Char('x')));
    ASSERT_EQ(s.page.StorageNodes().Nodes.size(), 30u);
    EXPECT_EQ(s.page.StorageNodes().Nodes.back().Alias.size(), 64);
    EXPECT_EQ(s.combo(1051)->currentIndex(), 29);
    EXPECT_TRUE(s.env.boxes.calls.empty());
    // The 31st: the message, and no dialog (none would be answered; the timer would find it).
    // The watch may still be polling after the wait on a loaded machine; once over, it must leave
    // the next list's "New" dialogs to their own answers.
    bool dialogShown = false;
    // The flag is shared because the callback may run after this test has returned. It is tested
    // before anything else, since dialogShown is captured by reference and no longer exists by
    // then.
    auto watching = std::make_shared<bool>(true);
    editortest::whenModal<CMyCommonItemAddDlg>([&dialogShown, watching](CMyCommonItemAddDlg &add) {
        if (!*watching)
            return;
        // Rejecting the dialog lets the click below return, so a missing limit shows up as a
        // failed expectation and not as a hang.
        dialogShown = true;
        add.reject();
    }, 20);
    QTest::mouseClick(s.button(kStorageAdd), Qt::LeftButton);
    // Gives a dialog that opens late the time to be seen before its absence is checked.
    QTest::qWait(300);
    *watching = false;
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(s.env.boxes.calls.size(), 1u);
    EXPECT_EQ(s.env.boxes.calls[0].text, QStringLiteral("Cannot add anymore."));
    // The type value also carries the button bits, so the icon is masked out before it is
    // compared.
    EXPECT_EQ(s.env.boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
    EXPECT_EQ(s.page.StorageNodes().Nodes.size(), 30u);
    // The query/retrieve and printer lists stop at 30 too.
    for (int i = 0; i < 30; ++i)
        s.add(kQrAdd, QStringLiteral("Q%1").arg(i));
    // No answer is arranged for this click, because the full list is expected to show its message
    // instead of the dialog. The message count of 2 below is one from storage and one from here.
    QTest::mouseClick(s.button(kQrAdd), Qt::LeftButton);
    EXPECT_EQ(s.page.QrNodes().Nodes.size(), 30u);
    EXPECT_EQ(s.env.boxes.calls.size(), 2u);
}

// Two separate rules apply: the node at position 0 cannot be deleted whatever its name, and a node
// named exactly "Default" has a read-only connection wherever it stands. Putting "Default" at
// position 3 keeps the two apart.
TEST(DicomNodeLists, TheDefaultNodeRules)
{
    ShownDicomPage s;
    for (const char *alias : {"Main", "B", "C", "Default"})
        s.add(kStorageAdd, QString::fromLatin1(alias));
    // Node 0 ("Main") is editable but not deletable.
    s.choose(1051, 0);
    ASSERT_TRUE(s.type(kStorageGrid, 1100, QStringLiteral("MAINAE")));
    EXPECT_EQ(s.page.WorkingStorageNode().AETitle, QStringLiteral("MAINAE"));
    QTest::mouseClick(s.button(kStorageDelete), Qt::LeftButton);
    ASSERT_EQ(s.env.boxes.calls.size(), 1u);
    EXPECT_EQ(s.env.boxes.calls[0].text, QStringLiteral("The default item cannot be deleted."));
    EXPECT_EQ(s.env.boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
    EXPECT_EQ(s.page.StorageNodes().Nodes.size(), 4u);

    // Node 3 "Default": the connection is read-only, the port has no spin; typing does nothing.
    s.choose(1051, 3);
    for (int id : {1000, 1100, 1200, 1300, 1400})
        EXPECT_FALSE(s.row(kStorageGrid, id)->IsAllowEdit()) << id;
    EXPECT_FALSE(s.row(kStorageGrid, 1300)->HasSpinControl());
    // The results are ignored, since refusing to open the edit is as good as dropping the keys;
    // the record must still have an empty host and port 0.
    s.type(kStorageGrid, 1200, QStringLiteral("host"));
    s.type(kStorageGrid, 1300, QStringLiteral("104"));
    EXPECT_TRUE(s.page.WorkingStorageNode().HostName.isEmpty());
    EXPECT_EQ(s.page.WorkingStorageNode().Port, 0);
    ASSERT_TRUE(s.edit(kStorageGrid, 2000, QStringLiteral("Yes"))) << "the options stay editable";
    EXPECT_EQ(s.page.WorkingStorageNode().BurnAnnotation, 1);
    // "Default" at 3 can be deleted: the first node is shown and selected.
    QTest::mouseClick(s.button(kStorageDelete), Qt::LeftButton);
    EXPECT_EQ(s.items(1051), QStringList({"Main", "B", "C"}));
    // After a storage delete the selection goes back to position 0, not to a neighbour of the
    // deleted node.
    EXPECT_EQ(s.combo(1051)->currentIndex(), 0);
    EXPECT_EQ(s.value(kStorageGrid, 1000), QStringLiteral("Main"));
    EXPECT_EQ(s.page.StorageNodes().DefaultIndex, 0);
    // "default" differs in case only: fully editable.
    s.add(kStorageAdd, QStringLiteral("default"));
    // The name is compared with case, so "default" gets an ordinary connection, including the
    // port's spin.
    for (int id : {1100, 1200, 1300, 1400})
        EXPECT_TRUE(s.row(kStorageGrid, id)->IsAllowEdit()) << id;
    ASSERT_TRUE(s.type(kStorageGrid, 1200, QStringLiteral("host")));
    EXPECT_EQ(s.page.WorkingStorageNode().HostName, QStringLiteral("host"));
    EXPECT_TRUE(s.row(kStorageGrid, 1300)->HasSpinControl());
}

// Checks the starting values of nodes made from "None", then gives a node values that differ from
// them and copies it, so that a field left out of the copy would show.
TEST(DicomNodeLists, NewNodesFromNoneOrACopy)
{
    ShownDicomPage s;
    s.add(kStorageAdd, QStringLiteral("PACS"));
    EXPECT_EQ(s.value(kStorageGrid, 1000), QStringLiteral("PACS"));
    EXPECT_EQ(s.value(kStorageGrid, 1300), QStringLiteral("0"));
    EXPECT_TRUE(s.value(kStorageGrid, 1100).isEmpty());
    EXPECT_EQ(s.value(kStorageGrid, 2000), QStringLiteral("No"));
    EXPECT_EQ(s.value(kStorageGrid, 2100), QStringLiteral("No"));
    EXPECT_EQ(s.value(kStorageGrid, 2150), QStringLiteral("No"));
    EXPECT_EQ(s.value(kStorageGrid, 2200), QStringLiteral("Keep Transfer Syntax"));
    EXPECT_EQ(s.row(kStorageGrid, 2200)->GetOptionCount(), 10);

    // Every field set and saved, then copied into a new node: all but the alias.
    ASSERT_TRUE(s.type(kStorageGrid, 1100, QStringLiteral("PACSAE")));
    ASSERT_TRUE(s.edit(kStorageGrid, 1200, QStringLiteral("pacs.local")));
    ASSERT_TRUE(s.type(kStorageGrid, 1300, QStringLiteral("104")));
    ASSERT_TRUE(s.edit(kStorageGrid, 1400, QStringLiteral("Archive")));
    for (int id : {2000, 2100, 2150})
        ASSERT_TRUE(s.edit(kStorageGrid, id, QStringLiteral("Yes")));
    ASSERT_TRUE(s.edit(kStorageGrid, 2200, QStringLiteral("DICOM JPEG Lossless")));
    QTest::mouseClick(s.button(kStorageSave), Qt::LeftButton);
    // Taken by value from the saved list, so the alias can be changed for the comparison without
    // touching the list, and adding a node cannot invalidate it.
    _DICOM_SCP_ expected = s.page.StorageNodes().Nodes.front();
    EXPECT_EQ(expected.AETitle, QStringLiteral("PACSAE"));
    EXPECT_EQ(expected.Port, 104);
    EXPECT_EQ(expected.TransferSyntax, 6);
    // The flags are stored as 0 or 1, so a sum of 3 means that all three are set.
    EXPECT_EQ(expected.BurnAnnotation + expected.ApplyChangedWL + expected.IncludeReport, 3);
    s.add(kStorageAdd, QStringLiteral("Copy"), QStringLiteral("PACS"));
    expected.Alias = QStringLiteral("Copy");
    EXPECT_EQ(s.page.StorageNodes().Nodes.back(), expected);
    EXPECT_EQ(s.value(kStorageGrid, 1400), QStringLiteral("Archive"));

    // Query/retrieve from "None".
    s.add(kQrAdd, QStringLiteral("QR"));
    EXPECT_TRUE(s.combo(1054)->isEnabled());
    EXPECT_EQ(s.value(kQrGrid, 2000), QStringLiteral("C-GET"));
    EXPECT_EQ(s.value(kQrGrid, 2100), QStringLiteral("Study Root"));
    EXPECT_EQ(s.value(kQrGrid, 2200), QStringLiteral("No"));
    EXPECT_EQ(s.value(kQrGrid, 2300), QStringLiteral("30"));
    EXPECT_EQ(s.value(kQrGrid, 1300), QStringLiteral("0"));
    ASSERT_TRUE(s.edit(kQrGrid, 2000, QStringLiteral("C-MOVE")));
    ASSERT_TRUE(s.edit(kQrGrid, 2200, QStringLiteral("Yes")));
    ASSERT_TRUE(s.type(kQrGrid, 2300, QStringLiteral("12")));
    ASSERT_TRUE(s.edit(kQrGrid, 1200, QStringLiteral("qr.local")));
    QTest::mouseClick(s.button(kQrSave), Qt::LeftButton);
    s.add(kQrAdd, QStringLiteral("QR2"), QStringLiteral("QR"));
    _DICOM_SCP_ copy = s.page.QrNodes().Nodes.front();
    copy.Alias = QStringLiteral("QR2");
    EXPECT_EQ(s.page.QrNodes().Nodes.back(), copy);
    // The comparison above would also hold for two default nodes; these two values show that the
    // copied source really had been changed.
    EXPECT_EQ(copy.UseCMove, 1);
    EXPECT_EQ(copy.ResponseTimeout, 12);
}

TEST(DicomNodeLists, QueryRetrieveOptionsAreStoredAsPicked)
{
    ShownDicomPage s;
    s.add(kQrAdd, QStringLiteral("QR"));
    // The time-out is clamped into 3..30 and shown so; typing is allowed.
    const std::pair<const char *, int> timeouts[] = {{"2", 3}, {"45", 30}, {"-5", 3}, {"17", 17}};
    // A number out of range is accepted and moved to the nearest limit: 2 and -5 become 3, 45
    // becomes 30, and 17 stays. The edit therefore closes normally and type() returns true, unlike
    // the printer densities, which refuse such input.
    for (const auto &[typed, stored] : timeouts) {
        EXPECT_TRUE(s.type(kQrGrid, 2300, QString::fromLatin1(typed))) << typed;
        EXPECT_EQ(s.page.WorkingQrNode().ResponseTimeout, stored) << typed;
        EXPECT_EQ(s.value(kQrGrid, 2300), QString::number(stored)) << typed;
    }
    // "Root Model" leaves the wildcard switch alone.
    ASSERT_TRUE(s.edit(kQrGrid, 2200, QStringLiteral("Yes")));
    ASSERT_TRUE(s.edit(kQrGrid, 2100, QStringLiteral("Patient Root")));
    EXPECT_EQ(s.page.WorkingQrNode().StudyRoot, 0);
    EXPECT_EQ(s.page.WorkingQrNode().KeepWildcard, 1);
    ASSERT_TRUE(s.edit(kQrGrid, 2100, QStringLiteral("Study Root")));
    EXPECT_EQ(s.page.WorkingQrNode().StudyRoot, 1);
    EXPECT_EQ(s.page.WorkingQrNode().KeepWildcard, 1);
    // A text the list does not hold counts as the first choice.
    s.row(kQrGrid, 2000)->SetValue(QStringLiteral("c-move"));
    // The match is by case here: "c-move" is not "C-MOVE", so the first choice, C-GET, is stored
    // as 0. The character set row, in contrast, ignores case.
    s.grid(kQrGrid)->OnPropertyChanged(s.row(kQrGrid, 2000));
    EXPECT_EQ(s.page.WorkingQrNode().UseCMove, 0);
}

// Follows an edit from the working record to the list. Choosing a node loads it from the list and
// drops unsaved edits; Save writes the working record back to the selected node only. The red Save
// text is tracked apart from the page flags.
TEST(DicomNodeLists, WorkingRecordsAndTheSaveSignal)
{
    ShownDicomPage s;
    s.add(kStorageAdd, QStringLiteral("A"));
    s.add(kStorageAdd, QStringLiteral("B"));
    QTest::mouseClick(s.button(kStorageSave), Qt::LeftButton);
    EXPECT_FALSE(s.page.IsSaveRed(1));
    EXPECT_EQ(s.button(kStorageSave)->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    // Edit B, choose A, come back: the edit is gone and Save stays red.
    s.clearFlags();
    ASSERT_TRUE(s.edit(kStorageGrid, 1400, QStringLiteral("edited")));
    EXPECT_TRUE(s.page.IsSaveRed(1));
    EXPECT_EQ(s.button(kStorageSave)->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    EXPECT_TRUE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsRestartRequired());
    EXPECT_TRUE(s.page.StorageNodes().Nodes.back().Description.isEmpty()) << "the list is untouched";
    s.choose(1051, 0);
    // Coming back to B reloads it from the list, where the description is still empty. The signal
    // is not recalculated at that point, so Save stays red with nothing left to store.
    s.choose(1051, 1);
    EXPECT_TRUE(s.value(kStorageGrid, 1400).isEmpty());
    EXPECT_TRUE(s.page.IsSaveRed(1));
    // Edit and Save: black, and the list holds it.
    ASSERT_TRUE(s.edit(kStorageGrid, 1400, QStringLiteral("kept")));
    QTest::mouseClick(s.button(kStorageSave), Qt::LeftButton);
    EXPECT_FALSE(s.page.IsSaveRed(1));
    EXPECT_EQ(s.page.StorageNodes().Nodes.back().Description, QStringLiteral("kept"));
    // The other node stays empty, which shows that Save wrote to the selected position alone.
    EXPECT_TRUE(s.page.StorageNodes().Nodes.front().Description.isEmpty());

    // Node Add, Delete and Save set neither flag; Add and Delete turn Save red.
    s.clearFlags();
    s.add(kQrAdd, QStringLiteral("Q1"));
    EXPECT_TRUE(s.page.IsSaveRed(2));
    QTest::mouseClick(s.button(kQrSave), Qt::LeftButton);
    s.add(kQrAdd, QStringLiteral("Q2"));
    s.add(kQrAdd, QStringLiteral("Q3"));
    QTest::mouseClick(s.button(kQrSave), Qt::LeftButton);
    // B at position 1 is still selected, so this delete goes through; at position 0 it would only
    // bring up the message.
    QTest::mouseClick(s.button(kStorageDelete), Qt::LeftButton);
    EXPECT_TRUE(s.page.IsSaveRed(1));
    EXPECT_FALSE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsRestartRequired());

    // A query/retrieve delete shows the first remaining node; deleting any node is allowed.
    s.choose(1054, 1);
    // Q2 is removed from the middle and the selection goes to Q1 at position 0, not to Q3, which
    // moved into the free place.
    QTest::mouseClick(s.button(kQrDelete), Qt::LeftButton);
    EXPECT_EQ(s.items(1054), QStringList({"Q1", "Q3"}));
    EXPECT_EQ(s.combo(1054)->currentIndex(), 0);
    EXPECT_EQ(s.value(kQrGrid, 1000), QStringLiteral("Q1"));
    s.choose(1054, 0);
    QTest::mouseClick(s.button(kQrDelete), Qt::LeftButton);
    // The second delete needs no new choice, because the page has already selected Q3, the node
    // left over. Unlike in the storage list, position 0 can be deleted here.
    QTest::mouseClick(s.button(kQrDelete), Qt::LeftButton);
    EXPECT_TRUE(s.page.QrNodes().Nodes.empty());
    EXPECT_EQ(s.grid(kQrGrid)->GetPropertyCount(), 0);
    EXPECT_FALSE(s.combo(1054)->isEnabled());
    // Nothing selected: Delete and Save do nothing; Save finds no node and only turns black.
    QTest::mouseClick(s.button(kQrDelete), Qt::LeftButton);
    QTest::mouseClick(s.button(kQrSave), Qt::LeftButton);
    EXPECT_FALSE(s.page.IsSaveRed(2));
    EXPECT_TRUE(s.page.QrNodes().Nodes.empty());
    // A new node enables the list again.
    s.add(kQrAdd, QStringLiteral("Q4"));
    EXPECT_TRUE(s.combo(1054)->isEnabled());
    EXPECT_EQ(s.value(kQrGrid, 1000), QStringLiteral("Q4"));
}

// A printer made from "None" has all eleven format values filled in and switched on, and the list
// holds them before any Save.
TEST(PrinterList, ANewPrinterFromNoneHasTheDefaultFormat)
{
    ShownDicomPage s;
    s.add(kPrinterAdd, QStringLiteral("Film"));
    EXPECT_TRUE(s.combo(1048)->isEnabled());
    EXPECT_EQ(s.page.PrinterIndex(), 0);
    const std::pair<int, const char *> values[] = {
        {3100, "14INX17IN"}, {3300, "PORTRAIT"}, {3500, "STANDARD\\1,1"}, {3700, "BLUE FILM"}, {3900, "MAGAZINE"},
        {4100, "MED"},       {4300, "YES"},      {4900, "0"},             {5100, "0"},         {4500, "REPLICATE"},
        {4700, "STANDARD"}};
    // Each value row has its switch 100 below it, so 3100 goes with 3000 and 5100 with 5000. A
    // "Yes" in the switch goes with an enabled value row.
    for (const auto &[id, text] : values) {
        EXPECT_EQ(s.value(kPrinterGrid, id), QLatin1String(text)) << id;
        EXPECT_TRUE(s.row(kPrinterGrid, id)->IsEnabled()) << id;
        EXPECT_EQ(s.value(kPrinterGrid, id - 100), QStringLiteral("Yes")) << id - 100;
    }
    // The groups, and the options of the page's own option set.
    CMyPropertyGridCtrl *grid = s.grid(kPrinterGrid);
    ASSERT_EQ(grid->GetPropertyCount(), 3);
    EXPECT_EQ(grid->GetProperty(0)->GetName(), QStringLiteral("Print SCP"));
    EXPECT_EQ(grid->GetProperty(1)->GetName(), QStringLiteral("Print SCU"));
    EXPECT_EQ(grid->GetProperty(2)->GetName(), QStringLiteral("Printer Format"));
    EXPECT_EQ(grid->GetProperty(2)->GetSubItemsCount(), 11);
    EXPECT_EQ(s.row(kPrinterGrid, 3100)->GetOptionCount(), 15);
    const CMyPropertyGridProperty *formats = s.row(kPrinterGrid, 3500);
    ASSERT_EQ(formats->GetOptionCount(), 10);
    EXPECT_EQ(formats->GetOption(1), QStringLiteral("STANDARD\\2,1"));
    EXPECT_EQ(formats->GetOption(9), QStringLiteral("STANDARD\\4,4"));
    EXPECT_EQ(s.row(kPrinterGrid, 3500)->GetDescription(), QStringLiteral("Value"));
    EXPECT_EQ(s.page.Printers().front().DisplayFormat, QStringLiteral("STANDARD\\1,1"));
}

// Each format value has its own switch, and the two densities check their input in different ways:
// one takes typed numbers within a range, the other only steps of its spin.
TEST(PrinterList, UseSwitchesAndDensities)
{
    ShownDicomPage s;
    s.add(kPrinterAdd, QStringLiteral("Film"));
    s.clearFlags();
    // "No" disables the value and stores 0; "Yes" enables it again.
    const int uses[] = {3000, 3200, 3400, 3600, 3800, 4000, 4200, 4400, 4600, 4800, 5000};
    for (int use : uses) {
        ASSERT_TRUE(s.edit(kPrinterGrid, use, QStringLiteral("No"))) << use;
        EXPECT_FALSE(s.row(kPrinterGrid, use + 100)->IsEnabled()) << use;
    }
    for (int flag : s.page.WorkingPrinter().UseFlags)
        EXPECT_EQ(flag, 0);
    ASSERT_TRUE(s.edit(kPrinterGrid, 4800, QStringLiteral("Yes")));
    EXPECT_TRUE(s.row(kPrinterGrid, 4900)->IsEnabled());
    // The flags are not in row order. Rows 4400, 4800 and 5000 are the 8th, 10th and 11th switches
    // in the grid, but they use flags 9, 7 and 8. Working out the index from the row number would
    // set the wrong switch.
    EXPECT_EQ(s.page.WorkingPrinter().UseFlags[7], 1) << "min density's switch";
    ASSERT_TRUE(s.edit(kPrinterGrid, 5000, QStringLiteral("Yes")));
    EXPECT_EQ(s.page.WorkingPrinter().UseFlags[8], 1) << "max density's switch";
    ASSERT_TRUE(s.edit(kPrinterGrid, 4400, QStringLiteral("Yes")));
    EXPECT_EQ(s.page.WorkingPrinter().UseFlags[9], 1) << "magnification's switch";
    EXPECT_TRUE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsRestartRequired());

    // Max density typed: within 0..10000 taken, 10001 and "abc" refused with the message.
    ASSERT_TRUE(s.type(kPrinterGrid, 5100, QStringLiteral("3000")));
    EXPECT_EQ(s.page.WorkingPrinter().MaxDensity, 3000);
    for (const char *bad : {"10001", "abc"}) {
        // Emptied on each pass, so that exactly one message belongs to the text just typed.
        s.env.boxes.calls.clear();
        EXPECT_FALSE(s.type(kPrinterGrid, 5100, QString::fromLatin1(bad))) << bad;
        ASSERT_EQ(s.env.boxes.calls.size(), 1u) << bad;
        EXPECT_EQ(s.env.boxes.calls[0].text, QStringLiteral("Value must be between 0 and 10000."));
        // The refused edit is still open. Ending it with false drops the text, so the next pass
        // starts from a closed row and the record keeps 3000.
        s.grid(kPrinterGrid)->EndEditItem(false);
        EXPECT_EQ(s.page.WorkingPrinter().MaxDensity, 3000) << bad;
    }
    // Min density takes no typing, only its spin.
    s.type(kPrinterGrid, 4900, QStringLiteral("250"));
    EXPECT_EQ(s.page.WorkingPrinter().MinDensity, 0);
    CMyPropertyGridCtrl *grid = s.grid(kPrinterGrid);
    // The spin's arrows exist only while the row is being edited, so the edit is opened before
    // they are searched for.
    ASSERT_TRUE(grid->EditItem(s.row(kPrinterGrid, 4900)));
    QToolButton *up = nullptr;
    for (QToolButton *arrow : s.row(kPrinterGrid, 4900)->GetInPlaceWnd()->findChildren<QToolButton *>())
        if (arrow->arrowType() == Qt::UpArrow)
            up = arrow;
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->isEnabled());
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(grid->EndEditItem());
    // One click on the up arrow takes the density from 0 to 1, and the page has it once the edit
    // ends.
    EXPECT_EQ(s.page.WorkingPrinter().MinDensity, 1);

    // Texts that are none of the options are kept and shown; a copy keeps them.
    s.row(kPrinterGrid, 3700)->SetValue(QStringLiteral("GOLD FOIL"));
    grid->OnPropertyChanged(s.row(kPrinterGrid, 3700));
    EXPECT_EQ(s.page.WorkingPrinter().MediumType, QStringLiteral("GOLD FOIL"));
    // Saved first so that the list entry holds the edits before "Film" serves as the source of the
    // copy.
    QTest::mouseClick(s.button(kPrinterSave), Qt::LeftButton);
    s.add(kPrinterAdd, QStringLiteral("Copy"), QStringLiteral("Film"));
    EXPECT_EQ(s.value(kPrinterGrid, 3700), QStringLiteral("GOLD FOIL"));
    EXPECT_EQ(s.value(kPrinterGrid, 5100), QStringLiteral("3000"));
    // Switch 3000 was set to "No" in the loop above and never turned back on, so the copied row
    // 3100 must be disabled too.
    EXPECT_FALSE(s.row(kPrinterGrid, 3100)->IsEnabled()) << "the copy keeps the switches";
}

// The page keeps the deleted position if an entry has moved into it and otherwise takes the one
// before, which differs from the node lists, where the first entry is shown.
TEST(PrinterList, DeleteShowsTheNextOrThePreviousAndFlagsARestart)
{
    ShownDicomPage s;
    for (const char *alias : {"P1", "P2", "P3"})
        s.add(kPrinterAdd, QString::fromLatin1(alias));
    // Deleting the middle shows the one that followed; the last, the new last; the only one,
    // nothing.
    s.choose(1048, 1);
    s.clearFlags();
    QTest::mouseClick(s.button(kPrinterDelete), Qt::LeftButton);
    EXPECT_EQ(s.items(1048), QStringList({"P1", "P3"}));
    // Without P2 the list is P1, P3, and position 1 now holds P3.
    EXPECT_EQ(s.combo(1048)->currentIndex(), 1);
    EXPECT_EQ(s.value(kPrinterGrid, 1000), QStringLiteral("P3"));
    EXPECT_EQ(s.page.PrinterIndex(), 1);
    EXPECT_TRUE(s.page.IsRestartRequired());
    EXPECT_FALSE(s.page.IsModified());
    EXPECT_TRUE(s.env.boxes.calls.empty()) << "no confirmation";

    s.add(kPrinterAdd, QStringLiteral("P4"));
    s.choose(1048, 2);
    QTest::mouseClick(s.button(kPrinterDelete), Qt::LeftButton);
    EXPECT_EQ(s.items(1048), QStringList({"P1", "P3"}));
    // P4 was last at position 2, which no longer exists, so the selection steps back to 1.
    EXPECT_EQ(s.combo(1048)->currentIndex(), 1);
    EXPECT_EQ(s.value(kPrinterGrid, 1000), QStringLiteral("P3"));

    s.choose(1048, 0);
    QTest::mouseClick(s.button(kPrinterDelete), Qt::LeftButton);
    // P3 has moved to position 0 and is selected, so a second click removes it and the index
    // becomes -1.
    QTest::mouseClick(s.button(kPrinterDelete), Qt::LeftButton);
    EXPECT_TRUE(s.page.Printers().empty());
    EXPECT_EQ(s.grid(kPrinterGrid)->GetPropertyCount(), 0);
    EXPECT_FALSE(s.combo(1048)->isEnabled());
    EXPECT_EQ(s.page.PrinterIndex(), -1);
    // Nothing selected: nothing happens; a Save finds no printer and sets no flag.
    s.clearFlags();
    QTest::mouseClick(s.button(kPrinterDelete), Qt::LeftButton);
    QTest::mouseClick(s.button(kPrinterSave), Qt::LeftButton);
    EXPECT_FALSE(s.page.IsRestartRequired());
    EXPECT_FALSE(s.page.IsSaveRed(0));
}

// Separates the two flags for printers: a change of the list (add, save) asks for a restart, while
// an edit of the working record only marks the page as modified.
TEST(PrinterList, AddAndSaveFlagARestartAndEditsAreKeptOnlyBySave)
{
    ShownDicomPage s;
    s.add(kPrinterAdd, QStringLiteral("A"));
    EXPECT_TRUE(s.page.IsRestartRequired());
    EXPECT_FALSE(s.page.IsModified());
    EXPECT_TRUE(s.page.IsSaveRed(0));
    s.add(kPrinterAdd, QStringLiteral("B"));
    s.clearFlags();
    // An edit: changed flag only; another printer chosen discards it.
    ASSERT_TRUE(s.type(kPrinterGrid, 2000, QStringLiteral("SCUAE")));
    ASSERT_TRUE(s.type(kPrinterGrid, 1300, QStringLiteral("104")));
    ASSERT_TRUE(s.edit(kPrinterGrid, 3300, QStringLiteral("LANDSCAPE")));
    EXPECT_TRUE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsRestartRequired());
    // Going to A and back loads B from the list again, so the typed title and the orientation are
    // lost.
    s.choose(1048, 0);
    s.choose(1048, 1);
    EXPECT_TRUE(s.value(kPrinterGrid, 2000).isEmpty());
    EXPECT_EQ(s.value(kPrinterGrid, 3300), QStringLiteral("PORTRAIT"));
    // Edited again and saved: the list holds it, and a restart is asked for.
    ASSERT_TRUE(s.type(kPrinterGrid, 2000, QStringLiteral("SCUAE")));
    ASSERT_TRUE(s.edit(kPrinterGrid, 3300, QStringLiteral("LANDSCAPE")));
    // Cleared after the edits, so the restart flag below can only come from Save, and the modified
    // flag shows that Save does not set it.
    s.clearFlags();
    QTest::mouseClick(s.button(kPrinterSave), Qt::LeftButton);
    EXPECT_TRUE(s.page.IsRestartRequired());
    EXPECT_FALSE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsSaveRed(0));
    EXPECT_EQ(s.page.Printers().back().ScuAETitle, QStringLiteral("SCUAE"));
    EXPECT_EQ(s.page.Printers().back().Orientation, QStringLiteral("LANDSCAPE"));
    EXPECT_EQ(s.page.Printers().front().Orientation, QStringLiteral("PORTRAIT"));
    // A refused alias (a duplicate in another case) adds nothing.
    s.clearFlags();
    s.add(kPrinterAdd, QStringLiteral("a"));
    // "a" counts as the same alias as "A", so the list stays at two, and without an add there is
    // no reason for a restart.
    EXPECT_EQ(s.page.Printers().size(), 2u);
    EXPECT_FALSE(s.page.IsRestartRequired());
}

// Looks at the page as the sheet holds it, never shown: it exists with its title and both flags
// clear, but has no window and no child widgets.
TEST(DicomConfigPage, TheSheetHoldsThePageWithoutAWindow)
{
    settings_test::Environment env;
    CMyPresetPropSheet sheet;
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The cast gives null for a page of another class, and the check after it stops the test
    // before the pointer is used.
    auto *held = dynamic_cast<CMyPresetDICOMConfigPage *>(sheet.GetPage(1));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetPageTitle(), QStringLiteral("DICOM Configuration"));
    EXPECT_FALSE(held->HasWindow());
    EXPECT_EQ(held->findChildren<QWidget *>().size(), 0);
    EXPECT_EQ(sheet.GetTabControl()->count(), 1);
    EXPECT_FALSE(sheet.IsAnyPageChanged());
    EXPECT_FALSE(sheet.IsAnyPageRestartNeeded());
    EXPECT_EQ(sheet.OnCheckPageLeave(held), 1);
}
