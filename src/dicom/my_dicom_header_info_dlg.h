#pragma once

// Qt
#include <QList>
#include <QPointer>
#include <QString>
// std
#include <memory>
// Local
#include "ui/my_flat_dialog.h"

class CMyDicomInfoListCtrl;
class CMyFlatColorButton;
class QLineEdit;

// The "DICOM Tag Information" dialog: every element of one DICOM file as rows of a tag list,
// with a filter box and a Close button. Modeless; it reads the file itself when it is set up
// (the viewer's copy of the image is not used), and deletes itself when closed.
//
// Typing in the filter box restarts timer 1100 (200 ms); then a worker thread filters the
// frozen rows, polling a cancel flag, and queues the rows it found, numbered by pass, to the
// user-interface thread, which shows only the rows of the latest pass. Control+A selects every
// row and Control+C copies the selected rows (also while the filter box has the focus); other
// Control keys keep their usual meaning. Closing stops and joins the worker and stores the
// size, column widths and sort state into the configuration's DICOM_INFO.
// User-interface thread only.
class CMyDicomHeaderInfoDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    using OwnerList = QList<QPointer<CMyDicomHeaderInfoDlg>>;
    static constexpr int kFilterTimerId = 1100;
    static constexpr int kFilterDelayMs = 200;
    static constexpr int kListId = 1000;
    static constexpr int kFilterBoxId = 1114;

    explicit CMyDicomHeaderInfoDlg(const QString &filePath, QWidget *parent = nullptr);
    ~CMyDicomHeaderInfoDlg() override;

    // The opener's hook: the open dialog whose file is filePath (compared ignoring case) gets
    // the focus; otherwise a new dialog for it is made, sized from DialogWidth x DialogHeight,
    // centred over `centreOn` (null: the parent's window; neither: where the system puts it),
    // moved down and right by `offset` caption heights, added to owners (may be null) and
    // shown. Returns the dialog shown.
    static CMyDicomHeaderInfoDlg *Open(const QString &filePath, QWidget *parent, OwnerList *owners, int offset = 0,
                                       QWidget *centreOn = nullptr);

    // Closes every dialog of the list at once and empties it. The owner calls it before its list
    // goes: a dialog leaves the list when it is destroyed.
    static void CloseAll(OwnerList *owners);
    // Closes the dialogs of the list that show a file of that study; the others stay.
    static void CloseOfStudy(OwnerList *owners, const QString &studyInstanceUid);

    // The owner's list of open dialogs; this dialog leaves it when it goes.
    void SetOwnerList(OwnerList *owners) { m_owners = owners; }
    QString GetFilePath() const { return m_filePath; }
    // The file's first Study Instance UID; empty when none or not loaded.
    QString GetStudyInstanceUid() const { return m_studyInstanceUid; }
    CMyDicomInfoListCtrl *GetListCtrl() const { return m_list; }
    QLineEdit *GetFilterBox() const { return m_filterBox; }
    CMyFlatColorButton *GetCloseButton() const { return m_closeButton; }
    // "%d Widths x %d Heights x %d Bits" of the image, or empty.
    QString GetSizeText() const { return m_sizeText; }
    // Number of the filter pass whose rows are shown (0: the rows of the fill).
    int GetShownPass() const { return m_shownPass; }
    bool IsFilterRunning() const;

    // Loads the file into the list; false (empty list) when it does not load.
    bool FillFromFile();
    void SelectAllRows();
    // The selected rows' copy lines to the clipboard, then "Copy Complete"; nothing when no row
    // is selected.
    void CopySelectedRows();
    // Starts a filter pass for the filter box's text (what the timer does).
    void StartFilter();
    // Cancels the running pass and waits for its thread.
    void StopFilter();
    // Places the list, filter box and Close button in the client area.
    bool RepositionControls();

public slots:
    void accept() override;
    void reject() override;

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    void onFilterTextChange(const QString &text);
    void applyFilterResult(int pass, const std::vector<int> &rows);
    void applyTexts();
    void styleControls();
    // Widens the dialog, within the free area of its screen, so that the Value column shows its
    // longest text beside the others, and gives that column the room right of them.
    void fitToContent();
    // Stops the worker and stores the settings, once.
    void finish();

    std::unique_ptr<Private> d;
    OwnerList *m_owners = nullptr;
    QString m_filePath;
    QString m_studyInstanceUid;
    QString m_sizeText;
    CMyDicomInfoListCtrl *m_list = nullptr;
    QLineEdit *m_filterBox = nullptr;
    CMyFlatColorButton *m_closeButton = nullptr;
    int m_shownPass = 0;
    bool m_finished = false;
};
