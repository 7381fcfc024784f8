/*
 * Fills one attribute record from a loaded data set: texts, dates, numbers, spacing and plane
 * geometry are looked up by tag, converted and stored in the record's fields. ReadFromDataSet
 * drives the work; the helpers above it turn missing or malformed values into empty results, zeros
 * or null dates instead of stopping the read. Two process-wide callbacks, held in atomics, supply
 * the date format and the image corner texts, so they have to be set before the reads that should
 * use them. The corner texts are built last, from a record that is otherwise complete.
 */
#include "model/instance_attribute_info.h"

// Qt
#include <QLocale>
#include <QStringList>

// Local
#include "model/my_dicom_ds.h"

#include <atomic>
#include <cmath>

using platform::dicom::Element;
using platform::dicom::Tag;

namespace {

std::atomic<_INSTANCE_ATTRIBUTE_INFO_::DateTimeFormatter> g_formatter{nullptr};
std::atomic<_INSTANCE_ATTRIBUTE_INFO_::ImageTextBuilder> g_textBuilder {nullptr};

QString formatDateTime(const QDateTime &dt)
{
    // Loaded once into a local, so the test and the call use the same pointer even if another
    // thread replaces the callback in between.
    if (const auto formatter = g_formatter.load())
        return formatter(dt);
    return QLocale::system().toString(dt, QLocale::ShortFormat);
}

// Leading numeric part of a text, read in the C locale as C's conversions do: "12.5\3"
// gives 12.5, "" and "abc" give 0.
double leadingDouble(const QString &text)
{
    // The number is cut out by hand because the Qt conversion rejects a text with anything after
    // the number.
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    while (i < t.size() && t[i].isDigit())
        ++i;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t[i].isDigit())
            ++i;
    }
    // An exponent counts only when at least one digit follows it: "2e3" gives 2000, while "2e" or
    // "2e+" stops before the letter and gives 2.
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < t.size() && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-')))
            ++j;
        if (j < t.size() && t[j].isDigit()) {
            while (j < t.size() && t[j].isDigit())
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t.left(i), &ok);
    // Overflow to infinity also ends as 0, so callers need to test for 0 only.
    return ok && std::isfinite(v) ? v : 0.0;
}

// Whole-number counterpart of leadingDouble: "12.9" gives 12 and "abc" gives 0. Values that fit 64
// but not 32 bits are clamped, so "3000000000" gives 2147483647; digits too many even for 64 bits
// fail the conversion and give 0.
int leadingInt(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    while (i < t.size() && t[i].isDigit())
        ++i;
    bool ok = false;
    const qlonglong v = t.left(i).toLongLong(&ok);
    if (!ok)
        return 0;
    return int(std::clamp<qlonglong>(v, INT32_MIN, INT32_MAX));
}

// The whole-tree element of a tag (first in file order).
Element *anywhere(CMyDicomDS *ds, Tag tag)
{
    return ds->findFirst(nullptr, tag, false);
}

// Numeric values of an attribute straight from the element at full precision: top level
// first, then the frame's functional groups (for enhanced multi-frame objects), then
// anywhere in the data set.
std::vector<double> numbers(CMyDicomDS *ds, Tag tag, int frameIndex = -1, Tag macroTag = 0)
{
    Element *e = ds->findFirst(nullptr, tag, true);
    // With the default macroTag of 0 the functional groups are skipped and frameIndex has no
    // effect.
    if (!e && macroTag)
        e = ds->findFunctionalGroupElement(frameIndex, macroTag, tag);
    if (!e)
        e = anywhere(ds, tag);
    if (!e)
        return {};
    return ds->doubleValues(e).value_or(std::vector<double>());
}

// Date (and time when there is one) of two top-level attributes; null when the date is absent
// or not a date.
QDateTime readDateTime(CMyDicomDS *ds, Tag dateTag, Tag timeTag)
{
    // Both tags are searched through the whole tree, so a date nested in a sequence is used when
    // it comes first.
    Element *dateElement = anywhere(ds, dateTag);
    const auto dates = ds->dateValues(dateElement, 0, 1);
    if (!dates)
        return {};
    const QDate date(dates->front().year, dates->front().month, dates->front().day);
    if (!date.isValid())
        return {};
    // Midnight stands in when the time is missing or not valid for QTime; a leap second such as
    // 23:59:60 therefore also ends as 00:00:00, with the date kept.
    QDateTime result(date, QTime(0, 0));
    if (const auto times = ds->timeValues(anywhere(ds, timeTag), 0, 1)) {
        const QTime time(times->front().hours, times->front().minutes, times->front().seconds);
        if (time.isValid())
            result.setTime(time);
    }
    return result;
}

