/*
 * Hosts one viewer screen in a widget, loads image files into it and turns keys into tools and
 * study commands. OpenMedium queues the files of a path; a timer lets readNext open one at a time
 * and restore the review state kept for it, and loadingFinished follows when the queue is empty.
 * In the other direction, annotation notices and deletions go through StoreReviewState into the
 * configuration's review table, after which m_reviewSaver runs. Records are found again by the
 * keys that AssignReviewKeys derives from the UIDs.
 */
#include "application/viewer_screen_host.h"

// std
#include <map>
// Qt
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QLoggingCategory>
#include <QResizeEvent>
// Local
#include "anno/core/anno_container.h"
#include "app/user_param.h"
#include "frames/viewer/image_view_state_collector.h"
#include "model/image_cell_window.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "model/view_state_info.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_viewer_manager.h"

Q_LOGGING_CATEGORY(lcHost, "zavrix.application.host")

namespace {

bool isDicomDir(const QFileInfo &info)
{
    return info.fileName().compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0;
}

// The cell tool codes of the annotation keys; Shift picks the shutter of a shape.
int toolOfKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_D:
        return 14;
    case Qt::Key_R:
        return shift ? 99 : 15;
    case Qt::Key_E:
        return shift ? 100 : 16;
    case Qt::Key_A:
        return 17;
    case Qt::Key_C:
        return 18;
    case Qt::Key_L:
        return 103;
    case Qt::Key_O:
        return 104;
    case Qt::Key_T:
        return 19;
    case Qt::Key_W:
        return 13;
    case Qt::Key_M:
        return 20;
    case Qt::Key_P:
        return 101;
    case Qt::Key_F:
        return 102;
    default:
        // No tool key: keyPressEvent goes on to its other shortcuts.
        return -1;
    }
}

// Null for a null instance, for one without a container and for a container of another type.
CAnnoContainer *annotationsOf(const CInstance *instance)
{
    return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
}

} // namespace

ViewerScreenHost::ViewerScreenHost(_USER_PARAM_ *configuration, QWidget *parent)
    : QWidget(parent)
    , m_configuration(configuration)
    , m_viewerManager(configuration)
    , m_notices(this, [this](CUIInstanceBase *) { m_viewerManager.ForEachScreenStudy(0); })
{
    if (m_configuration)
        m_notices.SetKeepingTools(m_configuration->Config.StyleInfo.KeepingAnnotationTools);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    RegisterStudyViewerManagerFactory();
    // Each step runs only if the one before it succeeded. After a failure the widget still exists,
    // but Manager() may return null, so its callers test for that.
    if (!m_viewerManager.CreateStudyManager(0) || !m_viewerManager.CreateStudyViewerManager(0, this)
        || !m_viewerManager.ConnectScreens())
        qCWarning(lcHost) << "screen 0 could not be made";
    // A zero interval fires once per pass of the event loop, so painting and input get their turn
    // between two files.
    m_loader.setInterval(0);
    connect(&m_loader, &QTimer::timeout, this, &ViewerScreenHost::readNext);
}

ViewerScreenHost::~ViewerScreenHost()
{
    m_loader.stop();
    // Must come before DestroyScreens, since saving walks the instances of the open studies.
    SaveReviewState();
    m_viewerManager.DestroyScreens();
}

CUIStudyViewerManager *ViewerScreenHost::Manager() const
{
    return dynamic_cast<CUIStudyViewerManager *>(m_viewerManager.GetStudyViewerManager(0));
}

// A single file is returned as it is, without a look at its content. A folder is searched with all
// its subfolders, and a DICOMDIR file stands for the folder it lies in: its own records are not
// read. Any other path gives an empty list.
QStringList ViewerScreenHost::MediumFiles(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && !isDicomDir(info))
        return {info.absoluteFilePath()};
    if (!info.isDir() && !(info.isFile() && isDicomDir(info)))
        return {};
    QStringList files;
    QDirIterator it(info.isDir() ? info.absoluteFilePath() : info.absolutePath(), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (isDicomDir(QFileInfo(file)))
            continue;
        // Media files carry the "DICM" mark after their preamble; other files are not read.
        QFile probe(file);
        // 132 bytes are the 128 of the preamble and the 4 of the mark. A shorter file leaves less
        // than "DICM" after position 128 and is passed over.
        if (probe.open(QIODevice::ReadOnly) && probe.read(132).mid(128) == "DICM")
            files.append(file);
    }
    // The iterator promises no order; sorting makes the load order repeatable. It compares text,
    // so "IM10" comes before "IM2".
    files.sort();
    return files;
}

