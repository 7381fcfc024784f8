/*
 * Loads a structured report, saves a copy in a temporary folder, has an external program turn that
 * copy into HTML and rewrites the HTML for the viewer. Run drives the steps in order, and they
 * share the Private state: htmlPath is set only after the converter succeeds, so an empty one
 * tells the later steps that there is no page. The QTemporaryDir in that state owns the files on
 * disk, and dropping it deletes them. Failures come back as false; the reason goes at most to the
 * debug log or, for a report that does not load, to loadFailure.
 */
#include "dicom/structured_report_conversion.h"

// Qt
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

// System
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// Local
#include "app/atomic_file.h"
#include "app/date_time_format.h"
#include "app/path_utils.h"
#include "app/process_objects.h"
#include "model/my_dicom_ds.h"

using platform::dicom::Element;

namespace {

Q_LOGGING_CATEGORY(lcReport, "zavrix.dicom")

constexpr platform::dicom::Tag kSpecificCharacterSet = 0x00080005;
constexpr platform::dicom::Tag kStudyDate = 0x00080020;
constexpr platform::dicom::Tag kStudyTime = 0x00080030;
constexpr platform::dicom::Tag kPatientName = 0x00100010;
constexpr platform::dicom::Tag kPatientId = 0x00100020;
constexpr platform::dicom::Tag kPatientAge = 0x00101010;
constexpr platform::dicom::Tag kStudyInstanceUid = 0x0020000D;

// Runs the converter in a process group of its own, so that a converter that outlives the
// limit goes together with anything it started.
bool runConverter(const QString &converter, const QStringList &arguments, int limitMs)
{
    QProcess process;
    process.setProgram(converter);
    process.setArguments(arguments);
    // Nobody reads the converter's talk; a pipe left unread could stall it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec, where only async-signal-safe calls such as setpgid
    // are allowed. The group's ID becomes the child's own process ID, and programs it starts
    // inherit the group.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted()) {
        qCDebug(lcReport) << "converter did not start:" << converter << process.errorString();
        return false;
    }
    // Read while the child runs, as processId() gives 0 once it has ended. The negative number
    // passed to kill below addresses the whole group; 0 there would signal the viewer's own group,
    // hence the check.
    const qint64 pid = process.processId();
    if (!process.waitForFinished(limitMs)) {
        qCDebug(lcReport) << "converter still running after" << limitMs << "ms; killed";
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.kill();
        // Waits without a limit for the killed child to be collected, so that QProcess is not
        // destroyed with a running process.
        process.waitForFinished(-1);
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCDebug(lcReport) << "converter failed with exit code" << process.exitCode();
        return false;
    }
    return true;
}

// Gives an empty text when the date is missing, unreadable or not in the calendar (30 February),
// and the caller then drops it from the title. A missing or invalid time does not lose the date:
// it counts as 00:00.
QString studyDateTimeText(CMyDicomDS &ds)
{
    const Element *dateElement = ds.findFirst(nullptr, kStudyDate, true);
    std::optional<std::vector<platform::dicom::DateValue>> dates;
    if (dateElement)
        dates = ds.dateValues(dateElement, 0, 1);
    if (!dates)
        return {};
    const QDate date(dates->front().year, dates->front().month, dates->front().day);
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    if (const Element *timeElement = ds.findFirst(nullptr, kStudyTime, true)) {
        if (const auto times = ds.timeValues(timeElement, 0, 1))
            time = QTime(times->front().hours, times->front().minutes, times->front().seconds);
    }
    return FormatDateTime(QDateTime(date, time.isValid() ? time : QTime(0, 0)));
}

} // namespace

QString FindStructuredReportConverter(const QString &programFolder)
{
    const QString folder = programFolder.isEmpty() ? GetModuleFolder() : programFolder;
    const QFileInfo beside(
        QDir(folder).filePath(fixed_text::ToolFolderName.toString() + u'/' + fixed_text::ConverterProgram.toString()));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(fixed_text::ConverterProgram.toString());
}

QString StructuredReportStyleSheetPath()
{
    // The parts are joined without adding a separator after the module folder, so GetModuleFolder
    // has to end with '/'.
    return GetModuleFolder() + fixed_text::ToolFolderName.toString() + u'/' + fixed_text::StyleFolderName.toString()
        + u'/' + fixed_text::StyleSheet.toString();
}

