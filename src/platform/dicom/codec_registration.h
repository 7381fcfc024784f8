#pragma once

namespace platform::dicom {

// Makes every compressed transfer syntax we read decodable through DCMTK's codec list:
// JPEG (baseline, extended, lossless), JPEG-LS, RLE and our JPEG 2000 decoder.
// Safe to call any number of times from any thread; the first call registers and
// arranges for the codecs to be deregistered at process exit.
void registerCodecs();

// Deregisters the codecs. Called at exit; only useful earlier in a test that checks
// behaviour without codecs. registerCodecs() after this registers them again.
void cleanupCodecs();

} // namespace platform::dicom
