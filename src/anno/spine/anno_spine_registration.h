#pragma once

// Registers the spine classes with CAnnoTypeRegistry: 400 the Cobb angle over several lines
// (two lines for a stored record, the tool's count for a tool), 603 the spine labels, 607 the
// spine analysis, 609 George's line with labels, 600 George's line, 601 the vertebral line,
// 602 and 608 the cervical and lumbar curves, 604 the sagittal alignment analysis, 605 the
// pelvic parameters, 606 the
// spondylolisthesis grade, 550 to 553 the circumscale, cephalometer, relatoscope and vertex
// square; each clones through its own CopyFrom (601, 605 and 551 to 553 have none). Call once at start-up on the
// user-interface thread, after RegisterBasicAnnotations and before any list is read.
void RegisterSpineAnnotations();
