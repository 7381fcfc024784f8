/*
 * Keeps a fixed-size table of the mounted drives and answers queries about their class, root and
 * free space. Refresh rebuilds the table from the volume service, leaving out pseudo file systems,
 * and then has SurveyVolume fill in the space figures. The class queries read this table under
 * m_lock, so they show the state of the last refresh or survey, while GetBusType and
 * GetVolumeLabel ask the service anew. findFirstOfClass and spaceAt take no lock themselves and
 * rely on the caller holding it. FindRemovableDicomDirRoot works on a copy of the table to find a
 * removable drive that holds a DICOMDIR.
 */
#include "frames/studylist/device_manager.h"

// Local
#include "frames/studylist/dicom_dir_reader.h"
#include "platform/volume_service.h"

namespace {

using platform::VolumeInfo;

// A volume that is not ready or has a negative total gives a default record without figures.
DriveSpace spaceOf(const VolumeInfo &volume)
{
    DriveSpace space;
    if (!volume.ready || volume.bytesTotal < 0)
        return space;
    space.valid = true;
    // A negative figure becomes 0 before the cast; as an unsigned 64-bit number, -1 would turn
    // into an enormous amount of free space.
    space.freeToCaller = std::uint64_t(std::max<qint64>(volume.bytesAvailable, 0));
    space.total = std::uint64_t(volume.bytesTotal);
    space.totalFree = std::uint64_t(std::max<qint64>(volume.bytesFree, 0));
    return space;
}

// The match is exact, without normalising the path. The result points into the given vector, so it
// must not be used after that vector is gone or changed.
const VolumeInfo *findByRoot(const std::vector<VolumeInfo> &volumes, const QString &root)
{
    if (root.isEmpty())
        return nullptr;
    for (const VolumeInfo &volume : volumes)
        if (volume.rootPath == root)
            return &volume;
    return nullptr;
}

} // namespace

CDeviceManager::CDeviceManager(platform::VolumeService *service)
    : m_service(service)
{ }

CDeviceManager::~CDeviceManager() = default;

// Sorts bus types into the classes that the rest of the manager works with: 7 gives class 3, the
// group from 0 to 6 without 2 and 3 gives class 4, and everything else, unlisted values included,
// gives class 0. SurveyVolume reads space for classes 0 and 3 and clears it for class 4.
int CDeviceManager::ClassOfBusType(int busType)
{
    switch (busType) {
    case 7:
        return 3;
    case 2:
    case 3:
    case 8:
    case 11:
        return 0;
    case 0:
    case 1:
    case 4:
    case 5:
    case 6:
        return 4;
    default:
        return 0;
    }
}

unsigned CDeviceManager::DriveTypeOf(const VolumeInfo &volume)
{
    switch (volume.media) {
    case VolumeInfo::Media::Removable:
        return DriveRemovable;
    case VolumeInfo::Media::Optical:
        return DriveOptical;
    case VolumeInfo::Media::Remote:
        return DriveRemote;
    case VolumeInfo::Media::Fixed:
        break;
    }
    // Fixed media, and any value without a case above, end up here.
    return DriveFixed;
}

int CDeviceManager::BusTypeOf(const VolumeInfo &volume)
{
    switch (volume.bus) {
    case VolumeInfo::Bus::Usb:
        return BusUsb;
    case VolumeInfo::Bus::Ata:
        return BusSata;
    case VolumeInfo::Bus::Nvme:
        return BusNvme;
    case VolumeInfo::Bus::Unknown:
        break;
    }
    return BusUnknown;
}