int ViewerScreenHost::OpenMedium(const QString &path)
{
    const QStringList files = MediumFiles(path);
    // Appended, so a path opened while another still loads joins the same queue. The return value
    // counts the files of this call only.
    m_pending += files;
    if (!m_pending.isEmpty())
        m_loader.start();
    return int(files.size());
}

void ViewerScreenHost::readNext()
{
    if (m_pending.isEmpty()) {
        m_loader.stop();
        return;
    }
    _INSTANCE_ATTRIBUTE_INFO_ record;
    record.filePath = m_pending.takeFirst();
    // A file that fails is logged and skipped, and the queue goes on. The record filled for the
    // opened file then serves to find its instance.
    if (m_viewerManager.OpenFileOnScreen(0, &record, 0) != 1)
        qCWarning(lcHost) << "not opened:" << record.filePath;
    else
        restoreReviewState(record);
    // Tested after the file, so the end is reported in the same pass as the last file, even if
    // that one failed.
    if (m_pending.isEmpty()) {
        m_loader.stop();
        // Pages and texts counted while the images arrived are counted again over all of them.
        m_viewerManager.RefreshScreenStudies(0);
        emit loadingFinished();
    }
}

void ViewerScreenHost::AssignReviewKeys(_INSTANCE_ATTRIBUTE_INFO_ *record)
{
    record->studyKey = ReviewKeyFromUid(record->studyInstanceUid);
    record->seriesKey = ReviewKeyFromUid(record->seriesInstanceUid);
    record->instanceKey = ReviewKeyFromUid(record->sopInstanceUid);
}

void ViewerScreenHost::restoreReviewState(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    const CStudyManager *studies = m_viewerManager.GetStudyManager(0);
    CInstance *instance = studies ? studies->FindInstance(record) : nullptr;
    if (!instance)
        return;
    // A reference to the instance's own record: the keys and the state written below stay with the
    // model.
    _INSTANCE_ATTRIBUTE_INFO_ &own = *instance->GetAttributeInfo();
    // Set even when nothing is stored for the image yet, because StoreReviewState turns away a
    // state without keys.
    AssignReviewKeys(&own);
    if (!m_configuration)
        return;
    _REVIEW_STUDY_TABLE_ &table = m_configuration->Config.ReviewStudyTable;
    // Held to the end of the function, since study and found point into the table.
    const auto lock = table.lock();
    const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, own.studyKey);
    // Without a study the iterator is only a placeholder; the test below checks study first and
    // never compares it.
    const auto found = study ? study->Images.find(own.instanceKey) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
    if (!study || found == study->Images.end())
        return;
    // Overwrites only the _REVIEW_IMAGE_INFO_ part of the view state. It has to precede the
    // calibration step, which parses a copy of that state.
    static_cast<_REVIEW_IMAGE_INFO_ &>(own.imageViewState) = *found->second;
    instance->RestoreImageState();
    instance->RestoreColorMapAndFilters();
    instance->RestoreAnnotations();
    // The model takes a user calibration back only for generated images; here every image
    // keeps the one its calibration line gave it.
    KIMAGESTATEInfoEx state = own.imageViewState;
    // Zero or less counts as no calibration by the user and leaves the image's own value.
    if (state.ParseStateString() && state.UserCalibration > 0)
        instance->SetCalibration(state.UserCalibration);
    if (ImageCellWindow *cell = instance->GetImageView())
        cell->Redraw(1);
}

// Each loop condition tests its parent pointer, so a null manager, study or series adds nothing.
std::vector<CInstance *> ViewerScreenHost::openInstances() const
{
    std::vector<CInstance *> instances;
    const CStudyManager *studies = m_viewerManager.GetStudyManager(0);
    for (int i = 0; studies && i < studies->GetStudyCount(); ++i) {
        const CStudy *study = studies->GetStudyAt(i);
        for (int j = 0; study && j < study->GetSeriesCount(); ++j) {
            const CSeries *series = study->GetSeriesAt(j);
            for (int k = 0; series && k < series->GetInstanceCount(); ++k) {
                if (CInstance *instance = series->GetInstanceAt(k))
                    instances.push_back(instance);
            }
        }
    }
    return instances;
}

bool ViewerScreenHost::StoreReviewState(const CInstance *instance)
{
    KIMAGESTATEInfoEx state;
    // False means that nothing was stored: no configuration, no state to collect, or a state
    // without keys.
    if (!m_configuration || !CollectImageViewState(instance, &state) || !state.HasKeys())
        return false;
    _REVIEW_IMAGE_INFO_ image;
    CopyImageStateToReview(&state, &image);
    _REVIEW_STUDY_TABLE_ &table = m_configuration->Config.ReviewStudyTable;
    const auto lock = table.lock();
    _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, state.StudyKey);
    if (!study) {
        _REVIEW_STUDY_INFO_ created;
        created.StudyKey = state.StudyKey;
        AddReviewStudyInfo(&table, &created);
        // Looked up again because created is a local; the image has to go into the table's own
        // entry.
        study = FindReviewStudyInfo(&table, state.StudyKey);
    }
    if (!study)
        return false;
    // Removes the image's older record first, so that the new one takes its place.
    study->Images.erase(image.InstanceKey);
    return AddReviewImageInfo(study, &image);
}

