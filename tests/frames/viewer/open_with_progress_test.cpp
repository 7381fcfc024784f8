// Opening files behind a screen's progress bar: failures named once after the run, Stop and low
// memory, the bar's elements in the target frame, the interface alive during the run, one
// screen's Stop sparing another, and the DICOMDIR state found by file name.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
// std
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
// Local
#include "app/process_objects.h"
#include "deep_nesting.h"
#include "dicom/dicom_header_snapshot.h"
#include "dicom/my_dicom_header_info_dlg.h"
#include "dicom/my_dicom_info_list_ctrl.h"
#include "dicom/my_file_dialog.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/dicom/sop_class.h"
#include "platform/message_box_service.h"
#include "platform/recording_graphics.h"
#include "test_data.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_progress_bar.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

int imageCount(const CMyViewerManager &viewerManager, int screen)
{
    const CStudyManager *studies = viewerManager.GetStudyManager(screen);
    int count = 0;
    for (int i = 0; studies && i < studies->GetStudyCount(); ++i) {
        const CStudy *study = studies->GetStudyAt(i);
        for (int j = 0; j < study->GetSeriesCount(); ++j)
            count += study->GetSeriesAt(j)->GetInstanceCount();
    }
    return count;
}

CInstance *firstImage(const CMyViewerManager &viewerManager, int screen)
{
    const CStudyManager *studies = viewerManager.GetStudyManager(screen);
    if (!studies || studies->GetStudyCount() == 0)
        return nullptr;
    const CStudy *study = studies->GetStudyAt(0);
    return study->GetSeriesCount() ? study->GetSeriesAt(0)->GetInstanceAt(0) : nullptr;
}

// Three readable images of three studies, and files that are not DICOM in different ways.
struct Files {
    Files()
    {
        good = {testdata::pydicomFile(QStringLiteral("CT_small.dcm")),
                testdata::pydicomFile(QStringLiteral("MR_small.dcm")),
                testdata::pydicomFile(QStringLiteral("image_dfl.dcm"))};
        corrupt = folder.filePath(QStringLiteral("corrupt.dcm"));
        QFile bad(corrupt);
        bad.open(QIODevice::WriteOnly);
        bad.write(QByteArray(128, '\0') + "DICM" + QByteArray(300, '\x7f'));
        empty = folder.filePath(QStringLiteral("empty.dcm"));
        QFile none(empty);
        none.open(QIODevice::WriteOnly);
        text = folder.filePath(QStringLiteral("notes.txt"));
        QFile notes(text);
        notes.open(QIODevice::WriteOnly);
        notes.write("not an image\n");
        missing = folder.filePath(QStringLiteral("gone.dcm"));
    }
    QTemporaryDir folder;
    QStringList good;
    QString corrupt;
    QString empty;
    QString text;
    QString missing;
};

} // namespace

TEST(OpenWithProgress, AFailedFileIsSkippedAndNamedOnceAfterTheRun)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    Files files;
    platform::ScriptedMessageBoxService boxes;
    EXPECT_FALSE(f.main->OpenPathList({files.good[0], files.corrupt, files.good[1]}, 0));
    EXPECT_EQ(imageCount(f.viewerManager, 0), 2);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("Failed to open DICOM file.\r\n[File : ")));
    EXPECT_TRUE(boxes.calls[0].text.contains(files.corrupt)) << boxes.calls[0].text.toStdString();
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
}

TEST(OpenWithProgress, EveryFileFailingOpensNothingAndReturnsFalse)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    Files files;
    f.frame(0)->OnActivateCategory(10852);
    platform::ScriptedMessageBoxService boxes;
    EXPECT_FALSE(f.main->OpenDroppedFiles({files.missing, files.empty, files.text, files.corrupt}, 0));
    EXPECT_EQ(imageCount(f.viewerManager, 0), 0);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.contains(files.missing));
    // Nothing opened: the view mode stays.
    QTest::qWait(20);
    EXPECT_EQ(f.frame(0)->GetActiveCategoryKey(), 10852);
    // An empty list is refused without a word.
    EXPECT_FALSE(f.main->OpenPathList({}, 0));
    EXPECT_FALSE(f.main->OpenDroppedFiles({}, 0));
    EXPECT_EQ(boxes.calls.size(), 1u);
}

