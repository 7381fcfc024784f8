#pragma once

// Registers the text (5), arrow (6), mark (7) and the four shutters (100 to 103) with
// CAnnoTypeRegistry, each with its clone copy, and installs the text editor. Call once at
// start-up on the user-interface thread, before any annotation list is read (main and the
// test mains).
void RegisterNoteAnnotations();
