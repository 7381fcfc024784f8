/*
 * Maps raw samples through windows and palettes, burns in overlays, and mirrors, turns or
 * resamples pixels. The exported functions choose a sample type or pixel size and pass on to one
 * template per operation. Window, palette, mirror and turn kernels give forRowBands a function
 * over a range of rows, which runs directly for small images or is split over the shared BandPool;
 * overlay burning and resampling stay on the calling thread. Bands write separate elements, so
 * they need no lock between them. Two process-wide atomics, the thread limit and the window path,
 * steer how the work is done and not its result.
 */
#include "model/pixel_kernels.h"

// std
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>
// OpenMP
#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// Below this many elements handing bands to other threads costs more than it saves.
constexpr long kParallelElements = kKernelParallelElements;

// 0 means no cap. Relaxed access is enough for both settings, since no other data is published
// through them.
std::atomic<int> g_threadLimit {0};
std::atomic<WindowKernelPath> g_windowPath {WindowKernelPath::Auto};

// A few threads that sleep between calls (waiting threads must not spin on a busy machine)
// and take bands of rows from the caller. Every row is computed the same way whichever
// thread takes it.
class BandPool
{
public:
    // The threads start at the first call that needs them and are joined when the static is
    // destroyed. One fewer than the thread count is started because the caller works too.
    static BandPool &instance()
    {
        static BandPool pool(GetKernelThreadCount() - 1);
        return pool;
    }

    int threadCount() const { return int(workers.size()) + 1; }

    // Runs fn(band) for every band in [0, bands) on the caller and at most `helpers` of the
    // pool's threads, and returns when all are done.
    void run(int bands, int helpers, const std::function<void(int)> &fn)
    {
        // Shared ownership, because a helper may wake after run has returned and still look at the
        // job's counters.
        auto job = std::make_shared<Job>();
        // A plain pointer to the caller's function is enough: it is called only for a band below
        // the band count, and run does not return while such a band is unfinished.
        job->fn = &fn;
        job->bands = bands;
        job->remaining = bands;
        job->seats = helpers;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Replaces an earlier job even if that one is still running for another caller. Its
            // helpers hold their own pointer to it, and its caller finishes whatever bands nobody
            // else takes.
            current = job;
        }
        wake.notify_all();
        // The caller takes bands as well, so the job completes even if no helper ever wakes.
        take(*job);
        std::unique_lock<std::mutex> lock(mutex);
        // The caller may run out of bands while helpers are still inside theirs, so it waits for
        // finished bands and not for handed-out ones.
        done.wait(lock, [&] { return job->remaining.load() == 0; });
    }

private:
    struct Job
    {
        const std::function<void(int)> *fn = nullptr;
        int bands = 0;
        // Next band to hand out; it may run past the band count, as each thread draws one number
        // too many before it stops.
        std::atomic<int> next{0};
        // Bands not yet finished, as opposed to not yet handed out.
        std::atomic<int> remaining{0};
        std::atomic<int> seats {0}; // helpers that may still join
    };

    explicit BandPool(int count)
    {
        try {
            for (int i = 0; i < count; ++i)
                workers.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            // Fewer helpers; the caller does the rest.
        }
    }

    // Sets the flag under the lock so that no worker can miss it between testing its condition and
    // going to sleep, then joins before the mutex and condition variables are destroyed.
    ~BandPool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (auto &t : workers)
            t.join();
    }

    void take(Job &job)
    {
        // The atomic increment gives each band to exactly one thread. A slow thread therefore
        // delays only the band it holds, while the others go on with the rest.
        for (int band = job.next++; band < job.bands; band = job.next++) {
            (*job.fn)(band);
            if (--job.remaining == 0) {
                // Without the lock, the notification could fall between the caller's test of the
                // remaining count and its sleep, and the caller would wait forever.
                std::lock_guard<std::mutex> lock(mutex);
                done.notify_all();
            }
        }
    }

    void work()
    {
        // The last job this helper looked at. Holding it keeps its address from being reused, so
        // comparing pointers reliably tells a new job from an old one.
        std::shared_ptr<Job> seen;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // At the start both pointers are null and the helper sleeps. A helper that sleeps
                // through several jobs sees only the latest, which is harmless because each caller
                // completes its own.
                wake.wait(lock, [&] { return stopping || current != seen; });
                if (stopping)
                    return;
                job = current;
                seen = job;
            }
            // With 1 seat, the first helper reads 1 and joins; the next reads 0 and goes back to
            // sleep. The count may go below zero, which still means full.
            if (job->seats-- > 0)
                take(*job);
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::shared_ptr<Job> current;
    bool stopping = false;
    // Started in the constructor body, after the members the threads use have been constructed.
    std::vector<std::thread> workers;
};

