/*
 * Judges a preset by its window width alone, ignoring other fields.
 */
#include "app/window_level_preset_use.h"

#include "app/user_item_lists.h"

bool CanApplyWindowLevelPreset(const _WINDOW_LEVEL_DATA_ &preset)
{
    return preset.WindowWidth >= 1;
}
