/*
 * Runs the pixel kernels on small hand-made buffers with worked-out results, and on large
 * generated frames where different ways of computing must agree byte for byte. Window kernels
 * share one function pointer type, so the case tables can name any of them; row packs plain
 * numbers into sample bytes and read turns result bytes back into numbers. Calls report 1 for done
 * and 0 for refused arguments, and both answers are checked. One test forces the window path and
 * the thread limit through settings outside the kernel call, and sets them to Auto and 0 after
 * each case so that later calls are not held to a forced path.
 */
#include "model/pixel_kernels.h"

// std
#include <cmath>
#include <cstring>
#include <vector>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "model/instance_pixel_data.h"

namespace {

using WindowKernel = int (*)(const void *, void *, int, int, int, int, int, int, float, float);

// One row of samples of the given width, built from plain numbers.
std::vector<uint8_t> row(int bytes, const std::vector<double> &values)
{
    // Samples are packed without gaps, so the row is values.size() * bytes long. The bytes
    // argument can be at most 8, the size of the integer copied from below.
    std::vector<uint8_t> out(values.size() * size_t(bytes));
    for (size_t i = 0; i < values.size(); ++i) {
        // A 64-bit integer holds -200000 and 4294967295 alike, so one path serves signed and
        // unsigned samples. A fraction would be cut off here.
        const long long v = (long long)values[i];
        // Taking the low bytes keeps negative numbers intact: -200 in 2 bytes becomes 0x38, 0xFF,
        // which a signed 16-bit kernel reads as -200 again.
        std::memcpy(out.data() + i * size_t(bytes), &v, size_t(bytes)); // little-endian host
    }
    return out;
}

// The index counts samples, not bytes, and the sample is taken as unsigned, as the expected
// outputs are. A double compares directly with the numbers in the case table.
double read(const std::vector<uint8_t> &buffer, int bytes, size_t i)
{
    // Must start at zero: a 1- or 2-byte sample fills only the low bytes of v. A sample of more
    // than 4 bytes would overrun it.
    uint32_t v = 0;
    std::memcpy(&v, buffer.data() + i * size_t(bytes), size_t(bytes));
    return v;
}

} // namespace

