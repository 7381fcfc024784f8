// The copies of an image's annotations: the input is an image's annotation list (records joined
// by ";"), then, after the first line break, its shutter list, read into the image's container
// with every family registered. Each way the program copies an image's records out to another
// container and back (a container copy, the clones of a study switch or a layout change, the
// real-size window's container copy out and clones back, the records' text) runs twice, the
// other container shown meanwhile at another size and zoom; after each, the image's lists must
// save as they were read, byte for byte: a copy is never an edit. A difference aborts with both
// texts.
//
// With ZAVRIX_FUZZ_WRITE_SEEDS=<folder> the target writes the rows of the records table there,
// one seed each, and ends (scripts/fuzz.sh seeds the corpus so).

// std
#include <cstdio>
#include <cstdlib>
// Local
#include "anno/core/annotation_copy_paths.h"
#include "anno/general/annotation_records.h"
#include "annotation_seeds.h"

namespace {

[[noreturn]] void differs(const char *path, const char *list, const QString &read, const QString &saved)
{
    std::fprintf(stderr, "%s: the %s list is not saved as read\nread:  %s\nsaved: %s\n", path, list,
                 read.toUtf8().constData(), saved.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startAnnotationTarget(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using annorecords::kHeight;
    using annorecords::kWidth;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString annotations = text.section(u'\n', 0, 0);
    const QString shutters = text.section(u'\n', 1);
    const platform::Rect display(0, 0, kWidth, kHeight), image(0, 0, kWidth, kHeight);
    for (const annocopies::Path &path : annocopies::kPaths) {
        if (!path.out)
            continue; // each copy's round checks the list as read and shown first
        CAnnoContainer own;
        own.SetDisplayRect(display);
        own.SetImageRect(image);
        own.SetImageSizeInt(kWidth, kHeight);
        own.LoadShutters(shutters);
        own.LoadAnnotations(annotations);
        annorecords::paint(own, display, image);
        if (own.SaveAnnotations() != annotations)
            differs("read and shown", "annotation", annotations, own.SaveAnnotations());
        if (own.SaveShutters() != shutters)
            differs("read and shown", "shutter", shutters, own.SaveShutters());
        for (int round = 0; round < 2; ++round) {
            CAnnoContainer other;
            path.out(other, own);
            // The other shows them twice as large, then at zoom 20 about the image's middle: nothing
            // the user did.
            const platform::Rect larger(0, 0, 2 * kWidth, 2 * kHeight);
            other.SetDisplayRect(larger);
            other.SetImageRect(image);
            annorecords::paint(other, larger, image);
            annorecords::paint(other, display,
                               platform::Rect(kWidth / 2 - 4, kHeight / 2 - 3, kWidth / 2 + 4, kHeight / 2 + 3));
            path.back(own, other);
            annorecords::paint(own, display, image);
            if (own.SaveAnnotations() != annotations)
                differs(path.name, "annotation", annotations, own.SaveAnnotations());
            if (own.SaveShutters() != shutters)
                differs(path.name, "shutter", shutters, own.SaveShutters());
        }
    }
    return 0;
}
