/*
 * Runs CDiskObject against real files in a temporary directory. Each test gets a newly built
 * source tree, works on it through listing, copying, deleting or path calls, and then looks at the
 * disk itself as well as at the return value. The error text belongs to the latest operation, so
 * it has to be checked before the next call on the same object.
 */
#include "app/disk_object.h"

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

// GoogleTest
#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE needs a function returning void and leaves only this function, so after a failed
// open the calling test still goes on.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened reads as empty. The source files all hold text, so a missing copy
// still shows up as a difference.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks at the stored permission bits of owner, group and others. Qt's WriteUser flag, which
// describes the current user, is not part of the test.
bool isReadOnly(const QString &path)
{
    return !(QFile::permissions(path) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

class DiskObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trailing slash lets the tests append relative names directly.
        root = tmp.path() + u'/';
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("src/a/a1")));
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("src/b")));
        touch(root + QStringLiteral("src/top.ini"), "top");
        // The upper-case extension is there for the pattern test, where *.ini has to match it too.
        touch(root + QStringLiteral("src/second.INI"), "second");
        touch(root + QStringLiteral("src/a/in-a.txt"), "a");
        touch(root + QStringLiteral("src/a/a1/in-a1.txt"), "a1");
        touch(root + QStringLiteral("src/b/in-b.txt"), "b");
    }
    QTemporaryDir tmp;
    QString root;
};

TEST_F(DiskObject, ListsFilesAndFoldersDepthFirst)
{
    CDiskObject disk;
    QStringList names;
    ASSERT_TRUE(disk.ListFiles(root + QStringLiteral("src"), &names, 0));
    // With 0 as the last argument the list holds bare names, with 1 in the next call full paths.
    // Files in sub-folders do not appear, and the names come sorted.
    EXPECT_EQ(names, (QStringList{"second.INI", "top.ini"}));
    QStringList paths;
    ASSERT_TRUE(disk.ListFilesMatching(QStringLiteral("*.ini"), root + QStringLiteral("src/"), &paths, 1));
    EXPECT_EQ(paths, (QStringList{root + "src/second.INI", root + "src/top.ini"}));

    QStringList folders;
    ASSERT_TRUE(disk.ListSubfoldersRecursive(root + QStringLiteral("src"), &folders));
    // A folder's children follow it directly, so a/a1 comes before b. The start folder is not
    // listed, and each path ends with a slash.
    EXPECT_EQ(folders, (QStringList{root + "src/a/", root + "src/a/a1/", root + "src/b/"}));

    EXPECT_FALSE(disk.ListFiles(root + QStringLiteral("missing"), &names, 0));
    // The message ends with the search path, which is the folder plus the *.* pattern, not with
    // the bare folder name.
    EXPECT_TRUE(disk.GetErrorMessage().endsWith(root + QStringLiteral("missing/*.*")))
        << disk.GetErrorMessage().toStdString();
    EXPECT_FALSE(disk.GetErrorMessage().startsWith(u' '));
    EXPECT_TRUE(disk.PathExists(root + QStringLiteral("src/top.ini")));
    EXPECT_TRUE(disk.GetErrorMessage().isEmpty()); // every operation clears it
    EXPECT_FALSE(disk.PathExists(root + QStringLiteral("src/none")));
}

TEST_F(DiskObject, CopiesTreesWithReadOnlyCopies)
{
    QLabel feedback;
    CDiskObject disk(&feedback);
    const QString dst = root + QStringLiteral("dst/deep/er");
    // None of the three destination levels exists yet, so the tree copy has to create them all.
    ASSERT_TRUE(disk.CopyFolderTree(root + QStringLiteral("src"), dst)) << disk.GetErrorMessage().toStdString();
    for (const char *file : {"top.ini", "second.INI", "a/in-a.txt", "a/a1/in-a1.txt", "b/in-b.txt"}) {
        SCOPED_TRACE(file);
        const QString copy = dst + u'/' + QString::fromLatin1(file);
        EXPECT_EQ(readAll(copy), readAll(root + QStringLiteral("src/") + QString::fromLatin1(file)));
        EXPECT_TRUE(isReadOnly(copy));
    }
    // Only the copies are made read-only; the source keeps its permissions.
    EXPECT_FALSE(isReadOnly(root + QStringLiteral("src/top.ini")));
    // The label shows the name of the file copied last, and folder b is the last one visited.
    EXPECT_EQ(feedback.text(), QStringLiteral("in-b.txt"));

    // One level only for CopyFolder.
    EXPECT_FALSE(disk.CopyFolder(root + QStringLiteral("src"), root + QStringLiteral("x/y")));
    EXPECT_FALSE(disk.GetErrorMessage().isEmpty());
    EXPECT_EQ(feedback.text(), disk.GetErrorMessage());
    // The call before failed because the parent x was missing. Here x itself is the one level to
    // create, and only the files directly in src follow.
    ASSERT_TRUE(disk.CopyFolder(root + QStringLiteral("src"), root + QStringLiteral("x")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("x/top.ini")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("x/a")));

    ASSERT_TRUE(disk.CopyOneFile(root + QStringLiteral("src/top.ini"), root + QStringLiteral("src/b/in-b.txt")));
    // An existing target is replaced, so the old content "b" is gone.
    EXPECT_EQ(readAll(root + QStringLiteral("src/b/in-b.txt")), QByteArray("top"));
    EXPECT_FALSE(disk.CopyOneFile(root + QStringLiteral("src/none"), root + QStringLiteral("src/b/z")));
    EXPECT_TRUE(disk.GetErrorMessage().endsWith(root + QStringLiteral("src/none")));
    EXPECT_FALSE(disk.CopyOneFile(QString(), root + QStringLiteral("z")));
    // An empty name is refused with a fixed message, while a missing source is reported with its
    // path.
    EXPECT_EQ(disk.GetErrorMessage(), QStringLiteral("CDiskObject internal error"));
}

