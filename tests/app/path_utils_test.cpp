/*
 * Compares the results of the path helpers with written-out values. The first two tests mostly run
 * tables of path strings through them and check the text that comes back. The other two build real
 * files and folders, with touch() for the files, in a QTemporaryDir that goes away with the test.
 * In the last test the order of steps matters: a file or folder made early is what a later call
 * must fail on.
 */
#include "app/path_utils.h"

// std
#include <filesystem>

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// GoogleTest
#include <gtest/gtest.h>

namespace {

// WriteOnly truncates, so an existing file loses its old content. A failed ASSERT_TRUE leaves only
// this helper: the calling test is marked failed but runs on without the file's bytes.
void touch(const QString &path, const QByteArray &bytes = QByteArray())
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

TEST(PathUtils, SplitPathsAtEitherSeparator)
{
    struct Case
    {
        QString path, name, folder, folderWithSeparator, withoutExtension, title, extension, upperExtension;
    };
    // The last separator of either kind cuts, so DICOM\PAT1/IM2 has the folder DICOM\PAT1. Without
    // a separator the folder is the whole text, not an empty one. An extension starts at the last
    // dot of the last part: archive.tar.gz loses only gz, and /dotted.folder/file loses nothing.
    const Case cases[] = {
        {"/media/cd/DICOM/IM1.dcm", "IM1.dcm", "/media/cd/DICOM", "/media/cd/DICOM/", "/media/cd/DICOM/IM1",
         "IM1", "dcm", "DCM"},
        {"C:\\a\\b\\prog.exe", "prog.exe", "C:\\a\\b", "C:\\a\\b\\", "C:\\a\\b\\prog", "prog", "exe", "EXE"},
        {"DICOM\\PAT1/IM2", "IM2", "DICOM\\PAT1", "DICOM\\PAT1/", "DICOM\\PAT1/IM2", "IM2", "", ""},
        {"no-separator.txt", "no-separator.txt", "no-separator.txt", "no-separator.txt", "no-separator",
         "no-separator", "txt", "TXT"},
        {"/dotted.folder/file", "file", "/dotted.folder", "/dotted.folder/", "/dotted.folder/file", "file", "", ""},
        {"archive.tar.gz", "archive.tar.gz", "archive.tar.gz", "archive.tar.gz", "archive.tar", "archive.tar",
         "gz", "GZ"},
        {"/folder/", "", "/folder", "/folder/", "/folder/", "", "", ""},
        {"", "", "", "", "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(GetFileNameFromPath(c.path), c.name);
        EXPECT_EQ(GetFolderFromPath(c.path, false), c.folder);
        EXPECT_EQ(GetFolderFromPath(c.path, true), c.folderWithSeparator);
        EXPECT_EQ(RemoveFileExtension(c.path), c.withoutExtension);
        EXPECT_EQ(GetFileTitleFromPath(c.path), c.title);
        EXPECT_EQ(GetFileExtension(c.path, false), c.extension);
        EXPECT_EQ(GetFileExtension(c.path, true), c.upperExtension);
    }

    struct SplitCase
    {
        QString text, separator;
        bool fromEnd;
        QString expected;
    };
    // From the end the result is the text after the cut, or the whole text if there is no cut;
    // from the start it is the text before, or empty. The last row is cut at '@' alone: a@b%c does
    // not hold the whole separator, and its later '%' cuts nothing.
    const SplitCase splits[] = {
        {"C:\\a\\b\\file.dcm", "\\", true, "file.dcm"},
        {"no separator", "\\", true, "no separator"},
        {"key=value=x", "=", false, "key"},
        {"no separator", "|", false, ""},
        {"a@%#$b@%#$", "@%#$", false, "a"},
        {"a@b%c", "@%#$", true, "b%c"},
    };
    for (const SplitCase &c : splits) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SplitAtSeparator(c.text, c.separator, c.fromEnd), c.expected);
    }
}

