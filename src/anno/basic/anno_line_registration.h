#pragma once

// Registers the lines, grids and curves of this folder with CAnnoTypeRegistry: 8 free line,
// 9 curve line, 11 extended distance, 300 point, 301 centre point, 350 line, 351 horizontal
// line, 352 vertical line, 355 grid line, 356 region grid line. Call once at start-up on the
// user-interface thread, before any annotation list is read (main and the test mains).
void RegisterLineAnnotations();
