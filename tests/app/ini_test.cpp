/*
 * Checks CIni and its text helpers by writing a real file and reading it back. Tests that care
 * about a value store it through CIni itself, while those about file layout or encoding put down
 * exact bytes first. Much of the work is done by tables of input and expected result, covering
 * number conversion, defaults, null arguments and failed writes. Reads into caller buffers use a
 * filler character or byte, so that a write past the end becomes visible.
 */
#include "app/ini.h"

// std
#include <array>
#include <vector>

// Qt
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

// GoogleTest
#include <gtest/gtest.h>

namespace {

class IniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("test.ini"));
    }

    // A file holding one value under [S] v.
    CIni withValue(const QString &value)
    {
        // Each call stores under the same key of the same file, so it replaces the value of the
        // call before.
        CIni ini(path);
        EXPECT_TRUE(ini.WriteString(QStringLiteral("S"), QStringLiteral("v"), value));
        return ini;
    }

    // The file is opened without the Text flag, so line ends reach the disk as given. It is closed
    // on return, before a CIni reads it.
    void writeRaw(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(IniTest, ReadIntAndReadUIntConvertLikeTheCLibrary)
{
    struct Case
    {
        const char *name;
        QString text;
        // Bases other than 2, 8, 10 and 16 fall back to 10. That is why "0x10" with base 0 stops
        // at the x and gives 0.
        int base;
        // Conversion is unsigned 32-bit and then seen as int. "99999999999" saturates at
        // 4294967295, which reads as -1, the same value that "-1" wraps to.
        int expected;
    };
    const Case cases[] = {
        {"leading blanks", "  42", 10, 42},
        {"hex with prefix", "0x1A", 16, 26},
        {"hex without prefix", "FF", 16, 255},
        {"lower-case hex", "ff", 16, 255},
        {"stops at the first non-digit", "1A", 10, 1},
        {"trailing letters", "12abc", 10, 12},
        {"no digits reads 0, not the default", "abc", 10, 0},
        {"negative", "-5", 10, -5},
        {"negative hex wraps", "-1", 16, -1},
        {"plus sign", "+7", 10, 7},
        {"base 3 reads as 10", "12", 3, 12},
        {"base 0 reads as 10", "0x10", 0, 0},
        {"octal", "777", 8, 511},
        {"binary", "101", 2, 5},
        {"prefix alone", "0x", 16, 0},
        {"overflow saturates", "99999999999", 10, -1},
        {"only 64 characters are read", QString(64, u'0') + QStringLiteral("123456"), 10, 0},
        {"64 characters are enough", QString(62, u'0') + QStringLiteral("42"), 10, 42},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CIni ini = withValue(c.text);
        // The default 77 is not the expected result of any case, so falling back to it by mistake
        // would fail.
        EXPECT_EQ(ini.ReadInt(QStringLiteral("S"), QStringLiteral("v"), 77, c.base), c.expected);
    }
    const CIni ini = withValue(QStringLiteral("-1"));
    // This must be read before the next withValue call, which overwrites the stored "-1".
    EXPECT_EQ(ini.ReadUInt(QStringLiteral("S"), QStringLiteral("v"), 5, 10), 4294967295u);
    EXPECT_EQ(withValue(QStringLiteral("4294967295")).ReadUInt(QStringLiteral("S"), QStringLiteral("v"), 5),
              4294967295u);
    // An empty value counts as not set and gives the default, whereas "abc" in the table gives 0.
    EXPECT_EQ(withValue(QString()).ReadInt(QStringLiteral("S"), QStringLiteral("v"), 77), 77);
    EXPECT_EQ(ini.ReadInt(QStringLiteral("S"), QStringLiteral("missing"), -8), -8);
}

TEST_F(IniTest, ReadBoolAndReadDoubleUseTheDefaultOnlyWhenEmpty)
{
    struct BoolCase
    {
        QString text;
        bool defaultValue, expected;
    };
    // Non-zero numbers, and true or yes in any of the letter cases tried, give true. Other text,
    // such as "on" or "yes please", gives false even when the default is true.
    const BoolCase bools[] = {
        {"", true, true}, {"", false, false}, {"1", false, true}, {"2", false, true},
        {"-1", false, true}, {"5", false, true}, {"TRUE", false, true}, {"Yes", false, true},
        {"0", true, false}, {"false", true, false}, {"no", true, false}, {"on", true, false},
        {"yes please", true, false},
    };
    for (const BoolCase &c : bools) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(withValue(c.text).ReadBool(QStringLiteral("S"), QStringLiteral("v"), c.defaultValue),
                  c.expected);
    }

    // Files keep '.' as the decimal point whatever the user's locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct DoubleCase
    {
        QString text;
        double expected;
    };
    // Reading stops at the first character that does not fit: "1,5" gives 1.0, and the unfinished
    // exponent in "1e" is ignored. The word "inf" is not taken as a number and gives 0.
    const DoubleCase doubles[] = {
        {"1.25", 1.25}, {"  -3e2", -300.0}, {"1,5", 1.0}, {".5", 0.5}, {"1e", 1.0},
        {"abc", 0.0}, {"inf", 0.0}, {"", 9.5}, {"2.5E-3x", 0.0025},
    };
    for (const DoubleCase &c : doubles) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_DOUBLE_EQ(withValue(c.text).ReadDouble(QStringLiteral("S"), QStringLiteral("v"), 9.5),
                         c.expected);
    }
    // The default locale is shared by the whole process, so it has to be put back. EXPECT checks
    // do not leave the function, so a mismatch above still gets here.
    QLocale::setDefault(saved);
}

