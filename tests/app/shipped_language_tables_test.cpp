/*
 * Loads the German and English tables from the repository's configuration folder and checks them
 * twice: a few fixed texts looked up through both, then a count over the whole German table.
 */
#include "config_test_support.h"

#include "app/multi_language.h"

#include <gtest/gtest.h>

#include <QDir>

// The shipped tables: English passes every text through, German really translates the texts a
// user meets first.
TEST(ShippedLanguageTables, GermanTranslatesAndEnglishPassesThrough)
{
    const QString folder = ConfigFolderFixture::repositoryConfig() + QStringLiteral("/MultiLanguage");
    QStringList languages;
    GetAvailableLanguages(languages, folder);
    EXPECT_TRUE(languages.contains(QStringLiteral("English")));
    EXPECT_TRUE(languages.contains(QStringLiteral("German")));

    struct Case {
        const char *english;
        const char *german;
    };
    const Case cases[] = {
        {"Failed to load configuration files.", "Die Konfigurationsdateien konnten nicht geladen werden."},
        {"Error", "Fehler"},
        {"Presets", "Voreinstellungen"},
        {"Study List", "Studienliste"},
        {"Patient Name", "Patientenname"},
        {"Not enough memory.\r\nPlease close some open exams and try again.",
         "Nicht genügend Speicher.\r\nBitte schließen Sie einige geöffnete Untersuchungen und versuchen Sie es erneut."},
    };
    CTorvexClinicMultiLanguage german;
    german.SetFolder(folder);
    // The folder has to be set before the load, and a failed load ends the test here, since the
    // lookups below need a filled table.
    ASSERT_EQ(german.Load(QStringLiteral("German")), 1);
    CTorvexClinicMultiLanguage english;
    english.SetFolder(folder);
    ASSERT_EQ(english.Load(QStringLiteral("English")), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.english);
        // The German literals hold umlauts, which take two bytes each in UTF-8; a Latin-1
        // conversion would turn each into two wrong characters and the comparison would fail.
        EXPECT_EQ(german.Translate(QString::fromUtf8(c.english)), QString::fromUtf8(c.german));
        EXPECT_EQ(english.Translate(QString::fromUtf8(c.english)), QString::fromUtf8(c.english));
    }
    // Every German item differs from its English text or is the same word in both languages.
    int translated = 0;
    for (const auto &item : german.Items())
        translated += item.TRANS != item.TEXT;
    // Words spelled alike in both languages count as zero, hence a threshold rather than equality.
    // The product is taken before the integer division: with 10 items, 30 / 4 gives 7, so at least
    // 8 must differ. An empty table fails too, as 0 is not greater than 0.
    EXPECT_GT(translated, static_cast<int>(german.Items().size()) * 3 / 4);
}
