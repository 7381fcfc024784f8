/*
 * Checks the translation table that is loaded from an ini file in a chosen folder, and the listing
 * of the languages found there. The tests write their own tables into a temporary directory, set
 * that folder, load a language by name and then translate. Load returns 1 on success and 0 on
 * failure. Translate hands its input back when no entry matches, so callers can use it even with
 * an empty table.
 */
#include "app/multi_language.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file is flushed and closed when the QFile goes out of scope, so a Load after this call sees
// all the bytes. ASSERT_TRUE leaves just this helper on failure; the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A German table with the cases that matter: duplicates, escapes, missing TRANS, an empty TEXT.
const QByteArray kGerman = "[1]\nID=1\nTEXT=Open\nTRANS=\xC3\x96" "ffnen\n"
                           "[2]\nID=2\nTEXT=Open\nTRANS=Second\n"
                           "[3]\nID=3\nTEXT=Line1\\r\\nLine2\nTRANS=Zeile1\\r\\nZeile2\n"
                           "[4]\nID=4\nTEXT=Only\\nLF\nTRANS=Nur\\nLF\n"
                           "[5]\nTEXT=Close\n"
                           "[6]\nID=6\nTRANS=Orphan\n"
                           "[7]\nID=7\nTEXT=\\r\\nLeading\nTRANS=\\r\\nVorne\n";

} // namespace

TEST(MultiLanguage, TranslateFromATableInAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("MultiLanguage_German.ini"), kGerman);

    CTorvexClinicMultiLanguage table;
    EXPECT_EQ(table.Translate(QStringLiteral("Open")), QStringLiteral("Open"));
    EXPECT_EQ(table.Load(QStringLiteral("German")), 0) << "no folder set yet";
    table.SetFolder(dir.path());
    // QTemporaryDir::path() has no trailing slash, so the one found here was added by the table.
    EXPECT_TRUE(table.Folder().endsWith(u'/'));
    ASSERT_EQ(table.Load(QStringLiteral("German")), 1);

    // In the file a line break is written as the four characters \r\n, and loading turns them into
    // a real CR LF in both TEXT and TRANS. The lookup therefore needs real line breaks in its
    // input, and the escaped spelling comes back untranslated. Open stands in sections 1 and 2,
    // and the first one supplies the result.
    const struct {
        const char *name;
        QString text, expected;
    } cases[] = {
        {"first match wins", QStringLiteral("Open"), QString::fromUtf8("\xC3\x96" "ffnen")},
        {"case-sensitive", QStringLiteral("open"), QStringLiteral("open")},
        {"escapes expanded on both sides", QStringLiteral("Line1\r\nLine2"), QStringLiteral("Zeile1\r\nZeile2")},
        {"escaped text does not match literally", QStringLiteral("Line1\\r\\nLine2"), QStringLiteral("Line1\\r\\nLine2")},
        {"a lone \\n stays two characters", QStringLiteral("Only\\nLF"), QStringLiteral("Nur\\nLF")},
        {"no TRANS translates to itself", QStringLiteral("Close"), QStringLiteral("Close")},
        {"escape at the very start", QStringLiteral("\r\nLeading"), QStringLiteral("\r\nVorne")},
        {"unknown text", QStringLiteral("Exit"), QStringLiteral("Exit")},
        {"empty text", QString(), QString()},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(table.Translate(k.text), k.expected);
    }
}

// A section without TEXT used to inherit the previous section's text, so "Close" would have
// come out as "Orphan" had the orphan section followed it with a first match.
TEST(MultiLanguage, ASectionWithoutSourceTextIsSkipped)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("MultiLanguage_X.ini"), "[a]\nTEXT=Save\nTRANS=Speichern\n[b]\nTRANS=Wrong\n");
    CTorvexClinicMultiLanguage table;
    table.SetFolder(dir.path());
    ASSERT_EQ(table.Load(QStringLiteral("X")), 1);
    // Two sections give one item, since [b] has a TRANS but no TEXT to look it up by.
    ASSERT_EQ(table.Items().size(), 1u);
    EXPECT_EQ(table.Translate(QStringLiteral("Save")), QStringLiteral("Speichern"));
}

TEST(MultiLanguage, FileNamesIgnoreCaseAndAFailedLoadEmptiesTheTable)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("MultiLanguage_ChineseSimplified.ini"), "[1]\nTEXT=Open\nTRANS=Da kai\n");
    writeFile(dir.filePath("Readme.ini"), "");
    writeFile(dir.filePath("notes.txt"), "");
    writeFile(dir.filePath("x.ini"), "");

    QStringList languages;
    GetAvailableLanguages(languages, dir.path());
    // The order of the listing is not under test, so it is sorted before the comparison.
    languages.sort();
    // Capitals inside a name are lowered, and Readme is listed although its file lacks the
    // MultiLanguage_ prefix. Neither x.ini nor notes.txt appears.
    EXPECT_EQ(languages, (QStringList{"Chinesesimplified", "Readme"}));

    CTorvexClinicMultiLanguage table;
    table.SetFolder(dir.path());
    // The name as listed must be loadable even though the file on disk is spelt ChineseSimplified,
    // also where the file system tells upper from lower case.
    ASSERT_EQ(table.Load(QStringLiteral("Chinesesimplified")), 1);
    EXPECT_EQ(table.Translate(QStringLiteral("Open")), QStringLiteral("Da kai"));

    // A failed load does not keep the previous language: the Chinese entry is gone afterwards and
    // Open translates to itself again.
    EXPECT_EQ(table.Load(QStringLiteral("Readme")), 0) << "a file without sections";
    EXPECT_TRUE(table.Items().empty());
    EXPECT_EQ(table.Translate(QStringLiteral("Open")), QStringLiteral("Open"));
    EXPECT_EQ(table.Load(QStringLiteral("Klingon")), 0);
}

TEST(MultiLanguage, LongTextsKeep511Units)
{
    QTemporaryDir dir;
    // 600 ASCII letters make 600 UTF-16 units, so 89 are cut from TEXT and 89 from TRANS. An
    // overlong entry is shortened and not rejected, which is why Load still returns 1.
    const QByteArray longText(600, 'a');
    writeFile(dir.filePath("MultiLanguage_Long.ini"), "[1]\nTEXT=" + longText + "\nTRANS=" + longText + "\n");
    CTorvexClinicMultiLanguage table;
    table.SetFolder(dir.path());
    ASSERT_EQ(table.Load(QStringLiteral("Long")), 1);
    EXPECT_EQ(table.Items().front().TEXT.size(), 511);
    EXPECT_EQ(table.Items().front().TRANS.size(), 511);
}
