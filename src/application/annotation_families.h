#pragma once

// Puts every annotation family's types in the type registry (anno_type_registry.h): the basic
// measurements, notes and lines, the spine, limb and general families. Once per process, on
// the user-interface thread, before any list is loaded; the program's start-up, the tests and
// the fuzz targets that read every family call it.
void RegisterAnnotationFamilies();
