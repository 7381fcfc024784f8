// The measuring, note and line benchmarks share one binary; the cells they draw need an
// application object, and no display.
// Local
#include "offscreen_benchmarks.h"

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