// Each case runs as a two-row image, so one call checks the mapping, the step from row to row in
// both buffers and the gap after a destination row.
TEST(PixelKernels, WindowMapsSamplesByTheFormula)
{
    struct Case
    {
        const char *name;
        // Argument order: source, destination, source bits, destination bits, source row bytes,
        // destination row bytes, width, height, low and high end of the window.
        WindowKernel kernel;
        // Bytes give the storage size and bits the value range: a 12-bit sample takes 2 bytes but
        // counts only up to 4095.
        int srcBytes, dstBytes, srcBits, dstBits;
        // A float cannot hold 4294967295 and rounds it to 4294967296, so the full 32-bit windows
        // end one above the largest sample, which must still reach 255 or, inverted, 0.
        float low, high;
        std::vector<double> in, out;
    };
    // The expected numbers pin the rounding. Sample 16 of 0..4095 must give 1 although 16 * 255 /
    // 4095 is 0.996, while 150 in 100..200 must give 127 although the exact middle is 127.5.
    // Neither cutting off nor rounding to nearest on a scale of 255 meets both.
    const Case cases[] = {
        {"8-bit identity", WindowU8ToU8, 1, 1, 8, 8, 0, 255, {0, 1, 128, 254, 255}, {0, 1, 128, 254, 255}},
        {"8-bit window 100..200", WindowU8ToU8, 1, 1, 8, 8, 100, 200, {50, 100, 150, 200, 250}, {0, 0, 127, 255, 255}},
        {"12-bit to 8-bit", WindowU16ToU8, 2, 1, 12, 8, 0, 4095, {0, 15, 16, 2048, 4095}, {0, 0, 1, 128, 255}},
        {"16-bit to 16-bit", WindowU16ToU16, 2, 2, 16, 16, 0, 65535, {0, 1234, 65535}, {0, 1234, 65535}},
        {"signed 8-bit", WindowS8ToU8, 1, 1, 8, 8, -128, 127, {-128, 0, 127}, {0, 128, 255}},
        {"CT window on water", WindowS16ToU8, 2, 1, 16, 8, -200, 200, {-1000, -200, 0, 200, 1000}, {0, 0, 127, 255, 255}},
        {"CT to 16-bit", WindowS16ToU16, 2, 2, 16, 16, -1024, 3071, {-2000, -1024, 3071}, {0, 0, 65535}},
        {"32-bit full range", WindowU32ToU8, 4, 1, 32, 8, 0, 4294967295.0f, {0, 2147483648.0, 4294967295.0}, {0, 128, 255}},
        {"signed 32-bit", WindowS32ToU8, 4, 1, 32, 8, -100000, 100000, {-200000, -100000, 100000, 200000}, {0, 0, 255, 255}},
        {"inverted 8-bit", WindowU8ToU8Inverted, 1, 1, 8, 8, 0, 255, {0, 100, 255}, {255, 155, 0}},
        {"inverted 12-bit, full window", WindowU16ToU8Inverted, 2, 1, 12, 8, 0, 4095, {0, 16, 4095}, {255, 254, 0}},
        // The window still selects the same samples: only the grey scale runs the other way.
        {"inverted 12-bit, narrow window", WindowU16ToU8Inverted, 2, 1, 12, 8, 1000, 2000,
         {500, 1000, 1250, 2000, 3000}, {255, 255, 191, 0, 0}},
        {"not inverted, same window", WindowU16ToU8, 2, 1, 12, 8, 1000, 2000, {500, 1000, 1250, 2000, 3000},
         {0, 0, 63, 255, 255}},
        {"inverted CT", WindowS16ToU8Inverted, 2, 1, 16, 8, -200, 200, {-1000, -200, 200, 1000}, {255, 255, 0, 0}},
        {"inverted signed 8-bit", WindowS8ToU8Inverted, 1, 1, 8, 8, -128, 127, {-128, 127}, {255, 0}},
        {"inverted CT to 16-bit", WindowS16ToU16Inverted, 2, 2, 16, 16, -1024, 3071, {-1024, 3071}, {65535, 0}},
        {"inverted 16-bit to 16-bit", WindowU16ToU16Inverted, 2, 2, 16, 16, 0, 65535, {0, 65535}, {65535, 0}},
        {"inverted 32-bit", WindowU32ToU8Inverted, 4, 1, 32, 8, 0, 4294967295.0f, {0, 4294967295.0}, {255, 0}},
        {"inverted signed 32-bit", WindowS32ToU8Inverted, 4, 1, 32, 8, -10, 10, {-10, 10}, {255, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows: the second one reversed, with padding after each destination row.
        std::vector<double> second(c.in.rbegin(), c.in.rend());
        std::vector<uint8_t> src = row(c.srcBytes, c.in);
        const std::vector<uint8_t> src2 = row(c.srcBytes, second);
        src.insert(src.end(), src2.begin(), src2.end());
        const int n = int(c.in.size());
        // Four spare bytes make the row length differ from the packed width: five 8-bit samples
        // give 9. A kernel that ignored the row length would write the second row 4 bytes too
        // early.
        const int dstRow = n * c.dstBytes + 4;
        // The fill value marks bytes the kernel has not written, which the padding check at the
        // end of the loop relies on.
        std::vector<uint8_t> dst(size_t(dstRow) * 2, 0xAB);
        ASSERT_EQ(c.kernel(src.data(), dst.data(), c.srcBits, c.dstBits, n * c.srcBytes, dstRow, n, 2, c.low, c.high), 1);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(read(dst, c.dstBytes, size_t(i)), c.out[size_t(i)]) << "sample " << c.in[size_t(i)];
            // Copied out so that it starts at index 0, because read counts whole samples from the
            // start of a buffer.
            std::vector<uint8_t> second_row(dst.begin() + dstRow, dst.end());
            // The second row went in reversed: with n = 5 the result for sample 0 is found at
            // index 4.
            EXPECT_EQ(read(second_row, c.dstBytes, size_t(n - 1 - i)), c.out[size_t(i)]);
        }
        // Looks at the last padding byte of the first row, at dstRow - 1, just before the second
        // row starts.
        EXPECT_EQ(dst[size_t(dstRow) - 1], 0xAB) << "row padding untouched";
    }
}

// Each call spoils one thing in an otherwise valid request for a 4 x 1 image, so a return of 0
// points to that argument: empty window, reversed window, null source, zero source bits, zero
// height, zero width.
TEST(PixelKernels, WindowRejectsBadArguments)
{
    uint8_t src[4] = {1, 2, 3, 4};
    uint8_t dst[4] = {9, 9, 9, 9};
    // A window with equal ends has no width to scale by, so the kernel itself refuses it.
    // MapWindow, tested below, accepts the same kind of window.
    EXPECT_EQ(WindowU8ToU8(src, dst, 8, 8, 4, 4, 4, 1, 10, 10), 0);
    EXPECT_EQ(WindowU8ToU8(src, dst, 8, 8, 4, 4, 4, 1, 20, 10), 0);
    EXPECT_EQ(WindowU8ToU8(nullptr, dst, 8, 8, 4, 4, 4, 1, 0, 255), 0);
    EXPECT_EQ(WindowU8ToU8(src, dst, 0, 8, 4, 4, 4, 1, 0, 255), 0);
    EXPECT_EQ(WindowU8ToU8(src, dst, 8, 8, 4, 4, 4, 0, 0, 255), 0);
    EXPECT_EQ(WindowU8ToU8(src, dst, 8, 8, 4, 4, 0, 1, 0, 255), 0);
    // A refused call must leave the destination as it was; 9 is the fill value from above.
    EXPECT_EQ(dst[0], 9);
}

TEST(PixelKernels, MapWindowWidensAnEmptyWindowAndChecksSizes)
{
    _INSTANCE_PIXEL_DATA_ data;
    _IMAGE_PIXEL_INFO_ s;
    s.Width = 2;
    s.Height = 1;
    s.SetFormat(12, 1);
    const uint16_t src[2] = {299, 300};
    // Derived from the source description, so both sizes agree at 2 x 1 until the copy below
    // changes its height.
    _IMAGE_PIXEL_INFO_ d = s.MakeDisplayInfo8();
    uint8_t dst[4] = {7, 7, 7, 7};
    // With both ends at 300 the result is a step: 299 must fall on the black side and 300 on the
    // white side, with no grey between them.
    ASSERT_EQ(data.MapWindow(src, s, dst, d, 300, 300), 1);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], 255);

    _IMAGE_PIXEL_INFO_ other = d;
    // Only the height now disagrees with the source, and the window 0..4095 is a valid one, so the
    // refusal can come only from the size.
    other.Height = 2;
    uint8_t untouched[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(data.MapWindow(src, s, untouched, other, 0, 4095), 0);
    EXPECT_EQ(untouched[0], 7);
}

