// The annotation readers of every family and what runs on what they read: the input is an
// image's annotation list (records joined by ";"), then, after the first line break, its
// shutter list. Both go through the exercise of the records table test
// (tests/anno/general/annotation_records.h): read into a container with every family
// registered, drawn through the real painter at zoom 1 and 20, hit-tested and hovered,
// selected, dragged, flipped and turned, saved and read again.
//
// With ZAVRIX_FUZZ_WRITE_SEEDS=<folder> the target writes the rows of that table there, one
// seed each, and ends (scripts/fuzz.sh seeds the corpus so).

// Local
#include "anno/general/annotation_records.h"
#include "annotation_seeds.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startAnnotationTarget(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    annorecords::exercise(text.section(u'\n', 0, 0), text.section(u'\n', 1));
    return 0;
}