// Runs fn(firstRow, endRow) over bands of rows, on several threads for large images.
template <typename F>
void forRowBands(int rows, long elements, F &&fn)
{
    // Read once, so that the test below and the helper count agree even if another thread changes
    // the limit meanwhile.
    const int limit = g_threadLimit.load(std::memory_order_relaxed);
    // Returns before the pool is touched, so a process that handles only small images never starts
    // its threads.
    if (elements < kParallelElements || GetKernelThreadCount() <= 1 || limit == 1) {
        fn(0, rows);
        return;
    }
    BandPool &pool = BandPool::instance();
    // Small bands, so that a helper the system is slow to run holds back little of the frame.
    const int bands = std::min(rows, pool.threadCount() * 16);
    // Rounded up so that the bands cover all rows. For 1000 rows and 4 threads: 64 bands wanted,
    // (1000 + 63) / 64 = 16 rows each, and the count passed to run is (1000 + 15) / 16 = 63. The
    // last band starts at row 992 and is cut to 8 rows.
    const int band = (rows + bands - 1) / bands;
    const std::function<void(int)> job = [&](int b) { fn(b * band, std::min(rows, (b + 1) * band)); };
    // A cap of 3 means the caller and 2 helpers. The cap limits who may join and leaves the pool's
    // size and the bands as they are.
    const int helpers = limit > 1 ? limit - 1 : pool.threadCount() - 1;
    pool.run((rows + band - 1) / band, helpers, job);
}

// One pixel as plain bytes. It has size N and alignment 1, so it can be laid over a buffer of 3-,
// 6- or 12-byte pixels and copied by assignment.
template <int N>
struct PixelBytes
{
    uint8_t b[N];
};

// The window formula for one sample, used both by the vector loop and to fill the table, which is
// why the two paths agree. Example with 12 bits to 8, low 1000 and high 2000: step = 1000 / 4095,
// so sample 1500 gives t = 2047.5, times 256 / 4096 is 127.97, stored as 127.
template <typename S, typename D, bool Inverted>
struct WindowFormula
{
    float low, step, maxValue, scale, outMax;

    D operator()(S sample) const
    {
        float t = (float(sample) - low) / step;
        // Both limits are written as selections and not as early exits, so the loop over a row has
        // no branches to stop it from being vectorised.
        t = t < 0.0f ? 0.0f : t;
        t = t > maxValue ? maxValue : t;
        // Inverts after clamping, so samples below the window come out brightest and those above
        // it darkest.
        if (Inverted)
            t = maxValue - t;
        float out = t * scale;
        out = out > outMax ? outMax : out;
        // The value is already within 0 and outMax, so the conversion only drops the fraction and
        // cannot overflow D.
        return D(out);
    }
};

