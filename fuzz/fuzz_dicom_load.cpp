// A data set loaded from the input, every node and value read, every frame decoded by the
// adapter and frame 0 loaded by the pixel-data object as the viewer loads it.

// std
#include <algorithm>
// Local
#include "fuzz_input.h"
#include "model/instance_pixel_data.h"
#include "platform/dicom/codec_registration.h"
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/frame_decoder.h"

using namespace platform::dicom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registered = (registerCodecs(), true);
    (void)registered;
    DicomDataSet ds;
    if (ds.load(fuzz::inputFile(data, size)) != DicomDataSet::Ok)
        return 0;
    int nodes = 0;
    for (Element *e = ds.firstElement(); e && nodes < 100000; e = ds.nextElement(e), ++nodes) {
        (void)ds.level(e);
        (void)ds.valueCount(e);
        (void)ds.stringValues(e);
        (void)ds.shortValues(e);
        (void)ds.longValues(e);
        (void)ds.floatValues(e);
        (void)ds.doubleValues(e);
        (void)ds.dateValues(e);
        (void)ds.timeValues(e);
        (void)ds.dateTimeValues(e);
        (void)ds.ageValues(e);
        if (DicomDataSet::valueLength(e) < (1u << 20))
            (void)ds.rawValue(e);
    }
    (void)ds.findFunctionalGroupElement(0, 0x00209113, 0x00200032);

    FrameDecoder decoder(ds);
    ImageInfo info;
    if (decoder.readImageInfo(info)) {
        for (int frame = 0; frame < std::min(info.frames, 8); ++frame) {
            DecodedFrame out;
            (void)decoder.decode(frame, out);
        }
        (void)decoder.overlays(0);
        (void)decoder.modalityLut();
        (void)decoder.voiLut();
    }
    _INSTANCE_PIXEL_DATA_ pixels;
    pixels.Deferred = 0;
    try {
        if (pixels.LoadPixelData(&decoder)) {
            std::vector<uint8_t> display(size_t(pixels.Info.MakeDisplayInfo8().RowBytes) * size_t(pixels.Info.Height));
            (void)pixels.RenderFrameWithWindow(0, display.data(), pixels.Info.MakeDisplayInfo8(), 1);
        }
    } catch (const std::bad_alloc &) {
        // The loader reports memory exhaustion this way on purpose.
    }
    return 0;
}
