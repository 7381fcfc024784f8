#pragma once

// DICOM files written byte by byte around data sets of zeros hundreds of megabytes large, in
// the deflated transfer syntax or uncompressed, cheaply: zlib deflates one mebibyte of zeros
// after a full flush, which refers to nothing before it, and its output is written as many
// times as the value holds mebibytes. A file that inflates to 1.5 GB takes some 1.5 MB and a
// fraction of a second to write, and nothing of it is held whole in memory.

// std
#include <cstdint>
#include <vector>
// Qt
#include <QByteArray>
#include <QFile>
#include <QString>
// zlib
#include <zlib.h>

namespace deflated {

inline constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
inline const QByteArray kDeflatedUid = QByteArrayLiteral("1.2.840.10008.1.2.1.99");
inline const QByteArray kExplicitLittleUid = QByteArrayLiteral("1.2.840.10008.1.2.1");

inline void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

inline void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value & 0xFFFF));
    put16(out, quint16(value >> 16));
}

// An explicit VR little endian element header; the long form for OB, OW, SQ, UN and UT.
inline QByteArray header(quint16 group, quint16 number, const char vr[2], quint32 length)
{
    QByteArray out;
    put16(out, group);
    put16(out, number);
    out.append(vr, 2);
    const QByteArray name(vr, 2);
    if (name == "OB" || name == "OW" || name == "SQ" || name == "UN" || name == "UT") {
        put16(out, 0);
        put32(out, length);
    } else {
        put16(out, quint16(length));
    }
    return out;
}

// An element with its value, padded to an even length with `pad`.
inline QByteArray element(quint16 group, quint16 number, const char vr[2], QByteArray value, char pad = ' ')
{
    if (value.size() % 2 != 0)
        value.append(pad);
    return header(group, number, vr, quint32(value.size())) + value;
}

inline QByteArray us(quint16 group, quint16 number, quint16 value)
{
    QByteArray bytes;
    put16(bytes, value);
    return element(group, number, "US", bytes);
}

