// Media made in the test with DCMTK: several DICOMDIRs of one medium, per-record character
// sets, and DICOMDIRs damaged the way broken or crafted media are. Whatever the damage,
// the reader must not crash, must list what is sound and must leave the medium as it was.
#include "frames/studylist/dicom_dir_reader.h"
#include "frames/studylist/referenced_file_resolver.h"

// std
#include <functional>
// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>

#include "app/date_time_format.h"
#include "dicomdir_media.h"

namespace {

struct Read {
    DicomItemList entries;
    DicomDirReadCounts counts;
};

// Reads the location and checks that nothing under `medium` changed meanwhile: names,
// sizes, modification times and contents.
Read readUnchanged(const QString &medium, const QString &location = QString())
{
    const QStringList before = media::snapshot(medium);
    Read result;
    DicomDirReader reader;
    reader.SetResultList(&result.entries);
    reader.SetLocation(location.isEmpty() ? medium : location);
    EXPECT_EQ(reader.LoadDicomDir(nullptr), 1);
    result.counts = reader.GetCounts();
    EXPECT_EQ(media::snapshot(medium), before);
    return result;
}

QStringList patientsOfStudies(const DicomItemList &entries)
{
    QStringList names;
    for (const auto &entry : entries) {
        if (entry->level == CMyDicomItemEx::LevelStudy)
            names << entry->info.patientName;
    }
    return names;
}

const CMyDicomItemEx *imageWithPath(const DicomItemList &entries, const QString &suffix)
{
    for (const auto &entry : entries) {
        if (entry->level == CMyDicomItemEx::LevelImage && entry->info.filePath.toString().endsWith(suffix))
            return entry.get();
    }
    return nullptr;
}

// One study of two series of two images each (IMAGES/SER1/IM000001...) in the folder: the path
// of its DICOMDIR, empty when it could not be made.
QString fourImageMedium(const QTemporaryDir &dir)
{
    if (!dir.isValid() || media::makeStudyMedium(dir.path(), "ROOT^PATIENT", 2, 2).isEmpty())
        return {};
    return dir.path() + QStringLiteral("/DICOMDIR");
}

class DicomDirSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDateTimeFormats();
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
    }
    QString path(const QString &relative) const { return m_root + u'/' + relative; }

    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

