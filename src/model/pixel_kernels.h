#pragma once

// std
#include <cstdint>
#include <functional>

// The loops that touch every sample. Free functions over raw buffers: rows are the given
// number of bytes apart, 16- and 32-bit samples are in host (little-endian) order. Every
// kernel returns 1 on success and 0 on bad arguments, and owns nothing after it returns.
// Kernels may split rows over several threads; the result never depends on the split.

// Window kernels: out = min(max((v - low) / step, 0), M) x scale, truncated, in 32-bit floats,
// with M = 2^srcBits - 1, step = (high - low) / M and scale = 2^dstBits / 2^srcBits.
// The inverted members show M - that value instead, so the window selects the same samples
// whether or not the image is inverted.
#define ZAVRIX_WINDOW_KERNEL(name)                                                                 \
    int name(const void *src, void *dst, int srcBits, int dstBits, int srcRowBytes, int dstRowBytes, \
             int elementsPerRow, int rows, float low, float high)
ZAVRIX_WINDOW_KERNEL(WindowU8ToU8);
ZAVRIX_WINDOW_KERNEL(WindowS8ToU8);
ZAVRIX_WINDOW_KERNEL(WindowU16ToU8);
ZAVRIX_WINDOW_KERNEL(WindowS16ToU8);
ZAVRIX_WINDOW_KERNEL(WindowU16ToU16);
ZAVRIX_WINDOW_KERNEL(WindowS16ToU16);
ZAVRIX_WINDOW_KERNEL(WindowU32ToU8);
ZAVRIX_WINDOW_KERNEL(WindowS32ToU8);
ZAVRIX_WINDOW_KERNEL(WindowU8ToU8Inverted);
ZAVRIX_WINDOW_KERNEL(WindowS8ToU8Inverted);
ZAVRIX_WINDOW_KERNEL(WindowU16ToU8Inverted);
ZAVRIX_WINDOW_KERNEL(WindowS16ToU8Inverted);
ZAVRIX_WINDOW_KERNEL(WindowU16ToU16Inverted);
ZAVRIX_WINDOW_KERNEL(WindowS16ToU16Inverted);
ZAVRIX_WINDOW_KERNEL(WindowU32ToU8Inverted);
ZAVRIX_WINDOW_KERNEL(WindowS32ToU8Inverted);
#undef ZAVRIX_WINDOW_KERNEL

// Lookup tables of 4-byte entries (bytes 0, 1, 2 are three colour components), indexed by
// sample value; width x height samples or pixels, rows without gaps.
int ApplyPaletteToGray8(void *buffer, const uint32_t *table, int width, int height, int bits);
int ApplyPaletteToGray16(void *buffer, const uint32_t *table, int width, int height, int bits);
int ApplyPaletteToGray32(void *buffer, const uint32_t *table, int width, int height, int bits);
int ApplyPaletteChannels32(void *buffer, const uint32_t *table, int width, int height, int bits);
int ApplyPaletteChannels24(void *buffer, const uint32_t *table, int width, int height, int bits);

// Burns a 1-bit overlay (most significant bit first, rows of overlayBytesPerLine bytes) into
// a buffer of width x height samples, storing value where a bit is set.
int BurnOverlay8(const uint8_t *overlay, void *buffer, int overlayBitsPerPixel, int overlayBytesPerLine,
                 int height, int width, unsigned int value);
int BurnOverlay16(const uint8_t *overlay, void *buffer, int overlayBitsPerPixel, int overlayBytesPerLine,
                  int height, int width, unsigned int value);

// Mirrors in place: flag 1 top-bottom, flag 0 left-right. Pixels of 1, 2, 3 or 4 bytes.
int MirrorRows8(void *buffer, int width, int height, int flag);
int MirrorRows16(void *buffer, int width, int height, int flag);
int MirrorRows24(void *buffer, int width, int height, int flag);
int MirrorRows32(void *buffer, int width, int height, int flag);

// Same, for pixels of any size (16- and 32-bit colour).
int MirrorRowsAny(void *buffer, int width, int height, int bytesPerPixel, int flag);

// Quarter turn in place; the result is height pixels wide and width rows high.
// Flag 1 clockwise, flag 0 counter-clockwise.
int TurnQuarter8(void *buffer, int width, int height, int flag);
int TurnQuarter16(void *buffer, int width, int height, int flag);
int TurnQuarter24(void *buffer, int width, int height, int flag);
int TurnQuarter32(void *buffer, int width, int height, int flag);
int TurnQuarterAny(void *buffer, int width, int height, int bytesPerPixel, int flag);

// Draws the source turned by angle (radians) and scaled about both centres, nearest neighbour,
// whole pixels of bytesPerPixel bytes; destination pixels outside the source are black.
int RotateResample(void *dst, int dstWidth, int dstHeight, int dstBytesPerPixel, const void *src, int srcWidth,
                   int srcHeight, int srcBytesPerPixel, float angle, float scale);
int ResampleRotated(void *dst, int dstWidth, int dstHeight, int dstRowBytes, const void *src, int srcWidth,
                    int srcHeight, int srcRowBytes, int bytesPerPixel, float dstCenterX, float dstCenterY,
                    float srcCenterX, float srcCenterY, float angle, float scale);

// Below this many elements a kernel, or ForEachRowBand, runs on the calling thread alone.
inline constexpr long kKernelParallelElements = 1L << 16;

// Runs fn(firstRow, endRow) over bands of [0, rows) on the kernel threads (the calling thread
// alone below kKernelParallelElements) and returns when every band is done. For loops over
// image rows outside this file: fn must compute each row the same way whichever thread runs it,
// and must not call a kernel of kKernelParallelElements or more (the threads are taken).
void ForEachRowBand(int rows, long elements, const std::function<void(int, int)> &fn);

// Half the processors, at least 1; computed once per process.
int GetKernelThreadCount();
// How the window kernels map samples of up to 16 bits: by the formula on vector units when the
// processor has AVX2, else through a table of every sample value. Both give the same bytes;
// tests force one way to compare them, benchmarks to measure each.
enum class WindowKernelPath { Auto, Table, Formula };
void SetWindowKernelPath(WindowKernelPath path);

// Caps the threads the kernels run on (1: the calling thread alone); 0 lifts the cap. Results
// never depend on it; benchmarks use it to measure one core.
void SetKernelThreadLimit(int threads);
float PowF(float x, float y);
// Fills the 256 palette entries that follow a 40-byte bitmap-info header with (i, i, i, 0).
void InitGrayPalette(void *bitmapInfo);
