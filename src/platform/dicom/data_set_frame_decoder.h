#pragma once

// std
#include <memory>

namespace platform::dicom {

class DicomDataSet;
class FrameDecoder;

// A frame decoder over the content of a loaded data set, so a file opened once for its
// attributes is not parsed a second time for its pixels. The data set must outlive the
// decoder and stay unchanged while it decodes. Null when the data set holds nothing.
std::unique_ptr<FrameDecoder> makeFrameDecoder(const DicomDataSet &dataSet);

} // namespace platform::dicom
