#pragma once

struct _WINDOW_LEVEL_DATA_;

// The presets file takes any width; a preset is applied to an image only with a window width of
// at least 1, since a width of 0 leaves no window to map (and a zero step in the mouse drag).
// Callers that apply a preset check it here and leave the image as it is when this is false.
bool CanApplyWindowLevelPreset(const _WINDOW_LEVEL_DATA_ &preset);
