/*
 * Checks a store of settings in INI files against real files: how text is parsed and looked up,
 * how a write changes one entry and keeps the rest, and which files are refused. The tests mostly
 * put raw bytes on disk, read or set values through a profile, then compare its answers or the
 * bytes left behind. What is read is cached, yet changes made by others must be noticed, so the
 * tests of caching and bursts depend on their exact order of writes and reads.
 */
#include "platform/profile.h"

// std
#include <optional>
#include <thread>

// POSIX
#include <sys/stat.h>

// Qt
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

// GoogleTest
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Goes past the profile class, so to a profile it is a change made by someone else. The function
// returns void because ASSERT needs that; a failure leaves only this helper.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// GoogleTest makes a new fixture for each test, so each has an empty folder of its own that is
// removed with it.
class ProfileTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(ProfileTest, ReadsPrivateProfileSyntax)
{
    const QString path = file(QStringLiteral("syntax.ini"));
    // "name" repeats "Name" and [general] repeats [General], to show that the first of each wins.
    // The header without its bracket must leave the key after it in [ Spaced ]. Only the last
    // section has CRLF line ends, and the last line has none.
    writeAll(path,
             "; leading comment\n"
             "orphan=before any section\n"
             "[General]\n"
             "  Name =  Alice  \n"
             "name=Second\n"
             "Quoted=\"  padded  \"\n"
             "Single='x'\n"
             "Mismatch=\"abc'\n"
             "Lone=\"\n"
             "Empty=\n"
             "a line without equals\n"
             ";Commented=1\n"
             "Eq=a=b\n"
             "\n"
             "[general]\n"
             "Other=1\n"
             "[ Spaced ]\n"
             "Key=v\n"
             "[Broken\n"
             "Broken=belongs to Spaced\n"
             "[Last]\r\n"
             "K=crlf\r\n"
             "Tail=no newline");
    const platform::Profile p(path);

