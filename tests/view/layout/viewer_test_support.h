/*
 * Builds complete viewer screens for tests, together with the input they show. ViewerScreens owns
 * the configuration, one TestFrame per screen and the viewer manager that ties them together;
 * tests reach a screen's windows, model and frame through it by index. What the windows report
 * goes into the frame's event list and counters, which tests compare afterwards. Images come from
 * records without a file, from DICOM files written on the spot or from sample folders. Loading can
 * run on a worker thread while the calling thread keeps handling events.
 */
#pragma once

// std
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
// Qt
#include <QCoreApplication>
#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>
// Local
#include "app/user_param.h"
#include "model/instance_attribute_info.h"
#include "model/my_viewer_manager.h"
#include "model/pixel_fixture.h"
#include "model/study_manager.h"
#include "test_data.h"
#include "view/cell/cell_owners.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/ui_study_viewer.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace viewertest {

// The frame the viewer screens live in: it records what the layout windows tell it, in order,
// and answers a closing notice as `closingAnswers` says (true once the list is used up).
class TestFrame : public QWidget, public LayoutFrameSink, public CellNotifySink {
public:
    // ViewerScreens copies this rectangle to the study viewer manager, so the size decides how
    // much room the cells get.
    TestFrame() { resize(1000, 600); }

    // LayoutFrameSink
    void OnProgressBegin(int) override { }
    void OnProgressStep(int) override { }
    bool IsProgressStopRequested() const override { return false; }
    void OnProgressEnd() override { }
    void OnImageDragStart(CUIInstanceBase *) override { }
    void OnFirstImageShown(CUIStudyBase *, int) override { }
    bool OnCurrentStudy(CUIStudyBase *, unsigned) override
    {
        ++currentStudyNotices;
        // The application object lives on the user-interface thread, so a call from another thread
        // adds one here.
        offThreadCalls += QThread::currentThread() != QCoreApplication::instance()->thread() ? 1 : 0;
        return true;
    }
    void OnCloseStudiesBegin() override { events << QStringLiteral("begin"); }
    bool OnStudyClosing(CUIStudyBase *study) override
    {
        // The event is noted before an answer is chosen, so a refused close still leaves its
        // "closing" entry. A null study is written as "-".
        events << QStringLiteral("closing %1").arg(study ? study->GetStudy()->GetAttributeInfo()->patientId : "-");
        // The callback runs before `closingAnswers` is read, so it can still change the answer to
        // the notice being handled.
        if (onClosing)
            onClosing(study);
        if (closingAnswers.empty())
            return true;
        const bool answer = closingAnswers.front();
        // Each answer serves once. With {false} the first close is refused and later ones are
        // accepted.
        closingAnswers.erase(closingAnswers.begin());
        return answer;
    }
    void OnStudyClosed(const _INSTANCE_ATTRIBUTE_INFO_ &record) override
    {
        events << QStringLiteral("closed %1").arg(record.patientId);
    }
    void OnCloseStudiesEnd() override { events << QStringLiteral("end"); }
    void OnOpenNonImageObject(CUIInstanceBase *) override { events << QStringLiteral("open object"); }
    void OnOpenAvailableExam(const QString &uid, int screen) override
    {
        events << QStringLiteral("open exam %1 on %2").arg(uid).arg(screen);
    }
    void OnGeneratedStudyCommand(int message, int number) override
    {
        // The message number is written in hexadecimal without a prefix, the study number in
        // decimal: message 26 for study 3 gives "command 1a study 3".
        events << QStringLiteral("command %1 study %2").arg(message, 0, 16).arg(number);
    }

    // CellNotifySink
    int OnContextMenuRequest(CUIInstanceBase *, unsigned) override { return 0; }
    // The cell notices leave no entry in `events`, so tests can compare that list without cell
    // traffic in it.
    int OnNavigate(CUIInstanceBase *, int) override { return 1; }
    int OnOverlayItemAction(CUIInstanceBase *, int, int) override { return 0; }
    void OnInstanceClosing(CInstance *) override { }
    void OnInstanceClosed(const _INSTANCE_ATTRIBUTE_INFO_ *) override { }
    void OnRepaintCell(CUIInstanceBase *) override { }
    void OnAnnotationCompleted(CUIInstanceBase *, int) override { }
    void OnAnnotationResized(CUIInstanceBase *, int) override { }
    int OnAnnotationDeleted(CUIInstanceBase *, int) override { return 0; }

    // Nothing in this class empties the list. A test that checks several steps must clear it or
    // expect the entries of all of them.
    QStringList events;
    std::vector<bool> closingAnswers;
    std::function<void(CUIStudyBase *)> onClosing;
    int currentStudyNotices = 0;
    int offThreadCalls = 0;
};

// Screens made the way the program makes them: the viewer manager with the study viewer
// managers the layout registers, each filling its own frame.
struct ViewerScreens {
    explicit ViewerScreens(int count = 1)
    {
        // The factory must be registered before the loop asks for study viewer managers, since
        // that is where they are made.
        RegisterStudyViewerManagerFactory();
        viewer = std::make_unique<CMyViewerManager>(&config);
        for (int s = 0; s < count; ++s) {
            frames.push_back(std::make_unique<TestFrame>());
            viewer->CreateStudyManager(s);
            viewer->CreateStudyViewerManager(s, frames.back().get());
            // No layout manages the frame's contents, so the manager is fitted to it by hand. This
            // dereferences the manager directly and therefore needs the creation above to have
            // succeeded.
            manager(s)->setGeometry(frames.back()->rect());
            frames.back()->show();
        }
        // Connecting comes last, when all requested screens exist.
        viewer->ConnectScreens();
    }
    // The viewer goes first, while the frames whose pointers it was given still exist.
    ~ViewerScreens() { viewer.reset(); }

