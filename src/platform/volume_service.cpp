/*
 * Finds which mounted volume holds a path and describes volumes by media and bus. Paths are
 * compared as cleaned text, component by component, in the general lookup, while the system
 * service asks Qt for the mount of the nearest existing folder. Each Qt storage entry is copied
 * into a VolumeInfo and then completed from sysfs. Callers reach the service through instance(),
 * which prefers an installed one.
 */
#include "platform/volume_service.h"

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace platform {
namespace {

// Not owned; null means that the system service answers.
VolumeService *g_installed = nullptr;

// Works on the text alone and follows no links: "/media/cd/../usb/" becomes "/media/usb".
QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// File systems whose files live on another machine.
bool isNetworkFileSystem(const QString &type)
{
    static const QStringList kTypes {
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),  QStringLiteral("cifs"),       QStringLiteral("smb3"),
        QStringLiteral("smbfs"),      QStringLiteral("ncpfs"), QStringLiteral("afs"),        QStringLiteral("ceph"),
        QStringLiteral("glusterfs"),  QStringLiteral("sshfs"), QStringLiteral("fuse.sshfs"), QStringLiteral("davfs"),
        QStringLiteral("fuse.davfs"),
    };
    return kTypes.contains(type);
}

QByteArray readSmallFile(const QString &path)
{
    // A file that cannot be opened gives an empty array, which matches none of the values compared
    // with. Trimming drops the newline that ends a sysfs value, so "1\n" equals "1".
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(64).trimmed();
}

VolumeInfo::Bus busOfDevicePath(const QString &devicePath, const QString &diskName)
{
    if (diskName.startsWith(QLatin1String("nvme")))
        return VolumeInfo::Bus::Nvme;
    const QStringList parts = devicePath.split(u'/', Qt::SkipEmptyParts);
    // The device tree runs from the controller down, so the first bus named on the way is
    // the one the disk hangs on (a SATA disk in a USB enclosure counts as USB).
    for (const QString &part : parts) {
        // In ".../0000:00:14.0/usb2/2-1/..." the part "usb2" decides, whatever follows it.
        if (part.startsWith(QLatin1String("usb")))
            return VolumeInfo::Bus::Usb;
        if (part.startsWith(QLatin1String("nvme")))
            return VolumeInfo::Bus::Nvme;
        if (part.startsWith(QLatin1String("ata")))
            return VolumeInfo::Bus::Ata;
    }
    return VolumeInfo::Bus::Unknown;
}

} // namespace

bool isPathAtOrBelow(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString p = cleanAbsolute(path);
    const QString f = cleanAbsolute(folder);
    // The root folder needs its own case: it already ends in the separator, so the test below
    // would look for a second '/' after it.
    if (p == f || f == u'/')
        return true;
    // The character after the folder's text must be a separator: for "/media/cd" against
    // "/media/cdrom", position 9 holds 'r', so it is not inside.
    return p.size() > f.size() && p.startsWith(f) && p.at(f.size()) == u'/';
}

int volumeIndexForPath(const std::vector<VolumeInfo> &volumes, const QString &path)
{
    int best = -1;
    qsizetype bestLength = -1;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const QString root = volumes[i].rootPath;
        if (!isPathAtOrBelow(path, root))
            continue;
        // Measured after cleaning, so a final '/' does not make a root look deeper. For
        // "/media/cd/a", the root "/media/cd" (9) beats "/" (1); between equal roots the first
        // listed stays.
        const qsizetype length = QDir::cleanPath(root).size();
        if (length > bestLength) {
            best = int(i);
            bestLength = length;
        }
    }
    return best;
}

std::optional<VolumeInfo> VolumeService::volumeFor(const QString &path) const
{
    const std::vector<VolumeInfo> volumes = mountedVolumes();
    const int index = volumeIndexForPath(volumes, path);
    if (index < 0)
        return std::nullopt;
    return volumes[std::size_t(index)];
}

VolumeService &VolumeService::instance()
{
    static SystemVolumeService system;
    return g_installed ? *g_installed : system;
}

void VolumeService::install(VolumeService *service)
{
    g_installed = service;
}