TEST(PathUtils, ProgramFolderResolvesParentLevels)
{
    struct Case
    {
        QString program, folder;
    };
    // Backslashes come out as slashes, and ".." removes the part before it: bin goes, then lib,
    // leaving /opt/zavrix/. At the root there is nothing to remove, and a single "." stays.
    const Case cases[] = {
        {"C:\\a\\b\\..\\c\\prog.exe", "C:/a/c/"},
        {"/opt/zavrix/bin/../lib/../viewer", "/opt/zavrix/"},
        {"/a/./b/prog", "/a/./b/"},
        {"/../prog", "/"},
        {"prog", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        EXPECT_EQ(FolderFromProgramPath(c.program), c.folder);
    }
    const QString module = GetModuleFolder();
    EXPECT_TRUE(module.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo::exists(module + GetFileNameFromPath(GetModuleFilePath())));
    EXPECT_TRUE(GetUserDataFolder().endsWith(QStringLiteral("/Halvoran/Zavrix3/PV/")));
}

TEST(PathUtils, FindFilesRecursiveFiltersAndCountsTheTopLevelOnly)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("sub/deeper")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("$RECYCLE.BIN/x")));
    touch(root + QStringLiteral("/a.txt"));
    touch(root + QStringLiteral("/B.TXT"));
    touch(root + QStringLiteral("/c.dcm"));
    touch(root + QStringLiteral("/sub/d.Txt"));
    touch(root + QStringLiteral("/sub/deeper/e.txt"));
    touch(root + QStringLiteral("/$RECYCLE.BIN/x/f.txt"));
    // The link leads back to root, so a search that followed it would meet the same files again.
    // It can only be made once sub exists.
    std::filesystem::create_directory_symlink(root.toStdString(), (root + QStringLiteral("/sub/loop")).toStdString());

    QStringList found;
    // Matches from all levels are listed, but the result counts those directly in root: a.txt and
    // B.TXT, 2 of the 4. The extension matches in either case.
    EXPECT_EQ(FindFilesRecursive(&found, root, QStringLiteral("txt")), 2);
    found.sort();
    const QStringList expected{root + "/B.TXT", root + "/a.txt", root + "/sub/d.Txt", root + "/sub/deeper/e.txt"};
    EXPECT_EQ(found, expected);

    QStringList all;
    // An empty extension filters nothing: d.Txt is counted, e.txt one level down is only listed.
    EXPECT_EQ(FindFilesRecursive(&all, root + QStringLiteral("/sub"), QString()), 1);
    EXPECT_EQ(all.size(), 2);

    QStringList recycled;
    // f.txt lies directly in this folder, yet is not found: the recycle folder counts even when it
    // is above the starting point.
    EXPECT_EQ(FindFilesRecursive(&recycled, root + QStringLiteral("/$RECYCLE.BIN/x"), QString()), 0);
    EXPECT_TRUE(recycled.isEmpty());
    EXPECT_EQ(FindFilesRecursive(&recycled, root + QStringLiteral("/missing"), QString()), 0);
    EXPECT_EQ(FindFilesRecursive(nullptr, root, QString()), 0);

    QStringList names;
    // Two names are listed while 0 is returned, so the result is not their number. $RECYCLE.BIN is
    // kept here, unlike in the file search.
    EXPECT_EQ(ListSubfolderNames(&names, root), 0);
    EXPECT_EQ(names, (QStringList{"$RECYCLE.BIN", "sub"}));
}

TEST(PathUtils, FolderAndFileOperationsNeverChangeTheCurrentDirectory)
{
    QTemporaryDir tmp;
    const QString cwd = QDir::currentPath();

    // Any depth, with or without a final separator.
    const QString deep = tmp.path() + QStringLiteral("/1/2/3/4/5/6/7/8/9/10/11/12");
    EXPECT_TRUE(CreateFolderPath(deep));
    EXPECT_TRUE(CreateFolderPath(tmp.path() + QStringLiteral("/x/y/z/w/v/u/")));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(CreateFolderPath(deep)); // exists already
    // Longer than the old 260-character limit.
    const QString longPath = tmp.path() + u'/' + QString(200, u'a') + u'/' + QString(200, u'b');
    EXPECT_TRUE(CreateFolderPath(longPath));
    touch(tmp.path() + QStringLiteral("/file"));
    EXPECT_FALSE(CreateFolderPath(tmp.path() + QStringLiteral("/file/below")));
    EXPECT_FALSE(CreateFolderPath(QString()));

    EXPECT_TRUE(IsFolderWritable(tmp.path()));
    // Asking about a missing folder creates it. The entry count below, hidden files included,
    // shows that nothing is left inside.
    EXPECT_TRUE(IsFolderWritable(tmp.path() + QStringLiteral("/made/on/demand")));
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/made/on/demand")).isDir());
    EXPECT_EQ(QDir(tmp.path() + QStringLiteral("/made/on/demand")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
    EXPECT_FALSE(IsFolderWritable(tmp.path() + QStringLiteral("/file/below")));

    const QString readOnly = tmp.path() + QStringLiteral("/readonly.ini");
    touch(readOnly, "abc");
    // A folder or a missing file gives 0 too, so 0 alone does not mean an empty file.
    EXPECT_EQ(GetFileByteSize(readOnly), 3);
    EXPECT_EQ(GetFileByteSize(tmp.path()), 0);
    EXPECT_EQ(GetFileByteSize(tmp.path() + QStringLiteral("/missing")), 0);
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner));
    EXPECT_TRUE(IsFileReadable(readOnly));
    EXPECT_TRUE(IsFileReadable(tmp.path()));
    EXPECT_FALSE(IsFileReadable(tmp.path() + QStringLiteral("/missing")));
    // A file without write permission must still be deleted; a missing file and a folder both give
    // false.
    EXPECT_TRUE(DeleteFileWithRetries(readOnly));
    EXPECT_FALSE(QFileInfo::exists(readOnly));
    EXPECT_FALSE(DeleteFileWithRetries(readOnly));
    EXPECT_FALSE(DeleteFileWithRetries(tmp.path() + QStringLiteral("/1")));

    const QString bom = tmp.path() + QStringLiteral("/bom.ini");
    touch(bom, "old content");
    EXPECT_TRUE(CreateUtf8BomFile(bom));
    QFile f(bom);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF"));
    EXPECT_FALSE(CreateUtf8BomFile(tmp.path() + QStringLiteral("/no/such/bom.ini")));

    EXPECT_EQ(QDir::currentPath(), cwd);
}

} // namespace
