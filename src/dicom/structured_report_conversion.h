#pragma once

#include <QByteArray>
#include <QString>

#include "platform/dicom/dicom_data_set.h"

#include <memory>

// The structured-report converter (DCMTK's dsr2html): "DcmUtils/dsr2html" in programFolder
// (ending with '/'; empty: the program's own folder) when it is an executable file, else
// dsr2html on PATH. Empty when there is neither.
QString FindStructuredReportConverter(const QString &programFolder = QString());

// "DcmUtils/css/style.css" in the program's folder: the page's stylesheet.
QString StructuredReportStyleSheetPath();

// The converter's page made ready to show. Each line holding "<meta name=" is replaced by a
// link to the stylesheet (as a file URL, so any path works); the converter's footnote, from
// "<div class=\"footnote\"" on, becomes a comment that closes before the "</body>" after it
// (at the end when there is none); "<a href=" becomes "<a data-href=", so no link leads away;
// lines end with a line feed; the UTF-8 byte-order mark comes first, matching the converter's
// UTF-8 output. Empty when the page has no line.
QByteArray PatchHtmlFile(const QByteArray &page, const QString &styleSheetPath);

// Turns one structured-report file into a page to show: a copy of the report goes into a
// private folder (mode 0700) made in the work folder, the converter writes the page there
// ("in out --invalid-item-value +U8", started without a shell) and the page is patched.
// The report's (0008,0005) stays; a report without one gets the configured default's.
//
// Runs on the calling thread and blocks it while the converter runs, at most the time limit;
// a converter still running then is killed with everything it started. The private folder
// and its files go with the object or with a failed Run().
class StructuredReportConversion {
public:
    static constexpr int DefaultTimeLimitMs = 30000;

    StructuredReportConversion(const QString &sourcePath, const QString &workFolder);
    ~StructuredReportConversion();
    StructuredReportConversion(const StructuredReportConversion &) = delete;
    StructuredReportConversion &operator=(const StructuredReportConversion &) = delete;

    // Defaults: FindStructuredReportConverter(), StructuredReportStyleSheetPath(), 30 s.
    void SetConverterPath(const QString &path);
    void SetStyleSheetPath(const QString &path);
    void SetTimeLimit(int milliseconds);

    // ConvertSrToHtml, HasHtmlFile and PatchHtmlPage. False: no page, nothing left on disk.
    bool Run();

    // The steps. ConvertSrToHtml is false when the report does not load, the private folder
    // or the copy cannot be written, there is no converter, or the converter cannot start,
    // fails, crashes or outlives the time limit; it reads the Study Instance UID and the
    // title suffix after a success.
    bool ConvertSrToHtml();
    // A page exists and is not empty.
    bool HasHtmlFile() const;
    // Patches the page in place (written atomically); on failure the page path is cleared.
    bool PatchHtmlPage();
    // Deletes the private folder with the copy and the page.
    void RemoveFiles();

    // Why the report did not load in the last ConvertSrToHtml (None when it loaded or was not
    // reached).
    platform::dicom::DicomDataSet::Failure GetLoadFailure() const;
    QString GetSourcePath() const;
    QString GetStudyInstanceUid() const;
    // Patient name (carets as blanks), patient ID, patient's age and study date and time,
    // those present joined by " - "; the time only with a date.
    QString GetTitleSuffix() const;
    QString GetHtmlPath() const;
    QString GetTempDicomPath() const;
    // The private folder; empty while there is none.
    QString GetPrivateFolder() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