QByteArray PatchHtmlFile(const QByteArray &page, const QString &styleSheetPath)
{
    // The URL encoding keeps the attribute whole: a blank in the path becomes %20 and a double
    // quote %22, which would otherwise end the href early.
    const QByteArray link = "<link rel=\"stylesheet\" href=\"" + QUrl::fromLocalFile(styleSheetPath).toEncoded()
        + "\" type=\"text/css\">";
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped to leave two lines. An
    // empty page splits into one empty piece and ends up with none.
    QList<QByteArray> lines = page.split('\n');
    // A line feed ends the line before it; it does not start another.
    if (page.isEmpty() || page.endsWith('\n'))
        lines.removeLast();
    if (lines.isEmpty())
        return {};
    QByteArray text;
    text.reserve(page.size() + link.size() + 16);
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The whole line gives way to the link, along with anything else on it; two such lines
        // give two links.
        text += line.contains("<meta name=") ? link : line;
        text += '\n';
    }
    // The search for "</body>" comes after the insertion, so its position already counts the four
    // added characters. Closing the comment before that tag keeps the end of the page outside it.
    if (const qsizetype footnote = text.indexOf("<div class=\"footnote\""); footnote >= 0) {
        text.insert(footnote, "<!--");
        const qsizetype body = text.indexOf("</body>", footnote);
        if (body >= 0)
            text.insert(body, "-->");
        else
            text += "-->";
    }
    // An anchor without href is not a link, yet its text stays visible. The stylesheet's link
    // element keeps its href, as the pattern starts with "<a ".
    text.replace("<a href=", "<a data-href=");
    // Added last, so the mark is not part of the text searched above. It also makes each result
    // but the one for a page without lines non-empty, which PatchHtmlPage relies on.
    return QByteArray("\xEF\xBB\xBF") + text;
}

// tempDicomPath and htmlPath point into folder, so they are cleared whenever folder is dropped.
struct StructuredReportConversion::Private {
    QString sourcePath;
    QString workFolder;
    QString converterPath;
    QString styleSheetPath;
    int timeLimitMs = DefaultTimeLimitMs;
    std::unique_ptr<QTemporaryDir> folder;
    QString tempDicomPath;
    QString htmlPath;
    QString studyInstanceUid;
    QString titleSuffix;
    platform::dicom::DicomDataSet::Failure loadFailure = platform::dicom::DicomDataSet::Failure::None;
};

StructuredReportConversion::StructuredReportConversion(const QString &sourcePath, const QString &workFolder)
    : d(std::make_unique<Private>())
{
    d->sourcePath = sourcePath;
    d->workFolder = workFolder;
    d->converterPath = FindStructuredReportConverter();
    d->styleSheetPath = StructuredReportStyleSheetPath();
}

StructuredReportConversion::~StructuredReportConversion()
{
    RemoveFiles();
}

void StructuredReportConversion::SetConverterPath(const QString &path)
{
    d->converterPath = path;
}

void StructuredReportConversion::SetStyleSheetPath(const QString &path)
{
    d->styleSheetPath = path;
}

// Handed unchanged to QProcess::waitForFinished, where -1 means no limit.
void StructuredReportConversion::SetTimeLimit(int milliseconds)
{
    d->timeLimitMs = milliseconds;
}

QString StructuredReportConversion::GetSourcePath() const
{
    return d->sourcePath;
}

QString StructuredReportConversion::GetStudyInstanceUid() const
{
    return d->studyInstanceUid;
}

QString StructuredReportConversion::GetTitleSuffix() const
{
    return d->titleSuffix;
}

QString StructuredReportConversion::GetHtmlPath() const
{
    return d->htmlPath;
}

platform::dicom::DicomDataSet::Failure StructuredReportConversion::GetLoadFailure() const
{
    return d->loadFailure;
}

QString StructuredReportConversion::GetTempDicomPath() const
{
    return d->tempDicomPath;
}

QString StructuredReportConversion::GetPrivateFolder() const
{
    return d->folder ? d->folder->path() : QString();
}

