#pragma once

// Each way the program copies an image's annotations out to another container and back: the
// real-size window copies the whole container out and clones the lists back; a study switch or a
// layout change clones them; the record text carries them too. What the records tests and the
// copies fuzzer walk.

// Local
#include "anno/core/anno_container.h"

namespace annocopies {

using Copy = void (*)(CAnnoContainer &to, const CAnnoContainer &from);

inline void containerCopy(CAnnoContainer &to, const CAnnoContainer &from)
{
    to.CopyFrom(from);
}

inline void clones(CAnnoContainer &to, const CAnnoContainer &from)
{
    to.CloneAnnotationsFrom(from);
    to.CloneShuttersFrom(from);
}

inline void throughTheText(CAnnoContainer &to, const CAnnoContainer &from)
{
    to.DeleteAll();
    to.LoadShutters(from.SaveShutters());
    to.LoadAnnotations(from.SaveAnnotations());
}

struct Path {
    const char *name;
    Copy out;  // into the other container; none: no copy
    Copy back; // into the image's own
};

// "no copy" first: what the image saves untouched, for the others to be held against.
inline constexpr Path kPaths[] = {
    {"no copy", nullptr, nullptr},
    {"container copy out and back", containerCopy, containerCopy},
    {"clones out and back", clones, clones},
    {"the real-size window: a container copy out, clones back", containerCopy, clones},
    {"through the record text out and back", throughTheText, throughTheText},
    {"a container copy out, the text back", containerCopy, throughTheText},
};

} // namespace annocopies
