// The print and miscellaneous option pages on their own (the sheet holds them without showing
// them): printable areas and display formats with their editors; message-box and account
// options and the SMTP server list with its working copy.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QPushButton>
// Local
#include "../editors/editor_test_support.h"
#include "dialogs/editors/my_custom_layout_edit_dlg.h"
#include "ui/my_flat_color_button.h"
#include "dialogs/editors/my_image_layout_edit_dlg.h"
#include "dialogs/settings/my_preset_miscellaneous_option_page.h"
#include "dialogs/settings/my_preset_print_option_page.h"
#include "option_page_fixture.h"
#include "platform/recording_graphics.h"
#include "settings_test_support.h"
#include "ui/k_color_group_box.h"

using namespace settings_test;
using editortest::whenModal;

// Opens the page with no seeded records and checks what it shows from defaults alone. Showing the
// defaults must neither fill the area list nor mark the page as modified.
TEST(PrintOptionPage, DefaultsShowTheFirstFormatTheEditOptionAndTheFilmSizeAreas)
{
    Environment env;
    ShownOptionPage<CMyPresetPrintOptionPage> s;
    CMyPresetPrintOptionPage &page = s.page;
    ASSERT_TRUE(page.AreaGrid() && page.OptionsGrid());
    EXPECT_EQ(page.AreaGrid()->objectName(), QStringLiteral("id1087"));
    EXPECT_EQ(page.OptionsGrid()->objectName(), QStringLiteral("id1088"));
    EXPECT_EQ(rootNames(page.AreaGrid()), QStringList({"Printable Area", "Full Size Page"}));
    CMyPropertyGridCtrl *options = page.OptionsGrid();
    EXPECT_EQ(shown(s.row(options, 40000)), QStringLiteral("STANDARD\\1,1"));
    const QStringList formats = optionList(s.row(options, 40000));
    // Ten standard formats and the "Edit" entry, which comes last. Fatal, because the list is
    // indexed below.
    ASSERT_EQ(formats.size(), 11);
    EXPECT_EQ(formats[1], QStringLiteral("STANDARD\\2,1"));
    EXPECT_EQ(formats.last(), QStringLiteral("Edit"));
    EXPECT_EQ(shown(s.row(options, 40010)), QStringLiteral("Edit"));
    // With no custom format there is nothing to offer but "Edit", so it is also the value shown.
    EXPECT_EQ(optionList(s.row(options, 40010)), QStringList({"Edit"}));
    // The four values are collected in row order and compared as one list, so a failure prints
    // them together.
    QStringList switches;
    for (int id : {40020, 40030, 40040, 40050})
        switches << shown(s.row(options, id));
    EXPECT_EQ(switches, QStringList({"Yes", "No", "Yes", "Black"}));

    // The third film size: group 3000, X 3100 and Y 3200 from the default areas (the set's own
    // area list is still empty).
    CMyPropertyGridProperty *third = s.row(page.AreaGrid(), 3000);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->GetName(), QStringLiteral("10INX12IN"));
    EXPECT_EQ(childNames(third), QStringList({"P11 - X mm", "P11 - Y mm"}));
    EXPECT_EQ(shown(s.row(page.AreaGrid(), 3100)), QStringLiteral("245"));
    EXPECT_EQ(shown(s.row(page.AreaGrid(), 3200)), QStringLiteral("286"));
    EXPECT_EQ(s.row(page.AreaGrid(), 15200)->GetParent()->GetName(), QStringLiteral("CUSTOM2"));
    // The rows above show 245 and 286 although no entry is stored: a size without an entry is
    // displayed from the defaults.
    EXPECT_TRUE(page.GetPrintableAreas().PrintableAreas.empty());
    EXPECT_FALSE(page.IsModified());
    keepScreenshot(&page, "64-print-options.png");
}

