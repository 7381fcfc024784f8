#include "placeholder_window.h"

// std
#include <algorithm>
// Qt
#include <QDirIterator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QResizeEvent>
// Local
#include "model/cell_host.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/my_dicom_ds.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/regular_file.h"
#include "view/cell/ui_instance_base.h"

namespace {

// The record of one file, or false with the reason when it is not a DICOM file with rows of
// pixels.
bool readImageRecord(const QString &path, _INSTANCE_ATTRIBUTE_INFO_ &record, CMyDicomDS &dataSet,
                     QString *why = nullptr)
{
    // Returns false itself, so a check can leave with one return statement; the reason is dropped
    // when the caller passed no string.
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // Zero means success here, unlike the bool results around it.
    if (dataSet.LoadFile(path) != 0)
        return fail(dataSet.errorText());
    // toInt() gives 0 for text that is no number, so an unreadable Rows value is refused just like
    // a zero.
    if (dataSet.GetValueText(0x00280010).toInt() <= 0) // Rows
        return fail(QStringLiteral("%1 holds no image").arg(path));
    if (!record.ReadFromDataSet(&dataSet))
        return fail(QStringLiteral("%1: the image attributes cannot be read").arg(path));
    record.filePath = path;
    return true;
}

} // namespace


// The study viewer's windows as far as the model needs them to load: one study cell per
// study, one series cell per series, and the window's one image cell for the first image.
class PlaceholderSeriesCell : public SeriesCellWindow
{
public:
    explicit PlaceholderSeriesCell(CUIInstanceBase *cell) : m_cell(cell) {}
    bool IsLive() const override { return true; }
    bool IsThumbnail() const override { return false; }
    // Returns 1 even when the cell is taken or refuses the image, so the model gets no failure
    // from here; open() looks at the cell's instance afterwards instead. With two images in a
    // series, the second call finds the first attached and m_cells stays at one entry.
    int AddImageCell(CInstance *instance) override
    {
        // Later images of the series are loaded but not shown.
        if (m_cell->GetInstance() || !m_cell->AttachInstance(instance))
            return 1;
        m_cell->SetSeriesCell(this);
        m_cells.push_back(m_cell);
        return 1;
    }
    void RemoveImageCell(ImageCellWindow *cell) override
    {
        // The cell leaves the list before it drops its image, so GetImageCells() no longer names
        // it while DetachInstance() runs. A cell that is not listed leaves the vector as it was.
        m_cells.erase(std::remove(m_cells.begin(), m_cells.end(), cell), m_cells.end());
        if (cell == m_cell)
            m_cell->DetachInstance();
    }
    void ActivateCell(ImageCellWindow *cell) override
    {
        if (cell)
            cell->SetSelectionState(1, 1);
    }
    std::vector<ImageCellWindow *> &GetImageCells() override { return m_cells; }
    AnnoPropertyDefaults GetAnnotationStyle() const override { return {}; }
    void SetSelected(int) override {}

private:
    CUIInstanceBase *m_cell;
    std::vector<ImageCellWindow *> m_cells;
};