TEST_F(IniTest, WriteIntFormatsInEachBase)
{
    struct Case
    {
        int value, base;
        QString expected;
    };
    // Bases 2, 8 and 16 write the 32-bit pattern, so -1 becomes FFFFFFFF or 32 ones. Base 10, and
    // any base replaced by it, keeps the sign, as in -5 with base 3.
    const Case cases[] = {
        {255, 16, "FF"}, {255, 2, "11111111"}, {-1, 10, "-1"}, {0, 2, "0"}, {-1, 16, "FFFFFFFF"},
        {8, 8, "10"}, {-5, 3, "-5"}, {-1, 2, QString(32, u'1')}, {1234567, 0, "1234567"},
    };
    CIni ini(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        ASSERT_TRUE(ini.WriteInt(QStringLiteral("N"), QStringLiteral("k"), c.value, c.base));
        EXPECT_EQ(ini.ReadString(QStringLiteral("N"), QStringLiteral("k")), c.expected);
        // The way back works for negative values too: FFFFFFFF reads as 4294967295, which is -1
        // again as an int.
        EXPECT_EQ(ini.ReadInt(QStringLiteral("N"), QStringLiteral("k"), 0, c.base), c.value);
    }
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("N"), QStringLiteral("b"), true));
    EXPECT_EQ(ini.ReadString(QStringLiteral("N"), QStringLiteral("b")), QStringLiteral("1"));
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("N"), QStringLiteral("b"), false));
    EXPECT_EQ(ini.ReadString(QStringLiteral("N"), QStringLiteral("b")), QStringLiteral("0"));
}