// The area list has no gaps: entry n belongs to film size n, so a change to a later size also has
// to store the sizes before it.
TEST(PrintOptionPage, AnAreaChangeFillsTheListFromTheDefaultsAndAsksForARestart)
{
    Environment env;
    ShownOptionPage<CMyPresetPrintOptionPage> s;
    CMyPresetPrintOptionPage &page = s.page;
    CMyPropertyGridCtrl *areas = page.AreaGrid();
    // Film size 5 ("11INX14IN", default 271 x 337).
    ASSERT_TRUE(s.pick(areas, 5100, QStringLiteral("300")));
    const std::list<_FILM_PRINTABLE_AREA_> &list = page.GetPrintableAreas().PrintableAreas;
    ASSERT_EQ(list.size(), 5u);
    // Copied into a vector so that the entries can be compared with the expected ones in one step.
    const std::vector<_FILM_PRINTABLE_AREA_> stored(list.begin(), list.end());
    const std::vector<_FILM_PRINTABLE_AREA_> expected = {{194, 235}, {208, 261}, {245, 286}, {245, 337}, {300, 337}};
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(shown(s.row(areas, 5100)), QStringLiteral("300"));
    // Size 6 lies past the end of the five entries, so its row is still filled from the defaults.
    EXPECT_EQ(shown(s.row(areas, 6100)), QStringLiteral("271")) << "the sixth still shows its default";
    EXPECT_TRUE(page.IsModified());
    EXPECT_TRUE(page.IsRestartRequired());
    // An earlier film size now reads its entry.
    ASSERT_TRUE(s.pick(areas, 1200, QStringLiteral("240")));
    EXPECT_EQ(page.GetPrintableAreas().PrintableAreas.front().Y, 240);
    EXPECT_EQ(page.GetPrintableAreas().PrintableAreas.size(), 5u);
    // Row 30000 belongs to no film size and sets a single number beside the list.
    ASSERT_TRUE(s.pick(areas, 30000, QStringLiteral("12")));
    EXPECT_EQ(page.GetPrintableAreas().OverlappedRows, 12);
}

TEST(PrintOptionPage, AnAreaTypedOutsideItsRangeIsRefusedWithTheMessage)
{
    Environment env;
    ShownOptionPage<CMyPresetPrintOptionPage> s;
    CMyPresetPrintOptionPage &page = s.page;
    // 1001 is the first value past the upper limit. The pick returns false because the grid does
    // not end the edit.
    EXPECT_FALSE(s.pick(page.AreaGrid(), 3100, QStringLiteral("1001"))) << "the edit stays open";
    ASSERT_EQ(env.boxes.calls.size(), 1u);
    EXPECT_EQ(env.boxes.calls[0].text, QStringLiteral("Value must be between 0 and 1000."));
    // Ends the open edit without taking its text, so the row goes back to 245. A refused value
    // must not fill the list with defaults either, which the next checks confirm.
    page.AreaGrid()->EndEditItem(false);
    EXPECT_EQ(shown(s.row(page.AreaGrid(), 3100)), QStringLiteral("245"));
    EXPECT_TRUE(page.GetPrintableAreas().PrintableAreas.empty());
    EXPECT_FALSE(page.IsRestartRequired());
}

