#include "platform/exit_deadline.h"

// std
#include <atomic>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>
// POSIX
#include <unistd.h>

namespace platform {

namespace {
std::atomic<bool> g_armed {false};
} // namespace

void armExitDeadline(int ms)
{
    if (g_armed.exchange(true))
        return;
    try {
        std::thread([ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            static const char message[] = "The program did not end in time and is stopped.\n";
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(0);
        }).detach();
    } catch (const std::system_error &) {
        g_armed = false;
    }
}

bool isExitDeadlineArmed()
{
    return g_armed;
}

} // namespace platform