// A file that cannot be read is named with the reason in plain words: cut short, damaged, or
// nested so deep that reading it would end the program (which it did, on the reader's stack).
TEST(OpenWithProgress, AFileThatCannotBeReadIsNamedWithItsReason)
{
    ZAVRIX_REQUIRE_PYDICOM();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Files files;
    const QString deep = deepnesting::appendedCopy(files.good[0], deepnesting::nestedSequences(10000, false),
                                                   files.folder.filePath(QStringLiteral("deep.dcm")));
    ASSERT_FALSE(deep.isEmpty());
    const struct {
        QString path;
        const char *reason;
    } cases[] = {
        {testdata::pydicomFile(QStringLiteral("MR_truncated.dcm")), "The file ends before its data does: it was cut short."},
        {files.corrupt, "The file holds no DICOM data."},
        {deep, "Its sequences nest more than 256 levels deep, deeper than any real file."},
    };
    EXPECT_EXIT(
        {
            const ProcessObjectsScope objects;
            ViewerFixture f;
            int wrong = 0;
            for (const auto &c : cases) {
                platform::ScriptedMessageBoxService boxes;
                f.main->OpenPathList({c.path, files.good[1]}, 0);
                const QString expected = QStringLiteral("Failed to open DICOM file.\r\n[File : %1]\r\n%2")
                                             .arg(c.path, QString::fromLatin1(c.reason));
                if (boxes.calls.size() != 1 || boxes.calls[0].text != expected
                    || (boxes.calls[0].type & platform::MB_ICONMASK) != platform::MB_ICONERROR) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(c.path),
                                 boxes.calls.empty() ? "no box" : qPrintable(boxes.calls[0].text));
                    ++wrong;
                }
                // The run goes on past the file: the MR is open.
                if (imageCount(f.viewerManager, 0) != 1)
                    ++wrong;
            }
            std::_Exit(wrong);
        },
        testing::ExitedWithCode(0), "");
}

// An RT Plan has no pixels: it opens as what it is, says it holds no image, and its tags can be
// read in the tag dialog like an image's.
TEST(OpenWithProgress, AFileWithoutAnImageSaysSoAndItsTagsOpen)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    platform::ScriptedMessageBoxService boxes;
    const QString plan = testdata::pydicomFile(QStringLiteral("rtplan.dcm"));
    EXPECT_TRUE(f.main->OpenPathList({plan}, 0));
    for (const auto &call : boxes.calls)
        ADD_FAILURE() << call.text.toStdString();
    ASSERT_EQ(imageCount(f.viewerManager, 0), 1);
    const CInstance *instance = firstImage(f.viewerManager, 0);
    EXPECT_EQ(instance->GetAttributeInfo()->objectKind, platform::dicom::ObjectKindNoImage);

    CUIStudyBase *study = f.manager(0)->GetActiveStudy();
    ASSERT_TRUE(study && study->GetFirstCell());
    platform::RecordingGraphics notice;
    study->GetFirstCell()->DrawObjectNotice(notice);
    // Its modality (RTPLAN, cut to the notice's symbol), its kind, and what it is not.
    const QStringList texts = notice.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("RT"))) << texts[0].toStdString();
    EXPECT_EQ(texts.mid(1), QStringList({QStringLiteral("RT Plan"), QStringLiteral("This file holds no image to show.")}));

    study->SelectAllCells();
    EXPECT_TRUE(f.main->RunImageCommand(14110, 0));
    const QList<CMyDicomHeaderInfoDlg *> dialogs = f.main->findChildren<CMyDicomHeaderInfoDlg *>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]->GetFilePath(), plan);
    const DicomHeaderSnapshot *rows = dialogs[0]->GetListCtrl()->Snapshot();
    ASSERT_TRUE(rows);
    QStringList tags;
    for (const CMyDicomHeaderInfoItem &row : rows->Rows())
        tags << row.Tag;
    EXPECT_TRUE(tags.contains(QStringLiteral("(300A,0002)"))) << "RT Plan Label";
    EXPECT_TRUE(tags.contains(QStringLiteral("(300A,00B0)"))) << "Beam Sequence";
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(OpenWithProgress, StopAfterTheFirstFileKeepsItQuietly)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    Files files;
    platform::ScriptedMessageBoxService boxes;
    std::atomic<int> asked {0};
    CSubFrameViewer *frame = f.frame(0);
    // Before the second file the user presses Stop (the pane's command) and the worker goes on
    // only once the interface has taken it.
    f.main->SetMemoryCheck([&] {
        if (++asked == 2)
            QMetaObject::invokeMethod(frame, [frame] { frame->onCommand(10503); }, Qt::BlockingQueuedConnection);
        return true;
    });
    EXPECT_TRUE(f.main->OpenPathList(files.good, 0));
    EXPECT_EQ(imageCount(f.viewerManager, 0), 1);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(frame->GetProgressElement(), nullptr);
}

