// An image comes back at the zoom and pan its review record holds, and opening and closing it
// without a change leaves the review file as it was, byte for byte. The viewer once showed
// CT_small at fit zoom whatever its record held, and its first plain open and close wrote the
// fit zoom over the record's 1.5 and its pan.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QFile>
#include <QTemporaryDir>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/core/anno_container.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "app/user_param.h"
#include "frames/viewer/main_frame_viewer.h"
#include "medium_viewer.h"
#include "model/instance.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"

namespace {

void registerAnnotations()
{
    static const bool once = [] {
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
        return true;
    }();
    (void)once;
}

QString ctSmall()
{
    return testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens CT_small with the review file's records, hands the cell to `look`, then closes it as the
// program does (its view state collected) and saves the review file again.
void openAndClose(const QString &reviewFile, const std::function<void(CUIInstanceBase &)> &look)
{
    _USER_PARAM_ config;
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    {
        testdata::MediumViewer host(&config);
        ASSERT_TRUE(host.open({ctSmall()}));
        CUIInstanceBase *cell = host.cellOf(ctSmall());
        ASSERT_NE(cell, nullptr);
        look(*cell);
        host.window()->CollectReviewStates(false, true);
    }
    ASSERT_TRUE(saveReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
}

} // namespace

TEST(ImageViewAcrossARestart, TheRecordsZoomAndPanComeBackAndAPlainOpenAndCloseChangesNoByte)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope processObjects;
    registerAnnotations();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    // A first run measures on CT_small, which writes its record: fit zoom (1.0), no pan.
    openAndClose(reviewFile, [](CUIInstanceBase &cell) {
        auto *annotations = dynamic_cast<CAnnoContainer *>(cell.GetInstance()->GetAnnoContainer());
        ASSERT_NE(annotations, nullptr);
        annotations->LoadAnnotations(QStringLiteral(
            "2|46370.696229||6|60|Segoe UI|16777215|2|16777215|10|41|95|76|72|64|89|83|89|64|84|83|84|"));
        ASSERT_EQ(annotations->GetAnnotationCount(), 1);
    });
    const QByteArray written = contents(reviewFile);
    ASSERT_EQ(written.count("|1.000000|0|0|"), 1) << written.toStdString();

    const struct {
        const char *name;
        const char *zoomAndPan; // fields 5 to 7 of the image's state
        double zoom;
        QPoint pan;
        bool keptAsItWas;
    } cases[] = {
        {"zoomed in and moved", "|1.500000|7|-5|", 1.5, QPoint(7, -5), true},
        {"zoomed out", "|0.250000|0|0|", 0.25, QPoint(0, 0), true},
        // Read from a file: what no cell can show is not taken; the image shows at fit zoom.
        {"a zoom past the largest", "|1000000.000000|7|-5|", 1.0, QPoint(0, 0), false},
        {"a pan far off every screen", "|2.000000|99999999|3|", 2.0, QPoint(0, 0), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray edited = written;
        edited.replace("|1.000000|0|0|", c.zoomAndPan);
        {
            QFile file(reviewFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(edited), edited.size());
        }
        openAndClose(reviewFile, [&](CUIInstanceBase &cell) {
            EXPECT_DOUBLE_EQ(cell.GetDisplayStatus().zoomFactor, c.zoom);
            EXPECT_EQ(cell.GetDisplayStatus().pan, c.pan);
        });
        if (c.keptAsItWas) {
            EXPECT_EQ(QString::fromUtf8(contents(reviewFile)), QString::fromUtf8(edited));
        }
    }
}
