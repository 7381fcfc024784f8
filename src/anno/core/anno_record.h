#pragma once

// Qt
#include <QString>
#include <QStringList>
#include <QStringView>
// Local
#include "platform/color_ref.h"

// The text form of annotations, on top of app/record_fields.h.
//
// A record is a sequence of fields, each followed by "|"; a list is a sequence of records,
// each followed by ";". Numbers are written and read in the C locale. A text field may hold
// any character: "%", CR, LF, "|" and ";" are written as "%XX" escapes, so a record never
// holds a bare ";" and a list splits without looking into its fields. Fields written before
// escaping existed still read as they are (a "%" that starts no such escape stays literal).
// An empty field keeps its place.
namespace annorecord {

inline constexpr QChar kFieldSeparator = u'|';
inline constexpr QChar kRecordSeparator = u';';

// One field with its separator: "%d|", "%f|" (six decimals; a value that is not finite is
// written as 0), a text escaped, and a COLORREF as the signed 32-bit decimal the records
// have always held.
QString field(int value);
QString field(double value);
QString field(const QString &text);
QString colorField(platform::ColorRef color);

// The records of a list as written, not unescaped: split at ";", text after the last ";" kept as
// a record of its own. Empty records are dropped, or kept in their places with `Keep` (a list
// that goes back as it was read).
enum class EmptyRecords { Drop, Keep };
QStringList splitList(QStringView list, EmptyRecords empty = EmptyRecords::Drop);

// Reads the fields of one record in order; every read fails, leaving its output alone, at the
// end of the record or on a field that does not hold what is asked for. Text after the last
// "|" is not a field.
class Reader {
public:
    explicit Reader(QStringView record);

    int size() const { return int(m_fields.size()); }
    int remaining() const { return size() - m_next; }
    // 1-based number of the next field.
    int position() const { return m_next + 1; }

    bool readInt(int *value);
    bool readDouble(double *value);
    bool readText(QString *value);
    // A signed or unsigned 32-bit decimal.
    bool readColor(platform::ColorRef *value);
    bool skip(int count = 1);

private:
    QStringList m_fields;
    int m_next = 0;
};

} // namespace annorecord