bool CDeviceManager::IsPseudoFileSystem(const QString &type)
{
    // Built once on first use, which C++ makes thread-safe. Names are compared whole and
    // case-sensitively, so a FUSE mount of a type not listed here still counts as a drive.
    static const QStringList kTypes {
        QStringLiteral("proc"),
        QStringLiteral("sysfs"),
        QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),
        QStringLiteral("tmpfs"),
        QStringLiteral("ramfs"),
        QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"),
        QStringLiteral("pstore"),
        QStringLiteral("debugfs"),
        QStringLiteral("tracefs"),
        QStringLiteral("configfs"),
        QStringLiteral("fusectl"),
        QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"),
        QStringLiteral("bpf"),
        QStringLiteral("autofs"),
        QStringLiteral("binfmt_misc"),
        QStringLiteral("efivarfs"),
        QStringLiteral("nsfs"),
        QStringLiteral("rpc_pipefs"),
        QStringLiteral("selinuxfs"),
        QStringLiteral("fuse.portal"),
        QStringLiteral("fuse.gvfsd-fuse"),
    };
    return kTypes.contains(type);
}

QString CDeviceManager::ComboText(const DriveRecord &record)
{
    if (record.label.isEmpty())
        return QStringLiteral("(%1)").arg(record.root);
    // Both values are filled in by one arg call, so a label that itself contains "%2" is not
    // expanded again, as it would be with chained calls. Label DISK at /media/x reads "DISK
    // (/media/x)".
    return QStringLiteral("%1 (%2)").arg(record.label, record.root);
}

// Looks at the volumes mounted now, not at the table, so it needs no lock and also finds volumes
// that Refresh left out. An unknown or empty root gives 0.
int CDeviceManager::GetBusType(const QString &root) const
{
    platform::VolumeService &service = m_service ? *m_service : platform::VolumeService::instance();
    const std::vector<VolumeInfo> volumes = service.mountedVolumes();
    const VolumeInfo *volume = findByRoot(volumes, root);
    return volume ? BusTypeOf(*volume) : 0;
}

QString CDeviceManager::GetVolumeLabel(const QString &root) const
{
    platform::VolumeService &service = m_service ? *m_service : platform::VolumeService::instance();
    const std::vector<VolumeInfo> volumes = service.mountedVolumes();
    const VolumeInfo *volume = findByRoot(volumes, root);
    return volume ? volume->name : QString();
}

bool CDeviceManager::Refresh()
{
    platform::VolumeService &service = m_service ? *m_service : platform::VolumeService::instance();
    const std::vector<VolumeInfo> volumes = service.mountedVolumes();
    // With no volumes reported, the previous table stays as it was.
    if (volumes.empty())
        return false;
    {
        // The service was asked before locking, so readers are not held up while it lists the
        // volumes.
        const std::lock_guard<std::mutex> lock(m_lock);
        m_drives = {};
        bool internal = false;
        bool usb = false;
        int count = 0;
        for (const VolumeInfo &volume : volumes) {
            if (count >= kMaxDrives)
                break;
            // Skipped volumes do not advance count, so they use up no slot and the filled records
            // stay together at the front. SurveyVolume depends on that.
            if (!volume.ready || volume.rootPath.isEmpty() || IsPseudoFileSystem(volume.fileSystemType))
                continue;
            DriveRecord &drive = m_drives[std::size_t(count)];
            // Numbers start at 1, so the third accepted volume sits at index 2 with number 3; a
            // number of 0 marks an unused slot.
            drive.number = count + 1;
            drive.root = volume.rootPath;
            drive.driveType = DriveTypeOf(volume);
            drive.busType = BusTypeOf(volume);
            drive.label = volume.name;
            drive.driveClass = ClassOfBusType(drive.busType);
            // The presence flags are collected along the way; the lookups test them before they
            // search the table.
            switch (drive.busType) {
            case 2:
            case 3:
            case 8:
            case 11:
                internal = true;
                break;
            case 7:
                usb = true;
                break;
            default:
                break;
            }
            ++count;
        }
        m_internalPresent = internal;
        m_class1Present = false;
        m_class2Present = false;
        m_usbPresent = usb;
    }
    // SurveyVolume locks m_lock itself, and a std::mutex must not be locked twice by one thread,
    // so the block above has to end first. Until this call is done, readers can see the new drives
    // without their space.
    SurveyVolume(QString(), true);
    return true;
}

