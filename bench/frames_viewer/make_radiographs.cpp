// Writes the radiographs of the wheel benchmarks into a folder, for the viewer run under X
// (run-wheel-to-screen.sh). Usage: zavrix-make-radiographs FOLDER [COUNT [SIZE]]
// (default 20 of 3000 x 3000).
// std
#include <cstdio>
#include <cstdlib>
// Local
#include "radiograph_files.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [COUNT [SIZE]]\n", argv[0]);
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 20;
    const int size = argc > 3 ? std::atoi(argv[3]) : 3000;
    return writeRadiographs(QString::fromLocal8Bit(argv[1]), count, size).isEmpty() ? 1 : 0;
}
