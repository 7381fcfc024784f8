/*
 * Lends DCMTK's codec list one decoder and one parameter object, owned here from registerCodecs()
 * until cleanup(); repeating either call does nothing.
 */
#include "platform/dicom/j2k_decoder_registration.h"

// DCMTK
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcpixel.h>
// Local
#include "platform/dicom/dicom_log.h"
#include "platform/dicom/j2k_decoder.h"

namespace platform::dicom {

namespace {

class J2kCodecParameter : public DcmCodecParameter
{
public:
    DcmCodecParameter *clone() const override { return new J2kCodecParameter(*this); }
    const char *className() const override { return "J2kCodecParameter"; }
};

// Both are set or both null between calls, so testing codec alone is enough.
J2kDecoder *codec = nullptr;
J2kCodecParameter *parameter = nullptr;

} // namespace

void J2kDecoderRegistration::registerCodecs()
{
    if (codec)
        return;
    codec = new J2kDecoder;
    parameter = new J2kCodecParameter;
    const OFCondition result = DcmCodecList::registerCodec(codec, nullptr, parameter);
    if (result.bad()) {
        qCWarning(lcDicomAdapter) << "JPEG 2000 decoder not registered:" << result.text();
        // Back to null, so that a later call tries again.
        delete codec;
        delete parameter;
        codec = nullptr;
        parameter = nullptr;
    }
}

void J2kDecoderRegistration::cleanup()
{
    if (!codec)
        return;
    // The list holds bare pointers it does not own: it must drop them before they are deleted.
    DcmCodecList::deregisterCodec(codec);
    delete codec;
    delete parameter;
    codec = nullptr;
    parameter = nullptr;
}

} // namespace platform::dicom
