#include "platform/dicom/text_decoder.h"

// Qt
#include <QLoggingCategory>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcspchrs.h>

Q_DECLARE_LOGGING_CATEGORY(lcDicom)

namespace platform::dicom {

struct TextDecoder::Private {
    QByteArray characterSet;
    DcmSpecificCharacterSet converter;
    bool valid = false;
};

TextDecoder::TextDecoder(const QByteArray &specificCharacterSet)
    : d(std::make_unique<Private>())
{
    d->characterSet = specificCharacterSet.trimmed();
    QByteArray selected = d->characterSet;
    // An empty first value (base set = default repertoire) still allows extensions: only a
    // wholly empty value means "nothing declared".
    if (selected.isEmpty())
        selected = "ISO_IR 100";
    const OFCondition cond = d->converter.selectCharacterSet(OFString(selected.constData()));
    d->valid = cond.good();
    if (!d->valid)
        qCDebug(lcDicom) << "character set" << d->characterSet << "not supported:" << cond.text();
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
    if (d->valid) {
        OFString out;
        const OFString delimiters = vr == makeVr('P', 'N') ? OFString("\\^=") : OFString("\\");
        const OFCondition cond =
            d->converter.convertString(OFString(raw.constData(), size_t(raw.size())), out, delimiters);
        if (cond.good())
            return QString::fromUtf8(out.c_str(), qsizetype(out.length()));
        qCDebug(lcDicom) << "cannot convert text under" << d->characterSet << ":" << cond.text();
    }
    return QString::fromLatin1(raw);
}

} // namespace platform::dicom