TEST(OpenWithProgress, AMouseClickOnStopDuringTheRunStopsIt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    Files files;
    platform::ScriptedMessageBoxService boxes;
    CSubFrameViewer *frame = f.frame(0);
    std::atomic<int> asked {0};
    bool ribbonEnabled = true;
    bool clicked = false;
    // Before the second file the user clicks the "Stop" pane of the status bar: only the
    // ribbon is disabled during a run.
    f.main->SetMemoryCheck([&] {
        if (++asked == 2)
            QMetaObject::invokeMethod(frame, [&] {
                ribbonEnabled = frame->GetRibbonBar()->isEnabled();
                CMyRibbonStatusBar *status = frame->GetStatusBar();
                CMyRibbonBaseElement *stop = status->FindElement(10503);
                if (!stop || stop->GetRect().isEmpty())
                    return;
                QTest::mouseClick(status, Qt::LeftButton, {}, stop->GetRect().center());
                clicked = true;
            }, Qt::BlockingQueuedConnection);
        return true;
    });
    EXPECT_TRUE(f.main->OpenPathList(files.good, 0));
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(ribbonEnabled);
    EXPECT_EQ(imageCount(f.viewerManager, 0), 1);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(frame->GetRibbonBar()->isEnabled());
}

TEST(OpenWithProgress, ASecondMediumShowsItsFirstStudy)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    platform::ScriptedMessageBoxService boxes;
    ASSERT_TRUE(f.main->OpenPathList({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}, 0));
    CUIStudyViewerManager *manager = f.manager(0);
    ASSERT_EQ(manager->GetStudyCount(), 1);
    ASSERT_EQ(manager->GetActiveStudy(), manager->GetStudyAt(0));
    // Another medium handed over: its study is the one shown, not the one open before.
    ASSERT_TRUE(f.main->OpenPathList({testdata::pydicomFile(QStringLiteral("MR_small.dcm")),
                                      testdata::pydicomFile(QStringLiteral("image_dfl.dcm"))},
                                     0));
    ASSERT_EQ(manager->GetStudyCount(), 3);
    CUIStudyBase *shown = manager->GetActiveStudy();
    ASSERT_TRUE(shown && shown->GetStudy());
    EXPECT_EQ(shown, manager->GetStudyAt(1));
    EXPECT_EQ(shown->GetStudy()->GetAttributeInfo()->modality, QStringLiteral("MR"));
    EXPECT_TRUE(boxes.calls.empty());
}