    CUIStudyViewerManager *manager(int screen = 0) const
    {
        // The result is null both when the screen has no manager and when the manager is of
        // another type.
        return dynamic_cast<CUIStudyViewerManager *>(viewer->GetStudyViewerManager(screen));
    }
    CStudyManager *model(int screen = 0) const { return viewer->GetStudyManager(screen); }
    TestFrame &frame(int screen = 0) { return *frames[size_t(screen)]; }
    int open(const QString &path, int screen = 0)
    {
        _INSTANCE_ATTRIBUTE_INFO_ record;
        record.filePath = path;
        return viewer->OpenFileOnScreen(screen, &record, 0);
    }
    // The record is taken by value because AddStudy gets a pointer it may write through; the
    // caller's copy stays as it was.
    int add(_INSTANCE_ATTRIBUTE_INFO_ record, int screen = 0) { return model(screen)->AddStudy(&record); }

    // Members are destroyed in reverse order, so the configuration, whose address the viewer
    // holds, must be declared before it.
    _USER_PARAM_ config;
    std::vector<std::unique_ptr<TestFrame>> frames;
    std::unique_ptr<CMyViewerManager> viewer;
};

// A record of a generated image (no file behind it) of its own study and patient.
inline _INSTANCE_ATTRIBUTE_INFO_ generatedStudy(const QString &study, const QString &modality = QStringLiteral("CT"),
                                                const QString &sop = QString())
{
    _INSTANCE_ATTRIBUTE_INFO_ record(2);
    record.studyInstanceUid = study;
    // The series UID follows from the study UID, so records of one study share a series. To get
    // several images, pass a different `sop` for each; the default is the same every time.
    record.seriesInstanceUid = study + QStringLiteral(".1");
    record.sopInstanceUid = sop.isEmpty() ? study + QStringLiteral(".1.1") : sop;
    record.sopClassUid = QStringLiteral("1.2.840.10008.5.1.4.1.1.2");
    record.modality = modality;
    // Section -1 is the last part of the UID: a study ending in ".24.7" belongs to patient "P7",
    // named "Patient 7". Studies with the same last part share a patient.
    record.patientId = QStringLiteral("P") + study.section(QLatin1Char('.'), -1);
    record.patientName = QStringLiteral("Patient ") + study.section(QLatin1Char('.'), -1);
    record.numberOfFrames = 1;
    record.generatedWidth = 8;
    record.generatedHeight = 6;
    record.generatedBitsPerSample = 16;
    record.generatedSamplesPerPixel = 1;
    record.filePath = QStringLiteral("generated");
    return record;
}

// A multi-frame 16-bit image: frame f holds 100 * (f + 1) in every pixel.
inline QString writeFrames(const QTemporaryDir &dir, int frames,
                           const char *sop = "1.2.826.0.1.3680043.10.999.24.1.1.1")
{
    ImageSpec spec;
    spec.rows = 8;
    spec.columns = 8;
    spec.frames = frames;
    spec.modality = "US";
    std::vector<int> values;
    for (int f = 0; f < frames; ++f)
        values.insert(values.end(), size_t(spec.rows * spec.columns), 100 * (f + 1));
    spec.pixels = samples16(values);
    auto file = makeImage(spec);
    DcmDataset *ds = file->getDataset();
    ds->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.3.1");
    // Study and series UIDs are fixed, so files from several calls join one series. Distinct
    // images also need distinct `sop` values.
    ds->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.999.24.1");
    ds->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.10.999.24.1.1");
    ds->putAndInsertString(DCM_SOPInstanceUID, sop);
    // The name depends on the frame count alone, so a second call with the same count and folder
    // replaces the first file.
    const QString path = dir.filePath(QStringLiteral("frames%1.dcm").arg(frames));
    file->saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit);
    return path;
}

// Runs work on a worker thread while this (the user-interface) thread keeps handling the steps
// handed to it.
inline void runOnWorker(const std::function<void()> &work)
{
    // The flag is written on one thread and polled on the other, so it must be atomic. `work` must
    // not throw, as an exception leaving a std::thread ends the program.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    // The worker may be waiting for a step handed to this thread, so a plain join here could block
    // both for good. Each pass handles events for up to about 5 ms before the flag is looked at
    // again.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
}

// The images of the sample medium's three patient folders, in path order.
inline QStringList patientFolderFiles()
{
    QStringList files;
    for (const char *patient : {"77654033", "98892001", "98892003"}) {
        QDirIterator it(testdata::pydicomFile(QStringLiteral("dicomdirtests/") + QLatin1String(patient)), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    // QDirIterator promises no order, so sorting is what makes the order of the studies
    // repeatable. The comparison is by character, which puts a name ending in 10 before one ending
    // in 2.
    files.sort();
    return files;
}

} // namespace viewertest