    struct Case
    {
        const char *name;
        QString section, key;
        // nullopt means the key is absent, which is not the same as a key with an empty value.
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"trimmed value", "General", "Name", "Alice"},
        {"names ignore case, first key wins", "GENERAL", "NAME", "Alice"},
        {"lookup names are trimmed", " General ", " Name ", "Alice"},
        {"double quotes stripped, inner blanks kept", "General", "Quoted", "  padded  "},
        {"single quotes stripped", "General", "Single", "x"},
        {"unmatched quotes stay", "General", "Mismatch", "\"abc'"},
        {"a lone quote stays", "General", "Lone", "\""},
        {"empty value is present", "General", "Empty", ""},
        {"only the first '=' splits", "General", "Eq", "a=b"},
        {"comment is no key", "General", ";Commented", std::nullopt},
        {"first section of a name wins", "general", "Other", std::nullopt},
        {"section name trimmed", "Spaced", "Key", "v"},
        {"header without ']' is no header", "Spaced", "Broken", "belongs to Spaced"},
        {"no section named after a broken header", "Broken", "Broken", std::nullopt},
        {"CRLF lines", "Last", "K", "crlf"},
        {"last line without newline", "Last", "Tail", "no newline"},
        {"key before any section", "", "orphan", std::nullopt},
        {"missing key", "General", "Nope", std::nullopt},
        {"missing section", "Nope", "Name", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p.find(c.section, c.key), c.expected);
    }
    EXPECT_EQ(p.value(QStringLiteral("General"), QStringLiteral("Nope"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    // The second [general] is not listed again, and neither the lines before the first header nor
    // the broken header make a section.
    EXPECT_EQ(p.sectionNames(), (QStringList{"General", "Spaced", "Last"}));
    // Keys keep the file's order and spelling. The repeated "name" is listed although a lookup
    // reaches only the first, and "Other" is missing as it stands in the second [general].
    EXPECT_EQ(p.keyNames(QStringLiteral("general")),
              (QStringList{"Name", "name", "Quoted", "Single", "Mismatch", "Lone", "Empty", "Eq"}));
    // Lines come back whole: one without '=' stays and comments go. Blanks at the ends are
    // trimmed, those around '=' are not.
    const QStringList lines = p.sectionLines(QStringLiteral("General"));
    EXPECT_TRUE(lines.contains(QStringLiteral("a line without equals")));
    EXPECT_FALSE(lines.contains(QStringLiteral(";Commented=1")));
    EXPECT_EQ(lines.first(), QStringLiteral("Name =  Alice"));
}

TEST_F(ProfileTest, ReadsEveryEncoding)
{
    const QString text = QStringLiteral("[S]\r\nk=Grüße €\r\n");
    QStringEncoder utf16(QStringConverter::Utf16LE);
    // The encoder writes no byte order mark unless told to, so it is put in front by hand.
    const QByteArray utf16Bytes = QByteArray("\xFF\xFE", 2) + QByteArray(utf16(text));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString expected;
        // The Unicode files give the value as UTF-8, the Latin-1 file gives its own bytes: ü stays
        // the single byte FC.
        QByteArray expectedBytes;
    };
    // Latin-1 has no euro sign, so its text is shorter. Its literal is split before the e because
    // a hex escape takes in every hex digit that follows.
    const Case cases[] = {
        {"UTF-8", text.toUtf8(), QStringLiteral("Grüße €"), QStringLiteral("Grüße €").toUtf8()},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8(), QStringLiteral("Grüße €"),
         QStringLiteral("Grüße €").toUtf8()},
        {"UTF-16LE with BOM", utf16Bytes, QStringLiteral("Grüße €"), QStringLiteral("Grüße €").toUtf8()},
        {"Latin-1", QByteArray("[S]\nk=Gr\xFC\xDF" "e\n"), QStringLiteral("Grüße"),
         QByteArray("Gr\xFC\xDF" "e")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name) + QStringLiteral(".ini"));
        writeAll(path, c.bytes);
        const platform::Profile p(path);
        EXPECT_EQ(p.value(QStringLiteral("s"), QStringLiteral("K")), c.expected);
        EXPECT_EQ(p.valueBytes(QStringLiteral("S"), QStringLiteral("k")), c.expectedBytes);
    }
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine)
{
    const QString path = file(QStringLiteral("keep.ini"));
    writeAll(path,
             "; settings\r\n"
             "[One]\r\n"
             "  Alpha = 1   ; not a comment, part of the value\r\n"
             "beta=2\r\n"
             "\r\n"
             "[Two]\r\n"
             "x=y");
    platform::Profile p(path);
    // Only the value changes: the key asked for as BETA keeps the file's spelling, beta.
    ASSERT_TRUE(p.setValue(QStringLiteral("one"), QStringLiteral("BETA"), QStringLiteral("20")));
    // A new key goes below the last key of its section, above the blank line that parts it from
    // [Two].
    ASSERT_TRUE(p.setValue(QStringLiteral("One"), QStringLiteral("Gamma"), QStringLiteral("3")));
    // "x=y" ends the file without a line end and must get one first, or both keys would share a
    // line.
    ASSERT_TRUE(p.setValue(QStringLiteral("Two"), QStringLiteral("z"), QStringLiteral("w")));
    // A section not yet there is added at the end after a blank line, with the CRLF the file
    // already uses.
    ASSERT_TRUE(p.setValue(QStringLiteral("Three"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(readAll(path), QByteArray("; settings\r\n"
                                        "[One]\r\n"
                                        "  Alpha = 1   ; not a comment, part of the value\r\n"
                                        "beta=20\r\n"
                                        "Gamma=3\r\n"
                                        "\r\n"
                                        "[Two]\r\n"
                                        "x=y\r\n"
                                        "z=w\r\n"
                                        "\r\n"
                                        "[Three]\r\n"
                                        "k=v\r\n"));
}

TEST_F(ProfileTest, CreatesFileAndReadsBackWhatItWrote)
{
    const QString path = file(QStringLiteral("new.ini"));
    // Reading trims blanks and strips a pair of quotes, so values that have them at their ends
    // must be written in a way that survives it: "'single'" has to come back with its quotes. The
    // 3000 characters must not be cut.
    const QString values[] = {
        "plain", "", "  leading", "trailing  ", "\"quoted\"", "'single'", "a=b;c", "Grüße €",
        "x\"", "\"", "tab\tinside", QString(3000, u'v'),
    };
    platform::Profile writer(path);
    for (int i = 0; i < int(std::size(values)); ++i)
        ASSERT_TRUE(writer.setValue(QStringLiteral("Round"), QStringLiteral("k%1").arg(i), values[i]));
    // A new file gets plain LF line ends, and no blank line above its first section.
    EXPECT_TRUE(readAll(path).startsWith("[Round]\nk0=plain\n"));

    platform::Profile::clearCache(); // read what is on disk, not what the writer cached
    const platform::Profile reader(path);
    for (int i = 0; i < int(std::size(values)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reader.find(QStringLiteral("round"), QStringLiteral("K%1").arg(i)), values[i]);
    }
}

TEST_F(ProfileTest, RewritesAUtf16FileAsUtf8)
{
    const QString path = file(QStringLiteral("wide.ini"));
    QStringEncoder utf16(QStringConverter::Utf16LE);
    writeAll(path, QByteArray("\xFF\xFE", 2) + QByteArray(utf16(QStringLiteral("[S]\r\nold=é\r\n"))));
    platform::Profile p(path);
    ASSERT_TRUE(p.setValue(QStringLiteral("S"), QStringLiteral("new"), QStringLiteral("ü")));
    // The whole file changes encoding, the old line included, and no byte order mark is left; the
    // CRLF line ends stay.
    EXPECT_EQ(readAll(path), QStringLiteral("[S]\r\nold=é\r\nnew=ü\r\n").toUtf8());
}

TEST_F(ProfileTest, SeesChangesMadeBehindItsBack)
{
    const QString path = file(QStringLiteral("changing.ini"));
    // Made before the file exists and used to the end, so a remembered "no such file" must not
    // outlast the file's creation.
    const platform::Profile p(path);
    EXPECT_EQ(p.find(QStringLiteral("S"), QStringLiteral("k")), std::nullopt);
    writeAll(path, "[S]\nk=1\n");
    EXPECT_EQ(p.value(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("1"));
    // Same size, rewritten in place at once: the stamp may not change.
    writeAll(path, "[S]\nk=2\n");
    EXPECT_EQ(p.value(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("2"));
    // Removal is a change too: the value read before must go with the file.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(p.find(QStringLiteral("S"), QStringLiteral("k")), std::nullopt);
}

TEST_F(ProfileTest, AReadBurstLooksAtEachFileOnceAndStillReadsItsOwnWrites)
{
    const QString path = file(QStringLiteral("burst.ini"));
    writeAll(path, "[S]\nk=1\n");
    platform::Profile p(path);
    const auto k = [&] { return p.value(QStringLiteral("S"), QStringLiteral("k")); };
    // Joins before it returns, so seen is set and the two threads do not use the profile at the
    // same time.
    const auto kOnAnotherThread = [&] {
        QString seen;
        std::thread([&] { seen = k(); }).join();
        return seen;
    };
    {
        const platform::Profile::ReadBurst burst;
        // This is the burst's one look at the file. Later reads on this thread answer from it, so
        // k stays 1 while the disk already holds 22.
        EXPECT_EQ(k(), QStringLiteral("1"));
        writeAll(path, "[S]\nk=22\n");
        {
            const platform::Profile::ReadBurst nested;
            EXPECT_EQ(k(), QStringLiteral("1"));
        }
        // The inner burst's end does not end the outer one; other threads read the disk.
        EXPECT_EQ(k(), QStringLiteral("1"));
        EXPECT_EQ(kOnAnotherThread(), QStringLiteral("22"));
        // A write through the class is read back, and the write sees the file as it is now.
        ASSERT_TRUE(p.setValue(QStringLiteral("S"), QStringLiteral("w"), QStringLiteral("x")));
        // The write started from the disk, not from the burst's older copy, so the 22 written
        // behind its back survives and now shows.
        EXPECT_EQ(k(), QStringLiteral("22"));
        EXPECT_EQ(p.value(QStringLiteral("S"), QStringLiteral("w")), QStringLiteral("x"));
        writeAll(path, "[S]\nk=333\n");
        // The burst goes on after the write, now with the content that write left.
        EXPECT_EQ(k(), QStringLiteral("22"));
    }
    // With the outer burst gone, reads look at the disk again; w is missing because the outside
    // rewrite dropped it.
    EXPECT_EQ(k(), QStringLiteral("333"));
    EXPECT_EQ(p.find(QStringLiteral("S"), QStringLiteral("w")), std::nullopt);
}

TEST_F(ProfileTest, BadInputReadsDefaultsAndFailedWritesChangeNothing)
{
    // Binary junk, a NUL, broken headers and stray lines around one good key.
    static const char raw[] = "\x00\x01\xFF\xFE[\x80\x81=\x82\n"
                              "[Good]\nkey=value\n[Bad\n=novalue\n\x00\x00\x00garbage\n";
    // The size is passed because the junk holds NULs, at which a C string would end; the 1 taken
    // off is the literal's own closing NUL.
    const QByteArray junk(raw, sizeof raw - 1);
    const QString junkPath = file(QStringLiteral("junk.ini"));
    writeAll(junkPath, junk);
    const platform::Profile junkProfile(junkPath);
    EXPECT_EQ(junkProfile.value(QStringLiteral("Good"), QStringLiteral("key")), QStringLiteral("value"));
    EXPECT_EQ(junkProfile.value(QStringLiteral("Bad"), QStringLiteral("x"), QStringLiteral("d")),
              QStringLiteral("d"));

    const QString missing = file(QStringLiteral("no/such/folder/x.ini"));
    platform::Profile inMissingFolder(missing);
    EXPECT_EQ(inMissingFolder.value(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    // A write does not make up for a missing folder: it fails and no file appears.
    EXPECT_FALSE(inMissingFolder.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(QFile::exists(missing));

    // A path that is no readable file (a folder here; an unreadable file alike).
    platform::Profile folderAsFile(dir.path());
    EXPECT_EQ(folderAsFile.value(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_TRUE(folderAsFile.sectionNames().isEmpty());
    EXPECT_FALSE(folderAsFile.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));

    // A file's path used as a folder: cannot be written, even by root.
    platform::Profile underFile(junkPath + QStringLiteral("/x.ini"));
    EXPECT_FALSE(underFile.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));

    const QString readOnly = file(QStringLiteral("readonly.ini"));
    writeAll(readOnly, "[S]\nk=1\n");
    // The folder stays writable, so putting a new file in this one's place would still be
    // possible; the file's own mode has to stop the write.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup));
    platform::Profile ro(readOnly);
    EXPECT_FALSE(ro.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2")));
    EXPECT_EQ(readAll(readOnly), QByteArray("[S]\nk=1\n"));

    // Names and values that would break the line format are refused.
    const QString good = file(QStringLiteral("good.ini"));
    writeAll(good, "[S]\nk=1\n");
    platform::Profile g(good);
    // Each would read back as something else: "a=b" would split at its first '=' into key a, and
    // "[T]" would start a section.
    const struct
    {
        const char *name;
        QString section, key, value;
    } refused[] = {
        {"line break in value", "S", "k", "a\nb"},
        {"carriage return in value", "S", "k", "a\rb"},
        {"line break in key", "S", "k\nx", "v"},
        {"line break in section", "S\n[T]", "k", "v"},
        {"'=' in key", "S", "a=b", "v"},
        {"empty key", "S", "", "v"},
        {"key that reads as a header", "S", "[T]", "v"},
        {"key that reads as a comment", "S", ";k", "v"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(g.setValue(c.section, c.key, c.value));
    }
    // One look after all the attempts is enough, as a single accepted write would have changed
    // these bytes.
    EXPECT_EQ(readAll(good), QByteArray("[S]\nk=1\n"));
}

TEST_F(ProfileTest, OpensOnlyRegularFilesUpToSixteenMegabytes)
{
    const QString fifo = file(QStringLiteral("fifo"));
    // Opening a FIFO for reading waits until someone opens it for writing, and here nobody does.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString oversize = file(QStringLiteral("oversize.ini"));
    writeAll(oversize, "[S]\nk=1\n");
    // One byte over the limit, with a good key at the start, so getting the default shows that the
    // file is refused whole and not read in part.
    ASSERT_TRUE(QFile::resize(oversize, 16 * 1024 * 1024 + 1)); // sparse: takes no disk
    const QString atLimit = file(QStringLiteral("limit.ini"));
    // The two lines take 8 bytes, so with the blanks the file is exactly 16 MB, the largest size
    // still read.
    writeAll(atLimit, "[S]\nk=1\n" + QByteArray(16 * 1024 * 1024 - 8, ' '));
    const struct
    {
        const char *name;
        QString target;
        const char *expected; // value of [S] k
    } cases[] = {
        // Reading either would block start-up for good, or grow the process without end.
        {"a link to a FIFO", fifo, "default"},
        {"a link to /dev/zero", QStringLiteral("/dev/zero"), "default"},
        {"a file over 16 MB", oversize, "default"},
        {"a file of exactly 16 MB", atLimit, "1"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The limits must hold for what the link points to, not for the link. Each case needs a
        // new name, since QFile::link does not replace an existing file.
        const QString link = file(QStringLiteral("link%1.ini").arg(++n));
        ASSERT_TRUE(QFile::link(c.target, link));
        platform::Profile profile(link);
        EXPECT_EQ(profile.value(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("default")),
                  QLatin1String(c.expected));
        // A refused file must look empty and turn down writes as well; the one at the limit is an
        // ordinary file and is left out here.
        if (QLatin1String(c.expected) == QLatin1String("default")) {
            EXPECT_TRUE(profile.sectionNames().isEmpty());
            EXPECT_FALSE(profile.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2")))
                << "a file that cannot be read is never replaced";
        }
    }
    // The refused write went through the link, so the target is checked too: it was neither cut
    // nor replaced.
    EXPECT_EQ(QFileInfo(oversize).size(), 16 * 1024 * 1024 + 1);
}

TEST_F(ProfileTest, KeepsPermissionsOfARewrittenFile)
{
    const QString path = file(QStringLiteral("perm.ini"));
    writeAll(path, "[S]\nk=1\n");
    // Mode 0640. If a write puts a new file in the old one's place, the mode has to be carried
    // over to it.
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, perms));
    ASSERT_TRUE(platform::Profile(path).setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2")));
    // permissions() also reports the current user's rights in flags of their own, which were not
    // part of what was set, so they are masked out first.
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), perms);
}

} // namespace
