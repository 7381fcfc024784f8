// Media from outside the project as the viewer walks them: a link to a FIFO, links and a
// DICOMDIR that lead out of the medium, a folder that can be entered but not listed, and files
// of zeros. Every fixture is made here, in a scratch tree holding "medium" and "elsewhere".
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
// std
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
// POSIX
#include <sys/stat.h>
// Local
#include "frames/viewer/main_frame_viewer.h"
#include "platform/dicom/dicom_data_set.h"
#include "test_data.h"

namespace {

struct Scratch {
    QTemporaryDir root;
    QString medium = root.path() + QStringLiteral("/medium/");
    QString elsewhere = root.path() + QStringLiteral("/elsewhere/");
    Scratch()
    {
        QDir().mkpath(medium + QStringLiteral("IMAGES"));
        QDir().mkpath(elsewhere);
    }
    ~Scratch()
    {
        // A folder left unlistable would stop the clean-up.
        ::chmod(QFile::encodeName(medium + QStringLiteral("IMAGES")).constData(), 0755);
    }
    static bool copyImage(const QString &to)
    {
        return QFile::copy(testdata::pydicomFile(QStringLiteral("CT_small.dcm")), to);
    }
    // A DICOMDIR naming the medium's IMAGES/IM000001 (made by DCMTK's dcmmkdir).
    bool makeDicomDir() const
    {
        QProcess make;
        make.setWorkingDirectory(medium);
        make.start(QStringLiteral("dcmmkdir"), {QStringLiteral("--invent"), QStringLiteral("IMAGES/IM000001")});
        return make.waitForFinished(testdata::kPatienceMs) && make.exitCode() == 0
            && QFileInfo::exists(medium + QStringLiteral("DICOMDIR"));
    }
};

// ExpandOpenPaths on a thread of its own; fails instead of hanging the test when it blocks.
QStringList expandWithin(const QStringList &paths, int ms, bool *inTime)
{
    auto result = std::make_shared<std::promise<QStringList>>();
    std::future<QStringList> done = result->get_future();
    std::thread([result, paths] { result->set_value(CMainFrameViewer::ExpandOpenPaths(paths)); }).detach();
    *inTime = done.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
    return *inTime ? done.get() : QStringList();
}

} // namespace