// Destroying the QTemporaryDir removes the folder with its content. The study UID and title suffix
// are kept; the next ConvertSrToHtml clears them. Calling it with no folder does nothing.
void StructuredReportConversion::RemoveFiles()
{
    d->folder.reset();
    d->tempDicomPath.clear();
    d->htmlPath.clear();
}

bool StructuredReportConversion::Run()
{
    // The && stops at the first step that fails, so an empty page from the converter is never
    // patched.
    if (ConvertSrToHtml() && HasHtmlFile() && PatchHtmlPage())
        return true;
    RemoveFiles();
    return false;
}

bool StructuredReportConversion::ConvertSrToHtml()
{
    // A repeated call starts afresh: the earlier folder, page and texts go first, so a failure
    // below cannot leave old results that look current.
    RemoveFiles();
    d->studyInstanceUid.clear();
    d->titleSuffix.clear();
    d->loadFailure = platform::dicom::DicomDataSet::Failure::None;
    if (d->sourcePath.isEmpty())
        return false;
    CMyDicomDS ds;
    if (ds.LoadFile(d->sourcePath) != 0) {
        d->loadFailure = ds.failure();
        return false;
    }
    // Added only to the data set in memory, and so to the copy saved below; the source file is not
    // written. With no term for the default set, the report stays without one.
    if (!ds.findFirst(nullptr, kSpecificCharacterSet, true)) {
        const QString term = QString::fromLatin1(CharacterSetValue(GetDefaultCharacterSet()));
        if (!term.isEmpty())
            ds.SetValueText(kSpecificCharacterSet, &term, 1, false);
    }

    d->folder = std::make_unique<QTemporaryDir>(QDir(d->workFolder).filePath(QStringLiteral("SR-XXXXXX")));
    if (!d->folder->isValid()) {
        qCDebug(lcReport) << "no private folder in" << d->workFolder << d->folder->errorString();
        d->folder.reset();
        return false;
    }
    d->tempDicomPath = d->folder->filePath(QStringLiteral("report.dcm"));
    if (ds.save(d->tempDicomPath) != 0)
        return false;
    if (d->converterPath.isEmpty())
        return false;
    const QString htmlPath = d->folder->filePath(QStringLiteral("report.html"));
    const QStringList arguments {d->tempDicomPath, htmlPath, QStringLiteral("--invalid-item-value"),
                                 QStringLiteral("+U8")};
    if (!runConverter(d->converterPath, arguments, d->timeLimitMs))
        return false;
    // Kept in a local until here, so that HasHtmlFile stays false after a failed or killed
    // converter, even if it wrote part of a page.
    d->htmlPath = htmlPath;

    if (const Element *uid = ds.findFirst(nullptr, kStudyInstanceUid, false)) {
        if (const auto values = ds.stringValues(uid, 0, 1))
            d->studyInstanceUid = QString::fromLatin1(values->front());
    }
    QStringList parts;
    parts << ds.GetValueText(kPatientName).replace(u'^', u' ') << ds.GetValueText(kPatientId)
          << ds.GetValueText(kPatientAge) << studyDateTimeText(ds);
    // A null QString equals an empty one, so this drops each missing part and no doubled separator
    // appears: "DOE^JOHN", no ID, "045Y" and no date give "DOE JOHN - 045Y".
    parts.removeAll(QString());
    d->titleSuffix = parts.join(QStringLiteral(" - "));
    return true;
}

bool StructuredReportConversion::HasHtmlFile() const
{
    return !d->htmlPath.isEmpty() && QFileInfo(d->htmlPath).size() > 0;
}

bool StructuredReportConversion::PatchHtmlPage()
{
    if (d->htmlPath.isEmpty())
        return false;
    QFile page(d->htmlPath);
    QByteArray patched;
    if (page.open(QIODevice::ReadOnly))
        patched = PatchHtmlFile(page.readAll(), d->styleSheetPath);
    page.close();
    QString error;
    // A page that could not be opened leaves patched empty, so it takes the same path as one
    // without lines or a failed write. Clearing htmlPath makes HasHtmlFile false, though the file
    // stays until RemoveFiles.
    if (patched.isEmpty() || !atomicfile::write(d->htmlPath, patched, &error)) {
        qCDebug(lcReport) << "page not patched:" << d->htmlPath << error;
        d->htmlPath.clear();
        return false;
    }
    return true;
}
