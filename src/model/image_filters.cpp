/*
 * Filters 8-bit images in place with 3 x 3 weighted sums and medians. Apply checks its arguments,
 * copies the input and sends the code to convolve, to median, or to one after the other. Both read
 * from a copy and write to the buffer, and no output row depends on another output row, so forRows
 * can share the rows out over threads without locking.
 */
#include "model/image_filters.h"

// std
#include <algorithm>
#include <array>
#include <vector>
// Local
#include "model/pixel_kernels.h"

namespace imagefilter {
namespace {

// Weights run row by row from the top left. An output sample is the weighted sum, divided, plus
// the bias, then clamped.
struct Kernel3 {
    std::array<int, 9> weights;
    int divisor;
    int bias;
};

// The weights sum to 0, so a flat area comes out as the bias alone and just edges depart from it.
constexpr Kernel3 kEmboss {{-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 128};
// The weights sum to 5 - 4 = 1, so flat areas keep their value while differences from the
// neighbours grow.
constexpr Kernel3 kSharpen {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0};
constexpr Kernel3 kSharpenEdge {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1, 0};
constexpr Kernel3 kSoften {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0};

// Repeats the border pixel outside the image; with a width of 1 all three kernel columns read
// index 0.
inline int clampIndex(int v, int last)
{
    return v < 0 ? 0 : (v > last ? last : v);
}

inline uint8_t clampByte(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Runs rowFn(y) for every output row, the rows shared out over the kernel threads.
template <typename RowFn>
void forRows(int width, int height, int channels, RowFn rowFn)
{
    ForEachRowBand(height, long(width) * height * channels, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            rowFn(y);
    });
}

void convolve(const Kernel3 &k, const uint8_t *src, uint8_t *dst, int width, int height, int rowBytes, int channels)
{
    // A fourth byte is not computed, so the buffer keeps the one it had.
    const int colourChannels = std::min(channels, 3);
    forRows(width, height, channels, [&](int y) {
        const uint8_t *rows[3];
        for (int dy = -1; dy <= 1; ++dy)
            rows[dy + 1] = src + std::size_t(clampIndex(y + dy, height - 1)) * std::size_t(rowBytes);
        uint8_t *out = dst + std::size_t(y) * std::size_t(rowBytes);
        for (int x = 0; x < width; ++x) {
            const int xs[3] = {clampIndex(x - 1, width - 1), x, clampIndex(x + 1, width - 1)};
            for (int c = 0; c < colourChannels; ++c) {
                int sum = 0;
                for (int r = 0; r < 3; ++r)
                    for (int i = 0; i < 3; ++i)
                        sum += k.weights[std::size_t(r * 3 + i)] * rows[r][xs[i] * channels + c];
                // Rounded to the nearest for a divisor (positive sums only: the softening kernel).
                const int value = k.divisor > 1 ? (sum + k.divisor / 2) / k.divisor : sum;
                // Sharpening 200 among neighbours of 100 gives 5 x 200 - 400 = 600, stored as 255;
                // without the clamp the cast would wrap to 88.
                out[x * channels + c] = clampByte(value + k.bias);
            }
        }
    });
}

void median(int radius, const uint8_t *src, uint8_t *dst, int width, int height, int rowBytes, int channels)
{
    const int colourChannels = std::min(channels, 3);
    const int side = 2 * radius + 1;
    forRows(width, height, channels, [&](int y) {
        // Room for the largest window, 5 x 5; a radius above 2 would write past the end.
        std::array<uint8_t, 25> window {};
        uint8_t *out = dst + std::size_t(y) * std::size_t(rowBytes);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < colourChannels; ++c) {
                int n = 0;
                for (int dy = -radius; dy <= radius; ++dy) {
                    const uint8_t *row = src + std::size_t(clampIndex(y + dy, height - 1)) * std::size_t(rowBytes);
                    for (int dx = -radius; dx <= radius; ++dx)
                        window[std::size_t(n++)] = row[clampIndex(x + dx, width - 1) * channels + c];
                }
                // For side 3 this is index 9 / 2 = 4, the fifth smallest of nine; nth_element puts
                // it in place without sorting the rest.
                auto middle = window.begin() + side * side / 2;
                std::nth_element(window.begin(), middle, window.begin() + side * side);
                out[x * channels + c] = *middle;
            }
        }
    });
}

} // namespace

bool IsKnown(int code)
{
    switch (code) {
    case 0:
    case 10:
    case 11:
    case 20:
    case 30:
    case 31:
    case 32:
        return true;
    default:
        return false;
    }
}

int Apply(int code, uint8_t *buffer, int width, int height, int rowBytes, int channels)
{
    if (!IsKnown(code) || !buffer || width < 1 || height < 1 || (channels != 1 && channels != 3 && channels != 4)
        || rowBytes < width * channels)
        return 0;
    // Every output sample reads the unfiltered neighbours: a copy of the input is read from.
    const std::vector<uint8_t> source(buffer, buffer + std::size_t(rowBytes) * std::size_t(height));
    switch (code) {
    case 0:
        convolve(kEmboss, source.data(), buffer, width, height, rowBytes, channels);
        break;
    case 10:
        convolve(kSharpen, source.data(), buffer, width, height, rowBytes, channels);
        break;
    case 11:
        convolve(kSharpenEdge, source.data(), buffer, width, height, rowBytes, channels);
        break;
    case 20:
        convolve(kSoften, source.data(), buffer, width, height, rowBytes, channels);
        break;
    case 30:
        median(2, source.data(), buffer, width, height, rowBytes, channels);
        break;
    case 31:
        median(1, source.data(), buffer, width, height, rowBytes, channels);
        break;
    case 32: {
        median(2, source.data(), buffer, width, height, rowBytes, channels);
        // Softening needs the median's result as input, and in a separate copy, because convolve
        // overwrites the buffer while neighbours are still being read.
        const std::vector<uint8_t> denoised(buffer, buffer + std::size_t(rowBytes) * std::size_t(height));
        convolve(kSoften, denoised.data(), buffer, width, height, rowBytes, channels);
        break;
    }
    }
    return 1;
}

} // namespace imagefilter
