#include <gtest/gtest.h>

// Qt
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
// std
#include <functional>
// POSIX
#include <sys/stat.h>
#include <unistd.h>

#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "model/my_viewer_manager.h"
#include "model/pixel_cache.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "model_fixture.h"

namespace {

// Writes a small CT image of its own study.
QString writeImage(const QTemporaryDir &dir, const char *name, const char *study)
{
    ImageSpec spec;
    spec.modality = "CT";
    spec.pixels = samples16(std::vector<int>(16, 7));
    auto file = makeImage(spec);
    DcmDataset *ds = file->getDataset();
    ds->putAndInsertString(DCM_SOPClassUID, kCtImageStorage);
    ds->putAndInsertString(DCM_StudyInstanceUID, study);
    ds->putAndInsertString(DCM_SeriesInstanceUID, (std::string(study) + ".1").c_str());
    ds->putAndInsertString(DCM_SOPInstanceUID, (std::string(study) + ".1.1").c_str());
    ds->putAndInsertString(DCM_PatientID, "ID24");
    const QString path = dir.filePath(QString::fromLatin1(name));
    file->saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit);
    return path;
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stale");
}

// A screen's manager window (with the recorder's cells) that logs the screen each study
// arrives on and the screen the record was addressed to.
class OrderWindow : public FakeManagerWindow {
public:
    OrderWindow(CellRecorder *recorder, QStringList *log, int screen)
        : FakeManagerWindow(recorder, false)
        , m_log(log)
        , m_screen(screen)
    { }
    int AddStudyCell(CStudy *study) override
    {
        m_log->append(QStringLiteral("%1:%2").arg(m_screen).arg(study->GetAttributeInfo()->targetScreen));
        return FakeManagerWindow::AddStudyCell(study);
    }

private:
    QStringList *m_log;
    int m_screen;
};

} // namespace

TEST(ViewerManager, WorkFoldersAreMadeAndEmptied)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("T");
    for (const char *stale : {"Cache/Viewer/a.tmp", "Cache/Temp/b.tmp", "Cache/Rtow/c", "Cache/Export/d.dcm",
                              "Cache/DcmQR/e.dcm", "Cache/DcmQR/sub/f.dcm", "Cache/keep.txt"})
        touch(base + QLatin1Char('/') + QLatin1String(stale));

    CMyViewerManager viewer;
    ASSERT_EQ(viewer.CreateWorkFolders(base), 1);
    EXPECT_EQ(viewer.GetTempFolder(), base + QStringLiteral("/Cache/Temp/"));
    for (const char *folder : {"Viewer", "Temp", "Rtow", "Export", "DcmQR"}) {
        const QDir made(base + QStringLiteral("/Cache/") + QLatin1String(folder));
        EXPECT_TRUE(made.exists()) << folder;
        EXPECT_TRUE(made.entryList(QDir::Files).isEmpty()) << folder;
    }
    // The query folder keeps its sub-folders, emptied; the cache's own files are not touched.
    EXPECT_TRUE(QDir(base + QStringLiteral("/Cache/DcmQR/sub")).exists());
    EXPECT_TRUE(QDir(base + QStringLiteral("/Cache/DcmQR/sub")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("/Cache/keep.txt")));

    viewer.RemoveWorkFolders();
    EXPECT_FALSE(QDir(base + QStringLiteral("/Cache")).exists());

    // A file where the base folder should be.
    touch(dir.filePath("blocked"));
    EXPECT_EQ(CMyViewerManager().CreateWorkFolders(dir.filePath("blocked")), 0);
}

