#pragma once

namespace platform {

// The last guard of a requested end: once armed, the process ends (exit code 0) after `ms`
// milliseconds unless it has ended by itself, whatever the user-interface thread or a worker
// is stuck in (a file that never finishes reading, a loop that never returns). Files written
// atomically keep their last complete state. Arming again keeps the earlier, sooner deadline.
// Any thread.
void armExitDeadline(int ms);
bool isExitDeadlineArmed();

} // namespace platform
