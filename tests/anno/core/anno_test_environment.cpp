// The annotation tests' part of the test main: the model's images get the annotation
// container and the stand-in classes are registered before any test runs.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"

namespace {

class AnnoEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        CAnnoContainer::InstallAsModelContainer();
        annotest::registerTestClasses();
    }
};

const ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new AnnoEnvironment);

} // namespace