// A thread-sanitizer build leaves them out: the loader runs the choosing code before the
// sanitizer's runtime is up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && !defined(ZAVRIX_PLAIN_CPP)
// One build for every x86-64 machine: the formula loops are compiled again for AVX2 and
// AVX-512, and the loader picks the best the processor has (glibc's ifunc). The vector
// units run the same IEEE single-precision operations as the scalar code, so every build gives
// the same bytes: that holds only because the whole program is compiled with -ffp-contract=off
// (see the top CMakeLists.txt). C++ leaves contraction to the compiler, and GCC's default fuses
// a product and a sum into one multiply-add wherever the target has one (an AVX2 clone, every
// aarch64), which rounds once where the plain x86-64 code rounds twice.
#define ZAVRIX_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define ZAVRIX_VECTOR_CLONES
#endif

// A function of its own and not part of the lambda that calls it, so that the clone attribute can
// be applied to the loop.
template<typename S, typename D, bool Inverted>
ZAVRIX_VECTOR_CLONES void windowRowsByFormula(const uint8_t *srcBase, uint8_t *dstBase, int srcRowBytes,
                                              int dstRowBytes, int elementsPerRow, int first, int end,
                                              WindowFormula<S, D, Inverted> formula)
{
    for (int r = first; r < end; ++r) {
        // The offset is computed as a signed ptrdiff_t, so large images do not overflow int and a
        // negative row distance walks a bottom-up image.
        const S *s = reinterpret_cast<const S *>(srcBase + ptrdiff_t(r) * srcRowBytes);
        D *d = reinterpret_cast<D *>(dstBase + ptrdiff_t(r) * dstRowBytes);
#pragma omp simd
        for (int c = 0; c < elementsPerRow; ++c)
            d[c] = formula(s[c]);
    }
}

// One row through a table. Restrict: stores of bytes may otherwise alias the table and row
// pointers and force them to be read again for every sample.
template<typename Index, typename D>
void lookUpRow(const Index *__restrict s, D *__restrict d, const D *__restrict lut, int n)
{
    for (int c = 0; c < n; ++c)
        d[c] = lut[s[c]];
}

// Whether the formula runs on vector units wide enough to beat a table: with AVX2 it takes
// under half the time of a table lookup per sample; on plain SSE2 the table is faster.
bool formulaIsVectorised()
{
    // A forced path is honoured before the processor is asked.
    switch (g_windowPath.load(std::memory_order_relaxed)) {
    case WindowKernelPath::Table:
        return false;
    case WindowKernelPath::Formula:
        return true;
    default:
        break;
    }
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(ZAVRIX_PLAIN_CPP)
    // Asked once per process; the answer cannot change while it runs.
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
#else
    return false;
#endif
}

