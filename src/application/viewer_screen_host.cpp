#include "application/viewer_screen_host.h"

// std
#include <map>
// Qt
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QResizeEvent>
// Local
#include "app/user_param.h"
#include "model/instance_attribute_info.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_viewer_manager.h"

Q_LOGGING_CATEGORY(lcHost, "zavrix.application.host")

namespace {

bool isDicomDir(const QFileInfo &info)
{
    return info.fileName().compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0;
}

} // namespace

ViewerScreenHost::ViewerScreenHost(_USER_PARAM_ *configuration, QWidget *parent)
    : QWidget(parent)
    , m_configuration(configuration)
    , m_viewerManager(configuration)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    RegisterStudyViewerManagerFactory();
    if (!m_viewerManager.CreateStudyManager(0) || !m_viewerManager.CreateStudyViewerManager(0, this)
        || !m_viewerManager.ConnectScreens())
        qCWarning(lcHost) << "screen 0 could not be made";
    m_loader.setInterval(0);
    connect(&m_loader, &QTimer::timeout, this, &ViewerScreenHost::readNext);
}

ViewerScreenHost::~ViewerScreenHost()
{
    m_loader.stop();
    m_viewerManager.DestroyScreens();
}

CUIStudyViewerManager *ViewerScreenHost::Manager() const
{
    return dynamic_cast<CUIStudyViewerManager *>(m_viewerManager.GetStudyViewerManager(0));
}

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
        if (probe.open(QIODevice::ReadOnly) && probe.read(132).mid(128) == "DICM")
            files.append(file);
    }
    files.sort();
    return files;
}

int ViewerScreenHost::OpenMedium(const QString &path)
{
    const QStringList files = MediumFiles(path);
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
    if (m_viewerManager.OpenFileOnScreen(0, &record, 0) != 1)
        qCWarning(lcHost) << "not opened:" << record.filePath;
    if (m_pending.isEmpty()) {
        m_loader.stop();
        // Pages and texts counted while the images arrived are counted again over all of them.
        m_viewerManager.RefreshScreenStudies(0);
        emit loadingFinished();
    }
}

void ViewerScreenHost::OnRepaintCell(CUIInstanceBase *cell)
{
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
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Cell tool codes of the annotation tools.
        static const std::map<int, int> kTools
            = {{Qt::Key_T, 19},  {Qt::Key_A, 13},  {Qt::Key_M, 20},  {Qt::Key_S, 99},
               {Qt::Key_E, 100}, {Qt::Key_P, 101}, {Qt::Key_F, 102}, {Qt::Key_Escape, 0}};
        if (const auto tool = kTools.find(key); tool != kTools.end()) {
            QString mark;
            if (tool->second == 20) {
                const QStringList &marks = m_configuration ? m_configuration->Config.Misc.UserMarks : QStringList();
                mark = marks.isEmpty() ? QStringLiteral("L") : marks.first();
            }
            for (CUIInstanceBase *cell : findChildren<CUIInstanceBase *>())
                cell->SelectTool(tool->second, mark);
            return;
        }
    }
    if (key == Qt::Key_PageUp)
        manager->SelectPreviousStudy();
    else if (key == Qt::Key_PageDown)
        manager->SelectNextStudy();
    else if (key >= Qt::Key_1 && key <= Qt::Key_4)
        manager->SetStudyLayout(key - Qt::Key_0, key - Qt::Key_0);
    else if (key == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        manager->CloseActiveStudy();
    else
        QWidget::keyPressEvent(event);
}