// Reads the space again for all drives, or only for the one that path lies on. With all set the
// path is ignored; without it an empty path is refused. True means the survey ran, not that a
// drive matched.
bool CDeviceManager::SurveyVolume(const QString &path, bool all)
{
    if (!all && path.isEmpty())
        return false;
    platform::VolumeService &service = m_service ? *m_service : platform::VolumeService::instance();
    const std::vector<VolumeInfo> volumes = service.mountedVolumes();

    const std::lock_guard<std::mutex> lock(m_lock);
    int selected = -1;
    if (!all) {
        std::vector<VolumeInfo> roots;
        for (const DriveRecord &drive : m_drives) {
            // Used slots come first, so the first unused one ends the list. This also keeps the
            // index in roots equal to the index in m_drives, which the comparison with selected
            // below needs.
            if (drive.number <= 0)
                break;
            VolumeInfo root;
            // Only the root path is filled in, since the figures come from the fresh volume list
            // further down.
            root.rootPath = drive.root;
            roots.push_back(root);
        }
        selected = platform::volumeIndexForPath(roots, path);
    }
    for (int i = 0; i < kMaxDrives; ++i) {
        DriveRecord &drive = m_drives[std::size_t(i)];
        if (drive.number <= 0)
            continue;
        switch (drive.driveClass) {
        case 0:
        case 2:
        case 3:
            if (all || i == selected) {
                // Cleared before the lookup, so a volume that is no longer mounted does not keep
                // its old figures.
                drive.space = {};
                if (const VolumeInfo *volume = findByRoot(volumes, drive.root))
                    drive.space = spaceOf(*volume);
            }
            break;
        case 1:
            break;
        default:
            // The remaining classes carry no figures; they are cleared on every survey, even one
            // meant for a single other drive.
            drive.space = {};
            break;
        }
    }
    return true;
}

// SurveyVolume passes over class 1, so the values set here are not overwritten by a later survey;
// Refresh discards them with the whole table.
bool CDeviceManager::ResetClass1Space()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    for (DriveRecord &drive : m_drives) {
        if (drive.number > 0 && drive.driveClass == 1) {
            drive.space.valid = true;
            drive.space.total = 0;
            drive.space.totalFree = 0;
        }
    }
    return true;
}

bool CDeviceManager::GetClass1Indexes(std::vector<int> &indexes) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // On false the caller's vector is left untouched; it is cleared only once the class is known
    // to be present.
    if (!m_class1Present)
        return false;
    indexes.clear();
    for (int i = 0; i < kMaxDrives; ++i)
        if (m_drives[std::size_t(i)].number > 0 && m_drives[std::size_t(i)].driveClass == 1)
            indexes.push_back(i);
    return true;
}

// Returns a table index or -1. The caller must hold m_lock and passes the presence flag of the
// class, which ends the search at once when it is not set.
int CDeviceManager::findFirstOfClass(int driveClass, bool present) const
{
    if (!present)
        return -1;
    // In class 1 a record marked as preferred wins over an earlier one: with class 1 at indexes 0
    // and 2 and only 2 preferred, the answer is 2. Without a preferred record the general search
    // below gives 0.
    if (driveClass == 1) {
        for (int i = 0; i < kMaxDrives; ++i) {
            const DriveRecord &drive = m_drives[std::size_t(i)];
            if (drive.number > 0 && drive.driveClass == 1 && drive.preferred == 1)
                return i;
        }
    }
    for (int i = 0; i < kMaxDrives; ++i) {
        const DriveRecord &drive = m_drives[std::size_t(i)];
        if (drive.number > 0 && drive.driveClass == driveClass)
            return i;
    }
    return -1;
}

// Takes the -1 of findFirstOfClass as it comes and answers it with a default record, so callers
// can pass the search result straight in. The caller must hold m_lock.
DriveSpace CDeviceManager::spaceAt(int index) const
{
    if (index < 0 || index >= kMaxDrives)
        return {};
    DriveSpace space = m_drives[std::size_t(index)].space;
    // Set for every index in range, whatever the stored record says; the figures are those of the
    // last survey.
    space.valid = true;
    return space;
}

