// zavrix-make-review-file PATH [STUDIES [IMAGES [DISTANCES]]]: writes a review file of STUDIES
// studies (1000) of IMAGES images (100) with DISTANCES distances each (3), about 50 MB by default.
#include <cstdio>
#include <cstdlib>

#include "review_file_maker.h"

int main(int argc, char **argv)
{
    // An option where the path goes ("--help") would otherwise become the name of a 50 MB file.
    if (argc < 2 || argc > 5 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s PATH [STUDIES [IMAGES [DISTANCES]]]\n", argv[0]);
        return 2;
    }
    reviewfilemaker::Shape shape;
    if (argc > 2)
        shape.studies = std::atoi(argv[2]);
    if (argc > 3)
        shape.imagesPerStudy = std::atoi(argv[3]);
    if (argc > 4)
        shape.distancesPerImage = std::atoi(argv[4]);
    if (shape.studies < 0 || shape.imagesPerStudy < 0 || shape.distancesPerImage < 0) {
        std::fprintf(stderr, "counts are whole numbers of 0 or more\n");
        return 2;
    }
    if (!reviewfilemaker::write(QString::fromLocal8Bit(argv[1]), shape)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