// A file opened with Open (or dropped) joined the open studies but the screen kept
// the study shown before ("1 of 2 Study"); the user had to page to find it. What was opened is
// shown, as a study opened from the list is: a new study, and a study that was open behind the
// shown one. Fixture: CT_small shown; rtdose.dcm (a study of its own) and an image of the
// medium's MR study opened behind CT_small.
TEST(OpenWithProgress, OpenAndDropShowWhatWasOpened)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QString mr = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/MR2/"));
    const struct {
        const char *name;
        bool dropped;
        QStringList before; // opened as media, the last shown
        QString opened;
        int studies;
    } rows[] = {
        {"Open: a new study",
         false,
         {testdata::pydicomFile(QStringLiteral("CT_small.dcm"))},
         testdata::pydicomFile(QStringLiteral("rtdose.dcm")),
         2},
        {"dropped: a new study",
         true,
         {testdata::pydicomFile(QStringLiteral("CT_small.dcm"))},
         testdata::pydicomFile(QStringLiteral("rtdose.dcm")),
         2},
        {"Open: an image of a study open behind",
         false,
         {mr + QStringLiteral("6605"), testdata::pydicomFile(QStringLiteral("CT_small.dcm"))},
         mr + QStringLiteral("6935"),
         2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ProcessObjectsScope objects;
        platform::ScriptedMessageBoxService boxes;
        ViewerFixture f;
        for (const QString &medium : row.before)
            ASSERT_TRUE(f.main->OpenPathList({medium}, 0));
        CUIStudyViewerManager *manager = f.manager(0);
        const CUIStudyBase *before = manager->GetActiveStudy();
        ASSERT_TRUE(before);
        if (row.dropped) {
            ASSERT_TRUE(f.main->OpenDroppedFiles({row.opened}, 0));
        } else {
            f.main->SetFileChooser([&](QWidget *, const QString &) { return QStringList {row.opened}; });
            ASSERT_TRUE(f.main->OpenFiles());
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(manager->GetStudyCount(), row.studies);
        CUIStudyBase *shown = manager->GetActiveStudy();
        ASSERT_TRUE(shown);
        EXPECT_NE(shown, before);
        // The opened image is on the page, and it is the selected one.
        bool onPage = false;
        for (const CUIInstanceBase *cell : shown->GetLayoutCells()) {
            const CInstance *instance = cell ? cell->GetInstance() : nullptr;
            if (instance && QFileInfo(instance->GetAttributeInfo()->filePath) == QFileInfo(row.opened))
                onPage = cell->GetDisplayStatus().windowFlag && cell->GetDisplayStatus().selected;
        }
        EXPECT_TRUE(onPage);
        platform::CommandState counter;
        ASSERT_TRUE(manager->updateCommand(kCmdStudyCounter, counter));
        EXPECT_EQ(counter.text,
                  QStringLiteral("%1 of %2 Study").arg(manager->IndexOfStudy(shown) + 1).arg(row.studies));
        EXPECT_TRUE(boxes.calls.empty());
    }
}

TEST(OpenWithProgress, OpenShowsTheProgramsDialogWithEveryFileAtFirst)
{
    const ProcessObjectsScope objects;
    ViewerFixture f;
    QString shownType;
    bool ownDialog = false;
    // The dialog is modal: it is looked at and cancelled from the event loop.
    QTimer::singleShot(0, f.main.get(), [&] {
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
        auto *dialog = qobject_cast<CMyFileDialog *>(QApplication::activeModalWidget());
        ownDialog = dialog != nullptr;
        if (dialog) {
            shownType = dialog->selectedNameFilter();
            dialog->reject();
        }
    });
    EXPECT_TRUE(f.main->OpenFiles()); // cancelled
    EXPECT_TRUE(ownDialog);
    EXPECT_EQ(shownType, QStringLiteral("All Files (*.*)"));
}

TEST(OpenWithProgress, TooLittleMemoryOpensNothingAndSaysSo)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    Files files;
    platform::ScriptedMessageBoxService boxes;
    f.main->SetMemoryCheck([] { return false; });
    EXPECT_FALSE(f.main->OpenPathList(files.good, 0));
    EXPECT_EQ(imageCount(f.viewerManager, 0), 0);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Not enough memory.\r\nPlease close some open exams or reselect "
                                                  "fewer images and try again."));
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
}

