/*
 * Turns the display settings of a study or an image into one bar-separated text and back. Building
 * writes the fields in a fixed order, and parsing relies on that same order, so the two must
 * change together. Parsing splits the text, checks the field count, fills a copy of the record and
 * assigns the copy only once every number has been read. Colour table and filter list travel
 * through this as plain text and are decoded separately, on request, by a shared number-list
 * reader.
 */
#include "view_state_info.h"

// std
#include <array>
#include <cstring>

// Qt
#include <QLoggingCategory>

// Local
#include "app/record_fields.h"

Q_LOGGING_CATEGORY(lcViewState, "zavrix.model.viewstate")

namespace {

using recordfields::parseDouble;
using recordfields::parseInt;

// Any nonzero value is written as 1, so a flag holding 5 comes back as 1.
QString flagText(qint32 v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

QString byteText(quint8 v)
{
    return QString::number(v);
}

// "%f" as the texts have always been written: six decimals, C locale.
QString floatText(float v)
{
    return QString::asprintf("%f", double(v));
}

// Reads through an int so that 256 or -1 is refused instead of wrapping to 0 or 255. The target is
// untouched on failure.
bool parseByte(const QString &text, quint8 *value)
{
    int v = 0;
    if (!parseInt(text, &v) || v < 0 || v > 255)
        return false;
    *value = quint8(v);
    return true;
}

bool parseFloat(const QString &text, float *value)
{
    double v = 0;
    if (!parseDouble(text, &v))
        return false;
    *value = float(v);
    return true;
}

// The fields of a state text, or an empty list (logged) when their count is outside
// [minimum, maximum]. A last field without its closing "|" still counts.
QStringList stateFields(const QString &text, int minimum, int maximum, const char *what)
{
    // Both callers ask for at least one field, so an empty result can only mean that the text was
    // refused.
    const QStringList fields = recordfields::split(text, recordfields::kBar);
    if (fields.size() < minimum || fields.size() > maximum) {
        qCWarning(lcViewState) << "ignoring" << what << "state with" << fields.size()
                               << "fields:" << text;
        return {};
    }
    return fields;
}

// The field number counts from 1, like the numbers beside the members in the header.
void logBadNumber(const char *what, int field, const QString &text)
{
    qCWarning(lcViewState) << "ignoring" << what << "state whose field" << field
                           << "is not a number:" << text;
}

} // namespace

// The inherited part is reset as well: StudyKey returns to -1, and Text and StateText become
// empty.
void KSTUDYSTATEInfoEx::Reset()
{
    *this = KSTUDYSTATEInfoEx();
}

void KSTUDYSTATEInfoEx::BuildStateString()
{
    StateText = recordfields::join({byteText(LayoutStatus1), byteText(LayoutStatus2), byteText(ViewMode),
                                    flagText(DisplayFlag1), QString::number(DisplayValue),
                                    flagText(CollectorFlag), byteText(DisplayStatus),
                                    QString::number(LayoutValue)},
                                   recordfields::kBar);
}

bool KSTUDYSTATEInfoEx::ParseStateString()
{
    if (StateText.isEmpty())
        return true;
    const QStringList fields = stateFields(StateText, 1, kFieldCount, "study");
    if (fields.isEmpty())
        return false;
    // The tables below point into this copy, so a bad field halfway through leaves the record
    // itself unchanged.
    KSTUDYSTATEInfoEx next = *this;
    // Two parallel tables, indexed by field position: each position has a target in exactly one of
    // them. A new field needs an entry in both and a larger kFieldCount, which also bounds the
    // loop. The text "2|3|10|" sets LayoutStatus1 to 2, LayoutStatus2 to 3 and ViewMode to 10, and
    // leaves the other five alone.
    quint8 *bytes[] = {&next.LayoutStatus1, &next.LayoutStatus2, &next.ViewMode, nullptr,
                       nullptr, nullptr, &next.DisplayStatus, nullptr};
    qint32 *ints[] = {nullptr, nullptr, nullptr, &next.DisplayFlag1,
                      &next.DisplayValue, &next.CollectorFlag, nullptr, &next.LayoutValue};
    for (int i = 0; i < fields.size(); ++i) {
        const bool ok = bytes[i] ? parseByte(fields[i], bytes[i]) : parseInt(fields[i], ints[i]);
        if (!ok) {
            logBadNumber("study", i + 1, StateText);
            return false;
        }
    }
    *this = next;
    return true;
}

void KIMAGESTATEInfoEx::Reset()
{
    // Assigns this record's part only: a derived record keeps its own members.
    *this = KIMAGESTATEInfoEx();
}

void KIMAGESTATEInfoEx::BuildStateString()
{
    // Scale is narrowed to float and written with six decimals, so 1.23456789 is stored as
    // 1.234568. kNoMagnification is a whole number that a float holds exactly, so it survives the
    // round trip and still compares equal.
    ImageState = recordfields::join(
        {QString::number(WindowLow), QString::number(WindowHigh), byteText(Orientation),
         flagText(Invert), floatText(float(Scale)), QString::number(OffsetX), QString::number(OffsetY),
         QString::number(SpecifiedHeight), flagText(Calibrated), floatText(Magnification), ColorTable,
         QString::number(Reserved), FilterList, floatText(UserCalibration)},
        recordfields::kBar);
}

bool KIMAGESTATEInfoEx::ParseStateString()
{
    if (ImageState.isEmpty())
        return true;
    const QStringList f = stateFields(ImageState, 5, kFieldCount, "image");
    if (f.isEmpty())
        return false;
    const int n = int(f.size());
    KIMAGESTATEInfoEx next = *this;
    int bad = 0;
    // Keeps the first failing field only. Fields count from 1, so 0 can stand for no failure.
    auto check = [&bad](bool ok, int field) {
        if (!ok && !bad)
            bad = field;
    };
    check(parseInt(f[0], &next.WindowLow), 1);
    check(parseInt(f[1], &next.WindowHigh), 2);
    check(parseByte(f[2], &next.Orientation), 3);
    check(parseInt(f[3], &next.Invert), 4);
    check(parseDouble(f[4], &next.Scale), 5);
    if (n >= 6) {
        check(parseInt(f[5], &next.OffsetX), 6);
        // A new horizontal offset must not be paired with an old vertical one: a text ending in
        // "|12|" as its sixth field gives the offset 12, 0.
        next.OffsetY = 0;
        if (n >= 7)
            check(parseInt(f[6], &next.OffsetY), 7);
    }
    if (n >= 8)
        check(parseInt(f[7], &next.SpecifiedHeight), 8);
    if (n >= 9)
        check(parseInt(f[8], &next.Calibrated), 9);
    // Set before the length test, so a nine-field text also clears a magnification left from an
    // earlier state.
    next.Magnification = kNoMagnification;
    if (n >= 10)
        check(parseFloat(f[9], &next.Magnification), 10);
    // Taken unchecked: a malformed colour list does not fail here but later, in ParseColorTable.
    // The same holds for FilterList.
    if (n >= 11)
        next.ColorTable = f[10];
    if (n >= 12)
        check(parseInt(f[11], &next.Reserved), 12);
    if (n >= 13)
        next.FilterList = f[12];
    next.UserCalibration = 0.0f;
    if (n >= 14)
        check(parseFloat(f[13], &next.UserCalibration), 14);
    if (bad) {
        logBadNumber("image", bad, ImageState);
        return false;
    }
    *this = next;
    return true;
}

namespace {

// Entries of a ","-joined number list up to the first empty one, or false when an
// entry is not a number.
bool numberList(const QString &text, QList<int> *numbers)
{
    // Collected locally, so the caller's list keeps its contents when an entry is bad.
    QList<int> out;
    const QStringList entries = text.split(u',');
    for (const QString &entry : entries) {
        // Ends the list rather than skipping the gap: "1,2,,9" gives 1 and 2, and whatever follows
        // the gap is not even checked.
        if (entry.trimmed().isEmpty())
            break;
        int v = 0;
        if (!parseInt(entry, &v)) {
            qCWarning(lcViewState) << "ignoring a number list with" << entry << ":" << text;
            return false;
        }
        out.append(v);
    }
    *numbers = out;
    return true;
}

} // namespace

// The table must hold 768 bytes. The whole list is read before the first byte is written, so a bad
// entry beyond the 256th still refuses it. A shorter list leaves the rest of the table as it was.
bool KIMAGESTATEInfoEx::ParseColorTable(unsigned char *table) const
{
    if (!table || !HasColorTable())
        return false;
    QList<int> colors;
    if (!numberList(ColorTable, &colors))
        return false;
    const int count = std::min<int>(int(colors.size()), 256);
    for (int i = 0; i < count; ++i) {
        const int v = colors[i];
        // Red sits in the high byte: 66051 is 0x010203 and becomes 1, 2, 3. Entry 2 fills bytes 6
        // to 8.
        table[3 * i] = (v >> 16) & 0xFF;
        table[3 * i + 1] = (v >> 8) & 0xFF;
        table[3 * i + 2] = v & 0xFF;
    }
    return true;
}

bool KIMAGESTATEInfoEx::ParseFilterList(QList<int> *filters) const
{
    if (!filters)
        return false;
    // Having no filters is a valid answer here, unlike a missing colour table in ParseColorTable,
    // so the old list is cleared and the call succeeds.
    if (!HasFilterList()) {
        filters->clear();
        return true;
    }
    return numberList(FilterList, filters);
}