// Choosing "Edit" in a format row opens an editor and is not kept as a value where a format
// exists. A restart is asked for when the list of formats differs afterwards, not because an
// editor was opened.
TEST(PrintOptionPage, EditorsCancelledOrUnchangedSetNoRestart)
{
    Environment env;
    ShownOptionPage<CMyPresetPrintOptionPage> s;
    CMyPresetPrintOptionPage &page = s.page;
    CMyPropertyGridCtrl *options = page.OptionsGrid();

    // Set up before the pick, since the pick opens the editor modally and does not return until
    // the editor closes.
    whenModal<CMyImageLayoutEditDlg>([](CMyImageLayoutEditDlg &editor) { editor.reject(); });
    ASSERT_TRUE(s.pick(options, 40000, QStringLiteral("Edit")));
    EXPECT_EQ(shown(s.row(options, 40000)), QStringLiteral("STANDARD\\1,1"));
    // The pick itself marks the page as modified even though the editor was cancelled; the restart
    // flag stays clear because the ten formats are the same.
    EXPECT_TRUE(page.IsModified());
    EXPECT_FALSE(page.IsRestartRequired());
    EXPECT_EQ(page.GetPrinterSet().StandardDisplayFormats.size(), 10u);

    // The custom editor opens although "Edit" is already shown, and is confirmed with its
    // (empty) list unchanged.
    bool opened = false;
    // The flag proves that the editor came up. The checks on the row would pass without it,
    // because "Edit" is shown before and after.
    whenModal<CMyCustomLayoutEditDlg>([&opened](CMyCustomLayoutEditDlg &editor) {
        opened = true;
        editor.OnOK();
    });
    ASSERT_TRUE(s.pick(options, 40010, QStringLiteral("Edit")));
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown(s.row(options, 40010)), QStringLiteral("Edit"));
    EXPECT_EQ(optionList(s.row(options, 40010)), QStringList({"Edit"}));
    EXPECT_FALSE(page.IsRestartRequired());

    // A format added in the standard editor: offered, the first still shown, a restart asked.
    whenModal<CMyImageLayoutEditDlg>([](CMyImageLayoutEditDlg &editor) {
        // The indexes start at 0, so 4 and 5 select 5 and 6 and give "STANDARD\5,6". Button 3 then
        // adds the format and button 1 ends the editor with it.
        editor.FirstBox()->setCurrentIndex(4);
        editor.SecondBox()->setCurrentIndex(5);
        QTest::mouseClick(editor.Button(3), Qt::LeftButton);
        QTest::mouseClick(editor.Button(1), Qt::LeftButton);
    });
    ASSERT_TRUE(s.pick(options, 40000, QStringLiteral("Edit")));
    const QStringList formats = optionList(s.row(options, 40000));
    // Ten formats, the new one and "Edit". The new format goes in after the standard ones, at
    // index 10, and "Edit" stays last.
    ASSERT_EQ(formats.size(), 12);
    EXPECT_EQ(formats[10], QStringLiteral("STANDARD\\5,6"));
    EXPECT_EQ(shown(s.row(options, 40000)), QStringLiteral("STANDARD\\1,1"));
    EXPECT_TRUE(page.IsRestartRequired());

    ASSERT_TRUE(s.pick(options, 40050, QStringLiteral("White")));
    ASSERT_TRUE(s.pick(options, 40020, QStringLiteral("No")));
    // The words shown in these rows are stored as numbers: "White" as 1 and "No" as 0.
    EXPECT_EQ(page.GetPrinterSet().WhiteBackgroundInBlankPaper, 1);
    EXPECT_EQ(page.GetPrinterSet().ShowLayoutOrder, 0);
}

TEST(PrintOptionPage, CustomFormatsAreOfferedByAliasOrPosition)
{
    Environment env;
    // The fixture takes a function that seeds the page's records, so the page starts with two
    // custom formats instead of none.
    ShownOptionPage<CMyPresetPrintOptionPage> s([](CMyPresetPrintOptionPage &page) {
        _PRINTER_CONFIG_SET_ printer;
        // The second layout has no alias and is therefore named by its position, counted from 0:
        // "CUSTOM\1".
        for (const char *alias : {"Spine", ""}) {
            auto layout = std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>();
            layout->Alias = QString::fromLatin1(alias);
            // Moved, because the list owns its layouts through unique_ptr.
            printer.CustomDisplayFormats.push_back(std::move(layout));
        }
        page.SeedRecords(_FILM_PRINTABLE_AREA_SET_(), printer);
    });
    CMyPropertyGridCtrl *options = s.page.OptionsGrid();
    EXPECT_EQ(shown(s.row(options, 40010)), QStringLiteral("CUSTOM\\Spine"));
    EXPECT_EQ(optionList(s.row(options, 40010)), QStringList({"CUSTOM\\Spine", "CUSTOM\\1", "Edit"}));
    // Cancelled: the first custom format is shown again.
    whenModal<CMyCustomLayoutEditDlg>([](CMyCustomLayoutEditDlg &editor) { editor.reject(); });
    // The pick puts "Edit" in the row for a moment; after the cancel it shows the first custom
    // format again, where the empty list of the test above left "Edit" standing.
    ASSERT_TRUE(s.pick(options, 40010, QStringLiteral("Edit")));
    EXPECT_EQ(shown(s.row(options, 40010)), QStringLiteral("CUSTOM\\Spine"));
    EXPECT_FALSE(s.page.IsRestartRequired());
}

