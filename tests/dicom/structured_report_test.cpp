// Structured reports turned into pages by the real converter (DCMTK's dsr2html), the patch
// of the page, and every way the conversion can fail without leaving anything behind.
#include "dicom/structured_report_conversion.h"

#include "dicom/my_dicom_structured_report_dlg.h"
#include "platform/message_box_service.h"
#include "ui/my_flat_color_button.h"
#include "ui/web_browser_internet_explorer_activex.h"

#include "app/atomic_file.h"
#include "app/date_time_format.h"
#include "model/my_dicom_ds.h"
#include "platform/dicom/dcm_fixture.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

namespace {

QString styleSheet()
{
    return QStringLiteral(ZAVRIX_STYLE_SHEET);
}

QString converter()
{
    // An empty path means that no converter was found. The macro below tests for this, and so does
    // the conversion case that is given no converter.
    return FindStructuredReportConverter();
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// end the test itself. The do/while makes it one statement that takes a semicolon.
#define REQUIRE_CONVERTER()                                                                                            \
    do {                                                                                                               \
        if (converter().isEmpty())                                                                                     \
            GTEST_SKIP() << "dsr2html not found (Debian package dcmtk)";                                               \
    } while (0)

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, so callers that need content have to check for
    // it themselves.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Entries left in a folder (hidden ones included).
QStringList leftIn(const QString &folder)
{
    // The entries . and .. are left out, since with them the list would never be empty and the
    // checks for leftovers would always fail.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString writeScript(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // An empty path tells the caller that the script could not be written.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body);
    // Closing flushes the text, so the script is complete on disk before anything runs it. The
    // execute bit is needed because it is started as a program.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Alive means running or sleeping: a killed process that nobody has reaped yet is a zombie.
bool processAlive(qint64 pid)
{
    // The first line of a process's stat file begins with the number, the name in parentheses and
    // a state letter. Once the process is reaped the file is gone, which counts as not alive.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The name may itself contain blanks and parentheses, so the last closing one is searched. In
    // "812 (sleep) Z 1" it stands at index 10, and the state letter two further on, at 12.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z" && text.mid(close + 2, 1) != "X";
}

// A copy of test-SR.dcm changed by `edit`.
QString editedReport(const QTemporaryDir &dir, const QString &name, void (*edit)(DcmDataset &))
{
    DcmFileFormat file;
    const QString source = testdata::pydicomFile(QStringLiteral("test-SR.dcm"));
    // An empty path is returned when the sample can't be loaded. The sample itself is never
    // written to, as the edit applies to the copy in memory.
    if (file.loadFile(source.toLocal8Bit().constData()).bad())
        return {};
    edit(*file.getDataset());
    return fixture::save(file, dir, name);
}

} // namespace

TEST(StructuredReport, PatchHtmlFileTable)
{
    const QString style = QStringLiteral("/opt/viewer/DcmUtils/css/style.css");
    // The link holds the stylesheet as a file URL. Quotes and accents in the folder are
    // percent-encoded, as the case with a"b and é shows, so they can't end the href attribute
    // early.
    const QByteArray link
        = "<link rel=\"stylesheet\" href=\"file:///opt/viewer/DcmUtils/css/style.css\" type=\"text/css\">";
    // The UTF-8 byte order mark is put in front of every page that has at least one line. Empty
    // input stays empty and gets no mark.
    const QByteArray bom = "\xEF\xBB\xBF";
    struct Case {
        const char *name;
        QByteArray page;
        QString style;
        QByteArray patched;
    };
    // The expected pages end every line with a bare line feed, whether the input line ended in CR
    // LF, in LF or not at all. Only the start "<a href=" is rewritten, so an anchor that has its
    // name first keeps its href.
    const Case cases[] = {
        {"meta line becomes the stylesheet link", "<head>\n<meta name=\"generator\" content=\"x\">\n</head>\n", style,
         bom + "<head>\n" + link + "\n</head>\n"},
        {"each meta line gets one", "<meta name=\"a\">\r\n<meta name=\"b\">", style, bom + link + "\n" + link + "\n"},
        {"other meta lines stay", "<meta http-equiv=\"Content-Type\">\n", style,
         bom + "<meta http-equiv=\"Content-Type\">\n"},
        {"footnote hidden up to the body's end", "<p>x</p>\n<div class=\"footnote\">by</div>\n</body>\n</html>\n",
         style, bom + "<p>x</p>\n<!--<div class=\"footnote\">by</div>\n--></body>\n</html>\n"},
        {"footnote without a body end closes at the end", "<div class=\"footnote\">by</div>", style,
         bom + "<!--<div class=\"footnote\">by</div>\n-->"},
        {"a body end before the footnote is not its end", "</body><div class=\"footnote\">", style,
         bom + "</body><!--<div class=\"footnote\">\n-->"},
        {"links lead nowhere, anchors stay", "<a href=\"http://x\">X</a> <a name=\"n\" href=\"#m\">1</a>", style,
         bom + "<a data-href=\"http://x\">X</a> <a name=\"n\" href=\"#m\">1</a>\n"},
        {"quotes and accents in the stylesheet's folder", "<meta name=\"g\">", QStringLiteral("/tmp/a\"b/é/style.css"),
         bom + "<link rel=\"stylesheet\" href=\"file:///tmp/a%22b/%C3%A9/style.css\" type=\"text/css\">\n"},
        {"a single empty line is still a page", "\n", style, bom + "\n"},
        {"no line at all is no page", "", style, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PatchHtmlFile(c.page, c.style), c.patched);
    }
}

TEST(StructuredReport, RealConverterShowsTheReportWithOurStyle)
{
    ZAVRIX_REQUIRE_PYDICOM();
    REQUIRE_CONVERTER();
    QTemporaryDir work;
    // Blanks and quotes in the work folder reach no shell.
    const QString folder = work.filePath(QStringLiteral("work \"folder\""));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Declared outside the block below, so the folder's path is still known after the conversion
    // object is gone.
    QString privateFolder;
    {
        StructuredReportConversion report(testdata::pydicomFile(QStringLiteral("test-SR.dcm")), folder);
        // The stylesheet has to be set before Run, which writes its link into the page.
        report.SetStyleSheetPath(styleSheet());
        ASSERT_TRUE(report.Run());
        EXPECT_EQ(report.GetTitleSuffix(), QStringLiteral("Test S R"));
        EXPECT_EQ(report.GetStudyInstanceUid(), QStringLiteral("1.2.276.0.7230010.3.1.4.2139363186.7819.982086466.2"));
        privateFolder = report.GetPrivateFolder();
        EXPECT_TRUE(privateFolder.startsWith(folder));
        // Mode 0700: the owner's alone.
        const QFile::Permissions mode = QFileInfo(privateFolder).permissions();
        EXPECT_EQ(mode & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // In Qt's permission flags the last two hex digits stand for the group and for others, so
        // this mask covers everyone but the owner.
        EXPECT_EQ(mode & 0x0077, 0);

        const QByteArray page = readAll(report.GetHtmlPath());
        ASSERT_TRUE(page.startsWith("\xEF\xBB\xBF"));
        // The three bytes of the byte order mark are cut off, so that the text starts with the
        // markup.
        const QString html = QString::fromUtf8(page.mid(3));
        // The accented name shows that the report's own character set was converted to UTF-8 on
        // the way to the page.
        EXPECT_TRUE(html.contains(QStringLiteral("Jörg Riesmeier")));
        EXPECT_FALSE(html.contains(QStringLiteral("<a href=")));
        EXPECT_TRUE(html.contains(QStringLiteral("<!--<div class=\"footnote\"")));

        // The page view follows the stylesheet link: the first heading takes its colours.
        QTextDocument document;
        document.setBaseUrl(QUrl::fromLocalFile(report.GetHtmlPath()));
        document.setHtml(html);
        QTextBlock heading = document.begin();
        // Stops at the first block with heading level 1, or at the invalid block after the last
        // one, which the ASSERT below turns into a failure.
        while (heading.isValid() && heading.blockFormat().headingLevel() != 1)
            heading = heading.next();
        ASSERT_TRUE(heading.isValid());
        EXPECT_EQ(heading.blockFormat().background().color(), QColor(0x2c, 0x3e, 0x56));
        EXPECT_EQ(heading.charFormat().foreground().color(), QColor(Qt::white));
    }
    // The conversion object has just been destroyed, and its private folder must have gone with
    // it. The work folder itself stays and has to be empty.
    EXPECT_FALSE(QFileInfo::exists(privateFolder));
    EXPECT_TRUE(leftIn(folder).isEmpty());

    for (const char *file : {"reportsi.dcm", "reportsi_with_empty_number_tags.dcm"}) {
        SCOPED_TRACE(file);
        // No stylesheet is set for these two, and the conversion has to succeed all the same.
        StructuredReportConversion report(testdata::pydicomFile(QLatin1String(file)), folder);
        ASSERT_TRUE(report.Run());
        EXPECT_EQ(report.GetTitleSuffix(), QStringLiteral("Last Name First Name"));
    }
}

TEST(StructuredReport, CharacterSetKeptOrTakenFromTheDefault)
{
    ZAVRIX_REQUIRE_PYDICOM();
    REQUIRE_CONVERTER();
    QTemporaryDir dir;
    const QString multi = editedReport(dir, QStringLiteral("multi.dcm"), [](DcmDataset &ds) {
        ds.putAndInsertString(DCM_SpecificCharacterSet, "ISO 2022 IR 100\\ISO 2022 IR 126");
    });
    const QString none = editedReport(dir, QStringLiteral("none.dcm"), [](DcmDataset &ds) {
        // remove only detaches the element and hands it to the caller, who has to delete it.
        delete ds.remove(DCM_SpecificCharacterSet);
        // The name holds Latin-1 bytes, and after the removal above nothing in the file says so.
        // Whether they can be read depends on the default character set alone.
        ds.putAndInsertString(DCM_PatientName, "Buc^J\xE9r\xF4me");
    });
    struct Case {
        const char *name;
        QString source;
        int defaultIndex;
        QString inCopy;
        QString title;
    };
    const Case cases[] = {
        // Both sets stay: the Latin-1 name of the observer is not read as Greek.
        {"several values kept", multi, 1, "ISO 2022 IR 100\\ISO 2022 IR 126", "Test S R"},
        {"none: the default's term", none, 1, "ISO_IR 100", "Buc Jérôme"},
        {"none and no default: none", none, -1, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The default is shared by the whole process, so it is set anew for each case and put back
        // to none, -1, after the loop.
        SetDefaultCharacterSet(c.defaultIndex);
        StructuredReportConversion report(c.source, dir.path());
        // This step is called instead of Run because the temporary DICOM copy is examined
        // afterwards, even when the conversion fails. A failed Run gives up its private folder.
        const bool converted = report.ConvertSrToHtml();
        CMyDicomDS copy;
        // The copy belongs to the conversion object, so it has to be read while report is still
        // alive.
        ASSERT_EQ(copy.LoadFile(report.GetTempDicomPath()), 0);
        // (0008,0005) is the Specific Character Set. The term is added to the copy only when the
        // source has none, and two declared sets stay as they are.
        EXPECT_EQ(copy.GetValueText(0x00080005), c.inCopy);
        // Undeclared Latin-1 bytes cannot become UTF-8: the converter refuses, no page.
        EXPECT_EQ(converted, !c.title.isEmpty());
        EXPECT_EQ(report.GetTitleSuffix(), c.title);
        if (converted) {
            EXPECT_TRUE(QString::fromUtf8(readAll(report.GetHtmlPath())).contains(QStringLiteral("Jörg Riesmeier")));
        }
    }
    SetDefaultCharacterSet(-1);
}

TEST(StructuredReport, StudyTimeShowsOnlyWithADate)
{
    ZAVRIX_REQUIRE_PYDICOM();
    REQUIRE_CONVERTER();
    // Sets up the date and time formats that the title's last part is written with, so it comes
    // before the first conversion.
    InitDateTimeFormats();
    QTemporaryDir dir;
    const QString timeOnly = editedReport(dir, QStringLiteral("time.dcm"), [](DcmDataset &ds) {
        ds.putAndInsertString(DCM_StudyTime, "101500");
        ds.putAndInsertString(DCM_PatientID, "12345");
    });
    const QString both = editedReport(dir, QStringLiteral("both.dcm"), [](DcmDataset &ds) {
        ds.putAndInsertString(DCM_StudyDate, "20040119");
        ds.putAndInsertString(DCM_StudyTime, "101500");
        ds.putAndInsertString(DCM_PatientAge, "045Y");
    });
    StructuredReportConversion first(timeOnly, dir.path());
    ASSERT_TRUE(first.Run());
    // The study time is in the file, but without a date it is left out, and the title ends with
    // the patient ID.
    EXPECT_EQ(first.GetTitleSuffix(), QStringLiteral("Test S R - 12345"));
    StructuredReportConversion second(both, dir.path());
    ASSERT_TRUE(second.Run());
    const QStringList parts = second.GetTitleSuffix().split(QStringLiteral(" - "));
    // Guards the indexing below. It also shows that a field without a value leaves no empty part
    // between the separators: name, age and date make three.
    ASSERT_EQ(parts.size(), 3) << second.GetTitleSuffix().toStdString();
    // The title keeps the unit's letter and drops the leading zero: 045Y becomes 45Y, not the
    // 45Years of the tag list.
    EXPECT_EQ(parts[1], QStringLiteral("45Y"));
    EXPECT_EQ(parts[2], QStringLiteral("2004-01-19 (10:15:00)"));
}

TEST(StructuredReport, FailuresLeaveNoPageNoFolderNoProcess)
{
    ZAVRIX_REQUIRE_PYDICOM();
    REQUIRE_CONVERTER();
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    // Kept outside the work folder, which has to be empty after each case.
    const QString pids = dir.filePath(QStringLiteral("pids"));
    // The root content item without its Value Type: the converter ends with exit code 2.
    const QString broken = editedReport(dir, QStringLiteral("broken.dcm"),
                                        [](DcmDataset &ds) { delete ds.remove(DcmTagKey(0x0040, 0xA040)); });
    const QString report = testdata::pydicomFile(QStringLiteral("test-SR.dcm"));
    // The script notes its own process number, starts a child that sleeps for 30 seconds, adds the
    // child's number and waits. Both outlast the time limit of the conversion by far, so ending
    // only the script would leave the child running.
    const QString sleeper = writeScript(dir, QStringLiteral("sleeper"),
                                        "echo $$ > '" + pids.toLocal8Bit() + "'\nsleep 30 &\necho $! >> '"
                                            + pids.toLocal8Bit() + "'\nwait\n");
    // The second argument is the page to write. This script leaves a page behind and still reports
    // failure, so the existence of a page must not count as success.
    const QString failsAfterWriting = writeScript(dir, QStringLiteral("fails"), "echo '<html>' > \"$2\"\nexit 1\n");
    // The same with a signal: the process ends by a crash and has no ordinary exit code.
    const QString crashes = writeScript(dir, QStringLiteral("crashes"), "echo '<html>' > \"$2\"\nkill -SEGV $$\n");
    const QString writesNothing = writeScript(dir, QStringLiteral("silent"), "exit 0\n");
    const QString notAFolder = dir.filePath(QStringLiteral("a-file"));
    // Creates an empty file under this name, so that no private folder can be made inside it.
    QFile(notAFolder).open(QIODevice::WriteOnly);

    struct Case {
        const char *name;
        QString source;
        QString converter;
        QString workFolder;
        atomicfile::Fault fault;
    };
    const Case cases[] = {
        {"an SR that lost its root value type", broken, converter(), work, atomicfile::Fault::None},
        {"not an SR", testdata::pydicomFile(QStringLiteral("CT_small.dcm")), converter(), work,
         atomicfile::Fault::None},
        {"not DICOM", testdata::pydicomFile(QStringLiteral("README.txt")), converter(), work, atomicfile::Fault::None},
        {"vanished", dir.filePath(QStringLiteral("gone.dcm")), converter(), work, atomicfile::Fault::None},
        {"no converter", report, QString(), work, atomicfile::Fault::None},
        {"converter missing", report, dir.filePath(QStringLiteral("nothing")), work, atomicfile::Fault::None},
        {"converter hangs", report, sleeper, work, atomicfile::Fault::None},
        {"page written, then exit code 1", report, failsAfterWriting, work, atomicfile::Fault::None},
        {"page written, then a crash", report, crashes, work, atomicfile::Fault::None},
        {"no page written", report, writesNothing, work, atomicfile::Fault::None},
        {"work folder is a file", report, converter(), notAFolder, atomicfile::Fault::None},
        {"rewritten page cannot be stored", report, converter(), work, atomicfile::Fault::CreateTemporary},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StructuredReportConversion conversion(c.source, c.workFolder);
        // The path is set in every case, also when it is empty, so the case without a converter
        // doesn't fall back on an installed one.
        conversion.SetConverterPath(c.converter);
        // The limit is in milliseconds: one second is enough to tell the hanging script from the
        // others and keeps the test short.
        conversion.SetTimeLimit(1000);
        // The fault applies to the whole process and not to this conversion alone, so it is
        // cleared directly after Run, before the checks.
        atomicfile::setFaultForTesting(c.fault);
        EXPECT_FALSE(conversion.Run());
        atomicfile::setFaultForTesting(atomicfile::Fault::None);
        EXPECT_FALSE(conversion.HasHtmlFile());
        EXPECT_TRUE(conversion.GetHtmlPath().isEmpty());
        EXPECT_TRUE(conversion.GetPrivateFolder().isEmpty());
        // The conversion object still exists here, so it is the failed Run that has to clean up,
        // not the destructor.
        EXPECT_TRUE(leftIn(work).isEmpty()) << leftIn(work).join(u' ').toStdString();
    }

    // The hanging converter and the process it started are both gone.
    const QList<QByteArray> lines = readAll(pids).split('\n');
    // Two process numbers with their line ends split into three entries, the last one empty. If
    // the script never ran, the file reads as empty, gives a single entry and fails here, and the
    // loop can't pass unchecked.
    ASSERT_GE(lines.size(), 2);
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        EXPECT_FALSE(processAlive(line.toLongLong())) << line.toStdString();
    }
}

TEST(StructuredReport, DialogShowsEachReportOnceUnderItsCaption)
{
    ZAVRIX_REQUIRE_PYDICOM();
    REQUIRE_CONVERTER();
    // Records message boxes instead of showing them. It is created before the dialogs, so no
    // message can wait for a click, and the test later checks that none came.
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    // The list of open dialogs. Open looks for the file in it and adds new dialogs, and the two
    // closing functions take them out again.
    CMyDicomStructuredReportDlg::OwnerList owners;
    const QString report = testdata::pydicomFile(QStringLiteral("test-SR.dcm"));
    CMyDicomStructuredReportDlg *dialog = CMyDicomStructuredReportDlg::Open(report, work, nullptr, &owners);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("DICOM SR     (Test S R)"));
    EXPECT_TRUE(dialog->GetBrowser()->toPlainText().contains(QStringLiteral("Jörg Riesmeier")));
    EXPECT_EQ(dialog->GetCloseButton()->text(), QStringLiteral("Close"));
    dialog->resize(500, 400);
    const int c = dialog->GetCaptionHeight();
    // Both rectangles follow from the size of 500 x 400. The button keeps 10 pixels from the right
    // and the bottom: 500 - 120 - 10 = 370 and 400 - 23 - 10 = 367. The page starts 5 below the
    // caption and ends at 352 for any caption height.
    EXPECT_EQ(dialog->GetCloseButton()->geometry(), QRect(370, 367, 120, 23));
    EXPECT_EQ(dialog->GetBrowser()->geometry(), QRect(5, c + 5, 490, 400 - c - 43 - 10));

    // No context menu on the page: a menu would run modally until this timer closes it.
    bool menuShown = false;
    bool looked = false;
    // Started before the event is sent, because a menu would hold up sendEvent in a loop of its
    // own, in which the timer still fires.
    QTimer::singleShot(200, qApp, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
        // Set whether or not a menu was found, so the wait below can tell "no menu" from "not
        // looked yet".
        looked = true;
    });
    const QPoint inside(50, 50);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, inside, dialog->GetBrowser()->viewport()->mapToGlobal(inside));
    // sendEvent delivers at once and returns only when the event has been handled, while a posted
    // event would still be waiting in the queue.
    QApplication::sendEvent(dialog->GetBrowser()->viewport(), &menu);
    // The timer must have looked before its variables go.
    if (!QTest::qWaitFor([&] { return looked; }, 30000))
        qFatal("the menu check never ran");
    EXPECT_FALSE(menuShown);
    EXPECT_FALSE(dialog->GetBrowser()->openLinks());

