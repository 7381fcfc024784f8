#pragma once

// Registers the general geometric, veterinary and fragment classes with CAnnoTypeRegistry,
// each with the copy its clones take: the circle (10), the extended line (353), the
// orthogonal angles (401 with variant 1, 402), the middle angle (405), the height difference
// (500) and the levels (501, 502). Call once at start-up on the user-interface thread, after
// RegisterBasicAnnotations and before any list is read.
void RegisterGeneralAnnotations();