// Checks the arguments, derives the formula's constants and then picks the table or the direct
// formula. Bit depths may be smaller than the storage type, such as 12 bits held in uint16_t,
// while S and D fix how memory is read and written.
template <typename S, typename D, bool Inverted>
int windowKernel(const void *src, void *dst, int srcBits, int dstBits, int srcRowBytes, int dstRowBytes,
                 int elementsPerRow, int rows, float low, float high)
{
    // Zero row distances are refused but negative ones pass. Writing the test as !(low < high)
    // also refuses NaN limits and an empty window, which would make step zero.
    if (!src || !dst || srcBits <= 0 || dstBits <= 0 || srcBits > 32 || dstBits > int(sizeof(D) * 8)
        || srcRowBytes == 0 || dstRowBytes == 0 || elementsPerRow <= 0 || rows <= 0 || !(low < high))
        return 0;
    WindowFormula<S, D, Inverted> formula;
    formula.low = low;
    // Computed in double because 2^32 - 1 has no exact float; for 32 bits it becomes 2^32 when
    // narrowed.
    formula.maxValue = float(std::ldexp(1.0, srcBits) - 1.0);
    formula.step = (high - low) / formula.maxValue;
    formula.scale = float(std::ldexp(1.0, dstBits)) / float(std::ldexp(1.0, srcBits));
    // Only a 32-bit source can round M x scale up to 2^dstBits.
    formula.outMax = float(std::ldexp(1.0, dstBits) - 1.0);
    const auto *srcBase = static_cast<const uint8_t *>(src);
    auto *dstBase = static_cast<uint8_t *>(dst);
    const long elements = long(rows) * elementsPerRow;

    // Without wide vector units, samples of up to 16 bits go through a table that holds the
    // formula's value for every bit pattern of the sample: indexed by the sample as it is,
    // with no branch and no division per sample, it gives the same bytes as the formula.
    constexpr long kTableSize = sizeof(S) <= 2 ? (1L << (8 * sizeof(S))) : 0;
    // Filling the table costs one formula call per entry, so it is used only when there are at
    // least four samples per entry: 1024 samples for 8-bit data, 262144 for 16-bit. 32-bit samples
    // have a table size of 0 and never come here.
    if (kTableSize > 0 && !formulaIsVectorised() && elements >= 4 * kTableSize) {
        using Index = std::conditional_t<sizeof(S) == 1, uint8_t, uint16_t>;
        std::vector<D> table(static_cast<size_t>(kTableSize));
        // The slot number is the sample's bit pattern read as unsigned. For int16_t, slot 65535
        // holds the result for sample -1, which is where lookUpRow finds it when it reads the same
        // bytes as uint16_t.
        for (long i = 0; i < kTableSize; ++i)
            table[size_t(i)] = formula(S(Index(i)));
        const D *lut = table.data();
        // The table is complete before the bands start and is only read by them, so the threads
        // share it without a lock.
        forRowBands(rows, elements, [&](int first, int end) {
            for (int r = first; r < end; ++r)
                lookUpRow(reinterpret_cast<const Index *>(srcBase + ptrdiff_t(r) * srcRowBytes),
                          reinterpret_cast<D *>(dstBase + ptrdiff_t(r) * dstRowBytes), lut, elementsPerRow);
        });
        return 1;
    }

    // Takes 32-bit samples, images too small to repay a table, and the cases where the formula
    // itself is the faster or the forced way.
    forRowBands(rows, elements, [&](int first, int end) {
        windowRowsByFormula<S, D, Inverted>(srcBase, dstBase, srcRowBytes, dstRowBytes, elementsPerRow, first, end,
                                            formula);
    });
    return 1;
}

// Replaces each sample by the mean of its entry's three colour bytes, scaled from 8 bits to the
// given depth. With 12 bits, depth is 4096 / 256 = 16, so an entry of mean 100 is stored as 1600.
template <typename T>
int paletteToGray(void *buffer, const uint32_t *table, int width, int height, int bits)
{
    if (!buffer || !table || width <= 0 || height <= 0 || bits <= 0 || bits > 32)
        return 0;
    T *p = static_cast<T *>(buffer);
    const size_t n = size_t(width) * size_t(height);
    // 64-bit, because a shift by 32 would not fit a 32-bit integer.
    const uint64_t modulus = uint64_t(1) << bits;
    const float depth = float(std::ldexp(1.0, bits)) / 256.0f;
    forRowBands(height, long(n), [&](int first, int end) {
        for (size_t i = size_t(first) * size_t(width); i < size_t(end) * size_t(width); ++i) {
            // Samples beyond the bit depth wrap round: with 12 bits, sample 4097 reads entry 1.
            // This keeps the index inside a table of 2^bits entries.
            const uint32_t e = table[uint64_t(p[i]) % modulus];
            const float sum = float((e & 0xFF) + ((e >> 8) & 0xFF) + ((e >> 16) & 0xFF));
            p[i] = T(sum / 3.0f * depth);
        }
    });
    return 1;
}