    // Opening the same file again returns the dialog that is already there and adds no entry,
    // which is why the list holds 2 after three calls.
    EXPECT_EQ(CMyDicomStructuredReportDlg::Open(report, work, nullptr, &owners), dialog) << "one viewer per file";
    CMyDicomStructuredReportDlg *other
        = CMyDicomStructuredReportDlg::Open(testdata::pydicomFile(QStringLiteral("reportsi.dcm")), work, nullptr,
                                            &owners);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->windowTitle(), QStringLiteral("DICOM SR     (Last Name First Name)"));
    EXPECT_NE(other->GetPrivateFolder(), dialog->GetPrivateFolder());
    EXPECT_EQ(owners.size(), 2);
    EXPECT_TRUE(boxes.calls.empty());

    // The path is copied first, because the dialog is closed by the next call and must not be used
    // after it.
    const QString firstFolder = dialog->GetPrivateFolder();
    CMyDicomStructuredReportDlg::CloseStructuredReportsOfStudy(&owners, dialog->GetStudyInstanceUid());
    // Only the dialog of that study is closed. The other report belongs to a different study and
    // stays until everything is closed.
    EXPECT_EQ(owners.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    CMyDicomStructuredReportDlg::CloseAllStructuredReports(&owners);
    EXPECT_TRUE(owners.isEmpty());
    EXPECT_TRUE(leftIn(work).isEmpty());
}