SystemVolumeService::SystemVolumeService(const QString &sysRoot)
    : m_sysRoot(sysRoot)
{ }

void SystemVolumeService::describeDevice(const QString &sysRoot, const QString &device, const QString &fileSystemType,
                                         VolumeInfo *volume)
{
    // Set first because the early returns below leave these values as the answer.
    volume->media = VolumeInfo::Media::Fixed;
    volume->bus = VolumeInfo::Bus::Unknown;
    if (isNetworkFileSystem(fileSystemType)) {
        volume->media = VolumeInfo::Media::Remote;
        return;
    }
    if (!device.startsWith(u'/'))
        return; // no block device behind it
    // "/dev/disk/by-label/X" and "/dev/mapper/x" are links to the device node.
    const QString node = QFileInfo(device).canonicalFilePath();
    // A device node that does not exist resolves to an empty path; the name is then taken from the
    // device text, so its sysfs entry can still be found.
    const QString name = QFileInfo(node.isEmpty() ? device : node).fileName();
    // The class entry is a link into the device tree; resolving it gives the full path from which
    // the bus is read.
    QString entry = QFileInfo(sysRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (name.isEmpty() || entry.isEmpty())
        return;
    // A partition's entry lies inside its disk's.
    if (QFileInfo::exists(entry + QStringLiteral("/partition")))
        entry = QFileInfo(entry).path();
    // For a partition ".../block/sdb/sdb1" the entry is now ".../block/sdb" and the name "sdb";
    // the type and removable files are read from the disk's folder.
    const QString diskName = QFileInfo(entry).fileName();

    // Optical is tested before removable, since optical drives commonly report a removable medium
    // as well.
    if (diskName.startsWith(QLatin1String("sr")) || readSmallFile(entry + QStringLiteral("/device/type")) == "5")
        volume->media = VolumeInfo::Media::Optical;
    else if (readSmallFile(entry + QStringLiteral("/removable")) == "1")
        volume->media = VolumeInfo::Media::Removable;
    volume->bus = busOfDevicePath(entry, diskName);
}

VolumeInfo SystemVolumeService::describe(const QStorageInfo &storage) const
{
    VolumeInfo volume;
    volume.rootPath = storage.rootPath();
    volume.name = storage.name();
    volume.device = QString::fromLocal8Bit(storage.device());
    volume.fileSystemType = QString::fromLatin1(storage.fileSystemType());
    volume.ready = storage.isValid() && storage.isReady();
    volume.readOnly = storage.isReadOnly();
    // A volume that is not ready keeps -1, unknown, for its sizes.
    if (volume.ready) {
        volume.bytesAvailable = storage.bytesAvailable();
        volume.bytesTotal = storage.bytesTotal();
        volume.bytesFree = storage.bytesFree();
    }
    // Comes after the device and file-system type are filled in, as both are its input.
    describeDevice(m_sysRoot, volume.device, volume.fileSystemType, &volume);
    return volume;
}

std::vector<VolumeInfo> SystemVolumeService::mountedVolumes() const
{
    std::vector<VolumeInfo> volumes;
    const QList<QStorageInfo> mounted = QStorageInfo::mountedVolumes();
    volumes.reserve(std::size_t(mounted.size()));
    for (const QStorageInfo &storage : mounted)
        volumes.push_back(describe(storage));
    return volumes;
}

std::optional<VolumeInfo> SystemVolumeService::volumeFor(const QString &path) const
{
    if (path.isEmpty())
        return std::nullopt;
    // The system knows best which mount holds a path (bind mounts, mounts over mounts,
    // links on the way); a path still to be made is held by the volume of its nearest
    // existing folder.
    QString existing = cleanAbsolute(path);
    // Climbs one folder at a time and stops at "/" at the latest: with only "/media/usb" present,
    // "/media/usb/new/sub" takes two steps.
    while (!QFileInfo::exists(existing) && existing != u'/')
        existing = QFileInfo(existing).path();
    const QStorageInfo storage(existing);
    if (!storage.isValid())
        return std::nullopt;
    return describe(storage);
}

} // namespace platform
