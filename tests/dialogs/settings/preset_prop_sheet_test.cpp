// The "Presets" sheet, shown offscreen: its one tab, its buttons, the held pages, Reset, the
// close box and Escape, the language stored on OK, and the printer repair on opening.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QPushButton>
#include <QTest>
#include <QTimer>
// Local
#include "app/ini.h"
#include "app/my_config_manager.h"
#include "app/user_param.h"
#include "dialogs/settings/my_preset_about_page.h"
#include "dialogs/settings/my_preset_prop_sheet.h"
#include "dialogs/settings/my_preset_tab_ctrl.h"
#include "settings_test_support.h"
#include "ui/window_codes.h"

using namespace settings_test;

namespace {

// Returns a reference into the manager's own record, not a copy, so a test can set a value here
// before it opens a sheet and read back what OK stored. The manager is shared between tests, so
// each one sets the fields it depends on.
_USER_CONFIG_DATA_ &config()
{
    return theConfigManager().GetUserParam()->Config;
}

// A sheet shown as the user sees it, with a language folder of English and Korean.
struct ShownSheet {
    // Writes the two language files and sets the folder before the sheet is constructed, so that
    // the page finds English and Korean whenever it reads the folder.
    explicit ShownSheet(Environment &env)
    {
        const QString folder = env.base.path() + QStringLiteral("/MultiLanguage");
        writeFile(folder + QStringLiteral("/multilanguage_english.ini"), "[1]\n");
        writeFile(folder + QStringLiteral("/MultiLanguage_Korean.ini"), "[1]\n");
        CMyPresetAboutPage::SetLanguageFolder(folder);
        sheet = std::make_unique<CMyPresetPropSheet>();
        sheet->show();
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns from its function
        // and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }
    CMyPresetAboutPage &about() const { return *sheet->GetAboutPage(); }
    // Looked up by name on each call, so no row pointer is kept across edits.
    CMyPropertyGridProperty *languageRow() const { return findRow(about().LanguageGrid(), QStringLiteral("Language")); }
    // False when the row is not found or the grid will not take the text. A true result means that
    // the page has the edit, not that the configuration has it.
    bool pick(const QString &language) const { return editRow(about().LanguageGrid(), languageRow(), language); }
    // Held by pointer so that it can be built in the constructor's body, after the folder is set.
    // The tests declare the Environment first, so the sheet is destroyed before the environment is
    // undone.
    std::unique_ptr<CMyPresetPropSheet> sheet;
};

// Swaps page factories into the table for one test.
struct PageRowsSwap {
    // Copies the whole table, then replaces the factory of each listed row. It has to exist before
    // the sheet is built, and the vector has to outlive the sheet because the factories hold a
    // reference to it.
    PageRowsSwap(std::initializer_list<int> rows, std::vector<TestPage *> &made)
    {
        kept = PresetPageTable();
        for (int row : rows)
            PresetPageTable()[row].create = [&made](PresetPageHost *) {
                // The vector just records the page, in the order the factories run, and frees
                // nothing. The same pointer goes back to the caller of the factory.
                made.push_back(new TestPage);
                return made.back();
            };
    }
    // Puts back the whole table, also when a failed ASSERT leaves the test early, so the next test
    // gets the real factories.
    ~PageRowsSwap() { PresetPageTable() = kept; }
    std::array<PresetPageRow, kPresetPageCount> kept;
};

} // namespace

TEST(PresetsSheet, ShowsOneAboutTabWithOkCancelAndResetAtTheLeft)
{
    Environment env;
    ShownSheet s(env);
    CMyPresetPropSheet &sheet = *s.sheet;
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Presets"));
    ASSERT_EQ(sheet.GetTabControl()->count(), 1);
    EXPECT_EQ(sheet.GetTabControl()->tabText(0), QStringLiteral("About"));
    keepScreenshot(&sheet, "60-presets-sheet-offscreen.png");
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_TRUE(sheet.GetAboutPage()->HasWindow());

    QPushButton *ok = sheet.OkButton(), *cancel = sheet.CancelButton(), *reset = sheet.ResetButton();
    // Fatal, because the pointers are dereferenced below.
    ASSERT_TRUE(ok && cancel && reset);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(reset->text(), QStringLiteral("Reset"));
    EXPECT_EQ(reset->objectName(), QStringLiteral("id1010"));
    // Reset takes its row and size from Cancel and has a fixed left edge: a Cancel of 75 by 23 at
    // y 400 would put Reset at 5, 400 with the same 75 by 23.
    EXPECT_EQ(reset->geometry(), QRect(5, cancel->y(), cancel->width(), cancel->height()));
    EXPECT_EQ(reset->font(), cancel->font());
    EXPECT_GT(cancel->x(), ok->x());
    // No Apply, no Help: these three are the sheet's only buttons.
    EXPECT_EQ(sheet.findChildren<QPushButton *>().size(), 3);
    // Starts after row 0 and passes over rows that hold no page, so the check does not require a
    // page in each row.
    for (int row = 1; row < kPresetPageCount; ++row)
        if (sheet.GetPage(row)) {
            EXPECT_FALSE(sheet.GetPage(row)->HasWindow()) << "row " << row << " is held, never shown";
        }
}

TEST(PresetsSheet, CaptionsGoThroughTheLanguageTable)
{
    Environment env;
    // The table is loaded before the sheet is built, because the captions are expected to be
    // translated at the first look.
    loadTestLanguage(env.base.path() + QStringLiteral("/tables"),
                     {{QStringLiteral("About"), QStringLiteral("Info")},
                      {QStringLiteral("Presets"), QStringLiteral("Voreinstellungen")},
                      {QStringLiteral("Reset"), QStringLiteral("Zurücksetzen")}});
    ShownSheet s(env);
    EXPECT_EQ(s.sheet->GetTabControl()->tabText(0), QStringLiteral("Info"));
    EXPECT_EQ(s.sheet->windowTitle(), QStringLiteral("Voreinstellungen"));
    EXPECT_EQ(s.sheet->ResetButton()->text(), QStringLiteral("Zurücksetzen"));
}

TEST(PresetsSheet, HeldPagesAreTitledWithoutAWindowAndCountInTheChecks)
{
    Environment env;
    std::vector<TestPage *> made;
    // Rows 1 and 4 are made in row order, so made[0] is row 1 and made[1] is row 4. Being declared
    // before the sheet, the swap also outlasts it.
    const PageRowsSwap swap({1, 4}, made);
    ShownSheet s(env);
    CMyPresetPropSheet &sheet = *s.sheet;
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(sheet.GetPage(1), made[0]);
    EXPECT_EQ(sheet.GetPage(4), made[1]);
    EXPECT_EQ(made[0]->GetPageTitle(), QStringLiteral("DICOM Configuration"));
    EXPECT_EQ(made[1]->GetPageTitle(), QStringLiteral("Style"));
    EXPECT_FALSE(made[0]->HasWindow());
    EXPECT_FALSE(made[1]->isVisible());
    EXPECT_EQ(sheet.GetTabControl()->count(), 1);
    EXPECT_FALSE(sheet.IsAnyPageChanged());
    EXPECT_FALSE(sheet.IsAnyPageRestartNeeded());
    // The two flags are raised on different pages: a change on row 4 must not count as a restart,
    // and the restart on row 1 must be seen although the changed page needs none.
    made[1]->SetModified();
    EXPECT_TRUE(sheet.IsAnyPageChanged());
    EXPECT_FALSE(sheet.IsAnyPageRestartNeeded());
    made[0]->SetRestartRequired();
    EXPECT_TRUE(sheet.IsAnyPageRestartNeeded());
    // Reset leaves a page without a window alone.
    env.boxes.answers = {platform::IDYES};
    QTest::mouseClick(sheet.ResetButton(), Qt::LeftButton);
    EXPECT_TRUE(made[0]->isEnabled());
    EXPECT_FALSE(sheet.GetAboutPage()->isEnabled());
}

TEST(PresetsSheet, ResetAsksThenDisablesThePageAndTabsAndWaitsForOk)
{
    Environment env;
    ShownSheet s(env);
    CMyPresetPropSheet &sheet = *s.sheet;
    // Answers are laid out before the click, since the question is asked while the click is being
    // handled.
    env.boxes.answers = {platform::IDNO};
    QTest::mouseClick(sheet.ResetButton(), Qt::LeftButton);
    ASSERT_EQ(env.boxes.calls.size(), 1u);
    EXPECT_EQ(env.boxes.calls[0].text,
              QStringLiteral("Please be noted that all configurations will be deleted.\r\nAre you sure?"));
    EXPECT_EQ(env.boxes.calls[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    EXPECT_FALSE(sheet.IsResetRequested());
    EXPECT_TRUE(sheet.GetAboutPage()->isEnabled());
    EXPECT_TRUE(sheet.GetTabControl()->isEnabled());

    // One answer for each of the next two clicks: Yes for the first, No for the second.
    env.boxes.answers = {platform::IDYES, platform::IDNO};
    QTest::mouseClick(sheet.ResetButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.IsResetRequested());
    EXPECT_FALSE(sheet.GetAboutPage()->isEnabled());
    // In Qt a disabled widget disables its children too, so the grid takes no input while the
    // reset is pending.
    EXPECT_FALSE(sheet.GetAboutPage()->LanguageGrid()->isEnabled());
    EXPECT_FALSE(sheet.GetTabControl()->isEnabled());
    // The buttons stay usable, because the request still has to be confirmed with OK or dropped
    // with Cancel.
    EXPECT_TRUE(sheet.OkButton()->isEnabled() && sheet.CancelButton()->isEnabled() && sheet.ResetButton()->isEnabled());
    QTest::mouseClick(sheet.ResetButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.IsResetRequested()) << "a later No keeps the request";
    // A request and its confirmation are separate states: Yes to the question sets the first, and
    // the second stays false until the sheet is closed with OK.
    EXPECT_FALSE(sheet.IsConfirmed());
    QTest::mouseClick(sheet.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(sheet.IsConfirmed()) << "Cancel: the caller resets nothing";
}

TEST(PresetsSheet, CloseBoxAsksToSaveOnlyWhenAPageChangedAndEscapeIsCancel)
{
    Environment env;
    config().Language = QStringLiteral("English");
    {
        // Nothing changed: as Cancel, no question.
        ShownSheet s(env);
        // Sends the system command straight to its handler; the cases below go through the
        // widget's close instead.
        s.sheet->OnSysCommand(SC_CLOSE);
        EXPECT_FALSE(s.sheet->isVisible());
        EXPECT_FALSE(s.sheet->IsConfirmed());
        EXPECT_TRUE(env.boxes.calls.empty());
    }
    const struct {
        const char *name;
        int answer;
        bool stored;
    } cases[] = {{"Yes stores as OK does", platform::IDYES, true}, {"No discards", platform::IDNO, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the Yes case leaves Korean in the configuration.
        config().Language = QStringLiteral("English");
        env.boxes.calls.clear();
        env.boxes.answers = {c.answer};
        ShownSheet s(env);
        // The pick changes the page but not yet the configuration, which is why No can leave
        // English in place.
        ASSERT_TRUE(s.pick(QStringLiteral("Korean")));
        // The caption's close button closes the window as the window manager's close does.
        s.sheet->close();
        EXPECT_FALSE(s.sheet->isVisible());
        ASSERT_EQ(env.boxes.calls.size(), 1u);
        EXPECT_EQ(env.boxes.calls[0].text, QStringLiteral("Do you want to save changes?"));
        EXPECT_EQ(s.sheet->IsConfirmed(), c.stored);
        EXPECT_EQ(config().Language, c.stored ? QStringLiteral("Korean") : QStringLiteral("English"));
    }
    {
        config().Language = QStringLiteral("English");
        env.boxes.calls.clear();
        ShownSheet s(env);
        ASSERT_TRUE(s.pick(QStringLiteral("Korean")));
        QTest::keyClick(s.sheet.get(), Qt::Key_Escape);
        EXPECT_FALSE(s.sheet->isVisible());
        EXPECT_TRUE(env.boxes.calls.empty()) << "Escape asks nothing";
        EXPECT_FALSE(s.sheet->IsConfirmed());
        EXPECT_EQ(config().Language, QStringLiteral("English"));
    }
}

TEST(PresetsSheet, TheLanguagePickedIsStoredOnOkAndAsksARestartOnlyWhenItDiffers)
{
    Environment env;
    // The first case ends on the language it began with. The page still counts as changed, but no
    // restart is needed, because the final language is what is compared and not the number of
    // edits.
    const struct {
        const char *name;
        QStringList picks;
        bool restart;
    } cases[] = {
        {"Korean then English", {QStringLiteral("Korean"), QStringLiteral("English")}, false},
        {"Korean", {QStringLiteral("Korean")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        config().Language = QStringLiteral("English");
        ShownSheet s(env);
        EXPECT_EQ(s.languageRow()->GetValue().toString(), QStringLiteral("English"));
        for (const QString &pick : c.picks)
            ASSERT_TRUE(s.pick(pick));
        EXPECT_TRUE(s.sheet->IsAnyPageChanged());
        QTest::mouseClick(s.sheet->OkButton(), Qt::LeftButton);
        EXPECT_TRUE(s.sheet->IsConfirmed());
        // Read after OK, once the picked language has been stored.
        EXPECT_EQ(s.sheet->IsAnyPageRestartNeeded(), c.restart);
        EXPECT_EQ(config().Language, c.picks.last());
    }
    // Whatever the restart answer, the exit save writes the language.
    ASSERT_TRUE(theConfigManager().Save());
    EXPECT_EQ(CIni(theConfigManager().LanguageInfoPath())
                  .ReadString(QStringLiteral("Language"), QStringLiteral("Language"), QString()),
              QStringLiteral("Korean"));
}

TEST(PresetsSheet, RunsModallyAndEndsWithOk)
{
    Environment env;
    CMyPresetPropSheet sheet;
    // Queued before DoModal, which blocks until the sheet ends. The click runs inside the modal
    // event loop; without it the call would not return.
    QTimer::singleShot(0, &sheet, [&] { QTest::mouseClick(sheet.OkButton(), Qt::LeftButton); });
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_TRUE(sheet.IsConfirmed());
}

TEST(PresetsSheet, PrintersNamingNoKnownFormatGetTheFirstStandardOne)
{
    Environment env;
    // A null format stands for a text of 10000 characters. The first case shows that letter case
    // is ignored in the match and that the text is kept as written, not respelled. The last shows
    // that a printer is left unchanged when the standard list is empty.
    const struct {
        const char *name;
        const char *format;
        bool emptyStandardList;
        const char *expected;
    } cases[] = {
        {"a standard format in other case", "standard\\2,1", false, "standard\\2,1"},
        {"a custom format that exists", "CUSTOM\\Mine", false, "CUSTOM\\Mine"},
        {"a custom format gone", "CUSTOM\\gone", false, "STANDARD\\1,1"},
        {"a very long text", nullptr, false, "STANDARD\\1,1"},
        {"no standard format to fall back to", "CUSTOM\\gone", true, "CUSTOM\\gone"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so clearing the standard list in the last one does not reach the
        // others.
        _USER_PARAM_ param;
        auto mine = std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>();
        mine->Alias = QStringLiteral("Mine");
        param.Config.PrinterConfigSet.CustomDisplayFormats.push_back(std::move(mine));
        if (c.emptyStandardList)
            param.Config.PrinterConfigSet.StandardDisplayFormats.clear();
        _PRINTER_CONFIG_ printer;
        printer.DisplayFormat = c.format ? QString::fromLatin1(c.format) : QString(10000, u'x');
        // The same printer twice, so that a repair that stops after the first entry fails.
        param.Config.PrintScpList = {printer, printer};
        CMyPresetPropSheet::RepairPrintDisplayFormats(param);
        for (const _PRINTER_CONFIG_ &repaired : param.Config.PrintScpList)
            EXPECT_EQ(repaired.DisplayFormat, QString::fromLatin1(c.expected));
    }
    // On opening, also when then cancelled.
    _PRINTER_CONFIG_ gone;
    gone.DisplayFormat = QStringLiteral("CUSTOM\\gone");
    // Has to be set before the sheet is built, because the repair happens on opening.
    config().PrintScpList = {gone};
    {
        // The inner scope destroys the sheet before the result is read, and Cancel shows that the
        // repair does not wait for OK.
        ShownSheet s(env);
        QTest::mouseClick(s.sheet->CancelButton(), Qt::LeftButton);
    }
    EXPECT_EQ(config().PrintScpList.front().DisplayFormat, QStringLiteral("STANDARD\\1,1"));
}
