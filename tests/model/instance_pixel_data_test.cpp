#include "model/instance_pixel_data.h"

// std
#include <cstring>
#include <functional>

#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "model/my_dicom_ds.h"
#include "pixel_fixture.h"
#include "platform/dicom/frame_decoder.h"
#include "platform/dicom/damaged_fixtures.h"
#include "test_data.h"

using platform::dicom::FrameDecoder;

namespace {

// Sample i of the object's main buffer, read the way its descriptor and range say.
double sample(const _INSTANCE_PIXEL_DATA_ &data, size_t i)
{
    const bool isSigned = data.ToolkitRange == 0;
    const uint8_t *p = data.Pixels.data();
    switch (data.Info.BytesPerSample) {
    case 1: return isSigned ? double(int8_t(p[i])) : double(p[i]);
    case 2: {
        uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return isSigned ? double(int16_t(v)) : double(v);
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        return isSigned ? double(int32_t(v)) : double(v);
    }
    }
}

std::vector<double> allSamples(const _INSTANCE_PIXEL_DATA_ &data)
{
    std::vector<double> out;
    const size_t n = size_t(data.Info.Width) * data.Info.Height * data.Info.SamplesPerPixel;
    for (size_t i = 0; i < n; ++i)
        out.push_back(sample(data, i));
    return out;
}

// Loads frame 0 at once (no placeholder step).
int load(_INSTANCE_PIXEL_DATA_ &data, DcmFileFormat &file, int frame = 0)
{
    FrameDecoder decoder(file.getDataset());
    data.Deferred = 0;
    data.FrameIndex = frame;
    return data.LoadPixelData(&decoder);
}

// Display value of pixel i (grey) in a rendered buffer with padded rows.
int shown(const std::vector<uint8_t> &display, const _INSTANCE_PIXEL_DATA_ &data, int i)
{
    const int rowBytes = _IMAGE_PIXEL_INFO_::CalcAlignedRowBytes(unsigned(data.Info.Width), 8);
    return display[size_t(i / data.Info.Width) * size_t(rowBytes) + size_t(i % data.Info.Width)];
}

std::vector<uint8_t> render(_INSTANCE_PIXEL_DATA_ &data, int slot = 0)
{
    const _IMAGE_PIXEL_INFO_ display = data.Info.MakeDisplayInfo8();
    std::vector<uint8_t> out(size_t(display.RowBytes) * size_t(display.Height), 0xEE);
    EXPECT_EQ(data.RenderFrameWithWindow(slot, out.data(), display, 0), 1);
    return out;
}

} // namespace

