// The Filter menu's filters on windowed 8-bit samples, against values worked out by hand.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <random>
#include <vector>
// Local
#include "model/image_filters.h"
#include "model/pixel_kernels.h"

namespace {

// 5 x 5 grey samples of 100 with 120 in the middle, rows of 8 bytes (the padding is 7s).
std::vector<uint8_t> spot()
{
    std::vector<uint8_t> image(8 * 5, 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            image[std::size_t(y * 8 + x)] = x == 2 && y == 2 ? 120 : 100;
    return image;
}

} // namespace

TEST(ImageFilters, ASpotThroughEachFilter)
{
    // Each row: the centre (2,2), its left neighbour (1,2), its upper-left neighbour (1,1) and
    // the lower-right one (3,3). Worked out from the kernels in image_filters.h:
    //   sharpened  centre 5*120 - 4*100 = 200; left 5*100 - (3*100 + 120) = 80; diagonals 100
    //   edge       centre 9*120 - 8*100 = 280 -> 255; left and diagonals 9*100 - (7*100 + 120) = 80
    //   softened   centre (4*120 + 12*100 + 8) / 16 = 105; left (2*120 + 14*100 + 8) / 16 = 103;
    //              diagonals (120 + 15*100 + 8) / 16 = 101
    //   embossed   centre 128 + 0; upper-left sees the spot with weight +1: 128 - 100 + 120 = 148;
    //              left with weight +1 as well: 148; lower-right with weight -1: 128 + 100 - 120 = 108
    //   medians    the spot is an outlier: 100 everywhere
    struct Case {
        const char *name;
        int code;
        int centre, left, upperLeft, lowerRight;
    };
    const Case cases[] = {
        {"sharpened", 10, 200, 80, 100, 100},
        {"sharpened (edge)", 11, 255, 80, 80, 80},
        {"softened", 20, 105, 103, 101, 101},
        {"embossed", 0, 128, 148, 148, 108},
        {"noise removed (W), 3 x 3 median", 31, 100, 100, 100, 100},
        {"noise removed (M), 5 x 5 median", 30, 100, 100, 100, 100},
        {"noise removed (S), median then softened", 32, 100, 100, 100, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image = spot();
        ASSERT_EQ(imagefilter::Apply(c.code, image.data(), 5, 5, 8, 1), 1);
        EXPECT_EQ(image[2 * 8 + 2], c.centre);
        EXPECT_EQ(image[2 * 8 + 1], c.left);
        EXPECT_EQ(image[1 * 8 + 1], c.upperLeft);
        EXPECT_EQ(image[3 * 8 + 3], c.lowerRight);
        // A uniform corner stays what it was (its missing neighbours repeat the edge), and the
        // padding past the row is left alone.
        if (c.code != 0) {
            EXPECT_EQ(image[0], 100);
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 5; x < 8; ++x)
                EXPECT_EQ(image[std::size_t(y * 8 + x)], 7);
    }
}

TEST(ImageFilters, ColourChannelsApartAndUnknownCodesRefused)
{
    // 3 x 1 pixels of four bytes: red rises, green falls, blue is flat; the fourth byte stays.
    std::vector<uint8_t> image = {10, 200, 50, 1, 20, 100, 50, 2, 30, 0, 50, 3};
    ASSERT_EQ(imagefilter::Apply(20, image.data(), 3, 1, 12, 4), 1);
    // Softened: with one row the rows above and below repeat it, so the column weights are
    // 1+2+1, 2+4+2, 1+2+1 = 4, 8, 4 out of 16. Middle red (4*10 + 8*20 + 4*30 + 8) / 16 = 20.
    EXPECT_EQ(image[4], 20);
    EXPECT_EQ(image[5], 100);
    EXPECT_EQ(image[6], 50);
    EXPECT_EQ(image[7], 2);
    // First pixel: its left neighbour repeats it: red (4*10 + 8*10 + 4*20 + 8) / 16 = 13.
    EXPECT_EQ(image[0], 13);
    EXPECT_EQ(image[3], 1);

    std::vector<uint8_t> untouched = spot();
    EXPECT_EQ(imagefilter::Apply(50, untouched.data(), 5, 5, 8, 1), 0);
    EXPECT_EQ(imagefilter::Apply(10, untouched.data(), 5, 5, 4, 1), 0); // rows too short
    EXPECT_EQ(imagefilter::Apply(10, untouched.data(), 5, 5, 8, 2), 0);
    EXPECT_EQ(untouched, spot());
}

TEST(ImageFilters, TheResultDoesNotDependOnTheThreads)
{
    std::mt19937 random(41);
    std::vector<uint8_t> source(700 * 500);
    for (uint8_t &v : source)
        v = uint8_t(random());
    for (int code : {0, 10, 11, 20, 30, 31, 32}) {
        SCOPED_TRACE(code);
        SetKernelThreadLimit(1);
        std::vector<uint8_t> alone = source;
        ASSERT_EQ(imagefilter::Apply(code, alone.data(), 700, 500, 700, 1), 1);
        SetKernelThreadLimit(0);
        std::vector<uint8_t> shared = source;
        ASSERT_EQ(imagefilter::Apply(code, shared.data(), 700, 500, 700, 1), 1);
        EXPECT_EQ(alone, shared);
    }
}
