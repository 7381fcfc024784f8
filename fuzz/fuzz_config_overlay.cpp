// The readers of a user's own copies of the configuration files, each on the input as the
// start-up reads the copy it finds: the image layouts, the interpolation per modality, the
// corner-text layouts of the screen and of print, the annotation defaults and templates, and
// the window states of the study list and of the viewer frames.

// Local
#include "app/config_readers.h"
#include "app/ini.h"
#include "app/user_param.h"
#include "fuzz_input.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::inputFile(data, size);
    fuzz::waitForTheNextFileTimeTick(path);
    platform::Profile::clearCache(); // the same path holds a new file each time
    const CIni ini(path);
    _USER_CONFIG_DATA_ config;
    (void)ReadDefaultModalityLayouts(&ini, &config.DefaultModalityLayouts);
    (void)ReadCommonImageLayouts(&ini, &config.CommonImageLayouts);
    (void)ReadImageInterpolation(&ini, &config.ImageInterpolation);
    (void)ReadImageInfoLayouts(&ini, &config.DisplayImageInfoLayouts, 1);
    (void)ReadImageInfoLayouts(&ini, &config.PrintImageInfoLayouts, 0);
    (void)ReadAnnoDefaultData(&ini, &config.AnnoDefaultData);
    (void)ReadAnnotationTemplates(&ini, &config.AnnotationTemplates);
    (void)ReadWorklistWindowState(&ini, &config.Worklist, true);
    (void)ReadViewerSuperFrame(&ini, &config.ViewerSuperFrame);
    (void)ReadViewerWindowStates(&ini, config.ViewerFrames, true);
    (void)ReadViewerToolbarButtons(&ini, config.ViewerFrames);
    return 0;
}