// With the DICOMDIR empty or damaged the viewer walked the folder and opened each file
// with a blocking open on the interface thread; a link to a FIFO hung the start for good.
// Fixture: a medium with an empty DICOMDIR, one image, and IMAGES/IM000002 linked to a FIFO
// outside; and the same FIFO in the medium itself.
TEST(MediaWalk, ALinkToAFifoNeitherBlocksTheWalkNorIsTaken)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Scratch s;
    ASSERT_TRUE(Scratch::copyImage(s.medium + QStringLiteral("IMAGES/IM000001")));
    QFile(s.medium + QStringLiteral("DICOMDIR")).open(QIODevice::WriteOnly);
    ASSERT_EQ(::mkfifo(QFile::encodeName(s.elsewhere + QStringLiteral("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(s.elsewhere + QStringLiteral("fifo"), s.medium + QStringLiteral("IMAGES/IM000002")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(s.medium + QStringLiteral("IMAGES/IM000003")).constData(), 0600), 0);
    for (const QString &path : {s.medium, s.medium + QStringLiteral("DICOMDIR")}) {
        SCOPED_TRACE(path.toStdString());
        bool inTime = false;
        const QStringList files = expandWithin({path}, 5000, &inTime);
        ASSERT_TRUE(inTime) << "the walk blocked";
        EXPECT_EQ(files, QStringList({s.medium + QStringLiteral("IMAGES/IM000001")}));
    }
}

// With the only file ID refused, the walk followed IMAGES/IM000001 to a file outside
// the medium and opened it. Two more ways round the check: a folder that can be entered but not
// listed hides its links from the resolver, and a DICOMDIR that is a link is followed and the
// folder it leads to taken as the medium. Fixture: a DICOMDIR made by dcmmkdir for
// IMAGES/IM000001, that file then swapped for a link to elsewhere/secret.dcm.
TEST(MediaWalk, NoPathLeadsOutOfTheMedium)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Scratch s;
    const QString image = s.medium + QStringLiteral("IMAGES/IM000001");
    const QString secret = s.elsewhere + QStringLiteral("secret.dcm");
    ASSERT_TRUE(Scratch::copyImage(image));
    ASSERT_TRUE(s.makeDicomDir()) << "dcmmkdir (Debian package dcmtk) is needed";
    ASSERT_EQ(CMainFrameViewer::ExpandOpenPaths({s.medium + QStringLiteral("DICOMDIR")}), QStringList({image}));
    ASSERT_TRUE(QFile::rename(image, secret));
    ASSERT_TRUE(QFile::link(secret, image));

    // The DICOMDIR's record, and the walk it falls back to.
    for (const QString &path : {s.medium + QStringLiteral("DICOMDIR"), s.medium}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(CMainFrameViewer::ExpandOpenPaths({path}), QStringList());
    }
    // IMAGES can be entered but not listed (mode 0311): the link is not seen in a listing.
    // (Root lists any folder; the check holds either way.)
    ASSERT_EQ(::chmod(QFile::encodeName(s.medium + QStringLiteral("IMAGES")).constData(), 0311), 0);
    EXPECT_EQ(CMainFrameViewer::ExpandOpenPaths({s.medium + QStringLiteral("DICOMDIR")}), QStringList());
    ASSERT_EQ(::chmod(QFile::encodeName(s.medium + QStringLiteral("IMAGES")).constData(), 0755), 0);

    // A DICOMDIR that is a link to another medium's: nothing of the other medium is taken.
    QDir().mkpath(s.elsewhere + QStringLiteral("IMAGES"));
    ASSERT_TRUE(QFile::remove(image));
    ASSERT_TRUE(QFile::rename(secret, s.elsewhere + QStringLiteral("IMAGES/IM000001")));
    ASSERT_TRUE(QFile::rename(s.medium + QStringLiteral("DICOMDIR"), s.elsewhere + QStringLiteral("DICOMDIR")));
    ASSERT_TRUE(QFile::link(s.elsewhere + QStringLiteral("DICOMDIR"), s.medium + QStringLiteral("DICOMDIR")));
    ASSERT_EQ(CMainFrameViewer::ExpandOpenPaths({s.elsewhere + QStringLiteral("DICOMDIR")}).size(), 1);
    EXPECT_EQ(CMainFrameViewer::ExpandOpenPaths({s.medium + QStringLiteral("DICOMDIR")}), QStringList());
    EXPECT_EQ(CMainFrameViewer::ExpandOpenPaths({s.medium}), QStringList());
}

// A file of zeros (after a failed burn) was read by DCMTK as eight-byte empty
// elements, one warning each: 64 MB took 109 s. Fixture: a 64 MB file of zeros as a lone file
// and as a DICOMDIR, and one with the DICOM mark after its preamble and zeros after that, as
// an image the walk finds.
TEST(MediaWalk, AFileOfZerosIsRefusedAtOnce)
{
    Scratch s;
    const QString zeros = s.medium + QStringLiteral("IMAGES/IM000001");
    const QString marked = s.medium + QStringLiteral("IMAGES/IM000002");
    for (const QString &path : {zeros, marked, s.medium + QStringLiteral("DICOMDIR")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (path == marked) {
            file.seek(128);
            file.write("DICM");
        }
        ASSERT_TRUE(file.resize(qint64(64) << 20));
    }
    QElapsedTimer clock;
    clock.start();
    for (const QString &path : {zeros, marked, s.medium + QStringLiteral("DICOMDIR")}) {
        SCOPED_TRACE(path.toStdString());
        platform::dicom::DicomDataSet data;
        EXPECT_EQ(data.load(path), platform::dicom::DicomDataSet::ReadError);
        EXPECT_TRUE(data.errorText().contains(QStringLiteral("no DICOM data"))) << data.errorText().toStdString();
    }
    // As a DICOMDIR it names nothing; the walk takes the file with the mark, which the reading
    // then refuses as above.
    EXPECT_EQ(CMainFrameViewer::ExpandOpenPaths({s.medium + QStringLiteral("DICOMDIR")}), QStringList({marked}));
    EXPECT_LT(clock.elapsed(), 1000);
}

// The viewer reads a DICOMDIR with the study list's reader, record by record and in its links'
// order: a record that leads nowhere is not opened, and a DICOMDIR cut part way (a failed burn,
// a medium taken out) gives the whole folder instead of the images of its first records. A stop
// asked before the read opens nothing. Fixture: dcmmkdir's DICOMDIR for CT_small and MR_small
// as IMAGES/IM000001 and IM000002, then cut inside the second image's record.
TEST(MediaWalk, ADicomDirCutPartWayGivesTheWholeFolder)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Scratch s;
    const QString ct = s.medium + QStringLiteral("IMAGES/IM000001");
    const QString mr = s.medium + QStringLiteral("IMAGES/IM000002");
    ASSERT_TRUE(Scratch::copyImage(ct));
    ASSERT_TRUE(QFile::copy(testdata::pydicomFile(QStringLiteral("MR_small.dcm")), mr));
    QProcess make;
    make.setWorkingDirectory(s.medium);
    make.start(QStringLiteral("dcmmkdir"), {QStringLiteral("--invent"), QStringLiteral("IMAGES/IM000001"),
                                            QStringLiteral("IMAGES/IM000002")});
    ASSERT_TRUE(make.waitForFinished(testdata::kPatienceMs) && make.exitCode() == 0) << "dcmmkdir (Debian package dcmtk) is needed";
    const QString dicomDir = s.medium + QStringLiteral("DICOMDIR");
    QStringList both = CMainFrameViewer::ExpandOpenPaths({dicomDir});
    both.sort();
    ASSERT_EQ(both, QStringList({ct, mr}));

    // Where the second image's record starts: the last item tag of the file.
    QFile file(dicomDir);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const qsizetype last = bytes.lastIndexOf(QByteArray("\xFE\xFF\x00\xE0", 4));
    ASSERT_GT(last, 0);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.left(last + 40));
    file.close();
    QStringList walked = CMainFrameViewer::ExpandOpenPaths({dicomDir});
    walked.sort();
    EXPECT_EQ(walked, QStringList({ct, mr}));

    std::atomic<bool> stop {true};
    EXPECT_EQ(CMainFrameViewer::ExpandOpenPaths({dicomDir}, &stop), QStringList());
}
