// The About page on its own: version rows, the language list from the folder, and the restart
// flag that follows the pick.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QTest>
// Local
#include "app/my_config_manager.h"
#include "app/user_param.h"
#include "dialogs/settings/my_preset_about_page.h"
#include "settings_test_support.h"

using namespace settings_test;

namespace {

// Shows the About page inside a small parent window, against a language folder that the test
// fills, and reads its grids the way a user sees them. The constructor puts the configured
// language into the shared user settings and into the page, and sets the language folder on the
// page class, so both outlast one fixture and are set again by the next. The tests then cover the
// read-only version rows, which files become languages, and how a pick sets the modified and
// restart flags. An Environment has to exist first, since it supplies the base folder.
struct ShownPage {
    explicit ShownPage(const QString &folder, const QString &configured = QStringLiteral("English"))
    {
        theConfigManager().GetUserParam()->Config.Language = configured;
        CMyPresetAboutPage::SetLanguageFolder(folder);
        page.SetLanguage(configured);
        parent.resize(400, 400);
        parent.show();
        page.resize(400, 400);
        page.show();
        // The wait is on the parent because it is the top-level window; the page is only a child
        // inside it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    CMyPropertyGridProperty *language() const { return findRow(page.LanguageGrid(), QStringLiteral("Language")); }
    QStringList options() const
    {
        QStringList names;
        // A missing Language row gives an empty list here instead of a null dereference, so a test
        // that expects no options must check the row separately.
        for (int i = 0; language() && i < language()->GetOptionCount(); ++i)
            names << language()->GetOption(i);
        return names;
    }
    // Declared before the page, which takes its address. Members are destroyed in reverse order,
    // so the page leaves its parent first and the parent does not try to delete a member object.
    QWidget parent;
    CMyPresetAboutPage page {&parent};
};

QString fixtureFolder(Environment &env)
{
    const QString folder = env.base.path() + QStringLiteral("/languages");
    for (const char *name : {"multilanguage_english.ini", "MultiLanguage_Korean.ini", "x.ini", "readme.txt"})
        writeFile(folder + u'/' + QLatin1String(name), "[1]\nID=1\nTEXT=a\nTRANS=b\n");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    writeFile(folder + QStringLiteral("/sub/MultiLanguage_French.ini"), "[1]\n");
    return folder;
}

} // namespace

TEST(AboutPage, ShowsTheReleaseDateAndTheVersionWithoutItsBuildNumberReadOnly)
{
    Environment env;
    ShownPage s(env.base.path());
    CMyPropertyGridCtrl *grid = s.page.VersionGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("id1074"));
    EXPECT_EQ(s.page.LanguageGrid()->objectName(), QStringLiteral("id1075"));
    CMyPropertyGridProperty *group = findRow(grid, QStringLiteral("Version Information"));
    ASSERT_NE(group, nullptr);
    CMyPropertyGridProperty *date = findRow(grid, QStringLiteral("Release Date"));
    CMyPropertyGridProperty *version = findRow(grid, QStringLiteral("Version"));
    ASSERT_TRUE(date && version);
    EXPECT_EQ(date->GetValue().toString(), QStringLiteral("2021-07-01"));
    EXPECT_EQ(version->GetValue().toString(), QStringLiteral("3.3.10"));
    for (CMyPropertyGridProperty *row : {date, version}) {
        EXPECT_FALSE(row->IsAllowEdit());
        // The grid may refuse to open an editor at all, which is fine for a read-only row. If it
        // does open one, the editor must ignore typing.
        if (grid->EditItem(row)) {
            ASSERT_NE(row->GetInPlaceEdit(), nullptr);
            EXPECT_TRUE(row->GetInPlaceEdit()->isReadOnly());
            QTest::keyClicks(row->GetInPlaceEdit(), QStringLiteral("9"));
            // The edit is ended before the value is read, so a text taken over at that moment
            // would show as well.
            grid->EndEditItem();
        }
        // The expected values end in 1 and 0, so a final 9 could only come from the key typed
        // above.
        EXPECT_NE(row->GetValue().toString().right(1), QStringLiteral("9"));
    }
}