TEST_F(DiskObject, RemovesTreesDeepestFirstAndEmptiesThemKeepingFolders)
{
    CDiskObject disk;
    ASSERT_TRUE(disk.CopyFolderTree(root + QStringLiteral("src"), root + QStringLiteral("copy")));
    ASSERT_TRUE(disk.DeleteFolderTreeFiles(root + QStringLiteral("copy"))); // read-only files too
    QStringList left;
    ASSERT_TRUE(disk.ListSubfoldersRecursive(root + QStringLiteral("copy"), &left));
    // The folders a, a/a1 and b remain; only their files were deleted.
    EXPECT_EQ(left.size(), 3);
    for (const QString &folder : left)
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << folder.toStdString();

    // A folder can be removed only once it is empty, hence the deepest ones have to go first.
    ASSERT_TRUE(disk.RemoveFolderTree(root + QStringLiteral("src")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("src")));
    EXPECT_FALSE(disk.RemoveFolderTree(QString()));
    EXPECT_EQ(disk.GetErrorMessage(), QStringLiteral("CDiskObject internal error"));

    // A folder with a sub-folder cannot be removed by RemoveFolder; its files are gone.
    EXPECT_FALSE(disk.RemoveFolder(root + QStringLiteral("copy")));
    EXPECT_TRUE(disk.GetErrorMessage().endsWith(root + QStringLiteral("copy/")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("copy/a")));
}

TEST_F(DiskObject, MakesPathsAbsoluteWithoutChangingDirectory)
{
    const QString cwd = QDir::currentPath();
    CDiskObject disk;
    struct Case
    {
        QString path;
        bool folder;
        QString expected;
    };
    const QString parent = QDir::cleanPath(cwd + QStringLiteral("/.."));
    // Backslashes count as separators, and ".." is resolved against the current directory. With
    // /w/t as that directory, "../sub" becomes /w/sub/, as the folder variant adds a slash. An
    // empty path stays empty and does not turn into the current directory.
    const Case cases[] = {
        {"/abs/path", false, "/abs/path"},
        {"/abs/folder", true, "/abs/folder/"},
        {"rel\\file.ini", false, cwd + "/rel/file.ini"},
        {"..\\..\\x", false, QDir::cleanPath(cwd + "/../../x")},
        {"../sub", true, parent + "/sub/"},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString p = c.path;
        if (c.folder)
            disk.MakeFolderPathAbsolute(p);
        else
            disk.MakePathAbsolute(p);
        EXPECT_EQ(p, c.expected);
    }

    ASSERT_TRUE(disk.CreateDirectoryTree(root + QStringLiteral("n/e/s/t/e/d/d/e/e/p")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("n/e/s/t/e/d/d/e/e/p")).isDir());
    EXPECT_FALSE(disk.CreateDirectoryTree(root + QStringLiteral("src/top.ini/below")));
    // The message names the part of the path that is in the way, here a file where a folder is
    // needed, not the full path asked for.
    EXPECT_TRUE(disk.GetErrorMessage().endsWith(root + QStringLiteral("src/top.ini")))
        << disk.GetErrorMessage().toStdString();
    EXPECT_FALSE(disk.CreateDirectoryTree(QString()));
    // Creating ten nested levels must not move the process's current directory either.
    EXPECT_EQ(QDir::currentPath(), cwd);
}

} // namespace