TEST(PixelKernels, MirrorsAndTurnsMoveWholePixels)
{
    using Fn = int (*)(void *, int, int, int);
    // Pixel sizes with their own functions name them here. The 6-byte row has null pointers, which
    // send it to the general functions that take the pixel size as an argument.
    const struct
    {
        int bytes;
        Fn mirror, turn;
    } sizes[] = {
        {1, MirrorRows8, TurnQuarter8}, {2, MirrorRows16, TurnQuarter16},
        {3, MirrorRows24, TurnQuarter24}, {4, MirrorRows32, TurnQuarter32}, {6, nullptr, nullptr},
    };
    // Unequal sides are needed: in a square image, swapping width and height would go unnoticed.
    const int w = 3, h = 2;
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.bytes);
        const int n = size.bytes;
        // Every byte says which pixel it belongs to and which byte of it it is.
        std::vector<uint8_t> image(size_t(w * h * n));
        // Pixel 4, byte 2 holds 4 * 16 + 2 = 66. The scheme stays unique while a pixel has at most
        // 16 bytes and the image at most 16 pixels; here the largest value is 85.
        for (int p = 0; p < w * h; ++p)
            for (int b = 0; b < n; ++b)
                image[size_t(p * n + b)] = uint8_t(p * 16 + b);
        // Width is a parameter because the turned image has rows of h pixels, not w.
        auto pixel = [&](const std::vector<uint8_t> &img, int width, int r, int c) {
            return std::vector<uint8_t>(img.begin() + (r * width + c) * n, img.begin() + (r * width + c + 1) * n);
        };
        auto mirror = [&](void *b, int flag) {
            return size.mirror ? size.mirror(b, w, h, flag) : MirrorRowsAny(b, w, h, n, flag);
        };
        auto turn = [&](void *b, int flag) {
            return size.turn ? size.turn(b, w, h, flag) : TurnQuarterAny(b, w, h, n, flag);
        };
        // Flag 0 swaps left and right or turns to the left; flag 1 swaps top and bottom or turns
        // to the right.
        for (int flag = 0; flag <= 1; ++flag) {
            // Both operations work in place, so each gets its own copy and image stays as the
            // reference.
            std::vector<uint8_t> m = image;
            ASSERT_EQ(mirror(m.data(), flag), 1);
            std::vector<uint8_t> t = image;
            ASSERT_EQ(turn(t.data(), flag), 1);
            for (int r = 0; r < h; ++r) {
                for (int c = 0; c < w; ++c) {
                    // Follows each source pixel to its new place. With w = 3 and h = 2, the pixel
                    // at row 0, column 0 lands at row 0, column 1 after a right turn and at row 2,
                    // column 0 after a left turn.
                    const auto original = pixel(image, w, r, c);
                    if (flag)
                        EXPECT_EQ(pixel(m, w, h - 1 - r, c), original);
                    else
                        EXPECT_EQ(pixel(m, w, r, w - 1 - c), original);
                    // The turned image is h wide and w high.
                    if (flag)
                        EXPECT_EQ(pixel(t, h, c, h - 1 - r), original);
                    else
                        EXPECT_EQ(pixel(t, h, w - 1 - c, r), original);
                }
            }
        }
    }
    // Refusals: a null image, a width of zero, and a pixel size of 5 bytes, which the general
    // function does not take although it takes 6.
    EXPECT_EQ(MirrorRows8(nullptr, 2, 2, 0), 0);
    uint8_t one = 1;
    EXPECT_EQ(TurnQuarter8(&one, 0, 1, 0), 0);
    EXPECT_EQ(MirrorRowsAny(&one, 1, 1, 5, 0), 0);
}