TEST(StructuredReport, DialogOfAFailedReportShowsTheMessageAndLeavesNothing)
{
    ZAVRIX_REQUIRE_PYDICOM();
    REQUIRE_CONVERTER();
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    const QString pids = dir.filePath(QStringLiteral("pids"));
    const QString broken = editedReport(dir, QStringLiteral("broken.dcm"),
                                        [](DcmDataset &ds) { delete ds.remove(DcmTagKey(0x0040, 0xA040)); });
    const QString sleeper = writeScript(dir, QStringLiteral("sleeper"),
                                        "echo $$ > '" + pids.toLocal8Bit() + "'\nsleep 30 &\necho $! >> '"
                                            + pids.toLocal8Bit() + "'\nwait\n");
    const QString report = testdata::pydicomFile(QStringLiteral("test-SR.dcm"));
    struct Case {
        const char *name;
        QString source;
        QString converter;
    };
    const Case cases[] = {
        {"root value type removed", broken, converter()},
        {"converter outlives one second", report, sleeper},
        {"not a report", testdata::pydicomFile(QStringLiteral("CT_small.dcm")), converter()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder and a new list for each case, so the count of one message can't include
        // those of the case before.
        platform::ScriptedMessageBoxService boxes;
        CMyDicomStructuredReportDlg::OwnerList owners;
        // Open runs this on the new dialog before it converts, which is the only moment at which
        // the converter and the limit can still be changed for a dialog that never gets returned.
        const auto prepare = [&](CMyDicomStructuredReportDlg *d) {
            d->SetConverterPath(c.converter);
            d->SetTimeLimit(1000);
        };
        EXPECT_EQ(CMyDicomStructuredReportDlg::Open(c.source, work, nullptr, &owners, nullptr, prepare), nullptr);
        // Exactly one message is expected, and the ASSERT also protects the access to the first
        // entry below.
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Failed to analyze DICOM Structured Report."));
        // The type combines buttons and icon in one number. The mask leaves only the icon's bits
        // to compare.
        EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
        EXPECT_TRUE(owners.isEmpty());
        EXPECT_TRUE(leftIn(work).isEmpty()) << leftIn(work).join(u' ').toStdString();
    }
    // The text ends with a line feed, so the last entry of the split is empty and is skipped. The
    // other entries are the script and its child, and neither may still be running.
    for (const QByteArray &line : readAll(pids).split('\n'))
        if (!line.isEmpty()) {
            EXPECT_FALSE(processAlive(line.toLongLong())) << line.toStdString();
        }
}
