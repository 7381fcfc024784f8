/*
 * Declares fake windows that let tests run the study, series and instance models without a user
 * interface. A recorder owns two managers, one for each side; managers hold study cells, study
 * cells hold series cells, and those hold image cells. The links between them are plain pointers,
 * valid because the recorder keeps each object it makes until it is destroyed. Most state is
 * public, so a test can set answers beforehand and look at cells afterwards.
 */
#pragma once

// std
#include <deque>
#include <memory>
#include <vector>
// Qt
#include <QSet>
#include <QString>
#include <QStringList>

#include "model/cell_host.h"
#include "model/image_cell_window.h"

// Needed up front because the manager lists study cells and the study cell lists series cells
// before those classes are defined.
class FakeStudyCell;
class FakeSeriesCell;
class FakeImageCell;

// Stands in for the study viewer's windows: every call a model makes on a manager window,
// study cell or series cell is logged in order as "<side>.<operation> <id>", where side is
// "viewer" or "thumb" and id the UID of the model object concerned. Cells are kept alive
// until the recorder dies, so a test can look at a removed cell (IsLive() false).
class CellRecorder
{
public:
    CellRecorder();
    ~CellRecorder();

    // An add answers 0 when its "<side>.<operation>" key is in refuse, and throws
    // std::runtime_error when it is in fail.
    QSet<QString> refuse;
    // Keys carry no id, so "thumb.addSeries" hits each thumbnail series add whatever its UID. A
    // key in both sets throws, because fail is looked up first.
    QSet<QString> fail;

    // Tests clear this between steps to look at one step alone; the cells and flags are not
    // touched by that.
    QStringList calls;
    // Calls made on a thread other than the application's.
    int offThreadCalls = 0;
    // Shared first- and second-selection flags of the study cells.
    int firstSelection = 0;
    int secondSelection = 0;

    void log(const QString &side, const QString &operation, const QString &id = QString());
    // Used by the add calls alone, since they are the ones that can be refused or made to throw.
    int answer(const QString &side, const QString &operation, const QString &id);
    // The calls whose operation is one of these (side and id kept), in order.
    QStringList only(const QStringList &operations) const;

    StudyManagerWindow *viewerManager() const;
    StudyManagerWindow *thumbManager() const;

    // Creates an object that the recorder owns and returns a borrowed pointer to it; callers must
    // not delete it. The shared_ptr<void> remembers how to delete a T, so objects of unrelated
    // types fit in one list and are still destroyed properly.
    template <class T, class... Args>
    T *make(Args &&...args)
    {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T *raw = object.get();
        m_objects.push_back(std::shared_ptr<void>(std::move(object)));
        return raw;
    }

private:
    // Only ever grows, which is what keeps removed cells readable.
    std::deque<std::shared_ptr<void>> m_objects;
    StudyManagerWindow *m_viewerManager = nullptr;
    StudyManagerWindow *m_thumbManager = nullptr;
};

// One class plays both managers; the thumb flag picks the side, and with it the prefix of the log
// entries and of the refuse and fail keys.
class FakeManagerWindow : public StudyManagerWindow
{
public:
    FakeManagerWindow(CellRecorder *recorder, bool thumb) : m_recorder(recorder), m_thumb(thumb) {}
    bool IsLive() const override { return live; }
    bool IsThumbnail() const override { return m_thumb; }
    int AddStudyCell(CStudy *study) override;
    void RemoveStudyCell(StudyCellWindow *cell) override;
    void UpdateStudyCell(StudyCellWindow *cell, bool full) override;
    void UpdateWindow() override {}
    // Adding a study cell does not change active; it stays null until a test sets it.
    StudyCellWindow *GetActiveStudyCell() const override { return active; }
    bool IsSingleStudyLayout() const override { return false; }
    void RefreshScrollBars() override;

    QString side() const { return m_thumb ? QStringLiteral("thumb") : QStringLiteral("viewer"); }

    bool live = true;
    StudyCellWindow *active = nullptr;
    std::vector<FakeStudyCell *> cells;

private:
    CellRecorder *m_recorder;
    bool m_thumb;
};

// Most operations here just log and go through the study cell's own log(), which adds the
// manager's side. Adding and removing series cells also changes seriesCells, which the index and
// count queries read.
class FakeStudyCell : public StudyCellWindow
{
public:
    FakeStudyCell(CellRecorder *recorder, FakeManagerWindow *manager, CStudy *study);
    bool IsLive() const override { return live; }
    bool IsThumbnail() const override { return m_manager->IsThumbnail(); }
    int AddSeriesCell(CSeries *series) override;
    void RemoveSeriesCell(SeriesCellWindow *cell) override;
    bool RegisterImageCell(SeriesCellWindow *seriesCell, ImageCellWindow *imageCell) override;
    void DropSeriesCell(SeriesCellWindow *cell) override;
    StudyManagerWindow *GetManager() const override { return m_manager; }
    CStudy *GetStudy() const override { return m_study; }
    int GetIndexInManager() const override;
    int GetCellIndex(ImageCellWindow *cell) const override;
    int GetImageCellCount() const override;
    StudyCellStatus &GetDisplayStatus() override { return status; }
    void SelectCurrentImage() override { log(QStringLiteral("selectCurrent")); }
    void Relayout() override { log(QStringLiteral("relayout")); }
    void UpdateStatusText() override { log(QStringLiteral("statusText")); }
    void RelayoutSeriesCells() override { log(QStringLiteral("relayoutSeries")); }
    void PostFirstImageShown(int index) override { log(QStringLiteral("firstImageShown"), QString::number(index)); }
    void SetLoadRequestMode(int flag) override { log(QStringLiteral("loadRequestMode"), QString::number(flag)); }
    void SetViewMode(int mode) override { log(QStringLiteral("viewMode"), QString::number(mode)); }
    int BeginMarkMode(int mode) override;
    int EndMarkMode() override;
    void SetSeriesOption(int value) override { log(QStringLiteral("seriesOption"), QString::number(value)); }
    void SortSeriesCells(int order) override { log(QStringLiteral("sortSeries"), QString::number(order)); }
    void LockUpdates() override { log(QStringLiteral("lock")); }
    void UnlockUpdates() override { log(QStringLiteral("unlock")); }
    void SetRedraw(bool on) override { log(on ? QStringLiteral("redrawOn") : QStringLiteral("redrawOff")); }
    // The flag is logged as a number, giving "viewer.active 1" or "viewer.active 0".
    void SetActive(bool active) override { log(QStringLiteral("active"), QString::number(active)); }