namespace {

using MiscPage = CMyPresetMiscellaneousOptionPage;

// The host name is made from the alias in lower case, so a test can tell from the host row which
// server is shown. The user name is left at its default, which the discard test relies on.
_EMAIL_SERVER_INFO_ server(const QString &alias, int port, const QString &password = QString())
{
    _EMAIL_SERVER_INFO_ s;
    s.Alias = alias;
    s.HostName = alias.toLower() + QStringLiteral(".example.org");
    s.Port = port;
    s.Password = password;
    return s;
}

// Has the form of the fixture's seeding function, so tests pass it by name. The ports differ, so
// the port row identifies the server. No selection is set, and the first server is the one shown.
void seedThreeServers(MiscPage &page)
{
    _EMAIL_CONFIG_ email;
    email.Servers = {server(QStringLiteral("Clinic"), 25), server(QStringLiteral("Lab"), 465),
                     server(QStringLiteral("Home"), 2525)};
    page.SeedRecords(_MISC_OPTIONS_(), email);
}

} // namespace

TEST(MiscOptionPage, DefaultsAndTheDurationLimits)
{
    Environment env;
    ShownOptionPage<MiscPage> s;
    MiscPage &page = s.page;
    CMyPropertyGridCtrl *grid = page.OptionsGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->objectName(), QStringLiteral("id1118"));
    EXPECT_EQ(rootNames(grid), QStringList({"Message Box", "User Account Options"}));
    EXPECT_EQ(shown(s.row(grid, 1000)), QStringLiteral("No"));
    EXPECT_EQ(s.row(grid, 1100)->GetName(), QStringLiteral("Duration (1 ~ 15 sec.)"));
    EXPECT_EQ(shown(s.row(grid, 1100)), QStringLiteral("5"));
    // The duration has a meaning only with automatic closing, so its row is disabled while row
    // 1000 says "No".
    EXPECT_FALSE(s.row(grid, 1100)->IsEnabled());
    EXPECT_EQ(shown(s.row(grid, 2000)), QStringLiteral("No"));
    EXPECT_EQ(shown(s.row(grid, 2100)), QStringLiteral("Never"));
    EXPECT_EQ(s.row(grid, 2100)->GetOptionCount(), 16);
    EXPECT_EQ(page.findChild<KColorGroupBox *>(QStringLiteral("id1210"))->Title().trimmed(),
              QStringLiteral("SMTP Server"));
    EXPECT_EQ(page.TestButton()->text(), QStringLiteral("Test"));
    EXPECT_EQ(page.SaveButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(page.ServerList()->count(), 0);
    EXPECT_EQ(page.ServerGrid()->GetPropertyCount(), 0);
    EXPECT_FALSE(page.GetEditedServer());

    ASSERT_TRUE(s.pick(grid, 1000, QStringLiteral("Yes")));
    EXPECT_TRUE(s.row(grid, 1100)->IsEnabled());
    // The result is not checked, since 20 is past the limit of 15 and the row just returns to 5.
    // Unlike the print areas, this range is enforced without a message.
    s.pick(grid, 1100, QStringLiteral("20"));
    EXPECT_EQ(shown(s.row(grid, 1100)), QStringLiteral("5")) << "put back without a word";
    EXPECT_TRUE(env.boxes.calls.empty());
    // 15 is the upper limit itself and has to be accepted.
    ASSERT_TRUE(s.pick(grid, 1100, QStringLiteral("15")));
    ASSERT_TRUE(s.pick(grid, 2100, QStringLiteral("2 Hours")));
    ASSERT_TRUE(s.pick(grid, 2000, QStringLiteral("Yes")));
    EXPECT_EQ(page.GetOptions().AutoClose, 1);
    EXPECT_EQ(page.GetOptions().Duration, 15);
    // What is stored is the position of the choice in the list and not a time: "2 Hours" is index
    // 12.
    EXPECT_EQ(page.GetOptions().SignOutIndex, 12);
    EXPECT_EQ(page.GetOptions().ShowUserList, 1);
    ASSERT_TRUE(s.pick(grid, 1000, QStringLiteral("No")));
    EXPECT_FALSE(s.row(grid, 1100)->IsEnabled());
    EXPECT_TRUE(page.IsModified());
    EXPECT_FALSE(page.IsRestartRequired());
    // "Test" does nothing.
    QTest::mouseClick(page.TestButton(), Qt::LeftButton);
    // Compares the whole record with a default one, so any trace left by the button would show.
    EXPECT_EQ(page.GetEmailConfig(), _EMAIL_CONFIG_());
}

