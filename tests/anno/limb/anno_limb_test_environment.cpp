// The limb tests' part of the test main: the model's images get the annotation container and
// the measurement classes are registered before any test runs.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/core/anno_container.h"
#include "anno/limb/anno_limb_registration.h"
#include "platform/dicom/codec_registration.h"

namespace {

class LimbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        platform::dicom::registerCodecs();
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
        RegisterLimbAnnotations();
    }
};

const ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new LimbEnvironment);

} // namespace
