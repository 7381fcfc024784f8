// The basic annotation tests' part of the test main: the model's images get the annotation
// container, and the notes, marks, arrows and shutters are registered before any test runs.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/basic/anno_note_registration.h"
#include "anno/core/anno_container.h"

namespace {

class NotesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        CAnnoContainer::InstallAsModelContainer();
        RegisterNoteAnnotations();
    }
};

const ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new NotesEnvironment);

} // namespace