// Maps each of the first three bytes of a pixel on its own: byte k is the index, and byte k of the
// entry found replaces it. With N = 4 the fourth byte stays as it was.
template <int N>
int paletteChannels(void *buffer, const uint32_t *table, int width, int height, int bits)
{
    if (!buffer || !table || width <= 0 || height <= 0 || bits <= 0)
        return 0;
    auto *p = static_cast<uint8_t *>(buffer);
    const size_t n = size_t(width) * size_t(height);
    // Larger values are held at the last entry and not wrapped: with 6 bits, a byte of 200 reads
    // entry 63. From 8 bits on, a byte cannot index past 255, so deeper tables are read only in
    // their first 256 entries.
    const unsigned limit = bits >= 8 ? 255u : (1u << bits) - 1u;
    forRowBands(height, long(n), [&](int first, int end) {
        for (size_t i = size_t(first) * size_t(width); i < size_t(end) * size_t(width); ++i) {
            uint8_t *px = p + i * N;
            for (int k = 2; k >= 0; --k)
                px[k] = uint8_t(table[std::min<unsigned>(px[k], limit)] >> (8 * k));
        }
    });
    return 1;
}

// Writes only where a bit is set and leaves the other samples alone. The value is narrowed to T,
// so its upper bits are lost in an 8-bit buffer.
template <typename T>
int burnOverlay(const uint8_t *overlay, void *buffer, int bitsPerPixel, int bytesPerLine, int height, int width,
                unsigned int value)
{
    if (!overlay || !buffer || bitsPerPixel != 1 || bytesPerLine <= 0 || height <= 0 || width <= 0)
        return 0;
    T *image = static_cast<T *>(buffer);
    for (int r = 0; r < height; ++r) {
        const uint8_t *line = overlay + size_t(r) * bytesPerLine;
        T *row = image + size_t(r) * width;
        // Stops at the shorter of the image row and the overlay row, so a narrow overlay is not
        // read past its line and leaves the remaining columns untouched.
        for (int column = 0; column < width && column < bytesPerLine * 8; ++column)
            if (line[column / 8] & (0x80 >> (column % 8)))
                row[column] = T(value);
    }
    return 1;
}

// Builds the mirrored image in a temporary copy and then copies it back. Working straight in the
// buffer would let one band overwrite rows another has yet to read.
template <int N>
int mirrorRows(void *buffer, int width, int height, int flag)
{
    if (!buffer || width <= 0 || height <= 0)
        return 0;
    using Px = PixelBytes<N>;
    Px *p = static_cast<Px *>(buffer);
    const size_t w = size_t(width);
    std::vector<Px> temp(w * size_t(height));
    forRowBands(height, long(width) * height, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const Px *from = p + size_t(i) * w;
            if (flag) {
                // Each source row has its own target row, so bands never write the same memory.
                // With 5 rows, row 0 goes to row 4 and row 2 stays in the middle.
                std::memcpy(temp.data() + size_t(height - 1 - i) * w, from, w * N);
            } else {
                Px *to = temp.data() + size_t(i) * w;
                for (size_t j = 0; j < w; ++j)
                    to[w - 1 - j] = from[j];
            }
        }
    });
    std::memcpy(p, temp.data(), temp.size() * N);
    return 1;
}

// Turns through a full-size temporary copy, because the row length changes from w to h and pixels
// land on places not yet read. The caller has to swap its width and height after a success.
template <int N>
int turnQuarter(void *buffer, int width, int height, int flag)
{
    if (!buffer || width <= 0 || height <= 0)
        return 0;
    using Px = PixelBytes<N>;
    Px *p = static_cast<Px *>(buffer);
    const size_t w = size_t(width);
    const size_t h = size_t(height);
    std::vector<Px> temp(w * h);
    // The result has h columns and w rows.
    forRowBands(height, long(width) * height, [&](int first, int end) {
        for (size_t i = size_t(first); i < size_t(end); ++i) {
            const Px *from = p + i * w;
            for (size_t j = 0; j < w; ++j) {
                // In an image 3 wide and 2 high, the top-left pixel goes to row 0, column 1 when
                // the flag is set, and to row 2, column 0 when it is not. Source row i fills one
                // column of the result, so bands write different pixels.
                if (flag)
                    temp[j * h + (h - 1 - i)] = from[j];
                else
                    temp[(w - 1 - j) * h + i] = from[j];
            }
        }
    });
    std::memcpy(p, temp.data(), temp.size() * N);
    return 1;
}

} // namespace

