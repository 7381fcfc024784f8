// The spine tests' part of the test main: the model's images get the annotation container,
// the codecs are there for the fixtures, and the measurement classes are registered before any
// test runs.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/core/anno_container.h"
#include "anno/spine/anno_spine_registration.h"
#include "platform/dicom/codec_registration.h"

namespace {

class SpineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        platform::dicom::registerCodecs();
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
        RegisterSpineAnnotations();
    }
};

const ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new SpineEnvironment);

} // namespace
