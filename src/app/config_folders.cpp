#include "app/config_folders.h"

#include "app/path_utils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Copies every file of the tree, replacing files of the same name, and makes each copy writable
// by its owner: the shipped files may be read-only on the medium.
void copyTree(const QString &from, const QString &to)
{
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFileInfo::exists(target)) {
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
            QFile::remove(target);
        }
        if (QFile::copy(file, target))
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    }
}

} // namespace

void CopyShippedConfig(const QString &programFolder, const QString &dataFolder)
{
    const QString shipped = withSlash(programFolder) + QStringLiteral("Config");
    if (QFileInfo(shipped).isDir())
        copyTree(shipped, withSlash(dataFolder) + QStringLiteral("Config"));
}

QString ChooseBaseFolder(const QString &programFolder, const QString &dataFolder)
{
    const QString program = withSlash(programFolder);
    if (IsFolderWritable(program))
        return program;
    const QString data = withSlash(dataFolder);
    if (!IsFolderWritable(data)) {
        // Nowhere to write: read the shipped files where they are rather than from a data
        // folder that holds none.
        return program;
    }
    CopyShippedConfig(program, data);
    return data;
}
