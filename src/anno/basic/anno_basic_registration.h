#pragma once

// Registers the classes of this folder with CAnnoTypeRegistry: 0 rectangle, 1 ellipse,
// 2 distance, 3 angle, 4 Cobb angle (as stored records hold it), 0x7FFFFFF5 calibration line,
// 0x7FFFFFF6 calibration circle. Call once at start-up on the user-interface thread, before
// any annotation list is read (main and the test mains).
void RegisterBasicAnnotations();
