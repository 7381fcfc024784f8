/*
 * Lets the real study manager and study windows run in a test without the application's main
 * window. One plain widget answers for the manager window, the window owner and the frame: a
 * record added through Screens reaches the model, which calls back into the widget to build, set
 * up and attach a study window. What the windows later report ends up in counters and lists that a
 * test reads. The records come from sample files or are generated without one. Windows have to go
 * before the model they show, and both destructors here keep that order.
 */
#pragma once

// std
#include <functional>
#include <memory>
#include <vector>
// Qt
#include <QApplication>
#include <QDirIterator>
#include <QThread>
#include <QWidget>
// Local
#include "app/image_layouts.h"
#include "model/cell_host.h"
#include "model/instance_attribute_info.h"
#include "model/my_dicom_ds.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/study_window_owner.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base.h"

namespace layouttest {

// The study UID by which mrStudyFiles picks its files out of the sample folder.
inline constexpr const char *kMrStudy = "1.3.6.1.4.1.5962.1.1.0.0.0.1196533885.18148.0.1";

// A top-level window that is the screen's frame and study manager at once: it makes one study
// window per study the model adds, filling it, and records what the study windows ask of it.
class TestScreen : public QWidget, public StudyManagerWindow, public StudyWindowOwner, public LayoutFrameSink {
public:
    // The kind decides what IsThumbnail answers and which kind code each study window gets.
    explicit TestScreen(uint32_t kind = kCellKindViewer, QSize size = QSize(1001, 600))
        : m_kind(kind)
    {
        resize(size);
        presets = {{1, 1}, {2, 1}, {2, 2}}; // columns, rows: 1 x 1, 1 x 2, 2 x 2
    }
    // Leaving the windows to QWidget would be too late: its destructor deletes children after the
    // members of this class are gone, among them the two activation flags the windows point to.
    ~TestScreen() override
    {
        // Study windows go before the model they show.
        for (QWidget *child : findChildren<CUIStudyBase *>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
    }

    // The first study added, or null before there is one. It also serves as the active study for
    // the model, whichever window was activated last.
    CUIStudyBase *study() const { return studies.empty() ? nullptr : studies.front(); }

    // StudyManagerWindow
    bool IsLive() const override { return true; }
    bool IsThumbnail() const override { return m_kind == kCellKindThumbnail; }
    int AddStudyCell(CStudy *model) override
    {
        // The status gets its defaults first, then the prepare hook may change them, and only then
        // is the window created and given its study. A test that needs other start values must
        // therefore set the hook before it adds the study.
        auto *window = new CUIStudyBase(this);
        CUIStudyDisplayStatus &s = window->GetDisplayStatus();
        s.kindCode = m_kind;
        s.m_bOnPage = 1;
        s.m_szNominalCell = size();
        s.m_imageLayout.m_bPageByScreen = 1;
        s.m_imageLayout.m_nRows = 1;
        s.m_imageLayout.m_nColumns = 1;
        // All study windows of a screen share these two flags, which live in the screen.
        s.m_pFirstImageActivated = &firstActivated;
        s.m_pAnyFirstImageActivated = &anyFirstActivated;
        if (prepare)
            prepare(*window);
        window->SetGridPresets(&presets);
        window->Create(this);
        window->SetStudy(model);
        // Each window covers the whole screen, so with several studies they lie on top of each
        // other.
        window->setGeometry(rect());
        studies.push_back(window);
        return model->AttachCell(window);
    }
    void RemoveStudyCell(StudyCellWindow *cell) override
    {
        for (auto it = studies.begin(); it != studies.end(); ++it) {
            if (*it == cell) {
                (*it)->DestroyWindow();
                // Erasing invalidates the iterator, so the loop has to end here. A cell that is
                // not in the list is ignored.
                studies.erase(it);
                return;
            }
        }
    }
    void UpdateStudyCell(StudyCellWindow *, bool) override { }
    void UpdateWindow() override { }
    StudyCellWindow *GetActiveStudyCell() const override { return study(); }
    bool IsSingleStudyLayout() const override { return true; }
    void RefreshScrollBars() override { }

    // StudyWindowOwner
    int GetMonitorCount() const override { return 1; }
    std::array<QRect, 3> GetSidePaneRects() const override { return {}; }
    bool FillModalityDefaults(CUIStudyBase *) override { return false; }
    void OnStudyActivated(unsigned, CUIStudyBase *window) override
    {
        // Counts every report, even one from a window that is already active.
        ++activations;
        // Keeps one study active at a time: every window is told, and only the reporting one gets
        // true.
        for (CUIStudyBase *other : studies)
            other->SetActiveAll(other == window);
    }
    QString TranslateText(const QString &text) const override { return text; }
    int GetStudyIndex(const CUIStudyBase *window) const override
    {
        // The index follows the order of adding and moves down when an earlier study is removed.
        for (size_t i = 0; i < studies.size(); ++i) {
            if (studies[i] == window)
                return int(i);
        }
        return -1;
    }
    std::array<int, 4> GetSideFlags() const override { return {0, 0, 0, 0}; }

    // LayoutFrameSink
    void OnProgressBegin(int total) override { progress.push_back(QStringLiteral("begin(%1)").arg(total)); }
    void OnProgressStep(int done) override
    {
        ++steps;
        // Stays 0 as long as every step arrives on the application's own thread.
        offThread += QThread::currentThread() != qApp->thread() ? 1 : 0;
        progress.push_back(QStringLiteral("step(%1)").arg(done));
    }
    // A negative stopAfter never stops. With 2 the stop is requested from the second step on, with
    // 0 from the start. The steps add up over several runs, since nothing here sets them back.
    bool IsProgressStopRequested() const override { return stopAfter >= 0 && steps >= stopAfter; }
    void OnProgressEnd() override { progress.push_back(QStringLiteral("end")); }
    void OnImageDragStart(CUIInstanceBase *) override { ++dragStarts; }
    void OnFirstImageShown(CUIStudyBase *, int index) override { firstShown.push_back(index); }

    std::vector<CUIStudyBase *> studies;
    std::vector<_COMMON_IMAGE_LAYOUT_DATA_> presets;
    std::function<void(CUIStudyBase &)> prepare;
    int firstActivated = 0;
    int anyFirstActivated = 0;
    int activations = 0;
    // The progress calls as text in the order they came, for example begin(3), step(1), end.
    QStringList progress;
    int steps = 0;
    int offThread = 0;
    int stopAfter = -1;
    int dragStarts = 0;
    std::vector<int> firstShown;

private:
    uint32_t m_kind;
};

// The record a file reader hands to the manager.
inline _INSTANCE_ATTRIBUTE_INFO_ readRecord(const QString &path)
{
    // A file that cannot be loaded gives no error, just a record with default values and the path,
    // so callers have to check a field such as the study UID.
    _INSTANCE_ATTRIBUTE_INFO_ record;
    CMyDicomDS dataSet;
    if (dataSet.LoadFile(path, 0) == 0)
        record.ReadFromDataSet(&dataSet);
    // Set after the data set is read, so the path is there whether or not the loading worked.
    record.filePath = path;
    return record;
}

// The files of the MR study of the sample medium (1, 3 and 7 images), in path order.
inline QStringList mrStudyFiles()
{
    QStringList files;
    QDirIterator it(testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003")), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The folder is searched with its subfolders and every file is read, because only the
        // study UID inside tells whether it belongs to this study.
        if (readRecord(path).studyInstanceUid == QLatin1String(kMrStudy))
            files.append(path);
    }
    // QDirIterator promises no order, and without sorting the images could be added differently on
    // another machine.
    files.sort();
    return files;
}

// A record whose pixels are generated (no file behind it): an 8 x 6 image.
inline _INSTANCE_ATTRIBUTE_INFO_ generatedRecord(const QString &series, const QString &sop, int instanceNumber)
{
    _INSTANCE_ATTRIBUTE_INFO_ record(2);
    // The study UID is fixed, so all generated records belong to one study; the caller's series
    // UID decides how they are grouped in it.
    record.studyInstanceUid = QStringLiteral("1.2.826.0.1.3680043.10.999.23");
    record.seriesInstanceUid = series;
    record.sopInstanceUid = sop;
    // The DICOM storage class of CT images.
    record.sopClassUid = QStringLiteral("1.2.840.10008.5.1.4.1.1.2");
    record.instanceNumber = instanceNumber;
    record.numberOfFrames = 1;
    record.generatedWidth = 8;
    record.generatedHeight = 6;
    record.generatedBitsPerSample = 16;
    record.generatedSamplesPerPixel = 1;
    record.filePath = QStringLiteral("generated");
    return record;
}

// Screen 0's model with a viewer screen and, on request, a thumbnail screen beside it.
struct Screens {
    explicit Screens(bool withThumbnails = false)
    {
        viewer = std::make_unique<TestScreen>();
        if (withThumbnails)
            thumbs = std::make_unique<TestScreen>(kCellKindThumbnail, QSize(300, 600));
        // The manager gets plain pointers to the screens, which this struct owns. Both are set
        // before any study is added, so that each study gets its window on both.
        manager = CStudyManager::Create(0);
        manager->SetStudyViewerManager(viewer.get());
        if (thumbs)
            manager->SetStudyViewerThumbManager(thumbs.get());
    }
    ~Screens()
    {
        // Without this order the members would go in reverse order of declaration, the manager
        // first, while the windows still show its studies.
        viewer.reset();
        thumbs.reset();
        manager.reset();
    }
    // Takes the record by value because AddStudy wants a pointer it may write through; the
    // caller's record stays as it was.
    int add(_INSTANCE_ATTRIBUTE_INFO_ record) { return manager->AddStudy(&record); }
    CUIStudyBase *study() const { return viewer->study(); }

    std::unique_ptr<TestScreen> viewer;
    std::unique_ptr<TestScreen> thumbs;
    std::unique_ptr<CStudyManager> manager;
};

// The cells a series window holds, as CUIInstanceBase.
inline std::vector<CUIInstanceBase *> cellsOf(const CUISeriesBase *series)
{
    // In index order. The pointers still belong to the series window and are valid only as long as
    // its cells are.
    std::vector<CUIInstanceBase *> cells;
    for (int i = 0; i < series->GetCellCount(); ++i)
        cells.push_back(series->GetCellAt(i));
    return cells;
}

} // namespace layouttest
