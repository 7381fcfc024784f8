// Self
#include "anno/core/anno_record.h"

// std
#include <cmath>
// Local
#include "anno/core/anno.h"
#include "app/record_fields.h"
#include "platform/numbers.h"

namespace annorecord {

namespace {

// A field escapes both separators: the record's and that of the list it sits in.
constexpr QStringView kEscaped = u"|;";

} // namespace

// The overload is chosen by the argument's static type, which decides the text: 5 is written as
// "5|" but 5.0 as "5.000000|". Changing a member's type therefore changes the record format.
QString field(int value)
{
    return QString::number(value) + kFieldSeparator;
}

QString field(double value)
{
    return platform::formatFixed(std::isfinite(value) ? value : 0.0, 6) + kFieldSeparator;
}

QString field(const QString &text)
{
    return recordfields::escape(text, kEscaped) + kFieldSeparator;
}

QString colorField(platform::ColorRef color)
{
    // A colour with its top bit set comes out negative: 0xFFFFFFFF is written as "-1|", which
    // readColor turns back into the same bits.
    return QString::number(qint32(color)) + kFieldSeparator;
}

QStringList splitList(QStringView list, EmptyRecords empty)
{
    QStringList records;
    qsizetype start = 0;
    // For ";a;;b" this yields a and b, or with Keep an empty record, a, an empty record and b. A
    // closing ";" adds no empty record in either mode, because start then equals the size.
    while (start < list.size()) {
        qsizetype at = list.indexOf(kRecordSeparator, start);
        if (at < 0)
            at = list.size();
        if (at > start || empty == EmptyRecords::Keep)
            records.append(list.mid(start, at - start).toString());
        start = at + 1;
    }
    return records;
}

Reader::Reader(QStringView record)
{
    bool unterminated = false;
    m_fields = recordfields::split(record, recordfields::kBar, &unterminated);
    // A record cut off inside a field loses that field instead of yielding a shortened value:
    // "12|34" leaves just 12.
    if (unterminated)
        m_fields.removeLast();
}

bool Reader::readInt(int *value)
{
    // The end is tested first, as at() needs a valid index. The position moves on only after a
    // successful parse, so a failed field can still be read as another type.
    if (m_next >= size() || !recordfields::parseInt(m_fields.at(m_next), value))
        return false;
    ++m_next;
    return true;
}

bool Reader::readDouble(double *value)
{
    if (m_next >= size() || !recordfields::parseDouble(m_fields.at(m_next), value))
        return false;
    ++m_next;
    return true;
}

bool Reader::readText(QString *value)
{
    if (m_next >= size())
        return false;
    *value = m_fields.at(m_next++);
    return true;
}

bool Reader::readColor(platform::ColorRef *value)
{
    if (m_next >= size())
        return false;
    int signedValue = 0;
    // The signed form is tried first; a decimal above 2147483647 does not fit an int and is read
    // as unsigned. "-1" and "4294967295" thus give the same colour.
    if (recordfields::parseInt(m_fields.at(m_next), &signedValue)) {
        *value = platform::ColorRef(quint32(signedValue));
    } else {
        bool ok = false;
        const uint unsignedValue = QStringView(m_fields.at(m_next)).trimmed().toUInt(&ok);
        if (!ok)
            return false;
        *value = platform::ColorRef(unsignedValue);
    }
    ++m_next;
    return true;
}

bool Reader::skip(int count)
{
    // Comparing with remaining() keeps the position within the fields, and a negative count cannot
    // step back.
    if (count < 0 || count > remaining())
        return false;
    m_next += count;
    return true;
}

} // namespace annorecord

// CAnno's record pieces live here beside the field rules they follow.

QString CAnno::FormatHeader() const
{
    return annorecord::field(Type) + annorecord::field(Mode);
}

QString CAnno::FormatStamp() const
{
    return annorecord::field(CreationTime) + annorecord::field(Creator);
}

QString CAnno::FormatStyle() const
{
    // The point count stands here, ahead of the points themselves, because ParseRecord needs it
    // before reading them. The order of these fields must match the order of its reads.
    return annorecord::field(GetPointCount()) + annorecord::field(FontSize) + annorecord::field(FontName)
        + annorecord::colorField(FontColor) + annorecord::field(Thickness) + annorecord::colorField(LineColor);
}

QString CAnno::FormatPoints() const
{
    QString text;
    for (const QPoint &p : Points)
        text += annorecord::field(p.x()) + annorecord::field(p.y());
    return text;
}

QString CAnno::FormatRecord() const
{
    return FormatHeader() + FormatStamp() + FormatStyle() + FormatExtra() + FormatPoints();
}

// Everything is read into locals first, so a record that fails at any field leaves the annotation
// as it was.
bool CAnno::ParseRecord(const QString &record)
{
    constexpr int kMaxPoints = 100000;
    annorecord::Reader reader(record);
    int type = 0, mode = 0, count = 0, fontSize = 0, thickness = 0;
    double time = 0;
    QString creator, fontName;
    platform::ColorRef fontColor = 0, lineColor = 0;
    // The type and mode were set by the class's constructor; they are only checked here.
    if (!reader.readInt(&type) || !reader.readInt(&mode) || !reader.readDouble(&time) || !reader.readText(&creator)
        || !reader.readInt(&count) || !reader.readInt(&fontSize) || !reader.readText(&fontName)
        || !reader.readColor(&fontColor) || !reader.readInt(&thickness) || !reader.readColor(&lineColor))
        return false;
    // Each point takes two fields: a count of 3 with 5 fields left is refused, as 5 / 2 is 2.
    // Checking before the reserve keeps a bad count from asking for a huge allocation.
    if (count < 0 || count > kMaxPoints || count > reader.remaining() / 2)
        return false;
    std::vector<QPoint> points;
    points.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        if (!reader.readInt(&x) || !reader.readInt(&y))
            return false;
        points.emplace_back(x, y);
    }
    // Nothing below can reject the record any more; the members change together.
    CreationTime = time;
    Creator = creator;
    FontSize = fontSize;
    FontName = fontName;
    FontColor = fontColor;
    Thickness = thickness;
    LineColor = lineColor;
    Points = std::move(points);
    return true;
}