TEST(OpenWithProgress, TheBarAndStopShowInTheTargetFrameStepOncePerFileAndGo)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f(2);
    Files files;
    CSubFrameViewer *target = f.frame(1);
    std::vector<int> steps;
    QObject::connect(target, &CSubFrameViewer::progressStepped, target,
                     [&](int position, int maximum) { steps.push_back(position * 100 + maximum); });
    // Seen from the interface while the first file is read: the elements and a timer that fires.
    struct Seen {
        int width = 0, height = 0, maximum = 0;
        bool stop = false, otherFrame = false;
    } seen;
    std::atomic<int> ticks {0};
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    std::atomic<int> asked {0};
    f.main->SetMemoryCheck([&] {
        if (++asked == 1) {
            QMetaObject::invokeMethod(target, [&] {
                auto *bar = dynamic_cast<CMyRibbonProgressBar *>(target->GetStatusBar()->FindElement(10502));
                if (bar) {
                    const QSize size = bar->GetIntermediateSize(RibbonMetrics());
                    seen.width = size.width();
                    seen.height = size.height();
                    seen.maximum = bar->GetRangeMax();
                }
                seen.stop = target->GetStatusBar()->FindElement(10503) != nullptr;
                seen.otherFrame = f.frame(0)->GetStatusBar()->FindElement(10502) != nullptr;
            }, Qt::BlockingQueuedConnection);
            // The interface goes on while the worker waits here.
            const int before = ticks;
            for (int i = 0; i < 200 && ticks < before + 3; ++i)
                QThread::msleep(5);
        }
        return true;
    });
    const int ticksBefore = ticks;
    EXPECT_TRUE(f.main->OpenPathList(files.good, 1));
    EXPECT_GE(ticks - ticksBefore, 3);
    EXPECT_EQ(seen.width, 250);
    EXPECT_EQ(seen.height, 22);
    EXPECT_EQ(seen.maximum, 3);
    EXPECT_TRUE(seen.stop);
    EXPECT_FALSE(seen.otherFrame);
    EXPECT_EQ(steps, (std::vector<int> {103, 203, 303}));
    EXPECT_EQ(target->GetStatusBar()->FindElement(10502), nullptr);
    EXPECT_EQ(target->GetStatusBar()->FindElement(10503), nullptr);
    EXPECT_EQ(imageCount(f.viewerManager, 1), 3);
    EXPECT_EQ(imageCount(f.viewerManager, 0), 0);
}

TEST(OpenWithProgress, StopOnScreenOneSparesTheRunOfScreenZero)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f(2);
    Files files;
    platform::ScriptedMessageBoxService boxes;
    CSubFrameViewer *second = f.frame(1);
    // The workers in the order they first asked: the first is screen 0's run, the second the
    // run screen 1 starts while the first is under way.
    std::mutex lock;
    std::map<QThread *, int> runOf;
    std::map<int, int> asks;
    bool secondResult = true;
    f.main->SetMemoryCheck([&] {
        int run = 0, ask = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            auto found = runOf.find(QThread::currentThread());
            if (found == runOf.end())
                found = runOf.emplace(QThread::currentThread(), int(runOf.size())).first;
            run = found->second;
            ask = ++asks[run];
        }
        if (run == 0) {
            if (ask == 1)
                QMetaObject::invokeMethod(f.main.get(), [&] { secondResult = f.main->OpenPathList(files.good, 1); },
                                          Qt::QueuedConnection);
            QThread::msleep(100);
        } else if (ask == 2) {
            QMetaObject::invokeMethod(second, [second] { second->onCommand(10503); }, Qt::BlockingQueuedConnection);
        }
        return true;
    });
    EXPECT_TRUE(f.main->OpenPathList(files.good, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.main->IsOpening(); }, 20000));
    EXPECT_EQ(imageCount(f.viewerManager, 0), 3);
    EXPECT_EQ(imageCount(f.viewerManager, 1), 1);
    EXPECT_TRUE(secondResult);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(OpenWithProgress, TheDicomDirStateIsFoundByFileNameWithoutRegardToCase)
{
    std::list<KDcmDirImageStateInfo> states(2);
    states.front().FileName = QStringLiteral("im000002");
    states.back().FileName = QStringLiteral("im000001");
    const struct {
        const char *path;
        bool found;
    } cases[] = {
        {"/media/cdrom/DICOM/IM000001", true},
        {"D:\\DICOM\\IM000001", true},
        {"IM000001", true},
        {"/media/cdrom/DICOM/IM0000011", false},
        {"/media/cdrom/IM000001/other", false},
    };
    for (const auto &c : cases) {
        const KDcmDirImageStateInfo *state = CMainFrameViewer::FindDicomDirState(states, QString::fromLatin1(c.path));
        EXPECT_EQ(state != nullptr, c.found) << c.path;
        if (state) {
            EXPECT_EQ(state, &states.back()) << c.path;
        }
    }
}

