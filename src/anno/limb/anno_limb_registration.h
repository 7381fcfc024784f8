#pragma once

// Registers the hip, limb and foot classes with CAnnoTypeRegistry: the axis angle (404, two
// axes for a stored record, the tool's count for a tool), the head-shaft (706) and
// metaphyseal-diaphyseal (902) angles, the five foot angles (801 to 805) and the hip chain
// (700, 707, 703, 705, 702), the pelvis analysis (701), the tibial sesamoid template (806) and the
// tangential protractor (708), the podiatry (800) and limb deformity (950) analyses and the high
// tibial osteotomy plan (901). The bases 406 to
// 408 stay unregistered, so a record naming them is kept as written. Call once at start-up on
// the user-interface thread, after RegisterSpineAnnotations and before any list is read.
void RegisterLimbAnnotations();
