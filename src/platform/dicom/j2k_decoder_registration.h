#pragma once

namespace platform::dicom {

// Registers the JPEG 2000 decoder with DCMTK's codec list, in the manner of DCMTK's own
// decoder registrations. Not thread-safe by itself: codec_registration.h serialises it.
class J2kDecoderRegistration
{
public:
    static void registerCodecs();
    static void cleanup();
};

} // namespace platform::dicom