// Preamble, "DICM" and a meta header whose Transfer Syntax UID elements are `syntax` as given
// (one or more whole elements, in any shape), with its group length.
inline QByteArray metaHeader(const QByteArray &syntax)
{
    QByteArray body = element(0x0002, 0x0001, "OB", QByteArray("\0\1", 2));
    body += element(0x0002, 0x0002, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
    body += element(0x0002, 0x0003, "UI", "1.2.826.0.1.3680043.2.1143.127.1", '\0');
    body += syntax;
    body += element(0x0002, 0x0012, "UI", "1.2.826.0.1.3680043.2.1143.127", '\0');
    QByteArray out(128, '\0');
    out += "DICM";
    QByteArray length;
    put32(length, quint32(body.size()));
    out += header(0x0002, 0x0000, "UL", 4) + length + body;
    return out;
}

// The meta header of a file in one transfer syntax, its UID as it should be written.
inline QByteArray metaHeaderOf(const QByteArray &uid)
{
    return metaHeader(element(0x0002, 0x0010, "UI", uid, '\0'));
}

// The leading elements of a data set: an image's identity and, for `rows` > 0, its image pixel
// description.
struct Image {
    int rows = 0, columns = 0, frames = 1, bitsAllocated = 8;
};

inline QByteArray leadingElements(const Image &image = {})
{
    QByteArray out = element(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
    out += element(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.2.1143.127.1", '\0');
    out += element(0x0008, 0x0060, "CS", "OT");
    out += element(0x0010, 0x0010, "PN", "Bound^Test");
    out += element(0x0010, 0x0020, "LO", "127");
    out += element(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.2.1143.127.2", '\0');
    out += element(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.2.1143.127.3", '\0');
    if (image.rows > 0) {
        out += us(0x0028, 0x0002, 1);
        out += element(0x0028, 0x0004, "CS", "MONOCHROME2");
        out += element(0x0028, 0x0008, "IS", QByteArray::number(image.frames));
        out += us(0x0028, 0x0010, quint16(image.rows));
        out += us(0x0028, 0x0011, quint16(image.columns));
        out += us(0x0028, 0x0100, quint16(image.bitsAllocated));
        out += us(0x0028, 0x0101, quint16(image.bitsAllocated));
        out += us(0x0028, 0x0102, quint16(image.bitsAllocated - 1));
        out += us(0x0028, 0x0103, 0);
    }
    return out;
}

// Writes a data set's bytes, raw or through zlib's raw deflate (as the deflated transfer syntax
// holds them), into a file that already holds its meta header.
class DataSetWriter
{
public:
    DataSetWriter(const QString &path, const QByteArray &meta, bool deflate)
        : m_file(path)
        , m_deflate(deflate)
    {
        m_ok = m_file.open(QIODevice::WriteOnly) && m_file.write(meta) == meta.size();
        if (m_deflate)
            m_ok = m_ok && deflateInit2(&m_z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }

    ~DataSetWriter()
    {
        if (m_deflate)
            deflateEnd(&m_z);
    }

    void bytes(const QByteArray &data)
    {
        if (!m_deflate) {
            m_ok = m_ok && m_file.write(data) == data.size();
            return;
        }
        m_ok = m_ok && m_file.write(deflated(data, Z_NO_FLUSH)) >= 0;
    }

    // `mib` mebibytes of zeros.
    void zeros(std::uint64_t mib)
    {
        const QByteArray block(qsizetype(kMiB), '\0');
        if (!m_deflate) {
            for (std::uint64_t i = 0; i < mib && m_ok; ++i)
                m_ok = m_file.write(block) == block.size();
            return;
        }
        m_ok = m_ok && m_file.write(deflated({}, Z_FULL_FLUSH)) >= 0;
        const QByteArray segment = deflated(block, Z_FULL_FLUSH);
        for (std::uint64_t i = 0; i < mib && m_ok; ++i)
            m_ok = m_file.write(segment) == segment.size();
    }

    // The path written, or empty when a write failed.
    QString finish()
    {
        if (m_deflate)
            m_ok = m_ok && m_file.write(deflated({}, Z_FINISH)) >= 0;
        m_file.close();
        return m_ok ? m_file.fileName() : QString();
    }

private:
    QByteArray deflated(const QByteArray &data, int flush)
    {
        QByteArray out;
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        m_z.avail_in = uInt(data.size());
        std::vector<char> buffer(std::size_t(1) << 16);
        do {
            m_z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            m_z.avail_out = uInt(buffer.size());
            const int result = deflate(&m_z, flush);
            if (result == Z_STREAM_ERROR) {
                m_ok = false;
                return {};
            }
            out.append(buffer.data(), qsizetype(buffer.size() - m_z.avail_out));
        } while (m_z.avail_out == 0 || m_z.avail_in > 0);
        return out;
    }

    QFile m_file;
    bool m_deflate;
    bool m_ok = false;
    z_stream m_z {};
};

// A file whose data set is leadingElements(), a private creator and one private OB value of
// zeros per size in `mib` (mebibytes), under `meta`.
inline QString zerosFile(const QString &path, const QByteArray &meta, const std::vector<std::uint64_t> &mib,
                         bool deflate = true)
{
    DataSetWriter writer(path, meta, deflate);
    writer.bytes(leadingElements() + element(0x0029, 0x0010, "LO", "ZAVRIX TEST"));
    for (std::size_t i = 0; i < mib.size(); ++i) {
        writer.bytes(header(0x0029, quint16(0x1000 + i), "OB", quint32(mib[i] * kMiB)));
        writer.zeros(mib[i]);
    }
    return writer.finish();
}

// A blank multi-frame image (every pixel 0) whose pixel data take a whole number of mebibytes.
inline QString blankVolume(const QString &path, const Image &image, bool deflate)
{
    const std::uint64_t bytes
        = std::uint64_t(image.rows) * std::uint64_t(image.columns) * std::uint64_t(image.frames) * (image.bitsAllocated / 8);
    if (bytes % kMiB != 0)
        return {};
    DataSetWriter writer(path, metaHeaderOf(deflate ? kDeflatedUid : kExplicitLittleUid), deflate);
    writer.bytes(leadingElements(image));
    writer.bytes(header(0x7FE0, 0x0010, image.bitsAllocated == 8 ? "OB" : "OW", quint32(bytes)));
    writer.zeros(bytes / kMiB);
    return writer.finish();
}

// A file of `meta` whose data set is leadingElements() followed by `tail`, deflated.
inline QString deflatedFile(const QString &path, const QByteArray &meta, const QByteArray &tail)
{
    DataSetWriter writer(path, meta, true);
    writer.bytes(leadingElements() + tail);
    return writer.finish();
}

} // namespace deflated
