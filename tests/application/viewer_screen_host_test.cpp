// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
// Local
#include "app/user_param.h"
#include "application/viewer_screen_host.h"
#include "model/study_manager.h"
#include "test_data.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

// Saves the picture under the folder named by ZAVRIX_LAYOUT_SCREENSHOTS, when it is set.
void keep(const QImage &image, const char *name)
{
    const QString folder = qEnvironmentVariable("ZAVRIX_LAYOUT_SCREENSHOTS");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(QLatin1String(name)));
}

// Samples every fourth pixel of every fourth row, 250 x 150 points for a 1000 x 600 host. A plain
// fill gives 1, so the count tells a drawn picture from an empty one.
int distinctGreys(const QImage &image)
{
    QSet<int> greys;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            greys.insert(qGray(image.pixel(x, y)));
    }
    return int(greys.size());
}

} // namespace

TEST(ViewerScreenHost, FilesOfAMediumAFolderOrAFile)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QString medium = testdata::pydicomFile(QStringLiteral("dicomdirtests"));
    // The folder's own list is the reference: naming the DICOMDIR inside it must give the same
    // files in the same order.
    const QStringList all = ViewerScreenHost::MediumFiles(medium);
    // The DICOMDIR names its folder; the DICOMDIR files themselves are not images.
    EXPECT_EQ(ViewerScreenHost::MediumFiles(medium + QStringLiteral("/DICOMDIR")), all);
    for (const QString &file : all)
        EXPECT_NE(QFileInfo(file).fileName(), QStringLiteral("DICOMDIR")) << file.toStdString();
    EXPECT_EQ(ViewerScreenHost::MediumFiles(medium + QStringLiteral("/98892003")).size(), 17);
    const QString one = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    EXPECT_EQ(ViewerScreenHost::MediumFiles(one), QStringList({one}));
    EXPECT_TRUE(ViewerScreenHost::MediumFiles(QDir::tempPath() + QStringLiteral("/no-such-medium-24")).isEmpty());
}

TEST(ViewerScreenHost, OpensTheMediumIntoScreenZeroAndShowsTheLogoWhenEmpty)
{
    // Both hosts are given a pointer to this one object, so it is declared before them and
    // outlives them.
    _USER_PARAM_ config;
    {
        ViewerScreenHost empty(&config);
        empty.resize(1000, 600);
        empty.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
        ASSERT_TRUE(empty.Manager());
        const QImage logo = empty.grab().toImage();
        keep(logo, "screen-empty-logo.png");
        EXPECT_GT(distinctGreys(logo), 10); // the picture and the logo, not a plain fill
        // The switch is static, not the host's own, so it is turned on again before the block
        // ends; otherwise later tests would start without the logo.
        CUIStudyViewerManager::SetLogoEnabled(false);
        EXPECT_EQ(distinctGreys(empty.grab().toImage()), 1);
        CUIStudyViewerManager::SetLogoEnabled(true);
    }

    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreenHost host(&config);
    host.resize(1000, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    int queued = 0;
    // The sum covers three patient folders; 98892003 alone holds 17 files by the test above, which
    // leaves 14 for the other two.
    for (const char *patient : {"77654033", "98892001", "98892003"})
        queued += host.OpenMedium(testdata::pydicomFile(QStringLiteral("dicomdirtests/") + QLatin1String(patient)));
    EXPECT_EQ(queued, 31);
    // Opening only queues the files. The wait keeps the event loop turning until they are loaded,
    // and the study counts below mean nothing before that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.IsLoading(); }, 30000));
    CUIStudyViewerManager *manager = host.Manager();
    ASSERT_EQ(host.ViewerManager().GetStudyManager(0)->GetStudyCount(), 6);
    ASSERT_EQ(manager->GetStudyCount(), 6);
    // Four places for six studies make two pages, hence "1 of 2".
    ASSERT_TRUE(manager->SetStudyLayout(2, 2));
    EXPECT_EQ(manager->GetDisplayStatus().m_strPageText, QStringLiteral("1 of 2"));
    const QImage shot = host.grab().toImage();
    keep(shot, "screen-2x2.png");
    EXPECT_GT(distinctGreys(shot), 10);
    // Page Down is checked by the active study, which goes from the first to the second of six.
    QTest::keyClick(&host, Qt::Key_PageDown);
    EXPECT_EQ(manager->GetDisplayStatus().m_strActiveText, QStringLiteral("2 of 6"));
}