// Multiple values are separated by a backslash, so "1.2\1.3" gives "1.2"; a text without one is
// returned whole.
QString firstValue(const QString &text)
{
    const qsizetype sep = text.indexOf(QLatin1Char('\\'));
    return sep < 0 ? text : text.left(sep);
}

// The first (0008,1155) under the first element of the first item of a sequence element.
QString referencedUidUnder(CMyDicomDS *ds, Element *sequence)
{
    if (!sequence || !CMyDicomDS::isSequence(sequence))
        return {};
    Element *item = ds->firstChild(sequence);
    Element *first = item ? ds->firstChild(item) : nullptr;
    if (!first)
        return {};
    return firstValue(ds->GetValueTextUnder(0x00081155, first));
}

} // namespace

void _INSTANCE_ATTRIBUTE_INFO_::SetDateTimeFormatter(DateTimeFormatter formatter)
{
    // Null brings back the system locale's short format. Date texts already stored in records are
    // not rewritten.
    g_formatter = formatter;
}

void _INSTANCE_ATTRIBUTE_INFO_::SetImageTextBuilder(ImageTextBuilder builder)
{
    // With null, ReadFromDataSet leaves the corner texts as they are.
    g_textBuilder = builder;
}

// Returns the record to its constructed state but keeps sourceKind, objectKind and originCode. The
// last two have to be saved first because the assignment overwrites the whole object.
void _INSTANCE_ATTRIBUTE_INFO_::Reset()
{
    const std::int32_t keptObjectKind = objectKind;
    const std::int32_t keptOriginCode = originCode;
    *this = _INSTANCE_ATTRIBUTE_INFO_(sourceKind);
    objectKind = keptObjectKind;
    originCode = keptOriginCode;
}

void _INSTANCE_ATTRIBUTE_INFO_::CopyFrom(const _INSTANCE_ATTRIBUTE_INFO_ &other)
{
    *this = other;
}

int _INSTANCE_ATTRIBUTE_INFO_::HasPixelSpacing() const
{
    // Zero means no spacing, and one usable value of the pair is not enough; a user calibration
    // counts on its own.
    return (pixelSpacing[0] != 0 && pixelSpacing[1] != 0) || userCalibration != 0 ? 1 : 0;
}

int _INSTANCE_ATTRIBUTE_INFO_::HasImagerPixelSpacing() const
{
    return imagerPixelSpacing[0] != 0 && imagerPixelSpacing[1] != 0 ? 1 : 0;
}

