#pragma once

// Qt
#include <QString>
// std
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {
class VolumeService;
struct VolumeInfo;
} // namespace platform

// Space of one drive, as the space queries answer it.
struct DriveSpace {
    bool valid = false; // the three values were obtained
    int reserved = 0;
    std::uint64_t freeToCaller = 0; // bytes this user may still write
    std::uint64_t total = 0;
    std::uint64_t totalFree = 0;
};

// One mounted volume of the drive list.
struct DriveRecord {
    int number = 0; // 1-based position; 0: an empty record
    QString root;   // the mount point
    QString label;  // the volume name; empty when it has none
    unsigned driveType = 0;
    int busType = 0;
    int driveClass = 0;
    int preferred = 0; // never set; a preference mark for FindFirstClass1
    int reserved = 0;
    DriveSpace space;
};

// The mounted volumes of the machine for the drive list of the DICOMDIR browser, read
// from a volume service (the installed one unless another is given): one record per
// volume that holds files, pseudo file systems and volumes that are not ready left out,
// at most kMaxDrives, in the order the system lists them.
//
// Numbers follow the drive list's conventions. Drive type: 2 removable, 3 fixed,
// 4 remote, 5 optical. Bus type: 7 USB, 11 ATA/SATA, 17 NVMe, 0 unknown. The drive class
// follows from the bus (ClassOfBusType); classes 1 and 2 are never given, so their
// queries always answer "none".
//
// Every operation that reads or changes the records holds the lock, so a refresh, a
// survey and a query never see each other half done.
class CDeviceManager {
public:
    static constexpr int kMaxDrives = 24;
    enum DriveType : unsigned { DriveRemovable = 2, DriveFixed = 3, DriveRemote = 4, DriveOptical = 5 };
    enum BusType : int { BusUnknown = 0, BusUsb = 7, BusSata = 11, BusNvme = 17 };

    // The service is not owned and must outlive the manager; null: the installed one.
    explicit CDeviceManager(platform::VolumeService *service = nullptr);
    virtual ~CDeviceManager();
    CDeviceManager(const CDeviceManager &) = delete;
    CDeviceManager &operator=(const CDeviceManager &) = delete;

    // Of the volume mounted at root; 0 for an empty root or one that is not mounted.
    virtual int GetBusType(const QString &root) const;
    // Empty when the volume has no name or is not mounted.
    virtual QString GetVolumeLabel(const QString &root) const;
    // Lists the volumes again and surveys the space of all of them. False, keeping the
    // records, when the service lists no volume at all.
    virtual bool Refresh();
    // Fills the space records: of every drive when `all`, else of the drive whose root
    // is the longest component prefix of path (only that one). False for an empty path
    // when not `all`. Class 4 drives get cleared space, class 1 drives keep theirs.
    virtual bool SurveyVolume(const QString &path, bool all);
    virtual bool ResetClass1Space();
    virtual bool GetClass1Indexes(std::vector<int> &indexes) const;
    virtual int FindFirstClass1() const;
    virtual int FindFirstClass2() const;
    virtual int FindFirstUsb() const;
    // The space of the internal drive mounted at root; zeros when there is none.
    virtual DriveSpace GetInternalSpace(const QString &root) const;
    virtual DriveSpace GetClass1SpaceAt(int index) const;
    virtual DriveSpace GetFirstClass1Space() const;
    virtual DriveSpace GetFirstClass2Space() const;
    virtual DriveSpace GetFirstUsbSpace() const;
    virtual QString GetClass1RootAt(int index) const;
    virtual QString GetFirstClass1Root() const;
    virtual QString GetFirstClass2Root() const;
    virtual QString GetFirstUsbRoot() const;
    virtual bool HasClass1() const;

    // A copy of the records, the used ones first; empty records have number 0.
    std::array<DriveRecord, kMaxDrives> GetDriveInfoArray() const;
    bool IsInternalPresent() const;
    bool IsUsbPresent() const;

    // The class of a bus type: 3 for USB, 0 for the internal buses (ATAPI 2, ATA 3,
    // RAID 8, SATA 11), 4 for none and the external ones (SCSI 1, IEEE 1394 4, SSA 5,
    // Fibre Channel 6), 0 for the rest.
    static int ClassOfBusType(int busType);
    static unsigned DriveTypeOf(const platform::VolumeInfo &volume);
    static int BusTypeOf(const platform::VolumeInfo &volume);
    // File systems of the kernel's own making (proc, sysfs, cgroup ...), never a drive.
    static bool IsPseudoFileSystem(const QString &type);
    // The drive combo's text of a record: "label (root)", or "(root)" without a label.
    static QString ComboText(const DriveRecord &record);

private:
    int findFirstOfClass(int driveClass, bool present) const;
    DriveSpace spaceAt(int index) const;

    platform::VolumeService *m_service;
    mutable std::mutex m_lock;
    bool m_internalPresent = false;
    bool m_class1Present = false;
    bool m_class2Present = false;
    bool m_usbPresent = false;
    std::array<DriveRecord, kMaxDrives> m_drives;
};

// Where the study list looks when nothing else names a medium: the root of the first
// removable, USB or optical drive of the list that holds a DICOMDIR the reader would take
// (at the root, or in a sub-folder of its DCM folder); empty when none does.
QString FindRemovableDicomDirRoot(const CDeviceManager &drives);