TEST_F(DicomDirSafety, ReadsTheRootThenTheDcmSubFoldersByName)
{
    ASSERT_FALSE(media::makeStudyMedium(m_root, "ROOT^PATIENT", 1, 2).isEmpty());
    // Made in another order than their names sort in; B's items of undefined length.
    ASSERT_FALSE(media::makeStudyMedium(path("DCM/B"), "B^PATIENT", 1, 1, true).isEmpty());
    ASSERT_FALSE(media::makeStudyMedium(path("DCM/A"), "A^PATIENT", 2, 1).isEmpty());
    QDir().mkpath(path("DCM/C")); // no DICOMDIR in it, and none may appear
    QFile undefined(path("DCM/B/DICOMDIR"));
    ASSERT_TRUE(undefined.open(QIODevice::ReadOnly));
    ASSERT_TRUE(undefined.readAll().contains(QByteArray("\xFE\xFF\x0D\xE0", 4))); // item delimiters

    const Read r = readUnchanged(m_root);
    EXPECT_EQ(r.counts.filesRead, 3);
    EXPECT_EQ(patientsOfStudies(r.entries), (QStringList {"ROOT PATIENT", "A PATIENT", "B PATIENT"}));
    EXPECT_EQ(r.counts.images, 5);
    // File IDs are relative to the DICOMDIR that names them.
    const CMyDicomItemEx *image = imageWithPath(r.entries, QStringLiteral("DCM/A/IMAGES/SER2/IM000001"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(QFileInfo(image->info.filePath).isFile());
    EXPECT_EQ(image->parent->parent->info.patientName, QStringLiteral("A PATIENT"));
    EXPECT_EQ(image->parent->parent->info.relatedInstances, QStringLiteral("2"));
}

TEST_F(DicomDirSafety, ADamagedDicomDirDropsOnlyItsOwnStudies)
{
    ASSERT_FALSE(media::makeStudyMedium(m_root, "ROOT^PATIENT", 1, 1).isEmpty());
    ASSERT_FALSE(media::makeStudyMedium(path("DCM/A"), "A^PATIENT", 1, 1).isEmpty());
    ASSERT_FALSE(media::makeStudyMedium(path("DCM/B"), "B^PATIENT", 1, 1).isEmpty());
    QFile sound(path("DCM/A/DICOMDIR"));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray bytes = sound.readAll();
    sound.close();

    struct Case {
        const char *name;
        std::function<void(const QString &)> damage; // to <root>/DCM/A/DICOMDIR
    } cases[] = {
        {"cut in half",
         [&](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(bytes.left(bytes.size() / 2));
         }},
        {"cut inside the meta header",
         [&](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(bytes.left(140));
         }},
        {"empty",
         [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
         }},
        {"not DICOM",
         [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write("PATIENT STUDY SERIES IMAGE\n");
         }},
        {"a folder",
         [](const QString &p) {
             QFile::remove(p);
             QDir().mkpath(p);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("DCM/A/DICOMDIR")).removeRecursively();
        QFile::remove(path("DCM/A/DICOMDIR"));
        c.damage(path("DCM/A/DICOMDIR"));
        const Read r = readUnchanged(m_root);
        EXPECT_EQ(patientsOfStudies(r.entries), (QStringList {"ROOT PATIENT", "B PATIENT"}));
        EXPECT_EQ(r.counts.images, 2);
    }

    // A DCM that is a file holds no sub-folders.
    QDir(path("DCM")).removeRecursively();
    QFile dcm(path("DCM"));
    ASSERT_TRUE(dcm.open(QIODevice::WriteOnly));
    dcm.close();
    EXPECT_EQ(patientsOfStudies(readUnchanged(m_root).entries), QStringList {"ROOT PATIENT"});
}

// Each patient record carries the character set of its own texts.
TEST_F(DicomDirSafety, TextsAreDecodedWithTheirRecordsCharacterSet)
{
    media::ImageSpec latin;
    latin.path = QStringLiteral("IMAGES/LATIN/IM1");
    latin.characterSet = "ISO_IR 100";
    latin.patientName = "M\xFCller^Anna";
    latin.patientId = "LATIN";
    media::ImageSpec utf8;
    utf8.path = QStringLiteral("IMAGES/UTF8/IM1");
    utf8.characterSet = "ISO_IR 192";
    utf8.patientName = "G\xC3\xA4rtner^J\xC3\xB6rg";
    utf8.patientId = "UTF8";
    ASSERT_TRUE(media::writeImage(m_root, latin));
    ASSERT_TRUE(media::writeImage(m_root, utf8));
    QString error;
    ASSERT_TRUE(media::makeDicomDir(m_root, {latin.path, utf8.path}, &error)) << qPrintable(error);

    const Read r = readUnchanged(m_root);
    EXPECT_EQ(patientsOfStudies(r.entries),
              (QStringList {QStringLiteral("Müller Anna"), QStringLiteral("Gärtner Jörg")}));
}

// Offsets that link records wrongly: each chain ends where it would loop or leave the
// records, records of a level out of place are dropped, and what the links still reach is
// listed. DCM/A is sound throughout and always listed.
TEST_F(DicomDirSafety, DamagedRecordLinks)
{
    struct Counts {
        int studies, series, images, strays, brokenChains, unreached, unreadable;
    };
    using Offsets = QHash<QByteArray, QList<std::uint32_t>>;
    struct Case {
        const char *name;
        std::function<bool(const QString &, const Offsets &)> patch;
        Counts expected;
    };
    const auto next = [](const char *type, int i, const char *toType, int j, int add = 0) {
        return [=](const QString &f, const Offsets &o) {
            return media::patchOffset(f, o[type][i], 0x1400, o[toType][j] + add);
        };
    };
    const auto lower = [](const char *type, int i, const char *toType, int j) {
        return
            [=](const QString &f, const Offsets &o) { return media::patchOffset(f, o[type][i], 0x1420, o[toType][j]); };
    };
    // Root: one patient, one study, two series of two images; DCM/A: one of each.
    const Case cases[] = {
        {"sound", [](const QString &, const Offsets &) { return true; }, {2, 3, 5, 0, 0, 0, 0}},
        {"odd record type length 0x41",
         [](const QString &f, const Offsets &) { return media::patchRecordTypeLength(f, 0x41); },
         {1, 1, 1, 0, 0, 0, 1}},
        {"odd record type length 0xFF",
         [](const QString &f, const Offsets &) { return media::patchRecordTypeLength(f, 0xFF); },
         {1, 1, 1, 0, 0, 0, 1}},
        {"next is itself", next("IMAGE", 0, "IMAGE", 0), {2, 3, 4, 0, 1, 1, 0}},
        {"next is an earlier sibling", next("SERIES", 1, "SERIES", 0), {2, 3, 5, 0, 1, 0, 0}},
        {"lower is an ancestor", lower("IMAGE", 3, "PATIENT", 0), {2, 3, 5, 0, 1, 0, 0}},
        {"next lies past the end",
         [](const QString &f, const Offsets &o) { return media::patchOffset(f, o["SERIES"][0], 0x1400, 0x7FFFFF00); },
         {2, 2, 3, 0, 1, 3, 0}},
        {"next points inside an element", next("SERIES", 0, "SERIES", 1, 2), {2, 2, 3, 0, 1, 3, 0}},
        {"first record 0",
         [](const QString &f, const Offsets &) { return media::patchOffset(f, 0, 0x1200, 0); },
         {2, 3, 5, 0, 0, 0, 0}},
        {"first record is a series",
         [](const QString &f, const Offsets &o) { return media::patchOffset(f, 0, 0x1200, o["SERIES"][0]); },
         {2, 3, 5, 0, 0, 0, 0}},
        {"series under the patient", lower("PATIENT", 0, "SERIES", 0), {1, 1, 1, 2, 0, 1, 0}},
        {"image under the study", lower("STUDY", 0, "IMAGE", 2), {2, 1, 1, 2, 0, 4, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(media::makeStudyMedium(dir.path(), "ROOT^PATIENT", 2, 2).isEmpty());
        ASSERT_FALSE(media::makeStudyMedium(dir.path() + QStringLiteral("/DCM/A"), "A^PATIENT", 1, 1).isEmpty());
        const QString dicomDir = dir.path() + QStringLiteral("/DICOMDIR");
        const Offsets o = media::recordOffsets(dicomDir);
        // The writer puts records in tree order, which the patches rely on.
        ASSERT_EQ(o["IMAGE"].size(), 4);
        ASSERT_TRUE(o["PATIENT"][0] < o["STUDY"][0] && o["STUDY"][0] < o["SERIES"][0] && o["SERIES"][0] < o["IMAGE"][1]
                    && o["IMAGE"][1] < o["SERIES"][1] && o["SERIES"][1] < o["IMAGE"][2]);
        ASSERT_TRUE(c.patch(dicomDir, o));

        const Read r = readUnchanged(dir.path());
        const Counts &e = c.expected;
        EXPECT_EQ(r.counts.studies, e.studies);
        EXPECT_EQ(r.counts.series, e.series);
        EXPECT_EQ(r.counts.images, e.images);
        EXPECT_EQ(r.counts.strays, e.strays);
        EXPECT_EQ(r.counts.brokenChains, e.brokenChains);
        EXPECT_EQ(r.counts.unreached, e.unreached);
        EXPECT_EQ(r.counts.filesUnreadable, e.unreadable);
        EXPECT_EQ(patientsOfStudies(r.entries).value(e.studies - 1), QStringLiteral("A PATIENT"));
    }
}

// File IDs that would reach out of the DICOMDIR's folder give no entry; the medium's
// other images are still listed.
TEST_F(DicomDirSafety, RefusedFileIds)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QDir().mkpath(outside.path() + QStringLiteral("/SECRET"));
    QFile secret(outside.path() + QStringLiteral("/SECRET/IM000001"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();

    struct Case {
        const char *name;
        QByteArray fileId; // replaces IMAGES\SER1\IM000001
        std::function<void(const QString &root)> prepare;
        bool refused;
    } cases[] = {
        {"up and out", "..\\..\\X", {}, true},
        {"absolute", "\\ETC", {}, true},
        {"down, then up and out", "A\\..\\..\\B", {}, true},
        {"file linked outside", "IMAGES\\SER1\\IM000001",
         [&](const QString &root) {
             QFile::remove(root + QStringLiteral("/IMAGES/SER1/IM000001"));
             QFile::link(secret.fileName(), root + QStringLiteral("/IMAGES/SER1/IM000001"));
         },
         true},
        {"folder linked outside", "IMAGES\\OUT\\IM000001",
         [&](const QString &root) {
             QFile::link(outside.path() + QStringLiteral("/SECRET"), root + QStringLiteral("/IMAGES/OUT"));
         },
         true},
        {"file linked inside", "IMAGES\\SER1\\IM000001",
         [](const QString &root) {
             QFile::remove(root + QStringLiteral("/IMAGES/SER1/IM000001"));
             QFile::link(QStringLiteral("../SER2/IM000001"), root + QStringLiteral("/IMAGES/SER1/IM000001"));
         },
         false},
        {"other letter case on disk", "IMAGES\\SER1\\IM000001",
         [](const QString &root) {
             QDir(root).rename(QStringLiteral("IMAGES/SER1"), QStringLiteral("IMAGES/ser1"));
             QDir(root).rename(QStringLiteral("IMAGES"), QStringLiteral("images"));
         },
         false},
        {"missing file", "IMAGES\\SER1\\IM000001",
         [](const QString &root) { QFile::remove(root + QStringLiteral("/IMAGES/SER1/IM000001")); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString dicomDir = fourImageMedium(dir);
        ASSERT_FALSE(dicomDir.isEmpty());
        const std::uint32_t first = media::recordOffsets(dicomDir)["IMAGE"].value(0);
        ASSERT_TRUE(media::patchFileId(dicomDir, first, c.fileId));
        if (c.prepare)
            c.prepare(dir.path());

        const Read r = readUnchanged(dir.path());
        EXPECT_EQ(r.counts.refused, c.refused ? 1 : 0);
        EXPECT_EQ(r.counts.images, c.refused ? 3 : 4);
        EXPECT_EQ(r.entries.front()->info.relatedInstances, c.refused ? QStringLiteral("3") : QStringLiteral("4"));
        if (!c.refused) {
            const CMyDicomItemEx *image = r.entries[2].get();
            ASSERT_EQ(image->level, CMyDicomItemEx::LevelImage);
            EXPECT_EQ(QFileInfo(image->info.filePath).exists(), QString::fromLatin1(c.name) != "missing file")
                << qPrintable(image->info.filePath);
        }
    }
}

// A DICOMDIR whose image records all point outside its folder opens nothing; the user is told
// how many references were refused, why, and which was the first, rather than only that no
// DICOM file was found. A sound DICOMDIR and a file that is no DICOMDIR have nothing to tell.
TEST(RefusedReferencesText, SaysHowManyWereRefusedWhyAndTheFirst)
{
    struct Case {
        const char *name;
        QList<QByteArray> fileIds; // replace the first image records' IDs, in file order
        const char *expected;      // in the text; nullptr: no text
    } cases[] = {
        {"every record up and out",
         {"..\\..\\X", "..\\Y", "\\ETC", "..\\..\\..\\Z"},
         "references to 4 of its 4 images were refused: a DICOMDIR may name only files in its own folder or below "
         "it.\r\nFirst refused: \"..\\..\\X\": part \"..\""},
        {"one of four", {"\\ETC"}, "references to 1 of its 4 images were refused"},
        {"sound", {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString dicomDir = fourImageMedium(dir);
        ASSERT_FALSE(dicomDir.isEmpty());
        const QList<std::uint32_t> images = media::recordOffsets(dicomDir)["IMAGE"];
        ASSERT_EQ(images.size(), 4);
        for (int k = 0; k < c.fileIds.size(); ++k)
            ASSERT_TRUE(media::patchFileId(dicomDir, images[k], c.fileIds[k]));
        const QString text = RefusedReferencesText(dicomDir);
        if (c.expected)
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << qPrintable(text);
        else
            EXPECT_EQ(text, QString());
        // An image of the medium is no DICOMDIR.
        EXPECT_EQ(RefusedReferencesText(dir.path() + QStringLiteral("/IMAGES/SER1/IM000001")), QString());
    }
    EXPECT_EQ(RefusedReferencesText(QStringLiteral("/nonexistent/DICOMDIR")), QString());
}

TEST(ReferencedFileResolver, RefusesIdsThatCouldLeaveTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + QStringLiteral("/DICOM/ST1"));
    QFile image(dir.path() + QStringLiteral("/DICOM/ST1/IM1"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.close();

    QByteArray longest;
    while (longest.size() < ReferencedFileResolver::kMaxIdLength)
        longest += "ABCDEFG\\";
    longest.truncate(ReferencedFileResolver::kMaxIdLength);
    struct Case {
        const char *name;
        QByteArray id;
        const char *path; // relative to the folder; nullptr: refused
    } cases[] = {
        {"plain", "DICOM\\ST1\\IM1", "DICOM/ST1/IM1"},
        {"other case", "dicom\\st1\\im1", "DICOM/ST1/IM1"},
        {"missing file, kept as written", "DICOM\\ST2\\IM9", "DICOM/ST2/IM9"},
        {"longest allowed", longest.left(longest.size() - 1) + "X", ""},
        {"empty", "", nullptr},
        {"empty part", "DICOM\\\\IM1", nullptr},
        {"trailing separator", "DICOM\\", nullptr},
        {"dot", "DICOM\\.\\IM1", nullptr},
        {"dot dot", "DICOM\\..\\IM1", nullptr},
        {"slash", "DICOM/ST1\\IM1", nullptr},
        {"NUL", QByteArray("DICOM\\ST1\0X\\IM1", 15), nullptr},
        {"too long", longest + "A", nullptr},
    };
    ReferencedFileResolver resolver(dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        const QString path = resolver.resolve(c.id, &reason);
        if (!c.path) {
            EXPECT_TRUE(path.isEmpty()) << qPrintable(path);
            EXPECT_FALSE(reason.isEmpty());
        } else if (*c.path) {
            EXPECT_EQ(path, dir.path() + u'/' + QLatin1String(c.path));
        } else {
            EXPECT_FALSE(path.isEmpty()) << qPrintable(reason);
        }
    }
}

// A DICOMDIR that fails part way (cut, as a copy broken off or a medium pulled out would leave
// it) keeps the records read before the failure and says once where it stopped; the other
// DICOMDIRs of the medium are read in full.
TEST_F(DicomDirSafety, AFailureHalfWayKeepsWhatWasRead)
{
    ASSERT_FALSE(media::makeStudyMedium(m_root, "ROOT^PATIENT", 2, 20).isEmpty());
    ASSERT_FALSE(media::makeStudyMedium(path("DCM/B"), "B^PATIENT", 1, 3).isEmpty());
    const QString dicomDir = path("DICOMDIR");
    const QList<std::uint32_t> images = media::recordOffsets(dicomDir)["IMAGE"];
    ASSERT_EQ(images.size(), 40);
    // Cut inside the 26th image record: 25 images are whole.
    ASSERT_TRUE(QFile::resize(dicomDir, images[25] + 30));

    DicomDirReader reader;
    DicomItemList entries;
    reader.SetResultList(&entries);
    reader.SetLocation(m_root);
    EXPECT_EQ(reader.LoadDicomDir(nullptr), 1);
    const DicomDirReadCounts &counts = reader.GetCounts();
    EXPECT_EQ(counts.filesCut, 1);
    EXPECT_EQ(counts.filesUnreadable, 0);
    EXPECT_EQ(counts.images, 25 + 3);
    EXPECT_EQ(counts.brokenChains, 0) << "a chain that runs into the cut is not a broken one";
    EXPECT_EQ(patientsOfStudies(entries), (QStringList {"ROOT PATIENT", "B PATIENT"}));
    EXPECT_EQ(entries.front()->info.relatedInstances, QStringLiteral("25"));
    ASSERT_EQ(reader.GetReadErrors().size(), 1);
    EXPECT_TRUE(reader.GetReadErrors().front().startsWith(dicomDir)) << qPrintable(reader.GetReadErrors().front());
}
