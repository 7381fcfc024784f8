#pragma once

// Registers the general geometric, veterinary and fragment classes with CAnnoTypeRegistry,
// each with the copy its clones take: the circle (10), the extended line (353), the
// orthogonal angles (401 with variant 1, 402), the middle angle (405), the height difference
// (500), the levels (501, 502), the cross angle (403, two lines for a stored record, the tool's
// count for a tool), the free cross angle (409), the conjunctive line (354), the clock face
// (213), the Norberg angle (210), percent coverage (211), distraction index (214), vertebral
// heart score (212), cardiothoracic ratio (505) and the segment ratios (503, 504). Call once at start-up on the
// user-interface thread, after RegisterBasicAnnotations and before any list is read.
void RegisterGeneralAnnotations();
