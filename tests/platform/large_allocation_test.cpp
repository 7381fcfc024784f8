// Self
#include "platform/large_allocation.h"
// std
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
// GoogleTest
#include <gtest/gtest.h>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

bool onHugePageBoundary(const void *p)
{
    return (std::uintptr_t(p) & (kHugePage - 1)) == 0;
}

// The flags the system keeps for the mapping that holds `p` ("hg": marked for huge pages).
std::string mappingFlags(const void *p)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= std::uintptr_t(p) && std::uintptr_t(p) < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

} // namespace

// A large block is on a huge-page boundary, marked for huge pages, writable to its last byte and
// freed once; anything else is left to the heap.
TEST(LargeAllocation, LargeBlocksAreMarkedForHugePagesAndFreedOnce)
{
    EXPECT_EQ(platform::allocateLarge(platform::kLargeAllocationBytes - 1), nullptr);
    if (!platform::hugePagesOnRequest())
        GTEST_SKIP() << "this system gives no huge pages on request";

    for (const std::size_t size : {platform::kLargeAllocationBytes, std::size_t(18'000'000), std::size_t(9'000'001)}) {
        SCOPED_TRACE(size);
        void *block = platform::allocateLarge(size);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(onHugePageBoundary(block));
        std::memset(block, 0x5A, size);
        EXPECT_EQ(static_cast<unsigned char *>(block)[size - 1], 0x5A);
        EXPECT_NE(mappingFlags(block).find(" hg"), std::string::npos) << mappingFlags(block);
        EXPECT_TRUE(platform::freeLarge(block));
        EXPECT_FALSE(platform::freeLarge(block)) << "freed twice";
    }
    void *heap = std::malloc(64);
    EXPECT_FALSE(platform::freeLarge(heap));
    std::free(heap);
    EXPECT_FALSE(platform::freeLarge(nullptr));
}

// The program's new and delete take large blocks from there, DCMTK's and the containers' alike,
// and small ones from the heap; an image's pixels too, shared by its copies until the last goes.
TEST(LargeAllocation, NewDeleteAndImagesUseLargeBlocks)
{
    if (!platform::hugePagesOnRequest())
        GTEST_SKIP() << "this system gives no huge pages on request";
    auto *pixels = new unsigned char[18'000'000];
    EXPECT_TRUE(onHugePageBoundary(pixels));
    pixels[17'999'999] = 1;
    delete[] pixels;

    std::vector<std::uint16_t> samples(9'000'000, 7);
    EXPECT_TRUE(onHugePageBoundary(samples.data()));
    EXPECT_EQ(samples.back(), 7);
    std::vector<std::uint16_t> moved = std::move(samples);
    EXPECT_EQ(moved[4'500'000], 7);

    auto small = std::make_unique<int[]>(16);
    EXPECT_FALSE(onHugePageBoundary(small.get()));

    const uchar *shared = nullptr;
    {
        QImage image = platform::largeImage(3000, 3001, QImage::Format_Indexed8);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.bytesPerLine(), QImage(3000, 1, QImage::Format_Indexed8).bytesPerLine());
        EXPECT_EQ(image.size(), QSize(3000, 3001));
        image.fill(9);
        shared = image.constBits();
        EXPECT_TRUE(onHugePageBoundary(shared));
        QImage copy = image;
        image = QImage();
        EXPECT_EQ(copy.constBits(), shared);
        EXPECT_EQ(copy.constScanLine(3000)[2999], 9);
        QImage written = copy;
        written.bits()[0] = 3; // writing a shared image copies it first
        EXPECT_NE(written.constBits(), shared);
        EXPECT_EQ(copy.constBits()[0], 9);
    }
    EXPECT_FALSE(platform::freeLarge(const_cast<uchar *>(shared))) << "the last copy freed the block";
    // A small image is made as any.
    EXPECT_EQ(platform::largeImage(64, 64, QImage::Format_RGB32).size(), QSize(64, 64));
    EXPECT_TRUE(platform::largeImage(0, 10, QImage::Format_RGB32).isNull());
}
