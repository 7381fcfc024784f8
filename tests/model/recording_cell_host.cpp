/*
 * Plays the viewer and thumbnail windows for model tests and writes down what the model asks of
 * them. An add first goes through the recorder, which logs it and then accepts, refuses or throws;
 * only an accepted add creates a fake cell, lists it in its parent and attaches it to the model
 * object. A removal logs the UID, marks the cell dead and takes it out of the parent's list, while
 * the recorder keeps the object itself. Image cells log to their own list and share only the
 * thread counter with the recorder.
 */
#include "recording_cell_host.h"

// std
#include <algorithm>
#include <stdexcept>
// Qt
#include <QCoreApplication>
#include <QThread>

#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"

namespace {

// Compares plain addresses, which works because each fake has its window interface as its single
// base. Nothing is deleted here, since the recorder owns the cells, and an item that is not in the
// list changes nothing.
template <class T>
void eraseFrom(std::vector<T *> &list, const void *item)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](T *entry) { return entry == item; }), list.end());
}

QString describe(const _IMAGE_PIXEL_INFO_ &info)
{
    // Each arg call fills the lowest marker left, so the order of the calls must follow the text,
    // as in "6x4 state 5 window 0..255 invert 0".
    return QStringLiteral("%1x%2 state %3 window %4..%5 invert %6")
        .arg(info.Width)
        .arg(info.Height)
        .arg(info.OrientationState)
        .arg(info.WindowLow)
        .arg(info.WindowHigh)
        .arg(info.Invert);
}

} // namespace

// Both managers keep a pointer to this recorder, so it must stay at one address for as long as
// they are used.
CellRecorder::CellRecorder()
{
    m_viewerManager = make<FakeManagerWindow>(this, false);
    m_thumbManager = make<FakeManagerWindow>(this, true);
}

CellRecorder::~CellRecorder() = default;

StudyManagerWindow *CellRecorder::viewerManager() const
{
    return m_viewerManager;
}

StudyManagerWindow *CellRecorder::thumbManager() const
{
    return m_thumbManager;
}

void CellRecorder::log(const QString &side, const QString &operation, const QString &id)
{
    // Counts the call and lets it go on, so a test can check the total at its end. A
    // QCoreApplication must exist before the first call is logged.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        ++offThreadCalls;
    // Without an id the entry has no trailing space: "viewer.scrollBars".
    calls.append(id.isEmpty() ? side + u'.' + operation : side + u'.' + operation + u' ' + id);
}

// Logs before it decides, so refused and throwing adds show up in calls as well.
int CellRecorder::answer(const QString &side, const QString &operation, const QString &id)
{
    log(side, operation, id);
    const QString key = side + u'.' + operation;
    if (fail.contains(key))
        throw std::runtime_error("cell creation failed");
    return refuse.contains(key) ? 0 : 1;
}

QStringList CellRecorder::only(const QStringList &operations) const
{
    QStringList result;
    for (const QString &call : calls) {
        // Cutting at the space first keeps the dots of the UID out of the second cut:
        // "viewer.addSeries 5.1.2" becomes "viewer.addSeries" and then "addSeries".
        const QString operation = call.section(u' ', 0, 0).section(u'.', 1);
        if (operations.contains(operation))
            result.append(call);
    }
    return result;
}

int FakeManagerWindow::AddStudyCell(CStudy *study)
{
    // A refusal or exception leaves before a cell exists, so neither the list nor the study has
    // anything to undo.
    if (!m_recorder->answer(side(), QStringLiteral("addStudy"), study->GetAttributeInfo()->studyInstanceUid))
        return 0;
    FakeStudyCell *cell = m_recorder->make<FakeStudyCell>(m_recorder, this, study);
    cells.push_back(cell);
    study->AttachCell(cell);
    return 1;
}

void FakeManagerWindow::RemoveStudyCell(StudyCellWindow *cell)
{
    auto *fake = static_cast<FakeStudyCell *>(cell);
    m_recorder->log(side(), QStringLiteral("removeStudy"), fake->GetStudy()->GetAttributeInfo()->studyInstanceUid);
    // The object outlives its removal, so pointers held by a test stay readable and IsLive() tells
    // that it is gone.
    fake->live = false;
    eraseFrom(cells, cell);
}

