/*
 * Fills the option records with their default values and finds annotation templates by command id.
 * The constructors of the records reset here call the same Reset, so a new record and a reset one
 * compare equal. Several choices are stored as an index into a text list that the same Reset
 * fills, so a list and its index belong together. The template functions search a plain vector
 * from the front, and adding or setting keeps an id from being entered twice.
 */
#include "app/option_records.h"

#include <algorithm>

const QStringList &CompressionNameList()
{
    // Built at the first call, also when several threads make that call at once; later calls
    // return a reference to the same list.
    static const QStringList names = {
        QStringLiteral("Keep Transfer Syntax"),
        QStringLiteral("Uncompress"),
        QStringLiteral("DICOM JPEG 2000 Lossless"),
        QStringLiteral("DICOM JPEG 2000 Lossy (Maximum)"),
        QStringLiteral("DICOM JPEG 2000 Lossy (High)"),
        QStringLiteral("DICOM JPEG 2000 Lossy (Medium)"),
        QStringLiteral("DICOM JPEG Lossless"),
        QStringLiteral("DICOM JPEG Lossy (Maximum)"),
        QStringLiteral("DICOM JPEG Lossy (High)"),
        QStringLiteral("DICOM JPEG Lossy (Medium)"),
    };
    return names;
}

void _STUDY_LIST_OPTIONS_::Reset()
{
    PrintedColor = ReadStarColor = ReadColor = UnreadColor = VerifiedColor = 0xFFFFFFFF;
    UnverifiedColor = 0x4B1EDC;
    AutoRefresh = 0;
    RefreshInterval = 3;
    SearchPeriodIndex = 0;
    SearchPeriods = {QStringLiteral("All"), QStringLiteral("1 Year"), QStringLiteral("6 Months"),
                     QStringLiteral("3 Months")};
}

void _STITCH_OPTIONS_::Reset()
{
    Method = 0;
    MethodNames = {QStringLiteral("Keep Stitched Height"), QStringLiteral("Resize by Fixed Pixel"),
                   QStringLiteral("Resize by Percentage")};
    MinHeight = 512;
    MaxHeight = 65535;
    MinPercentage = 20;
    MaxPercentage = 90;
    // The limits must be assigned before this line, because the starting values are copied from
    // them: 512 for the height and 20 for the percentage.
    Height = MinHeight;
    Percentage = MinPercentage;
    UseMiniView = 1;
    ClearAfterStitching = 1;
    ConfirmIfImageExists = 0;
}

void _MISC_OPTIONS_::Reset()
{
    AutoClose = 0;
    Duration = 5;
    MinDuration = 1;
    MaxDuration = 15;
    Reserved = 0;
    ShowUserList = 0;
    SignOutIndex = 0;
    // Entry i here belongs to entry i of SignOutTexts: index 11 is 60 and "1 Hour". Insert or
    // remove in both lists at the same place, or the shown text and the minutes drift apart.
    SignOutMinutes = {0, 1, 2, 3, 5, 10, 15, 20, 25, 30, 45, 60, 120, 180, 240, 300};
    SignOutTexts = {QStringLiteral("Never"),      QStringLiteral("1 Minute"),   QStringLiteral("2 Minutes"),
                    QStringLiteral("3 Minutes"),  QStringLiteral("5 Minutes"),  QStringLiteral("10 Minutes"),
                    QStringLiteral("15 Minutes"), QStringLiteral("20 Minutes"), QStringLiteral("25 Minutes"),
                    QStringLiteral("30 Minutes"), QStringLiteral("45 Minutes"), QStringLiteral("1 Hour"),
                    QStringLiteral("2 Hours"),    QStringLiteral("3 Hours"),    QStringLiteral("4 Hours"),
                    QStringLiteral("5 Hours")};
}

int _MISC_OPTIONS_::ClampedSignOutIndex() const
{
    // The shorter list sets the limit, so an accepted index is valid in both. With 16 entries
    // each, 15 stays 15, while 16 and -1 become 0.
    const int count = static_cast<int>(std::min<std::size_t>(SignOutMinutes.size(), SignOutTexts.size()));
    return SignOutIndex >= 0 && SignOutIndex < count ? SignOutIndex : 0;
}

void _EMAIL_CONFIG_::Reset()
{
    ExportFormats = {QStringLiteral("DICOM File (*.dcm)"), QStringLiteral("Windows Bitmap (*.bmp)"),
                     QStringLiteral("JPEG (*.jpg)"), QStringLiteral("TIFF (*.tif)"), QStringLiteral("Raw (*.raw)")};
    Compressions = CompressionNameList();
    SelectedServer = 0;
    Servers.clear();
    // The defaulted comparison includes this array, so values left in it would make a reset record
    // differ from a new one.
    for (int &word : Reserved)
        word = 0;
}

void AddAnnotationTemplate(std::vector<_ANNOTATION_TEMPLATE_DATA_> &templates, int commandId, const QString &text)
{
    if (text.isEmpty())
        return;
    // The first template of a command stays: adding another text for the same id changes nothing.
    for (const _ANNOTATION_TEMPLATE_DATA_ &existing : templates)
        if (existing.CommandId == commandId)
            return;
    templates.push_back({commandId, text});
}

void SetAnnotationTemplate(std::vector<_ANNOTATION_TEMPLATE_DATA_> &templates, int commandId, const QString &text)
{
    for (_ANNOTATION_TEMPLATE_DATA_ &existing : templates) {
        if (existing.CommandId == commandId) {
            existing.Template = text;
            return;
        }
    }
    // Reached only for a command without a template. An empty text is dropped there, so it can
    // blank a known command but never creates an entry.
    AddAnnotationTemplate(templates, commandId, text);
}

QString GetAnnotationTemplateText(const std::vector<_ANNOTATION_TEMPLATE_DATA_> &templates, int commandId)
{
    for (const _ANNOTATION_TEMPLATE_DATA_ &existing : templates)
        if (existing.CommandId == commandId)
            return existing.Template;
    // A caller cannot tell this result from a stored template whose text is empty.
    return QString();
}
