/*
 * Starts the core services on temporary folders and checks what they leave in the global
 * configuration manager. One test gives the program folder a copy of the repository's
 * configuration, the other leaves both folders empty. Each holds a ProcessObjectsScope from before
 * the start until its end.
 */
#include "app/application/core_startup.h"

#include "app/my_config_manager.h"
#include "app/process_objects.h"

#include "test_data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The target path is joined without a separator, so the destination has to end with a slash.
// QFile::copy does not overwrite, which is enough for a fresh folder.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
}

} // namespace

TEST(CoreStartup, LoadsTheShippedConfigurationAndTheDicomEnvironment)
{
    ProcessObjectsScope objects;
    QTemporaryDir program;
    QTemporaryDir data;
    // The slash matters twice: copyTree needs it, and the base folder is compared with this exact
    // string.
    const QString programFolder = program.path() + u'/';
    copyTree(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config"))), programFolder + QStringLiteral("Config/"));

    const CoreStartupResult result = StartCoreServices(programFolder, data.path() + u'/');
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.baseFolder, programFolder) << "a writable program folder is the base";
    EXPECT_TRUE(theConfigManager().IsLoaded());
    EXPECT_EQ(theConfigManager().GetUserParam()->ConfigFolder, programFolder);
    EXPECT_EQ(theConfigManager().GetUserParam()->UserName, QStringLiteral("PortableViewer"));
}

TEST(CoreStartup, MissingConfigurationStillStartsOnTheBuiltInValues)
{
    // A medium without a readable "Config" keeps every built-in value rather than refusing to start.
    ProcessObjectsScope objects;
    QTemporaryDir program;
    QTemporaryDir data;
    const CoreStartupResult result = StartCoreServices(program.path() + u'/', data.path() + u'/');
    EXPECT_TRUE(result.ok) << result.error.toStdString();
}
