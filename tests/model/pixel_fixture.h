/*
 * Builds small uncompressed DICOM images in memory for the pixel tests. A test fills an ImageSpec,
 * packs its sample values into little-endian bytes with samples16 or samples32 and passes it to
 * makeImage, which returns the file object to the caller. Lookup tables can then be added to the
 * data set with putLutSequence. The values are not checked against each other, so a test can also
 * describe an inconsistent image.
 */
#pragma once

// std
#include <memory>
#include <vector>
// DCMTK
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

// Small native images built in memory, with just the attributes a case needs.
struct ImageSpec
{
    int rows = 4;
    int columns = 4;
    int samples = 1;
    int bitsAllocated = 16;
    int bitsStored = 16;
    // Not derived from bitsStored: a 12-bit case has to set 12 there and 11 here.
    int highBit = 15;
    int pixelRepresentation = 0;
    int frames = 1;
    const char *photometric = "MONOCHROME2";
    const char *modality = "OT";
    std::vector<uint8_t> pixels; // as stored, little-endian
};

// Keeps the low 16 bits, low byte first, so -2 becomes FE FF.
inline std::vector<uint8_t> samples16(const std::vector<int> &values)
{
    std::vector<uint8_t> out;
    for (int v : values) {
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t((v >> 8) & 0xFF));
    }
    return out;
}

// Takes long long so that unsigned values above the int range fit: 4000000000 becomes 00 28 6B EE.
inline std::vector<uint8_t> samples32(const std::vector<long long> &values)
{
    std::vector<uint8_t> out;
    for (long long v : values)
        for (int b = 0; b < 4; ++b)
            out.push_back(uint8_t((v >> (8 * b)) & 0xFF));
    return out;
}

inline std::unique_ptr<DcmFileFormat> makeImage(const ImageSpec &spec)
{
    auto file = std::make_unique<DcmFileFormat>();
    DcmDataset *ds = file->getDataset();
    ds->putAndInsertString(DCM_Modality, spec.modality);
    ds->putAndInsertUint16(DCM_Rows, Uint16(spec.rows));
    ds->putAndInsertUint16(DCM_Columns, Uint16(spec.columns));
    ds->putAndInsertUint16(DCM_SamplesPerPixel, Uint16(spec.samples));
    ds->putAndInsertString(DCM_PhotometricInterpretation, spec.photometric);
    ds->putAndInsertUint16(DCM_BitsAllocated, Uint16(spec.bitsAllocated));
    ds->putAndInsertUint16(DCM_BitsStored, Uint16(spec.bitsStored));
    ds->putAndInsertUint16(DCM_HighBit, Uint16(spec.highBit));
    ds->putAndInsertUint16(DCM_PixelRepresentation, Uint16(spec.pixelRepresentation));
    if (spec.samples == 3)
        ds->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    if (spec.frames > 1)
        ds->putAndInsertString(DCM_NumberOfFrames, std::to_string(spec.frames).c_str());
    // A copy, because the spec is const and an odd number of bytes needs a padding zero: DICOM
    // values have even length.
    std::vector<uint8_t> even = spec.pixels;
    if (even.size() % 2)
        even.push_back(0);
    // The count is in 16-bit words, so a 32-bit sample takes two of them.
    if (spec.bitsAllocated > 8)
        ds->putAndInsertUint16Array(DCM_PixelData, reinterpret_cast<const Uint16 *>(even.data()),
                                    unsigned(even.size() / 2));
    else
        ds->putAndInsertUint8Array(DCM_PixelData, even.data(), unsigned(even.size()));
    return file;
}

// A lookup table item (descriptor and data) in a sequence.
inline void putLutSequence(DcmItem *ds, const DcmTagKey &sequence, int first, int bits,
                           const std::vector<Uint16> &data)
{
    DcmItem *item = nullptr;
    ds->findOrCreateSequenceItem(sequence, item, 0);
    // The casts wrap: a first value of -1000 is stored as 64536, and 65536 entries as 0, which is
    // how DICOM writes that size.
    const Uint16 descriptor[3] = {Uint16(data.size()), Uint16(first), Uint16(bits)};
    item->putAndInsertUint16Array(DCM_LUTDescriptor, descriptor, 3);
    item->putAndInsertUint16Array(DCM_LUTData, data.data(), unsigned(data.size()));
}