TEST(PixelKernels, RotateResampleCopiesWholePixelsFromRowAndColumnZero)
{
    uint8_t dst[64] = {};
    const uint8_t src[64] = {1};
    // Both calls must be refused: this one asks for a turn of 0, the next has a real turn but
    // passes 2 for the destination and 3 for the source.
    EXPECT_EQ(RotateResample(dst, 4, 4, 2, src, 4, 4, 2, 0.0f, 1.0f), 0);
    EXPECT_EQ(RotateResample(dst, 4, 4, 2, src, 4, 4, 3, 0.5f, 1.0f), 0);

    // A turn too small to move any pixel: the copy must equal the source, row and column 0
    // included, with every pixel carried whole. Sampling at pixel centres keeps tiny turns
    // from stepping outside; the unshifted call lands exactly on (0, 0) for the first pixel.
    for (int bytes : {1, 2, 3, 4}) {
        SCOPED_TRACE(bytes);
        const int w = 5, h = 4;
        std::vector<uint8_t> source(size_t(w * h * bytes));
        // Values run from 1 to at most 80, so none repeats and none equals 0, the black used
        // outside the source, or the 0xEE fill. A misplaced, blackened or skipped byte therefore
        // shows.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t(i + 1);
        std::vector<uint8_t> out(source.size(), 0xEE);
        ASSERT_EQ(ResampleRotated(out.data(), w, h, w * bytes, source.data(), w, h, w * bytes, bytes, 0, 0, 0.5f,
                                  0.5f, -1e-5f, 1.0f),
                  1);
        EXPECT_EQ(out, source);
        std::vector<uint8_t> corner(source.size(), 0xEE);
        // Same call without the half-pixel shift. Only the first pixel is compared, all of its
        // bytes.
        ASSERT_EQ(ResampleRotated(corner.data(), w, h, w * bytes, source.data(), w, h, w * bytes, bytes, 0, 0, 0, 0,
                                  -1e-5f, 1.0f),
                  1);
        EXPECT_TRUE(std::equal(corner.begin(), corner.begin() + bytes, source.begin()));
    }

    // Destination points outside the source are black.
    const uint8_t grey[4] = {200, 200, 200, 200};
    uint8_t big[36];
    // Filled with a value other than 0, so that black in the corners proves the kernel wrote it.
    std::memset(big, 0xEE, sizeof big);
    // Point (3, 3) of the 6 x 6 destination is laid on point (1, 1) of the 2 x 2 source. Corner
    // (0, 0) then falls near (-2, -2) and corner (5, 5) near (3, 3), both outside, while index 3 *
    // 6 + 3 is inside.
    ASSERT_EQ(ResampleRotated(big, 6, 6, 6, grey, 2, 2, 2, 1, 3, 3, 1, 1, 1e-5f, 1.0f), 1);
    EXPECT_EQ(big[0], 0);
    EXPECT_EQ(big[35], 0);
    EXPECT_EQ(big[3 * 6 + 3], 200);
}

