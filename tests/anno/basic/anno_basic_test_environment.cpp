// The basic annotation tests' part of the test main: the model's images get the annotation
// container and the classes are registered before any test runs.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/basic/anno_line_registration.h"
#include "anno/core/anno_container.h"

namespace {

class LineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        CAnnoContainer::InstallAsModelContainer();
        RegisterLineAnnotations();
    }
};

const ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new LineEnvironment);

} // namespace
