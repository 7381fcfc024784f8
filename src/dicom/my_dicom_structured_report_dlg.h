#pragma once

// Qt
#include <QList>
#include <QPointer>
#include <QString>
// std
#include <functional>
#include <memory>
// Local
#include "ui/my_flat_dialog.h"

class CMyFlatColorButton;
class CWebBrowserInternetExplorerActiveX;
class StructuredReportConversion;

// The structured-report viewer: a report converted to a web page (StructuredReportConversion)
// shown in the toolkit's HTML view, with a Close button. Modeless and resizable; the page
// follows no link and shows no context menu. The caption is "DICOM SR", followed by the
// patient name, ID, age and study date in parentheses when the report has any of them.
//
// The private folder with the report's copy and the page goes with the dialog (or with a
// failed conversion). The conversion blocks the calling thread, at most its time limit.
// User-interface thread only.
class CMyDicomStructuredReportDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    using OwnerList = QList<QPointer<CMyDicomStructuredReportDlg>>;
    static constexpr int kBrowserId = 1207;

    // workFolder: where the private folder is made (the viewer manager's work folder).
    CMyDicomStructuredReportDlg(const QString &sourcePath, const QString &workFolder, QWidget *parent = nullptr);
    ~CMyDicomStructuredReportDlg() override;

    // The opener's hook. An open viewer of the same file (compared ignoring case) gets the
    // focus. Otherwise a new one converts the report under a wait cursor; when no page comes
    // out it shows "Failed to analyze DICOM Structured Report." and is gone (null returned);
    // else it joins owners (may be null), is centred over `centreOn` (may be null) and shown.
    // `prepare` (may be empty) sees the new dialog before it converts.
    static CMyDicomStructuredReportDlg *Open(const QString &sourcePath, const QString &workFolder, QWidget *parent,
                                             OwnerList *owners, QWidget *centreOn = nullptr,
                                             const std::function<void(CMyDicomStructuredReportDlg *)> &prepare = {});
    // Closes the viewers of one study (by Study Instance UID), or all of them. A viewer leaves the
    // list when it is destroyed, so the owner closes them all before its list goes.
    static void CloseStructuredReportsOfStudy(OwnerList *owners, const QString &studyInstanceUid);
    static void CloseAllStructuredReports(OwnerList *owners);

    // Start-up's check of the converter: when there is none, warns "No DICOM utility is
    // available." and "Not possible to run certain features." and answers false.
    static bool CheckDicomUtilities(QWidget *parent = nullptr);

    // Before the conversion: the converter program and its time limit.
    void SetConverterPath(const QString &path);
    void SetTimeLimit(int milliseconds);
    // Converts, patches and loads the page and sets the caption; runs once (later calls give the
    // first answer). OnInitDialog calls it when the opener has not.
    bool Initialize();
    bool HasHtmlFile() const;

    void SetOwnerList(OwnerList *owners) { m_owners = owners; }
    QString GetSourcePath() const;
    QString GetStudyInstanceUid() const;
    QString GetTitleSuffix() const;
    QString GetHtmlPath() const;
    QString GetPrivateFolder() const;
    CWebBrowserInternetExplorerActiveX *GetBrowser() const { return m_browser; }
    CMyFlatColorButton *GetCloseButton() const { return m_closeButton; }
    // The Close button in the bottom right corner, the page above it.
    void RecalcLayout();

public slots:
    void accept() override;
    void reject() override;

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void applyColors();

    std::unique_ptr<StructuredReportConversion> m_conversion;
    OwnerList *m_owners = nullptr;
    CWebBrowserInternetExplorerActiveX *m_browser = nullptr;
    CMyFlatColorButton *m_closeButton = nullptr;
    int m_initialized = -1; // -1 not yet, else the answer
};