TEST(InstancePixelData, HoldsModalityValuesAtFullPrecision)
{
    struct Case
    {
        const char *name;
        ImageSpec spec;
        const char *slope;
        const char *intercept;
        std::vector<Uint16> modalityLut; // first value 10, 16-bit entries
        int toolkitRange;
        unsigned bits;
        std::vector<double> expected;
    };
    auto spec8 = [](int pixelRepresentation, std::vector<uint8_t> pixels) {
        ImageSpec s;
        s.rows = 2;
        s.columns = 2;
        s.bitsAllocated = s.bitsStored = 8;
        s.highBit = 7;
        s.pixelRepresentation = pixelRepresentation;
        s.pixels = std::move(pixels);
        return s;
    };
    auto spec16 = [](int stored, int pixelRepresentation, std::vector<int> values) {
        ImageSpec s;
        s.rows = 2;
        s.columns = 2;
        s.bitsStored = stored;
        s.highBit = stored - 1;
        s.pixelRepresentation = pixelRepresentation;
        s.pixels = samples16(values);
        return s;
    };
    ImageSpec spec32;
    spec32.rows = spec32.columns = 2;
    spec32.bitsAllocated = spec32.bitsStored = 32;
    spec32.highBit = 31;
    spec32.pixels = samples32({1245416, 0, 70000, 4294967295LL});
    const Case cases[] = {
        {"8-bit with a negative intercept does not wrap", spec8(0, {0, 1, 255, 128}), "1", "-1024", {}, 0, 16,
         {-1024, -1023, -769, -896}},
        {"signed 8-bit without rescale", spec8(1, {0xFB, 0x05, 0x80, 0x7F}), nullptr, nullptr, {}, 0, 8,
         {-5, 5, -128, 127}},
        {"12-bit unsigned as stored", spec16(12, 0, {0, 4095, 100, 7}), nullptr, nullptr, {}, 1, 12,
         {0, 4095, 100, 7}},
        {"identity rescale keeps unsigned samples", spec16(12, 0, {0, 4095, 100, 7}), "1", "0", {}, 1, 12,
         {0, 4095, 100, 7}},
        // The width follows the values present, not the range the stored bits could hold.
        {"signed CT stays 16-bit", spec16(16, 1, {-1000, 0, 3000, 32767}), "1", "-1024", {}, 0, 16,
         {-2024, -1024, 1976, 31743}},
        {"signed CT values that need 32 bits", spec16(16, 1, {-32768, 0, 3000, 32767}), "1", "-1024", {}, 0, 32,
         {-33792, -1024, 1976, 31743}},
        {"signed 12-bit CT", spec16(12, 1, {-1000, 0, 2047, -2048}), "1", "-1024", {}, 0, 16,
         {-2024, -1024, 1023, -3072}},
        {"rescale beyond 16 bits", spec16(16, 0, {0, 1, 65535, 300}), "100", "0", {}, 0, 32,
         {0, 100, 6553500, 30000}},
        {"fractional slope truncates", spec16(16, 0, {3, 4, 5, 0}), "0.5", "0", {}, 0, 8, {1, 2, 2, 0}},
        {"32-bit samples keep every bit", spec32, nullptr, nullptr, {}, 1, 32, {1245416, 0, 70000, 4294967295.0}},
        {"32-bit samples with an intercept saturate", spec32, "1", "-1", {}, 0, 32, {1245415, -1, 69999, 2147483647}},
        {"modality LUT", spec8(0, {0, 10, 12, 200}), nullptr, nullptr, {100, 200, 300, 400}, 1, 16,
         {100, 100, 300, 400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto file = makeImage(c.spec);
        if (c.slope)
            file->getDataset()->putAndInsertString(DCM_RescaleSlope, c.slope);
        if (c.intercept)
            file->getDataset()->putAndInsertString(DCM_RescaleIntercept, c.intercept);
        if (!c.modalityLut.empty())
            putLutSequence(file->getDataset(), DCM_ModalityLUTSequence, 10, 16, c.modalityLut);
        _INSTANCE_PIXEL_DATA_ data;
        ASSERT_EQ(load(data, *file), 1) << data.LastError.toStdString();
        EXPECT_EQ(data.ToolkitRange, c.toolkitRange);
        EXPECT_EQ(data.Info.BitsPerSample, c.bits);
        EXPECT_EQ(data.Info.RowBytes, unsigned(2 * data.Info.BytesPerSample));
        EXPECT_EQ(allSamples(data), c.expected);
        EXPECT_EQ(data.Loaded, 1);
    }
}

TEST(InstancePixelData, FirstWindowIsTheStoredOneElseTheDataRange)
{
    struct Case
    {
        const char *name;
        const char *modality;
        const char *center;
        const char *width;
        bool voiLut;
        const char *software;
        float low, high;
        int storedCenter, storedWidth;
        double firstSample;
    };
    const Case cases[] = {
        {"soft tissue", "CT", "40", "400", false, nullptr, -160, 240, 40, 400, -1034},
        {"width alone centres on 0", "CT", nullptr, "400", false, nullptr, -200, 200, 0, 400, -1034},
        {"no window: the data range", "MR", nullptr, nullptr, false, nullptr, -1034, 1023, 0, 65535, -1034},
        {"VOI LUT input range", "MR", nullptr, nullptr, true, nullptr, 10, 13, 0, 65535, -1034},
        // A width below 1 is no window, nor a centre alone or a value that does not parse:
        // the VOI LUT, else the data range, as when none is stored.
        {"0\\0 of a real MR volume", "MR", "0\\0", "0\\0", false, nullptr, -1034, 1023, 0, 65535, -1034},
        {"width 0", "MR", "40", "0", false, nullptr, -1034, 1023, 0, 65535, -1034},
        {"width 0.5", "MR", "40", "0.5", false, nullptr, -1034, 1023, 0, 65535, -1034},
        {"width 1 is a window", "MR", "40", "1", false, nullptr, 39.5f, 40.5f, 40, 1, -1034},
        {"empty centre with a width centres on 0", "MR", "", "400", false, nullptr, -200, 200, 0, 400, -1034},
        {"centre alone", "MR", "100", nullptr, false, nullptr, -1034, 1023, 0, 65535, -1034},
        {"width that does not parse", "MR", "40", "abc", false, nullptr, -1034, 1023, 0, 65535, -1034},
        {"centre that does not parse", "MR", "abc", "400", false, nullptr, -1034, 1023, 0, 65535, -1034},
        {"bad first of several widths", "MR", "40\\40", "0\\400", false, nullptr, -1034, 1023, 0, 65535, -1034},
        {"no window falls back to the VOI LUT", "MR", "40", "0", true, nullptr, 10, 13, 0, 65535, -1034},
        {"stored values over their whole range for one vendor", "CT", "40", "400", false, "ORVEK", -2048, 2047,
         40, 400, -10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImageSpec spec;
        spec.rows = spec.columns = 2;
        spec.bitsStored = 12;
        spec.highBit = 11;
        spec.pixelRepresentation = 1;
        spec.modality = c.modality;
        spec.pixels = samples16({-10, 0, 100, 2047});
        auto file = makeImage(spec);
        DcmDataset *ds = file->getDataset();
        ds->putAndInsertString(DCM_RescaleIntercept, "-1024");
        ds->putAndInsertString(DCM_RescaleSlope, "1");
        if (c.center)
            ds->putAndInsertString(DCM_WindowCenter, c.center);
        if (c.width)
            ds->putAndInsertString(DCM_WindowWidth, c.width);
        if (c.voiLut)
            putLutSequence(ds, DCM_VOILUTSequence, 10, 8, {0, 100, 200, 255});
        if (c.software)
            ds->putAndInsertString(DCM_SoftwareVersions, c.software);
        _INSTANCE_PIXEL_DATA_ data;
        ASSERT_EQ(load(data, *file), 1) << data.LastError.toStdString();
        EXPECT_FLOAT_EQ(data.Info.WindowLow, c.low);
        EXPECT_FLOAT_EQ(data.Info.WindowHigh, c.high);
        EXPECT_EQ(data.Info.StoredWindowCenter, c.storedCenter);
        EXPECT_EQ(data.Info.StoredWindowWidth, c.storedWidth);
        EXPECT_EQ(data.ToolkitRange, 0);
        EXPECT_EQ(sample(data, 0), c.firstSample);
        EXPECT_EQ(data.LoadedInfo.WindowLow, data.Info.WindowLow);
    }
}

// A 10 KB file whose header declares tens of millions of pixels is refused before any buffer
// is sized from the header, the placeholder's included (under AddressSanitizer with a low
// allocation limit a buffer of that size would end the test).
TEST(InstancePixelData, HeaderDeclaringMorePixelsThanTheFileHoldsIsRefused)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        Uint16 columns, rows;
    } cases[] = {
        {"65535 x 32767: beyond what the object holds", 65535, 32767},
        {"20000 x 20000: more than the file holds", 20000, 20000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = damaged::writeOversizeImage(dir.filePath(QStringLiteral("oversize.dcm")), c.columns, c.rows);
        ASSERT_FALSE(path.isEmpty());
        auto decoder = FrameDecoder::open(path);
        ASSERT_TRUE(decoder);
        for (int deferred : {1, 0}) {
            _INSTANCE_PIXEL_DATA_ data;
            data.Deferred = deferred;
            EXPECT_EQ(data.LoadPixelData(decoder.get()), 0);
            EXPECT_FALSE(data.LastError.isEmpty());
            EXPECT_TRUE(data.Pixels.empty());
            EXPECT_EQ(data.PlaceholderReady, 0);
            EXPECT_EQ(data.Loaded, 0);
        }
    }
}

TEST(InstancePixelData, Monochrome1AndInvertedImagesRenderInverted)
{
    ImageSpec mono1;
    mono1.rows = mono1.columns = 2;
    mono1.bitsAllocated = mono1.bitsStored = 8;
    mono1.highBit = 7;
    mono1.photometric = "MONOCHROME1";
    mono1.pixels = {0, 255, 100, 50};
    auto file = makeImage(mono1);
    _INSTANCE_PIXEL_DATA_ data;
    ASSERT_EQ(load(data, *file), 1);
    EXPECT_EQ(data.Info.Invert, 1);
    EXPECT_EQ(data.Info.Photometric, kPhotometricMonochrome1);
    std::vector<uint8_t> out = render(data);
    EXPECT_EQ(shown(out, data, 0), 255);
    EXPECT_EQ(shown(out, data, 1), 0);
    EXPECT_EQ(allSamples(data), (std::vector<double>{0, 255, 100, 50})) << "values stay as stored";

    // Invert on a rescaled (signed) CT: below the window shows white, above it black.
    ImageSpec ct;
    ct.rows = ct.columns = 2;
    ct.pixelRepresentation = 1;
    ct.modality = "CT";
    ct.pixels = samples16({-1000, 0, 1024, 3000});
    auto ctFile = makeImage(ct);
    ctFile->getDataset()->putAndInsertString(DCM_RescaleIntercept, "-1024");
    ctFile->getDataset()->putAndInsertString(DCM_RescaleSlope, "1");
    ctFile->getDataset()->putAndInsertString(DCM_WindowCenter, "0");
    ctFile->getDataset()->putAndInsertString(DCM_WindowWidth, "400");
    _INSTANCE_PIXEL_DATA_ ctData;
    ASSERT_EQ(load(ctData, *ctFile), 1);
    const std::vector<uint8_t> normal = render(ctData);
    ctData.Info.Invert = 1;
    const std::vector<uint8_t> inverted = render(ctData);
    EXPECT_EQ(shown(normal, ctData, 0), 0);
    EXPECT_EQ(shown(inverted, ctData, 0), 255);
    EXPECT_EQ(shown(normal, ctData, 3), 255);
    EXPECT_EQ(shown(inverted, ctData, 3), 0);
    EXPECT_EQ(shown(normal, ctData, 2), 127); // 0 HU in the middle of -200..200
    EXPECT_EQ(shown(inverted, ctData, 2), 128);
}

TEST(InstancePixelData, KeepsTheFullImageSize)
{
    ImageSpec spec;
    spec.rows = 515;
    spec.columns = 514;
    spec.bitsAllocated = spec.bitsStored = 8;
    spec.highBit = 7;
    spec.pixels.assign(514 * 515, 10);
    spec.pixels.back() = 250;
    auto file = makeImage(spec);
    _INSTANCE_PIXEL_DATA_ data;
    ASSERT_EQ(load(data, *file), 1);
    EXPECT_EQ(data.Info.Width, 514);
    EXPECT_EQ(data.Info.Height, 515);
    EXPECT_EQ(data.Pixels.size(), size_t(514 * 515));
    const _IMAGE_PIXEL_INFO_ display = data.Info.MakeDisplayInfo8();
    EXPECT_EQ(display.RowBytes, 516u);
    std::vector<uint8_t> out(516 * 515, 0xEE);
    ASSERT_EQ(data.RenderFrame(0, out.data(), display, 0, 255), 1);
    EXPECT_EQ(out[size_t(514) * 516 + 513], 250) << "last pixel of the last row";
    EXPECT_EQ(out[513], 10);
    EXPECT_EQ(out[514], 0xEE) << "row padding untouched";
}

TEST(InstancePixelData, DeferredLoadingShowsABlackPlaceholderFirst)
{
    ImageSpec spec;
    spec.rows = 3;
    spec.columns = 5;
    spec.bitsStored = 12;
    spec.highBit = 11;
    spec.pixels = samples16(std::vector<int>(15, 900));
    auto file = makeImage(spec);
    FrameDecoder decoder(file->getDataset());
    _INSTANCE_PIXEL_DATA_ data;
    ASSERT_EQ(data.Deferred, 1);
    ASSERT_EQ(data.LoadPixelData(&decoder), 1);
    EXPECT_EQ(data.PlaceholderReady, 1);
    EXPECT_EQ(data.Loaded, 0);
    EXPECT_EQ(data.Info.Width, 5);
    EXPECT_EQ(data.Info.BitsPerSample, 12u);
    EXPECT_EQ(data.Pixels, std::vector<uint8_t>(30, 0));
    EXPECT_EQ(render(data)[0], 0) << "the placeholder renders black";
    EXPECT_EQ(data.SetImageFormat(7, 7, 8, 1), 1) << "format already prepared";
    EXPECT_EQ(data.Info.Width, 5);

    ASSERT_EQ(data.LoadPixelData(&decoder), 1);
    EXPECT_EQ(data.Loaded, 1);
    EXPECT_EQ(sample(data, 14), 900);
}

TEST(InstancePixelData, FailuresGiveAReasonAndLeaveOtherFramesLoadable)
{
    _INSTANCE_PIXEL_DATA_ data;
    data.Deferred = 0;
    EXPECT_EQ(data.LoadPixelData(static_cast<FrameDecoder *>(nullptr)), 0);
    EXPECT_FALSE(data.LastError.isEmpty());

    ImageSpec spec;
    spec.rows = spec.columns = 2;
    spec.frames = 3;
    spec.pixels = samples16({1, 2, 3, 4, 5, 6, 7, 8, 9}); // frame 3 is cut short
    auto file = makeImage(spec);
    _INSTANCE_PIXEL_DATA_ second;
    ASSERT_EQ(load(second, *file, 1), 1) << second.LastError.toStdString();
    EXPECT_EQ(allSamples(second), (std::vector<double>{5, 6, 7, 8}));
    _INSTANCE_PIXEL_DATA_ third;
    EXPECT_EQ(load(third, *file, 2), 0);
    EXPECT_TRUE(third.LastError.contains(QLatin1String("frame 3"))) << third.LastError.toStdString();
    EXPECT_EQ(third.Loaded, 0);
    EXPECT_EQ(render(second)[0], 0) << "the loaded frame still renders";

    file->getDataset()->findAndDeleteElement(DCM_PixelData);
    _INSTANCE_PIXEL_DATA_ none;
    EXPECT_EQ(load(none, *file), 0);
    EXPECT_TRUE(none.LastError.contains(QLatin1String("Pixel Data")));
}

TEST(InstancePixelData, PaletteColourBecomesRgb)
{
    ImageSpec spec;
    spec.rows = 2;
    spec.columns = 2;
    spec.bitsAllocated = spec.bitsStored = 8;
    spec.highBit = 7;
    spec.photometric = "PALETTE COLOR";
    spec.pixels = {0, 10, 11, 200};
    auto file = makeImage(spec);
    DcmDataset *ds = file->getDataset();
    // 16-bit entries from input 10 on; below 10 the first entry applies, beyond the end the last.
    std::vector<Uint16> red, green, blue;
    for (int i = 0; i < 100; ++i) {
        red.push_back(Uint16(i * 256));
        green.push_back(Uint16((255 - i) * 256 + 0xFF));
        blue.push_back(0x8000);
    }
    const Uint16 descriptor[3] = {100, 10, 16};
    ds->putAndInsertUint16Array(DCM_RedPaletteColorLookupTableDescriptor, descriptor, 3);
    ds->putAndInsertUint16Array(DCM_GreenPaletteColorLookupTableDescriptor, descriptor, 3);
    ds->putAndInsertUint16Array(DCM_BluePaletteColorLookupTableDescriptor, descriptor, 3);
    ds->putAndInsertUint16Array(DCM_RedPaletteColorLookupTableData, red.data(), 100);
    ds->putAndInsertUint16Array(DCM_GreenPaletteColorLookupTableData, green.data(), 100);
    ds->putAndInsertUint16Array(DCM_BluePaletteColorLookupTableData, blue.data(), 100);
    _INSTANCE_PIXEL_DATA_ data;
    ASSERT_EQ(load(data, *file), 1) << data.LastError.toStdString();
    EXPECT_EQ(data.Info.SamplesPerPixel, 3);
    EXPECT_EQ(data.Info.BytesPerPixel, 3u);
    EXPECT_EQ(data.Info.Photometric, kPhotometricPaletteColor);
    EXPECT_EQ(data.Pixels, (std::vector<uint8_t>{0, 255, 128, 0, 255, 128, 1, 254, 128, 99, 156, 128}));
    // Rendered through the full window, rows padded to 8 bytes.
    const std::vector<uint8_t> out = render(data);
    EXPECT_TRUE(std::equal(data.Pixels.begin(), data.Pixels.begin() + 6, out.begin()));
    EXPECT_TRUE(std::equal(data.Pixels.begin() + 6, data.Pixels.end(), out.begin() + 8));
}

TEST(InstancePixelData, OverlaysBurnIntoCtAndMrOnly)
{
    struct Case
    {
        const char *name;
        const char *modality;
        int pixelRepresentation;
        const char *intercept;
        double burnt; // value of overlay pixels; 0: not burnt
    };
    const Case cases[] = {
        {"MR", "MR", 0, nullptr, 4095},
        {"rescaled CT", "CT", 1, "-1024", 32767},
        {"other modalities", "OT", 0, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImageSpec spec;
        spec.rows = 4;
        spec.columns = 5;
        spec.bitsStored = 12;
        spec.highBit = 11;
        spec.pixelRepresentation = c.pixelRepresentation;
        spec.modality = c.modality;
        spec.pixels = samples16(std::vector<int>(20, 0));
        auto file = makeImage(spec);
        DcmDataset *ds = file->getDataset();
        if (c.intercept) {
            ds->putAndInsertString(DCM_RescaleIntercept, c.intercept);
            ds->putAndInsertString(DCM_RescaleSlope, "1");
        }
        // A 2 x 3 overlay at row 2, column 3: bits 1 0 1 / 0 1 0, first pixel in the lowest bit.
        ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0010), 2);
        ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0011), 3);
        ds->putAndInsertString(DcmTagKey(0x6000, 0x0040), "G");
        const Sint16 origin[2] = {2, 3};
        ds->putAndInsertSint16Array(DcmTagKey(0x6000, 0x0050), origin, 2);
        ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0100), 1);
        ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0102), 0);
        const Uint16 bits = 0x0015;
        ds->putAndInsertUint16Array(DcmTagKey(0x6000, 0x3000), &bits, 1);
        _INSTANCE_PIXEL_DATA_ data;
        ASSERT_EQ(load(data, *file), 1) << data.LastError.toStdString();
        const double base = c.intercept ? -1024 : 0;
        std::vector<double> expected(20, base);
        if (c.burnt != 0)
            for (int index : {1 * 5 + 2, 1 * 5 + 4, 2 * 5 + 3})
                expected[size_t(index)] = c.burnt;
        EXPECT_EQ(allSamples(data), expected);
        // The histogram is of the image's own samples: the 20 of the base value, none burnt.
        const std::vector<uint32_t> &histogram = data.EnsureHistogram();
        const unsigned mask = unsigned(histogram.size() - 1);
        ASSERT_FALSE(histogram.empty());
        EXPECT_EQ(histogram[unsigned(int(base)) & mask], 20u);
        if (c.burnt != 0) {
            EXPECT_EQ(histogram[unsigned(int(c.burnt)) & mask], 0u);
        }
    }
}