TEST(MiscOptionPage, AddedServersStartFromNoneOrCopyAndTheThirtyFirstIsRefused)
{
    Environment env;
    ShownOptionPage<MiscPage> s;
    MiscPage &page = s.page;
    // Prepared before the click, because the add dialog holds up the click until it is answered.
    editortest::answerAddDialog(QStringLiteral("Clinic"));
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    ASSERT_EQ(page.GetEmailConfig().Servers.size(), 1u);
    // A default record with just the alias set is what "None" has to produce; comparing whole
    // records covers the other fields as well.
    _EMAIL_SERVER_INFO_ fresh;
    fresh.Alias = QStringLiteral("Clinic");
    EXPECT_EQ(page.GetEmailConfig().Servers.front(), fresh) << "port 587, host, user and password empty";
    EXPECT_EQ(page.GetEmailConfig().Servers.front().Port, 587);
    EXPECT_EQ(page.ServerList()->currentText(), QStringLiteral("Clinic"));
    EXPECT_EQ(shown(s.row(page.ServerGrid(), 1200)), QStringLiteral("587"));
    EXPECT_EQ(page.ServerGrid()->GetProperty(0)->GetName(), QStringLiteral("SMPT Server"));
    // The new server is already in the list, yet Save is shown in red as it is after an edit.
    EXPECT_EQ(page.SaveTextColor(), QColor(255, 0, 0));
    EXPECT_FALSE(page.IsModified()) << "adding sets no flag";

    // A copy takes every field but the alias.
    ASSERT_TRUE(s.pick(page.ServerGrid(), 1100, QStringLiteral("smtp.clinic.org")));
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    QStringList offered;
    // Answers with the new alias and the server to copy from, and reports through the last
    // argument which sources were offered: "None" first, then the existing servers.
    editortest::answerAddDialog(QStringLiteral("Backup"), QStringLiteral("Clinic"), &offered);
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    EXPECT_EQ(offered, QStringList({"None", "Clinic"}));
    ASSERT_EQ(page.GetEmailConfig().Servers.size(), 2u);
    EXPECT_EQ(page.GetEmailConfig().Servers.back().Alias, QStringLiteral("Backup"));
    EXPECT_EQ(page.GetEmailConfig().Servers.back().HostName, QStringLiteral("smtp.clinic.org"));
}

