#include "platform/dicom/codec_registration.h"

// std
#include <cstdlib>
#include <mutex>
// DCMTK
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
// Local
#include "platform/dicom/j2k_decoder_registration.h"

namespace platform::dicom {

namespace {
std::mutex registrationMutex;
bool registered = false;
bool exitHookInstalled = false;

void cleanupAtExit()
{
    cleanupCodecs();
}
} // namespace

void registerCodecs()
{
    std::lock_guard<std::mutex> lock(registrationMutex);
    if (registered)
        return;
    // Lossy colour JPEG is converted to RGB when the code stream says it holds YCbCr (JFIF or
    // Adobe marker), whatever Photometric Interpretation claims: encoders often label YCbCr
    // streams RGB, and RGB streams without a colour transform must stay as they are.
    DJDecoderRegistration::registerCodecs(EDC_guessLossyOnly);
    DJLSDecoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
    J2kDecoderRegistration::registerCodecs();
    registered = true;
    if (!exitHookInstalled) {
        exitHookInstalled = true;
        std::atexit(cleanupAtExit);
    }
}

void cleanupCodecs()
{
    std::lock_guard<std::mutex> lock(registrationMutex);
    if (!registered)
        return;
    J2kDecoderRegistration::cleanup();
    DcmRLEDecoderRegistration::cleanup();
    DJLSDecoderRegistration::cleanup();
    DJDecoderRegistration::cleanup();
    registered = false;
}

} // namespace platform::dicom