TEST(InstancePixelData, HistogramIsMadeWhenFirstAskedFor)
{
    // A 16-bit image's histogram has 65,536 bins: none is made while loading.
    ImageSpec spec;
    spec.rows = 2;
    spec.columns = 3;
    spec.bitsStored = 16;
    spec.highBit = 15;
    spec.pixels = samples16({7, 7, 7, 9, 9, 60000});
    auto file = makeImage(spec);
    _INSTANCE_PIXEL_DATA_ data;
    ASSERT_EQ(load(data, *file), 1) << data.LastError.toStdString();
    EXPECT_TRUE(data.Histogram.empty());
    EXPECT_EQ(data.HistogramPending, 1);
    // Square-root scaled to the largest bin: 3 stays 3, 2 becomes trunc(3 x sqrt(2 / 3)) = 2,
    // 1 becomes trunc(3 x sqrt(1 / 3)) = 1.
    const std::vector<uint32_t> &histogram = data.EnsureHistogram();
    ASSERT_EQ(histogram.size(), 65536u);
    EXPECT_EQ(data.HistogramSize, 65536);
    EXPECT_EQ(histogram[7], 3u);
    EXPECT_EQ(histogram[9], 2u);
    EXPECT_EQ(histogram[60000], 1u);
    EXPECT_EQ(histogram[8], 0u);
    EXPECT_EQ(data.HistogramPending, 0);
    // A copy keeps what the original has; a new load drops the old histogram.
    _INSTANCE_PIXEL_DATA_ copy;
    copy.CopyFrom(data);
    EXPECT_EQ(copy.Histogram, data.Histogram);
    ASSERT_EQ(load(data, *file), 1);
    EXPECT_TRUE(data.Histogram.empty());
    EXPECT_EQ(data.EnsureHistogram()[7], 3u);
}