TEST(PixelKernels, OverlayBurnsSetBitsWithinTheImageWidth)
{
    // 10 pixels wide, overlay rows of 2 bytes; bits beyond the width must not reach the image.
    const uint8_t overlay[4] = {0x81, 0xFF, 0x40, 0x00};
    std::vector<uint16_t> image(20, 5);
    ASSERT_EQ(BurnOverlay16(overlay, image.data(), 1, 2, 2, 10, 4095), 1);
    // The highest bit of an overlay byte is the leftmost pixel: 0x40 in the second row sets pixel
    // 1. In the first row 0x81 sets pixels 0 and 7, and of 0xFF only the first two bits, pixels 8
    // and 9, lie within the width.
    const std::vector<uint16_t> expected = {4095, 5, 5, 5, 5, 5, 5, 4095, 4095, 4095,
                                            5,    4095, 5, 5, 5, 5, 5, 5, 5, 5};
    EXPECT_EQ(image, expected);
    std::vector<uint8_t> grey(20, 5);
    // The burn value 0x1FF does not fit in a byte, and the pixel must end up at 0xFF.
    ASSERT_EQ(BurnOverlay8(overlay, grey.data(), 1, 2, 2, 10, 0x1FF), 1);
    EXPECT_EQ(grey[0], 0xFF);
    // Differs from the accepted call in passing 2 where that one passes 1; the next call is
    // refused for its null overlay.
    EXPECT_EQ(BurnOverlay8(overlay, grey.data(), 2, 2, 2, 10, 255), 0);
    EXPECT_EQ(BurnOverlay16(nullptr, image.data(), 1, 2, 2, 10, 255), 0);
}

TEST(PixelKernels, LookupTablesMapSamplesAndChannels)
{
    std::vector<uint32_t> table(256);
    // The lowest byte falls as i rises, the second equals i and the third is half of it, so
    // swapped components give different results. Entry 10 holds 245, 10, 5. The top byte is 0xFF
    // and must stay out of the grey mean.
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = (255 - i) | (i << 8) | ((i / 2) << 16) | 0xFF000000u;
    // Grey: mean of the three components.
    std::vector<uint8_t> grey = {0, 10, 255};
    ASSERT_EQ(ApplyPaletteToGray8(grey.data(), table.data(), 3, 1, 8), 1);
    EXPECT_EQ(grey, (std::vector<uint8_t>{85, 86, 127})); // (255+0+0)/3, (245+10+5)/3, (0+255+127)/3
    // 16-bit samples take the entry at v mod 2^bits, scaled to the depth.
    std::vector<uint16_t> deep = {256 + 10};
    // Sample 266 mod 256 is 10, so entry 10 is used.
    ASSERT_EQ(ApplyPaletteToGray16(deep.data(), table.data(), 1, 1, 8), 1);
    EXPECT_EQ(deep[0], 86); // 260 / 3 = 86.67
    // Channels: each byte of the pixel through the same byte of its own entry.
    std::vector<uint8_t> rgb = {10, 20, 30, 99, 0, 1, 2, 99};
    ASSERT_EQ(ApplyPaletteChannels24(rgb.data(), table.data(), 2, 1, 8), 1);
    // Two pixels of 3 bytes end after the sixth byte, so the last 2 and 99 must stay as they were.
    // The fourth byte starts the second pixel: 99 becomes 255 - 99 = 156.
    EXPECT_EQ(rgb, (std::vector<uint8_t>{245, 20, 15, 156, 0, 0, 2, 99}));
    std::vector<uint8_t> rgba = {10, 20, 30, 40};
    ASSERT_EQ(ApplyPaletteChannels32(rgba.data(), table.data(), 1, 1, 8), 1);
    // In a 4-byte pixel the fourth byte is not looked up: 40 stays 40.
    EXPECT_EQ(rgba, (std::vector<uint8_t>{245, 20, 15, 40}));
    EXPECT_EQ(ApplyPaletteToGray8(grey.data(), nullptr, 3, 1, 8), 0);
    EXPECT_EQ(ApplyPaletteChannels24(rgb.data(), table.data(), 0, 1, 8), 0);
}