TEST_F(IniTest, ReadHexBlockDecodesPairs)
{
    struct Case
    {
        const char *name;
        QString text;
        bool withBuffer;
        int size, offset, expected;
        std::vector<int> bytes;
    };
    // Size and offset count bytes, not characters: offset 1 in "0A1B2C" skips 0A and yields 27 and
    // 44. Without a buffer the result is the number of bytes left, 3 - 1 = 2. A spare last digit
    // is dropped, but a character that is not hex spoils the whole value even in that last place,
    // as "0A1BZ" shows.
    const Case cases[] = {
        {"odd last character ignored", "0A1b2", true, 8, 0, 2, {10, 27}},
        {"no buffer counts from offset", "0A1B2C", false, 0, 1, 2, {}},
        {"offset", "0A1B2C", true, 8, 1, 2, {27, 44}},
        {"size limits", "0A1B2C", true, 2, 0, 2, {10, 27}},
        {"offset at the end", "0A1B", true, 8, 2, 0, {}},
        {"not hex", "0G", true, 8, 0, 0, {}},
        {"bad character anywhere", "0A1BZ", true, 8, 0, 0, {}},
        {"empty", "", true, 8, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CIni ini = withValue(c.text);
        std::array<quint8, 10> buffer;
        // No case decodes to 0xEE, so every byte behind the expected ones can be checked as
        // untouched. The two bytes beyond the largest size catch an overrun.
        buffer.fill(0xEE);
        EXPECT_EQ(ini.ReadHexBlock(QStringLiteral("S"), QStringLiteral("v"),
                                   c.withBuffer ? buffer.data() : nullptr, c.size, c.offset),
                  c.expected);
        for (size_t i = 0; i < buffer.size(); ++i) {
            const int want = i < c.bytes.size() ? c.bytes[i] : 0xEE;
            EXPECT_EQ(buffer[i], want) << "byte " << i;
        }
    }
}

TEST_F(IniTest, StringsOfAnyLengthAndNullArguments)
{
    CIni ini(path);
    for (int length : {511, 512, 10000}) {
        SCOPED_TRACE(length);
        const QString value(length, u'x');
        ASSERT_TRUE(ini.WriteString(QStringLiteral("L"), QStringLiteral("k"), value));
        EXPECT_EQ(ini.ReadString(QStringLiteral("L"), QStringLiteral("k")), value);
    }

    ASSERT_TRUE(ini.WriteString(QStringLiteral("L"), QStringLiteral("short"), QStringLiteral("abcdefgh")));
    std::array<QChar, 8> buffer;
    buffer.fill(u'#');
    // The limit of 5 does not include the terminator, which goes to index 5. The caller's buffer
    // therefore needs one place more than the number passed.
    EXPECT_EQ(ini.ReadStringToBuffer(QStringLiteral("L"), QStringLiteral("short"), buffer.data(), 5), 5);
    EXPECT_EQ(QString(buffer.data(), 6), QString(QStringLiteral("abcde")) + QChar());
    EXPECT_EQ(buffer[6], u'#');

    // A null value leaves the key present and empty.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("L"), QStringLiteral("nothing"), QString()));
    // For strings a present but empty key wins over the default "d". The numeric reads treat an
    // empty value as missing instead.
    EXPECT_EQ(ini.ReadString(QStringLiteral("L"), QStringLiteral("nothing"), QStringLiteral("d")), QString());
    EXPECT_TRUE(ini.ReadString(QStringLiteral("L"), QStringLiteral("nothing"), QStringLiteral("d")).isEmpty());

    EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("L"), QString(), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(ini.ReadString(QStringLiteral("L"), QStringLiteral("missing")).isEmpty());
    // A null section or key makes a read return its default, but makes a write fail.
    EXPECT_FALSE(ini.WriteString(QString(), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("L"), QString(), QStringLiteral("v")));
}

TEST_F(IniTest, ReadStringBytesHandsBackStoredBytes)
{
    writeRaw("[Lang]\nutf8=\xC3\xA4\xE2\x82\xAC\n");
    const CIni ini(path);
    // The five stored bytes come back undecoded, while ReadString turns them into two characters.
    EXPECT_EQ(ini.ReadStringBytes(QStringLiteral("Lang"), QStringLiteral("utf8")), QByteArray("\xC3\xA4\xE2\x82\xAC"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Lang"), QStringLiteral("utf8")), QStringLiteral("ä€"));
    // The default is encoded as UTF-8, so both outcomes have the same form for the caller.
    EXPECT_EQ(ini.ReadStringBytes(QStringLiteral("Lang"), QStringLiteral("none"), QStringLiteral("ä")),
              QByteArray("\xC3\xA4"));
}

TEST_F(IniTest, ListsSectionsAndKeysInFileOrder)
{
    // Section names match without regard to case, and the first match wins. The later [first] is
    // therefore not listed and its key stays hidden. Lines without a key or without an equals sign
    // are no keys, but a repeated key is listed twice.
    writeRaw("[First]\n Name = x\n=y\nnoeq\nName=again\n[Second]\n[first]\nhidden=1\n");
    const CIni ini(path);

    // The stale entry shows that the list is replaced, not appended to.
    QStringList names{QStringLiteral("stale")};
    ini.ReadSectionNames(&names);
    EXPECT_EQ(names, (QStringList{"First", "Second"}));
    QStringList keys{QStringLiteral("stale")};
    ini.ReadKeyNames(QStringLiteral("FIRST"), &keys);
    EXPECT_EQ(keys, (QStringList{"Name", "Name"}));
    ini.ReadKeyNames(QStringLiteral("Second"), &keys);
    EXPECT_TRUE(keys.isEmpty());
    ini.ReadSectionNames(nullptr); // no crash

    // The file changes under the existing object, and the reads below must see the new content.
    writeRaw("[K]\n Name = x\n=y\nnoeq\n");
    std::array<QChar, 16> buffer;
    buffer.fill(u'#');
    // The count includes the null after each item but not the one that closes the list: "Name"
    // gives 4 + 1 = 5.
    EXPECT_EQ(ini.ReadKeyNameList(QStringLiteral("K"), buffer.data(), int(buffer.size())), 5);
    EXPECT_EQ(QString(buffer.data(), 6), QString(QStringLiteral("Name")) + QChar() + QChar());
    // A null buffer returns the same count, so a caller can ask for the size first.
    EXPECT_EQ(ini.ReadKeyNameList(QStringLiteral("K"), nullptr, 0), 5);

    std::array<QChar, 64> lines;
    lines.fill(u'#');
    const int n = ini.ReadSectionLines(QStringLiteral("K"), lines.data(), int(lines.size()));
    // Section lines are kept whole, including those that are not keys. Only the blank at the start
    // of the line is trimmed, not those around the equals sign.
    EXPECT_EQ(QString(lines.data(), n + 1), QStringLiteral("Name = x|=y|noeq||").replace(u'|', QChar()));
    // The size query leaves room for the closing null, hence at least n + 1.
    EXPECT_GE(ini.ReadSectionLines(QStringLiteral("K"), nullptr, 0), n + 1);
    EXPECT_EQ(ini.ReadSectionLines(QString(), lines.data(), int(lines.size())), 0);
}

TEST_F(IniTest, ListReadsNeverWritePastASmallBuffer)
{
    writeRaw("[Alpha]\nLongKeyName=1\nOther=2\n[Beta]\n[Gamma]\n");
    const CIni ini(path);
    // The full section list takes 18 characters: three names of 5, 4 and 5, a null after each, and
    // the closing null. All these capacities cut it short.
    for (int capacity : {0, 1, 2, 3, 5, 8}) {
        SCOPED_TRACE(capacity);
        std::array<QChar, 32> buffer;
        buffer.fill(u'#');
        const int sections = ini.ReadSectionNameList(buffer.data(), capacity);
        // Unlike ReadStringToBuffer, the capacity here includes the two closing nulls, so a
        // capacity of 5 leaves at most 3 characters.
        EXPECT_LE(sections, std::max(0, capacity - 2));
        for (size_t i = size_t(capacity); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], u'#') << "section list wrote at " << i;
        if (capacity >= 2) {
            EXPECT_TRUE(buffer[size_t(capacity) - 1].isNull());
        }

        buffer.fill(u'#');
        ini.ReadKeyNameList(QStringLiteral("Alpha"), buffer.data(), capacity);
        for (size_t i = size_t(capacity); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], u'#') << "key list wrote at " << i;
    }
}

TEST_F(IniTest, MissingFileReadsDefaultsAndUnwritableFolderFailsWrites)
{
    const CIni ini(dir.filePath(QStringLiteral("absent/none.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadInt(QStringLiteral("S"), QStringLiteral("k"), 3), 3);
    EXPECT_EQ(ini.ReadDouble(QStringLiteral("S"), QStringLiteral("k"), 2.5), 2.5);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("k"), true));
    EXPECT_EQ(ini.ReadHexBlock(QStringLiteral("S"), QStringLiteral("k"), nullptr, 0), 0);
    QStringList names;
    ini.ReadSectionNames(&names);
    EXPECT_TRUE(names.isEmpty());

    CIni writer(dir.filePath(QStringLiteral("absent/none.ini")));
    EXPECT_FALSE(writer.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    // A write fails when the folder is missing; it does not create the folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("absent"))));

    CIni unset;
    EXPECT_EQ(unset.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    unset.SetPath(QString());
    EXPECT_FALSE(unset.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    unset.SetPath(path);
    EXPECT_TRUE(unset.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    unset.SetPath(QString());
    // The key exists under the former path, so getting "d" shows that clearing the path really
    // detaches the object from that file.
    EXPECT_EQ(unset.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniHelpers, ConvertAndTrim)
{
    struct BinaryCase
    {
        int value, count;
        QString expected;
    };
    // The count keeps the lowest digits: 5 is 101, so two digits give 01 and none gives an empty
    // text. With room to spare no leading zeros are added.
    const BinaryCase binaries[] = {
        {0, 64, "0"}, {5, 64, "101"}, {-1, 64, QString(32, u'1')}, {5, 0, ""}, {5, 2, "01"},
    };
    for (const BinaryCase &c : binaries) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(IntToBinaryText(c.value, c.count), c.expected);
    }

    struct TrimCase
    {
        QString in, out;
        bool changed;
    };
    // Blanks, tabs, carriage returns and line feeds go from both ends, but a vertical tab stays,
    // as does a blank inside the text. The return value tells whether anything was cut.
    const TrimCase trims[] = {
        {" \t a b \r\n", "a b", true}, {"ab", "ab", false}, {"", "", false}, {" \n", "", true},
        {"\va\v", "\va\v", false},
    };
    for (const TrimCase &c : trims) {
        SCOPED_TRACE(c.in.toStdString());
        QString text = c.in;
        EXPECT_EQ(TrimWhiteSpace(text), c.changed);
        EXPECT_EQ(text, c.out);
    }

    for (int base : {-1, 0, 1, 3, 10, 36}) {
        EXPECT_EQ(NormalizeBase(base), 10) << base;
    }
    for (int base : {2, 8, 16}) {
        EXPECT_EQ(NormalizeBase(base), base);
    }

    // Lists use a null after each item and one more at the end; the bar stands in for it so that
    // the literal stays readable.
    const QString list = QStringLiteral("a|bb|c||").replace(u'|', QChar());
    QStringList collected;
    EXPECT_TRUE(ForEachListItem(list.constData(), AddToStringArray, &collected));
    EXPECT_EQ(collected, (QStringList{"a", "bb", "c"}));
    int calls = 0;
    // The callback returns true at 1 and false at 2, which ends the walk before the third item and
    // makes the whole call return false.
    EXPECT_FALSE(ForEachListItem(
        list.constData(), [](const QChar *, void *n) { return ++*static_cast<int *>(n) < 2; }, &calls));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(ForEachListItem(nullptr, AddToStringArray, &collected));
    EXPECT_FALSE(AddToStringArray(list.constData(), nullptr));
}

} // namespace