TEST(InstancePixelData, OrientationMovesEveryBufferAndResets)
{
    ImageSpec spec;
    spec.rows = 2;
    spec.columns = 3;
    spec.pixels = samples16({1, 2, 3, 4, 5, 6});
    auto file = makeImage(spec);
    _INSTANCE_PIXEL_DATA_ data;
    ASSERT_EQ(load(data, *file), 1);
    ASSERT_EQ(data.AllocSlot(2), 1);
    EXPECT_EQ(data.AllocSlot(2), 0) << "slot exists";
    ASSERT_EQ(data.ApplyOrientation(kOpMirrorLeftRight), 1);
    ASSERT_EQ(data.ApplyOrientation(kOpTurnRight), 1);
    EXPECT_EQ(data.Info.OrientationState, 6u);
    EXPECT_EQ(data.Info.Width, 2);
    EXPECT_EQ(data.Info.Height, 3);
    // Mirrored: (3 2 1) (6 5 4); turned right: (6 3) (5 2) (4 1).
    EXPECT_EQ(allSamples(data), (std::vector<double>{6, 3, 5, 2, 4, 1}));
    EXPECT_EQ(data.SlotPixels[2], data.Pixels);

    // Renders take the screen's slot when there is one.
    const uint8_t kept = data.SlotPixels[2][0];
    data.SlotPixels[2][0] = 1;
    EXPECT_EQ(render(data, 0)[0], 255);
    EXPECT_EQ(render(data, 2)[0], 0);
    EXPECT_EQ(render(data, 3)[0], 255);
    data.SlotPixels[2][0] = kept;

    _INSTANCE_PIXEL_DATA_ copy;
    copy.CopyFrom(data);
    EXPECT_EQ(copy.Pixels, data.Pixels);
    EXPECT_EQ(copy.SlotPixels[2], data.SlotPixels[2]);
    EXPECT_EQ(copy.UseCount, 0);

    data.Info.WindowLow = 3;
    ASSERT_EQ(data.ResetOrientation(), 1);
    EXPECT_EQ(data.Info.OrientationState, 1u);
    EXPECT_EQ(data.Info.Width, 3);
    EXPECT_EQ(data.Info.Height, 2);
    EXPECT_EQ(data.Info.WindowLow, data.LoadedInfo.WindowLow);
    EXPECT_EQ(allSamples(data), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(data.SlotPixels[2], data.Pixels);
    EXPECT_EQ(data.ApplyOrientation(9), 0);

    _INSTANCE_PIXEL_DATA_ empty;
    EXPECT_EQ(empty.ApplyOrientation(kOpTurnLeft), 0);
    EXPECT_EQ(empty.ResetOrientation(), 0);
}

TEST(InstancePixelData, SampleFilesLoadTheSameImageWhateverTheirEncoding)
{
    ZAVRIX_REQUIRE_PYDICOM();
    auto loadFile = [](const char *name, _INSTANCE_PIXEL_DATA_ &data, int frame = 0) {
        auto decoder = FrameDecoder::open(testdata::pydicomFile(QString::fromLatin1(name)));
        ASSERT_TRUE(decoder);
        data.Deferred = 0;
        data.FrameIndex = frame;
        ASSERT_EQ(data.LoadPixelData(decoder.get()), 1) << name << ": " << data.LastError.toStdString();
    };
    _INSTANCE_PIXEL_DATA_ mr;
    loadFile("MR_small.dcm", mr);
    EXPECT_FLOAT_EQ(mr.Info.WindowLow, 600 - 800);
    EXPECT_FLOAT_EQ(mr.Info.WindowHigh, 600 + 800);
    for (const char *twin : {"MR_small_RLE.dcm", "MR_small_jpeg_ls_lossless.dcm", "MR_small_jp2klossless.dcm",
                             "MR_small_bigendian.dcm"}) {
        SCOPED_TRACE(twin);
        _INSTANCE_PIXEL_DATA_ other;
        loadFile(twin, other);
        EXPECT_EQ(other.Pixels, mr.Pixels);
        EXPECT_EQ(render(other), render(mr));
    }

    // Through the program's data-set wrapper.
    CMyDicomDS wrapper;
    ASSERT_EQ(wrapper.LoadFile(testdata::pydicomFile(QStringLiteral("MR_small_jp2klossless.dcm"))), 0);
    _INSTANCE_PIXEL_DATA_ wrapped;
    wrapped.Deferred = 0;
    ASSERT_EQ(wrapped.LoadPixelData(&wrapper), 1) << wrapped.LastError.toStdString();
    EXPECT_EQ(wrapped.Pixels, mr.Pixels);
    CMyDicomDS empty;
    EXPECT_EQ(wrapped.LoadPixelData(&empty), 0);

    _INSTANCE_PIXEL_DATA_ ct;
    loadFile("CT_small.dcm", ct);
    EXPECT_EQ(ct.ToolkitRange, 0);
    EXPECT_EQ(sample(ct, 0), 175 - 1024);
    // Signed 16-bit CT with intercept -1024 stays 16-bit, the size of its raw pixels: the
    // width follows the values present, and every value is the stored one plus the intercept.
    EXPECT_EQ(ct.Info.BitsPerSample, 16u);
    EXPECT_EQ(ct.Pixels.size(), size_t(128 * 128 * 2));
    {
        auto decoder = FrameDecoder::open(testdata::pydicomFile(QStringLiteral("CT_small.dcm")));
        ASSERT_TRUE(decoder);
        platform::dicom::DecodedFrame stored;
        ASSERT_EQ(decoder->decode(0, stored), FrameDecoder::Status::Ok);
        ASSERT_TRUE(stored.isSigned);
        const auto *raw = reinterpret_cast<const int16_t *>(stored.samples.data());
        size_t wrong = 0;
        for (size_t i = 0; i < size_t(128 * 128); ++i)
            wrong += sample(ct, i) != raw[i] - 1024;
        EXPECT_EQ(wrong, 0u);
    }

    // Deeper colour renders to the same display bytes through the full window.
    _INSTANCE_PIXEL_DATA_ rgb8;
    loadFile("SC_rgb_rle.dcm", rgb8);
    for (const char *deeper : {"SC_rgb_rle_16bit.dcm", "SC_rgb_rle_32bit.dcm"}) {
        SCOPED_TRACE(deeper);
        _INSTANCE_PIXEL_DATA_ other;
        loadFile(deeper, other);
        EXPECT_EQ(render(other), render(rgb8));
    }

    _INSTANCE_PIXEL_DATA_ dose;
    loadFile("rtdose.dcm", dose, 14);
    EXPECT_EQ(dose.Info.BitsPerSample, 32u);
    EXPECT_EQ(dose.Info.BytesPerSample, 4);
}