// Stamps out the exported window functions, which share one signature so that callers can choose
// among them by sample type and inversion.
#define ZAVRIX_DEFINE_WINDOW(name, S, D, inverted)                                                       \
    int name(const void *src, void *dst, int srcBits, int dstBits, int srcRowBytes, int dstRowBytes,     \
             int elementsPerRow, int rows, float low, float high)                                        \
    {                                                                                                    \
        return windowKernel<S, D, inverted>(src, dst, srcBits, dstBits, srcRowBytes, dstRowBytes,        \
                                            elementsPerRow, rows, low, high);                            \
    }
ZAVRIX_DEFINE_WINDOW(WindowU8ToU8, uint8_t, uint8_t, false)
ZAVRIX_DEFINE_WINDOW(WindowS8ToU8, int8_t, uint8_t, false)
ZAVRIX_DEFINE_WINDOW(WindowU16ToU8, uint16_t, uint8_t, false)
ZAVRIX_DEFINE_WINDOW(WindowS16ToU8, int16_t, uint8_t, false)
ZAVRIX_DEFINE_WINDOW(WindowU16ToU16, uint16_t, uint16_t, false)
ZAVRIX_DEFINE_WINDOW(WindowS16ToU16, int16_t, uint16_t, false)
ZAVRIX_DEFINE_WINDOW(WindowU32ToU8, uint32_t, uint8_t, false)
ZAVRIX_DEFINE_WINDOW(WindowS32ToU8, int32_t, uint8_t, false)
ZAVRIX_DEFINE_WINDOW(WindowU8ToU8Inverted, uint8_t, uint8_t, true)
ZAVRIX_DEFINE_WINDOW(WindowS8ToU8Inverted, int8_t, uint8_t, true)
ZAVRIX_DEFINE_WINDOW(WindowU16ToU8Inverted, uint16_t, uint8_t, true)
ZAVRIX_DEFINE_WINDOW(WindowS16ToU8Inverted, int16_t, uint8_t, true)
ZAVRIX_DEFINE_WINDOW(WindowU16ToU16Inverted, uint16_t, uint16_t, true)
ZAVRIX_DEFINE_WINDOW(WindowS16ToU16Inverted, int16_t, uint16_t, true)
ZAVRIX_DEFINE_WINDOW(WindowU32ToU8Inverted, uint32_t, uint8_t, true)
ZAVRIX_DEFINE_WINDOW(WindowS32ToU8Inverted, int32_t, uint8_t, true)
#undef ZAVRIX_DEFINE_WINDOW

int ApplyPaletteToGray8(void *buffer, const uint32_t *table, int width, int height, int bits)
{
    return paletteToGray<uint8_t>(buffer, table, width, height, bits);
}

int ApplyPaletteToGray16(void *buffer, const uint32_t *table, int width, int height, int bits)
{
    return paletteToGray<uint16_t>(buffer, table, width, height, bits);
}

int ApplyPaletteToGray32(void *buffer, const uint32_t *table, int width, int height, int bits)
{
    return paletteToGray<uint32_t>(buffer, table, width, height, bits);
}

int ApplyPaletteChannels32(void *buffer, const uint32_t *table, int width, int height, int bits)
{
    return paletteChannels<4>(buffer, table, width, height, bits);
}

int ApplyPaletteChannels24(void *buffer, const uint32_t *table, int width, int height, int bits)
{
    return paletteChannels<3>(buffer, table, width, height, bits);
}

int BurnOverlay8(const uint8_t *overlay, void *buffer, int overlayBitsPerPixel, int overlayBytesPerLine,
                 int height, int width, unsigned int value)
{
    return burnOverlay<uint8_t>(overlay, buffer, overlayBitsPerPixel, overlayBytesPerLine, height, width, value);
}