TEST(AboutPage, OffersTheLanguagesOfTheFolderOnceEach)
{
    Environment env;
    ShownPage s(fixtureFolder(env));
    QStringList options = s.options();
    // Sorted because the order in which the folder lists its files is not part of what is tested.
    options.sort();
    EXPECT_EQ(options, QStringList({"English", "Korean"}));
    EXPECT_EQ(s.language()->GetData(), 1000u);
    EXPECT_FALSE(s.language()->IsAllowEdit()) << "picked from the list only";
    EXPECT_EQ(s.language()->GetValue().toString(), QStringLiteral("English"));
}

TEST(AboutPage, BadLanguageFoldersGiveAListWithoutCrash)
{
    Environment env;
    const QString many = env.base.path() + QStringLiteral("/many");
    // The names run from Lang000 to Lang499. On a file system that ignores case the extra
    // lower-case file replaces the first one, elsewhere it is the 501st file; both ways 500 names
    // are expected.
    for (int i = 0; i < 500; ++i)
        writeFile(many + QStringLiteral("/MultiLanguage_Lang%1.ini").arg(i, 3, 10, QLatin1Char('0')), "");
    // A second file of a name already offered adds nothing.
    writeFile(many + QStringLiteral("/multilanguage_lang000.INI"), "");
    // This folder is created, while "/nowhere" below never is, so an empty folder and a missing
    // one are told apart.
    const QString empty = env.base.path() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    const struct {
        const char *name;
        QString folder;
        int options;
    } cases[] = {
        {"missing folder", env.base.path() + QStringLiteral("/nowhere"), 0},
        {"empty folder", empty, 0},
        {"500 files", many, 500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A configured language without a file is shown, not offered.
        ShownPage s(c.folder, QStringLiteral("Klingon"));
        // Without this check the two cases with 0 options would pass even if the row were missing,
        // as options() is empty then too.
        ASSERT_NE(s.language(), nullptr);
        EXPECT_EQ(s.options().size(), c.options);
        EXPECT_FALSE(s.options().contains(QStringLiteral("Klingon")));
        EXPECT_EQ(s.language()->GetValue().toString(), QStringLiteral("Klingon"));
    }
}

TEST(AboutPage, RestartIsAskedWhileThePickDiffersIgnoringCase)
{
    Environment env;
    ShownPage s(fixtureFolder(env));
    CMyPropertyGridProperty *row = s.language();
    // The grid's change notice as a pick delivers it.
    const auto deliver = [&](const QString &value) {
        // Sets the value and sends the notice by hand, which allows a spelling the list does not
        // offer, such as "english".
        row->SetValue(value);
        s.page.LanguageGrid()->OnPropertyChanged(row);
    };
    deliver(QStringLiteral("english"));
    // The two flags are separate: a change of case modifies the page and is returned as spelled,
    // yet it is still the configured language and needs no restart.
    EXPECT_TRUE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsRestartRequired());
    EXPECT_EQ(s.page.GetLanguage(), QStringLiteral("english"));
    ASSERT_TRUE(editRow(s.page.LanguageGrid(), row, QStringLiteral("Korean")));
    EXPECT_TRUE(s.page.IsRestartRequired());
    // Picking the configured language again clears the flag, so it has to be worked out anew on a
    // change and not merely switched on.
    ASSERT_TRUE(editRow(s.page.LanguageGrid(), row, QStringLiteral("English")));
    EXPECT_FALSE(s.page.IsRestartRequired());
    // A row that belongs to no group is not handled.
    CMyPropertyGridProperty loose(QStringLiteral("Language"), QStringLiteral("Korean"), QString(), 1000);
    // A new page is needed because the shown one is already modified; only an untouched page can
    // prove that the refused notices changed nothing.
    CMyPresetAboutPage fresh;
    EXPECT_FALSE(fresh.OnPropertyChanged(CMyPresetAboutPage::kLanguageGridId, &loose));
    EXPECT_FALSE(fresh.OnPropertyChanged(CMyPresetAboutPage::kLanguageGridId, nullptr));
    // Here the row is a real one and the grid id is wrong, so the id alone must cause the refusal.
    EXPECT_FALSE(fresh.OnPropertyChanged(4711, row));
    EXPECT_FALSE(fresh.IsModified());
}