TEST(OpenWithProgress, ADicomDirListOpensEachFileWithItsState)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("IM000001"));
    ASSERT_TRUE(QFile::copy(testdata::pydicomFile(QStringLiteral("CT_small.dcm")), file));
    KDcmDirImageStateInfo state;
    state.FileName = QStringLiteral("im000001");
    state.WindowLow = -100;
    state.WindowHigh = 300;
    state.Invert = 1;
    state.BuildStateString();
    platform::ScriptedMessageBoxService boxes;
    EXPECT_TRUE(f.main->OpenDicomDirPathList({file}, {state}, 0));
    CInstance *image = firstImage(f.viewerManager, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPixelData()->Info.WindowLow, -100.0f);
    EXPECT_EQ(image->GetPixelData()->Info.WindowHigh, 300.0f);
    EXPECT_EQ(image->GetPixelData()->Info.Invert, 1);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(OpenWithProgress, ADicomDirStandsForTheFilesItsRecordsName)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // The medium's folder also holds DICOMDIR variants and pixel-less objects its DICOMDIR
    // does not list: none of them is offered, so none is reported as failed.
    const QStringList files =
        CMainFrameViewer::ExpandOpenPaths({testdata::pydicomFile(QStringLiteral("dicomdirtests/DICOMDIR"))});
    EXPECT_EQ(files.size(), 31);
    for (const QString &file : files) {
        EXPECT_FALSE(file.contains(QStringLiteral("TINY_ALPHA"))) << file.toStdString();
        EXPECT_FALSE(QFileInfo(file).fileName().startsWith(QStringLiteral("DICOMDIR"))) << file.toStdString();
    }
    // A DICOMDIR that cannot be read leaves its folder's DICOM files.
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(testdata::pydicomFile(QStringLiteral("CT_small.dcm")), folder.filePath(QStringLiteral("1"))));
    QFile broken(folder.filePath(QStringLiteral("DICOMDIR")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a DICOMDIR");
    broken.close();
    EXPECT_EQ(CMainFrameViewer::ExpandOpenPaths({broken.fileName()}).size(), 1);
}

TEST(OpenWithProgress, AFolderStandsForItsDicomFilesAndCancelledFilesOpenNothing)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("a/b"));
    ASSERT_TRUE(QFile::copy(testdata::pydicomFile(QStringLiteral("CT_small.dcm")), folder.filePath(QStringLiteral("a/b/1"))));
    ASSERT_TRUE(QFile::copy(testdata::pydicomFile(QStringLiteral("MR_small.dcm")), folder.filePath(QStringLiteral("a/2"))));
    QFile notes(folder.filePath(QStringLiteral("a/readme.txt")));
    notes.open(QIODevice::WriteOnly);
    notes.write("text");
    notes.close();
    EXPECT_EQ(CMainFrameViewer::ExpandOpenPaths({folder.path()}).size(), 2);
    platform::ScriptedMessageBoxService boxes;
    EXPECT_TRUE(f.main->OpenPathList({folder.path()}, 0));
    EXPECT_EQ(imageCount(f.viewerManager, 0), 2);

    // The open dialog: cancelled opens nothing and is no failure; chosen files open on the
    // active screen and the dialog's folder is remembered.
    QString startedIn;
    f.main->SetFileChooser([&](QWidget *, const QString &start) {
        startedIn = start;
        return QStringList();
    });
    EXPECT_TRUE(f.main->OpenFiles());
    EXPECT_TRUE(startedIn.isEmpty()); // the default folder is not one here
    f.main->SetFileChooser(
        [&](QWidget *, const QString &) { return QStringList {testdata::pydicomFile(QStringLiteral("image_dfl.dcm"))}; });
    EXPECT_TRUE(f.main->OpenFiles());
    EXPECT_EQ(imageCount(f.viewerManager, 0), 3);
    EXPECT_EQ(f.config.Config.Misc.LastOpenFolder, QFileInfo(testdata::pydicomFile(QStringLiteral("image_dfl.dcm"))).absolutePath());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(OpenWithProgress, AQuitDuringARunStopsItAndIsHonouredAfterIt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    Files files;
    platform::ScriptedMessageBoxService boxes;
    std::atomic<int> asked {0};
    bool closedAtOnce = true;
    CMainFrameViewer *main = f.main.get();
    f.main->SetMemoryCheck([&] {
        if (++asked == 2)
            QMetaObject::invokeMethod(main, [&] { closedAtOnce = main->close(); }, Qt::BlockingQueuedConnection);
        return true;
    });
    EXPECT_TRUE(f.main->OpenPathList(files.good, 0));
    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(imageCount(f.viewerManager, 0), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, 5000));
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(OpenWithProgress, TheSampleMediumOpensItsSixStudiesWithoutAMessage)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // Its folder also holds DICOMDIR variants and pixel-less objects that its DICOMDIR does not list.
    const ProcessObjectsScope objects;
    ViewerFixture f;
    platform::ScriptedMessageBoxService boxes;
    EXPECT_TRUE(f.main->OpenPathList({testdata::pydicomFile(QStringLiteral("dicomdirtests/DICOMDIR"))}, 0));
    EXPECT_EQ(imageCount(f.viewerManager, 0), 31);
    EXPECT_EQ(f.viewerManager.GetStudyManager(0)->GetStudyCount(), 6);
    EXPECT_TRUE(boxes.calls.empty());
}