int BurnOverlay16(const uint8_t *overlay, void *buffer, int overlayBitsPerPixel, int overlayBytesPerLine,
                  int height, int width, unsigned int value)
{
    return burnOverlay<uint16_t>(overlay, buffer, overlayBitsPerPixel, overlayBytesPerLine, height, width, value);
}

int MirrorRows8(void *buffer, int width, int height, int flag) { return mirrorRows<1>(buffer, width, height, flag); }
int MirrorRows16(void *buffer, int width, int height, int flag) { return mirrorRows<2>(buffer, width, height, flag); }
int MirrorRows24(void *buffer, int width, int height, int flag) { return mirrorRows<3>(buffer, width, height, flag); }
int MirrorRows32(void *buffer, int width, int height, int flag) { return mirrorRows<4>(buffer, width, height, flag); }
int TurnQuarter8(void *buffer, int width, int height, int flag) { return turnQuarter<1>(buffer, width, height, flag); }
int TurnQuarter16(void *buffer, int width, int height, int flag) { return turnQuarter<2>(buffer, width, height, flag); }
int TurnQuarter24(void *buffer, int width, int height, int flag) { return turnQuarter<3>(buffer, width, height, flag); }
int TurnQuarter32(void *buffer, int width, int height, int flag) { return turnQuarter<4>(buffer, width, height, flag); }

// The pixel size is a template argument, so the size known at run time is matched to one of the
// compiled ones. Other sizes return 0 and leave the buffer untouched.
int MirrorRowsAny(void *buffer, int width, int height, int bytesPerPixel, int flag)
{
    switch (bytesPerPixel) {
    case 1: return mirrorRows<1>(buffer, width, height, flag);
    case 2: return mirrorRows<2>(buffer, width, height, flag);
    case 3: return mirrorRows<3>(buffer, width, height, flag);
    case 4: return mirrorRows<4>(buffer, width, height, flag);
    case 6: return mirrorRows<6>(buffer, width, height, flag);
    case 8: return mirrorRows<8>(buffer, width, height, flag);
    case 12: return mirrorRows<12>(buffer, width, height, flag);
    default: return 0;
    }
}

int TurnQuarterAny(void *buffer, int width, int height, int bytesPerPixel, int flag)
{
    switch (bytesPerPixel) {
    case 1: return turnQuarter<1>(buffer, width, height, flag);
    case 2: return turnQuarter<2>(buffer, width, height, flag);
    case 3: return turnQuarter<3>(buffer, width, height, flag);
    case 4: return turnQuarter<4>(buffer, width, height, flag);
    case 6: return turnQuarter<6>(buffer, width, height, flag);
    case 8: return turnQuarter<8>(buffer, width, height, flag);
    case 12: return turnQuarter<12>(buffer, width, height, flag);
    default: return 0;
    }
}

// The variant for rows without gaps, turned about the middle of both images. For an angle of
// exactly 0 or differing pixel sizes it returns 0 and draws nothing, so the caller must handle a
// plain copy or scaling itself.
int RotateResample(void *dst, int dstWidth, int dstHeight, int dstBytesPerPixel, const void *src, int srcWidth,
                   int srcHeight, int srcBytesPerPixel, float angle, float scale)
{
    if (angle == 0.0f || dstBytesPerPixel != srcBytesPerPixel)
        return 0;
    return ResampleRotated(dst, dstWidth, dstHeight, dstWidth * dstBytesPerPixel, src, srcWidth, srcHeight,
                           srcWidth * srcBytesPerPixel, srcBytesPerPixel, dstWidth / 2.0f, dstHeight / 2.0f,
                           srcWidth / 2.0f, srcHeight / 2.0f, angle, scale);
}