TEST(MiscOptionPage, TheThirtyFirstServerIsRefused)
{
    Environment env;
    // Thirty servers are seeded directly, which brings the list to its limit without thirty
    // dialogs. The selected index 29 is the last of them, "S29".
    ShownOptionPage<MiscPage> s([](MiscPage &page) {
        _EMAIL_CONFIG_ email;
        for (int i = 0; i < 30; ++i)
            email.Servers.push_back(server(QStringLiteral("S%1").arg(i), 587, QString(1000, QLatin1Char('p'))));
        email.SelectedServer = 29;
        page.SeedRecords(_MISC_OPTIONS_(), email);
    });
    MiscPage &page = s.page;
    EXPECT_EQ(page.ServerList()->count(), 30);
    EXPECT_EQ(page.ServerList()->currentText(), QStringLiteral("S29"));
    // The long password has to reach the working copy at its full length.
    EXPECT_EQ(page.GetEditedServer()->Password.size(), 1000);
    // No answer is prepared for an add dialog: the refusal has to come before one opens, with a
    // message box instead.
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    ASSERT_EQ(env.boxes.calls.size(), 1u);
    EXPECT_EQ(env.boxes.calls[0].text, QStringLiteral("Cannot add anymore."));
    // The mask leaves just the icon bits, so the check does not depend on which buttons the box
    // has.
    EXPECT_EQ(env.boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
    EXPECT_EQ(page.GetEmailConfig().Servers.size(), 30u);
}

// Row edits go to a working copy, which GetEditedServer returns. Save writes that copy into the
// server list, and choosing another server replaces it, so unsaved edits are lost without a
// question.
TEST(MiscOptionPage, EditsTurnSaveRedSaveStoresThemAnotherServerDiscardsThem)
{
    Environment env;
    ShownOptionPage<MiscPage> s(seedThreeServers);
    MiscPage &page = s.page;
    CMyPropertyGridCtrl *details = page.ServerGrid();
    EXPECT_EQ(page.ServerList()->currentText(), QStringLiteral("Clinic"));
    EXPECT_EQ(shown(s.row(details, 1100)), QStringLiteral("clinic.example.org"));
    EXPECT_FALSE(s.row(details, 1000)->IsAllowEdit()) << "the alias is not edited here";

    // The port is now 2465 in the working copy and still 25 in the list; red text on Save marks
    // that difference.
    ASSERT_TRUE(s.pick(details, 1200, QStringLiteral("2465")));
    EXPECT_EQ(page.SaveTextColor(), QColor(255, 0, 0));
    EXPECT_EQ(page.GetEmailConfig().Servers.front().Port, 25) << "not in the list before Save";
    EXPECT_TRUE(page.IsModified());
    // Save copies the port into the list, and the text turns black.
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(page.SaveTextColor(), QColor(0, 0, 0));
    EXPECT_EQ(page.GetEmailConfig().Servers.front().Port, 2465);

    // An edit, then another server picked before Save: the edit is gone.
    ASSERT_TRUE(s.pick(details, 1300, QStringLiteral("reader")));
    page.ServerList()->setFocus();
    // A real key press, so the change of server reaches the page the way a user's does.
    QTest::keyClick(page.ServerList(), Qt::Key_Down);
    EXPECT_EQ(page.ServerList()->currentText(), QStringLiteral("Lab"));
    EXPECT_EQ(page.GetEmailConfig().SelectedServer, 1);
    EXPECT_EQ(shown(s.row(details, 1200)), QStringLiteral("465"));
    // The index is set from code, and Qt emits the combo box's activated signal for user actions
    // only, so the handler is called directly.
    page.ServerList()->setCurrentIndex(0);
    page.OnServerSelChange();
    // Back on "Clinic", the user name is empty again in the row and in the list: the typed text
    // was dropped with the old working copy.
    EXPECT_EQ(shown(s.row(details, 1300)), QString());
    EXPECT_EQ(page.GetEmailConfig().Servers.front().UserID, QString());

    // The password is drawn as one star per character.
    ASSERT_TRUE(s.pick(details, 1400, QStringLiteral("abc")));
    platform::RecordingGraphics rec;
    // Drawn into a recorder instead of onto a screen; the returned text is what was drawn. The
    // stars exist just in the drawing, as the stored value on the next line is still the typed
    // one.
    EXPECT_EQ(s.row(details, 1400)->OnDrawValue(rec, QRect(0, 0, 200, 22)), QStringLiteral("***"));
    EXPECT_EQ(page.GetEditedServer()->Password, QStringLiteral("abc"));
    // A port outside 0..65535 is no port.
    s.pick(details, 1200, QStringLiteral("99999"));
    EXPECT_EQ(page.GetEditedServer()->Port, 2465);
}

TEST(MiscOptionPage, DeletingShowsTheFirstRemainingServerThenNone)
{
    Environment env;
    ShownOptionPage<MiscPage> s(seedThreeServers);
    MiscPage &page = s.page;
    // Selects the middle server, so that the check can tell a jump to the first entry from a move
    // to a neighbour.
    page.ServerList()->setCurrentIndex(1);
    page.OnServerSelChange();
    QTest::mouseClick(page.DeleteButton(), Qt::LeftButton);
    QStringList aliases;
    for (const _EMAIL_SERVER_INFO_ &each : page.GetEmailConfig().Servers)
        aliases << each.Alias;
    EXPECT_EQ(aliases, QStringList({"Clinic", "Home"}));
    EXPECT_EQ(page.ServerList()->count(), 2);
    EXPECT_EQ(page.ServerList()->currentText(), QStringLiteral("Clinic"));
    ASSERT_TRUE(page.GetEditedServer());
    EXPECT_EQ(page.GetEditedServer()->Alias, QStringLiteral("Clinic"));
    EXPECT_EQ(shown(s.row(page.ServerGrid(), 1000)), QStringLiteral("Clinic"));
    EXPECT_EQ(page.GetEmailConfig().SelectedServer, 0);
    // Save is red after a deletion too, although the list has already changed.
    EXPECT_EQ(page.SaveTextColor(), QColor(255, 0, 0));
    EXPECT_FALSE(page.IsModified()) << "deleting sets no flag";
    keepScreenshot(&page, "64-misc-options.png");

    // Two more clicks remove "Clinic" and "Home" and empty the list. The working copy and the rows
    // of the details grid have to go with them.
    QTest::mouseClick(page.DeleteButton(), Qt::LeftButton);
    QTest::mouseClick(page.DeleteButton(), Qt::LeftButton);
    EXPECT_TRUE(page.GetEmailConfig().Servers.empty());
    EXPECT_FALSE(page.GetEditedServer());
    EXPECT_EQ(page.ServerGrid()->GetPropertyCount(), 0);
    QTest::mouseClick(page.DeleteButton(), Qt::LeftButton); // nothing left to delete
    // With no server there is no working copy to store, and Save still returns to black.
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(page.SaveTextColor(), QColor(0, 0, 0));
}

TEST(MiscOptionPage, ASignOutIndexOutsideTheChoicesShowsNothingUntilAPick)
{
    Environment env;
    ShownOptionPage<MiscPage> s([](MiscPage &page) {
        _MISC_OPTIONS_ options;
        // The list has 16 choices, so valid indexes are 0 to 15 and 40 matches none.
        options.SignOutIndex = 40;
        page.SeedRecords(options, _EMAIL_CONFIG_());
    });
    EXPECT_EQ(shown(s.row(s.page.OptionsGrid(), 2100)), QString());
    // The stored index is neither clamped nor reset by being shown; it changes when the user picks
    // a choice.
    EXPECT_EQ(s.page.GetOptions().SignOutIndex, 40);
    ASSERT_TRUE(s.pick(s.page.OptionsGrid(), 2100, QStringLiteral("1 Hour")));
    // "1 Hour" is index 11, one before the "2 Hours" of the defaults test.
    EXPECT_EQ(s.page.GetOptions().SignOutIndex, 11);
}
