// The editors' part of the test main: images get the annotation container and every
// annotation family is registered before any test runs, as the program does at start-up.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/basic/anno_line_registration.h"
#include "anno/basic/anno_note_registration.h"
#include "anno/core/anno_container.h"
#include "anno/general/anno_general_registration.h"
#include "anno/limb/anno_limb_registration.h"
#include "anno/spine/anno_spine_registration.h"

namespace {

class EditorsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
        RegisterNoteAnnotations();
        RegisterLineAnnotations();
        RegisterSpineAnnotations();
        RegisterLimbAnnotations();
        RegisterGeneralAnnotations();
    }
};

const ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new EditorsEnvironment);

} // namespace
