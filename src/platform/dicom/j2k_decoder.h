#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <string>
// DCMTK
#include <dcmtk/dcmdata/dccodec.h>

namespace platform::dicom {

// Condition code of a frame whose code stream declares another image than the data set (or
// one beyond the frame size limit): refused before OpenJPEG sizes any buffer from it.
inline constexpr unsigned short kJ2kSizeRefused = 0x7f02;

// What the main header (SIZ marker) of a JPEG 2000 code stream declares, read without
// OpenJPEG, which sizes buffers from it while it reads the header.
struct J2kHeader {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    unsigned components = 0;
    std::uint64_t tiles = 0;
};

// True when the bytes start a raw code stream (SOC) or a JP2 file.
bool startsJ2kCodeStream(const std::uint8_t *bytes, std::size_t length);
// The header of a raw code stream or of the first one inside a JP2 file; false when none
// can be read.
bool readJ2kHeader(const std::uint8_t *bytes, std::size_t length, J2kHeader &header);
// Why OpenJPEG must not decode a stream with this header into a frame of these attributes
// (another size, fewer components, more tiles or memory than it may take); empty when it may.
std::string j2kHeaderProblem(const J2kHeader &header, int rows, int columns, int samplesPerPixel);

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
