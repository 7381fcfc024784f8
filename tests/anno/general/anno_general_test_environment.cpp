// The general measuring tests' part of the test main: the model's images get the annotation
// container, and the basic and general classes are registered before any test runs.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/core/anno_container.h"
#include "anno/general/anno_general_registration.h"
#include "platform/dicom/codec_registration.h"

namespace {

class GeneralEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        platform::dicom::registerCodecs();
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
        RegisterGeneralAnnotations();
    }
};

const ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new GeneralEnvironment);

} // namespace