int _INSTANCE_ATTRIBUTE_INFO_::ReadFromDataSet(CMyDicomDS *ds)
{
    // Returns 0 with the record untouched when there is nothing to read.
    if (!ds || !ds->IsLoaded())
        return 0;
    auto text = [ds](Tag tag) { return ds->GetValueText(tag); };
    auto caretsToBlanks = [](QString s) { return s.replace(QLatin1Char('^'), QLatin1Char(' ')); };

    // The patient fields are filled only while empty, so values already in the record win over
    // those of the data set.
    if (patientName.isEmpty())
        patientName = caretsToBlanks(text(0x00100010));
    if (patientId.isEmpty())
        patientId = text(0x00100020);
    if (!patientBirthDateTime.isValid()) {
        patientBirthDateTime = readDateTime(ds, 0x00100030, 0x00100032);
        if (patientBirthDateTime.isValid())
            patientBirthDate = patientBirthDateTime.date().toString(QStringLiteral("yyyyMMdd"));
    }
    if (patientAge.isEmpty())
        patientAge = text(0x00101010);
    if (patientSex.isEmpty())
        patientSex = text(0x00100040);
    if (patientComments.isEmpty())
        patientComments = text(0x00104000);
    if (patientOrientation.isEmpty())
        patientOrientation = text(0x00200020);

    // From here on most fields are overwritten on every read, even with an empty text; those
    // guarded by a test keep their earlier value when the data set has none.
    studyId = text(0x00200010);
    studyInstanceUid = text(0x0020000D);
    // A data set without a study UID gets the alternate key, if the record has one.
    if (studyInstanceUid.isEmpty())
        studyInstanceUid = alternateStudyKey;
    if (studyDescription.isEmpty())
        studyDescription = text(0x00081030);
    studyDateTime = readDateTime(ds, 0x00080020, 0x00080030);
    if (studyDateTime.isValid())
        studyDateTimeText = formatDateTime(studyDateTime);
    accessionNumber = text(0x00080050);
    studyComments = text(0x00324000);
    referringPhysician = caretsToBlanks(text(0x00080090));
    studyStatusId = text(0x0032000A);
    modalitiesInStudy = text(0x00080061).replace(QLatin1Char('\\'), QLatin1Char(','));

    seriesDateTime = readDateTime(ds, 0x00080021, 0x00080031);
    if (seriesDateTime.isValid())
        seriesDateTimeText = formatDateTime(seriesDateTime);
    modality = text(0x00080060);
    if (const QString number = text(0x00200011); !number.isEmpty())
        seriesNumber = leadingInt(number);
    seriesInstanceUid = text(0x0020000E);
    bodyPartExamined = text(0x00180015);
    seriesDescription = text(0x0008103E);

    if (const QString number = text(0x00200013); !number.isEmpty())
        instanceNumber = leadingInt(number);
    sopInstanceUid = text(0x00080018);
    sopClassUid = text(0x00080016);
    transferSyntax = text(0x00041512);
    relatedStudies = text(0x00201200);
    relatedSeries = text(0x00201206);
    if (relatedSeries.isEmpty())
        relatedSeries = text(0x00201202);
    relatedInstances = text(0x00201208);
    if (relatedInstances.isEmpty())
        relatedInstances = text(0x00201204);
    manufacturer = text(0x00080070);

    contentDateTime = readDateTime(ds, 0x00080023, 0x00080033);
    acquisitionDateTime = readDateTime(ds, 0x00080022, 0x00080032);

    if (modality.compare(QLatin1String("SR"), Qt::CaseInsensitive) == 0) {
        referencedInstance = referencedUidUnder(ds, anywhere(ds, 0x00081110));
    } else if (modality.compare(QLatin1String("PR"), Qt::CaseInsensitive) == 0) {
        // Cleared first, so a reference from an earlier read does not survive when the path
        // series, item, first element, image sequence breaks off.
        referencedInstance.clear();
        if (Element *series = anywhere(ds, 0x00081115)) {
            Element *item = ds->firstChild(series);
            Element *first = item ? ds->firstChild(item) : nullptr;
            if (first)
                referencedInstance = referencedUidUnder(ds, ds->findFirst(first, 0x00081140, true));
        }
    } else if (modality.compare(QLatin1String("IO"), Qt::CaseInsensitive) == 0) {
        dentalPosition = ReadDentalPosition(ds);
    }

    numberOfFrames = ds->frameCount();

    const double frameTime = leadingDouble(text(0x00181063));
    // Frame time is in milliseconds. The 0.05 lifts rates just below a whole number before
    // truncation: 33.35 ms gives 29.985, then 30.035, so 30.
    if (frameTime != 0)
        framesPerSecond = int(1000.0 / frameTime + 0.05);
    // A recommended display rate, when not 0, replaces the rate derived from the frame time.
    if (const int recommended = leadingInt(text(0x00082144)); recommended != 0)
        framesPerSecond = recommended;

    // Spacing from the elements themselves: the display text carries six decimals only.
    const std::vector<double> spacing = numbers(ds, 0x00280030, frameIndex, 0x00289110);
    // Negative or missing values become 0, which HasPixelSpacing reads as absent; a single value
    // leaves the second at 0 and so counts as no spacing.
    pixelSpacing[0] = spacing.size() > 0 ? std::max(0.0, spacing[0]) : 0.0;
    pixelSpacing[1] = spacing.size() > 1 ? std::max(0.0, spacing[1]) : 0.0;
    const std::vector<double> imager = numbers(ds, 0x00181164);
    imagerPixelSpacing[0] = imager.size() > 0 ? std::max(0.0, imager[0]) : 0.0;
    imagerPixelSpacing[1] = imager.size() > 1 ? std::max(0.0, imager[1]) : 0.0;
    const std::vector<double> magnification = numbers(ds, 0x00181114);
    magnificationFactor = magnification.empty() ? 0.0 : magnification.front();
    const std::vector<double> distance = numbers(ds, 0x00181110);
    sourceToDetectorDistance = distance.empty() ? 0.0 : distance.front();
    if (Element *e = anywhere(ds, 0x00181137)) {
        if (const auto v = ds->doubleValues(e, 0, 1))
            value00181137 = v->front();
    }

    // This flag and the next are only raised here; a repeated read does not lower them.
    if (ds->overlayCount() != 0)
        hasOverlays = 1;
    if (anywhere(ds, 0x99997701))
        hasPrivateMarker = 1;

    if (Element *e = anywhere(ds, 0x00185101))
        viewPosition = ds->GetValueTextUnder(0, e);
    if (Element *e = anywhere(ds, 0x00540220)) {
        Element *item = ds->firstChild(e);
        Element *first = item ? ds->firstChild(item) : nullptr;
        if (first) {
            viewCode.codeValue = ds->GetValueTextUnder(0x00080100, first);
            viewCode.codingSchemeDesignator = ds->GetValueTextUnder(0x00080102, first);
            viewCode.codeMeaning = ds->GetValueTextUnder(0x00080104, first);
        }
    }
    if (Element *e = anywhere(ds, 0x00200062))
        imageLaterality = ds->GetValueTextUnder(0, e);

    // Geometry of the frame: the top-level attribute, else the frame's functional group
    // (per-frame, then shared), which is where enhanced objects keep it.
    auto geometry = [&](Tag tag, Tag macroTag) -> std::vector<double> {
        Element *e = nullptr;
        // The order depends on the frame: index 0 prefers the top-level attribute, while other
        // frames ask their functional group first and use the top level only as a fallback, so
        // that a shared value does not hide their own.
        if (frameIndex == 0)
            e = ds->findFirst(nullptr, tag, true);
        if (!e)
            e = ds->findFunctionalGroupElement(frameIndex, macroTag, tag);
        if (!e && frameIndex != 0)
            e = ds->findFirst(nullptr, tag, true);
        return e ? ds->doubleValues(e).value_or(std::vector<double>()) : std::vector<double>();
    };
    // A list of the wrong length is ignored and the record keeps the position it had; the
    // orientation below follows the same rule with six values.
    if (const std::vector<double> p = geometry(0x00200032, 0x00209113); p.size() == 3)
        std::copy(p.begin(), p.end(), imagePosition);
    if (const std::vector<double> o = geometry(0x00200037, 0x00209116); o.size() == 6)
        std::copy(o.begin(), o.end(), imageOrientation);
    const double *r = imageOrientation;
    const double *c = imageOrientation + 3;
    // Cross product of row and column direction: row (1,0,0) and column (0,1,0) give (0,0,1). It
    // uses the orientation now in the record, whether just read or kept.
    normal[0] = r[1] * c[2] - r[2] * c[1];
    normal[1] = r[2] * c[0] - r[0] * c[2];
    normal[2] = r[0] * c[1] - r[1] * c[0];

    readFlag = 1;
    // A record read again (the frames of a multi-frame object start as copies of the first
    // frame's) gets its texts anew, never a second copy of them.
    if (const auto builder = g_textBuilder.load()) {
        for (int corner = 0; corner < kCornerCount; ++corner)
            displayTexts(corner).clear();
        // Has to stay after all other fields are set, because the builder receives the record
        // itself.
        builder(ds, this);
    }
    return 1;
}

