#pragma once

// Registers the spine classes with CAnnoTypeRegistry: 400 the Cobb angle over several lines
// (two lines for a stored record, the tool's count for a tool), 603 the spine labels, 607 the
// spine analysis, 609 George's line with labels; each clones through its own CopyFrom. Call once at start-up on the
// user-interface thread, after RegisterBasicAnnotations and before any list is read.
void RegisterSpineAnnotations();