TEST(PixelKernels, HelpersAndThreadCount)
{
    const int threads = GetKernelThreadCount();
    EXPECT_GE(threads, 1);
    EXPECT_EQ(GetKernelThreadCount(), threads);
    EXPECT_FLOAT_EQ(PowF(2.0f, 0.5f), 1.4142135f);
    // Room for 40 leading bytes and 256 entries of 4 bytes. Entry 200 therefore starts at byte
    // 840.
    std::vector<uint8_t> block(40 + 1024, 0xEE);
    InitGrayPalette(block.data());
    // Byte 39 is the last one before the entries and must not be written.
    EXPECT_EQ(block[39], 0xEE);
    EXPECT_EQ(block[40 + 4 * 200 + 0], 200);
    EXPECT_EQ(block[40 + 4 * 200 + 2], 200);
    EXPECT_EQ(block[40 + 4 * 200 + 3], 0);
}

// The table of every sample value and the formula on vector units (AVX2, AVX-512 where the
// processor has them) give the same bytes for every 8- and 16-bit sample, on one thread or many.
TEST(PixelKernels, TableAndVectorFormulaGiveTheSameBytes)
{
    // Multiplying by an odd number modulo 65536 reaches each value exactly once per 65536 steps,
    // which is why no sample is missed. The 8-bit buffer below uses 167 modulo 256 in the same
    // way.
    std::vector<uint16_t> every16(65536 * 4);
    for (size_t i = 0; i < every16.size(); ++i)
        every16[i] = uint16_t(i * 40503u); // every value, four times, in scattered order
    std::vector<uint8_t> every8(256 * 1024);
    for (size_t i = 0; i < every8.size(); ++i)
        every8[i] = uint8_t(i * 167u);
    const struct
    {
        const char *name;
        WindowKernel kernel;
        const void *src;
        // The order is bytes then bits for each side, unlike the case table of the first test,
        // which lists both byte sizes first.
        int srcBytes, srcBits, dstBytes, dstBits;
        float low, high;
    } cases[] = {
        {"12-bit", WindowU16ToU8, every16.data(), 2, 12, 1, 8, 1000.5f, 3000},
        {"16-bit inverted, window wider than the range", WindowU16ToU8Inverted, every16.data(), 2, 16, 1, 8, -50, 70000},
        {"signed CT", WindowS16ToU8, every16.data(), 2, 16, 1, 8, -1200, 800},
        {"signed CT inverted", WindowS16ToU8Inverted, every16.data(), 2, 16, 1, 8, -200, 200},
        {"signed CT to 16-bit", WindowS16ToU16, every16.data(), 2, 16, 2, 16, -1024, 3071},
        {"16-bit to 16-bit, narrow", WindowU16ToU16, every16.data(), 2, 16, 2, 16, 30000, 30001},
        {"8-bit", WindowU8ToU8, every8.data(), 1, 8, 1, 8, 10.25f, 200},
        {"signed 8-bit inverted", WindowS8ToU8Inverted, every8.data(), 1, 8, 1, 8, -100, 50},
    };
    const int w = 1024;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both buffers hold 262144 samples, so each case has 256 rows of 1024.
        const int h = int((c.srcBytes == 2 ? every16.size() : every8.size()) / size_t(w));
        // Filled in the order table on one thread, table with limit 0, formula on one thread,
        // formula with limit 0. The index printed on failure refers to this order: way 2 is the
        // formula on one thread.
        std::vector<std::vector<uint8_t>> results;
        for (WindowKernelPath path : {WindowKernelPath::Table, WindowKernelPath::Formula})
            for (int threads : {1, 0}) {
                SetWindowKernelPath(path);
                SetKernelThreadLimit(threads);
                std::vector<uint8_t> out(size_t(w) * size_t(h) * size_t(c.dstBytes));
                // An ASSERT would leave the test at once and skip the two resets below, so a
                // failure is only recorded here.
                EXPECT_EQ(c.kernel(c.src, out.data(), c.srcBits, c.dstBits, w * c.srcBytes, w * c.dstBytes, w, h,
                                   c.low, c.high),
                          1);
                results.push_back(std::move(out));
            }
        SetWindowKernelPath(WindowKernelPath::Auto);
        SetKernelThreadLimit(0);
        for (size_t i = 1; i < results.size(); ++i)
            EXPECT_TRUE(results[i] == results[0]) << "way " << i;
    }
}

