#include "platform/dicom/text_decoder.h"

// Qt

// Local
#include "platform/dicom/dcmtk_guard.h"
#include "platform/dicom/dicom_log.h"

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcspchrs.h>

// System
#include <iconv.h>

#include <cerrno>
#include <optional>


namespace platform::dicom {

namespace {

// Bytes of one character set through glibc's iconv; nullopt when the conversion fails.
std::optional<QString> iconvToUnicode(const char *encoding, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == iconv_t(-1))
        return std::nullopt;
    QByteArray out(bytes.size() * 4 + 16, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == size_t(-1))
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

// ISO 2022 text with the Japanese multi-byte sets (IR 87 kanji, IR 159 supplementary kanji),
// which glibc offers only inside EUC-JP: each run of two-byte codes is mapped onto EUC-JP and
// converted there. Single-byte runs are ASCII (or JIS X 0201 romaji), katakana of IR 13 in the
// upper half, or an ISO 8859 set that an escape sequence selected.
QString decodeJapanese(const QByteArray &raw, bool katakanaBase)
{
    enum class G0 { Ascii, Jis0208, Jis0212 };
    enum class G1 { None, Katakana, Latin1 };
    G0 g0 = G0::Ascii;
    G1 g1 = katakanaBase ? G1::Katakana : G1::None;
    QString out;
    QByteArray euc; // pending two-byte codes as EUC-JP
    auto flush = [&] {
        if (euc.isEmpty())
            return;
        out += iconvToUnicode("EUC-JP", euc).value_or(QString(euc.size() / 2, QChar::ReplacementCharacter));
        euc.clear();
    };
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = std::uint8_t(raw.at(i));
        if (b == 0x1B) {
            flush();
            // ESC, intermediate bytes 0x20-0x2F, one final byte; only the bytes the value has.
            qsizetype end = i + 1;
            while (end < n && std::uint8_t(raw.at(end)) >= 0x20 && std::uint8_t(raw.at(end)) <= 0x2F)
                ++end;
            const QByteArray seq = raw.mid(i + 1, end - i); // intermediates and final byte
            if (seq == "(B" || seq == "(J")
                g0 = G0::Ascii;
            else if (seq == "$B" || seq == "$@")
                g0 = G0::Jis0208;
            else if (seq == "$(D")
                g0 = G0::Jis0212;
            else if (seq == ")I")
                g1 = G1::Katakana;
            else if (seq == "-A")
                g1 = G1::Latin1;
            i = std::min(n, end + 1);
            continue;
        }
        if (b >= 0x80) {
            flush();
            if (g1 == G1::Katakana && b >= 0xA1 && b <= 0xDF)
                out += QChar(0xFF61 + (b - 0xA1));
            else if (g1 == G1::Latin1 && b >= 0xA0)
                out += QChar(b);
            else
                out += QChar::ReplacementCharacter;
            ++i;
            continue;
        }
        if (g0 != G0::Ascii && b >= 0x21 && b <= 0x7E) {
            // A lead byte without a partner at the end of the value has no character.
            if (i + 1 >= n || std::uint8_t(raw.at(i + 1)) < 0x21 || std::uint8_t(raw.at(i + 1)) > 0x7E) {
                flush();
                out += QChar::ReplacementCharacter;
                ++i;
                continue;
            }
            if (g0 == G0::Jis0212)
                euc += char(0x8F);
            euc += char(b | 0x80);
            euc += char(std::uint8_t(raw.at(i + 1)) | 0x80);
            i += 2;
            continue;
        }
        flush();
        // Control characters end a two-byte run as the standard requires.
        if (b < 0x20)
            g0 = G0::Ascii;
        out += QChar(b);
        ++i;
    }
    flush();
    return out;
}

} // namespace

struct TextDecoder::Private {
    QByteArray characterSet;
    DcmSpecificCharacterSet converter;
    bool valid = false;
    bool japanese = false;     // handled by decodeJapanese
    bool katakanaBase = false; // first value ISO 2022 IR 13
};

TextDecoder::TextDecoder(const QByteArray &specificCharacterSet)
    : d(std::make_unique<Private>())
{
    d->characterSet = specificCharacterSet.trimmed();
    const QByteArray upper = d->characterSet.toUpper();
    if (upper.contains("IR 87") || upper.contains("IR 159")) {
        d->japanese = true;
        d->valid = true;
        d->katakanaBase = upper.split('\\').front().trimmed().endsWith("IR 13");
        return;
    }
    QByteArray selected = d->characterSet;
    // An empty first value (base set = default repertoire) still allows extensions: only a
    // wholly empty value means "nothing declared".
    if (selected.isEmpty())
        selected = "ISO_IR 100";
    const OFCondition cond = guardDcmtk(OFCondition(EC_IllegalCall), [&] {
        return d->converter.selectCharacterSet(OFString(selected.constData()));
    });
    d->valid = cond.good();
    if (!d->valid)
        qCDebug(lcDicomAdapter) << "character set" << d->characterSet << "not supported:" << cond.text();
}

TextDecoder::~TextDecoder() = default;

bool TextDecoder::isValid() const
{
    return d->valid;
}

QByteArray TextDecoder::characterSet() const
{
    return d->characterSet;
}

QString TextDecoder::decode(const QByteArray &raw, VrCode vr) const
{
    if (raw.isEmpty())
        return {};
    if (d->japanese)
        return decodeJapanese(raw, d->katakanaBase);
    if (d->valid) {
        OFString out;
        const OFString delimiters = vr == makeVr('P', 'N') ? OFString("\\^=") : OFString("\\");
        const OFCondition cond = guardDcmtk(OFCondition(EC_IllegalCall), [&] {
            return d->converter.convertString(OFString(raw.constData(), size_t(raw.size())), out, delimiters);
        });
        if (cond.good())
            return QString::fromUtf8(out.c_str(), qsizetype(out.length()));
        qCDebug(lcDicomAdapter) << "cannot convert text under" << d->characterSet << ":" << cond.text();
    }
    return QString::fromLatin1(raw);
}

} // namespace platform::dicom
