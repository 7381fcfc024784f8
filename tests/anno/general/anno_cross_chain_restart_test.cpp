// The cross angle, free cross angle, conjunctive line and clock face across a restart: one
// process opens a 600 x 400 image (rows 0.5 mm, columns 0.25 mm apart) and CT_small in the
// viewer, places all four on both by their commands, clicks, right-clicks and double-clicks,
// and quits; a fresh process opening the same files draws the same labels from the same
// records.

// Qt
#include <QTemporaryDir>
// Local
#include "anno/general/anno_conjunctive_line.h"
#include "anno/general/anno_free_cross_angle.h"
#include "app/process_objects.h"
#include "general_cell_support.h"
#include "general_restart_support.h"
#include "test_data.h"

using namespace generalrestart;

namespace {

void addUserFace(_USER_PARAM_ &config)
{
    config.Config.Misc.UserClockFaces.AddFace(QStringLiteral("Hip"), 0x00FFFF, 2,
                                              {{12, 3, 5, QStringLiteral("Cranial")},
                                               {3, 3, 1, QStringLiteral("Lateral")}});
}

CAnnoContainer *annotationsOf(Viewer &host, const QString &file)
{
    return dynamic_cast<CAnnoContainer *>(host.instanceOf(file)->GetAnnoContainer());
}

// At image points scaled to the image's width (600 or 128 pixels).
void placeAll(Viewer &host, const QString &file, int width)
{
    const auto at = [width](int x, int y) { return QPoint(x * width / 600, y * width / 600); };
    CAnnoContainer *annotations = annotationsOf(host, file);
    host.place(file, 14453, {at(100, 100), at(300, 100), at(150, 50), at(250, 250), at(350, 300), at(500, 200)});
    // A free cross angle ended at three points is dropped by the viewer's cell.
    const int before = annotations->GetAnnotationCount();
    host.place(file, 14458, {at(50, 350), at(150, 350)});
    host.doubleClickAt(file, at(100, 300));
    EXPECT_EQ(annotations->GetAnnotationCount(), before);
    EXPECT_EQ(annotations->GetCurrent(), nullptr);
    // Two lines, an angle near their crossing, ended by a double-click away from it.
    host.place(file, 14458, {at(350, 100), at(550, 100), at(400, 50), at(500, 250), at(440, 90)});
    host.doubleClickAt(file, at(560, 350));
    ASSERT_EQ(annotations->GetAnnotationCount(), before + 1);
    const auto *free = dynamic_cast<const CAnnoFreeCrossAngle *>(annotations->GetAnnotation(before));
    ASSERT_TRUE(free);
    EXPECT_EQ(free->GetKinds(), (std::vector<int> {1, 1, 0}));
    // A segment, then a full line by a right-click after its first click, ended by a
    // double-click whose first click the cell takes away again.
    host.place(file, 14436, {at(50, 250), at(150, 300), at(200, 200)});
    host.clickAt(file, at(200, 200), Qt::RightButton);
    host.clickAt(file, at(260, 180));
    host.doubleClickAt(file, at(20, 380));
    ASSERT_EQ(annotations->GetAnnotationCount(), before + 2);
    const auto *chain = dynamic_cast<const CAnnoConjunctiveLine *>(annotations->GetAnnotation(before + 1));
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetPieceKinds(), (std::vector<int> {1, 2}));
    // The user's clock face 0, its ends more than 50 image pixels apart on either image.
    host.place(file, 17032, {at(300, 380), at(300, 20)});
    EXPECT_EQ(annotations->GetAnnotationCount(), before + 3);
}

} // namespace

TEST(CrossChainRestartChild, PlaceAllAndQuit)
{
    RestartChild child(kReviewVariable);
    if (!child.running())
        GTEST_SKIP() << "run by CrossChainRestart";
    const QStringList files = childFiles();
    ASSERT_EQ(files.size(), 2);
    _USER_PARAM_ &config = child.config();
    addUserFace(config);
    QString described;
    {
        Viewer host(&config);
        host.setReviewSaver(child.reviewSaver());
        ASSERT_TRUE(host.open(files));
        placeAll(host, files[0], 600);
        placeAll(host, files[1], 128);
        described = host.describe(files);
    }
    // A record and a label per image.
    EXPECT_EQ(described.count(QStringLiteral("Cranial")), 4) << described.toStdString();
    ASSERT_TRUE(child.leave(described));
}

TEST(CrossChainRestart, AFreshProcessDrawsTheSame)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir folder;
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    const QStringList files
        = {generalcell::writeImage(folder.filePath(QStringLiteral("cross.dcm")), 600, 400, "0.5\\0.25"),
           testdata::pydicomFile(QStringLiteral("CT_small.dcm"))};
    const std::optional<QString> before = runChild("CrossChainRestartChild.*", reviewFile, files);
    ASSERT_TRUE(before);

    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    Viewer host(&config);
    ASSERT_TRUE(host.open(files));
    EXPECT_EQ(host.describe(files), *before);
    saveScreenshot(host.window(), "cross-chain-restart.png");
}
