#pragma once

// Thrown inside the model's add and move operations to abandon them: the operation that
// catches it undoes what it created and reports 0. Never leaves the model.
struct ModelAbort
{
};
