/*
 * Turns three termination signals into ordinary calls on the object's thread by way of a pipe. The
 * handler writes the signal number, the notifier wakes readSignal, and that passes each number to
 * the callback. The pipe and the previous actions are globals because a signal handler is given no
 * object.
 */
#include "application/termination_signals.h"

// std
#include <array>
#include <cerrno>
#include <csignal>
// POSIX
#include <fcntl.h>
#include <unistd.h>
// Qt
#include <QSocketNotifier>
// Local
#include "application/application_log.h"

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[3];

extern "C" void onTerminationSignal(int signal)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a request to close; losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent)
    , m_onSignal(std::move(onSignal))
{
    // An open pipe belongs to another live object; this one then stays inactive and its destructor
    // touches nothing.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcApplication) << "Termination signals keep their default action";
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Handlers go back before the pipe closes, so none writes to a closed descriptor.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    // The pipe is non-blocking: once empty, read() fails and the loop ends instead of hanging the
    // thread.
    while (::read(g_pipe[0], &byte, 1) == 1) {
        qCInfo(lcApplication) << "Closing on signal" << int(byte);
        if (m_onSignal)
            m_onSignal(int(byte));
    }
}