// The work folder was a fixed name in the shared temporary folder, taken as it was
// found, and the clean-up at the end followed a link at its root, deleting every file under the
// link's target. Fixture: a scratch tree with the victim's documents beside the folder the work
// folder is made in, and the folder another local user prepared there first. Whatever was
// planted, nothing outside the work folder is touched.
TEST(ViewerManager, WorkFolderLinkAttackTouchesNothingOutside)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString victim = scratch.filePath("victim");
    const QString base = scratch.filePath("base");
    const QString work = base + QStringLiteral("/Zavri.PV");
    const QStringList documents = {QStringLiteral("letter.odt"), QStringLiteral("notes/plan.txt")};
    const auto lay = [&] {
        QDir(victim).removeRecursively();
        QDir(base).removeRecursively();
        for (const QString &document : documents)
            touch(victim + u'/' + document);
        QDir().mkpath(base);
    };
    const auto victimIntact = [&] {
        for (const QString &document : documents)
            if (!QFileInfo::exists(victim + u'/' + document))
                return false;
        return true;
    };
    const auto link = [](const QString &target, const QString &at) { return QFile::link(target, at); };
    const auto openToAll = [](const QString &path) { ::chmod(QFile::encodeName(path).constData(), 0777); };

    struct Case {
        const char *name;
        std::function<void()> plant;
        bool made; // the work folders are made all the same
    };
    const std::vector<Case> cases = {
        {"the work folder is a link to the documents", [&] { link(victim, work); }, false},
        {"Cache inside an open work folder links to the documents",
         [&] {
             QDir().mkpath(work);
             openToAll(work);
             link(victim, work + QStringLiteral("/Cache"));
         },
         false},
        {"Viewer inside the cache links to the documents",
         [&] {
             QDir().mkpath(work + QStringLiteral("/Cache"));
             link(victim, work + QStringLiteral("/Cache/Viewer"));
         },
         false},
        {"an open work folder of this user, nothing planted",
         [&] {
             QDir().mkpath(work);
             openToAll(work);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lay();
        c.plant();
        CMyViewerManager viewer;
        EXPECT_EQ(viewer.CreateWorkFolders(work), c.made ? 1 : 0);
        viewer.RemoveWorkFolders();
        EXPECT_TRUE(victimIntact());
        if (c.made) {
            EXPECT_EQ(QFileInfo(work).permissions() & (QFile::ReadGroup | QFile::WriteOther | QFile::ExeOther),
                      QFile::Permissions())
                << "made private";
            EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/Cache")));
        }
    }

    // Made as it should be, then Cache swapped for a link before the end: the clean-up leaves it.
    lay();
    CMyViewerManager viewer;
    ASSERT_EQ(viewer.CreateWorkFolders(work), 1);
    ASSERT_TRUE(QDir(work + QStringLiteral("/Cache")).removeRecursively());
    ASSERT_TRUE(link(victim, work + QStringLiteral("/Cache")));
    viewer.RemoveWorkFolders();
    EXPECT_TRUE(victimIntact());

    // Another user's folder in its place is refused (root can hand it to another user).
    if (::geteuid() == 0) {
        lay();
        QDir().mkpath(work);
        openToAll(work);
        ASSERT_EQ(::chown(QFile::encodeName(work).constData(), 65534, 65534), 0);
        CMyViewerManager other;
        EXPECT_EQ(other.CreateWorkFolders(work), 0);
        other.RemoveWorkFolders();
        EXPECT_TRUE(victimIntact());
    }
}

TEST(ViewerManager, ReadersRefuseBadScreensAndFilesAndLeaveTheRecord)
{
    QTemporaryDir dir;
    const QString image = writeImage(dir, "ct.dcm", "1.2.826.0.1.3680043.10.999.24.5");
    const QString text = dir.filePath("notes.txt");
    touch(text);
    CellRecorder recorder; // the model refuses images that no window shows
    CMyViewerManager viewer;
    ASSERT_EQ(viewer.CreateStudyManager(0), 1);
    viewer.GetStudyManager(0)->SetStudyViewerManager(recorder.viewerManager());
    EXPECT_EQ(viewer.CreateStudyManager(0), 0); // one per screen
    EXPECT_EQ(viewer.CreateStudyManager(-1), 0);

    struct Row {
        const char *name;
        int screen;
        QString path;
        int result;
        bool read; // the caller's record got the file's attributes
        int studiesOnScreen0;
    };
    const Row rows[] = {
        {"screen 4", 4, image, 0, false, 0},
        {"screen -1", -1, image, 0, false, 0},
        {"a missing file", 0, dir.filePath("missing.dcm"), 0, false, 0},
        {"a file that is not DICOM", 0, text, 0, false, 0},
        {"a screen without study manager reads but adds nothing", 2, image, 1, true, 0},
        {"screen 0", 0, image, 1, true, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        _INSTANCE_ATTRIBUTE_INFO_ record;
        record.filePath = row.path;
        EXPECT_EQ(viewer.OpenFileOnScreen(row.screen, &record, 0), row.result);
        EXPECT_EQ(record.patientId == QLatin1String("ID24"), row.read);
        EXPECT_EQ(record.filePath, row.path);
        EXPECT_EQ(viewer.GetStudyManager(0)->GetStudyCount(), row.studiesOnScreen0);
    }
    EXPECT_EQ(viewer.IsStudyLoaded(QStringLiteral("1.2.826.0.1.3680043.10.999.24.5")), 1);
    EXPECT_EQ(viewer.IsStudyLoaded(QStringLiteral("1.2.3")), 0);
    EXPECT_EQ(viewer.GetStudyManager(2), nullptr);
}

TEST(ViewerManager, ReloadsReachTheGivenScreenFirstThenTheOthersInOrder)
{
    QTemporaryDir dir;
    const QString image = writeImage(dir, "ct.dcm", "1.2.826.0.1.3680043.10.999.24.4");
    CellRecorder recorder;
    QStringList log;
    std::vector<std::unique_ptr<OrderWindow>> windows;
    CMyViewerManager viewer;
    for (int screen : {3, 0, 1}) {
        ASSERT_EQ(viewer.CreateStudyManager(screen), 1);
        windows.push_back(std::make_unique<OrderWindow>(&recorder, &log, screen));
        viewer.GetStudyManager(screen)->SetStudyViewerManager(windows.back().get());
    }
    _INSTANCE_ATTRIBUTE_INFO_ record;
    record.filePath = image;
    ASSERT_EQ(viewer.ReloadFileOnAllScreens(1, &record, 0), 1);
    EXPECT_EQ(log, QStringList({"1:1", "0:0", "3:3"}));

    // A view state handed over with the file reaches the study's image as the record's.
    for (int screen : {0, 1, 3})
        viewer.GetStudyManager(screen)->RemoveAllStudies();
    log.clear();
    KIMAGESTATEInfoEx state;
    state.InstanceKey = 11;
    state.SeriesKey = 12;
    state.StudyKey = 13;
    state.Invert = 1;
    ASSERT_EQ(viewer.OpenFileWithViewState(3, &record, state, 0), 1);
    EXPECT_EQ(log, QStringList({"3:3", "0:0", "1:1"}));
    CInstance *instance = viewer.GetStudyManager(3)->FindInstance(record);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->GetAttributeInfo()->studyKey, 13);
    EXPECT_EQ(instance->GetAttributeInfo()->imageViewState.Invert, 1);

    // An instance of one screen handed to another.
    viewer.GetStudyManager(0)->RemoveAllStudies();
    log.clear();
    EXPECT_EQ(viewer.AddInstanceToScreen(0, instance), 1);
    EXPECT_EQ(log, QStringList({"0:0"}));
    EXPECT_EQ(viewer.AddInstanceToScreen(2, instance), 0); // no study manager there
    EXPECT_EQ(viewer.AddInstanceToScreen(-1, instance), 0);
}

TEST(ViewerManager, HandOverListsPendingPixelsAndScreensWithoutWindows)
{
    CMyViewerManager viewer;
    KSTUDYInfoEx a;
    a.Indexes = {4, 5};
    a.Texts1[3] = QStringLiteral("1.2.3");
    EXPECT_EQ(viewer.SetStudyList({&a}), 1);
    EXPECT_EQ(a.Indexes, (std::array<qint32, 2> {-1, -1}));
    ASSERT_EQ(viewer.GetStudyList().size(), 1u);
    EXPECT_EQ(viewer.GetStudyList()[0].Indexes, (std::array<qint32, 2> {4, 5}));
    EXPECT_EQ(viewer.SetStudyList({}), 0);
    EXPECT_EQ(viewer.GetStudyList().size(), 1u); // kept
    EXPECT_EQ(viewer.SetFileList({}), 0);
    EXPECT_EQ(viewer.SetFileList({QStringLiteral("a.dcm")}), 1);
    EXPECT_EQ(viewer.SetDcmDirImageStates(nullptr), 0);

    // No factory registered here: no window, and every request gives its neutral answer.
    ASSERT_EQ(viewer.CreateStudyManager(0), 1);
    QWidget *noParent = nullptr;
    EXPECT_EQ(viewer.CreateStudyViewerManager(0, noParent), 0);
    EXPECT_EQ(viewer.CreateStudyViewerManager(5, noParent), 0);
    EXPECT_EQ(viewer.GetScreenDisplayValue(0), 106);
    EXPECT_EQ(viewer.ForwardScreenQuery105(0), 0);
    std::vector<CInstance *> instances {nullptr};
    EXPECT_EQ(viewer.CollectScreenItems(0, &instances, 1), 0);
    EXPECT_EQ(viewer.SetScreenStatus(0, 5, QString()), 0);
    EXPECT_EQ(viewer.ConnectScreens(), 0); // a study manager without a window

    // Generated pixels wait in the cache until they are made; a study's waiting entries can go.
    const QString study = QStringLiteral("1.2.826.0.1.3680043.10.999.24.3");
    _INSTANCE_ATTRIBUTE_INFO_ record = generatedRecord(study, study + ".1", study + ".1.1");
    auto pixels = PixelCache::Global().Acquire(record);
    pixels->StudyInstanceUid = study;
    EXPECT_EQ(viewer.IsNotPending(study), 0);
    EXPECT_EQ(viewer.IsNotPending(QStringLiteral("1.2.3")), 1);
    viewer.CancelPending(study);
    EXPECT_EQ(viewer.IsNotPending(study), 1);
    EXPECT_TRUE(PixelCache::Global().Contains(PixelCache::CacheKey(record)));
    PixelCache::Global().Release(record);
}