void FakeManagerWindow::UpdateStudyCell(StudyCellWindow *, bool full)
{
    m_recorder->log(side(), QStringLiteral("updateStudy"), full ? QStringLiteral("full") : QStringLiteral("frame"));
}

void FakeManagerWindow::RefreshScrollBars()
{
    m_recorder->log(side(), QStringLiteral("scrollBars"));
}

FakeStudyCell::FakeStudyCell(CellRecorder *recorder, FakeManagerWindow *manager, CStudy *study)
    : m_recorder(recorder), m_manager(manager), m_study(study)
{
    status.kindCode = manager->IsThumbnail() ? 0xFF000002u : 0xFF000001u;
    // The cells of both sides point at the same two flags in the recorder, so a selection noted
    // through one cell is seen by the others.
    status.firstSelection = &recorder->firstSelection;
    status.secondSelection = &recorder->secondSelection;
}

void FakeStudyCell::log(const QString &operation, const QString &id)
{
    m_recorder->log(m_manager->side(), operation, id);
}

int FakeStudyCell::AddSeriesCell(CSeries *series)
{
    if (!m_recorder->answer(m_manager->side(), QStringLiteral("addSeries"),
                            series->GetAttributeInfo()->seriesInstanceUid))
        return 0;
    FakeSeriesCell *cell = m_recorder->make<FakeSeriesCell>(m_recorder, this, series);
    seriesCells.push_back(cell);
    series->AttachCell(cell);
    return 1;
}

void FakeStudyCell::RemoveSeriesCell(SeriesCellWindow *cell)
{
    auto *fake = static_cast<FakeSeriesCell *>(cell);
    log(QStringLiteral("removeSeries"), fake->series()->GetAttributeInfo()->seriesInstanceUid);
    fake->live = false;
    eraseFrom(seriesCells, cell);
}

// Always accepts: refuse and fail are not looked up here, unlike in the add calls.
bool FakeStudyCell::RegisterImageCell(SeriesCellWindow *, ImageCellWindow *imageCell)
{
    log(QStringLiteral("registerImage"),
        static_cast<FakeImageCell *>(imageCell)->instance->GetAttributeInfo()->sopInstanceUid);
    return true;
}

// Takes the cell out of the list but leaves it live, which sets it apart from RemoveSeriesCell.
void FakeStudyCell::DropSeriesCell(SeriesCellWindow *cell)
{
    log(QStringLiteral("dropSeries"), static_cast<FakeSeriesCell *>(cell)->series()->GetAttributeInfo()->seriesInstanceUid);
    eraseFrom(seriesCells, cell);
}

int FakeStudyCell::GetIndexInManager() const
{
    // A cell that was removed from its manager is no longer found and gives -1.
    const auto found = std::find(m_manager->cells.begin(), m_manager->cells.end(), this);
    return found == m_manager->cells.end() ? -1 : static_cast<int>(found - m_manager->cells.begin());
}

// The index counts within the image's own series cell, not across the study: the first image of a
// second series gives 0. An image cell without a series cell, or one already removed from it,
// gives -1.
int FakeStudyCell::GetCellIndex(ImageCellWindow *cell) const
{
    SeriesCellWindow *owner = cell->GetSeriesCell();
    if (!owner)
        return -1;
    const std::vector<ImageCellWindow *> &cells = owner->GetImageCells();
    const auto found = std::find(cells.begin(), cells.end(), cell);
    return found == cells.end() ? -1 : static_cast<int>(found - cells.begin());
}

int FakeStudyCell::GetImageCellCount() const
{
    int count = 0;
    // Sums over the listed series cells, so series with 2 and 3 images give 5, and a dropped
    // series no longer counts.
    for (const FakeSeriesCell *cell : seriesCells)
        count += static_cast<int>(cell->cells.size());
    return count;
}

int FakeStudyCell::BeginMarkMode(int mode)
{
    log(QStringLiteral("beginMark"), QString::number(mode));
    // The two sides answer differently, so the value a caller gets back shows which side it came
    // from.
    return IsThumbnail() ? 7 : 1;
}

