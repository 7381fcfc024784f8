/*
 * Turns a load failure into translated text for the user. DicomReadFailureReason gives one
 * sentence for a failure code, and DicomFileFailureMessage puts it below a general line that names
 * the file.
 */
#include "dicom/dicom_read_failure.h"

// Local
#include "platform/dicom/sequence_nesting.h"
#include "ui/ui_text.h"

using Failure = platform::dicom::DicomDataSet::Failure;

QString DicomReadFailureReason(Failure failure)
{
    // There is no default case, so compilers can warn when a new failure has no text; the return
    // after the switch covers values outside the enumeration.
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Missing:
        return TranslateUiText(QStringLiteral("The file cannot be found."));
    case Failure::NotAFile:
        return TranslateUiText(QStringLiteral("The path does not name a file."));
    case Failure::Unreadable:
        return TranslateUiText(QStringLiteral("The file cannot be read."));
    case Failure::NotDicom:
        return TranslateUiText(QStringLiteral("The file holds no DICOM data."));
    case Failure::EndsEarly:
        return TranslateUiText(QStringLiteral("The file ends before its data does: it was cut short."));
    case Failure::Damaged:
        return TranslateUiText(QStringLiteral("The file's DICOM data is damaged."));
    case Failure::NestedTooDeep:
        // The limit is filled in after translation, so the text looked up is the one with %1 in
        // it.
        return TranslateUiText(
                   QStringLiteral("Its sequences nest more than %1 levels deep, deeper than any real file."))
            .arg(platform::dicom::kMaxSequenceDepth);
    case Failure::InflatesTooFar:
        // Shifting right by 20 turns bytes into units of 1,048,576, rounded down: 268435456 would
        // read as 256.
        return TranslateUiText(QStringLiteral("It holds more than the %1 MB the viewer opens of one file once inflated."))
            .arg(platform::dicom::kMaxInflatedBytes >> 20);
    case Failure::OutOfMemory:
        return TranslateUiText(QStringLiteral("There is not enough memory to read it."));
    }
    return {};
}

QString DicomFileFailureMessage(const QString &path, Failure failure)
{
    QString text = TranslateUiText(QStringLiteral("Failed to open DICOM file.\r\n[File : %s]"));
    // A translation has to keep the %s, or the path will not appear in the message.
    text.replace(QLatin1String("%s"), path);
    const QString reason = DicomReadFailureReason(failure);
    // Failure::None has no reason, so the message then ends with the file name line.
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    return text;
}
