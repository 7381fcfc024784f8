#include "frames/studylist/my_dicom_dir_ctrl.h"

// Qt
#include <QGuiApplication>
#include <QResizeEvent>
#include <QShowEvent>
// Local
#include "frames/studylist/my_dcm_dir_list_ctrl.h"
#include "platform/folder_chooser.h"
#include "ui/ui_text.h"

namespace {

QString browseItemText()
{
    return TranslateUiText(QStringLiteral("Browse For Location..."));
}

} // namespace

CMyDicomDirCtrl::CMyDicomDirCtrl(QWidget *parent)
    : CMyWnd(parent)
{ }

CMyDicomDirCtrl::~CMyDicomDirCtrl() = default;

bool CMyDicomDirCtrl::Create(QWidget *parent, int id)
{
    if (!CMyWnd::Create(parent, id))
        return false;
    m_list = new CMyDcmDirListCtrl(this);
    if (!m_list->Create(this, kListId)) {
        delete m_list;
        m_list = nullptr;
        return false;
    }
    FillDriveCombo();
    RecalcLayout();
    return true;
}

void CMyDicomDirCtrl::SetDrives(const std::vector<DriveRecord> &drives)
{
    m_drives = drives;
}

void CMyDicomDirCtrl::FillDriveCombo()
{
    m_items.clear();
    m_locations.clear();
    int listed = 0;
    for (const DriveRecord &drive : m_drives) {
        if (listed == kMaxDrives)
            break;
        if (drive.root.isEmpty())
            continue;
        ++listed;
        m_items.append(drive.label.isEmpty() ? QStringLiteral("(%1)").arg(drive.root)
                                             : QStringLiteral("%1 (%2)").arg(drive.label, drive.root));
        m_locations.append(drive.root);
    }
    m_items.append(browseItemText());
    m_locations.append(QStringLiteral(" "));
    for (const QString &folder : m_userFolders) {
        m_items.append(QStringLiteral(" * %1").arg(folder));
        m_locations.append(folder);
    }
}

void CMyDicomDirCtrl::OnDriveComboChoice(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_previousLocation = m_selectedLocation;
    m_selectedLocation = index;
    if (m_items[index].compare(browseItemText(), Qt::CaseInsensitive) == 0) {
        BrowseForLocation();
        return;
    }
    m_reader.SetLocation(m_locations[index]);
}

bool CMyDicomDirCtrl::BrowseForLocation()
{
    const QString folder
        = platform::FolderChooser::instance()
              .choose(this, TranslateUiText(QStringLiteral("Choose the folder which DICOMDIR file exists.")), false);
    if (folder.isEmpty()) {
        m_selectedLocation = m_previousLocation;
        return false;
    }
    m_userFolders.append(folder);
    FillDriveCombo();
    m_selectedLocation = int(m_items.size()) - 1;
    m_reader.SetLocation(folder);
    return true;
}

void CMyDicomDirCtrl::RecalcLayout()
{
    const QRect client = rect();
    if (client.isEmpty())
        return;
    int top = client.top();
    if (m_toolBar) {
        const int height = m_toolBar->sizeHint().height();
        m_toolBar->setGeometry(client.left(), top, client.width(), height);
        top += height;
    }
    if (m_list)
        m_list->setGeometry(client.left(), top, client.width(), std::max(0, client.bottom() + 1 - top));
}

bool CMyDicomDirCtrl::onCommand(int id)
{
    if (id != kRefreshDriveListId)
        return false;
    if (m_driveSurvey) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_drives = m_driveSurvey();
        QGuiApplication::restoreOverrideCursor();
    }
    FillDriveCombo();
    return true;
}

void CMyDicomDirCtrl::resizeEvent(QResizeEvent *event)
{
    CMyWnd::resizeEvent(event);
    if (event->size().width() > 0 && event->size().height() > 0)
        RecalcLayout();
}

void CMyDicomDirCtrl::showEvent(QShowEvent *event)
{
    CMyWnd::showEvent(event);
    FillDriveCombo();
}
