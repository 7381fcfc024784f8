// A "DCM/<sub>" folder or a DICOMDIR of the medium that is a link was followed, and the
// folder outside taken as the base whose files the records name. Fixture: a medium whose
// DICOMDIR links to another folder's, and whose DCM/LINKED links to a folder outside holding a
// DICOMDIR; DCM/OWN is a real folder of the medium with one.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
// Local
#include "frames/studylist/dicom_dir_reader.h"
#include "test_data.h"

TEST(MediaLinks, ADicomDirOrDcmFolderThatLinksOutOfTheMediumIsNotRead)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString medium = root.path() + QStringLiteral("/medium/");
    const QString elsewhere = root.path() + QStringLiteral("/elsewhere/");
    const QString dicomDir = testdata::pydicomFile(QStringLiteral("dicomdirtests/DICOMDIR"));
    ASSERT_TRUE(QDir().mkpath(medium + QStringLiteral("DCM/OWN")));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::copy(dicomDir, elsewhere + QStringLiteral("DICOMDIR")));
    ASSERT_TRUE(QFile::copy(dicomDir, medium + QStringLiteral("DCM/OWN/DICOMDIR")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("DICOMDIR"), medium + QStringLiteral("DICOMDIR")));
    ASSERT_TRUE(QFile::link(elsewhere, medium + QStringLiteral("DCM/LINKED")));

    DicomDirReader reader;
    reader.SetLocation(medium);
    EXPECT_EQ(reader.GetDicomDirFiles(), QStringList({medium + QStringLiteral("DCM/OWN/DICOMDIR")}));
}
