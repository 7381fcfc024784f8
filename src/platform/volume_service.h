#pragma once

// Qt
#include <QString>
// std
#include <optional>
#include <vector>

class QStorageInfo;

namespace platform {

// One mounted volume as the drive list and the copy to a folder see it.
struct VolumeInfo {
    enum class Media {
        Fixed,
        Removable, // the disk says its medium can be taken out (USB sticks, card readers)
        Optical,
        Remote, // a network file system
    };
    enum class Bus {
        Unknown,
        Usb,
        Ata, // ATA, SATA and ATAPI
        Nvme,
    };

    QString rootPath;       // the mount point, without a final '/' (except "/" itself)
    QString name;           // the volume label; empty when it has none
    QString device;         // "/dev/sdb1", "server:/export", "proc"
    QString fileSystemType; // "vfat", "iso9660", "proc"
    bool ready = true;
    bool readOnly = false;
    qint64 bytesAvailable = -1; // to this user; -1 when unknown
    qint64 bytesTotal = -1;
    qint64 bytesFree = -1;
    Media media = Media::Fixed;
    Bus bus = Bus::Unknown;
};

// Whether path names folder itself or something below it, comparing whole components
// exactly ("/media/cd" holds "/media/cd/a", not "/media/cdrom"). Both are cleaned of
// "." and ".." and double separators; relative paths are taken against the current
// directory. An empty path or folder is never inside anything.
bool isPathAtOrBelow(const QString &path, const QString &folder);

// The index of the volume whose root is the longest component prefix of path; -1 when
// none is, or for an empty path.
int volumeIndexForPath(const std::vector<VolumeInfo> &volumes, const QString &path);

// The mounted volumes of the machine. The program uses the system's; tests install a
// scripted one. User-interface thread, or any thread for a service that is not changed
// while it is used.
class VolumeService {
public:
    virtual ~VolumeService() = default;
    // In the order the system lists its mounts.
    virtual std::vector<VolumeInfo> mountedVolumes() const = 0;
    // The volume that holds path (see volumeIndexForPath); nullopt when none does.
    virtual std::optional<VolumeInfo> volumeFor(const QString &path) const;

    // The installed service, else the system's. The caller keeps ownership of what it
    // installs and uninstalls it (null) before destroying it.
    static VolumeService &instance();
    static void install(VolumeService *service);
};

// The mounts Qt reports (QStorageInfo), each described from the block device's entry in
// sysfs: an "sr" device or a SCSI type 5 is optical, a disk whose "removable" reads 1 is
// removable, a network file system is remote; the bus is read from the device's path in
// the device tree. The sysfs root can be moved for tests.
class SystemVolumeService : public VolumeService {
public:
    explicit SystemVolumeService(const QString &sysRoot = QStringLiteral("/sys"));
    std::vector<VolumeInfo> mountedVolumes() const override;
    std::optional<VolumeInfo> volumeFor(const QString &path) const override;

    // Media and bus of a block device ("/dev/sdb1", or a link to it) under sysRoot; the
    // file-system type tells network mounts, which have no block device.
    static void describeDevice(const QString &sysRoot, const QString &device, const QString &fileSystemType,
                               VolumeInfo *volume);

private:
    VolumeInfo describe(const QStorageInfo &storage) const;

    QString m_sysRoot;
};

// Lists the volumes it is given, and installs itself for its lifetime.
class ScriptedVolumeService : public VolumeService {
public:
    ScriptedVolumeService() { install(this); }
    ~ScriptedVolumeService() override { install(nullptr); }
    ScriptedVolumeService(const ScriptedVolumeService &) = delete;
    ScriptedVolumeService &operator=(const ScriptedVolumeService &) = delete;

    std::vector<VolumeInfo> mountedVolumes() const override { return volumes; }

    std::vector<VolumeInfo> volumes;
};

} // namespace platform
