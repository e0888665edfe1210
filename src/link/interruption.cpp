#include "link/interruption.h"

#include <QSocketNotifier>

#include <utility>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orv {

namespace {
#ifdef Q_OS_UNIX
/// The pipe a signal handler writes to: the only thing it may safely do.
int wakeFds[2] = {-1, -1};
const int Signals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
}
#endif
}  // namespace

Interruption::Interruption(std::function<void()> stop) : stop_(std::move(stop))
{
#ifdef Q_OS_UNIX
    if (wakeFds[0] < 0 && ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // One byte per signal, its number: each is passed on, so that a
        // second one can end at once what the first asked to stop.
        char bytes[16];
        ssize_t n = 0;
        while ((n = ::read(wakeFds[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (count_ == 0)
                    signal_ = static_cast<unsigned char>(bytes[i]);
                ++count_;
                if (stop_)
                    stop_();
            }
        }
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : Signals)
        ::sigaction(s, &action, nullptr);
#endif
}

Interruption::~Interruption()
{
#ifdef Q_OS_UNIX
    if (!notifier_)
        return;
    // Past this object a signal ends the program again, as by default.
    for (const int s : Signals)
        ::signal(s, SIG_DFL);
#endif
}

}  // namespace orv