void ViewerScreenHost::SaveReviewState()
{
    if (!m_reviewSaver)
        return;
    // All open images go into the table first and the saver runs once afterwards. An image that is
    // turned away does not stop the others.
    for (const CInstance *instance : openInstances())
        StoreReviewState(instance);
    if (m_reviewSaver)
        m_reviewSaver();
}

void ViewerScreenHost::saveImageLater(CUIInstanceBase *cell)
{
    // Notices arrive while the annotation is still listed (deleted) or being selected: the
    // record is taken once the event that caused them is over.
    QTimer::singleShot(0, this, [this, guard = QPointer<CUIInstanceBase>(cell)] {
        // The cell may be deleted before the event loop gets here, which the guarded pointer
        // shows. With this as the timer's context, the call is dropped if the host itself is gone.
        if (guard && StoreReviewState(guard->GetInstance()) && m_reviewSaver)
            m_reviewSaver();
    });
}

void ViewerScreenHost::deleteSelectedAnnotations()
{
    bool deleted = false;
    for (CInstance *instance : openInstances()) {
        CAnnoContainer *annotations = annotationsOf(instance);
        if (!annotations || !annotations->HasSelection())
            continue;
        annotations->DeleteSelected();
        // Taken after the deletion, so the record no longer describes the deleted annotations.
        StoreReviewState(instance);
        deleted = true;
        if (ImageCellWindow *cell = instance->GetImageView())
            cell->Redraw(1);
    }
    // One save covers all changed images; without a selection nothing is written.
    if (deleted && m_reviewSaver)
        m_reviewSaver();
}

void ViewerScreenHost::OnAnnotationCompleted(CUIInstanceBase *cell, int annotationId)
{
    m_notices.OnAnnotationCompleted(cell, annotationId);
    saveImageLater(cell);
}

void ViewerScreenHost::OnAnnotationResized(CUIInstanceBase *cell, int annotationId)
{
    m_notices.OnAnnotationResized(cell, annotationId);
    saveImageLater(cell);
}

int ViewerScreenHost::OnAnnotationDeleted(CUIInstanceBase *cell, int annotationId)
{
    const int result = m_notices.OnAnnotationDeleted(cell, annotationId);
    saveImageLater(cell);
    return result;
}

void ViewerScreenHost::OnRepaintCell(CUIInstanceBase *cell)
{
    // Skipped during a left-button drag. repaint() draws at once rather than queueing a paint
    // event.
    if (cell && !cell->GetDisplayStatus().leftDrag)
        cell->repaint();
}

void ViewerScreenHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (CUIStudyViewerManager *manager = Manager())
        manager->setGeometry(rect());
}

void ViewerScreenHost::keyPressEvent(QKeyEvent *event)
{
    CUIStudyViewerManager *manager = Manager();
    if (!manager) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Tools come first but only without Ctrl, Alt or Meta: plain W picks tool 13, while Ctrl+W
    // passes on to close the active study.
    if (const int tool = toolOfKey(key, event->modifiers()); plain && tool >= 0) {
        QString mark;
        // Tool 20, the M key, needs a text to place: the first configured mark, or "L" if there is
        // none.
        if (tool == 20) {
            const QStringList &marks = m_configuration ? m_configuration->Config.Misc.UserMarks : QStringList();
            mark = marks.isEmpty() ? QStringLiteral("L") : marks.first();
        }
        m_viewerManager.SetScreenStatus(0, tool, mark);
        return;
    }
    // Digit key codes are consecutive, so key 3 minus Key_0 gives SetStudyLayout(3, 3). Keys
    // without a use here go to QWidget, which lets the parent see them.
    if (key == Qt::Key_PageUp)
        manager->SelectPreviousStudy();
    else if (key == Qt::Key_PageDown)
        manager->SelectNextStudy();
    else if (key >= Qt::Key_1 && key <= Qt::Key_4)
        manager->SetStudyLayout(key - Qt::Key_0, key - Qt::Key_0);
    else if (key == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        manager->CloseActiveStudy();
    else if (key == Qt::Key_Escape)
        m_viewerManager.ForEachScreenStudy(0);
    else if (key == Qt::Key_Delete)
        deleteSelectedAnnotations();
    else
        QWidget::keyPressEvent(event);
}