int FakeStudyCell::EndMarkMode()
{
    log(QStringLiteral("endMark"));
    return IsThumbnail() ? 8 : 1;
}

FakeSeriesCell::FakeSeriesCell(CellRecorder *recorder, FakeStudyCell *studyCell, CSeries *series)
    : m_recorder(recorder), m_studyCell(studyCell), m_series(series)
{
}

int FakeSeriesCell::AddImageCell(CInstance *instance)
{
    if (!m_recorder->answer(side(), QStringLiteral("addImage"), instance->GetAttributeInfo()->sopInstanceUid))
        return 0;
    FakeImageCell *cell = m_recorder->make<FakeImageCell>(m_recorder, IsThumbnail(), instance);
    // Set before the view is attached, so the instance never receives a cell that lacks its series
    // cell.
    cell->seriesCell = this;
    cells.push_back(cell);
    instance->AttachView(cell);
    return 1;
}

void FakeSeriesCell::RemoveImageCell(ImageCellWindow *cell)
{
    auto *fake = static_cast<FakeImageCell *>(cell);
    m_recorder->log(side(), QStringLiteral("removeImage"), fake->instance->GetAttributeInfo()->sopInstanceUid);
    // The removed cell keeps its seriesCell pointer; only the flag and the parent's list change.
    fake->live = false;
    eraseFrom(cells, cell);
}

void FakeSeriesCell::ActivateCell(ImageCellWindow *cell)
{
    m_recorder->log(side(), QStringLiteral("activate"),
                    static_cast<FakeImageCell *>(cell)->instance->GetAttributeInfo()->sopInstanceUid);
}

// Entries go to this cell's ops and not to the recorder's calls. Only the count of off-thread
// calls is shared.
void FakeImageCell::log(const QString &op)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        ++m_recorder->offThreadCalls;
    ops.append(op);
}

int FakeImageCell::SetSelectionState(int selected, int focused)
{
    // IsSelected() reads this value; the focus flag is only logged.
    selectedState = selected;
    log(QStringLiteral("selection %1 %2").arg(selected).arg(focused));
    return m_thumb ? 5 : 1;
}

void FakeImageCell::SelectInstance(int selected, int focused)
{
    selectedState = selected;
    log(QStringLiteral("selectInstance %1 %2").arg(selected).arg(focused));
}

int FakeImageCell::SetWindowLevel(const _IMAGE_PIXEL_INFO_ &info)
{
    log(QStringLiteral("window ") + describe(info));
    return 1;
}

int FakeImageCell::SetZoom(double factor)
{
    log(QStringLiteral("zoom %1").arg(factor));
    // The call is logged whatever the answer is, and a test sets zoomAnswer to choose it.
    return zoomAnswer;
}

int FakeImageCell::SetPan(int x, int y)
{
    log(QStringLiteral("pan %1 %2").arg(x).arg(y));
    return 1;
}

int FakeImageCell::ResetGeometry(const _IMAGE_PIXEL_INFO_ &info)
{
    log(QStringLiteral("resetGeometry ") + describe(info));
    return 1;
}

int FakeImageCell::SetInvert(const _IMAGE_PIXEL_INFO_ &info)
{
    log(QStringLiteral("invert %1").arg(info.Invert));
    return 1;
}

int FakeImageCell::ResetZoomPan()
{
    log(QStringLiteral("resetZoomPan"));
    return 1;
}

int FakeImageCell::SetOrientation(const _IMAGE_PIXEL_INFO_ &info)
{
    log(QStringLiteral("orientation ") + describe(info));
    return 1;
}

int FakeImageCell::ClearFilters()
{
    log(QStringLiteral("clearFilters"));
    // Filter calls also change the instance, so its filter list follows the cell. A cell made
    // without an instance just logs.
    if (instance)
        instance->ClearFilters();
    return 1;
}

int FakeImageCell::AddFilter(int filter)
{
    log(QStringLiteral("addFilter %1").arg(filter));
    if (instance)
        instance->AddFilter(filter);
    return 1;
}
