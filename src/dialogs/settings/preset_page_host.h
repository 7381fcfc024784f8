#pragma once

// Qt
#include <QString>

struct _STYLE_INFO_;

// What the settings pages change live outside the sheet, given by the application: the ribbon
// font of every frame and the study list's fonts. The pages call it while the sheet is open;
// the application undoes both when the sheet is cancelled. User-interface thread only.
class PresetPageHost {
public:
    virtual ~PresetPageHost() = default;
    // Stores face and ratio in the configuration and rebuilds the ribbons; false without a
    // study list window.
    virtual bool ApplyRibbonFont(const QString &fontName, float ratio) = 0;
    // The study list takes the list fonts of the record (or its own with the ribbon style on).
    virtual bool ApplyStudyListFont(const _STYLE_INFO_ &style) = 0;
};