// Stands for one study. The status it hands out points into the object itself, so its address must
// stay fixed; the host therefore keeps it behind a unique_ptr.
class PlaceholderStudyCell : public StudyCellWindow
{
public:
    PlaceholderStudyCell(StudyManagerWindow *manager, CStudy *study, CUIInstanceBase *cell)
        : m_manager(manager), m_study(study), m_cell(cell)
    {
        m_status.kindCode = kCellKindViewer;
        m_status.firstSelection = &m_first;
        m_status.secondSelection = &m_second;
    }
    bool IsLive() const override { return true; }
    bool IsThumbnail() const override { return false; }
    int AddSeriesCell(CSeries *series) override
    {
        // Stored before the model gets the pointer. When the vector grows it moves the
        // unique_ptrs, not the series cells, so pointers given out earlier stay valid.
        m_series.push_back(std::make_unique<PlaceholderSeriesCell>(m_cell));
        return series->AttachCell(m_series.back().get());
    }
    void RemoveSeriesCell(SeriesCellWindow *cell) override { DropSeriesCell(cell); }
    bool RegisterImageCell(SeriesCellWindow *, ImageCellWindow *) override { return true; }
    void DropSeriesCell(SeriesCellWindow *cell) override
    {
        // Kept alive: the model may still hand it calls while it unwinds a removal.
        (void)cell;
    }
    StudyManagerWindow *GetManager() const override { return m_manager; }
    CStudy *GetStudy() const override { return m_study; }
    int GetIndexInManager() const override { return 0; }
    // Tells which cell it is, not whether it shows something: the shared cell has index 0 even
    // while GetImageCellCount() returns 0.
    int GetCellIndex(ImageCellWindow *cell) const override { return cell == m_cell ? 0 : -1; }
    int GetImageCellCount() const override { return m_cell->GetInstance() ? 1 : 0; }
    StudyCellStatus &GetDisplayStatus() override { return m_status; }
    void SelectCurrentImage() override {}
    void Relayout() override {}
    void UpdateStatusText() override {}
    void RelayoutSeriesCells() override {}
    void PostFirstImageShown(int) override {}
    void SetLoadRequestMode(int) override {}
    void SetViewMode(int mode) override { m_status.viewMode = mode; }
    int BeginMarkMode(int) override { return 0; }
    int EndMarkMode() override { return 0; }
    void SetSeriesOption(int) override {}
    void SortSeriesCells(int) override {}
    void LockUpdates() override {}
    void UnlockUpdates() override {}
    void SetRedraw(bool) override {}
    void SetActive(bool) override {}

private:
    StudyManagerWindow *m_manager;
    CStudy *m_study;
    CUIInstanceBase *m_cell;
    PlainStudyCellStatus m_status;
    int m_first = 0;
    int m_second = 0;
    // Grows with each AddSeriesCell() and is released together with the study cell, as removals
    // leave it alone.
    std::vector<std::unique_ptr<PlaceholderSeriesCell>> m_series;
};

class PlaceholderStudyHost : public StudyManagerWindow
{
public:
    explicit PlaceholderStudyHost(CUIInstanceBase *cell) : m_cell(cell) {}
    bool IsLive() const override { return true; }
    bool IsThumbnail() const override { return false; }
    int AddStudyCell(CStudy *study) override
    {
        // The study cell must be in the list before AttachCell() runs, so that
        // GetActiveStudyCell() can already answer if the model asks during the attach.
        m_studies.push_back(std::make_unique<PlaceholderStudyCell>(this, study, m_cell));
        return study->AttachCell(m_studies.back().get());
    }
    void RemoveStudyCell(StudyCellWindow *) override {}
    void UpdateStudyCell(StudyCellWindow *, bool) override {}
    void UpdateWindow() override {}
    // Null until a study has been added, then the first one for good, because RemoveStudyCell()
    // takes nothing out.
    StudyCellWindow *GetActiveStudyCell() const override
    {
        return m_studies.empty() ? nullptr : m_studies.front().get();
    }
    bool IsSingleStudyLayout() const override { return true; }
    void RefreshScrollBars() override {}

private:
    CUIInstanceBase *m_cell;
    std::vector<std::unique_ptr<PlaceholderStudyCell>> m_studies;
};

PlaceholderWindow::PlaceholderWindow(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background before painting, so the cell has to cover the whole
    // window; resizeEvent() keeps it that way.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A plain QWidget takes no keyboard focus, and without it keyPressEvent() would not be reached
    // by click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    m_cell = new CUIInstanceBase(this);
    m_cell->GetDisplayStatus().windowFlag = 1;
    m_cell->Create(this, nullptr);
    m_cell->setGeometry(rect());
    // Made after the cell, since the host copies the pointer and passes it on to each study cell.
    m_host = std::make_unique<PlaceholderStudyHost>(m_cell);
}

PlaceholderWindow::~PlaceholderWindow()
{
    // The cell lets go of its image, the model closes, then the cell goes.
    m_cell->DetachInstance();
    // m_host is still alive here, because members are destroyed after this body, so the closing
    // model can still call its windows.
    m_manager.reset();
    // Left to QWidget, the child would be deleted after m_manager and m_host are gone. Deleting it
    // here also takes it off the parent's child list, so it is not deleted twice.
    delete m_cell;
    m_cell = nullptr;
}

