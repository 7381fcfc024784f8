/*
 * Builds a throwaway configuration folder on disk and runs the loader's passes over it. Tests put
 * files in place first and load afterwards, because a load reads what the folder holds at that
 * moment. The desktop geometry is scripted from construction to destruction, so results do not
 * depend on the real monitors.
 */
#include "config_test_support.h"

#include "app/config_loader.h"
#include "test_data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

ConfigFolderFixture::ConfigFolderFixture()
{
    QDir().mkpath(config());
    SetDesktopGeometryOverride(scriptedDesktop());
}

ConfigFolderFixture::~ConfigFolderFixture()
{
    // The override is not held by the fixture, so it must be dropped here or later tests would
    // still see the scripted desktop.
    SetDesktopGeometryOverride(std::nullopt);
}

DesktopGeometry ConfigFolderFixture::scriptedDesktop()
{
    DesktopGeometry desktop;
    desktop.WorkArea = {0, 0, 1920, 1040};
    desktop.Monitors = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    return desktop;
}

QString ConfigFolderFixture::repositoryConfig()
{
    return QDir::cleanPath(testdata::fixture(QStringLiteral("../../config")));
}

static void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

void ConfigFolderFixture::writeShipped(const QString &name, const QByteArray &text) const
{
    writeFile(config() + name, text);
}

void ConfigFolderFixture::writeUserCopy(const QString &name, const QByteArray &text) const
{
    writeFile(base() + name, text);
}

void ConfigFolderFixture::copyRepositoryConfig() const
{
    const QDir source(repositoryConfig());
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = config() + source.relativeFilePath(file);
        // QFile::copy creates no folders, so the target's folder comes first. It does not
        // overwrite either, so a file written earlier with writeShipped stays.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

_USER_PARAM_ ConfigFolderFixture::loadShipped(int *result) const
{
    _USER_PARAM_ param;
    param.ConfigFolder = config();
    const int ok = ReadConfigFiles(&param);
    if (result)
        *result = ok;
    return param;
}

_USER_PARAM_ ConfigFolderFixture::loadBoth(int *result) const
{
    int ok = 0;
    _USER_PARAM_ param = loadShipped(&ok);
    // The second pass continues on the same record. If the first fails, it is skipped and the
    // caller gets the record as it stood.
    if (ok) {
        param.ConfigFolder = base();
        ok = ReadUserConfigFiles(&param);
    }
    if (result)
        *result = ok;
    return param;
}
