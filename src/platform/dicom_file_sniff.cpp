#include "platform/dicom_file_sniff.h"

// Qt
#include <QByteArray>
#include <QtEndian>
// Local
#include "platform/regular_file.h"

namespace platform {

bool LooksLikeDicomFile(const QString &path)
{
    QByteArray head;
    if (path.isEmpty() || !readFilePrefix(path, 132, &head))
        return false;
    // Only the first 132 bytes take part; bytes past the end fail their test.
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    const int n = int(head.size());
    if (n >= 8) {
        const quint16 group = qFromLittleEndian<quint16>(bytes);
        const quint16 element = qFromLittleEndian<quint16>(bytes + 2);
        const quint32 length = qFromLittleEndian<quint32>(bytes + 4);
        if (group != 0 && element == 0 && length == 4)
            return true;
    }
    if (n >= 132 && head.mid(128, 4) == "DICM")
        return true;
    if (n >= 4 && head.left(4) == "DICM")
        return true;
    // No element fits in fewer than 8 bytes, so shorter files fail the group tests.
    if (n >= 8 && bytes[0] == 0x08 && bytes[1] == 0x00)
        return true;
    // A big-endian data set without preamble starts with group 0008 as 00 08.
    if (n >= 8 && bytes[0] == 0x00 && bytes[1] == 0x08)
        return true;
    return false;
}

} // namespace platform
