#pragma once

// The layer that stands in for the desktop platform the viewer was first written
// for: everything above it speaks Qt and the types declared in this folder.
namespace platform {

// Human-readable name of the program, used in window titles and logs.
inline constexpr const char *kProgramName = "Zavrix Viewer";

} // namespace platform
