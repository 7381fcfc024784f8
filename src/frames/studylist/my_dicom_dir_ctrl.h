#pragma once

// Qt
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
// std
#include <functional>
#include <memory>
#include <vector>
// Local
#include "frames/studylist/dicom_dir_reader.h"
#include "platform/command_target.h"
#include "ui/my_wnd.h"

class CMyDcmDirListCtrl;
class CMyToolBar;
class CMyToolBarComboBoxButton;

// The DICOMDIR browser: the child window that fills the study-list view. It holds the record
// list (CMyDcmDirListCtrl, id 19436), the drive choice with the folders the user added, and
// the DICOMDIR reader, whose operations it forwards. A choice of a drive or folder becomes the
// location the next read looks in.
//
// The drive choice is kept here as items and locations: the drives the drive list gives, the
// item "Browse For Location..." (location " "), then " * <folder>" for every folder the user
// added. The toolbar across the top shows it in its combo (id 19437, "Drive List") beside
// "Refresh Drive List" (19439); it is made with the control, small or large by the
// UseLargeToolbar setting, and made again by CreateToolBar when the frame switches sizes.
// User-interface thread only.
class CMyDicomDirCtrl : public CMyWnd, public platform::CommandTarget {
    Q_OBJECT
public:
    static constexpr int kControlId = 19435;
    static constexpr int kListId = 19436;
    static constexpr int kDriveComboId = 19437;
    static constexpr int kRefreshDriveListId = 19439;
    static constexpr int kMaxDrives = 24;

    // A drive of the drive list: its root folder and volume label.
    struct DriveRecord {
        QString root;
        QString label;
    };

    explicit CMyDicomDirCtrl(QWidget *parent = nullptr);
    ~CMyDicomDirCtrl() override;

    // Makes the control a visible child of parent and creates its record list and toolbar;
    // false when the window or the list fails.
    bool Create(QWidget *parent, int id = kControlId) override;
    CMyDcmDirListCtrl *GetListCtrl() const { return m_list; }
    // Builds the toolbar anew, with large (32-pixel) or small (16-pixel) images; 0 before the
    // control is created, else 1.
    int CreateToolBar(bool largeImages);
    CMyToolBar *GetToolBar() const;
    CMyToolBarComboBoxButton *GetDriveCombo() const;
    DicomDirReader &GetReader() { return m_reader; }

    // The reader's operations.
    void SetResultList(DicomItemList *list) { m_reader.SetResultList(list); }
    QString GetMediaRoot() const { return m_reader.GetMediaRoot(); }
    int LoadDicomDir(const CMyDicomItemEx *search) { return m_reader.LoadDicomDir(search); }
    static bool MatchPattern(const QString &pattern, const QString &value)
    {
        return DicomDirReader::MatchPattern(pattern, value);
    }
    static bool IsInDateRange(const QDateTime &date, const QDateTime &start, const QDateTime &end)
    {
        return DicomDirReader::IsInDateRange(date, start, end);
    }
    // Where the next read looks; the drive list shows its item (none when it lists no such
    // place).
    void SetLocation(const QString &location);
    QString GetLocation() const { return m_reader.GetLocation(); }

    // The drives the combo lists (at most 24, those with a root); none until the drive list
    // gives them.
    void SetDrives(const std::vector<DriveRecord> &drives);
    // What "Refresh Drive List" (command 19439) surveys: the drive list's records. Without a
    // survey the command leaves the drives as they are.
    void SetDriveSurvey(std::function<std::vector<DriveRecord>()> survey) { m_driveSurvey = std::move(survey); }
    // Rebuilds the combo's items and locations; the item of the location the reader looks in
    // stays chosen (none when no item names it).
    void FillDriveCombo();
    QStringList GetDriveComboItems() const { return m_items; }
    QStringList GetLocations() const { return m_locations; }
    QStringList GetUserFolders() const { return m_userFolders; }
    int GetSelectedLocation() const { return m_selectedLocation; }
    int GetPreviousLocation() const { return m_previousLocation; }
    // The combo's item chosen: it becomes the selected location (the previous one kept); the
    // "Browse For Location..." item asks for a folder; any other sets the reader's location.
    // A location set either way is reported to the handler (the frame searches it).
    void OnDriveComboChoice(int index);
    void SetLocationChosenHandler(std::function<void()> handler) { m_locationChosen = std::move(handler); }
    // Asks for a folder; a folder chosen is added to the user folders, becomes the selected
    // item and the reader's location (true). Cancelled: the choice goes back to the previous
    // item (false).
    bool BrowseForLocation();
    // The folder joins the user folders and becomes the selected item and the location.
    void AddUserFolder(const QString &folder);
    // The toolbar (when there is one) across the top, the list below it.
    void RecalcLayout();

    // Command 19439, "Refresh Drive List".
    bool onCommand(int id) override;
    // The combo shows the chosen location.
    bool updateCommand(int id, platform::CommandState &state) override;
    // A pick in the combo (WM_COMMAND with 19437 and CBN_SELENDOK).
    qintptr onMessage(const platform::Message &message) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The combo item whose location is this one (-1: none; the blank of "Browse For
    // Location..." is never a location).
    int indexOfLocation(const QString &location) const;

    DicomDirReader m_reader;
    CMyDcmDirListCtrl *m_list = nullptr;
    QPointer<CMyToolBar> m_toolBar;
    bool m_created = false;
    std::vector<DriveRecord> m_drives;
    std::function<std::vector<DriveRecord>()> m_driveSurvey;
    std::function<void()> m_locationChosen;
    QStringList m_userFolders;
    QStringList m_items;
    QStringList m_locations;
    int m_selectedLocation = 0;
    int m_previousLocation = 0;
};