    bool live = true;
    PlainStudyCellStatus status;
    std::vector<FakeSeriesCell *> seriesCells;

private:
    void log(const QString &operation, const QString &id = QString());
    CellRecorder *m_recorder;
    FakeManagerWindow *m_manager;
    CStudy *m_study;
};

// Takes its side from the study cell, which takes it from the manager, so the three levels cannot
// disagree.
class FakeSeriesCell : public SeriesCellWindow
{
public:
    FakeSeriesCell(CellRecorder *recorder, FakeStudyCell *studyCell, CSeries *series);
    bool IsLive() const override { return live; }
    bool IsThumbnail() const override { return m_studyCell->IsThumbnail(); }
    int AddImageCell(CInstance *instance) override;
    void RemoveImageCell(ImageCellWindow *cell) override;
    void ActivateCell(ImageCellWindow *cell) override;
    // Hands out the list itself, so a caller can change it directly and no log entry is made.
    std::vector<ImageCellWindow *> &GetImageCells() override { return cells; }
    AnnoPropertyDefaults GetAnnotationStyle() const override { return style; }
    void SetSelected(int value) override { selected = value; }

    CSeries *series() const { return m_series; }

    bool live = true;
    // Starts at -1, so a test can tell "never set" from SetSelected(0). That call is not logged.
    int selected = -1;
    // Returned unchanged by GetAnnotationStyle(), so a test can look for these values wherever the
    // style is passed on.
    AnnoPropertyDefaults style{7, 0x00FF00, 30, -2, 1};
    std::vector<ImageCellWindow *> cells;

private:
    QString side() const { return IsThumbnail() ? QStringLiteral("thumb") : QStringLiteral("viewer"); }
    CellRecorder *m_recorder;
    FakeStudyCell *m_studyCell;
    CSeries *m_series;
};

// An image cell that logs every call it gets, in order, as "<operation> <arguments>".
class FakeImageCell : public ImageCellWindow
{
public:
    // In instance(instance) the inner name is the parameter and the outer one the member. The
    // member is declared last in the class, so the initializers follow the order of declaration.
    FakeImageCell(CellRecorder *recorder, bool thumb, CInstance *instance)
        : m_recorder(recorder), m_thumb(thumb), instance(instance)
    {
    }
    bool IsLive() const override { return live; }
    bool IsThumbnail() const override { return m_thumb; }
    void Redraw(int code) override { log(QStringLiteral("redraw %1").arg(code)); }
    int SetSelectionState(int selected, int focused) override;
    void SelectInstance(int selected, int focused) override;
    bool IsSelected() const override { return selectedState != 0; }
    int SetWindowLevel(const _IMAGE_PIXEL_INFO_ &info) override;
    int SetZoom(double factor) override;
    int SetPan(int x, int y) override;
    int ResetGeometry(const _IMAGE_PIXEL_INFO_ &info) override;
    int SetInvert(const _IMAGE_PIXEL_INFO_ &info) override;
    int ResetZoomPan() override;
    int SetOrientation(const _IMAGE_PIXEL_INFO_ &info) override;
    int ClearFilters() override;
    int AddFilter(int filter) override;
    // An invalid size, -1 by -1, until a test assigns area.
    QSize ImageAreaSize() const override { return area; }
    void OnImageResetStart() override { log(QStringLiteral("resetStart")); }
    void OnImageResetLayers() override { log(QStringLiteral("resetLayers")); }
    void RemapPanForOrientation(unsigned int op) override { log(QStringLiteral("remapPan %1").arg(op)); }
    void RemapReferencePointsForOrientation(unsigned int op) override
    {
        log(QStringLiteral("remapPoints %1").arg(op));
    }
    void OnImageChanged() override { log(QStringLiteral("changed")); }
    void SetRedraw(bool on) override { log(QStringLiteral("redraw-switch %1").arg(on)); }
    SeriesCellWindow *GetSeriesCell() const override { return seriesCell; }
    // Changes the link without logging, so moving a cell to another series cell leaves no trace in
    // ops.
    void SetSeriesCell(SeriesCellWindow *cell) override { seriesCell = cell; }

    bool live = true;
    int selectedState = 0;
    // What SetZoom returns; a test changes it to see how a caller handles another answer.
    int zoomAnswer = 1;
    QSize area;
    SeriesCellWindow *seriesCell = nullptr;
    // Holds this cell's calls only, so it shows no order between two cells or against the
    // recorder's calls.
    QStringList ops;

private:
    void log(const QString &op);
    CellRecorder *m_recorder;
    bool m_thumb;

public:
    CInstance *instance;
};
