#pragma once

// Makes the viewer frames' list commands open the item editors: the marks (15472), the
// window/level presets (14930), the free lines (15512) and curve lines (15532, "Edit Curve
// Line") and the clock faces (17042), each with the limits its list keeps. The frame hands a
// copy of its list and assigns it back only when the editor ends with OK. Called once at
// start-up; user-interface thread only.
void RegisterItemEditors();