// Walks the destination and computes for each pixel where it comes from in the source, so no
// destination pixel is left unset. Unlike RotateResample it accepts an angle of 0. Source and
// destination must not overlap, since pixels are written while others are still to be read.
int ResampleRotated(void *dst, int dstWidth, int dstHeight, int dstRowBytes, const void *src, int srcWidth,
                    int srcHeight, int srcRowBytes, int bytesPerPixel, float dstCenterX, float dstCenterY,
                    float srcCenterX, float srcCenterY, float angle, float scale)
{
    if (!dst || !src || dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0 || bytesPerPixel <= 0
        || !(scale > 0.0f))
        return 0;
    // Dividing by scale inverts the enlargement. At angle 0 and scale 2, a destination pixel 20
    // right of its centre reads the source 10 right of its own.
    const float s = std::sin(angle) / scale;
    const float c = std::cos(angle) / scale;
    const auto *from = static_cast<const uint8_t *>(src);
    auto *to = static_cast<uint8_t *>(dst);
    for (int i = 0; i < dstHeight; ++i) {
        uint8_t *out = to + ptrdiff_t(i) * dstRowBytes;
        for (int j = 0; j < dstWidth; ++j, out += bytesPerPixel) {
            const float dx = float(j) - dstCenterX;
            const float dy = float(i) - dstCenterY;
            // With rows running downwards, a positive angle turns the picture clockwise: at a
            // quarter turn, a pixel 10 right of the destination centre shows the source 10 above
            // its centre.
            const float u = srcCenterX + dx * c + dy * s;
            const float v = srcCenterY - dx * s + dy * c;
            // Row and column 0 of the source are inside it.
            if (u >= 0.0f && u < float(srcWidth) && v >= 0.0f && v < float(srcHeight)) {
                // The test above compares with the width as a float, which can round up for very
                // large sizes, so the index is limited once more. The test for u >= 0 comes first
                // because truncation would turn -0.5 into column 0.
                const int x = std::min(int(u), srcWidth - 1);
                const int y = std::min(int(v), srcHeight - 1);
                std::memcpy(out, from + ptrdiff_t(y) * srcRowBytes + ptrdiff_t(x) * bytesPerPixel, bytesPerPixel);
            } else {
                std::memset(out, 0, bytesPerPixel);
            }
        }
    }
    return 1;
}

// With 8 processors this gives 4: the caller and 3 pool threads. The maximum also covers
// hardware_concurrency returning 0 when the number is unknown.
int GetKernelThreadCount()
{
    static const int count = [] {
#ifdef _OPENMP
        const int processors = omp_get_num_procs();
#else
        const int processors = int(std::thread::hardware_concurrency());
#endif
        return std::max(1, processors / 2);
    }();
    return count;
}

// Does nothing for an empty function or no rows; the row check also keeps forRowBands from
// dividing by a band count of 0.
void ForEachRowBand(int rows, long elements, const std::function<void(int, int)> &fn)
{
    if (rows > 0 && fn)
        forRowBands(rows, elements, fn);
}

void SetWindowKernelPath(WindowKernelPath path)
{
    g_windowPath.store(path, std::memory_order_relaxed);
}

// Negative values count as 0, no cap. The limit is read at the start of each kernel call, so a
// change does not affect one already running.
void SetKernelThreadLimit(int threads)
{
    g_threadLimit.store(std::max(0, threads), std::memory_order_relaxed);
}

// Computes in double and rounds to float once at the end.
float PowF(float x, float y)
{
    return float(std::pow(double(x), double(y)));
}

// Writes 1024 bytes after the header, so the buffer must hold at least 1064. The three colour
// bytes are equal, so their order does not matter.
void InitGrayPalette(void *bitmapInfo)
{
    if (!bitmapInfo)
        return;
    auto *entries = static_cast<uint8_t *>(bitmapInfo) + 40;
    for (int i = 0; i < 256; ++i) {
        entries[i * 4 + 0] = uint8_t(i);
        entries[i * 4 + 1] = uint8_t(i);
        entries[i * 4 + 2] = uint8_t(i);
        entries[i * 4 + 3] = 0;
    }
}
