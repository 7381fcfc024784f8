#pragma once

// DICOM data sets whose sequences nest thousands of levels deep, written byte by byte (a
// toolkit that builds them as trees would recurse as deep to write them): Content Sequences
// (0040,A730) one inside the other, each with one item that holds the next, the innermost item
// a Text Value. Appended to a real file they become its last top-level element.

// Qt
#include <QByteArray>
#include <QFile>
#include <QString>

namespace deepnesting {

struct Encoding {
    bool explicitVr = true;
    bool bigEndian = false;
};

inline void put16(QByteArray &out, quint16 value, bool big)
{
    const char bytes[2] = {char(big ? value >> 8 : value & 0xFF), char(big ? value & 0xFF : value >> 8)};
    out.append(bytes, 2);
}

inline void put32(QByteArray &out, quint32 value, bool big)
{
    put16(out, quint16(big ? value >> 16 : value & 0xFFFF), big);
    put16(out, quint16(big ? value & 0xFFFF : value >> 16), big);
}

// An element header; in explicit VR the long form for SQ, UN and UT.
inline void header(QByteArray &out, quint16 group, quint16 element, const char *vr, quint32 length, Encoding e)
{
    put16(out, group, e.bigEndian);
    put16(out, element, e.bigEndian);
    if (!e.explicitVr) {
        put32(out, length, e.bigEndian);
        return;
    }
    out.append(vr, 2);
    const QByteArray name(vr, 2);
    if (name == "SQ" || name == "UN" || name == "UT") {
        put16(out, 0, e.bigEndian);
        put32(out, length, e.bigEndian);
    } else {
        put16(out, quint16(length), e.bigEndian);
    }
}

// An item, item delimiter or sequence delimiter header.
inline void itemHeader(QByteArray &out, quint16 element, quint32 length, Encoding e)
{
    put16(out, 0xFFFE, e.bigEndian);
    put16(out, element, e.bigEndian);
    put32(out, length, e.bigEndian);
}

// `levels` nested Content Sequences of undefined length (with their delimiters) or of defined
// length (each sequence and item carrying its length).
inline QByteArray nestedSequences(int levels, bool definedLength, Encoding e = {})
{
    QByteArray leaf;
    header(leaf, 0x0040, 0xA160, "UT", 4, e);
    leaf += "deep";
    const quint32 perLevel = (e.explicitVr ? 12 : 8) + 8;
    QByteArray out;
    out.reserve(int(levels * (perLevel + (definedLength ? 0 : 16)) + leaf.size()));
    for (int i = 0; i < levels; ++i) {
        const quint32 inside = quint32(levels - i - 1) * perLevel + quint32(leaf.size());
        header(out, 0x0040, 0xA730, "SQ", definedLength ? inside + 8 : 0xFFFFFFFF, e);
        itemHeader(out, 0xE000, definedLength ? inside : 0xFFFFFFFF, e);
    }
    out += leaf;
    if (!definedLength) {
        for (int i = 0; i < levels; ++i) {
            itemHeader(out, 0xE00D, 0, e);
            itemHeader(out, 0xE0DD, 0, e);
        }
    }
    return out;
}

// The same nesting under one unknown element of VR UN and undefined length, whose content a
// reader takes in implicit VR little endian.
inline QByteArray nestedUnderUnknown(int levels)
{
    QByteArray out;
    header(out, 0x0041, 0x0010, "UN", 0xFFFFFFFF, Encoding {});
    itemHeader(out, 0xE000, 0xFFFFFFFF, Encoding {});
    out += nestedSequences(levels - 1, false, Encoding {false, false});
    itemHeader(out, 0xE00D, 0, Encoding {});
    itemHeader(out, 0xE0DD, 0, Encoding {});
    return out;
}

// Private sequences of defined length in implicit VR little endian, each item naming its
// private creator, whose dictionary entry (0009,xx00 of "DCMTK_ANONYMIZER") is a sequence: the
// VR comes from the private dictionary, not from the file.
inline QByteArray nestedPrivateSequences(int levels)
{
    const Encoding e {false, false};
    const QByteArray creatorValue("DCMTK_ANONYMIZER");
    QByteArray creator;
    header(creator, 0x0009, 0x0010, "LO", quint32(creatorValue.size()), e);
    creator += creatorValue;
    const quint32 perLevel = quint32(creator.size()) + 8 + 8;
    QByteArray out;
    out.reserve(int(levels * perLevel));
    for (int i = 0; i < levels; ++i) {
        const quint32 inside = quint32(levels - i - 1) * perLevel;
        out += creator;
        header(out, 0x0009, 0x1000, "SQ", inside + 8, e);
        itemHeader(out, 0xE000, inside, e);
    }
    return out;
}

// A copy of `source` with `tail` appended; the copy's path, empty when it could not be written.
inline QString appendedCopy(const QString &source, const QByteArray &tail, const QString &target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const QByteArray bytes = in.readAll() + tail;
    return out.write(bytes) == bytes.size() ? target : QString();
}

} // namespace deepnesting
