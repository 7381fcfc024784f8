/*
 * Turns a dragged study or cell into text and back, and wraps that text as drag data. toMimeData
 * writes the run token, a line break and the text under the private type; fromMimeData checks the
 * type, then the token, and only then lets parse read the rest. parse accepts nearly anything
 * after a prefix, so the token is what ties the data to this process.
 */
#include "view/layout/drag_item.h"

// std
#include <climits>
// Qt
#include <QMimeData>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString kStudyPrefix = QStringLiteral("STUDY:");
const QString kInstancePrefix = QStringLiteral("INSTANCE:");

// atoi without its undefined overflow: leading white space, an optional sign, digits.
int leadingInt(const QString &token)
{
    int i = 0;
    const int n = int(token.size());
    while (i < n && token.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (token.at(i) == QLatin1Char('-') || token.at(i) == QLatin1Char('+'))) {
        negative = token.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < n && token.at(i) >= QLatin1Char('0') && token.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (token.at(i).unicode() - '0');
        // Capping at INT_MAX + 1 keeps a long run of digits from overflowing value, yet still lets
        // a negative number reach INT_MIN: "-99999999999" gives -2147483648, and without the sign
        // 2147483647.
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

} // namespace

QString DragItem::toText() const
{
    if (kind == Kind::None)
        return QString();
    return QStringLiteral("%1%2,%3,%4")
        .arg(kind == Kind::Study ? kStudyPrefix : kInstancePrefix)
        .arg(id)
        .arg(screen)
        .arg(position);
}

DragItem DragItem::parse(const QString &text)
{
    DragItem item;
    QString prefix;
    if (text.contains(kStudyPrefix)) {
        item.kind = Kind::Study;
        prefix = kStudyPrefix;
    } else if (text.contains(kInstancePrefix)) {
        item.kind = Kind::Instance;
        prefix = kInstancePrefix;
    } else {
        return item;
    }
    QString rest = text;
    // Text ahead of the prefix stays: "x STUDY:7,1,2" leaves "x 7,1,2", whose id reads 0 because x
    // is no digit, while screen 1 and position 2 are still read.
    rest.remove(prefix);
    const QStringList tokens = rest.split(QLatin1Char(','));
    int values[3] = {0, 0, 0};
    for (int k = 0; k < 3 && k < int(tokens.size()); ++k)
        values[k] = leadingInt(tokens.at(k));
    item.id = values[0];
    item.screen = values[1];
    item.position = values[2];
    return item;
}

QString DragItem::mimeType()
{
    return QStringLiteral("application/x-zavrix-viewer-drag");
}

QByteArray DragItem::runToken()
{
    // Made at the first call and kept for the whole run. It holds hexadecimal digits only, so the
    // first line break in the drag data is the one that ends the token.
    static const QByteArray token = [] {
        QByteArray bytes;
        for (int k = 0; k < 4; ++k)
            bytes += QByteArray::number(QRandomGenerator::system()->generate(), 16);
        return bytes;
    }();
    return token;
}

QMimeData *DragItem::toMimeData() const
{
    auto *data = new QMimeData;
    data->setData(mimeType(), runToken() + '\n' + toText().toLatin1());
    return data;
}

DragItem DragItem::fromMimeData(const QMimeData *data)
{
    if (!data || !data->hasFormat(mimeType()))
        return DragItem();
    const QByteArray bytes = data->data(mimeType());
    const int line = int(bytes.indexOf('\n'));
    if (line < 0 || bytes.left(line) != runToken())
        return DragItem();
    return parse(QString::fromLatin1(bytes.mid(line + 1)));
}
