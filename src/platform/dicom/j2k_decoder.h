#pragma once

// DCMTK
#include <dcmtk/dcmdata/dccodec.h>

namespace platform::dicom {

// Condition code of a frame whose code stream declares another image than the data set (or
// one beyond the frame size limit): refused before OpenJPEG sizes any buffer from it.
inline constexpr unsigned short kJ2kSizeRefused = 0x7f02;

// Decodes the JPEG 2000 transfer syntaxes (lossless only and lossy) through OpenJPEG.
// Frames come out as DICOM native pixels: interleaved samples of Bits Allocated in local
// byte order. A reversible or irreversible component transform inside the code stream is
// undone by OpenJPEG, so YBR_RCT and YBR_ICT frames come out as RGB.
// The code stream's header is checked against Rows, Columns, Samples per Pixel and Bits
// Allocated before anything is decoded. No exception leaves a member: a failure of any kind
// is a bad condition. Encoding is not supported. Stateless and thread-safe once registered.
class J2kDecoder : public DcmCodec
{
public:
    OFCondition decode(const DcmRepresentationParameter *fromRepParam, DcmPixelSequence *pixSeq,
                       DcmPolymorphOBOW &uncompressedPixelData, const DcmCodecParameter *cp,
                       const DcmStack &objStack, OFBool &removeOldRep) const override;

    OFCondition decodeFrame(const DcmRepresentationParameter *fromParam, DcmPixelSequence *fromPixSeq,
                            const DcmCodecParameter *cp, DcmItem *dataset, Uint32 frameNo,
                            Uint32 &startFragment, void *buffer, Uint32 bufSize,
                            OFString &decompressedColorModel) const override;

    OFCondition encode(const Uint16 *pixelData, const Uint32 length,
                       const DcmRepresentationParameter *toRepParam, DcmPixelSequence *&pixSeq,
                       const DcmCodecParameter *cp, DcmStack &objStack,
                       OFBool &removeOldRep) const override;

    OFCondition encode(const E_TransferSyntax fromRepType, const DcmRepresentationParameter *fromRepParam,
                       DcmPixelSequence *fromPixSeq, const DcmRepresentationParameter *toRepParam,
                       DcmPixelSequence *&toPixSeq, const DcmCodecParameter *cp, DcmStack &objStack,
                       OFBool &removeOldRep) const override;

    OFBool canChangeCoding(const E_TransferSyntax oldRepType,
                           const E_TransferSyntax newRepType) const override;

    OFCondition determineDecompressedColorModel(const DcmRepresentationParameter *fromParam,
                                                DcmPixelSequence *fromPixSeq, const DcmCodecParameter *cp,
                                                DcmItem *dataset,
                                                OFString &decompressedColorModel) const override;

private:
    OFCondition decodeAll(DcmItem *dataset, DcmPixelSequence *pixSeq, DcmPolymorphOBOW &uncompressedPixelData,
                          OFBool &removeOldRep) const;
};

} // namespace platform::dicom
