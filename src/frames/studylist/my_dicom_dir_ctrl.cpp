/*
 * Keeps three things in step: the combo's item texts, the location behind each item, and the
 * location the reader uses. A pick in the combo arrives as a WM_COMMAND message, is looked up by
 * index, sets the reader's location directly or through the folder chooser, and then calls the
 * chosen-location handler. FillDriveCombo rebuilds both lists from the drives and user folders,
 * and finds the selection again from the reader's location, so that location must be set before a
 * refill. Create makes the list first, then the toolbar, the combo items and the layout.
 */
#include "frames/studylist/my_dicom_dir_ctrl.h"

// Qt
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QShowEvent>
// Local
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "frames/studylist/my_dcm_dir_list_ctrl.h"
#include "platform/folder_chooser.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/toolbar_codes.h"
#include "ui/ui_text.h"

namespace {

QString browseItemText()
{
    return TranslateUiText(QStringLiteral("Browse For Location..."));
}

// The toolbar's one image, "Refresh Drive List": a circular arrow in light grey, drawn at the
// size the toolbar asks for.
QImage refreshImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates are laid out on a 16 by 16 grid, so a 32-pixel image has a unit of 2 and the
    // same shape.
    const qreal unit = size / 16.0;
    const QColor colour(220, 220, 220);
    p.setPen(QPen(colour, 1.6 * unit, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring(3 * unit, 3 * unit, 10 * unit, 10 * unit);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: the arc
    // runs from 100 to 380 degrees, leaving a gap from 20 to 100 for the arrowhead.
    p.drawArc(ring, 100 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(7.5 * unit, 0.8 * unit);
    head.lineTo(11.2 * unit, 3.0 * unit);
    head.lineTo(7.5 * unit, 5.4 * unit);
    head.closeSubpath();
    p.fillPath(head, colour);
    return image;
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
    // CreateToolBar returns 0 until this is set, so it has to come before the call below.
    m_created = true;
    // Without the process objects the configuration is not read and the toolbar is small.
    const bool large = ProcessObjectsExist() && theConfigManager().GetUserParam()->Config.UseLargeToolbar != 0;
    CreateToolBar(large);
    FillDriveCombo();
    RecalcLayout();
    return true;
}

int CMyDicomDirCtrl::CreateToolBar(bool largeImages)
{
    if (!m_created)
        return 0;
    // The QPointer turns null with the delete, and a first call merely deletes null. The new bar
    // starts with an empty combo and no geometry; Create follows up with FillDriveCombo and
    // RecalcLayout.
    delete m_toolBar.data();
    auto *bar = new CMyToolBar(this);
    m_toolBar = bar;
    const int size = largeImages ? 32 : 16;
    bar->LoadImageStrip(refreshImage(size), QSize(size, size));
    bar->SetOwner(this);
    bar->EnableCustomizeButton(true, 0, QString());
    bar->InsertButton(std::make_unique<CMyToolBarComboBoxButton>(kDriveComboId, -1,
                                                                 TranslateUiText(QStringLiteral("Drive List")),
                                                                 CMyToolBarComboBoxButton::CBS_DROPDOWNLIST, 220));
    bar->InsertSeparator();
    bar->InsertButton(std::make_unique<CMyToolBarButton>(kRefreshDriveListId, 0,
                                                         TranslateUiText(QStringLiteral("Refresh Drive List"))));
    bar->show();
    return 1;
}

CMyToolBar *CMyDicomDirCtrl::GetToolBar() const
{
    return m_toolBar;
}

CMyToolBarComboBoxButton *CMyDicomDirCtrl::GetDriveCombo() const
{
    return m_toolBar ? dynamic_cast<CMyToolBarComboBoxButton *>(m_toolBar->FindButtonById(kDriveComboId)) : nullptr;
}

void CMyDicomDirCtrl::SetDrives(const std::vector<DriveRecord> &drives)
{
    m_drives = drives;
}

void CMyDicomDirCtrl::FillDriveCombo()
{
    // Both lists are appended to in pairs, because an index in the combo must mean the same entry
    // in each.
    m_items.clear();
    m_locations.clear();
    int listed = 0;
    for (const DriveRecord &drive : m_drives) {
        if (listed == kMaxDrives)
            break;
        if (drive.root.isEmpty())
            continue;
        // Counts only drives that have a root, so skipped records don't use up the kMaxDrives
        // limit.
        ++listed;
        m_items.append(drive.label.isEmpty() ? QStringLiteral("(%1)").arg(drive.root)
                                             : QStringLiteral("%1 (%2)").arg(drive.label, drive.root));
        m_locations.append(drive.root);
    }
    m_items.append(browseItemText());
    // The single blank keeps the indexes aligned; indexOfLocation trims it away and never matches
    // it.
    m_locations.append(QStringLiteral(" "));
    for (const QString &folder : m_userFolders) {
        m_items.append(QStringLiteral(" * %1").arg(folder));
        m_locations.append(folder);
    }
    // The items may have moved (a drive came or went): the choice follows the location that
    // is read, so the box never shows one place while another is searched.
    m_selectedLocation = indexOfLocation(m_reader.GetLocation());
    m_previousLocation = m_selectedLocation;
    if (CMyToolBarComboBoxButton *combo = GetDriveCombo()) {
        combo->RemoveAllItems();
        for (const QString &item : std::as_const(m_items))
            combo->AddItem(item);
        combo->SelectItem(m_selectedLocation);
        m_toolBar->update();
    }
}

int CMyDicomDirCtrl::indexOfLocation(const QString &location) const
{
    if (location.trimmed().isEmpty())
        return -1;
    // Both sides are cleaned before comparing, so "/media/cd/" finds the item "/media/cd". The
    // first match wins when a folder is listed twice.
    const QString wanted = QDir::cleanPath(location);
    for (qsizetype i = 0; i < m_locations.size(); ++i)
        if (!m_locations[i].trimmed().isEmpty() && QDir::cleanPath(m_locations[i]) == wanted)
            return int(i);
    return -1;
}

void CMyDicomDirCtrl::SetLocation(const QString &location)
{
    m_reader.SetLocation(location);
    m_selectedLocation = indexOfLocation(location);
    if (CMyToolBarComboBoxButton *combo = GetDriveCombo())
        combo->SelectItem(m_selectedLocation);
}

void CMyDicomDirCtrl::OnDriveComboChoice(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Saved before the selection changes, since a cancelled folder choice returns to it.
    m_previousLocation = m_selectedLocation;
    m_selectedLocation = index;
    // The browse item is recognised by its translated text, the same text FillDriveCombo put in
    // the list.
    if (m_items[index].compare(browseItemText(), Qt::CaseInsensitive) == 0) {
        if (BrowseForLocation() && m_locationChosen)
            m_locationChosen();
        return;
    }
    m_reader.SetLocation(m_locations[index]);
    if (m_locationChosen)
        m_locationChosen();
}

bool CMyDicomDirCtrl::BrowseForLocation()
{
    const QString folder
        = platform::FolderChooser::instance()
              .choose(this, TranslateUiText(QStringLiteral("Choose the folder which DICOMDIR file exists.")), false);
    if (folder.isEmpty()) {
        // OnDriveComboChoice has already moved the selection to the browse item; the reader's
        // location was not touched, so only the selection needs undoing.
        m_selectedLocation = m_previousLocation;
        if (CMyToolBarComboBoxButton *combo = GetDriveCombo())
            combo->SelectItem(m_selectedLocation);
        if (m_toolBar)
            m_toolBar->UpdateButtons();
        return false;
    }
    AddUserFolder(folder);
    return true;
}

void CMyDicomDirCtrl::AddUserFolder(const QString &folder)
{
    m_userFolders.append(folder);
    m_reader.SetLocation(folder);
    FillDriveCombo();
    // The folder's own item, also when the same folder was added before.
    m_selectedLocation = int(m_items.size()) - 1;
    if (CMyToolBarComboBoxButton *combo = GetDriveCombo())
        combo->SelectItem(m_selectedLocation);
    if (m_toolBar)
        m_toolBar->UpdateButtons();
}

void CMyDicomDirCtrl::RecalcLayout()
{
    const QRect client = rect();
    if (client.isEmpty())
        return;
    int top = client.top();
    if (m_toolBar) {
        const int height = m_toolBar->sizeHint().height();
        // Only the place changes: the bar keeps its place in the stacking order and the focus.
        m_toolBar->setGeometry(client.left(), top, client.width(), height);
        top += height;
    }
    // QRect::bottom() is one less than top plus height, hence the + 1: a client 600 high with a
    // 30-pixel bar leaves 570. A bar taller than the client gives the list height 0.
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
    // Runs without a survey too, rebuilding the items from the drives already held.
    FillDriveCombo();
    return true;
}

bool CMyDicomDirCtrl::updateCommand(int id, platform::CommandState &)
{
    if (id != kDriveComboId)
        return false;
    if (CMyToolBarComboBoxButton *combo = GetDriveCombo())
        combo->SelectItem(m_selectedLocation);
    return true;
}

qintptr CMyDicomDirCtrl::onMessage(const platform::Message &message)
{
    // The low word of wParam carries the control id and the high word the notification; other
    // messages go to the base class.
    if (message.id == WM_COMMAND && LowWord(qint64(message.wParam)) == kDriveComboId
        && HighWord(qint64(message.wParam)) == CBN_SELENDOK) {
        if (CMyToolBarComboBoxButton *combo = GetDriveCombo())
            OnDriveComboChoice(combo->GetCurSel());
        return 1;
    }
    return CMyWnd::onMessage(message);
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
    // Refills on every show, which also resets the previous location to the current selection.
    FillDriveCombo();
}
