#pragma once

// Registers the spine classes with CAnnoTypeRegistry: 400 the Cobb angle over several lines
// (two lines for a stored record, the tool's count for a tool). Call once at start-up on the
// user-interface thread, after RegisterBasicAnnotations and before any list is read.
void RegisterSpineAnnotations();
