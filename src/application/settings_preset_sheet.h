#pragma once

// Local
#include "application/preset_sheet.h"

class CZavrixClinicViewerApp;

// The "Presets" sheet of the settings dialogs as the application runs it; its pages reach the
// application's ribbon and study-list fonts through `app`, which must outlive every sheet made.
PresetSheetFactory MakeSettingsPresetSheetFactory(CZavrixClinicViewerApp &app);
