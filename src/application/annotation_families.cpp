// Self
#include "application/annotation_families.h"

// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/basic/anno_line_registration.h"
#include "anno/basic/anno_note_registration.h"
#include "anno/general/anno_general_registration.h"
#include "anno/limb/anno_limb_registration.h"
#include "anno/spine/anno_spine_registration.h"

// Each family is registered by its own module. Nothing here remembers an earlier call, so calling
// this twice would run all six registrations again.
void RegisterAnnotationFamilies()
{
    RegisterBasicAnnotations();
    RegisterSpineAnnotations();
    RegisterLimbAnnotations();
    RegisterGeneralAnnotations();
    RegisterNoteAnnotations();
    RegisterLineAnnotations();
}