int CDeviceManager::FindFirstClass1() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return findFirstOfClass(1, m_class1Present);
}

int CDeviceManager::FindFirstClass2() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return findFirstOfClass(2, m_class2Present);
}

int CDeviceManager::FindFirstUsb() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return findFirstOfClass(3, m_usbPresent);
}

// Only a class 0 drive whose root is exactly the given one is answered; otherwise the result is a
// default record.
DriveSpace CDeviceManager::GetInternalSpace(const QString &root) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_internalPresent)
        return {};
    for (int i = 0; i < kMaxDrives; ++i) {
        const DriveRecord &drive = m_drives[std::size_t(i)];
        if (drive.number > 0 && drive.driveClass == 0 && drive.root == root)
            return spaceAt(i);
    }
    return {};
}

DriveSpace CDeviceManager::GetClass1SpaceAt(int index) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // The index comes from outside, so range, use and class are all checked before the record is
    // read. Indexes from GetClass1Indexes fit here as long as no Refresh has come in between.
    if (index < 0 || index >= kMaxDrives || m_drives[std::size_t(index)].number <= 0
        || m_drives[std::size_t(index)].driveClass != 1)
        return {};
    return spaceAt(index);
}

DriveSpace CDeviceManager::GetFirstClass1Space() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return spaceAt(findFirstOfClass(1, m_class1Present));
}

DriveSpace CDeviceManager::GetFirstClass2Space() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return spaceAt(findFirstOfClass(2, m_class2Present));
}

DriveSpace CDeviceManager::GetFirstUsbSpace() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return spaceAt(findFirstOfClass(3, m_usbPresent));
}

QString CDeviceManager::GetClass1RootAt(int index) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (index < 0 || index >= kMaxDrives || m_drives[std::size_t(index)].number <= 0
        || m_drives[std::size_t(index)].driveClass != 1)
        return QString();
    return m_drives[std::size_t(index)].root;
}

QString CDeviceManager::GetFirstClass1Root() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    const int index = findFirstOfClass(1, m_class1Present);
    // Search and read happen under one lock, so the index cannot be made stale by a Refresh in
    // between.
    return index < 0 ? QString() : m_drives[std::size_t(index)].root;
}

QString CDeviceManager::GetFirstClass2Root() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    const int index = findFirstOfClass(2, m_class2Present);
    return index < 0 ? QString() : m_drives[std::size_t(index)].root;
}

QString CDeviceManager::GetFirstUsbRoot() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    const int index = findFirstOfClass(3, m_usbPresent);
    return index < 0 ? QString() : m_drives[std::size_t(index)].root;
}

bool CDeviceManager::HasClass1() const
{
    // Takes no lock here, because FindFirstClass1 takes it and locking twice would block.
    return FindFirstClass1() >= 0;
}

// Hands out a copy, so the caller can go through the drives without holding the lock.
std::array<DriveRecord, CDeviceManager::kMaxDrives> CDeviceManager::GetDriveInfoArray() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_drives;
}

bool CDeviceManager::IsInternalPresent() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_internalPresent;
}

bool CDeviceManager::IsUsbPresent() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_usbPresent;
}

// Goes through the drives in table order and returns the root of the first match, or an empty
// string. The reading of the media happens on a copy of the table, so a slow disc does not block
// other users of the manager.
QString FindRemovableDicomDirRoot(const CDeviceManager &drives)
{
    for (const DriveRecord &drive : drives.GetDriveInfoArray()) {
        if (drive.number <= 0)
            continue;
        // The bus counts as well as the medium: a USB hard disk reports fixed media but is still
        // searched.
        const bool removable = drive.driveType == CDeviceManager::DriveRemovable
            || drive.driveType == CDeviceManager::DriveOptical || drive.busType == CDeviceManager::BusUsb;
        if (!removable)
            continue;
        // A new reader for each drive keeps results of one drive from being taken for those of the
        // next.
        DicomDirReader reader;
        reader.SetLocation(drive.root);
        if (!reader.GetDicomDirFiles().isEmpty())
            return drive.root;
    }
    return QString();
}
