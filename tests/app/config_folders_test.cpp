/*
 * Checks how the base folder is chosen between a program folder and a data folder, and how the
 * shipped configuration is copied to the latter. Every test builds its own tree in a temporary
 * folder. Folders that cannot be written are made by placing them below a plain file, which needs
 * no permission bits and so holds for root too.
 */
#include "app/config_folders.h"
#include "app/path_utils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates the missing parent folders and replaces an existing file, so a test can lay out a tree
// by its file paths alone.
void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TEST(ConfigFolders, WritableProgramFolderIsTheBaseAndConfigStaysUntouched)
{
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("program"));
    const QString data = root.filePath(QStringLiteral("data"));
    writeFile(program + QStringLiteral("/Config/misc.ini"), "[a]\n");
    // Hidden entries are listed too, so that a leftover probe file with a leading dot would show.
    const QStringList before = QDir(program + QStringLiteral("/Config")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // The folders go in without a final slash and the chosen one comes back with it.
    EXPECT_EQ(ChooseBaseFolder(program, data), program + QStringLiteral("/"));
    EXPECT_EQ(QDir(program + QStringLiteral("/Config")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(QDir(program).entryList(QDir::Files | QDir::Hidden), QStringList()); // the write probe is gone
    // The data folder was never created by the test, so this shows that it is left alone while the
    // program folder will do.
    EXPECT_FALSE(QFileInfo::exists(data));
}

TEST(ConfigFolders, UnwritableProgramFolderCopiesConfigToTheDataFolder)
{
    QTemporaryDir root;
    // A folder below a plain file can be neither created nor written, whoever runs the test.
    writeFile(root.filePath(QStringLiteral("medium")), "not a folder");
    const QString program = root.filePath(QStringLiteral("medium/viewer"));
    EXPECT_FALSE(IsFolderWritable(program));
    const QString data = root.filePath(QStringLiteral("data"));
    // There is no configuration to copy here, yet the data folder is chosen and, as the next check
    // shows, created.
    EXPECT_EQ(ChooseBaseFolder(program, data), data + QStringLiteral("/"));
    EXPECT_TRUE(QFileInfo(data).isDir());
}

TEST(ConfigFolders, DataFolderCopyReplacesShippedFilesAndKeepsItsOwn)
{
    // The copy step on its own: the program folder's "Config" is read-only on a medium.
    QTemporaryDir root;
    const QString shipped = root.filePath(QStringLiteral("medium/Config"));
    writeFile(shipped + QStringLiteral("/style_info.ini"), "[ViewerStyle]\nFontSize=6\n");
    writeFile(shipped + QStringLiteral("/MultiLanguage/MultiLanguage_German.ini"), "[1]\nTEXT=OK\n");
    // QFile::copy takes over the permissions of its source. A copy left read-only could not be
    // written by later saves, hence the check for the owner's write permission below.
    QFile::setPermissions(shipped + QStringLiteral("/style_info.ini"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QString data = root.filePath(QStringLiteral("data"));
    writeFile(data + QStringLiteral("/Config/style_info.ini"), "old");
    writeFile(data + QStringLiteral("/Config/language_info.ini"), "[Language]\nLanguage=German\n");

    CopyShippedConfig(root.filePath(QStringLiteral("medium")), data);
    EXPECT_EQ(readFile(data + QStringLiteral("/Config/style_info.ini")), "[ViewerStyle]\nFontSize=6\n");
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Config/style_info.ini")).permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(readFile(data + QStringLiteral("/Config/MultiLanguage/MultiLanguage_German.ini")), "[1]\nTEXT=OK\n");
    // This file has no shipped counterpart, so the copy must neither remove nor change it, while
    // the old style file beside it is replaced.
    EXPECT_EQ(readFile(data + QStringLiteral("/Config/language_info.ini")), "[Language]\nLanguage=German\n");
    EXPECT_EQ(readFile(shipped + QStringLiteral("/style_info.ini")), "[ViewerStyle]\nFontSize=6\n");
}

TEST(ConfigFolders, NoWritableFolderKeepsReadingTheShippedFiles)
{
    QTemporaryDir root;
    writeFile(root.filePath(QStringLiteral("medium")), "not a folder");
    writeFile(root.filePath(QStringLiteral("home")), "not a folder either");
    const QString program = root.filePath(QStringLiteral("medium/viewer"));
    const QString data = root.filePath(QStringLiteral("home/data"));
    // With both folders below plain files nothing can be written, and the choice falls back to the
    // program folder, where the files can at least be read.
    EXPECT_EQ(ChooseBaseFolder(program, data), program + QStringLiteral("/"));
}
