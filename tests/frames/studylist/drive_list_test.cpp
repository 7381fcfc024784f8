// The drive list over scripted volumes and a sysfs tree made here: bus and media to the
// drive list's numbers and classes, the combo texts, the space survey, and the removable
// medium the study list falls back to.
#include "frames/studylist/device_manager.h"

// Qt
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>

#include "platform/volume_service.h"

namespace {

using platform::VolumeInfo;
using Media = VolumeInfo::Media;
using Bus = VolumeInfo::Bus;

// Fills the fields of a scripted volume that these tests read and leaves ready at its default; a
// test that wants a drive without a medium clears it on the result.
VolumeInfo volume(const QString &root, const QString &name, Media media, Bus bus, qint64 available = 1000,
                  const QString &type = QStringLiteral("ext4"))
{
    VolumeInfo v;
    v.rootPath = root;
    v.name = name;
    v.fileSystemType = type;
    v.media = media;
    v.bus = bus;
    v.bytesAvailable = available;
    v.bytesTotal = 4000;
    // The two free figures differ by 10, so a mix-up of them shows: 1000 available gives 1010
    // free.
    v.bytesFree = available + 10;
    return v;
}

// A number above 0 marks a record in use, and the other slots are skipped. The records are copies:
// they keep their figures through a later Refresh or SurveyVolume, so call this again after each.
std::vector<DriveRecord> used(const CDeviceManager &drives)
{
    std::vector<DriveRecord> records;
    for (const DriveRecord &drive : drives.GetDriveInfoArray())
        if (drive.number > 0)
            records.push_back(drive);
    return records;
}

// The parent folders are made first because QFile::open does not create them. Opening for writing
// is enough to leave an empty file; the destructor closes it.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Comparing the count written with the text's size makes a short write count as a failure too.
bool writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

TEST(DriveList, BusTypeGivesTheClass)
{
    // Bus 7 is the one type in the table that gives class 3. Types 0, 1, 4, 5 and 6 give class 4,
    // and the others listed give class 0; 12 to 16 are not covered.
    struct Case {
        int bus, driveClass;
    } cases[] = {
        {0, 4}, {1, 4}, {2, 0}, {3, 0}, {4, 4}, {5, 4}, {6, 4}, {7, 3}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {17, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CDeviceManager::ClassOfBusType(c.bus), c.driveClass) << "bus " << c.bus;
}

// Eight volumes go in and five records come out. The proc and sysfs mounts and the drive that is
// not ready are left out, and the rest keep the service's order.
TEST(DriveList, RefreshListsTheVolumesThatHoldFiles)
{
    // CDeviceManager gets no service as an argument here, yet its Refresh is to list these
    // volumes, so the scripted service must stand before Refresh is called and live through the
    // test.
    platform::ScriptedVolumeService service;
    service.volumes = {
        volume(QStringLiteral("/"), QString(), Media::Fixed, Bus::Nvme),
        volume(QStringLiteral("/proc"), QString(), Media::Fixed, Bus::Unknown, 0, QStringLiteral("proc")),
        volume(QStringLiteral("/media/u/STICK"), QStringLiteral("STICK"), Media::Removable, Bus::Usb),
        volume(QStringLiteral("/home"), QStringLiteral("data"), Media::Fixed, Bus::Ata),
        volume(QStringLiteral("/media/cdrom"), QStringLiteral("STUDY_CD"), Media::Optical, Bus::Ata),
        volume(QStringLiteral("/net/share"), QString(), Media::Remote, Bus::Unknown, 1000, QStringLiteral("nfs4")),
        volume(QStringLiteral("/sys"), QString(), Media::Fixed, Bus::Unknown, 0, QStringLiteral("sysfs")),
    };
    // Apart from its path, name and the ready flag this equals the optical volume above, so its
    // absence from the rows shows that ready alone decides.
    VolumeInfo notReady = volume(QStringLiteral("/media/empty"), QString(), Media::Optical, Bus::Ata);
    notReady.ready = false;
    service.volumes.push_back(notReady);

    CDeviceManager drives;
    ASSERT_TRUE(drives.Refresh());
    struct Row {
        const char *root;
        const char *combo;
        unsigned driveType;
        int busType, driveClass;
        bool spaceValid;
    } rows[] = {
        {"/", "(/)", 3, 17, 0, true},
        {"/media/u/STICK", "STICK (/media/u/STICK)", 2, 7, 3, true},
        {"/home", "data (/home)", 3, 11, 0, true},
        {"/media/cdrom", "STUDY_CD (/media/cdrom)", 5, 11, 0, true},
        {"/net/share", "(/net/share)", 4, 0, 4, false}, // no bus: class 4, no space
    };
    const std::vector<DriveRecord> records = used(drives);
    // This must stop the test on a mismatch: the loop uses the record's index for rows as well and
    // would read past the array if more records came.
    ASSERT_EQ(records.size(), std::size(rows));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(rows[i].root);
        // Numbers count from 1, since 0 means an unused record, while FindFirstUsb below answers
        // with an index from 0: the stick has number 2 and index 1.
        EXPECT_EQ(records[i].number, int(i) + 1);
        EXPECT_EQ(records[i].root, QLatin1String(rows[i].root));
        EXPECT_EQ(CDeviceManager::ComboText(records[i]), QLatin1String(rows[i].combo));
        EXPECT_EQ(records[i].driveType, rows[i].driveType);
        // Taken from the script, Nvme becomes 17, Usb 7, Ata 11 and an unknown bus 0. The optical
        // drive on Ata still has bus 11; its drive type 5 is what sets it apart.
        EXPECT_EQ(records[i].busType, rows[i].busType);
        EXPECT_EQ(records[i].driveClass, rows[i].driveClass);
        EXPECT_EQ(records[i].space.valid, rows[i].spaceValid);
    }
    // The stick was made with the default 1000 available, so the caller's share is 1000 and the
    // total free is 1000 + 10.
    EXPECT_EQ(records[1].space.freeToCaller, 1000u);
    EXPECT_EQ(records[1].space.total, 4000u);
    EXPECT_EQ(records[1].space.totalFree, 1010u);

    EXPECT_TRUE(drives.IsInternalPresent());
    EXPECT_TRUE(drives.IsUsbPresent());
    EXPECT_EQ(drives.FindFirstUsb(), 1);
    EXPECT_EQ(drives.GetFirstUsbRoot(), QStringLiteral("/media/u/STICK"));
    EXPECT_TRUE(drives.GetFirstUsbSpace().valid);
    EXPECT_EQ(drives.GetInternalSpace(QStringLiteral("/home")).freeToCaller, 1000u);
    // Roots are compared with case, so a path that differs in case alone finds no record and the
    // answer is an invalid space, not zeros marked valid.
    EXPECT_FALSE(drives.GetInternalSpace(QStringLiteral("/HOME")).valid);
    // No bus gives classes 1 and 2.
    std::vector<int> indexes {7};
    // The vector already holds an entry to start with; the test checks the return value and not
    // what becomes of that 7.
    EXPECT_FALSE(drives.GetClass1Indexes(indexes));
    EXPECT_EQ(drives.FindFirstClass1(), -1);
    EXPECT_EQ(drives.FindFirstClass2(), -1);
    EXPECT_FALSE(drives.HasClass1());
    // With no such drive the getters answer with an empty root or an invalid space, even when
    // asked for index 0 of an empty class, so callers must test for that.
    EXPECT_TRUE(drives.GetFirstClass1Root().isEmpty());
    EXPECT_FALSE(drives.GetFirstClass2Space().valid);
    EXPECT_FALSE(drives.GetClass1SpaceAt(0).valid);

    EXPECT_EQ(drives.GetBusType(QStringLiteral("/media/u/STICK")), 7);
    // A path without a record gives 0, the same number as a volume whose bus is unknown, so a
    // caller cannot tell the two apart by this value.
    EXPECT_EQ(drives.GetBusType(QString()), 0);
    EXPECT_EQ(drives.GetVolumeLabel(QStringLiteral("/media/cdrom")), QStringLiteral("STUDY_CD"));
    EXPECT_TRUE(drives.GetVolumeLabel(QStringLiteral("/nowhere")).isEmpty());
}

TEST(DriveList, RefreshTakesAtMostTwentyFourAndKeepsRecordsWithoutVolumes)
{
    platform::ScriptedVolumeService service;
    // Thirty volumes d0 to d29 are offered. The first 24 in list order are taken, so the last
    // record is d23 and d24 to d29 are dropped.
    for (int i = 0; i < 30; ++i)
        service.volumes.push_back(volume(QStringLiteral("/mnt/d%1").arg(i), QString(), Media::Fixed, Bus::Ata));
    CDeviceManager drives;
    ASSERT_TRUE(drives.Refresh());
    const std::vector<DriveRecord> records = used(drives);
    ASSERT_EQ(records.size(), 24u);
    EXPECT_EQ(records.back().root, QStringLiteral("/mnt/d23"));

    // A volume mounted since shows at the next refresh; a listing without volumes keeps
    // what the list had.
    service.volumes = {volume(QStringLiteral("/media/u/NEW"), QStringLiteral("NEW"), Media::Removable, Bus::Usb)};
    // A refresh that finds volumes replaces the whole list: the 24 records from before shrink to
    // one.
    ASSERT_TRUE(drives.Refresh());
    ASSERT_EQ(used(drives).size(), 1u);
    EXPECT_EQ(CDeviceManager::ComboText(used(drives)[0]), QStringLiteral("NEW (/media/u/NEW)"));
    service.volumes.clear();
    // False tells the caller that nothing was listed. The record of the stick stays, although the
    // service no longer names it.
    EXPECT_FALSE(drives.Refresh());
    EXPECT_EQ(used(drives).size(), 1u);
}

TEST(DriveList, SurveyUpdatesTheVolumeHoldingThePath)
{
    platform::ScriptedVolumeService service;
    service.volumes = {
        volume(QStringLiteral("/"), QString(), Media::Fixed, Bus::Ata, 100),
        volume(QStringLiteral("/media/u/STICK"), QStringLiteral("STICK"), Media::Removable, Bus::Usb, 200),
        volume(QStringLiteral("/media/u/STICK2"), QStringLiteral("STICK2"), Media::Removable, Bus::Usb, 300),
    };
    CDeviceManager drives;
    ASSERT_TRUE(drives.Refresh());
    // The figures change after Refresh, so records still hold 100, 200 and 300 while the service
    // says 105, 205 and 305. A record that moves by 5 is one that was surveyed.
    for (VolumeInfo &v : service.volumes)
        v.bytesAvailable += 5;

    // Without a path and without the flag for all volumes there is nothing to survey: the call
    // returns false and the figures stay.
    EXPECT_FALSE(drives.SurveyVolume(QString(), false));
    EXPECT_EQ(used(drives)[1].space.freeToCaller, 200u);

    // "/media/u/STICK" is no prefix of "/media/u/STICK2/..." by components.
    EXPECT_TRUE(drives.SurveyVolume(QStringLiteral("/media/u/STICK2/DICOMDIR"), false));
    std::vector<DriveRecord> records = used(drives);
    // The root "/" holds the path as well, but the deepest volume alone is updated, so this record
    // keeps its 100.
    EXPECT_EQ(records[0].space.freeToCaller, 100u);
    EXPECT_EQ(records[1].space.freeToCaller, 200u);
    EXPECT_EQ(records[2].space.freeToCaller, 305u);

    // With the flag set no path is needed and the other records catch up too.
    EXPECT_TRUE(drives.SurveyVolume(QString(), true));
    records = used(drives);
    EXPECT_EQ(records[0].space.freeToCaller, 105u);
    EXPECT_EQ(records[1].space.freeToCaller, 205u);
}

// Builds a small copy of the kernel's layout: device folders below devices, and class/block
// entries that link to them by name. describeDevice takes the tree's root as an argument, so the
// machine's own disks play no part.
TEST(DriveList, SysfsTellsMediaAndBus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sys = dir.path() + QStringLiteral("/sys");
    const QString devices = sys + QStringLiteral("/devices/pci0000:00");
    struct Disk {
        const char *disk, *partition; // partition empty: the disk is mounted whole
        const char *path;             // below devices/pci0000:00
        const char *removable, *scsiType;
    } disks[] = {
        {"sda", "sda1", "0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "0", "0"},
        {"sdb", "sdb1", "0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "1", "0"},
        {"sr0", "", "0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sr0", "1", "5"},
        {"nvme0n1", "nvme0n1p2", "0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "0", ""},
        {"sdc", "", "0000:00:14.0/usb2/2-1/2-1:1.0/host7/target7:0:0/7:0:0:0/block/sdc", "0", "0"},
    };
    for (const Disk &d : disks) {
        const QString disk = devices + u'/' + QLatin1String(d.path);
        // The value is written with a line end, as sysfs attributes have it, so the reader has to
        // cope with "1\n" and not just "1".
        ASSERT_TRUE(writeText(disk + QStringLiteral("/removable"), QByteArray(d.removable) + '\n'));
        // An empty type leaves the file out altogether. The NVMe disk has none, so its bus 17 must
        // be found without it.
        if (*d.scsiType) {
            ASSERT_TRUE(writeText(disk + QStringLiteral("/device/type"), QByteArray(d.scsiType) + '\n'));
        }
        QString entry = disk;
        QString name = QLatin1String(d.disk);
        // For a partition the link leads to the partition's folder, which has no removable or
        // device/type file of its own. That /dev/sdb1 is removable can be learned only from the
        // disk's folder above it.
        if (*d.partition) {
            entry = disk + u'/' + QLatin1String(d.partition);
            name = QLatin1String(d.partition);
            ASSERT_TRUE(writeText(entry + QStringLiteral("/partition"), "1\n"));
        }
        QDir().mkpath(sys + QStringLiteral("/class/block"));
        ASSERT_TRUE(QFile::link(entry, sys + QStringLiteral("/class/block/") + name));
    }

    // sr0 says removable 1 just as sdb does, but its SCSI type 5 makes it optical, drive type 5
    // instead of 2. loop7 has no entry in the tree and ends as fixed with bus 0; the server's
    // export is told by its file system type nfs4.
    struct Case {
        const char *device, *type;
        unsigned driveType;
        int busType;
    } cases[] = {
        {"/dev/sda1", "ext4", 3, 11},      {"/dev/sdb1", "vfat", 2, 7},      {"/dev/sr0", "iso9660", 5, 11},
        {"/dev/nvme0n1p2", "ext4", 3, 17}, {"/dev/sdc", "exfat", 3, 7}, // a USB disk that does not call itself
                                                                        // removable
        {"/dev/loop7", "squashfs", 3, 0},  {"server:/export", "nfs4", 4, 0}, {"tmpfs", "tmpfs", 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        // A new record for each case, because describeDevice writes into the one it is given and a
        // leftover from the case before could hide a field it did not set.
        VolumeInfo v;
        platform::SystemVolumeService::describeDevice(sys, QLatin1String(c.device), QLatin1String(c.type), &v);
        EXPECT_EQ(CDeviceManager::DriveTypeOf(v), c.driveType);
        EXPECT_EQ(CDeviceManager::BusTypeOf(v), c.busType);
    }
}

TEST(DriveList, TheSystemNamesTheVolumeOfAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SystemVolumeService system;
    // The folder does not exist, so the answer must come from the part of the path that does, as
    // for a folder that is about to be created.
    const std::optional<VolumeInfo> holder = system.volumeFor(dir.path() + QStringLiteral("/not/made/yet"));
    ASSERT_TRUE(holder.has_value());
    // The temporary folder may be reached through a link while mount roots are real paths, so the
    // canonical path is compared.
    EXPECT_TRUE(platform::isPathAtOrBelow(QDir(dir.path()).canonicalPath(), holder->rootPath))
        << qPrintable(holder->rootPath);
    EXPECT_GE(holder->bytesAvailable, 0);
    EXPECT_FALSE(system.volumeFor(QString()).has_value());
}

TEST(DriveList, PathsInsideByWholeComponents)
{
    // "/media/cd/../x" begins with the folder's text but comes to "/media/x", which is outside. An
    // empty path lies in no folder, not even "/", and an empty folder holds nothing.
    struct Case {
        const char *path, *folder;
        bool inside;
    } cases[] = {
        {"/media/cd", "/media/cd", true},
        {"/media/cd/", "/media/cd", true},
        {"/media/cd/DCM/1", "/media/cd/", true},
        {"/media/cdrom", "/media/cd", false},
        {"/media", "/media/cd", false},
        {"/anything", "/", true},
        {"/media/cd/../x", "/media/cd", false},
        {"", "/", false},
        {"/a", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::isPathAtOrBelow(QLatin1String(c.path), QLatin1String(c.folder)), c.inside)
            << c.path << " in " << c.folder;

    // "/media" stands after the deeper "/media/u/A", so neither the first nor the last match would
    // do: the longest root that holds the path wins. "/media/u/AB" is not inside "/media/u/A" and
    // falls to "/media".
    std::vector<VolumeInfo> volumes(3);
    volumes[0].rootPath = QStringLiteral("/");
    volumes[1].rootPath = QStringLiteral("/media/u/A");
    volumes[2].rootPath = QStringLiteral("/media");
    EXPECT_EQ(platform::volumeIndexForPath(volumes, QStringLiteral("/media/u/A/DICOMDIR")), 1);
    EXPECT_EQ(platform::volumeIndexForPath(volumes, QStringLiteral("/media/u/AB")), 2);
    EXPECT_EQ(platform::volumeIndexForPath(volumes, QStringLiteral("/etc")), 0);
    EXPECT_EQ(platform::volumeIndexForPath(volumes, QString()), -1);
}

TEST(DriveList, RemovableFallbackTakesTheFirstMediumWithADicomDir)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fixed = dir.path() + QStringLiteral("/fixed");
    const QString stickWithout = dir.path() + QStringLiteral("/stick");
    const QString usbDisk = dir.path() + QStringLiteral("/usbdisk");
    const QString cd = dir.path() + QStringLiteral("/cd");
    // The fixed disk has a DICOMDIR and stands first in the list, so choosing another root shows
    // that fixed disks are passed over.
    ASSERT_TRUE(touch(fixed + QStringLiteral("/DICOMDIR")));
    ASSERT_TRUE(touch(stickWithout + QStringLiteral("/README")));
    ASSERT_TRUE(touch(usbDisk + QStringLiteral("/dcm/study1/dicomdir"))); // in DCM, any case
    ASSERT_TRUE(touch(cd + QStringLiteral("/DICOMDIR")));

    platform::ScriptedVolumeService service;
    service.volumes = {
        volume(fixed, QString(), Media::Fixed, Bus::Ata),
        volume(stickWithout, QStringLiteral("STICK"), Media::Removable, Bus::Usb),
        volume(cd, QStringLiteral("CD"), Media::Optical, Bus::Ata),
    };
    CDeviceManager drives;
    ASSERT_TRUE(drives.Refresh());
    EXPECT_EQ(FindRemovableDicomDirRoot(drives), cd);

    // A USB disk that does not call itself removable still counts, in list order.
    service.volumes.insert(service.volumes.begin() + 1, volume(usbDisk, QString(), Media::Fixed, Bus::Usb));
    // The manager works on the records of its last Refresh, so a change in the service has no
    // effect until this call.
    ASSERT_TRUE(drives.Refresh());
    EXPECT_EQ(FindRemovableDicomDirRoot(drives), usbDisk);

    service.volumes = {volume(fixed, QString(), Media::Fixed, Bus::Ata),
                       volume(stickWithout, QStringLiteral("STICK"), Media::Removable, Bus::Usb)};
    ASSERT_TRUE(drives.Refresh());
    // The one DICOMDIR left is on the fixed disk, and the stick has none: the answer is an empty
    // string.
    EXPECT_TRUE(FindRemovableDicomDirRoot(drives).isEmpty());
}