QString PlaceholderWindow::firstImageFile(const QString &path)
{
    const QFileInfo info(path);
    const platform::FileKind kind = platform::fileKind(path);
    // A DICOMDIR names the medium: its images lie in the folder beside it.
    const bool isDicomDir = kind == platform::FileKind::Regular
        && info.fileName().compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0;
    // A plain file is returned without a look at its content; open() finds out whether it is an
    // image.
    if (kind == platform::FileKind::Regular && !isDicomDir)
        return info.absoluteFilePath();
    // Missing paths and special files such as a FIFO end here with an empty string.
    if (kind != platform::FileKind::Directory && !isDicomDir)
        return QString();
    // Only regular files that stay inside the medium once their links are resolved: a link
    // to a FIFO would block the probe for good, one to a file elsewhere would show it.
    const QString medium = isDicomDir ? info.absolutePath() : info.absoluteFilePath();
    QStringList files;
    // QDir::System also lists FIFOs, devices and broken links, which the checks below sort out.
    // Without FollowSymlinks, linked folders are not entered.
    QDirIterator it(medium, QDir::Files | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order. Sorting by path makes the choice repeatable: IMG/A0 comes
    // before IMG/IM1.
    std::sort(files.begin(), files.end());
    for (const QString &file : files) {
        if (QFileInfo(file).fileName().compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0)
            continue;
        // Has to come before the first read, since merely opening a FIFO can block.
        if (!platform::isRegularFileInside(file, medium))
            continue;
        // Media files carry the "DICM" mark after their preamble; other files are not read.
        QByteArray head;
        // 132 is the 128-byte preamble plus the four letters of the mark, so mid(128) leaves just
        // those four; anything shorter cannot match.
        if (!platform::readFilePrefix(file, 132, &head) || head.mid(128) != "DICM")
            continue;
        // Fresh objects for each candidate, used only to test it: a damaged file is passed over,
        // and open() reads the chosen one again.
        _INSTANCE_ATTRIBUTE_INFO_ record;
        CMyDicomDS dataSet;
        if (readImageRecord(file, record, dataSet))
            return file;
    }
    return QString();
}

bool PlaceholderWindow::open(const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString file = firstImageFile(path);
    if (file.isEmpty())
        return fail(tr("No DICOM image found in %1").arg(path));

    // Made on first need and kept for later calls. If Create() gives null, m_manager stays empty
    // and the next open() tries again. The host must be set before AddStudy(), which relies on it
    // for windows.
    if (!m_manager) {
        m_manager = CStudyManager::Create(0);
        if (m_manager)
            m_manager->SetStudyViewerManager(m_host.get());
    }
    if (!m_manager)
        return fail(tr("The study model of screen 0 is in use"));
    _INSTANCE_ATTRIBUTE_INFO_ record;
    CMyDicomDS dataSet;
    QString why;
    if (!readImageRecord(file, record, dataSet, &why))
        return fail(tr("Not a DICOM image: %1").arg(why));
    // The record borrows the local data set for the length of AddStudy(); the pointer is cleared
    // afterwards so that it does not outlive its use.
    record.dataSet = &dataSet;
    const int added = m_manager->AddStudy(&record);
    record.dataSet = nullptr;
    // Both tests are needed, because AddImageCell() reports 1 even when the cell did not take the
    // image.
    if (!added || !m_cell->GetInstance())
        return fail(tr("The image could not be opened: %1").arg(file));
    setWindowTitle(QFileInfo(file).fileName());
    m_cell->Redraw(1);
    return true;
}

void PlaceholderWindow::OnRepaintCell(CUIInstanceBase *cell)
{
    // While a left drag is flagged, the request is dropped here.
    if (cell && !cell->GetDisplayStatus().leftDrag)
        cell->repaint();
}

void PlaceholderWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_W:
        m_cell->SelectTool(1, QString());
        break;
    case Qt::Key_Z:
        m_cell->SelectTool(8, QString());
        break;
    case Qt::Key_P:
        m_cell->SelectTool(9, QString());
        break;
    case Qt::Key_R:
        m_cell->SelectTool(12, QString());
        break;
    case Qt::Key_S:
        m_cell->ResetToSelectMode();
        break;
    case Qt::Key_F:
        m_cell->ApplyImageOperation(14);
        break;
    case Qt::Key_I:
        m_cell->ApplyImageOperation(4);
        break;
    case Qt::Key_Left:
        m_cell->ApplyImageOperation(19);
        break;
    case Qt::Key_Right:
        m_cell->ApplyImageOperation(20);
        break;
    // Up and Down use 22 and 21, against the rising order of Left and Right.
    case Qt::Key_Up:
        m_cell->ApplyImageOperation(22);
        break;
    case Qt::Key_Down:
        m_cell->ApplyImageOperation(21);
        break;
    default:
        // Keys without a meaning here go on to QWidget, and the return skips the redraw that the
        // handled keys share below.
        QWidget::keyPressEvent(event);
        return;
    }
    m_cell->Redraw(1);
}

void PlaceholderWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cell->setGeometry(rect());
}
