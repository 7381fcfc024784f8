/*
 * Converts numbers to text and back, rewrites texts, and asks Qt and the platform layer for fonts,
 * icons, processes and network addresses. Parsing of numbers rests on the platform functions, and
 * ParseIntList reuses StringToInt for its pieces. The single-address and count functions both
 * build on GetLocalIPv4Addresses. Functions that fill a list through a pointer accept null and
 * report it by returning false or 0.
 */
#include "app/utilities.h"

// std
#include <algorithm>
#include <limits>
#include <system_error>

// Qt
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcess>

// Project
#include "platform/network_interfaces.h"
#include "platform/numbers.h"

QString CustomResourceFolder;

QString IntToString(int value)
{
    return QString::number(value);
}

QString LongToString(long value)
{
    return QString::number(value);
}

QString FloatToString(float value)
{
    return platform::formatFixed(double(value), 6);
}

QString BoolToString(int value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString ByteToString(int value)
{
    // The mask also wraps values outside a byte: -1 gives "255" and 256 gives "0".
    return QString::number(value & 0xFF);
}

int StringToInt(QStringView text)
{
    // Parsed in 64 bits so that 3000000000 can be clamped to 2147483647 instead of wrapping to a
    // negative number.
    const qint64 v = platform::parseInteger(text);
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double StringToDouble(QStringView text)
{
    return platform::parseDouble(text);
}

bool ParseIntList(QStringView text, QList<int> *list)
{
    if (!list)
        return false;
    list->clear();
    // "1||x|3" gives 1, 0, 3: the empty piece is skipped, but a piece without digits still adds a
    // 0.
    for (QStringView piece : text.split(u'|', Qt::SkipEmptyParts))
        list->append(StringToInt(piece));
    return true;
}

void ReplaceControlChars(QString &text, const QString &replacement)
{
    text.replace(u'\t', replacement);
    // Must come before the lone LF, or each pair would leave its CR behind.
    text.replace(QStringLiteral("\r\n"), replacement);
    text.replace(u'\n', replacement);
    text.replace(u'\v', replacement);
    text.replace(u'\f', replacement);
}

bool EnumerateFontNames(QStringList *names)
{
    // The font database needs a GUI application, so a plain QCoreApplication fails this cast.
    if (!names || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Names already in the list stay, and they must be in the same order for the binary search
    // below to work.
    for (const QString &family : QFontDatabase::families()) {
        if (family.contains(QStringLiteral("Wingdings")) || family.contains(QStringLiteral("Webdings")))
            continue;
        // Families the system keeps for itself cannot be chosen by name.
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        // Before the first greater name; equal names keep their order.
        const auto at = std::upper_bound(names->begin(), names->end(), family,
                                         [](const QString &a, const QString &b) { return a.compare(b) < 0; });
        names->insert(at, family);
    }
    return true;
}

bool RunShellCommand(const QString &file, const QString &parameters, unsigned mask, bool wait)
{
    if (file.isEmpty())
        return false;
    const QStringList arguments = QProcess::splitCommand(parameters);
    if (!wait)
        return QProcess::startDetached(file, arguments);
    QProcess process;
    // Errors go to this process's own error stream and output is discarded, so nothing piles up in
    // QProcess during the wait.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(file, arguments);
    if (!process.waitForStarted(-1))
        return false;
    // The time limit is off, and the exit code is not looked at: a program that starts and then
    // fails still gives true.
    process.waitForFinished(-1);
    return true;
}

QIcon LoadIconFromFile(const QString &path, int size)
{
    const QIcon icon(path);
    // QIcon may load its file late, so a non-null icon does not prove that the file is readable;
    // the sizes are asked as well.
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return QIcon();
    const QPixmap pixmap = icon.pixmap(size, size);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QString FillPlaceholders(QString text, const QStringList &values)
{
    // The search resumes behind each inserted value, so placeholders inside a value stay text: "%s
    // of %d" with "%d" and "7" gives "%d of 7".
    qsizetype from = 0;
    for (const QString &value : values) {
        qsizetype at = from;
        for (; at + 1 < text.size(); ++at)
            if (text.at(at) == u'%' && (text.at(at + 1) == u'd' || text.at(at + 1) == u's'))
                break;
        if (at + 1 >= text.size())
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

QString GetSystemErrorText(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

bool PreventTaskbarPinning(QWidget *window)
{
    return window != nullptr;
}

int GetLocalIPv4Addresses(QStringList *addresses)
{
    if (!addresses)
        return 0;
    for (const platform::NetworkInterface &nic : platform::networkInterfaces()) {
        if (nic.loopBack)
            continue;
        if (nic.ipv4.isEmpty())
            addresses->append(QStringLiteral("0.0.0.0"));
        else
            addresses->append(nic.ipv4);
    }
    return int(addresses->size());
}

QString GetLocalIPv4Address(int index)
{
    QStringList list;
    // The interfaces are listed anew on each call, so an index can name another address once they
    // change.
    GetLocalIPv4Addresses(&list);
    return index >= 0 && index < list.size() ? list[index] : QString();
}

int GetLocalIPv4Count()
{
    QStringList list;
    return GetLocalIPv4Addresses(&list);
}

QString GetCustomIconFolder()
{
    return CustomResourceFolder;
}