TEST(PixelKernels, LargeFramesGiveTheSameBytesAsRowByRow)
{
    // Large frames go through a table and several threads; single rows take the formula.
    const int w = 700, h = 500;
    std::vector<uint16_t> src(size_t(w) * h);
    // A fixed start value gives the same samples on every run, so a failure can be repeated.
    uint32_t state = 7;
    for (auto &v : src) {
        state = state * 1664525u + 1013904223u;
        // The upper half is taken because the low bits of such a generator repeat after short
        // cycles.
        v = uint16_t(state >> 16);
    }
    // Most samples within 12 bits, some beyond them (not masked: the table must not be used for them).
    for (size_t i = 0; i < src.size(); ++i)
        if (i % 7)
            src[i] &= 0x0FFF;
    // The signed cases read the same buffer. Masked samples are 0..4095, so negative values come
    // only from the unmasked seventh ones.
    const struct
    {
        const char *name;
        WindowKernel kernel;
        int srcBits;
        float low, high;
    } cases[] = {
        {"unsigned", WindowU16ToU8, 12, 1000.5f, 3000},
        {"unsigned inverted", WindowU16ToU8Inverted, 12, -50, 5000},
        {"signed", WindowS16ToU8, 16, -1200, 800},
        {"signed inverted", WindowS16ToU8Inverted, 16, -200, 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> whole(size_t(w) * h), byRow(size_t(w) * h);
        ASSERT_EQ(c.kernel(src.data(), whole.data(), c.srcBits, 8, w * 2, w, w, h, c.low, c.high), 1);
        // Each row is a separate call with height 1, written to its own place in byRow, so the two
        // buffers can be compared as a whole.
        for (int r = 0; r < h; ++r)
            ASSERT_EQ(c.kernel(src.data() + size_t(r) * w, byRow.data() + size_t(r) * w, c.srcBits, 8, w * 2, w, w, 1,
                               c.low, c.high),
                      1);
        EXPECT_EQ(whole, byRow);
    }

    std::vector<uint16_t> mirrored = src;
    ASSERT_EQ(MirrorRows16(mirrored.data(), w, h, 0), 1);
    std::vector<uint16_t> turned = src;
    ASSERT_EQ(TurnQuarter16(turned.data(), w, h, 1), 1);
    // Mismatches are counted instead of asserted one by one, so a broken kernel gives one failure
    // and not up to 700000.
    size_t wrong = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const uint16_t v = src[size_t(r) * w + size_t(c)];
            wrong += mirrored[size_t(r) * w + size_t(w - 1 - c)] != v;
            // Rows of the turned image are h = 500 samples long, so the first source sample must
            // arrive at index 499.
            wrong += turned[size_t(c) * h + size_t(h - 1 - r)] != v;
        }
    EXPECT_EQ(wrong, 0u);
}