// Returns the code of the first table term found in the protocol name, then in the body part, or 0
// when neither holds one. "Ru Canine 2" is upper-cased, contains "RU CANINE" and gives 2.
int ReadDentalPosition(CMyDicomDS *ds)
{
    if (!ds)
        return 0;
    struct Term {
        const char *text;
        int code;
    };
    static const Term terms[] = {
        {"RU INCISOR", 1},  {"RU CANINE", 2},  {"RU PREMOLAR", 3},  {"RU MOLAR", 4},
        {"LU INCISOR", 5},  {"LU CANINE", 6},  {"LU PREMOLAR", 7},  {"LU MOLAR", 8},
        {"RL INCISOR", 9},  {"RL CANINE", 10}, {"RL PREMOLAR", 11}, {"RL MOLAR", 12},
        {"LL INCISOR", 13}, {"LL CANINE", 14}, {"LL PREMOLAR", 15}, {"LL MOLAR", 16},
        {"RU CAMERA", 100}, {"LU CAMERA", 101}, {"RL CAMERA", 102}, {"LL CAMERA", 103},
    };
    auto search = [](const QString &text, const char *molarTerm) {
        if (text.isEmpty())
            return 0;
        for (const Term &term : terms) {
            // Code 12 is matched by the caller's wording: the first search needs the plural "RL
            // MOLARS", the second takes "RL MOLAR".
            const char *wanted = term.code == 12 ? molarTerm : term.text;
            // Matching is case-sensitive, hence the upper-casing by the callers. The two-letter
            // prefix in each term keeps "RU MOLAR" from matching inside "RU PREMOLAR".
            if (text.contains(QLatin1String(wanted)))
                return term.code;
        }
        return 0;
    };
    int code = search(ds->GetValueText(0x00181030).toUpper(), "RL MOLARS");
    if (code == 0)
        code = search(ds->GetValueText(0x00180015).toUpper(), "RL MOLAR");
    return code;
}