// The study list's records and images: each study record's files, as the file source gives
// them, make one step; a record whose files cannot be had is left out; nothing to open at all
// is said once.
TEST(OpenWithProgress, RecordsOpenTheFilesTheirSourceGives)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture f;
    Files files;
    std::vector<int> steps;
    QObject::connect(f.frame(0), &CSubFrameViewer::progressStepped, f.frame(0),
                     [&](int position, int maximum) { steps.push_back(position * 100 + maximum); });
    platform::ScriptedMessageBoxService boxes;
    KSTUDYInfoEx first, second;
    first.Keys[0] = 1;
    second.Keys[0] = 2;

    EXPECT_FALSE(f.main->OpenStudies({first}, {}));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Failed to get information."));

    EXPECT_TRUE(f.main->OpenImages({files.good[2]}, {}));
    EXPECT_EQ(imageCount(f.viewerManager, 0), 1);
    f.main->SetPendingFileSource(
        {[&](const KSTUDYInfoEx &study) { return study.Keys[0] == 1 ? files.good.mid(0, 2) : QStringList(); },
         [&](const KSERIESInfoEx &) { return QStringList {files.corrupt}; }});
    steps.clear();
    EXPECT_TRUE(f.main->OpenStudies({first, second}, {}));
    EXPECT_EQ(imageCount(f.viewerManager, 0), 3);
    EXPECT_EQ(steps, (std::vector<int> {101}));
    EXPECT_EQ(boxes.calls.size(), 1u);

    EXPECT_FALSE(f.main->OpenSeries({KSERIESInfoEx()}, 0));
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_TRUE(boxes.calls[1].text.contains(files.corrupt)) << boxes.calls[1].text.toStdString();
    EXPECT_EQ(imageCount(f.viewerManager, 0), 3);
}
